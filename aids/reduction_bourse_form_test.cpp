// The reduction percentages' editor on the school's reductions ("DEMI
// TARIF" 50 %, "QUART TARIF" 25 %).
#include "aids/reduction_bourse_form.h"
#include "aids/bourse_dm.h"
#include "aids/quotient_familial_params.h"
#include "app/data/nav_frame.h"
#include "foundation/common/pourcentage_saisi.h"
#include "foundation/common/pourcentages_saisis_cas.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_db_check_box.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/school_bourses.h"
#include "platform/testing/school_db.h"
#include "platform/testing/screenshot.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {
class ReductionBourseFormTest : public SchoolDbTest {
protected:
  void SetUp() override {
    SchoolDbTest::SetUp();
    Ecole::Bourses::Ajouter(*db);
    TQuotientfamilialParams::Liberer();
    sql.UseAttachment(db.get());
    SetGlobalConnection(&sql);
    module = std::make_unique<TBourseDM>(nullptr, nullptr, false);
    form.reset(TFrmModele::CreateAvecId<TReductionBourseForm>(0, -1, module.get()));
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }
  void TearDown() override {
    form.reset();
    module.reset();
    TQuotientfamilialParams::Liberer();
    SetGlobalConnection(nullptr);
    sql.Close();
    SchoolDbTest::TearDown();
  }
  static void taper(TDBEdit* edit, const QString& texte) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, texte);
  }
  // The BOURSES_DEF reductions: "ID:DESIGNATION:REDUCTION:PAYE:REAFFECT_AUTO" by id.
  QString reductions() {
    return scalar(S("select list(ID || ':' || DESIGNATION || ':' || cast(REDUCTION as numeric(9,2)) || ':' || PAYE ||"
                    " ':' || REAFFECT_AUTO, ' ') from (select * from BOURSES_DEF where REDUCTION is not null order by ID)"))
        .toString();
  }
  // A new reduction typed: its designation, then its percentage, leaving the percentage.
  void nouvelle(const char* designation, const char* pourcent) {
    form->NavFrame1->Ajouter->click();
    taper(form->DesignationDB, S(designation));
    taper(form->DBEditPourcent, S(pourcent));
    form->DesignationDB->setFocus();
  }

  SqlConnection sql;
  std::unique_ptr<TBourseDM> module;
  std::unique_ptr<TReductionBourseForm> form;
  RecordingUserInteraction prompts;
};

TEST_F(ReductionBourseFormTest, OpensOnTheReductionsByPercentage) {
  EXPECT_EQ(form->windowTitle(), S("Réduction de bourses"));
  TDBLookupComboBox* liste = form->NavFrame1->DBLookupComboBox1;
  ASSERT_EQ(liste->count(), 2);
  EXPECT_EQ(liste->itemText(0), S("QUART TARIF 25%"));
  EXPECT_EQ(liste->itemText(1), S("DEMI TARIF 50%"));
  EXPECT_EQ(form->DesignationDB->text(), S("QUART TARIF"));
  // QUART TARIF is paid: not "Déductible".
  EXPECT_FALSE(form->DBCheckBox2->isChecked());
  EXPECT_TRUE(form->DBCheckBox1->isChecked());
  EXPECT_FALSE(form->PanelIdent->isEnabled());
}

// A percentage another reduction has is asked about when the user leaves
// it: yes goes on and the row is saved, no puts the focus back.
struct CasDoublon {
  const char* nom;
  int reponse;
  bool continuer;
};
class DoublonTest : public ReductionBourseFormTest, public ::testing::WithParamInterface<CasDoublon> {};

TEST_P(DoublonTest, DuplicatePercentageAsked) {
  const QString avant = reductions();
  prompts.answers.push_back(GetParam().reponse);
  nouvelle("tiers tarif", "50");
  ASSERT_EQ(prompts.shown.size(), 1);
  EXPECT_EQ(prompts.shown[0].text,
            S("Attention, une réduction ayant le même pourcentage existe déjà, souhaitez vous continuer ?"));
  if (!GetParam().continuer) {
    EXPECT_TRUE(form->DBEditPourcent->hasFocus());
    form->NavFrame1->Annuler->click();
    EXPECT_EQ(reductions(), avant);
    return;
  }
  form->NavFrame1->Valider->click();
  EXPECT_EQ(form->NavFrame1->Etat, 0);
  EXPECT_EQ(reductions(), avant + S(" 23004:TIERS TARIF:50.00:0:1"));
  EXPECT_TRUE(module->TrouverReduction(23004).has_value()) << "the module's reductions read again";
  EXPECT_EQ(form->NavFrame1->DBLookupComboBox1->count(), 3);
}

INSTANTIATE_TEST_SUITE_P(Reponses, DoublonTest,
                         ::testing::Values(CasDoublon{"Oui", MsgButton::Oui, true}, CasDoublon{"Non", MsgButton::Non, false}),
                         [](const auto& info) { return std::string(info.param.nom); });

// A percentage typed with a third decimal is read to the two decimals
// BOURSE_DEF.REDUCTION keeps: the one compared with the other reductions is
// the one stored ("25,001" is QUART TARIF's 25 % again, and asked about).
TEST_F(ReductionBourseFormTest, AThirdDecimalIsReadAsStoredAndTheDuplicateAsked) {
  exec(S("set generator BOURSES_DEF to 23500"));
  prompts.answers.push_back(MsgButton::Oui);
  nouvelle("presque quart", "25,001");
  ASSERT_EQ(prompts.shown.size(), 1);
  EXPECT_EQ(prompts.shown[0].text,
            S("Attention, une réduction ayant le même pourcentage existe déjà, souhaitez vous continuer ?"));
  form->NavFrame1->Valider->click();
  EXPECT_EQ(scalar(S("select DESIGNATION || ':' || cast(REDUCTION as numeric(9,2)) from BOURSES_DEF where ID = 23501"))
                .toString(),
            S("PRESQUE QUART:25.00"));
}

TEST_F(ReductionBourseFormTest, ADistinctPercentageAsksNothingAndTheIdComesFromTheGenerator) {
  // The generator past the highest id: the new row takes its next value.
  exec(S("set generator BOURSES_DEF to 23500"));
  nouvelle("dixieme", "10.5");
  EXPECT_EQ(form->DBEditPourcent->text(), S("10,5")) << "a typed point is a comma";
  EXPECT_TRUE(prompts.shown.isEmpty());
  form->NavFrame1->Valider->click();
  EXPECT_EQ(scalar(S("select DESIGNATION || ':' || cast(REDUCTION as numeric(9,2)) from BOURSES_DEF where ID = 23501"))
                .toString(),
            S("DIXIEME:10.50"));
}

TEST_F(ReductionBourseFormTest, AnEmptyDesignationIsRefusedAndNothingSaved) {
  const QString avant = reductions();
  nouvelle("", "10");
  form->NavFrame1->Valider->click();
  ASSERT_EQ(prompts.shown.size(), 1);
  EXPECT_EQ(prompts.shown[0].text, S("Absence de désignation"));
  EXPECT_EQ(form->NavFrame1->Etat, 1) << "still typing";
  EXPECT_TRUE(form->DesignationDB->hasFocus());
  EXPECT_EQ(reductions(), avant);
  // Given a designation, the same row is saved.
  taper(form->DesignationDB, S("dixieme"));
  form->NavFrame1->Valider->click();
  EXPECT_EQ(form->NavFrame1->Etat, 0);
  EXPECT_EQ(reductions(), avant + S(" 23004:DIXIEME:10.00:0:1"));
}

// A percentage outside 0 to 100 is refused by the editor before anything
// is written, the typing kept for its correction: a reduction of 1000 %
// would take ten times the bill and pay the family the rest.
class PourcentageReductionTest : public ReductionBourseFormTest,
                                 public ::testing::WithParamInterface<PourcentageSaisiCas> {};

TEST_P(PourcentageReductionTest, KeptFromZeroToHundredOnly) {
  const PourcentageSaisiCas& c = GetParam();
  exec(S("set generator BOURSES_DEF to 23500"));
  const QString avant = reductions();
  nouvelle("doublon quart", c.texte);
  form->NavFrame1->Valider->click();
  if (c.garde) {
    EXPECT_EQ(form->NavFrame1->Etat, 0);
    EXPECT_EQ(scalar(S("select DESIGNATION || ':' || cast(REDUCTION as numeric(9,2)) from BOURSES_DEF where ID = 23501"))
                  .toString(),
              S("DOUBLON QUART:") + S(c.stocke));
    return;
  }
  EXPECT_EQ(prompts.lastText(), MessagePourcentageHorsLimites(S(c.texte)));
  EXPECT_EQ(form->NavFrame1->Etat, 1) << "still typing";
  EXPECT_TRUE(form->DBEditPourcent->hasFocus());
  EXPECT_EQ(form->DBEditPourcent->text(), S(c.texte)) << "what was typed is kept";
  EXPECT_EQ(reductions(), avant);
}

INSTANTIATE_TEST_SUITE_P(Saisies, PourcentageReductionTest, ::testing::ValuesIn(PourcentagesSaisis),
                         [](const auto& info) { return NomPourcentageSaisi(info.param); });

TEST_F(ReductionBourseFormTest, EditAndDelete) {
  form->NavFrame1->Modifier->click();
  EXPECT_TRUE(form->PanelIdent->isEnabled());
  form->DBCheckBox2->click();  // "Déductible": PAYE 0
  form->NavFrame1->Valider->click();
  EXPECT_EQ(scalar(S("select PAYE from BOURSES_DEF where ID = 23001")).toInt(), 0);
  form->NavFrame1->SansConfirmation = true;  // the navigator's own question is its tests'
  form->NavFrame1->Supprimer->click();
  EXPECT_EQ(scalar(S("select count(*) from BOURSES_DEF where ID = 23001")).toInt(), 0);
  EXPECT_FALSE(module->TrouverReduction(23001).has_value());
}

// A reduction chosen by a holder, or named by a scholarship line, stays:
// deleting it would leave the holder's choice naming nothing, his reduction
// dropped from his balance without a word. One chosen by nobody goes.
TEST_F(ReductionBourseFormTest, AReductionInUseIsNotDeleted) {
  struct Cas {
    const char* usage;
    const char* table;
  };
  for (const Cas& c : {Cas{"update BOURSE_INDIV set REDUCTION_BOURSES_DEF = 23001 where ID = 23001", "BOURSE_INDIV"},
                       Cas{"update BOURSES set BOURSE = 23001 where ID = 23001", "BOURSES"}}) {
    SCOPED_TRACE(c.table);
    exec(S(c.usage));
    form->NavFrame1->SansConfirmation = true;
    form->NavFrame1->Supprimer->click();
    EXPECT_EQ(scalar(S("select count(*) from BOURSES_DEF where ID = 23001")).toInt(), 1);
    EXPECT_EQ(prompts.lastText(), S("Suppression impossible : QUART TARIF est utilisé par 1 enregistrement(s) de ") +
                                      S(c.table));
    EXPECT_TRUE(module->ReductionCDS().Locate(S("ID"), 23001)) << "the list still shows it";
    EXPECT_FALSE(form->PanelIdent->isEnabled());
    exec(S("update BOURSE_INDIV set REDUCTION_BOURSES_DEF = null where ID = 23001"));
    exec(S("update BOURSES set BOURSE = 6 where ID = 23001"));
  }
  form->NavFrame1->Supprimer->click();
  EXPECT_EQ(scalar(S("select count(*) from BOURSES_DEF where ID = 23001")).toInt(), 0);
}

TEST_F(ReductionBourseFormTest, Picture) {
  SkinProgramme skin;
  form->NavFrame1->Modifier->click();
  SkinProgramme::Appliquer(*form);
  RenderScreenshot(*form, S("reduction_bourses.png"));
  form->NavFrame1->Annuler->click();
}

}  // namespace
