/*
 * Checks the delimited-text functions at two levels: strings split and joined in memory, and files
 * written to or loaded from a temporary directory. File tests either save rows and compare the raw
 * bytes before loading them back, or lay down bytes by hand and check the table the loader builds
 * from them. Byte comparisons matter because a writer and a reader sharing the same mistake would
 * still agree with each other. The fixture supplies the directory and the locale; the
 * parameterised suite runs one round trip over several difficult fields.
 */
#include "foundation/common/delimited_text.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/base/money.h"
#include "platform/base/win1252.h"
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QTemporaryDir>
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {
// GoogleTest builds a new fixture for each test and each parameter, so every run has its own
// directory and a file name such as awkward.csv can be reused without clashing.
class DelimitedText : public ::testing::Test {
protected:
  QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  // A failed ASSERT_TRUE leaves only this helper, and the test itself goes on. The QFile closes on
  // return, so the bytes are on disk before a loader opens the file.
  void write(const char* name, const QByteArray& bytes) const {
    QFile f(file(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // A file that cannot be opened gives an empty array, so a comparison with non-empty expected
  // bytes still fails.
  QByteArray read(const char* name) const {
    QFile f(file(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  QTemporaryDir dir;

private:
  // Held for the whole test: expected texts such as 2,25 for 2.25 depend on the user's decimal
  // separator.
  const LocaleScope french_;
};

TEST_F(DelimitedText, AwkwardNamesRoundTrip) {
  const QStringList header{U("NOM"), U("PRENOM"), U("AGE")};
  const QList<QStringList> rows{
      {U("Dupont; fils"), U("Jean \"Jo\""), U("12")},
      {U("Martin\r\nBâtiment B"), U("Zoé"), QString()},
      {U("\"entre guillemets\""), U("a\nb"), U(";")},
  };
  SaveDelimitedFile(file("export.csv"), u';', header, rows);
  // Inner quotes are doubled before the enclosing pair is added, so a field ending in a quote,
  // like Jean "Jo", ends in three. The Zoé row ends with a bare separator because its last field
  // is empty.
  EXPECT_EQ(read("export.csv"),
            Win1252::encode(U("NOM;PRENOM;AGE\r\n"
                              "\"Dupont; fils\";\"Jean \"\"Jo\"\"\";12\r\n"
                              "\"Martin\r\nBâtiment B\";Zoé;\r\n"
                              "\"\"\"entre guillemets\"\"\";\"a\nb\";\";\"\r\n")));
  const DelimitedTable loaded = LoadDelimitedFile(file("export.csv"), false);
  EXPECT_EQ(loaded.separator, QChar(u';'));
  EXPECT_EQ(loaded.fieldNames, header);
  EXPECT_EQ(loaded.rows, rows);
}

TEST_F(DelimitedText, OrdinaryFilesStayByteIdentical) {
  // 12,50 needs its quotes here only because the comma is also the separator.
  const QByteArray legacy = Win1252::encode(U("Nom,Prénom,Solde\r\nDupont,Zoé,\"12,50\"\r\nMartin,Noël,-3\r\n"));
  write("legacy.csv", legacy);
  const DelimitedTable t = LoadDelimitedFile(file("legacy.csv"), false);
  EXPECT_EQ(t.separator, QChar(u','));
  EXPECT_EQ(t.rows[0], (QStringList{U("Dupont"), U("Zoé"), U("12,50")}));
  // The header is given again by hand, since loaded field names keep printable ASCII only and
  // Prénom would be written back as Prnom.
  SaveDelimitedFile(file("again.csv"), t.separator, {U("Nom"), U("Prénom"), U("Solde")}, t.rows);
  EXPECT_EQ(read("again.csv"), legacy);
}

TEST_F(DelimitedText, LoadsUtf8OrAnsi) {
  const QString text = U("Nom;Ville\r\nZoé;Besançon\r\n");
  write("utf8.csv", QByteArray("\xEF\xBB\xBF") + text.toUtf8());
  // In Windows-1252 the é is a single byte followed by a semicolon, which is not valid UTF-8, so
  // this file takes the fallback path.
  write("ansi.csv", Win1252::encode(text));
  for (const char* name : {"utf8.csv", "ansi.csv"}) {
    SCOPED_TRACE(name);
    const DelimitedTable t = LoadDelimitedFile(file(name), false);
    EXPECT_EQ(t.fieldNames, (QStringList{U("Nom"), U("Ville")}));
    EXPECT_EQ(t.rows, (QList<QStringList>{{U("Zoé"), U("Besançon")}}));
  }
}

TEST_F(DelimitedText, HeaderAndRowsAreShapedForADataset) {
  // Accented letters leave the header's field names; rows fit the columns.
  write("shape.csv", Win1252::encode(U("Prénom;\"Date, naissance\";Classe\r\nZoé;01/02/2015\r\nLéo;03/04/2016;CP;en trop\r\n\r\na\tb;x;y")));
  const DelimitedTable t = LoadDelimitedFile(file("shape.csv"), false);
  EXPECT_EQ(t.separator, QChar(u';'));
  EXPECT_EQ(t.fieldNames, (QStringList{U("Prnom"), U("Date, naissance"), U("Classe")}));
  // The columns number three: Zoé's two fields are completed with an empty one, Léo's fourth is
  // cut, and the blank line still counts as a row. The last line has no line break, and its
  // unquoted tab is dropped, giving ab.
  EXPECT_EQ(t.rows, (QList<QStringList>{{U("Zoé"), U("01/02/2015"), QString()},
                                        {U("Léo"), U("03/04/2016"), U("CP")},
                                        {QString(), QString(), QString()},
                                        {U("ab"), U("x"), U("y")}}));
}

TEST_F(DelimitedText, WithoutHeaderTheFirstLineIsData) {
  write("raw.csv", Win1252::encode(U("Zoé,1\r\nLéo,2\r\n")));
  const DelimitedTable t = LoadDelimitedFile(file("raw.csv"), true);
  // Numbering starts at 0, one name per piece of the first line.
  EXPECT_EQ(t.fieldNames, (QStringList{U("num0"), U("num1")}));
  EXPECT_EQ(t.rows, (QList<QStringList>{{U("Zoé"), U("1")}, {U("Léo"), U("2")}}));
}

TEST_F(DelimitedText, OneColumnFilesAreNotSplit) {
  write("one.txt", "Badges\r\n0012;34\r\n");
  const DelimitedTable t = LoadDelimitedFile(file("one.txt"), false);
  EXPECT_TRUE(t.separator.isNull());
  // The first line holds no separator, so the semicolon further down is plain text.
  EXPECT_EQ(t.rows, (QList<QStringList>{{U("0012;34")}}));
  write("empty.csv", "");
  EXPECT_TRUE(LoadDelimitedFile(file("empty.csv"), false).fieldNames.isEmpty());
  EXPECT_THROW(LoadDelimitedFile(file("missing.csv"), false), Error);
}

TEST_F(DelimitedText, DatasetValuesAsText) {
  const struct { QVariant value; const char* text; } cases[] = {
      {QVariant(), ""},
      {QVariant::fromValue(Money::fromString(u"1234.50")), "1234,5"},
      {QVariant(2.25), "2,25"},
      {QVariant(7), "7"},
      {QVariant(true), "1"},
      {QVariant::fromValue(DateTime::fromDate(2024, 3, 5)), "05/03/2024"},
      {QVariant::fromValue(DateTime::fromDateTime(2024, 3, 5, 14, 7, 9)), "05/03/2024 14:07:09"},
      {QVariant(QStringLiteral("Zoé")), "Zoé"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DelimitedValueText(c.value), U(c.text));
  }
  DelimitedWriter w(file("values.csv"), u';');
  w.writeRow(QStringList{U("ID"), U("MONTANT")});
  w.writeRow(QVariantList{12, QVariant::fromValue(Money::fromString(u"-3.5"))});
  // The writer is still in scope when the file is read, so the rows must be flushed here first.
  w.close();
  EXPECT_EQ(read("values.csv"), QByteArray("ID;MONTANT\r\n12;-3,5\r\n"));
  EXPECT_THROW(DelimitedWriter(file("no/such/folder/x.csv"), u';'), Error);
}

// Fields holding the characters a reader would take for structure (or drop)
// come back unchanged, through the text and through a file.
struct AwkwardField {
  // Becomes part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  const char* text;
};
class DelimitedAwkwardField : public DelimitedText, public ::testing::WithParamInterface<AwkwardField> {};

TEST_P(DelimitedAwkwardField, ReadsBackUnchanged) {
  const QString text = U(GetParam().text);
  for (QChar sep : {QChar(u';'), QChar(u','), QChar(u'\t')}) {
    SCOPED_TRACE(sep == u'\t' ? std::string("tab") : std::string(1, char(sep.unicode())));
    const QStringList row{U("avant"), text, U("après")};
    const QString line = DelimitedLine(row, sep);
    // Each listed text holds a tab, CR or LF, so it needs quotes whichever separator is in use.
    EXPECT_TRUE(line.contains(QLatin1Char('"'))) << "a field holding structure must be quoted";
    // The record is repeated so that a field closed too early or too late would also spoil the
    // second one.
    EXPECT_EQ(ParseDelimitedText(line + U("\r\n") + DelimitedLine(row, sep), sep), (QList<QStringList>{row, row}));
  }
  // The text stands once before a separator and once before the line end, the two places where a
  // closing quote must be recognised.
  SaveDelimitedFile(file("awkward.csv"), u';', {U("A"), U("B")}, {{text, U("fin")}, {U("x"), text}});
  const DelimitedTable loaded = LoadDelimitedFile(file("awkward.csv"), false);
  EXPECT_EQ(loaded.rows, (QList<QStringList>{{text, U("fin")}, {U("x"), text}}));
}

INSTANTIATE_TEST_SUITE_P(Characters, DelimitedAwkwardField,
                         ::testing::Values(AwkwardField{"Tab", "a\tb"}, AwkwardField{"LoneTab", "\t"},
                                           AwkwardField{"LoneLf", "ligne 1\nligne 2"},
                                           AwkwardField{"LoneCr", "ligne 1\rligne 2"},
                                           AwkwardField{"CrLf", "ligne 1\r\nligne 2"},
                                           AwkwardField{"TrailingCr", "fin\r"},
                                           AwkwardField{"Everything", "\"a\";b,c\td\re\nf"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DelimitedParse, QuotesOnlyWhereNeeded) {
  // Spaces alone do not call for quotes and are kept; the empty last field leaves a trailing
  // separator.
  EXPECT_EQ(DelimitedLine({U("a"), U(" b "), U("c;d"), U("e\"f"), QString()}, u';'), U("a; b ;\"c;d\";\"e\"\"f\";"));
  EXPECT_EQ(DelimitedField(U("a,b"), u';'), U("a,b"));
  // A quote inside an unquoted field and an unterminated quoted field are read leniently.
  EXPECT_EQ(ParseDelimitedText(U("5\" disque;\"fin"), u';'), (QList<QStringList>{{U("5\" disque"), U("fin")}}));
  // A final line break ends the record without opening an empty one, whereas a final separator
  // does open an empty field.
  EXPECT_EQ(ParseDelimitedText(U("a;b\r\n"), u';'), (QList<QStringList>{{U("a"), U("b")}}));
  EXPECT_EQ(ParseDelimitedText(U("a;"), u';'), (QList<QStringList>{{U("a"), QString()}}));
}
}  // namespace
