// Gestion "badge oublié" under the program's skin: its pages, the password
// checked on leaving it, the month mode's words, "Fermer" writing what
// changed and the cancel dropping it, and the password generation.
#include "terminals/badges/badge_oubli_max_form.h"
#include "app/data/cdm_test_support.h"
#include "app/window_classes.h"
#include "foundation/ui/modal_script.h"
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
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolButton>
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
  // The text and the caption of the result window the action opens.
  struct Resultat {
    QString titre, texte;
    int fenetres = 0;
  };
  Resultat resultat(const std::function<void()>& action, const QString& png = QString()) {
    Resultat r;
    ModalScript script;
    script.then("TFRichEditInfo", [&](QWidget* w) {
      r.titre = w->windowTitle();
      for (QLabel* l : w->findChildren<QLabel*>()) r.texte += l->text() + U("\n");
      r.texte += w->findChild<QTextEdit*>()->toPlainText();
      ++r.fenetres;
      if (!png.isEmpty()) SaveScreenshot(*w, png);
      static_cast<QDialog*>(w)->reject();
    });
    action();
    return r;
  }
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

TEST_F(BadgeOubliMaxFormTest, ListsOfEverybodyOrOfTheChosenIndividual) {
  SkinProgramme skin;
  TBadgeOubliMaxForm f;
  // Tickets were printed: their list is offered.
  EXPECT_FALSE(f.ButtonListeTickets->isHidden());
  Resultat oublis = resultat([&] { f.ButtonListeOublis->click(); }, U("badge_oubli_liste.png"));
  EXPECT_EQ(oublis.titre, U("Badge oublié"));
  EXPECT_TRUE(oublis.texte.contains(U("Liste des badges oubliés dans le trimestre")));
  EXPECT_TRUE(oublis.texte.contains(QRegularExpression(U("58900 +OUBLIE +Anne +3"))));
  const Resultat tickets = resultat([&] { f.ButtonListeTickets->click(); });
  EXPECT_EQ(tickets.titre, U("Ticket Badge oublié"));
  EXPECT_TRUE(tickets.texte.contains(U("Liste des tickets \"badge oublié\" utilisés depuis 30 jours")));
  EXPECT_TRUE(tickets.texte.contains(U("OUBLIE")));

  // For the chosen individual: none chosen yet, then Basile who has none.
  f.RadioIndividu->setChecked(true);
  f.ButtonListeOublis->click();  // no window: the message alone
  EXPECT_EQ(ui.lastText(), U("Veuillez sélectionner un individu"));
  f.ComboIndividu->setCurrentIndex(indexDe(f, "OUBLIE Basile"));
  oublis = resultat([&] { f.ButtonListeOublis->click(); });
  EXPECT_EQ(oublis.fenetres, 1);
  EXPECT_FALSE(oublis.texte.contains(U("Anne")));
  EXPECT_FALSE(resultat([&] { f.ButtonListeTickets->click(); }).texte.contains(U("OUBLIE")));

  // Without any ticket the tickets' list is not offered.
  exec(U("delete from BADGE_OUBLI_PASSAGE"));
  TBadgeOubliMaxForm sansTicket;
  EXPECT_TRUE(sansTicket.ButtonListeTickets->isHidden());
}

TEST_F(BadgeOubliMaxFormTest, F5ReadsTheCountAgainAndFermerWritesOnlyWhatChanged) {
  TBadgeOubliMaxForm f;
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  // A badge typed then Enter chooses the individual; the window stays open.
  f.PageControl->setCurrentIndex(1);
  f.EditBadge->setFocus();
  QTest::keyClicks(f.EditBadge, U("58900"));
  QTest::keyClick(f.EditBadge, Qt::Key_Return);
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(f.ComboIndividu->currentIndex(), indexDe(f, "OUBLIE Anne"));
  EXPECT_EQ(f.EditCompte->value(), 3);
  // A reader counts a forgotten badge while the window is open.
  exec(U("update BADGE_OUBLI_INDIVIDU set NPASSAGE = 4 where INDIVIDU = 589000 and TRIMESTRE = 2 and ANNEE = 2024"));
  QTest::keyClick(&f, Qt::Key_F5);
  EXPECT_EQ(f.EditCompte->value(), 4);
  exec(U("update BADGE_OUBLI_INDIVIDU set NPASSAGE = 6 where INDIVIDU = 589000 and TRIMESTRE = 2 and ANNEE = 2024"));
  // Only Basile's allowance changes: Anne's count stays the readers', and
  // nobody else gets a period row.
  f.ComboIndividu->setCurrentIndex(indexDe(f, "OUBLIE Basile"));
  f.EditMaxIndividu->setValue(4);
  f.ButtonFermer->click();
  EXPECT_EQ(valeur(U("select NPASSAGE from BADGE_OUBLI_INDIVIDU where INDIVIDU = 589000 and TRIMESTRE = 2 and ANNEE = 2024")),
            U("6"));
  EXPECT_EQ(valeur(U("select BADGE_OUBLI_N_MAX from INDIVIDU where ID = 589001")), U("4"));
  EXPECT_EQ(valeur(U("select count(*) from BADGE_OUBLI_INDIVIDU where INDIVIDU <> 589000")), U("0"));
}

TEST_F(BadgeOubliMaxFormTest, PasswordGridFiltersAndTheList) {
  SkinProgramme skin;
  TBadgeOubliMaxForm f;
  const auto lignes = [&](QRadioButton* filtre) {
    filtre->setChecked(true);
    return f.GridMotsPasse->rowCount();
  };
  const QString horsTempo = U(" from INDIVIDU i left join DIVISION d on d.ID = i.DIVISION where (d.ID is null or "
                              "d.DESIGNATION not like 'TEMPO%')");
  const int avec = scalar(U("select count(*)") + horsTempo + U(" and coalesce(i.BADGE_OUBLI_PASS, '') <> ''")).toInt();
  const int tous = scalar(U("select count(*)") + horsTempo).toInt();
  ASSERT_GT(avec, 0);
  EXPECT_EQ(lignes(f.RadioAvecMotPasse), avec);
  EXPECT_EQ(lignes(f.RadioSansMotPasse), tous - avec);
  EXPECT_EQ(lignes(f.RadioMotsPasseTous), tous);
  // By name at first.
  EXPECT_LT(f.GridMotsPasse->item(0, 0)->text(), f.GridMotsPasse->item(tous - 1, 0)->text());
  EXPECT_LT(tous, scalar(U("select count(*) from INDIVIDU")).toInt());  // the TEMPO division's left out
  f.RadioAvecMotPasse->setChecked(true);
  EXPECT_EQ(f.GridMotsPasse->item(0, 2)->text().size(), 4);
  // Sorted by birth date on a click of its title: dates, not texts.
  f.RadioMotsPasseTous->setChecked(true);
  f.GridMotsPasse->sortItems(3, Qt::AscendingOrder);
  QList<QDate> dates;
  for (int r = 0; r < f.GridMotsPasse->rowCount(); ++r)
    if (!f.GridMotsPasse->item(r, 3)->text().isEmpty())
      dates << QDate::fromString(f.GridMotsPasse->item(r, 3)->text(), U("dd/MM/yyyy"));
  ASSERT_GT(dates.size(), 1);
  EXPECT_TRUE(std::is_sorted(dates.begin(), dates.end()));
  f.RadioAvecMotPasse->setChecked(true);
  EXPECT_EQ(f.GridMotsPasse->item(0, 3)->text(), U("07/05/2009"));
  f.resize(700, 460);
  f.PageControl->setCurrentIndex(3);
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  RenderScreenshot(f, U("badge_oubli_grille_mots_de_passe.png"));
  const Resultat liste = resultat([&] { f.ButtonListeMotsPasse->click(); }, U("badge_oubli_liste_mots_de_passe.png"));
  EXPECT_EQ(liste.titre, U("Liste des mots de passe"));
  EXPECT_TRUE(liste.texte.contains(QRegularExpression(U("nom prenom +badge +mot de passe +date naissance"))));
  EXPECT_TRUE(liste.texte.contains(QRegularExpression(U("OUBLIE Anne +58900 +1234"))));
}

TEST_F(BadgeOubliMaxFormTest, GenerationAsksASelectionThenConfirms) {
  TBadgeOubliMaxForm f;
  f.Selection = [] { return std::optional<QList<int>>(); };
  f.ButtonNaissance->click();
  EXPECT_EQ(ui.lastText(), U("Traitement annulé"));
  f.Selection = [] { return std::optional<QList<int>>(QList<int>{T::Anne, T::Basile}); };
  f.CheckSansMotPasse->setChecked(true);
  ui.answers.push_back(MsgButton::Oui);
  // The selection's passwords are listed, then the lists are the individual's.
  const Resultat liste = resultat([&] { f.ButtonNaissance->click(); });
  EXPECT_EQ(liste.titre, U("Liste des mots de passe"));
  EXPECT_TRUE(liste.texte.contains(QRegularExpression(U("OUBLIE Basile +58901 +2512"))));
  EXPECT_FALSE(liste.texte.contains(U("OUBLIE Carla")));
  EXPECT_TRUE(f.RadioIndividu->isChecked());
  EXPECT_EQ(ui.shown[ui.shown.size() - 2].text, U("Confirmer la génération des mot de passe"));
  EXPECT_EQ(ui.lastText(), U("Traitement terminé"));
  EXPECT_EQ(valeur(U("select list(coalesce(BADGE_OUBLI_PASS, '-'), ' ') from (select BADGE_OUBLI_PASS from INDIVIDU "
                     "where ID in (589000, 589001) order by ID)")),
            U("1234 2512"));
  f.CheckSansMotPasse->setChecked(false);
  ui.answers.push_back(MsgButton::Oui);
  resultat([&] { f.ButtonNaissance->click(); });
  EXPECT_EQ(ui.shown[ui.shown.size() - 2].text,
            U("Confirmer la génération des mot de passe\rAttention, les mots de passe existants seront écrasés"));
  EXPECT_EQ(valeur(U("select BADGE_OUBLI_PASS from INDIVIDU where ID = 589000")), U("0705"));
}

// A regime's allowance that is not a number is refused naming the regime:
// nothing is written and the window stays, instead of the text read as 0
// (no forgotten badge allowed any more).
TEST_F(BadgeOubliMaxFormTest, ARegimesAllowanceThatIsNotANumberIsRefused) {
  TBadgeOubliMaxForm f;
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  int trois = -1;
  for (int r = 0; r < f.GridRegimes->rowCount(); ++r)
    if (f.GridRegimes->item(r, 0)->text() == U("OUBLI TROIS")) trois = r;
  ASSERT_GE(trois, 0);
  ASSERT_EQ(f.GridRegimes->item(trois, 1)->text(), U("3"));
  for (const char* saisie : {"3a", "-1", "99999999999", ""}) {
    f.GridRegimes->item(trois, 1)->setText(U(saisie));
    f.EditMaxIndividu->setValue(0);
    f.ButtonFermer->click();
    EXPECT_TRUE(f.isVisible()) << saisie;
    EXPECT_EQ(ui.lastText(), U("Le nombre de badges oubliés autorisés du régime OUBLI TROIS doit être un nombre entier "
                               "positif ou nul (\"%1\")")
                                 .arg(U(saisie)));
    EXPECT_EQ(valeur(U("select BADGE_OUBLI_N_MAX from REGIME where ID = 589000")), U("3")) << saisie;
  }
  f.GridRegimes->item(trois, 1)->setText(U(" 4 "));
  f.ButtonFermer->click();
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(valeur(U("select BADGE_OUBLI_N_MAX from REGIME where ID = 589000")), U("4"));
}

// A badge typed with its leading zeros chooses its individual; a badge that
// nobody has says so and leaves the chosen individual and his badge shown,
// so that what is typed next lands on the individual the window shows; two
// individuals on one badge: the first of the list.
TEST_F(BadgeOubliMaxFormTest, ABadgeTypedIsReadAsANumberAndAnUnknownOneSaysSo) {
  TBadgeOubliMaxForm f;
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  f.PageControl->setCurrentIndex(1);
  const auto taper = [&](const char* badge) {
    f.EditBadge->setFocus();
    f.EditBadge->clear();
    QTest::keyClicks(f.EditBadge, U(badge));
    QTest::keyClick(f.EditBadge, Qt::Key_Return);
  };
  taper("0058901");
  EXPECT_EQ(f.ComboIndividu->currentIndex(), indexDe(f, "OUBLIE Basile"));
  EXPECT_EQ(f.EditBadge->text(), U("58901"));
  taper(" 58900 ");
  EXPECT_EQ(f.ComboIndividu->currentIndex(), indexDe(f, "OUBLIE Anne"));
  const auto messages = ui.shown.size();
  taper("99999");
  EXPECT_EQ(ui.shown.size(), messages + 1);
  EXPECT_EQ(ui.lastText(), U("Badge inconnu : 99999"));
  EXPECT_EQ(f.ComboIndividu->currentIndex(), indexDe(f, "OUBLIE Anne"));
  EXPECT_EQ(f.EditBadge->text(), U("58900"));
  taper("58A00");
  EXPECT_EQ(ui.lastText(), U("Badge inconnu : 58A00"));
  EXPECT_EQ(f.EditBadge->text(), U("58900"));
  // Emptied then Enter: the chosen individual's badge comes back, nothing said.
  taper("");
  EXPECT_EQ(ui.shown.size(), messages + 2);
  EXPECT_EQ(f.EditBadge->text(), U("58900"));
  // Anne's allowance typed after the unknown badge is Anne's.
  f.EditMaxIndividu->setValue(5);
  f.ButtonFermer->click();
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(valeur(U("select BADGE_OUBLI_N_MAX from INDIVIDU where ID = 589000")), U("5"));
  EXPECT_EQ(valeur(U("select count(*) from INDIVIDU where BADGE_OUBLI_N_MAX = 5")), U("1"));

  // A badge held twice, as a database from before the rule may hold it.
  exec(U("alter trigger INDIVIDU_BADGES_UNIQUES inactive"));
  exec(U("update INDIVIDU set BADGE = 58901 where ID = 589002"));
  exec(U("alter trigger INDIVIDU_BADGES_UNIQUES active"));
  TBadgeOubliMaxForm g;
  g.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
  g.PageControl->setCurrentIndex(1);
  g.EditBadge->setFocus();
  QTest::keyClicks(g.EditBadge, U("58901"));
  QTest::keyClick(g.EditBadge, Qt::Key_Return);
  EXPECT_EQ(g.ComboIndividu->currentIndex(), indexDe(g, "OUBLIE Basile"));
}
