// The tabbed selection frame on the school's copy: its pages, their
// columns, the establishment page's rule and the conditions, prepared.
#include "app/session/etab_selected.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_check_list_box_tree_view.h"
#include "platform/testing/school_etablissement_tiers.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "reports/framework/etats_select_frame.h"
#include "reports/framework/etats_test_support.h"
#include "reports/framework/form_test_select_etat.h"
#include "reports/framework/model_base_etat_form.h"
#include "foundation/ui/zyl_radio_group.h"
#include "platform/report/report.h"
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtTest/QTest>
#include <QtWidgets/QTabWidget>

namespace {

class EtatsSelectFrameTest : public EtatsTest {
protected:
  void SetUp() override {
    EtatsTest::SetUp();
    demarrer();
  }
  // Runs a page condition on the server. The derived table is named d and renames DIVISION to ID,
  // so that both field names used by the pages, "Etablissement" and "d.id", resolve in it; an
  // empty condition counts all the individuals.
  int compter(const QString& condition) {
    // The individuals as d: their establishment and their division as id.
    return scalar(U("select count(*) from (select ETABLISSEMENT, DIVISION as ID from INDIVIDU) d") +
                  (condition.isEmpty() ? QString() : U(" where ") + condition))
        .toInt();
  }
};

TEST_F(EtatsSelectFrameTest, ColumnsFollowTheNumberOfItems) {
  TEtatsSelectFrame f;
  // Each case asks for exactly that many rows with "select first", so the copy must hold at least
  // 11 individuals. All three pages go into one frame, which also checks that the names count up
  // from 1.
  const struct { int lignes, colonnes; } cas[] = {{4, 1}, {7, 2}, {11, 3}};
  int n = 0;
  for (const auto& c : cas) {
    TListBoxFrame* page = f.AjouterOngletSQL(
        U("INDIVIDU.ID"), QStringLiteral("Page %1").arg(c.lignes), false,
        QStringLiteral("select first %1 ID as id, NOM as designation from INDIVIDU order by ID").arg(c.lignes));
    ++n;
    EXPECT_EQ(page->objectName(), QStringLiteral("listBoxFrame%1").arg(n));
    EXPECT_EQ(page->ListBox->Count(), c.lignes);
    EXPECT_EQ(page->Colonnes, c.colonnes) << c.lignes;
  }
  EXPECT_EQ(f.NombreOnglets(), 3);
}

TEST_F(EtatsSelectFrameTest, ConditionsOfThePagesInOrder) {
  // The workstation shows two establishments of three.
  Ecole::Tiers::Ajouter(*db);
  // The establishment passed is the one the workstation leaves out: the list checked below holds 1
  // and 2 but not 501000.
  selectionner(QString::number(Ecole::Tiers::Etablissement), true);
  TEtatsSelectFrame f;
  TListBoxFrame* etabs = f.AjouterOngletTable(U("Etablissement"), U("Etablissement"), true, U("ETABLISSEMENT"));
  // The field name alone selects the establishment frame; no separate call asks for it.
  ASSERT_NE(dynamic_cast<TListBoxFrameEtab*>(etabs), nullptr);
  TListBoxFrame* divs = f.AjouterOngletTable(U("d.id"), U("Division"), true, U("DIVISION"));
  const QStringList ids = etabs->ListBox->GetIDs();
  EXPECT_TRUE(ids.contains(U("1")) && ids.contains(U("2"))) << ids.join(',').toStdString();
  EXPECT_FALSE(ids.contains(U("501000")));

  // Nothing checked: the workstation's two establishments restrict.
  const QString deux = EtabSelected->GetFiltreEtab(U("Etablissement"));
  // An empty filter would let the equalities below pass without proving anything, hence the
  // assertion.
  ASSERT_FALSE(deux.isEmpty());
  EXPECT_EQ(f.GetSQLCondition(false), deux);
  etabs->ListBox->CheckAll();
  divs->ListBox->CheckAll();
  // With everything checked the condition is the same as with nothing checked: the division page
  // adds nothing and the establishment page falls back on the workstation's filter.
  EXPECT_EQ(f.GetSQLCondition(false), deux);
  EXPECT_EQ(f.GetSQLCondition(true), U(" and ") + deux);
  // That filter restricts the query but is not a choice of the user, so it does not appear in the
  // criteria text.
  EXPECT_EQ(f.GetSelectionLabel(U("\r\n")), QString());
  // One establishment and one division.
  etabs->ListBox->UnCheckAll();
  etabs->ListBox->CheckID(Ecole::Etablissement::College);
  divs->ListBox->UnCheckAll();
  // Taking the last listed id avoids writing a division number into the test.
  divs->ListBox->CheckID(divs->ListBox->GetIDs().last().toInt());
  const QString condition = f.GetSQLCondition(false);
  EXPECT_TRUE(condition.contains(U(" and "))) << condition.toStdString();
  // A count cannot be negative, so the value proves nothing; the point is that the server accepts
  // the condition.
  EXPECT_GE(compter(condition), 0);  // prepared and run by the server
  // Two pages with a text each give one separator between them.
  EXPECT_EQ(f.GetSelectionLabel(U("")).count(U("\r\n")), 1);

  SkinProgramme skin;
  // Brings the summary tree in line with the checks set by code before the picture is taken.
  etabs->ListBox->RefreshTreeNode();
  divs->ListBox->RefreshTreeNode();
  f.resize(620, 300);
  RenderScreenshot(SkinProgramme::Habiller(f), U("reports_etats_select_frame.png"));
}

// A newer report form over the individuals and their division; its run
// keeps the report instead of previewing it.
class TFEtatTestBase : public TModelBaseEtatForm {
public:
  // The base statement names the division table d, the alias the page's field "d.id" relies on. It
  // has neither where nor order, since GetSQL adds both; index 1 picks the second sort,
  // INDIVIDU.ID, which the test expects at the end.
  TFEtatTestBase() {
    setWindowTitle(QStringLiteral("Élèves par division"));
    SelectSQL = QStringLiteral("select INDIVIDU.ID, INDIVIDU.NOM as DESIGNATION from INDIVIDU "
                               "left join DIVISION d on d.ID = INDIVIDU.DIVISION");
    CheminEtat = QStringLiteral("Divisions");
    radiogroup->AjouterTri(QStringLiteral("Nom"), QStringLiteral("INDIVIDU.NOM"));
    radiogroup->AjouterTri(QStringLiteral("Numéro"), QStringLiteral("INDIVIDU.ID"));
    radiogroup->SetItemIndex(1);
    EtatsSelectFrame1->AjouterOngletSQL(QStringLiteral("d.id"), QStringLiteral("Division"), true,
                                        QStringLiteral("select id, designation from DIVISION order by designation"));
  }
  // Starts at -1 so that a run that never happened differs from a run with no rows.
  int lignes = -1;
  QString titre;
protected:
  // Takes the place of the preview and notes the row count and the title while the report and its
  // data are at hand.
  void Executer(Report& etat) override {
    lignes = Data.RecordCount();
    titre = etat.variable(QStringLiteral("Title")).toString();
  }
};

TEST_F(EtatsSelectFrameTest, NewerBaseQueryAndRun) {
  ini->debug = true;
  ini->DebugEtatPath = QStringLiteral(VARNOKE_TESTDATA);
  TFEtatTestBase f;
  f.AssurerCreation();
  TListBoxFrame* divs = f.EtatsSelectFrame1->Onglet(0)->Frame;
  // Everything checked means no restriction, so the statement must go straight from the base query
  // to the order.
  divs->ListBox->CheckAll();
  QString sql;
  f.GetSQL(sql);
  EXPECT_EQ(sql, f.SelectSQL + U(" ORDER BY INDIVIDU.ID"));
  divs->ListBox->UnCheckAll();
  divs->ListBox->CheckID(divs->ListBox->GetIDs().last().toInt());
  QString where;
  f.GetWhere(where);
  // The clause carries its own leading space, which is why the statement and the count below can
  // simply append it.
  ASSERT_TRUE(where.startsWith(U(" where "))) << where.toStdString();
  f.GetSQL(sql);
  EXPECT_EQ(sql, f.SelectSQL + where + U(" ORDER BY INDIVIDU.ID"));
  // The template declares no "Selections" nor "Tri": none set, no error.
  f.ButtonVisualiser->click();
  // The expected number comes from a separate count with the same join and clause, so it holds
  // whatever division was picked.
  EXPECT_EQ(f.lignes, scalar(U("select count(*) from INDIVIDU left join DIVISION d on d.ID = INDIVIDU.DIVISION") + where).toInt());
  EXPECT_EQ(f.titre, U("Élèves par division"));
}

TEST_F(EtatsSelectFrameTest, TestFormWritesTheCondition) {
  TFormTestSelectEtat f;
  ASSERT_EQ(f.EtatsSelectFrame1->NombreOnglets(), 2);
  // Pages are numbered from 0, so this is the second of the form's two.
  TListBoxFrame* divs = f.EtatsSelectFrame1->Onglet(1)->Frame;
  divs->ListBox->UnCheckAll();
  divs->ListBox->CheckID(divs->ListBox->GetIDs().last().toInt());
  divs->ListBox->RefreshTreeNode();
  f.ButtonGetSQLClause->click();
  const QString ligne = f.Memo1->toPlainText();
  EXPECT_FALSE(ligne.isEmpty());
  // The text must start with the condition itself, because compter puts it right after " where ".
  EXPECT_FALSE(ligne.startsWith(U(" and ")));
  EXPECT_GE(compter(ligne), 0);
  SkinProgramme skin;
  AppliquerSkinFormModale(&f);
  RenderScreenshot(f, U("reports_form_test_select_etat.png"));
}

}  // namespace
