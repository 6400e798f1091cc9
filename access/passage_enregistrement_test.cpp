// The recording of decisions on the school's copy: each case decides (or
// sets the outcome a caller hands over), records, and reads back the PASSAGE
// row and what moved with it. Rows added here take ids 13000 to 13099.
#include "access/acces_exception.h"
#include "access/decision_test_support.h"
#include "access/passage_libelle.h"
#include "aids/quotient_familial_aide.h"
#include "aids/quotient_familial_params.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "finance/porte_monnaie.h"
#include "finance/pre_encaissement_dm.h"
#include "finance/limite_conso.h"
#include "foundation/data/logger.h"
#include "platform/data/field.h"
#include "foundation/common/constants.h"
#include "platform/data/write_guard.h"
#include "platform/db/attachment.h"
#include "platform/db/db_error.h"
#include "platform/testing/instruction_active.h"
#include "platform/testing/wait.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/recording_user_interaction.h"
#include "aids/bourse_dm.h"
#include "platform/data/sql_connection.h"
#include <QtCore/QElapsedTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <gtest/gtest.h>

namespace {

namespace FA = Ecole::FinanceAcces;

// BLANC Hugo's lunch: Thursday 20 March 2025, ticket 3.20 by his regime's rule.
const DateTime Jeudi = DateTime::fromDateTime(2025, 3, 20, 12, 0);

using Reglage = std::function<void(TAllowAcces&)>;

// Builds the settings of one badge reading. Everything is captured by value because the returned
// function outlives the call, kept in Blanc and in the case tables. A negative lecteur or a
// service of 0 means that setting is not touched at all, which is how the late ticket cases go
// without a reader. The moment is set last, once reader and service are known.
Reglage badge(int numero, int lecteur, DateTime moment, int service = 0) {
  return [=](TAllowAcces& a) {
    a.Badge->Numero = numero;
    if (lecteur >= 0) a.SetLecteur(lecteur);
    if (service) a.SetService(service);
    a.SetDateHeure(moment);
  };
}
// Chains two settings on the same engine, d first, so what f writes wins over d. Both are captured
// as copies, and a chained result can itself be chained again, as Blanc is.
Reglage puis(Reglage d, Reglage f) {
  return [=](TAllowAcces& a) {
    d(a);
    f(a);
  };
}
// LigneTest calls both of a case's settings without testing them, and an empty std::function would
// throw when called. A case with nothing to set must therefore name this one.
Reglage rien = [](TAllowAcces&) {};
// The badge type is set after the number, reader and moment, but still before Decider runs, so the
// decision already sees a disposable badge.
Reglage jetable(int numero, int lecteur, DateTime moment) {
  return puis(badge(numero, lecteur, moment), [](TAllowAcces& a) { a.Badge->TypeBadge = BadgeJetable; });
}
// Takes a by value and returns it extended, so the shared seed lists stay unchanged for the next
// case. The statements of b come after those of a.
std::vector<const char*> plus(std::vector<const char*> a, const std::vector<const char*>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Monday blocked for BLANC Hugo's tickets: a lunch without reservation is refused 17.
const std::vector<const char*> ReservationObligatoire = {
    "update SERVICE set ACTIF = 1 where ID = 4",
    "update REPAS set RESA_POSSIBLE = 1 where ID = 2",
    "update TARIF set DAYS_RESA_BLOQUANT = '0001000' where ID = 902",
};
// His reservation of that lunch, paid 3.20 on his reservation wallet.
const char* ReservationPayee =
    "insert into PASSAGE (ID, JOUR, HEURE, INDIVIDU, SERVICE, PRESTATION, REFUS, FORCED, IDREPAS, DATE_REPAS_RESA,"
    " MONTANT, PORTE_MONNAIE, AIDE) values (13000, '2025-03-18', '1899-12-30 09:00:00', 900, 4, 1, 0, 0, 2,"
    " '2025-03-20', 3.20, 906, 0.70)";
// The same reservation at 0 and with no wallet or aid. Having cost nothing, it does not pay for
// the lunch: the case using it expects 3.20 on the meal, against 0 with the paid reservation
// above.
const char* ReservationGratuite =
    "insert into PASSAGE (ID, JOUR, HEURE, INDIVIDU, SERVICE, PRESTATION, REFUS, FORCED, IDREPAS, DATE_REPAS_RESA,"
    " MONTANT) values (13000, '2025-03-18', '1899-12-30 09:00:00', 900, 4, 1, 0, 0, 2, '2025-03-20', 0)";
// One range, 13000 to 13009 at 4.50, holds both badges, which differ by ACTIF alone. So 13001 is
// accepted and charged 4.50 while 13002 is refused and leaves no row.
const std::vector<const char*> BadgesJetables = {
    "insert into BADGE_JETABLE (ID, DEBUT, FIN, MONTANT) values (13000, 13000, 13009, 4.50)",
    "insert into BADGE_JETABLE_GESTION (BADGE, ACTIF) values (13001, 1)",
    "insert into BADGE_JETABLE_GESTION (BADGE, ACTIF) values (13002, 0)",
};

// The parking (10 places, parity) opened at its two readers; 1 car inside.
const std::vector<const char*> ParkingOuvert = {
    "insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI, MERCREDI, JEUDI, VENDREDI,"
    " SAMEDI, DIMANCHE) values (13000, 1, 902, 1, 902, 1, 1, 1, 1, 1, 1, 1)",
    "insert into HEURE_ACCES (ID, ACCES, HEURE_DEBUT, HEURE_FIN) values (13000, 13000, '1899-12-30 07:00:00',"
    " '1899-12-30 19:00:00')",
    "insert into PRESTATION_LECTEUR (ID, PRESTATION, LECTEUR) values (13000, 902, 4)",
    "insert into PRESTATION_LECTEUR (ID, PRESTATION, LECTEUR) values (13001, 902, 900)",
};
// Adds to the decision fixture several ways of reading PASSAGE back: a dataset on the whole row, a
// single column, and the label shown in the lists. They query the database again after the
// recording, so they check what was stored and not what the engine still holds in memory.
class EnregistrementTest : public DecisionTest {
protected:
  // Every restaurant wallet in credit: the money is not what these cases are about.
  void SetUp() override {
    DecisionTest::SetUp();
    exec(U(RepasPayes));
  }
  // The PASSAGE row as a dataset over it (GetPassageLibelle reads it so).
  TZylClientDataSet& ligne(int id) {
    // There is a single dataset behind this method, reopened at each call. A reference kept from
    // an earlier call then shows the new row, and libelle() reopens it too: finish reading one row
    // before asking for another.
    lu.SetConnection(&sql);
    lu.OpenSQL(U("select * from PASSAGE where ID = ") + QString::number(id));
    return lu;
  }
  // A statement parameter cannot stand for a column name, so colonne is pasted into the text and
  // must be a literal of the test; the id is bound normally.
  QVariant col(int id, const char* colonne) {
    return scalar(U("select ") + U(colonne) + U(" from PASSAGE where ID = ?"), {id});
  }
  // The callback names meal 2 alone and gives an empty string for other meals. A label expected to
  // quote "Midi" therefore also proves that the row carries IDREPAS 2.
  QString libelle(int id) {
    QString texte;
    GetPassageLibelle(ligne(id), texte, [](int repas) { return repas == 2 ? U("Midi") : QString(); });
    return texte;
  }
  // A null result reads as 0 here, since QVariant::toInt gives 0 for it. Where null and 0 must be
  // told apart, use scalar or col with isNull.
  int nombre(const char* sqlTexte) { return scalar(U(sqlTexte)).toInt(); }
  int dernierPassage() { return scalar(U("select max(ID) from PASSAGE")).toInt(); }

  TZylClientDataSet lu;
};

// The family quotient's aids stored on each passage, with BLANC Hugo in
// bracket 3 and an aid of 0.45 a meal on his ticket wallet.
class QuotientScripte : public TQuotientFamilialAide {
public:
  // The base computation runs first and the brackets are forced after it, so they hold whatever
  // quotient the school's copy gives this pupil. The 3 is what the rows must show in
  // QUOTIENT_FAMILIAL.
  void CalculerIndividu(int individu) override {
    TQuotientFamilialAide::CalculerIndividu(individu);
    TrancheForfait = 3;
    TrancheTicket = 3;
  }
  // Differs on purpose from the 0.70 carried by the seeded reservation: the amount found in AIDE
  // tells which of the two sources filled it.
  Money GetAideParRepas() const override { return Money::fromString(u"0.45"); }
  // With the aid this makes up the usual price, 2.75 + 0.45 = 3.20. A reservation stored at 2.75
  // has thus been repriced by the quotient, as the caller had set 3.20.
  Money GetPrixTicket() const override { return Money::fromString(u"2.75"); }
};
// Switches the aid per passage on for as long as the object lives. The parameters are one shared
// instance, so the destructor releases them and the next test does not inherit the switches. The
// engine receives the address of calcul, so the object must stay alive until the last call made on
// that engine.
class AideParPassage {
public:
  // The switches come first so that both CreerModules and the quotient's computation run with them
  // on.
  AideParPassage() {
    TQuotientfamilialParams& p = TQuotientfamilialParams::Instance();
    p.UseQuotientFamilial = true;
    p.ColonneAidePassage = true;
    p.NewCalculResa = true;
    p.UseOGIL = true;
    p.ModeAide = true;
    // Must come before CDMMonnaie() is dereferenced below, since the scripted quotient is placed
    // inside that module.
    calcul.CreerModules();
    auto qf = std::make_unique<QuotientScripte>();
    qf->CalculerIndividu(Ecole::FinanceAcces::BlancHugo);
    // The money module becomes the owner of the scripted quotient, and qf is null from here on.
    // That is why its computation for the pupil is done on the line before.
    calcul.CDMMonnaie()->QuotientAide = std::move(qf);
  }
  ~AideParPassage() { TQuotientfamilialParams::Liberer(); }
  TCalculSoldes calcul;
};

// ---------------------------------------------------------------- the row

struct CasLigne {
  // Becomes the end of the test's name, so it must be unique in the table and hold letters, digits
  // and underscores alone, as GoogleTest requires.
  const char* nom;
  std::vector<const char*> semis;
  Reglage avant;       // before Decider
  Reglage apres;       // after it (a caller's forcing, message...)
  bool autorise;
  int lignes;          // PASSAGE rows the recording writes (the decision's own apart)
  int refus;
  int force;
  const char* montant;
  bool reservation;    // RESERVATION names 13000
  const char* messages;
  const char* libelle;  // as the passage lists show it
};
// GoogleTest finds this overload by argument lookup and prints the case's name when a test fails.
// Without it, the structure would be shown as raw bytes.
void PrintTo(const CasLigne& c, std::ostream* os) { *os << c.nom; }

class LigneTest : public EnregistrementTest, public ::testing::WithParamInterface<CasLigne> {};

// The order is the subject of the test: seeds, settings, decision, then the caller's changes to
// the outcome, and the recording last. What apres sets is therefore unknown to Decider, and can
// act through ValiderPassage alone.
TEST_P(LigneTest, RecordsTheRow) {
  const CasLigne& c = GetParam();
  semer(c.semis);
  TAllowAcces& a = moteur();
  c.avant(a);
  a.Decider();
  c.apres(a);
  // Counted after the decision, because Decider may write a row of its own. In the presence case
  // it does, and the recording must then add 0.
  const int avant = passagesEcrits();
  EXPECT_EQ(a.Autorise, c.autorise) << a.Message.toStdString();
  const int id = a.ValiderPassage();
  EXPECT_EQ(passagesEcrits() - avant, c.lignes);
  // No transaction was open before the call, so ValiderPassage must have closed the one it used,
  // including when it had nothing to write.
  EXPECT_FALSE(sql.InTransaction());
  // The decision's outcome stays as it was decided.
  EXPECT_EQ(a.Autorise, c.autorise);
  if (c.lignes == 0) {
    // 0 is the answer for "nothing recorded". There is no row to read then, so the column checks
    // below are skipped.
    EXPECT_EQ(id, 0);
    return;
  }
  // Stops here on 0, since the checks that follow read the row by this id and would otherwise
  // compare nulls.
  ASSERT_NE(id, 0);
  EXPECT_EQ(id, a.IdPassage);
  EXPECT_EQ(col(id, "REFUS").toInt(), c.refus);
  EXPECT_EQ(col(id, "FORCED").toInt(), c.force);
  // Compared as Money and not as text, so "0" and "3.20" match the stored amount whatever number
  // of decimals it is given with.
  EXPECT_EQ(col(id, "MONTANT").value<Money>(), Money::fromString(U(c.montant)));
  // A null RESERVATION is brought to 0 so that one comparison serves both kinds of case. 13000 is
  // the id of the seeded reservation.
  EXPECT_EQ(col(id, "RESERVATION").isNull() ? 0 : col(id, "RESERVATION").toInt(), c.reservation ? 13000 : 0);
  EXPECT_EQ(col(id, "MESSAGES").toString(), U(c.messages));
  // Checked apart from MESSAGES because the two can differ: a forced refusal keeps "Repas non
  // réservé. " in the column while the list shows "Passage forcé".
  EXPECT_EQ(libelle(id), U(c.libelle));
}

// The reference lunch, used by the table below and by many single tests. The price is given before
// Decider; cases that want the engine to find it by itself use badge() alone, without
// PrixUnitaire.
const Reglage Blanc = puis(badge(1900, 1, Jeudi), [](TAllowAcces& a) { a.PrixUnitaire = Money::fromString(u"3.20"); });

// The refusals read best as a group. Refused for lack of reservation, the lunch is stored with
// REFUS 17 and amount 0. Once the caller sets Force, the code stays 17, FORCED becomes 1 and the
// amount becomes 3.20. If the wallet is then empty too, the message gains "Droits épuisés. " but
// the code is still 17: the first refusal is kept.
INSTANTIATE_TEST_SUITE_P(
    Enregistrement, LigneTest,
    ::testing::Values(
        CasLigne{"ticket_meal_takes_the_price", {}, Blanc, rien, true, 1, 0, 0, "3.20", false, "", ""},
        CasLigne{"flat_rate_meal_costs_nothing",
                 {"update TARIF set FORFAIT_TICKET = 1 where ID = 902"}, Blanc, rien, true, 1, 0, 0, "0", false, "",
                 ""},
        CasLigne{"manual_passage_is_regularised", {},
                 puis(Blanc, [](TAllowAcces& a) { a.TypePassage = 1; }), rien, true, 1, 0, 0, "3.20", false,
                 "Passage régularisé", "Passage régularisé"},
        CasLigne{"callers_message_replaces_both", {},
                 puis(Blanc,
                      [](TAllowAcces& a) {
                        a.TypePassage = 1;
                        // The caller's text takes the place of "Passage régularisé" in MESSAGES.
                        // The label still says "Passage régularisé", so it does not depend on that
                        // column for a manual passage.
                        a.MessageSupp = U("Repas de l'invité");
                      }),
                 rien, true, 1, 0, 0, "3.20", false, "Repas de l'invité", "Passage régularisé"},
        CasLigne{"paid_reservation_consumed_costs_nothing", plus(ReservationObligatoire, {ReservationPayee}), Blanc,
                 rien, true, 1, 0, 0, "0", true, "", ""},
        CasLigne{"free_reservation_consumed_takes_the_price", plus(ReservationObligatoire, {ReservationGratuite}),
                 Blanc, rien, true, 1, 0, 0, "3.20", true, "", ""},
        CasLigne{"refusal_is_never_charged", ReservationObligatoire, Blanc, rien, false, 1, 17, 0, "0", false,
                 "Repas non réservé. ", "Repas non réservé. "},
        CasLigne{"forced_refusal_keeps_its_code_and_pays", ReservationObligatoire, Blanc,
                 [](TAllowAcces& a) { a.Force = true; }, false, 1, 17, 1, "3.20", false, "Repas non réservé. ",
                 "Passage forcé"},
        CasLigne{"forced_refusal_priced_by_the_late_money_check", ReservationObligatoire,
                 badge(1900, 1, Jeudi), [](TAllowAcces& a) { a.Force = true; }, false, 1, 17, 1, "3.20", false,
                 "Repas non réservé. ", "Passage forcé"},
        CasLigne{"late_money_refusal_only_extends_the_message",
                 plus(ReservationObligatoire, {"update PORTE_MONNAIE set SOLDE_ANTERIEUR = -2000 where ID = 901"}),
                 badge(1900, 1, Jeudi), [](TAllowAcces& a) { a.Force = true; }, false, 1, 17, 1, "3.20", false,
                 "Repas non réservé. . Droits épuisés. ", "Passage forcé"},
        CasLigne{"refused_suspension_recorded",
                 {}, puis(badge(1900, 1, DateTime::fromDateTime(2025, 3, 25, 12, 0)),
                          [](TAllowAcces& a) { a.PrixUnitaire = Money::fromString(u"3.20"); }),
                 rien, false, 1, 7, 0, "0", false, "Badge suspendu. ", "Badge suspendu. "},
        CasLigne{"disposable_badge_pays_its_range", BadgesJetables, jetable(13001, 1, Jeudi),
                 rien, true, 1, 0, 0, "4.50", false, "", ""},
        CasLigne{"refused_disposable_badge_writes_nothing", BadgesJetables, jetable(13002, 1, Jeudi), rien, false, 0, 0,
                 0, "0", false, "", ""},
        CasLigne{"refused_technical_badge_writes_nothing", {},
                 [](TAllowAcces& a) {
                   // The badge that forces a refused passage, as in
                   // ForcingBadgeLinksTheRefusedRow. No refused row is seeded here, so there is
                   // nothing to force: the badge is refused and leaves no trace in PASSAGE.
                   a.Badge->TypeBadge = BadgeTechnique;
                   a.Badge->Fonction = 3;
                   badge(0, 1, Jeudi)(a);
                 },
                 rien, false, 0, 0, 0, "0", false, "", ""},
        CasLigne{"access_check_badge_writes_nothing", {},
                 [](TAllowAcces& a) {
                   // Unlike the case before, this function is authorised, yet still records
                   // nothing. An authorised outcome alone does not imply a row.
                   a.Badge->TypeBadge = BadgeTechnique;
                   a.Badge->Fonction = 7;
                   badge(0, 1, Jeudi)(a);
                 },
                 rien, true, 0, 0, 0, "0", false, "", ""},
        CasLigne{"presence_recorded_by_the_decision_only",
                 {"insert into LECTEUR (ID, DESIGNATION, SERVICE, ENTREE, SAVE_PRESENCE) values (13000, 'Présence', 1,"
                  " 1, 1)",
                  "insert into PRESTATION_LECTEUR (ID, PRESTATION, LECTEUR) values (13000, 1, 13000)"},
                 badge(1012, 13000, DateTime::fromDateTime(2025, 2, 3, 12, 0)), rien, true, 0, 0, 0, "0", false, "",
                 ""}),
    [](const ::testing::TestParamInfo<CasLigne>& i) { return std::string(i.param.nom); });

// Every column of a reference passage, read back.
TEST_F(EnregistrementTest, TicketRowColumnByColumn) {
  TAllowAcces& a = moteur();
  // Blanc gives no badge text and no wallet; the two lines after it add them, so that BADGE12 and
  // PORTE_MONNAIE have a known value to be compared with.
  Blanc(a);
  a.Badge->Texte = U("1900");
  a.IdPorteMonnaie = FA::TicketBlanc;
  a.Decider();
  ASSERT_TRUE(a.Autorise) << a.Message.toStdString();
  // Both totals are read before the recording and compared as differences, so the test does not
  // depend on what the copy already holds. The coalesce turns a null total into 0, which can be
  // added to.
  const Money consomme = scalar(U("select coalesce(CONSOMME, 0) from PORTE_MONNAIE where ID = 901")).value<Money>();
  const int repas = scalar(U("select coalesce(REPAS_CONSOMMES, 0) from PORTE_MONNAIE where ID = 901")).toInt();
  const int id = a.ValiderPassage();
  // This is the fixture's shared dataset: a call to libelle() among the checks below would reopen
  // it under r.
  TZylClientDataSet& r = ligne(id);
  ASSERT_FALSE(r.IsEmpty());
  // The moment is split over two columns, the day at midnight in JOUR and the time of day alone in
  // HEURE. 20 March 2025 12:00 gives that date and 12:00.
  EXPECT_EQ(r.FieldByName(U("JOUR")).AsDateTime(), Jeudi.datePart());
  EXPECT_EQ(r.FieldByName(U("HEURE")).AsDateTime(), DateTime::fromTime(12, 0));
  EXPECT_TRUE(r.FieldByName(U("DATE_REPAS_RESA")).IsNull());
  EXPECT_EQ(r.FieldByName(U("BADGE")).AsInteger(), 1900);
  EXPECT_EQ(r.FieldByName(U("BADGE12")).AsString(), U("1900"));
  EXPECT_EQ(r.FieldByName(U("TYPEBADGE")).AsInteger(), 0);
  EXPECT_EQ(r.FieldByName(U("FCT_BADGE")).AsInteger(), 0);
  EXPECT_EQ(r.FieldByName(U("LECTEUR")).AsInteger(), 1);
  EXPECT_EQ(r.FieldByName(U("INDIVIDU")).AsInteger(), FA::BlancHugo);
  EXPECT_EQ(r.FieldByName(U("SERVICE")).AsInteger(), 1);
  EXPECT_EQ(r.FieldByName(U("PRESTATION")).AsInteger(), 1);
  EXPECT_EQ(r.FieldByName(U("TYPE_PASSAGE")).AsInteger(), 0);
  EXPECT_EQ(r.FieldByName(U("MONTANT")).AsMoney(), Money::fromString(u"3.20"));
  EXPECT_TRUE(r.FieldByName(U("RESERVATION")).IsNull());
  EXPECT_EQ(r.FieldByName(U("REFUS")).AsInteger(), 0);
  EXPECT_EQ(r.FieldByName(U("FORCED")).AsInteger(), 0);
  EXPECT_EQ(r.FieldByName(U("IDREPAS")).AsInteger(), 2);
  EXPECT_EQ(r.FieldByName(U("PORTE_MONNAIE")).AsInteger(), FA::TicketBlanc);
  EXPECT_EQ(r.FieldByName(U("REMISE_POSSIBLE")).AsInteger(), 1);  // the lunch bears the remise de principe
  EXPECT_TRUE(r.FieldByName(U("NOMBRE")).IsNull());
  EXPECT_EQ(r.FieldByName(U("REGIME")).AsInteger(), FA::RegimeDemiPension3J);
  // PASSAGE is the link a refused row receives when a later passage forces it. An ordinary passage
  // leaves it null, and 0 would not do.
  EXPECT_TRUE(r.FieldByName(U("PASSAGE")).IsNull());
  // The wallet's totals move through the database's triggers.
  EXPECT_EQ(scalar(U("select CONSOMME from PORTE_MONNAIE where ID = 901")).value<Money>(),
            consomme + Money::fromString(u"3.20"));
  EXPECT_EQ(scalar(U("select REPAS_CONSOMMES from PORTE_MONNAIE where ID = 901")).toInt(), repas + 1);
}

TEST_F(EnregistrementTest, ConsumedReservationLendsItsWallet) {
  // A flat-rate meal checks no ticket wallet: the reservation's is the one named.
  semer(plus(ReservationObligatoire, {ReservationPayee, "update TARIF set FORFAIT_TICKET = 1 where ID = 902"}));
  TAllowAcces& a = moteur();
  Blanc(a);
  a.Decider();
  ASSERT_TRUE(a.Autorise) << a.Message.toStdString();
  // Without this the test would prove nothing: as the decision named no wallet, the one found in
  // the row can only come from the reservation.
  ASSERT_EQ(a.IdPorteMonnaie, 0);
  const int id = a.ValiderPassage();
  EXPECT_EQ(col(id, "PORTE_MONNAIE").toInt(), FA::ReservationBlanc);
  EXPECT_EQ(col(id, "RESERVATION").toInt(), 13000);
  EXPECT_EQ(col(id, "MONTANT").value<Money>(), Money());
}

TEST_F(EnregistrementTest, LongTextsAreCutToTheirColumns) {
  TAllowAcces& a = moteur();
  Blanc(a);
  a.Badge->Texte = U("1900");
  a.Decider();
  ASSERT_TRUE(a.Autorise) << a.Message.toStdString();
  // The long texts are put in after Decider, so the decision worked on the ordinary badge and only
  // the recording meets them. The badge text must be cut to 12 characters and the 300 letters to
  // 255, where an uncut value would make the insert fail.
  a.Badge->Texte = U("19000000000000001900");
  a.MessageSupp = QString(300, QLatin1Char('m'));
  const int id = a.ValiderPassage();
  ASSERT_NE(id, 0);
  EXPECT_EQ(col(id, "BADGE12").toString(), U("190000000000"));
  EXPECT_EQ(col(id, "MESSAGES").toString(), QString(255, QLatin1Char('m')));
}

TEST_F(EnregistrementTest, SeveralRowsEachWithItsIdFromTheGenerator) {
  // A passage id taken by another workstation's max + 1 would collide.
  exec(U("insert into PASSAGE (ID, JOUR, SERVICE) values (13050, '2025-03-01', 1)"));
  // Places the generator past the seeded row. Ids drawn from it are 13061 to 13063, whereas
  // counting from the highest existing id would give 13051 to 13053, so the two methods cannot be
  // confused.
  exec(U("set generator PASSAGE to 13060"));
  TAllowAcces& a = moteur();
  Blanc(a);
  a.NbPassages = 3;
  a.Decider();
  ASSERT_TRUE(a.Autorise);
  const int id = a.ValiderPassage();
  // With several rows the id returned, like IdPassage, is that of the last one. Callers that need
  // the first must count back from it.
  EXPECT_EQ(id, 13063);
  EXPECT_EQ(a.IdPassage, 13063);
  // Without an aid per passage, each of the three rows bears the full 3.20, so the total charged
  // is 9.60. The next test shows the other arrangement, with one row bearing the whole amount.
  EXPECT_EQ(
      nombre("select count(*) from PASSAGE where ID in (13061, 13062, 13063) and INDIVIDU = 900 and MONTANT = 3.20"), 3);
}

TEST_F(EnregistrementTest, PerPassageAidMovesTheReservationToTheFirstRowOnly) {
  semer(plus(ReservationObligatoire, {ReservationPayee}));
  const auto consomme = [&](int porteMonnaie) {
    return scalar(U("select coalesce(CONSOMME, 0) from PORTE_MONNAIE where ID = ?"), {porteMonnaie}).value<Money>();
  };
  // Read after the seeds, so the reservation's 3.20 is already counted in its wallet. That is the
  // amount which must have left it at the end.
  const Money reservation = consomme(FA::ReservationBlanc), ticket = consomme(FA::TicketBlanc);
  AideParPassage qf;
  TAllowAcces& a = moteur();
  a.SetCalculSoldes(&qf.calcul);
  Blanc(a);
  a.NbPassages = 3;
  a.Decider();
  ASSERT_TRUE(a.Autorise) << a.Message.toStdString();
  const int id = a.ValiderPassage();
  // The three ids follow each other, so the first row is two below the one returned.
  const int premiere = id - 2;
  // The reservation's price and its aid are put together again: 3.20 + 0.70 = 3.90. AIDE keeps the
  // reservation's 0.70 and not the 0.45 of the scripted quotient.
  EXPECT_EQ(col(premiere, "MONTANT").value<Money>(), Money::fromString(u"3.90"));
  EXPECT_EQ(col(premiere, "AIDE").value<Money>(), Money::fromString(u"0.70"));
  EXPECT_EQ(col(premiere, "RESERVATION").toInt(), 13000);
  // The ticket wallet the decision looked at is the one charged.
  EXPECT_EQ(col(premiere, "PORTE_MONNAIE").toInt(), FA::TicketBlanc);
  EXPECT_EQ(col(premiere, "QUOTIENT_FAMILIAL").toInt(), 3);
  // The other two rows bear neither amount nor reservation. Repeating them would charge the same
  // booking several times and let three meals claim it.
  for (int autre : {premiere + 1, id}) {
    EXPECT_EQ(col(autre, "MONTANT").value<Money>(), Money()) << autre;
    EXPECT_TRUE(col(autre, "RESERVATION").isNull()) << autre;
  }
  // The booking is emptied once its money has moved to the meal. Had it kept its 3.20, the same
  // lunch would be counted in two wallets.
  EXPECT_EQ(col(13000, "MONTANT").value<Money>(), Money());
  EXPECT_EQ(col(13000, "AIDE").value<Money>(), Money());
  // The reservation's 3.20 leaves its wallet, the meal's 3.90 comes in once.
  EXPECT_EQ(consomme(FA::ReservationBlanc), reservation - Money::fromString(u"3.20"));
  EXPECT_EQ(consomme(FA::TicketBlanc), ticket + Money::fromString(u"3.90"));
}

TEST_F(EnregistrementTest, PerPassageAidOfATicketMeal) {
  AideParPassage qf;
  TAllowAcces& a = moteur();
  a.SetCalculSoldes(&qf.calcul);
  Blanc(a);
  a.Decider();
  ASSERT_TRUE(a.Autorise) << a.Message.toStdString();
  const int id = a.ValiderPassage();
  // The aid is stored beside the price, not taken off it: 3.20 stays charged and 0.45 is noted.
  // Compare the reservation below, where the amount itself drops to 2.75.
  EXPECT_EQ(col(id, "MONTANT").value<Money>(), Money::fromString(u"3.20"));
  EXPECT_EQ(col(id, "AIDE").value<Money>(), Money::fromString(u"0.45"));
  EXPECT_EQ(col(id, "QUOTIENT_FAMILIAL").toInt(), 3);
}

TEST_F(EnregistrementTest, PerPassageAidOfAReservationRepricedByTheQuotient) {
  // The window meal takes bookings from 14:00 to 10:00, a range that passes midnight, and the
  // added reader serves it under service 4. DEBIT_RESA makes the tariff charge at booking time;
  // the amount is therefore expected on the reservation itself.
  semer({"update SERVICE set ACTIF = 1 where ID = 4",
         "insert into REPAS (ID, DESIGNATION, HEURE_DEBUT, HEURE_FIN, HDEB_RESA, HFIN_RESA, RESA_POSSIBLE) values"
         " (13000, 'Midi fenêtre', '1899-12-30 11:30:00', '1899-12-30 13:30:00', '1899-12-30 14:00:00',"
         " '1899-12-30 10:00:00', 1)",
         "insert into LECTEUR (ID, DESIGNATION, SERVICE, ENTREE, REPAS) values (13001, 'Borne', 4, 1, 13000)",
         "update TARIF set DEBIT_RESA = 1 where ID = 902"});
  AideParPassage qf;
  TAllowAcces& a = moteur();
  a.SetCalculSoldes(&qf.calcul);
  a.Badge->Numero = 1900;
  a.SetLecteur(13001);
  // Monday at 15:00 falls after the 14:00 opening of the booking hours, so the booking is for the
  // next day's lunch, Tuesday 18 March.
  a.SetDateHeure(DateTime::fromDateTime(2025, 3, 17, 15, 0));
  a.PrixUnitaire = Money::fromString(u"3.20");
  a.Decider();
  ASSERT_TRUE(a.Autorise) << a.Message.toStdString();
  const int id = a.ValiderPassage();
  EXPECT_EQ(col(id, "MONTANT").value<Money>(), Money::fromString(u"2.75"));
  EXPECT_EQ(col(id, "AIDE").value<Money>(), Money::fromString(u"0.45"));
  // For a booking, JOUR holds the day of the meal and not the day the badge was read. The real
  // moment, 17 March 15:00, goes to DATE_DE_RESERVATION.
  EXPECT_EQ(col(id, "JOUR").value<DateTime>(), DateTime::fromDate(2025, 3, 18));
  EXPECT_EQ(col(id, "DATE_REPAS_RESA").value<DateTime>(), DateTime::fromDate(2025, 3, 18));
  EXPECT_EQ(col(id, "DATE_DE_RESERVATION").value<DateTime>(), DateTime::fromDateTime(2025, 3, 17, 15, 0));
  EXPECT_TRUE(libelle(id).startsWith(U("Réservé le "))) << libelle(id).toStdString();
}

TEST_F(EnregistrementTest, DisposableBadgeMarkedUsed) {
  semer(BadgesJetables);
  TAllowAcces& a = moteur();
  // 41 seconds are given on purpose: the date of use is kept to the minute, so 12:07:41 must come
  // back as 12:07:00.
  badge(13001, 1, DateTime::fromDateTime(2025, 3, 20, 12, 7, 41))(a);
  a.Badge->TypeBadge = BadgeJetable;
  a.Decider();
  ASSERT_TRUE(a.Autorise) << a.Message.toStdString();
  a.ValiderPassage();
  EXPECT_EQ(scalar(U("select DATE_UTILISATION from BADGE_JETABLE_GESTION where BADGE = 13001")).value<DateTime>(),
            DateTime::fromDateTime(2025, 3, 20, 12, 7));
  EXPECT_EQ(nombre("select SERVICES from BADGE_JETABLE_GESTION where BADGE = 13001"), 1);
  EXPECT_EQ(nombre("select REPAS from BADGE_JETABLE_GESTION where BADGE = 13001"), 2);
  // Used once: the next decision refuses it.
  TAllowAcces& b = moteur();
  // This second reading is at 12:00, earlier than the 12:07 just stored, and must be refused with
  // code 9 all the same. What counts is that the badge bears a use, not which moment comes first.
  badge(13001, 1, Jeudi)(b);
  b.Badge->TypeBadge = BadgeJetable;
  b.Decider();
  EXPECT_EQ(int(b.CodeRefus), 9);
}

// A meal booked at a reservation terminal on Tuesday 4 February for the
// next day's lunch, then eaten: the lunch consumes the booking.
TEST_F(EnregistrementTest, ReservationRecordedThenConsumedByTheMeal) {
  // Two meals are prepared: meal 2, the lunch itself, opened to bookings, and the window meal
  // 13000 that the terminal's reader is attached to. The tariff change makes the booking debit its
  // price at once.
  semer({"update SERVICE set ACTIF = 1 where ID = 4", "update REPAS set RESA_POSSIBLE = 1 where ID = 2",
         "insert into REPAS (ID, DESIGNATION, HEURE_DEBUT, HEURE_FIN, HDEB_RESA, HFIN_RESA, RESA_POSSIBLE) values"
         " (13000, 'Midi fenêtre', '1899-12-30 11:30:00', '1899-12-30 13:30:00', '1899-12-30 14:00:00',"
         " '1899-12-30 10:00:00', 1)",
         "insert into LECTEUR (ID, DESIGNATION, SERVICE, ENTREE, REPAS) values (13001, 'Borne', 4, 1, 13000)",
         "update TARIF set DEBIT_RESA = 1 where REGIME = 3 and PRESTATION = 1"});
  TAllowAcces& r = moteur();
  r.Badge->Numero = 1150;
  r.SetLecteur(13001);
  // Tuesday at 15:00 is inside the 14:00 to 10:00 booking window, so the booking is for Wednesday
  // 5 February. The lunch read below is on that very day.
  r.SetDateHeure(Fevrier(4, 15, 0));
  r.PrixUnitaire = Money::fromString(u"4.20");
  r.Decider();
  ASSERT_TRUE(r.Autorise) << r.Message.toStdString();
  const int resa = r.ValiderPassage();
  ASSERT_NE(resa, 0);
  EXPECT_EQ(col(resa, "SERVICE").toInt(), 4);
  EXPECT_EQ(col(resa, "JOUR").value<DateTime>(), Fevrier(5, 0, 0));
  EXPECT_EQ(col(resa, "DATE_REPAS_RESA").value<DateTime>(), Fevrier(5, 0, 0));
  // The terminal is attached to meal 13000, but the row must name meal 2, the one that will be
  // served.
  EXPECT_EQ(col(resa, "IDREPAS").toInt(), 2);
  EXPECT_EQ(col(resa, "PRESTATION").toInt(), 1);
  // The tariff debits the reservation.
  EXPECT_EQ(col(resa, "MONTANT").value<Money>(), Money::fromString(u"4.20"));
  // The start alone is compared, as the date follows. The quoted name comes from the fixture's
  // callback, which knows meal 2 only.
  EXPECT_TRUE(libelle(resa).startsWith(U("\"Midi\" réservé pour le "))) << libelle(resa).toStdString();

  // A second engine, as at another reader. It has no knowledge of r, so it must find the booking
  // in the database.
  TAllowAcces& m = moteur();
  m.Badge->Numero = 1150;
  m.SetLecteur(1);
  m.SetDateHeure(Fevrier(5, 12, 0));
  m.PrixUnitaire = Money::fromString(u"4.20");
  m.Decider();
  ASSERT_TRUE(m.Autorise) << m.Message.toStdString();
  const int repas = m.ValiderPassage();
  // The meal points to its booking by id. This link marks the booking as consumed and explains the
  // amount of 0 that follows.
  EXPECT_EQ(col(repas, "RESERVATION").toInt(), resa);
  // Paid with the booking: not charged again, nor its wallet checked again.
  EXPECT_EQ(col(repas, "MONTANT").value<Money>(), Money());
  EXPECT_EQ(col(repas, "MESSAGES").toString(), QString());
}

// A caller recording without the engine's transaction (a passage typed for
// several individuals): the rows and the parking's move commit together.
TEST_F(EnregistrementTest, CreatePassageAloneRecordsTheParity) {
  semer(ParkingOuvert);
  TAllowAcces& a = moteur();
  badge(1902, 4, Fevrier(3, 12, 0))(a);
  a.Decider();
  ASSERT_TRUE(a.Autorise) << a.Message.toStdString();
  // Called directly, without ValiderPassage around it. It must then open and close its own
  // transaction, and still move the occupancy from 1 to 2 and add the parity row along with the
  // passage.
  const int id = a.CreatePassage(passages, 0);
  EXPECT_NE(id, 0);
  EXPECT_FALSE(sql.InTransaction());
  EXPECT_EQ(nombre("select NB_RESERVATION from PRESTATION where ID = 902"), 2);
  EXPECT_EQ(nombre("select count(*) from CONTROLE_PARITE where PRESTATION = 902 and INDIVIDU = 902"), 1);
}

// ---------------------------------------------------------------- parking

struct CasParking {
  // Names the case in the test's title and in failure messages.
  const char* nom;
  // Run after ParkingOuvert, so a case can change what the common seeds have set, as the one that
  // brings the occupancy to 0 does.
  std::vector<const char*> semis;
  // The direction comes from the reader: 4 is the entrance, 900 the exit.
  int lecteur;
  int occupation;  // NB_RESERVATION after
  int parite;      // CONTROLE_PARITE rows of GRIS Malo after
  int lignes;      // PASSAGE rows
};
void PrintTo(const CasParking& c, std::ostream* os) { *os << c.nom; }
class ParkingTest : public EnregistrementTest, public ::testing::WithParamInterface<CasParking> {};

// Decides whether the parking's passages are kept in PASSAGE. Without it, no row is written but
// the occupancy and the parity must move all the same.
const char* Archive = "update PRESTATION set ARCHIVAGE_PASSAGE = 1 where ID = 902";
// The parity row of a car already inside, which its exit must delete.
const char* Dedans = "insert into CONTROLE_PARITE (ID, PRESTATION, INDIVIDU) values (13000, 902, 902)";

TEST_P(ParkingTest, MovesOccupancyAndParity) {
  const CasParking& c = GetParam();
  semer(ParkingOuvert);
  semer(c.semis);
  // Taken before the decision, unlike in LigneTest, so a row written by Decider itself would also
  // be counted here.
  const int avant = passagesEcrits();
  TAllowAcces& a = moteur();
  badge(1902, c.lecteur, Fevrier(3, 12, 0))(a);
  a.Decider();
  ASSERT_TRUE(a.Autorise) << a.Message.toStdString();
  a.ValiderPassage();
  EXPECT_EQ(nombre("select NB_RESERVATION from PRESTATION where ID = 902"), c.occupation);
  EXPECT_EQ(nombre("select count(*) from CONTROLE_PARITE where PRESTATION = 902 and INDIVIDU = 902"), c.parite);
  EXPECT_EQ(passagesEcrits() - avant, c.lignes);
}

// From 1 car inside, an entry gives 2 and an exit 0. The last case starts from 0 with no parity
// row: the exit is still authorised, and the count stays at 0 instead of falling to -1.
INSTANTIATE_TEST_SUITE_P(
    Enregistrement, ParkingTest,
    ::testing::Values(CasParking{"entry_archived", {Archive}, 4, 2, 1, 1},
                      CasParking{"exit_archived", {Archive, Dedans}, 900, 0, 0, 1},
                      CasParking{"entry_not_archived_still_counts", {}, 4, 2, 1, 0},
                      CasParking{"exit_not_archived_still_counts", {Dedans}, 900, 0, 0, 0},
                      CasParking{"exit_below_zero_written_as_zero",
                                 {Archive, "update PRESTATION set NB_RESERVATION = 0 where ID = 902"}, 900, 0, 0, 1}),
    [](const ::testing::TestParamInfo<CasParking>& i) { return std::string(i.param.nom); });

TEST_F(EnregistrementTest, TwoEntriesDecidedBeforeEitherRecordsAddTwo) {
  semer(ParkingOuvert);
  exec(U("update PRESTATION set CONTROLE_PARITE = 0 where ID = 902"));
  TAllowAcces& a = moteur();
  badge(1902, 4, Fevrier(3, 12, 0))(a);
  TAllowAcces& b = moteur();
  badge(1900, 4, Fevrier(3, 12, 0))(b);
  // Both decisions are made while 1 car is counted. If each recording wrote the figure its
  // decision had seen plus one, the result would be 2. The expected 3 requires the addition to be
  // made on the stored value at recording time.
  a.Decider();
  b.Decider();
  ASSERT_TRUE(a.Autorise) << a.Message.toStdString();
  ASSERT_TRUE(b.Autorise) << b.Message.toStdString();
  a.ValiderPassage();
  b.ValiderPassage();
  EXPECT_EQ(nombre("select NB_RESERVATION from PRESTATION where ID = 902"), 3);
}

// ---------------------------------------------------------------- photocopies, forcing, late tickets

TEST_F(EnregistrementTest, PhotocopiesWriteTheirDetail) {
  TAllowAcces& a = moteur();
  a.SetIndividu(FA::BlancHugo);
  a.SetService(7);
  a.SetPhotocopies(5, false);
  // Of the 5 copies, 2 are free and 3 are paid: 3 x 0.10 = 0.30. The same split is expected in the
  // detail row, and the same amount in both tables.
  a.Photocopie->GratuitRestant = 2;
  a.Photocopie->TarifUnitaire = Money::fromString(u"0.10");
  a.Prestation = FA::Photocopieur;
  a.SetDateHeure(Jeudi);
  // Decider is not called here. These lines hand over the outcome as a caller who has already
  // decided would, with the money marked as checked.
  a.Autorise = true;
  a.CodeRefus = CR_None;
  a.FinanceControlee = true;
  a.Message = U("Bonne copie");
  const int id = a.ValiderPassage();
  ASSERT_NE(id, 0);
  // The number of copies is put in front of the caller's message, which is kept after it.
  EXPECT_EQ(col(id, "MESSAGES").toString(), U("Nbre: 5. Bonne copie"));
  EXPECT_EQ(col(id, "NOMBRE").toInt(), 5);
  EXPECT_EQ(col(id, "MONTANT").value<Money>(), Money::fromString(u"0.30"));
  // The detail is read in a transaction of its own, apart from the connection that recorded.
  Transaction tr(*db);
  Statement st(tr, U("select PASSAGE, PHOTOCOPIEUR_INDIV, NOMBREGRATUIT, NOMBREPAYANT, MONTANT from PASSAGE_PHOTOCOPIE"
                     " where PASSAGE = ?"));
  st.setParam(0, id);
  st.open();
  ASSERT_TRUE(st.next());
  EXPECT_EQ(st.value(1).toInt(), FA::CompteurPhotocopie);
  EXPECT_EQ(st.value(2).toInt(), 2);
  EXPECT_EQ(st.value(3).toInt(), 3);
  EXPECT_EQ(st.value(4).value<Money>(), Money::fromString(u"0.30"));
  st.close();
  tr.commit();
  // The counter follows through the database's trigger.
  EXPECT_EQ(nombre("select GRATUITCONSO from PHOTOCOPIEUR_INDIV where ID = 900"), 6);
  EXPECT_EQ(nombre("select PAYANTCONSO from PHOTOCOPIEUR_INDIV where ID = 900"), 5);
}

// The outcome is authorised but SetPhotocopies is never called. With no copy to count, the
// recording must return 0 and leave PASSAGE as it was.
TEST_F(EnregistrementTest, PhotocopierWithoutCopyWritesNothing) {
  TAllowAcces& a = moteur();
  a.SetIndividu(FA::BlancHugo);
  a.SetService(7);
  a.Prestation = FA::Photocopieur;
  a.SetDateHeure(Jeudi);
  a.Autorise = true;
  a.CodeRefus = CR_None;
  a.FinanceControlee = true;
  const int avant = passagesEcrits();
  EXPECT_EQ(a.ValiderPassage(), 0);
  EXPECT_EQ(passagesEcrits(), avant);
}

TEST_F(EnregistrementTest, ForcingBadgeLinksTheRefusedRow) {
  // The refused passage to be forced, 20 seconds before the forcing badge is read, at the same
  // reader. Decider must find it by itself: the test gives no id and checks it in PassageForce.
  exec(U("insert into PASSAGE (ID, JOUR, HEURE, INDIVIDU, BADGE, SERVICE, PRESTATION, REFUS, FORCED, IDREPAS,"
         " TYPEBADGE, LECTEUR) values (13010, '2025-03-20', '1899-12-30 11:59:40', 900, 1900, 1, 1, 4, 0, 2, 0, 1)"));
  TAllowAcces& a = moteur();
  a.Badge->TypeBadge = BadgeTechnique;
  a.Badge->Fonction = 3;
  a.SetLecteur(1);
  a.SetDateHeure(Jeudi);
  a.PrixUnitaire = Money::fromString(u"3.20");
  a.Decider();
  ASSERT_TRUE(a.Autorise) << a.Message.toStdString();
  ASSERT_EQ(a.PassageForce, 13010);
  const int id = a.ValiderPassage();
  ASSERT_NE(id, 0);
  // The link goes from the old row to the new one: the refused 13010 receives the id of the
  // passage that forced it.
  EXPECT_EQ(col(13010, "PASSAGE").toInt(), id);
  EXPECT_EQ(col(id, "FORCED").toInt(), 1);
  // The technical badge was given no number or individual, so the pupil can only come from the
  // refused row.
  EXPECT_EQ(col(id, "INDIVIDU").toInt(), FA::BlancHugo);
  EXPECT_EQ(libelle(id), U("Passage forcé"));
}

TEST_F(EnregistrementTest, LateTicketDatedByThePassage) {
  // Yesterday at 08:05, built from midnight: 8 x 60 + 5 = 485 minutes, in milliseconds. The check
  // further down compares with the server's current_date, so a fixed date would not do.
  const DateTime hier = DateTime::today().addDays(-1).addMs((8 * 60 + 5) * 60000LL);
  TAllowAcces& a = moteur();
  badge(1900, -1, hier, 10)(a);
  a.Decider();
  // A late ticket goes to TICKET_RETARD and not to PASSAGE, so 0 is returned although all went
  // well. Success must be read from Autorise here, not from the id.
  EXPECT_EQ(a.ValiderPassage(), 0);
  EXPECT_TRUE(a.Autorise);
  EXPECT_EQ(int(a.CodeRefus), 0);
  EXPECT_EQ(a.GetIndividu(), FA::BlancHugo);
  EXPECT_EQ(nombre("select count(*) from TICKET_RETARD where INDIVIDU = 900 and JOUR = current_date - 1"
                   " and HEURE = '08:05:00'"),
            1);
  EXPECT_FALSE(sql.InTransaction());
}

TEST_F(EnregistrementTest, LateTicketOfAnUnknownBadge) {
  const int avant = nombre("select count(*) from TICKET_RETARD");
  TAllowAcces& a = moteur();
  badge(13099, -1, Jeudi, 10)(a);
  a.Decider();
  a.ValiderPassage();
  EXPECT_FALSE(a.Autorise);
  EXPECT_EQ(int(a.CodeRefus), 5);
  // The number that was read is added to the message, and the two spaces before it are part of the
  // expected text.
  EXPECT_EQ(a.Message, U("Badge inconnu.  13099"));
  EXPECT_EQ(nombre("select count(*) from TICKET_RETARD"), avant);
}

// ---------------------------------------------------------------- logged, not blocking

struct CasJournal {
  // Each case breaks one side step of the recording: the parity, the detail of the photocopies, or
  // the link to the forced row.
  const char* nom;
  const char* table;   // the table a test trigger refuses
  const char* quand;   // "insert", "update"...
  const char* ligne;   // the start of the logged line
};
void PrintTo(const CasJournal& c, std::ostream* os) { *os << c.nom; }
class JournalTest : public EnregistrementTest, public ::testing::WithParamInterface<CasJournal> {};

// The counterpart of ToutOuRienTest. When the PASSAGE insert succeeds and a side step then fails,
// the passage must stay committed, the error must go to the log, and only the failed step is
// undone.
TEST_P(JournalTest, PassageStandsAndTheErrorIsLogged) {
  const CasJournal& c = GetParam();
  semer(ParkingOuvert);
  exec(U("insert into PASSAGE (ID, JOUR, HEURE, INDIVIDU, BADGE, SERVICE, PRESTATION, REFUS, FORCED, IDREPAS,"
         " TYPEBADGE, LECTEUR) values (13010, '2025-03-20', '1899-12-30 11:59:40', 900, 1900, 1, 1, 4, 0, 2, 0, 1)"));
  exec(U("create exception E_TEST_REFUS 'Refusé par le test'"));
  // One trigger text serves the three cases, %1 being the table, %2 the event and %3 the
  // condition. The photocopy and parity tables refuse every insert, while PASSAGE refuses just the
  // update that fills its link.
  exec(U("create trigger T_TEST_REFUS for %1 active before %2 position 0 as begin"
         " if (%3) then exception E_TEST_REFUS; end")
           .arg(U(c.table), U(c.quand),
                // The link of the forced row alone: the new row's insert goes through.
                QString::fromUtf8(std::string(c.table) == "PASSAGE" ? "new.PASSAGE is not null" : "1 = 1")));
  TLogger log(nullptr, tmp.path() + U("/log.txt"), 1);
  SetApplicationLog(&log);
  TAllowAcces& a = moteur();
  // Each branch takes the passage that reaches the table being refused: a parking entry for the
  // parity, a copy for the detail, a forcing badge for the link. Another kind of passage would
  // never fire the trigger and the test would find no log line.
  if (std::string(c.table) == "CONTROLE_PARITE") {
    exec(U("update PRESTATION set ARCHIVAGE_PASSAGE = 1 where ID = 902"));
    badge(1902, 4, Fevrier(3, 12, 0))(a);
    a.Decider();
  } else if (std::string(c.table) == "PASSAGE_PHOTOCOPIE") {
    a.SetIndividu(FA::BlancHugo);
    a.SetService(7);
    a.SetPhotocopies(1, false);
    a.Prestation = FA::Photocopieur;
    a.SetDateHeure(Jeudi);
    a.Autorise = true;
    a.CodeRefus = CR_None;
    a.FinanceControlee = true;
  } else {
    a.Badge->TypeBadge = BadgeTechnique;
    a.Badge->Fonction = 3;
    a.SetLecteur(1);
    a.SetDateHeure(Jeudi);
    a.Decider();
  }
  ASSERT_TRUE(a.Autorise) << a.Message.toStdString();
  const int avant = nombre("select NB_RESERVATION from PRESTATION where ID = 902");
  const int id = a.ValiderPassage();
  // Unset as soon as the recording is over, because the logger is a local of this test and the
  // assertions below may leave it early.
  SetApplicationLog(nullptr);
  ASSERT_NE(id, 0);
  EXPECT_EQ(col(id, "ID").toInt(), id);  // committed
  bool trouve = false;
  // The start of the message and the server's text must be on the same line, so that an unrelated
  // error logged elsewhere does not satisfy the test.
  for (const QString& l : log.GetLines())
    if (l.contains(U(c.ligne)) && l.contains(U("Refusé par le test"))) trouve = true;
  EXPECT_TRUE(trouve) << log.GetLines().join(U("\n")).toStdString();
  // The failed step is undone whole: the occupancy did not move without its parity row.
  EXPECT_EQ(nombre("select NB_RESERVATION from PRESTATION where ID = 902"), avant);
  EXPECT_EQ(scalar(U("select count(*) from PASSAGE_PHOTOCOPIE where PASSAGE = ?"), {id}).toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Enregistrement, JournalTest,
    ::testing::Values(CasJournal{"parity", "CONTROLE_PARITE", "insert", "Erreur dans \"Enregistre_ControleParite\" :"},
                      CasJournal{"photocopies", "PASSAGE_PHOTOCOPIE", "insert",
                                 "Impossible enregistrer table PASSAGE_PHOTOCOPIE :"},
                      CasJournal{"forced_link", "PASSAGE", "update", "Erreur dans : Update PASSAGE set passage :"}),
    [](const ::testing::TestParamInfo<CasJournal>& i) { return std::string(i.param.nom); });

// ---------------------------------------------------------------- all or nothing

// The state of everything a recording moves besides PASSAGE.
struct Etat {
  // Figures covering the side effects of the four recordings tried below: parking, photocopies,
  // disposable badge and moved reservation.
  int occupation, parite, photocopies, gratuits;
  QVariant jetable;
  Money resaMontant;
  // Defaulted, so it compares every member. A field added later is checked at once, provided
  // etat() fills it too.
  bool operator==(const Etat&) const = default;
};

class ToutOuRienTest : public EnregistrementTest {
protected:
  // The values are given by position and must follow the order of the fields in Etat. The date of
  // use is null as long as the badge has not been used.
  Etat etat() {
    return Etat{nombre("select NB_RESERVATION from PRESTATION where ID = 902"),
                nombre("select count(*) from CONTROLE_PARITE"), nombre("select count(*) from PASSAGE_PHOTOCOPIE"),
                nombre("select GRATUITCONSO from PHOTOCOPIEUR_INDIV where ID = 900"),
                scalar(U("select DATE_UTILISATION from BADGE_JETABLE_GESTION where BADGE = 13001")),
                scalar(U("select coalesce(MONTANT, 0) from PASSAGE where ID = 13000")).value<Money>()};
  }
  // A test-only trigger refusing every new passage.
  void refuserLesPassages() {
    // To be called after any seed that inserts into PASSAGE, since the trigger refuses those rows
    // too. In the test below the paid reservation is seeded first for that reason.
    exec(U("create exception E_TEST_PASSAGE 'Passage refusé par le test'"));
    exec(U("create trigger T_TEST_PASSAGE for PASSAGE active before insert position 0 as "
           "begin exception E_TEST_PASSAGE; end"));
  }
};

TEST_F(ToutOuRienTest, RefusedInsertUndoesEverything) {
  semer(ParkingOuvert);
  semer(BadgesJetables);
  semer({Archive, ReservationPayee});
  refuserLesPassages();
  // One snapshot serves the four attempts, which run one after the other. Each must come back to
  // it exactly, so a trace left by one would also fail those after it.
  const Etat avant = etat();
  // The recording must raise the database's error carrying the trigger's text, close its
  // transaction and leave the snapshot unchanged. Returning normally is a failure, whatever the
  // state.
  const auto echoue = [&](TAllowAcces& a) {
    try {
      a.ValiderPassage();
      ADD_FAILURE() << "recorded";
    } catch (const DbError& e) {
      EXPECT_TRUE(e.message().contains(U("Passage refusé par le test"))) << e.message().toStdString();
    }
    EXPECT_FALSE(sql.InTransaction());
    EXPECT_EQ(etat(), avant);
  };
  {
    TAllowAcces& a = moteur();  // parking entry with parity
    badge(1902, 4, Fevrier(3, 12, 0))(a);
    a.Decider();
    ASSERT_TRUE(a.Autorise) << a.Message.toStdString();
    echoue(a);
  }
  {
    TAllowAcces& a = moteur();  // disposable badge
    badge(13001, 1, Jeudi)(a);
    a.Badge->TypeBadge = BadgeJetable;
    a.Decider();
    ASSERT_TRUE(a.Autorise) << a.Message.toStdString();
    echoue(a);
  }
  {
    TAllowAcces& a = moteur();  // photocopies
    a.SetIndividu(FA::BlancHugo);
    a.SetService(7);
    a.SetPhotocopies(1, false);
    // One free copy is left, so a recording that was not undone would show in the count of free
    // copies used.
    a.Photocopie->GratuitRestant = 1;
    a.Prestation = FA::Photocopieur;
    a.SetDateHeure(Jeudi);
    a.Autorise = true;
    a.CodeRefus = CR_None;
    a.FinanceControlee = true;
    echoue(a);
  }
  {
    AideParPassage qf;  // the reservation moved to the meal
    // These seeds can come after the snapshot and the trigger: they update SERVICE, REPAS and
    // TARIF, which neither of the two looks at.
    semer(ReservationObligatoire);
    TAllowAcces& a = moteur();
    a.SetCalculSoldes(&qf.calcul);
    Blanc(a);
    a.Decider();
    ASSERT_TRUE(a.Autorise) << a.Message.toStdString();
    echoue(a);
  }
}

TEST_F(ToutOuRienTest, InDebugModeTheReconcilePromptShowsTheRowFirst) {
  refuserLesPassages();
  RecordingUserInteraction ui;
  // Queued before the recording, because the prompt is answered from this list while
  // ValiderPassage is still running.
  ui.reconcileAnswers.push_back(ReconcileAction::Abort);
  // Replaces the workstation's settings for this test: debug reads as 1 and any other key as
  // empty.
  SetLecteurReglagePoste([](const QString& section, const QString& key) {
    return section == U("General") && key == U("debug") ? U("1") : QString();
  });
  TAllowAcces& a = moteur();
  Blanc(a);
  a.Decider();
  ASSERT_TRUE(a.Autorise) << a.Message.toStdString();
  // Expected and not asserted, so that the test goes on to the next line and puts the settings
  // reader back even if nothing is thrown.
  EXPECT_THROW(a.ValiderPassage(), DbError);
  SetLecteurReglagePoste(nullptr);
  ASSERT_EQ(ui.reconcileRequests.size(), 1);
  const ReconcileRequest& r = ui.reconcileRequests[0];
  EXPECT_EQ(r.tableName, U("PASSAGE"));
  EXPECT_TRUE(r.errorText.contains(U("Passage refusé par le test"))) << r.errorText.toStdString();
  // The values are matched to the names by position, so the position of INDIVIDU is looked up
  // first, and the test stops if the prompt does not show that field.
  const int individu = int(r.fieldNames.indexOf(U("INDIVIDU")));
  ASSERT_GE(individu, 0);
  EXPECT_EQ(r.newValues.value(individu).toInt(), FA::BlancHugo);
  EXPECT_FALSE(sql.InTransaction());
}

TEST_F(ToutOuRienTest, CallersTransactionIsNeitherCommittedNorRolledBack) {
  TAllowAcces& a = moteur();
  // Opened before the decision, by the caller. ValiderPassage must see that it is inside someone
  // else's transaction and leave its end to that caller.
  sql.StartTransaction();
  Blanc(a);
  a.Decider();
  ASSERT_TRUE(a.Autorise);
  const int id = a.ValiderPassage();
  EXPECT_TRUE(sql.InTransaction());
  // Another workstation does not see the row before the caller commits.
  auto autre = attachAgain();
  // Each reading uses a new transaction, so the second can see what was committed after the first.
  // The count goes from 0 to 1 at the caller's Commit and not before.
  const auto vu = [&] {
    Transaction tr(*autre);
    const int n = selectValue(tr, U("select count(*) from PASSAGE where ID = ?"), {id}).toInt();
    tr.commit();
    return n;
  };
  EXPECT_EQ(vu(), 0);
  sql.Commit();
  EXPECT_EQ(vu(), 1);
}

TEST_F(ToutOuRienTest, WalletLockedByAnotherWorkstation) {
  auto autre = attachAgain();
  Transaction tr(*autre);
  // Left uncommitted, this update keeps the wallet's row locked. The recording meets the lock when
  // it charges the same wallet.
  executeSql(tr, U("update PORTE_MONNAIE set PAYE = coalesce(PAYE, 0) + 1 where ID = 901"));
  const int avant = passagesEcrits();
  TAllowAcces& a = moteur();
  Blanc(a);
  a.Decider();
  ASSERT_TRUE(a.Autorise);
  // Named after the decision, so that the recording charges precisely the wallet that is locked.
  a.IdPorteMonnaie = FA::TicketBlanc;
  // Tried again, then given up with the program's message: nothing of the
  // server's text reaches the user.
  try {
    // The two handlers below must stay in this order: the database's error is caught first and
    // counted as a failure, so it cannot pass for the program's own message.
    a.ValiderPassage();
    ADD_FAILURE() << "recorded";
  } catch (const DbError& e) {
    ADD_FAILURE() << "the server's error reached the caller: " << e.message().toStdString();
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), TAllowAcces::TexteAutrePoste);
  }
  tr.rollback();
  EXPECT_FALSE(sql.InTransaction());
  EXPECT_EQ(passagesEcrits(), avant);
}

// ---------------------------------------------------------------- tests without recording

struct CasTest {
  // Names the case, here for two questions asked in the same test.
  const char* nom;
  std::vector<const char*> semis;
  int individu;
  DateTime moment;
  bool attendu;
};
void PrintTo(const CasTest& c, std::ostream* os) { *os << c.nom; }
class TestAccesTest : public EnregistrementTest, public ::testing::WithParamInterface<CasTest> {};

// Asks the same question twice, by prestation and then by meal 2, and expects the same answer.
// Each question has its own engine, so nothing left by the first can influence the second. Neither
// may add a row or leave a transaction open.
TEST_P(TestAccesTest, AnswersWithoutWriting) {
  const CasTest& c = GetParam();
  semer(c.semis);
  const int avant = passagesEcrits();
  {
    TAllowAcces& a = moteur();
    EXPECT_EQ(a.TestAccesRestauration(c.individu, Ecole::Prestation::Dejeuner, q, c.moment), c.attendu);
  }
  {
    TAllowAcces& a = moteur();
    EXPECT_EQ(a.TestAccesRepas(c.individu, 2, q, c.moment), c.attendu);
  }
  EXPECT_EQ(passagesEcrits(), avant);
  EXPECT_FALSE(sql.InTransaction());
}

// The suspended pupil is tried on both sides: refused on 21 January, admitted on 27 January. For
// the closed day, 9 February 2025 is a Sunday, the day that the seed closes in the access rule.
INSTANTIATE_TEST_SUITE_P(
    Enregistrement, TestAccesTest,
    ::testing::Values(
        CasTest{"ticket_on_a_weekday", {}, Ecole::Recherche::VidalTom, Fevrier(3, 0, 0), true},
        // The time of day does not matter: the day's rules do.
        CasTest{"ticket_at_any_hour", {}, Ecole::Recherche::VidalTom, Fevrier(3, 18, 0), true},
        CasTest{"regime_without_rule", {}, Ecole::Individu::LefevreEloise, Fevrier(3, 0, 0), false},
        CasTest{"suspended", {}, Ecole::Individu::DuboisGabriel, DateTime::fromDate(2025, 1, 21), false},
        CasTest{"after_the_suspension", {}, Ecole::Individu::DuboisGabriel, DateTime::fromDate(2025, 1, 27), true},
        CasTest{"closed_day", {"update ACCES set DIMANCHE = 0 where ID = 1"}, Ecole::Recherche::VidalTom,
                Fevrier(9, 0, 0), false},
        CasTest{"no_regime", {}, 1051, Fevrier(3, 0, 0), false}),
    [](const ::testing::TestParamInfo<CasTest>& i) { return std::string(i.param.nom); });

TEST_F(EnregistrementTest, TestAccesRepasOfAGivenPrestation) {
  TAllowAcces& a = moteur();
  // The caller may impose the prestation before asking. The answer is then given for that one, and
  // InfoPrestation must hold it afterwards.
  a.Prestation = Ecole::Prestation::Dejeuner;
  EXPECT_TRUE(a.TestAccesRepas(Ecole::Recherche::VidalTom, 2, q, Fevrier(3, 0, 0)));
  EXPECT_EQ(a.InfoPrestation.ID, Ecole::Prestation::Dejeuner);
  TAllowAcces& b = moteur();
  b.Prestation = 13099;  // no such prestation: never open
  EXPECT_FALSE(b.TestAccesRepas(Ecole::Recherche::VidalTom, 2, q, Fevrier(3, 0, 0)));
}

TEST_F(EnregistrementTest, TestReservationByHandAndAtAReader) {
  // The closure covers 6 and 7 February, and the meal asked for below is on the 6th. The closure
  // is thus the obstacle under test.
  semer({"update REPAS set RESA_POSSIBLE = 1 where ID = 2",
         "insert into CONGE (DEBUT, FIN, DESIGNATION) values ('2025-02-06', '2025-02-07', 'Pont')"});
  // TestReservation answers by raising: no exception means the booking is possible, shown here as
  // 0, and otherwise the exception's code is returned.
  const auto code = [&](int typePassage, bool manuel) {
    TAllowAcces& a = moteur();
    a.TypePassage = quint8(typePassage);
    try {
      a.TestReservation(Ecole::Recherche::VidalTom, 2, manuel, 1, Fevrier(4, 9, 0), Fevrier(6, 0, 0));
      return 0;
    } catch (const EAccesException& e) {
      return int(e.Code());
    }
  };
  // At a reader the closed day is refused with code 62. Either sign of a booking made by hand,
  // passage type 1 or the manual flag, is enough to lift that refusal.
  EXPECT_EQ(code(0, false), 62);
  EXPECT_EQ(code(1, false), 0);
  EXPECT_EQ(code(0, true), 0);
}

// ---------------------------------------------------------------- the manual passage and the reader

// BLANC Hugo's ticket wallet holding exactly 10.00 before his lunch of
// 3.20, decided and recorded as the recording callers do (the manual
// passage form: the balances engine, its scratch datasets, by hand).
class JalonTest : public DecisionTest {
protected:
  void SetUp() override {
    DecisionTest::SetUp();
    // One ticket price for the regime: the meals still paid can be counted.
    exec(U("delete from TARIF where ID = ?"), {FA::TarifTicketDiner});
    // A separate engine measures the present balance, and the difference up to 10.00 is added to
    // SOLDE_ANTERIEUR. A balance of 7.50 would give +2.50 and one of 12.00 would give -2.00, so
    // the start is 10.00 whatever the copy holds.
    TCalculSoldes avant;
    avant.CreerModules();
    avant.CalculSoldeIndividu(FA::BlancHugo, true);
    const Money ecart = Money::fromString(u"10.00") - avant.GetPorteMonnaieTicket()->GetSolde();
    exec(U("update PORTE_MONNAIE set SOLDE_ANTERIEUR = coalesce(SOLDE_ANTERIEUR, 0) + ? where ID = ?"),
         {ecart.toString(), FA::TicketBlanc});
    // The totals before the lunch, which the checks compare with afterwards.
    consomme = porteMonnaie("CONSOMME").value<Money>();
    repas = porteMonnaie("REPAS_CONSOMMES").toInt();
  }
  QVariant porteMonnaie(const char* colonne) {
    return scalar(U("select coalesce(") + U(colonne) + U(", 0) from PORTE_MONNAIE where ID = ?"), {FA::TicketBlanc});
  }
  // Decider and ValiderPassage in one transaction, one commit per passage.
  int enregistrer(TAllowAcces& a) {
    // The guard runs both steps in one transaction, so the decision's reads and the recording's
    // writes are not separated by another workstation's commit.
    return WriteGuard::run(sql, [&] {
      a.Decider();
      // The condition covers both flags: an authorised passage is recorded, and so is a refusal
      // that can be. Any other refusal gives 0 and writes nothing.
      return a.Autorise || a.RefusEnregistrable ? a.ValiderPassage() : 0;
    });
  }
  // Shared by the manual passage, the reader and the lock test, which must all leave the same row
  // except for type, reader and label. An ASSERT that fails in here leaves this method only, not
  // the calling test.
  void verifier(TAllowAcces& a, int id, int typePassage, int lecteur, const char* libelleAttendu) {
    ASSERT_TRUE(a.Autorise) << a.Message.toStdString();
    ASSERT_NE(id, 0);
    EXPECT_EQ(a.IdPassage, id);
    // 10.00 - 3.20 = 6.80: the engine's balance already takes the recorded lunch into account.
    EXPECT_EQ(a.Solde, Money::fromString(u"6.80"));
    // Whole meals still paid by the balance: 6.80 / 3.20 = 2.125, so 2. This needs a single ticket
    // price, hence the tariff deleted in SetUp.
    EXPECT_EQ(a.CreditRepas, 2);
    TZylClientDataSet r;
    r.SetConnection(&sql);
    r.OpenSQL(U("select * from PASSAGE where ID = ") + QString::number(id));
    EXPECT_EQ(r.FieldByName(U("JOUR")).AsDateTime(), DateTime::fromDate(2025, 3, 18));
    EXPECT_EQ(r.FieldByName(U("HEURE")).AsDateTime(), DateTime::fromTime(12, 0));
    EXPECT_EQ(r.FieldByName(U("BADGE")).AsInteger(), 1900);
    EXPECT_EQ(r.FieldByName(U("TYPEBADGE")).AsInteger(), 0);
    EXPECT_EQ(r.FieldByName(U("INDIVIDU")).AsInteger(), FA::BlancHugo);
    EXPECT_EQ(r.FieldByName(U("SERVICE")).AsInteger(), 1);
    EXPECT_EQ(r.FieldByName(U("PRESTATION")).AsInteger(), Ecole::Prestation::Dejeuner);
    EXPECT_EQ(r.FieldByName(U("TYPE_PASSAGE")).AsInteger(), typePassage);
    // A negative number stands for a passage without a reader, and the column must then be null
    // rather than -1 or 0.
    if (lecteur < 0) EXPECT_TRUE(r.FieldByName(U("LECTEUR")).IsNull());
    else EXPECT_EQ(r.FieldByName(U("LECTEUR")).AsInteger(), lecteur);
    EXPECT_EQ(r.FieldByName(U("MONTANT")).AsMoney(), Money::fromString(u"3.20"));
    EXPECT_EQ(r.FieldByName(U("REFUS")).AsInteger(), 0);
    EXPECT_EQ(r.FieldByName(U("FORCED")).AsInteger(), 0);
    EXPECT_EQ(r.FieldByName(U("IDREPAS")).AsInteger(), 2);
    EXPECT_EQ(r.FieldByName(U("PORTE_MONNAIE")).AsInteger(), FA::TicketBlanc);
    EXPECT_EQ(r.FieldByName(U("REGIME")).AsInteger(), FA::RegimeDemiPension3J);
    EXPECT_TRUE(r.FieldByName(U("RESERVATION")).IsNull());
    QString texte;
    GetPassageLibelle(r, texte, {});
    EXPECT_EQ(texte, U(libelleAttendu));
    // The triggers moved the wallet by the passage.
    EXPECT_EQ(porteMonnaie("CONSOMME").value<Money>(), consomme + Money::fromString(u"3.20"));
    EXPECT_EQ(porteMonnaie("REPAS_CONSOMMES").toInt(), repas + 1);
    EXPECT_FALSE(sql.InTransaction());
  }
  Money consomme;
  int repas = 0;
  TCalculSoldes calcul;
};

const DateTime Mardi = DateTime::fromDateTime(2025, 3, 18, 12, 0);

TEST_F(JalonTest, ManualPassageDecidedAndRecorded) {
  TAllowAcces& a = moteur();
  a.SetCalculSoldes(&calcul);
  a.SetIndividu(FA::BlancHugo);
  a.TypePassage = 1;
  // The service has to be given by hand, as there is no reader to supply it. No badge number is
  // given either, so the 1900 expected in the row has to be found from the individual.
  a.SetService(1);
  a.SetDateHeure(Mardi);
  const int id = enregistrer(a);
  verifier(a, id, 1, -1, "Passage régularisé");
}

TEST_F(JalonTest, BadgeAtTheReaderDecidedAndRecorded) {
  TAllowAcces& a = moteur();
  a.SetCalculSoldes(&calcul);
  a.Badge->Numero = 1900;
  a.Badge->Texte = U("1900");
  // The reader replaces the individual, the type and the service of the manual passage: the engine
  // must find the pupil from the badge and the service from the reader.
  a.SetLecteur(Ecole::Lecteur::SelfEntree);
  a.SetDateHeure(Mardi);
  const int id = enregistrer(a);
  verifier(a, id, 0, Ecole::Lecteur::SelfEntree, "");
}

// Two workstations deciding BLANC Hugo's lunch at the same moment, his regime
// allowing one lunch a day, each deciding and recording in one transaction
// on its own connection: the second waits for the first, then counts its
// passage. One lunch authorised and recorded, the other refused.
TEST_F(JalonTest, TwoWorkstationsAtOnceGiveOneLunchOnALimitOfOne) {
  // One lunch a day, so the second decision can be authorised only if it fails to count the first
  // one's row.
  exec(U("update REGIME set NPASSAGERESTO = 1 where ID = ?"), {FA::RegimeDemiPension3J});
  std::unique_ptr<Attachment> seconde = attachAgain();
  SqlConnection autre;
  autre.UseAttachment(seconde.get());
  TZylClientDataSet q2, aux2, passages2;
  // Everything the second workstation uses must run on its own connection. A dataset left on the
  // first would read inside that one's transaction and see the uncommitted row without waiting.
  for (TZylClientDataSet* ds : {&q2, &aux2, &passages2}) ds->SetConnection(&autre);
  // The two modules are built by hand on the second connection and lent to calcul2. They are
  // declared before it, so they are destroyed after it.
  TCDMMonnaie monnaie2(nullptr, &autre, nullptr, false);
  TBourseDM bourse2(nullptr, &autre, false);
  TCalculSoldes calcul2;
  calcul2.SetCDMMonnaie(&monnaie2);
  calcul2.SetBourseDM(&bourse2);
  const auto auSelf = [](TAllowAcces& a) {
    a.Badge->Numero = 1900;
    a.Badge->Texte = U("1900");
    a.SetLecteur(Ecole::Lecteur::SelfEntree);
    a.SetDateHeure(Mardi);
  };
  TAllowAcces& premier = moteur();
  premier.SetCalculSoldes(&calcul);
  auSelf(premier);
  TClientAllowAcces second;
  second.DataSet = &q2;
  second.DataSetAux = &aux2;
  second.PassageDataSet = &passages2;
  second.SetCalculSoldes(&calcul2);

  // The first workstation has decided and recorded, not yet committed.
  sql.StartTransaction();
  // Called step by step and not through enregistrer, which would commit at once. The transaction
  // must stay open while the second workstation arrives.
  premier.Decider();
  ASSERT_TRUE(premier.Autorise) << premier.Message.toStdString();
  ASSERT_NE(premier.ValiderPassage(), 0);
  // Read by the main thread while the other may be writing it, hence atomic. The error text and
  // the second engine are plain objects and are looked at only after join.
  std::atomic<bool> fini = false;
  int idSecond = -1;
  QString erreur;
  std::thread poste([&] {
    // An exception leaving a thread's function would end the whole program, so its text is kept
    // and checked after join.
    try {
      auSelf(second);
      idSecond = WriteGuard::run(autre, [&] {
        second.Decider();
        return second.Autorise || second.RefusEnregistrable ? second.ValiderPassage() : 0;
      });
    } catch (const std::exception& e) {
      erreur = QString::fromUtf8(e.what());
    }
    fini = true;
  });
  // Its statement seen running while the first holds the rows: it waits.
  ASSERT_TRUE(WaitUntil([&] {
    return fini || InstructionActiveAilleurs([&](const QString& q) { return scalar(q); });
  }, 30000));
  // Two things can end the wait above: the second is seen busy in a statement, or it has finished.
  // The latter means it decided without waiting for the first.
  EXPECT_FALSE(fini) << "the second workstation did not wait for the first";
  // Frees the second workstation, which can now see the first lunch and count it.
  sql.Commit();
  poste.join();
  EXPECT_TRUE(erreur.isEmpty()) << erreur.toStdString();
  EXPECT_FALSE(second.Autorise);
  EXPECT_EQ(second.CodeRefus, CR_BadgeDejaPasse) << second.Message.toStdString();
  autre.Close();
  EXPECT_EQ(scalar(U("select count(*) from PASSAGE where INDIVIDU = ? and JOUR = '2025-03-18' and SERVICE = 1"
                     " and REFUS = 0"),
                   {FA::BlancHugo})
                .toInt(),
            1);
  // A single price and a single meal were added: the refused attempt charged nothing.
  EXPECT_EQ(porteMonnaie("CONSOMME").value<Money>(), consomme + Money::fromString(u"3.20"));
  EXPECT_EQ(porteMonnaie("REPAS_CONSOMMES").toInt(), repas + 1);
}

// BLANC Hugo's lock held by another workstation's transaction while his
// manual lunch is decided. Each try waits the transaction's lock time (the
// program's 10 s, shortened here on the test's connection): a hold that ends
// during the second try is waited out and the passage recorded; a hold
// longer than the tries (two lock times in all) refuses with the program's
// message and writes nothing.
constexpr int SecondesVerrou = 2;
// The hold is measured against two tries of 2 seconds each: 2500 ms ends within the second try,
// 8000 ms outlasts both.
struct CasVerrou {
  const char* nom;
  int millisecondes;  // how long the other workstation holds the lock
  bool autorise;
};
void PrintTo(const CasVerrou& c, std::ostream* os) { *os << c.nom; }
class VerrouTenuTest : public JalonTest, public ::testing::WithParamInterface<CasVerrou> {};

TEST_P(VerrouTenuTest, TheDecisionTriesAgainThenRefusesWithoutWriting) {
  const CasVerrou& c = GetParam();
  sql.SetLockTimeout(SecondesVerrou);
  // Makes sure the pupil's row exists and is committed. The other workstation's update would
  // otherwise match no row, and so lock nothing.
  exec(U("update or insert into PASSAGE_VERROU (INDIVIDU, MOMENT) values (?, current_timestamp) matching (INDIVIDU)"),
       {FA::BlancHugo});
  const int avant = passagesEcrits();
  std::unique_ptr<Attachment> seconde = attachAgain();
  // Held by pointer so that it can be destroyed before its attachment is detached at the end.
  // Until join, the thread alone uses it.
  auto tenu = std::make_unique<Transaction>(*seconde);
  executeSql(*tenu, U("update PASSAGE_VERROU set MOMENT = current_timestamp where INDIVIDU = ?"), {FA::BlancHugo});
  TAllowAcces& a = moteur();
  a.SetCalculSoldes(&calcul);
  a.SetIndividu(FA::BlancHugo);
  a.TypePassage = 1;
  a.SetService(1);
  a.SetDateHeure(Mardi);
  // The hold is counted from the decision's start, not from the engine's
  // setting up, which a loaded machine makes long.
  QElapsedTimer t;
  t.start();
  std::thread rendre([&] {
    // The other workstation holds the lock that long: the case under test.
    std::this_thread::sleep_for(std::chrono::milliseconds(c.millisecondes));
    tenu->commit();
  });
  int id = -1;
  // Caught here so that the thread is joined in every case: destroying a thread that is still
  // joinable ends the program.
  try {
    id = enregistrer(a);
  } catch (const std::exception& e) {
    ADD_FAILURE() << "raised: " << e.what();
  }
  const qint64 ms = t.elapsed();
  rendre.join();
  tenu.reset();
  seconde->detach();
  if (c.autorise) {
    // The hold of 2500 ms exceeds the first wait of 2000 ms, so a passage recorded sooner would
    // not have met the lock.
    EXPECT_GE(ms, SecondesVerrou * 1000) << "the first try did not wait in vain";
    verifier(a, id, 1, -1, "Passage régularisé");
    return;
  }
  // Two waits of the lock time (the server counts it in whole seconds, so a
  // wait may end up to a second early); one try alone gives up near one.
  EXPECT_GE(ms, SecondesVerrou * 1500) << "given up before the second try";
  EXPECT_FALSE(a.Autorise);
  EXPECT_EQ(a.CodeRefus, CR_DataBaseError);
  EXPECT_EQ(a.Message, TAllowAcces::TexteAutrePoste);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(passagesEcrits(), avant);
  EXPECT_EQ(porteMonnaie("CONSOMME").value<Money>(), consomme);
  EXPECT_EQ(porteMonnaie("REPAS_CONSOMMES").toInt(), repas);
  EXPECT_FALSE(sql.InTransaction());
}

INSTANTIATE_TEST_SUITE_P(Jalon, VerrouTenuTest,
                         ::testing::Values(CasVerrou{"released_during_the_second_try", 2500, true},
                                           CasVerrou{"held_past_both_tries", 8000, false}),
                         [](const ::testing::TestParamInfo<CasVerrou>& i) { return std::string(i.param.nom); });

// ---------------------------------------------------------------- pre-receipts

// BLANC Hugo's ticket wallet is empty; his regime lets a pending pre-receipt
// pay 2 passages, and one of his two is left pending, none used.
class PreEncaissementTest : public DecisionTest {
protected:
  void SetUp() override {
    DecisionTest::SetUp();
    // The module is shared between tests, so it is dropped before the data is changed and again in
    // TearDown: nothing read by an earlier test remains.
    LibererPreEncaissementDM();
    exec(U("update PORTE_MONNAIE set SOLDE_ANTERIEUR = -2000 where ID = 901"));
    exec(U("delete from PRE_ENCAISSEMENT where ID = 901"));
  }
  void TearDown() override {
    LibererPreEncaissementDM();
    DecisionTest::TearDown();
  }
  void actifs(bool oui) {
    // The setting is changed first and the module dropped after, so that its next use starts from
    // the new setting.
    TPreEncaissementDM::SetPreEncaissementActiver(oui);
    LibererPreEncaissementDM();
  }
  // Decides without recording. The callers choose whether to go on to ValiderPassage, which is
  // what separates an allowance offered from one spent.
  TAllowAcces& dejeuner(DateTime jour) {
    TAllowAcces& a = moteur();
    a.Badge->Numero = 1900;
    a.SetLecteur(1);
    a.SetDateHeure(jour);
    a.Decider();
    return a;
  }
  int npassage() { return scalar(U("select coalesce(NPASSAGE, 0) from PRE_ENCAISSEMENT where ID = 900")).toInt(); }
};

TEST_F(PreEncaissementTest, CountedWhenRecordedUpToTheThreshold) {
  actifs(true);
  // Decided but never recorded: nothing spent.
  TAllowAcces& essai = dejeuner(DateTime::fromDateTime(2025, 3, 17, 12, 0));
  ASSERT_TRUE(essai.Autorise) << essai.Message.toStdString();
  EXPECT_EQ(npassage(), 0);
  int attendu = 0;
  // The allowance is 2 passages: the count goes to 1 after the 17th and to 2 after the 18th. The
  // lunch of the 20th then finds it used up and is refused with code 1, as the wallet is empty.
  for (int jour : {17, 18}) {
    TAllowAcces& a = dejeuner(DateTime::fromDateTime(2025, 3, jour, 12, 0));
    ASSERT_TRUE(a.Autorise) << jour << " " << a.Message.toStdString();
    EXPECT_EQ(a.GenrePreEncaissement, 2);
    EXPECT_NE(a.ValiderPassage(), 0);
    EXPECT_EQ(npassage(), ++attendu);
  }
  TAllowAcces& troisieme = dejeuner(Jeudi);
  EXPECT_FALSE(troisieme.Autorise);
  EXPECT_EQ(int(troisieme.CodeRefus), 1);
  // Recording the refusal must not count as a use: the total stays at 2.
  troisieme.ValiderPassage();
  EXPECT_EQ(npassage(), 2);
}

TEST_F(PreEncaissementTest, NoWaiverWhereTheWorkstationHasNone) {
  // The same empty wallet and pending pre-receipt as in the test above, with the setting off. The
  // lunch is refused with code 1 from the first day.
  actifs(false);
  TAllowAcces& a = dejeuner(DateTime::fromDateTime(2025, 3, 17, 12, 0));
  EXPECT_FALSE(a.Autorise);
  EXPECT_EQ(int(a.CodeRefus), 1);
  EXPECT_EQ(a.GenrePreEncaissement, 0);
  a.ValiderPassage();
  EXPECT_EQ(npassage(), 0);
}

TEST_F(PreEncaissementTest, RefusedRecordingLeavesTheAllowance) {
  actifs(true);
  exec(U("create exception E_TEST_PASSAGE 'Passage refusé par le test'"));
  exec(U("create trigger T_TEST_PASSAGE for PASSAGE active before insert position 0 as "
         "begin exception E_TEST_PASSAGE; end"));
  TAllowAcces& a = dejeuner(DateTime::fromDateTime(2025, 3, 17, 12, 0));
  ASSERT_TRUE(a.Autorise) << a.Message.toStdString();
  // The decision granted the waiver, but the row is refused by the trigger. The count must remain
  // 0, so the use is recorded together with the passage or not at all.
  EXPECT_THROW(a.ValiderPassage(), DbError);
  EXPECT_EQ(npassage(), 0);
}

}  // namespace
