// The service choice combo: its entries, their identifiers and conditions.
#include "access/services_combo.h"
#include "foundation/ui/zyl_combo_box.h"
#include <gtest/gtest.h>

namespace {
// Lists the captions in display order, the no-choice entry included, so that one comparison checks
// both content and order.
QStringList captions(const TZylComboBox& c) {
  QStringList out;
  for (int i = 0; i < c.count(); ++i) out << c.itemText(i);
  return out;
}

TEST(ServicesCombo, FillsTheBuiltInNamesWithTheNoChoiceEntryFirst) {
  TZylComboBox c;
  // 6 is passed on purpose: it must not appear as a service beside the no-choice entry.
  RemplirComboServices(&c, {1, 5, 6, 9}, QStringLiteral("ps.service"), true);
  EXPECT_EQ(captions(c), (QStringList{QStringLiteral("Tous services "), QStringLiteral("Restauration"),
                                      QStringLiteral("Cafétéria"), QStringLiteral("Foyer")}))
      << "6 is the no-choice entry, never a service";
  EXPECT_EQ(c.currentIndex(), 0);
  EXPECT_EQ(ServiceChoisi(&c), 0);
  EXPECT_EQ(c.GetSQLCondition(false), QString()) << "all services: no condition";
  // The no-choice entry holds index 0 and Restauration index 1, so index 2 is service 5.
  c.setCurrentIndex(2);
  EXPECT_EQ(ServiceChoisi(&c), 5);
  // With true the condition comes with a leading " and ", ready to be appended to an existing
  // where clause.
  EXPECT_EQ(c.GetSQLCondition(true), QStringLiteral(" and ps.service=5"));
}

TEST(ServicesCombo, WithoutTheFlagTheFirstServiceIsChosenAndARefillForgetsTheOldEntries) {
  TZylComboBox c;
  RemplirComboServices(&c, {1, 5}, QStringLiteral("ps.service"), true);
  // The second fill changes the list, the SQL field and the flag together; nothing of the first
  // may remain in any of the three.
  RemplirComboServices(&c, {7}, QStringLiteral("PORTE_MONNAIE.service"), false);
  EXPECT_EQ(captions(c), QStringList{QStringLiteral("Photocopieur")});
  // With no no-choice entry, index 0 is service 7 itself.
  EXPECT_EQ(ServiceChoisi(&c), 7);
  EXPECT_EQ(c.GetSQLCondition(false), QStringLiteral("PORTE_MONNAIE.service=7"));
  // An empty list asks for the full range of services.
  RemplirComboServices(&c, {}, QStringLiteral("s"), false);
  EXPECT_EQ(c.count(), 9) << "every service but 6: 1 to 5 and 7 to 10";
  EXPECT_FALSE(captions(c).contains(QStringLiteral("Tous services")));
}
TEST(ServicesCombo, ThePlansReadTheNoChoiceEntryAsServiceSixAndNothingAsZero) {
  TZylComboBox c;
  RemplirComboServices(&c, {1, 3, 6}, QStringLiteral("service"), true);
  EXPECT_EQ(captions(c), (QStringList{QStringLiteral("Tous services "), QStringLiteral("Restauration"),
                                      QStringLiteral("Accès")}))
      << "6 is listed once, first";
  // The same selection, index 0, reads as 6 here and as 0 through ServiceChoisi below.
  EXPECT_EQ(GetServiceCombo(&c), 6);
  EXPECT_EQ(ServiceChoisi(&c), 0) << "the histories' filter: every service, no condition";
  c.setCurrentIndex(2);
  EXPECT_EQ(GetServiceCombo(&c), 3);
  // Index -1 is a combo with nothing selected, which must not be taken for the no-choice entry.
  c.setCurrentIndex(-1);
  EXPECT_EQ(GetServiceCombo(&c), 0);
  EXPECT_EQ(GetServiceCombo(nullptr), 0);
}
}  // namespace
