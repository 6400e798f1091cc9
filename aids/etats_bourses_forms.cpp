/*
 * Drives the windows that print the scholarship reports, from the tabs of criteria to the finished
 * report. In each one the constructor lays out the tabs and sorts, FormShow fills the lists, and
 * VisualiserClick turns the checked items into an SQL condition, gets the rows, loads a template,
 * sets its variables and binds the rows as "main". The general list computes its rows in memory
 * through etat_, while the others open a query on dataSDS. Two of those also work out amounts row
 * by row, from the dataset's AfterScroll event. The lists must be filled before a click, since the
 * conditions and the printed selections are both read from them.
 */
#include "aids/etats_bourses_forms.h"
#include "aids/bourse_dm.h"
#include "app/window_classes.h"
#include "finance/calcul_soldes.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/common/constants.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/progress_form.h"
#include "foundation/ui/report_run.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/zyl_radio_group.h"
#include "platform/base/texte_utf8.h"
#include "platform/report/report.h"
#include "reports/dm.h"
#include "reports/frame_list_box_division.h"
#include "reports/framework/disposition_etats.h"
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

using namespace DispositionEtats;

TFEtatBoursesGenerale::TFEtatBoursesGenerale(QWidget* parent) : TFModelEtat(parent) {
  setObjectName(S("FEtatBoursesGenerale"));
  setWindowTitle(S("Liste générale des bourses"));
  PageControl1 = nomme(new QTabWidget, "PageControl1");
  ListBox1 = Liste("ListBox1", "INDIVIDU.ETABLISSEMENT", "Etablissements");
  listbox2 = nomme(new TFrameListBox_Division, "listbox2");
  ListBox3 = Liste("ListBox3", "INDIVIDU.REGIME", "Régimes");
  // These two lists filter on BOURSE_INDIV, where the others name INDIVIDU. Their conditions
  // therefore travel apart, through ConditionEchelonTaux, and GetRequestWhere leaves them out.
  ListboxEchelon = Liste("ListboxEchelon", "BOURSE_INDIV.echelon", "Echelons");
  Listboxtaux = Liste("Listboxtaux", "BOURSE_INDIV.taux", "Taux");
  PageControl1->addTab(PageListe(ListBox1), S("Etablissements"));
  PageControl1->addTab(listbox2, S("Divisions"));
  PageControl1->addTab(PageListe(ListBox3), S("Régimes"));
  PageControl1->addTab(PageListe(ListboxEchelon), S("Echelons"));
  PageControl1->addTab(PageListe(Listboxtaux), S("Taux"));

  RadioGroup = nomme(new TZylRadioGroup, "RadioGroup");
  RadioGroup->setTitle(S("Tri d'impression"));
  // The position of a button is later passed to Trier as the sort number, so the buttons must be
  // added in the order Tris() gives them. Rows here are sorted in memory and not by an ORDER BY.
  for (const auto& [libelle, ordre] : TEtatBoursesGenerale::Tris()) RadioGroup->AjouterTri(libelle, ordre);
  RadioGroup->SetItemIndex(0);
  ButtonVisualiser = nomme(new QPushButton(S("Visualiser")), "ButtonVisualiser");

  DispositionEtats::Disposer(this, PageControl1, RadioGroup, ButtonVisualiser);
  resize(860, 460);
  connect(ButtonVisualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
}

TFEtatBoursesGenerale::~TFEtatBoursesGenerale() = default;

void TFEtatBoursesGenerale::FormShow() {
  TFModelEtat::FormShow();
  RemplirListeEtablissements(*ListBox1);
  RemplirListeRegimes(*ListBox3, true);
  try {
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    // The scale gives a number and no wording, so the id is read a second time under the name
    // designation to serve as the label too: echelon 3 is listed as 3.
    ds.OpenSQL(S("select id, id as designation from BOURSE_ECHELON order by id"));
    ListboxEchelon->LoadOpenDataset(ds, false);
  } catch (const std::exception&) {
    // Without a readable scale the list stays empty.
  }
  // The rates are a fixed set held here, not read from the database. The same text is passed as
  // value and as caption, so rate 2 is shown as 2.
  for (const char* t : {"0", "1", "2", "3"}) Listboxtaux->AjouterItemCoche(S(t), S(t));
  PageControl1->setCurrentIndex(0);
  // The result table is handed to the export as soon as the window shows, before a first
  // computation has filled it.
  SetExportDataSet(&ResultatCDS);
}

// Builds the condition on the individuals from the establishments, divisions and regimes, without
// the word "where". The establishment filter goes first, into a still empty text, and the others
// are joined to it. With establishment filter E, no division condition and regime condition R, the
// result is "E and R"; with no condition at all it is empty.
QString TFEtatBoursesGenerale::GetRequestWhere() {
  QString where;
  AjouterFiltreEtablissement(where, ListBox1->Rules());
  for (const QString& c : {listbox2->GetWhere(false), ListBox3->GetSQLCondition(false).trimmed()}) {
    // A blank condition has to be skipped, otherwise the text would end in " and " or hold two in
    // a row, and the SQL would not parse. The division condition arrives untrimmed, hence the trim
    // in the test.
    if (c.trimmed().isEmpty()) continue;
    where += (where.trimmed().isEmpty() ? QString() : S(" and ")) + c;
  }
  return where;
}

// Gives the condition on echelon and rate, or an empty text when neither list narrows anything.
// With some echelons checked and all the rates, the echelon condition stands alone; with both
// lists partly checked, the two are joined by " and ".
QString TFEtatBoursesGenerale::ConditionEchelonTaux() {
  QStringList c;
  for (TZylDatasetCheckListBox* l : {ListboxEchelon, Listboxtaux})
    if (!l->IsAllOrNoneChecked()) c << l->GetSQLCondition(false).trimmed();
  // QString() equals any empty string in Qt, so this drops the conditions that were blank after
  // trimming, and join cannot leave a stray " and ".
  c.removeAll(QString());
  return c.join(S(" and "));
}

void TFEtatBoursesGenerale::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  {
    // Every holder's balances are computed: the waiting window stays open
    // meanwhile, but for a workstation in debug mode.
    const bool attente = !IsDebugMode();
    // Cleans up through its destructor, so the waiting window and the cursor are also put back
    // when the computation throws. The enclosing braces matter: they end its life before the
    // report is shown, which would otherwise open under the wait cursor. It is declared before the
    // cursor is changed, so a failure in ShowProgress is covered as well.
    struct Fin {
      bool attente;
      ~Fin() {
        if (attente) TFProgress::CloseProgress();
        QApplication::restoreOverrideCursor();
      }
    } fin{attente};
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (attente) TFProgress::ShowProgress(this, S("Veuillez patienter..."), S("Annulation en cours..."), 0, 0, false);
    etat_.Calculer(GetRequestWhere(), ConditionEchelonTaux());
  }
  // A negative index, meaning no button selected, falls back to sort 0, nom;prenom. Index 2 is
  // passed on as it is and sorts by division.
  const int tri = std::max(0, RadioGroup->ItemIndex());
  // The sort comes before the copy into ResultatCDS, because the report and the export read that
  // table and not Lignes.
  etat_.Trier(tri);
  etat_.RemplirResultat(ResultatCDS);
  etat_.RemplirEchelons(CDSEchelonsSomme);
  const QString fin = S("\r\n");
  const QString selections = S("Sélections\r\n") + ListBox1->GetSelectionLabel(fin) + listbox2->GetSelectionLabel(fin) +
                             ListBox3->GetSelectionLabel(fin) + ListboxEchelon->GetSelectionLabel(fin) +
                             Listboxtaux->GetSelectionLabel(fin);
  // The template is the main difference between the detailed list and the totals: both are fed by
  // the same computation, tables and variables. It must be loaded before the variables and
  // datasets below can be attached to it.
  Report& etat = ChargerEtat(TEtatBoursesGenerale::Modele(totaux_));
  const QVariantMap v = etat_.Variables(RadioGroup->GetSelectedCaption(), selections);
  // The map holds names made from the echelon number, such as "NE3" for echelon 3, and a template
  // need not declare them all. Setting just the declared ones lets one map serve both templates.
  for (auto it = v.begin(); it != v.end(); ++it) etat.setVariableIfDeclared(it.key(), it.value());
  etat.setVariableIfDeclared(S("Title"), totaux_ ? S("Total bourses") : windowTitle());
  etat.bindDataset(S("main"), &ResultatCDS);
  // The echelon totals, where the template shows them.
  for (const DatasetDecl& d : etat.reportTemplate().datasets)
    if (d.name == S("echelons")) etat.bindDataset(d.name, &CDSEchelonsSomme);
  SetExportDataSet(&ResultatCDS);
  // When this callback is set it receives the finished report in place of RunReport. The report
  // must therefore be complete, with variables and datasets bound, before this point.
  if (MontrerEtat) MontrerEtat(etat);
  else RunReport(this, ResultatCDS, etat);
}

// ================================================================ "Bourses à traiter"

TFEtatBoursesAtraiter::TFEtatBoursesAtraiter(QWidget* parent)
    : TFModelEtat(parent), calcul_(std::make_unique<TCalculSoldes>()) {
  setObjectName(S("FEtatBoursesAtraiter"));
  setWindowTitle(S("Bourses à traiter"));
  // VisualiserClick dereferences BourseDM() to build its query, so the engine's modules are
  // created here, ahead of any click.
  calcul_->CreerModules();
  BindToGlobalConnection(dataSDS);
  PageControl1 = nomme(new QTabWidget, "PageControl1");
  ListBox1 = Liste("ListBox1", "INDIVIDU.ETABLISSEMENT", "Etablissements");
  listbox2 = nomme(new TFrameListBox_Division, "listbox2");
  ListBox3 = Liste("ListBox3", "INDIVIDU.REGIME", "Régimes");
  PageControl1->addTab(PageListe(ListBox1), S("Etablissements"));
  PageControl1->addTab(listbox2, S("Divisions"));
  PageControl1->addTab(PageListe(ListBox3), S("Régimes"));
  CheckBoxApayer = nomme(new QCheckBox(S("Uniquement les élèves à payer")), "CheckBoxApayer");
  RadioGroup = nomme(new TZylRadioGroup, "RadioGroup");
  RadioGroup->setTitle(S("Tri d'impression"));
  for (const auto& [libelle, ordre] : TrisBoursesATraiter()) RadioGroup->AjouterTri(libelle, ordre);
  RadioGroup->SetItemIndex(0);
  Visualiser = nomme(new QPushButton(S("Visualiser")), "Visualiser");

  auto* options = new QVBoxLayout;
  options->addWidget(CheckBoxApayer);
  options->addWidget(RadioGroup);
  DispositionEtats::Disposer(this, PageControl1, options, Visualiser);
  resize(860, 500);
  // The amounts to pay and to deduct are not columns of the query. They are computed when the
  // dataset moves to a row, so that the template's variables follow the current individual while
  // the report walks through the rows.
  dataSDS.AfterScroll = [this](DataSet&) { dataSDSAfterScroll(); };
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
}

// Defined here, where calcul_soldes.h is included, because destroying a unique_ptr needs the
// complete type of what it owns.
TFEtatBoursesAtraiter::~TFEtatBoursesAtraiter() = default;

void TFEtatBoursesAtraiter::FormShow() {
  TFModelEtat::FormShow();
  RemplirListeEtablissements(*ListBox1);
  RemplirListeRegimes(*ListBox3, true);
  PageControl1->setCurrentIndex(0);
}

QString TFEtatBoursesAtraiter::GetRequestWhere() {
  QString where;
  AjouterFiltreEtablissement(where, ListBox1->Rules());
  for (const QString& c : {listbox2->GetWhere(false), ListBox3->GetSQLCondition(false).trimmed()}) {
    if (c.trimmed().isEmpty()) continue;
    where += (where.trimmed().isEmpty() ? QString() : S(" and ")) + c;
  }
  return where;
}

// Puts the current individual's amounts into the report's variables. Opening the dataset can also
// trigger this, before a report has been loaded, hence the null test; past the last row or in an
// empty result there is no individual to compute for.
void TFEtatBoursesAtraiter::dataSDSAfterScroll() {
  Report* etat = Rapport();
  if (etat == nullptr || dataSDS.Eof() || dataSDS.IsEmpty()) return;
  // The query's ID column is the individual. On a row with ID 42, "Apayer" and "Deduit" are
  // computed for individual 42 and replace the values of the row before.
  const QVariantMap v = VariablesBoursesATraiter(*calcul_, dataSDS.FieldByName(S("ID")).AsInteger());
  for (auto it = v.begin(); it != v.end(); ++it) etat->setVariableIfDeclared(it.key(), it.value());
}

void TFEtatBoursesAtraiter::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  dataSDS.Close();
  // The dataset is closed first so that it can take the new SQL. Here the sort is done by the
  // database, with the ORDER BY fields of the selected button, unlike in the general list.
  dataSDS.OpenSQL(RequeteBoursesATraiter(*calcul_->BourseDM(), GetRequestWhere(), RadioGroup->GetOrderByFields()));
  const QString fin = S("\r\n");
  Report& etat = ChargerEtat(S("Bourses\\Atraiter"));
  etat.setVariableIfDeclared(S("Title"), windowTitle());
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  etat.setVariableIfDeclared(S("Selections"), S("Sélections\r\n") + ListBox1->GetSelectionLabel(fin) +
                                                  listbox2->GetSelectionLabel(fin) + ListBox3->GetSelectionLabel(fin));
  // The check box is not part of the SQL condition: the amount to pay is known once a row has been
  // computed. The choice is passed to the template instead, as "1" or an empty text.
  etat.setVariableIfDeclared(S("ApayerSeulement"), CheckBoxApayer->isChecked() ? S("1") : QString());
  etat.bindDataset(S("main"), &dataSDS);
  SetExportDataSet(&dataSDS);
  if (MontrerEtat) MontrerEtat(etat);
  else RunReport(this, dataSDS, etat);
}

// ================================================================ remises de principe, other scholarships

TFEtatBoursesListe::TFEtatBoursesListe(bool autres, QWidget* parent)
    : TFModelEtat(parent), autres_(autres), calcul_(std::make_unique<TCalculSoldes>()) {
  // One class serves two reports, and the flag picks the name, the title, the sorts, the extra
  // tab, the query and the template. A change to one of these choices has to be matched in
  // VisualiserClick, which tests the copy kept in autres_.
  setObjectName(autres ? S("FEtatBoursesAutres") : S("FEtatBoursesRemisePrincipe"));
  setWindowTitle(autres ? S("Autres bourses attribuées") : S("Remises de principe"));
  calcul_->CreerModules();
  BindToGlobalConnection(dataSDS);
  PageControl1 = nomme(new QTabWidget, "PageControl1");
  ListBox1 = Liste("ListBox1", "INDIVIDU.ETABLISSEMENT", "Etablissements");
  listbox2 = nomme(new TFrameListBox_Division, "listbox2");
  ListBox3 = Liste("ListBox3", "INDIVIDU.REGIME", "Régimes");
  PageControl1->addTab(PageListe(ListBox1), S("Etablissements"));
  PageControl1->addTab(listbox2, S("Divisions"));
  PageControl1->addTab(PageListe(ListBox3), S("Régimes"));
  // The scholarship list exists for the other scholarships alone. For the remises de principe the
  // pointer stays null, which is what the methods below test before using it.
  if (autres) {
    ListBox4 = Liste("ListBox4", "BOURSES_DEF.id", "Bourses");
    PageControl1->addTab(PageListe(ListBox4), S("Bourses"));
  }
  RadioGroup = nomme(new TZylRadioGroup, "RadioGroup");
  RadioGroup->setTitle(S("Tri d'impression"));
  for (const auto& [libelle, ordre] : TrisBoursesListes(autres)) RadioGroup->AjouterTri(libelle, ordre);
  RadioGroup->SetItemIndex(0);
  Visualiser = nomme(new QPushButton(S("Visualiser")), "Visualiser");
  DispositionEtats::Disposer(this, PageControl1, RadioGroup, Visualiser);
  resize(860, 460);
  // The remises need amounts worked out for the current row. The other scholarships print what
  // their query returns, so no handler is attached for them.
  if (!autres) dataSDS.AfterScroll = [this](DataSet&) { dataSDSAfterScroll(); };
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
}

TFEtatBoursesListe::~TFEtatBoursesListe() = default;

void TFEtatBoursesListe::FormShow() {
  TFModelEtat::FormShow();
  RemplirListeEtablissements(*ListBox1);
  // Without the data module the window still opens, but the regimes and the scholarships are left
  // unfilled.
  if (TDM* dm = DM()) {
    RemplirListeRegimes(*ListBox3, true);
    if (ListBox4) {
      // Closing before opening makes the dataset read its rows again, so a scholarship defined
      // since the last showing appears in the list.
      dm->CDSOngletAutresBourses.Close();
      dm->CDSOngletAutresBourses.Open();
      ListBox4->LoadOpenDataset(dm->CDSOngletAutresBourses, false);
    }
  }
  PageControl1->setCurrentIndex(0);
}

QString TFEtatBoursesListe::GetRequestWhere() {
  QString where;
  AjouterFiltreEtablissement(where, ListBox1->Rules());
  // A QStringList is used because the number of conditions varies: the scholarship condition joins
  // the division and regime ones when its tab exists. Blank ones are then skipped as in the other
  // windows.
  QStringList autres{listbox2->GetWhere(false), ListBox3->GetSQLCondition(false).trimmed()};
  if (ListBox4) autres << ListBox4->GetSQLCondition(false).trimmed();
  for (const QString& c : autres) {
    if (c.trimmed().isEmpty()) continue;
    where += (where.trimmed().isEmpty() ? QString() : S(" and ")) + c;
  }
  return where;
}

void TFEtatBoursesListe::dataSDSAfterScroll() {
  Report* etat = Rapport();
  if (etat == nullptr || dataSDS.Eof() || dataSDS.IsEmpty()) return;
  // This query carries the individual in INDIVIDU, not in ID as "Bourses à traiter" does. An empty
  // "Base" is set like any other value, so it does not leave the previous individual's base on the
  // row.
  const QVariantMap v = VariablesRemisePrincipe(*calcul_, dataSDS.FieldByName(S("INDIVIDU")).AsInteger());
  for (auto it = v.begin(); it != v.end(); ++it) etat->setVariableIfDeclared(it.key(), it.value());
}

void TFEtatBoursesListe::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  dataSDS.Close();
  const QString where = GetRequestWhere();
  const QString ordre = RadioGroup->GetOrderByFields();
  // The query and the template loaded below are chosen by the same flag and must stay paired,
  // since the template prints the columns of its own query.
  dataSDS.OpenSQL(autres_ ? RequeteBoursesAutres(where, ordre) : RequeteBoursesRemisePrincipe(where, ordre));
  const QString fin = S("\r\n");
  Report& etat = ChargerEtat(autres_ ? S("Bourses\\AutresBourses") : S("Bourses\\RemisePrincipe"));
  // The printed title of the remises is in the singular, whereas the window title is in the
  // plural.
  etat.setVariableIfDeclared(S("Title"), autres_ ? windowTitle() : S("Remise de principe"));
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  etat.setVariableIfDeclared(S("Selections"), S("Sélections\r\n") + ListBox1->GetSelectionLabel(fin) +
                                                  listbox2->GetSelectionLabel(fin) + ListBox3->GetSelectionLabel(fin) +
                                                  (ListBox4 ? ListBox4->GetSelectionLabel(fin) : QString()));
  etat.bindDataset(S("main"), &dataSDS);
  SetExportDataSet(&dataSDS);
  if (MontrerEtat) MontrerEtat(etat);
  else RunReport(this, dataSDS, etat);
}

// ================================================================ payments, cash statement

TFEtatBoursesPaiement::TFEtatBoursesPaiement(bool especes, QWidget* parent) : TFModelEtat(parent), especes_(especes) {
  setObjectName(especes ? S("FEtatBoursesBordereauEspeces") : S("FEtatBoursesPaiement"));
  setWindowTitle(especes ? S("Bordereau de paiement en espèces") : S("Paiement des bourses"));
  BindToGlobalConnection(dataSDS);
  PageControl1 = nomme(new QTabWidget, "PageControl1");
  ListBox1 = Liste("ListBox1", "INDIVIDU.ETABLISSEMENT", "Etablissements");
  ListBox3 = Liste("ListBox3", "INDIVIDU.REGIME", "Régimes");
  PageControl1->addTab(PageListe(ListBox1), S("Etablissements"));
  PageControl1->addTab(PageListe(ListBox3), S("Régimes"));
  DateBetweenPanel = nomme(new TZylDateBetweenPanel, "DateBetweenPanel");
  // The period becomes a condition on this column. The prefix must be the table name as the
  // payment query writes it, without an alias, or the condition would not resolve.
  DateBetweenPanel->Fieldname = S("FINANCES.DATE_ENCAISSEMENT");
  DateBetweenPanel->FieldLabel = S("Période");
  // Both ends of the period start on today's date, so a first run without changes covers a single
  // day. The date is taken at construction and this class's FormShow does not reset it, so a
  // period typed by the user is kept.
  const DateTime aujourdhui = DateTime::fromQDate(QDate::currentDate());
  DateBetweenPanel->EditDebut()->SetDate(aujourdhui);
  DateBetweenPanel->EditFin()->SetDate(aujourdhui);
  RadioGroup = nomme(new TZylRadioGroup, "RadioGroup");
  RadioGroup->setTitle(S("Tri d'impression"));
  for (const auto& [libelle, ordre] : TrisBoursesPaiement(especes)) RadioGroup->AjouterTri(libelle, ordre);
  RadioGroup->SetItemIndex(0);
  Visualiser = nomme(new QPushButton(S("Visualiser")), "Visualiser");
  auto* options = new QVBoxLayout;
  options->addWidget(DateBetweenPanel);
  options->addWidget(RadioGroup);
  DispositionEtats::Disposer(this, PageControl1, options, Visualiser);
  resize(860, 480);
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
}

TFEtatBoursesPaiement::~TFEtatBoursesPaiement() = default;

void TFEtatBoursesPaiement::FormShow() {
  TFModelEtat::FormShow();
  RemplirListeEtablissements(*ListBox1);
  RemplirListeRegimes(*ListBox3, true);
  PageControl1->setCurrentIndex(0);
}

// Joins the establishment, regime and period conditions; this window has no division tab. With
// filter E, no regime condition and period P, the result is "E and P". The texts are trimmed while
// the list is built, so a plain isEmpty is enough here.
QString TFEtatBoursesPaiement::GetRequestWhere() {
  QString where;
  AjouterFiltreEtablissement(where, ListBox1->Rules());
  for (const QString& c : {ListBox3->GetSQLCondition(false).trimmed(), DateBetweenPanel->GetSQLCondition(false).trimmed()}) {
    if (c.isEmpty()) continue;
    where += (where.trimmed().isEmpty() ? QString() : S(" and ")) + c;
  }
  return where;
}

void TFEtatBoursesPaiement::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  dataSDS.Close();
  // especes_ is passed to the query and also selects the template below, so the cash statement's
  // layout receives the cash payments alone.
  dataSDS.OpenSQL(RequeteBoursesPaiement(especes_, GetRequestWhere(), RadioGroup->GetOrderByFields()));
  const QString fin = S("\r\n");
  Report& etat = ChargerEtat(especes_ ? S("Bourses\\BordereauEspeces") : S("Bourses\\Paiement"));
  etat.setVariableIfDeclared(S("Title"), windowTitle());
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  // The period is printed with the checked items, so that the sheet itself tells which days its
  // payments cover.
  etat.setVariableIfDeclared(S("Selections"), S("Sélections\r\n") + ListBox1->GetSelectionLabel(fin) +
                                                  ListBox3->GetSelectionLabel(fin) +
                                                  DateBetweenPanel->GetSelectionLabel(fin));
  etat.bindDataset(S("main"), &dataSDS);
  SetExportDataSet(&dataSDS);
  if (MontrerEtat) MontrerEtat(etat);
  else RunReport(this, dataSDS, etat);
}

// Makes the windows available under their class names. The text is given separately from the type,
// so renaming a class does not change the name it is registered under.
void EnregistrerFenetresEtatsBourses() {
  EnregistrerDialogue<TFEtatBoursesPaiement>("TFEtatBoursesPaiement");
  EnregistrerDialogue<TFEtatBoursesBordereauEspeces>("TFEtatBoursesBordereauEspeces");
  EnregistrerDialogue<TFEtatBoursesRemisePrincipe>("TFEtatBoursesRemisePrincipe");
  EnregistrerDialogue<TFEtatBoursesAutres>("TFEtatBoursesAutres");
  EnregistrerDialogue<TFEtatBoursesGenerale>("TFEtatBoursesGenerale");
  EnregistrerDialogue<TFEtatBoursesAtraiter>("TFEtatBoursesAtraiter");
}
