/*
 * Checks the product records on plain values, without a database: the sign of the balance, the
 * defaults and label of a payment line, and the independence of a cloned movement.
 */
#include "finance/produits.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {
Money m(const char* text) { return Money::fromString(QString::fromLatin1(text)); }
}

TEST(PMFraisDetail, BalanceIsPaidPlusAidsLessDue) {
  TPMFraisDetail ligne;
  ligne.MontantDu = m("120.00");
  ligne.Paye = m("100.00");
  ligne.Aides = m("15.50");
  // 100.00 + 15.50 - 120.00 = -4.50; with aids of 20.01 the line is one cent over.
  EXPECT_EQ(ligne.Solde(), m("-4.50"));  // still due
  ligne.Aides = m("20.01");
  EXPECT_EQ(ligne.Solde(), m("0.01"));
}

TEST(PMFraisDetail, StartsActiveToday_AndAnUnassignedLineHasItsOwnName) {
  // Holds the clock still, so that the creation time can be compared exactly.
  const ClockScope clock(DateTime::fromDateTime(2025, 1, 15, 9, 30, 0));
  TPMFraisDetail ligne;
  EXPECT_TRUE(ligne.Actif);
  EXPECT_EQ(ligne.Date, DateTime::fromDateTime(2025, 1, 15, 9, 30, 0));
  ligne.Designation = QString::fromUtf8("Voyage à Londres");
  EXPECT_EQ(ligne.DesignationAffichee(), QString::fromUtf8("Voyage à Londres"));
  ligne.NonAffecte = true;
  EXPECT_EQ(ligne.DesignationAffichee(), QString::fromUtf8("<Non ventilé>"));
}

TEST(MouvementProduit, TheCloneIsAnEqualIndependentMovement) {
  TMouvementProduit mv;
  mv.Frais = 2;
  mv.PMFraisDetail = 7;
  mv.PorteMonnaie = 11;
  mv.Texte = "texte";
  mv.Montant = m("30.25");
  mv.TypeEnreg = 9;
  auto copie = TMouvementProduit::CloneMouvement(mv);
  // Changed after the cloning: a copy sharing its data would show 1 instead of 30.25.
  mv.Montant = m("1");
  EXPECT_EQ(copie->Frais, 2);
  EXPECT_EQ(copie->PMFraisDetail, 7);
  EXPECT_EQ(copie->PorteMonnaie, 11);
  EXPECT_EQ(copie->Texte, "texte");
  EXPECT_EQ(copie->Montant, m("30.25"));
  EXPECT_EQ(copie->TypeEnreg, 9);
}
