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
void charger(TZylDatasetCheckListBox* l, void (*ouvrir)(TZylClientDataSet&), bool avecAucun) {
  TZylClientDataSet ds;
  ouvrir(ds);
  l->LoadOpenDataset(ds, avecAucun);
}

QString conditionListe(TZylDatasetCheckListBox* l) {
  QString c = l->GetSQLCondition(false);
  return c.trimmed();
}
}  // namespace

// ================================================================ "Quotient familial"

TFEtatQuotientFamilial::TFEtatQuotientFamilial(QWidget* parent)
    : TFModelEtat(parent), Onglets(this, "ETABLISSEMENT.ID", "REGIME.ID", nullptr) {
  setObjectName(S("FEtatQuotientFamilial"));
  setWindowTitle(S("Quotient familial"));
  ListBox4 = Liste("ListBox4", "INDIVIDU.QUOTIENT_FAMILIAL", "Quotient familial");
  listbox5 = Liste("listbox5", "justificatif", "Type justificatif");
  listbox5->SetStringIdentifiers(true);
  Onglets.PageControl->addTab(PageListe(ListBox4), S("Quotient familial"));
  PageJustificatif = PageListe(listbox5);
  Onglets.PageControl->addTab(PageJustificatif, S("Type justificatif"));

  auto* options = new QVBoxLayout;
  CheckBoxDetail = nomme(new QCheckBox(S("Afficher le détail")), "CheckBoxDetail");
  CheckBoxIndivWithQuotient =
      nomme(new QCheckBox(S("seulement les individus avec régime type quotient ")), "CheckBoxIndivWithQuotient");
  CheckBoxIndivWithQuotient->setChecked(true);
  options->addWidget(CheckBoxDetail);
  options->addWidget(CheckBoxIndivWithQuotient);
  const auto tris = EtatsQuotient::TrisQuotientFamilial();
  RadioGroup = Tri(tris.first(tris.size() - 1));
  options->addWidget(RadioGroup);
  Visualiser = nomme(new QPushButton(S("Visualiser")), "Visualiser");
  Disposer(this, Onglets.PageControl, options, Visualiser);
  resize(860, 460);
  connect(CheckBoxDetail, &QCheckBox::clicked, this, GuardedSlot([this] { CheckBoxDetailClick(); }));
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
}

TFEtatQuotientFamilial::~TFEtatQuotientFamilial() = default;

void TFEtatQuotientFamilial::FormShow() {
  TFModelEtat::FormShow();
  Onglets.Remplir(*this);
  charger(ListBox4, &EtatsQuotient::OuvrirQuotientsAnnee, true);
  charger(listbox5, &EtatsQuotient::OuvrirTypesJustificatif, true);
  Onglets.PageControl->setCurrentIndex(0);
  CheckBoxDetailClick();
}

void TFEtatQuotientFamilial::CheckBoxDetailClick() {
  const bool detail = CheckBoxDetail->isChecked();
  Onglets.PageControl->setTabVisible(Onglets.PageControl->indexOf(PageJustificatif), detail);
  const int index = RadioGroup->ItemIndex();
  const QString libelle = EtatsQuotient::TriJustificatif();
  const bool present = RadioGroup->Items().contains(libelle);
  if (detail && !present) {
    RadioGroup->AjouterTri(libelle, EtatsQuotient::TrisQuotientFamilial().last().second);
  } else if (!detail && present) {
    RadioGroup->ClearTris();
    const auto tris = EtatsQuotient::TrisQuotientFamilial();
    for (int i = 0; i < tris.size() - 1; ++i) RadioGroup->AjouterTri(tris[i].first, tris[i].second);
  }
  RadioGroup->SetItemIndex(index >= 0 && index < RadioGroup->Items().size() ? index : 0);
}

QString TFEtatQuotientFamilial::GetRequestWhere() { return EtatsQuotient::WhereQuotientFamilial(Choix()); }

TChoixQuotientFamilial TFEtatQuotientFamilial::Choix() {
  TChoixQuotientFamilial c;
  c.IndividusAvecQuotient = CheckBoxIndivWithQuotient->isChecked();
  c.Detail = CheckBoxDetail->isChecked();
  QString etab;
  AjouterFiltreEtablissement(etab, Onglets.ListBox1->Rules());
  c.Conditions << etab << Onglets.listbox2->GetWhere(false) << conditionListe(Onglets.ListBox3)
               << conditionListe(ListBox4);
  if (c.Detail && !listbox5->IsAllOrNoneChecked()) c.Justificatifs = listbox5->GetCheckedItems();
  c.Tri = RadioGroup->GetSelectedCaption();
  c.OrdreTri = RadioGroup->GetOrderByFields();
  const QString fin = S("\r\n");
  c.Selections = Onglets.SelectionsSansStatuts() + (c.Detail ? listbox5->GetSelectionLabel(fin) : QString()) +
                 ListBox4->GetSelectionLabel(fin);
  return c;
}

void TFEtatQuotientFamilial::VisualiserClick() {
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

TFEtatQFMontantDu::TFEtatQFMontantDu(QWidget* parent)
    : TFModelEtat(parent), Onglets(this, "INDIVIDU.ETABLISSEMENT", "INDIVIDU.regime", "INDIVIDU.statut") {
  setObjectName(S("FEtatQFMontantDu"));
  setWindowTitle(S("Procédure Quotient familial"));
  auto* options = new QVBoxLayout;
  auto* mois = new QHBoxLayout;
  mois->addWidget(new QLabel(S("Mois")));
  comboMois = nomme(new TZylComboBox, "comboMois");
  comboMois->SetFieldname(S("MOIS"));
  comboMois->SetFieldLabel(S("Mois"));
  mois->addWidget(comboMois, 1);
  options->addLayout(mois);
  RadioGroup = Tri(EtatsQuotient::TrisQFMontantDu());
  options->addWidget(RadioGroup);
  Visualiser = nomme(new QPushButton(S("Visualiser")), "Visualiser");
  Disposer(this, Onglets.PageControl, options, Visualiser);
  resize(860, 460);
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
}

TFEtatQFMontantDu::~TFEtatQFMontantDu() = default;

void TFEtatQFMontantDu::FormShow() {
  TFModelEtat::FormShow();
  Onglets.Remplir(*this);
  comboMois->Clear();
  for (int m = 1; m <= 12; ++m) comboMois->AjouterItem(QString::number(m), TMoisConvert::MoisToStr(m));
  comboMois->setCurrentIndex(0);
}

TChoixQFMontantDu TFEtatQFMontantDu::Choix() {
  TChoixQFMontantDu c;
  c.Mois = comboMois->currentIndex() >= 0 ? comboMois->GetSelectedIntID() : 1;
  QString etab;
  AjouterFiltreEtablissement(etab, Onglets.ListBox1->Rules());
  c.Conditions << etab << Onglets.listbox2->GetWhere(false) << conditionListe(Onglets.ListBox3)
               << conditionListe(Onglets.ListBox4);
  c.OrdreTri = RadioGroup->GetOrderByFields();
  return c;
}

void TFEtatQFMontantDu::VisualiserClick() {
  const TChoixQFMontantDu c = Choix();
  EtatsQuotient::RemplirQFMontantDu(dataSDS, c);
  SetExportDataSet(&dataSDS);
  const QString message = EtatsQuotient::MessageQFMontantDu(c.Mois);
  if (AfficherResultat) AfficherResultat(dataSDS, S("Quotient familial au mois"), message);
  else AfficherResultatDataset(dataSDS, S("Quotient familial au mois"), message);
}

void EnregistrerFenetresEtatsQuotient() {
  EnregistrerDialogue<TFEtatQuotientFamilial>("TFEtatQuotientFamilial");
  EnregistrerDialogue<TFEtatQFMontantDu>("TFEtatQFMontantDu");
}
