#pragma once
// An outside program run in the background: one worker per program, which
// waits for it, stops it on request and reports its end. The report (and the
// captured lines) reach the creator on the creator's own thread, through its
// event loop: the creator is the interface, and it may set the end notice
// after creating the worker, clear its reference in it and never race the
// worker for its list.
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <atomic>
#include <functional>

class QThread;

class TProcessControl : public QObject {
  Q_OBJECT
public:
  // Status of the end notice.
  static constexpr quint8 StatutArrete = 0;    // stopped on request before the program ended
  static constexpr quint8 StatutTermine = 1;   // the program ended by itself
  static constexpr quint8 StatutNonLance = 2;  // the program could not be started (exit code 0)

  // sender is always null, as it has always been.
  using TFinProcessusEvent = std::function<void(QObject* sender, quint8 status, quint32 exitCode)>;

  // Starts the command line at once, split as RunProcess splits it, with no
  // shell between: "prog" arg "arg with blanks". With `sortie`, the program's output
  // and errors are appended to it line by line, then "Exit Code =<code>",
  // just before the end notice; the list must outlive the worker. `visible`
  // changes nothing on this platform: a program shows its own windows.
  // Create it from a thread that runs an event loop; it frees itself after
  // the end notice, so keep at most a QPointer to it.
  TProcessControl(const QString& ligneCommande, const QString& dossierTravail, bool visible, QStringList* sortie);
  ~TProcessControl() override;

  TFinProcessusEvent OnFinProcessus;

  // Asks for the program to be killed; seen within 200 ms.
  void Terminate();

private:
  void executer();  // on the worker
  void finir();     // back on the creator's thread

  const QString ligneCommande_;
  const QString dossierTravail_;
  const bool visible_;
  QStringList* const sortie_;
  QThread* worker_ = nullptr;
  std::atomic<bool> arreter_{false};

  // Written by the worker, read once it has finished.
  quint8 statut_ = StatutArrete;
  quint32 exitCode_ = 0;
  QStringList lignes_;
};
