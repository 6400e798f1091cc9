// The one-line selection frames' rules: the dialog's checks on closing, the
// state shown, and the establishment frame on a workstation that shows only
// some establishments.
#include "individuals/selection/selection_simple.h"
#include "app/data/cdm_test_support.h"
#include "foundation/ui/dataset_check_list.h"
#include "platform/data/field.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {

// Fills a list without a database: "Aucun" in row 0, then ids 1 to 4, so that row and identifier
// agree from 1 on.
void regimes(DatasetCheckList& l) {
  l.Fieldname = U("INDIVIDU.regime");
  l.Items().Add(U("-1"), U("Aucun"), true);
  for (int i = 1; i <= 4; ++i) l.Items().Add(QString::number(i), U("R%1").arg(i), true);
}

// One way of closing the dialog: what was unchecked, whether it was confirmed, and whether the
// frame must then show everything as selected.
struct CasFermeture {
  const char* nom;
  QStringList decoches;  // while the dialog is open
  bool valide;
  bool tous;             // after closing
};

class FermetureTest : public ::testing::TestWithParam<CasFermeture> {};

TEST_P(FermetureTest, ChecksAndStateAfterClosing) {
  DatasetCheckList l;
  regimes(l);
  SelectionSimple s(l);
  s.Ouvrir();
  // "*" stands for unchecking the whole list, "Aucun" included.
  if (GetParam().decoches == QStringList{U("*")}) l.Items().UnCheckAll();
  else
    for (const QString& id : GetParam().decoches) l.Items().SetChecked(l.Items().IndexOfID(id), false);
  s.Fermer(GetParam().valide);
  EXPECT_EQ(s.EtatTous(), GetParam().tous);
  EXPECT_EQ(SelectionSimple::LibelleEtat(s.EtatTous()), GetParam().tous ? U("Tous    ") : U("Sélection >"));
  // The state shown and the condition must agree: "Tous" exactly when nothing is restricted.
  EXPECT_EQ(l.GetSQLCondition(false).isEmpty(), GetParam().tous);
}

// Confirming with nothing checked and cancelling both end with everything checked, the first
// through the rule in Fermer, the second because the dialog opened that way.
INSTANTIATE_TEST_SUITE_P(Dialogue, FermetureTest,
                         ::testing::Values(CasFermeture{"AnnulerRestores", {U("2"), U("3")}, false, true},
                                           CasFermeture{"ValiderKeeps", {U("2"), U("3")}, true, false},
                                           CasFermeture{"ValiderOnNoneChecksAll", {U("*")}, true, true},
                                           CasFermeture{"AnnulerOnNoneRestores", {U("*")}, false, true}),
                         [](const auto& info) { return std::string(info.param.nom); });

// Opens with id 1 unchecked, then checks everything and unchecks id 4. Cancelling has to undo both
// changes, so only id 1 is unchecked at the end.
TEST(SelectionSimpleTest, AnnulerRestoresAPartialOpening) {
  DatasetCheckList l;
  regimes(l);
  l.Items().SetChecked(1, false);
  SelectionSimple s(l);
  s.Ouvrir();
  l.Items().CheckAll();
  l.Items().SetChecked(4, false);
  s.Fermer(false);
  EXPECT_EQ(l.Items().GetUncheckedIDs(), QStringList{U("1")});
  QString where = U("a=1");
  SelectionSimple::AjouterCondition(where, l.GetSQLCondition(false));
  // Two spaces follow AND because the list condition begins with one.
  EXPECT_TRUE(where.startsWith(U("a=1 AND  (INDIVIDU.regime in ("))) << where.toStdString();
}

class EtabFrameTest : public CdmTest {};

TEST_F(EtabFrameTest, ListRestrictingNothingTakesTheWorkstationsEstablishmentsAndCommensals) {
  exec(U("insert into ETABLISSEMENT (ID, DESIGNATION) values (3, 'Annexe')"));
  // This individual and the next share establishment 3 and differ in status, 1 here and 2 there,
  // which decides who stays visible.
  exec(U("insert into INDIVIDU (ID, NOM, PRENOM, MODELEBADGE, STATUT, ETABLISSEMENT, SEXE) values (21, 'VIDAL', 'Tom', 0, 1, 3, 1)"));
  exec(U("insert into INDIVIDU (ID, NOM, PRENOM, MODELEBADGE, STATUT, ETABLISSEMENT, SEXE) values (22, 'VIDAL', 'Eva', 0, 2, 3, 2)"));
  selectionner(U("3"), true);
  EXPECT_TRUE(RequeteEtablissementsIndividu().startsWith(U("select ID, DESIGNATION from ETABLISSEMENT where ")));
  DatasetCheckList l;
  l.Fieldname = U("INDIVIDU.ETABLISSEMENT");
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.OpenSQL(RequeteEtablissementsIndividu());
  l.LoadOpenDataset(ds, true);
  l.Items().CheckAll();
  // "Aucun" and establishments 1 and 2; the added establishment 3 is filtered out by the
  // workstation's selection.
  EXPECT_EQ(l.Items().Count(), 3);
  // Everything is checked, so the list restricts nothing and the condition comes from the
  // workstation's filter.
  const QString condition = ConditionEtablissementsIndividu(l);
  ASSERT_FALSE(condition.isEmpty());
  ds.OpenSQL(U("select id from INDIVIDU where ") + condition);
  QList<int> ids;
  for (ds.First(); !ds.Eof(); ds.Next()) ids << ds.Fields(0).AsInteger();
  // Status 1 at the hidden establishment is left out, while status 2 there is kept as a commensal.
  EXPECT_FALSE(ids.contains(21));
  EXPECT_TRUE(ids.contains(22));
  // The individuals of no establishment stay: this workstation shows them ("Aucun").
  EXPECT_TRUE(ids.contains(Ecole::Recherche::VidalTom));
  // Individual 21 is the only one missing, so the filter hides nobody else.
  EXPECT_EQ(ids.size(), scalar(U("select count(*) from INDIVIDU")).toInt() - 1);
  // A list that restricts is taken as it is.
  l.Items().SetChecked(l.Items().IndexOfID(U("2")), false);
  EXPECT_EQ(ConditionEtablissementsIndividu(l), l.GetSQLCondition(false));
}

}  // namespace
