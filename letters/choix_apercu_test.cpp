/*
 * Checks the choice rules without a dialog, then the two preview entry points with a lambda
 * standing in for a window. The first two tests use only local TChoixApercu objects. The third
 * goes through the globally installed functions, so it needs none installed when it starts and
 * removes its own at the end.
 */
#include "letters/choix_apercu.h"
#include "platform/base/errors.h"
#include <gtest/gtest.h>

using namespace ChoixCourrier;

TEST(ChoixApercuTest, GroupsShownStartOnTheGivenChoicesAndValidateByThemselves) {
  const struct {
    int mail, impression;
    bool mailVisible, impressionVisible;
  } groupes[] = {{0, 0, true, true}, {1, 2, true, true}, {3, 0, false, true}, {0, 3, true, false}, {3, 3, false, false}};
  for (const auto& g : groupes) {
    const TChoixApercu c(g.mail, g.impression);
    EXPECT_EQ(c.MailVisible(), g.mailVisible) << g.mail;
    EXPECT_EQ(c.ImpressionVisible(), g.impressionVisible) << g.impression;
    EXPECT_EQ(c.IndexMail(), g.mail);
    EXPECT_EQ(c.IndexImpression(), g.impression);
  }
  // A choice other than "do it" while the other group is hidden validates by itself.
  const struct {
    int mail, impression;
    bool impressionClic;
    int index;
    // Whether the click alone should validate: {3, 0, true, 1} clicks print choice 1 with mail
    // hidden and expects true, while {0, 0, true, 1} shows both groups and expects false.
    bool seul;
  } clics[] = {{3, 0, true, 1, true},   {3, 0, true, 2, true},  {3, 0, true, 0, false}, {0, 0, true, 1, false},
               {0, 3, false, 1, true},  {0, 3, false, 0, false}, {0, 0, false, 2, false}};
  for (const auto& k : clics) {
    TChoixApercu c(k.mail, k.impression);
    EXPECT_EQ(k.impressionClic ? c.ChoisirImpression(k.index) : c.ChoisirMail(k.index), k.seul)
        << k.mail << k.impression << k.index;
  }
}

TEST(ChoixApercuTest, ResultsOfOkForTheVisibleGroupsOnly) {
  for (int depart = 0; depart <= 3; ++depart) {
    TChoixApercu c(3, depart);
    // At depart 3 both groups are hidden, so nothing is clicked and impression must stay 3; starts
    // 0 to 2 end on 2.
    if (c.ImpressionVisible()) c.ChoisirImpression(2);
    c.AnnulerApercus = true;
    int mail = 3, impression = depart;
    bool continuer = true;
    c.Valider(mail, impression, continuer);
    EXPECT_EQ(mail, 3) << "a hidden group's value is left unchanged";
    EXPECT_EQ(impression, depart == 3 ? 3 : 2);
    EXPECT_FALSE(continuer);
  }
  TChoixApercu c(1, 0);
  int mail = 1, impression = 0;
  // Starts false to show that Valider also sets it to true.
  bool continuer = false;
  c.Valider(mail, impression, continuer);
  EXPECT_TRUE(continuer);
  EXPECT_EQ(mail, 1);
}

TEST(ChoixApercuTest, WithoutWindowsThePreviewIsNotAvailable) {
  int mail = 0, impression = 0;
  bool continuer = true;
  EXPECT_THROW(VisualiserRTF({"x"}, "c", mail, impression, continuer, "n"), Error);
  QStringList vu;
  InstallerVisualiseurs(
      [&](const QStringList& l, const QString& caption, int& m, int& i, bool& cont, const QString& compte) {
        vu << l << caption << compte;
        m = 1;
        i = 2;
        cont = false;
      },
      nullptr);
  VisualiserRTF({"Ligne"}, "Courrier", mail, impression, continuer, "lettre 1 sur 2");
  EXPECT_EQ(vu, QStringList({"Ligne", "Courrier", "lettre 1 sur 2"}));
  EXPECT_EQ(mail, 1);
  EXPECT_EQ(impression, 2);
  EXPECT_FALSE(continuer);
  EXPECT_THROW(VisualiserWord("f.pdf", "c", mail, impression, continuer, "n"), Error);
  // The lambda holds vu by reference, so it must be gone before vu is destroyed.
  InstallerVisualiseurs(nullptr, nullptr);
}
