// Templates: reading, the located messages of broken ones, includes and the
// paths the report forms give.
#include "platform/base/errors.h"
#include "platform/report/report_path.h"
#include "platform/report/template_loader.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Creates the missing folders of the path first, so a test can name "Communs/EnTete.rpt.xml" in an
// empty directory. The file is closed, and so flushed, when f goes out of scope, before the loader
// reads it. A failed ASSERT_TRUE leaves this helper only; the calling test goes on.
void writeFile(const QString& path, const QString& text) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text.toUtf8());
}

// Returns a marker when the load succeeds, so a broken template that is accepted shows up as a
// plain text mismatch. Only Error is caught here; another exception reaches the test framework.
QString loadError(const QString& path) {
  try {
    TemplateLoader::load(path);
  } catch (const Error& e) {
    return e.message();
  }
  return QStringLiteral("(aucune erreur)");
}

// One fault and the exact message expected for it, compared whole: file name, line number and
// wording.
struct Broken {
  const char* body;  // the lines after the declarations, line 4 onward
  const char* message;
};

class BrokenTemplate : public ::testing::TestWithParam<Broken> {};

TEST_P(BrokenTemplate, IsRefusedWithItsLocation) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Liste.rpt.xml"));
  // The cases lean on these declarations: « Tri » is there to be declared twice, « main » and NOM
  // to be referred to. A line added here shifts the line number in every expected message.
  writeFile(path, QStringLiteral("<report version=\"1\" title=\"Liste\">\n"
                                 "  <variable name=\"Tri\" type=\"text\"/>\n"
                                 "  <dataset name=\"main\"><field name=\"NOM\"/></dataset>\n") +
                      QString::fromUtf8(GetParam().body) + QStringLiteral("\n</report>\n"));
  EXPECT_EQ(loadError(path), QString::fromUtf8(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    Templates, BrokenTemplate,
    ::testing::Values(
        Broken{"  <colonne/>", "Liste.rpt.xml:4: élément inconnu « colonne » dans « report »"},
        Broken{"  <title height=\"5\" couleur=\"rouge\"/>", "Liste.rpt.xml:4: attribut inconnu « couleur » de « title »"},
        Broken{"  <title/>", "Liste.rpt.xml:4: bande sans hauteur (« height »)"},
        Broken{"  <variable name=\"Tri\"/>", "Liste.rpt.xml:4: nom déclaré deux fois « Tri »"},
        Broken{"  <variable name=\"X\" type=\"float\"/>", "Liste.rpt.xml:4: type inconnu « float »"},
        Broken{"  <data name=\"D\" dataset=\"autre\"/>", "Liste.rpt.xml:4: jeu de données non déclaré « autre »"},
        Broken{"  <data name=\"D\" dataset=\"main\">\n    <row height=\"5\"/>\n    <header height=\"5\"/>\n  </data>",
               "Liste.rpt.xml:6: « header » mal placé dans « data » (ordre : header, group ou row et data, footer)"},
        Broken{"  <data name=\"D\" dataset=\"main\">\n    <row height=\"5\">\n      <text x=\"0\" y=\"0\" h=\"5\">[NOM]</text>\n    </row>\n  </data>",
               "Liste.rpt.xml:6: « text » sans attribut « w »"},
        Broken{"  <page paper=\"A4\" margins=\"10 10 10\"/>", "Liste.rpt.xml:4: « margins » attend quatre valeurs : gauche haut droite bas"},
        Broken{"  <title height=\"5\" visible=\"oui\"/>", "Liste.rpt.xml:4: valeur incorrecte « oui » pour « visible » (true ou false attendu)"},
        Broken{"  <data name=\"D\" dataset=\"main\" columns=\"3\"><row height=\"5\"/></data>",
               "Liste.rpt.xml:4: une planche d'étiquettes demande « columns » et « lines »"},
        Broken{"  <title height=\"5\">\n    <text x=\"0\" y=\"0\" w=\"10\" h=\"5\">a</text>\n  <title>",
               "Liste.rpt.xml:6: élément inconnu « title » dans une bande"}));

// The include is written with a backslash, in lower case and without extension, and names a folder
// beside that of the template, not below it. The test covers both that search and the merging of
// the two files.
TEST(Templates, ReadsTheBandTreeWithItsIncludes) {
  QTemporaryDir dir;
  writeFile(dir.filePath(QStringLiteral("Communs/EnTete.rpt.xml")),
            QStringLiteral("<report version=\"1\">\n"
                           "  <variable name=\"Title\"/>\n"
                           "  <pageHeader name=\"PageHeader1\" height=\"10\"><text name=\"MemoTitre\" x=\"0\" y=\"0\" w=\"190\" h=\"8\">[Title]</text></pageHeader>\n"
                           "  <pageFooter name=\"PageFooter1\" height=\"8\"/>\n"
                           "</report>\n"));
  const QString path = dir.filePath(QStringLiteral("Informations/Division.rpt.xml"));
  writeFile(path, QStringLiteral("<report version=\"1\" title=\"Divisions\">\n"
                                 "  <include file=\"communs\\entete\"/>\n"
                                 "  <dataset name=\"main\"><field name=\"DIVISION\"/><field name=\"NOM\"/></dataset>\n"
                                 "  <data name=\"MasterData1\" dataset=\"main\">\n"
                                 "    <header height=\"6\" repeat=\"true\"/>\n"
                                 "    <group name=\"GroupHeaderDivision\" by=\"main.DIVISION\" newPage=\"false\">\n"
                                 "      <header height=\"6\"/>\n"
                                 "      <row name=\"Ligne\" height=\"5\"><text name=\"MemoNom\" x=\"0\" y=\"0\" w=\"60\" h=\"5\">[NOM]</text></row>\n"
                                 "      <footer height=\"6\"/>\n"
                                 "    </group>\n"
                                 "  </data>\n"
                                 "</report>\n"));
  ReportTemplate tpl = TemplateLoader::load(path);
  EXPECT_EQ(tpl.title, QStringLiteral("Divisions"));
  // The page header and footer come from the include and stand before the data band, as the
  // include element does. The group is nested in the data band and is not counted. The check is an
  // ASSERT because the next lines index the list.
  ASSERT_EQ(tpl.bands.size(), 3u);
  EXPECT_EQ(tpl.bands[0]->kind, BandKind::PageHeader);
  EXPECT_EQ(tpl.bands[1]->kind, BandKind::PageFooter);
  // The variable is declared as "Title" in the included file: names are found without regard to
  // case, across includes.
  ASSERT_NE(tpl.findVariable(QStringLiteral("title")), nullptr);
  // The group lies inside the data band, so the search has to go below the top level.
  Band* group = tpl.findBand(QStringLiteral("GroupHeaderDivision"));
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(group->isGroup);
  EXPECT_EQ(group->attr(QStringLiteral("by")), QStringLiteral("main.DIVISION"));
  ASSERT_NE(group->row, nullptr);
  EXPECT_EQ(group->row->name, QStringLiteral("Ligne"));
  // This text belongs to the included page header, while MemoNom below sits in the row of a group:
  // objects are found at any of these depths.
  ASSERT_NE(tpl.findObject(QStringLiteral("memotitre")), nullptr);
  EXPECT_EQ(tpl.findObject(QStringLiteral("MemoNom"))->text, QStringLiteral("[NOM]"));
}

// A template of a folder inside a theme folder ("Passages/Restauration")
// finds the shared header two folders up.
TEST(Templates, IncludesFromAFolderInsideAThemeFolder) {
  QTemporaryDir dir;
  writeFile(dir.filePath(QStringLiteral("Communs/EnTete.rpt.xml")),
            QStringLiteral("<report version=\"1\">\n  <variable name=\"Title\"/>\n</report>\n"));
  const QString path = dir.filePath(QStringLiteral("Passages/Restauration/Liste.rpt.xml"));
  writeFile(path, QStringLiteral("<report version=\"1\" title=\"Liste\">\n"
                                 "  <include file=\"Communs/EnTete.rpt.xml\"/>\n"
                                 "</report>\n"));
  EXPECT_NE(TemplateLoader::load(path).findVariable(QStringLiteral("Title")), nullptr);
}

TEST(Templates, AnIncludeDeclaringANameAgainIsRefused) {
  QTemporaryDir dir;
  writeFile(dir.filePath(QStringLiteral("Communs/EnTete.rpt.xml")),
            QStringLiteral("<report version=\"1\">\n"
                           "  <pageHeader height=\"10\"/>\n"
                           "  <variable name=\"Selections\"/>\n"
                           "</report>\n"));
  const QString path = dir.filePath(QStringLiteral("General/Liste.rpt.xml"));
  writeFile(path, QStringLiteral("<report version=\"1\">\n"
                                 "  <variable name=\"Selections\"/>\n"
                                 "  <include file=\"Communs/EnTete.rpt.xml\"/>\n"
                                 "</report>\n"));
  EXPECT_EQ(loadError(path), QStringLiteral("Communs/EnTete.rpt.xml:3: nom déclaré deux fois « Selections »"));
}

// A path is found whatever its case, separators or extension, and comes back spelled as on disk.
// The expected value is built from the real names, so returning the requested spelling would fail.
TEST(Templates, PathsMatchEachComponentWithoutCase) {
  QTemporaryDir dir;
  writeFile(dir.filePath(QStringLiteral("Passages/Restauration/ListePassages.rpt.xml")), QStringLiteral("<report/>"));
  const QString expected = QDir::cleanPath(dir.filePath(QStringLiteral("Passages/Restauration/ListePassages.rpt.xml")));
  // The spellings cover no extension, the .frf extension in both cases, the full extension with
  // forward slashes, and a leading and a doubled backslash.
  for (const char* relative : {"Passages\\Restauration\\ListePassages", "passages\\restauration\\listepassages.frf",
                               "PASSAGES/Restauration/ListePassages.rpt.xml", "\\Passages\\\\Restauration\\ListePassages.FRF"})
    EXPECT_EQ(ReportPath::resolve(dir.path(), QString::fromUtf8(relative)), expected) << relative;

  // The path asked for, and the form the message shows: forward slashes and the .rpt.xml
  // extension, with the case left as given.
  struct Missing {
    const char* relative;
    const char* shown;
  };
  // The last path climbs out of the root with "..", so the file of that name inside the root must
  // not satisfy it.
  for (const Missing& m : {Missing{"Passages\\Absents", "Passages/Absents.rpt.xml"},
                           Missing{"Autres\\ListePassages.frf", "Autres/ListePassages.rpt.xml"},
                           Missing{"..\\Passages\\Restauration\\ListePassages", "../Passages/Restauration/ListePassages.rpt.xml"}}) {
    try {
      ReportPath::resolve(dir.path(), QString::fromUtf8(m.relative));
      // Reached only when resolve returns, that is, when a missing file was taken as found.
      ADD_FAILURE() << m.relative;
    } catch (const Error& e) {
      // The match is exact, down to the space that ends the message. Passing both values to one
      // arg call fills them in a single pass, so a percent sign in the directory name is not taken
      // for a placeholder.
      EXPECT_EQ(e.message(), QStringLiteral("le fichier état %1/%2 n'existe pas ").arg(dir.path(), QString::fromUtf8(m.shown)));
    }
  }
}
}  // namespace
