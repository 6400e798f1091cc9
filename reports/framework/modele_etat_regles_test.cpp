// The report form base's rules: file names, texts, places and the CSV file.
#include "reports/framework/modele_etat_regles.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include <gtest/gtest.h>

using namespace ModeleEtat;

namespace {
// The 42 seconds should appear in no expected text, and the single-digit hour and month show the
// zero padding.
const QDateTime kQuatorzeMars(QDate(2025, 3, 14), QTime(9, 5, 42));
}

TEST(ModeleEtatRegles, NomsDeFichiers) {
  EXPECT_EQ(NomFichierEtat(QStringLiteral("Divisions"), kQuatorzeMars), QStringLiteral("Divisions_14-03-25 09H05"));
  EXPECT_EQ(NomFichierCSV(QStringLiteral("Divisions"), kQuatorzeMars), QStringLiteral("Divisions-2025.03.14_09H05"));
  // Slash, question mark and the other forbidden characters go; colons and
  // asterisks stay, as the save dialog takes them.
  EXPECT_EQ(NomFichierCSV(QStringLiteral("Entrées/sorties? \"<a>\\|b: c*"), kQuatorzeMars),
            QStringLiteral("Entréessorties ab: c*-2025.03.14_09H05"));
}

TEST(ModeleEtatRegles, TextesDesVariablesEtDuTemps) {
  EXPECT_EQ(TexteSelections({QStringLiteral("Divisions : 3A"), QStringLiteral("Régimes : tous")}),
            QStringLiteral("Sélections\r\nDivisions : 3A\r\nRégimes : tous\r\n"));
  // With no label the heading line still comes out, so the text is never empty.
  EXPECT_EQ(TexteSelections({}), QStringLiteral("Sélections\r\n"));
  // 999 and 61999 sit just under a full second and show truncation rather than rounding; 61999
  // also shows that seconds are not turned into minutes.
  const struct { qint64 ms; const char* texte; } temps[] = {{0, "0 sec"}, {999, "0 sec"}, {1600, "1 sec"}, {61999, "61 sec"}};
  for (const auto& t : temps) EXPECT_EQ(TexteTempsExecution(t.ms), QString::fromUtf8(t.texte)) << t.ms;
  EXPECT_EQ(LigneSignatures(QStringLiteral("M. Durand"), QStringLiteral("Mme Zola")),
            QStringLiteral("Le chef d'établissement : M. Durand   -    L'agent comptable : Mme Zola"));
  // The names must come out in French even when the tests run under another system language.
  EXPECT_EQ(TexteDateImpression(kQuatorzeMars), QStringLiteral("vendredi 14 mars 2025 - 09:05"));
}

// The cases cover outer spaces, an upper-case "AND" with two spaces after it, a condition with no
// prefix, a word that merely begins with the same letters, and a blank text.
TEST(ModeleEtatRegles, ConditionSansSonEtDeTete) {
  const struct { const char* condition; const char* attendu; } cas[] = {
      {" and INDIVIDU.REGIME in (1,2) ", "INDIVIDU.REGIME in (1,2)"},
      {"AND  (a = 1)", "(a = 1)"},
      {"INDIVIDU.ETABLISSEMENT = 3", "INDIVIDU.ETABLISSEMENT = 3"},
      {"andouille = 1", "andouille = 1"},  // only the word "and" goes
      {"  ", ""},
  };
  for (const auto& c : cas) EXPECT_EQ(SansEt(QString::fromUtf8(c.condition)), QString::fromUtf8(c.attendu)) << c.condition;
}

TEST(ModeleEtatRegles, PlaceDeLaDateDansLePiedDePage) {
  const double mmParPixel = 25.4 / 96;
  // A band ending at 20 pixels leaves no room above 25 pixels from its bottom.
  EXPECT_FALSE(PlaceDateImpression(20 * mmParPixel).has_value());
  // At exactly 25 pixels the computed top is zero, up to rounding, and this boundary still gives
  // no place.
  EXPECT_FALSE(PlaceDateImpression(25 * mmParPixel).has_value());
  // A band of 300 pixels puts the top at 300 - 25 = 275 pixels, about 72.8 mm.
  const auto place = PlaceDateImpression(300 * mmParPixel);
  ASSERT_TRUE(place.has_value());
  // Left, width and height are compared with rounded millimetres, hence the wide tolerance: 350
  // pixels are 92.604 mm and 200 are 52.917. The top is compared with the same formula and can be
  // held to 1e-9.
  EXPECT_NEAR(place->left(), 92.6, 0.05);
  EXPECT_NEAR(place->top(), 275 * mmParPixel, 1e-9);
  EXPECT_NEAR(place->width(), 52.9, 0.05);
  EXPECT_NEAR(place->height(), 5.3, 0.05);
}

TEST(ModeleEtatRegles, CadreArchiveEtColonnes) {
  // Designed at top 3, left 137 on a 600 wide form: to the top right corner.
  EXPECT_EQ(PlaceCadreArchive(QRect(137, 3, 120, 30), 600), QPoint(475, 2));
  // This frame fails both conditions; the next two fail just one each, exactly on its limit: left
  // 100, then top 10.
  EXPECT_FALSE(PlaceCadreArchive(QRect(20, 40, 120, 30), 600).has_value());
  EXPECT_FALSE(PlaceCadreArchive(QRect(100, 3, 120, 30), 600).has_value());
  EXPECT_FALSE(PlaceCadreArchive(QRect(137, 10, 120, 30), 600).has_value());
  // The pairs 4/5 and 10/11 straddle the two thresholds, and 0 shows that an empty list still gets
  // one column.
  const struct { int elements, colonnes; } cas[] = {{0, 1}, {4, 1}, {5, 2}, {7, 2}, {10, 2}, {11, 3}, {40, 3}};
  for (const auto& c : cas) EXPECT_EQ(ColonnesListe(c.elements), c.colonnes) << c.elements;
}

TEST(ModeleEtatRegles, ClauseWhere) {
  const QString div = QStringLiteral("INDIVIDU.DIVISION in (502001,502002)");
  const QString etab = QStringLiteral("INDIVIDU.ETABLISSEMENT in (502001)");
  // No condition gives an empty text, not a bare " where ", so the result can be appended to a
  // select as it is.
  EXPECT_EQ(ClauseWhere({}, {}), QString());
  // An empty condition and one made of spaces both count as absent.
  EXPECT_EQ(ClauseWhere({}, {QString(), QStringLiteral("  ")}), QString());
  // The empty entry between the two conditions must not leave a second " and " behind.
  EXPECT_EQ(ClauseWhere({}, {etab, QString(), div}), QStringLiteral(" where ") + etab + QStringLiteral(" and ") + div);
  EXPECT_EQ(ClauseWhere({QStringLiteral("INDIVIDU.SORTI = 0")}, {etab}),
            QStringLiteral(" where INDIVIDU.SORTI = 0 and ") + etab);
  // The lists' conditions as GetSQLCondition(true) gives them.
  EXPECT_EQ(ClauseWhere({}, {QStringLiteral(" and ") + etab, QStringLiteral(" AND ") + div}),
            QStringLiteral(" where ") + etab + QStringLiteral(" and ") + div);
  // A picked individual replaces the lists, never the form's own conditions.
  EXPECT_EQ(ClauseWhere({QStringLiteral("INDIVIDU.SORTI = 0")}, {etab, div}, 502011),
            QStringLiteral(" where INDIVIDU.SORTI = 0 and INDIVIDU.id = 502011"));
  // With no fixed condition, the individual's test follows " where " directly and both list
  // conditions disappear.
  EXPECT_EQ(ClauseWhere({}, {etab, div}, 502011), QStringLiteral(" where INDIVIDU.id = 502011"));
}

// Each record exercises one rule of the format: an accented letter, the separator inside a value,
// double quotes, and a line break.
TEST(ModeleEtatRegles, FichierCSV) {
  ClientDataSet ds;
  ds.FieldDefs().Add("ID", FieldType::Integer, 0, true);
  ds.FieldDefs().Add("DESIGNATION", FieldType::String, 40);
  ds.CreateDataSet();
  const struct { int id; const char* designation; } lignes[] = {
      {1, "3ème A"}, {2, "Dupont; Martin"}, {3, "Le \"grand\" groupe"}, {4, "deux\r\nlignes"}};
  for (const auto& l : lignes) {
    ds.Append();
    ds.FieldByName("ID").SetAsInteger(l.id);
    ds.FieldByName("DESIGNATION").SetAsString(QString::fromUtf8(l.designation));
    ds.Post();
  }
  ds.Last();  // the file starts at the first record wherever the dataset stands
  // The byte 0xE8 is "è" in Windows-1252, where UTF-8 would take two bytes, so the comparison
  // checks the encoding too. The first record needs no quotes; the last spans two physical lines,
  // its CR LF kept inside the quotes.
  const QByteArray attendu = QByteArray("ID;DESIGNATION\r\n") + "1;3" + char(0xE8) + "me A\r\n" +
                             "2;\"Dupont; Martin\"\r\n" + "3;\"Le \"\"grand\"\" groupe\"\r\n" +
                             "4;\"deux\r\nlignes\"\r\n";
  EXPECT_EQ(TexteCSV(ds), attendu);

  // A dataset without records still gives its header line, ended by CR LF.
  ClientDataSet vide;
  vide.FieldDefs().Add("NOM", FieldType::String, 10);
  vide.CreateDataSet();
  EXPECT_EQ(TexteCSV(vide), QByteArray("NOM\r\n"));
}
