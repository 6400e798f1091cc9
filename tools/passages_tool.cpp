// varnoke_passages_tool: a workstation that decides and records passages as
// the recording callers do (the decision and its recording in one
// transaction, one commit a passage), on its own connection, so that tests
// and the access bench can make several workstations record at once.
//
//   varnoke_passages_tool --database localhost/3050:/base/data.fdb --user U --password P
//
// Connects, prints "READY", then reads its passages on its input, one a line
// ("badge reader yyyy-MM-ddTHH:mm:ss", or "individual:id service moment" for a
// passage by hand), until a line "go": it then runs them in order and prints
// one line a passage:
//   P <tab> ns <tab> code <tab> passage id (0: none) <tab> the decision's message
//   E <tab> ns <tab> what the caller was told (an error raised by the recording)
// and "END" (exit code 0), or "ERROR text" (exit code 2).
#include "access/allow_acces.h"
#include "aids/bourse_dm.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/message_exception.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include "terminals/badge.h"
#include "tools/workstation_tool.h"
#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTextStream>
#include <cstdio>
#include <memory>
#include <vector>

namespace {
using workstation_tool::say;

struct Passage {
  int badge = 0;
  int individu = 0;
  int lecteur = 0;
  int service = 0;
  DateTime moment;
};

bool lire(const QString& ligne, Passage& p) {
  const QStringList champs = ligne.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (champs.size() != 3) return false;
  const QDateTime moment = QDateTime::fromString(champs[2], Qt::ISODate);
  if (!moment.isValid()) return false;
  p.moment = DateTime::fromDateTime(moment.date().year(), moment.date().month(), moment.date().day(),
                                    moment.time().hour(), moment.time().minute(), moment.time().second());
  if (champs[0].startsWith(QStringLiteral("individual:"))) {
    p.individu = champs[0].mid(11).toInt();
    p.service = champs[1].toInt();
  } else {
    p.badge = champs[0].toInt();
    p.lecteur = champs[1].toInt();
  }
  return p.individu != 0 || p.badge != 0;
}

QString uneLigne(QString texte) { return texte.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\t'), QLatin1Char(' ')); }

int run(QCoreApplication& app) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Décide et enregistre des passages comme un poste."));
  parser.addHelpOption();
  const workstation_tool::ConnectionArgs connection_args;
  connection_args.addTo(parser);
  parser.process(app);
  if (!parser.isSet(connection_args.database)) {
    say(QStringLiteral("ERROR --database est demandé"));
    return 2;
  }

  SqlConnection sql;
  sql.Open(connection_args.read(parser));
  SetGlobalConnection(&sql);
  int code = 0;
  {
    TZylClientDataSet q, aux, passages;
    for (TZylClientDataSet* ds : {&q, &aux, &passages}) ds->SetConnection(&sql);
    TCDMMonnaie monnaie(nullptr, &sql, nullptr, false);
    TBourseDM bourse(nullptr, &sql, false);
    TCalculSoldes calcul;
    calcul.SetCDMMonnaie(&monnaie);
    calcul.SetBourseDM(&bourse);
    say(QStringLiteral("READY"));

    QTextStream in(stdin);
    std::vector<Passage> liste;
    for (QString ligne; in.readLineInto(&ligne);) {
      ligne = ligne.trimmed();
      if (ligne == QLatin1String("go")) break;
      if (ligne.isEmpty()) continue;
      Passage p;
      if (!lire(ligne, p)) {
        say(QStringLiteral("ERROR ligne illisible : ") + ligne);
        code = 2;
        break;
      }
      liste.push_back(p);
    }

    QStringList sortie;
    for (std::size_t i = 0; code == 0 && i < liste.size(); ++i) {
      const Passage& p = liste[i];
      QElapsedTimer t;
      t.start();
      TClientAllowAcces a;
      a.DataSet = &q;
      a.DataSetAux = &aux;
      a.PassageDataSet = &passages;
      a.SetCalculSoldes(&calcul);
      if (p.individu != 0) {
        a.SetIndividu(p.individu);
        a.TypePassage = 1;
        a.SetService(p.service);
      } else {
        a.Badge->Numero = p.badge;
        a.Badge->Texte = QString::number(p.badge);
        a.SetLecteur(p.lecteur);
      }
      a.SetDateHeure(p.moment);
      try {
        const int id = WriteGuard::run(sql, [&] {
          a.Decider();
          return a.Autorise || a.RefusEnregistrable ? a.ValiderPassage() : 0;
        });
        sortie << QStringLiteral("P\t%1\t%2\t%3\t%4").arg(t.nsecsElapsed()).arg(int(a.CodeRefus)).arg(id).arg(uneLigne(a.Message));
      } catch (const std::exception& e) {
        sortie << QStringLiteral("E\t%1\t%2").arg(t.nsecsElapsed()).arg(uneLigne(MessageException(e)));
      }
    }
    // Printed after the run: writing to the pipe does not slow the passages.
    for (const QString& ligne : sortie) say(ligne);
  }
  SetGlobalConnection(nullptr);
  sql.Close();
  if (code == 0) say(QStringLiteral("END"));
  return code;
}
}  // namespace

int main(int argc, char** argv) { return workstation_tool::runTool(argc, argv, run); }
