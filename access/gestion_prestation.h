#pragma once
// The rules of the prestations editor (TFGestionPrestation): a prestation as
// the window edits it (its PRESTATION row, its opening row, its three daily
// slots and its readers), the checks of "Valider", the saving and the
// deletion. The window only shows and collects.
//
//   TFichePrestation f = GestionPrestation::Charger(id, acces);
//   f.Debuts[0] = "11:30"; f.Fins[0] = "13:30";
//   GestionPrestation::VerifierSaisie(f);                  // TSaisieException naming the edit
//   GestionPrestation::Enregistrer(f, [&](int id) { ... });  // one transaction
//   GestionPrestation::Supprimer(id);                      // one transaction
//
// Saving and deleting are each one transaction on the program's connection:
// a refused row leaves the prestation, its hours and its readers as they
// were (a half-written save could leave a prestation open all day).
#include "access/acces_class.h"
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <array>
#include <functional>

struct TFichePrestation {
  // 0 until stored: the generator "Prestation" numbers it inside the save.
  int ID = 0;
  QString DESIGNATION;
  // 0: no service chosen.
  int SERVICE = 0;
  bool REMISE_PRINCIPE = false;
  // Null when the edit is blank.
  QVariant NB_RESERVATION;
  QVariant NB_PLACE;
  bool CONTROLE_PARITE = false;
  bool ARCHIVAGE_PASSAGE = false;
  bool NO_CONTROL = false;

  // The opening row (ACCES, regroupement 1); 0 while the prestation has
  // none: the save creates it.
  int AccesId = 0;
  // Monday first.
  std::array<bool, 7> Jours{};
  bool FERIE = false;

  // The texts of the hour edits Hdeb1/Hfin1 to Hdeb3/Hfin3 ("hh:mm", or
  // blank as the mask shows it, "  :  ").
  std::array<QString, 3> Debuts;
  std::array<QString, 3> Fins;

  // LECTEUR ids, in list order.
  QList<int> Lecteurs;

  // The opening row's slots as stored, in the order of their ids: the
  // first three are the ones the hour edits show; a slot whose edits still
  // show it is kept as stored (its seconds, an end at 00:00), and the slots
  // after the third are never touched.
  QList<THeureAcces> HeuresStockees;
};

namespace GestionPrestation {

// The blank text of an hour edit.
QString HeureVide();
// A blank hour edit: nothing but spaces, underscores and the colon.
bool HeureVideTexte(const QString& texte);
// "hh:mm" (hours 0 to 23, minutes 0 to 59) as a time of day on 30/12/1899;
// false when the text is not a time.
bool LireHeure(const QString& texte, DateTime& heure);
QString TexteHeure(const DateTime& heure);

// What "Ajouter" starts from: service 1, no remise de principe, open all
// seven days, no slot, no reader.
TFichePrestation Nouvelle();

// The prestation `id` with its opening row; its slots are read into
// `acces` in the order of their ids, and the first three shown in the
// fiche. An unknown id gives an empty fiche (ID 0).
TFichePrestation Charger(int id, TAcces& acces);
// The hour edits' texts from the slots: six blanks, then the first three.
void AfficherHeures(const TAcces& acces, TFichePrestation& fiche);

// The checks of "Valider" in their order; the first failing raises
// TSaisieException with its text and the name of the control to focus
// ("DBEdit1", "ComboService", "Hdeb1" ... "Hfin3"). A slot whose edits still
// show its stored times is not checked again: it is kept as stored.
void VerifierSaisie(const TFichePrestation& fiche);

// Whether hour edit `i` (0 to 2) still shows its stored slot.
bool TrancheIntacte(const TFichePrestation& fiche, int i);

// The slots the edits give: a slot is kept when its start and end are both
// read, unless both are 00:00 (no slot: the prestation is then open all
// day). A night slot from 00:00 is kept.
TAcces TranchesAEnregistrer(const TFichePrestation& fiche);

// Writes the prestation, its opening row, its slots and its readers, then
// calls `complement` with the id (the cafeteria's articles), all in one
// transaction on the program's connection. Only what differs from the
// stored rows is written: a column keeping its stored meaning keeps its
// stored value, a slot its edits still show and the slots after the third
// keep their rows, readers listed as stored keep theirs. The opening row is
// made for a prestation that has none only when a day or a slot is asked.
// A new prestation or opening row gets its id inside it; on failure the
// fiche keeps the ids it had and the error reaches the caller, nothing
// written. Returns the prestation's id.
int Enregistrer(TFichePrestation& fiche, const std::function<void(int)>& complement = {});

// "Confirmation de la suppression de la prestation <designation> ?"
QString QuestionSuppression(const QString& designation);
// The text above the typed OUI.
QString TexteConfirmationSuppression(const QString& designation);

// Deletes the prestation with everything the confirmation announces, in one
// transaction: its opening row with its hours and readers, its readers
// (PRESTATION_LECTEUR), its photocopier accounts, its cafeteria prices,
// the attendance marks computed for it, then its row, whose
// database trigger removes its tariffs (and their month counts), every
// access rule of it with their hours and readers, its reservation days and
// its parity rows. Passages keep their prestation id. Nothing is deleted
// when any step fails; the error reaches the caller.
void Supprimer(int id);

// "Férié" is offered when PARAMETRES_GENERAUX.USE_FERIE_ON_ACCES = 1.
bool FerieVisible();
// The restaurant's maximum passages a day, when PARAM_APPLI.RESTO_USE_MAX_PASS = 1.
bool MaxPassagesRestaurantVisible();

// The notebook page of a service: restaurant 1, access 2, cafeteria and
// common room 3, photocopier 4; any other service keeps `pageActuelle`.
int PageService(int service, int pageActuelle);
// The cafeteria articles belong to the prestations of services 5 and 9.
bool ServiceAvecArticles(int service);

}  // namespace GestionPrestation
