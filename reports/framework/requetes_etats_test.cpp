// The statements of a report form on the school's copy: the base's one-off
// query, the WHERE text its selection builds (establishments, divisions under
// the TEMPO rule, a picked individual) and every statement the report base
// and its lists send, prepared by the server.
#include "app/session/etab_selected.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_check_list_box_tree_view.h"
#include "platform/base/errors.h"
#include "platform/testing/preparer_requetes.h"
#include "platform/testing/school_etablissement_tiers.h"
#include "platform/testing/school_etats.h"
#include "platform/testing/test_support.h"
#include "reports/dm.h"
#include "reports/frame_list_box_division.h"
#include "reports/framework/etats_test_support.h"
#include "reports/framework/modele_etat_form.h"
#include "reports/framework/modele_etat_regles.h"
#include "reports/liste_divisions.h"
#include <QtWidgets/QCheckBox>
#include <functional>
#include <vector>

namespace {

// A report form over the individuals: its establishment list, its division
// frame and, when set, the one individual picked.
class TFEtatTestIndividus : public TFModelEtat {
public:
  TFEtatTestIndividus() {
    setObjectName(QStringLiteral("FEtatTestIndividus"));
    setWindowTitle(QStringLiteral("Individus"));
    ListBox1 = new TZylDatasetCheckListBox(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->SetFieldname(QStringLiteral("INDIVIDU.ETABLISSEMENT"));
    ListBox1->SetFieldLabel(QStringLiteral("Etablissements"));
    Divisions = new TFrameListBox_Division(this);
    RemplirListeEtablissements(*ListBox1);
  }
  int GetIndividuSelectionne() override { return individu; }
  QString GetRequestWhere() {
    QString etabs;
    AjouterFiltreEtablissement(etabs, ListBox1->Rules());
    return ModeleEtat::ClauseWhere({}, {etabs, Divisions->GetWhere(false)}, GetIndividuSelectionne());
  }
  QString Requete() { return kSelect + GetRequestWhere(); }
  static inline const QString kSelect = QStringLiteral(
      "select INDIVIDU.ID, INDIVIDU.NOM, INDIVIDU.DIVISION, DIVISION.DESIGNATION as DIVISION_NOM from INDIVIDU "
      "left join DIVISION on DIVISION.ID = INDIVIDU.DIVISION");

  TZylDatasetCheckListBox* ListBox1;
  TFrameListBox_Division* Divisions;
  int individu = 0;
};

class RequetesEtatsTest : public EtatsTest {
protected:
  void SetUp() override {
    EtatsTest::SetUp();
    Ecole::Tiers::Ajouter(*db);
    Ecole::Etats::Ajouter(*db);
  }
  // The TEMPO rule, then the modules; the workstation shows the school's
  // two establishments, not the third one.
  void demarrerAvec(bool sansTempo) {
    exec(U("update PARAM_APPLI set ROZA3 = ?, ETAT_NO_DISPLAY_TEMPO = ?"), {sansTempo ? 1 : 0, sansTempo ? 1 : 0});
    ini->LookVersion = sansTempo ? 1 : 2;
    selectionner(QString::number(Ecole::Tiers::Etablissement), true);
  }
  // The ids the form's statement gives, through the base's one-off query.
  static QList<int> ids(TFEtatTestIndividus& f) {
    QList<int> out;
    TZylClientDataSet& ds = TFModelEtat::OuvrirRequete(f.Requete());
    for (ds.First(); !ds.Eof(); ds.Next()) out << ds.FieldByName(U("ID")).AsInteger();
    return out;
  }
};

TEST_F(RequetesEtatsTest, TheOneOffQueryIsTheReportModulesScratchDataset) {
  demarrerAvec(false);
  TZylClientDataSet& ds = TFModelEtat::OuvrirRequete(U("select id, designation from DIVISION order by id"));
  EXPECT_EQ(&ds, &DM()->CDSSelect);
  EXPECT_EQ(&TFModelEtat::GetDataSetSelect(), &DM()->CDSSelect);
  EXPECT_TRUE(ds.Active());
  EXPECT_EQ(ds.RecordCount(), scalar(U("select count(*) from DIVISION")).toInt());
  EXPECT_EQ(ds.FieldByName(U("ID")).AsInteger(), Ecole::Division::SecondeA);
  // Another statement closes the first; a refused one raises the server's text.
  TFModelEtat::OuvrirRequete(U("select count(*) as N from INDIVIDU"));
  EXPECT_EQ(ds.FieldCount(), 1);
  try {
    TFModelEtat::OuvrirRequete(U("select NOPE from DIVISION"));
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_TRUE(e.message().contains(U("NOPE"))) << e.message().toStdString();
  }
}

TEST_F(RequetesEtatsTest, TheWhereTextOfTheSelection) {
  demarrerAvec(true);
  TFEtatTestIndividus f;
  const QString etabs = EtabSelected->GetFiltreEtabCommensaux(U("INDIVIDU.ETABLISSEMENT"));
  ASSERT_FALSE(etabs.isEmpty());
  ASSERT_TRUE(f.Divisions->Checkbox_displayTempo->isVisibleTo(&f));
  ASSERT_FALSE(f.Divisions->Checkbox_displayTempo->isChecked());
  const QString tempo = ListeDivisionsTempo::ConditionSansTempo(U("INDIVIDU.DIVISION")).trimmed();
  QVariantList sansDivision;
  {
    Transaction tr(*db, Isolation::ReadOnly);
    Statement s(tr, U("select ID from INDIVIDU where DIVISION is null and ETABLISSEMENT = 1"));
    s.open();
    while (s.next()) sansDivision << s.value(0);
  }
  ASSERT_FALSE(sansDivision.isEmpty());
  QStringList requetes;

  struct Cas {
    const char* nom;
    std::function<void()> choisir;
    std::function<QString()> where;
  };
  const std::vector<Cas> cas = {
      // Nothing checked anywhere: the workstation's two establishments and
      // the TEMPO condition alone, which keeps the rows without division.
      {"none checked", [&] { f.ListBox1->UnCheckAll(); f.Divisions->ListBox->UnCheckAll(); },
       [&] { return U(" where ") + etabs + U(" and ") + tempo; }},
      {"all checked", [&] { f.ListBox1->CheckAll(); f.Divisions->CheckAll(); },
       [&] { return U(" where ") + etabs + U(" and ") + tempo; }},
      {"one establishment", [&] { f.ListBox1->UnCheckAll(); f.ListBox1->CheckID(Ecole::Etablissement::Lycee); },
       [&] { return U(" where ") + f.ListBox1->GetSQLCondition(false).trimmed() + U(" and ") + tempo; }},
      {"a picked individual", [&] { f.individu = Ecole::Etats::SansDivision; },
       [&] { return U(" where INDIVIDU.id = ") + QString::number(Ecole::Etats::SansDivision); }},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    c.choisir();
    EXPECT_EQ(f.GetRequestWhere(), c.where());
    requetes << f.Requete();
    const QList<int> lignes = ids(f);
    EXPECT_TRUE(lignes.contains(Ecole::Etats::SansDivision));
    EXPECT_FALSE(lignes.contains(Ecole::Individu::MoreauArthur) && f.individu == 0);
    EXPECT_FALSE(lignes.contains(Ecole::Tiers::Individu));
    // Every pupil of the lycée without division stays.
    if (f.individu == 0)
      for (const QVariant& id : sansDivision) EXPECT_TRUE(lignes.contains(id.toInt())) << id.toInt();
    if (f.individu != 0) {
      EXPECT_EQ(lignes, QList<int>{Ecole::Etats::SansDivision});
    }
  }
  // The box ticked: the TEMPO divisions come back, no condition of theirs.
  f.individu = 0;
  f.ListBox1->CheckAll();
  f.Divisions->Checkbox_displayTempo->click();
  EXPECT_EQ(f.GetRequestWhere(), U(" where ") + etabs);
  EXPECT_TRUE(ids(f).contains(Ecole::Individu::MoreauArthur));
  requetes << f.Requete();
  EXPECT_EQ(PreparerRequetes(*db, requetes), QStringList());
}

TEST_F(RequetesEtatsTest, EveryStatementOfTheReportBaseIsPrepared) {
  demarrerAvec(true);
  QStringList requetes;
  for (TZylClientDataSet* ds : DM()->ListesReference())
    if (!ds->CommandText().isEmpty()) requetes << ds->CommandText();
  for (bool avecTempo : {false, true}) {
    requetes << TDM::RequeteDivisions(QString(), avecTempo)
             << TDM::RequeteDivisions(EtabSelected->GetFiltreEtab(U("DIVISION.etablissement")), avecTempo);
  }
  QString divisions;
  DM()->GetSQLDivisions(divisions);
  requetes << divisions << TDM::RequetePresenceResto(U("PASSAGE.JOUR = '2025-01-14'"));
  QString sansTempo;
  TDM::GetConditionSansTempo(U("INDIVIDU.DIVISION"), sansTempo);
  requetes << U("select INDIVIDU.ID from INDIVIDU where") + sansTempo;
  EXPECT_EQ(PreparerRequetes(*db, requetes), QStringList());

  // A table named by its name where the statement gave it an alias: the
  // server refuses it, and the failure says which statement and why.
  const QString alias = U("select INDIVIDU.ID, i.NOM from INDIVIDU i where") + sansTempo;
  const QStringList echecs = PreparerRequetes({requetes.first(), alias});
  ASSERT_EQ(echecs.size(), 1);
  EXPECT_TRUE(echecs.first().startsWith(alias + U("\n"))) << echecs.first().toStdString();
  EXPECT_TRUE(echecs.first().contains(U("INDIVIDU.ID"))) << echecs.first().toStdString();
  EXPECT_TRUE(echecs.first().contains(U("Column unknown"))) << echecs.first().toStdString();
}

}  // namespace
