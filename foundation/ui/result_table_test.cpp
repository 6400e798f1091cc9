/*
 * Compares whole laid-out lines, blanks included, so a change of width, alignment or rule shows at
 * once. The rows come from sample for the tables filled by code and from a ClientDataSet for the
 * dataset reader.
 */
#include "foundation/ui/result_table.h"
#include "platform/base/errors.h"
#include "platform/base/money.h"
#include "platform/data/client_dataset.h"
#include <gtest/gtest.h>

namespace {
// The two rows cover a negative amount, a line break inside a name and a null value. No texts are
// passed, so they are derived from the values.
ResultTable sample() {
  ResultTable t({QStringLiteral("ID"), QStringLiteral("NOM"), QStringLiteral("SOLDE")});
  t.addRow({12345, QStringLiteral("DUPONT MARTIN"), QVariant::fromValue(Money::fromString(u"-12.5"))});
  t.addRow({7, QStringLiteral("LI\nNA"), QVariant()});
  return t;
}
}  // namespace

TEST(ResultTable, ColumnsAreTheLongestTextPlusTwoRightAligned) {
  const TableTexte t = MiseEnPageTable(sample());
  // ID: names and values up to 5 -> 7; NOM: 13 -> 15; SOLDE: 5 -> 7.
  EXPECT_EQ(t.lignes, (QStringList{
                          QStringLiteral("     ID            NOM  SOLDE"),
                          QStringLiteral(" ====== ============== ======"),
                          QStringLiteral("  12345  DUPONT MARTIN  -12,5").replace(QLatin1Char(','), QLocale().decimalPoint()),
                          QStringLiteral("      7          LI NA       "),
                      }));
  // 7 + 15 + 7, the three column widths.
  EXPECT_EQ(t.largeur, 29);
}

TEST(ResultTable, EmptyRowsStillGiveTitlesAndRule) {
  // With no rows the titles alone set the widths: "ID" gives 4 and "NOM" gives 5.
  const TableTexte t = MiseEnPageTable(ResultTable({QStringLiteral("ID"), QStringLiteral("NOM")}));
  EXPECT_EQ(t.lignes, (QStringList{QStringLiteral("  ID  NOM"), QStringLiteral(" === ====")}));
}

TEST(ResultTable, RestrictedTableUnderItsTitles) {
  int largeur = 0;
  // The fields are asked for in another case and another order than the table's, and the output
  // must follow the request.
  const QStringList lines = LignesTableColonnes(sample(), {QStringLiteral("nom"), QStringLiteral("Id")},
                                                {QStringLiteral("Nom de famille"), QStringLiteral("N°")},
                                                QStringLiteral("Liste"), QStringLiteral("Au 01/03/2024"), &largeur);
  EXPECT_EQ(lines, (QStringList{QStringLiteral("Liste"), QStringLiteral("==== "), QString(),
                                QStringLiteral("Au 01/03/2024"), QString(),
                                QStringLiteral("  Nom de famille     N°"), QStringLiteral(" =============== ======"),
                                QStringLiteral("   DUPONT MARTIN  12345"), QStringLiteral("           LI NA      7"),
                                QString(), QStringLiteral("Nombre d'enregistrements : 2")}));
  // "Nom de famille" has 14 characters, more than any name below it, so its column is 16 wide;
  // 12345 makes the other 7, and 16 + 7 = 23.
  EXPECT_EQ(largeur, 23);
  try {
    // The empty title list does no harm here, because the field is looked up before its title.
    LignesTableColonnes(sample(), {QStringLiteral("PRENOM")}, {}, QStringLiteral("Liste"), QString());
    FAIL() << "a missing field must raise";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Champ 'PRENOM' non trouvé"));
  }
}

TEST(ResultTable, TakesEveryFieldOfADatasetAndLeavesItOnItsFirstRow) {
  ClientDataSet ds;
  ds.FieldDefs().Add("ID", FieldType::Integer, 0, true);
  ds.FieldDefs().Add("NOM", FieldType::String, 40);
  ds.CreateDataSet();
  const struct { int id; const char* nom; } rows[] = {{12345, "Dupont-Moretti"}, {7, "Hélène"}};
  for (const auto& r : rows) {
    ds.Append();
    ds.FieldByName("ID").SetAsInteger(r.id);
    ds.FieldByName("NOM").SetAsString(QString::fromUtf8(r.nom));
    ds.Post();
  }
  // Moves off the first row, so that the RecNo of 1 checked below proves the return to it.
  ds.Last();
  const ResultTable table = ResultTableFromDataSet(ds);
  EXPECT_EQ(ds.RecNo(), 1);
  EXPECT_EQ(table.columnNames(), (QStringList{QStringLiteral("ID"), QStringLiteral("NOM")}));
  EXPECT_EQ(table.rowValues(0).value(0).toInt(), 12345);
  // The accented name must count as 6 characters, not as its UTF-8 bytes, or its padding would be
  // short. "Dupont-Moretti" has 14, which makes the column 16 wide.
  EXPECT_EQ(MiseEnPageTable(table).lignes,
            (QStringList{QStringLiteral("     ID             NOM"), QStringLiteral(" ====== ==============="),
                         QStringLiteral("  12345  Dupont-Moretti"), QStringLiteral("      7          Hélène")}));
}
