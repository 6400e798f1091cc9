/*
 * Checks the workbook reading and the CSV export against real files built in a temporary folder.
 * One table of cells is produced through libxlsxwriter and through a stored .xls copy, so both
 * readers must agree with it; a package assembled by hand covers XML forms that the library does
 * not write here. The remaining tests cover files that are absent or damaged, and the number, date
 * and format rules called directly.
 */
#include "foundation/common/classeur.h"
#include "foundation/common/text_files.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>
#include <xlsxwriter.h>
#include <zip.h>

namespace {

using Lignes = QList<QStringList>;

// The cells every writer's first sheet holds (see testdata/fabriquer_classeurs_xls.py).
const Lignes& cellulesCartes() {
  // Five columns in each row: the empty strings stand for cells the sheets leave out, which must
  // come back as gaps and not shift their neighbours.
  static const Lignes l = {
      {U("texte, virgule"), U("dit \"oui\""), U("=+33"), U("12345678901"), U("3,5")},
      {U("05/03/2010"), U("05/03/2010 14:30"), U("gauche"), QString(), U("droite")},
      {U("#N/A"), U("Élodie"), U("ligne1\nligne2"), U("VRAI"), QString()},
  };
  return l;
}

// Rows end in CR LF while the line break inside the quoted value stays a single LF. The last row
// ends with a comma because its fifth cell is empty, and =+33 goes out without quotes.
const QString csvCartes = U(
    "\"texte, virgule\",\"dit \"\"oui\"\"\",=+33,12345678901,\"3,5\"\r\n"
    "05/03/2010,05/03/2010 14:30,gauche,,droite\r\n"
    "#N/A,Élodie,\"ligne1\nligne2\",VRAI,\r\n");

// The same cells through libxlsxwriter: shared strings, a built-in date
// format (14), a custom date-time format, a formula's cached error.
void ecrireXlsxCartes(const QString& path, bool deuxFeuilles) {
  lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
  lxw_worksheet* ws = workbook_add_worksheet(wb, "Cartes");
  lxw_format* date = workbook_add_format(wb);
  // Given by its index, this format reaches FormatDate as a number in the 14 to 22 range; the next
  // one is given as a code and has to be parsed.
  format_set_num_format_index(date, 14);
  lxw_format* dateHeure = workbook_add_format(wb);
  format_set_num_format(dateHeure, "dd/mm/yyyy hh:mm");
  worksheet_write_string(ws, 0, 0, "texte, virgule", nullptr);
  worksheet_write_string(ws, 0, 1, "dit \"oui\"", nullptr);
  worksheet_write_string(ws, 0, 2, "=+33", nullptr);
  worksheet_write_number(ws, 0, 3, 12345678901.0, nullptr);
  worksheet_write_number(ws, 0, 4, 3.5, nullptr);
  // Stored in the file as serial 40242, which the reader must turn back into 05/03/2010.
  lxw_datetime d = {2010, 3, 5, 0, 0, 0};
  worksheet_write_datetime(ws, 1, 0, &d, date);
  lxw_datetime dh = {2010, 3, 5, 14, 30, 0};
  worksheet_write_datetime(ws, 1, 1, &dh, dateHeure);
  worksheet_write_string(ws, 1, 2, "gauche", nullptr);
  // Column 3 is left unwritten, so the reader must place this text by its cell reference to keep
  // it fifth.
  worksheet_write_string(ws, 1, 4, "droite", nullptr);
  // The library does not calculate formulas: the last argument is the result stored in the file,
  // and that is what must be read.
  worksheet_write_formula_str(ws, 2, 0, "=NA()", nullptr, "#N/A");
  worksheet_write_string(ws, 2, 1, "Élodie", nullptr);
  worksheet_write_string(ws, 2, 2, "ligne1\nligne2", nullptr);
  worksheet_write_boolean(ws, 2, 3, 1, nullptr);
  if (deuxFeuilles) {
    lxw_worksheet* ws2 = workbook_add_worksheet(wb, "Second");
    worksheet_write_string(ws2, 0, 0, "feuille 2", nullptr);
    worksheet_write_number(ws2, 0, 1, 7, nullptr);
  }
  // The library writes the file on closing, so path holds no workbook before this. ASSERT_EQ
  // returns from the function on failure, which is why the helper returns void and the caller
  // chooses the path.
  ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
}

// A package made part by part: the sheets listed in another order than
// their parts, inline strings, rich runs with a phonetic run, an error
// cell, a boolean, a skipped cell and a skipped row, no styles part.
void ecrireZip(const QString& path, const QList<QPair<QString, QByteArray>>& parties) {
  int err = 0;
  zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(z, nullptr);
  for (const auto& [nom, contenu] : parties) {
    // With a last argument of 0, libzip neither copies nor frees the bytes, and it reads them in
    // zip_close. The parts must therefore outlive that call, which the caller's list does.
    zip_source_t* s = zip_source_buffer(z, contenu.constData(), static_cast<zip_uint64_t>(contenu.size()), 0);
    ASSERT_GE(zip_file_add(z, nom.toUtf8().constData(), s, ZIP_FL_OVERWRITE), 0);
  }
  ASSERT_EQ(zip_close(z), 0);
}

// Opening tag shared by both hand-made sheets; each closes it in its own text.
const char* const espaceFeuille = R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)";

void ecrirePaquetFait(const QString& path) {
  // The workbook lists rId2 first, and the relationships lead it to sheet2.xml, so the first sheet
  // read must be "Premier" and not the content of sheet1.xml. One target starts with /xl/ and the
  // other is relative to xl/, and both have to resolve. In the shared strings, index 1 must give
  // "Jean-Marc, fils": its two runs joined and the phonetic text left out.
  const QList<QPair<QString, QByteArray>> parties = {
      {"[Content_Types].xml",
       R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)"},
      {"_rels/.rels",
       R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
       R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
       R"(</Relationships>)"},
      {"xl/workbook.xml",
       R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
       R"(<sheets><sheet name="Premier" sheetId="2" r:id="rId2"/><sheet name="Deuxième" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
      {"xl/_rels/workbook.xml.rels",
       R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
       R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
       R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/sheet2.xml"/>)"
       R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
       R"(</Relationships>)"},
      {"xl/sharedStrings.xml",
       R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="2" uniqueCount="2">)"
       R"(<si><t>simple</t></si>)"
       R"(<si><r><rPr><b/></rPr><t>Jean</t></r><r><t xml:space="preserve">-Marc, fils</t></r><rPh sb="0" eb="4"><t>ジャン</t></rPh></si>)"
       R"(</sst>)"},
      {"xl/worksheets/sheet2.xml",
       QByteArray(espaceFeuille) +
           R"(<sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>)"
           R"(<c r="D1" t="inlineStr"><is><r><t>en </t></r><r><t>ligne</t></r></is></c></row>)"
           R"(<row r="2"><c r="A2" t="e"><v>#N/A</v></c><c r="B2" t="b"><v>0</v></c><c r="C2"><v>0.1</v></c></row>)"
           R"(<row r="4"><c r="A4"><v>-2.25</v></c></row></sheetData></worksheet>)"},
      {"xl/worksheets/sheet1.xml",
       QByteArray(espaceFeuille) +
           R"(<sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>deux</t></is></c></row></sheetData></worksheet>)"},
  };
  ecrireZip(path, parties);
}

// Each test gets a new folder and a new recorder. The message boxes raised by the export are
// looked up in ui.shown.
class ClasseurTest : public ::testing::Test {
protected:
  QString chemin(const QString& nom) const { return dir.path() + QLatin1Char('/') + nom; }
  // Copied into the temporary folder because the exports write beside the workbook, which would
  // otherwise fill the test data folder.
  QString copieXls() {
    const QString c = chemin(QStringLiteral("cartes.xls"));
    QFile::copy(QStringLiteral(VARNOKE_CLASSEURS_TESTDATA "/cartes.xls"), c);
    return c;
  }
  // The file's bytes exactly (CR LF kept), read as UTF-8.
  QString texte(const QString& path) { return QString::fromUtf8(LireFichierOctets(path)); }
  QTemporaryDir dir;
  RecordingUserInteraction ui;
};

// Each reader gives the cells of the table, and the CSV holds them.
TEST_F(ClasseurTest, EachFormatReadsTheCellsOfTheTable) {
  // Holds the writer as a function, so the workbook is made inside the loop, under the trace that
  // names the format.
  struct Cas {
    const char* nom;
    std::function<QString()> ecrire;
  };
  const Cas cas[] = {
      {"xlsx (libxlsxwriter)",
       [&] {
         const QString c = chemin(QStringLiteral("cartes.xlsx"));
         ecrireXlsxCartes(c, true);
         return c;
       }},
      {"xls (xlwt)", [&] { return copieXls(); }},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    const QString path = c.ecrire();
    const QList<FeuilleClasseur> feuilles = LireClasseur(path);
    // An ASSERT and not an EXPECT: the lines below index both sheets.
    ASSERT_EQ(feuilles.size(), 2);
    EXPECT_EQ(feuilles[0].nom, "Cartes");
    EXPECT_EQ(feuilles[0].lignes, cellulesCartes());
    EXPECT_EQ(feuilles[1].lignes, Lignes({{"feuille 2", "7"}}));

    const QStringList csv = ExcelToCsvMulti(path);
    ASSERT_EQ(csv.size(), 2);
    EXPECT_TRUE(csv[0].endsWith("/cartes.1.csv"));
    EXPECT_TRUE(csv[1].endsWith("/cartes.2.csv"));
    // Read back as the imports read it: UTF-8, the rows as written.
    const FichierTexte relu = LireFichierTexte(csv[0]);
    EXPECT_TRUE(relu.utf8);
    QStringList rangees;
    for (const QStringList& l : cellulesCartes()) rangees.append(LigneCsvClasseur(l));
    // The expected text has LF row ends, since it is compared with what LireFichierTexte returns;
    // the raw bytes, CR LF included, are compared on the next line.
    EXPECT_EQ(relu.texte, rangees.join('\n') + '\n');
    EXPECT_EQ(texte(csv[0]), csvCartes);
    EXPECT_EQ(texte(csv[1]), "feuille 2,7\r\n");
  }
}

TEST_F(ClasseurTest, HandMadePackageInlineStringsRichRunsErrorsAndSheetOrder) {
  const QString path = chemin(QStringLiteral("fait.xlsm"));
  // Named .xlsm, a suffix that the other tests do not use.
  ecrirePaquetFait(path);
  const QList<FeuilleClasseur> feuilles = LireClasseur(path);
  ASSERT_EQ(feuilles.size(), 2);
  EXPECT_EQ(feuilles[0].nom, "Premier");
  // The first row sets the width at 4 through its cell D1. C1 and the whole of row 3 are absent
  // from the XML and must come back as empty strings; the boolean 0 reads FAUX, and -2.25 takes a
  // comma.
  EXPECT_EQ(feuilles[0].lignes, Lignes({{"simple", "Jean-Marc, fils", "", "en ligne"},
                                        {"#N/A", "FAUX", "0,1", ""},
                                        {"", "", "", ""},
                                        {"-2,25", "", "", ""}}));
  EXPECT_EQ(feuilles[1].nom, U("Deuxième"));
  EXPECT_EQ(feuilles[1].lignes, Lignes({{"deux"}}));
  const QStringList csv = ExcelToCsvMulti(path);
  ASSERT_EQ(csv.size(), 2);
  // An empty row of four cells gives three commas. The decimal comma forces quotes around 0,1 and
  // -2,25, or each would split into two values.
  EXPECT_EQ(texte(csv[0]), "simple,\"Jean-Marc, fils\",,en ligne\r\n#N/A,FAUX,\"0,1\",\r\n,,,\r\n\"-2,25\",,,\r\n");
}

TEST_F(ClasseurTest, ExcelToCsvWritesTheFirstSheetBesideTheWorkbookAndWarnsOfTheOthers) {
  struct Cas {
    const char* nom;
    QString path;
    bool plusieurs;
  };
  const QString xlsxUne = chemin(QStringLiteral("une.xlsx"));
  ecrireXlsxCartes(xlsxUne, false);
  // Two dots in the name: the CSV must be deux.feuilles.csv, with just the last suffix replaced.
  const QString xlsxDeux = chemin(QStringLiteral("deux.feuilles.xlsx"));
  ecrireXlsxCartes(xlsxDeux, true);
  for (const Cas& c : {Cas{"one sheet", xlsxUne, false}, Cas{"two sheets", xlsxDeux, true},
                       Cas{"xls", copieXls(), true}}) {
    SCOPED_TRACE(c.nom);
    // One recorder serves the whole loop; without this, the box of an earlier case would be
    // counted again.
    ui.shown.clear();
    const QString cible = c.path.left(c.path.lastIndexOf('.')) + ".csv";
    // An older export is put in place first, so the exact comparison below shows that none of its
    // text survives.
    EcrireFichierOctets(cible, "ancien contenu");
    EXPECT_EQ(ExcelToCsv(c.path), cible);
    EXPECT_EQ(texte(cible), csvCartes);
    if (c.plusieurs) {
      ASSERT_EQ(ui.shown.size(), 1);
      EXPECT_EQ(ui.shown[0].kind, "system");
      EXPECT_EQ(ui.shown[0].text,
                U("Attention il y a plusieurs classeurs dans le fichier. Seule le premier classeur sera exporté"));
    } else {
      EXPECT_TRUE(ui.shown.isEmpty());
    }
  }
}

TEST_F(ClasseurTest, MissingAndBrokenWorkbooks) {
  // A missing file is no error for either export: the results are empty and no CSV appears.
  const QString absent = chemin(QStringLiteral("absent.xlsx"));
  EXPECT_EQ(ExcelToCsv(absent), QString());
  EXPECT_TRUE(ExcelToCsvMulti(absent).isEmpty());
  EXPECT_FALSE(QFile::exists(chemin(QStringLiteral("absent.csv"))));

  const QString zipCasse = chemin(QStringLiteral("casse.xlsx"));
  // The signature sends these bytes to the package reader, which then finds no archive behind it.
  // The length is passed explicitly, so exactly four bytes are taken.
  EcrireFichierOctets(zipCasse, QByteArray("PK\x03\x04", 4) + QByteArray(200, 'x'));
  const QString sansClasseur = chemin(QStringLiteral("vide.xlsx"));
  // A sound archive this time, but without the parts of a workbook: the failure comes after the
  // opening.
  ecrireZip(sansClasseur, {{"autre.txt", "rien"}});
  const QString xlsCasse = chemin(QStringLiteral("casse.xls"));
  // The compound-file signature followed by zeros goes to the .xls reader, which has to refuse it.
  EcrireFichierOctets(xlsCasse, QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(600, '\0'));
  const QString texteSeul = chemin(QStringLiteral("texte.xls"));
  // No signature here, so the extension decides and the .xls reader gets plain text.
  EcrireFichierOctets(texteSeul, "Nom;Prenom\r\n");
  for (const QString& p : {zipCasse, sansClasseur, xlsCasse, texteSeul}) {
    SCOPED_TRACE(qPrintable(p));
    const QString debut = U("Impossible de lire le classeur ") + p + " : ";
    const QString m = MessageErreur([&] { ExcelToCsv(p); });
    EXPECT_TRUE(m.startsWith(debut)) << qPrintable(m);
    // The prefix alone would pass the check above; this one requires that the reader gave a
    // reason.
    EXPECT_GT(m.size(), debut.size()) << "a reason follows";
    EXPECT_TRUE(MessageErreur([&] { ExcelToCsvMulti(p); }).startsWith(debut));
  }
  EXPECT_TRUE(MessageErreur([&] { ExcelToCsv(sansClasseur); }).endsWith("xl/workbook.xml absente"));
}

TEST(ClasseurCellules, NumbersDatesAndDateFormats) {
  // 12345678901 does not fit in 32 bits, 0.1 would show a long tail without the shortest form, and
  // 1e20 lies beyond the integer branch.
  const QPair<double, const char*> nombres[] = {
      {12, "12"}, {3.5, "3,5"}, {12345678901.0, "12345678901"}, {-0.25, "-0,25"}, {0.1, "0,1"}, {1e20, "100000000000000000000"}};
  for (const auto& [v, attendu] : nombres) EXPECT_EQ(ClasseurCellules::Nombre(v), attendu) << v;

  EXPECT_EQ(ClasseurCellules::DateSerie(40242, false), "05/03/2010");
  // 14.5 / 24 of a day is 870 minutes, hence 14:30.
  EXPECT_EQ(ClasseurCellules::DateSerie(40242 + 14.5 / 24, true), "05/03/2010 14:30");
  // Rounds up to 1440 minutes, so the day must move on instead of showing 24:00.
  EXPECT_EQ(ClasseurCellules::DateSerie(40242.99999, true), "06/03/2010 00:00");
  // Serials 1 and 61 lie on either side of 60, where the base day changes: 31/12/1899 + 1 and
  // 30/12/1899 + 61.
  EXPECT_EQ(ClasseurCellules::DateSerie(1, false), "01/01/1900");
  EXPECT_EQ(ClasseurCellules::DateSerie(61, false), "01/03/1900");
  EXPECT_EQ(ClasseurCellules::DateSerie(0, false, true), "01/01/1904");

  struct Format {
    int id;
    const char* code;
    bool date, heure;
  };
  // The quoted "jours" holds an s and the quoted "le " a letter that is no placeholder: both must
  // be skipped. In dd/mm/yyyy;@ the @ belongs to the second section and must not refuse the date,
  // while alone, as in 171, it does.
  const Format formats[] = {
      {0, "", false, false},          {2, "0.00", false, false},           {14, "", true, false},
      {17, "", true, false},          {22, "", true, true},                {164, "dd/mm/yyyy", true, false},
      {165, "[$-40C]d mmmm yyyy", true, false}, {166, "dd/mm/yyyy;@", true, false},
      {167, "dd/mm/yyyy hh:mm", true, true},    {168, "0.00", false, false},
      {169, "#,##0 \"jours\"", false, false},   {170, "\"le \"dd/mm", true, false},
      {171, "@", false, false},
  };
  for (const Format& f : formats) {
    // Starts at true, so a call that left it untouched would fail on the date formats without a
    // time.
    bool heure = true;
    EXPECT_EQ(ClasseurCellules::FormatDate(f.id, QString::fromUtf8(f.code), &heure), f.date) << f.id << f.code;
    // The time flag is compared for accepted formats alone; for the others the answer false is
    // what counts.
    if (f.date) {
      EXPECT_EQ(heure, f.heure) << f.id << f.code;
    }
  }
}

}  // namespace
