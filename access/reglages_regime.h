#pragma once
// The per-month real days of a family-quotient tariff (TARIF_QUOTIENT_MOIS)
// and the regime's weekly count of midday and evening passages, as the
// regime form's small editors read and write them. Statements run on the
// given connection: inside a transaction its caller has open they join it.
//   ReglagesRegime::EnregistrerJoursMois(*ServeurRDM()->Database(), tarif, jours);
#include <QtCore/QMap>

class SqlConnection;

namespace ReglagesRegime {
// Month (1-12) -> NJOUR_VRAI of the tariff's rows; months without a row are absent.
QMap<int, int> JoursMois(SqlConnection& connexion, int tarif);
// All twelve months, each row found by month and updated, or inserted;
// a count typed with decimals is stored rounded to the nearest day; a
// month missing from `jours` is stored as 0. Tariff 0: nothing.
void EnregistrerJoursMois(SqlConnection& connexion, int tarif, const QMap<int, double>& jours);
// PARAMETRES_GENERAUX.MOIS_COURANT (0 when unset).
int MoisCourant(SqlConnection& connexion);
// The real days of the current month for the tariff; 0 without a row.
int JoursMoisCourant(SqlConnection& connexion, int tarif);
// REGIME.N_PASSAGES_SEMAINE_MIDI_SOIR; NULL (or no regime) reads 0.
int PassagesSemaineMidiSoir(SqlConnection& connexion, int regime);
// Regime 0: nothing.
void EnregistrerPassagesSemaineMidiSoir(SqlConnection& connexion, int regime, int nombre);
}  // namespace ReglagesRegime
