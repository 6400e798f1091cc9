#pragma once
// Several workstations recording passages at once: one varnoke_passages_tool
// a workstation, each on its own connection, all started before any of them
// passes, then let go together. For the access load test and the access
// bench.
//   std::vector<QStringList> listes = ...;   // "badge reader yyyy-MM-ddTHH:mm:ss" lines
//   std::vector<PostePassages> postes = PasserEnsemble(outil, options, listes);
#include "platform/db/attachment.h"
#include <QtCore/QDeadlineTimer>
#include <QtCore/QProcess>
#include <QtCore/QStringList>
#include <memory>
#include <vector>

// What one workstation answered, passage by passage.
struct PostePassages {
  struct Passage {
    qint64 ns = 0;      // the decision and its recording, commit included
    bool erreur = false;  // the recording raised: `message` is what the caller was told
    int code = 0;       // the decision's result code
    int id = 0;         // the PASSAGE row recorded, 0 when none
    QString message;
  };
  std::vector<Passage> passages;
  bool termine = false;  // "END" read
  QString incident;      // why the workstation did not finish, if it did not
};

inline std::vector<PostePassages> PasserEnsemble(const QString& outil, const ConnectionOptions& options,
                                                 const std::vector<QStringList>& listes, int delaiMs = 600000) {
  std::vector<std::unique_ptr<QProcess>> processus;
  std::vector<PostePassages> resultats(listes.size());
  for (const QStringList& liste : listes) {
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(outil, {QStringLiteral("--database"), options.database, QStringLiteral("--user"), options.user,
                     QStringLiteral("--password"), options.password});
    p->write(liste.join(QLatin1Char('\n')).toUtf8() + "\n");
    processus.push_back(std::move(p));
  }
  const QDeadlineTimer fin(delaiMs);
  // Every workstation connected before the first passes.
  for (std::size_t i = 0; i < processus.size(); ++i) {
    QProcess& p = *processus[i];
    while (!p.canReadLine() && p.state() != QProcess::NotRunning && !fin.hasExpired()) p.waitForReadyRead(100);
    const QString ligne = QString::fromUtf8(p.readLine()).trimmed();
    if (ligne != QLatin1String("READY")) resultats[i].incident = QStringLiteral("pas prêt : ") + ligne;
  }
  for (auto& p : processus) p->write("go\n");
  for (std::size_t i = 0; i < processus.size(); ++i) {
    QProcess& p = *processus[i];
    PostePassages& r = resultats[i];
    for (;;) {
      while (!p.canReadLine() && p.state() != QProcess::NotRunning && !fin.hasExpired()) p.waitForReadyRead(100);
      if (!p.canReadLine()) {
        if (r.incident.isEmpty()) r.incident = fin.hasExpired() ? QStringLiteral("délai dépassé") : QStringLiteral("fin sans END");
        break;
      }
      const QString ligne = QString::fromUtf8(p.readLine()).chopped(1);
      if (ligne == QLatin1String("END")) {
        r.termine = true;
        break;
      }
      const QStringList champs = ligne.split(QLatin1Char('\t'));
      PostePassages::Passage passage;
      if (champs.value(0) == QLatin1String("P") && champs.size() >= 5) {
        passage.ns = champs[1].toLongLong();
        passage.code = champs[2].toInt();
        passage.id = champs[3].toInt();
        passage.message = champs[4];
      } else if (champs.value(0) == QLatin1String("E") && champs.size() >= 3) {
        passage.ns = champs[1].toLongLong();
        passage.erreur = true;
        passage.message = champs[2];
      } else {
        if (r.incident.isEmpty()) r.incident = ligne;
        continue;
      }
      r.passages.push_back(passage);
    }
    p.closeWriteChannel();
    if (!p.waitForFinished(std::max<qint64>(1000, fin.remainingTime()))) {
      p.kill();
      p.waitForFinished(2000);
    }
  }
  return resultats;
}
