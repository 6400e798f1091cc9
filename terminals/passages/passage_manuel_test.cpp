// Passages recorded by hand on the school's copy, through the real decision
// engine and balances engine: what is written, what is asked, what is
// refused. Rows added here take ids 13100 to 13199.
#include "terminals/passages/passage_manuel.h"
#include "access/decision_test_support.h"
#include "aids/quotient_familial_params.h"
#include "app/messages_fenetres.h"
#include "app/session/verification_zyl_password.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "finance/porte_monnaie.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/data/field.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/recording_user_interaction.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

namespace FA = Ecole::FinanceAcces;

// Amounts are parsed from decimal text, so an expected value such as 3.20 does not pass through a
// binary double before it is compared.
Money M(const char* t) { return Money::fromString(QString::fromLatin1(t)); }

// Fixed days of one week in March 2025, so the weekday rules give the same result whatever day the
// tests run. The reservation tests work from the current date instead.
const QDate Mardi18(2025, 3, 18);
const QDate Mercredi19(2025, 3, 19);
const QDate Jeudi20(2025, 3, 20);
const QDate Samedi22(2025, 3, 22);  // not one of his days: refused 'Mauvais Jour'

// Questions answered from `answers`, the maintenance pass from `passes`.
class Reponses : public RecordingUserInteraction, public IVerificationZylPassword {
public:
  // Consumed from the front, one answer per request. A test queues here the answers it expects to
  // be needed.
  std::deque<bool> passes;
  int passesDemandes = 0;
  // The call is counted before the queue is looked at, so an unexpected request shows in
  // passesDemandes too. With nothing queued the test is marked failed and false is returned: the
  // deletion under test goes on as if the pass had been refused, and front() is not called on an
  // empty deque.
  bool verifierZylPassword() override {
    ++passesDemandes;
    if (passes.empty()) {
      ADD_FAILURE() << "maintenance pass asked with no answer queued";
      return false;
    }
    const bool ok = passes.front();
    passes.pop_front();
    return ok;
  }
  // Keeps the texts of one kind, "ask" or "message" in these tests, in the order they were shown.
  // Tests rely on that order when they index the result.
  QStringList de(const char* genre) const {
    QStringList l;
    for (const Shown& s : shown)
      if (s.kind == QLatin1String(genre)) l << s.text;
    return l;
  }
};

// Holds what a TPassageManuel needs around it: the context, the balances engine, the recorded
// answers and the current form. A test adjusts contexte first and calls form() or dejeuner()
// afterwards, because the context is handed over when the rules object is built.
class PassageManuelTest : public DecisionTest {
protected:
  void SetUp() override {
    DecisionTest::SetUp();
    // BLANC Hugo's ticket wallet holds 10.00 before anything here.
    exec(U("delete from TARIF where ID = ?"), {FA::TarifTicketDiner});
    soldeTicket("10.00");
    // The context holds addresses of objects owned by the fixture. They must stay alive as long as
    // a form built from this context is in use.
    contexte.CalculSoldes = &calcul;
    contexte.DataSet = &q;
    contexte.DataSetAux = &aux;
    contexte.PassageDataSet = &passages;
    // The active transaction is dereferenced, so the rules must have one open when they call this.
    // The delete then belongs to that transaction and is undone with it.
    contexte.SupprimerPassage = [this](int id) {
      // The database's trigger records the deleted passage (PASSAGE_DELETED).
      executeSql(*sql.ActiveTransaction(), U("delete from PASSAGE where ID = ?"), {id});
    };
    // Keeps the four arguments so that a test can check which wallet was asked for, then builds a
    // label that can be predicted: quarter 1 of 2024 gives "Restauration - Ticket - T1 2024-2025".
    contexte.LibellePorteMonnaie = [this](int service, int sousService, int trimestre, int annee) {
      libelleDemande = {service, sousService, trimestre, annee};
      return U("Restauration - Ticket - T%1 %2-%3").arg(trimestre).arg(annee).arg(annee + 1);
    };
  }
  // Brings the ticket balance to a chosen amount by correcting the difference, whatever the seeded
  // rows already add up to. With 10.00 in the wallet, soldeTicket("1.00") finds a difference of
  // -9.00 and adds it to the opening balance. A local engine does the reading, so the fixture's
  // own calcul is not used for it.
  void soldeTicket(const char* montant) {
    TCalculSoldes avant;
    avant.CreerModules();
    avant.CalculSoldeIndividu(FA::BlancHugo, true);
    const Money ecart = M(montant) - avant.GetPorteMonnaieTicket()->GetSolde();
    // Without coalesce a null opening balance would stay null, since null plus a number is null in
    // SQL, and the correction would be lost.
    exec(U("update PORTE_MONNAIE set SOLDE_ANTERIEUR = coalesce(SOLDE_ANTERIEUR, 0) + ? where ID = ?"),
         {ecart.toString(), FA::TicketBlanc});
  }
  // Each call replaces the form held in p and destroys the one before it. A reference obtained
  // from an earlier form() or dejeuner() must not be used after the next call.
  TPassageManuel& form() {
    p = std::make_unique<TPassageManuel>(contexte);
    return *p;
  }
  // BLANC Hugo's lunch of a day at noon, by his client badge.
  TPassageManuel& dejeuner(QDate jour = Mardi18) {
    TPassageManuel& f = form();
    f.Ajouter();
    f.Entree.JOUR = DateTime::fromQDate(jour);
    f.Entree.HEURE = DateTime::fromTime(12, 0);
    // No line here types a badge, yet the column test expects badge 1900 of type 0 in the row
    // written. Tests about other badges overwrite TYPEBADGE and BADGE after this helper returns.
    f.ChoisirIndividu(FA::BlancHugo);
    // Service and prestation are put straight into the entry, so what ChangerService and
    // ChangerPrestation do on a change does not run. Tests that need the VAT line or a proposed
    // price on a change call those methods themselves.
    f.Entree.SERVICE = 1;
    f.Entree.PRESTATION = Ecole::Prestation::Dejeuner;
    f.Entree.IDREPAS = 2;
    return f;
  }
  // A column name cannot be a bound parameter, so it is joined into the statement. The callers
  // here pass literals; the id is bound.
  QVariant col(int id, const char* colonne) {
    return scalar(U("select ") + U(colonne) + U(" from PASSAGE where ID = ?"), {id});
  }
  int compte(const QString& sql, const QVariantList& v = {}) { return scalar(sql, v).toInt(); }

  Reponses ui;
  TCalculSoldes calcul;
  TContextePassageManuel contexte;
  // Declared after ui, calcul and contexte, so it is destroyed before them: members go in reverse
  // order, and the form does not outlive the engine its context points to.
  std::unique_ptr<TPassageManuel> p;
  QList<int> libelleDemande;
};

// ------------------------------------------------------------------ recording

struct CasDejeuner {
  // Becomes the suffix of the generated test name, so it must be unique within the suite and made
  // of letters, digits and underscores.
  const char* nom;
  const char* messageSaisi;
  const char* messageEcrit;
};
// GoogleTest finds this overload by argument lookup and prints the case by its name in a failure
// instead of dumping the bytes of the struct.
void PrintTo(const CasDejeuner& c, std::ostream* os) { *os << c.nom; }
class DejeunerTest : public PassageManuelTest, public ::testing::WithParamInterface<CasDejeuner> {};

// Goes through both steps an operator takes, the check and then the save, and reads the stored row
// back column by column. The two cases differ in the typed message: an empty one is replaced by
// "Passage régularisé", another is stored as typed.
TEST_P(DejeunerTest, ATicketLunchAuthorisedIsWrittenColumnByColumn) {
  const CasDejeuner& c = GetParam();
  TPassageManuel& f = dejeuner();
  f.Entree.MESSAGES = U(c.messageSaisi);
  f.CheckAcces();
  EXPECT_TRUE(f.Verdict) << f.MessageControle.toStdString();
  EXPECT_EQ(f.MessageControle, U("Accès autorisé"));
  EXPECT_EQ(f.Entree.MONTANT, M("3.20"));
  // Compares the helper with a plain count of the table. The "one more row" test below means
  // something only if passagesEcrits() counts every passage.
  EXPECT_EQ(passagesEcrits(), compte(U("select count(*) from PASSAGE")));
  const int avant = passagesEcrits();
  f.Valider();
  ASSERT_EQ(passagesEcrits(), avant + 1);
  const int id = f.DernierId;
  // An assertion that stops the test here, because every column read below needs a real id.
  ASSERT_NE(id, 0);
  EXPECT_EQ(col(id, "JOUR").value<DateTime>(), DateTime::fromDate(2025, 3, 18));
  EXPECT_EQ(col(id, "HEURE").value<DateTime>(), DateTime::fromTime(12, 0));
  EXPECT_EQ(col(id, "INDIVIDU").toInt(), FA::BlancHugo);
  EXPECT_EQ(col(id, "BADGE").toInt(), 1900);
  EXPECT_EQ(col(id, "TYPEBADGE").toInt(), 0);
  EXPECT_EQ(col(id, "SERVICE").toInt(), 1);
  EXPECT_EQ(col(id, "PRESTATION").toInt(), Ecole::Prestation::Dejeuner);
  EXPECT_EQ(col(id, "TYPE_PASSAGE").toInt(), 1);
  EXPECT_EQ(col(id, "REFUS").toInt(), 0);
  EXPECT_EQ(col(id, "FORCED").toInt(), 0);
  EXPECT_EQ(col(id, "IDREPAS").toInt(), 2);
  EXPECT_EQ(col(id, "MONTANT").value<Money>(), M("3.20"));
  EXPECT_EQ(col(id, "PORTE_MONNAIE").toInt(), FA::TicketBlanc);
  EXPECT_TRUE(col(id, "LECTEUR").isNull());
  EXPECT_EQ(col(id, "MESSAGES").toString(), U(c.messageEcrit));
  // The form shows the passage recorded, browsing.
  EXPECT_FALSE(f.Edition);
  EXPECT_EQ(f.Entree.ID, id);
  EXPECT_FALSE(sql.InTransaction());
}

INSTANTIATE_TEST_SUITE_P(Cas, DejeunerTest,
                         ::testing::Values(CasDejeuner{"default_message", "", "Passage régularisé"},
                                           CasDejeuner{"operator_message", "Oubli de carte", "Oubli de carte"}),
                         [](const ::testing::TestParamInfo<CasDejeuner>& i) { return std::string(i.param.nom); });

// With 1.00 in the wallet a lunch at 3.20 cannot be paid, so each date is refused and needs its
// own answer. Forcing does not erase the reason: the rows carry FORCED = 1 and still REFUS = 1.
TEST_F(PassageManuelTest, AForcedRefusalIsAskedOncePerDateAndKeepsItsCode) {
  soldeTicket("1.00");
  TPassageManuel& f = dejeuner();
  f.MultiDate = true;
  // Given in reverse order on purpose: the questions and the final message must come out with the
  // 18th before the 20th.
  f.Dates = {Jeudi20, Mardi18};
  ui.answers = {MsgButton::Oui, MsgButton::Oui};
  const int avant = passagesEcrits();
  f.Valider();
  const QStringList questions = ui.de("ask");
  ASSERT_EQ(questions.size(), 2);
  // In date order, each with its date.
  EXPECT_TRUE(questions[0].startsWith(U("18.03.2025\r"))) << questions[0].toStdString();
  EXPECT_TRUE(questions[1].startsWith(U("20.03.2025\r"))) << questions[1].toStdString();
  EXPECT_TRUE(questions[0].endsWith(U("\rVoulez vous forcer ce passage ?")));
  ASSERT_EQ(passagesEcrits(), avant + 2);
  EXPECT_EQ(compte(U("select count(*) from PASSAGE where INDIVIDU = ? and SERVICE = 1 and FORCED = 1 and REFUS = 1"
                    " and JOUR in ('2025-03-18', '2025-03-20')"),
                   {FA::BlancHugo}),
            2);
  EXPECT_EQ(col(f.DernierId, "FORCED").toInt(), 1);
  EXPECT_EQ(col(f.DernierId, "REFUS").toInt(), 1);
  // Each date is preceded by " - ", the first one included, which is why two spaces follow "des"
  // in the expected text.
  EXPECT_EQ(ui.lastText(), U("Les passages des  - ") + TPassageManuel::JourCourt(Mardi18) + U(" - ") +
                               TPassageManuel::JourCourt(Jeudi20) + U(" ont été enregistrés"));
}

// For a single date, answering no ends the save with an exception, unlike the multi-date mode,
// where the date is skipped and the others go on.
TEST_F(PassageManuelTest, RefusingToForceRecordsNothing) {
  soldeTicket("1.00");
  TPassageManuel& f = dejeuner();
  ui.answers = {MsgButton::Non};
  const int avant = passagesEcrits();
  try {
    f.Valider();
    // Reached only if Valider returns normally. FAIL() records the failure and leaves the test, so
    // a missing exception cannot pass unnoticed.
    FAIL() << "recorded";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Enregistrement du passage annulé"));
  }
  EXPECT_EQ(passagesEcrits(), avant);
  // The entry stays open after the refusal, so what was typed is still there to be corrected.
  EXPECT_TRUE(f.Edition);
}

// Of the three dates only the Saturday is refused, so one answer is queued and one question
// expected. Tuesday and Thursday are written, which makes two more rows. The cancellation is shown
// as a message headed by its date, and the closing message leaves that date out.
TEST_F(PassageManuelTest, ARefusedDateInMultiDateModeSkipsOnlyItsDate) {
  TPassageManuel& f = dejeuner();
  f.MultiDate = true;
  f.Dates = {Jeudi20, Samedi22, Mardi18};
  ui.answers = {MsgButton::Non};
  const int avant = passagesEcrits();
  f.Valider();
  EXPECT_EQ(passagesEcrits(), avant + 2);
  EXPECT_EQ(ui.de("ask").size(), 1);
  const QStringList messages = ui.de("message");
  ASSERT_EQ(messages.size(), 2) << ui.texts().join(U(" | ")).toStdString();
  EXPECT_EQ(messages[0], TPassageManuel::JourCourt(Samedi22) + U("\rEnregistrement du passage annulé"));
  EXPECT_EQ(messages[1], U("Les passages des  - ") + TPassageManuel::JourCourt(Mardi18) + U(" - ") +
                             TPassageManuel::JourCourt(Jeudi20) + U(" ont été enregistrés"));
  EXPECT_EQ(compte(U("select count(*) from PASSAGE where INDIVIDU = ? and JOUR = '2025-03-22'"), {FA::BlancHugo}), 0);
}

struct CasNombre {
  const char* texte;
  int lignes;  // -1: refused
};
class NombreTest : public PassageManuelTest, public ::testing::WithParamInterface<CasNombre> {};

TEST_P(NombreTest, TheNumberOfPassagesIsOneToTen) {
  // Ten lunches at 3.20 cost 32.00. The fixture's 10.00 would pay for three, at 9.60, and the
  // larger cases would then meet a balance refusal instead of testing the number alone.
  soldeTicket("100.00");
  TPassageManuel& f = dejeuner();
  f.NombrePassages = U(GetParam().texte);
  const int avant = passagesEcrits();
  if (GetParam().lignes < 0) {
    try {
      f.Valider();
      FAIL() << "recorded";
    } catch (const TSaisieException& e) {
      EXPECT_EQ(e.message(), U("Le nombre de passages doit être compris entre 1 et 10"));
      // The exception names the control at fault, here the EditNPassage field of the window, so
      // the name must stay in step with the form.
      EXPECT_EQ(e.NomControle(), U("EditNPassage"));
    }
    EXPECT_EQ(passagesEcrits(), avant);
  } else {
    f.Valider();
    EXPECT_EQ(passagesEcrits(), avant + GetParam().lignes);
    EXPECT_EQ(compte(U("select count(*) from PASSAGE where INDIVIDU = ? and JOUR = '2025-03-18' and SERVICE = 1"),
                     {FA::BlancHugo}),
              GetParam().lignes);
  }
}

// 1 and 10 are the accepted bounds, 0 and 11 the first values outside them. Text that is not a
// number counts as one passage, whereas a number out of range is refused. No name generator is
// given, so the cases are named by their index.
INSTANTIATE_TEST_SUITE_P(Cas, NombreTest,
                         ::testing::Values(CasNombre{"3", 3}, CasNombre{"1", 1}, CasNombre{"10", 10},
                                           CasNombre{"abc", 1}, CasNombre{"0", -1}, CasNombre{"11", -1},
                                           CasNombre{"-2", -1}));

struct CasSaisie {
  const char* nom;
  // Damages an entry that is otherwise a complete lunch, so the error expected comes from the
  // fields changed here.
  std::function<void(TEntreePassage&)> changer;
  const char* controle;
  const char* message;
};
void PrintTo(const CasSaisie& c, std::ostream* os) { *os << c.nom; }
class SaisieTest : public PassageManuelTest, public ::testing::WithParamInterface<CasSaisie> {};

// The check stops at the first missing field and reports it with its control. Several cases
// therefore empty two fields at once: the one named in the expected error must be looked at before
// the other.
TEST_P(SaisieTest, InputErrorsComeInTheirOrderOnTheirControl) {
  TPassageManuel& f = dejeuner();
  GetParam().changer(f.Entree);
  const int avant = passagesEcrits();
  try {
    f.CheckAcces();
    FAIL() << "checked";
  } catch (const TSaisieException& e) {
    EXPECT_EQ(e.NomControle(), U(GetParam().controle));
    EXPECT_EQ(e.message(), U(GetParam().message));
  }
  EXPECT_EQ(passagesEcrits(), avant);
}

// Read together, the double omissions fix the order: individual before service, service before
// prestation, prestation before date, date before hour, hour before badge type. Two cases depend
// on the service: service 4 asks for the reserved date even though JOUR is filled, and service 7
// asks for a number of copies.
INSTANTIATE_TEST_SUITE_P(
    Cas, SaisieTest,
    ::testing::Values(
        CasSaisie{"no_individual", [](TEntreePassage& e) { e.INDIVIDU = 0; e.SERVICE = 0; }, "DBLNom",
                  "Individu non renseigné"},
        CasSaisie{"no_service", [](TEntreePassage& e) { e.SERVICE = 0; e.PRESTATION = 0; }, "DBLService",
                  "Service non saisi"},
        CasSaisie{"no_prestation", [](TEntreePassage& e) { e.PRESTATION = 0; e.JOUR = DateTime(); }, "DBLPrestation",
                  "Prestation non saisie"},
        CasSaisie{"no_date", [](TEntreePassage& e) { e.JOUR = DateTime(); e.HEURE = DateTime(); }, "EditJour",
                  "Date non saisie"},
        CasSaisie{"no_reserved_date", [](TEntreePassage& e) { e.SERVICE = 4; }, "EditDateRepasResa",
                  "Date non saisie"},
        CasSaisie{"no_hour", [](TEntreePassage& e) { e.HEURE = DateTime(); e.TYPEBADGE = -1; }, "DBHeure",
                  "Heure non saisie"},
        CasSaisie{"no_badge_type", [](TEntreePassage& e) { e.TYPEBADGE = -1; }, "TypeBadgeRG",
                  "Type de badge non saisie"},
        CasSaisie{"no_copies", [](TEntreePassage& e) { e.SERVICE = 7; e.NOMBRE = 0; }, "EditNombre",
                  "Nombre de photocopies non saisie"}),
    [](const ::testing::TestParamInfo<CasSaisie>& i) { return std::string(i.param.nom); });

// A booking made now for a meal two working days ahead (never a Wednesday,
// which the regime's reservation tariff blocks).
QDate jourReservable() {
  // Qt numbers the days from Monday = 1 to Sunday = 7. Run on a Monday, the start is Wednesday and
  // moves to Thursday; run on a Thursday, it is Saturday and moves over Sunday to Monday.
  QDate d = QDate::currentDate().addDays(2);
  while (d.dayOfWeek() == 3 || d.dayOfWeek() > 5) d = d.addDays(1);
  return d;
}

// BLANC Hugo's lunch booked by hand (the date is the caller's).
void saisirReservation(TPassageManuel& f) {
  f.Ajouter();
  f.ChoisirIndividu(FA::BlancHugo);
  f.Entree.SERVICE = 4;
  f.Entree.PRESTATION = FA::ReservationDejeuner;
  f.Entree.IDREPAS = 2;
  // The hour is left empty on purpose: a lunch without one is refused with "Heure non saisie",
  // while a reservation is accepted without it.
  f.Entree.HEURE = DateTime();
}

TEST_F(PassageManuelTest, AReservationIsDecidedNowForTheReservedDate) {
  // The test needs both changes: service 4 made active and meal 2 open to reservation.
  semer({"update SERVICE set ACTIF = 1 where ID = 4", "update REPAS set RESA_POSSIBLE = 1 where ID = 2"});
  const QDate reserve = jourReservable();
  TPassageManuel& f = form();
  saisirReservation(f);
  f.MultiDate = true;
  // In multi-date mode the reserved date comes from this list. DATE_REPAS_RESA is not typed, and
  // the stored row must still carry the date.
  f.Dates = {reserve};
  // The school's copy opens no booking now: the refusal is forced.
  ui.answers = {MsgButton::Oui};
  const DateTime avant = DateTime::now();
  f.Valider();
  ASSERT_NE(f.DernierId, 0) << ui.texts().join(U(" | ")).toStdString();
  const int id = f.DernierId;
  EXPECT_EQ(col(id, "SERVICE").toInt(), 4);
  EXPECT_EQ(col(id, "DATE_REPAS_RESA").value<DateTime>(), DateTime::fromQDate(reserve));
  EXPECT_EQ(col(id, "FORCED").toInt(), 1);
  (void)avant;
  EXPECT_EQ(ui.lastText(), U("Les résevations des  - ") + TPassageManuel::JourCourt(reserve) + U(" ont été enregistrés"));
}

// His regime allows one reservation of a meal: typed with a number of
// passages, the bookings about to be written count as much as those stored.
TEST_F(PassageManuelTest, SeveralReservationsTypedAtOnceKeepTheOneReservationOfAMeal) {
  semer({"update SERVICE set ACTIF = 1 where ID = 4", "update REPAS set RESA_POSSIBLE = 1 where ID = 2",
         "update REGIME set RESA_MULTIPLE = null where ID = (select REGIME from INDIVIDU where ID = 900)"});
  const QDate reserve = jourReservable();
  // Makes one attempt on a new form and returns an empty string when it was saved, or the text of
  // the refusal. Assigning ui.answers, rather than adding to it, drops an answer that the previous
  // attempt may have left unused.
  const auto reserver = [&](const char* nombre) {
    TPassageManuel& f = form();
    saisirReservation(f);
    f.Entree.DATE_REPAS_RESA = DateTime::fromQDate(reserve);
    f.NombrePassages = U(nombre);
    // A refusal the staff may force is forced.
    ui.answers = {MsgButton::Oui};
    try {
      f.Valider();
      return QString();
    } catch (const std::exception& e) {
      return MessageException(e);
    }
  };
  const auto reservations = [&] {
    return compte(U("select count(*) from PASSAGE where INDIVIDU = ? and SERVICE = 4 and DATE_REPAS_RESA = ?"),
                  {FA::BlancHugo, QVariant::fromValue(DateTime::fromQDate(reserve))});
  };
  // Nothing is stored yet, so the refusal can come only from the two bookings typed together. It
  // cannot be forced, and the count of 0 shows that the first of the two was not kept either.
  const QString deux = reserver("2");
  EXPECT_TRUE(deux.contains(U("Déjà réservé"))) << deux.toStdString();
  EXPECT_TRUE(deux.contains(U("Il est impossible de forcer le passage"))) << deux.toStdString();
  EXPECT_EQ(reservations(), 0);
  // One at a time: the first is written, the second refused as before.
  EXPECT_EQ(reserver("1"), QString());
  EXPECT_EQ(reservations(), 1);
  EXPECT_TRUE(reserver("1").contains(U("Déjà réservé")));
  EXPECT_EQ(reservations(), 1);
}

TEST_F(PassageManuelTest, DisposableAndTechnicalBadgesRecordNoIndividual) {
  // Badge 13101 lies in the range 13100 to 13109 and is marked active, so it can be used as a
  // disposable badge.
  semer({"insert into BADGE_JETABLE (ID, DEBUT, FIN, MONTANT) values (13100, 13100, 13109, 4.50)",
         "insert into BADGE_JETABLE_GESTION (BADGE, ACTIF) values (13101, 1)"});
  // dejeuner() has already chosen an individual. Changing the badge type must make the check clear
  // him both from the entry and from the decision engine, otherwise the passage would be counted
  // against him.
  for (int type : {1, 2}) {
    TPassageManuel& f = dejeuner(Jeudi20);
    f.Entree.TYPEBADGE = type;
    f.Entree.BADGE = type == 1 ? 13101 : 1;
    f.CheckAcces();
    EXPECT_EQ(f.Entree.INDIVIDU, 0) << type;
    EXPECT_EQ(f.Moteur()->GetIndividu(), 0) << type;
  }
  TPassageManuel& f = dejeuner(Jeudi20);
  f.Entree.TYPEBADGE = 1;
  f.Entree.BADGE = 13101;
  f.Valider();
  ASSERT_NE(f.DernierId, 0) << ui.texts().join(U(" | ")).toStdString();
  // The entry holds 0 for "no individual", but the row must hold null.
  EXPECT_TRUE(col(f.DernierId, "INDIVIDU").isNull());
  EXPECT_EQ(col(f.DernierId, "TYPEBADGE").toInt(), 1);
}

// A check may be repeated freely: two in a row leave the table as it was, and the save that
// follows adds exactly one row.
TEST_F(PassageManuelTest, APresenceIsCheckedWithoutWritingAndRecordedOnce) {
  semer({"insert into PRESTATION (ID, DESIGNATION, SERVICE) values (13100, '<PRESENCE>', 3)"});
  TPassageManuel& f = dejeuner();
  f.Entree.SERVICE = 3;
  f.Entree.PRESTATION = 13100;
  f.Entree.IDREPAS = 0;
  const int avant = passagesEcrits();
  f.CheckAcces();
  EXPECT_TRUE(f.Verdict);
  // The verdict is favourable although REFUS is 45. Verdict is what tells whether the passage is
  // accepted; a REFUS other than 0 is not enough to conclude that it was refused.
  EXPECT_EQ(f.Entree.REFUS, 45);
  EXPECT_EQ(passagesEcrits(), avant);
  f.CheckAcces();
  EXPECT_EQ(passagesEcrits(), avant);
  f.Valider();
  ASSERT_EQ(passagesEcrits(), avant + 1);
  const int id = f.DernierId;
  ASSERT_NE(id, 0);
  EXPECT_EQ(col(id, "PRESTATION").toInt(), 13100);
  EXPECT_EQ(col(id, "SERVICE").toInt(), 3);
  EXPECT_EQ(col(id, "TYPE_PASSAGE").toInt(), 1);
  EXPECT_EQ(col(id, "INDIVIDU").toInt(), FA::BlancHugo);
}

// ------------------------------------------------------------------ admission and VAT

class TVATest : public PassageManuelTest {
protected:
  void SetUp() override {
    PassageManuelTest::SetUp();
    semer({"insert into TAUX_TVA (TAUX) values (5.5)", "update REGIME set TAUX_TVA = 5.5 where ID = 900",
           // The common room open every day, 07:00 to 19:00, to his regime too.
           "insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI, MERCREDI, JEUDI,"
           " VENDREDI, SAMEDI, DIMANCHE) values (13150, 1, 904, 1, 904, 1, 1, 1, 1, 1, 1, 1)",
           "insert into HEURE_ACCES (ID, ACCES, HEURE_DEBUT, HEURE_FIN) values (13150, 13150, '1899-12-30 07:00:00',"
           " '1899-12-30 19:00:00')",
           "insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI, MERCREDI, JEUDI,"
           " VENDREDI, SAMEDI, DIMANCHE, DEBUT, FIN) values (13151, 1, 904, 3, 900, 1, 1, 1, 1, 1, 1, 1,"
           " '1899-12-30 07:00:00', '1899-12-30 19:00:00')",
           "insert into TARIF (ID, PRESTATION, REGIME, TARIF1, TARIF2, TARIF3, FORFAIT_TICKET, PREPAIEMENT, NB_JOUR_SEM,"
           " ANNEE) values (13150, 904, 900, 4.00, 4.00, 4.00, 2, 0, 0, 2024)"});
    contexte.ForfaitAdmission = true;
    // Forced if the common room's wallet cannot pay: the rows are what is looked at here.
    ui.answers = {MsgButton::Oui};
  }
  // BLANC Hugo at the common room, 4.00 before tax, 1.50 of admission.
  TPassageManuel& foyer() {
    TPassageManuel& f = form();
    // The checks in this helper are EXPECT and not ASSERT because a fatal GoogleTest assertion
    // returns without a value, which a function returning a reference does not allow.
    EXPECT_TRUE(f.ModeTVA());
    f.Ajouter();
    f.Entree.JOUR = DateTime::fromQDate(Mardi18);
    f.Entree.HEURE = DateTime::fromTime(10, 0);
    f.ChoisirIndividu(FA::BlancHugo);
    // Service and prestation are changed through the methods here, not in the entry, because the
    // visibility of the VAT and admission lines and the rate are checked right after.
    f.ChangerService(9);
    f.ChangerPrestation(FA::Foyer);
    EXPECT_TRUE(f.TVAVisible);
    EXPECT_TRUE(f.AdmissionVisible);
    EXPECT_EQ(f.TauxTVA, M("5.5"));
    EXPECT_EQ(f.LibelleTVA(), U("TTC. TVA:5.5%"));
    f.SaisirMontantHT(M("4.00"));
    f.ForfaitAdmission = M("1.50");
    return f;
  }
};

// 4.00 x 1.055 is exactly 4.22, so rounding plays no part. The 1.50 of admission is not added to
// the amount of the passage.
TEST_F(TVATest, FourBeforeTaxAtFiveAndAHalfIsFourTwentyTwo) {
  TPassageManuel& f = foyer();
  EXPECT_EQ(f.Entree.MONTANT, M("4.22"));
}

// One save writes three rows: the passage with 4.22 tax included, a CFDETAIL row for the 1.50 of
// admission, and a TVA_PASSAGE row with the rate and the 4.00 before tax.
TEST_F(TVATest, TheAdmissionAndVATRowsAreWrittenWithThePassageAndReadBack) {
  TPassageManuel& f = foyer();
  try {
    f.Valider();
  } catch (const Error& e) {
    FAIL() << e.message().toStdString();
  }
  const int id = f.DernierId;
  ASSERT_NE(id, 0) << ui.texts().join(U(" | ")).toStdString();
  EXPECT_EQ(col(id, "MONTANT").value<Money>(), M("4.22"));
  TZylClientDataSet r;
  r.SetConnection(&sql);
  r.OpenSQL(U("select * from CFDETAIL where IDPASSAGE = ") + QString::number(id));
  ASSERT_EQ(r.RecordCount(), 1);
  EXPECT_EQ(r.FieldByName(U("INDIVIDU")).AsInteger(), FA::BlancHugo);
  EXPECT_EQ(r.FieldByName(U("DESIGNATIONARTICLE")).AsString(), U("Forfait d'admission"));
  EXPECT_EQ(r.FieldByName(U("FAMILLEARTICLE")).AsInteger(), 99);
  EXPECT_EQ(r.FieldByName(U("QUANTITE")).AsInteger(), 1);
  EXPECT_EQ(r.FieldByName(U("PRIXUNITAIRE")).AsMoney(), M("1.50"));
  r.OpenSQL(U("select * from TVA_PASSAGE where PASSAGE = ") + QString::number(id));
  ASSERT_EQ(r.RecordCount(), 1);
  EXPECT_EQ(r.FieldByName(U("TAUX_TVA")).AsMoney(), M("5.5"));
  EXPECT_EQ(r.FieldByName(U("MONTANT_HT")).AsMoney(), M("4.00"));
  // Loaded again: the rate and the amount before tax of its row.
  TPassageManuel& g = form();
  // Building g has destroyed the form behind f, so the values can come only from the database. The
  // id was copied beforehand for that reason.
  g.ChargerPassage(id);
  EXPECT_EQ(g.TauxTVA, M("5.5"));
  EXPECT_EQ(g.MontantHT, M("4.00"));
  EXPECT_EQ(g.Entree.MONTANT, M("4.22"));
  EXPECT_TRUE(g.TVAVisible);
}

TEST_F(TVATest, AFailedVATRowUndoesThePassageAndItsAdmission) {
  // The exception has to exist before the trigger that raises it. The trigger then makes the
  // insert of the VAT row fail, which is how the test breaks the save partway.
  exec(U("create exception TVA_REFUSEE 'TVA refusée'"));
  exec(U("create trigger TVA_PASSAGE_REFUS for TVA_PASSAGE before insert as begin exception TVA_REFUSEE; end"));
  TPassageManuel& f = foyer();
  const int avant = passagesEcrits();
  const int cfdetail = compte(U("select count(*) from CFDETAIL"));
  try {
    f.Valider();
    FAIL() << "recorded";
  } catch (const Error& e) {
    EXPECT_TRUE(e.message().startsWith(U("Impossible d'enregistrer le passage : "))) << e.message().toStdString();
    EXPECT_TRUE(e.message().contains(U("TVA refusée"))) << e.message().toStdString();
  }
  // The three tables are as before and no transaction is left open, so the passage, its admission
  // and its VAT row stand or fall together. The entry stays in edition and can be saved again.
  EXPECT_EQ(passagesEcrits(), avant);
  EXPECT_EQ(compte(U("select count(*) from CFDETAIL")), cfdetail);
  EXPECT_EQ(compte(U("select count(*) from TVA_PASSAGE")), 0);
  EXPECT_FALSE(sql.InTransaction());
  EXPECT_TRUE(f.Edition);
}

TEST_F(TVATest, AnEmptiedRateTableTurnsTheVATLineOffAtTheNextForm) {
  // The regime keeps its rate of 5.5; only the table of rates is emptied. That is enough to turn
  // the VAT mode off for a form built afterwards.
  EXPECT_TRUE(form().ModeTVA());
  exec(U("delete from TAUX_TVA"));
  TPassageManuel& f = form();
  EXPECT_FALSE(f.ModeTVA());
  f.Ajouter();
  f.ChoisirIndividu(FA::BlancHugo);
  f.ChangerService(9);
  f.ChangerPrestation(FA::Foyer);
  EXPECT_FALSE(f.TVAVisible);
}

// ------------------------------------------------------------------ proposed amounts

TEST_F(PassageManuelTest, TheProposedAmountIsTheTariffWithVATOnlyWhileEditingAndWhenNoneIsTyped) {
  // His lunch by ticket only: its tariff's price (no VAT on the restaurant).
  exec(U("delete from TARIF where ID = ?"), {FA::TarifForfaitDejeuner});
  TPassageManuel& f = dejeuner();
  // A price is proposed only into an empty amount, so the field is cleared before the balance is
  // shown. The 2.00 typed below is kept, and outside edition an empty amount stays empty.
  f.Entree.MONTANT = Money();
  f.AfficherSolde();
  EXPECT_EQ(f.Entree.MONTANT, M("3.20"));
  EXPECT_EQ(f.SoldeTexte, MontantToStr(M("10.00")));
  f.Entree.MONTANT = M("2.00");
  f.AfficherSolde();
  EXPECT_EQ(f.Entree.MONTANT, M("2.00"));
  f.Edition = false;
  f.Entree.MONTANT = Money();
  f.AfficherSolde();
  EXPECT_EQ(f.Entree.MONTANT, Money());
}

// His regime prices the lunch by a flat rate first (the quarter's 60.00,
// the access engine's choice too): a passage under it is proposed no amount,
// never the quarter's price; the balance shown is the flat rate's.
TEST_F(PassageManuelTest, AFlatRateLunchIsProposedNoAmount) {
  TPassageManuel& f = dejeuner();
  f.Entree.MONTANT = Money();
  f.AfficherSolde();
  EXPECT_EQ(f.Entree.MONTANT, Money()) << f.Entree.MONTANT.toString().toStdString();
  EXPECT_FALSE(f.MontantVisible);
}

// With the family quotient in aid mode his lunch ticket is proposed at the
// family-quotient price of his tranche (C): the base meal 4.20 while his
// tranche's meal is below it, his tranche's meal when above; never the
// tariff's 3.20.
TEST_F(PassageManuelTest, TheFamilyQuotientProposesTheTranchePrice) {
  // The family quotient is set up at three levels: the aid designation, the general setting and
  // the flag on the ticket tariff itself.
  exec(U("update PARAM_APPLI set QF_AIDE_DESIGNATION = 'Aide QF'"));
  exec(U("update PARAMETRES_GENERAUX set USE_QUOTIENT_FAMILIAL = 1"));
  exec(U("update TARIF set USE_QUOTIENT_FAMILIAL = 1 where ID = ?"), {FA::TarifTicketDejeuner});
  exec(U("delete from TARIF where ID = ?"), {FA::TarifForfaitDejeuner});
  // His regime alone this quarter: the flags are those of the last regime priced.
  exec(U("delete from RECONSTATATION where ID = ?"), {FA::Reconstatation});
  const struct {
    const char *trancheC, *propose;
  } cas[] = {{"3.00", "4.20"}, {"4.60", "4.60"}};
  for (const auto& c : cas) {
    exec(U("update QUOTIENT_FAMILIAL set MONTANT_TICKET = %1 where ID = 3 and ANNEE = 2024").arg(U(c.trancheC)));
    // The quotient parameters are shared, so they are rebuilt after the update for the new tranche
    // price to be read.
    TQuotientfamilialParams::Recreer(nullptr, nullptr);
    // Each price gets its own balances engine, so nothing computed for the previous one is carried
    // over.
    TCalculSoldes soldes;
    contexte.CalculSoldes = &soldes;
    TPassageManuel& f = dejeuner();
    f.Entree.MONTANT = Money();
    f.AfficherSolde();
    EXPECT_EQ(f.Entree.MONTANT, M(c.propose)) << c.trancheC;
    // The form must go before soldes leaves its scope, and the context must point to the fixture's
    // engine again. Otherwise both would keep the address of a destroyed object.
    p.reset();
    contexte.CalculSoldes = &calcul;
  }
}

// The amount is cleared before ChangerPrestation, so whatever is found afterwards was proposed by
// that call. Only its presence is tested, not its value: an amount when DEBIT_RESA is 1, none when
// it is 0.
TEST_F(PassageManuelTest, AReservationIsProposedItsPriceOnlyWhenItsTariffDebitsIt) {
  for (int debit : {1, 0}) {
    exec(U("update TARIF set DEBIT_RESA = ? where ID = ?"), {debit, FA::TarifReservation});
    TPassageManuel& f = form();
    f.Ajouter();
    f.ChoisirIndividu(FA::BlancHugo);
    f.Entree.SERVICE = 4;
    f.Entree.MONTANT = Money();
    f.ChangerPrestation(FA::ReservationDejeuner);
    EXPECT_EQ(f.Entree.MONTANT.sign() != 0, debit == 1) << debit << " " << f.Entree.MONTANT.toString().toStdString();
  }
}

// ------------------------------------------------------------------ deletion

TEST_F(PassageManuelTest, ADisposableBadgePassageIsDeletedOnlyWithTheSetting) {
  semer({"insert into PASSAGE (ID, JOUR, HEURE, BADGE, SERVICE, PRESTATION, MONTANT, TYPEBADGE, TYPE_PASSAGE, REFUS,"
         " FORCED) values (13100, '2025-03-18', '1899-12-30 12:00:00', 13101, 1, 1, 0, 1, 1, 0, 0)"});
  // One passage serves the three turns, so the order matters: null and 0 must leave it in place,
  // and 1, which deletes it, comes last. A null setting counts as 0.
  for (const QVariant& reglage : {QVariant(), QVariant(0), QVariant(1)}) {
    exec(U("update PARAM_APPLI set DELETE_BADGE_JETABLE = ?"), {reglage});
    TPassageManuel& f = form();
    f.ChargerPassage(13100);
    if (reglage.toInt() == 1) ui.answers = {MsgButton::Oui};
    try {
      f.Supprimer();
      // Getting past Supprimer is right only with the setting at 1, and the handler below requires
      // the opposite. Each turn is therefore checked whichever way it ends.
      EXPECT_EQ(reglage.toInt(), 1);
    } catch (const Error& e) {
      EXPECT_NE(reglage.toInt(), 1);
      EXPECT_EQ(e.message(), U("Vous ne pouvez pas supprimer un passage pour un badge jetable."));
    }
    EXPECT_EQ(compte(U("select count(*) from PASSAGE where ID = 13100")), reglage.toInt() == 1 ? 0 : 1);
  }
}

struct CasNonModifiable {
  const char* nom;
  int confirme;  // MsgButton
  bool passe;
  bool supprime;
};
void PrintTo(const CasNonModifiable& c, std::ostream* os) { *os << c.nom; }
class NonModifiableTest : public PassageManuelTest, public ::testing::WithParamInterface<CasNonModifiable> {};

// Two barriers in order, the question and then the maintenance pass. The passage disappears only
// when both are passed.
TEST_P(NonModifiableTest, ANonModifiablePassageNeedsTheQuestionThenThePass) {
  const CasNonModifiable& c = GetParam();
  semer({"insert into PASSAGE (ID, JOUR, HEURE, INDIVIDU, SERVICE, PRESTATION, MONTANT, PORTE_MONNAIE, TYPEBADGE,"
         " TYPE_PASSAGE, REFUS, FORCED, NON_MODIFIABLE) values (13100, '2025-03-18', '1899-12-30 12:00:00', 900, 1, 1,"
         " 3.20, 901, 0, 1, 0, 0, 1)"});
  TPassageManuel& f = form();
  f.ChargerPassage(13100);
  EXPECT_EQ(f.Entree.NON_MODIFIABLE, 1);
  ui.answers = {c.confirme};
  // The pass is queued only after a yes. If it were asked for after a no, the empty queue would
  // fail the test.
  if (c.confirme == MsgButton::Oui) ui.passes = {c.passe};
  f.Supprimer();
  EXPECT_EQ(ui.de("ask"), QStringList{U("Ce passage est non modifiable.\r\rVoulez vous tout de même le supprimer ?")});
  EXPECT_EQ(ui.passesDemandes, c.confirme == MsgButton::Oui ? 1 : 0);
  EXPECT_EQ(compte(U("select count(*) from PASSAGE where ID = 13100")), c.supprime ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Cas, NonModifiableTest,
                         ::testing::Values(CasNonModifiable{"refused", MsgButton::Non, false, false},
                                           CasNonModifiable{"wrong_pass", MsgButton::Oui, false, false},
                                           CasNonModifiable{"pass_given", MsgButton::Oui, true, true}),
                         [](const ::testing::TestParamInfo<CasNonModifiable>& i) { return std::string(i.param.nom); });

TEST_F(PassageManuelTest, AnUnlinkedPassageOfLastQuarterIsLinkedToItsWalletThenDeleted) {
  // A lunch of 15 November 2024 (quarter 1) left without wallet.
  semer({"insert into PASSAGE (ID, JOUR, HEURE, INDIVIDU, BADGE, SERVICE, PRESTATION, MONTANT, TYPEBADGE,"
         " TYPE_PASSAGE, REFUS, FORCED, IDREPAS) values (13100, '2024-11-15', '1899-12-30 12:00:00', 900, 1900, 1, 1,"
         " 3.20, 0, 1, 0, 0, 2)"});
  const auto walletT1 = [&] {
    return compte(U("select count(*) from PORTE_MONNAIE where INDIVIDU = 900 and SERVICE = 1 and SOUS_SERVICE = 2"
                    " and TRIMESTRE = 1 and ANNEE = 2024"));
  };
  // The sum over no rows is null, so coalesce gives 0.00 when the wallet does not exist yet before
  // the deletion.
  const auto consomme = [&] {
    return scalar(U("select coalesce(sum(CONSOMME), 0) from PORTE_MONNAIE where INDIVIDU = 900 and SERVICE = 1"
                    " and SOUS_SERVICE = 2 and TRIMESTRE = 1 and ANNEE = 2024"))
        .value<Money>();
  };
  const Money avant = consomme();
  TPassageManuel& f = form();
  f.ChargerPassage(13100);
  // Two answers: the first for the deletion, the second for linking the passage to its wallet.
  ui.answers = {MsgButton::Oui, MsgButton::Oui};
  f.Supprimer();
  const QStringList questions = ui.de("ask");
  ASSERT_EQ(questions.size(), 2);
  // The wallet is worked out from the passage: service 1, sub-service 2, and for 15 November 2024
  // quarter 1 of the year that starts in 2024.
  EXPECT_EQ(libelleDemande, (QList<int>{1, 2, 1, 2024}));
  EXPECT_EQ(questions[1], U("Ce passage n'est pas affecté à un Porte monnaie.  Il sera rattaché au porte monnaie "
                            "\"Restauration - Ticket - T1 2024-2025\" puis supprimé ; le solde de ce porte monnaie ne "
                            "change pas (") +
                              MontantToStr(M("3.20")) + U(" euros). Confirmer ?"));
  EXPECT_EQ(compte(U("select count(*) from PASSAGE where ID = 13100")), 0);
  EXPECT_EQ(walletT1(), 1);
  // Linking the passage and then deleting it must cancel out: the 3.20 does not stay in the
  // consumption of the wallet, as the question promised.
  EXPECT_EQ(consomme(), avant);
  EXPECT_EQ(compte(U("select count(*) from PASSAGE_DELETED where ID = 13100")), 1);
  EXPECT_EQ(f.Entree.ID, 0);
}

TEST_F(PassageManuelTest, AFailedDeletionLeavesThePassageUnlinked) {
  semer({"insert into PASSAGE (ID, JOUR, HEURE, INDIVIDU, BADGE, SERVICE, PRESTATION, MONTANT, TYPEBADGE,"
         " TYPE_PASSAGE, REFUS, FORCED, IDREPAS) values (13100, '2025-03-18', '1899-12-30 12:00:00', 900, 1900, 1, 1,"
         " 3.20, 0, 1, 0, 0, 2)"});
  // Stands in for a deletion that fails, and is set before form() so that the rules receive it.
  contexte.SupprimerPassage = [](int) { throw Error(U("suppression refusée")); };
  TPassageManuel& f = form();
  f.ChargerPassage(13100);
  ui.answers = {MsgButton::Oui, MsgButton::Oui};
  EXPECT_THROW(f.Supprimer(), Error);
  // The link to the wallet must be undone with the failed deletion. Otherwise the passage would
  // stay and start to weigh on a wallet it did not belong to.
  EXPECT_TRUE(col(13100, "PORTE_MONNAIE").isNull());
  EXPECT_FALSE(sql.InTransaction());
}

// ------------------------------------------------------------------ ticket

TEST_F(PassageManuelTest, TheTicketGoesToTheScanningProgramWithThePrinter) {
  contexte.IdImprimante = 3;
  semer({"insert into PASSAGE (ID, JOUR, HEURE, INDIVIDU, SERVICE, PRESTATION, MONTANT, TYPEBADGE, TYPE_PASSAGE,"
         " REFUS, FORCED) values (13100, '2025-03-18', '1899-12-30 12:00:00', 900, 1, 1, 3.20, 0, 1, 0, 0)"});
  TPassageManuel& f = form();
  f.ChargerPassage(13100);
  // No window is listening yet, so the ticket must be refused with an error rather than lost
  // silently.
  try {
    f.ImprimerTicket();
    FAIL() << "sent with no scanning program";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Scanning est inactif"));
  }
  TFenetreMessages scanning(TFenetreMessages::TitresAcquisition[0]);
  // The listener registers the same message name as the sender, and does so before it starts to
  // listen.
  scanning.Enregistrer(U("WM_PRINT_TICKET_PASSAGE"));
  QList<TFenetreMessages::Message> recus;
  scanning.OnMessage = [&](const TFenetreMessages::Message& m) { recus << m; };
  ASSERT_TRUE(scanning.Ecouter()) << scanning.Erreur().toStdString();
  f.ImprimerTicket();
  QElapsedTimer t;
  t.start();
  while (recus.isEmpty() && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  ASSERT_EQ(recus.size(), 1);
  EXPECT_EQ(recus[0].Nom, U("WM_PRINT_TICKET_PASSAGE"));
  // The first parameter is the id of the passage, the second the printer number 3 taken from the
  // context.
  EXPECT_EQ(recus[0].Param1, 13100);
  EXPECT_EQ(recus[0].Param2, 3);
  // Editing, or a refusal not forced: no ticket.
  f.Edition = true;
  EXPECT_THROW(f.ImprimerTicket(), Error);
  f.Edition = false;
  f.Entree.REFUS = 1;
  EXPECT_THROW(f.ImprimerTicket(), Error);
}

TEST_F(PassageManuelTest, WithoutTheRightTheFormDoesNotOpen) {
  // Set before form() because the right is checked while the rules object is built: the
  // constructor throws, and p is left without a form.
  contexte.DroitPassagesManuels = false;
  try {
    form();
    FAIL() << "opened";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Vous n'avez pas l'autorisation d'accéder aux passages manuels"));
  }
}

}  // namespace
