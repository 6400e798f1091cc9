// Files named from the clock: every name the program takes from the clock
// for a file it writes carries the seconds and a counter when taken
// (NomFichierHorodate, platform/base/fichier_prive.h), so that no file
// replaces an earlier one. The sources are swept for what names a file to
// the minute only: HorodatageFichier and the date layouts that stop at the
// minute (a layout without ':' is a file name's, "hh:mm" is shown). Each one
// found is listed below with why it replaces nothing; a new one fails here,
// named by its file and line, and a listed one that is gone fails too.
#include "program/sources_programme.h"
#include <QtCore/QRegularExpression>
#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace {
using namespace SourcesProgramme;

struct Trouve {
  QString fichier;
  int ligne = 0;
  QString instruction;
};

// HorodatageFichier called, or a string literal with a layout to the
// minute: hours then minutes, no seconds, no ':'.
std::vector<Trouve> Minutes(const QString& relatif, const QString& brut) {
  static const QRegularExpression appel(QStringLiteral(R"(\bHorodatageFichier\s*\()"));
  static const QRegularExpression litteral(QStringLiteral(R"re("([^"\\\n]|\\.)*")re"));
  static const QRegularExpression minute(QStringLiteral(R"(hh(?:'H'|H|h|\.|_|-)?mm)"));
  static const QRegularExpression definition(QStringLiteral(R"(QString\s+HorodatageFichier\s*\()"));
  std::vector<Trouve> trouves;
  const QString texte = SansCommentaires(brut);
  const auto ajouter = [&](qsizetype position) {
    Trouve t;
    t.fichier = relatif;
    t.ligne = int(texte.left(position).count(QLatin1Char('\n'))) + 1;
    t.instruction = Instruction(texte, position);
    trouves.push_back(t);
  };
  for (auto m = appel.globalMatch(texte); m.hasNext();) {
    const QRegularExpressionMatch r = m.next();
    if (!definition.match(Instruction(texte, r.capturedStart())).hasMatch()) ajouter(r.capturedStart());
  }
  for (auto m = litteral.globalMatch(texte); m.hasNext();) {
    const QRegularExpressionMatch r = m.next();
    const QString l = r.captured(0);
    if (minute.match(l).hasMatch() && !l.contains(QLatin1String("ss")) && !l.contains(QLatin1Char(':')))
      ajouter(r.capturedStart());
  }
  return trouves;
}

struct MinuteListee {
  const char* fichier;
  const char* extrait;  // a piece of its statement
  const char* raison;
  int fois = 1;
};

const std::vector<MinuteListee>& Listees() {
  static const std::vector<MinuteListee> listees = {
      {"foundation/common/date_routines.cpp", "yyyy.MM.dd_hh'H'mm",
       "HorodatageFichier itself: each of its callers is found here in its turn"},
      {"admin/param_actions.cpp", "HorodatageFichier(DateTime::fromQDate(date))",
       "the name a save dialog proposes for the copy before a purge (QFileDialog asks before replacing)"},
      {"admin/sauvegarde.cpp", "HorodatageFichier() + S(\"_\") + S(\"VRKV2_DATA.zip\")",
       "the name the save dialog of a complete backup to another place proposes (it asks before replacing)"},
      {"admin/fenetre_outils.cpp", "HorodatageFichier()",
       "the name the CSV save dialog of the SQL window proposes (it asks before replacing)"},
      {"reports/framework/modele_etat_regles.cpp", "dd-MM-yy hh'H'mm", "the name a report's save dialog proposes"},
      {"reports/framework/modele_etat_regles.cpp", "yyyy.MM.dd_hh'H'mm", "the name a report's CSV save dialog proposes"},
      {"finance/virement_auto.cpp", "HorodatageFichier(DateTime::now())",
       "the automatic transfers' log: a counter is added while the name is taken", 2},
      {"foundation/data/logger.cpp", "HorodatageFichier(Now())",
       "a log moved aside when full: a counter is added while the name is taken"},
      {"exchange/export_ogil_form.cpp", "HorodatageFichier()",
       "the OGIL export's log (TLogger): a second run of the minute appends to it"},
      {"terminals/passages/import_passages.cpp", "S(\" le \") + debut.toString(S(\"dd.MM.yy hh.mm\"))",
       "a line of the catch-up import's report, no file's name"},
      {"exchange/execution_siecle.cpp", "dd.MM.yy_hh'H'mm",
       "the pupils import's log name (TLogger): a second run of the minute appends to it"},
  };
  return listees;
}

TEST(NomsHorodatesTest, TheSweepFindsTheMinuteLayoutsAndNotTheShownTimes) {
  const struct {
    const char* source;
    int trouves;
  } cas[] = {
      {"const QString n = HorodatageFichier() + S(\".log\");", 1},
      {"QString HorodatageFichier(DateTime when) {", 0},
      {"t.toString(QStringLiteral(\"dd.MM.yy hh.mm\"));", 1},
      {"t.toString(QStringLiteral(\"dd.MM.yy_hh'H'mm\"));", 1},
      {"t.toString(QStringLiteral(\"yyyyMMdd-hhmm\"));", 1},
      {"t.toString(QStringLiteral(\"dd.MM.yy hh.mm.ss\"));", 0},
      {"t.toString(QStringLiteral(\"yyyy.MM.dd_hh'H'mm'm'ss's'\"));", 0},
      {"t.toString(QStringLiteral(\"dd/MM/yyyy hh:mm\"));", 0},
      {"// t.toString(QStringLiteral(\"dd.MM.yy hh.mm\"));", 0},
  };
  for (const auto& c : cas) EXPECT_EQ(int(Minutes(QStringLiteral("x.cpp"), QString::fromUtf8(c.source)).size()), c.trouves) << c.source;
}

TEST(NomsHorodatesTest, EveryNameToTheMinuteIsListedWithWhyItReplacesNothing) {
  const std::map<QString, QString> sources = Sources(QStringLiteral(VARNOKE_SOURCES));
  const QStringList tests = SourcesDeTest(sources);
  std::map<size_t, int> usages;
  int lus = 0, trouves = 0;
  for (const auto& [relatif, brut] : sources) {
    if (tests.contains(relatif)) continue;
    ++lus;
    for (const Trouve& t : Minutes(relatif, brut)) {
      ++trouves;
      bool liste = false;
      for (size_t i = 0; i < Listees().size() && !liste; ++i) {
        const MinuteListee& l = Listees()[i];
        if (t.fichier == QLatin1String(l.fichier) && t.instruction.contains(QString::fromUtf8(l.extrait))) {
          ++usages[i];
          liste = true;
        }
      }
      if (!liste)
        ADD_FAILURE() << t.fichier.toStdString() << ":" << t.ligne
                      << ": a file named to the minute (use NomFichierHorodate, or list it with why it replaces "
                         "nothing): "
                      << t.instruction.toStdString();
    }
  }
  for (size_t i = 0; i < Listees().size(); ++i)
    EXPECT_EQ(usages[i], Listees()[i].fois) << Listees()[i].fichier << ": " << Listees()[i].extrait;
  EXPECT_GT(lus, 1500);
  int attendus = 0;
  for (const MinuteListee& l : Listees()) attendus += l.fois;
  EXPECT_EQ(trouves, attendus);
}

}  // namespace
