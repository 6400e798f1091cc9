/*
 * Runs two report windows over history data on a shared base. The base constructor builds four
 * check lists, a period and the sorts from the names its subclass passes, and FormShow fills the
 * lists from the source. VisualiserClick then opens the subclass's Requete on DataSDS and hands
 * that data set to the report and the export. A subclass chooses the names and pairs the Where and
 * Requete builders that belong together.
 */
#include "reports/individuals/historique_individus_forms.h"
#include "app/window_classes.h"
#include "foundation/data/global_connection.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/report_run.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/zyl_radio_group.h"
#include "platform/base/texte_utf8.h"
#include "platform/report/report.h"
#include "reports/individuals/historique_individus.h"
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace HI = HistoriqueIndividus;

namespace {
// Builds one tab with a check list and its two buttons, and returns the list so that FormShow can
// fill it and Conditions can read it. champ is the column used in the SQL condition, titre the
// tab's text, and n the suffix of the object names: 2 gives ListBox2 and TabSheet2.
TZylDatasetCheckListBox* page(QTabWidget* pages, const QString& champ, const QString& titre, int n) {
  auto* l = new TZylDatasetCheckListBox;
  l->setObjectName(S("ListBox") + QString::number(n));
  l->SetFieldname(champ);
  l->SetFieldLabel(titre);
  // The history holds texts and no numeric keys, so the checked values have to be compared as
  // strings.
  l->SetStringIdentifiers(true);
  auto* w = new QWidget;
  w->setObjectName(S("TabSheet") + QString::number(n));
  auto* v = new QVBoxLayout(w);
  v->addWidget(l, 1);
  auto* b = new QHBoxLayout;
  auto* tout = new QPushButton(S("Tout sélectionner"), w);
  auto* rien = new QPushButton(S("Ne rien sélectionner"), w);
  // l is also the context object, so the connection ends with the list and the lambda cannot run
  // on a deleted pointer.
  QObject::connect(tout, &QPushButton::clicked, l, [l] { l->CheckAll(); });
  QObject::connect(rien, &QPushButton::clicked, l, [l] { l->UnCheckAll(); });
  b->addWidget(tout);
  b->addWidget(rien);
  b->addStretch(1);
  v->addLayout(b);
  pages->addTab(w, titre);
  return l;
}
}  // namespace

// champs gives the condition columns in the order establishment, division, regime, status, the
// same order as the pages. The caption serves twice, as window title and later as the report's
// Title.
TFEtatHistoriqueIndividus::TFEtatHistoriqueIndividus(QWidget* parent, const char* nom, const QString& caption,
                                                     const QString& source, const QStringList& champs,
                                                     const QString& champDate,
                                                     const QList<std::pair<QString, QString>>& tris, const QString& modele)
    : TFModelEtat(parent), source_(source), modele_(modele) {
  setObjectName(S(nom));
  setWindowTitle(caption);
  PageControl = new QTabWidget(this);
  PageControl->setObjectName(S("PageControl1"));
  // value() returns an empty text when champs is too short, where an index would be out of range.
  ListBox1 = page(PageControl, champs.value(0), S("Etablissements"), 1);
  ListBox2 = page(PageControl, champs.value(1), S("Divisions"), 2);
  ListBox3 = page(PageControl, champs.value(2), S("Régimes"), 3);
  ListBox4 = page(PageControl, champs.value(3), S("Statuts"), 4);
  auto* cadre = new QGroupBox(S("Période"));
  auto* lp = new QHBoxLayout(cadre);
  DatePanel = new TZylDateBetweenPanel(cadre);
  DatePanel->setObjectName(S("DatePanel"));
  DatePanel->Fieldname = champDate;
  DatePanel->FieldLabel = S("Période");
  lp->addWidget(DatePanel);
  lp->addStretch(1);
  RadioGroup = new TZylRadioGroup;
  RadioGroup->setObjectName(S("RadioGroup"));
  RadioGroup->setTitle(S("Tri d'impression"));
  for (const auto& [t, champsTri] : tris) RadioGroup->AjouterTri(t, champsTri);
  // Selecting the first sort now gives GetOrderByFields something to return if the user never
  // touches the group.
  RadioGroup->SetItemIndex(0);
  Visualiser = new QPushButton(S("Visualiser"));
  Visualiser->setObjectName(S("Visualiser"));
  auto* droite = new QVBoxLayout;
  droite->addWidget(cadre);
  droite->addWidget(RadioGroup);
  droite->addStretch(1);
  auto* bas = new QHBoxLayout;
  bas->addSpacing(44);  // the base's CSV button
  bas->addWidget(Visualiser, 1);
  droite->addLayout(bas);
  auto* corps = new QHBoxLayout;
  corps->addWidget(PageControl, 3);
  corps->addLayout(droite, 2);
  auto* racine = new QVBoxLayout(this);
  racine->setContentsMargins(9, 40, 9, 9);
  racine->addLayout(corps);
  resize(860, 480);
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
  // The connection has to be in place before VisualiserClick opens a statement on DataSDS.
  BindToGlobalConnection(DataSDS);
}

TFEtatHistoriqueIndividus::~TFEtatHistoriqueIndividus() = default;

// Reloads the lists whenever the window is shown. The column names are bare, even for the window
// whose conditions use qualified ones, because RequeteListe reads a single source.
void TFEtatHistoriqueIndividus::FormShow() {
  TFModelEtat::FormShow();
  const QStringList colonnes = {S("ETABLISSEMENT"), S("DIVISION"), S("REGIME"), S("STATUT")};
  const QList<TZylDatasetCheckListBox*> listes = {ListBox1, ListBox2, ListBox3, ListBox4};
  // The index ties colonnes to listes, so both must keep the same order, or a page would offer the
  // values of another column.
  for (int i = 0; i < 4; ++i) {
    TZylClientDataSet& ds = OuvrirRequete(HI::RequeteListe(source_, colonnes[i]));
    listes[i]->LoadOpenDataset(ds, false);
    ds.Close();
  }
  PageControl->setCurrentIndex(0);
}

// The parts are concatenated as they are, which works because the argument true asks each for its
// own leading " and ".
QString TFEtatHistoriqueIndividus::Conditions() const {
  return ListBox1->GetSQLCondition(true) + ListBox2->GetSQLCondition(true) + ListBox3->GetSQLCondition(true) +
         ListBox4->GetSQLCondition(true) + DatePanel->GetSQLCondition(true);
}

// Reruns the statement at each click, so the report follows the choices as they stand now. The
// base's handler comes first, then the data, then the report that reads it.
void TFEtatHistoriqueIndividus::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  DataSDS.Close();
  DataSDS.OpenSQL(Requete());
  Report& etat = ChargerEtat(modele_);
  // The variables are set where the template declares them, so both templates can share this code.
  etat.setVariableIfDeclared(S("Title"), windowTitle());
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  etat.setVariableIfDeclared(S("Selections"), S("Sélections\r\n") + ListBox1->GetSelectionLabel(S("\r\n")) +
                                                  ListBox2->GetSelectionLabel(S("\r\n")) +
                                                  ListBox3->GetSelectionLabel(S("\r\n")) +
                                                  ListBox4->GetSelectionLabel(S("\r\n")) +
                                                  DatePanel->GetSelectionLabel(S("\r\n")));
  etat.bindDataset(S("main"), &DataSDS);
  // Export and report share one data set, so both give the rows of the same statement.
  SetExportDataSet(&DataSDS);
  // A MontrerEtat that has been set takes the finished report in place of RunReport.
  if (MontrerEtat)
    MontrerEtat(etat);
  else
    RunReport(this, DataSDS, etat);
}

// Bare column names suffice, as the statement reads R_MODIFICATION_INDIVIDU alone. The period
// bears on the date of the change.
TFEtatGeneralModificationIndividu::TFEtatGeneralModificationIndividu(QWidget* parent)
    : TFEtatHistoriqueIndividus(parent, "FEtatGeneralModificationIndividu", S("Transfert badges"), HI::kSourceTransferts,
                                {S("ETABLISSEMENT"), S("DIVISION"), S("REGIME"), S("STATUT")}, S("DATE_MODIF"),
                                HI::TrisTransferts(), S("General\\ModificationIndividu")) {}

QString TFEtatGeneralModificationIndividu::Requete() const {
  return HI::RequeteTransferts(HI::WhereTransferts(Conditions()), RadioGroup->GetOrderByFields());
}

// The names carry the table's prefix, as in the select of RequeteSuppressions. The period bears on
// the date of deletion.
TFEtatGeneralSuppressionIndividus::TFEtatGeneralSuppressionIndividus(QWidget* parent)
    : TFEtatHistoriqueIndividus(parent, "FEtatGeneralSuppressionIndividus", S("Suppression fiches"),
                                HI::kSourceSuppressions,
                                {S("H_INDIVIDU.ETABLISSEMENT"), S("H_INDIVIDU.DIVISION"), S("H_INDIVIDU.REGIME"),
                                 S("H_INDIVIDU.STATUT")},
                                S("H_INDIVIDU.DATE_DELETE"), HI::TrisSuppressions(), S("General\\SuppressionIndividus")) {}

// RequeteSuppressions has no where of its own, so the keyword must come from WhereSuppressions.
// With WhereTransferts, the conditions would follow the table's name with a bare " and ".
QString TFEtatGeneralSuppressionIndividus::Requete() const {
  return HI::RequeteSuppressions(HI::WhereSuppressions(Conditions()), RadioGroup->GetOrderByFields());
}

// The registered name is a text apart from the type, so renaming a class leaves it unchanged until
// it is edited here too.
void EnregistrerFenetresHistoriqueIndividus() {
  EnregistrerDialogue<TFEtatGeneralModificationIndividu>("TFEtatGeneralModificationIndividu");
  EnregistrerDialogue<TFEtatGeneralSuppressionIndividus>("TFEtatGeneralSuppressionIndividus");
}
