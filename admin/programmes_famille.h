#pragma once
// The family's programs that may run on this workstation beside the client
// (they share its database): which of them run, and stopping them before a
// maintenance operation.
//
//   TVRKProcessNamesList l;
//   TStopVarnokeCSv2Programmes::GetProgrammesEnCoursSauf(prog_client, l);
//   TStopVarnokeCSv2Programmes::ArreterProgramme(prog_acquisition);   // with 3 and 4
//
// Executable names (without extension) and labels come from the settings
// section "Programmes" ("Nom<n>" and "Libelle<n>", n the value below); this
// client's own are built in, the others stay empty, hence never listed,
// until configured. "Programmes/Arret" names the stop utility (none by
// default), looked for in the program folder when not a full path.
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <memory>

enum TVRKProcessNames {
  prog_aucun = 0,
  prog_serveur_bornes = 1,
  prog_acquisition = 2,
  prog_controle_acces = 3,       // never offered: stopped with 2
  prog_serveur_acquisition = 4,  // never offered: stopped with 2
  prog_lecteur_biometrique = 5,
  prog_cafeteria = 6,
  prog_mise_a_jour_base = 7,
  prog_client = 8,
};
using TVRKProcessNamesList = QList<TVRKProcessNames>;

class TStopVarnokeCSv2Programmes {
public:
  TStopVarnokeCSv2Programmes() = delete;

  // The executable name and the label of a value (the settings' or this client's).
  static QString NomExecutable(TVRKProcessNames p);
  static QString Libelle(TVRKProcessNames p);

  static void GetProgrammesEnCours(TVRKProcessNamesList& liste);
  static void GetProgrammesEnCoursSauf(TVRKProcessNames exclu, TVRKProcessNamesList& liste);
  static bool ProgrammesEnCoursSauf(TVRKProcessNames exclu);
  // The caller owns the list.
  static std::unique_ptr<QStringList> GetLibellesEnCoursSauf(TVRKProcessNames exclu);
  // The last value whose label is the text; prog_aucun when none.
  static TVRKProcessNames GetProgrammeDeLibelle(const QString& libelle);
  // Stops the program (2 also stops 3 then 4): the first running process
  // of its name gets SIGTERM, then SIGKILL when still there after the
  // delay; then the stop utility, when configured and present, runs with
  // the lower-cased name and is waited for.
  static void ArreterProgramme(TVRKProcessNames p);

  // The delay before SIGKILL (3,000 ms).
  static int DelaiArretMs;
  // The stop utility's path ("" when none).
  static QString UtilitaireArret();
};
