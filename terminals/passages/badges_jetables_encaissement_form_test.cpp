// The sale window of disposable badges on the school's copy, under the
// program's skin: browsing and searching, a sale with and without aid and
// its receipt, a refused check, the card terminal.
#include "terminals/passages/badges_jetables_encaissement_form.h"
#include "app/window_classes.h"
#include "app/session/dm_login.h"
#include "foundation/common/montants_saisis_cas.h"
#include "platform/testing/school_droits.h"
#include "foundation/ui/skin_test_support.h"
#include "platform/testing/school_badges_tickets.h"
#include "platform/testing/screenshot.h"
#include "terminals/badges/badges_test_support.h"
#include "terminals/passages/fenetres_passages.h"
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTableWidget>
#include <gtest/gtest.h>

namespace {

// The fixture replaces the window's services with lambdas that answer from the public flags and
// record each call in the lists. They capture `this` and read a flag when called, so a test can
// change an answer while a window is open, as TheCardTerminal does with carteAcceptee. A window
// must not outlive the fixture.
class EncaissementJetablesTest : public BadgesTest {
protected:
  void SetUp() override {
    BadgesTest::SetUp();
    Ecole::BadgesTickets::Ajouter(*db);
    // Services is static and shared by all windows of the process, so the previous factory is kept
    // here and put back in TearDown. Otherwise a later test would call lambdas whose fixture is
    // gone.
    avant_ = TFBadgeJetableEncaissement::Services;
    TFBadgeJetableEncaissement::Services = [this](TFBadgeJetableEncaissement&) {
      ServicesBadgesJetables s;
      s.ModeTicket = [this] { return ticket; };
      s.CarteActivee = [this] { return carte; };
      s.PayerParCarte = [this](Money m) {
        paiements << m;
        return carteAcceptee;
      };
      s.DemanderImpression = [this](int mode) {
        modesRecu << mode;
        return imprimer;
      };
      // The number is fixed: 700 in a row or on a receipt shows that it came from this service and
      // was not typed.
      s.ProchainNumeroRecu = [] { return 700; };
      s.ImprimerRecu = [this](const Trecu& r) { recus << r; };
      // The answer is yes each time, so a card payment in these tests fails only through
      // carteAcceptee. The text is kept for the tests that check the wording.
      s.Confirmer = [this](const QString& q) {
        questions << q;
        return true;
      };
      // The label goes into the same list as the confirmations, so `questions` holds both kinds in
      // the order they were asked.
      s.SaisieRecherche = [this](const QString& label) {
        questions << label;
        return recherche;
      };
      s.Message = [this](const QString& m) { messages << m; };
      return s;
    };
  }
  void TearDown() override {
    TFBadgeJetableEncaissement::Services = avant_;
    OublierClassesFenetres();
    BadgesTest::TearDown();
  }
  // Each sale as "first-last" in ascending order, for example "1-50", so one comparison shows a
  // sale added, lost or changed in range.
  QStringList ventes() { return colonne(U("select DEBUT || '-' || FIN from BADGE_JETABLE order by DEBUT")); }
  // The texts of one row, column by column. Each cell must hold an item, since item() returns null
  // for an empty cell and is dereferenced here.
  QStringList ligne(const QTableWidget* t, int r) {
    QStringList l;
    for (int c = 0; c < t->columnCount(); ++c) l << t->item(r, c)->text();
    return l;
  }

  bool ticket = false, carte = false, carteAcceptee = true, imprimer = false;
  QString recherche;
  QList<Money> paiements;
  QList<int> modesRecu;
  QList<Trecu> recus;
  QStringList questions, messages;

private:
  std::function<ServicesBadgesJetables(TFBadgeJetableEncaissement&)> avant_;
};

}  // namespace

TEST_F(EncaissementJetablesTest, BrowsingSearchingAndTheRegisteredWindow) {
  EnregistrerFenetresPassages();
  const FabriqueFenetre* fabrique = TrouverClasseFenetre(U("TFBadgeJetableEncaissement"));
  ASSERT_TRUE(fabrique);
  {
    // On a sale id: that sale only.
    std::unique_ptr<QWidget> w(fabrique->Creer(0, Ecole::BadgesTickets::VenteUtilisee));
    // The factory returns a plain QWidget, so the cast proves which class was registered. `w`
    // keeps the ownership and `f` only borrows it.
    auto* f = qobject_cast<TFBadgeJetableEncaissement*>(w.get());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), U("Encaissement des badges jetables"));
    ASSERT_EQ(f->Liste->rowCount(), 1);
    EXPECT_EQ(f->EditDebut->value(), 51);
  }
  SkinProgramme skin;
  TFBadgeJetableEncaissement f;
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  // The last numbers first, with quantity and amount due.
  ASSERT_EQ(f.Liste->rowCount(), 3);
  // Amount due is quantity times price: 1 x 3,00 = 3,00 here, and 50 x 2,50 = 125,00 for the sale
  // 1-50 in the last row.
  EXPECT_EQ(ligne(f.Liste, 0), (QStringList{U("23456"), U("23456"), U("1"), U("3,00"), U("3,00"), U("03/02/2025"), U("0")}));
  EXPECT_EQ(ligne(f.Liste, 2), (QStringList{U("1"), U("50"), U("50"), U("2,50"), U("125,00"), U("10/01/2025"), U("0")}));
  // Ticket generation is hidden outside ticket mode; no card button without the terminal.
  EXPECT_FALSE(f.ButtonTicket->isVisible());
  // isVisible() is false for every child of a window that is not shown, so these checks mean
  // something only after the wait for exposure above.
  EXPECT_FALSE(f.ButtonCB->isVisible());
  EXPECT_FALSE(f.ButtonValider->isEnabled());
  // "Rechercher" on badge 30: the sale 1-50 becomes current.
  recherche = U("30");
  f.ButtonRechercher->click();
  EXPECT_EQ(questions.value(0), U("badge"));
  // 30 is neither end of its sale: the search has to find the range that contains it. With the
  // last numbers first, 1-50 is row 2.
  EXPECT_EQ(f.Liste->currentRow(), 2);
  EXPECT_EQ(f.EditMontantDu->text(), U("125,00"));
  EXPECT_EQ(f.EditReference->text(), U("CHQ 1234"));
  EXPECT_EQ(f.EditTire->text(), U("DUPOND"));
  EXPECT_EQ(f.ModeCombo->currentText(), U("Chèque"));
  RenderScreenshot(f, U("badges_jetables_encaissement.png"));
  // A number sold to nobody changes nothing.
  recherche = U("61");
  // 61 is one past the end of the sale 51-60, so this also checks the upper bound of the range.
  // The row stays where the search for 30 left it.
  f.ButtonRechercher->click();
  EXPECT_EQ(f.Liste->currentRow(), 2);
  // The receipt of a sale never printed takes the next number once.
  f.ButtonRecu->click();
  // An ASSERT, because the lines below index recus[0]: with an empty list the test has to stop
  // here.
  ASSERT_EQ(recus.size(), 1);
  EXPECT_EQ(recus[0].NumRecu, 700);
  EXPECT_EQ(recus[0].Montant, Money::fromString(U("125")));
  EXPECT_EQ(recus[0].Mode, U("Chèque"));
  EXPECT_EQ(recus[0].Reference, U("CHQ 1234"));
  EXPECT_EQ(recus[0].Tire, U("DUPOND"));
  EXPECT_EQ(recus[0].DateRecu.toQDate(), QDate(2025, 1, 10));
  // Read back from the table, so the number is known to be stored with the sale and not just shown
  // in EditRecu.
  EXPECT_EQ(colonne(U("select RECU from BADGE_JETABLE where ID = 589000")), QStringList{U("700")});
  EXPECT_EQ(f.EditRecu->text(), U("700"));
}

TEST_F(EncaissementJetablesTest, ASaleWithoutAidAndWithItsReceipt) {
  // With a yes to the print question, Valider goes on to number and print the receipt of the new
  // sale.
  imprimer = true;
  TFBadgeJetableEncaissement f;
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  EXPECT_FALSE(f.GroupAide->isVisible());
  f.ButtonAjouter->click();
  // After the largest number sold, with its price.
  EXPECT_EQ(f.EditDebut->value(), 23457);
  EXPECT_EQ(f.EditMontant->text(), U("3,00"));
  EXPECT_EQ(f.EditDate->date(), QDate::currentDate());
  // 23457 to 23460 is 4 badges, both ends included. At 2,50 each the amount due is 10,00.
  f.EditFin->setValue(23460);
  f.EditMontant->clear();
  // Sent as key presses so that the change of "." to "," is exercised. The field keeps "2,5" as
  // typed while the amount due is already worked out from it.
  QTest::keyClicks(f.EditMontant, U("2.5"));
  EXPECT_EQ(f.EditMontant->text(), U("2,5"));
  EXPECT_EQ(f.EditQuantite->text(), U("4"));
  EXPECT_EQ(f.EditMontantDu->text(), U("10,00"));
  f.ModeCombo->setCurrentIndex(f.ModeCombo->findText(U("Espèces")));
  // Typed in lower case on purpose: the row and the receipt are both expected to carry "MARTIN".
  f.EditTire->setText(U("martin"));
  f.ButtonValider->click();
  EXPECT_TRUE(messages.isEmpty()) << messages.join(U("|")).toStdString();
  EXPECT_EQ(f.Saisie(), 0);
  EXPECT_EQ(colonne(U("select MONTANT || ' ' || MONTANT_DU || ' ' || MODE || ' ' || TIRE || ' ' || RECU from "
                      "BADGE_JETABLE where DEBUT = 23457")),
            QStringList{U("2.50 10.00 2 MARTIN 700")});
  // A sale also switches its numbers on: one active row for each badge of the range, tied to the
  // sale by NOPIC. 4 badges sold give 4 rows.
  EXPECT_EQ(colonne(U("select count(*) from BADGE_JETABLE_GESTION where BADGE between 23457 and 23460 and ACTIF = 1 "
                      "and NOPIC = (select ID from BADGE_JETABLE where DEBUT = 23457)")),
            QStringList{U("4")});
  // Asked for the badge sale's mode, and printed with the new number.
  EXPECT_EQ(modesRecu, QList<int>{2});
  ASSERT_EQ(recus.size(), 1);
  EXPECT_EQ(recus[0].NumRecu, 700);
  EXPECT_EQ(recus[0].Montant, Money::fromString(U("10")));
  EXPECT_EQ(recus[0].Tire, U("MARTIN"));
  // The new sale holds the largest numbers, so it comes first in the list, and it stays current
  // after the list is filled again.
  EXPECT_EQ(f.Liste->currentRow(), 0);
  EXPECT_EQ(f.Liste->item(0, 0)->text(), U("23457"));
}

// A receipt number typed as anything but a number is refused, instead of
// stored as 0 (a receipt never printed, numbered again at the next print).
TEST_F(EncaissementJetablesTest, AReceiptNumberThatIsNotANumberIsRefused) {
  TFBadgeJetableEncaissement f;
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  f.ButtonAjouter->click();
  f.EditFin->setValue(23460);
  f.ModeCombo->setCurrentIndex(f.ModeCombo->findText(U("Espèces")));
  // Counted before the attempts, so that each refusal can be shown to add no row.
  const int ventes = entier(U("select count(*) from BADGE_JETABLE"));
  // "7x" is not a number at all; "-4" is one, but negative. A refusal leaves the window inserting,
  // so the second text is tried on the same sale without another Ajouter.
  for (const char* saisie : {"7x", "-4"}) {
    f.EditRecu->setText(U(saisie));
    f.ButtonValider->click();
    // Messages add up over the loop, so the last one is read. QList::value() gives an empty string
    // for index -1, so a missing message fails the check instead of crashing.
    EXPECT_EQ(messages.value(messages.size() - 1), U("Numéro de reçu invalide : \"%1\"").arg(U(saisie)));
    EXPECT_EQ(f.Saisie(), 1) << saisie;
    EXPECT_EQ(entier(U("select count(*) from BADGE_JETABLE")), ventes) << saisie;
  }
  // Spaces around the number are accepted. `imprimer` is false here, so the 12 stored below is the
  // typed number and not one taken from the service.
  f.EditRecu->setText(U(" 12 "));
  f.ButtonValider->click();
  EXPECT_EQ(f.Saisie(), 0);
  EXPECT_EQ(colonne(U("select RECU from BADGE_JETABLE where DEBUT = 23457")), QStringList{U("12")});
}

TEST_F(EncaissementJetablesTest, ASaleWithAidShowsWhatIsCollected) {
  // Set before the window is built, so that the aid group is already there when it is first shown.
  exec(U("update PARAM_BOURSES set AIDE_BADGE_JETABLE_ACTIF = 1"));
  SkinProgramme skin;
  TFBadgeJetableEncaissement f;
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  EXPECT_TRUE(f.GroupAide->isVisible());
  f.ButtonAjouter->click();
  // 23457 and 23458 at the proposed 3,00 make 6,00 due. The aid of 1,50 leaves 4,50 to collect,
  // and the amount due itself does not go down.
  f.EditFin->setValue(23458);
  f.ModeCombo->setCurrentIndex(f.ModeCombo->findText(U("Espèces")));
  f.EditAideMontant->setText(U("1,50"));
  QTest::keyClicks(f.EditAideMontant, U("."));  // a "." becomes ","
  EXPECT_EQ(f.EditAideMontant->text(), U("1,50,"));
  // The key press above left "1,50,", which is not an amount, so the field is set again before the
  // totals are checked.
  f.EditAideMontant->setText(U("1,50"));
  f.AideCombo->setCurrentIndex(f.AideCombo->findText(U("FONDS SOCIAL")));
  EXPECT_EQ(f.EditMontantDu->text(), U("6,00"));
  EXPECT_EQ(f.EditMontantEncaisse->text(), U("4,50"));
  RenderScreenshot(f, U("badges_jetables_encaissement_aide.png"));
  f.ButtonValider->click();
  EXPECT_TRUE(messages.isEmpty()) << messages.join(U("|")).toStdString();
  EXPECT_EQ(colonne(U("select AIDE || ' ' || AIDE_MONTANT || ' ' || MONTANT_ENCAISSE from BADGE_JETABLE where DEBUT = "
                      "23457")),
            QStringList{U("1 1.50 4.50")});
  // The print question was answered no, so the sale is stored without any receipt being printed.
  EXPECT_TRUE(recus.isEmpty());
}

TEST_F(EncaissementJetablesTest, ARefusedCheckWritesNothing) {
  struct Cas {
    int debut, fin;
    const char* prix;
    const char* message;
  };
  // One case for each check: 40-60 runs over numbers already sold and the message names the first
  // of them, 70-65 is reversed, and 70-71 has no price.
  for (const Cas& c : {Cas{40, 60, "2,50", "Badge 40 déjà encaissé"}, Cas{70, 65, "2,50", "Badge de début supérieur au badge de fin"},
                       Cas{70, 71, "", "Prix unitaire non renseigné"}}) {
    // The list belongs to the fixture and outlives each window. It is emptied because the check
    // below compares the whole list, which also proves that only one message was shown.
    messages.clear();
    TFBadgeJetableEncaissement f;
    f.ButtonAjouter->click();
    f.EditDebut->setValue(c.debut);
    f.EditFin->setValue(c.fin);
    f.EditMontant->setText(QString::fromLatin1(c.prix));
    f.ButtonValider->click();
    EXPECT_EQ(messages, QStringList{QString::fromUtf8(c.message)});
    // Still inserting, the sale as typed, nothing stored.
    EXPECT_EQ(f.Saisie(), 1);
    EXPECT_EQ(f.EditDebut->value(), c.debut);
    EXPECT_EQ(ventes(), (QStringList{U("1-50"), U("51-60"), U("23456-23456")}));
    // 65 to 71 covers the numbers of the last two cases: a refused sale must not leave badges
    // switched on either.
    EXPECT_EQ(colonne(U("select count(*) from BADGE_JETABLE_GESTION where BADGE between 65 and 71")), QStringList{U("0")});
    f.ButtonAnnuler->click();
    EXPECT_EQ(f.Saisie(), 0);
  }
}

TEST_F(EncaissementJetablesTest, TheCardTerminal) {
  // Set before the window is built, so the terminal is already active when the window sets up its
  // buttons.
  carte = true;
  TFBadgeJetableEncaissement f;
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  f.ButtonAjouter->click();
  f.EditFin->setValue(23458);
  f.ModeCombo->setCurrentIndex(f.ModeCombo->findText(U("<CARTE BANCAIRE>")));
  // The card mode takes the reference.
  EXPECT_FALSE(f.EditReference->isEnabled());
  f.ButtonValider->click();
  EXPECT_TRUE(messages.isEmpty()) << messages.join(U("|")).toStdString();
  // The terminal is called once, for the whole sale: 2 badges x 3,00 = 6.
  EXPECT_EQ(paiements, QList<Money>{Money::fromString(U("6"))});
  // The accepted payment leaves this text as the reference. It is what sets this sale apart from
  // the one opened in `g` below, which gets the plain question.
  EXPECT_EQ(colonne(U("select REFERENCE from BADGE_JETABLE where DEBUT = 23457")), QStringList{U("<CARTE BANCAIRE>")});
  // Browsing a card sale shows "CB"; a second payment is asked as such and refused.
  ASSERT_TRUE(f.ButtonCB->isVisible());
  // The window is already open; the service reads the flag at the call, so the next payment is
  // refused.
  carteAcceptee = false;
  f.ButtonCB->click();
  EXPECT_EQ(questions.value(0), U("Une transaction par carte bancaire semble avoir déjà été faite pour cet encaissement\r "
                                  "Confirmer une nouvelle transaction par carte bancaire ? "));
  EXPECT_EQ(messages, QStringList{U("Transaction annulée ! ")});
  // A refused card payment of a new sale stores nothing.
  messages.clear();
  f.ButtonAjouter->click();
  f.ModeCombo->setCurrentIndex(f.ModeCombo->findText(U("<CARTE BANCAIRE>")));
  f.ButtonValider->click();
  EXPECT_EQ(messages, QStringList{TBadgesJetables::MessageTransactionAnnulee()});
  // The three sales of the test data and the one paid above; the refused sale is not among them.
  EXPECT_EQ(ventes().size(), 4);
  // The entry stays open after the refusal, so it has to be cancelled before the test goes on.
  EXPECT_EQ(f.Saisie(), 1);
  f.ButtonAnnuler->click();
  // "CB" on a card sale not yet paid by card, accepted.
  exec(U("update BADGE_JETABLE set MODE = 3 where ID = 589002"));
  // Opened after the update, so the window loads the sale with its card mode. Its reference does
  // not yet show a card payment.
  TFBadgeJetableEncaissement g(Ecole::BadgesTickets::VenteUtilisee);
  g.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
  // The list still holds the question asked for the first sale, and the check below compares it
  // whole.
  questions.clear();
  carteAcceptee = true;
  g.ButtonCB->click();
  EXPECT_EQ(questions, QStringList{U("Confirmer l'encaissement par carte bancaire ? ")});
  EXPECT_EQ(colonne(U("select REFERENCE from BADGE_JETABLE where ID = 589002")), QStringList{U("<CARTE BANCAIRE>")});
  EXPECT_EQ(g.EditReference->text(), U("<CARTE BANCAIRE>"));
}

// A price or an aid typed below the cent is taken to the cent by the
// installation's rule: the amount due shown, the card charge, the stored
// price and amounts and the printed receipt are that price times the
// quantity.
TEST_F(EncaissementJetablesTest, TypedAmountsGoToTheCentShownChargedStoredAndPrinted) {
  exec(U("update PARAM_BOURSES set AIDE_BADGE_JETABLE_ACTIF = 1"));
  carte = true;
  imprimer = true;
  TFBadgeJetableEncaissement f;
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  ASSERT_TRUE(f.GroupAide->isVisible());
  // Writes an amount as the window shows it: two decimals and a comma, so 2.5 gives "2,50".
  auto texte = [](Money m) { return m.toString(2).replace(QLatin1Char('.'), QLatin1Char(',')); };
  for (const bool vrai : {false, true}) {
    // `regle` lives for one turn of the outer loop, and MontantAttendu gets the same flag, so the
    // expected prices and the window follow the same rule.
    RegleArrondiPour regle(vrai);
    for (const MontantSaisiCas& c : MontantsSaisis) {
      SCOPED_TRACE(std::string(c.texte) + (vrai ? " vrai" : " inférieur"));
      const Money prix = MontantAttendu(c, vrai);
      // The price goes to the cent before it is multiplied. If 1,006 is taken to 1,01, ten badges
      // cost 10,10 and not 10,06.
      const Money du = prix * qint64(10);
      paiements.clear();
      recus.clear();
      messages.clear();
      f.ButtonAjouter->click();
      // The first number moves on with each stored sale, so it is read from the window. It then
      // serves as the key that finds the row of this case.
      const int debut = f.EditDebut->value();
      // Both ends count, so debut + 9 gives the 10 badges used for `du`.
      f.EditFin->setValue(debut + 9);
      // A new sale comes with a proposed price, so the field is emptied before the keys are sent.
      f.EditMontant->clear();
      QTest::keyClicks(f.EditMontant, QString::fromUtf8(c.texte));
      EXPECT_EQ(f.EditMontantDu->text(), texte(du));
      // Key presses alone do not end the editing, so the signal is sent by hand. The amount due
      // was right before it; the price field itself is rewritten to the cent only now.
      emit f.EditMontant->editingFinished();
      EXPECT_EQ(f.EditMontant->text(), texte(prix)) << "shown as held";
      // The aid equals the price of one badge, so it stays below the amount due for ten. Without a
      // positive price there is no aid, and the amount collected must equal the amount due.
      const Money aide = prix > Money() ? prix : Money();
      if (prix > Money()) {
        QTest::keyClicks(f.EditAideMontant, QString::fromUtf8(c.texte));
        f.AideCombo->setCurrentIndex(f.AideCombo->findText(U("FONDS SOCIAL")));
        emit f.EditAideMontant->editingFinished();
        EXPECT_EQ(f.EditAideMontant->text(), texte(aide));
      }
      EXPECT_EQ(f.EditMontantEncaisse->text(), texte(du - aide));
      if (prix <= Money()) {  // no price to sell at
        // Back to browsing, so that the next case can start with a fresh Ajouter.
        f.ButtonAnnuler->click();
        continue;
      }
      f.ModeCombo->setCurrentIndex(f.ModeCombo->findText(U("<CARTE BANCAIRE>")));
      f.ButtonValider->click();
      ASSERT_TRUE(messages.isEmpty()) << messages.join(U("|")).toStdString();
      EXPECT_EQ(paiements, QList<Money>{du});
      EXPECT_EQ(scalar(U("select MONTANT from BADGE_JETABLE where DEBUT = ?"), {debut}).value<Money>(), prix);
      EXPECT_EQ(scalar(U("select MONTANT_DU from BADGE_JETABLE where DEBUT = ?"), {debut}).value<Money>(), du);
      EXPECT_EQ(scalar(U("select AIDE_MONTANT from BADGE_JETABLE where DEBUT = ?"), {debut}).value<Money>(), aide);
      EXPECT_EQ(scalar(U("select MONTANT_ENCAISSE from BADGE_JETABLE where DEBUT = ?"), {debut}).value<Money>(),
                du - aide);
      ASSERT_EQ(recus.size(), 1);
      EXPECT_EQ(recus[0].Montant, du);
      EXPECT_EQ(f.Liste->item(0, 4)->text(), texte(du));
    }
  }
}

// A consult-only profile: the write buttons disabled, each action refused
// before any question, nothing written (the receipt number included).
TEST_F(EncaissementJetablesTest, AConsultOnlyProfileWritesNothing) {
  Ecole::Droits::AjouterConsultation(*db);
  TDMLogin login;
  login.VerifierLogin(U(Ecole::Droits::Login), U(Ecole::Droits::MotPasse));
  DMLogin = &login;
  // Puts the global back to null even when an ASSERT leaves the test early. The order of
  // declaration matters: the window is destroyed first, then this object, then `login`, so DMLogin
  // never points to a destroyed login.
  struct Remise {
    ~Remise() { DMLogin = nullptr; }
  } remise;
  carte = true;
  TFBadgeJetableEncaissement f;
  ASSERT_GT(f.Liste->rowCount(), 0);
  // A sale is made current, so that each action has something to work on and a refusal does not
  // come from an empty selection.
  f.Liste->setCurrentCell(0, 0);
  EXPECT_FALSE(f.ButtonAjouter->isEnabled());
  EXPECT_FALSE(f.ButtonTicket->isEnabled());
  EXPECT_FALSE(f.ButtonModifier->isEnabled());
  EXPECT_FALSE(f.ButtonSupprimer->isEnabled());
  // The sales as they stand before the attempts. coalesce is needed because joining a null
  // REFERENCE with || would make the whole line null and hide a change in the other columns.
  const QStringList avant = colonne(U("select ID || '|' || DEBUT || '|' || FIN || '|' || MONTANT || '|' || RECU || '|' || "
                                      "coalesce(REFERENCE, '') from BADGE_JETABLE order by ID"));
  const QStringList gestion = colonne(U("select BADGE || '|' || ACTIF from BADGE_JETABLE_GESTION order by BADGE"));
  // The methods are called directly because click() does nothing on a disabled button.
  // GenererTicket needs the right to add, as Ajouter does; the card payment and the receipt need
  // the right to modify, since both write to the sale.
  const struct {
    std::function<void()> action;
    const char* message;
  } cas[] = {
      {[&] { f.Supprimer(); }, "Votre profil ne permet pas de supprimer"},
      {[&] { f.Modifier(); }, "Votre profil ne permet pas de modifier"},
      {[&] { f.Ajouter(); }, "Votre profil ne permet pas d'ajouter"},
      {[&] { f.GenererTicket(); }, "Votre profil ne permet pas d'ajouter"},
      {[&] { f.PaiementCarte(); }, "Votre profil ne permet pas de modifier"},
      {[&] { f.ImprimerRecu(); }, "Votre profil ne permet pas de modifier"},
  };
  for (const auto& c : cas) {
    try {
      c.action();
      // Reached only when the action did not throw. ADD_FAILURE records the failure and lets the
      // loop try the remaining actions.
      ADD_FAILURE() << c.message;
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), U(c.message));
    }
  }
  EXPECT_TRUE(questions.isEmpty()) << questions.join(U(" / ")).toStdString();
  EXPECT_TRUE(recus.isEmpty());
  EXPECT_EQ(f.Saisie(), 0);
  EXPECT_EQ(colonne(U("select ID || '|' || DEBUT || '|' || FIN || '|' || MONTANT || '|' || RECU || '|' || "
                      "coalesce(REFERENCE, '') from BADGE_JETABLE order by ID")),
            avant);
  EXPECT_EQ(colonne(U("select BADGE || '|' || ACTIF from BADGE_JETABLE_GESTION order by BADGE")), gestion);
}
