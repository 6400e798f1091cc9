/*
 * Shows the readers' states in a read-only grid, inside a window that stays open beside the
 * others. The frame owns the data set behind the grid, and a refresh reopens it, either from the
 * button or from a timer that is rearmed after each successful read. The button reports its
 * errors, while an automatic refresh that fails switches itself off. A separate holder object
 * creates the window on demand, reuses it while it is open and deletes it when the holder goes.
 */
#include "terminals/devices/lecteur_etat_form.h"
#include "foundation/common/messages.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/base/message_exception.h"
#include "platform/ui/push_button.h"
#include <QtCore/QTimer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

TLecteurEtatFrame::TLecteurEtatFrame(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("LecteurEtatFrame"));
  Grille = new TZyldbGrid(this);
  Grille->setObjectName(QStringLiteral("Grille"));
  Grille->SetReadOnly(true);
  BtnRafraichir = NamedPushButton(this, "BtnRafraichir", QStringLiteral("Rafraichir"));
  CheckAuto = new QCheckBox(QStringLiteral("Rafraichissement automatique (15 sec)"), this);
  CheckAuto->setObjectName(QStringLiteral("CheckAuto"));
  Timer = new QTimer(this);
  Timer->setInterval(15000);
  auto* haut = new QHBoxLayout;
  haut->addWidget(BtnRafraichir);
  haut->addWidget(CheckAuto);
  haut->addStretch(1);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addLayout(haut);
  l->addWidget(Grille, 1);

  // A failed first read is reported but does not stop the construction: the frame still appears
  // and the button can try again.
  try {
    etats_.Ouvrir();
  } catch (const std::exception& e) {
    AfficheMessage(MessageException(e));
  }
  Grille->SetDataSet(&etats_.Etats());
  Grille->SetColonnes({{QStringLiteral("ID"), QStringLiteral("ID"), 40},
                       {QStringLiteral("LECTEUR"), QStringLiteral("Lecteur"), 220},
                       {QStringLiteral("ETAT"), QStringLiteral("Etat"), 170},
                       {QStringLiteral("ACTIF"), QStringLiteral("Actif"), 50}});

  connect(BtnRafraichir, &QPushButton::clicked, this, GuardedSlot([this] { Rafraichir(); }));
  connect(CheckAuto, &QCheckBox::toggled, this, GuardedSlot([this](bool actif) { automatique(actif); }));
  // Tick catches its own exceptions, so it needs no guard.
  connect(Timer, &QTimer::timeout, this, [this] { Tick(); });
}

// The data set is a member, destroyed before the child widgets are. Without this the grid would
// still point to it.
TLecteurEtatFrame::~TLecteurEtatFrame() { Grille->SetDataSet(nullptr); }

void TLecteurEtatFrame::Rafraichir() { etats_.Ouvrir(); }

// Ticking the box reads at once instead of after 15 seconds.
void TLecteurEtatFrame::automatique(bool actif) {
  Timer->stop();
  if (!actif) return;
  Tick();
}

void TLecteurEtatFrame::Tick() {
  // Stopped during the read, so the 15 seconds run from its end: after a read of 4 seconds, the
  // next starts 19 seconds after the previous one did.
  Timer->stop();
  try {
    etats_.Ouvrir();
  } catch (const std::exception&) {
    // A refresh nobody asked for says nothing: it stops.
    CheckAuto->setChecked(false);
    // Clearing the box has already called automatique(false), so the timer stays stopped.
    return;
  }
  if (CheckAuto->isChecked()) Timer->start();
}

TLecteurEtatForm::TLecteurEtatForm(QWidget* parent) : TFormModale(parent) {
  setObjectName(QStringLiteral("LecteurEtatForm"));
  setWindowTitle(QStringLiteral("Etats des lecteurs"));
  Frame = new TLecteurEtatFrame(this);
  BtnFermer = NamedPushButton(this, "BtnFermer", QStringLiteral("Fermer"));
  auto* bas = new QHBoxLayout;
  bas->addStretch(1);
  bas->addWidget(BtnFermer);
  auto* l = new QVBoxLayout(this);
  l->addWidget(Frame, 1);
  l->addLayout(bas);
  resize(560, 420);
  connect(BtnFermer, &QPushButton::clicked, this, &QWidget::close);
}

namespace {
// Does not own the holder: the pointer becomes null by itself when the holder is destroyed.
QPointer<TLecteurEtatFormShow>& global() {
  static QPointer<TLecteurEtatFormShow> g;
  return g;
}
}  // namespace

TLecteurEtatFormShow::TLecteurEtatFormShow(QObject* owner) : QObject(owner) {}

// The window has no parent to delete it. If the user has already closed it, the pointer is null
// and the delete does nothing.
TLecteurEtatFormShow::~TLecteurEtatFormShow() { delete form_.data(); }

TLecteurEtatFormShow* TLecteurEtatFormShow::Global() { return global(); }
void TLecteurEtatFormShow::SetGlobal(TLecteurEtatFormShow* show) { global() = show; }

// A window already open is brought to the front with its state kept. Closing deletes it, so the
// next call builds a new one, with a new read and the automatic refresh off.
void TLecteurEtatFormShow::Afficher() {
  if (!form_) {
    form_ = new TLecteurEtatForm;
    form_->setAttribute(Qt::WA_DeleteOnClose);
    // The main window's: once it is closed, this one does not keep the program running.
    form_->setAttribute(Qt::WA_QuitOnClose, false);
  }
  form_->setModal(false);
  form_->show();
  form_->raise();
  form_->activateWindow();
}
