#include "platform/testing/legendes.h"
#include <QtGui/QFontMetrics>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

namespace {
// A caption's blanks take room: the whole text is centred, so the words after
// leading blanks (the navigator's buttons leave room for their image that way)
// are pushed to the right, and cut there when the button is too narrow.
struct CasBouton {
  const char* legende;
  int largeurEnPlus;  // beyond the width the words alone need
  bool coupee;
};

class LegendesBoutonTest : public ::testing::TestWithParam<CasBouton> {};

TEST_P(LegendesBoutonTest, TheWordsAfterTheBlanksAreReadWhereTheyAreDrawn) {
  const CasBouton& cas = GetParam();
  QWidget fenetre;
  fenetre.resize(600, 80);
  auto* bouton = new QPushButton(QString::fromUtf8(cas.legende), &fenetre);
  bouton->setObjectName(QStringLiteral("Annuler"));
  const int mots = bouton->fontMetrics().horizontalAdvance(QStringLiteral("Annuler"));
  bouton->setGeometry(10, 10, mots + cas.largeurEnPlus, 30);
  fenetre.show();
  const QStringList coupees = LegendesCoupees(fenetre);
  EXPECT_EQ(!coupees.isEmpty(), cas.coupee) << coupees.join(QStringLiteral("\n")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cas, LegendesBoutonTest,
                         ::testing::Values(CasBouton{"Annuler", 30, false},
                                           CasBouton{"                    Annuler", 30, true},
                                           CasBouton{"     Annuler", 200, false},
                                           CasBouton{"Annuler", -10, true}));
}  // namespace
