/*
 * Builds the two family-quotient report windows and turns their widgets into the choice structures
 * that EtatsQuotient works from. A constructor creates the tabs and sorts, FormShow fills the
 * lists, and "Visualiser" reads the choices once through Choix, fills dataSDS and shows it. The
 * first window binds dataSDS to a report template; the second hands it to a result window with a
 * message. dataSDS is a member that also serves the export, so it has to outlive the click that
 * filled it. Each window's final display can be replaced through a std::function member.
 */
#include "aids/quotient/etats_quotient_forms.h"
#include "app/window_classes.h"
#include "foundation/common/date_routines.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/report_run.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_combo_box.h"
#include "foundation/ui/zyl_radio_group.h"
#include "platform/base/texte_utf8.h"
#include "platform/report/report.h"
#include "reports/framework/disposition_etats.h"
#include "reports/frame_list_box_division.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

using namespace DispositionEtats;

namespace {
// The selections' column, the sort and "Visualiser" at the right.
void disposer(TFModelEtat* f, QTabWidget* pages, QWidget* options, TZylRadioGroup* tri, QPushButton* visualiser) {
  auto* droite = new QVBoxLayout;
  if (options) droite->addWidget(options);
  droite->addWidget(tri);
  droite->addStretch(1);
  auto* bas = new QHBoxLayout;
  bas->addSpacing(44);  // the base's CSV button
  bas->addWidget(visualiser, 1);
  droite->addLayout(bas);
  auto* corps = new QHBoxLayout;
  corps->addWidget(pages, 3);
  corps->addLayout(droite, 2);
  // Creating this layout on f is what gives the widgets their owner: they were built without a
  // parent, and adding the nested layouts here makes them children of the form, deleted with it.
  auto* racine = new QVBoxLayout(f);
  racine->setContentsMargins(9, 40, 9, 9);
  racine->addLayout(corps);
  f->resize(860, 460);
}

// ouvrir opens the local dataset and the list is loaded from it at once; the dataset is destroyed
// on return, so nothing may keep a reference to it.
void charger(TZylDatasetCheckListBox* l, void (*ouvrir)(TZylClientDataSet&), bool avecAucun) {
  TZylClientDataSet ds;
  ouvrir(ds);
  l->LoadOpenDataset(ds, avecAucun);
}

// Trimming turns a condition made only of blanks into an empty string. Choix appends the result
// without testing it, so Conditions can contain empty entries.
QString conditionListe(TZylDatasetCheckListBox* l) {
  QString c = l->GetSQLCondition(false);
  return c.trimmed();
}
}  // namespace

// ================================================================ "Quotient familial"

TFEtatQuotientFamilial::TFEtatQuotientFamilial(QWidget* parent) : TFModelEtat(parent) {
  setObjectName(S("FEtatQuotientFamilial"));
  setWindowTitle(S("Quotient familial"));
  PageControl = Nomme(new QTabWidget, "PageControl");
  ListBox1 = Liste("ListBox1", "ETABLISSEMENT.ID", "Etablissements");
  listbox2 = Nomme(new TFrameListBox_Division, "listbox2");
  ListBox3 = Liste("ListBox3", "REGIME.ID", "Régimes");
  ListBox4 = Liste("ListBox4", "INDIVIDU.QUOTIENT_FAMILIAL", "Quotient familial");
  listbox5 = Liste("listbox5", "justificatif", "Type justificatif");
  // This list is identified by captions, not numbers: OuvrirTypesJustificatif gives the same text
  // as id and designation, and Choix passes the checked items on as they are.
  listbox5->SetStringIdentifiers(true);
  PageControl->addTab(PageListe(ListBox1), S("Etablissements"));
  PageControl->addTab(listbox2, S("Divisions"));
  PageControl->addTab(PageListe(ListBox3), S("Régimes"));
  PageControl->addTab(PageListe(ListBox4), S("Quotient familial"));
  // The page is kept because CheckBoxDetailClick finds its tab through the widget, whatever the
  // tab's position.
  PageJustificatif = PageListe(listbox5);
  PageControl->addTab(PageJustificatif, S("Type justificatif"));

  auto* options = new QWidget;
  auto* lo = new QVBoxLayout(options);
  lo->setContentsMargins(0, 0, 0, 0);
  CheckBoxDetail = Nomme(new QCheckBox(S("Afficher le détail")), "CheckBoxDetail");
  CheckBoxIndivWithQuotient =
      Nomme(new QCheckBox(S("seulement les individus avec régime type quotient ")), "CheckBoxIndivWithQuotient");
  CheckBoxIndivWithQuotient->setChecked(true);
  lo->addWidget(CheckBoxDetail);
  lo->addWidget(CheckBoxIndivWithQuotient);
  RadioGroup = Nomme(new TZylRadioGroup, "RadioGroup");
  RadioGroup->setTitle(S("Tri d'impression"));
  const auto tris = EtatsQuotient::TrisQuotientFamilial();
  // The last sort, by justification type, makes sense in detail mode only and is left out here;
  // CheckBoxDetailClick adds it. With six sorts the loop takes indexes 0 to 4.
  for (int i = 0; i < tris.size() - 1; ++i) RadioGroup->AjouterTri(tris[i].first, tris[i].second);
  RadioGroup->SetItemIndex(0);
  Visualiser = Nomme(new QPushButton(S("Visualiser")), "Visualiser");
  disposer(this, PageControl, options, RadioGroup, Visualiser);
  // The clicked signal comes from the user's click, not from setChecked, so code that changes the
  // box must call CheckBoxDetailClick itself.
  connect(CheckBoxDetail, &QCheckBox::clicked, this, GuardedSlot([this] { CheckBoxDetailClick(); }));
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
}

TFEtatQuotientFamilial::~TFEtatQuotientFamilial() = default;

void TFEtatQuotientFamilial::FormShow() {
  TFModelEtat::FormShow();
  RemplirListeEtablissements(*ListBox1);
  RemplirListeRegimes(*ListBox3);
  charger(ListBox4, &EtatsQuotient::OuvrirQuotientsAnnee, true);
  charger(listbox5, &EtatsQuotient::OuvrirTypesJustificatif, true);
  PageControl->setCurrentIndex(0);
  // Nothing else has hidden the justification tab yet: this call brings the tab and the sorts in
  // line with the box when the window opens.
  CheckBoxDetailClick();
}

// Keeps the justification tab and its sort in step with the box. The sort goes in last, so the
// indexes of the others do not move, and its presence is tested first because FormShow also calls
// this, possibly with the sort already there.
void TFEtatQuotientFamilial::CheckBoxDetailClick() {
  const bool detail = CheckBoxDetail->isChecked();
  PageControl->setTabVisible(PageControl->indexOf(PageJustificatif), detail);
  // Read before the sorts are rebuilt, since clearing them may lose the selection.
  const int index = RadioGroup->ItemIndex();
  const QString libelle = EtatsQuotient::TriJustificatif();
  const bool present = RadioGroup->Items().contains(libelle);
  if (detail && !present) {
    RadioGroup->AjouterTri(libelle, EtatsQuotient::TrisQuotientFamilial().last().second);
  } else if (!detail && present) {
    // The extra sort is taken away by rebuilding the whole list without it.
    RadioGroup->ClearTris();
    const auto tris = EtatsQuotient::TrisQuotientFamilial();
    for (int i = 0; i < tris.size() - 1; ++i) RadioGroup->AjouterTri(tris[i].first, tris[i].second);
  }
  // With the justification sort chosen (5 of six), unticking the box leaves five sorts: 5 is out
  // of range and the first sort is taken. Index 2 would be kept, and -1 also gives 0.
  RadioGroup->SetItemIndex(index >= 0 && index < RadioGroup->Items().size() ? index : 0);
}

QString TFEtatQuotientFamilial::GetRequestWhere() { return EtatsQuotient::WhereQuotientFamilial(Choix()); }

// Takes a snapshot of the widgets. The establishments go through their rules rather than through
// conditionListe like the regimes and quotients.
TChoixQuotientFamilial TFEtatQuotientFamilial::Choix() {
  TChoixQuotientFamilial c;
  c.IndividusAvecQuotient = CheckBoxIndivWithQuotient->isChecked();
  c.Detail = CheckBoxDetail->isChecked();
  QString etab;
  AjouterFiltreEtablissement(etab, ListBox1->Rules());
  c.Conditions << etab << listbox2->GetWhere(false) << conditionListe(ListBox3) << conditionListe(ListBox4);
  // Everything checked and nothing checked both mean no restriction, so the list stays empty in
  // either case. Ticks left on the hidden tab are ignored outside detail mode.
  if (c.Detail && !listbox5->IsAllOrNoneChecked()) c.Justificatifs = listbox5->GetCheckedItems();
  c.Tri = RadioGroup->GetSelectedCaption();
  c.OrdreTri = RadioGroup->GetOrderByFields();
  const QString fin = S("\r\n");
  // The justification text follows the same condition as its filter, so the report does not
  // announce a selection that was not applied.
  c.Selections = S("Sélections\r\n") + ListBox1->GetSelectionLabel(fin) + listbox2->GetSelectionLabel(fin) +
                 ListBox3->GetSelectionLabel(fin) + (c.Detail ? listbox5->GetSelectionLabel(fin) : QString()) +
                 ListBox4->GetSelectionLabel(fin);
  return c;
}

void TFEtatQuotientFamilial::VisualiserClick() {
  // Read once, so that the rows and the report's variables describe the same selection.
  const TChoixQuotientFamilial c = Choix();
  EtatsQuotient::RemplirQuotientFamilial(dataSDS, c);
  Report& etat = ChargerEtat(EtatsQuotient::ModeleQuotientFamilial());
  const QVariantMap v = EtatsQuotient::VariablesQuotientFamilial(c);
  for (auto it = v.begin(); it != v.end(); ++it) etat.setVariableIfDeclared(it.key(), it.value());
  etat.bindDataset(S("main"), &dataSDS);
  SetExportDataSet(&dataSDS);
  if (MontrerEtat) MontrerEtat(etat);
  else RunReport(this, dataSDS, etat);
}

// ================================================================ "Procédure Quotient familial"

TFEtatQFMontantDu::TFEtatQFMontantDu(QWidget* parent) : TFModelEtat(parent) {
  setObjectName(S("FEtatQFMontantDu"));
  setWindowTitle(S("Procédure Quotient familial"));
  PageControl = Nomme(new QTabWidget, "PageControl");
  // The lists name columns of INDIVIDU, the table this query's conditions rely on, where the first
  // window uses ETABLISSEMENT.ID and REGIME.ID.
  ListBox1 = Liste("ListBox1", "INDIVIDU.ETABLISSEMENT", "Etablissements");
  listbox2 = Nomme(new TFrameListBox_Division, "listbox2");
  ListBox3 = Liste("ListBox3", "INDIVIDU.regime", "Régimes");
  ListBox4 = Liste("ListBox4", "INDIVIDU.statut", "Statut");
  PageControl->addTab(PageListe(ListBox1), S("Etablissements"));
  PageControl->addTab(listbox2, S("Divisions"));
  PageControl->addTab(PageListe(ListBox3), S("Régimes"));
  PageControl->addTab(PageListe(ListBox4), S("Statuts"));

  auto* options = new QWidget;
  auto* lo = new QHBoxLayout(options);
  lo->setContentsMargins(0, 0, 0, 0);
  lo->addWidget(new QLabel(S("Mois")));
  comboMois = Nomme(new TZylComboBox, "comboMois");
  comboMois->SetFieldname(S("MOIS"));
  comboMois->SetFieldLabel(S("Mois"));
  lo->addWidget(comboMois, 1);
  RadioGroup = Nomme(new TZylRadioGroup, "RadioGroup");
  RadioGroup->setTitle(S("Tri d'impression"));
  for (const auto& [libelle, ordre] : EtatsQuotient::TrisQFMontantDu()) RadioGroup->AjouterTri(libelle, ordre);
  RadioGroup->SetItemIndex(0);
  Visualiser = Nomme(new QPushButton(S("Visualiser")), "Visualiser");
  disposer(this, PageControl, options, RadioGroup, Visualiser);
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
}

TFEtatQFMontantDu::~TFEtatQFMontantDu() = default;

void TFEtatQFMontantDu::FormShow() {
  TFModelEtat::FormShow();
  RemplirListeEtablissements(*ListBox1);
  RemplirListeRegimes(*ListBox3);
  RemplirListeStatuts(*ListBox4);
  // Emptied first, otherwise showing the window a second time would list the twelve months twice.
  comboMois->Clear();
  // Each item carries the month's number as its identifier and the month's name as its text; Choix
  // reads the number back, so February gives 2.
  for (int m = 1; m <= 12; ++m) comboMois->AjouterItem(QString::number(m), TMoisConvert::MoisToStr(m));
  comboMois->setCurrentIndex(0);
}

TChoixQFMontantDu TFEtatQFMontantDu::Choix() {
  TChoixQFMontantDu c;
  // With no month selected the choice falls back to January.
  c.Mois = comboMois->currentIndex() >= 0 ? comboMois->GetSelectedIntID() : 1;
  QString etab;
  AjouterFiltreEtablissement(etab, ListBox1->Rules());
  c.Conditions << etab << listbox2->GetWhere(false) << conditionListe(ListBox3) << conditionListe(ListBox4);
  c.OrdreTri = RadioGroup->GetOrderByFields();
  return c;
}

void TFEtatQFMontantDu::VisualiserClick() {
  const TChoixQFMontantDu c = Choix();
  EtatsQuotient::RemplirQFMontantDu(dataSDS, c);
  SetExportDataSet(&dataSDS);
  const QString message = EtatsQuotient::MessageQFMontantDu(c.Mois);
  // The replacement, when set, receives the same rows, caption and message as the default window.
  if (AfficherResultat) AfficherResultat(dataSDS, S("Quotient familial au mois"), message);
  else AfficherResultatDataset(dataSDS, S("Quotient familial au mois"), message);
}

void EnregistrerFenetresEtatsQuotient() {
  EnregistrerDialogue<TFEtatQuotientFamilial>("TFEtatQuotientFamilial");
  EnregistrerDialogue<TFEtatQFMontantDu>("TFEtatQFMontantDu");
}
