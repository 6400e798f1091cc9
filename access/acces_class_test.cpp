// The rule objects on the school: tariffs, readers, opening slots, the
// individual's restaurant kind and the group switch.
#include "access/acces_class.h"
#include "access/acces_exception.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/program_state.h"
#include "platform/db/transaction.h"
#include "platform/db/statement.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {
// Amounts are written as text so that an expected price such as 2.0994 is an exact decimal and not
// a binary fraction.
Money M(const char* s) { return Money::fromString(QString::fromLatin1(s)); }

// Gives each test its own dataset on the school's connection. The names sql, db, exec and scalar
// come from the base fixture.
class RegleObjetsTest : public EcoleConnecteeTest {
protected:
  void SetUp() override {
    // The base set-up runs first because the dataset is then bound to the connection it provides.
    EcoleConnecteeTest::SetUp();
    q.SetConnection(&sql);
  }
  TZylClientDataSet q;
};

namespace FA = Ecole::FinanceAcces;

TEST_F(RegleObjetsTest, ATariffNeverLoadedBlocksEveryDay) {
  TTarif t;
  for (int jour = 1; jour <= 7; ++jour) EXPECT_TRUE(t.JourBloquant(jour)) << jour;
  // 0 and 8 lie outside the week, so they are not blocking even though the whole mask is set.
  EXPECT_FALSE(t.JourBloquant(0));
  EXPECT_FALSE(t.JourBloquant(8));
}

// One tariff lookup: quarter, regime, service and prestation go in, the other fields are what must
// come out. The mask has seven characters from Monday, so "0010000" blocks Wednesday only.
struct TarifCase {
  const char* nom;
  int trimestre, regime, service, prestation;
  int id;
  const char* prix;
  bool forfait, debitResa;
  int nbJourSem;
  const char* bloquants;
};
// GoogleTest finds this by its name and prints the case's name in a failure instead of the raw
// bytes of the struct.
void PrintTo(const TarifCase& c, std::ostream* os) { *os << c.nom; }

// Each case runs through both tests below, once by dataset and once by prepared statement, so the
// two routes are held to the same expectations.
class ChargerTarifTest : public RegleObjetsTest, public ::testing::WithParamInterface<TarifCase> {};

TEST_P(ChargerTarifTest, ReadsTheRowOfTheQuarter) {
  const TarifCase& c = GetParam();
  TTarif t;
  t.Charger(c.trimestre, c.regime, c.service, q, c.prestation);
  EXPECT_EQ(t.ID, c.id);
  EXPECT_EQ(t.Tarif, M(c.prix));
  EXPECT_EQ(t.REGIME, c.regime);
  EXPECT_EQ(t.PRESTATION, c.prestation);
  EXPECT_EQ(t.FORFAIT_TICKET, c.forfait);
  EXPECT_EQ(t.DEBIT_RESA, c.debitResa);
  EXPECT_EQ(t.NB_JOUR_SEM, c.nbJourSem);
  // Not a field of the case, because the rows used here all have it set.
  EXPECT_TRUE(t.PREPAIEMENT);
  EXPECT_EQ(JoursSemaineToStr(t.JoursBloquants), U(c.bloquants));
  EXPECT_FALSE(t.USE_QUOTIENT_FAMILIAL) << "not among the columns read";
}

TEST_P(ChargerTarifTest, ReadsTheSameRowThroughAPreparedStatement) {
  const TarifCase& c = GetParam();
  Transaction tr(*db);
  TTarif t;
  t.Charger(c.trimestre, c.regime, c.service, tr, c.prestation);
  EXPECT_EQ(t.ID, c.id);
  EXPECT_EQ(t.Tarif, M(c.prix));
  EXPECT_EQ(t.REGIME, c.regime);
  EXPECT_EQ(t.PRESTATION, c.prestation);
  EXPECT_EQ(t.FORFAIT_TICKET, c.forfait);
  EXPECT_EQ(t.DEBIT_RESA, c.debitResa);
  EXPECT_EQ(t.NB_JOUR_SEM, c.nbJourSem);
  EXPECT_TRUE(t.PREPAIEMENT);
  EXPECT_EQ(JoursSemaineToStr(t.JoursBloquants), U(c.bloquants));
  EXPECT_FALSE(t.USE_QUOTIENT_FAMILIAL);
  // By id: the same row, the quarter's price.
  TTarif parId;
  // The id alone does not settle the price: service and quarter still choose the column. Row 1 in
  // quarter 2 costs 170.40 for service 1 but 180.00 for service 5.
  parId.ChargerParId(c.id, tr, c.service, c.trimestre);
  EXPECT_EQ(parId.Tarif, M(c.prix));
  EXPECT_EQ(parId.NB_JOUR_SEM, c.nbJourSem);
  EXPECT_EQ(parId.JoursBloquants, t.JoursBloquants);
}

// The last three cases read the same row 1 and differ only in quarter or service, so a wrong
// column shows up as a wrong price: 170.40, 120.00 or 180.00. The lambda names each test after its
// case, and GoogleTest requires those names to be unique.
INSTANTIATE_TEST_SUITE_P(
    Ecole, ChargerTarifTest,
    ::testing::Values(
        // Flat rate (900) and ticket (902) of the same lunch: the lowest id; no mask, no blocking day.
        TarifCase{"LowestIdNoMask", 2, FA::RegimeDemiPension3J, 1, Ecole::Prestation::Dejeuner, 900, "60.00", true,
                  false, 3, "0000000"},
        TarifCase{"ReservationBlockedOnWednesday", 2, FA::RegimeDemiPension3J, 4, FA::ReservationDejeuner, 904,
                  "3.20", false, true, 3, "0010000"},
        // 180.00 / 170.40 / 120.00: the quarter's column, the first for the cafeteria.
        TarifCase{"SecondQuarter", 2, Ecole::Regime::Forfait4, 1, Ecole::Prestation::Dejeuner, 1, "170.40", true, false,
                  4, "0000000"},
        TarifCase{"ThirdQuarter", 3, Ecole::Regime::Forfait4, 1, Ecole::Prestation::Dejeuner, 1, "120.00", true, false,
                  4, "0000000"},
        TarifCase{"CafeteriaReadsTheFirstQuarter", 2, Ecole::Regime::Forfait4, 5, Ecole::Prestation::Dejeuner, 1,
                  "180.00", true, false, 4, "0000000"}),
    [](const auto& info) { return std::string(info.param.nom); });

// Covers the four ways to find no row: a regime without a tariff and an unknown id, each by
// dataset and by prepared statement.
TEST_F(RegleObjetsTest, NoTariffIsAPlainError) {
  TTarif t;
  for (const auto& charger : std::initializer_list<std::function<void()>>{
           [&] { t.Charger(2, Ecole::Regime::Externe, 1, q, Ecole::Prestation::Dejeuner); },
           [&] { t.ChargerParId(999999, q, 1, 2); },
           [&] {
             Transaction tr(*db);
             t.Charger(2, Ecole::Regime::Externe, 1, tr, Ecole::Prestation::Dejeuner);
           },
           [&] {
             Transaction tr(*db);
             t.ChargerParId(999999, tr, 1, 2);
           }}) {
    try {
      charger();
      ADD_FAILURE() << "nothing raised";
    } catch (const EAccesException&) {
      // EAccesException is itself an Error, so its handler has to stand before the plain one or it
      // would never be reached.
      ADD_FAILURE() << "an access refusal instead of a plain error";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), U("Pas de tarif"));
    }
  }
  // The same object went through all four failed loads. It still has the constructor's mask
  // because each load raised before lireLigne.
  EXPECT_TRUE(t.JourBloquant(3)) << "the failed load left the tariff as it was";
}

TEST_F(RegleObjetsTest, ByIdReadsTheQuotientFlagWhenTheColumnIsThere) {
  TTarif t;
  t.ChargerParId(FA::TarifQuotient, q, 1, 2);
  EXPECT_EQ(t.ID, FA::TarifQuotient);
  EXPECT_TRUE(t.USE_QUOTIENT_FAMILIAL);
  EXPECT_EQ(t.Tarif, M("40"));
  // Reuses the object on purpose: the flag set by the first load must be overwritten, which works
  // because the by-id text selects the flag's column.
  t.ChargerParId(FA::TarifReservation, q, 4, 2);
  EXPECT_FALSE(t.USE_QUOTIENT_FAMILIAL);
  EXPECT_EQ(JoursSemaineToStr(t.JoursBloquants), U("0010000"));
  EXPECT_TRUE(t.JourBloquant(3));
  EXPECT_FALSE(t.JourBloquant(1));
}

TEST_F(RegleObjetsTest, ByIdThroughAPreparedStatementReadsTheQuotientFlagToo) {
  Transaction tr(*db);
  TTarif t;
  t.ChargerParId(FA::TarifQuotient, tr, 1, 2);
  EXPECT_TRUE(t.USE_QUOTIENT_FAMILIAL);
  EXPECT_EQ(t.Tarif, M("40"));
  // Second load into the same object, so a flag left over from the quotient tariff would be
  // noticed.
  t.ChargerParId(FA::TarifReservation, tr, 4, 2);
  EXPECT_FALSE(t.USE_QUOTIENT_FAMILIAL);
  EXPECT_TRUE(t.JourBloquant(3));
  EXPECT_EQ(t.PRESTATION, FA::ReservationDejeuner);
}

TEST_F(RegleObjetsTest, PriceWithVatToTheTenThousandth) {
  // 3.20 at 5.5 gives 3.376, which shows that the price is not cut to the cent. 1.99 gives 2.09945
  // and pins the half-even rounding to 2.0994. Rate 0 takes the early return and leaves the price
  // alone.
  const struct {
    const char* prix;
    const char* taux;
    const char* ttc;
  } cas[] = {{"4.00", "5.5", "4.22"}, {"4.00", "0", "4.00"}, {"3.20", "5.5", "3.376"}, {"2.35", "20", "2.82"},
             {"1.99", "5.5", "2.0994"}};
  for (const auto& c : cas) {
    TTarif t;
    t.Tarif = M(c.prix);
    t.TauxTVA = M(c.taux);
    EXPECT_EQ(t.GetTarifTTC(), M(c.ttc)) << c.prix << " at " << c.taux;
  }
}

TEST_F(RegleObjetsTest, AssignTakesThePriceWithVatButNotTheRateNorTheQuotientFlag) {
  TTarif source;
  source.ChargerParId(FA::TarifReservation, q, 4, 2);
  // The load supplies the identifiers and flags; price and rate are then set by hand so that the
  // expected 4.22 does not depend on the school's data.
  source.Tarif = M("4.00");
  source.TauxTVA = M("5.5");
  // Set only on the source, so that a copied flag would show in the target.
  source.USE_QUOTIENT_FAMILIAL = true;
  TTarif copie;
  copie.Assign(source);
  EXPECT_EQ(copie.Tarif, M("4.22"));
  // With the rate left at zero, GetTarifTTC on the copy returns 4.22 and does not tax it again.
  EXPECT_EQ(copie.TauxTVA, Money());
  EXPECT_FALSE(copie.USE_QUOTIENT_FAMILIAL);
  EXPECT_EQ(copie.ID, FA::TarifReservation);
  EXPECT_EQ(copie.PRESTATION, FA::ReservationDejeuner);
  EXPECT_EQ(copie.REGIME, FA::RegimeDemiPension3J);
  EXPECT_TRUE(copie.DEBIT_RESA);
  EXPECT_TRUE(copie.PREPAIEMENT);
  EXPECT_FALSE(copie.FORFAIT_TICKET);
  EXPECT_EQ(copie.NB_JOUR_SEM, 3);
  EXPECT_EQ(copie.JoursBloquants, source.JoursBloquants);
}

TEST_F(RegleObjetsTest, IndividualTariffByKindAndYear) {
  // The cases share one database and run in order. The last two change row 7, on which the
  // cafeteria ticket case relies, so they must stay at the end.
  const struct {
    const char* nom;
    const char* avant;  // statement run first, or null
    int individu, kind, service;
    bool existe;
  } cas[] = {
      {"AnyKind", nullptr, FA::BlancHugo, 0, 1, true},
      {"FlatRate", nullptr, FA::BlancHugo, 1, 1, true},
      {"Ticket", nullptr, FA::BlancHugo, 2, 1, true},
      {"OtherService", nullptr, FA::BlancHugo, 0, 9, false},
      {"CafeteriaTicket", nullptr, Ecole::Individu::SimonCamille, 2, 5, true},
      {"CafeteriaNoFlatRate", nullptr, Ecole::Individu::SimonCamille, 1, 5, false},
      {"NoRegime", nullptr, Ecole::Acces::BleuYanis, 0, 1, false},
      {"LastYear", "update TARIF set ANNEE = 2023 where ID = 7", Ecole::Individu::SimonCamille, 0, 5, false},
      {"EveryYear", "update TARIF set ANNEE = null where ID = 7", Ecole::Individu::SimonCamille, 0, 5, true},
  };
  for (const auto& c : cas) {
    // The change made here is not undone and stays in force for the cases that follow.
    if (c.avant) exec(U(c.avant));
    EXPECT_EQ(TTarif::ExisteTarifIndividu(q, c.individu, c.kind, c.service), c.existe) << c.nom;
  }
}

TEST_F(RegleObjetsTest, ReaderLoad) {
  // This one row carries two special values: REPAS 0 on service 4, which must load as 2, and
  // ENTREE 2, which must load as false.
  exec(U("insert into LECTEUR (ID, DESIGNATION, SERVICE, TYPE_LECTEUR, ENTREE, REPAS, PRESTATION, SAVE_PRESENCE)"
         " values (1099, 'Borne réservation', 4, 3, 2, 0, 901, 1)"));
  const struct {
    int id;
    const char* designation;
    int service, repas, prestation;
    bool entree, presence;
  } cas[] = {
      {1, "Self entrée", 1, 2, 0, true, false},
      {2, "Self sortie", 1, 2, 0, false, false},
      {Ecole::Acces::LecteurParking, "Parking entrée", 3, 0, FA::Parking, true, false},
      // A reservation reader without a meal serves lunch; ENTREE 2 is not an entry.
      {1099, "Borne réservation", 4, 2, FA::ReservationDejeuner, false, true},
  };
  for (const auto& c : cas) {
    TLecteur l;
    // Called through the interface to check that the dataset form really overrides it.
    ILecteurChargement& chargement = l;
    chargement.Charger(c.id, q);
    EXPECT_EQ(l.ID, c.id);
    EXPECT_EQ(l.DESIGNATION, U(c.designation));
    EXPECT_EQ(l.SERVICE, c.service) << c.id;
    EXPECT_EQ(l.REPAS, c.repas) << c.id;
    EXPECT_EQ(l.PRESTATION, c.prestation) << c.id;
    EXPECT_EQ(l.ENTREE, c.entree) << c.id;
    EXPECT_EQ(l.SAVE_PRESENCE, c.presence) << c.id;
    // The decision's form reads the same.
    Transaction tr(*db);
    TLecteur p;
    // The transaction form is not part of ILecteurChargement, so it is called on the reader
    // itself.
    p.Charger(c.id, tr);
    EXPECT_EQ(p.DESIGNATION, U(c.designation));
    EXPECT_EQ(p.SERVICE, c.service) << c.id;
    EXPECT_EQ(p.REPAS, c.repas) << c.id;
    EXPECT_EQ(p.PRESTATION, c.prestation) << c.id;
    EXPECT_EQ(p.ENTREE, c.entree) << c.id;
    EXPECT_EQ(p.SAVE_PRESENCE, c.presence) << c.id;
  }
}

TEST_F(RegleObjetsTest, AMissingReaderIsRefusedWithCode34) {
  TLecteur l;
  try {
    l.Charger(777, q);
    FAIL() << "nothing raised";
  } catch (const EAccesException& e) {
    EXPECT_EQ(e.Code(), CR_LecteurNotReferenced);
    // The extra text is empty, so the message ends with the separator, blank included.
    EXPECT_EQ(e.message(), U("Lecteur non référencé. "));
  }
}

// Each overload has its own throw, so the prepared form needs its own check of code and text.
TEST_F(RegleObjetsTest, AMissingReaderThroughAPreparedStatementIsRefusedWithCode34) {
  Transaction tr(*db);
  TLecteur l;
  try {
    l.Charger(777, tr);
    FAIL() << "nothing raised";
  } catch (const EAccesException& e) {
    EXPECT_EQ(e.Code(), CR_LecteurNotReferenced);
    EXPECT_EQ(e.message(), U("Lecteur non référencé. "));
  }
}

TEST_F(RegleObjetsTest, ReaderColumnsMissingFromAnOlderDatabaseLeaveTheFields) {
  // The two columns that lireLigne treats as optional are removed to imitate an older database.
  exec(U("alter table LECTEUR drop SAVE_PRESENCE"));
  exec(U("alter table LECTEUR drop PRESTATION"));
  TLecteur l;
  // Values other than the defaults are needed here: 0 and false could not tell a field left alone
  // from one that was reset.
  l.PRESTATION = 12;
  l.SAVE_PRESENCE = true;
  l.Charger(Ecole::Acces::LecteurParking, q);
  EXPECT_EQ(l.PRESTATION, 12);
  EXPECT_TRUE(l.SAVE_PRESENCE);
  EXPECT_EQ(l.DESIGNATION, U("Parking entrée"));
  Transaction tr(*db);
  TLecteur p;
  p.PRESTATION = 12;
  p.SAVE_PRESENCE = true;
  p.Charger(Ecole::Acces::LecteurParking, tr);
  EXPECT_EQ(p.PRESTATION, 12);
  EXPECT_TRUE(p.SAVE_PRESENCE);
  // A column that still exists is read as usual, so the row was loaded and only the missing
  // columns were skipped.
  EXPECT_EQ(p.SERVICE, 3);
}

TEST_F(RegleObjetsTest, OpeningSlotsLoadTheTimeOfDayAndSaveInOneGo) {
  q.OpenSQL(U("select ID, ACCES, HEURE_DEBUT, HEURE_FIN from HEURE_ACCES where ACCES = 1"));
  TAcces a;
  // A leftover slot that the load must drop. If Charger only appended, the size below would be 2.
  a.Heures << THeureAcces{99, 99, {}, {}};
  a.Charger(q);
  ASSERT_EQ(a.Heures.size(), 1);
  EXPECT_EQ(a.Heures[0].ID, 1);
  EXPECT_EQ(a.Heures[0].ACCES, 1);
  // Equality with a bare time also shows that no date part was kept from the column.
  EXPECT_EQ(a.Heures[0].HEURE_DEBUT, DateTime::fromTime(11, 0));
  EXPECT_EQ(a.Heures[0].HEURE_FIN, DateTime::fromTime(14, 0));

  TZylClientDataSet nouveau;
  nouveau.SetConnection(&sql);
  // The dataset is given its text but not opened, so the save has to open it. The four columns
  // stand in the order in which Enregistrer fills them by position.
  nouveau.SetText(U("select ID, ACCES, HEURE_DEBUT, HEURE_FIN from HEURE_ACCES where ACCES = 1099"));
  TAcces b;
  b.Heures << THeureAcces{1098, 1099, DateTime::fromTime(7, 30), DateTime::fromTime(9, 0)}
           << THeureAcces{1099, 1099, DateTime::fromTime(16, 0), DateTime::fromTime(18, 15)};
  b.Enregistrer(nouveau);
  // Counted by a separate query, which proves that the rows reached the database and not just the
  // dataset.
  EXPECT_EQ(scalar(U("select count(*) from HEURE_ACCES where ACCES = 1099")).toInt(), 2);
  q.OpenSQL(U("select ID, ACCES, HEURE_DEBUT, HEURE_FIN from HEURE_ACCES where ACCES = 1099 order by ID"));
  a.Charger(q);
  ASSERT_EQ(a.Heures.size(), 2);
  // The query sorts by ID, so index 1 is the second slot, saved with 18:15 as its end.
  EXPECT_EQ(a.Heures[1].HEURE_FIN, DateTime::fromTime(18, 15));
}

TEST_F(RegleObjetsTest, ARefusedSlotIsToldAndNothingIsWritten) {
  TZylClientDataSet nouveau;
  nouveau.SetConnection(&sql);
  nouveau.SetText(U("select ID, ACCES, HEURE_DEBUT, HEURE_FIN from HEURE_ACCES where ACCES = 1099"));
  TAcces b;
  // The second slot takes the id of the lunch's slot.
  b.Heures << THeureAcces{1098, 1099, DateTime::fromTime(7, 30), DateTime::fromTime(9, 0)}
           << THeureAcces{1, 1099, DateTime::fromTime(16, 0), DateTime::fromTime(18, 15)};
  try {
    b.Enregistrer(nouveau);
    FAIL() << "the refusal was silent";
  } catch (const Error& e) {
    // Only the start is compared, because the rest is the database's own wording.
    EXPECT_TRUE(e.message().startsWith(U("Les horaires n'ont pas été enregistrés"))) << e.message().toStdString();
  }
  EXPECT_EQ(scalar(U("select count(*) from HEURE_ACCES where ACCES = 1099")).toInt(), 0);
  // The existing slot 1 still belongs to ACCES 1, so the clash did not overwrite it.
  EXPECT_EQ(scalar(U("select ACCES from HEURE_ACCES where ID = 1")).toInt(), 1);
}

TEST_F(RegleObjetsTest, RestaurantKindFollowsTheTariffsOfTheYear) {
  EXPECT_EQ(TIndividu::TypeRestauration(FA::BlancHugo, q), 2);
  EXPECT_EQ(TIndividu::TypeRestauration(Ecole::Individu::LefevreEloise, q), 1);  // regime without tariff
  EXPECT_EQ(TIndividu::TypeRestauration(Ecole::Acces::BleuYanis, q), 1);         // no regime
  EXPECT_EQ(TIndividu::TypeRestauration(Ecole::Individu::DupontChloe, q), 2);
  // Moves that regime's tariffs out of the current year; the same individual then falls from 2 to
  // 1 although the regime itself is unchanged.
  exec(U("update TARIF set ANNEE = 2023 where REGIME = ?"), {Ecole::Regime::Ticket});
  EXPECT_EQ(TIndividu::TypeRestauration(Ecole::Individu::DupontChloe, q), 1);
}

TEST_F(RegleObjetsTest, RestaurantKindThroughAPreparedStatement) {
  // The unknown id 999999 is not an error: no row joins, the count is 0 and the answer is 1.
  const struct {
    int individu, kind;
  } cas[] = {{FA::BlancHugo, 2}, {Ecole::Individu::LefevreEloise, 1}, {Ecole::Acces::BleuYanis, 1},
             {Ecole::Individu::DupontChloe, 2}, {999999, 1}};
  Transaction tr(*db);
  for (const auto& c : cas) EXPECT_EQ(TIndividu::TypeRestauration(c.individu, tr), c.kind) << c.individu;
  // Last year's tariffs make no restaurant kind, seen by the same statement.
  executeSql(tr, U("update TARIF set ANNEE = 2023 where REGIME = ?"), {Ecole::Regime::Ticket});
  // The update was made in this same transaction, so its effect is visible here without a commit.
  EXPECT_EQ(TIndividu::TypeRestauration(Ecole::Individu::DupontChloe, tr), 1);
}

// Instance is called afresh for each check, since every reset destroys the object behind an
// earlier reference.
TEST_F(RegleObjetsTest, GroupSwitchIsReadOncePerRun) {
  EXPECT_TRUE(TParamControleAcces::Instance().ACCESS_ON_GROUPE);
  exec(U("update PARAMETRES_GENERAUX set ACCESS_ON_GROUPE = 0"));
  // The database now holds 0, but the value read by the first call still answers.
  EXPECT_TRUE(TParamControleAcces::Instance().ACCESS_ON_GROUPE);
  // Drops the kept object, so the next call queries again and sees the 0.
  ResetProgramState();
  EXPECT_FALSE(TParamControleAcces::Instance().ACCESS_ON_GROUPE);
  exec(U("update PARAMETRES_GENERAUX set ACCESS_ON_GROUPE = 2"));
  ResetProgramState();
  EXPECT_FALSE(TParamControleAcces::Instance().ACCESS_ON_GROUPE) << "true only for 1";
  // With the column gone the field lookup finds nothing, which vaut1 reads as off instead of
  // failing.
  exec(U("alter table PARAMETRES_GENERAUX drop ACCESS_ON_GROUPE"));
  ResetProgramState();
  EXPECT_FALSE(TParamControleAcces::Instance().ACCESS_ON_GROUPE) << "a database without the column";
}

}  // namespace
