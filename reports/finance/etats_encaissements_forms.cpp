/*
 * Builds three print dialogs for receipts: their breakdown lines, the receipts themselves, and a
 * summary per service. Each constructor lays out filter tabs, a period panel and a button;
 * FormShow then fills the lists, since which tabs, sorts and filters apply depends on the database
 * and on the variant set before showing. On the button, VisualiserClick turns the ticked choices
 * into a where clause, gives the EL builders that clause to make the SQL, loads it into the form's
 * datasets and binds these to a report template. The texts printed as selections come from the
 * same controls as the clause.
 */
#include "reports/finance/etats_encaissements_forms.h"
#include "aids/quotient_familial_params.h"
#include "app/window_classes.h"
#include "foundation/common/messages.h"
#include "foundation/data/dataset_attachment.h"
#include "foundation/data/global_connection.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/progress_form.h"
#include "foundation/ui/report_run.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_combo_box.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/zyl_radio_group.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/db/colonne_existe.h"
#include "platform/db/db_error.h"
#include "platform/report/report.h"
#include "reports/dm.h"
#include "reports/framework/disposition_etats.h"
#include "reports/framework/frame_etat_select_user_login.h"
#include "reports/script_sql.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace EL = EncaissementsListes;
using namespace DispositionEtats;

namespace {
// Separates the selection labels printed on the reports, each control's label being asked for with
// this ending.
const QString kFin = S("\r\n");

bool loginsActifs() { return TFrameEtatSelectuserLogin::LoginsActifs(); }
// Failing to read the parameters counts as family-quotient pricing being off, so the forms still
// open and print, without the "Tranche" sort and the bracket totals.
bool quotientFamilial() {
  try {
    return TQuotientfamilialParams::Instance().UseQuotientFamilial;
  } catch (const std::exception&) {
    return false;
  }
}
QString champLogin() { return TFrameEtatSelectuserLogin::GetChampLogin(loginsActifs()); }

// A list filled from the report module's dataset, reopened.
void charger(TZylDatasetCheckListBox* l, TZylClientDataSet& ds) {
  // Closing first makes Open run the statement again, so a form shown later lists the current rows
  // and not those left by an earlier reader of this shared dataset.
  ds.Close();
  ds.Open();
  l->LoadOpenDataset(ds, false);
}
// A list filled from a statement of its own.
void chargerRequete(TZylDatasetCheckListBox* l, const QString& sql) {
  l->LoadOpenDataset(TFModelEtat::OuvrirRequete(sql), false);
}

// Pairs of caption and ORDER BY fields. The fields must exist in the statement of
// RequeteVentilations, which is why BADGE and REGIME stand bare here but carry the INDIVIDU prefix
// in the receipts' sorts. "Date" adds FINANCES.ID so that receipts of the same date keep a fixed
// order.
QList<std::pair<QString, QString>> trisVentilations() {
  return {{S("Nom/Prénom"), S("NOM,PRENOM,DATE_ENCAISSEMENT")},
          {S("Badge"), S("BADGE,DATE_ENCAISSEMENT")},
          {S("Division"), S("DIVISION,NOM,PRENOM,DATE_ENCAISSEMENT")},
          {S("Régime"), S("REGIME,NOM,PRENOM,DATE_ENCAISSEMENT")},
          {S("Date"), S("DATE_ENCAISSEMENT,FINANCES.ID")},
          {S("Mode"), S("MODE,NOM,PRENOM,DATE_ENCAISSEMENT")},
          {S("Organisme"), S("ORGANISME,NOM,PRENOM,DATE_ENCAISSEMENT")},
          {S("Compensation"), S("COMPENSATION,NOM,PRENOM,DATE_ENCAISSEMENT")},
          {S("Compte"), S("COMPTE,NOM,PRENOM,DATE_ENCAISSEMENT")}};
}
// Same idea for RequeteEncaissements. "Saisie" sorts by FINANCES.ID first and so follows the
// identifiers whatever the receipt's date; there is no "Compte" sort here.
QList<std::pair<QString, QString>> trisEncaissements() {
  return {{S("Nom/Prénom"), S("NOM,PRENOM,DATE_ENCAISSEMENT")},
          {S("Badge"), S("INDIVIDU.BADGE,DATE_ENCAISSEMENT")},
          {S("Division"), S("DIVISION,NOM,PRENOM,DATE_ENCAISSEMENT")},
          {S("Régime"), S("INDIVIDU.REGIME,NOM,PRENOM,DATE_ENCAISSEMENT")},
          {S("Date"), S("DATE_ENCAISSEMENT,FINANCES.ID")},
          {S("Saisie"), S("FINANCES.ID,DATE_ENCAISSEMENT")},
          {S("Mode"), S("MODE,NOM,PRENOM,DATE_ENCAISSEMENT")},
          {S("Organisme"), S("ORGANISME,NOM,PRENOM,DATE_ENCAISSEMENT")},
          {S("Compensation"), S("COMPENSATION,NOM,PRENOM,DATE_ENCAISSEMENT")}};
}
// The shorter choice for the receipts variant, which replaces the list above in FormShow: no entry
// for the organisation or the compensation, whose tabs that variant hides too.
QList<std::pair<QString, QString>> trisRecus() {
  return {{S("Nom/Prénom"), S("NOM,PRENOM,DATE_ENCAISSEMENT")},
          {S("Badge"), S("INDIVIDU.BADGE,DATE_ENCAISSEMENT")},
          {S("Division"), S("DIVISION,NOM,PRENOM,DATE_ENCAISSEMENT")},
          {S("Régime"), S("INDIVIDU.REGIME,NOM,PRENOM,DATE_ENCAISSEMENT")},
          {S("Date"), S("DATE_ENCAISSEMENT,FINANCES.ID")},
          {S("Mode"), S("MODE,NOM,PRENOM,DATE_ENCAISSEMENT")}};
}
// Kept apart from the lists above because it is added in FormShow, and only when family-quotient
// pricing is on.
const QString kTriTranche = S("TRANCHE,NOM,PRENOM,DATE_ENCAISSEMENT");

}  // namespace

// ============================================================ "Ventilations des encaissements"

TFEtatFinancesVentilationsEncaissements::TFEtatFinancesVentilationsEncaissements(QWidget* parent)
    : TFModelEtat(parent), Onglets(this) {
  setObjectName(S("FEtatFinancesVentilationsEncaissements"));
  setWindowTitle(S("Ventilations des encaissements"));
  SetTag(this, 1);
  // The second argument is the column the list filters on, so it must match a table or alias of
  // the statements that receive the where clause.
  ListBox5 = Liste("ListBox5", "FINANCES.MODE", "Modes");
  ListBox6 = Liste("ListBox6", "FINANCES.ORGANISME", "Organismes");
  ListBox7 = Liste("ListBox7", "FINANCES.COMPENSATION", "Compensations");
  ListBox8 = Liste("ListBox8", "R_SERVICE_SOUS_SERVICE.ID", "Services");
  // These identifiers are handled as text, not numbers; those of ListBox9 look like "2009/2010 -
  // T3".
  ListBox8->SetStringIdentifiers(true);
  ListBox9 = Liste("ListBox9", "R_PM_ANNEE_TRIMESTRE.ANNEE_TRIMESTRE", "Années/trimestres");
  ListBox9->SetStringIdentifiers(true);
  ListBox10 = Liste("ListBox10", "VENTILATION.COMPTE", "Comptes");
  QTabWidget* pages = Onglets.PageControl;
  pages->addTab(PageListe(ListBox5), S("Modes"));
  pages->addTab(PageListe(ListBox6), S("Organismes"));
  pages->addTab(PageListe(ListBox7), S("Compensations"));
  pages->addTab(PageListe(ListBox8), S("Services"));
  pages->addTab(PageListe(ListBox9), S("Années/trimestres"));
  pages->addTab(PageListe(ListBox10), S("Comptes"));
  // The list always prints the login when logins are in use: no box to ask.
  if (loginsActifs()) TFrameEtatSelectuserLogin::AjouterOnglet(pages, false);

  DateBetweenPanel = PanneauPeriode("FINANCES.DATE_ENCAISSEMENT");
  LabelBorne = nomme(new QLabel(S("ID Borne")), "LabelBorne");
  ComboBorne = nomme(new TZylDatasetComboBox, "ComboBorne");
  ComboBorne->SetFieldname(S("FINANCES.ID_BORNE"));
  ComboBorne->SetFieldLabel(S("ID Borne"));
  // Label and combo start hidden; AfficherBornes shows them once it has found more than one kiosk.
  LabelBorne->setVisible(false);
  ComboBorne->setVisible(false);
  RadioGroup = Tri(trisVentilations());
  Visualiser = nomme(new QPushButton(S("Visualiser")), "Visualiser");
  auto* options = new QVBoxLayout;
  options->addWidget(CadrePeriode(DateBetweenPanel));
  auto* borne = new QHBoxLayout;
  borne->addWidget(LabelBorne);
  borne->addWidget(ComboBorne, 1);
  options->addLayout(borne);
  options->addWidget(RadioGroup);
  Disposer(this, pages, options, Visualiser);
  resize(900, 560);
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
  BindToGlobalConnection(DataSDS);
  BindToGlobalConnection(ServicesSDS);
  // The name of a payer other than the individual.
  DataSDS.AddField(S("origine"), FieldType::String, 60, FieldKind::Calculated);
  // Runs for each row to fill the calculated field, which the statement itself does not return.
  // Origine compares nothing in the database: it works from the three name columns of the row, and
  // gives an empty text when there is no other payer to name.
  DataSDS.OnCalcFields = [](DataSet& ds) {
    ds.FieldByName(S("origine"))
        .SetAsString(EL::Origine(ds.FieldByName(S("NOM_PRENOM")).AsString(), ds.FieldByName(S("NOM")).AsString(),
                                 ds.FieldByName(S("PRENOM")).AsString()));
  };
}

TFEtatFinancesVentilationsEncaissements::~TFEtatFinancesVentilationsEncaissements() = default;

QString TFEtatFinancesVentilationsEncaissements::Mode() const { return Remboursements ? S("remboursements") : QString(); }
// Compares without regard to case, and any other text, the empty one included, goes back to the
// receipts. Set it before the form is shown, because FormShow takes the window title from it.
void TFEtatFinancesVentilationsEncaissements::SetMode(const QString& mode) {
  Remboursements = mode.compare(S("remboursements"), Qt::CaseInsensitive) == 0;
}

void TFEtatFinancesVentilationsEncaissements::FormShow() {
  TFModelEtat::FormShow();
  if (Remboursements) setWindowTitle(S("ventilation des remboursements"));
  Onglets.Remplir(*this);
  // Without the report module these four lists stay unfilled; the services and the years come from
  // statements of their own and are loaded in either case.
  if (DM() != nullptr) {
    charger(ListBox5, DM()->CDSOngletModes);
    charger(ListBox6, DM()->CDSOngletOrganismeBancaire);
    charger(ListBox7, DM()->CDSOngletCompensation);
    charger(ListBox10, DM()->CDSOngletCompte);
  }
  chargerRequete(ListBox8, EL::RequeteServices());
  chargerRequete(ListBox9, EL::RequeteAnneesTrimestres());
  Onglets.PageControl->setCurrentIndex(0);
  // The test on the caption keeps a second showing of the same form from adding the sort twice.
  if (quotientFamilial() && !RadioGroup->Items().contains(S("Tranche")))
    RadioGroup->AjouterTri(S("Tranche"), kTriTranche);
  AfficherBornes();
}

void TFEtatFinancesVentilationsEncaissements::AfficherBornes() {
  // The decision is taken once per form. The flag is raised before the queries, so a failed
  // attempt is not repeated at the next showing either.
  if (bornesDecidees_) return;
  bornesDecidees_ = true;
  bornes_ = false;
  try {
    // The order of the tests matters: the count names ID_BORNE, so it may run only where the
    // column exists. With one kiosk id recorded N is 1 and the filter stays hidden; with two it
    // appears.
    if (DM() != nullptr && ColonneExiste(BoundAttachment(DM()->CDSBaseInfos), S("FINANCES"), S("ID_BORNE")) &&
        OuvrirRequete(EL::RequeteNombreBornes()).FieldByName(S("N")).AsInteger() > 1) {
      ComboBorne->Clear();
      // Two entries come besides the kiosks: "Toutes les bornes", which adds no condition, and a
      // "none" entry for receipts recorded without a kiosk.
      ComboBorne->SetNoChoiceAllowed(true);
      ComboBorne->SetNoChoiceDesignation(S("Toutes les bornes"));
      ComboBorne->SetWithNoneSelection(true);
      ComboBorne->LoadDatasetField(OuvrirRequete(EL::RequeteBornes()), S("ID_BORNE"), S("ID Borne"), true);
      // Set last, so that bornes_ is true only with a combo completely loaded; GetRequestWhere and
      // the report rely on that.
      bornes_ = true;
    }
  } catch (const std::exception&) {
    // A failing lookup only costs the filter: the form opens without it and the list covers every
    // kiosk.
    bornes_ = false;
  }
  LabelBorne->setVisible(bornes_);
  ComboBorne->setVisible(bornes_);
}

// Holds the conditions of the tabs and the kiosk but not the period, which VisualiserClick passes
// to the statements as a separate argument.
QString TFEtatFinancesVentilationsEncaissements::GetRequestWhere() const {
  // Never empty: each control adds its condition with " and ".
  QString w = S(" ") + Onglets.Conditions();
  for (TZylDatasetCheckListBox* l : {ListBox5, ListBox6, ListBox7, ListBox8, ListBox9, ListBox10})
    l->AppendSQLCondition(w);
  TFrameEtatSelectuserLogin::AjouterWhere(Onglets.PageControl, w);
  // A hidden combo must not take part: the statement may then run on a database without the
  // ID_BORNE column.
  if (bornes_) ComboBorne->AppendSQLCondition(w);
  return w;
}

// The order counts: complete the missing service labels, build the conditions once, load the lines
// and the totals, then fill the template's variables and bind the datasets. Totals read with other
// conditions than the lines would not add up with them.
void TFEtatFinancesVentilationsEncaissements::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  // The labels of the ventilations not yet labelled, written before the
  // lines are read. Labels the database refuses are said (their lines show
  // without service) and the list goes on; a failing database (a full disk)
  // ends the run.
  TDateModuleScriptSQL scripts;
  QStringList nonEcrits;
  // Takes the update as a pointer to member so that both go through the same handling. Each is
  // tried on its own: a refusal of the first still lets the second run, and the refusals are
  // gathered into one message, one line each, such as "restauration : " followed by the database's
  // text.
  const auto completer = [&](const QString& quoi, void (TDateModuleScriptSQL::*maj)() const) {
    try {
      (scripts.*maj)();
    } catch (const std::exception& e) {
      // Rethrown errors leave VisualiserClick before anything is read or printed; the others are
      // only noted.
      if (EndsARun(e)) throw;
      nonEcrits << quoi + S(" : ") + MessageException(e);
    }
  };
  completer(S("restauration"), &TDateModuleScriptSQL::MajServiceVentileResto);
  completer(S("produits"), &TDateModuleScriptSQL::MajServiceVentileProduits);
  if (!nonEcrits.isEmpty())
    AfficheMessage(S("Les services des ventilations n'ont pas été complétés, leurs lignes figurent sans service :\n") +
                   nonEcrits.join(QLatin1Char('\n')));
  // Read once, so that the statement, the choice of branch below and the report's variable cannot
  // disagree within a run.
  const bool quotient = quotientFamilial();
  // Filled by position: the values must follow the order of the members in OptionsVentilations.
  EL::OptionsVentilations o{Remboursements, quotient, bornes_, champLogin()};
  const QString periode = DateBetweenPanel->GetSQLCondition(false);
  const QString where = GetRequestWhere();
  // Closed before the new statement is set, so no rows of the previous run remain under it.
  DataSDS.Close();
  DataSDS.SetCommandText(EL::RequeteVentilations(o, periode, where, RadioGroup->GetOrderByFields()));
  // The bracket totals are computed from the lines, so the dataset has to be open before
  // RemplirTranches. Without brackets it reaches RunReport with only its statement set.
  if (quotient) {
    DataSDS.Open();
    EL::RemplirTranches(DataSDS, CDSTranche);
  } else {
    // The dataset is bound to the report in both cases; emptying it keeps totals of an earlier run
    // from being printed.
    EL::ViderTranches(CDSTranche);
  }
  ServicesSDS.Close();
  // Receives the same period and conditions as the lines, so the totals cover the same selection.
  ServicesSDS.OpenSQL(EL::RequeteTotauxServices(Remboursements, periode, where));

  Report& etat = ChargerEtat(S("Finances\\VentilationsEncaissements"));
  // Variables are set only if the loaded template declares them, so a template may leave out those
  // it has no use for.
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  etat.setVariableIfDeclared(S("quotient_familial"), quotient);
  etat.setVariableIfDeclared(S("displayIDBorne"), bornes_);
  etat.setVariableIfDeclared(S("titre"), Remboursements ? S("Ventilation des remboursements")
                                                       : S("Ventilations des encaissements"));
  etat.setVariableIfDeclared(S("uselogin"), loginsActifs());
  QString logins;
  TFrameEtatSelectuserLogin::GetSelectionLabel(Onglets.PageControl, kFin, logins);
  QString selections = S("Sélections") + kFin + Onglets.Libelles(kFin);
  // The same lists as in GetRequestWhere: a list added to one loop belongs in the other, or the
  // printed selections no longer describe the filter.
  for (TZylDatasetCheckListBox* l : {ListBox5, ListBox6, ListBox7, ListBox8, ListBox9, ListBox10})
    selections += l->GetSelectionLabel(kFin);
  if (bornes_) selections += ComboBorne->GetSelectionLabel(kFin);
  etat.setVariableIfDeclared(S("Selections"), selections + DateBetweenPanel->GetSelectionLabel(kFin) + logins);
  // "main", "services" and "tranches" are the names the template knows its data by; renaming one
  // here means changing the template too.
  etat.bindDataset(S("main"), &DataSDS);
  etat.bindDataset(S("services"), &ServicesSDS);
  etat.bindDataset(S("tranches"), &CDSTranche);
  SetExportDataSet(&DataSDS);
  RunReport(this, DataSDS, etat);
}

// ============================================================ "Encaissements"

TFEtatFinancesEncaissements::TFEtatFinancesEncaissements(QWidget* parent) : TFModelEtat(parent), Onglets(this) {
  setObjectName(S("FEtatFinancesEncaissements"));
  setWindowTitle(S("Encaissements"));
  SetTag(this, 1);
  ListBox5 = Liste("ListBox5", "FINANCES.MODE", "Modes");
  ListBox6 = Liste("ListBox6", "FINANCES.ORGANISME", "Organismes");
  ListBox7 = Liste("ListBox7", "FINANCES.COMPENSATION", "Compensations");
  // The statement joins the ventilation lines as "v".
  ListBox8 = Liste("ListBox8", "v.COMPTE", "Comptes");
  QTabWidget* pages = Onglets.PageControl;
  pages->addTab(PageListe(ListBox5), S("Modes"));
  // The page pointers are kept because FormShow and CheckBoxSimpleListClick hide these tabs later
  // and find them again through indexOf.
  pages->addTab(PageOrganismes = PageListe(ListBox6), S("Organismes"));
  pages->addTab(PageCompensations = PageListe(ListBox7), S("Compensations"));
  pages->addTab(PageComptes = PageListe(ListBox8), S("Comptes"));
  // Here the login tab comes with its box, and the "uselogin" variable follows that box; the
  // ventilations' form passes false and prints the login whenever logins are in use.
  if (loginsActifs()) TFrameEtatSelectuserLogin::AjouterOnglet(pages, true);

  DateBetweenPanel = PanneauPeriode("FINANCES.DATE_ENCAISSEMENT");
  RadioGroup = Tri(trisEncaissements());
  RadioGroupFormat = nomme(new TZylRadioGroup, "RadioGroupFormat");
  RadioGroupFormat->setTitle(S("Format"));
  // The positions carry meaning: Modele takes index 1 as landscape, so "Paysage" must stay second.
  RadioGroupFormat->AjouterItem(S("Portrait"));
  RadioGroupFormat->AjouterItem(S("Paysage"));
  RadioGroupFormat->SetItemIndex(0);
  CheckBoxSimpleList = nomme(new QCheckBox(S("liste simplifiée")), "CheckBoxSimpleList");
  Visualiser = nomme(new QPushButton(S("Visualiser")), "Visualiser");
  auto* options = new QVBoxLayout;
  options->addWidget(CadrePeriode(DateBetweenPanel));
  auto* choix = new QHBoxLayout;
  choix->addWidget(RadioGroup, 1);
  auto* format = new QVBoxLayout;
  format->addWidget(RadioGroupFormat);
  format->addWidget(CheckBoxSimpleList);
  format->addStretch(1);
  choix->addLayout(format, 1);
  options->addLayout(choix);
  Disposer(this, pages, options, Visualiser);
  resize(900, 560);
  // Bound to toggled and not to clicked, so that setChecked called from code updates the tabs as
  // well.
  connect(CheckBoxSimpleList, &QCheckBox::toggled, this, GuardedSlot([this](bool) { CheckBoxSimpleListClick(); }));
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
  BindToGlobalConnection(DataSDS);
}

TFEtatFinancesEncaissements::~TFEtatFinancesEncaissements() = default;

// The rejected debits come first: if both flags are set, that name is returned.
QString TFEtatFinancesEncaissements::Mode() const {
  return PrelevementsRejetes ? S("prelevementsRejetes") : ListeRecus ? S("recus") : QString();
}
// Must be set before the form is shown, as FormShow arranges the tabs, sorts and title from
// ListeRecus.
void TFEtatFinancesEncaissements::SetMode(const QString& mode) {
  if (mode.compare(S("prelevementsRejetes"), Qt::CaseInsensitive) == 0) SetPrelevementsRejetes();
  ListeRecus = mode.compare(S("recus"), Qt::CaseInsensitive) == 0;
}
// The title is set at once and FormShow leaves it alone outside the receipts variant;
// VisualiserClick also prints the window title as the report's "Title".
void TFEtatFinancesEncaissements::SetPrelevementsRejetes() {
  PrelevementsRejetes = true;
  setWindowTitle(S("Prélèvements rejetés"));
}

void TFEtatFinancesEncaissements::FormShow() {
  TFModelEtat::FormShow();
  Onglets.Remplir(*this);
  if (DM() != nullptr) {
    charger(ListBox5, DM()->CDSOngletModes);
    charger(ListBox6, DM()->CDSOngletOrganismeBancaire);
    charger(ListBox7, DM()->CDSOngletCompensation);
  }
  chargerRequete(ListBox8, EL::RequeteComptes());
  try {
    // Only success or failure matters here, not the rows: the statement fails on a database
    // without this column, and the flag then tells the statement builders to do without it.
    OuvrirRequete(S("select MONTANT_PRELEV_REJETER from FINANCES where id=0 "));
    AvecColonneRejet = true;
  } catch (const std::exception&) {
    AvecColonneRejet = false;
  }
  const bool quotient = quotientFamilial();
  // The receipts variant swaps the sorts for the shorter list and hides what it does not use.
  // ClearTris has to come before "Tranche" is added below, or that sort would be removed again.
  if (ListeRecus) {
    setWindowTitle(S("Liste des reçus"));
    RadioGroup->ClearTris();
    for (const auto& [texte, champs] : trisRecus()) RadioGroup->AjouterTri(texte, champs);
    RadioGroup->SetItemIndex(0);
    QTabWidget* pages = Onglets.PageControl;
    for (QWidget* p : {PageOrganismes, PageCompensations, PageComptes}) pages->setTabVisible(pages->indexOf(p), false);
    RadioGroupFormat->setVisible(false);
    CheckBoxSimpleList->setVisible(false);
  } else {
    // Applies the present state of the box, which may have been ticked before the form was shown.
    CheckBoxSimpleListClick();
  }
  if (quotient && !RadioGroup->Items().contains(S("Tranche")))
    RadioGroup->AjouterTri(S("Tranche"), kTriTranche);
  Onglets.PageControl->setCurrentIndex(0);
}

void TFEtatFinancesEncaissements::CheckBoxSimpleListClick() {
  // In the receipts variant FormShow has hidden these pages for good; without this exit an
  // unticked box would bring them back.
  if (ListeRecus) return;
  QTabWidget* pages = Onglets.PageControl;
  const bool complete = !CheckBoxSimpleList->isChecked();
  pages->setTabVisible(pages->indexOf(PageCompensations), complete);
  pages->setTabVisible(pages->indexOf(PageOrganismes), complete);
}

QString TFEtatFinancesEncaissements::GetRequestWhere() const {
  // Never empty: each control adds its condition with " and ".
  QString w = S(" ") + Onglets.Conditions();
  ListBox5->AppendSQLCondition(w);
  // The receipts variant hides these three tabs, so their lists must not filter.
  if (!ListeRecus)
    for (TZylDatasetCheckListBox* l : {ListBox6, ListBox7, ListBox8}) l->AppendSQLCondition(w);
  DateBetweenPanel->AppendSQLCondition(w);
  TFrameEtatSelectuserLogin::AjouterWhere(Onglets.PageControl, w);
  // Only the two fields about rejected debits are filled; the others keep their defaults. The
  // condition is added to w, which already starts with a blank and the tabs' conditions.
  EL::OptionsEncaissements o;
  o.prelevementsRejetes = PrelevementsRejetes;
  o.avecColonneRejet = AvecColonneRejet;
  return w + EL::ConditionRejet(o);
}

// The receipts variant has its own template; otherwise format and box combine into four. Index 1
// with the box ticked gives the simplified landscape one.
QString TFEtatFinancesEncaissements::Modele() const {
  return EL::ModeleEncaissements(ListeRecus, RadioGroupFormat->ItemIndex() == 1, CheckBoxSimpleList->isChecked());
}

// Same course as for the ventilations, with the period already inside the where clause and no
// totals per service. The template is chosen at each click, so a change of format takes effect on
// the next run.
void TFEtatFinancesEncaissements::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  const bool quotient = quotientFamilial();
  EL::OptionsEncaissements o{PrelevementsRejetes, ListeRecus, quotient, AvecColonneRejet, champLogin()};
  DataSDS.Close();
  DataSDS.SetCommandText(EL::RequeteEncaissements(o, GetRequestWhere(), RadioGroup->GetOrderByFields()));
  if (quotient) {
    DataSDS.Open();
    EL::RemplirTranches(DataSDS, CDSTranche);
  } else {
    EL::ViderTranches(CDSTranche);
  }
  Report& etat = ChargerEtat(Modele());
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  etat.setVariableIfDeclared(S("Title"), windowTitle());
  etat.setVariableIfDeclared(S("prelevementsRejeter"), PrelevementsRejetes);
  etat.setVariableIfDeclared(S("quotient_familial"), quotient);
  etat.setVariableIfDeclared(S("uselogin"), TFrameEtatSelectuserLogin::AfficherLogin(Onglets.PageControl));
  QString logins;
  TFrameEtatSelectuserLogin::GetSelectionLabel(Onglets.PageControl, kFin, logins);
  QString selections = S("Sélections") + kFin + Onglets.Libelles(kFin) + ListBox5->GetSelectionLabel(kFin);
  // Mirrors the test in GetRequestWhere: only lists that took part in the filter are named in the
  // printed selections.
  if (!ListeRecus)
    for (TZylDatasetCheckListBox* l : {ListBox6, ListBox7, ListBox8}) selections += l->GetSelectionLabel(kFin);
  etat.setVariableIfDeclared(S("Selections"), selections + DateBetweenPanel->GetSelectionLabel(kFin) + logins);
  etat.bindDataset(S("main"), &DataSDS);
  etat.bindDataset(S("tranches"), &CDSTranche);
  SetExportDataSet(&DataSDS);
  RunReport(this, DataSDS, etat);
}

// ============================================================ "Bilan d'encaissements"

TFEtatFinancesBilanEncaissements::TFEtatFinancesBilanEncaissements(QWidget* parent) : TFModelEtat(parent) {
  // This form has no tabs per individual: its two lists filter columns of R_BILAN_QUOTIDIENNE, and
  // it uses a tab control of its own.
  setObjectName(S("FEtatFinancesBilanEncaissements"));
  setWindowTitle(S("Bilan d'encaissements"));
  SetTag(this, 1);
  PageControl = nomme(new QTabWidget(this), "PageControl");
  ListBox1 = Liste("ListBox1", "R_BILAN_QUOTIDIENNE.ETABLISSEMENT", "Etablissements");
  ListBox2 = Liste("ListBox2", "R_BILAN_QUOTIDIENNE.ID_SERVICE", "Services");
  QWidget* etab = PageListe(ListBox1);
  etab->setObjectName(S("TabSheet1"));
  PageControl->addTab(etab, S("Etablissements"));
  PageControl->addTab(PageListe(ListBox2), S("Services"));
  DateBetweenPanel = PanneauPeriode("DATE_ENCAISSEMENT");
  Visualiser = nomme(new QPushButton(S("Visualiser")), "Visualiser");
  auto* options = new QVBoxLayout;
  options->addWidget(CadrePeriode(DateBetweenPanel));
  Disposer(this, PageControl, options, Visualiser);
  resize(820, 480);
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
  for (TZylClientDataSet* ds : {&DataSDS, &DataSDS2, &DataSDSPhotocop, &DataSDS3, &DataSDS4}) BindToGlobalConnection(*ds);
}

TFEtatFinancesBilanEncaissements::~TFEtatFinancesBilanEncaissements() = default;

void TFEtatFinancesBilanEncaissements::FormShow() {
  TFModelEtat::FormShow();
  RemplirListeEtablissements(*ListBox1);
  // The four identifiers are the services that VisualiserClick queries, 1, 5, 7 and 2; a service
  // added there has to be added here to be selectable. "order by 2" sorts on the designation.
  chargerRequete(ListBox2, S("select id, designation from service where id in (1,2,5,7)order by 2"));
  PageControl->setCurrentIndex(0);
}

// Unlike the other two forms, this one starts from an empty text, so the result may be empty when
// nothing is chosen; the caller handles that case.
QString TFEtatFinancesBilanEncaissements::GetRequestWhere() const {
  QString w;
  AjouterFiltreEtablissement(w, ListBox1->Rules());
  ListBox2->AppendSQLCondition(w);
  DateBetweenPanel->AppendSQLCondition(w);
  return w;
}

void TFEtatFinancesBilanEncaissements::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  QString where = GetRequestWhere();
  // Gives the statements a condition that is always true, because they need one in that place.
  if (where.trimmed().isEmpty()) where = S("1=1");
  struct Etape {
    TZylClientDataSet* ds;
    int service;
    bool parService;
    int barre;
  };
  // One statement per dataset, with the progress bar's position once it is done: five steps of 20.
  // Service 2 is read twice, the second time with parService, for the detail per service.
  const QList<Etape> etapes = {{&DataSDS, 1, false, 20}, {&DataSDS2, 5, false, 40}, {&DataSDSPhotocop, 7, false, 60},
                               {&DataSDS3, 2, false, 80}, {&DataSDS4, 2, true, 100}};
  TFProgress::ShowProgress(this, kMessageCreationEtat, S("Annulation en cours"), 0, 100, true);
  try {
    for (const Etape& e : etapes) {
      e.ds->Close();
      e.ds->OpenSQL(EL::RequeteBilan(e.service, where, e.parService));
      TFProgress::SetPosition(e.barre);
      // Cancelling is noticed between two statements, not during one. The error goes through the
      // handler below, which closes the progress window, and then leaves the method, so no partial
      // summary is shown.
      if (TFProgress::IsCanceled()) throw Error(S("Opération annulée"));
    }
  } catch (...) {
    TFProgress::CloseProgress();
    throw;
  }
  TFProgress::CloseProgress();
  Report& etat = ChargerEtat(S("Finances\\BilanEncaissements"));
  etat.setVariableIfDeclared(S("Selections"), S("Sélections") + kFin + ListBox1->GetSelectionLabel(kFin) +
                                                  ListBox2->GetSelectionLabel(kFin) +
                                                  DateBetweenPanel->GetSelectionLabel(kFin));
  etat.bindDataset(S("main"), &DataSDS);
  etat.bindDataset(S("cafeteria"), &DataSDS2);
  etat.bindDataset(S("photocopies"), &DataSDSPhotocop);
  etat.bindDataset(S("produits"), &DataSDS3);
  etat.bindDataset(S("produitsServices"), &DataSDS4);
  SetExportDataSet(&DataSDS);
  // Tested after all the queries because one service with rows is enough to print. DataSDS4 is
  // left out: it reads service 2 under the same conditions as DataSDS3.
  if (DataSDS.IsEmpty() && DataSDS2.IsEmpty() && DataSDSPhotocop.IsEmpty() && DataSDS3.IsEmpty()) {
    AfficheMessage(S("Rien à afficher"));
    return;
  }
  PreviewReport(this, etat);
}

// The texts are the keys under which the menu finds the classes, so they must match the names it
// asks for.
void EnregistrerFenetresListesEncaissements() {
  EnregistrerDialogue<TFEtatFinancesVentilationsEncaissements>("TFEtatFinancesVentilationsEncaissements");
  EnregistrerDialogue<TFEtatFinancesEncaissements>("TFEtatFinancesEncaissements");
  EnregistrerDialogue<TFEtatFinancesBilanEncaissements>("TFEtatFinancesBilanEncaissements");
}
