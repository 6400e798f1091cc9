/*
 * Lets the user tick filters, choose a sort and a period, and print the granted aids. Each list is
 * tied to an SQL column and yields a condition; Selection gathers them, and etat_ does the
 * querying and computing. SetTypeAide has to come before FormShow, which reads the switches and
 * fills the lists according to the kind. VisualiserClick then refreshes the family-quotient aids,
 * computes the datasets and binds them to the report, in that order.
 */
#include "aids/etat_aides_attribuees_form.h"
#include "app/data/listes_references.h"
#include "app/window_classes.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/progress_form.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/zyl_radio_group.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/report/report.h"
#include "reports/frame_list_box_division.h"
#include "reports/framework/disposition_etats.h"
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

using namespace DispositionEtats;

TFEtatGeneralAidesAttribuees::TFEtatGeneralAidesAttribuees(QWidget* parent) : TFModelEtat(parent) {
  setObjectName(S("FEtatGeneralAidesAttribuees"));
  setWindowTitle(S("Aides attribuées"));
  PageControl1 = nomme(new QTabWidget, "PageControl1");
  // The column given to each list ends up in the queries of TEtatAidesAttribuees, so it must use
  // their names: INDIVIDU for the person, ai for the granted aid.
  ListBox1 = Liste("ListBox1", "INDIVIDU.ETABLISSEMENT", "Etablissements");
  listbox2 = nomme(new TFrameListBox_Division, "listbox2");
  ListBox3 = Liste("ListBox3", "INDIVIDU.regime", "Régimes");
  ListBox4 = Liste("ListBox4", "ai.aide", "Aides");
  ListBox5 = Liste("ListBox5", "ai.trimestre", "Trimestres");
  ListBox6 = Liste("ListBox6", "INDIVIDU.QUOTIENT_FAMILIAL", "Tranches");
  ListBox6->SetNoneSelectionDesignation(S("Non défini"));
  PageControl1->addTab(PageListe(ListBox1), S("Etablissements"));
  PageControl1->addTab(listbox2, S("Divisions"));
  PageControl1->addTab(PageListe(ListBox3), S("Régimes"));
  PageControl1->addTab(PageListe(ListBox4), S("Aides"));
  // The page is kept so that SetTypeAide can find its tab by widget, whatever its position.
  pageTrimestres_ = PageListe(ListBox5);
  PageControl1->addTab(pageTrimestres_, S("Trimestres"));
  pageTranches_ = PageListe(ListBox6);
  PageControl1->addTab(pageTranches_, S("Tranches"));
  // Hidden until FormShow has read whether the family quotient is in use.
  PageControl1->setTabVisible(PageControl1->indexOf(pageTranches_), false);
  DatePanel = PanneauPeriode("ai.DATE_ATTRIBUTION");
  RadioGroup = nomme(new TZylRadioGroup, "RadioGroup");
  RadioGroup->setTitle(S("Tri d'impression"));
  remplirTris();
  Visualiser = nomme(new QPushButton(S("Visualiser")), "Visualiser");
  auto* options = new QVBoxLayout;
  options->addWidget(CadrePeriode(DatePanel));
  options->addWidget(RadioGroup);
  Disposer(this, PageControl1, options, Visualiser);
  resize(860, 500);
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
}

TFEtatGeneralAidesAttribuees::~TFEtatGeneralAidesAttribuees() = default;

void TFEtatGeneralAidesAttribuees::SetTypeAide(int type) {
  etat_.SetTypeAide(type);
  const int page = PageControl1->indexOf(pageTrimestres_);
  // Tests the kind held by etat_ and not `type`, since any value but 2 has been turned into 1.
  if (etat_.TypeAide() == 2) {
    setWindowTitle(S("Aides attribuées produits"));
    PageControl1->setTabText(page, S("Produit"));
    // The list keeps its place but now filters on the product, a column that the product queries
    // reach through their joins.
    ListBox5->SetFieldname(S("FRAIS.id"));
    ListBox5->SetFieldLabel(S("Produit"));
  } else {
    setWindowTitle(S("Aides attribuées"));
    PageControl1->setTabText(page, S("Trimestres"));
    ListBox5->SetFieldname(S("ai.trimestre"));
    ListBox5->SetFieldLabel(S("Trimestres"));
  }
  // The caption of one sort depends on the kind: Produit or Trimestre.
  remplirTris();
}

void TFEtatGeneralAidesAttribuees::remplirTris() {
  // Emptied first because this runs several times for one window. The choice goes back to the
  // first sort each time.
  RadioGroup->ClearTris();
  for (const auto& [libelle, ordre] : TEtatAidesAttribuees::Tris(etat_.TypeAide(), etat_.Switches.QuotientFamilial))
    RadioGroup->AjouterTri(libelle, ordre);
  RadioGroup->SetItemIndex(0);
}

void TFEtatGeneralAidesAttribuees::FormShow() {
  TFModelEtat::FormShow();
  // Read before the rest, because the sorts, the tranche tab and its list depend on the result.
  etat_.LireSwitches();
  remplirTris();
  RemplirListeEtablissements(*ListBox1);
  RemplirListeRegimes(*ListBox3, true);
  RemplirListeAides(*ListBox4);
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  if (etat_.TypeAide() == 2) {
    // The none item stands for the aids without product.
    ds.OpenSQL(RequeteListeReference(QStringLiteral("FRAIS")));
    ListBox5->LoadOpenDataset(ds, true);
    ds.Close();
  } else {
    ListBox5->Clear();
    for (int t = 1; t <= 3; ++t) ListBox5->AjouterItemCoche(QString::number(t), S("Trimestre ") + QString::number(t));
  }
  const bool qf = etat_.Switches.QuotientFamilial;
  PageControl1->setTabVisible(PageControl1->indexOf(pageTranches_), qf);
  if (qf) {
    try {
      ds.OpenSQL(RequeteListeTranchesQuotient());
      ListBox6->LoadOpenDataset(ds, true);
      ds.Close();
    } catch (const std::exception&) {
      // Without readable tranches the list stays empty.
    }
  }
  // The period starts with the school year.
  try {
    ds.OpenSQL(S("select ANNEECOURANTE from PARAMETRES_GENERAUX"));
    // A current year of 2023 gives 1 September 2023. With no row, or a year of 0, the date is left
    // untouched.
    if (!ds.IsEmpty() && ds.Fields(0).AsInteger() > 0)
      DatePanel->EditDebut()->SetDate(DateTime::fromDate(ds.Fields(0).AsInteger(), 9, 1));
    ds.Close();
  } catch (const std::exception&) {
  }
  PageControl1->setCurrentIndex(0);
}

// A field left empty sets no limit, because Where skips blank conditions.
TSelectionAidesAttribuees TFEtatGeneralAidesAttribuees::Selection() const {
  TSelectionAidesAttribuees s;
  AjouterFiltreEtablissement(s.Etablissements, ListBox1->Rules());
  s.Divisions = listbox2->GetWhere(false).trimmed();
  s.Regimes = ListBox3->GetSQLCondition(false).trimmed();
  s.Aides = ListBox4->GetSQLCondition(false).trimmed();
  s.TrimestresOuProduits = ListBox5->GetSQLCondition(false).trimmed();
  // Not read while the tab is hidden, so a list the user cannot see does not filter the report.
  if (etat_.Switches.QuotientFamilial) s.Tranches = ListBox6->GetSQLCondition(false).trimmed();
  s.Periode = DatePanel->GetSQLCondition(false).trimmed();
  return s;
}

QString TFEtatGeneralAidesAttribuees::GetRequestWhere(bool sommaire, bool restreint) const {
  return etat_.Where(Selection(), sommaire, restreint);
}

void TFEtatGeneralAidesAttribuees::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  // Taken once, so that the refresh and the computation work on the same choices.
  const TSelectionAidesAttribuees s = Selection();
  if (etat_.TypeAide() == 1 && etat_.Switches.QuotientFamilial) {
    try {
      bool ouverte = false;
      // The progress window opens at the first callback, when the total is known; with no
      // individual to compute it does not open at all.
      etat_.RafraichirQuotientFamilial(etat_.Where(s, false, true), [&](int n, int total) {
        if (!ouverte) TFProgress::ShowWaitMax(total, S("Calcul des aides quotient familial en cours ..."));
        ouverte = true;
        TFProgress::StepIt();
        (void)n;
      });
    } catch (...) {
      // Closed on failure too, or the progress window would stay on screen behind the error.
      TFProgress::CloseProgress();
      throw;
    }
    TFProgress::CloseProgress();
  }
  const QString tri = RadioGroup->GetSelectedCaption();
  // Qt stacks override cursors, so this one needs exactly one restore on each way out, including
  // the exception.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    // The caption is compared with the text given in Tris. Changing it in one place only would
    // drop the tranche index without any error.
    etat_.Calculer(s, RadioGroup->GetOrderByFields(), tri == S("Tranche"));
  } catch (...) {
    QApplication::restoreOverrideCursor();
    throw;
  }
  QApplication::restoreOverrideCursor();
  const QString fin = S("\r\n");
  QString selections = S("Sélections\r\n") + ListBox1->GetSelectionLabel(fin) + listbox2->GetSelectionLabel(fin) +
                       ListBox3->GetSelectionLabel(fin) + ListBox4->GetSelectionLabel(fin) +
                       ListBox5->GetSelectionLabel(fin);
  if (etat_.Switches.QuotientFamilial) selections += ListBox6->GetSelectionLabel(fin);
  selections += DatePanel->GetSelectionLabel(fin);
  Report& etat = ChargerEtat(TEtatAidesAttribuees::Modele(etat_.TypeAide()));
  const QVariantMap v = etat_.Variables(tri, selections);
  for (auto it = v.begin(); it != v.end(); ++it) etat.setVariableIfDeclared(it.key(), it.value());
  etat.setVariableIfDeclared(S("Title"), windowTitle());
  // The report receives pointers to datasets owned by etat_, so they must stay alive as long as it
  // uses them. A further click rebuilds these same datasets.
  etat.bindDataset(S("main"), &etat_.Detail);
  etat.bindDataset(S("sommaire"), &etat_.Sommaire);
  if (etat_.TypeAide() == 2) etat.bindDataset(S("produits"), &etat_.Produits);
  // The tranche totals, empty without the family quotient.
  else etat.bindDataset(S("tranches"), &etat_.Tranches);
  AjouterSignatures();
  SetExportDataSet(&etat_.Detail);
  Montrer(etat, etat_.Detail);
}

// The string is the name the window is registered under, so it has to follow whatever name callers
// ask for.
void EnregistrerFenetreAidesAttribuees() {
  EnregistrerDialogue<TFEtatGeneralAidesAttribuees>("TFEtatGeneralAidesAttribuees");
}
