// The prestations editor's rules on a copy of the school, without a screen:
// the checks of "Valider", what a save writes, and the deletion, each one
// transaction.
#include "access/gestion_prestation.h"
#include "access/gestion_prestation_test_lignes.h"
#include "foundation/common/constants.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {

using namespace Ecole;
namespace GP = GestionPrestation;

class GestionPrestationTest : public EcoleConnecteeTest {
protected:
  void SetUp() override {
    EcoleConnecteeTest::SetUp();
    // Needs the connection opened by the base SetUp. These rows give prestation 14400 its opening
    // row, four slots and one reader, on which most tests below work.
    for (const QString& ligne : LignesEtudeDuSoir()) exec(ligne);
  }
  // A null or missing value counts as 0, so reading a column this way does not tell an absent row
  // from a stored zero.
  int compte(const QString& sql, const QVariantList& params = {}) { return scalar(sql, params).toInt(); }
  // The stored slots of a prestation's opening row, "hh:mm-hh:mm" in id order.
  QStringList heures(int prestation) {
    // Goes through Charger but reads Acces, which holds every stored slot; the record itself shows
    // only three and would hide a fourth.
    TAcces a;
    GP::Charger(prestation, a);
    QStringList out;
    for (const THeureAcces& h : a.Heures) out << GP::TexteHeure(h.HEURE_DEBUT) + U("-") + GP::TexteHeure(h.HEURE_FIN);
    return out;
  }
  // A refusal the database raises on `evenement` of `table`.
  void refuser(const QString& table, const QString& evenement) {
    // The exception has to exist before the trigger that raises it. Both names are fixed, so a
    // test can call this once. With "before insert", each row inserted into the table fails.
    exec(U("create exception E_TEST_REFUS 'refusé pour le test'"));
    exec(U("create trigger T_TEST_REFUS for ") + table + U(" active ") + evenement +
         U(" position 0 as begin exception E_TEST_REFUS; end"));
  }
};

// ---------------------------------------------------------------- a new prestation

TEST_F(GestionPrestationTest, ANewPrestationIsARestaurantOneOpenEveryDayWithoutSlots) {
  TFichePrestation f = GP::Nouvelle();
  EXPECT_EQ(f.ID, 0);
  EXPECT_EQ(f.SERVICE, 1);
  EXPECT_FALSE(f.REMISE_PRINCIPE);
  for (bool j : f.Jours) EXPECT_TRUE(j);
  for (int i = 0; i < 3; ++i) {
    // A blank slot is not an empty string: the colon stays and spaces stand in for the digits.
    EXPECT_EQ(f.Debuts[std::size_t(i)], U("  :  "));
    EXPECT_EQ(f.Fins[std::size_t(i)], U("  :  "));
  }
  f.DESIGNATION = U("PETIT DÉJEUNER");
  // A step of 0 reads the generator without moving it, so the id one higher shows that the save
  // took exactly one number.
  const int generateur = compte(U("select gen_id(PRESTATION, 0) from rdb$database"));
  const int id = GP::Enregistrer(f);
  EXPECT_EQ(id, generateur + 1);
  EXPECT_EQ(f.ID, id);
  EXPECT_EQ(compte(U("select count(*) from PRESTATION where ID = ? and SERVICE = 1 and REMISE_PRINCIPE = 0 and "
                     "DESIGNATION = 'PETIT DÉJEUNER'"),
                   {id}),
            1);
  // The opening row names its prestation twice, in VALEUR under REGROUPEMENT 1 and in PRESTATION.
  // Both are checked because the deletion tests count rows by either.
  EXPECT_EQ(compte(U("select count(*) from ACCES where ID = ? and REGROUPEMENT = 1 and TYPE_ACCES = 1 and VALEUR = ? "
                     "and PRESTATION = ? and LUNDI = 1 and MARDI = 1 and MERCREDI = 1 and JEUDI = 1 and VENDREDI = 1 "
                     "and SAMEDI = 1 and DIMANCHE = 1"),
                   {f.AccesId, id, id}),
            1);
  // Blank slots leave no rows; they are not stored as midnight.
  EXPECT_EQ(compte(U("select count(*) from HEURE_ACCES where ACCES = ?"), {f.AccesId}), 0);
  EXPECT_EQ(compte(U("select count(*) from PRESTATION_LECTEUR where PRESTATION = ?"), {id}), 0);
}

// ---------------------------------------------------------------- the checks

struct CasSaisie {
  // Also becomes the test's name, so letters and digits only.
  const char* nom;
  const char* designation;
  int service;
  int tranche;  // 0 to 2
  const char* debut;
  const char* fin;
  const char* message;  // empty: accepted
  // Object name of the control in the window, numbered from 1: tranche 1 fails on "Hdeb2" or
  // "Hfin2".
  const char* controle;
};

class VerifierSaisieTest : public GestionPrestationTest, public ::testing::WithParamInterface<CasSaisie> {};

TEST_P(VerifierSaisieTest, RaisesTheFirstFailingCheckOnItsControl) {
  // Another prestation already carries the quoted designation.
  exec(U("insert into PRESTATION (ID, DESIGNATION, SERVICE) values (14410, 'L''ECOLE', 1)"));
  const CasSaisie& c = GetParam();
  TAcces a;
  // Each case changes the designation, the service and one slot of a stored prestation; its other
  // slots stay as stored and must not raise anything themselves.
  TFichePrestation f = GP::Charger(Prestations::Etude, a);
  f.DESIGNATION = U(c.designation);
  f.SERVICE = c.service;
  f.Debuts[std::size_t(c.tranche)] = U(c.debut);
  f.Fins[std::size_t(c.tranche)] = U(c.fin);
  if (QString::fromUtf8(c.message).isEmpty()) {
    EXPECT_NO_THROW(GP::VerifierSaisie(f));
    return;
  }
  try {
    GP::VerifierSaisie(f);
    // Reached only when nothing was thrown; without it a check that no longer refuses would pass
    // unnoticed.
    ADD_FAILURE() << "accepted";
  } catch (const TSaisieException& e) {
    EXPECT_EQ(e.message(), U(c.message));
    EXPECT_EQ(e.NomControle(), U(c.controle));
  }
}

// The cases sit on the edges of the rules. The quoted name must survive its way into SQL, and a
// prestation may keep its own name although it is already stored. A start at 14:00 with an end at
// 13:59 is refused, while 13:00 to 13:00 is accepted. With 25:10 and 26:00 both hours are wrong
// and the start is the one reported. A half-filled slot is blamed on its empty side.
INSTANTIATE_TEST_SUITE_P(
    Cas, VerifierSaisieTest,
    ::testing::Values(
        CasSaisie{"DesignationVide", "  ", 3, 0, "07:30", "08:15", "Vous devez saisir une désignation", "DBEdit1"},
        CasSaisie{"DesignationDUneAutre", "L'ECOLE", 3, 0, "07:30", "08:15", "Désignation déjà existante", "DBEdit1"},
        CasSaisie{"SaPropreDesignation", "ÉTUDE DU SOIR", 3, 0, "07:30", "08:15", "", ""},
        CasSaisie{"SansService", "ÉTUDE", 0, 0, "07:30", "08:15", "Vous devez choisir un service", "ComboService"},
        CasSaisie{"DebutSeul", "ÉTUDE", 3, 1, "12:00", "  :  ", "Heure incorrecte", "Hfin2"},
        CasSaisie{"FinSeule", "ÉTUDE", 3, 2, "  :  ", "18:30", "Heure incorrecte", "Hdeb3"},
        CasSaisie{"DebutQuiNEstPasUneHeure", "ÉTUDE", 3, 0, "25:10", "26:00", "Heure incorrecte", "Hdeb1"},
        CasSaisie{"DebutApresFin", "ÉTUDE", 3, 1, "14:00", "13:59",
                  "L'heure de début est supérieure à l'heure de fin", "Hdeb2"},
        CasSaisie{"DebutEgalFin", "ÉTUDE", 3, 1, "13:00", "13:00", "", ""},
        CasSaisie{"TrancheVide", "ÉTUDE", 3, 2, "  :  ", "  :  ", "", ""}),
    [](const ::testing::TestParamInfo<CasSaisie>& i) { return std::string(i.param.nom); });

// ---------------------------------------------------------------- slots, readers, days

TEST_F(GestionPrestationTest, FourStoredSlotsShowThreeAndAnUntouchedSaveKeepsEveryStoredValue) {
  // Seconds, an end at 00:00 after a later start, flags stored null.
  exec(U("update HEURE_ACCES set HEURE_DEBUT = '1899-12-30 12:00:45' where ID = 14401"));
  exec(U("update HEURE_ACCES set HEURE_FIN = '1899-12-30 00:00:00' where ID = 14402"));
  exec(U("update PRESTATION set NO_CONTROL = null, REMISE_PRINCIPE = null where ID = ?"), {Prestations::Etude});
  // A null day and a day stored as 2 are neither 0 nor 1; written back from a plain checkbox they
  // would change, which is what the comparison below would show.
  exec(U("update ACCES set SAMEDI = null, DIMANCHE = 2 where ID = ?"), {Prestations::OuvertureEtude});
  // One string for all that is stored: the prestation, its days, its slots and its readers, parted
  // by "|". Null is written as "-", because joining a null would make the whole text null, and so
  // that a null turned into 0 shows as a difference.
  const auto stocke = [&] {
    return scalar(U("select (select list(coalesce(DESIGNATION, '-') || coalesce(NO_CONTROL, '-') || "
                    "coalesce(REMISE_PRINCIPE, '-')) from PRESTATION where ID = 14400) || '|' || "
                    "(select list(coalesce(SAMEDI, '-') || coalesce(DIMANCHE, '-') || LUNDI) from ACCES where "
                    "REGROUPEMENT = 1 and VALEUR = 14400) || '|' || "
                    "(select list(ID || ' ' || HEURE_DEBUT || ' ' || HEURE_FIN, ', ') from (select * from HEURE_ACCES "
                    "where ACCES = 14400 order by ID)) || '|' || "
                    "(select list(ID || ' ' || LECTEUR) from PRESTATION_LECTEUR where PRESTATION = 14400) "
                    "from rdb$database")).toString();
  };
  const QString avant = stocke();
  TAcces a;
  TFichePrestation f = GP::Charger(Prestations::Etude, a);
  // Four slots are loaded though the record shows three; the fourth must outlive a save that never
  // saw it.
  ASSERT_EQ(a.Heures.size(), 4);
  EXPECT_EQ(f.AccesId, Prestations::OuvertureEtude);
  // The hours lose their seconds on display: 12:00:45 reads "12:00". The save below must therefore
  // compare with what was shown and not write that text back.
  EXPECT_EQ((QStringList{f.Debuts[0], f.Fins[0], f.Debuts[1], f.Fins[1], f.Debuts[2], f.Fins[2]}),
            (QStringList{U("07:30"), U("08:15"), U("12:00"), U("13:30"), U("17:00"), U("00:00")}));
  EXPECT_EQ(f.Lecteurs, QList<int>{FinanceAcces::LecteurParkingEntree});
  EXPECT_EQ(f.NB_PLACE.toInt(), 40);
  EXPECT_EQ(f.NB_RESERVATION.toInt(), 12);
  EXPECT_TRUE(f.CONTROLE_PARITE);
  EXPECT_FALSE(f.Jours[2]);

  EXPECT_NO_THROW(GP::VerifierSaisie(f)) << "the stored 17:00-00:00 slot passes as it is";
  GP::Enregistrer(f);
  // Equal down to the seconds, the nulls and the row ids, so an untouched save has neither
  // rewritten nor recreated a row with other values.
  EXPECT_EQ(stocke(), avant);
  EXPECT_EQ(compte(U("select count(*) from ACCES where REGROUPEMENT = 1 and VALEUR = ?"), {Prestations::Etude}), 1)
      << "the opening row is kept, not made again";

  // What is typed is written, in the slot's own row; the rest stays.
  f.Debuts[1] = U("12:15");
  // Blanking both hours deletes the slot's row. The first slot goes here while the second changes
  // its start.
  f.Debuts[0] = f.Fins[0] = GP::HeureVide();
  f.Jours[2] = true;
  GP::Enregistrer(f);
  // Three of the four remain: the second with its new start and its old end, then the third and
  // the fourth as they were.
  EXPECT_EQ(heures(Prestations::Etude), (QStringList{U("12:15-13:30"), U("17:00-00:00"), U("19:00-20:00")}));
  // The ids tell that the remaining rows were changed in place; deleting and inserting them again
  // would give the same hours under other numbers.
  EXPECT_EQ(scalar(U("select list(ID) from (select ID from HEURE_ACCES where ACCES = 14400 order by ID)")).toString(),
            U("14401,14402,14403"));
  // "-21" reads as Saturday still null, Sunday still 2 and Wednesday now 1: only the day that was
  // ticked is written.
  EXPECT_EQ(scalar(U("select coalesce(SAMEDI, '-') || DIMANCHE || MERCREDI from ACCES where ID = ?"),
                   {Prestations::OuvertureEtude})
                .toString(),
            U("-21"));
  // Shown untouched, 17:00 to 00:00 passed. Once its start is changed the slot counts as typed,
  // and 17:30 is after 00:00, so it is refused on the start.
  f.Debuts[2] = U("17:30");
  try {
    GP::VerifierSaisie(f);
    ADD_FAILURE() << "a typed slot is checked";
  } catch (const TSaisieException& e) {
    EXPECT_EQ(e.NomControle(), U("Hdeb3"));
  }
}

// A prestation without opening row (open every day) saved as it was gets
// none; the name stored in small letters stays as it is.
TEST_F(GestionPrestationTest, APrestationWithoutOpeningRowSavedUntouchedGetsNone) {
  TAcces a;
  TFichePrestation f = GP::Charger(3, a);
  ASSERT_EQ(f.AccesId, 0);
  ASSERT_EQ(f.DESIGNATION, U("Cafétéria"));
  // No opening row already means open every day, the state just loaded, so the save has nothing to
  // record and must not create one.
  GP::Enregistrer(f);
  EXPECT_EQ(f.AccesId, 0);
  EXPECT_EQ(compte(U("select count(*) from ACCES where REGROUPEMENT = 1 and VALEUR = 3")), 0);
  // Enregistrer stores the name it is given; putting it in capitals is the window's work, done
  // only for a name that was changed.
  EXPECT_EQ(scalar(U("select DESIGNATION from PRESTATION where ID = 3")).toString(), U("Cafétéria"));
}

// A night slot from midnight is a slot like any other, kept as typed (it
// used to vanish without a word and the night's passages were refused); a
// slot from 00:00 to 00:00 is no slot: without slots the prestation is open
// all day.
TEST_F(GestionPrestationTest, ASlotFromMidnightIsStoredAndAMidnightToMidnightOneIsNot) {
  TAcces a;
  TFichePrestation f = GP::Charger(Prestations::Etude, a);
  f.Debuts[0] = U("00:00");
  f.Fins[0] = U("08:00");
  f.Debuts[2] = U("20:00");
  f.Fins[2] = U("23:59");
  // The middle slot, stored as 12:00 to 13:30, is set from midnight to midnight and so has to
  // disappear, while the first one, which also starts at 00:00, has to stay.
  f.Debuts[1] = U("00:00");
  f.Fins[1] = U("00:00");
  EXPECT_NO_THROW(GP::VerifierSaisie(f)) << "00:00 is a time";
  GP::Enregistrer(f);
  // The order is that of the rows and not of the hours, which is why 19:00 comes after 20:00.
  EXPECT_EQ(heures(Prestations::Etude), (QStringList{U("00:00-08:00"), U("20:00-23:59"), U("19:00-20:00")}))
      << "the fourth stored slot, never shown, stays";
  TAcces relu;
  const TFichePrestation g = GP::Charger(Prestations::Etude, relu);
  // With the middle slot gone, the 20:00 one moves up to second place on reading, though it was
  // typed in the third.
  EXPECT_EQ((QStringList{g.Debuts[0], g.Fins[0], g.Debuts[1], g.Fins[1]}),
            (QStringList{U("00:00"), U("08:00"), U("20:00"), U("23:59")}))
      << "shown again as typed";
}

TEST_F(GestionPrestationTest, ASaveWritesTheRowTheDaysAndTheListedReadersOnly) {
  TAcces a;
  TFichePrestation f = GP::Charger(Prestations::Etude, a);
  f.DESIGNATION = U("L'ÉTUDE");
  // An invalid QVariant is what the window gives for an empty field; it must be stored as null and
  // not as 0.
  f.NB_PLACE = QVariant();
  // Monday first: Wednesday and Sunday are the open days.
  f.Jours = {false, false, true, false, false, false, true};
  // The same reader twice and a 0: a single row may come out of it.
  f.Lecteurs = {FinanceAcces::LecteurParkingSortie, FinanceAcces::LecteurParkingSortie, 0};
  GP::Enregistrer(f);
  EXPECT_EQ(scalar(U("select DESIGNATION from PRESTATION where ID = ?"), {Prestations::Etude}).toString(),
            U("L'ÉTUDE"));
  EXPECT_TRUE(scalar(U("select NB_PLACE from PRESTATION where ID = ?"), {Prestations::Etude}).isNull());
  // "011" is Monday closed, Wednesday and Sunday open.
  EXPECT_EQ(scalar(U("select LUNDI || MERCREDI || DIMANCHE from ACCES where ID = ?"), {f.AccesId}).toString(),
            U("011"));
  EXPECT_EQ(compte(U("select count(*) from PRESTATION_LECTEUR where PRESTATION = ?"), {Prestations::Etude}), 1);
  EXPECT_EQ(compte(U("select LECTEUR from PRESTATION_LECTEUR where PRESTATION = ?"), {Prestations::Etude}),
            FinanceAcces::LecteurParkingSortie);
}

TEST_F(GestionPrestationTest, APrestationWithoutOpeningRowGetsOneAtItsFirstSave) {
  TAcces a;
  TFichePrestation f = GP::Charger(FinanceAcces::Parking, a);
  ASSERT_EQ(f.AccesId, 0);
  // A slot needs an opening row to hang from, so unlike an untouched save this one has to create
  // it.
  f.Debuts[0] = U("07:00");
  f.Fins[0] = U("19:00");
  GP::Enregistrer(f);
  // The save gives the new row's id back in the record, so that a second save finds it instead of
  // adding another.
  ASSERT_GT(f.AccesId, 0);
  EXPECT_EQ(compte(U("select count(*) from ACCES where REGROUPEMENT = 1 and VALEUR = ? and PRESTATION = ?"),
                   {FinanceAcces::Parking, FinanceAcces::Parking}),
            1);
  EXPECT_EQ(heures(FinanceAcces::Parking), QStringList{U("07:00-19:00")});
}

// ---------------------------------------------------------------- all or nothing

TEST_F(GestionPrestationTest, ARefusedReaderLeavesTheRowTheHoursAndTheReadersAsTheyWere) {
  // The refusal hits the readers alone; the name and the hours are changed in the same save and
  // have to be undone with them.
  refuser(U("PRESTATION_LECTEUR"), U("before insert"));
  TAcces a;
  TFichePrestation f = GP::Charger(Prestations::Etude, a);
  f.DESIGNATION = U("AUTRE NOM");
  f.Lecteurs = {FinanceAcces::LecteurParkingSortie};
  // All slots are blanked on purpose: if this part were kept while the rest failed, the prestation
  // would be left with no slot, and so open all day.
  f.Debuts = {U("  :  "), U("  :  "), U("  :  ")};
  f.Fins = f.Debuts;
  EXPECT_THROW(GP::Enregistrer(f), std::exception);
  EXPECT_EQ(scalar(U("select DESIGNATION from PRESTATION where ID = ?"), {Prestations::Etude}).toString(),
            U("ÉTUDE DU SOIR"));
  EXPECT_EQ(compte(U("select count(*) from HEURE_ACCES where ACCES = ?"), {Prestations::OuvertureEtude}), 4)
      << "never left open all day";
  EXPECT_EQ(compte(U("select count(*) from PRESTATION_LECTEUR where PRESTATION = ?"), {Prestations::Etude}), 1);

  // A new one refused leaves no row and can be saved again as new.
  TFichePrestation n = GP::Nouvelle();
  n.DESIGNATION = U("NOUVELLE");
  n.Lecteurs = {FinanceAcces::LecteurParkingEntree};
  EXPECT_THROW(GP::Enregistrer(n), std::exception);
  // The ids taken during the failed attempt are withdrawn from the record. Left there, they would
  // make the next save look for a row that does not exist.
  EXPECT_EQ(n.ID, 0);
  EXPECT_EQ(n.AccesId, 0);
  EXPECT_EQ(compte(U("select count(*) from PRESTATION where DESIGNATION = 'NOUVELLE'")), 0);
  // Looks for opening rows whose prestation does not exist, which a half-undone save would leave
  // behind.
  EXPECT_EQ(compte(U("select count(*) from ACCES where VALEUR not in (select ID from PRESTATION) and REGROUPEMENT = 1")),
            0);
}

// ---------------------------------------------------------------- deletion

class SuppressionPrestationTest : public GestionPrestationTest {
protected:
  void SetUp() override {
    GestionPrestationTest::SetUp();
    // Everything that hangs off the parking: its opening row with a slot and
    // a reader, a regime rule with its reader, a tariff with its month
    // counts, reservation days, a parity row (fixture), a photocopier
    // account and a passage.
    const int p = FinanceAcces::Parking;
    // The same number 14420 is used in several tables, so restes can count slots and readers by a
    // fixed id even after their parent rows are gone.
    exec(U("insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI) values (14420, 1, ?, 1, ?, 1)"),
         {p, p});
    exec(U("insert into HEURE_ACCES (ID, ACCES, HEURE_DEBUT, HEURE_FIN) values (14420, 14420, '1899-12-30 07:00:00', "
           "'1899-12-30 19:00:00')"));
    exec(U("insert into ACCES_LECTEURS (ID, ACCES, LECTEUR) values (14420, 14420, 4)"));
    // Access row 901 and tariff 906 are not inserted here; these lines only hang a reader and a
    // month count on them, to check that the deletion goes down to the second level.
    exec(U("insert into ACCES_LECTEURS (ID, ACCES, LECTEUR) values (14421, 901, 4)"));
    exec(U("insert into PRESTATION_LECTEUR (ID, PRESTATION, LECTEUR) values (14420, ?, 4)"), {p});
    exec(U("insert into TARIF_QUOTIENT_MOIS (TARIF, MOIS, NJOUR_VRAI) values (906, 1, 18)"));
    exec(U("insert into RESA_JOURS (JOUR_RESERVER, PRESTATION, LECTEUR) values (1, ?, 4)"), {p});
    exec(U("insert into PHOTOCOPIEUR_INDIV (ID, INDIVIDU, PRESTATION, GRATUITES) values (14420, 900, ?, 3)"), {p});
    // Not counted by restes, since a passage is expected to survive the deletion.
    exec(U("insert into PASSAGE (ID, JOUR, HEURE, SERVICE, PRESTATION, INDIVIDU, REFUS) "
           "values (14420, '2025-03-03', '1899-12-30 08:00:00', 3, ?, 900, 0)"),
         {p});
  }
  // The rows of each table that hang off the parking.
  QList<int> restes() {
    const int p = FinanceAcces::Parking;
    // The order is fixed so that two calls compare entry by entry. Slots, access readers and month
    // counts are found by their own or their parent's number, because a join would also give 0
    // when only the parent had been deleted.
    return {compte(U("select count(*) from PRESTATION where ID = ?"), {p}),
            compte(U("select count(*) from ACCES where PRESTATION = ? or (REGROUPEMENT = 1 and VALEUR = ?)"), {p, p}),
            compte(U("select count(*) from HEURE_ACCES where ACCES = 14420")),
            compte(U("select count(*) from ACCES_LECTEURS where ID in (14420, 14421)")),
            compte(U("select count(*) from PRESTATION_LECTEUR where PRESTATION = ?"), {p}),
            compte(U("select count(*) from TARIF where PRESTATION = ?"), {p}),
            compte(U("select count(*) from TARIF_QUOTIENT_MOIS where TARIF = 906")),
            compte(U("select count(*) from RESA_JOURS where PRESTATION = ?"), {p}),
            compte(U("select count(*) from CONTROLE_PARITE where PRESTATION = ?"), {p}),
            compte(U("select count(*) from PHOTOCOPIEUR_INDIV where PRESTATION = ?"), {p})};
  }
};

TEST_F(SuppressionPrestationTest, RemovesWhatTheConfirmationAnnouncesAndLeavesThePassages) {
  const QList<int> avant = restes();
  // Each table must hold something beforehand, otherwise the zeros after the deletion would prove
  // nothing.
  for (int n : avant) ASSERT_GT(n, 0);
  // Rules of other prestations are counted too, so that a deletion that reaches too far is
  // noticed.
  const int autres = compte(U("select count(*) from ACCES where PRESTATION <> ?"), {FinanceAcces::Parking});
  GP::Supprimer(FinanceAcces::Parking);
  EXPECT_EQ(restes(), QList<int>(avant.size(), 0));
  // The passage still carries the number of a prestation that no longer exists, which is intended.
  EXPECT_EQ(compte(U("select PRESTATION from PASSAGE where ID = 14420")), FinanceAcces::Parking)
      << "passages keep their id";
  EXPECT_EQ(compte(U("select count(*) from ACCES where PRESTATION <> ?"), {FinanceAcces::Parking}), autres);
  EXPECT_EQ(compte(U("select count(*) from PHOTOCOPIEUR_INDIV where PRESTATION = ?"), {FinanceAcces::Photocopieur}),
            1);
}

TEST_F(SuppressionPrestationTest, AFailingStepDeletesNothing) {
  // The parking has a parity row, so the trigger fires in the middle of the deletion and
  // everything removed up to then has to come back.
  refuser(U("CONTROLE_PARITE"), U("before delete"));
  const QList<int> avant = restes();
  EXPECT_THROW(GP::Supprimer(FinanceAcces::Parking), std::exception);
  EXPECT_EQ(restes(), avant);
}

TEST_F(GestionPrestationTest, TheConfirmationNamesThePrestationAndSaysWhatGoes) {
  EXPECT_EQ(GP::QuestionSuppression(U("L'ÉTUDE")), U("Confirmation de la suppression de la prestation L'ÉTUDE ?"));
  const QString t = GP::TexteConfirmationSuppression(U("L'ÉTUDE"));
  // Compared to the letter, with its double space and the space before the line break.
  EXPECT_TRUE(t.startsWith(U("Attention, tous les tarifs des régimes de cette prestation seront supprimés, les accès "
                             "définis pour cette prestation seront supprimés,  les passages enregistrés pour cette "
                             "prestation ne seront plus référencés. \n")));
  EXPECT_TRUE(t.contains(U("OUI")));
  EXPECT_TRUE(t.endsWith(U("L'ÉTUDE")));
}

// The second argument is the page now shown. It comes back only for a service without a page: 2 on
// page 2 stays at 2 and 0 on page 4 stays at 4, while 5 and 9 share page 3. Needs no database,
// hence a plain TEST.
TEST(GestionPrestationPages, FollowTheServiceAndKeepThePageForOthers) {
  EXPECT_EQ(GP::PageService(1, 3), 1);
  EXPECT_EQ(GP::PageService(3, 1), 2);
  EXPECT_EQ(GP::PageService(5, 1), 3);
  EXPECT_EQ(GP::PageService(9, 1), 3);
  EXPECT_EQ(GP::PageService(7, 1), 4);
  EXPECT_EQ(GP::PageService(2, 2), 2);
  EXPECT_EQ(GP::PageService(0, 4), 4);
}

}  // namespace
