#pragma once
// A user-interaction fake for tests: records what was shown and answers
// questions from queues the test fills. A question with no answer queued
// fails the test loudly instead of picking a default.
#include "platform/base/user_interaction.h"
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <deque>
#include <functional>

class RecordingUserInteraction : public IUserInteraction {
public:
  struct Shown {
    QString kind;      // "message", "ask", "choose", "system", "systemQuestion", "reconcile"
    QString text;
    QString caption;
    int timeoutMs = 0;
    int buttons = 0;
  };

  RecordingUserInteraction() : scope_(this) {}

  QList<Shown> shown;
  std::deque<int> answers;                 // for ask, choose and systemQuestion
  // Runs while a question (ask, choose, systemQuestion) shows, before its
  // answer is taken: what happens meanwhile (a window closed under it).
  std::function<void()> whileAsking;
  std::deque<ReconcileAction> reconcileAnswers;
  QList<ReconcileRequest> reconcileRequests;
  // Progress
  QStringList progressLog;
  int progressPosition = 0;
  bool cancelRequested = false;
  int progressDepth = 0;

  QStringList texts() const;
  QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }

  void showMessage(const QString& text, const QString& caption, MessageKind kind, int timeoutMs) override;
  int ask(const QString& text, const QString& caption, int buttons, int defaultButton) override;
  int choose(const QString& text, const QString& caption, const QStringList& choices, int current) override;
  void systemMessage(const QString& text, const QString& caption, MessageKind kind) override;
  int systemQuestion(const QString& text, const QString& caption,
                     int buttons = MsgButton::Oui | MsgButton::Non) override;
  ReconcileAction reconcile(const ReconcileRequest& request) override;
  void progressBegin(const QString& caption, const QString& text, int minimum, int maximum, bool cancellable) override;
  void progressStep(int position, const QString& text) override;
  bool progressCancelled() override { return cancelRequested; }
  void progressEnd() override;

private:
  int nextAnswer(const QString& what);
  ScopedUserInteraction scope_;
};

// Runs `action` (a click whose action asks a question) while `ui` deletes
// `objet` as the question shows, then answers `reponse`: as when the
// object's window is closed under its question. True when the object is gone
// and the answer was taken; the test then checks the action touched nothing.
template <class T>
bool SupprimePendantQuestion(RecordingUserInteraction& ui, QPointer<T>& objet, int reponse,
                             const std::function<void()>& action) {
  ui.whileAsking = [&] { delete objet.data(); };
  ui.answers.push_back(reponse);
  action();
  ui.whileAsking = nullptr;
  return objet.isNull() && ui.answers.empty();
}
