/*
 * Answers core code's requests for messages, questions and progress with Qt windows. The question
 * methods translate between the MsgButton flags of the interface and the results of the window
 * they open. Progress goes through the static TFProgress calls, with progressDepth_ counting
 * nested runs, so a progressBegin needs its progressEnd for the window to close.
 */
#include "foundation/ui/qt_user_interaction.h"
#include "foundation/ui/reconcile_error_dialog.h"
#include "foundation/ui/message_vrkv2_form.h"
#include "foundation/ui/progress_form.h"
#include "foundation/ui/show_message_form.h"
#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

using namespace ModalResult;

namespace {
QString captionOr(const QString& caption) {
  return caption.isEmpty() ? QCoreApplication::applicationName() : caption;
}
}  // namespace

QtUserInteraction::QtUserInteraction() = default;
QtUserInteraction::~QtUserInteraction() = default;

void QtUserInteraction::showMessage(const QString& text, const QString& caption, MessageKind kind, int timeoutMs) {
  if (kind == MessageKind::Error) {
    // The hourglass of the failed work must not stay over the error.
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    TMessageFormVRKv2::Afficher(caption.isEmpty() ? LegendeErreurProgramme() : caption, text, 0);
    return;
  }
  // The timed form takes no caption, so one given together with a positive timeout is not used.
  if (timeoutMs > 0)
    ShowMessageFormTempo(text, timeoutMs);
  else
    ShowMessageFormOK(text, caption);
}

int QtUserInteraction::ask(const QString& text, const QString&, int buttons, int defaultButton) {
  switch (ShowMessageFormDlg(text, buttons, defaultButton)) {
    case mrYes: return MsgButton::Oui;
    case mrNo: return MsgButton::Non;
    case mrCancel: return MsgButton::Annuler;
    default: return MsgButton::OK;
  }
}

int QtUserInteraction::choose(const QString& text, const QString&, const QStringList& choices, int current) {
  return ShowMessageFormChoix(text, choices, current);
}

bool QtUserInteraction::questionOuiNon(const QString& text, bool ouiPreselectionne, const QString& texteAide) {
  return ShowMessageFormOuiNon(text, ouiPreselectionne, texteAide);
}

void QtUserInteraction::systemMessage(const QString& text, const QString& caption, MessageKind kind) {
  QWidget* parent = QApplication::activeWindow();
  switch (kind) {
    case MessageKind::Error: QMessageBox::critical(parent, captionOr(caption), text); break;
    case MessageKind::Warning: QMessageBox::warning(parent, captionOr(caption), text); break;
    default: QMessageBox::information(parent, captionOr(caption), text); break;
  }
}

int QtUserInteraction::systemQuestion(const QString& text, const QString& caption, int buttons) {
  QMessageBox::StandardButtons offered;
  // The flags are tested one by one, so they can be combined; with none of the three set, the
  // question falls back to Yes and No.
  if (buttons & MsgButton::Oui) offered |= QMessageBox::Yes;
  if (buttons & MsgButton::Non) offered |= QMessageBox::No;
  if (buttons & MsgButton::Annuler) offered |= QMessageBox::Cancel;
  if (!offered) offered = QMessageBox::Yes | QMessageBox::No;
  // The preselected button is the one that confirms nothing: Cancel for Oui|Non|Annuler, No for
  // Oui|Non, so a hasty Enter does not say yes.
  const QMessageBox::StandardButton safe = offered.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::No;
  const auto answer = QMessageBox::question(QApplication::activeWindow(), captionOr(caption), text, offered, safe);
  switch (answer) {
    case QMessageBox::Yes: return MsgButton::Oui;
    case QMessageBox::Cancel: return MsgButton::Annuler;
    case QMessageBox::No: return MsgButton::Non;
    // Another result counts as a refusal, not as Oui.
    default: return offered.testFlag(QMessageBox::Cancel) ? MsgButton::Annuler : MsgButton::Non;
  }
}

ReconcileAction QtUserInteraction::reconcile(const ReconcileRequest& request) {
  return TReconcileErrorForm::Ask(request);
}

// Core progress goes to the one progress window of the process; nested
// operations keep the outer window and only change its text.
void QtUserInteraction::progressBegin(const QString&, const QString& text, int minimum, int maximum,
                                      bool cancellable) {
  // The outer begin takes the depth from 0 to 1 and opens the window; an inner one takes it to 2
  // and leaves the range and the cancel button as they are. If the window was closed meanwhile,
  // the inner begin opens a new one.
  if (progressDepth_++ > 0 && TFProgress::Current()) {
    TFProgress::Current()->SetMessageWait(text);
    return;
  }
  TFProgress::ShowProgress(nullptr, text, QStringLiteral("Annulation en cours ..."), minimum, maximum, cancellable);
}

void QtUserInteraction::progressStep(int position, const QString& text) {
  if (!text.isEmpty() && TFProgress::Current()) TFProgress::Current()->SetMessageWait(text);
  TFProgress::SetPosition(position);
}

bool QtUserInteraction::progressCancelled() { return TFProgress::IsCanceled(); }

void QtUserInteraction::progressEnd() {
  // Depth 2 falls to 1 and returns, 1 falls to 0 and closes. An end without a begin leaves the
  // depth at 0; a negative one would upset the count of the next run.
  if (progressDepth_ > 0 && --progressDepth_ > 0) return;
  TFProgress::CloseProgress();
}
