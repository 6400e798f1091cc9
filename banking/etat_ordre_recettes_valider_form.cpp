/*
 * Computes a revenue order, previews it, and validates and archives it when it is printed.
 * VisualiserClick() fills Ordre and Donnees through CalculerORT() and opens the preview with
 * AfficherEtat(); the order is written only if ValiderImpression(), called before printing, gets a
 * yes. A no throws out of the print and starts a timer, whose list of choices can show the same
 * rows again as an unvalidated order. The page "Valider" holds the number, the parent order and
 * whether validation is asked for, and copies a parent's filters into the form. Once the preview
 * is closed, FinApercu() drops an order still pending and reads the next number. The picker lists
 * validated orders and deletes them along with their archived copies.
 */
#include "banking/etat_ordre_recettes_valider_form.h"
#include <QtCore/QScopeGuard>
#include "app/session/droits_actions.h"
#include "app/session/form_pass.h"
#include "app/window_classes.h"
#include "foundation/common/constants.h"
#include "foundation/common/event_loops.h"
#include "foundation/common/messages.h"
#include "foundation/common/user_settings.h"
#include "foundation/common/workstation.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/logger.h"
#include "foundation/data/parameters.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/dataset_list_box.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/get_valeur_form.h"
#include "foundation/ui/progress_form.h"
#include "foundation/ui/report_run.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_check_list_box_tree_view.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/zyl_db_grid.h"
#include "foundation/ui/zyl_radio_group.h"
#include "individuals/selection/selection_frames.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/db/attachment.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/report/report.h"
#include "reports/dm.h"
#include "reports/frame_list_box_division.h"
#include "reports/framework/archive_etat_frame.h"
#include "reports/framework/disposition_etats.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

// Throws instead of handing out a null connection, so the callers use the reference without a
// test. In the constructor and in AjusterOptionsAides() the exception is caught and turns the
// matching option off.
Attachment& connexion() {
  Attachment* att = GetGlobalConnection();
  if (att == nullptr) throw Error(S("Connexion à la base de données fermée"));
  return *att;
}
QString date(const QDate& d) { return d.toString(S("dd/MM/yyyy")); }
// Keeps the order and the duplicates; a text that is not a number becomes 0.
QList<int> entiers(const QStringList& ids) {
  QList<int> r;
  for (const QString& id : ids) r << id.toInt();
  return r;
}
QCheckBox* boite(QWidget* parent, const char* nom, const char* texte) {
  return nomme(new QCheckBox(S(texte), parent), nom);
}
// The list gets exactly the identifiers stored (all when none are).
void restaurer(TZylCheckListBox& liste, const QList<int>& ids) {
  // An empty list means "no filter", the same convention as IdsFiltrants(), which stores nothing
  // when all or none of the entries are checked.
  if (ids.isEmpty()) liste.CheckAll();
  else liste.SetCheckedIDs(ORT::JoindreIds(ids));
}
}  // namespace

const QString TFEtatRecettesOrdreRecettesValider::Question =
    S("Confirmez-vous la validation cet ordre de recette  ?");
const QString TFEtatRecettesOrdreRecettesValider::MessageAnnule = S("Traitement annulé");
const QString TFEtatRecettesOrdreRecettesValider::MessageRefus = S("Validation annulée");
const QString TFEtatRecettesOrdreRecettesValider::QuestionNonValide = S("Voulez vous imprimer un ORT non validé ?");
// The order of the entries matters: TimerPrintNoValiderTimer() switches on their index, 0 to keep
// the parent, 1 to drop it, 2 to cancel.
const QStringList TFEtatRecettesOrdreRecettesValider::ChoixNonValide = {
    S("ORT non validé basé sur l'ORT parent"), S("ORT non validée sans parent"), S("Annuler l'impression")};
const QString TFEtatRecettesOrdreRecettesValider::TitreNonValide = S("Ordre de recette ticket ");
const QString TFEtatRecettesOrdreRecettesValider::MessageBaseEtats =
    S("La base des états est inaccessible : l'ordre de recettes ne peut pas être validé");
const QString TArchiveORTValiderEtatForm::MessageSuppression = S("Impossible de supprimer les états");

// The detail of the aids wins over the separation: (true, true) gives the "NewAides" template,
// (false, true) the "New" one and (false, false) the plain one.
QString CheminModeleORT(bool detailAides, bool separeResa) {
  if (detailAides) return S("Recettes\\ORTConsoPaysageBoursesValiderNewAides");
  if (separeResa) return S("Recettes\\ORTConsoPaysageBoursesValiderNew");
  return S("Recettes\\ORTConsoPaysageBoursesValider");
}

// ---------------------------------------------------------------- the page "Valider"

TORTFrame::TORTFrame(TFEtatRecettesOrdreRecettesValider& form, QWidget* parent) : QFrame(parent), form_(form) {
  setObjectName(S("ORTFrame1"));
  auto* racine = new QVBoxLayout(this);
  LabelNumero = nomme(new QLabel(this), "LabelNumero");
  QFont gras = LabelNumero->font();
  gras.setBold(true);
  LabelNumero->setFont(gras);
  CheckBoxDoValidORT = boite(this, "CheckBoxDoValidORT", "Valider l'ordre de recettes");
  CheckBoxDoValidORT->setChecked(true);
  // Kept out of the remembered controls, so that the box starts from the state set here and not
  // from the last use.
  TFModelEtat::ExclureControleMemorise(CheckBoxDoValidORT);
  racine->addWidget(LabelNumero);
  racine->addWidget(CheckBoxDoValidORT);

  PanelParent = nomme(new QFrame(this), "PanelParent");
  auto* lp = new QVBoxLayout(PanelParent);
  lp->setContentsMargins(0, 0, 0, 0);
  ButtonShowArchive = nomme(new QPushButton(S("Sélectionner un état d'origine"), PanelParent), "ButtonShowArchive");
  RadioGroupParent = nomme(new QGroupBox(PanelParent), "RadioGroupParent");
  auto* lr = new QHBoxLayout(RadioGroupParent);
  RadioLie = nomme(new QRadioButton(S("Lié à l'état d'origine"), RadioGroupParent), "RadioLie");
  RadioNouvel = nomme(new QRadioButton(S("Nouvel état d'origine"), RadioGroupParent), "RadioNouvel");
  RadioNouvel->setChecked(true);
  TFModelEtat::ExclureControleMemorise(RadioGroupParent);
  lr->addWidget(RadioLie);
  lr->addWidget(RadioNouvel);
  Memo = nomme(new QPlainTextEdit(PanelParent), "Memo");
  Memo->setReadOnly(true);
  lp->addWidget(ButtonShowArchive, 0, Qt::AlignLeft);
  lp->addWidget(RadioGroupParent);
  lp->addWidget(Memo, 1);
  racine->addWidget(PanelParent, 1);

  connect(ButtonShowArchive, &QPushButton::clicked, this, GuardedClick([this] { ButtonShowArchiveClick(); }));
  connect(RadioLie, &QRadioButton::clicked, this, GuardedClick([this] { RadioGroupParentClick(); }));
  connect(RadioNouvel, &QRadioButton::clicked, this, GuardedClick([this] { RadioGroupParentClick(); }));
  connect(CheckBoxDoValidORT, &QCheckBox::clicked, this, GuardedClick([this] { CheckBoxDoValidORTMouseUp(); }));
  // Validating adds the order: a profile that may not add receipts, or a
  // workstation in read-only consultation, prints it unvalidated.
  if (!DroitAccorde(DomaineEncaissements, ActionDroit::Ajouter) ||
      (GlobalIni() != nullptr && GlobalIni()->ConsultationSeule)) {
    // setChecked() does not emit clicked, so CheckBoxDoValidORTMouseUp() does not run and the
    // panel is hidden by hand. ValidationActive() is then false through the box alone, and the
    // disabled box cannot be ticked again.
    CheckBoxDoValidORT->setChecked(false);
    CheckBoxDoValidORT->setEnabled(false);
    PanelParent->setVisible(false);
  }
}

// Gets the page ready for an order: until pret_ is set, ValidationActive() stays false. It is
// called when the form is shown and again after a preview, when the number may have been used. The
// designation is also the name under which the copy is archived and looked up in the picker.
void TORTFrame::ChargerORT(const QString& designation) {
  designation_ = designation;
  pret_ = true;
  CalculerNumORT();
}

// The number is computed in a read-only transaction: showing it reserves nothing in the database.
void TORTFrame::CalculerNumORT() {
  Transaction tr(connexion(), Isolation::ReadOnly);
  numero_ = ORT::CalculerNumORT(tr);
  tr.commit();
  afficherNumero();
}

void TORTFrame::afficherNumero() { LabelNumero->setText(S("Ordre de recettes N° ") + QString::number(numero_)); }

// The radio button alone is not enough: without a parent's number above 0 the order counts as a
// new one.
bool TORTFrame::EstLieParent() const { return RadioLie->isChecked() && GetNumParent() > 0; }

// Three conditions: the page has been loaded, the box is ticked, and validationDemandee_ has not
// been turned off. The last lets one print go out unvalidated while the box stays ticked.
bool TORTFrame::ValidationActive() const { return pret_ && validationDemandee_ && CheckBoxDoValidORT->isChecked(); }

// Replaces the parent and brings the form in line with it. A parent that is found sets the period
// and the filters and locks them; otherwise, as with the 0 that callers pass for "none", the
// filters keep their present values and are unlocked.
void TORTFrame::SelectionnerParent(int numero) {
  Memo->clear();
  {
    Transaction tr(connexion(), Isolation::ReadOnly);
    parent_ = ORT::LireParent(tr, numero);
    tr.commit();
  }
  if (!parent_) {
    Memo->appendPlainText(ORT::MessageAbsent);
  } else {
    const ORT::Parent& p = *parent_;
    // The new period is worked out from the parent's end date and the form's clock; the memo below
    // shows the parent's own dates instead.
    const ORT::Periode periode = ORT::PeriodeApresParent(p.fin, form_.Horloge());
    form_.DateBetweenPanel->EditDebut()->SetDate(DateTime::fromQDate(periode.debut));
    form_.DateBetweenPanel->EditFin()->SetDate(DateTime::fromQDate(periode.fin));
    restaurer(*form_.ListBox3, p.regimes);
    restaurer(*form_.ListBox1, p.etablissements);
    if (p.divisions.isEmpty()) form_.FrameListBox_Division1->CheckAll();
    else form_.FrameListBox_Division1->SetIDsCoches(ORT::JoindreIds(p.divisions));
    restaurer(*form_.ListBox4, p.statuts);
    form_.CheckBoxBourses->setChecked(p.boursesAides);
    form_.CheckBoxConsoOnly->setChecked(p.consoOnly);
    // setChecked() does not emit clicked, so the two handlers are called here to show or hide the
    // options that depend on the boxes.
    form_.CheckBoxBoursesClick();
    form_.CheckBoxConsoOnlyClick();
    Memo->appendPlainText(S("ORT d'origine : N°") + QString::number(p.numero));
    Memo->appendPlainText(S("------------------------------------"));
    Memo->appendPlainText(S("De : ") + date(p.debut) + S(" à ") + date(p.fin));
    // Reads the lists after they were restored, which gives names where the parent holds
    // identifiers. A list with everything or nothing checked does not filter and gets no line.
    auto ligne = [this](const char* titre, const TZylDatasetCheckListBox& liste) {
      if (!liste.IsAllOrNoneChecked()) Memo->appendPlainText(S(titre) + liste.GetCheckedItems().join(S(", ")));
    };
    ligne("Etablissement : ", *form_.ListBox1);
    ligne("Statut : ", *form_.ListBox4);
    ligne("Régimes : ", *form_.ListBox3);
    if (!form_.FrameListBox_Division1->EstToutOuRien())
      Memo->appendPlainText(S("Division : ") + form_.FrameListBox_Division1->ListBox->GetCheckedItems().join(S(", ")));
  }
  (parent_ ? RadioLie : RadioNouvel)->setChecked(true);
  // The radio button and the lock both follow what was found, not what was clicked: asking for a
  // link without a parent falls back to RadioNouvel. Setting the radio from code emits no clicked,
  // so RadioGroupParentClick() is not entered again.
  BloquerSelection(parent_.has_value());
}

// A linked order keeps its parent's filters and its start date, so these are locked; the end date
// is not in the list and can still be changed.
void TORTFrame::BloquerSelection(bool lie) {
  for (QWidget* w : std::initializer_list<QWidget*>{
           form_.ListBox1, form_.FrameListBox_Division1, form_.ListBox3, form_.ListBox4, form_.CheckBoxBourses,
           form_.CheckBoxConsoOnly, form_.DateBetweenPanel->EditDebut(), form_.SelectMultipleIndividuFrame1})
    w->setEnabled(!lie);
}

// A picker that is cancelled or empty leaves 0, which also drops a parent chosen earlier. The
// number is read inside the block, before the picker and its dataset are destroyed.
void TORTFrame::ButtonShowArchiveClick() {
  int numero = 0;
  {
    TArchiveORTValiderEtatForm picker(this);
    picker.Lister(designation_);
    if (picker.exec() == QDialog::Accepted && picker.CDS.Active() && !picker.CDS.IsEmpty())
      numero = picker.CDS.FieldByName(S("NUM")).AsInteger();
  }
  SelectionnerParent(numero);
  CalculerNumORT();
}

void TORTFrame::RadioGroupParentClick() { SelectionnerParent(RadioLie->isChecked() ? GetNumParent() : 0); }

// Unticking drops the parent and so unlocks the filters; ticking again goes by the radio buttons.
void TORTFrame::CheckBoxDoValidORTMouseUp() {
  const bool coche = CheckBoxDoValidORT->isChecked();
  PanelParent->setVisible(coche);
  validationDemandee_ = coche;
  if (coche) RadioGroupParentClick();
  else SelectionnerParent(0);
}

// ---------------------------------------------------------------- the form

TFEtatRecettesOrdreRecettesValider::TFEtatRecettesOrdreRecettesValider(QWidget* parent)
    : TFModelEtat(parent), individus_(std::make_unique<DatasetListBox>()) {
  setObjectName(S("FEtatRecettesOrdreRecettesValider"));
  setWindowTitle(S("Ordre de recettes"));
  PageControl1 = nomme(new QTabWidget(this), "PageControl1");
  ListBox1 = DispositionEtats::Liste("ListBox1", "INDIVIDU.ETABLISSEMENT", "Etablissements");
  PageControl1->addTab(nomme(DispositionEtats::PageListe(ListBox1), "PageEtablissements"), S("Etablissements"));
  FrameListBox_Division1 = nomme(new TFrameListBox_Division(PageControl1), "FrameListBox_Division1");
  PageControl1->addTab(FrameListBox_Division1, S("Divisions"));
  ListBox3 = DispositionEtats::Liste("ListBox3", "INDIVIDU.REGIME", "Régimes");
  PageControl1->addTab(DispositionEtats::PageListe(ListBox3), S("Régimes"));
  ListBox4 = DispositionEtats::Liste("ListBox4", "INDIVIDU.STATUT", "Statuts");
  PageControl1->addTab(DispositionEtats::PageListe(ListBox4), S("Statuts"));
  ListBox5 = DispositionEtats::Liste("ListBox5", "PASSAGE.LECTEUR", "Lecteurs");
  ListBox5->SetNoneSelectionDesignation(S("Passages régularisés"));
  PageLecteurs = DispositionEtats::PageListe(ListBox5);
  PageControl1->addTab(PageLecteurs, S("Lecteurs"));
  individus_->Fieldname = S("INDIVIDU.id");
  individus_->FieldLabel = S("Individus");
  // The frame is given a reference to *individus_, hence its creation in the initializer list,
  // ahead of the frame. GetRequestWhere() takes its condition from the same object.
  SelectMultipleIndividuFrame1 = nomme(new TSelectMultipleIndividuFrame(*individus_, PageControl1),
                                       "SelectMultipleIndividuFrame1");
  PageControl1->addTab(SelectMultipleIndividuFrame1, S("Individus"));
  PageValider = nomme(new QWidget(PageControl1), "PageValider");
  auto* lv = new QVBoxLayout(PageValider);
  // The frame keeps a reference to the form but is built before DateBetweenPanel and the check
  // boxes exist: its constructor must not reach for them through form_, its click handlers may.
  ORTFrame1 = new TORTFrame(*this, PageValider);
  lv->addWidget(ORTFrame1);
  PageControl1->addTab(PageValider, S("Valider"));

  auto* options = new QVBoxLayout;
  DateBetweenPanel = DispositionEtats::PanneauPeriode("DATE");
  options->addWidget(DispositionEtats::CadrePeriode(DateBetweenPanel));
  CheckBoxBourses = boite(this, "CheckBoxBourses", "Prise en compte des bourses et aides");
  CheckBoxConsoOnly = boite(this, "CheckBoxConsoOnly", "Afficher uniquement les consommations");
  options->addWidget(CheckBoxBourses);
  options->addWidget(CheckBoxConsoOnly);
  PanelOptionsAides = nomme(new QFrame(this), "PanelOptionsAides");
  PanelOptionsAides->setFrameShape(QFrame::StyledPanel);
  auto* la = new QVBoxLayout(PanelOptionsAides);
  CheckBoxSepareResa = boite(PanelOptionsAides, "CheckBoxSepareResa", "Séparer consommé réservation et restauration");
  checkbox_detailAides = boite(PanelOptionsAides, "checkbox_detailAides", "Détails des aides");
  CheckBoxDetailLigne = boite(PanelOptionsAides, "CheckBoxDetailLigne", "Détail pour chaque individu");
  // These two get their state from AjusterOptionsAides(), according to the settings of the
  // database; a remembered state would compete with it. CheckBoxDetailLigne is not in the loop.
  for (QCheckBox* b : {CheckBoxSepareResa, checkbox_detailAides}) ExclureControleMemorise(b);
  la->addWidget(CheckBoxSepareResa);
  la->addWidget(checkbox_detailAides);
  la->addWidget(CheckBoxDetailLigne);
  options->addWidget(PanelOptionsAides);
  QList<std::pair<QString, QString>> tris;
  // The caption is given for both halves of the pair. Later the index picks the sort in
  // RemplirEtat() and the caption goes to the template's "Tri" variable.
  for (const QString& t : ORT::LibellesTri()) tris << std::pair{t, t};
  RadioGroupTri = DispositionEtats::Tri(tris, "RadioGroupTri");
  options->addWidget(RadioGroupTri);
  ButtonEtabTest = nomme(new QPushButton(S("ID Etablissement de test (0= pas de test)"), this), "ButtonEtabTest");
  ButtonEtabTest->setVisible(IsDebugMode());
  options->addWidget(ButtonEtabTest);
  Visualiser = nomme(new QPushButton(S("Visualiser"), this), "Visualiser");
  DispositionEtats::Disposer(this, PageControl1, options, Visualiser);
  resize(1180, 580);

  // Lets the refused print unwind first: ValiderImpression() starts the timer and throws, and the
  // list of choices opens 200 ms later from the event loop, not from within the print.
  TimerPrintNoValider = new QTimer(this);
  TimerPrintNoValider->setSingleShot(true);
  TimerPrintNoValider->setInterval(200);
  connect(TimerPrintNoValider, &QTimer::timeout, this, GuardedSlot([this] { TimerPrintNoValiderTimer(); }));
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
  connect(CheckBoxBourses, &QCheckBox::clicked, this, GuardedClick([this] { CheckBoxBoursesClick(); }));
  connect(CheckBoxConsoOnly, &QCheckBox::clicked, this, GuardedClick([this] { CheckBoxConsoOnlyClick(); }));
  connect(checkbox_detailAides, &QCheckBox::clicked, this, GuardedClick([this] { checkbox_detailAidesClick(); }));
  connect(ButtonEtabTest, &QPushButton::clicked, this, GuardedClick([this] { ButtonEtabTestClick(); }));
  BindToGlobalConnection(lecteurs_);
  BindToGlobalConnection(divisions_);

  // Each setting in its own guard: a failure leaves its feature off.
  try {
    // Only the exact text "1" turns the readers on; the page's tab and the loading of its list
    // both depend on it.
    AvecLecteurs = EnsureParameters().GetGlobalValue(S("Etats"), S("OrdreRecetteAvecLecteurs"), true) == S("1");
  } catch (const std::exception&) {
    AvecLecteurs = false;
  }
  PageControl1->setTabVisible(PageControl1->indexOf(PageLecteurs), AvecLecteurs);
  try {
    // A stored text that is not a number gives 0, which means no test establishment.
    EtabTest = LireRegistreProgramme(true, S("ORT_test_etab"), S("0")).toInt();
  } catch (const std::exception&) {
    EtabTest = 0;
  }
  try {
    Transaction tr(connexion(), Isolation::ReadOnly);
    // When no settings come back, both fields keep the values they had.
    if (const std::optional<ORT::Reglages> r = ORT::LireReglages(tr)) {
      CafetLiee = r->cafetLiee;
      QuotientFamilial = r->quotientFamilial;
    }
    tr.commit();
  } catch (const std::exception&) {
    CafetLiee = false;
  }
  // Comes after the settings have been read, because it tests QuotientFamilial.
  AjusterOptionsAides();
}

TFEtatRecettesOrdreRecettesValider::~TFEtatRecettesOrdreRecettesValider() = default;

// Runs when the form is shown, once the constructor has read AvecLecteurs and CafetLiee, which
// decide whether the readers are loaded and with which query. Without DM() the lists of regimes
// and statuses are left as they are.
void TFEtatRecettesOrdreRecettesValider::remplirListes() {
  RemplirListeEtablissements(*ListBox1);
  if (DM() != nullptr) {
    ListBox3->LoadDataset(DM()->CDSOngletRegime, true);
    ListBox4->LoadDataset(DM()->CDSOngletStatut, true);
  }
  if (AvecLecteurs) {
    lecteurs_.SetText(ORT::RequeteLecteurs(CafetLiee));
    ListBox5->LoadDataset(lecteurs_, true);
  }
}

void TFEtatRecettesOrdreRecettesValider::FormShow() {
  TFModelEtat::FormShow();
  // The execution time (debug mode) in the top margin.
  EditExecTime->move(9, 8);
  // A service outside the table falls back to its first entry: with three designations, both -1
  // and 3 give index 0.
  const int s = service_ >= 0 && service_ < int(DesignationsServices.size()) ? service_ : 0;
  setWindowTitle(S("Ordre de recettes") + S(" ") + DesignationsServices[std::size_t(s)] + S(" validé"));
  remplirListes();
  // The title has to be complete at this point: it becomes the designation of the archived copies,
  // and the picker searches by it. Changing how it is built would separate new orders from those
  // archived under the former title.
  ORTFrame1->ChargerORT(windowTitle());
  PageControl1->setCurrentWidget(PageValider);
  ArchiveEtat_Frame1->setVisible(false);
  TDataModEtat* etats = DataModEtat();
  // The reports' database is needed only when an order is validated, so it is opened here if it is
  // not yet, and tested again by ValiderImpression().
  if (etats != nullptr && !etats->Connectee()) etats->ConnecterBaseEtats(true, false);
  // Has to follow remplirListes(): the establishment can be checked only once the list is loaded.
  AppliquerEtabTest();
}

// The options on aids are offered when the family quotient is in use and ORT agrees; a failed
// query counts as "not offered". The two boxes are set along with the visibility, so hidden
// options are also unticked and do not reach the computation. optionsAides_ remembers the result
// for CheckBoxBoursesClick().
void TFEtatRecettesOrdreRecettesValider::AjusterOptionsAides() {
  bool visible = false;
  try {
    if (QuotientFamilial) {
      Transaction tr(connexion(), Isolation::ReadOnly);
      visible = ORT::OptionsAidesOffertes(tr);
      tr.commit();
    }
  } catch (const std::exception&) {
    visible = false;
  }
  optionsAides_ = visible;
  PanelOptionsAides->setVisible(visible);
  CheckBoxSepareResa->setChecked(visible);
  checkbox_detailAides->setChecked(visible);
  CheckBoxDetailLigne->setVisible(checkbox_detailAides->isChecked());
}

void TFEtatRecettesOrdreRecettesValider::CheckBoxBoursesClick() {
  PanelOptionsAides->setVisible(optionsAides_ && CheckBoxBourses->isChecked());
}

void TFEtatRecettesOrdreRecettesValider::CheckBoxConsoOnlyClick() {
  CheckBoxBourses->setVisible(!CheckBoxConsoOnly->isChecked());
}

void TFEtatRecettesOrdreRecettesValider::checkbox_detailAidesClick() {
  CheckBoxDetailLigne->setVisible(checkbox_detailAides->isChecked());
}

bool TFEtatRecettesOrdreRecettesValider::SepareConsoResa() const { return CheckBoxSepareResa->isChecked(); }

// Unticking CheckBoxBourses hides the panel but leaves its boxes ticked, so the hidden box cannot
// be trusted alone and both are tested.
bool TFEtatRecettesOrdreRecettesValider::DetailAides() const {
  return CheckBoxBourses->isChecked() && checkbox_detailAides->isChecked();
}

// With 0 the list keeps its checks; another value leaves that single establishment checked.
void TFEtatRecettesOrdreRecettesValider::AppliquerEtabTest() {
  if (EtabTest == 0) return;
  ListBox1->UnCheckAll();
  ListBox1->CheckID(EtabTest);
}

// A cancelled entry arrives as an Error and changes nothing. A value typed is stored before it is
// applied; typing 0 leaves the present checks alone, since AppliquerEtabTest() then returns at
// once.
void TFEtatRecettesOrdreRecettesValider::ButtonEtabTestClick() {
  int valeur = 0;
  try {
    valeur = TGetValeurForm::SaisirEntier(S("ID Etablissement de test (0= pas de test)"), S("Etablissement par défaut"),
                                          0);
  } catch (const Error&) {
    return;  // cancelled: nothing changes
  }
  EcrireRegistreProgramme(true, S("ORT_test_etab"), QString::number(valeur));
  EtabTest = valeur;
  AppliquerEtabTest();
}

QString TFEtatRecettesOrdreRecettesValider::GetRequestWhere() const {
  // Individuals picked by name replace all the other filters: the establishment, division, regime
  // and status lists are not even read.
  if (individus_->Items().Count() > 0) return individus_->GetSQLCondition(false);
  // A condition that is true for all rows, to which the filters below are added; if none of them
  // filters, the query still has a valid clause.
  QString where = S(" 1 = 1 ");
  AjouterFiltreEtablissement(where, ListBox1->Rules());
  FrameListBox_Division1->AjouterWhere(where);
  ListBox3->AppendSQLCondition(where);
  ListBox4->AppendSQLCondition(where);
  return where;
}

QList<int> TFEtatRecettesOrdreRecettesValider::Individus() {
  Transaction tr(connexion(), Isolation::ReadOnly);
  const QList<int> ids = ORT::IndividusSelectionnes(tr, GetRequestWhere());
  tr.commit();
  return ids;
}

// An empty result means "no filter", not "nobody": with five entries, checking three gives three
// identifiers, checking five or none gives an empty list.
QList<int> TFEtatRecettesOrdreRecettesValider::IdsFiltrants(const TZylDatasetCheckListBox& liste) const {
  return liste.IsAllOrNoneChecked() ? QList<int>() : entiers(liste.GetCheckedIDs());
}

QList<int> TFEtatRecettesOrdreRecettesValider::DivisionsFiltrantes() const {
  return FrameListBox_Division1->EstToutOuRien() ? QList<int>() : entiers(FrameListBox_Division1->GetIDsCoches());
}

// Fills two objects from the same choices, the options that drive the computation and the order
// that will be stored, then computes the individuals one by one. An exception leaves Ordre partly
// filled; VisualiserClick() then clears OrdrePendant and passes the exception on.
void TFEtatRecettesOrdreRecettesValider::CalculerORT() {
  const bool validation = ORTFrame1->ValidationActive();
  ORT::Options o;
  o.service = service_;
  o.debut = DateBetweenPanel->EditDebut()->Date().toQDate();
  o.fin = DateBetweenPanel->EditFin()->Date().toQDate();
  o.boursesAides = CheckBoxBourses->isChecked();
  o.separeResa = SepareConsoResa();
  o.detailAides = DetailAides();
  o.cafetLiee = CafetLiee;
  o.quotientFamilial = QuotientFamilial;
  // The parent counts only when the order is to be validated; otherwise the computation runs with
  // parent 0. The next two lines rely on this flag: Parent() is dereferenced only once a link is
  // established.
  o.lie = validation && ORTFrame1->EstLieParent();
  o.parent = o.lie ? ORTFrame1->GetNumParent() : 0;
  o.parentTrimestreCourant = o.lie && ORTFrame1->Parent()->trimestreCourant;

  // Starts from a fresh order, so that the lines of an earlier run are not added to.
  Ordre = ORT::Ordre();
  Ordre.numero = ORTFrame1->GetNumORT();
  Ordre.parent = o.parent;
  Ordre.debut = o.debut;
  Ordre.fin = o.fin;
  Ordre.boursesAides = o.boursesAides;
  Ordre.consoOnly = CheckBoxConsoOnly->isChecked();
  Ordre.detailAides = o.detailAides;
  Ordre.separeResa = o.separeResa;
  Ordre.etablissements = IdsFiltrants(*ListBox1);
  Ordre.divisions = DivisionsFiltrantes();
  Ordre.regimes = IdsFiltrants(*ListBox3);
  Ordre.statuts = IdsFiltrants(*ListBox4);

  // The selection is read in its own transaction and before the counter is taken, so
  // RequetesCalcul does not include it.
  const QList<int> ids = Individus();
  Attachment& att = connexion();
  const quint64 avant = att.statementCount();
  TFProgress::ShowProgress(this, S("Calcul de l'état en cours ....."), S("Annulation en cours ..."), 0,
                           int(ids.size()), true);
  ORT::TCalculORT calcul(o);
  // One read-only transaction covers the whole loop and the filling of the rows. The statements
  // are prepared once, before the loop, and serve for all the individuals.
  Transaction tr(att, Isolation::ReadOnly);
  calcul.PreparerRequetes(tr);
  int rang = 0;
  for (int individu : ids) {
    TFProgress::SetPosition(rang++);
    // The click on cancel is delivered only while events are handled, so this must come before
    // IsCanceled(). The throw leaves the loop before the individual is computed.
    RunPendingEvents();
    if (TFProgress::IsCanceled()) throw Error(MessageAnnule);
    Ordre.lignes << calcul.Calculer(tr, individu);
  }
  // The difference isolates this computation: a counter at 40 before and 100 after gives 60
  // statements, which can be set against the number of individuals.
  RequetesCalcul = att.statementCount() - avant;
  IndividusCalcules = int(ids.size());
  TFProgress::CloseProgress();
  TFProgress::ShowWait(S("Chargement de l'état en cours ... "));
  // Donnees, filled here, is what the preview and the export read; AfficherEtat() can therefore
  // run again without a new computation.
  ORT::RemplirEtat(tr, Ordre, RadioGroupTri->ItemIndex(), Donnees);
  tr.commit();
}

void TFEtatRecettesOrdreRecettesValider::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  // The individuals' query runs under the waiting window; the progress
  // window replaces it once the computation starts.
  TFProgress::ShowProgress(this, S("Calcul de l'état en cours ...."), S("Annulation en cours..."), 0, 0, true);
  // Set before the computation and cleared if it fails. After a success it stays set until the
  // order is validated or dropped, and this is how FinApercu() knows that an order was left over.
  OrdrePendant = true;
  try {
    CalculerORT();
  } catch (...) {
    TFProgress::CloseProgress();
    OrdrePendant = false;
    throw;
  }
  TFProgress::CloseProgress();
  TFProgress::ShowWait(S("Création de l'état en cours ..."));
  // Closes the waiting window when AfficherEtat() throws before closing it itself; after a normal
  // run this is a second call to CloseProgress().
  const auto fermer = qScopeGuard([] { TFProgress::CloseProgress(); });
  AfficherEtat();
}

// Shows what Ordre and Donnees already hold, so both VisualiserClick() and the timer can call it.
// Whether the print validates is read from the frame here for the title, and once more in
// ValiderImpression(): the caller has to set the request beforehand.
void TFEtatRecettesOrdreRecettesValider::AfficherEtat() {
  const bool validation = ORTFrame1->ValidationActive();
  Report& etat = ChargerEtat(CheminModeleORT(DetailAides(), SepareConsoResa()));
  // A validated order with number 12 and parent 9 gets the window's title followed by " - N°12
  // (Etat d'origine : N°9)". An unvalidated one gets TitreNonValide, and still names the parent if
  // the link is on.
  QString titre = validation ? windowTitle() + S(" - N°") + QString::number(ORTFrame1->GetNumORT()) : TitreNonValide;
  if (ORTFrame1->EstLieParent())
    titre += S(" (Etat d'origine : N°") + QString::number(ORTFrame1->GetNumParent()) + S(")");
  // The three templates need not declare the same variables, hence the calls that set a variable
  // only if it is declared.
  if (DetailAides()) etat.setVariableIfDeclared(S("detailAidesLigne"), CheckBoxDetailLigne->isChecked());
  etat.setVariableIfDeclared(S("Tri"), RadioGroupTri->GetSelectedCaption());
  etat.setVariableIfDeclared(S("Title"), titre);
  etat.setVariableIfDeclared(S("valider"), validation);
  etat.setVariableIfDeclared(S("parent"), ORTFrame1->GetNumParent());
  etat.setVariableIfDeclared(S("service"), QString::number(service_));
  QString selections;
  // The readers come first, and only if they are in use and really filter; the other labels are
  // added when they are not empty, one to a line.
  if (AvecLecteurs && !ListBox5->IsAllOrNoneChecked()) selections += ListBox5->GetSelectionLabel(QString()) + S("\r\n");
  for (const QString& l : {ListBox1->GetSelectionLabel(QString()), FrameListBox_Division1->GetSelectionLabel(QString()),
                           ListBox3->GetSelectionLabel(QString()), ListBox4->GetSelectionLabel(QString())})
    if (!l.isEmpty()) selections += l + S("\r\n");
  etat.setVariableIfDeclared(S("Selections"), selections);
  etat.setVariableIfDeclared(S("periode"), DateBetweenPanel->GetSelectionLabel(QString()));
  etat.setVariableIfDeclared(S("NbGratuitFin"), 0);
  etat.setVariableIfDeclared(S("NbPayantFin"), 0);
  // The name must be the one the template uses for its data. The report receives a pointer to the
  // form's own dataset, not a copy.
  etat.bindDataset(S("frDBDataSet"), &Donnees);
  if (DM() != nullptr) etat.bindDataset(S("frDBDataSetCoordEtab"), &DM()->CDSCoordEtab);
  etat.onBeforePrint = [this](const PreparedReport& p) { ValiderImpression(p); };
  SetExportDataSet(&Donnees);
  // Closed before the preview opens, so that the waiting window does not stay over it.
  TFProgress::CloseProgress();
  // RemplirEtat() or an earlier preview may have left the cursor elsewhere; the report is given
  // the rows from the first one.
  Donnees.First();
  PreviewReport(this, etat);
  // Reached when PreviewReport() has returned, with the order either validated or still pending.
  FinApercu();
}

// Runs just before the pages are printed. Returning lets the print go on, throwing stops it; so an
// order that could not be validated is not printed as a validated one.
void TFEtatRecettesOrdreRecettesValider::ValiderImpression(const PreparedReport& prepared) {
  if (!ORTFrame1->ValidationActive()) {
    // Printed without validation: the next order asks again.
    ORTFrame1->SetValidationDemandee(true);
    return;
  }
  const ActionEnCours action(DomaineEncaissements, ActionDroit::Ajouter);  // before the question
  if (!Confirmer(Question)) {
    // The timer is started before the throw, which leaves the method at once. OrdrePendant is
    // untouched, so the choices that follow still have the order at hand.
    TimerPrintNoValider->start();
    throw Error(MessageRefus);
  }
  SqlConnection* cnx = GlobalSQLConnection();
  if (cnx == nullptr) throw Error(S("Connexion à la base de données fermée"));
  const QString designation = ORTFrame1->Designation();
  // ORT::Valider() receives the archive's side as three functions: one gives an identifier, one
  // stores the pages under it, one asks whether to try again. They capture local variables by
  // reference and so must not be kept beyond this call.
  CopieValidee copie;
  copie.reserver = [] {
    TDataModEtat* etats = DataModEtat();
    if (etats == nullptr || !etats->Connectee()) throw Error(MessageBaseEtats);
    return etats->ReserverIdArchive();
  };
  copie.archiver = [&](int id, int numero) {
    // The connection is looked up again instead of being carried over from reserver: it may have
    // closed between the two steps.
    TDataModEtat* etats = DataModEtat();
    if (etats == nullptr || !etats->Connectee()) throw Error(MessageBaseEtats);
    etats->ArchiverEtatSous(id, designation, prepared, numero);
  };
  copie.reessayer = [this](const QString& erreur) {
    // The question tells the user that the order itself is validated and that the copy alone
    // failed; a yes asks for another attempt at the copy.
    return AfficheMessageDlg(QuestionCopieNonArchivee(S("L'ordre de recettes n° ") + QString::number(Ordre.numero) +
                                                          S(" est validé"),
                                                      erreur),
                             MessageKind::Question, MsgButton::Oui | MsgButton::Non) == ModalResult::mrYes;
  };
  ORT::Valider(*cnx, Ordre, copie);
  // Reached only if Valider() did not throw. After a failure the order stays pending, and
  // FinApercu() drops it.
  OrdrePendant = false;
}

// Offers what can still be done after a refused validation. The two printing choices reuse the
// rows in Donnees, nothing is computed again.
void TFEtatRecettesOrdreRecettesValider::TimerPrintNoValiderTimer() {
  TimerPrintNoValider->stop();
  DernierChoix = ChoixParmiListe(QuestionNonValide, ChoixNonValide, 0);
  switch (DernierChoix) {
    case 0:
      TFProgress::ShowWait(S("Veuillez patienter..."));
      // Must come before AfficherEtat(), which reads it for the title, and before the print, which
      // would otherwise ask for the validation again. The parent stays selected, so the title
      // still names it.
      ORTFrame1->SetValidationDemandee(false);
      Donnees.First();
      AfficherEtat();
      break;
    case 1:
      TFProgress::ShowWait(S("Veuillez patienter..."));
      ORTFrame1->SetValidationDemandee(false);
      // Drops the parent and unlocks the filters. SupprimerORT() then empties the order's lines,
      // but the report reads Donnees, whose rows are still there.
      ORTFrame1->SelectionnerParent(0);
      SupprimerORT();
      AfficherEtat();
      break;
    case 2:
      // Cancelling forgets the order; it may already have been dropped when the preview was
      // closed, hence the test.
      if (OrdrePendant) SupprimerORT();
      break;
    default:
      break;
  }
}

// Clears the lines only: the other fields of Ordre and the rows of Donnees stay, so an
// AfficherEtat() right after it still has its data.
void TFEtatRecettesOrdreRecettesValider::SupprimerORT() {
  // Nothing of a pending order is in the database: it is forgotten.
  Ordre.lignes.clear();
  OrdrePendant = false;
}

// Ends a preview and prepares the next order: what was not validated is dropped, validation is
// asked for again, and the number is read anew because a validated order has used the former one.
void TFEtatRecettesOrdreRecettesValider::FinApercu() {
  if (OrdrePendant) SupprimerORT();
  ORTFrame1->SetValidationDemandee(true);
  ORTFrame1->ChargerORT(windowTitle());
}

// ---------------------------------------------------------------- the parent picker

TArchiveORTValiderEtatForm::TArchiveORTValiderEtatForm(QWidget* parent) : TArchiveEtatForm(parent) {
  setObjectName(S("ArchiveORTValiderEtatForm"));
  setWindowTitle(S("Ordres de recettes validés"));
  MasquerSuppression(false);
  LabelSelection = nomme(new QLabel(this), "LabelSelection");
  QFont gras = LabelSelection->font();
  gras.setBold(true);
  LabelSelection->setFont(gras);
  // If the base's layout is not a vertical box, the cast gives null and the label is simply not
  // placed in it.
  if (auto* racine = qobject_cast<QVBoxLayout*>(layout())) racine->insertWidget(0, LabelSelection);
  MenuContextuel = new QMenu(this);
  MenuContextuel->addAction(S("Voir l'état archivé"), this, GuardedSlot([this] { VoirEtat(); }));
  // Only closes the picker as accepted; the caller then takes the number from the current row of
  // CDS.
  MenuContextuel->addAction(S("Sélectionner l'état"), this, [this] { SetModalResult(QDialog::Accepted); });
  // The deletions take the revenue orders with them: the receipts' right to delete.
  const bool suppression = DroitAccorde(DomaineEncaissements, ActionDroit::Supprimer);
  MenuContextuel->addAction(S("Supprimer l'état sélectionné"), this, GuardedSlot([this] { ButtondeleteSelectedClick(); }))
      ->setEnabled(suppression);
  MenuContextuel->addAction(S("Supprimer tous les états"), this, GuardedSlot([this] { ButtonDeleteAllClick(); }))
      ->setEnabled(suppression);
  // Without this policy Qt does not emit customContextMenuRequested. For a scrolling view the
  // point is in the viewport's coordinates, hence the mapping through viewport().
  DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(DBGrid1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { MenuContextuel->popup(DBGrid1->viewport()->mapToGlobal(p)); });
}

void TArchiveORTValiderEtatForm::Lister(const QString& designation) {
  AfficherArchivesEtat(designation, QString());
  MasquerSuppression(false);
}

// Limits the archive list to copies whose order still exists. Orders 4 and 7 give " (num in (4,7))
// "; with no order an empty pair of brackets would be invalid SQL, so -1 stands in as a number no
// order has.
QString TArchiveORTValiderEtatForm::GetArchiveWhere() {
  QStringList numeros;
  Transaction tr(connexion(), Isolation::ReadOnly);
  for (int numero : ORT::NumerosOrdres(tr)) numeros << QString::number(numero);
  tr.commit();
  return numeros.isEmpty() ? S(" (num in (-1)) ") : S(" (num in (") + numeros.join(S(",")) + S(")) ");
}

void TArchiveORTValiderEtatForm::showEvent(QShowEvent* event) {
  TArchiveEtatForm::showEvent(event);
  if (CDS.Active() && !CDS.IsEmpty()) {
    // Puts the user on the last row of the list. RecNo() counts from 1 and the grid's rows from 0:
    // with 12 records, row 11 is selected.
    CDS.Last();
    DBGrid1->selectRow(CDS.RecNo() - 1);
  }
  LabelSelection->setText(S("Sélectionner un ordre de recettes d'origine"));
}

// Takes pairs of archive identifier and order number, in that order, and returns true only when
// both were deleted. The password is asked once for the life of the picker: motPasse_ is set after
// a correct entry, and a cancelled one deletes nothing.
bool TArchiveORTValiderEtatForm::supprimer(const QList<std::pair<int, int>>& copies) {
  // Asked under a debugger too: a tracer is no administrator.
  if (!motPasse_) {
    if (!DemanderMotPasse(QString())) return false;
    motPasse_ = true;
  }
  try {
    QList<int> ids, numeros;
    for (const auto& [id, num] : copies) {
      numeros << num;
      ids << id;
    }
    TDataModEtat* etats = DataModEtat();
    if (etats == nullptr || !etats->Connectee()) throw Error(MessageBaseInaccessible);
    // The orders and their copies in one transaction over both databases:
    // a refusal of either keeps them all.
    TransactionDeuxBases tr(connexion(), etats->attachment());
    ORT::SupprimerOrdres(tr.principale(), numeros);
    etats->SupprimerArchivesIds(tr.annexe(), ids);
    tr.commit();
  } catch (const std::exception& e) {
    // The cause goes to the log while the user sees a general message. The exception came before
    // the end of the commit, and the list is left as it was.
    LogError(S("Suppression des ordres de recettes validés"), e);
    AfficheMessage(MessageSuppression);
    return false;
  }
  // Outside the try, so that a failure to reload the list is not reported as a failed deletion.
  Lister(ComboBoxDesignation->currentData().toString());
  return true;
}

void TArchiveORTValiderEtatForm::ButtondeleteSelectedClick() {
  const ActionEnCours action(DomaineEncaissements, ActionDroit::Supprimer);  // before the password
  // Comes before the fields are read: without a current row there is neither an ID nor a NUM to
  // take.
  if (!CDS.Active() || CDS.IsEmpty()) return;
  supprimer({{CDS.FieldByName(S("ID")).AsInteger(), CDS.FieldByName(S("NUM")).AsInteger()}});
}

void TArchiveORTValiderEtatForm::ButtonDeleteAllClick() {
  const ActionEnCours action(DomaineEncaissements, ActionDroit::Supprimer);  // before the password
  if (!CDS.Active() || CDS.IsEmpty()) return;
  // All the pairs are collected before the first deletion, because supprimer() reloads CDS at its
  // end and would disturb the loop. It also makes them one transaction: either all the listed
  // orders go or none.
  QList<std::pair<int, int>> copies;
  for (CDS.First(); !CDS.Eof(); CDS.Next())
    copies << std::pair{CDS.FieldByName(S("ID")).AsInteger(), CDS.FieldByName(S("NUM")).AsInteger()};
  supprimer(copies);
}

// Registers both windows under their class names, so that they can be opened by name through the
// window registry.
void EnregistrerFenetresOrdreRecettes() {
  EnregistrerDialogue<TFEtatRecettesOrdreRecettesValider>("TFEtatRecettesOrdreRecettesValider");
  EnregistrerDialogue<TArchiveORTValiderEtatForm>("TArchiveORTValiderEtatForm");
}
