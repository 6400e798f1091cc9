#pragma once
// What the regime editor reads from the database to fill its pages, without
// any window. `q` is the editor's query dataset on the global connection; a
// settings value that cannot be read (a column or table an older database
// lacks) is its default.
#include "access/gestion_regime_regles.h"
#include "access/tarif_grille.h"
#include "platform/base/money.h"
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <optional>

class TZylClientDataSet;

namespace LecturesRegime {
// PARAMETRES_GENERAUX's options of the tariff grid (POSTPAIEMENT_IF_PRELEV,
// COMPTEUR_MIDI_SOIR, CAFET_FORFAIT_MIDI_LIEE, NJOURST1..3, ANNEECOURANTE);
// the family quotient and the added drink are the caller's.
TOptionsTarif OptionsTarif(TZylClientDataSet& q);
// The installation's settings of the context: Isc, QuotientFamilialOgil,
// LimiteConso, SuspensionNotActif and AntiPassBack.
void LireParametres(TZylClientDataSet& q, TContexteRegime& c);
// The imported regimes (code, name) opened in `ds`: OGIL's with the OGIL
// family quotient, else the SCONET ones. False when the table cannot be read.
bool OuvrirRegimesImportes(TZylClientDataSet& ds, bool ogil);
// Whether the family-quotient aid has a name (PARAM_APPLI.QF_AIDE_DESIGNATION).
bool AideQuotientNommee(TZylClientDataSet& q);
// The OGIL ticket of the current year's tranche 0, when set.
std::optional<Money> TicketQuotientOgil();
// PARAMETRES_GENERAUX.OGIL_2019 = 1.
bool Ogil2019(TZylClientDataSet& q);
// The VAT rates in ascending order (those read before a failure).
QList<Money> TauxTva();

struct TPrestation {
  int Id = 0;
  QString Designation;
  int Service = 0;
};
// The prestations of the services given (none: of no service), by designation.
QList<TPrestation> Prestations(const QSet<int>& services);

// The regime's tariff rows (TARIF) opened in `tarifs`, editable.
void OuvrirTarifs(TZylClientDataSet& tarifs, int regime);
// The regime's product fees (FRAIS_LIEN) by date and amount, opened in `frais`.
void OuvrirFrais(TZylClientDataSet& frais, int regime);
// The regime's suspensions (SUSPENSION) opened in `suspensions`.
void OuvrirSuspensions(TZylClientDataSet& suspensions, int regime);
// Whether the regime has access rules for the prestation.
bool AccesDefinis(TZylClientDataSet& q, int regime, int prestation);
// How many regimes other than `sauf` carry the imported code.
int RegimesAvecCode(TZylClientDataSet& q, const QString& code, int sauf);
// The statement of the regime's individuals (their ID).
QString RequeteIndividus(int regime);
}  // namespace LecturesRegime
