// "Rappels de bourses" on the scholarship school and "Aides quotient
// collège" on the receivables school, offscreen: the lines and totals,
// the refusal of a second preview, and the previews of their templates.
#include "reports/finance/etats_bourses_quotient_forms.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "platform/base/errors.h"
#include "platform/report/report.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/school_bourses.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "reports/framework/etats_test_support.h"
#include "reports/framework/fixture_etat_test_support.h"
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

static void PrintTo(const Money& m, std::ostream* os) { *os << m.toString().toStdString(); }

namespace {
QString S(const char* t) { return QString::fromUtf8(t); }

class EtatsBoursesQuotientFormsTest : public EtatsTest {
protected:
  void SetUp() override {
    EtatsTest::SetUp();
    Ecole::Bourses::Ajouter(*db);
    ini->debug = true;
    ini->DebugEtatPath = QStringLiteral(VARNOKE_REPORT_TEMPLATES);
    demarrer();
    selectionner(QString(), true);
  }
  template <class F>
  void montrer(F& f, const char* png) {
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    QApplication::processEvents();
    ASSERT_TRUE(SaveScreenshot(f, S(png)));
  }
  LocaleScope locale;
};
}  // namespace

TEST_F(EtatsBoursesQuotientFormsTest, RemindersWithTheirQuarterTotals) {
  SkinProgramme skin;
  exec(S("update MODULE_OPTIONS set BOURSESRAPPELAUTOT1 = 1"));
  TFEtatBoursesRappel f;
  montrer(f, "etat_bourses_rappel.png");
  bool vu = false;
  f.MontrerEtat = [&](Report& e) {
    vu = true;
    VerifierModele(e.prepare(), QString::fromUtf8(FixtureDe(e)), S(VARNOKE_REPORT_TEMPLATES), S("Bourses/Rappel"));
  };
  RecordingUserInteraction ui;
  f.Visualiser->click();
  ASSERT_TRUE(vu) << ui.texts().join(S("|")).toStdString();
  Money t1, t2;
  for (f.Lignes.First(); !f.Lignes.Eof(); f.Lignes.Next()) {
    const int q = f.Lignes.FieldByName(S("trimestre")).AsInteger();
    EXPECT_TRUE(q == 1 || q == 2);
    (q == 1 ? t1 : t2) += f.Lignes.FieldByName(S("montant")).AsMoney();
  }
  EXPECT_EQ(f.TotalT1, t1);
  EXPECT_EQ(f.TotalT2, t2);
}

TEST_F(EtatsBoursesQuotientFormsTest, CollegeAidsShownOnceAWindow) {
  SkinProgramme skin;
  TFEtatQuotientAidesCollege f;
  montrer(f, "etat_qf_aides_college.png");
  bool vu = false;
  f.MontrerEtat = [&](Report& e) {
    vu = true;
    VerifierModele(e.prepare(), QString::fromUtf8(FixtureDe(e)), S(VARNOKE_REPORT_TEMPLATES), S("General/QF_Aides_college"));
    EXPECT_TRUE(e.variable(S("Selections")).toString().contains(S("tarif de base  : "))) << e.variable(S("Selections")).toString().toStdString();
  };
  f.Visualiser->click();
  EXPECT_TRUE(vu);
  RecordingUserInteraction ui;
  vu = false;
  f.Visualiser->click();
  EXPECT_FALSE(vu);
  EXPECT_TRUE(ui.texts().join(S("|")).contains(AidesCollege::MessageSecondClic)) << ui.texts().join(S("|")).toStdString();
}
