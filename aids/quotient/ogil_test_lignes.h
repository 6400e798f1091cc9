/*
 * Builds, as plain SQL text, the test rows and returns them as one ordered list; nothing is
 * executed here. Three local lambdas append to the same list by reference, so the order of the
 * calls is the order of the statements. Rows come before those that refer to them: tranches and
 * regime, then individuals, then registrations and wallets, then passages. Run the list from first
 * to last, since it also holds an update that needs its row to be there already.
 */
#pragma once
// The rows of the OGIL block (ids in platform/testing/school_db.h, namespace
// Ecole::Ogil), inserted by the family-quotient tests into their copy of the
// school: tranches of 2023 and 2024, justification types and statuses, an
// OGIL regime priced by the family quotient, its individuals, registrations,
// wallets and passages.
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace Ecole::Ogil {
inline QStringList Lignes() {
  QStringList l;
  // The amounts are passed as text and land unquoted, so they reach the SQL exactly as written.
  // The designation goes between quotes without escaping: an apostrophe in it would have to be
  // doubled by the caller.
  const auto t = [&](int id, int annee, const char* designation, const char* montant, const char* ticket) {
    l << QString::fromUtf8("insert into QUOTIENT_FAMILIAL (ID, DESIGNATION, MONTANT, ANNEE, MONTANT_TICKET) values "
                           "(%1, '%2', %3, %4, %5)")
             .arg(id)
             .arg(QString::fromUtf8(designation))
             .arg(QLatin1String(montant))
             .arg(annee)
             .arg(QLatin1String(ticket));
  };
  // 2024 has 0 to 4, 10 and 100 already; 2023 has 1.
  t(5, 2024, "TRANCHE_E", "3.60", "4.50");
  t(101, 2024, "TRANCHE_1", "2.50", "2.50");
  t(102, 2024, "TRANCHE_2", "2.80", "3.00");
  t(103, 2024, "TRANCHE_3", "3.00", "3.50");
  // The ids are reused from year to year, so a tranche is identified by ID and ANNEE together: 101
  // costs 2.50 in 2024 and 2.40 in 2023. Price does not identify one either, as 0, 4 and 10 all
  // cost 3.30 in 2023.
  t(0, 2023, "BASE", "3.30", "4.10");
  t(2, 2023, "TRANCHE_B", "1.70", "1.90");
  t(3, 2023, "TRANCHE_C", "2.40", "2.80");
  t(4, 2023, "TRANCHE_D", "3.30", "4.10");
  t(5, 2023, "TRANCHE_E", "3.50", "4.40");
  t(10, 2023, "SAN_JUS", "3.30", "4.10");
  t(100, 2023, "COLLEGE BASE", "3.00", "3.80");
  t(101, 2023, "TRANCHE_1", "2.40", "2.40");
  t(102, 2023, "TRANCHE_2", "2.70", "2.90");
  t(103, 2023, "TRANCHE_3", "2.90", "3.40");
  // ORDRE is the position in this array plus one, from ATT_JUS at 1 to AUTRE at 7. The loop below
  // starts at the last index, 6, which must follow any change in the number of entries.
  const char* types[][2] = {{"ATT_JUS", "En attente de justificatif"}, {"SAN_JUS", "Sans justificatif"},
                            {"CAF_ARS", "Attestation CAF (ARS)"},     {"CAF_AP_QF", "Attestation CAF (QF)"},
                            {"REG_ARS", "Régime ARS"},               {"MSA", "Attestation MSA"},
                            {"AUTRE", "Autre justificatif"}};
  // Stored out of order: the list's order is ORDRE's.
  for (int i = 6; i >= 0; --i)
    l << QString::fromUtf8("insert into OGIL_TYPE_JUST_QF (CODE, LIBELLE, ORDRE) values ('%1', '%2', %3)")
             .arg(QLatin1String(types[i][0]), QString::fromUtf8(types[i][1]))
             .arg(i + 1);
  l << QString::fromUtf8("insert into OGIL_STATUT (STATUT, LIBELLE) values ('ELEVE', 'Élève')");
  l << QString::fromUtf8("insert into OGIL_STATUT (STATUT, LIBELLE) values ('ETUD', 'Étudiant')");
  l << QString::fromUtf8("insert into REGIME (ID, DESIGNATION, REGIME_OGIL) values (10000, 'DP OGIL', '8_DP')");
  // Only 2024 gets a tariff for this regime, although tranches exist for both years.
  l << QString::fromUtf8("insert into TARIF (ID, REGIME, USE_QUOTIENT_FAMILIAL, ANNEE) values (10000, 10000, 1, 2024)");
  // The tranche is text placed unquoted, so "null" gives an SQL null while "0" gives the real
  // tranche 0. The statut comes after the tranche in the parameters but before it in the
  // statement.
  const auto ind = [&](int id, const char* prenom, const char* tranche, int statut, int etab) {
    l << QString::fromUtf8("insert into INDIVIDU (ID, NOM, PRENOM, STATUT, REGIME, QUOTIENT_FAMILIAL, ETABLISSEMENT) "
                           "values (%1, 'OGIL', '%2', %3, 10000, %4, %5)")
             .arg(id)
             .arg(QString::fromUtf8(prenom))
             .arg(statut)
             .arg(QLatin1String(tranche))
             .arg(etab);
  };
  ind(10000, "Claire", "3", 1, 1);
  ind(10001, "Sans justificatif", "10", 1, 1);
  ind(10002, "Tranche zéro", "0", 1, 1);
  ind(10003, "Sans tranche", "null", 1, 1);
  ind(10004, "Inscrit T1", "4", 1, 1);
  ind(10005, "Inscrit T3", "1", 1, 1);
  ind(10006, "Collégien", "101", 1, 2);
  ind(10007, "Inactif", "2", 0, 1);
  // The registration's tranche differs from the individual's own: 10004 has 4 but registers with
  // 1, and 10005 has 1 but registers with 4. A test can thus tell which of the two was read.
  l << QString::fromUtf8("insert into OGIL_INDIVIDU (ID, INDIVIDU, ANNEE, TRIMESTRE, QUOTIENT_FAMILIAL_ID, TYPE_JUST_QF, "
                         "NOM_USER, PRENOM_USER) values (10000, 10004, 2024, 1, 1, 'ATT_JUS', 'AGENT', 'Marie')");
  l << QString::fromUtf8("insert into OGIL_INDIVIDU (ID, INDIVIDU, ANNEE, TRIMESTRE, QUOTIENT_FAMILIAL_ID, TYPE_JUST_QF, "
                         "NOM_USER, PRENOM_USER) values (10001, 10005, 2024, 3, 4, 'ATT_JUS', 'AGENT', 'Marie')");
  // Moves the generator past the fixed ids 10000 and 10001, so that ids drawn from it later do not
  // collide with them.
  l << QString::fromUtf8("set generator OGIL_INDIVIDU to 10500");
  l << QString::fromUtf8("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE) values "
                         "(10000, 10000, 1, 2, 2, 2024)");
  l << QString::fromUtf8("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE) values "
                         "(10001, 10000, 1, 2, 1, 2024)");
  l << QString::fromUtf8("update PORTE_MONNAIE set ISCLOTURER = 1 where ID = 10001");
  // A jour of ten characters gets the time 12:00:00; a longer one is split, "2025-02-03 10:15:00"
  // giving the day and "10:15:00". The suite fills the last three columns at once: NON_MODIFIABLE,
  // DATE_REPAS_RESA and RESERVATION. Every passage belongs to individual 10000.
  const auto passage = [&](int id, int service, const char* jour, const char* montant, const char* tranche,
                           const char* regime, int pm, const char* suite) {
    l << QString::fromUtf8("insert into PASSAGE (ID, JOUR, HEURE, SERVICE, MONTANT, INDIVIDU, REFUS, IDREPAS, TYPEBADGE, "
                           "FORCED, PORTE_MONNAIE, QUOTIENT_FAMILIAL, REGIME, NON_MODIFIABLE, DATE_REPAS_RESA, "
                           "RESERVATION) values (%1, '%2', '1899-12-30 %3', %4, %5, 10000, %6, 2, 0, 0, %7, %8, %9, %10)")
             .arg(id)
             .arg(QLatin1String(jour).left(10))
             .arg(QLatin1String(jour).size() > 10 ? QLatin1String(jour).mid(11) : QLatin1String("12:00:00"))
             .arg(service)
             .arg(QLatin1String(montant))
             .arg(QLatin1String(id == 10008 ? "5" : "0"))
             .arg(pm)
             .arg(QLatin1String(tranche))
             .arg(QLatin1String(regime))
             .arg(QLatin1String(suite));
  };
  passage(10000, 1, "2025-01-15", "4.20", "1", "10000", 10000, "0, null, null");
  passage(10001, 1, "2025-02-05", "4.20", "2", "10000", 10000, "0, null, null");
  passage(10002, 1, "2025-02-06", "4.20", "3", "10000", 10000, "0, null, null");
  // Attached to the closed wallet, 10001.
  passage(10003, 1, "2024-11-15", "9.99", "1", "10000", 10001, "0, null, null");
  // Open wallet, but NON_MODIFIABLE is 1.
  passage(10004, 1, "2025-01-20", "9.99", "1", "10000", 10000, "1, null, null");
  passage(10005, 4, "2025-02-03 10:15:00", "4.20", "2", "10000", 10000, "0, '2025-02-14', null");
  passage(10006, 4, "2025-02-04 09:00:00", "4.20", "1", "10000", 10000, "0, '2025-02-10', null");
  // Points through RESERVATION to passage 10006, whose DATE_REPAS_RESA is this very day, and costs
  // 0. Reservation 10005, for 2025-02-14, has no such passage.
  passage(10007, 1, "2025-02-10", "0", "1", "10000", 10000, "0, null, 10006");
  passage(10008, 1, "2025-02-11", "4.20", "1", "10000", 10000, "0, null, null");   // refused
  passage(10009, 1, "2025-02-12", "4.20", "null", "null", 10000, "0, null, null"); // neither tranche nor regime
  passage(10010, 1, "2025-02-13", "4.20", "2", "null", 10000, "0, null, null");    // the tranche only
  return l;
}
}  // namespace Ecole::Ogil
