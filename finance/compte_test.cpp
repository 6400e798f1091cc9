// The accounts' rules on a copy of the school: the checks before a save,
// the ID of a new account and the allotment written with it.
#include "finance/compte.h"
#include "foundation/data/server_module_fixture.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/user_interaction.h"
#include "platform/data/field.h"
#include "platform/testing/school_db.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>
#include <optional>

namespace {

// The recording fake, also keeping the preselected answer of each question.
class Reponses : public RecordingUserInteraction {
public:
  // Stores the default button before handing over to the recording fake, so preselections holds
  // one entry per question, in the order asked.
  int ask(const QString& text, const QString& caption, int buttons, int defaultButton) override {
    preselections << defaultButton;
    return RecordingUserInteraction::ask(text, caption, buttons, defaultButton);
  }
  QList<int> preselections;
};

class ComptesTest : public server_module_test::ServerModule {
protected:
  QString sourceDatabase() const override { return TestDb::schoolPath(); }
  // A fatal failure inside ServerModule::SetUp only leaves that function, so it is tested here
  // before connector() is used. prepare() must stay ahead of TServeurRDM: what it changes in the
  // copy is then in place when the module is created.
  void SetUp() override {
    ServerModule::SetUp();
    if (HasFatalFailure()) return;
    prepare();
    serveur = std::make_unique<TServeurRDM>(nullptr, connector());
    regles = std::make_unique<TComptes>();
  }
  // Releases in the reverse order of SetUp: the rules, then the server module, and only then the
  // base fixture that supplied the connection.
  void TearDown() override {
    regles.reset();
    serveur.reset();
    ServerModule::TearDown();
  }
  // Changes to the copy before the server module attaches.
  virtual void prepare() {}
  // One account row as stored: "SERVICE,SOUS_SERVICE,STATUT,FRAIS,TRIMESTRE_COMPTE,ETABLISSEMENT,REGIME" (- for Null).
  QString affectationEnBase(int id) {
    // A column name cannot be a bound parameter, so it is put into the text from this fixed list,
    // while the ID is bound. Null and 0 stay distinct: a quarter of 0 gives "0", a Null one gives
    // "-".
    QStringList out;
    for (const char* c : {"SERVICE", "SOUS_SERVICE", "STATUT", "FRAIS", "TRIMESTRE_COMPTE", "ETABLISSEMENT", "REGIME"}) {
      const QVariant v = scalar(QStringLiteral("select %1 from COMPTE where ID = ?").arg(QLatin1String(c)), {id});
      out << (v.isNull() ? QStringLiteral("-") : v.toString());
    }
    return out.join(QLatin1Char(','));
  }
  // The caller owns the dataset but its provider belongs to serveur. It has to be gone before
  // TearDown, which holds for a local of a test body.
  std::unique_ptr<TZylClientDataSet> comptes() {
    auto ds = std::make_unique<TZylClientDataSet>();
    ds->AttachProvider(serveur->Provider(QStringLiteral("CompteProvider")));
    ds->Open();
    return ds;
  }

  Reponses reponses;
  std::unique_ptr<TServeurRDM> serveur;
  std::unique_ptr<TComptes> regles;
};

// ---------------------------------------------------------------- checks

enum class Reponse { Aucune, Oui, Non };

// One call of Verifier with what it must return and show. Reponse::Aucune does more than leave the
// answer out: it also demands that no question is asked.
struct VerifCase {
  const char* name;
  const char* designation;
  const char* numero;
  std::optional<int> id;  // none: an account not saved yet
  bool service;
  Reponse reponse;
  ChampCompte attendu;
  const char* message;  // nullptr: none shown
};

class ComptesVerifierTest : public ComptesTest, public ::testing::WithParamInterface<VerifCase> {};

TEST_P(ComptesVerifierTest, RefusesOrLetsThrough) {
  const VerifCase& c = GetParam();
  // The answer is queued before the call, because Verifier asks its question while it runs.
  if (c.reponse != Reponse::Aucune) reponses.answers.push_back(c.reponse == Reponse::Oui ? MsgButton::Oui : MsgButton::Non);
  const QVariant id = c.id ? QVariant(*c.id) : QVariant();
  EXPECT_EQ(regles->Verifier(U(c.designation), U(c.numero), id, c.service), c.attendu);

  // The fake records questions and messages in one list. Only the messages are compared here; the
  // question has its own check below.
  QStringList messages;
  for (const auto& s : reponses.shown)
    if (s.kind == QLatin1String("message")) messages << s.text;
  // The whole list is compared, so a second message fails the case just as a missing one does.
  EXPECT_EQ(messages, c.message ? QStringList{U(c.message)} : QStringList());
  if (c.reponse == Reponse::Aucune) {
    EXPECT_TRUE(reponses.preselections.isEmpty()) << "no question";
  } else {
    // An ASSERT, since the next line reads element 0.
    ASSERT_EQ(reponses.preselections.size(), 1);
    EXPECT_EQ(reponses.preselections[0], MsgButton::Oui) << "oui preselected";
    // The question comes first in the list even when a refusal adds the message "Entrer un nouveau
    // numéro" after it.
    EXPECT_EQ(reponses.shown.first().text, U("Attention ce numéro de compte est déjà utilisé\rConfirmez vous sa création"));
  }
  // An answer left in the queue would mean the expected question was never asked.
  EXPECT_TRUE(reponses.answers.empty());
}

// Three accounts carry 7067, one of them with ID 1. Saving account 1 therefore still meets two
// others and is refused without a service, whereas with a service the user decides. The case names
// become test names, so they must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComptesVerifierTest,
    ::testing::Values(
        VerifCase{"NoDesignation", "", "9999", std::nullopt, false, Reponse::Aucune, ChampCompte::Designation,
                  "Absence de désignation"},
        VerifCase{"BlankDesignationBeforeNumber", "   ", "", std::nullopt, true, Reponse::Aucune,
                  ChampCompte::Designation, "Absence de désignation"},
        VerifCase{"NoNumber", "VENTES", " ", std::nullopt, false, Reponse::Aucune, ChampCompte::Numero,
                  "Absence de numéro de compte"},
        VerifCase{"FreeNumber", "VENTES", "9999", std::nullopt, false, Reponse::Aucune, ChampCompte::Aucun, nullptr},
        // A new account has no ID: every account counts, whatever the case of its number.
        VerifCase{"UsedInOtherCaseByANewAccount", "VENTES", "7061a", std::nullopt, false, Reponse::Aucune,
                  ChampCompte::Numero, "Ce numéro de compte est déjà utilisé"},
        VerifCase{"OwnNumberOnSave", "DIVERS", "7061a", 1200, false, Reponse::Aucune, ChampCompte::Aucun, nullptr},
        VerifCase{"SharedByOthersOnSave", "FORFAIT", "7067", 1, false, Reponse::Aucune, ChampCompte::Numero,
                  "Ce numéro de compte est déjà utilisé"},
        VerifCase{"SharedWithServiceConfirmed", "FORFAIT", "7067", std::nullopt, true, Reponse::Oui,
                  ChampCompte::Aucun, nullptr},
        VerifCase{"SharedWithServiceRefused", "FORFAIT", "7067", std::nullopt, true, Reponse::Non,
                  ChampCompte::Numero, "Entrer un nouveau numéro"},
        // A quote in the number is a character like another.
        VerifCase{"QuoteInNumber", "VENTES", "70'1", std::nullopt, false, Reponse::Aucune, ChampCompte::Aucun,
                  nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A Null ID excludes nobody, so 7067 gives 3; giving ID 1 takes that account out and leaves 2. For
// 7061A the only holder is the account itself, hence 0.
TEST_F(ComptesTest, CountsOtherAccountsOfTheNumber) {
  EXPECT_EQ(regles->NombreNumerosEgaux(U("7067"), QVariant()), 3);
  EXPECT_EQ(regles->NombreNumerosEgaux(U("7067"), 1), 2);
  EXPECT_EQ(regles->NombreNumerosEgaux(U("7061A"), Ecole::Comptes::Divers), 0);
  // The whole text is compared as one number. Were it pasted into the statement, the condition
  // would be true for every row and the count would not be 0.
  EXPECT_EQ(regles->NombreNumerosEgaux(U("7061a' or '1'='1"), QVariant()), 0);
}

// ---------------------------------------------------------------- identifiers

TEST_F(ComptesTest, NewIdsComeFromTheGeneratorPastTheHighestId) {
  // The generator stands at 904 behind the account 1200.
  const int premier = regles->NouvelId();
  // The result is 1201, not a value just after 904: the highest stored ID wins over a generator
  // that lags behind it.
  EXPECT_EQ(premier, Ecole::Comptes::Divers + 1);
  // Nothing was inserted between the two calls, so an ID is used up as soon as it is handed out,
  // and two unsaved accounts cannot share one.
  EXPECT_EQ(regles->NouvelId(), premier + 1);
  // This row bypasses the generator, which stands near 1202 by now. The next ID must jump past
  // 5000 instead of counting up until it collides.
  exec(U("insert into COMPTE (ID, NUMERO, DESIGNATION) values (5000, '706', 'ECRIT AILLEURS')"));
  EXPECT_EQ(regles->NouvelId(), 5001);
}

// ---------------------------------------------------------------- saving

struct AffectationCase {
  const char* name;
  // The allotment as chosen, including values that do not suit the service; Preparer is expected
  // to drop those.
  AffectationCompte choisie;
  const char* stockee;  // as affectationEnBase gives it
};

class ComptesAffectationTest : public ComptesTest, public ::testing::WithParamInterface<AffectationCase> {};

// Preparer has to run between filling the fields and Post, because it writes the ID and the
// allotment into the record being edited. The result is then read back by SQL, not from the
// dataset.
TEST_P(ComptesAffectationTest, NewAccountIsStoredWithItsAllotment) {
  const AffectationCase& c = GetParam();
  auto ds = comptes();
  ds->Insert();
  ds->FieldByName("NUMERO").SetAsString(U("706"));
  ds->FieldByName("DESIGNATION").SetAsString(U("ventes à emporter"));
  regles->Preparer(*ds, c.choisie, true);
  ds->Post();
  ds->ApplyUpdates(0);
  const int id = ds->FieldByName("ID").AsInteger();
  EXPECT_EQ(id, Ecole::Comptes::Divers + 1) << "the generator's, not the number";
  // The accented letter is part of the check: "à" must become "À", which an upper-casing limited
  // to ASCII would miss.
  EXPECT_EQ(scalar(U("select DESIGNATION from COMPTE where ID = ?"), {id}).toString(), U("VENTES À EMPORTER"));
  EXPECT_EQ(affectationEnBase(id), U(c.stockee));
}

// The arguments follow the column order of affectationEnBase, so a choice and its expected text
// can be compared position by position.
AffectationCompte affectation(QVariant service, QVariant sous, QVariant statut, QVariant frais, QVariant trimestre,
                              QVariant etab, QVariant regime) {
  return {service, sous, statut, frais, trimestre, etab, regime};
}

// In these cases service 1 keeps the sub-service and the quarter but drops the FRAIS value, and
// service 2 does the reverse. Service 5 and no service drop all three. STATUT, ETABLISSEMENT and
// REGIME go through as given: "Restaurant" turns 1,2,1,1,0,2,3 into "1,2,1,-,0,2,3".
INSTANTIATE_TEST_SUITE_P(
    Cases, ComptesAffectationTest,
    ::testing::Values(
        AffectationCase{"Restaurant", affectation(1, 2, 1, 1, 0, 2, 3), "1,2,1,-,0,2,3"},
        AffectationCase{"Product", affectation(2, 1, 2, 2, 1, QVariant(), QVariant()), "2,-,2,2,-,-,-"},
        AffectationCase{"ProductWithoutProduct", affectation(2, QVariant(), QVariant(), QVariant(), QVariant(),
                                                             1, QVariant()),
                        "2,-,-,-,-,1,-"},
        AffectationCase{"Cafeteria", affectation(5, 1, QVariant(), 3, 2, QVariant(), 4), "5,-,-,-,-,-,4"},
        AffectationCase{"NoService", affectation(QVariant(), 1, 2, 1, 0, 1, QVariant()), "-,-,2,-,-,1,-"}),
    [](const auto& info) { return std::string(info.param.name); });

// The two helpers differ only at 0: Positif turns it into Null, Choisi keeps it. Swapping them
// would lose the quarter at position 0.
TEST_F(ComptesTest, ListValuesMapToNull) {
  EXPECT_TRUE(AffectationCompte::Positif(0).isNull());
  EXPECT_TRUE(AffectationCompte::Positif(-1).isNull());
  EXPECT_EQ(AffectationCompte::Positif(2), QVariant(2));
  EXPECT_EQ(AffectationCompte::Choisi(0), QVariant(0)) << "the current quarter is a position";
  EXPECT_TRUE(AffectationCompte::Choisi(-1).isNull());
}

// Sub-service 1 and quarter 1 are given without a service, so both are dropped. The columns must
// be emptied, not left with their old values, and the final count shows that the row was updated
// in place.
TEST_F(ComptesTest, ChangedAccountKeepsItsIdAndLosesItsAllotment) {
  auto ds = comptes();
  ASSERT_TRUE(ds->Locate("ID", 900));
  ds->Edit();
  regles->Preparer(*ds, affectation(QVariant(), 1, QVariant(), QVariant(), 1, QVariant(), QVariant()), false);
  ds->Post();
  ds->ApplyUpdates(0);
  EXPECT_EQ(affectationEnBase(900), U("-,-,-,-,-,-,-"));
  EXPECT_EQ(scalar(U("select count(*) from COMPTE where ID = 900")).toInt(), 1);
}

TEST_F(ComptesTest, RefusedSaveIsSavedAgainUnderTheSameId) {
  auto ds = comptes();
  ds->Insert();
  ds->FieldByName("NUMERO").SetAsString(U("708"));
  ds->FieldByName("DESIGNATION").SetAsString(U("Cantine"));
  regles->Preparer(*ds, affectation(1, 1, QVariant(), QVariant(), QVariant(), QVariant(), QVariant()), true);
  ds->Post();
  // Read before the second Preparer, to prove later that no other ID was drawn although the
  // account is still passed as new.
  const int id = ds->FieldByName("ID").AsInteger();
  // Not applied yet (a refusal left it posted): saved again it edits the same record.
  regles->Preparer(*ds, affectation(2, QVariant(), QVariant(), 1, QVariant(), QVariant(), QVariant()), true);
  // The test does not call Edit itself: Preparer has to reopen the posted record.
  EXPECT_TRUE(ds->IsEditing());
  ds->Post();
  ds->ApplyUpdates(0);
  EXPECT_EQ(ds->FieldByName("ID").AsInteger(), id);
  EXPECT_EQ(affectationEnBase(id), U("2,-,-,1,-,-,-"));
  EXPECT_EQ(scalar(U("select count(*) from COMPTE where NUMERO = '708'")).toInt(), 1);
}

// An older database: COMPTE without the service columns.
class ComptesAncienneBaseTest : public ComptesTest {
protected:
  // Runs from SetUp before the server module is created, so the dataset opened later finds COMPTE
  // already without these columns.
  void prepare() override {
    // Such a database has no view of the accounts' allocations either.
    exec(QStringLiteral("drop view COMPTES_INFOS"));
    for (const char* c : {"SERVICE", "SOUS_SERVICE", "TRIMESTRE_COMPTE", "FRAIS"})
      exec(QStringLiteral("alter table COMPTE drop %1").arg(QLatin1String(c)));
  }
};

TEST_F(ComptesAncienneBaseTest, WritesWhatTheTableHas) {
  auto ds = comptes();
  // The columns are looked up in the open dataset, so comptes() has to come first.
  const ColonnesCompte col = ColonnesCompte::De(*ds);
  EXPECT_FALSE(col.Service);
  EXPECT_FALSE(col.SousService);
  EXPECT_FALSE(col.Frais);
  EXPECT_FALSE(col.TrimestreCompte);
  EXPECT_TRUE(col.Statut);
  EXPECT_TRUE(col.Etablissement);
  EXPECT_TRUE(col.Regime);
  ds->Insert();
  ds->FieldByName("NUMERO").SetAsString(U("709"));
  ds->FieldByName("DESIGNATION").SetAsString(U("x"));
  // The allotment has values for all seven columns, four of which do not exist here. Preparer must
  // skip those and still write the other three.
  regles->Preparer(*ds, affectation(1, 1, 2, 1, 0, 1, 2), true);
  ds->Post();
  ds->ApplyUpdates(0);
  const int id = ds->FieldByName("ID").AsInteger();
  // In SQL a concatenation with Null is Null, so this one comparison proves that all three columns
  // were written.
  EXPECT_EQ(scalar(U("select STATUT || ',' || ETABLISSEMENT || ',' || REGIME from COMPTE where ID = ?"), {id}).toString(),
            U("2,1,2"));
}

}  // namespace

// An account saved as it was read keeps its stored designation, capitals or
// not; a designation changed is stored in capitals.
TEST_F(ComptesTest, AStoredDesignationIsUpperCasedOnlyOnceChanged) {
  // Written by SQL, past the rules, to get a stored designation in mixed case. Without it both
  // saves would give capitals and the test would prove nothing.
  exec(U("update COMPTE set DESIGNATION = 'Divers à part' where ID = ?"), {Ecole::Comptes::Divers});
  const AffectationCompte aucune = affectation(QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                                               QVariant());
  // Each call opens a new dataset and so starts from what the database holds. An empty argument
  // leaves the designation untouched, which is the case of an account saved as it was read.
  const auto enregistrer = [&](const QString& designation) {
    auto ds = comptes();
    ASSERT_TRUE(ds->Locate(U("ID"), Ecole::Comptes::Divers));
    ds->Edit();
    if (!designation.isEmpty()) ds->FieldByName("DESIGNATION").SetAsString(designation);
    regles->Preparer(*ds, aucune, false);
    ds->Post();
    ds->ApplyUpdates(0);
  };
  const QString sql = U("select DESIGNATION from COMPTE where ID = %1").arg(Ecole::Comptes::Divers);
  enregistrer(QString());
  EXPECT_EQ(scalar(sql).toString(), U("Divers à part"));
  enregistrer(U("Divers à côté"));
  EXPECT_EQ(scalar(sql).toString(), U("DIVERS À CÔTÉ"));
}
