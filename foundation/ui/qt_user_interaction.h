#pragma once
// The Qt windows behind the user interaction of core code: the message
// window for messages, questions and choices, the error box for errors,
// the system message box where the system has always used it, the
// progress window for long operations.
#include "foundation/common/messages.h"
#include "platform/base/user_interaction.h"

class QtUserInteraction : public IUserInteraction, public IQuestionOuiNon {
public:
  QtUserInteraction();
  ~QtUserInteraction() override;

  void showMessage(const QString& text, const QString& caption, MessageKind kind, int timeoutMs) override;
  int ask(const QString& text, const QString& caption, int buttons, int defaultButton) override;
  int choose(const QString& text, const QString& caption, const QStringList& choices, int current) override;
  void systemMessage(const QString& text, const QString& caption, MessageKind kind) override;
  int systemQuestion(const QString& text, const QString& caption,
                     int buttons = MsgButton::Oui | MsgButton::Non) override;
  ReconcileAction reconcile(const ReconcileRequest& request) override;
  void progressBegin(const QString& caption, const QString& text, int minimum, int maximum, bool cancellable) override;
  void progressStep(int position, const QString& text) override;
  bool progressCancelled() override;
  void progressEnd() override;

  bool questionOuiNon(const QString& text, bool ouiPreselectionne, const QString& texteAide) override;

private:
  int progressDepth_ = 0;
};
