/*
 * Shows one progress window for the whole process and keeps it answering while the caller works in
 * the same thread. The static calls reach it through g_window: opening replaces it, and a move of
 * the bar runs pending events through pump(), which is where a click on the cancel button sets the
 * flag that IsCanceled() reports. The flag interrupts nothing by itself: the caller polls it,
 * except in the report variant, which hooks the dataset's AfterScroll and throws. An
 * application-wide event filter hides the window while another modal window is up.
 */
#include "foundation/ui/progress_form.h"
#include "foundation/common/event_loops.h"
#include "foundation/common/workstation.h"
#include "foundation/ui/prepared_report.h"
#include "platform/base/errors.h"
#include "platform/base/user_interaction.h"
#include "platform/data/dataset.h"
#include <QtCore/QCoreApplication>
#include <QtGui/QCloseEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {
// Turns null if the owner deletes the window, its child, so later calls find no window and do
// nothing.
QPointer<TFProgress> g_window;

const QString AnnulationEnCours = QStringLiteral("Annulation en cours ...");

// The window's own input runs ("Annuler" must answer); every other
// window's waits until the work is over, whatever reaches it.
void pump() {
  if (g_window) RunPendingEventsAnswering(g_window);
  else RunPendingEvents();
}

// The skin engine styles the window by these names.
void skin(QWidget* w, const char* style) { w->setProperty("skinStyle", QString::fromLatin1(style)); }
}  // namespace

TFProgress::TFProgress(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("FProgress"));
  setWindowTitle(QStringLiteral("En cours"));
  setFixedSize(328, 105);
  // The window is the only one that takes input while the work runs: moving
  // the bar processes events, and a click elsewhere must not start another
  // command in the middle of this one.
  setWindowModality(Qt::ApplicationModal);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  PanelMessage = new QWidget(this);
  PanelMessage->setObjectName(QStringLiteral("PanelMessage"));
  auto* messageLayout = new QVBoxLayout(PanelMessage);
  SkinLabelMessage = new QLabel(PanelMessage);
  SkinLabelMessage->setObjectName(QStringLiteral("SkinLabelMessage"));
  SkinLabelMessage->setAlignment(Qt::AlignCenter);
  SkinLabelMessage->setWordWrap(true);
  messageLayout->addWidget(SkinLabelMessage);
  layout->addWidget(PanelMessage, 1);

  PanelCancel = new QWidget(this);
  PanelCancel->setObjectName(QStringLiteral("PanelCancel"));
  PanelCancel->setFixedHeight(37);
  auto* cancelLayout = new QHBoxLayout(PanelCancel);
  cancelLayout->setContentsMargins(0, 2, 0, 3);
  ButtonCancel = new QPushButton(QStringLiteral("Annuler"), PanelCancel);
  ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
  ButtonCancel->setFixedSize(86, 32);
  ButtonCancel->setAutoDefault(false);
  cancelLayout->addStretch();
  cancelLayout->addWidget(ButtonCancel);
  cancelLayout->addStretch();
  layout->addWidget(PanelCancel);

  PanelProgress = new QWidget(this);
  PanelProgress->setObjectName(QStringLiteral("PanelProgress"));
  PanelProgress->setFixedHeight(24);
  auto* barLayout = new QHBoxLayout(PanelProgress);
  barLayout->setContentsMargins(9, 2, 9, 4);
  ProgressBar = new QProgressBar(PanelProgress);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->setTextVisible(false);
  barLayout->addWidget(ProgressBar);
  layout->addWidget(PanelProgress);

  skin(this, "FormDialog");
  skin(ButtonCancel, "Button annuler");
  for (QWidget* w : {PanelMessage, PanelProgress, PanelCancel, static_cast<QWidget*>(SkinLabelMessage)})
    skin(w, "PanelInvisible");

  connect(ButtonCancel, &QPushButton::clicked, this, [this] { cancelClicked(); });
  qApp->installEventFilter(this);
}

TFProgress::~TFProgress() {
  qApp->removeEventFilter(this);
  if (g_window == this) g_window = nullptr;
}

QString TFProgress::MessageWait() const { return SkinLabelMessage->text(); }
void TFProgress::SetMessageWait(const QString& text) { SkinLabelMessage->setText(text); }
void TFProgress::SetMax(int maximum) { ProgressBar->setMaximum(maximum); }

// Only records the wish and blocks a second click; the window stays up until the work notices.
void TFProgress::cancelClicked() {
  SkinLabelMessage->setText(MessageCancel);
  ButtonCancel->setEnabled(false);
  canceled_ = true;
}

void TFProgress::closeEvent(QCloseEvent* event) {
  // Only CloseProgress removes the window.
  if (!closing_) event->ignore();
  else QDialog::closeEvent(event);
}

// Escape would otherwise hide the dialog while the work still runs.
void TFProgress::reject() {}

// A message window shown during the work comes first: this window, always
// on top and modal, would cover it or take its input.
bool TFProgress::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Show && event->type() != QEvent::Hide) return false;
  auto* w = qobject_cast<QWidget*>(watched);
  if (!w || w == this || !w->isWindow() || w->windowModality() == Qt::NonModal) return false;
  if (isAncestorOf(w)) return false;
  if (event->type() == QEvent::Show) stepAside(w);
  else comeBack(w);
  return false;
}

// Several message windows can be open at once: the first hides this window, a second opened over
// it changes nothing, and only the return of the last shows it again.
void TFProgress::stepAside(QWidget* window) {
  if (aside_.contains(window)) return;
  aside_.insert(window);
  // Covers a window deleted without a Hide event; the pointer then serves only as a key of the
  // set.
  connect(window, &QObject::destroyed, this, [this, window] { comeBack(window); });
  if (aside_.size() == 1) hide();
}

void TFProgress::comeBack(QWidget* window) {
  if (!aside_.remove(window)) return;
  if (aside_.isEmpty() && !closing_) show();
}

// ---------------------------------------------------------------- class-level calls

TFProgress* TFProgress::Current() { return g_window; }

void TFProgress::ShowProgress(QWidget* owner, const QString& message, const QString& cancelText, int minimum, int maximum,
                              bool cancelAllowed) {
  CloseProgress();
  auto* w = new TFProgress(owner);
  g_window = w;
  if (IsDebogueurActif()) {
    w->move(10, 10);
  } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // A free area of 1920 by 1040 at the origin has its centre at 959, 519; half of 328 by 105
    // taken off puts the window at 795, 467.
    w->move(screen->availableGeometry().center() - QPoint(w->width() / 2, w->height() / 2));
  }
  w->SetMessageWait(message);
  w->MessageCancel = cancelText;
  // Equal bounds mean no bar, so ShowWaitMax with 0 for an empty list shows the message alone.
  if (minimum == maximum) {
    w->PanelProgress->hide();
  } else {
    w->ProgressBar->setRange(minimum, maximum);
    w->ProgressBar->setValue(minimum);
  }
  if (!cancelAllowed) w->PanelCancel->hide();
  w->show();
  // Lets the window be painted before the caller starts its work and stops running events.
  pump();
}

void TFProgress::ShowWait(const QString& message) { ShowProgress(nullptr, message, AnnulationEnCours, 0, 0, false); }

void TFProgress::ShowWaitMax(int maximum, const QString& message) {
  ShowProgress(nullptr, message, AnnulationEnCours, 0, maximum, false);
}

void TFProgress::ShowWaitCancel(int minimum, int maximum, bool cancelAllowed) {
  ShowProgress(nullptr, QStringLiteral("Veuillez patientez ..."), AnnulationEnCours, minimum, maximum, cancelAllowed);
}

void TFProgress::SetPosition(int position) {
  if (!g_window) return;
  g_window->ProgressBar->setValue(position);
  pump();
}

void TFProgress::StepIt() {
  if (!g_window) return;
  // QProgressBar ignores a value above its maximum, so steps beyond the last leave the bar full.
  g_window->ProgressBar->setValue(g_window->ProgressBar->value() + 1);
  pump();
}

void TFProgress::SetMaxGlobal(int maximum) {
  if (g_window) g_window->SetMax(maximum);
}

int TFProgress::GetMaxGlobal() { return g_window ? g_window->ProgressBar->maximum() : 0; }

// The flag goes with the window: after CloseProgress the answer is false, so ask before closing.
bool TFProgress::IsCanceled() { return g_window && g_window->canceled_; }

void TFProgress::CloseProgress() {
  TFProgress* w = g_window;
  // Cleared first, so calls made while the window is torn down find none; closing_ keeps comeBack
  // from showing it again.
  g_window = nullptr;
  if (!w) return;
  w->closing_ = true;
  w->hide();
  delete w;
}

// ---------------------------------------------------------------- report variant

void TFProgress::ShowReportProgress(QWidget* reportForm, DataSet& dataSet, IPreparedReport* report, const QString& message) {
  ShowReportProgressCount(reportForm, dataSet, report, 0, message);
}

void TFProgress::ShowReportProgressCount(QWidget* reportForm, DataSet& dataSet, IPreparedReport* report, int count,
                                         const QString& message) {
  if (!IsDebogueurActif()) ShowProgress(reportForm, message, QStringLiteral("Annulation en cours"), 0, 0, true);

  // Whatever ends the preparation, the dataset gets its own handler back and
  // the window goes before the error travels on.
  struct Restore {
    DataSet& dataSet;
    DataSet::NotifyEvent saved;
    // Stays false until the handler is replaced, so an earlier exit does not overwrite the
    // dataset's own with the empty saved one.
    bool hooked = false;
    void put() {
      if (hooked) dataSet.AfterScroll = saved;
      hooked = false;
    }
    ~Restore() {
      put();
      CloseProgress();
    }
  } restore{dataSet, {}};

  dataSet.Open();
  // 0 asks the dataset for its count. A count it cannot give becomes -1, not 0, so it is not taken
  // for an empty dataset.
  if (count == 0) {
    try {
      count = dataSet.RecordCount();
    } catch (...) {
      count = -1;
    }
  }
  if (count == 0) {
    CloseProgress();
    UserInteraction::get().systemMessage(QStringLiteral("Rien à afficher"), QString(), MessageKind::Information);
    return;
  }
  if (TFProgress* w = g_window) {
    w->PanelProgress->show();
    // With both bounds at 0 QProgressBar shows a busy indicator, used for an unknown count.
    w->SetMax(count < 1 ? 0 : count);
    pump();
    // A click made while the dataset was opening is answered by the pump above and stops the work
    // before the preparation starts.
    if (IsCanceled()) throw Error(QStringLiteral("Opération annulée"));
    restore.saved = dataSet.AfterScroll;
    restore.hooked = true;
    // SetPosition runs the events, so a click on "Annuler" is seen by the test right after it. The
    // error is thrown into the dataset's move, and the dataset's own handler is not run for that
    // record.
    dataSet.AfterScroll = [own = restore.saved](DataSet& ds) {
      SetPosition(ds.RecNo());
      if (IsCanceled()) throw Error(QStringLiteral("Opération annulée"));
      if (own) own(ds);
    };
  }
  if (report) report->Prepare();
  // Both go before the preview: scrolling there must not move a bar, and this modal window would
  // keep input from it.
  restore.put();
  CloseProgress();
  if (report) report->ShowPrepared();
}
