#pragma once
// The one progress window of the process ("En cours"): a waiting message,
// optionally a bar and a cancel button, driven by class-level calls. Opening
// one replaces the one already open. While it is up the other windows take
// no input (the bar's moves process events only for it), and it steps aside
// while a message window is shown.
//
//   TFProgress::ShowWaitMax(rows.size(), "Import en cours ...");
//   for (...) { TFProgress::StepIt(); if (TFProgress::IsCanceled()) break; ... }
//   TFProgress::CloseProgress();          // in every outcome
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtWidgets/QDialog>

class DataSet;
class IPreparedReport;
class QLabel;
class QProgressBar;
class QPushButton;

class TFProgress : public QDialog {
public:
  static void ShowProgress(QWidget* owner, const QString& message, const QString& cancelText, int minimum, int maximum,
                           bool cancelAllowed);
  static void ShowWait(const QString& message);
  static void ShowWaitMax(int maximum, const QString& message);
  static void ShowWaitCancel(int minimum, int maximum, bool cancelAllowed);
  static void SetPosition(int position);
  static void StepIt();
  static void SetMaxGlobal(int maximum);
  static int GetMaxGlobal();
  static bool IsCanceled();
  static void CloseProgress();
  // The shared window; nullptr when none is open.
  static TFProgress* Current();

  // Opens the dataset and prepares the report under the window, the bar
  // following the dataset's record number; "Opération annulée" stops the
  // preparation. The dataset's AfterScroll is put back and the window closed
  // in every outcome; an empty dataset shows "Rien à afficher".
  static void ShowReportProgress(QWidget* reportForm, DataSet& dataSet, IPreparedReport* report, const QString& message);
  static void ShowReportProgressCount(QWidget* reportForm, DataSet& dataSet, IPreparedReport* report, int count,
                                      const QString& message);

  QString MessageWait() const;
  void SetMessageWait(const QString& text);
  QString MessageCancel;
  bool Canceled() const { return canceled_; }
  void SetCanceled(bool value) { canceled_ = value; }
  void SetMax(int maximum);

  QWidget* PanelMessage = nullptr;
  QLabel* SkinLabelMessage = nullptr;
  QWidget* PanelProgress = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QWidget* PanelCancel = nullptr;
  QPushButton* ButtonCancel = nullptr;

protected:
  explicit TFProgress(QWidget* owner);
  ~TFProgress() override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void cancelClicked();
  void stepAside(QWidget* window);
  void comeBack(QWidget* window);

  bool canceled_ = false;
  bool closing_ = false;
  QSet<QWidget*> aside_;
};
