// Gestion "badge oublié" under the program's skin: its pages, the password
// checked on leaving it, the month mode's words, "Fermer" writing what
// changed and the cancel dropping it, and the password generation.
#include "terminals/badges/badge_oubli_max_form.h"
#include "app/data/cdm_test_support.h"
#include "app/window_classes.h"
#include "foundation/ui/skin_test_support.h"
#include "platform/testing/school_badges_tickets.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "terminals/badges/fenetres_badges.h"
#include "terminals/fiche/frame_badge_oubli_print.h"
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <gtest/gtest.h>

namespace {

namespace T = Ecole::BadgesTickets;

class BadgeOubliMaxFormTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    T::Ajouter(*db);
    demarrer();
  }
  int indexDe(TBadgeOubliMaxForm& f, const char* debut) {
    return f.ComboIndividu->findText(QString::fromUtf8(debut), Qt::MatchStartsWith);
  }
  QString valeur(const QString& sql) { return scalar(sql).toString(); }
};

}  // namespace

TEST_F(BadgeOubliMaxFormTest, PagesFermerWritesAndCancelDrops) {
  OublierClassesFenetres();
  EnregistrerFenetresBadges();
  ASSERT_TRUE(TrouverClasseFenetre(U("TBadgeOubliMaxForm")));
  SkinProgramme skin;
  {
    TBadgeOubliMaxForm f;
    EXPECT_EQ(f.windowTitle(), U("Gestion \"badge oublié\""));
    f.resize(640, 420);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    RenderScreenshot(f, U("badge_oubli_regime.png"));
    // Anne: her own 0, her regime's 3, 3 this quarter.
    f.PageControl->setCurrentIndex(1);
    f.ComboIndividu->setCurrentIndex(indexDe(f, "OUBLIE Anne"));
    EXPECT_EQ(f.EditBadge->text(), U("58900"));
    EXPECT_EQ(f.LabelMaxRegime->text(), U("3"));
    EXPECT_EQ(f.EditCompte->value(), 3);
    EXPECT_EQ(f.DBEditPass->echoMode(), QLineEdit::Password);
    f.CheckAfficher->setChecked(true);
    EXPECT_EQ(f.DBEditPass->echoMode(), QLineEdit::Normal);
    RenderScreenshot(f, U("badge_oubli_individu.png"));
    // A refused password is shown, emptied and refocused.
    f.DBEditPass->setText(U("12a"));
    emit f.DBEditPass->editingFinished();
    EXPECT_EQ(ui.lastText(), U("Le mot de passe doit avoir 4 chiffres"));
    EXPECT_EQ(f.DBEditPass->text(), U(""));
    f.DBEditPass->setText(U("0707"));
    f.EditCompte->setValue(1);
    f.EditMaxIndividu->setValue(5);
    f.GridRegimes->item(0, 1)->setText(U("7"));
    f.PageControl->setCurrentIndex(2);
    RenderScreenshot(f, U("badge_oubli_configuration.png"));
    f.CheckMois->setChecked(true);
    f.PageControl->setCurrentIndex(3);
    RenderScreenshot(f, U("badge_oubli_mot_de_passe.png"));
    // Cancelled (Escape): nothing written.
    QTest::keyClick(&f, Qt::Key_Escape);
  }
  EXPECT_EQ(valeur(U("select BADGE_OUBLI_PASS from INDIVIDU where ID = 589000")), U("1234"));
  EXPECT_EQ(valeur(U("select coalesce(BADGE_OUBLI_MOIS, 0) from PARAMETRES_GENERAUX")), U("0"));
  TBadgeOubliMaxForm f;
  f.ComboIndividu->setCurrentIndex(indexDe(f, "OUBLIE Anne"));
  f.DBEditPass->setText(U("0707"));
  f.EditCompte->setValue(1);
  f.EditMaxIndividu->setValue(5);
  const QString premierRegime = f.GridRegimes->item(0, 0)->text();
  f.GridRegimes->item(0, 1)->setText(U("7"));
  f.CheckMois->setChecked(true);
  f.CheckImpressionTicket->setChecked(true);
  f.ButtonFermer->click();
  EXPECT_EQ(valeur(U("select BADGE_OUBLI_PASS || ' ' || BADGE_OUBLI_N_MAX from INDIVIDU where ID = 589000")), U("0707 5"));
  EXPECT_EQ(valeur(U("select NPASSAGE from BADGE_OUBLI_INDIVIDU where INDIVIDU = 589000 and TRIMESTRE = 2 and ANNEE = 2024")),
            U("1"));
  EXPECT_EQ(scalar(U("select BADGE_OUBLI_N_MAX from REGIME where DESIGNATION = ?"), {premierRegime}).toInt(), 7);
  EXPECT_EQ(valeur(U("select BADGE_OUBLI_MOIS from PARAMETRES_GENERAUX")), U("1"));
  EXPECT_TRUE(TFrameBadgeOubliPrint::ImpressionTicketActive());
  // Month mode: the individual page speaks of the month.
  TBadgeOubliMaxForm mois;
  EXPECT_EQ(mois.LabelCompte->text(), U("Badges oubliés dans le mois"));
}

TEST_F(BadgeOubliMaxFormTest, GenerationAsksASelectionThenConfirms) {
  TBadgeOubliMaxForm f;
  f.Selection = [] { return std::optional<QList<int>>(); };
  f.ButtonNaissance->click();
  EXPECT_EQ(ui.lastText(), U("Traitement annulé"));
  f.Selection = [] { return std::optional<QList<int>>(QList<int>{T::Anne, T::Basile}); };
  f.CheckSansMotPasse->setChecked(true);
  ui.answers.push_back(MsgButton::Oui);
  f.ButtonNaissance->click();
  EXPECT_EQ(ui.shown[ui.shown.size() - 2].text, U("Confirmer la génération des mot de passe"));
  EXPECT_EQ(ui.lastText(), U("Traitement terminé"));
  EXPECT_EQ(valeur(U("select list(coalesce(BADGE_OUBLI_PASS, '-'), ' ') from (select BADGE_OUBLI_PASS from INDIVIDU "
                     "where ID in (589000, 589001) order by ID)")),
            U("1234 2512"));
  f.CheckSansMotPasse->setChecked(false);
  ui.answers.push_back(MsgButton::Oui);
  f.ButtonNaissance->click();
  EXPECT_EQ(ui.shown[ui.shown.size() - 2].text,
            U("Confirmer la génération des mot de passe\rAttention, les mots de passe existants seront écrasés"));
  EXPECT_EQ(valeur(U("select BADGE_OUBLI_PASS from INDIVIDU where ID = 589000")), U("0705"));
}
