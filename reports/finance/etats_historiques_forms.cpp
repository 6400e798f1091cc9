/*
 * Builds three history report windows and registers them by class name. In each, the constructor
 * lays out the filter controls, FormShow reads settings and loads the choices, and VisualiserClick
 * turns the controls into SQL, binds datasets to a report template and starts it. FormShow must
 * run before a click, because the clicks rely on flags and lists it sets. The first window
 * computes its tables before the preview, the second hands one query to the report, and the third
 * reloads two detail datasets each time the current individual changes. SQL text and labels come
 * from the Historiques functions.
 */
#include "reports/finance/etats_historiques_forms.h"
#include "aids/quotient_familial_params.h"
#include "app/window_classes.h"
#include "foundation/common/messages.h"
#include "foundation/data/dataset_attachment.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/interbase_utils.h"
#include "foundation/data/table_lignes.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/progress_form.h"
#include "foundation/ui/report_run.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_combo_box.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/zyl_radio_group.h"
#include "individuals/selection/selection_frames.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/db/colonne_existe.h"
#include "platform/report/report.h"
#include "reports/dm.h"
#include "reports/finance/historiques.h"
#include "reports/framework/disposition_etats.h"
#include "reports/framework/frame_etat_select_user_login.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace H = Historiques;
using namespace DispositionEtats;

namespace {
// Line separator for the selections text printed on the first two reports, which puts each filter
// on its own line.
const QString kFin = S("\r\n");

bool loginsActifs() { return TFrameEtatSelectuserLogin::LoginsActifs(); }
// Throws instead of handing back null, so callers can use the reference directly. On a click the
// error travels up to GuardedClick, while the FormShow of "Historique fiche" catches it and falls
// back to false.
Attachment& connexion() {
  Attachment* att = GetGlobalConnection();
  if (att == nullptr) throw Error(S("Connexion à la base de données fermée"));
  return *att;
}
// A PARAM_APPLI setting at 1 (false when the column is missing).
bool parametreActif(const char* colonne) {
  // Any failure counts as "off", a closed connection as well as an absent column, so showing a
  // window never fails because of an optional setting.
  try {
    TZylClientDataSet& ds =
        TFModelEtat::OuvrirRequete(S("select ") + S(colonne) + S(" as VALEUR from PARAM_APPLI"));
    // An empty table gives false, and so does any value other than 1: a stored 2 leaves the option
    // off.
    return !ds.IsEmpty() && ds.FieldByName(S("VALEUR")).AsInteger() == 1;
  } catch (const std::exception&) {
    return false;
  }
}
// The column name is left open so that the query builder can apply the same period to whichever
// date column it needs. The returned function keeps the bare panel pointer, so it must not outlive
// the form; here it is only used during the call it is passed to.
H::Periode periodeDe(const TZylDateBetweenPanel* p) {
  return [p](const QString& champ) { return p->GetSQLConditionForField(champ, false); };
}
}  // namespace

// ============================================================ "Modifications FQE"

TFEtatFinancesFicheQuotidienne_Modif::TFEtatFinancesFicheQuotidienne_Modif(QWidget* parent) : TFModelEtat(parent) {
  setObjectName(S("FEtatFinancesFicheQuotidienne_Modif"));
  setWindowTitle(S("Modifications FQE"));
  DateBetweenPanel = PanneauPeriode("FINANCES.DATE_ENCAISSEMENT");
  PanelNumFQE = nomme(new QWidget, "PanelNumFQE");
  auto* ln = new QHBoxLayout(PanelNumFQE);
  ln->setContentsMargins(0, 0, 0, 0);
  ln->addWidget(new QLabel(S("Numero de la FQE")));
  EditNumFQE = nomme(new QSpinBox, "EditNumFQE");
  // A QSpinBox stops at 99 by default, which would cut off larger numbers. The minimum, 0, stands
  // for "no number": VisualiserClick prints the number only when it is above 0.
  EditNumFQE->setRange(0, 999999999);
  ln->addWidget(EditNumFQE);
  ln->addStretch(1);
  Visualiser = nomme(new QPushButton(S("Visualiser")), "Visualiser");
  auto* racine = DispositionEtats::Racine(this);
  racine->addWidget(CadrePeriode(DateBetweenPanel));
  racine->addWidget(PanelNumFQE);
  racine->addStretch(1);
  auto* bas = new QHBoxLayout;
  bas->addSpacing(44);  // the base's CSV button
  bas->addWidget(Visualiser, 1);
  racine->addLayout(bas);
  resize(480, 260);
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
  // Only the detail dataset runs SQL of its own. CompteCDS and CDSModif are filled from computed
  // rows in CalculerComptes.
  BindToGlobalConnection(DetailSDS);
}

TFEtatFinancesFicheQuotidienne_Modif::~TFEtatFinancesFicheQuotidienne_Modif() = default;

// Reads the setting on each show and keeps it in ValidationActive, which then decides for the
// whole form whether the FQE number is visible, used in the queries and printed.
void TFEtatFinancesFicheQuotidienne_Modif::FormShow() {
  TFModelEtat::FormShow();
  ValidationActive = parametreActif("FQE_VALIDER");
  PanelNumFQE->setVisible(ValidationActive);
}

// Runs the calculation once and copies its two result lists into CompteCDS and CDSModif, the
// tables bound to the report as "main" and "modifications".
void TFEtatFinancesFicheQuotidienne_Modif::CalculerComptes() {
  // With validation off the spin box is hidden, so its value is replaced by 0 and a number typed
  // earlier cannot filter unseen.
  const int numero = ValidationActive ? EditNumFQE->value() : 0;
  const H::ModificationsFQE m = H::CalculerComptes(connexion(), periodeDe(DateBetweenPanel), numero, ValidationActive);
  // QVariant::toInt turns null into 0, so null is passed through separately; otherwise a row
  // without an account or FQE number would show a 0 that looks like a real identifier.
  const auto entier = [](const QVariant& v) { return v.isNull() ? QVariant() : QVariant(v.toInt()); };
  const auto montant = [](Money m) { return QVariant::fromValue(m); };
  RemplirTable(CompteCDS,
               {{"compteID", FieldType::Integer},
                {"numero", FieldType::String, 10},
                {"designation", FieldType::String, 100},
                {"service", FieldType::Integer},
                {"sous_service", FieldType::Integer},
                {"montant", FieldType::Money},
                {"DeltaMontant", FieldType::Money},
                {"MontantOld", FieldType::Money},
                {"service_des", FieldType::String, 150}},
               m.comptes, [&](const H::CompteFQE& c) {
                 return QVariantList{entier(c.compteID), c.numero,          c.designation,
                                     c.service,          c.sousService,     montant(c.montant),
                                     montant(c.deltaMontant), montant(c.montantOld)};
               });
  RemplirTable(CDSModif,
               {{"compte", FieldType::Integer},
                {"type_modif", FieldType::Integer},
                {"hfid", FieldType::Integer},
                {"id_modif", FieldType::Integer},
                {"hfmontant", FieldType::Money},
                {"hvmontant", FieldType::Money},
                {"date_modif", FieldType::DateTime},
                {"nom", FieldType::String, 100},
                {"prenom", FieldType::String, 100},
                {"badge", FieldType::String, 100},
                {"SERVICE", FieldType::String, 150},
                {"num_FQE", FieldType::Integer}},
               m.modifications, [&](const H::LigneModif& l) {
                 // An invalid date is stored as null, not converted into a meaningless DateTime.
                 const QVariant date =
                     l.dateModif.isValid() ? QVariant::fromValue(DateTime::fromQDateTime(l.dateModif)) : QVariant();
                 // The list carries no column names: its twelve values follow the order of the
                 // twelve columns declared above, from compte to num_FQE. A column added or moved
                 // there needs the same change here.
                 return QVariantList{entier(l.compte), l.typeModif,       l.hfid,  l.idModif, montant(l.hfmontant),
                                     montant(l.hvmontant), date, l.nom, l.prenom, l.badge, l.service,
                                     entier(l.numFqe)};
               });
}

// Uses the same period, number rule and validation flag as CalculerComptes. The two must stay in
// step, or the detail lines would cover other modifications than the account totals printed with
// them.
void TFEtatFinancesFicheQuotidienne_Modif::ChargerDetailModifications() {
  const int numero = ValidationActive ? EditNumFQE->value() : 0;
  DetailSDS.Close();
  DetailSDS.OpenSQL(H::RequeteDetailModifications(periodeDe(DateBetweenPanel), numero, ValidationActive));
}

// Both loads come before the report is bound, so the three datasets already hold the current
// selection when the preview starts.
void TFEtatFinancesFicheQuotidienne_Modif::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  TFProgress::ShowProgress(this, S("Veuillez patienter..."), S("Annulation en cours..."), 0, 0, false);
  // The progress window has to be closed on failure too. The exception is then rethrown so that
  // GuardedClick, which wraps this handler, still receives it.
  try {
    CalculerComptes();
    ChargerDetailModifications();
  } catch (...) {
    TFProgress::CloseProgress();
    throw;
  }
  Report& etat = ChargerEtat(S("Finances\\FicheQuotidienne_modif"));
  // The datasets are bound by address and are members of the form, so the form has to stay alive
  // while the report reads them. The names must match those used in the template.
  etat.bindDataset(S("main"), &CompteCDS);
  etat.bindDataset(S("modifications"), &CDSModif);
  etat.bindDataset(S("detailModifications"), &DetailSDS);
  etat.setVariableIfDeclared(S("Tri"), S("numero"));
  etat.setVariableIfDeclared(S("detail"), false);
  QString selections = S("Sélections") + kFin + DateBetweenPanel->GetSelectionLabel(kFin);
  // The number gets a line only when it really filters: 42 adds "Numéro FQE : 42", while 0 adds
  // nothing.
  if (ValidationActive && EditNumFQE->value() > 0)
    selections += S("Numéro FQE : ") + QString::number(EditNumFQE->value());
  etat.setVariableIfDeclared(S("Selections"), selections);
  AjouterSignatures();
  // Closed before the preview opens, so that the waiting message does not stay up beside the
  // finished report.
  TFProgress::CloseProgress();
  // The export takes the account rows only; the modifications and their detail appear just in the
  // report.
  SetExportDataSet(&CompteCDS);
  PreviewReport(this, etat);
}

// ============================================================ "Modification mouvements"

TFEtatFinancesModificationMouvements::TFEtatFinancesModificationMouvements(QWidget* parent) : TFModelEtat(parent) {
  setObjectName(S("FEtatFinancesModificationMouvements"));
  setWindowTitle(S("Modification mouvements"));
  PageControl = nomme(new QTabWidget(this), "PageControl");
  // Holds the address of the form's own pointer, so the loop below can create each list and store
  // it in the right member, ListBox1 to ListBox8.
  struct Page {
    TZylDatasetCheckListBox** liste;
    const char *nom, *champ, *libelle;
  };
  // The field names carry the prefixes HIF, HF and H_VENTILATION. They end up in the where clause,
  // so the query from RequeteModificationMouvements must expose the same aliases.
  for (const Page& p : {Page{&ListBox1, "ListBox1", "HIF.ETABLISSEMENT", "Etablissements"},
                        Page{&ListBox2, "ListBox2", "HIF.DIVISION", "Divisions"},
                        Page{&ListBox3, "ListBox3", "HIF.REGIME", "Régimes"},
                        Page{&ListBox4, "ListBox4", "HIF.STATUT", "Statuts"},
                        Page{&ListBox5, "ListBox5", "HF.MODE", "Modes"},
                        Page{&ListBox6, "ListBox6", "HF.ORGANISME", "Organismes"},
                        Page{&ListBox7, "ListBox7", "HF.COMPENSATION", "Compensations"},
                        Page{&ListBox8, "ListBox8", "H_VENTILATION.SERVICE", "Services"}}) {
    *p.liste = Liste(p.nom, p.champ, p.libelle);
    (*p.liste)->SetStringIdentifiers(true);
    PageControl->addTab(PageListe(*p.liste), S(p.libelle));
  }
  ComboType = nomme(new TZylDatasetComboBox, "ComboType");
  ComboType->SetFieldname(S("HF.TYPE_FINANCE"));
  ComboType->SetFieldLabel(S("Type mouvement"));
  ComboType->SetStringIdentifiers(true);
  // The "Tous" entry lets the user leave the movement type unfiltered.
  ComboType->SetNoChoiceAllowed(true);
  ComboType->SetNoChoiceDesignation(S("Tous"));
  DateBetweenPanel = PanneauPeriode("HF.DATE_MODIF");
  // The sort keys are column positions in the select list, not names: "Date" sorts on column 8
  // first, then 2, 3, 1, 11 and 12. Reordering the columns of RequeteModificationMouvements would
  // silently change these sorts.
  RadioGroup = Tri({{S("Nom/Prénom"), S("2,3,1,11,12")},
                    {S("Badge"), S("1,2,3,11,12")},
                    {S("Date"), S("8,2,3,1,11,12")},
                    {S("Mode"), S("10,2,3,1,11,12")}});
  Visualiser = nomme(new QPushButton(S("Visualiser")), "Visualiser");
  auto* options = new QVBoxLayout;
  options->addWidget(CadrePeriode(DateBetweenPanel));
  auto* type = new QHBoxLayout;
  type->addWidget(new QLabel(S("Type mouvement")));
  type->addWidget(ComboType, 1);
  options->addLayout(type);
  options->addWidget(RadioGroup);
  Disposer(this, PageControl, options, Visualiser);
  resize(860, 500);
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
  BindToGlobalConnection(DataSDS);
}

TFEtatFinancesModificationMouvements::~TFEtatFinancesModificationMouvements() = default;

void TFEtatFinancesModificationMouvements::FormShow() {
  TFModelEtat::FormShow();
  // FormShow can run more than once on the same form; looking for the frame first keeps a second
  // login tab from being added.
  if (loginsActifs() && TFrameEtatSelectuserLogin::TrouverFrame(PageControl) == nullptr)
    TFrameEtatSelectuserLogin::AjouterOnglet(PageControl, false);
  // The flag is read here and not in the constructor, so it must be set before the window is
  // shown. The title changed here is also the one VisualiserClick passes to the report.
  if (suppression_) setWindowTitle(S("Suppression mouvements"));
  struct Source {
    TZylDatasetCheckListBox* liste;
    const char *table, *colonne;
  };
  // The choices are values taken from the history tables themselves. The pairs must match the
  // fields set in the constructor: ListBox5 is loaded from H_FINANCE.MODE and filters on HF.MODE.
  for (const Source& s : {Source{ListBox1, "H_INDIVIDU", "etablissement"}, Source{ListBox2, "H_INDIVIDU", "division"},
                          Source{ListBox3, "H_INDIVIDU", "regime"}, Source{ListBox4, "H_INDIVIDU", "statut"},
                          Source{ListBox5, "H_FINANCE", "MODE"}, Source{ListBox6, "H_FINANCE", "ORGANISME"},
                          Source{ListBox7, "H_FINANCE", "COMPENSATION"}, Source{ListBox8, "H_VENTILATION", "SERVICE"}})
    s.liste->LoadOpenDataset(OuvrirRequete(H::RequeteValeursHistorique(S(s.table), S(s.colonne))), false);
  ComboType->Clear();
  ComboType->LoadDataset(OuvrirRequete(H::RequeteValeursHistorique(S("H_FINANCE"), S("TYPE_FINANCE"))));
  PageControl->setCurrentIndex(0);
}

// Collects the conditions of the eight lists, the login tab and the type combo in one string, then
// lets WhereModificationMouvements add the period and the modification or deletion case chosen by
// suppression_.
QString TFEtatFinancesModificationMouvements::GetRequestWhere() const {
  // Never empty: each control adds its condition with " and ".
  QString conditions = S(" ");
  for (TZylDatasetCheckListBox* l : {ListBox1, ListBox2, ListBox3, ListBox4, ListBox5, ListBox6, ListBox7, ListBox8})
    l->AppendSQLCondition(conditions);
  TFrameEtatSelectuserLogin::AjouterWhere(PageControl, conditions);
  ComboType->AppendSQLCondition(conditions);
  // The period goes in as two plain dates, unlike the other windows, which pass ready-made SQL
  // conditions for it.
  return H::WhereModificationMouvements(suppression_, conditions, DateBetweenPanel->EditDebut()->Date().toQDate(),
                                        DateBetweenPanel->EditFin()->Date().toQDate());
}

void TFEtatFinancesModificationMouvements::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  DataSDS.Close();
  // The login column is asked for only if three tests pass in turn: the data module exists,
  // PARAM_APPLI has the column, and its value is 1. The order matters, as the null test protects
  // the use of DM() in the next one.
  DataSDS.SetCommandText(H::RequeteModificationMouvements(
      DM() != nullptr &&
          ColonneExiste(BoundAttachment(DM()->CDSBaseInfos), S("PARAM_APPLI"), S("DISPLAY_LOGIN_MODIF_FINANCES")) &&
          parametreActif("DISPLAY_LOGIN_MODIF_FINANCES"),
      GetRequestWhere(), RadioGroup->GetOrderByFields()));
  Report& etat = ChargerEtat(S("Finances\\ModificationMouvements"));
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  etat.setVariableIfDeclared(S("Title"), windowTitle());
  etat.setVariableIfDeclared(S("uselogin"), TFrameEtatSelectuserLogin::AfficherLogin(PageControl));
  QString selections = S("Sélections") + kFin;
  for (TZylDatasetCheckListBox* l : {ListBox1, ListBox2, ListBox3, ListBox4, ListBox5, ListBox6, ListBox7, ListBox8})
    selections += l->GetSelectionLabel(kFin);
  // Filled by the call below through its last argument, which is why it is declared apart and
  // added at the end of the selections text.
  QString logins;
  TFrameEtatSelectuserLogin::GetSelectionLabel(PageControl, kFin, logins);
  etat.setVariableIfDeclared(S("Selections"), selections + ComboType->GetSelectionLabel(kFin) +
                                                  DateBetweenPanel->GetSelectionLabel(kFin) + logins);
  etat.bindDataset(S("main"), &DataSDS);
  SetExportDataSet(&DataSDS);
  // DataSDS is passed with its SQL set but has not been opened in this method. The first window
  // uses PreviewReport instead, since its tables are already filled.
  RunReport(this, DataSDS, etat);
}

// ============================================================ "Historique fiche"

TFEtatGeneralHistoriqueFiche::TFEtatGeneralHistoriqueFiche(QWidget* parent) : TFModelEtat(parent), Onglets(this) {
  setObjectName(S("FEtatGeneralHistoriqueFiche"));
  setWindowTitle(S("Historique fiche"));
  SetTag(this, 1);
  ListBoxServices = Liste("ListBoxServices", "service", "Services");
  Onglets.PageControl->addTab(PageListe(ListBoxServices), S("Services"));
  auto* autres = nomme(new QWidget, "TabSheetAutres");
  auto* la = new QVBoxLayout(autres);
  CheckBoxPrelevement = nomme(
      new QCheckBox(S("N'afficher que les individus qui peuvent avoir un prélèvement automatique")), "CheckBoxPrelevement");
  la->addWidget(CheckBoxPrelevement);
  la->addStretch(1);
  Onglets.PageControl->addTab(autres, S("Autres paramètres"));

  SelectOneIndividu = nomme(new TFrameSelectOneIndividuLittle, "SelectOneIndividu");
  CheckBoxPresences = nomme(new QCheckBox(S("Afficher les présences")), "CheckBoxPresences");
  // Both parts start ticked; VisualiserClick refuses to run when neither is.
  CheckBoxPresences->setChecked(true);
  CheckBoxMouvements = nomme(new QCheckBox(S("Afficher les mouvements")), "CheckBoxMouvements");
  CheckBoxMouvements->setChecked(true);
  DateBetweenPanel = PanneauPeriode("jour");
  // Sort keys are column names here, so RequeteIndividusHistorique must return them under these
  // names. Name and badge follow division or regime to give a stable order inside each group.
  RadioGroup = Tri({{S("Nom/Prénom"), S("NOM,PRENOM,BADGE")},
                    {S("Badge"), S("BADGE")},
                    {S("Division"), S("DIVISION,NOM,PRENOM,BADGE")},
                    {S("Régime"), S("REGIME,NOM,PRENOM,BADGE")}});
  Visualiser = nomme(new QPushButton(S("Visualiser")), "Visualiser");
  auto* options = new QVBoxLayout;
  options->addWidget(SelectOneIndividu);
  options->addWidget(CadrePeriode(DateBetweenPanel));
  options->addWidget(CheckBoxPresences);
  options->addWidget(CheckBoxMouvements);
  options->addWidget(RadioGroup);
  Disposer(this, Onglets.PageControl, options, Visualiser);
  resize(900, 560);
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
  for (TZylClientDataSet* ds : {&DataSDS, &PresencesSDS, &MouvementsSDS}) BindToGlobalConnection(*ds);
  // Makes DataSDS the master: each move to another individual reloads the passages and movements,
  // so the report finds the matching details as it walks the rows.
  DataSDS.AfterScroll = [this](DataSet&) { dataSDSAfterScroll(); };
  // The passage's texts and amount net of its aid.
  PresencesSDS.AddField(S("prestationDes"), FieldType::String, 120, FieldKind::Calculated);
  PresencesSDS.AddField(S("montant"), FieldType::Money, 0, FieldKind::Calculated);
  PresencesSDS.AddField(S("LECTEUR"), FieldType::String, 60, FieldKind::Calculated);
  // Runs per passage row and derives the three fields from columns read by name: service,
  // PRESTATION, montant_passage, AIDE, type_passage and LECTEURDES. The query from RequetePassages
  // has to supply all six, AIDE included when AvecAidePassage is false.
  PresencesSDS.OnCalcFields = [](DataSet& ds) {
    ds.FieldByName(S("prestationDes"))
        .SetAsString(H::LibellePrestation(ds.FieldByName(S("service")).AsInteger(),
                                          ds.FieldByName(S("PRESTATION")).AsString()));
    ds.FieldByName(S("montant"))
        .SetAsMoney(H::MontantPassage(ds.FieldByName(S("montant_passage")).AsMoney(), ds.FieldByName(S("AIDE")).AsMoney()));
    ds.FieldByName(S("LECTEUR"))
        .SetAsString(H::LibelleLecteur(ds.FieldByName(S("type_passage")).AsInteger(),
                                       ds.FieldByName(S("LECTEURDES")).AsString()));
  };
}

TFEtatGeneralHistoriqueFiche::~TFEtatGeneralHistoriqueFiche() = default;

void TFEtatGeneralHistoriqueFiche::FormShow() {
  TFModelEtat::FormShow();
  Onglets.Remplir(*this);
  if (DM() != nullptr) {
    // Closed then reopened so that the services are read again on each show, not kept from an
    // earlier use of this shared dataset.
    DM()->CDSOngletDiversService.Close();
    DM()->CDSOngletDiversService.Open();
    ListBoxServices->LoadOpenDataset(DM()->CDSOngletDiversService, false);
  }
  // Whether PASSAGE has the AIDE column depends on the database, so it is tested once per show and
  // remembered for the passage queries. A failed test, such as a closed connection, counts as "no
  // column".
  try {
    AvecAidePassage = ColonneExiste(connexion(), S("PASSAGE"), S("AIDE"));
  } catch (const std::exception&) {
    AvecAidePassage = false;
  }
  // If the parameters cannot be read, the window still opens and the queries are built with this
  // flag off.
  try {
    ogil_ = TQuotientfamilialParams::Instance().UseOGIL;
  } catch (const std::exception&) {
    ogil_ = false;
  }
  Onglets.PageControl->setCurrentIndex(0);
}

// IndividuChoisi is an optional callback: when set, its individual replaces the one picked in the
// frame. The result is combined with the direct debit tick and the conditions of the tabs.
QString TFEtatGeneralHistoriqueFiche::GetRequestWhere() const {
  const int individu = IndividuChoisi ? IndividuChoisi() : SelectOneIndividu->GetIndividuId();
  return H::WhereHistoriqueFiche(individu, CheckBoxPrelevement->isChecked(), Onglets.Conditions());
}

// Reloads both detail datasets for the current row of DataSDS. It reads conditions_, not the
// controls, so VisualiserClick must fill that before DataSDS is opened.
void TFEtatGeneralHistoriqueFiche::dataSDSAfterScroll() {
  // With no individual there is no INDIVIDU to read, and the detail datasets are left as they
  // were.
  if (DataSDS.IsEmpty()) return;
  const int individu = DataSDS.FieldByName(S("INDIVIDU")).AsInteger();
  PresencesSDS.Close();
  // The query is opened even when the box is unticked; the tick is passed along so that
  // RequetePassages can take it into account, and the report keeps a dataset to read.
  // MouvementsSDS follows the same scheme.
  PresencesSDS.OpenSQL(H::RequetePassages(individu, CheckBoxPresences->isChecked(), ogil_, AvecAidePassage,
                                          conditions_.periodePassages, conditions_.servicesPassages));
  MouvementsSDS.Close();
  MouvementsSDS.OpenSQL(H::RequeteMouvements(individu, CheckBoxMouvements->isChecked(),
                                             conditions_.periodeMouvements, conditions_.servicesMouvements));
}

void TFEtatGeneralHistoriqueFiche::VisualiserClick() {
  // Stops before anything is prepared, since a report with neither presences nor movements would
  // have no detail to show.
  if (!CheckBoxPresences->isChecked() && !CheckBoxMouvements->isChecked()) {
    AfficheMessage(H::MessageSansPartie());
    return;
  }
  TFModelEtat::VisualiserClick();
  // The same for every individual the report walks.
  conditions_ = {DateBetweenPanel->GetSQLConditionForField(S("p.jour"), false),
                 ListBoxServices->GetSQLConditionForField(S("p.service"), true),
                 DateBetweenPanel->GetSQLConditionForField(S("FINANCES.date_encaissement"), false),
                 ListBoxServices->GetSQLConditionForField(S("PORTE_MONNAIE.service"), true)};
  DataSDS.Close();
  DataSDS.SetCommandText(H::RequeteIndividusHistorique(ogil_, CheckBoxPrelevement->isChecked(), GetRequestWhere(),
                                                      RadioGroup->GetOrderByFields()));
  Report& etat = ChargerEtat(S("General\\HistoriqueFiche"));
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  // Blank labels are dropped before joining, so no stray separator is printed: with only a period
  // chosen the text is the period alone, and with services too it is "services - period".
  QStringList selections;
  for (const QString& t : {ListBoxServices->GetSelectionLabel(QString()), DateBetweenPanel->GetSelectionLabel(QString())})
    if (!t.trimmed().isEmpty()) selections << t;
  etat.setVariableIfDeclared(S("Selections"), selections.join(S(" - ")));
  etat.bindDataset(S("main"), &DataSDS);
  etat.bindDataset(S("presences"), &PresencesSDS);
  etat.bindDataset(S("mouvements"), &MouvementsSDS);
  SetExportDataSet(&DataSDS);
  RunReport(this, DataSDS, etat);
}

// The strings are the names under which the windows are registered, so they must stay equal to
// those used to open them. It has to be called before any of the three is requested by name.
void EnregistrerFenetresHistoriquesFinances() {
  EnregistrerDialogue<TFEtatFinancesFicheQuotidienne_Modif>("TFEtatFinancesFicheQuotidienne_Modif");
  EnregistrerDialogue<TFEtatFinancesModificationMouvements>("TFEtatFinancesModificationMouvements");
  EnregistrerDialogue<TFEtatGeneralHistoriqueFiche>("TFEtatGeneralHistoriqueFiche");
}
