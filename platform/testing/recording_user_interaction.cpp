/*
 * Each call is first appended to a log, and a question then takes its reply from the front of a
 * queue, so the log keeps call order and holds even a question that ends in a throw. Plain
 * questions share one integer queue through nextAnswer, while reconciliations have their own.
 * Progress calls go to a separate log and never appear among the shown texts.
 */
#include "platform/testing/recording_user_interaction.h"
#include "platform/base/errors.h"

QStringList RecordingUserInteraction::texts() const {
  QStringList out;
  for (const auto& s : shown) out << s.text;
  return out;
}

// The hook runs before the queue is tested, so it may itself queue the answer this question takes.
int RecordingUserInteraction::nextAnswer(const QString& what) {
  if (whileAsking) whileAsking();
  if (answers.empty())
    throw Error(QStringLiteral("Test : aucune réponse préparée pour « %1 »").arg(what));
  int a = answers.front();
  answers.pop_front();
  return a;
}

void RecordingUserInteraction::showMessage(const QString& text, const QString& caption, MessageKind, int timeoutMs) {
  shown.append({QStringLiteral("message"), text, caption, timeoutMs, 0});
}

int RecordingUserInteraction::ask(const QString& text, const QString& caption, int buttons, int) {
  shown.append({QStringLiteral("ask"), text, caption, 0, buttons});
  return nextAnswer(text);
}

int RecordingUserInteraction::choose(const QString& text, const QString& caption, const QStringList& choices, int) {
  // The choices join the recorded text, one a line: "Quai ?" with A and B gives "Quai ?\nA\nB".
  shown.append({QStringLiteral("choose"), text + QLatin1Char('\n') + choices.join(QLatin1Char('\n')), caption, 0, 0});
  return nextAnswer(text);
}

void RecordingUserInteraction::systemMessage(const QString& text, const QString& caption, MessageKind) {
  shown.append({QStringLiteral("system"), text, caption, 0, 0});
}

int RecordingUserInteraction::systemQuestion(const QString& text, const QString& caption, int buttons) {
  shown.append({QStringLiteral("systemQuestion"), text, caption, 0, buttons});
  return nextAnswer(text);
}

ReconcileAction RecordingUserInteraction::reconcile(const ReconcileRequest& request) {
  reconcileRequests.append(request);
  shown.append({QStringLiteral("reconcile"), request.errorText, request.tableName, 0, 0});
  // The whileAsking hook does not run here.
  if (reconcileAnswers.empty())
    throw Error(QStringLiteral("Test : aucune réponse préparée pour la réconciliation « %1 »").arg(request.errorText));
  auto a = reconcileAnswers.front();
  reconcileAnswers.pop_front();
  return a;
}

void RecordingUserInteraction::progressBegin(const QString& caption, const QString& text, int minimum, int maximum, bool) {
  ++progressDepth;
  progressPosition = minimum;
  progressLog << QStringLiteral("begin:%1:%2:%3-%4").arg(caption, text).arg(minimum).arg(maximum);
}

void RecordingUserInteraction::progressStep(int position, const QString& text) {
  progressPosition = position;
  // A step without text moves the position but leaves no log entry.
  if (!text.isEmpty()) progressLog << QStringLiteral("step:%1:%2").arg(position).arg(text);
}

void RecordingUserInteraction::progressEnd() {
  // The depth returns to 0 only when begins and ends match; the position keeps its last value.
  --progressDepth;
  progressLog << QStringLiteral("end");
}
