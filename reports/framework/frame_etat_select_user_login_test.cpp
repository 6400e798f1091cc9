// The page "Utilisateurs" of the finance reports, on the school's copy.
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_check_list_box_tree_view.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "reports/framework/etats_test_support.h"
#include "reports/framework/frame_etat_select_user_login.h"
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QTabWidget>

namespace {

class LoginPageTest : public EtatsTest {
protected:
  // The modules are started before each test because the frame fills its list from DM() in its
  // constructor.
  void SetUp() override {
    EtatsTest::SetUp();
    demarrer();
  }
  // The logins of the FINANCES rows the condition keeps ("-" for none).
  QStringList logins(const QString& where) {
    QStringList out;
    for (const char* l : {"-", "admin", "cpe"}) {
      // coalesce turns a null login into "-", so rows without login can be counted with the same
      // bound parameter as the others. The brackets keep a condition containing "or" from escaping
      // the first test.
      const QString sql = QStringLiteral("select count(*) from FINANCES where coalesce(USER_LOGIN, '-') = ?") +
                          (where.isEmpty() ? QString() : QStringLiteral(" and (") + where + QStringLiteral(")"));
      if (scalar(sql, {U(l)}).toInt() > 0) out << U(l);
    }
    return out;
  }
};

TEST_F(LoginPageTest, ConditionOnTheLoginsChecked) {
  // The remainder of the ID by 3 spreads the rows over the three cases: ID 3 loses its login, ID 4
  // gets admin, ID 5 gets cpe.
  exec(U("update FINANCES set USER_LOGIN = null where mod(ID, 3) = 0"));
  exec(U("update FINANCES set USER_LOGIN = 'admin' where mod(ID, 3) = 1"));
  exec(U("update FINANCES set USER_LOGIN = 'cpe' where mod(ID, 3) = 2"));
  // Without a condition all three groups must be present; otherwise a login missing further down
  // would prove nothing about the condition.
  ASSERT_EQ(logins(QString()), QStringList({U("-"), U("admin"), U("cpe")}));
  QTabWidget pages;
  // Declared after the tab control, so it is destroyed first and leaves its parent before the tab
  // control deletes its remaining children.
  QWidget autre;
  pages.addTab(&autre, U("Etablissements"));
  EXPECT_EQ(TFrameEtatSelectuserLogin::TrouverFrame(&pages), nullptr);
  QString where;
  TFrameEtatSelectuserLogin::AjouterWhere(&pages, where);
  EXPECT_EQ(where, QString());

  TFrameEtatSelectuserLogin* f = TFrameEtatSelectuserLogin::AjouterOnglet(&pages, true);
  ASSERT_EQ(TFrameEtatSelectuserLogin::TrouverFrame(&pages), f);
  EXPECT_EQ(pages.tabText(1), U("Utilisateurs"));
  // isHidden reads the box's own state; isVisible would be false here, as the tab control has not
  // been shown.
  EXPECT_FALSE(f->CheckBoxDisplayLogin->isHidden());
  EXPECT_EQ(TFrameEtatSelectuserLogin::GetCaseAfficherLogin(&pages), f->CheckBoxDisplayLogin);
  // "Aucun" and the users, by login.
  ASSERT_EQ(f->ListBoxLogin->Count(), scalar(U("select count(*) from USERS")).toInt() + 1);
  EXPECT_TRUE(f->ListBoxLogin->GetIDs().contains(U("intendant")));

  // All or nothing checked: no condition.
  f->ListBoxLogin->CheckAll();
  // The text is still empty from the call above, so an empty result shows that nothing was added.
  TFrameEtatSelectuserLogin::AjouterWhere(&pages, where);
  EXPECT_EQ(where, QString());
  // Only "Aucun": the rows written without login.
  f->ListBoxLogin->UnCheckAll();
  // The first identifier stands for "Aucun"; it is taken from the list rather than written out, so
  // the test does not depend on its value.
  f->ListBoxLogin->SetCheckedIDs(f->ListBoxLogin->GetIDs().first());
  TFrameEtatSelectuserLogin::AjouterWhere(&pages, where);
  EXPECT_TRUE(where.contains(U("USER_LOGIN is null"))) << where.toStdString();
  EXPECT_EQ(logins(where), QStringList({U("-")}));
  // "Aucun" and cpe.
  where.clear();
  // The identifiers travel as one comma-separated text, here the "Aucun" entry followed by cpe.
  // The condition must then keep null and cpe rows together and drop those of admin.
  f->ListBoxLogin->SetCheckedIDs(f->ListBoxLogin->GetIDs().first() + U(",cpe"));
  TFrameEtatSelectuserLogin::AjouterWhere(&pages, where);
  EXPECT_EQ(logins(where), QStringList({U("-"), U("cpe")}));
  QString texte;
  TFrameEtatSelectuserLogin::GetSelectionLabel(&pages, U("\r\n"), texte);
  EXPECT_TRUE(texte.startsWith(U("Utilisateurs"))) << texte.toStdString();

  SkinProgramme skin;
  pages.resize(460, 260);
  // The page of logins is brought to the front, as the picture shows only the current tab.
  pages.setCurrentIndex(1);
  RenderScreenshot(pages, U("reports_frame_etat_select_user_login.png"));
}

TEST_F(LoginPageTest, LoginColumn) {
  EXPECT_EQ(TFrameEtatSelectuserLogin::GetChampLogin(true), U(", FINANCES.USER_LOGIN as LOGIN "));
  EXPECT_EQ(TFrameEtatSelectuserLogin::GetChampLogin(false), U(" , null as LOGIN "));
  // Without the login module logins are not enforced.
  QString champ;
  TFrameEtatSelectuserLogin::GetChampLogin(champ);
  EXPECT_EQ(champ, U(" , null as LOGIN "));
  QTabWidget pages;
  // The box is hidden, which alone would let the column show; the false below comes from logins
  // not being enforced.
  TFrameEtatSelectuserLogin::AjouterOnglet(&pages, false);
  EXPECT_FALSE(TFrameEtatSelectuserLogin::AfficherLogin(&pages));
}

}  // namespace
