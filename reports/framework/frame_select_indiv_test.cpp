// The single-individual picker of report forms, and the WHERE text it gives.
#include "foundation/ui/skin_test_support.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "reports/framework/frame_select_indiv.h"
#include "reports/framework/modele_etat_regles.h"
#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

TEST(FrameSelectIndiv, ChoiceAndNoneAndTheWhereText) {
  SkinProgramme skin;
  TFrameSelectIndiv f;
  int appels = 0;
  // Answers at once in place of the search window, so the click follows the frame's usual path
  // without waiting for a user.
  f.Rechercher = [&](TIndivInfo& info) {
    ++appels;
    info = TIndivInfo{502011, QStringLiteral("DUPONT"), QStringLiteral("Éloïse"), 4711};
  };
  // The same list condition is passed each time, so a change in the WHERE text can come only from
  // the individual's id: 0 keeps the list, 502011 replaces it.
  const QStringList listes = {QStringLiteral("INDIVIDU.DIVISION in (13100)")};
  EXPECT_EQ(f.GetIdIndividu(), 0);
  EXPECT_EQ(ModeleEtat::ClauseWhere({}, listes, f.GetIdIndividu()), QStringLiteral(" where ") + listes.first());

  f.BtnSearchIndividu->click();
  EXPECT_EQ(appels, 1);
  EXPECT_EQ(f.GetIdIndividu(), 502011);
  EXPECT_EQ(f.EditBadge->text(), QStringLiteral("4711"));
  EXPECT_EQ(f.EditNom->text(), QString::fromUtf8("DUPONT Éloïse"));
  // The individual replaces the lists.
  EXPECT_EQ(ModeleEtat::ClauseWhere({}, listes, f.GetIdIndividu()), QStringLiteral(" where INDIVIDU.id = 502011"));
  f.resize(380, f.sizeHint().height());
  RenderScreenshot(SkinProgramme::Habiller(f), QStringLiteral("reports_frame_select_indiv.png"));

  // Clearing must reset the stored id as well as the fields, since the id is what the WHERE text
  // is built from.
  f.ButtonAucun->click();
  EXPECT_EQ(f.GetIdIndividu(), 0);
  EXPECT_EQ(f.EditBadge->text(), QString());
  EXPECT_EQ(f.EditNom->text(), QString());
}

// The report window closed (the frame gone) while the search shows, then an
// individual chosen: nothing of the frame is touched.
TEST(FrameSelectIndiv, WindowClosedWhileTheSearchShows) {
  // The host is on the heap because the search below deletes it, and the frame goes with it as its
  // child.
  auto* hote = new QWidget;
  auto* f = new TFrameSelectIndiv(hote);
  QPointer<TFrameSelectIndiv> vivant(f);
  int appels = 0;
  // The lambda goes on using its captures and info after the delete. That works only because the
  // click handler runs a copy of the function and passes a local record.
  f->Rechercher = [&](TIndivInfo& info) {
    ++appels;
    delete hote;
    info = TIndivInfo{502011, QStringLiteral("DUPONT"), QStringLiteral("Éloïse"), 4711};
  };
  f->BtnSearchIndividu->click();
  EXPECT_EQ(appels, 1);
  // The null pointer confirms that the frame really was destroyed during the click, so the handler
  // went through its early return.
  EXPECT_TRUE(vivant.isNull());
}
