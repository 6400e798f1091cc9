// The rules of the individual's file on a copy of the school, without a screen.
#include "individuals/fiche/fiche_individu.h"
#include "app/session/login_consultation_test_support.h"
#include "finance/calcul_soldes.h"
#include "finance/monnaie_test_support.h"
#include "foundation/common/constants.h"
#include "foundation/data/named_lock.h"
#include "platform/base/errors.h"
#include "platform/testing/recording_user_interaction.h"
#include "terminals/badge.h"
#include <gtest/gtest.h>
#include <optional>

using namespace Ecole;

// Fixture shared by the cases below. The file object is made on the first call of fiche(), so a
// case can change tables, settings or the ini file before that call and have them read at
// creation. `record` shows what the edited fields hold, while scalar() and colonne() read what the
// database has stored; many cases compare the two.
class FicheTest : public MonnaieTest {
protected:
  // The base set-up runs first because the record is then bound to the connection inherited from
  // it.
  void SetUp() override {
    MonnaieTest::SetUp();
    record.SetConnection(&sql);
  }
  // Taken down in reverse order of use: the file keeps a reference to `record` and plain pointers
  // to the connection and the wallet module, so it goes before the record is closed and before the
  // base cleans up.
  void TearDown() override {
    tValidBadge::LibererGlobal();  // bound to this case's connection
    fiche_.reset();
    record.Close();
    MonnaieTest::TearDown();
  }
  // Writes one key of the [CartePuce] section straight into the ini file. Call it before the first
  // fiche(), so that the value is there when the file object is made.
  void carte(const char* key, const char* value) { IniFile(iniPath).writeString(U("CartePuce"), U(key), U(value)); }
  // Makes the file object once per case; later calls give the same one, so a setting changed on
  // it, such as BadgeTempoActif, stays until the case ends or fiche_ is reset.
  TFicheIndividu& fiche() {
    if (!fiche_) {
      // Must come first: the next line passes monnaie and ini as plain pointers, which the file
      // object keeps without owning them.
      creer();
      fiche_ = std::make_unique<TFicheIndividu>(record, &sql, monnaie.get(), ini.get());
    }
    return *fiche_;
  }
  // Opens the individual and puts him in edit (no lock).
  TFicheIndividu& edition(int id) {
    // Goes round Modifier on purpose: no LOCK row is taken and no wallet enters edit, which is
    // enough for cases that look at the record's fields alone.
    TFicheIndividu& f = fiche();
    EXPECT_TRUE(f.LireIndividu(id));
    record.Edit();
    return f;
  }
  // Changes the field of the record in memory, not the stored row, so the record must already be
  // in edit.
  void set(const char* champ, const QVariant& v) { record.FieldByName(U(champ)).SetValue(v); }
  // Reads the stored row with its own query, so a value still waiting in the record's edit does
  // not show here. The column name is put into the SQL text and must be a plain literal; the id is
  // bound.
  QVariant colonne(const char* col, int id) {
    return scalar(U("select %1 from INDIVIDU where ID = ?").arg(QString::fromLatin1(col)), {id});
  }
  // Counts the rows of the whole LOCK table, whoever holds them, so 0 means that nobody has a lock
  // left.
  int verrous() { return scalar(U("select count(*) from LOCK")).toInt(); }
  // The individual's wallets as the balances engine loads them.
  void chargerPorteMonnaies(int individu) {
    // The calculation loads the wallets into the datasets of `monnaie`, where Modifier and Valider
    // then work on them. Run it before Modifier when a case validates wallet settings.
    TCalculSoldes calcul;
    calcul.SetCDMMonnaie(monnaie.get());
    calcul.CalculSoldeIndividu(individu);
  }
  // The input error of CheckIndividu, or "" when it passed.
  std::pair<QString, QString> erreur(const TVerificationsFiche& v = {}) {
    // Gives the message first and the control name second. Only an input error is caught; an error
    // of another class goes through and fails the case.
    try {
      fiche().CheckIndividu(v);
    } catch (const TSaisieException& e) {
      return {e.message(), e.NomControle()};
    }
    // Two empty strings mean that the checks passed.
    return {};
  }

  RecordingUserInteraction ui;
  TZylClientDataSet record;
  // Declared after `record`, to which the file object holds a reference: members are destroyed in
  // reverse order, so the file object still goes first if TearDown did not reset it.
  std::unique_ptr<TFicheIndividu> fiche_;
};

// ---------------------------------------------------------------- suspended services

struct SuspensionCase {
  // Plain pointer to text owned elsewhere, which has to live as long as the test run;
  // suspensionCases() sees to it.
  const char* name;
  int regroupement;  // 2 division, 3 regime, 5 individual
  // A null start or end leaves that side of the period open and is stored as an empty column.
  const char* debut;
  const char* fin;
  // Whether the suspension applies on 15 March 2025.
  bool suspendu;
};

// Runs the same checks for a suspension set on a division, on a regime and on the individual
// himself.
class SuspenduTest : public FicheTest, public ::testing::WithParamInterface<SuspensionCase> {};

// DUBOIS Gabriel: division 4, regime 3; his own suspension of the fixture is
// moved away so that each case stands alone. "Today" is 15 March 2025.
TEST_P(SuspenduTest, OwnerAndDates) {
  const SuspensionCase& c = GetParam();
  // Every stored suspension goes, so the answer can come from row 260 alone.
  exec(U("delete from SUSPENSION"));
  // VALEUR holds an id whose meaning depends on REGROUPEMENT: a division for 2, a regime for 3, an
  // individual for 5. The value chosen here is the one that reaches DUBOIS Gabriel by that route.
  const int valeur = c.regroupement == 2 ? Division::SixiemeUn : c.regroupement == 3 ? Regime::Ticket
                                                                                        : Individu::DuboisGabriel;
  exec(U("insert into SUSPENSION (ID, REGROUPEMENT, VALEUR, SERVICE, DEBUT, FIN) values (260, ?, ?, 5, ?, ?)"),
       {c.regroupement, valeur, c.debut ? QVariant(U(c.debut)) : QVariant(), c.fin ? QVariant(U(c.fin)) : QVariant()});
  // The day is passed in rather than left to its default of today, so the result does not change
  // with the date of the run.
  const DateTime jour = DateTime::fromDate(2025, 3, 15);
  EXPECT_EQ(fiche().GetSuspendedServices(Individu::DuboisGabriel, jour),
            c.suspendu ? QStringList{U("5")} : QStringList{});
  // Another individual of neither owner is never suspended by it.
  EXPECT_TRUE(fiche().GetSuspendedServices(Individu::MartinLea, jour).isEmpty());
  // The rest makes a suspension inactive for him, which proves nothing when he was not suspended
  // to begin with.
  if (!c.suspendu) return;
  // One SUSPENSION_INACTIF row pairs the individual with suspension 260. The suspension itself
  // stays stored, and he alone is taken out of it.
  exec(U("insert into SUSPENSION_INACTIF (ID, INDIVIDU, SUSPENSION) values (260, ?, 260)"), {Individu::DuboisGabriel});
  EXPECT_TRUE(fiche().GetSuspendedServices(Individu::DuboisGabriel, jour).isEmpty()) << "made inactive for him";
}

// Crosses 3 owners with 7 periods into 21 cases, named by owner then period, such as
// "RegimeOpenEnd".
std::vector<SuspensionCase> suspensionCases() {
  std::vector<SuspensionCase> out;
  // Both ends of a period count as suspended days. For 15 March, a start on the 15th or an end on
  // the 15th still applies, while a start on the 16th or an end on the 14th does not.
  const struct {
    const char* name;
    const char* debut;
    const char* fin;
    bool suspendu;
  } dates[] = {{"NoDates", nullptr, nullptr, true},         {"OpenStart", nullptr, "2025-03-20", true},
               {"OpenStartPast", nullptr, "2025-03-14", false}, {"OpenEnd", "2025-03-15", nullptr, true},
               {"OpenEndFuture", "2025-03-16", nullptr, false}, {"Inside", "2025-03-01", "2025-03-15", true},
               {"Outside", "2025-03-16", "2025-03-20", false}};
  // Static, because the cases keep bare pointers into these strings and are used long after this
  // function has returned.
  static std::vector<std::string> names;
  for (int owner : {2, 3, 5})
    for (const auto& d : dates) {
      names.push_back(std::string(owner == 2 ? "Division" : owner == 3 ? "Regime" : "Individu") + d.name);
      out.push_back({nullptr, owner, d.debut, d.fin, d.suspendu});
    }
  // The pointers are taken once the list is complete. Taken inside the loop above, they could be
  // left dangling when the vector grows and moves its strings.
  for (std::size_t i = 0; i < out.size(); ++i) out[i].name = names[i].c_str();
  return out;
}

// GoogleTest uses this text as the case's name, so the names have to differ from one another and
// hold letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SuspenduTest, ::testing::ValuesIn(suspensionCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Covers services found by more than one route, a suspension made inactive for one person, and a
// suspension without a service.
TEST_F(FicheTest, SuspendedServicesOfTheSchoolAreDistinct) {
  // 20-24 January on himself (restaurant) and a second row for the same service.
  exec(U("insert into SUSPENSION (ID, REGROUPEMENT, VALEUR, SERVICE) values (261, 3, 3, 1)"));
  // On 22 January two rows reach him for service 1, his own and row 261 on his regime, which has
  // no dates. The service must come out once.
  EXPECT_EQ(fiche().GetSuspendedServices(Individu::DuboisGabriel, DateTime::fromDate(2025, 1, 22)),
            QStringList{U("1")});
  // BERNARD Emma's class trip is inactive for her.
  EXPECT_TRUE(fiche().GetSuspendedServices(Individu::BernardEmma, DateTime::fromDate(2025, 2, 4)).isEmpty());
  // Same day as the line above but another individual: the suspension is still in force for him,
  // so making it inactive for one person does not lift it for the others.
  EXPECT_EQ(fiche().GetSuspendedServices(Individu::DupontNathan, DateTime::fromDate(2025, 2, 4)), QStringList{U("1")});
  // The works at the self: a regime suspension whose service was left empty is one of every service.
  EXPECT_EQ(fiche().GetSuspendedServices(FinanceAcces::GrisMalo, DateTime::fromDate(2025, 3, 25)), QStringList{U("6")});
}

// ---------------------------------------------------------------- checks

struct CheckCase {
  const char* name;
  int individu;
  // Runs once the record is in edit, so it can change fields as well as stored rows.
  std::function<void(FicheTest&)> setup;
  const char* message;
  // The control name carried by the input error. It is empty for the temporary badge errors, which
  // name no control.
  const char* controle;
};

// The case lambdas are written outside the class and could not reach the fixture's protected
// helpers, so set and exec are made public here. This is why the lambdas cast their FicheTest to
// CheckTest.
class CheckTest : public FicheTest, public ::testing::WithParamInterface<CheckCase> {
public:
  using FicheTest::set;
  using FicheTest::exec;
};

TEST_P(CheckTest, EachCheckFailingAlone) {
  const CheckCase& c = GetParam();
  edition(c.individu);
  c.setup(*this);
  // Counted after the setup and before the check, so a row added or removed by the check itself
  // would show.
  const int lignes = scalar(U("select count(*) from INDIVIDU")).toInt();
  const auto [message, controle] = erreur();
  EXPECT_EQ(message, QString::fromUtf8(c.message));
  EXPECT_EQ(controle, QString::fromUtf8(c.controle));
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU")).toInt(), lignes);
  // Tells most for the empty name case: the record's NOM is blank by then, yet the stored one must
  // still be there.
  EXPECT_EQ(colonne("NOM", c.individu).toString().isEmpty(), false) << "nothing written";
}

// The cases start from GIRARD Lina's record and break one rule at a time, except the last, which
// breaks two. Numbers 1003 and 1004 are the badges of DUPONT Chloé and DUPONT Nathan, and 30001 is
// a temporary badge already given.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckTest,
    ::testing::Values(
        CheckCase{"NameEmpty", Individu::GirardLina, [](FicheTest& t) { static_cast<CheckTest&>(t).set("NOM", U("  ")); },
                  "Saisie du nom obligatoire", "Nom"},
        CheckCase{"BarcodeTaken", Individu::GirardLina,
                  [](FicheTest& t) { static_cast<CheckTest&>(t).set("BADGE", 1003); }, "Badge déjà existant", "BadgeE"},
        CheckCase{"TemporaryEqualsATemporary", Individu::GirardLina,
                  [](FicheTest& t) { static_cast<CheckTest&>(t).set("BADGE_TEMPO", 30001); },
                  "Badge temporaire déjà existant", ""},
        CheckCase{"TemporaryEqualsABadge", Individu::GirardLina,
                  [](FicheTest& t) { static_cast<CheckTest&>(t).set("BADGE_TEMPO", 1004); },
                  "Badge temporaire est identique à un badge existant", ""},
        CheckCase{"LoginTaken", Individu::GirardLina,
                  [](FicheTest& t) { static_cast<CheckTest&>(t).set("SESSION", U("lea.martin")); },
                  "Login déjà attribué à une autre fiche", "DBEditSession"},
        // Logins are unique whatever the case, as the generated ones are.
        CheckCase{"LoginTakenInAnotherCase", Individu::GirardLina,
                  [](FicheTest& t) { static_cast<CheckTest&>(t).set("SESSION", U("Lea.Martin")); },
                  "Login déjà attribué à une autre fiche", "DBEditSession"},
        // And whatever the spaces around it: the portal takes " LEA.MARTIN" for "lea.martin".
        CheckCase{"LoginTakenWithSpacesAround", Individu::GirardLina,
                  [](FicheTest& t) { static_cast<CheckTest&>(t).set("SESSION", U("  LEA.MARTIN ")); },
                  "Login déjà attribué à une autre fiche", "DBEditSession"},
        CheckCase{"LoginHeldWithSpacesAround", Individu::GirardLina,
                  [](FicheTest& t) {
                    // Here it is the stored login that has the space: ' jade.r' against a typed
                    // "Jade.R". The two match only if spaces and case are ignored on the stored
                    // side as well as on the typed one.
                    auto& c = static_cast<CheckTest&>(t);
                    c.exec(U("update INDIVIDU set \"SESSION\" = ' jade.r' where ID = ?"), {Individu::RobertJade});
                    c.set("SESSION", U("Jade.R"));
                  },
                  "Login déjà attribué à une autre fiche", "DBEditSession"},
        CheckCase{"FirstFailureWins", Individu::GirardLina,
                  [](FicheTest& t) {
                    // The login is set before the badge, yet the badge error is expected: what
                    // decides is the order of the checks in CheckIndividu, not the order of the
                    // changes.
                    auto& c = static_cast<CheckTest&>(t);
                    c.set("SESSION", U("lea.martin"));
                    c.set("BADGE", 1003);
                  },
                  "Badge déjà existant", "BadgeE"}),
    [](const auto& info) { return std::string(info.param.name); });

// Follows one record through the badge rules, each step building on the fields and settings left
// by the one before.
TEST_F(FicheTest, BadgeKindsAndTemporaryBadgeSettings) {
  edition(Individu::GirardLina);
  // A barcode equal to a smart card's number is accepted.
  set("BADGE", 2000123);
  // No answer is scripted yet: the record still counts as a barcode, so sharing this number with a
  // smart card raises no question.
  EXPECT_EQ(erreur().first, QString());
  // Two smart cards: asked; "oui" goes on, "non" refuses.
  set("MODELEBADGE", 1);
  // Same number as before, but the record is now of kind 1 like its holder, so the clash becomes a
  // question instead of a plain refusal.
  ui.answers = {MsgButton::Oui};
  EXPECT_EQ(erreur().first, QString());
  EXPECT_EQ(ui.lastText(), U("Ce numéro de badge \"carte à puce\" ou \"HandKey\" existe déjà, souhaitez vous continuer ?"));
  ui.answers = {MsgButton::Non};
  EXPECT_EQ(erreur().first, U("Badge déjà existant"));
  set("BADGE", QVariant());
  // A temporary badge equal to a badge: refused unless BADGE_TEMPO_AND_BADGE1 = 1.
  set("BADGE_TEMPO", 1004);
  EXPECT_EQ(erreur().first, U("Badge temporaire est identique à un badge existant"));
  // The setting is a public field read when the file object was made, so changing it here takes
  // effect without touching PARAM_APPLI.
  fiche().BadgeTempoEtBadge1 = true;
  EXPECT_EQ(erreur().first, QString());
  set("BADGE_TEMPO", 30001);
  // BadgeTempoEtBadge1 is still on from the step above: it allows a temporary badge to equal a
  // badge, not to equal another temporary badge.
  EXPECT_EQ(erreur().first, U("Badge temporaire déjà existant")) << "always against another temporary badge";
  // With the feature off, the number 30001 refused just above passes, because the temporary badge
  // is no longer checked.
  fiche().BadgeTempoActif = false;
  EXPECT_EQ(erreur().first, QString()) << "no temporary badges in use";
}

// An apostrophe would end the string early if the login were pasted into the SQL text. It must
// neither break the query nor escape the comparison.
TEST_F(FicheTest, LoginWithAnApostropheIsBound) {
  edition(Individu::GirardLina);
  set("SESSION", U("l'ami"));
  EXPECT_EQ(erreur().first, QString());
  // The doubled apostrophe is SQL's way of writing l'ami. Once another individual holds that very
  // login the check must refuse it, so the value is compared as typed.
  exec(U("update INDIVIDU set \"SESSION\" = 'l''ami' where ID = ?"), {Individu::MartinHugo});
  EXPECT_EQ(erreur().first, U("Login déjà attribué à une autre fiche"));
}

struct NomCase {
  const char* name;
  const char* prenom;  // the record's first name, for the family GARCIA (Inès, Noah)
  // How many individuals of the family should be reported as having the same name.
  int questions;
};

class NomsTest : public FicheTest, public ::testing::WithParamInterface<NomCase> {};

// The name check does not refuse a namesake, it asks. The cases set how close two first names must
// be for the question to appear.
TEST_P(NomsTest, SameNameAsks) {
  edition(Individu::GirardLina);
  set("NOM", U("GARCIA"));
  set("PRENOM", QString::fromUtf8(GetParam().prenom));
  // One "oui" is scripted for each expected question, so the check can run to its end.
  for (int i = 0; i < GetParam().questions; ++i) ui.answers.push_back(MsgButton::Oui);
  EXPECT_EQ(erreur().first, QString());
  QStringList questions;
  for (const auto& s : ui.shown) questions << s.text;
  EXPECT_EQ(questions.size(), GetParam().questions);
  // The list is empty in the cases without a question, so its first entry is read only when there
  // is one.
  if (GetParam().questions == 1)
    EXPECT_TRUE(questions[0].startsWith(U("Un individu a déjà les mêmes nom et prénom : \rGARCIA ")));
}

// "ines" matches Inès, so accents and case do not count. "Inès-Marie" and "Noah Jean" match on
// their first word, ended by a hyphen or a space. "Inesse" merely begins with the same letters and
// is another name.
INSTANTIATE_TEST_SUITE_P(Cases, NomsTest,
                         ::testing::Values(NomCase{"Accents", "ines", 1}, NomCase{"Hyphen", "Inès-Marie", 1},
                                           NomCase{"FirstWord", "Noah Jean", 1}, NomCase{"InnerWord", "Inesse", 0},
                                           NomCase{"Other", "Paul", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FicheTest, TwoSameNamesTwoQuestionsAndNonRefuses) {
  // Gives the family GARCIA a second Inès, so that two stored individuals match the name typed
  // below.
  exec(U("update INDIVIDU set PRENOM = 'Inès' where ID = ?"), {Individu::GarciaNoah});
  edition(Individu::GirardLina);
  set("NOM", U("GARCIA"));
  set("PRENOM", U("INES"));
  // Each namesake brings its own question, hence two answers.
  ui.answers = {MsgButton::Oui, MsgButton::Oui};
  EXPECT_EQ(erreur().first, QString());
  EXPECT_EQ(ui.shown.size(), 2);
  // A single "non" is scripted: refusing turns the question into an input error on the name.
  ui.answers = {MsgButton::Non};
  const auto [message, controle] = erreur();
  EXPECT_EQ(message, U("Nom et prénom déjà existant, veuillez annuler ou modifier le nom/prénom "));
  EXPECT_EQ(controle, U("Nom"));
}

// Checks supplied by the form run inside CheckIndividu, and a wallet with direct debit on must
// have a debit kind chosen.
TEST_F(FicheTest, FramesAndDebitKinds) {
  edition(Individu::GirardLina);
  QStringList pages;
  TVerificationsFiche v;
  v.MontrerPage = [&](const QString& p) { pages << p; };
  // Stands for a frame that refuses its input: the exception must come out of CheckIndividu with
  // its own message.
  v.VerifierResponsables = [] { throw TSaisieException(U("Responsable")); };
  EXPECT_EQ(erreur(v).first, U("Responsable"));
  // An empty function means that the form brings nothing to check, and the checks go on to the
  // next one.
  v.VerifierResponsables = nullptr;
  v.VerifierBourses = [] {
    throw TSaisieException(U("En mode limité ou imposé le montant de déduction des bourses doit être renseigné"));
  };
  EXPECT_EQ(erreur(v).first, U("En mode limité ou imposé le montant de déduction des bourses doit être renseigné"));
  v.VerifierBourses = nullptr;
  // Both wallets are now wrong, with debit on and the kind still at its default of -1. The ticket
  // wallet is reported first.
  v.Ticket.Prelevement = true;
  v.Forfait.Prelevement = true;
  EXPECT_EQ(erreur(v).second, U("DBRadioGroupPrelevTicket"));
  // The list also shows that the two failures above opened no page; pages are shown for the debit
  // checks.
  EXPECT_EQ(pages, (QStringList{U("Situation"), U("PageTicket")}));
  // Kind 0 is a valid choice, unlike -1. With the ticket wallet settled, the same call now reaches
  // the forfait wallet.
  v.Ticket.TypePrelevement = 0;
  const auto [message, controle] = erreur(v);
  EXPECT_EQ(message, U("Pour le porte monnaie forfait, veuillez choisir entre \"Prélèvement montant fixe\" et "
                       "\"Prélèvement solde\""));
  EXPECT_EQ(controle, U("DBRadioGroupPrelevForfait"));
  v.Forfait.TypePrelevement = 1;
  EXPECT_EQ(erreur(v).first, QString());
}

// ---------------------------------------------------------------- Ajouter

struct AjoutCase {
  const char* name;
  TFiltreEnAttente filtre;
  // The status expected in the record, which may differ from the filter's: a filter without one
  // still gives 1 or 2.
  int statut;
  // Left as a null value when no division is expected, since it is compared with the field's raw
  // value.
  QVariant division;
};

class AjoutTest : public FicheTest, public ::testing::WithParamInterface<AjoutCase> {};

// After Ajouter the stored row and the record differ on purpose: the row has its id as name, while
// the record is in edit with an empty name for the user to fill in.
TEST_P(AjoutTest, StoredAtOnceThenEdited) {
  TFicheIndividu& f = fiche();
  // Must be set before Ajouter, which takes the defaults of the new record from it.
  f.PendingFilter = GetParam().filtre;
  f.Ajouter();
  const int id = f.JustCreatedId;
  ASSERT_GT(id, DernierPassage);
  EXPECT_EQ(colonne("NOM", id).toString(), QString::number(id)) << "stored with its id as name";
  EXPECT_EQ(record.State(), DataSetState::Edit);
  EXPECT_EQ(record.FieldByName(U("NOM")).AsString(), QString());
  EXPECT_EQ(record.FieldByName(U("STATUT")).AsInteger(), GetParam().statut);
  // Compared as a raw value and not as an integer, so an empty division is not mistaken for 0.
  EXPECT_EQ(record.FieldByName(U("DIVISION")).Value(), GetParam().division);
  EXPECT_EQ(record.FieldByName(U("MODELEBADGE")).AsInteger(), 0);
  EXPECT_GT(record.FieldByName(U("BADGE")).AsInteger(), 1250) << "the next barcode number";
  if (GetParam().filtre.Regime) {
    EXPECT_EQ(record.FieldByName(U("REGIME")).AsInteger(), GetParam().filtre.Regime);
  }
}

// Without a status in the filter, a division gives 1 and no division gives 2. A status in the
// filter wins over both: 2 is kept with division TermC, and 1 is kept without any division.
INSTANTIATE_TEST_SUITE_P(
    Cases, AjoutTest,
    ::testing::Values(AjoutCase{"NoFilter", {}, 2, QVariant()},
                      AjoutCase{"Division", {Division::PremiereB, 0, 0, 0}, 1, Division::PremiereB},
                      AjoutCase{"DivisionRegimeStatus", {Division::TermC, Regime::Ticket, 2, Etablissement::Lycee}, 2,
                                Division::TermC},
                      AjoutCase{"StatusWithoutDivision", {0, Regime::Externe, 1, 0}, 1, QVariant()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FicheTest, SmartCardPriorityAndTheOnlyEstablishment) {
  // Both keys are written before fiche() makes the file object further down.
  carte("BadgeCartePuce", "1");
  carte("BadgeCartePucePrioritaire", "1");
  // Leaves a single establishment, the condition under which Ajouter fills it in by itself.
  exec(U("delete from ETABLISSEMENT where ID = ?"), {Etablissement::College});
  TFicheIndividu& f = fiche();
  f.Ajouter();
  // With smart cards given priority the new record is of kind 1 and gets no number, whereas a
  // barcode record receives the next one.
  EXPECT_EQ(record.FieldByName(U("MODELEBADGE")).AsInteger(), 1);
  EXPECT_TRUE(record.FieldByName(U("BADGE")).IsNull());
  EXPECT_EQ(record.FieldByName(U("ETABLISSEMENT")).AsInteger(), Etablissement::Lycee);
}

// The server refusing the new row: "Impossible de créer l'individu", nothing
// stored, the record back to the individual shown and the file not inserting.
TEST_F(FicheTest, ARefusedCreationStopsTheAddition) {
  // The exception has to exist before the trigger that names it can be created.
  exec(U("create exception E_INDIVIDU_REFUSE 'refusé'"));
  // Refuses any insert into INDIVIDU at the server, so the failure comes while the row is being
  // stored and not from a check made beforehand.
  exec(U("create trigger T_INDIVIDU_REFUSE for INDIVIDU before insert as begin exception E_INDIVIDU_REFUSE; end"));
  TFicheIndividu& f = fiche();
  ASSERT_TRUE(f.LireIndividu(Individu::GirardLina));
  const int avant = scalar(U("select count(*) from INDIVIDU")).toInt();
  try {
    f.Ajouter();
    ADD_FAILURE() << "the addition went on";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Impossible de créer l'individu"));
  }
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU")).toInt(), avant);
  // An id left here would make the file believe that a new row is waiting to be validated or
  // deleted.
  EXPECT_EQ(f.JustCreatedId, 0);
  EXPECT_FALSE(record.IsEditing());
  // No change may stay pending in the record, or a later save could send the refused row again.
  EXPECT_EQ(record.ChangeCount(), 0);
}

// The row exists from the moment of Ajouter, so cancelling has to delete it, and validating has to
// complete it rather than insert a second one.
TEST_F(FicheTest, AnnulerDeletesTheNewRowValiderKeepsIt) {
  TFicheIndividu& f = fiche();
  const int avant = scalar(U("select count(*) from INDIVIDU")).toInt();
  f.Ajouter();
  int id = f.JustCreatedId;
  f.Annuler(true);
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU")).toInt(), avant);
  // Cleared by Annuler here and by Valider below: once the addition is over, a later cancel must
  // not delete a row.
  EXPECT_EQ(f.JustCreatedId, 0);

  f.Ajouter();
  id = f.JustCreatedId;
  set("NOM", U("NOUVEAU"));
  TValidationFiche v;
  // Keeps the wallets out of the validation; none were loaded for this new individual.
  v.AccesSeul = true;
  ASSERT_TRUE(f.Valider(v));
  EXPECT_EQ(colonne("NOM", id).toString(), U("NOUVEAU"));
  EXPECT_EQ(f.JustCreatedId, 0);
  EXPECT_EQ(verrous(), 0);
}

// A profile that may only add individuals: its add stores the new row,
// completes it and, cancelled, deletes it (all of it the add); changing a
// stored individual through the file, no window's check on the way, is
// refused by the data layer and leaves him as he was.
TEST_F(FicheTest, AProfileThatMayOnlyAddIndividualsAddsButChangesNone) {
  Ecole::Droits::AjouterConsultation(*db);
  // The restricted profile is in force from here to the end of the case, so the additions and the
  // change below all run under it.
  LoginConsultation login(*db, {{"FICHE_INDIV", 11}});
  TFicheIndividu& f = fiche();
  const int avant = scalar(U("select count(*) from INDIVIDU")).toInt();
  f.Ajouter();
  // The deletion made by the cancel is accepted too, although the profile may not change
  // individuals in general.
  f.Annuler(true);
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU")).toInt(), avant);

  f.Ajouter();
  const int id = f.JustCreatedId;
  set("NOM", U("NOUVEAU"));
  TValidationFiche v;
  v.AccesSeul = true;
  // Validating an addition updates a row already stored. It passes because that row is the one
  // this addition created.
  ASSERT_TRUE(f.Valider(v));
  EXPECT_EQ(colonne("NOM", id).toString(), U("NOUVEAU"));

  const QString nom = colonne("NOM", Individu::BernardEmma).toString();
  f.LireIndividu(Individu::BernardEmma);
  // Taking the lock and entering edit succeed; the refusal is expected later, when the row is
  // written.
  ASSERT_TRUE(f.Modifier(Individu::BernardEmma, false, nullptr));
  set("NOM", U("CHANGE"));
  try {
    f.Valider(v);
    ADD_FAILURE() << "changed";
  } catch (const Error& e) {
    EXPECT_TRUE(e.message().contains(U("Votre profil ne permet pas de modifier la table INDIVIDU"))) << e.message().toStdString();
  }
  EXPECT_EQ(colonne("NOM", Individu::BernardEmma).toString(), nom);
  // The refusal is not an input error, so the edit is given up and its lock released instead of
  // being kept for a correction.
  EXPECT_EQ(verrous(), 0);
}

// ---------------------------------------------------------------- lock

TEST_F(FicheTest, LockRefusedByAnotherWorkstation) {
  // A second attachment to the same database plays the other workstation.
  auto autreBase = attachAgain();
  SqlConnection autre;
  autre.UseAttachment(autreBase.get());
  struct Case {
    const char* table;
    // The file locks the individual and also his SUSPENSION_INACTIF rows. Each entry holds just
    // one of the two elsewhere, and that must be enough to refuse the edit.
    QString valeur;
  } cases[] = {{"INDIVIDU", QString::number(Individu::BernardEmma)}, {"SUSPENSION_INACTIF", U("1")}};
  for (const Case& c : cases) {
    TLock tenu(U("FicheIndividu"), &autre);
    tenu.AddLockRow(U(c.table), c.valeur);
    ASSERT_TRUE(tenu.Acquire());
    ui.shown.clear();
    TFicheIndividu& f = fiche();
    f.LireIndividu(Individu::BernardEmma);
    // Stays false when the lock is refused: the frames must not start editing data that someone
    // else holds.
    bool entre = false;
    EXPECT_FALSE(f.Modifier(Individu::BernardEmma, true, [&] { entre = true; })) << c.table;
    EXPECT_FALSE(entre);
    EXPECT_EQ(ui.lastText(), U("Données verrouillées"));
    EXPECT_EQ(record.State(), DataSetState::Browse);
    // Released before the next round, so that the second refusal comes from the second row alone.
    tenu.Release();
  }
  autre.Close();
}

// Goes through the ways out of an edit one after another. Since each Modifier needs the lock
// again, a lock left by one of them would also disturb the next.
TEST_F(FicheTest, NoLockLeftAfterValiderAnnulerOrAFailure) {
  TFicheIndividu& f = fiche();
  f.LireIndividu(Individu::BernardEmma);
  ASSERT_TRUE(f.Modifier(Individu::BernardEmma, true, nullptr));
  EXPECT_EQ(verrous(), 2) << "the individual and his inactive suspension";
  f.Annuler(false);
  EXPECT_EQ(verrous(), 0);

  ASSERT_TRUE(f.Modifier(Individu::BernardEmma, true, nullptr));
  ASSERT_TRUE(f.Valider({}));
  EXPECT_EQ(verrous(), 0);

  // The callback runs after the lock is taken, so its failure has to undo the lock as well as the
  // edit.
  EXPECT_THROW(f.Modifier(Individu::BernardEmma, true, [] { throw Error(U("frame")); }), Error);
  EXPECT_EQ(verrous(), 0) << "released when entering edit fails";
  EXPECT_EQ(record.State(), DataSetState::Browse);

  ASSERT_TRUE(f.Modifier(Individu::BernardEmma, true, nullptr));
  TValidationFiche v;
  // This step comes after the checks and after the row was written, so its error ends the edit,
  // unlike the input error tried next.
  v.ApresIndividu = {{U("Calendrier"), [] { throw Error(U("calendrier")); }}};
  EXPECT_THROW(f.Valider(v), Error);
  EXPECT_EQ(verrous(), 0) << "released by a failure after the checks";

  ASSERT_TRUE(f.Modifier(Individu::BernardEmma, true, nullptr));
  set("NOM", QString());
  EXPECT_THROW(f.Valider({}), TSaisieException);
  EXPECT_EQ(verrous(), 2) << "an input error keeps the edit and its lock";
  // The input error left the file in edit, so the case ends it itself to give the lock back.
  f.Annuler(false);
}

// ---------------------------------------------------------------- validation

TEST_F(FicheTest, ValidationWritesTheRowTheStepsAndTheWalletSettings) {
  TFicheIndividu& f = fiche();
  f.LireIndividu(Individu::MartinLea);
  // Loads the wallets first, so that Modifier finds them and can put them in edit.
  chargerPorteMonnaies(Individu::MartinLea);
  ASSERT_TRUE(f.Modifier(Individu::MartinLea, true, nullptr));
  set("PRENOM", U("Léa-Rose"));
  TValidationFiche v;
  // A step may come without an action: it does nothing but is still noted in EtapesJouees, which
  // is enough to check the order.
  v.AvantIndividu = {{U("Suspensions"), nullptr},
                     {U("Responsables"),
                      [&] {
                        TZylClientDataSet q;
                        // The step writes through the same connection as the file, so its update
                        // belongs to the validation's transaction and is committed with it.
                        q.SetConnection(&sql);
                        q.ExecSQL(U("update RESPONSABLE set TELEPHONE = '0100000000' where ID = 1"));
                      }}};
  // In order: regime respected, prepaid, debit on, kind 1 ("Solde"), no overdraft. Wallet 2, read
  // further down, is this individual's forfait wallet.
  v.Verifications.Forfait = {true, true, true, 1, Money()};
  v.Verifications.Ticket = {false, false, false, -1, Money()};
  v.ApresIndividu = {{U("Calendrier"), nullptr}};
  v.ApresCommit = {{U("Photo"), nullptr}};
  ASSERT_TRUE(f.Valider(v));
  // "Individu" and "PorteMonnaie" are noted by the file itself, between the form's steps that come
  // before the row and those that come after it. "Photo" closes the list because it waits for the
  // commit.
  EXPECT_EQ(f.EtapesJouees, (QStringList{U("Suspensions"), U("Responsables"), U("Individu"), U("PorteMonnaie"),
                                         U("Calendrier"), U("Photo")}));
  EXPECT_EQ(colonne("PRENOM", Individu::MartinLea).toString(), U("Léa-Rose"));
  EXPECT_EQ(scalar(U("select TELEPHONE from RESPONSABLE where ID = 1")).toString(), U("0100000000"));
  EXPECT_EQ(scalar(U("select PRELEVEMENT from PORTE_MONNAIE where ID = 2")).toInt(), 1);
  EXPECT_EQ(scalar(U("select PRELEV_MT_FIXE from PORTE_MONNAIE where ID = 2")).toInt(), 1);
  // The ticket wallet of the quarter did not exist: made by the edit, its settings written.
  EXPECT_EQ(scalar(U("select PRELEV_MT_FIXE from PORTE_MONNAIE where INDIVIDU = 1 and SERVICE = 1 and "
                     "SOUS_SERVICE = 2 and TRIMESTRE = 2")).toInt(), -1);
  EXPECT_EQ(record.State(), DataSetState::Browse);
}

// Saved as it was shown, the file writes no wallet: the ticket wallet of the
// quarter it showed empty is not made, the forfait's settings (a flag stored
// empty among them) stay as stored.
TEST_F(FicheTest, AnUntouchedValidationWritesNoWallet) {
  // An empty flag is shown as unchecked, just like a stored 0. Comparing naively would see a
  // difference and write 0 over the empty value.
  exec(U("update PORTE_MONNAIE set PREPAIEMENT = null where ID = 2"));
  TFicheIndividu& f = fiche();
  f.LireIndividu(Individu::MartinLea);
  {
    // The guard lives for this block only. While it does, loading the wallets does not create the
    // missing one, as the count further down confirms.
    const TCDMMonnaie::LectureSansCreation commeLaFiche(*monnaie);
    chargerPorteMonnaies(Individu::MartinLea);
  }
  // Sums up the individual's wallets in one text, with '-' for an empty column so that empty and 0
  // stay apart. Wallet 2 with flags 1, empty, 0, kind 0 and no overdraft reads "2:1-00/-".
  const auto portesMonnaie = [&] {
    return scalar(U("select list(t, ' ') from (select ID || ':' || coalesce(RESPECT_REGIME, '-') || coalesce(PREPAIEMENT,"
                    " '-') || coalesce(PRELEVEMENT, '-') || coalesce(PRELEV_MT_FIXE, '-') || '/' || coalesce(DECOUVERT,"
                    " '-') as t from PORTE_MONNAIE where INDIVIDU = ? order by ID)"),
                  {Individu::MartinLea})
        .toString();
  };
  const QString avant = portesMonnaie();
  // Makes sure that the ticket wallet of quarter 2 is really missing; otherwise the comparison
  // below would prove nothing about its creation.
  ASSERT_EQ(scalar(U("select count(*) from PORTE_MONNAIE where INDIVIDU = ? and SERVICE = 1 and SOUS_SERVICE = 2 and "
                     "TRIMESTRE = 2"),
                   {Individu::MartinLea})
                .toInt(),
            0);
  // Reads a wallet as the form shows it: an empty flag gives false and an empty debit kind gives
  // -1. Handing this back to Valider is a save without any change.
  const auto montre = [&](TZylClientDataSet& ds) {
    const auto coche = [&](const char* c) { return ds.FieldByName(QString::fromLatin1(c)).AsInteger() == 1; };
    const Field& k = ds.FieldByName(U("PRELEV_MT_FIXE"));
    // The values follow the order of the fields of TTypePaiement, so a field added or moved there
    // has to be followed here.
    return TTypePaiement{coche("RESPECT_REGIME"), coche("PREPAIEMENT"), coche("PRELEVEMENT"),
                         k.IsNull() ? -1 : k.AsInteger(), ds.FieldByName(U("DECOUVERT")).AsMoney()};
  };
  // Run both ways because the overdraft joins the settings that are saved only when it is managed.
  for (bool decouvert : {false, true}) {
    SCOPED_TRACE(decouvert ? "overdraft managed" : "no overdraft");
    f.GestionDecouvert = decouvert;
    ASSERT_TRUE(f.Modifier(Individu::MartinLea, true, nullptr));
    TValidationFiche v;
    v.Verifications.Forfait = montre(monnaie->PorteMonnaieForfaitCDS);
    v.Verifications.Ticket = montre(monnaie->PorteMonnaieTicketCDS);
    ASSERT_TRUE(f.Valider(v));
    EXPECT_EQ(portesMonnaie(), avant);
  }
  // A setting given to the missing wallet makes it.
  ASSERT_TRUE(f.Modifier(Individu::MartinLea, true, nullptr));
  TValidationFiche v;
  v.Verifications.Forfait = montre(monnaie->PorteMonnaieForfaitCDS);
  v.Verifications.Ticket = montre(monnaie->PorteMonnaieTicketCDS);
  // One real difference on the ticket wallet: debit on with kind 2. It is enough for the wallet
  // held in memory to be stored.
  v.Verifications.Ticket.Prelevement = true;
  v.Verifications.Ticket.TypePrelevement = 2;
  ASSERT_TRUE(f.Valider(v));
  EXPECT_EQ(scalar(U("select PRELEV_MT_FIXE from PORTE_MONNAIE where INDIVIDU = ? and SERVICE = 1 and "
                     "SOUS_SERVICE = 2 and TRIMESTRE = 2"),
                   {Individu::MartinLea})
                .toInt(),
            2);
  // The comparison is made wallet by wallet: storing the ticket wallet does not rewrite the
  // forfait one, whose empty flag stays empty.
  EXPECT_TRUE(scalar(U("select PREPAIEMENT from PORTE_MONNAIE where ID = 2")).isNull()) << "the forfait as stored";
}

// The failing step is the last before the commit, so the guardians, the individual and the wallets
// have already been written when it throws.
TEST_F(FicheTest, ALateStepFailingRollsEverythingBack) {
  TFicheIndividu& f = fiche();
  f.LireIndividu(Individu::MartinLea);
  chargerPorteMonnaies(Individu::MartinLea);
  // Counts the wallets before the edit, which makes the missing ticket wallet; the same number is
  // expected after the failure.
  const int pm = scalar(U("select count(*) from PORTE_MONNAIE")).toInt();
  ASSERT_TRUE(f.Modifier(Individu::MartinLea, true, nullptr));
  set("PRENOM", U("Changé"));
  TValidationFiche v;
  v.AvantIndividu = {{U("Responsables"), [&] {
                        TZylClientDataSet q;
                        q.SetConnection(&sql);
                        q.ExecSQL(U("update RESPONSABLE set TELEPHONE = '0100000000' where ID = 1"));
                      }}};
  v.Verifications.Forfait = {false, false, true, 0, Money()};
  v.ApresIndividu = {{U("Bourses"), nullptr}, {U("Calendrier"), [] { throw Error(U("Calendrier indisponible")); }}};
  // Would turn true if a step meant for after the commit ran in spite of the rollback.
  bool photo = false;
  v.ApresCommit = {{U("Photo"), [&] { photo = true; }}};
  try {
    f.Valider(v);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    // The step's own message reaches the caller, not a general one about the validation.
    EXPECT_EQ(e.message(), U("Calendrier indisponible"));
  }
  EXPECT_FALSE(photo) << "the photo waits for the commit";
  EXPECT_EQ(colonne("PRENOM", Individu::MartinLea).toString(), U("Léa"));
  EXPECT_EQ(scalar(U("select TELEPHONE from RESPONSABLE where ID = 1")).toString(), U("0143000001"));
  EXPECT_EQ(scalar(U("select PRELEVEMENT from PORTE_MONNAIE where ID = 2")).toInt(), 0);
  EXPECT_EQ(scalar(U("select count(*) from PORTE_MONNAIE")).toInt(), pm) << "the new ticket wallet is gone too";
  EXPECT_EQ(record.State(), DataSetState::Browse);
  EXPECT_EQ(record.FieldByName(U("PRENOM")).AsString(), U("Léa")) << "the stored values are shown";
  EXPECT_EQ(verrous(), 0);
}

// ---------------------------------------------------------------- wallet settings

TEST_F(FicheTest, SaveTypePaiementValues) {
  struct Case {
    bool decouvert;
    TTypePaiement forfait, ticket;
    // The PRELEV_MT_FIXE expected for the forfait and the ticket. Reading with toInt() turns an
    // empty column into 0, so a 0 here does not tell a stored 0 from an empty value.
    int fK, tK;
    const char* decouvertEcrit;
  } cases[] = {
      {false, {true, true, false, -1, Money()}, {true, false, false, -1, Money()}, 0, -1, "0"},
      {false, {false, false, true, 1, Money()}, {false, true, true, 2, Money()}, 1, 2, "0"},
      {true, {true, true, true, 0, Money::fromString(u"12.5")}, {true, true, true, 1, Money::fromRaw(0)}, 0, 1, "12.5"},
  };
  // The cases work on the same two wallets in turn, each starting from what the last one stored.
  // The one with overdraft must stay last: before it, the ticket wallet is expected to keep its
  // overdraft of 3.
  for (const Case& c : cases) {
    TFicheIndividu& f = fiche();
    f.GestionDecouvert = c.decouvert;
    f.SaveTypePaiement(Soldes::ForfaitLambert, c.forfait, Soldes::TicketLambert, c.ticket);
    const auto col = [&](const char* nom, int id) {
      return scalar(U("select %1 from PORTE_MONNAIE where ID = ?").arg(QString::fromLatin1(nom)), {id});
    };
    EXPECT_EQ(col("RESPECT_REGIME", Soldes::ForfaitLambert).toInt(), c.forfait.RespectRegime ? 1 : 0);
    EXPECT_EQ(col("PREPAIEMENT", Soldes::ForfaitLambert).toInt(), c.forfait.Prepaiement ? 1 : 0);
    EXPECT_EQ(col("PRELEVEMENT", Soldes::TicketLambert).toInt(), c.ticket.Prelevement ? 1 : 0);
    EXPECT_EQ(col("PRELEV_MT_FIXE", Soldes::ForfaitLambert).toInt(), c.fK);
    EXPECT_EQ(col("PRELEV_MT_FIXE", Soldes::TicketLambert).toInt(), c.tK);
    if (c.decouvert) {
      EXPECT_EQ(col("DECOUVERT", Soldes::ForfaitLambert).value<Money>(), Money::fromString(u"12.5"));
      EXPECT_EQ(col("DECOUVERT", Soldes::TicketLambert).value<Money>(), Money());
    } else {
      // With overdrafts not managed, the empty amount passed in must not replace the 3 already
      // stored.
      EXPECT_EQ(col("DECOUVERT", Soldes::TicketLambert).value<Money>(), Money::fromString(u"3")) << "not written";
    }
  }
}

// ---------------------------------------------------------------- badges

TEST_F(FicheTest, AssignBadgeBrowsingWritesBothRowsAfterOui) {
  TFicheIndividu& f = fiche();
  f.LireIndividu(Individu::GirardLina);
  ui.answers = {MsgButton::Non};
  EXPECT_FALSE(f.AssignBadge(1003));
  EXPECT_EQ(ui.lastText(), U("Un autre individu (DUPONT Chloé )  a déjà le badge 1003, Souhaitez-vous lui enlever ?"));
  EXPECT_EQ(colonne("BADGE", Individu::DupontChloe).toInt(), 1003);
  EXPECT_TRUE(colonne("BADGE", Individu::GirardLina).isNull());

  ui.answers = {MsgButton::Oui};
  EXPECT_TRUE(f.AssignBadge(1003));
  EXPECT_TRUE(colonne("BADGE", Individu::DupontChloe).isNull());
  EXPECT_EQ(colonne("BADGE", Individu::GirardLina).toInt(), 1003);
  // The record on screen has to follow the stored row, although it was not in edit.
  EXPECT_EQ(record.FieldByName(U("BADGE")).AsInteger(), 1003);

  ui.shown.clear();
  // False here means nothing to do rather than refused, and no question is asked.
  EXPECT_FALSE(f.AssignBadge(1003)) << "his own badge";
  EXPECT_TRUE(f.AssignBadge(424242)) << "nobody's: no question";
  EXPECT_TRUE(ui.shown.isEmpty());
  EXPECT_EQ(colonne("BADGE", Individu::GirardLina).toInt(), 424242);
}

// During an edit the badge goes into the field, and its holder is just remembered (BadgeARetirer)
// until the outcome is known.
TEST_F(FicheTest, AssignBadgeEditingClearsTheOtherOnlyWhenValidated) {
  TFicheIndividu& f = fiche();
  f.LireIndividu(Individu::GirardLina);
  ASSERT_TRUE(f.Modifier(Individu::GirardLina, false, nullptr));
  ui.answers = {MsgButton::Oui};
  ASSERT_TRUE(f.AssignBadge(1004));
  EXPECT_EQ(record.FieldByName(U("BADGE")).AsInteger(), 1004);
  EXPECT_EQ(colonne("BADGE", Individu::DupontNathan).toInt(), 1004) << "nothing written while editing";
  f.Annuler(false);
  EXPECT_EQ(colonne("BADGE", Individu::DupontNathan).toInt(), 1004) << "Annuler leaves him his badge";
  EXPECT_TRUE(colonne("BADGE", Individu::GirardLina).isNull());

  // The same edit again, this time carried through to the validation.
  f.LireIndividu(Individu::GirardLina);
  ASSERT_TRUE(f.Modifier(Individu::GirardLina, false, nullptr));
  ui.answers = {MsgButton::Oui};
  ASSERT_TRUE(f.AssignBadge(1004));
  TValidationFiche v;
  v.AccesSeul = true;
  // The holder's badge has to be cleared before the uniqueness check, inside the same transaction.
  // In the other order the check would still find 1004 on him and refuse it.
  ASSERT_TRUE(f.Valider(v)) << "the check counts once his badge is gone";
  EXPECT_TRUE(colonne("BADGE", Individu::DupontNathan).isNull());
  EXPECT_EQ(colonne("BADGE", Individu::GirardLina).toInt(), 1004);
}

// Needs no database, as TSaisieBadge just gathers keys.
TEST(SaisieBadgeTest, DigitsFocusAtTheEighthBadgeAtTheTwelfth) {
  TSaisieBadge s;
  QString complet;
  const QString digits = QStringLiteral("000000010030");
  for (int i = 0; i < 12; ++i) {
    // A letter before every digit must be ignored: it neither counts nor empties the text, or the
    // steps below would come at the wrong digit.
    EXPECT_EQ(s.Touche(QLatin1Char('x')), TSaisieBadge::Action::Rien);
    const auto a = s.Touche(digits[i], &complet);
    // Counted from 0, so i = 7 is the eighth digit. Indexes 0 to 6 give Rien, 7 to 10 give Focus
    // and 11 gives Badge.
    const auto attendue = i < 7 ? TSaisieBadge::Action::Rien : i < 11 ? TSaisieBadge::Action::Focus
                                                                      : TSaisieBadge::Action::Badge;
    EXPECT_EQ(a, attendue) << i;
  }
  EXPECT_EQ(complet, digits);
  // Emptied on completion, so the next digit typed starts a new badge.
  EXPECT_TRUE(s.Texte.isEmpty());
}

TEST_F(FicheTest, TypedBadgeFoundUnknownQuestionAndParseError) {
  TFicheIndividu& f = fiche();
  TZylClientDataSet liste;
  liste.SetConnection(&sql);
  // The list in which BadgeTape looks for the holder; it needs ID and BADGE.
  liste.OpenSQL(U("select ID, BADGE from INDIVIDU order by NOM"));
  f.LireIndividu(Individu::GirardLina);
  // The typed text 000000010030 is read as badge 1003, and the id returned is that of its holder,
  // not of the individual shown.
  EXPECT_EQ(f.BadgeTape(U("000000010030"), &liste, true), Individu::DupontChloe);
  EXPECT_EQ(f.BadgeTape(U("000009999990"), &liste, true), 0) << "nobody has it";
  EXPECT_TRUE(ui.shown.isEmpty());
  // Setting off: asked, then given.
  ui.answers = {MsgButton::Oui, MsgButton::Oui};
  // Two answers are used up: one to give the badge to the shown individual, one to take it from
  // DUPONT Chloé. The return is 0 because nobody was searched for.
  EXPECT_EQ(f.BadgeTape(U("000000010030"), &liste, false), 0);
  EXPECT_EQ(ui.shown[0].text, U("Voulez vous affecter le numéro de badge 1003 à cet individu ?"));
  EXPECT_EQ(colonne("BADGE", Individu::GirardLina).toInt(), 1003);
  ui.shown.clear();
  // Twelve characters, but not a badge: -1 sets a refused text apart from 0, which covers an
  // unknown badge or one just given.
  EXPECT_EQ(f.BadgeTape(U("ABCDEFGHIJKL"), &liste, true), -1);
  ASSERT_EQ(ui.shown.size(), 1);
  EXPECT_EQ(ui.shown[0].timeoutMs, 1500);
}

// A badge typed while browsing, with the search setting off, is given only
// to a profile that may change badges: asked of nobody else, whatever other
// right lets the profile write the individual (here the receipts').
TEST_F(FicheTest, TypedBadgeIsGivenOnlyWithTheBadgesRight) {
  Ecole::Droits::AjouterConsultation(*db);
  // Same case with two values of the BADGES right: 1 must be refused and 101 accepted. The
  // ENCAISSEMENT right stays the same, so the difference comes from BADGES alone.
  for (const int badges : {1, 101}) {
    SCOPED_TRACE(badges);
    // Both badges are put back before each login, so the second round starts from the same rows
    // and these updates do not run under the restricted profile.
    exec(U("update INDIVIDU set BADGE = 1909 where ID = ?"), {Individu::GirardLina});
    exec(U("update INDIVIDU set BADGE = 1003 where ID = ?"), {Individu::DupontChloe});
    LoginConsultation login(*db, {{"ENCAISSEMENT", 1111}, {"BADGES", badges}});
    TFicheIndividu& f = fiche();
    TZylClientDataSet liste;
    liste.SetConnection(&sql);
    liste.OpenSQL(U("select ID, BADGE from INDIVIDU order by NOM"));
    f.LireIndividu(Individu::GirardLina);
    ui.shown.clear();
    ui.answers = {MsgButton::Oui, MsgButton::Oui};
    EXPECT_EQ(f.BadgeTape(U("000000010030"), &liste, false), 0);
    ASSERT_FALSE(ui.shown.isEmpty());
    if (badges == 1) {
      // A single message means that the refusal comes before the question, not after the user has
      // said yes.
      EXPECT_EQ(ui.shown.size(), 1);
      EXPECT_EQ(ui.shown[0].text, U("Votre profil ne permet pas de modifier"));
      EXPECT_EQ(colonne("BADGE", Individu::GirardLina).toInt(), 1909);
      EXPECT_EQ(colonne("BADGE", Individu::DupontChloe).toInt(), 1003);
    } else {
      EXPECT_EQ(ui.shown[0].text, U("Voulez vous affecter le numéro de badge 1003 à cet individu ?"));
      EXPECT_EQ(colonne("BADGE", Individu::GirardLina).toInt(), 1003);
      EXPECT_TRUE(colonne("BADGE", Individu::DupontChloe).isNull());
    }
    // The next round makes a new file object after its own login, rather than using one made under
    // the previous profile.
    fiche_.reset();
  }
}

// ---------------------------------------------------------------- card registration

// The number a card registration read for DUPOND Nathan (badge 1004),
// browsing: written at once; with the temporary-badge feature his old badge
// may become his temporary badge.
struct CarteCase {
  const char* name;
  qint64 numero;
  bool badgeTempo;                  // the feature
  int copier;                       // the answer to the copy question (0: not asked)
  const char* tempoExistant;        // another individual's temporary badge 1004
  // The badge stored afterwards; 1004, his starting badge, means that nothing was written.
  qint64 badgeAttendu;
  qint64 tempoAttendu;              // 0: none written
  const char* message;              // the last message shown ("" none)
};

class CarteTest : public FicheTest, public ::testing::WithParamInterface<CarteCase> {};

TEST_P(CarteTest, RegisteredNumber) {
  const CarteCase& c = GetParam();
  // Given while the installation let a temporary badge equal a badge.
  if (*c.tempoExistant) {
    // The permission is opened just long enough to store a temporary badge equal to DUPOND
    // Nathan's badge, then closed again so that the case runs under the strict rule.
    exec(U("update PARAM_APPLI set BADGE_TEMPO_AND_BADGE1 = 1"));
    exec(U("update INDIVIDU set BADGE_TEMPO = 1004 where ID = ?"), {Individu::GirardLina});
    exec(U("update PARAM_APPLI set BADGE_TEMPO_AND_BADGE1 = 0"));
  }
  TFicheIndividu& f = fiche();
  // Set on the object itself, so the case does not depend on what PARAM_APPLI held when it was
  // made.
  f.BadgeTempoActif = c.badgeTempo;
  f.BadgeTempoEtBadge1 = false;
  ASSERT_TRUE(f.LireIndividu(Individu::DupontNathan));
  if (c.copier) ui.answers = {c.copier};
  const bool ecrit = f.EnregistrerNumeroCarte(c.numero);
  // The return value tells whether the badge changed, so it is true exactly when the expected
  // badge is no longer 1004.
  EXPECT_EQ(ecrit, c.badgeAttendu != 1004);
  EXPECT_EQ(colonne("BADGE", Individu::DupontNathan).toLongLong(), c.badgeAttendu);
  const QVariant tempo = colonne("BADGE_TEMPO", Individu::DupontNathan);
  // An empty temporary badge is read as 0, the value the cases use for none written.
  EXPECT_EQ(tempo.isNull() ? 0 : tempo.toLongLong(), c.tempoAttendu);
  EXPECT_EQ(ui.shown.isEmpty() ? QString() : ui.lastText(), U(c.message));
}

// 0 and his own number change nothing and ask nothing, even with the feature on. 1003 belongs to
// someone else and is refused with a message. In "tempoTaken" the new badge is still written and
// just the copy is dropped; its "x" is a mark that switches on the extra setup, not a badge.
INSTANTIATE_TEST_SUITE_P(
    Cas, CarteTest,
    ::testing::Values(
        CarteCase{"none", 0, true, 0, "", 1004, 0, ""},
        CarteCase{"same", 1004, true, 0, "", 1004, 0, ""},
        CarteCase{"another", 1003, false, 0, "", 1004, 0, "Badge déjà existant"},
        CarteCase{"free", 777001, false, 0, "", 777001, 0, ""},
        CarteCase{"copied", 777001, true, MsgButton::Oui, "", 777001, 1004,
                  "Voulez vous copier le badge existant dans le champ \"badge temporaire\""},
        CarteCase{"notCopied", 777001, true, MsgButton::Non, "", 777001, 0,
                  "Voulez vous copier le badge existant dans le champ \"badge temporaire\""},
        CarteCase{"tempoTaken", 777001, true, MsgButton::Oui, "x", 777001, 0,
                  "Le badge tempo est déjà attribué. Il ne sera pas enregistré pour cet individu"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FicheTest, RegisteredNumberWhileEditingWaitsForTheValidation) {
  TFicheIndividu& f = edition(Individu::DupontNathan);
  // With the feature off no copy question comes up, so no answer has to be scripted.
  f.BadgeTempoActif = false;
  EXPECT_TRUE(f.EnregistrerNumeroCarte(777002));
  EXPECT_EQ(record.FieldByName(U("BADGE")).AsInteger(), 777002);
  EXPECT_EQ(colonne("BADGE", Individu::DupontNathan).toInt(), 1004) << "in the field only";
  // Drops the number from the field; nothing had been stored, so there is nothing else to undo.
  record.Cancel();
  // Takes a number that surely has a BADGE row. 777002 was just typed into a field and has none,
  // so it does not count as enrolled.
  EXPECT_TRUE(f.BadgeEnrole(scalar(U("select first 1 BADGE from BADGE")).toLongLong()));
  EXPECT_FALSE(f.BadgeEnrole(777002));
}
