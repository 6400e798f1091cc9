#pragma once
// TImportSIECLEJours: the attendance days of the school information system
// (lunch and dinner presence per weekday) turned into individual access
// rules: for each pupil found, one ACCES row (TYPE_ACCES 3, owner 5) for the
// noon restaurant prestation and one for the evening prestation, with the
// prestation's opening hours and one flag per weekday.
//
//   TImportSIECLEJours imp;
//   imp.ChargerFichier("/imports/jours.csv");   // a workbook is converted first
//   imp.RegimesCoches = {1, -1};  imp.NombreRegimesListe = 5;
//   if (imp.Executer()) show(imp.Log());
//
// The whole run is one transaction: every pupil's rules are replaced, or
// none when a statement fails ("Erreur : " + the server's text in the log).
// The window answers the prestation choice and the two questions through
// the hooks; unset, the user interaction asks.
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTime>
#include <array>
#include <functional>
#include <vector>

struct LigneJoursSiecle {
  QString matricule;
  QString nom;     // in capitals
  QString prenom;  // the first-name key
  int individu = 0;
  bool notRegime = false;
  int NFind = 0;
  std::array<int, 7> midi{};  // Monday .. Sunday, 0/1
  std::array<int, 7> soir{};
  bool accesMidi = false;
  bool accesSoir = false;
};

struct PrestationJoursSiecle {
  int id = 0;
  QString designation;
  QTime debut, fin;
};

class TImportSIECLEJours {
public:
  // The noon and evening windows a prestation's opening hours must lie in.
  static QString RequetePrestations(bool midi);
  // "Jean-Pierre Marie" -> "JEAN": trimmed, capitals without accents, cut
  // before the first blank or hyphen.
  static QString CleePrenom(const QString& prenom);

  // Lines of the file (the first one the header, skipped): the separator is
  // decided by the first line that splits into 15 pieces at ";" or ",".
  void ChargerLignes(const QStringList& lignes);
  // Reads the file (a workbook through its first sheet's CSV beside it).
  void ChargerFichier(const QString& chemin);

  // The checked regimes (-1 "Aucun") and the number of items of the list:
  // all or none checked selects every individual.
  QSet<int> RegimesCoches;
  int NombreRegimesListe = 0;
  bool RegimeSelectionne(int regime) const;

  // The choice among several prestations (the index, -1 none) and the
  // yes/no questions.
  std::function<int(const QString& message, const QList<PrestationJoursSiecle>& choix)> Choisir;
  std::function<bool(const QString& question)> Confirmer;
  // Progress (text, position, maximum); unset, the user interaction's
  // progress window when one is registered.
  std::function<void(const QString&, int, int)> Progression;

  // The run after loading: false when the user stopped at a question (the
  // log then says so and nothing is written).
  bool Executer();

  const std::vector<LigneJoursSiecle>& Lignes() const { return lignes_; }
  const QStringList& Erreurs() const { return erreurs_; }
  // The whole log: header, accesses written, then the errors.
  const QStringList& Log() const { return log_; }
  // The accesses written ("Accès midi : …", "Accès soir : …").
  const QStringList& Importes() const { return importes_; }
  int PrestationMidi() const { return midi_.id; }
  int PrestationSoir() const { return soir_.id; }

private:
  void avancer(const QString& texte, int position, int maximum);
  void terminer();
  PrestationJoursSiecle choisir(bool midi);
  void apparier();
  void ecrire();

  std::vector<LigneJoursSiecle> lignes_;
  QStringList erreurs_, log_, importes_;
  PrestationJoursSiecle midi_, soir_;
  QString etape_;  // the progress window's step open
};
