/*
 * Builds and runs the dialogs of the finance reports: orders of receipts, annex products,
 * disposable badges, remittance orders, photocopier situation and days by bracket. A form's
 * constructor lays out its lists, period and sort, FormShow fills the lists, and the Visualiser
 * button turns the choices into a query and a template, then starts the run. The SQL, the template
 * names and the amounts come from OrdresRecettesEtats; the forms gather choices and pass results
 * on. Several forms also compute variables in their dataset's AfterScroll while the report walks
 * the rows, so template and state must be set before the run. The days-by-bracket forms print a
 * Pivot they fill beforehand.
 */
#include "reports/finance/etats_ordres_recettes_forms.h"
#include "aids/quotient_familial_aide.h"
#include "aids/quotient_familial_params.h"
#include "app/data/cdm.h"
#include "app/data/listes_references.h"
#include "app/window_classes.h"
#include "finance/calcul_soldes.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/parameters.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/form_db_grid.h"
#include "foundation/ui/progress_form.h"
#include "foundation/ui/report_run.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/zyl_radio_group.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/db/attachment.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/report/report.h"
#include "reports/dm.h"
#include "reports/frame_list_box_division.h"
#include "reports/framework/disposition_etats.h"
#include "reports/framework/frame_etat_select_user_login.h"
#include "reports/framework/frame_select_indiv.h"
#include "reports/framework/modele_etat_regles.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace OR = OrdresRecettesEtats;
using namespace DispositionEtats;

namespace {
// Passed to the lists' label calls, so each selection ends its own line in the report's
// "Selections" variable.
const QString kFin = S("\r\n");
const QString kSelections = S("Sélections\r\n");

// Throws when there is no connection, so callers can use the reference without a null test.
Attachment& connexion() {
  Attachment* att = GetGlobalConnection();
  if (att == nullptr) throw Error(S("Connexion à la base de données fermée"));
  return *att;
}

// The settings, read once per call; a failure leaves every feature off.
OR::Parametres parametres() {
  try {
    // A transaction and a read are made at each call. Forms that need several settings at once
    // therefore keep the returned structure, as the order of receipts does with its two flags.
    Transaction tr(connexion(), Isolation::ReadOnly);
    return OR::LireParametres(tr);
  } catch (const std::exception&) {
    return {};
  }
}
// The setting is text and just "1" turns the readers on. A failed read counts as off, which hides
// the readers' page and keeps SelectionLecteurs false.
bool avecLecteurs() {
  try {
    return EnsureParameters().GetGlobalValue(S("Etats"), S("OrdreRecetteAvecLecteurs"), true) == S("1");
  } catch (const std::exception&) {
    return false;
  }
}

void chargerRequete(TZylDatasetCheckListBox* l, const QString& sql, bool avecAucun = false) {
  l->LoadOpenDataset(TFModelEtat::OuvrirRequete(sql), avecAucun);
}
// "Méthode" and its radio buttons' clicks.
void surChoix(TZylRadioGroup* g, QWidget* form, const std::function<void()>& f) {
  // One click toggles two buttons, the old one off and the new one on; acting on the second alone
  // runs f once per change. The buttons are searched for now, so items must be added to the group
  // before this call to be connected.
  for (QRadioButton* b : g->findChildren<QRadioButton*>())
    QObject::connect(b, &QRadioButton::toggled, form, GuardedSlot([f](bool on) {
                       if (on) f();
                     }));
}
TZylRadioGroup* groupe(const char* nom, const char* titre, const QStringList& items) {
  auto* g = nomme(new TZylRadioGroup, nom);
  g->setTitle(S(titre));
  for (const QString& i : items) g->AjouterItem(i);
  // The first item starts selected, so ItemIndex 0 ("Consommés", "Portrait") is the state a form
  // opens with.
  g->SetItemIndex(0);
  return g;
}
// Captions paired with ORDER BY columns given by position: "6,3,4" sorts on the query's sixth
// column, then the third and fourth. Both order of receipts queries receive these numbers, so
// moving a column in either one changes what a sort does.
QList<std::pair<QString, QString>> trisIndividus() {
  return {{S("Nom/Prénom"), S("3,4")}, {S("Badge"), S("2")}, {S("Division"), S("6,3,4")}, {S("Régime"), S("7,3,4")},
          {S("Statut"), S("8,3,4")}};
}
// Returns the page and hands the picker back through `select`, which the form keeps to read the
// chosen individual later.
QWidget* pageIndividus(TFrameSelectIndiv*& select) {
  auto* w = new QWidget;
  w->setObjectName(S("TabSheetIndividus"));
  auto* l = new QVBoxLayout(w);
  select = nomme(new TFrameSelectIndiv, "SelectIndiv");
  l->addWidget(select);
  l->addStretch(1);
  return w;
}
// The individual's part of a WHERE text: the picked one, else the lists'.
QString whereIndividus(const TOngletsIndividus& o, const TFrameSelectIndiv* select, const QString& autres = QString()) {
  // An id of 0 means nobody is picked. A picked individual replaces the lists' conditions and
  // `autres` altogether: id 12 gives " where INDIVIDU.id = 12 " whatever is ticked.
  if (select != nullptr && select->GetIdIndividu() != 0)
    return S(" where INDIVIDU.id = ") + QString::number(select->GetIdIndividu()) + S(" ");
  return ModeleEtat::ClauseWhere({}, {o.Conditions() + autres});
}
// Prefers the year held by cdm(). Without it the settings are read, and if that read fails the
// year is the default of an empty OR::Parametres.
int anneeCourante() { return cdm() != nullptr ? cdm()->GetAnneeCourante() : parametres().anneeCourante; }
// The form's title, the sort and the selections, then the run over `donnees`.
void imprimer(TFModelEtat& form, Report& etat, const TZylRadioGroup* tri, const QString& selections, DataSet& donnees) {
  // Variables are set with the "if declared" call because the templates do not all declare the
  // same ones.
  etat.setVariableIfDeclared(S("Title"), form.windowTitle());
  etat.setVariableIfDeclared(S("Tri"), tri->GetSelectedCaption());
  etat.setVariableIfDeclared(S("Selections"), selections);
  // `donnees` plays three parts: the template's "main" data, the source of the export and the rows
  // the run walks. Any other dataset a template needs must be bound by the caller beforehand.
  etat.bindDataset(S("main"), &donnees);
  form.SetExportDataSet(&donnees);
  RunReport(&form, donnees, etat);
}
}  // namespace

// ============================================================ "Ordre de recettes"

TFEtatOrdreRecettesBase::TFEtatOrdreRecettesBase(QWidget* parent)
    : TFModelEtat(parent), Onglets(this), moteur_(std::make_unique<TCalculSoldes>()) {
  setWindowTitle(S("Ordre de recettes"));
  SetTag(this, 1);
  // The balance engine's modules are created once per form, ahead of the calculations that the
  // derived forms ask of it at each scroll.
  moteur_->CreerModules();
  ListBoxLecteurs = Liste("ListBoxLecteurs", "PASSAGE.lecteur", "Lecteurs");
  // Names the list's "none" entry, which here stands for passages without a reader.
  ListBoxLecteurs->SetNoneSelectionDesignation(S("Passages régularisés"));
  // The page is built but not yet added to the tabs. Derived constructors call AjouterPages and
  // then DisposerOptions, which finds this page among the tabs to show or hide it.
  PageLecteurs = PageListe(ListBoxLecteurs);
  DateBetweenPanel = PanneauPeriode("PASSAGE.JOUR");
  RadioGroup = Tri(trisIndividus());
  RadioGroupMethode = groupe("RadioGroupMethode", "Méthode", {S("Consommés"), S("Mouvements")});
  RadioGroupFormat = groupe("RadioGroupFormat", "Format", {S("Portrait"), S("Paysage")});
  CheckBoxBourses = nomme(new QCheckBox(S("Prise en compte des bourses et aides")), "CheckBoxBourses");
  Visualiser = nomme(new QPushButton(S("Visualiser")), "Visualiser");
  BindToGlobalConnection(DataSDS);
}

// Defined where calcul_soldes.h makes TCalculSoldes a complete type, as the unique_ptr holding it
// needs for its deletion.
TFEtatOrdreRecettesBase::~TFEtatOrdreRecettesBase() = default;

// Puts the readers first, the form's own pages next and the individuals last. It also creates
// SelectIndiv, which GetRequestWhere reads, so every derived constructor has to call it.
void TFEtatOrdreRecettesBase::AjouterPages(const QList<std::pair<QWidget*, QString>>& autres) {
  QTabWidget* pages = Onglets.PageControl;
  pages->addTab(PageLecteurs, S("Lecteurs"));
  for (const auto& [page, titre] : autres) pages->addTab(page, titre);
  pages->addTab(pageIndividus(SelectIndiv), S("Individus"));
}

// Completes the layout with the form's own check boxes placed above the aids box, then connects
// the controls. It must follow AjouterPages, because the visibility of the readers' tab is set
// here by looking up its index.
void TFEtatOrdreRecettesBase::DisposerOptions(const QList<QWidget*>& cases) {
  auto* options = new QVBoxLayout;
  options->addWidget(CadrePeriode(DateBetweenPanel));
  auto* choix = new QHBoxLayout;
  choix->addWidget(RadioGroup, 1);
  auto* methode = new QVBoxLayout;
  methode->addWidget(RadioGroupMethode);
  methode->addWidget(RadioGroupFormat);
  methode->addStretch(1);
  choix->addLayout(methode, 1);
  options->addLayout(choix);
  for (QWidget* c : cases) options->addWidget(c);
  options->addWidget(CheckBoxBourses);
  Disposer(this, Onglets.PageControl, options, Visualiser);
  // The handler differs in each derived form: one shows and hides options, the other enables the
  // format group.
  surChoix(RadioGroupMethode, this, [this] { RadioGroupMethodeClick(); });
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
  AvecLecteurs = avecLecteurs();
  // The index is searched for rather than written as a number, since the count of tabs depends on
  // the form.
  Onglets.PageControl->setTabVisible(Onglets.PageControl->indexOf(PageLecteurs), AvecLecteurs);
}

// Shared by both FormShow methods. The general fill comes first; lists 3 and 4 are then cleared
// and loaded again with the regimes and statuses, so reversing the order would let the general
// fill act on them last.
void TFEtatOrdreRecettesBase::RemplirListes() {
  Onglets.Remplir(*this);
  Onglets.ListBox3->Clear();
  RemplirListeRegimes(*Onglets.ListBox3, true);
  Onglets.ListBox4->Clear();
  RemplirListeStatuts(*Onglets.ListBox4, true);
  // Uses the same flag as the tab, so the readers are not queried when their page is hidden.
  if (AvecLecteurs)
    chargerRequete(ListBoxLecteurs, OR::RequeteLecteursRestauration(), true);
}

// Runs the report with a read-only transaction held in tr_, on which the totals' queries are
// prepared. VisualiserClick must already have made totaux_ and set the dataset's SQL. The
// AfterScroll handlers test tr_ and compute nothing while it is null, so scrolls made outside a
// run cost no calculation.
void TFEtatOrdreRecettesBase::Executer(Report& etat) {
  etat.bindDataset(S("main"), &DataSDS);
  SetExportDataSet(&DataSDS);
  tr_ = std::make_unique<Transaction>(connexion(), Isolation::ReadOnly);
  totaux_->PreparerRequetes(*tr_);
  try {
    RunReport(this, DataSDS, etat);
  } catch (...) {
    // The transaction is dropped before the error goes on, which brings the scroll handlers back
    // to doing nothing after a failed run.
    tr_.reset();
    throw;
  }
  tr_.reset();
}

// Aids and grants are passed on just when they were asked for; otherwise those two variables keep
// whatever value the template gives them.
void TFEtatOrdreRecettesBase::PoserSoldes(Report& etat, const OR::SoldesIndividu& s, bool bourses) {
  etat.setVariableIfDeclared(S("SoldeCourant"), QVariant::fromValue(s.soldeCourant));
  if (bourses) {
    etat.setVariableIfDeclared(S("aides"), QVariant::fromValue(s.aides));
    etat.setVariableIfDeclared(S("bourses"), QVariant::fromValue(s.bourses));
  }
}

// Builds the variable names from the suffix: "Debut" gives EmisDebut, RecuDebut, NbRepasDebut and
// so on. The paying count's name is passed whole because its ending is written differently, as in
// NbPayantdebut. A name the template does not declare is passed over without an error, so a
// misspelt suffix shows up as a missing figure.
void TFEtatOrdreRecettesBase::PoserTotaux(Report& etat, const QString& suffixe, const OR::Totaux& t, const QString& payant) {
  etat.setVariableIfDeclared(S("Emis") + suffixe, QVariant::fromValue(t.emis));
  etat.setVariableIfDeclared(S("Recu") + suffixe, QVariant::fromValue(t.recu));
  etat.setVariableIfDeclared(S("Encaisse") + suffixe, QVariant::fromValue(t.encaisse));
  etat.setVariableIfDeclared(S("NbRepas") + suffixe, t.nbRepas);
  etat.setVariableIfDeclared(S("Consomme") + suffixe, QVariant::fromValue(t.consomme));
  etat.setVariableIfDeclared(S("NbGratuit") + suffixe, t.nbGratuit);
  etat.setVariableIfDeclared(payant, t.nbPayant);
}

// Gives the figures of the chosen readers at both ends of the period, from the same calculation at
// two dates. A period from 1 to 30 September asks for 1 September and 1 October. Nothing is
// computed unless VisualiserClick found a partial choice of readers, the same flag that takes part
// in choosing the template.
void TFEtatOrdreRecettesBase::PoserLecteurs(Report& etat, int individu, const QDate& debut, const QDate& fin) {
  if (!SelectionLecteurs) return;
  const OR::TotauxLecteurs d = totaux_->CalculerLecteurs(*tr_, individu, debut);
  const OR::TotauxLecteurs f = totaux_->CalculerLecteurs(*tr_, individu, fin.addDays(1));
  etat.setVariableIfDeclared(S("ConsoLecteurDebut"), QVariant::fromValue(d.consomme));
  etat.setVariableIfDeclared(S("NbRepasLecteurDebut"), d.nbRepas);
  etat.setVariableIfDeclared(S("ConsoLecteurFin"), QVariant::fromValue(f.consomme));
  etat.setVariableIfDeclared(S("NbRepasLecteurFin"), f.nbRepas);
}

TFEtatRecettesOrdreRecettes::TFEtatRecettesOrdreRecettes(QWidget* parent)
    : TFEtatOrdreRecettesBase(parent), quotient_(std::make_unique<TQuotientFamilialAide>()) {
  setObjectName(S("FEtatRecettesOrdreRecettes"));
  ListBoxTranche = Liste("ListBoxTranche", "INDIVIDU.quotient_familial", "Tranches");
  ListBoxTranche->SetNoneSelectionDesignation(S("Non défini"));
  // PageTranche is kept while the page is being added, as its tab is hidden further down when the
  // family quotient is off.
  AjouterPages({{PageTranche = PageListe(ListBoxTranche), S("Tranche")}});
  CheckBoxConsoOnly = nomme(new QCheckBox(S("Afficher uniquement les consommations")), "CheckBoxConsoOnly");
  DisposerOptions({CheckBoxConsoOnly});
  resize(900, 580);
  connect(CheckBoxConsoOnly, &QCheckBox::toggled, this, GuardedSlot([this](bool) { CheckBoxConsoOnlyClick(); }));
  // The run moves through DataSDS, and each move calls this handler to set the figures of the
  // individual about to be printed.
  DataSDS.AfterScroll = [this](DataSet&) { dataSDSAfterScrollOLD(); };
  const OR::Parametres p = parametres();
  CafetLiee = p.cafetLiee;
  QuotientFamilial = p.quotientFamilial;
  Onglets.PageControl->setTabVisible(Onglets.PageControl->indexOf(PageTranche), QuotientFamilial);
  // With the family quotient on, the sort by bracket is offered and landscape is selected.
  // RadioGroupMethodeClick then hides the format choice, so the user cannot change it.
  if (QuotientFamilial) {
    RadioGroup->AjouterTri(S("Tranche"), S("QF.designation"));
    RadioGroupFormat->SetItemIndex(1);
  }
  // The groups took their first values before the handlers were connected, so the visibility of
  // the options is set here by hand.
  RadioGroupMethodeClick();
}

TFEtatRecettesOrdreRecettes::~TFEtatRecettesOrdreRecettes() = default;

// Service 7 is printed without aids, so their box is unticked as well as hidden.
// CheckBoxConsoOnlyClick tests the same number to avoid showing the box again.
void TFEtatRecettesOrdreRecettes::SetService(int service) {
  service_ = service;
  if (service == 7) {
    CheckBoxBourses->setChecked(false);
    CheckBoxBourses->setVisible(false);
  }
}

// Just "ticketBourses", in any letter case, changes the form; any other mode leaves it as it was
// built.
void TFEtatRecettesOrdreRecettes::SetMode(const QString& mode) {
  if (mode.compare(S("ticketBourses"), Qt::CaseInsensitive) == 0) ModeBourses();
}

// Fixes the choices for the grants: aids ticked, service 1, method "Consommés". The method and
// format groups are hidden because they are no longer the user's to choose. bourses_ keeps the
// format hidden when RadioGroupMethodeClick runs again after another option changes.
void TFEtatRecettesOrdreRecettes::ModeBourses() {
  bourses_ = true;
  CheckBoxBourses->setChecked(true);
  service_ = 1;
  RadioGroupMethode->SetItemIndex(0);
  RadioGroupMethode->setVisible(false);
  RadioGroupFormat->setVisible(false);
}

// Decides which options make sense together. The format can be chosen for "Consommés" when the
// consumption-only box is clear, the family quotient is off and the grants mode is not set.
// "Mouvements" hides both the format and the consumption-only box.
void TFEtatRecettesOrdreRecettes::RadioGroupMethodeClick() {
  const bool consommes = RadioGroupMethode->ItemIndex() == 0;
  CheckBoxConsoOnly->setVisible(consommes);
  RadioGroupFormat->setVisible(!bourses_ && consommes && !CheckBoxConsoOnly->isChecked() && !QuotientFamilial);
}

// The aids box is hidden while consumption alone is printed, but its tick is left as it was. The
// format choice depends on this box too, hence the second call.
void TFEtatRecettesOrdreRecettes::CheckBoxConsoOnlyClick() {
  if (service_ != 7) CheckBoxBourses->setVisible(!CheckBoxConsoOnly->isChecked());
  RadioGroupMethodeClick();
}

void TFEtatRecettesOrdreRecettes::FormShow() {
  TFModelEtat::FormShow();
  QString libelle = cdm() != nullptr ? cdm()->GetLibelleService(service_) : QString();
  // The name is looked up in the database when cdm() gives none. A failure there is ignored and
  // the title stays "Ordre de recettes " without a service, which does not stop the form from
  // opening.
  if (libelle.isEmpty()) {
    try {
      Transaction tr(connexion(), Isolation::ReadOnly);
      libelle = OR::LibelleService(tr, service_);
    } catch (const std::exception&) {
    }
  }
  // VisualiserClick copies the window title into the report's "Title", so this text is printed as
  // well.
  setWindowTitle(S("Ordre de recettes ") + libelle);
  RemplirListes();
  if (QuotientFamilial)
    chargerRequete(ListBoxTranche, RequeteListeTranchesQuotient(), true);
  Onglets.PageControl->setCurrentIndex(0);
}

// The bracket condition is added just when the family quotient is on. If an individual is picked,
// whereIndividus drops it with the other lists.
QString TFEtatRecettesOrdreRecettes::GetRequestWhere() const {
  return whereIndividus(Onglets, SelectIndiv, QuotientFamilial ? ListBoxTranche->GetSQLCondition(true) : QString());
}

// Gathers the choices that select the template. SelectionLecteurs is a field, not a control, so
// VisualiserClick must have computed it before calling this.
QString TFEtatRecettesOrdreRecettes::Modele() const {
  OR::ChoixModele c;
  c.service = service_;
  c.consoOnlyActif = CheckBoxConsoOnly->isEnabled();
  c.consoOnly = CheckBoxConsoOnly->isChecked();
  c.bourses = CheckBoxBourses->isChecked();
  c.mouvements = RadioGroupMethode->ItemIndex() == 1;
  c.lecteurs = SelectionLecteurs;
  c.format = RadioGroupFormat->GetSelectedCaption();
  return OR::ModeleOrdreRecettes(c);
}

// Takes the choices in a fixed order: the reader flag first, as the totals, the template and the
// selections text depend on it, then the query, the template and its variables, and last the run.
void TFEtatRecettesOrdreRecettes::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  // Forgets the last individual of the previous preview; otherwise a new one starting with the
  // same person would find his figures already done and leave the fresh template without them.
  dernierIndividu_ = 0;
  // Readers count as a filter when the feature is on, some but not all of them are ticked, and the
  // method is not "Mouvements". Ticking all five of five, or none, is the same as no filter.
  SelectionLecteurs = AvecLecteurs && !ListBoxLecteurs->IsAllOrNoneChecked() && RadioGroupMethode->ItemIndex() != 1;
  // Made anew for each preview because the service and the readers' condition are given to its
  // constructor. Executer prepares its queries afterwards.
  totaux_ = std::make_unique<OR::TTotauxOrdreRecettes>(service_, CafetLiee, SelectionLecteurs,
                                                       ListBoxLecteurs->GetSQLCondition(true));
  DataSDS.Close();
  // The SQL is set on a closed dataset, and the run opens it. The sort passes either column
  // positions or, for the bracket, the name QF.designation.
  DataSDS.SetCommandText(OR::RequeteIndividus(service_, QuotientFamilial, anneeCourante(), GetRequestWhere(),
                                              RadioGroup->GetOrderByFields()));
  Report& etat = ChargerEtat(Modele());
  // A value already present in the template is kept; 1 is given when there is none.
  if (QuotientFamilial && !etat.variable(S("QF")).isValid()) etat.setVariableIfDeclared(S("QF"), 1);
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  etat.setVariableIfDeclared(S("Title"), windowTitle());
  etat.setVariableIfDeclared(S("service"), QString::number(service_));
  QString selections = SelectionLecteurs ? ListBoxLecteurs->GetSelectionLabel(kFin) : QString();
  selections += Onglets.Libelles(kFin);
  if (QuotientFamilial) selections += ListBoxTranche->GetSelectionLabel(kFin);
  etat.setVariableIfDeclared(S("Selections"), selections + DateBetweenPanel->GetSelectionLabel(kFin));
  Executer(etat);
}

// Called at each scroll of DataSDS. It sets the balances and the totals at both ends of the period
// for the current individual, and has to finish before his row is printed because the template
// reads these variables.
void TFEtatRecettesOrdreRecettes::dataSDSAfterScrollOLD() {
  Report* etat = Rapport();
  // Scrolls also happen with no template loaded, outside a run, or on an empty or finished
  // dataset; there is then nobody to compute for.
  if (etat == nullptr || tr_ == nullptr || DataSDS.Eof() || DataSDS.RecordCount() == 0) return;
  const int individu = DataSDS.FieldByName(S("INDIVIDU")).AsInteger();
  // Nothing computed again while the individual stays the same.
  if (individu == dernierIndividu_) return;
  dernierIndividu_ = individu;
  const QDate debut = DateBetweenPanel->EditDebut()->Date().toQDate();
  const QDate fin = DateBetweenPanel->EditFin()->Date().toQDate();
  // The balances go with the consumption method; under "Mouvements" their variables are left
  // alone.
  if (RadioGroupMethode->ItemIndex() == 0)
    PoserSoldes(*etat, OR::SoldesOrdreRecettes(*moteur_, *quotient_, individu, service_, CheckBoxBourses->isChecked(),
                                               QuotientFamilial, debut, fin),
                CheckBoxBourses->isChecked());
  PoserTotaux(*etat, S("Debut"), totaux_->Calculer(*tr_, individu, debut), S("NbPayantdebut"));
  // The closing totals use the day after the last one. For a period ending on 31 March the date
  // passed is 1 April, while the opening totals take the first day itself.
  PoserTotaux(*etat, S("Fin"), totaux_->Calculer(*tr_, individu, fin.addDays(1)), S("NbPayantFin"));
  PoserLecteurs(*etat, individu, debut, fin);
}

// ============================================================ "Tous services"

TFEtatRecettesOrdreRecettesOneService::TFEtatRecettesOrdreRecettesOneService(QWidget* parent)
    : TFEtatOrdreRecettesBase(parent) {
  setObjectName(S("FEtatRecettesOrdreRecettesOneService"));
  // No page of its own, so the tabs added are the readers and the individuals.
  AjouterPages({});
  // The format is set to landscape and its group hidden, yet the caption is still read when the
  // template is chosen. The selected item therefore matters even though the user does not see it.
  RadioGroupFormat->SetItemIndex(1);
  RadioGroupFormat->setVisible(false);
  DisposerOptions({});
  resize(900, 560);
  DataSDS.AfterScroll = [this](DataSet&) { dataSDSAfterScroll(); };
}

TFEtatRecettesOrdreRecettesOneService::~TFEtatRecettesOrdreRecettesOneService() = default;

// Enables rather than shows the group, which the constructor has hidden for good.
void TFEtatRecettesOrdreRecettesOneService::RadioGroupMethodeClick() {
  RadioGroupFormat->setEnabled(RadioGroupMethode->ItemIndex() == 0);
}

void TFEtatRecettesOrdreRecettesOneService::FormShow() {
  TFModelEtat::FormShow();
  setWindowTitle(S("Ordre de recettes Tous services"));
  RemplirListes();
  Onglets.PageControl->setCurrentIndex(0);
}

QString TFEtatRecettesOrdreRecettesOneService::GetRequestWhere() const { return whereIndividus(Onglets, SelectIndiv); }

void TFEtatRecettesOrdreRecettesOneService::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  // The aids choice is copied at the start of the preview, so the template and every scroll of the
  // run work from the same value even if the box changes.
  Bourses = CheckBoxBourses->isChecked();
  SelectionLecteurs = AvecLecteurs && !ListBoxLecteurs->IsAllOrNoneChecked() && RadioGroupMethode->ItemIndex() != 1;
  // The linked-cafeteria argument is a fixed false here, unlike the single-service form, which
  // passes its setting.
  totaux_ = std::make_unique<OR::TTotauxOrdreRecettes>(Service, false, SelectionLecteurs, ListBoxLecteurs->GetSQLCondition(true));
  DataSDS.Close();
  DataSDS.SetCommandText(OR::RequeteIndividusOneService(GetRequestWhere(), RadioGroup->GetOrderByFields()));
  Report& etat = ChargerEtat(OR::ModeleOrdreRecettesOneService(Bourses, RadioGroupMethode->ItemIndex() == 1, SelectionLecteurs,
                                                               RadioGroupFormat->GetSelectedCaption()));
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  etat.setVariableIfDeclared(S("Title"), windowTitle());
  etat.setVariableIfDeclared(S("service"), QString::number(Service));
  QString selections = SelectionLecteurs ? ListBoxLecteurs->GetSelectionLabel(kFin) : QString();
  etat.setVariableIfDeclared(S("Selections"), selections + Onglets.Libelles(kFin) + DateBetweenPanel->GetSelectionLabel(kFin));
  Executer(etat);
}

// Same guards and dates as the single-service handler, but without remembering the last
// individual: the figures are computed again at each scroll.
void TFEtatRecettesOrdreRecettesOneService::dataSDSAfterScroll() {
  Report* etat = Rapport();
  if (etat == nullptr || tr_ == nullptr || DataSDS.Eof() || DataSDS.RecordCount() == 0) return;
  const int individu = DataSDS.FieldByName(S("INDIVIDU")).AsInteger();
  const QDate debut = DateBetweenPanel->EditDebut()->Date().toQDate();
  const QDate fin = DateBetweenPanel->EditFin()->Date().toQDate();
  if (RadioGroupMethode->ItemIndex() == 0) PoserSoldes(*etat, OR::SoldesOneService(*moteur_, individu, Bourses), Bourses);
  PoserTotaux(*etat, S("Debut"), totaux_->Calculer(*tr_, individu, debut), S("NbPayantdebut"));
  // The suffix is written "fin" in lower case, giving Emisfin and NbPayantfin where the
  // single-service form sets EmisFin and NbPayantFin. The names follow this form's own templates
  // and should not be aligned without them.
  PoserTotaux(*etat, S("fin"), totaux_->Calculer(*tr_, individu, fin.addDays(1)), S("NbPayantfin"));
  PoserLecteurs(*etat, individu, debut, fin);
}

// ============================================================ by family quotient

TFEtatOrdreRecettesTicketQuotient::TFEtatOrdreRecettesTicketQuotient(QWidget* parent)
    : TFModelEtat(parent), Onglets(this, "i.ETABLISSEMENT", "i.regime", "i.STATUT") {
  setObjectName(S("FEtatOrdreRecettesTicketQuotient"));
  setWindowTitle(S("Ordre de recettes restauration quotient"));
  SetTag(this, 1);
  // The division's field is set apart, as the constructor of the tabs takes the establishment,
  // regime and status fields but not this one.
  Onglets.listbox2->Regles().Liste().Fieldname = S("i.division");
  ListBoxTranche = Liste("ListBoxTranche", "I.Quotient_familial", "Tranches");
  ListBoxTranche->SetNoneSelectionDesignation(S("Non défini"));
  Onglets.PageControl->addTab(PageListe(ListBoxTranche), S("Tranches"));
  Onglets.PageControl->addTab(pageIndividus(SelectIndiv), S("Individus"));
  DateBetweenPanel = PanneauPeriode("p.jour");
  // These sorts name fields with semicolons, not query columns. The preview passes the selected
  // caption to OR::IndexQuotient, so a caption changed here has to be changed there too.
  RadioGroup = Tri({{S("Tranche"), S("qf;nom")}, {S("Nom/Prénom"), S("nom;prenom")}, {S("Badge"), S("badge;nom")},
                    {S("Division"), S("division;nom")}, {S("Régime"), S("regime;nom")}});
  Visualiser = nomme(new QPushButton(S("Visualiser")), "Visualiser");
  Buttonreafficher = nomme(new QPushButton(S("Ré-afficher")), "Buttonreafficher");
  ButtonresaNotUsed = nomme(new QPushButton(S("Resas inutilisées")), "ButtonresaNotUsed");
  ButtonresaNotUsed->setVisible(false);
  auto* options = new QVBoxLayout;
  options->addWidget(CadrePeriode(DateBetweenPanel));
  options->addWidget(RadioGroup);
  options->addWidget(Buttonreafficher);
  options->addWidget(ButtonresaNotUsed);
  Disposer(this, Onglets.PageControl, options, Visualiser);
  resize(900, 560);
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
  connect(Buttonreafficher, &QPushButton::clicked, this, GuardedClick([this] { ButtonreafficherClick(); }));
  connect(ButtonresaNotUsed, &QPushButton::clicked, this, GuardedClick([this] { ButtonresaNotUsedClick(); }));
  BindToGlobalConnection(DataSDS);
  BindToGlobalConnection(CDSResaNotUsed);
  BindToGlobalConnection(CDSResaApres);
  // Both reservation datasets gain a calculated "aides" money field before they are opened. It is
  // worked out for each record from its MONTANT and MONTANT_TICKET, so the queries must return
  // those two columns.
  for (TZylClientDataSet* ds : {&CDSResaNotUsed, &CDSResaApres}) {
    ds->AddField(S("aides"), FieldType::Money, 0, FieldKind::Calculated);
    ds->OnCalcFields = [](DataSet& d) {
      d.FieldByName(S("aides")).SetAsMoney(OR::AideResa(d.FieldByName(S("MONTANT")).AsMoney(),
                                                        d.FieldByName(S("MONTANT_TICKET")).AsMoney()));
    };
  }
  // Read once, at construction. It shows the re-display button, and during a preview it turns on
  // the subtotals and the grid of reservations.
  Debug = IsDebugMode();
  Buttonreafficher->setVisible(Debug);
}

TFEtatOrdreRecettesTicketQuotient::~TFEtatOrdreRecettesTicketQuotient() = default;

void TFEtatOrdreRecettesTicketQuotient::FormShow() {
  TFModelEtat::FormShow();
  Onglets.Remplir(*this);
  chargerRequete(ListBoxTranche, RequeteListeTranchesQuotient(), true);
  Onglets.PageControl->setCurrentIndex(0);
}

// Builds the individuals' part from the picker and the lists. The regime condition is made twice,
// on i.regime and on p.regime, so the query can test the individual's own regime or the one
// recorded with the passage.
QString TFEtatOrdreRecettesTicketQuotient::GetConditionIndividus() const {
  const QString picker = SelectIndiv->GetIdIndividu() != 0 ? S("i.id = ") + QString::number(SelectIndiv->GetIdIndividu()) : QString();
  QString listes, etab;
  // This filter comes back without a leading "and", unlike the conditions asked for with `true`,
  // so the word is added here and just when the filter is not empty.
  AjouterFiltreEtablissement(etab, Onglets.ListBox1->Rules());
  if (!etab.isEmpty()) listes += S(" and ") + etab;
  listes += Onglets.listbox2->GetWhere(true) + Onglets.ListBox4->GetSQLCondition(true);
  return OR::ConditionIndividusQuotient(picker, listes, Onglets.ListBox3->GetSQLConditionForField(S("i.regime"), true),
                                        Onglets.ListBox3->GetSQLConditionForField(S("p.regime"), true));
}

// The same choices are turned into conditions on different columns, because the order reads
// passages by day and the reservations by the date of the reserved meal. Brackets and regimes are
// likewise given for both the passage and the individual.
OR::SelectionQuotient TFEtatOrdreRecettesTicketQuotient::Selection() const {
  OR::SelectionQuotient s;
  s.periode = DateBetweenPanel->GetSQLCondition(false);
  s.periodeResas = DateBetweenPanel->GetSQLConditionForField(S("p.DATE_REPAS_RESA"), false);
  s.individus = GetConditionIndividus();
  s.tranchesPassage = ListBoxTranche->GetSQLConditionForField(S("p.Quotient_familial"), true);
  s.tranchesIndividu = ListBoxTranche->GetSQLConditionForField(S("I.Quotient_familial"), true);
  s.regimesPassage = Onglets.ListBox3->GetSQLConditionForField(S("p.regime"), true);
  s.regimesIndividu = Onglets.ListBox3->GetSQLConditionForField(S("i.regime"), true);
  return s;
}

// Runs the reservations query twice with the period's last day, the flag telling the two sets
// apart: false fills CDSResaNotUsed and true fills CDSResaApres. The preview prints both, so they
// must be loaded before their binding.
void TFEtatOrdreRecettesTicketQuotient::CalculerResasNonUtilisees() {
  const OR::SelectionQuotient s = Selection();
  const QDate fin = DateBetweenPanel->EditFin()->Date().toQDate();
  CDSResaNotUsed.Close();
  CDSResaNotUsed.OpenSQL(OR::RequeteResas(s, false, fin));
  CDSResaApres.Close();
  CDSResaApres.OpenSQL(OR::RequeteResas(s, true, fin));
}

void TFEtatOrdreRecettesTicketQuotient::ButtonresaNotUsedClick() {
  CalculerResasNonUtilisees();
  if (Debug) montrerResas();
}

void TFEtatOrdreRecettesTicketQuotient::montrerResas() {
  const QString titre = S("Resas inutilisées");
  // A handler given from outside receives the dataset in place of the grid, which lets a caller
  // look at the rows without a window.
  if (MontrerResas)
    MontrerResas(CDSResaNotUsed, titre);
  else
    ShowFormDBGrid(&CDSResaNotUsed, titre);
}

// Unlike the other previews, the data is opened here before the template is loaded, with a waiting
// message around the queries. The sort is then applied as an index on the loaded rows, so it is
// not part of the SQL.
void TFEtatOrdreRecettesTicketQuotient::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  const OR::SelectionQuotient s = Selection();
  // The reservations, then the order: the user is told which runs.
  TFProgress::ShowWait(S("Calcul en cours ....."));
  try {
    CalculerResasNonUtilisees();
    TFProgress::ShowWait(S("Calcul de l'ordre de recettes en cours .... "));
    DataSDS.Close();
    DataSDS.OpenSQL(OR::RequeteOrdreQuotient(s));
    if (Debug) {
      // Each tranche's meals of the order beside its unconsumed reservations.
      TZylClientDataSet parTranche;
      BindToGlobalConnection(parTranche);
      parTranche.OpenSQL(OR::RequeteNombreParTranche(s));
      // Changes CDSResaNotUsed itself, so it has to follow the reservations' calculation and
      // precede the grid shown below.
      OR::CompleterNombreORT(CDSResaNotUsed, parTranche);
    }
  } catch (...) {
    // The waiting window is closed before the error goes on, or it would stay in front of the
    // error message.
    TFProgress::CloseProgress();
    throw;
  }
  TFProgress::CloseProgress();
  if (Debug) montrerResas();
  // The index is set once the rows are there. It takes effect on the order in which the report
  // walks them.
  DataSDS.SetIndexFieldNames(OR::IndexQuotient(RadioGroup->GetSelectedCaption()));
  Report& etat = ChargerEtat(S("Recettes\\OrdreRecettesQuotientFamilial"));
  etat.setVariableIfDeclared(S("QF"), 1);
  etat.setVariableIfDeclared(S("showsoustotaux"), Debug);
  etat.setVariableIfDeclared(S("datefin"), DateBetweenPanel->EditFin()->Date().toQDate().toString(S("dd/MM/yyyy")));
  // The two reservation sets are bound here because `imprimer` binds just the main one.
  etat.bindDataset(S("resas"), &CDSResaNotUsed);
  etat.bindDataset(S("resasApres"), &CDSResaApres);
  imprimer(*this, etat, RadioGroup,
           kSelections + Onglets.Libelles(kFin) + ListBoxTranche->GetSelectionLabel(kFin) +
               DateBetweenPanel->GetSelectionLabel(kFin),
           DataSDS);
}

// Prints the loaded report again from its first row without building a query, so lists or dates
// changed since the last preview have no effect. Before any preview there is no report and the
// click does nothing.
void TFEtatOrdreRecettesTicketQuotient::ButtonreafficherClick() {
  if (Rapport() == nullptr) return;
  if (Debug) Rapport()->setVariableIfDeclared(S("showsoustotaux"), Debug);
  // The previous run left the dataset at its end, so it is rewound before being walked again.
  DataSDS.First();
  RunReport(this, DataSDS, *Rapport());
}

// ============================================================ annex products

TFEtatRecettesFraisOrdreRecettes::TFEtatRecettesFraisOrdreRecettes(QWidget* parent)
    : TFModelEtat(parent),
      Onglets(this, "R_FRAIS_ORDRE_RECETTES.ETABLISSEMENT", "R_FRAIS_ORDRE_RECETTES.regime", "R_FRAIS_ORDRE_RECETTES.statut") {
  setObjectName(S("FEtatRecettesFraisOrdreRecettes"));
  setWindowTitle(S("Ordre de recettes des produits annexes"));
  SetTag(this, 1);
  // As in the quotient form, the division's field is given separately from the three passed to the
  // tabs' constructor.
  Onglets.listbox2->Regles().Liste().Fieldname = S("R_FRAIS_ORDRE_RECETTES.DIVISION");
  ListBoxFrais = Liste("ListBoxFrais", "R_FRAIS_ORDRE_RECETTES.FRAIS", "Produits");
  Onglets.PageControl->addTab(PageListe(ListBoxFrais), S("Produits"));
  DateBetweenPanel = PanneauPeriode("R_FRAIS_ORDRE_RECETTES.DATE_FRAIS");
  // Sorts by column position in the query of the lines: "9,2,3,1,8" orders on column 9, then 2, 3,
  // 1 and 8. Any change to that query's column order must be carried over here.
  RadioGroup = Tri({{S("Nom/Prénom"), S("2,3,1,9")}, {S("Badge"), S("1,2,3,9")}, {S("Division"), S("5,2,3,1,9")},
                    {S("Régime"), S("6,2,3,1,9")}, {S("Statut"), S("7,2,3,1,9")}, {S("Date"), S("9,2,3,1,8")},
                    {S("Produits"), S("8,2,3,1,9")}});
  Visualiser = nomme(new QPushButton(S("Visualiser")), "Visualiser");
  auto* options = new QVBoxLayout;
  options->addWidget(CadrePeriode(DateBetweenPanel));
  options->addWidget(RadioGroup);
  Disposer(this, Onglets.PageControl, options, Visualiser);
  resize(900, 560);
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
  BindToGlobalConnection(DataSDS);
  BindToGlobalConnection(TotauxSDS);
}

TFEtatRecettesFraisOrdreRecettes::~TFEtatRecettesFraisOrdreRecettes() = default;

void TFEtatRecettesFraisOrdreRecettes::FormShow() {
  TFModelEtat::FormShow();
  Onglets.Remplir(*this);
  chargerRequete(ListBoxFrais, OR::RequeteFrais(true));
  Onglets.PageControl->setCurrentIndex(0);
}

// The conditions are joined as one text, each asked for with its leading "and"; ClauseWhere makes
// the WHERE clause from it.
QString TFEtatRecettesFraisOrdreRecettes::GetRequestWhere() const {
  return ModeleEtat::ClauseWhere({}, {Onglets.Conditions() + ListBoxFrais->GetSQLCondition(true) +
                                      DateBetweenPanel->GetSQLCondition(true)});
}

void TFEtatRecettesFraisOrdreRecettes::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  // One text serves both queries, so the totals cover exactly the rows selected for the lines.
  const QString where = GetRequestWhere();
  DataSDS.Close();
  DataSDS.SetCommandText(OR::RequeteFraisLignes(where, RadioGroup->GetOrderByFields()));
  TotauxSDS.Close();
  TotauxSDS.OpenSQL(OR::RequeteFraisTotaux(where));
  Report& etat = ChargerEtat(S("Recettes\\Frais\\OrdreRecettes"));
  etat.bindDataset(S("totaux"), &TotauxSDS);
  imprimer(*this, etat, RadioGroup,
           kSelections + Onglets.Libelles(kFin) + ListBoxFrais->GetSelectionLabel(kFin) +
               DateBetweenPanel->GetSelectionLabel(kFin),
           DataSDS);
}

// ============================================================ disposable badges

TFEtatBadgesJetablesFinances::TFEtatBadgesJetablesFinances(QWidget* parent) : TFModelEtat(parent) {
  setObjectName(S("FEtatBadgesJetablesFinances"));
  setWindowTitle(S("Finances badges jetables"));
  PageControl = nomme(new QTabWidget, "PageControl");
  ListBoxModes = Liste("ListBoxModes", "BADGE_JETABLE.MODE", "Modes");
  ListBoxOrganismes = Liste("ListBoxOrganismes", "BADGE_JETABLE.ORGANISME", "Organismes");
  ListBoxCompensations = Liste("ListBoxCompensations", "BADGE_JETABLE.COMPENSATION", "Compensations");
  // The rate is compared as text through the cast, so its identifiers are declared to be strings
  // on the next line. Without that the list's values would not match the type of the expression.
  ListBoxTarifs = Liste("ListBoxTarifs", "cast(BADGE_JETABLE.MONTANT as varchar(20))", "Tarifs");
  ListBoxTarifs->SetStringIdentifiers(true);
  ListBoxCompte = Liste("ListBoxCompte", "BADGE_JETABLE.COMPTE", "Compte");
  PageControl->addTab(PageListe(ListBoxModes), S("Modes"));
  PageControl->addTab(PageListe(ListBoxOrganismes), S("Organismes"));
  PageControl->addTab(PageListe(ListBoxCompensations), S("Compensations"));
  PageControl->addTab(PageListe(ListBoxTarifs), S("Tarifs"));
  PageControl->addTab(PageCompte = PageListe(ListBoxCompte), S("Compte"));
  // Hidden until FormShow knows the report's type and whether accounts exist.
  PageControl->setTabVisible(PageControl->indexOf(PageCompte), false);
  // With six characters at most, 0 to 999999 covers every badge number that can be typed, so an
  // untouched form does not narrow the range.
  EditBadge1 = nomme(new QLineEdit(S("0")), "EditBadge1");
  EditBadge2 = nomme(new QLineEdit(S("999999")), "EditBadge2");
  for (QLineEdit* e : {EditBadge1, EditBadge2}) e->setMaxLength(6);
  DateBetweenPanel = PanneauPeriode("BADGE_JETABLE.DATE_ENC");
  RadioGroup = Tri({{S("Badge"), S("DEBUT")}, {S("Date"), S("DATE_ENC")}, {S("Mode"), S("MODE,DEBUT")}, {S("Tarif"), S("MONTANT")}});
  Visualiser = nomme(new QPushButton(S("Visualiser")), "Visualiser");
  auto* options = new QVBoxLayout;
  auto* badges = new QGroupBox(S("Badges"));
  auto* lb = new QHBoxLayout(badges);
  lb->addWidget(new QLabel(S("De")));
  lb->addWidget(EditBadge1);
  lb->addWidget(new QLabel(S("à")));
  lb->addWidget(EditBadge2);
  options->addWidget(badges);
  options->addWidget(CadrePeriode(DateBetweenPanel));
  options->addWidget(RadioGroup);
  Disposer(this, PageControl, options, Visualiser);
  resize(860, 520);
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
  BindToGlobalConnection(DataSDS);
}

TFEtatBadgesJetablesFinances::~TFEtatBadgesJetablesFinances() = default;

void TFEtatBadgesJetablesFinances::FormShow() {
  TFModelEtat::FormShow();
  // The type can be set after construction, so the title is decided when the form is shown.
  setWindowTitle(OR::TitreBadgesJetables(type_));
  if (DM() != nullptr) {
    for (auto [l, ds] : {std::pair{ListBoxModes, &DM()->CDSOngletModes}, std::pair{ListBoxOrganismes, &DM()->CDSOngletOrganismeBancaire},
                         std::pair{ListBoxCompensations, &DM()->CDSOngletCompensation}}) {
      // Closed and opened again so that each showing of the form lists the current rows.
      ds->Close();
      ds->Open();
      l->LoadOpenDataset(*ds, true);
    }
  }
  chargerRequete(ListBoxTarifs, OR::RequeteTarifsBadges());
  // Accounts are counted for the "Encaissements" type alone. A failed count is taken as 0, which
  // OR::PageCompteBadges then weighs with the type to decide whether the page appears.
  int comptes = 0;
  if (type_ == OR::TypeBadgesJetables::Encaissements) {
    try {
      comptes = OuvrirRequete(OR::RequeteNombreComptesBadges()).FieldByName(S("N")).AsInteger();
    } catch (const std::exception&) {
      comptes = 0;
    }
  }
  AvecCompte = OR::PageCompteBadges(type_, comptes);
  PageControl->setTabVisible(PageControl->indexOf(PageCompte), AvecCompte);
  if (AvecCompte) {
    chargerRequete(ListBoxCompte, OR::RequeteComptesBadges(), true);
    // FormShow can run more than once on the same form; the test keeps the "Compte" sort from
    // being added twice.
    if (!RadioGroup->Items().contains(S("Compte"))) RadioGroup->AjouterTri(S("Compte"), S("COMPTE,DEBUT"));
  }
  Aide = parametres().aideBadgesJetables;
  PageControl->setCurrentIndex(0);
}

// Joins the lists, the period and the badge range. The account list takes part just when its page
// is shown, so a hidden page cannot restrict the result. The bounds are handed over as typed text,
// and OR::ConditionBadgesJetables makes the condition from them.
QString TFEtatBadgesJetablesFinances::ConditionBadgesJetables() const {
  QString autres = ListBoxModes->GetSQLCondition(true) + ListBoxOrganismes->GetSQLCondition(true) +
                   ListBoxCompensations->GetSQLCondition(true) + ListBoxTarifs->GetSQLCondition(true);
  if (AvecCompte) autres += ListBoxCompte->GetSQLCondition(true);
  autres += DateBetweenPanel->GetSQLCondition(true);
  return OR::ConditionBadgesJetables(EditBadge1->text(), EditBadge2->text(), autres);
}

void TFEtatBadgesJetablesFinances::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  DataSDS.Close();
  // Aide changes the query here and sets "useAide" below, so columns and template stay in step.
  DataSDS.SetCommandText(OR::RequeteBadgesJetables(Aide, ConditionBadgesJetables(), RadioGroup->GetOrderByFields()));
  Report& etat = ChargerEtat(OR::ModeleBadgesJetables(type_));
  if (Aide) etat.setVariableIfDeclared(S("useAide"), 1);
  QString selections = kSelections + ListBoxModes->GetSelectionLabel(kFin) + ListBoxOrganismes->GetSelectionLabel(kFin) +
                       ListBoxCompensations->GetSelectionLabel(kFin) + ListBoxTarifs->GetSelectionLabel(kFin) +
                       DateBetweenPanel->GetSelectionLabel(kFin);
  if (AvecCompte) selections += ListBoxCompte->GetSelectionLabel(kFin);
  selections += S("\r\nBadges entre ") + EditBadge1->text() + S(" et ") + EditBadge2->text();
  imprimer(*this, etat, RadioGroup, selections, DataSDS);
}

// ============================================================ remittance orders

TFEtatFinancesRemisesOrdre::TFEtatFinancesRemisesOrdre(QWidget* parent) : TFModelEtat(parent), Onglets(this) {
  setObjectName(S("FEtatFinancesRemisesOrdre"));
  setWindowTitle(S("Remises d'ordre"));
  SetTag(this, 1);
  ListBoxTrimestres = Liste("ListBoxTrimestres", "FINANCES.TRIMESTRE", "Trimestres");
  ListBoxTranches = Liste("ListBoxTranches", "INDIVIDU.QUOTIENT_FAMILIAL", "Tranches");
  ListBoxTranches->SetNoneSelectionDesignation(S("Non défini"));
  Onglets.PageControl->addTab(PageListe(ListBoxTrimestres), S("Trimestres"));
  Onglets.PageControl->addTab(PageTranches = PageListe(ListBoxTranches), S("Tranches"));
  // The login page exists just when logins are in use; the filter and label calls further down
  // take the tab widget in order to find it.
  if (TFrameEtatSelectuserLogin::LoginsActifs()) TFrameEtatSelectuserLogin::AjouterOnglet(Onglets.PageControl, false);
  DateBetweenPanel = PanneauPeriode("FINANCES.DATE_ENCAISSEMENT");
  RadioGroup = Tri({{S("Nom/Prénom"), S("2,3,1")}, {S("Badge"), S("1,2,3")}, {S("Division"), S("5,2,3,1")},
                    {S("Régime"), S("6,2,3,1")}, {S("Date"), S("11,14")}});
  // Index 4 is the fifth sort, "Date", so the orders come by date unless the user chooses
  // otherwise. Inserting a sort before it would change this default.
  RadioGroup->SetItemIndex(4);
  Visualiser = nomme(new QPushButton(S("Visualiser")), "Visualiser");
  auto* options = new QVBoxLayout;
  options->addWidget(CadrePeriode(DateBetweenPanel));
  options->addWidget(RadioGroup);
  Disposer(this, Onglets.PageControl, options, Visualiser);
  resize(860, 520);
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
  BindToGlobalConnection(DataSDS);
}

TFEtatFinancesRemisesOrdre::~TFEtatFinancesRemisesOrdre() = default;

void TFEtatFinancesRemisesOrdre::FormShow() {
  TFModelEtat::FormShow();
  Onglets.Remplir(*this);
  chargerRequete(ListBoxTrimestres, OR::RequeteTrimestres());
  // Read again at each showing. The flag governs the bracket page, its condition, its label and
  // the query, which must all agree.
  QuotientFamilial = parametres().quotientFamilial;
  Onglets.PageControl->setTabVisible(Onglets.PageControl->indexOf(PageTranches), QuotientFamilial);
  if (QuotientFamilial)
    chargerRequete(ListBoxTranches, RequeteListeTranchesQuotient(), true);
  Onglets.PageControl->setCurrentIndex(0);
}

// Returns conditions that each begin with "and" after a space, without the word "where", so the
// query has to supply one for them to follow. The login condition is appended to `w` in place.
QString TFEtatFinancesRemisesOrdre::GetRequestWhere() const {
  QString w = S(" ") + Onglets.Conditions() + ListBoxTrimestres->GetSQLCondition(true) + DateBetweenPanel->GetSQLCondition(true);
  if (QuotientFamilial) w += ListBoxTranches->GetSQLCondition(true);
  TFrameEtatSelectuserLogin::AjouterWhere(Onglets.PageControl, w);
  return w;
}

void TFEtatFinancesRemisesOrdre::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  // The same flag picks the login column of the query and tells the template whether to show it.
  const bool logins = TFrameEtatSelectuserLogin::LoginsActifs();
  DataSDS.Close();
  DataSDS.SetCommandText(OR::RequeteRemisesOrdre(QuotientFamilial, TFrameEtatSelectuserLogin::GetChampLogin(logins),
                                                 GetRequestWhere(), RadioGroup->GetOrderByFields()));
  Report& etat = ChargerEtat(S("Finances\\RemisesOrdre"));
  etat.setVariableIfDeclared(S("uselogin"), logins);
  QString loginsTexte;
  TFrameEtatSelectuserLogin::GetSelectionLabel(Onglets.PageControl, kFin, loginsTexte);
  imprimer(*this, etat, RadioGroup,
           kSelections + Onglets.Libelles(kFin) + ListBoxTrimestres->GetSelectionLabel(kFin) +
               (QuotientFamilial ? ListBoxTranches->GetSelectionLabel(kFin) : QString()) +
               DateBetweenPanel->GetSelectionLabel(kFin) + loginsTexte,
           DataSDS);
}

// ============================================================ products' situation

TFEtatRecettesFraisSituationFiche::TFEtatRecettesFraisSituationFiche(QWidget* parent)
    : TFModelEtat(parent), Onglets(this), moteur_(std::make_unique<TCalculSoldes>()) {
  setObjectName(S("FEtatRecettesFraisSituationFiche"));
  setWindowTitle(S("Situation des Produits sur les fiches"));
  SetTag(this, 1);
  moteur_->CreerModules();
  RadioGroup = Tri({{S("Nom/Prénom"), S("3,4,2")}, {S("Badge"), S("2,3,4")}, {S("Division"), S("6,3,4,2")},
                    {S("Régime"), S("7,3,4,2")}, {S("Statut"), S("8,3,4,2")}});
  Visualiser = nomme(new QPushButton(S("Visualiser")), "Visualiser");
  auto* options = new QVBoxLayout;
  options->addWidget(RadioGroup);
  Disposer(this, Onglets.PageControl, options, Visualiser);
  resize(860, 520);
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
  BindToGlobalConnection(DataSDS);
  // The product figures are not columns of the query: they are computed for each individual as the
  // report reaches him.
  DataSDS.AfterScroll = [this](DataSet&) { dataSDSAfterScroll(); };
  // Fixed at construction, since it decides both which template is loaded and whether the aids
  // variable is set.
  Aides = parametres().aidesFrais;
}

TFEtatRecettesFraisSituationFiche::~TFEtatRecettesFraisSituationFiche() = default;

void TFEtatRecettesFraisSituationFiche::FormShow() {
  TFModelEtat::FormShow();
  Onglets.Remplir(*this);
  Onglets.PageControl->setCurrentIndex(0);
}

QString TFEtatRecettesFraisSituationFiche::GetRequestWhere() const { return Onglets.Conditions(); }

void TFEtatRecettesFraisSituationFiche::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  DataSDS.Close();
  DataSDS.SetCommandText(OR::RequeteSituationFrais(GetRequestWhere(), RadioGroup->GetOrderByFields()));
  Report& etat = ChargerEtat(OR::ModeleSituationFrais(Aides));
  imprimer(*this, etat, RadioGroup, kSelections + Onglets.Libelles(kFin), DataSDS);
}

// Asks the balance engine for the current individual's figures and passes them to the template.
// Needs no transaction of the form's own, so the guards are limited to the report and the row.
void TFEtatRecettesFraisSituationFiche::dataSDSAfterScroll() {
  Report* etat = Rapport();
  if (etat == nullptr || DataSDS.Eof() || DataSDS.RecordCount() == 0) return;
  const OR::FiguresFrais f = OR::FiguresSituationFrais(*moteur_, DataSDS.FieldByName(S("INDIVIDU")).AsInteger());
  etat->setVariableIfDeclared(S("Bourses"), QVariant::fromValue(f.bourses));
  etat->setVariableIfDeclared(S("Montant"), QVariant::fromValue(f.montant));
  etat->setVariableIfDeclared(S("Anterieur"), QVariant::fromValue(f.anterieur));
  etat->setVariableIfDeclared(S("Paye"), QVariant::fromValue(f.paye));
  etat->setVariableIfDeclared(S("NonVentile"), QVariant::fromValue(f.nonVentile));
  etat->setVariableIfDeclared(S("Solde"), QVariant::fromValue(f.solde));
  if (Aides) etat->setVariableIfDeclared(S("Aides"), QVariant::fromValue(f.aides));
}

// ============================================================ products' assignment

TFEtatFraisAffectationFiche::TFEtatFraisAffectationFiche(QWidget* parent) : TFModelEtat(parent), Onglets(this) {
  setObjectName(S("FEtatFraisAffectationFiche"));
  setWindowTitle(S("Affectation Produits"));
  SetTag(this, 1);
  ListBoxFrais = Liste("ListBoxFrais", "F.ID", "Produits");
  Onglets.PageControl->addTab(PageListe(ListBoxFrais), S("Produits"));
  DateBetweenPanel = PanneauPeriode("fl.date_Frais");
  PanelInactifs = nomme(new QGroupBox(S("Produits inactifs")), "PanelInactifs");
  CheckBoxAfficherInactifs = nomme(new QCheckBox(S("Afficher les produits inactifs")), "CheckBoxAfficherInactifs");
  CheckBoxSeulementInactifs = nomme(new QCheckBox(S("N'afficher que les produits inactifs")), "CheckBoxSeulementInactifs");
  auto* li = new QVBoxLayout(PanelInactifs);
  li->addWidget(CheckBoxAfficherInactifs);
  li->addWidget(CheckBoxSeulementInactifs);
  // Stays hidden until FormShow reads the setting for inactive products.
  PanelInactifs->setVisible(false);
  CheckBoxNonSoldes = nomme(new QCheckBox(S("Uniquemment les produits non soldés")), "CheckBoxNonSoldes");
  // DATEFRAIS, the column's name: FRAIS and FRAIS_LIEN both have a DATE_FRAIS.
  RadioGroup = Tri({{S("Nom/Prénom"), S("NOM,PRENOM,DATEFRAIS,FRAIS")}, {S("Badge"), S("BADGE,NOM,PRENOM,DATEFRAIS,FRAIS")},
                    {S("Division"), S("DIVISION,NOM,PRENOM,DATEFRAIS,FRAIS")}, {S("Régime"), S("REGIME,NOM,PRENOM,DATEFRAIS,FRAIS")},
                    {S("Produits"), S("FRAIS,NOM,PRENOM,DATEFRAIS")}});
  Visualiser = nomme(new QPushButton(S("Visualiser")), "Visualiser");
  auto* options = new QVBoxLayout;
  options->addWidget(CadrePeriode(DateBetweenPanel));
  options->addWidget(RadioGroup);
  options->addWidget(CheckBoxNonSoldes);
  options->addWidget(PanelInactifs);
  Disposer(this, Onglets.PageControl, options, Visualiser);
  resize(900, 560);
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
  BindToGlobalConnection(DataSDS);
}

TFEtatFraisAffectationFiche::~TFEtatFraisAffectationFiche() = default;

// Both boxes follow the mode: "produitsDesactives" ticks them, and any other text unticks them,
// including choices made earlier.
void TFEtatFraisAffectationFiche::SetMode(const QString& mode) {
  desactives_ = mode.compare(S("produitsDesactives"), Qt::CaseInsensitive) == 0;
  CheckBoxAfficherInactifs->setChecked(desactives_);
  CheckBoxSeulementInactifs->setChecked(desactives_);
}

void TFEtatFraisAffectationFiche::FormShow() {
  TFModelEtat::FormShow();
  Onglets.Remplir(*this);
  chargerRequete(ListBoxFrais, OR::RequeteFrais(false));
  Onglets.PageControl->setCurrentIndex(0);
  const OR::Parametres p = parametres();
  Aides = p.aidesFrais;
  PanelInactifs->setVisible(p.fraisInactifs);
}

// The period comes without a leading "and" and is placed first; the lists follow with theirs. With
// no period the text starts directly with the lists' "and", and RequeteAffectationFiche receives
// it in that form.
QString TFEtatFraisAffectationFiche::GetRequestWhere() const {
  QString listes = Onglets.Conditions() + ListBoxFrais->GetSQLCondition(true);
  const QString periode = DateBetweenPanel->GetSQLCondition(false);
  return periode.trimmed().isEmpty() ? listes : S(" ") + periode + listes;
}

void TFEtatFraisAffectationFiche::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  OR::OptionsAffectation o;
  o.aides = Aides;
  // isHidden tells whether the panel itself was hidden by the setting. isVisible would also be
  // false whenever the dialog is not on screen.
  o.panneau = !PanelInactifs->isHidden();
  o.afficherInactifs = CheckBoxAfficherInactifs->isChecked();
  o.seulementInactifs = CheckBoxSeulementInactifs->isChecked();
  o.nonSoldes = CheckBoxNonSoldes->isChecked();
  o.anneeCourante = anneeCourante();
  DataSDS.Close();
  DataSDS.SetCommandText(OR::RequeteAffectationFiche(o, GetRequestWhere(), RadioGroup->GetOrderByFields()));
  Report& etat = ChargerEtat(OR::ModeleAffectationFiche(Aides));
  etat.setVariableIfDeclared(S("withInactif"), o.panneau);
  // The title for inactive products needs both boxes ticked. It goes into "Titre", separate from
  // the "Title" that `imprimer` fills with the window's caption.
  etat.setVariableIfDeclared(S("Titre"), OR::TitreAffectation(o.afficherInactifs && o.seulementInactifs));
  imprimer(*this, etat, RadioGroup,
           kSelections + Onglets.Libelles(kFin) + ListBoxFrais->GetSelectionLabel(kFin) +
               DateBetweenPanel->GetSelectionLabel(kFin),
           DataSDS);
}

// ============================================================ photocopier situation

TFEtatRecettesPhotocopieSituationFiche::TFEtatRecettesPhotocopieSituationFiche(QWidget* parent)
    : TFModelEtat(parent), Onglets(this) {
  setObjectName(S("FEtatRecettesPhotocopieSituationFiche"));
  setWindowTitle(S("Situation des photocopies sur les fiches"));
  SetTag(this, 1);
  ListBoxPrestation = Liste("ListBoxPrestation", "P.ID", "Prestation");
  Onglets.PageControl->addTab(PageListe(ListBoxPrestation), S("Prestation"));
  CheckBoxConsommateurs = nomme(new QCheckBox(S("Afficher que les individus qui ont consommés")), "CheckBoxConsommateurs");
  RadioGroup = Tri({{S("Nom/Prénom"), S("3,4,1")}, {S("Badge"), S("2,3,4,1")}, {S("Division"), S("6,3,4,1")},
                    {S("Régime"), S("7,3,4,1")}, {S("Statut"), S("8,3,4,1")}});
  Visualiser = nomme(new QPushButton(S("Visualiser")), "Visualiser");
  auto* options = new QVBoxLayout;
  options->addWidget(RadioGroup);
  options->addWidget(CheckBoxConsommateurs);
  Disposer(this, Onglets.PageControl, options, Visualiser);
  resize(860, 520);
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
  BindToGlobalConnection(DataSDS);
  DataSDS.AfterScroll = [this](DataSet&) { dataSDSAfterScroll(); };
}

TFEtatRecettesPhotocopieSituationFiche::~TFEtatRecettesPhotocopieSituationFiche() = default;

void TFEtatRecettesPhotocopieSituationFiche::FormShow() {
  TFModelEtat::FormShow();
  Onglets.Remplir(*this);
  chargerRequete(ListBoxPrestation, OR::RequetePrestationsPhotocopie());
  Onglets.PageControl->setCurrentIndex(0);
}

// The box for individuals who consumed is not a list condition, so it is passed beside the lists'
// text and OR::ConditionPhotocopie combines them.
QString TFEtatRecettesPhotocopieSituationFiche::GetRequestWhere() const {
  return OR::ConditionPhotocopie(Onglets.Conditions() + ListBoxPrestation->GetSQLCondition(true),
                                 CheckBoxConsommateurs->isChecked());
}

void TFEtatRecettesPhotocopieSituationFiche::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  // Both counters start again with each preview; otherwise the scroll made by the opening would be
  // taken for a printed row.
  precedent_ = 0;
  compteur_ = 0;
  DataSDS.Close();
  DataSDS.SetCommandText(OR::RequetePhotocopieSituation(GetRequestWhere(), RadioGroup->GetOrderByFields()));
  Report& etat = ChargerEtat(S("Recettes\\Photocopie\\SituationFiche"));
  imprimer(*this, etat, RadioGroup, kSelections + Onglets.Libelles(kFin), DataSDS);
}

// The query gives one row per individual and service, and this handler blanks the repeated
// personal details. For rows of individuals 5, 5 and 8, the opening scroll is skipped, the first
// row shows individual 5 in full, the second shows just its service, and the third shows
// individual 8 in full.
void TFEtatRecettesPhotocopieSituationFiche::dataSDSAfterScroll() {
  Report* etat = Rapport();
  if (etat == nullptr || DataSDS.Eof() || DataSDS.RecordCount() == 0) return;
  const auto texte = [&](const char* champ) { return DataSDS.FieldByName(S(champ)).AsString(); };
  const auto argent = [&](const char* champ) { return DataSDS.FieldByName(S(champ)).AsMoney(); };
  const int individu = DataSDS.FieldByName(S("INDIVIDU")).AsInteger();
  const Money solde = argent("SOLDECLOTURER"), tarif = argent("TARIFUNITAIRE");
  // The scroll of the dataset's opening is not a printed row; then the
  // individual's part once, on his first row, Null on the next ones.
  if (compteur_ == 0) {
    compteur_ = 1;
    return;
  }
  // While compteur_ is 1 the row is the first one printed and counts as new whatever its id.
  // Afterwards the comparison with precedent_ decides, which relies on an individual's rows
  // following one another in the sort.
  const bool nouveau = compteur_ == 1 || individu != precedent_;
  if (nouveau) {
    ++compteur_;
    precedent_ = individu;
  }
  const std::pair<const char*, const char*> textes[] = {{"nom", "NOM"},       {"prenom", "PRENOM"},   {"badge", "BADGE"},
                                                        {"regime", "REGIME"}, {"division", "DIVISION"}, {"etablissement", "ETABLISSEMENT"},
                                                        {"statut", "STATUT"}};
  // An empty QVariant clears the variable. Leaving it unset would print the previous row's value
  // again.
  for (const auto& [variable, champ] : textes) etat->setVariableIfDeclared(S(variable), nouveau ? QVariant(texte(champ)) : QVariant());
  const std::pair<const char*, const char*> montants[] = {
      {"Anterieur", "SOLDE_ANTERIEUR"}, {"Paye", "PAYE"}, {"Solde", "SOLDECLOTURER"}, {"consomme", "CONSOMME"}};
  for (const auto& [variable, champ] : montants)
    etat->setVariableIfDeclared(S(variable), nouveau ? QVariant::fromValue(argent(champ)) : QVariant());
  // From here on the values belong to the service, not to the person, so they are set on every
  // printed row.
  etat->setVariableIfDeclared(S("prestation"), texte("PRESTATION"));
  etat->setVariableIfDeclared(S("MONTANTCONSO"), QVariant::fromValue(argent("MONTANTCONSO")));
  etat->setVariableIfDeclared(S("TARIFUNITAIRE"), QVariant::fromValue(tarif));
  for (const char* c : {"GRATUITTARIF", "GRATUITTOTAL", "GRATUITCONSO", "GRATUITRESTANT", "PAYANTCONSO"})
    etat->setVariableIfDeclared(S(c), DataSDS.FieldByName(S(c)).AsInteger());
  const int payantConso = DataSDS.FieldByName(S("PAYANTCONSO")).AsInteger();
  // The remaining paid copies come from the balance and the unit price; the total also takes those
  // already consumed. Both use the row's own figures, even where the balance is blanked in print.
  etat->setVariableIfDeclared(S("PAYANTRESTANT"), OR::PayantRestant(solde, tarif));
  etat->setVariableIfDeclared(S("PAYANTTOTAL"), OR::PayantTotal(payantConso, solde, tarif));
}

// ============================================================ days by bracket

namespace {
QString selectionsOnglets(const TOngletsIndividus& o) { return S("Sélections") + kFin + o.Libelles(kFin); }
void remplirCombo(QComboBox* c, const QList<std::pair<int, QString>>& items) {
  c->clear();
  // The id is stored as the item's data, so queries read currentData and do not depend on the text
  // or position of an item.
  for (const auto& [id, texte] : items) c->addItem(texte, id);
}
}  // namespace

TFEtatFinancesNJourQuotientFamilial::TFEtatFinancesNJourQuotientFamilial(QWidget* parent) : TFModelEtat(parent), Onglets(this) {
  SetTag(this, 1);
  // Created in the base because both derived constructors fill it after laying out the period.
  ComboTrimestre = nomme(new QComboBox, "ComboTrimestre");
  Visualiser = nomme(new QPushButton(S("Visualiser")), "Visualiser");
  AnneeCourante = anneeCourante();
  TrimestreCourant = cdm() != nullptr ? cdm()->GetTrimestreCourant() : parametres().trimestreCourant;
}

TFEtatFinancesNJourQuotientFamilial::~TFEtatFinancesNJourQuotientFamilial() = default;

// Lays out the period box and the page. The year combo is optional: the flat-rate form passes null
// and shows the term alone.
void TFEtatFinancesNJourQuotientFamilial::DisposerPeriode(QComboBox* annee) {
  auto* options = new QVBoxLayout;
  auto* cadre = new QGroupBox(S("Période"));
  auto* lc = new QVBoxLayout(cadre);
  if (annee != nullptr) {
    lc->addWidget(new QLabel(S("Année scolaire")));
    lc->addWidget(annee);
  }
  lc->addWidget(new QLabel(S("Trimestre")));
  lc->addWidget(ComboTrimestre);
  options->addWidget(cadre);
  options->addStretch(1);
  Disposer(this, Onglets.PageControl, options, Visualiser);
  resize(860, 520);
  // `activated` is sent for a user's choice and not for changes made in code. Refilling the combo
  // or moving its index therefore does not start ComboTrimestreChange.
  connect(ComboTrimestre, &QComboBox::activated, this, GuardedSlot([this](int) { ComboTrimestreChange(); }));
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
}

void TFEtatFinancesNJourQuotientFamilial::FormShow() {
  TFModelEtat::FormShow();
  Onglets.Remplir(*this);
  Onglets.PageControl->setCurrentIndex(0);
}

// Common end of both previews. Pivot must already be filled, as it is bound, exported and walked
// here in its current state.
void TFEtatFinancesNJourQuotientFamilial::Imprimer(Report& etat) {
  etat.setVariableIfDeclared(S("Title"), windowTitle());
  etat.setVariableIfDeclared(S("Selections"), selectionsOnglets(Onglets));
  etat.bindDataset(S("main"), &Pivot);
  SetExportDataSet(&Pivot);
  RunReport(this, Pivot, etat);
}

TFEtatFinancesNJourROParQuotientFamilial::TFEtatFinancesNJourROParQuotientFamilial(QWidget* parent)
    : TFEtatFinancesNJourQuotientFamilial(parent) {
  setObjectName(S("FEtatFinancesNJourROParQuotientFamilial"));
  setWindowTitle(S("Nombre jours de Remises d'ordres"));
  ComboAnnee = nomme(new QComboBox, "ComboAnnee");
  DisposerPeriode(ComboAnnee);
  // The years come from the database. If the read fails the combo stays empty, the current year is
  // not found, and the form still opens with no year selected.
  try {
    TZylClientDataSet& ds = OuvrirRequete(OR::RequeteAnneesRemisesOrdre());
    for (ds.First(); !ds.Eof(); ds.Next())
      ComboAnnee->addItem(ds.FieldByName(S("DESIGNATION")).AsString(), ds.FieldByName(S("ID")).AsInteger());
  } catch (const std::exception&) {
  }
  ComboAnnee->setCurrentIndex(ComboAnnee->findData(AnneeCourante));
  // Called by hand because the signal is connected just after; this fills the terms for the year
  // selected above.
  ComboAnneeChange();
  connect(ComboAnnee, &QComboBox::currentIndexChanged, this, GuardedSlot([this](int) { ComboAnneeChange(); }));
}

TFEtatFinancesNJourROParQuotientFamilial::~TFEtatFinancesNJourROParQuotientFamilial() = default;

// Rebuilds the terms for the chosen year, with 0 standing for no year. The current term is
// selected if the list has it, otherwise the last item. On an empty list that index is -1, which
// means no selection.
void TFEtatFinancesNJourROParQuotientFamilial::ComboAnneeChange() {
  const int annee = ComboAnnee->currentIndex() < 0 ? 0 : ComboAnnee->currentData().toInt();
  remplirCombo(ComboTrimestre, OR::TrimestresRemisesOrdre(annee, AnneeCourante, TrimestreCourant));
  const int i = ComboTrimestre->findData(TrimestreCourant);
  ComboTrimestre->setCurrentIndex(i >= 0 ? i : ComboTrimestre->count() - 1);
}

// Reacts to "trimestre suivant" alone, compared in lower case. If OR refuses it for the current
// term, a message is shown and the third item is selected. In both cases the year goes back to the
// current one.
void TFEtatFinancesNJourROParQuotientFamilial::ComboTrimestreChange() {
  const QString choix = ComboTrimestre->currentText();
  if (choix.toLower() != S("trimestre suivant")) return;
  if (OR::TrimestreSuivantRefuse(choix, TrimestreCourant)) {
    AfficheMessage(OR::MessageTrimestreSuivant);
    ComboTrimestre->setCurrentIndex(2);
  }
  // Without the blocker, changing the year would run ComboAnneeChange, which refills the terms and
  // would replace the one just chosen.
  QSignalBlocker bloque(ComboAnnee);
  ComboAnnee->setCurrentIndex(ComboAnnee->findData(AnneeCourante));
}

// A combo without a selection adds no condition. The term compared is the item's data, so
// "trimestre suivant" is searched by its number.
QString TFEtatFinancesNJourROParQuotientFamilial::GetRequestWhere() const {
  QString listes = Onglets.Conditions();
  if (ComboAnnee->currentIndex() >= 0) listes += S(" and porte_monnaie.annee = ") + QString::number(ComboAnnee->currentData().toInt());
  if (ComboTrimestre->currentIndex() >= 0)
    listes += S(" and porte_monnaie.trimestre = ") + QString::number(ComboTrimestre->currentData().toInt());
  return OR::ConditionRemisesOrdreQF(listes);
}

// Reads the days in one read-only transaction, turns them into Pivot, then orders it by regime and
// returns to the first row, ready for Imprimer.
void TFEtatFinancesNJourROParQuotientFamilial::CalculerJoursRO() {
  Transaction tr(connexion(), Isolation::ReadOnly);
  OR::RemplirPivot(OR::CalculerJoursRO(tr, GetRequestWhere()), false, Pivot);
  Pivot.SetIndexFieldNames(S("regime"));
  Pivot.First();
}

void TFEtatFinancesNJourROParQuotientFamilial::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  CalculerJoursRO();
  Report& etat = ChargerEtat(S("finances\\RemiseOrdreNJoursQuotientFamilialRegime"));
  // For term 2 this prints "Trimestre 2 - " followed by the text of the selected year.
  etat.setVariableIfDeclared(S("periode"), S("Trimestre ") + QString::number(ComboTrimestre->currentData().toInt()) + S(" - ") +
                                               ComboAnnee->currentText());
  {
    // Kept in its own block so that the transaction ends before the report runs. The map's keys
    // are the variable names and its values their texts.
    Transaction tr(connexion(), Isolation::ReadOnly);
    const QMap<QString, QString> lettres = OR::VariablesLettres(tr);
    for (auto it = lettres.begin(); it != lettres.end(); ++it) etat.setVariableIfDeclared(it.key(), it.value());
  }
  Imprimer(etat);
}

TFEtatFinancesNJourForfaitParQuotientFamilial::TFEtatFinancesNJourForfaitParQuotientFamilial(QWidget* parent)
    : TFEtatFinancesNJourQuotientFamilial(parent) {
  setObjectName(S("FEtatFinancesNJourForfaitParQuotientFamilial"));
  setWindowTitle(S("Nbr jours Forfait par Quotient familial"));
  DisposerPeriode(nullptr);
  // There is no year to choose, so the terms depend on the current one alone and are filled once,
  // here. The last of them is selected.
  remplirCombo(ComboTrimestre, OR::TrimestresForfait(TrimestreCourant));
  ComboTrimestre->setCurrentIndex(ComboTrimestre->count() - 1);
}

TFEtatFinancesNJourForfaitParQuotientFamilial::~TFEtatFinancesNJourForfaitParQuotientFamilial() = default;

// A refused next term brings the selection back to the third item. The index set here does not
// call this method again, as the combo is connected through `activated`.
void TFEtatFinancesNJourForfaitParQuotientFamilial::ComboTrimestreChange() {
  if (OR::TrimestreSuivantRefuse(ComboTrimestre->currentText(), TrimestreCourant)) {
    AfficheMessage(OR::MessageTrimestreSuivant);
    ComboTrimestre->setCurrentIndex(2);
  }
}

QString TFEtatFinancesNJourForfaitParQuotientFamilial::GetRequestWhere() const {
  return OR::ConditionForfaitQF(Onglets.Conditions());
}

// The chosen term is an argument of the calculation, not part of the WHERE text as in the
// remittance form. Pivot is filled with the other value of its flag and gets no index here.
void TFEtatFinancesNJourForfaitParQuotientFamilial::CalculerJoursForfait() {
  Transaction tr(connexion(), Isolation::ReadOnly);
  OR::RemplirPivot(OR::CalculerJoursForfait(tr, GetRequestWhere(), ComboTrimestre->currentData().toInt()), true, Pivot);
  Pivot.First();
}

void TFEtatFinancesNJourForfaitParQuotientFamilial::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  CalculerJoursForfait();
  Report& etat = ChargerEtat(S("finances\\NJoursForfaitQuotientFamilialRegime"));
  etat.setVariableIfDeclared(S("periode"), S("Trimestre ") + QString::number(ComboTrimestre->currentData().toInt()));
  Imprimer(etat);
}

// ============================================================ registration

void EnregistrerFenetresOrdresRecettes() {
  // Each class is registered under its name as text, and callers look windows up by that text, so
  // renaming a class means checking those names too. The two shared base forms are not dialogs of
  // their own and are left out.
  EnregistrerDialogue<TFEtatRecettesOrdreRecettes>("TFEtatRecettesOrdreRecettes");
  EnregistrerDialogue<TFEtatRecettesOrdreRecettesOneService>("TFEtatRecettesOrdreRecettesOneService");
  EnregistrerDialogue<TFEtatOrdreRecettesTicketQuotient>("TFEtatOrdreRecettesTicketQuotient");
  EnregistrerDialogue<TFEtatRecettesFraisOrdreRecettes>("TFEtatRecettesFraisOrdreRecettes");
  EnregistrerDialogue<TFEtatBadgesJetablesFinances>("TFEtatBadgesJetablesFinances");
  EnregistrerDialogue<TFEtatFinancesRemisesOrdre>("TFEtatFinancesRemisesOrdre");
  EnregistrerDialogue<TFEtatRecettesFraisSituationFiche>("TFEtatRecettesFraisSituationFiche");
  EnregistrerDialogue<TFEtatFraisAffectationFiche>("TFEtatFraisAffectationFiche");
  EnregistrerDialogue<TFEtatRecettesPhotocopieSituationFiche>("TFEtatRecettesPhotocopieSituationFiche");
  EnregistrerDialogue<TFEtatFinancesNJourROParQuotientFamilial>("TFEtatFinancesNJourROParQuotientFamilial");
  EnregistrerDialogue<TFEtatFinancesNJourForfaitParQuotientFamilial>("TFEtatFinancesNJourForfaitParQuotientFamilial");
}
