#include "foundation/common/process_control.h"
#include "foundation/common/run_process.h"

#include "foundation/common/files_folders.h"

#include <QtCore/QProcess>
#include <QtCore/QThread>
#include <QtCore/QtGlobal>

// Why a thread of our own rather than QProcess's signals on the interface
// thread: the child, its pipes and the 200 ms polling live on the worker, so
// the interface never blocks on a program, and a stop request is a flag the
// worker reads between two waits. The worker touches nothing of the creator:
// it keeps the captured lines and the outcome to itself and hands them over
// through QThread::finished, queued onto the creator's thread, where the
// lines are appended and the notice called. Each worker reads its own
// program's pipes, so two captures at once never see each other's lines.

TProcessControl::TProcessControl(const QString& ligneCommande, const QString& dossierTravail, bool visible,
                                 QStringList* sortie)
    : ligneCommande_(ligneCommande), dossierTravail_(dossierTravail), visible_(visible), sortie_(sortie) {
  worker_ = QThread::create([this] {
    try {
      executer();
    } catch (const std::exception& e) {
      // Nothing reaches the creator but the notice; the reason is told aside.
      qWarning("Programme %s : %s", qUtf8Printable(ligneCommande_), e.what());
    }
  });
  worker_->setParent(this);
  connect(worker_, &QThread::finished, this, &TProcessControl::finir, Qt::QueuedConnection);
  worker_->start();
}

TProcessControl::~TProcessControl() {
  // Destroyed before its notice (its creator or the program went away):
  // the program is stopped and the worker waited for, never left running
  // on a freed object.
  if (worker_ && worker_->isRunning()) {
    arreter_ = true;
    worker_->wait();
  }
}

void TProcessControl::Terminate() { arreter_ = true; }

void TProcessControl::executer() {
  QByteArray capture;
  QProcess process;
  if (!StartProcess(process, ligneCommande_, dossierTravail_, sortie_ != nullptr)) {
    statut_ = StatutNonLance;
  } else {
    for (;;) {
      const bool fini = process.waitForFinished(200) || process.state() == QProcess::NotRunning;
      if (sortie_) capture += process.readAll();
      if (fini) {
        statut_ = StatutTermine;
        // A program that crashed reports -1, as RunProcess does.
        exitCode_ = process.exitStatus() == QProcess::NormalExit ? quint32(process.exitCode()) : quint32(-1);
        break;
      }
      if (arreter_) {
        // Killed: the status stays "stopped" and the exit code 0.
        process.kill();
        process.waitForFinished(-1);
        if (sortie_) capture += process.readAll();
        break;
      }
    }
  }
  if (sortie_) lignes_ = LignesSortie(capture, exitCode_);
}

void TProcessControl::finir() {
  worker_->wait();  // finished is sent just before the thread really ends
  if (sortie_) sortie_->append(lignes_);
  // The handler usually clears the creator's reference to us; we go right after.
  if (OnFinProcessus) {
    const TFinProcessusEvent notice = OnFinProcessus;
    notice(nullptr, statut_, exitCode_);
  }
  deleteLater();
}
