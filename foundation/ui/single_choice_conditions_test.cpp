/*
 * Checks the filter texts by exact comparison, spaces included, since they are joined to a larger
 * query. The sort tests chain OrderByFields into OrderByClause, as a caller would.
 */
#include "foundation/ui/single_choice_conditions.h"
#include "platform/testing/qt_printers.h"
#include <gtest/gtest.h>

TEST(CheckBoxCondition, SwitchesItsClauses) {
  const QString t = QStringLiteral("BOURSIER=1"), f = QStringLiteral("BOURSIER=0");
  EXPECT_EQ(CheckBoxSQLCondition(true, true, t, f, false), "BOURSIER=1");
  EXPECT_EQ(CheckBoxSQLCondition(true, true, t, f, true), " and (BOURSIER=1) ");
  EXPECT_EQ(CheckBoxSQLCondition(true, false, t, f, true), " and (BOURSIER=0) ");
  // An empty clause must not become " and () ", which would break the query.
  EXPECT_EQ(CheckBoxSQLCondition(true, false, t, QString(), true), "");
  // Disabled wins over checked.
  EXPECT_EQ(CheckBoxSQLCondition(false, true, t, f, true), "");
  EXPECT_EQ(CheckBoxSelectionLabel(true, true, QStringLiteral("Boursiers"), QStringLiteral(" ; ")), "Boursiers ; ");
  EXPECT_EQ(CheckBoxSelectionLabel(true, false, QStringLiteral("Boursiers"), QStringLiteral(" ; ")), "");
  EXPECT_EQ(CheckBoxSelectionLabel(false, true, QStringLiteral("Boursiers"), QStringLiteral(" ; ")), "");
}

TEST(RadioGroupOrder, FallsBackToTheCaption) {
  const QStringList captions{"NOM", "CLASSE", "DATE_NAISSANCE"};
  const QStringList lists{"NOM,PRENOM", "CLASSE,NOM"};
  EXPECT_EQ(OrderByFields(captions, lists, 1), "CLASSE,NOM");
  // Index 2 is past the two lists but within the three captions, so the caption serves as the
  // field.
  EXPECT_EQ(OrderByClause(OrderByFields(captions, lists, 2), true), " ORDER BY DATE_NAISSANCE");
  EXPECT_EQ(OrderByClause(OrderByFields(captions, lists, 0), false), "NOM,PRENOM");
  EXPECT_EQ(OrderByClause(OrderByFields(captions, lists, -1), true), "");
  // With no captions even index 0 is out of range, and no keyword is added.
  EXPECT_EQ(OrderByClause(OrderByFields({}, {}, 0), true), "");
}
