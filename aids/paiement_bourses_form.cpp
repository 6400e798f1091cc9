/*
 * Builds the modal window that pays scholarships, and turns its state into one request for the run
 * object. The constructor creates the payment object first, then the widgets whose lists are
 * filled from two datasets, and last the run, which takes the payment object and two callbacks
 * into the window. On OK, the selection frames give an SQL condition, the ticked boxes give a list
 * of kinds, and both go to the run with the two option boxes. The first showing checks whether the
 * program must be restarted before the window can be used.
 */
#include "aids/paiement_bourses_form.h"
#include "admin/lancer_vrk.h"
#include "aids/requete_aides.h"
#include "app/data/listes_references.h"
#include "app/session/droits_actions.h"
#include "app/window_classes.h"
#include "finance/calcul_soldes.h"
#include "foundation/common/constants.h"
#include "foundation/common/event_loops.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/help.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "individuals/selection/selection_frames.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/ui/push_button.h"
#include "reports/dm.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QVBoxLayout>

namespace {
constexpr int AidePaiementBourses = 25;

// The boxes of the group: caption and tag.
struct TCase {
  const char* nom;
  const char* libelle;
  int tag;
};
// The order and the tags both matter. The constructor takes the last entry as CheckBoxQuotient,
// and TypesChoisis casts tags 1 to 7 straight to TTypeBourse, so these must stay equal to the enum
// values. Tags 8 and 9 are mapped by hand there.
const TCase kCases[] = {
    {"CheckBox1", "Bourses nationales", 1}, {"CheckBox2", "Remise de principe", 2},
    {"CheckBox3", "Prime de qualification", 3}, {"CheckBox4", "Prime d'équipement", 4},
    {"CheckBox5", "Prime d'entrée", 5}, {"CheckBox6", "Bourse au mérite", 6},
    {"CheckBox7", "Prime d'internat", 7}, {"CheckBox8", "Autres bourses", 8},
    {"CheckBoxQuotient", "Quotients bourses", 9},
};
}  // namespace

TFPaiementBourses::TFPaiementBourses(QWidget* parent)
    : TFormModale(parent), divisions_(std::make_unique<TZylClientDataSet>()),
      regimes_(std::make_unique<TZylClientDataSet>()) {
  setObjectName(S("FPaiementBourses"));
  setWindowTitle(S("Paiement des bourses"));
  paiement_ = std::make_unique<TPaiementBourse>(CalculSoldes());
  // Without a global ini the payment object keeps its own default for this setting.
  if (TVarnokeCSv2Ini* ini = GlobalIni()) paiement_->DeductionsParType = ini->TraiterBoursesDeductibleSeparemment;
  // In debug mode a refused row of the payment opens the standard dialog.
  if (IsDebugMode())
    paiement_->SurRefusEcriture = [this](const UpdateError& e) { IndividusSDSReconcileError(e); };
  BindToGlobalConnection(*divisions_);
  BindToGlobalConnection(*regimes_);

  auto* selection = new QGroupBox(this);
  auto* colonneSelection = new QVBoxLayout(selection);
  FSelectEtablissement = new TFrameSelectIndivEtab(selection);
  FSelectEtablissement->setObjectName(S("FSelectEtablissement"));
  FSelectEtablissement->Initialiser();
  colonneSelection->addWidget(FSelectEtablissement);
  auto* ligneDivision = new QHBoxLayout;
  FSelectDivision = new TFrameSelect(selection);
  FSelectDivision->setObjectName(S("FSelectDivision"));
  ButtonDivisionsTempo = NamedPushButton(selection, "ButtonDivisionsTempo", S("..."));
  ButtonDivisionsTempo->setFixedWidth(36);
  ligneDivision->addWidget(FSelectDivision, 1);
  ligneDivision->addWidget(ButtonDivisionsTempo);
  colonneSelection->addLayout(ligneDivision);
  // Has to come after FSelectDivision is created and divisions_ is bound to the connection, since
  // it uses both.
  chargerDivisions();
  FSelectRegime = new TFrameSelect(selection);
  FSelectRegime->setObjectName(S("FSelectRegime"));
  regimes_->SetCommandText(RequeteListeRegimes());
  FSelectRegime->Initialiser(*regimes_, S("REGIME"), S("Régime"));
  colonneSelection->addWidget(FSelectRegime);

  // Quotients win when both options are on, so the two flags are never true together. With both
  // off, the last box keeps its quotient caption and still yields the quotient kinds, because
  // TypesChoisis tests reduction_ alone.
  quotient_ = TPaiementBoursesRun::OptionBourses("USE_QUOTIENT_BOURSE");
  reduction_ = !quotient_ && TPaiementBoursesRun::OptionBourses("USE_REDUCTION");

  GroupBox2Bourses = new QGroupBox(S("Traitement des bourses à verser"), this);
  GroupBox2Bourses->setObjectName(S("GroupBox2Bourses"));
  auto* grille = new QGridLayout(GroupBox2Bourses);
  int rang = 0;
  for (const TCase& c : kCases) {
    auto* caseBourse = new QCheckBox(S(c.libelle), GroupBox2Bourses);
    caseBourse->setObjectName(QLatin1String(c.nom));
    SetTag(caseBourse, c.tag);
    // Fills down columns of five: rang 4 lands at row 4, column 0, and rang 5 at row 0, column 1.
    // The nine boxes end at row 3, column 1, which leaves row 4, column 1 free for the + and -
    // buttons; a tenth box would share that cell.
    grille->addWidget(caseBourse, rang % 5, rang / 5);
    CasesBourses << caseBourse;
    ++rang;
  }
  CheckBoxQuotient = CasesBourses.last();
  if (reduction_) CheckBoxQuotient->setText(S("Réduction bourses"));
  ButtonAll = NamedPushButton(GroupBox2Bourses, "ButtonAll", S("+"));
  SetTag(ButtonAll, 1);
  ButtonNone = NamedPushButton(GroupBox2Bourses, "ButtonNone", S("-"));
  SetTag(ButtonNone, 0);
  for (QPushButton* b : {ButtonAll, ButtonNone}) b->setFixedWidth(36);
  auto* plusMoins = new QHBoxLayout;
  plusMoins->addStretch(1);
  plusMoins->addWidget(ButtonAll);
  plusMoins->addWidget(ButtonNone);
  grille->addLayout(plusMoins, 4, 1);

  CheckBoxBoursesDeductibles = new QCheckBox(S("Traitement des bourses déductibles"), this);
  CheckBoxBoursesDeductibles->setObjectName(S("CheckBoxBoursesDeductibles"));
  CheckBoxBoursesDeductibles->setChecked(true);
  CheckBoxSimul = new QCheckBox(S("Simulation"), this);
  CheckBoxSimul->setObjectName(S("CheckBoxSimul"));
  CheckBoxSimul->setChecked(true);

  Gauge1 = new QProgressBar(this);
  Gauge1->setObjectName(S("Gauge1"));
  Gauge1->setRange(0, 100);
  Gauge1->hide();
  Valider = NamedPushButton(this, "Valider", S("OK"));
  Annuler = NamedPushButton(this, "Annuler", S("Annuler"));
  auto* boutons = new QHBoxLayout;
  boutons->addWidget(CheckBoxSimul);
  boutons->addStretch(1);
  boutons->addWidget(Valider);
  boutons->addWidget(Annuler);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(selection);
  layout->addWidget(GroupBox2Bourses);
  layout->addWidget(CheckBoxBoursesDeductibles);
  layout->addWidget(Gauge1);
  layout->addLayout(boutons);
  resize(560, 600);

  ServicesPaiementBourses services;
  services.AfficherListe = [](const QString& titre, const QString& message, const QStringList& lignes) {
    TFRichEditInfo::AfficherLignes(lignes, titre, message);
  };
  // A negative percentage hides the gauge, and zero or more shows it at that value. Pending events
  // are then handled in the middle of the run, so the window can repaint, and other handlers may
  // run before the payment has ended.
  services.Jauge = [this](int pourcent) {
    Gauge1->setVisible(pourcent >= 0);
    if (pourcent >= 0) Gauge1->setValue(pourcent);
    RunPendingEvents();
  };
  // The run works on the form's own payment object. paiement_ is declared before run_, so it is
  // destroyed after it.
  run_ = std::make_unique<TPaiementBoursesRun>(*paiement_, services);
  // Posted rather than called at once, so the current handler finishes before the application
  // quits.
  Quitter = [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); };

  // A profile that may not change the scholarships pays nothing (nor simulates).
  Valider->setEnabled(DroitAccorde(DomaineBourses, ActionDroit::Modifier));
  connect(Valider, &QPushButton::clicked, this, GuardedSlot([this] { ValiderClick(); }));
  connect(Annuler, &QPushButton::clicked, this, [this] { SetModalResult(QDialog::Rejected); });
  connect(ButtonAll, &QPushButton::clicked, this, [this] { ButtonAllClick(Tag(ButtonAll)); });
  connect(ButtonNone, &QPushButton::clicked, this, [this] { ButtonAllClick(Tag(ButtonNone)); });
  connect(ButtonDivisionsTempo, &QPushButton::clicked, this, GuardedSlot([this] { ButtonDivisionsTempoClick(); }));
}

// Defined here because the header only forward-declares TZylClientDataSet, and unique_ptr needs
// the complete type to delete it.
TFPaiementBourses::~TFPaiementBourses() = default;

// Called at construction and again after the display choice changes. The data module, when there
// is one, may rewrite the query text, and the dataset is closed before it receives the new
// command.
void TFPaiementBourses::chargerDivisions() {
  QString sql = RequeteListeDivisions();
  if (TDM* dm = DM()) dm->GetSQLDivisions(sql);
  divisions_->Close();
  divisions_->SetCommandText(sql);
  FSelectDivision->Initialiser(*divisions_, S("DIVISION"), S("Division"));
}

void TFPaiementBourses::ButtonDivisionsTempoClick() {
  if (TDM* dm = DM(); dm && dm->ChoisirAffichageDivisionsTempo(this)) chargerDivisions();
}

void TFPaiementBourses::ButtonAllClick(int tag) {
  for (QCheckBox* c : CasesBourses) c->setChecked(tag == 1);
}

// Blank conditions are skipped so that no stray AND appears: with conditions A, blank and C the
// result is "A AND C", and with three blanks it is an empty string.
QString TFPaiementBourses::ConditionSelection() const {
  QStringList conditions;
  const QList<const TFrameSelect*> cadres{FSelectEtablissement, FSelectDivision, FSelectRegime};
  for (const TFrameSelect* f : cadres) {
    const QString c = f->GetSQLCondition(false).trimmed();
    if (!c.isEmpty()) conditions << c;
  }
  return conditions.join(S(" AND "));
}

// One box can give several kinds: with boxes 1 and 9 ticked outside reduction mode, the list holds
// TTypeBourse(1) followed by the four quotient kinds. In reduction mode box 9 gives
// Reduction_bourse alone.
TArrayTypeBourse TFPaiementBourses::TypesChoisis() const {
  TArrayTypeBourse types;
  for (const QCheckBox* c : CasesBourses) {
    if (!c->isChecked() || Tag(c) <= 0) continue;
    const int tag = Tag(c);
    if (tag <= 7) types << TTypeBourse(tag);
    else if (tag == 8) types << AutreBourse;
    else if (reduction_) types << Reduction_bourse;
    else types << Quotient_Bourses1 << Quotient_Bourses2 << Quotient_Bourses3 << quotient_bourses4;
  }
  return types;
}

void TFPaiementBourses::showEvent(QShowEvent* event) {
  TFormModale::showEvent(event);
  if (affiche_) return;
  // Set before FormShow, whose message can let events through, so another show event does not
  // repeat the restart check.
  affiche_ = true;
  FormShow();
}

void TFPaiementBourses::FormShow() {
  if (TLancerVRKv2::DoitRelancer(relance_bourses)) {
    AfficheMessage(S("L'application va être relancée pour accéder au paiement des bourses"));
    TLancerVRKv2::Relancer(relance_bourses);
    if (Quitter) Quitter();
    // The closing is posted because this code still runs inside the show event. The early return
    // also leaves the restart action as Relancer set it, without the reset below.
    QTimer::singleShot(0, this, [this] { SetModalResult(QDialog::Rejected); });
    return;
  }
  TLancerVRKv2::ResetActionRelance();
}

void TFPaiementBourses::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    THelp::AfficherAideID(AidePaiementBourses, true);
    return;
  }
  TFormModale::keyPressEvent(event);
}

void TFPaiementBourses::IndividusSDSReconcileError(const UpdateError& error) { DemanderReconcile(error); }

void TFPaiementBourses::ValiderClick() {
  const ActionEnCours action(DomaineBourses, ActionDroit::Modifier);
  TChoixPaiementBourses choix;
  choix.ConditionSelection = ConditionSelection();
  choix.Types = TypesChoisis();
  choix.Deductions = CheckBoxBoursesDeductibles->isChecked();
  choix.Simulation = CheckBoxSimul->isChecked();
  // Disabled before the run starts, since the gauge callback handles events and a second click
  // could otherwise start a payment inside this one.
  Valider->setEnabled(false);
  // Puts the window back in order on every way out, whether by normal return or exception. It
  // touches the form after the run, so the form must outlive this call. The cursor test covers the
  // error path, where the cursor has already been restored.
  struct Restaurer {
    TFPaiementBourses* f;
    ~Restaurer() {
      if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
      f->Gauge1->hide();
      f->Valider->setEnabled(true);
    }
  } restaurer{this};
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    // Only Termine closes the window; any other outcome leaves it open with its choices intact.
    // The closing is posted, so the guard above restores the controls first.
    if (run_->Executer(choix) == TPaiementBoursesRun::Issue::Termine)
      QTimer::singleShot(0, this, [this] { SetModalResult(QDialog::Accepted); });
  } catch (const std::exception& e) {
    const QString message = MessageException(e);
    // The wait cursor goes before the message opens, as the guard would only remove it once the
    // message is dismissed. An exception with empty text ends the run without a message.
    if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    if (!message.isEmpty()) AfficheMessage(message);
  }
}

void EnregistrerFPaiementBourses() { EnregistrerDialogue<TFPaiementBourses>("TFPaiementBourses"); }
