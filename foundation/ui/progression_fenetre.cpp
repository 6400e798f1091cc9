/*
 * Forwards messages and questions to the interface it wraps and draws the progress itself on the
 * caller's gauge and label. progressBegin keeps the range that progressStep divides by, and
 * progressEnd clears what was shown. The three objects are held by reference and must outlive
 * their use here.
 */
#include "foundation/ui/progression_fenetre.h"
#include "foundation/common/event_loops.h"
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>

ProgressionFenetre::ProgressionFenetre(IUserInteraction& suite, QProgressBar& gauge, QLabel& label)
    : suite_(suite), gauge_(gauge), label_(label) {
  gauge_.setRange(0, 100);
}

// Override cursors are stacked in QApplication, so a run left without its progressEnd needs one
// restore per progressBegin still counted.
ProgressionFenetre::~ProgressionFenetre() {
  while (curseurs_-- > 0) QApplication::restoreOverrideCursor();
}

void ProgressionFenetre::showMessage(const QString& t, const QString& c, MessageKind k, int ms) {
  suite_.showMessage(t, c, k, ms);
}
int ProgressionFenetre::ask(const QString& t, const QString& c, int b, int d) { return suite_.ask(t, c, b, d); }
int ProgressionFenetre::choose(const QString& t, const QString& c, const QStringList& l, int i) {
  return suite_.choose(t, c, l, i);
}
void ProgressionFenetre::systemMessage(const QString& t, const QString& c, MessageKind k) {
  suite_.systemMessage(t, c, k);
}
int ProgressionFenetre::systemQuestion(const QString& t, const QString& c, int b) {
  return suite_.systemQuestion(t, c, b);
}
ReconcileAction ProgressionFenetre::reconcile(const ReconcileRequest& r) { return suite_.reconcile(r); }

void ProgressionFenetre::progressBegin(const QString&, const QString& texte, int minimum, int maximum, bool) {
  minimum_ = minimum;
  maximum_ = maximum;
  label_.setText(texte);
  gauge_.setValue(0);
  gauge_.show();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ++curseurs_;
  // The run holds the event loop, so the gauge and label need this call to repaint.
  RunPendingEvents();
}

void ProgressionFenetre::progressStep(int position, const QString& texte) {
  const int etendue = maximum_ - minimum_;
  // 39999 of 40000 gives 99, rounded down; an empty range counts as finished, 100. The 64-bit
  // product keeps positions above 21 million from overflowing an int.
  const int pourcent = etendue > 0 ? int(qint64(position - minimum_) * 100 / etendue) : 100;
  gauge_.setValue(qBound(0, pourcent, 100));
  if (!texte.isEmpty()) label_.setText(texte);
  RunPendingEvents();
}

void ProgressionFenetre::progressEnd() {
  gauge_.setValue(0);
  gauge_.hide();
  label_.clear();
  if (curseurs_ > 0) {
    --curseurs_;
    QApplication::restoreOverrideCursor();
  }
}
