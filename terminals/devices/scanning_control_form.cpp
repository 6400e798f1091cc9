/*
 * Shows the scanning stations in a grid with buttons to start, stop and restart them and to set
 * their check delay, and builds the tabbed window that holds this frame beside the readers' states
 * and the log settings. A timer refreshes the grid; the refresh, the commands and the delay entry
 * stop it first, so that none of them is crossed by another refresh. Commands restart it whether
 * they succeed or fail, while a failed refresh leaves it stopped. ShowScanningControl keeps one
 * opener per main window and goes through it to show the dialog.
 */
#include "terminals/devices/scanning_control_form.h"
#include "platform/base/message_exception.h"
#include "terminals/devices/colonnes_grille.h"
#include "foundation/common/messages.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/form_show_class.h"
#include "foundation/ui/get_valeur_form.h"
#include "foundation/ui/log_viewer_form.h"
#include "foundation/ui/logger_params_frame.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/base/errors.h"
#include "platform/ui/push_button.h"
#include "terminals/devices/lecteur_etat_form.h"
#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

// The widgets are built before the stations are opened, so a failed opening still leaves a
// complete frame, with a message shown and the timer idle.
TScanningControlFrame::TScanningControlFrame(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("ScanningControlFrame"));
  Grille = new TZyldbGrid(this);
  Grille->setObjectName(QStringLiteral("Grille"));
  Grille->SetReadOnly(true);
  LabelAide = new QLabel(QStringLiteral("Sélectionner un scanning pour effectuer une action\n"
                                        "Le programme ScanningControl.exe doit être lancé sur le PC"),
                         this);
  LabelAide->setObjectName(QStringLiteral("LabelAide"));
  LabelNota = new QLabel(QStringLiteral("Nota : la grille est rafraichie toutes les 5 sec"), this);
  LabelNota->setObjectName(QStringLiteral("LabelNota"));
  BtnDemarrer = NamedPushButton(this, "BtnDemarrer", QStringLiteral("Démarrer : 1"));
  BtnArreter = NamedPushButton(this, "BtnArreter", QStringLiteral("Arrêter : 2"));
  BtnRedemarrer = NamedPushButton(this, "BtnRedemarrer", QStringLiteral("Redémarrer : 3"));
  BtnControleEtat = NamedPushButton(this, "BtnControleEtat", QStringLiteral("Contrôle état"));
  Timer = new QTimer(this);
  // In milliseconds; LabelNota tells the user "5 sec", so the two must change together.
  Timer->setInterval(5000);
  auto* boutons = new QHBoxLayout;
  for (QPushButton* b : {BtnDemarrer, BtnArreter, BtnRedemarrer, BtnControleEtat}) boutons->addWidget(b);
  boutons->addStretch(1);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(LabelAide);
  l->addWidget(Grille, 1);
  l->addWidget(LabelNota);
  l->addLayout(boutons);

  try {
    postes_.Ouvrir();
    // Comes after Ouvrir so that no refresh is scheduled when the opening raises.
    Timer->start();
  } catch (const std::exception& e) {
    AfficheMessage(MessageException(e));
  }
  Grille->SetDataSet(&postes_.Postes());
  // After a failed opening the dataset is not active and has no columns to fit.
  if (postes_.Postes().Active()) Grille->SetColonnes(ColonnesAjustees(postes_.Postes(), Grille->font()));

  connect(Timer, &QTimer::timeout, this, [this] { Tick(); });
  // Commander and ControleEtat let errors out, and Qt does not support exceptions leaving a slot,
  // hence the guard; Tick catches its own.
  connect(BtnDemarrer, &QPushButton::clicked, this, GuardedSlot([this] { Commander(TScanningControl::Demarrer); }));
  connect(BtnArreter, &QPushButton::clicked, this, GuardedSlot([this] { Commander(TScanningControl::Arreter); }));
  connect(BtnRedemarrer, &QPushButton::clicked, this,
          GuardedSlot([this] { Commander(TScanningControl::Redemarrer); }));
  connect(BtnControleEtat, &QPushButton::clicked, this, GuardedSlot([this] { ControleEtat(); }));
}

// postes_ is destroyed before the child widgets, so the grid must let go of the dataset here or it
// would point at a dead one.
TScanningControlFrame::~TScanningControlFrame() { Grille->SetDataSet(nullptr); }

void TScanningControlFrame::Tick() {
  // Stopping first makes the next five seconds count from the end of the refresh, however long it
  // takes.
  Timer->stop();
  try {
    postes_.Rafraichir();
  } catch (const std::exception&) {
    return;  // stopped until the window is opened again
  }
  Timer->start();
}

// Runs one of the TScanningControl actions on the stations. The timer restarts on both paths, and
// the error goes on to the guarded slot.
void TScanningControlFrame::Commander(int action) {
  Timer->stop();
  try {
    postes_.Commander(action);
  } catch (...) {
    Timer->start();
    throw;
  }
  Timer->start();
}

void TScanningControlFrame::ControleEtat() {
  // Without a current station there is nothing to set; leaving before the timer is touched keeps
  // the refresh going.
  if (postes_.PosteCourant().isEmpty()) return;
  Timer->stop();
  int secondes = 0;
  try {
    // The entry starts from the station's present delay. The timer stays stopped while the user
    // types, so no refresh happens under the question.
    secondes = TGetValeurForm::SaisirEntier(
        QStringLiteral("Contrôle état scanning"),
        QStringLiteral("Délai de contrôle (secondes) de l'état de scanning (0 = pas de contrôle - défaut = 20 sec)"),
        postes_.ControleEtat());
  } catch (const Error&) {
    // Cancelled: nothing written, nothing to say.
    Timer->start();
    return;
  }
  // Kept apart from the entry above because a failed write must reach the user, while a cancelled
  // entry is silent.
  try {
    postes_.SetControleEtat(secondes);
  } catch (...) {
    Timer->start();
    throw;
  }
  Timer->start();
}

TScanningControlInterfaceForm::TScanningControlInterfaceForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ScanningControlInterfaceForm"));
  setWindowTitle(QStringLiteral("Contrôle de Scanning"));
  Pages = new QTabWidget(this);
  Pages->setObjectName(QStringLiteral("Pages"));
  FrameEtats = new TLecteurEtatFrame(Pages);
  Pages->addTab(FrameEtats, QStringLiteral("Etats lecteurs"));
  FrameScanning = new TScanningControlFrame(Pages);
  Pages->addTab(FrameScanning, QStringLiteral("Scanning contrôle"));
  auto* pageLog = new QWidget(Pages);
  FrameLog = new TLoggerParamsFrame(pageLog);
  BtnOuvrirLog = NamedPushButton(pageLog, "BtnOuvrirLog", QStringLiteral("Ouvrir la fenêtre de log"));
  auto* ll = new QVBoxLayout(pageLog);
  ll->addWidget(FrameLog);
  auto* lb = new QHBoxLayout;
  lb->addWidget(BtnOuvrirLog);
  lb->addStretch(1);
  ll->addLayout(lb);
  ll->addStretch(1);
  Pages->addTab(pageLog, QStringLiteral("Log"));
  auto* l = new QVBoxLayout(this);
  l->addWidget(Pages);
  resize(700, 480);
  Log = TFormShowClass::De<TdataModLogForm>(this);
  connect(BtnOuvrirLog, &QPushButton::clicked, Log, &TFormShowClass::Afficher);
}

TScanningControlInterfaceForm::~TScanningControlInterfaceForm() = default;

void ShowScanningControl(QWidget* mainWindow) {
  // One per main window, kept as its child.
  auto* show = mainWindow ? mainWindow->findChild<TFormShowClass*>(QStringLiteral("ShowScanningControl")) : nullptr;
  if (!show) {
    // The dialog deletes itself when closed, so the opener needs a way to build another; a new one
    // opens the stations again and starts a new timer.
    show = new TFormShowClass(mainWindow, [] {
      auto* f = new TScanningControlInterfaceForm;
      f->setAttribute(Qt::WA_DeleteOnClose);
      return static_cast<QWidget*>(f);
    });
    show->setParent(mainWindow);
    // This name is what findChild looks for above; if the two differ, a new opener is made at each
    // call.
    show->setObjectName(QStringLiteral("ShowScanningControl"));
  }
  show->Afficher();
}
