#pragma once
// What the family-quotient registration windows read and write, so that
// no statement lives in a window: the tranches offered, the default
// tranche, an individual's registration of the quarter or of the next
// year, the informing checks of his division and regime, the operator's
// names on his registrations, the list of active individuals.
#include "aids/quotient/regles_ogil.h"
#include "platform/base/date_time.h"
#include <QtCore/QList>
#include <QtCore/QString>
#include <memory>

class TZylClientDataSet;

namespace SaisieOgil {
// A dataset on the program's connection.
std::unique_ptr<TZylClientDataSet> NouveauDataSet();

struct TrancheListe {
  int Id = 0;
  QString Designation;
};
// The ordinary tranches 1 to 50, or the collège ones (101 and above), of the current year.
QList<TrancheListe> Tranches(bool collegien);
// The current year's tranches with their quotient bounds, by id.
QList<ReglesOgil::TrancheQF> TranchesAvecValeurs();
// The highest tranche id below 100 of the current year (0 when none).
int TrancheBaseParDefaut();
// The justification types in their order: (code, label).
QList<std::pair<QString, QString>> TypesJustificatif();

// The individual's registration of the next school year's first quarter,
// or of the current year and quarter, opened on `ds` (editable).
void OuvrirInscriptionAnneeSuivante(TZylClientDataSet& ds, int individu);
void OuvrirInscriptionTrimestreCourant(TZylClientDataSet& ds, int individu);
// A new registration id.
int NouvelIdInscription();
// Posts a pending edit and writes the dataset's changes.
void Appliquer(TZylClientDataSet& ds);

int AnneeCourante();
// The first day of the current quarter (DEBUTT1 to DEBUTT3).
DateTime DebutTrimestreCourant();
int TrimestreCourant();
int TrancheIndividu(int individu);

// What the validation says about the individual, empty when all is set:
// "La division de l'individu n'est pas renseignée", "Le statut de la
// division n'est pas renseigné", "Le régime de l'individu n'est pas
// renseigné", "Le type de régime n'est pas renseigné". The collège pupil's
// division status and regime type are not asked.
QStringList MessagesInformatifs(int individu, bool collegien);

// The operator's names on every registration of the individual; raises,
// saying so, when the database refuses them.
void EnregistrerNoms(int individu, const QString& nom, const QString& prenom);

// The active individuals outside temporary divisions, by name: id, nom,
// prenom, badge, statut, regime, division, etablissement, dlregime,
// dldivision, dlEtab, nomprenom, qf, qfid; the names shown cut to 20
// characters (nomprenom 35, qf 20), whatever the length of the individual's
// own.
void OuvrirIndividusActifs(TZylClientDataSet& ds);
}  // namespace SaisieOgil
