#pragma once
// The user interaction of a window that shows a long run's progress on its
// own gauge and label (the automatic debits, the automatic refunds):
// everything else goes to the program's interface it is given.
//
//   ProgressionFenetre progression(UserInteraction::get(), *Gauge1, *labelInfo);
//   ScopedUserInteraction portee(&progression);
//
// The gauge goes from 0 to 100: a step is shown in percent of the run's
// range, whatever its length. The wait cursor stays while a run lasts.
#include "platform/base/user_interaction.h"

class QLabel;
class QProgressBar;

class ProgressionFenetre : public IUserInteraction {
public:
  ProgressionFenetre(IUserInteraction& suite, QProgressBar& gauge, QLabel& label);
  ~ProgressionFenetre() override;

  void showMessage(const QString& t, const QString& c, MessageKind k, int ms) override;
  int ask(const QString& t, const QString& c, int b, int d) override;
  int choose(const QString& t, const QString& c, const QStringList& l, int i) override;
  void systemMessage(const QString& t, const QString& c, MessageKind k) override;
  int systemQuestion(const QString& t, const QString& c, int b) override;
  ReconcileAction reconcile(const ReconcileRequest& r) override;
  void progressBegin(const QString& caption, const QString& texte, int minimum, int maximum, bool) override;
  void progressStep(int position, const QString& texte) override;
  bool progressCancelled() override { return false; }
  void progressEnd() override;

private:
  IUserInteraction& suite_;
  QProgressBar& gauge_;
  QLabel& label_;
  int minimum_ = 0, maximum_ = 0, curseurs_ = 0;
};
