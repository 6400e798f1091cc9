#pragma once
// The program's own sources, as the checks over them read them (the file
// writers, the amounts read from a text): every .cpp and .h of the program's
// folders, the sources compiled only into tests told apart, the text seen
// without its comments.
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <gtest/gtest.h>
#include <map>

namespace SourcesProgramme {

// The folders of the program (cmake/Varnoke.cmake, VARNOKE_FOLDERS).
inline const char* const Dossiers[] = {"platform",  "foundation", "app",     "individuals", "finance", "access",
                                "terminals", "aids",       "banking", "reports",     "letters", "exchange",
                                "admin",     "program"};

// Sources compiled only into test programs: named so, the test support
// library.
inline bool SourceDeTest(const QString& relatif) {
  return relatif.startsWith(QLatin1String("platform/testing/")) ||
         relatif.section(QLatin1Char('/'), -1).contains(QLatin1String("test"));
}

// Every source of the folders, by its path under `racine`, with its text.
inline std::map<QString, QString> Sources(const QString& racine) {
  std::map<QString, QString> sources;
  for (const char* dossier : Dossiers) {
    QDirIterator it(racine + QLatin1Char('/') + QLatin1String(dossier), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString chemin = it.next();
      QFile f(chemin);
      if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "unreadable " << chemin.toStdString();
        continue;
      }
      sources[chemin.mid(racine.size() + 1)] = QString::fromUtf8(f.readAll());
    }
  }
  return sources;
}

// The sources of the tests: SourceDeTest, and the headers that only they
// include (a fixture's header beside the code it tests).
inline QStringList SourcesDeTest(const std::map<QString, QString>& sources) {
  static const QRegularExpression inclusion(QStringLiteral(R"re(#include\s+"([^"]+)")re"));
  std::map<QString, QStringList> inclusPar;
  for (const auto& [chemin, texte] : sources)
    for (auto m = inclusion.globalMatch(texte); m.hasNext();) inclusPar[m.next().captured(1)] << chemin;
  QStringList tests;
  for (const auto& entree : sources)
    if (SourceDeTest(entree.first)) tests << entree.first;
  for (bool encore = true; encore;) {
    encore = false;
    for (const auto& [entete, par] : inclusPar) {
      if (tests.contains(entete) || !sources.count(entete)) continue;
      bool seulementTests = true;
      for (const QString& p : par) seulementTests = seulementTests && tests.contains(p);
      if (seulementTests) {
        tests << entete;
        encore = true;
      }
    }
  }
  return tests;
}

// The text without its comments, string literals kept (a path is in one),
// line ends kept so that a position gives its line.
inline QString SansCommentaires(const QString& texte) {
  QString sortie;
  sortie.reserve(texte.size());
  enum { Code, Ligne, Bloc, Chaine, Caractere } etat = Code;
  for (qsizetype i = 0; i < texte.size(); ++i) {
    const QChar c = texte[i];
    const QChar suivant = i + 1 < texte.size() ? texte[i + 1] : QChar();
    switch (etat) {
      case Code:
        if (c == QLatin1Char('/') && suivant == QLatin1Char('/')) etat = Ligne;
        else if (c == QLatin1Char('/') && suivant == QLatin1Char('*')) etat = Bloc, ++i;
        else {
          if (c == QLatin1Char('"')) etat = Chaine;
          else if (c == QLatin1Char('\'')) etat = Caractere;
          sortie += c;
        }
        break;
      case Ligne:
        if (c == QLatin1Char('\n')) etat = Code, sortie += c;
        break;
      case Bloc:
        if (c == QLatin1Char('\n')) sortie += c;
        else if (c == QLatin1Char('*') && suivant == QLatin1Char('/')) etat = Code, ++i;
        break;
      case Chaine:
      case Caractere:
        sortie += c;
        if (c == QLatin1Char('\\')) {
          if (i + 1 < texte.size()) sortie += texte[++i];
        } else if (c == QLatin1Char(etat == Chaine ? '"' : '\'')) {
          etat = Code;
        }
        break;
    }
  }
  return sortie;
}

// The statement around `position`: from the previous ';', '{' or '}' to the next ';'.
inline QString Instruction(const QString& texte, qsizetype position) {
  qsizetype debut = position;
  while (debut > 0 && texte[debut - 1] != QLatin1Char(';') && texte[debut - 1] != QLatin1Char('{') &&
         texte[debut - 1] != QLatin1Char('}'))
    --debut;
  qsizetype fin = texte.indexOf(QLatin1Char(';'), position);
  if (fin < 0) fin = texte.size();
  return texte.mid(debut, fin - debut).simplified();
}

}  // namespace SourcesProgramme
