// The aids' windows under offscreen Qt: one individual's aids through the
// grid's editors, both kinds of collective aid, the endowment window, their
// registration, and a picture of each (and of the results).
#include "aids/aide_indiv_form.h"
#include "aids/aide_indiv_produit_form.h"
#include "aids/aide_produit_add_form.h"
#include "aids/aides_collectives_form.h"
#include "aids/aides_test_support.h"
#include "finance/frais_indiv_frame.h"
#include "foundation/common/amount_routines.h"
#include "aids/dotation_form.h"
#include "aids/fenetres_aides_lots.h"
#include "app/session/dm_login.h"
#include "app/window_classes.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/montants_saisis_cas.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/currency_edit.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_date_edit.h"
#include "individuals/selection/selection_frames.h"
#include "platform/base/user_interaction.h"
#include "platform/data/field_value.h"
#include "platform/testing/lignes_requete.h"
#include "platform/testing/saisie_en_attente.h"
#include "platform/testing/screenshot.h"
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTableWidget>
#include <QtCore/QTimer>
#include <QtGui/QStandardItemModel>
#include <gtest/gtest.h>
#include <optional>

namespace {

QStringList textes(const QComboBox* c) {
  QStringList l;
  for (int i = 0; i < c->count(); ++i) l << c->itemText(i);
  return l;
}

class AidesFormsTest : public AidesTest {
protected:
  void TearDown() override {
    OublierClassesFenetres();
    AidesTest::TearDown();
  }
  static void dessinerResultat(const QStringList& lignes, const QString& legende, const QString& message,
                               const QString& fichier) {
    TFRichEditInfo r;
    r.setWindowTitle(legende);
    r.SetMessage(message);
    r.AjouterLignes(lignes);
    r.resize(560, 420);
    RenderScreenshot(SkinProgramme::Habiller(r), fichier);
  }
  static QString cellule(const QTableWidget* g, int ligne, int colonne) {
    const QTableWidgetItem* i = g->item(ligne, colonne);
    return i ? i->text() : QString();
  }
  // A designation picked on a row of either aids window (the quarter's or the products').
  template <class Fenetre>
  static void choisirAide(Fenetre& f, int ligne, const char* designation) {
    f.AideGrid->setCurrentCell(ligne, 1);
    f.DesignationSelect->setCurrentIndex(f.DesignationSelect->findText(U(designation)));
    f.DesignationSelectClick();
  }
  // An aid on products typed on a row: its designation, its amount and, when
  // given, the choice of the product it goes to.
  static void saisirAideProduit(TFAideIndivProduit& f, int ligne, const char* designation, const char* montant,
                                std::optional<int> choix = std::nullopt) {
    choisirAide(f, ligne, designation);
    f.EditMontant->setText(U(montant));
    f.EditMontantKeyUp();
    if (!choix) return;
    f.FraisCB->setCurrentIndex(*choix);
    f.FraisCBClick();
  }
  SkinProgramme skin;
};

TEST_F(AidesFormsTest, IndividualAidsThroughTheEditors) {
  TFAideIndiv f;
  f.Aides() = TAidesIndividu(calcul.get());
  f.ChargerIndividu(Ecole::Aides::Alice);
  EXPECT_EQ(f.windowTitle(), U("Aides attribuées"));
  EXPECT_EQ(f.AideGrid->rowCount(), 39);
  EXPECT_EQ(cellule(f.AideGrid, 3, 1), U("AIDE PLAFOND 30 (max : 30,00 €)"));
  EXPECT_EQ(cellule(f.AideGrid, 4, 4), U("Ticket"));
  // The family-quotient row cannot be edited.
  f.AideGrid->setCurrentCell(4, 1);
  EXPECT_FALSE(f.PanelEditeurs->isEnabled());

  // A ticket aid on the empty row: quarter and Forf/Tick forced, then saved.
  f.AideGrid->setCurrentCell(6, 1);
  EXPECT_TRUE(f.PanelEditeurs->isEnabled());
  // The family-quotient aid is listed but cannot be chosen for it.
  const int qf = f.DesignationSelect->findText(U("QF RESTAURATION"));
  ASSERT_GE(qf, 0);
  EXPECT_FALSE(qobject_cast<QStandardItemModel*>(f.DesignationSelect->model())->item(qf)->isEnabled());
  f.DesignationSelect->setCurrentIndex(qf);
  f.DesignationSelectClick();
  EXPECT_TRUE(cellule(f.AideGrid, 6, 1).isEmpty());
  EXPECT_EQ(f.DesignationSelect->currentIndex(), -1);
  f.DesignationSelect->setCurrentIndex(f.DesignationSelect->findText(U("AIDE TICKET")));
  f.DesignationSelectClick();
  EXPECT_EQ(cellule(f.AideGrid, 6, 3), U("2"));
  EXPECT_EQ(cellule(f.AideGrid, 6, 4), U("Ticket"));
  EXPECT_FALSE(f.ComboTrimestre->isEnabled());
  f.ComboTrimestreClick();
  EXPECT_EQ(cellule(f.AideGrid, 6, 2), U("6,00"));  // 4 meals × 1,50
  RenderScreenshot(SkinProgramme::Habiller(f), U("aids_aide_indiv.png"));

  // Delete on a saved past-quarter row without wallet: refused.
  f.AideGrid->setCurrentCell(0, 1);
  QKeyEvent suppr(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QApplication::sendEvent(f.AideGrid, &suppr);
  EXPECT_EQ(ui.lastText(),
            U("Il n'est pas possible de modifier ou supprimer une aide ventilée dynamiquement sur un trimestre passé"));

  f.Valider->click();
  EXPECT_EQ(scalar(U("select coalesce(MONTANT, 'null') || ':' || PORTE_MONNAIE from AIDE_INDIV where INDIVIDU = ? and AIDE = ?"),
                   {Ecole::Aides::Alice, Ecole::Aides::Ticket})
                .toString(),
            U("null:15000"));
  EXPECT_FALSE(f.Aides().Modifie());
}

TEST_F(AidesFormsTest, ClosingAModifiedIndividualAidsWindowAsks) {
  TFAideIndiv f;
  f.Aides() = TAidesIndividu(calcul.get());
  f.ChargerIndividu(Ecole::Aides::Bruno);
  choisirAide(f, 0, "AIDE MONTANT");
  f.MontantSelect->setText(U("12,5"));
  f.MontantSelectKeyUp();
  f.ComboTrimestre->setCurrentIndex(2);
  f.ComboTrimestreClick();
  ui.answers = {MsgButton::Oui};
  f.Fermer->click();
  EXPECT_EQ(ui.texts().first(), U("Voulez-vous appliquer les modifications effectuées ? "));
  EXPECT_EQ(scalar(U("select MONTANT || ':' || TRIMESTRE from AIDE_INDIV where INDIVIDU = ?"), {Ecole::Aides::Bruno})
                .toString(),
            U("12.50:3"));
}

// An amount typed below the cent in the amount editor: the grid shows, and
// the validation stores, the cent the installation's rule gives.
TEST_F(AidesFormsTest, TypedAmountsOfIndividualAidsGoToTheCent) {
  TFAideIndiv f;
  f.Aides() = TAidesIndividu(calcul.get());
  f.ChargerIndividu(Ecole::Aides::Bruno);
  QStringList attendus;
  int ligne = 0;
  for (const bool vrai : {false, true}) {
    RegleArrondiPour regle(vrai);
    for (const MontantSaisiCas& c : MontantsSaisis) {
      const Money attendu = MontantAttendu(c, vrai);
      choisirAide(f, ligne, "AIDE MONTANT");
      f.ComboTrimestre->setCurrentIndex(1);
      f.ComboTrimestreClick();
      f.MontantSelect->clear();
      QTest::keyClicks(f.MontantSelect, QString::fromUtf8(c.texte));
      EXPECT_EQ(cellule(f.AideGrid, ligne, 2), MontantToStr(attendu)) << c.texte << " " << vrai;
      EXPECT_EQ(f.Aides().Lignes()[ligne].Montant, attendu) << c.texte << " " << vrai;
      attendus << attendu.toFixed(2);
      ++ligne;
    }
  }
  f.Valider->click();
  EXPECT_FALSE(f.Aides().Modifie()) << ui.texts().join(U("\n")).toStdString();
  EXPECT_EQ(scalar(U("select list(MONTANT, ' ') from (select MONTANT from AIDE_INDIV where INDIVIDU = ? order by ID)"),
                   {Ecole::Aides::Bruno})
                .toString(),
            attendus.join(U(" ")));
}

// A text that is no amount, typed in the amount editor of either aids
// window (the quarter aids and the aids on products): the row keeps the
// amount it had, and the validation refuses the text on its editor instead
// of storing 0.
TEST_F(AidesFormsTest, ATextThatIsNoAmountIsRefusedOnTheAmountEditor) {
  namespace A = Ecole::Aides;
  for (const char* tape : {"12x", "1,2,3"}) {
    SCOPED_TRACE(tape);
    // The text over the amount of a row of 12,50 (one edit of the whole
    // text, as when it is pasted): the row keeps its amount and the
    // validation refuses the text.
    const auto refuse = [&](auto& f, QLineEdit* montant, auto relache, int ligne) {
      montant->setText(U(tape));
      (f.*relache)();
      EXPECT_EQ(cellule(f.AideGrid, ligne, 2), U("12,50")) << "the row keeps its amount";
      ui.shown.clear();
      f.Valider->click();
      EXPECT_EQ(ui.texts(), QStringList{U("Montant invalide : ") + U(tape)});
    };
    {
      TFAideIndiv f;
      f.Aides() = TAidesIndividu(calcul.get());
      f.ChargerIndividu(A::Bruno);
      choisirAide(f, 0, "AIDE MONTANT");
      f.ComboTrimestre->setCurrentIndex(1);
      f.ComboTrimestreClick();
      QTest::keyClicks(f.MontantSelect, U("12,5"));
      refuse(f, f.MontantSelect, &TFAideIndiv::MontantSelectKeyUp, 0);
      EXPECT_EQ(scalar(U("select count(*) from AIDE_INDIV where INDIVIDU = ?"), {A::Bruno}).toInt(), 0);
      EXPECT_TRUE(f.Aides().Modifie());
    }
    {
      TFAideIndivProduit f;
      f.ChargerIndividu(A::Paul);
      const QString avant =
          scalar(U("select list(ID || ':' || MONTANT, ' ') from AIDE_INDIV_PRODUIT where INDIVIDU = ?"), {A::Paul})
              .toString();
      saisirAideProduit(f, 3, "AIDE PRODUITS", "12,5", f.Aides().IndexChoixLien(A::PaulLienVoyage));
      ASSERT_EQ(cellule(f.AideGrid, 3, 2), U("12,50"));
      refuse(f, f.EditMontant, &TFAideIndivProduit::EditMontantKeyUp, 3);
      EXPECT_EQ(scalar(U("select list(ID || ':' || MONTANT, ' ') from AIDE_INDIV_PRODUIT where INDIVIDU = ?"), {A::Paul})
                    .toString(),
                avant);
    }
  }
}

// The amount of a saved aid on a product emptied: the save asks whether the
// aid stays without amount. "Non" writes nothing and keeps the window with
// the row as typed; "Oui" stores the aid without amount, and its product
// line and its wallet lose the old amount (never kept behind a blank cell).
TEST_F(AidesFormsTest, AnAmountEmptiedOverASavedProductAidIsAskedThenStoredEmpty) {
  namespace A = Ecole::Aides;
  const QString montant = U("select coalesce(MONTANT || '', 'vide') from AIDE_INDIV_PRODUIT where ID = ?");
  const QString aidesLigne = U("select coalesce(AIDES, 0) from PM_FRAIS_DETAIL where ID = ?");
  const QString aidesPorteMonnaie = U("select coalesce(AIDES, 0) from PORTE_MONNAIE where ID = ?");
  const Money ligneAvant = FieldValue::toMoney(scalar(aidesLigne, {A::PaulLigneVoyage}));
  const Money porteMonnaieAvant = FieldValue::toMoney(scalar(aidesPorteMonnaie, {A::PaulProduits}));
  for (const bool oui : {false, true}) {
    SCOPED_TRACE(oui ? "Oui" : "Non");
    TFAideIndivProduit f;
    f.ChargerIndividu(A::Paul);
    f.AideGrid->setCurrentCell(2, 1);
    ASSERT_EQ(cellule(f.AideGrid, 2, 5), QString::number(A::PaulAideVoyage));
    ASSERT_EQ(f.EditMontant->text(), U("20,00"));
    f.EditMontant->setFocus();
    f.EditMontant->selectAll();
    QTest::keyClick(f.EditMontant, Qt::Key_Backspace);
    EXPECT_EQ(cellule(f.AideGrid, 2, 2), QString());
    ui.shown.clear();
    ui.answers = {oui ? MsgButton::Oui : MsgButton::Non};
    f.Valider->click();
    EXPECT_EQ(ui.texts(),
              QStringList{U("Le montant de l'aide AIDE SORTIES est nulle, confirmez vous tout de même cette aide ?")});
    EXPECT_EQ(f.result(), oui ? 1 : 0);
    EXPECT_EQ(scalar(montant, {A::PaulAideVoyage}).toString(), oui ? U("vide") : U("20.00"));
    const Money retire = oui ? M("20") : Money();
    EXPECT_EQ(FieldValue::toMoney(scalar(aidesLigne, {A::PaulLigneVoyage})), ligneAvant - retire);
    EXPECT_EQ(FieldValue::toMoney(scalar(aidesPorteMonnaie, {A::PaulProduits})), porteMonnaieAvant - retire);
    if (!oui) {
      EXPECT_TRUE(f.Aides().Modifie());
      EXPECT_EQ(cellule(f.AideGrid, 2, 2), QString());
    }
  }
}

// The collective attribution's amount, typed below the cent: held, shown
// once left and given to every individual at the cent of the rule.
TEST_F(AidesFormsTest, TypedAmountsOfACollectiveAidGoToTheCent) {
  TAidesCollectivesForm f;
  f.Attribution().AfficherLignes = [](const QStringList&, const QString&, const QString&) {};
  f.ComboAide->setCurrentIndex(f.ComboAide->findText(U("AIDE MONTANT")));
  ASSERT_TRUE(f.EditMontant->isEnabled());
  f.FrameSelect->Selection().Individus.Items().Add(QString::number(Ecole::Aides::Henri), U("DOTA Henri"));
  for (const bool vrai : {false, true}) {
    RegleArrondiPour regle(vrai);
    for (const MontantSaisiCas& c : MontantsSaisis) {
      SCOPED_TRACE(std::string(c.texte) + (vrai ? " vrai" : " inférieur"));
      const Money attendu = MontantAttendu(c, vrai);
      exec(U("delete from AIDE_INDIV where INDIVIDU = ?"), {Ecole::Aides::Henri});
      f.EditMontant->clear();
      QTest::keyClicks(f.EditMontant, QString::fromUtf8(c.texte));
      EXPECT_EQ(f.EditMontant->Valeur(), attendu);
      emit f.EditMontant->editingFinished();
      TZylCurrencyEdit montre;
      montre.SetValeur(attendu);
      EXPECT_EQ(f.EditMontant->text(), montre.text());
      ui.answers = {MsgButton::Oui, MsgButton::Oui};  // a nought amount is asked first
      f.ButtonExecuter->click();
      EXPECT_EQ(scalar(U("select list(MONTANT) from AIDE_INDIV where INDIVIDU = ?"), {Ecole::Aides::Henri}).toString(),
                attendu.toFixed(2));
    }
  }
}

// A text that is no amount typed in the amount of a collective aid or of an
// endowment: refused on the edit before any question or run, never read as
// a nought amount (the collective aid asked whether the aid was meant to be
// nought, and granted it to everyone on "Oui").
TEST_F(AidesFormsTest, ATextThatIsNoAmountIsRefusedByTheCollectiveRuns) {
  const int finances = scalar(U("select count(*) from FINANCES")).toInt();
  {
    TAidesCollectivesForm f;
    f.Attribution().AfficherLignes = [](const QStringList&, const QString&, const QString&) {};
    f.ComboAide->setCurrentIndex(f.ComboAide->findText(U("AIDE MONTANT")));
    f.FrameSelect->Selection().Individus.Items().Add(QString::number(Ecole::Aides::Henri), U("DOTA Henri"));
    QTest::keyClicks(f.EditMontant, U("12x"));
    ui.answers = {MsgButton::Oui, MsgButton::Oui};
    f.ButtonExecuter->click();
    EXPECT_EQ(ui.texts(), QStringList{U("Montant invalide : 12x")});
    EXPECT_EQ(scalar(U("select count(*) from AIDE_INDIV where INDIVIDU = ?"), {Ecole::Aides::Henri}).toInt(), 0);
  }
  ui.shown.clear();
  ui.answers.clear();
  {
    TFDotation f;
    f.GroupeService->button(2)->setChecked(true);
    QTest::keyClicks(f.EditMontant, U("12x"));
    f.Dotation().ConditionSelection = QString();
    ui.answers = {MsgButton::Oui};
    f.ButtonOK->click();
    EXPECT_EQ(ui.texts(), QStringList{U("Montant invalide : 12x")});
  }
  EXPECT_EQ(scalar(U("select count(*) from FINANCES")).toInt(), finances);
}

TEST_F(AidesFormsTest, ReadOnlyConsultationChangesNothing) {
  ini->ConsultationSeule = true;
  TFAideIndiv f;
  f.Aides() = TAidesIndividu(calcul.get());
  f.ChargerIndividu(Ecole::Aides::Alice);
  EXPECT_FALSE(f.PanelGrille->isEnabled());
  EXPECT_FALSE(f.Panel1->isEnabled());
  EXPECT_FALSE(f.Valider->isEnabled());
  EXPECT_FALSE(f.Annuler->isEnabled());
  EXPECT_TRUE(f.Fermer->isEnabled());
}

TEST_F(AidesFormsTest, CollectiveAidOfEitherKind) {
  EnregistrerFenetresAidesLots();
  ASSERT_NE(TrouverClasseFenetre(U("TAidesCollectivesForm")), nullptr);
  ASSERT_NE(TrouverClasseFenetre(U("TFDotation")), nullptr);

  TAidesCollectivesForm f;
  EXPECT_EQ(f.windowTitle(), U("Attribution d'une aide "));
  EXPECT_EQ(textes(f.ComboTrimestre), (QStringList{U("2"), U("3")}));
  EXPECT_FALSE(f.RadioGroupProduit->isVisibleTo(&f));
  EXPECT_EQ(f.PanelSeparateur->height(), 17);
  f.ComboAide->setCurrentIndex(f.ComboAide->findText(U("AIDE POURCENT")));
  EXPECT_FALSE(f.EditMontant->isEnabled());
  RenderScreenshot(SkinProgramme::Habiller(f), U("aids_aides_collectives_1.png"));

  f.FrameSelect->Selection().Individus.Items().Add(QString::number(Ecole::Aides::Henri), U("DOTA Henri"));
  QStringList lignes;
  QString legende;
  f.Attribution().AfficherLignes = [&](const QStringList& l, const QString& c, const QString&) {
    lignes = l;
    legende = c;
  };
  ui.answers = {MsgButton::Oui};
  f.ButtonExecuter->click();
  EXPECT_EQ(legende, U("Aide attribuée à 1 individus"));
  EXPECT_TRUE(f.ButtonResult->isVisibleTo(&f));
  dessinerResultat(lignes, legende, QString(), U("aids_aides_collectives_resultat.png"));

  f.setProperty("TypeAide", 2);
  EXPECT_EQ(f.TypeAide(), 2);
  EXPECT_EQ(f.LabelTrimestre->text(), U("Produit annexe"));
  EXPECT_EQ(f.ComboProduits->itemText(0), U("<non ventilé>"));
  EXPECT_EQ(f.ComboProduits->count(), 1 + scalar(U("select count(*) from FRAIS")).toInt());
  EXPECT_TRUE(f.RadioGroupProduit->isVisibleTo(&f));
  EXPECT_TRUE(f.RadioNouveau->isChecked());
  EXPECT_EQ(f.PanelSeparateur->height(), 83);
  f.ComboProduits->setCurrentIndex(f.ComboProduits->findText(U("Voyage à Londres")));
  RenderScreenshot(SkinProgramme::Habiller(f), U("aids_aides_collectives_2.png"));
}

TEST_F(AidesFormsTest, EndowmentWindowRunsOverItsChoices) {
  TFDotation f;
  EXPECT_EQ(f.windowTitle(), U("Dotation"));
  EXPECT_TRUE(f.CheckBoxEleve->isChecked());
  EXPECT_EQ(f.GroupeService->checkedId(), -1);
  EXPECT_EQ(f.GroupeBoursier->checkedId(), 0);
  f.ButtonOK->click();
  EXPECT_EQ(ui.lastText(), U("Vous devez sélectionner un service !"));
  f.GroupeService->button(2)->setChecked(true);
  f.EditMontant->SetValeur(M("15"));
  f.EditReference->setText(U("Fonds social"));
  RenderScreenshot(SkinProgramme::Habiller(f), U("aids_dotation.png"));

  QStringList lignes;
  QString message;
  f.Dotation().AfficherLignes = [&](const QStringList& l, const QString&, const QString& m) {
    lignes = l;
    message = m;
  };
  // Only the block: Henri and Inès by hand through the condition the frames would give.
  f.Dotation().ConditionSelection = QString();
  f.CheckBoxCommensal->setChecked(true);
  f.GroupeBoursier->button(1)->setChecked(true);
  ui.answers = {MsgButton::Oui};
  f.ButtonOK->click();
  EXPECT_TRUE(f.ButtonOK->isEnabled());
  EXPECT_FALSE(f.Gauge->isVisible());
  const int recus = scalar(U("select count(*) from FINANCES where INDIVIDU in (15010, 15014)")).toInt();
  EXPECT_EQ(recus, 2);
  EXPECT_TRUE(message.endsWith(U(" dotations ont été générées ")));
  dessinerResultat(lignes, U("Résultat"), message, U("aids_dotation_resultat.png"));
}

// The reference typed is the one stored on every receipt (FINANCES.REFERENCE,
// 34 characters): the edit takes no more than the column holds, so what the
// user sees is what the receipts keep, never a text cut after the run.
TEST_F(AidesFormsTest, TheEndowmentReferenceTypedIsTheOneStored) {
  TFDotation f;
  f.GroupeService->button(2)->setChecked(true);
  f.EditMontant->SetValeur(M("15"));
  const QString tape = U("Dotation d'hiver – Conseil général de l'Hérault");
  ASSERT_GT(tape.size(), 34);
  for (const QChar c : tape) {
    QKeyEvent touche(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(f.EditReference, &touche);
  }
  EXPECT_EQ(f.EditReference->text(), tape.left(34));
  f.Dotation().AfficherLignes = [](const QStringList&, const QString&, const QString&) {};
  f.Dotation().ConditionSelection = QString();
  f.CheckBoxCommensal->setChecked(true);
  f.GroupeBoursier->button(1)->setChecked(true);
  ui.answers = {MsgButton::Oui};
  f.ButtonOK->click();
  const QStringList references =
      LignesRequete(*db, U("select REFERENCE from FINANCES where INDIVIDU in (15010, 15014) order by ID"));
  ASSERT_EQ(references.size(), 2);
  for (const QString& r : references) EXPECT_EQ(r, f.EditReference->text().toUpper());
}

// A click on "OK" and the window's close queued during an endowment run
// wait until it has ended: the click then asks again (answered no), the
// endowments are written once, and the window closes after.
TEST_F(AidesFormsTest, TheUsersClickAndCloseDuringTheEndowmentRunWaitUntilItHasEnded) {
  TFDotation f;
  f.GroupeService->button(2)->setChecked(true);
  f.EditMontant->SetValeur(M("15"));
  f.EditReference->setText(U("Fonds social"));
  f.Dotation().AfficherLignes = [](const QStringList&, const QString&, const QString&) {};
  f.Dotation().ConditionSelection = QString();
  f.CheckBoxCommensal->setChecked(true);
  f.GroupeBoursier->button(1)->setChecked(true);
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  ui.answers = {MsgButton::Oui, MsgButton::Non};
  SaisieEnAttente saisie(*f.ButtonOK, f);
  saisie.Verifier([&] { f.ButtonOK->click(); }, f.Gauge);
  EXPECT_EQ(saisie.ClicsApres, 1);
  EXPECT_TRUE(ui.answers.empty()) << "the second click was not asked after the run";
  EXPECT_EQ(scalar(U("select count(*) from FINANCES where INDIVIDU in (15010, 15014)")).toInt(), 2);
}

// The window closed (and gone) while the TEMPO choice shows: the choice is
// kept for every report, and nothing of the window is touched.
TEST_F(AidesFormsTest, TheEndowmentWindowClosedWhileTheTempoChoiceShows) {
  exec(U("update PARAM_APPLI set ETAT_NO_DISPLAY_TEMPO = 0"));
  QPointer<TFDotation> f = new TFDotation;
  // 1: "NE PAS AFFICHER les divisions TEMPO dans tous les états"
  EXPECT_TRUE(SupprimePendantQuestion(ui, f, 1, [&] { f->ButtonDivisionsTempo->click(); }));
  EXPECT_EQ(scalar(U("select ETAT_NO_DISPLAY_TEMPO from PARAM_APPLI")).toInt(), 1);
}

TEST_F(AidesFormsTest, AddingAnAidDesignation) {
  const int avant = scalar(U("select count(*) from AIDES")).toInt();
  TAideProduitAddForm f;
  EXPECT_EQ(f.windowTitle(), U("Ajouter une aide"));
  f.EditDesignation->setText(U("aide montant "));  // exists, whatever its case
  RenderScreenshot(SkinProgramme::Habiller(f), U("aids_aide_produit_add.png"));
  f.ButtonValid->click();
  EXPECT_EQ(ui.lastText(), U("Cette désignation existe déjà"));
  f.EditDesignation->setText(U("   "));
  f.ButtonValid->click();  // blank: closes, adds nothing
  EXPECT_EQ(f.result(), 1);
  EXPECT_EQ(scalar(U("select count(*) from AIDES")).toInt(), avant);
  f.EditDesignation->setText(U(" BOURSE DE LA VILLE "));
  f.ButtonValid->click();
  EXPECT_EQ(scalar(U("select count(*) from AIDES where DESIGNATION = 'BOURSE DE LA VILLE'")).toInt(), 1);
}

// A designation typed longer than AIDES.DESIGNATION holds (100 characters):
// the edit takes no more, and the aid is added as the window shows it
// instead of the engine refusing the insert.
TEST_F(AidesFormsTest, AnAidDesignationTypedTooLongIsTheOneAdded) {
  TAideProduitAddForm f;
  const QString tape = U("Aide exceptionnelle du Conseil départemental de l'Hérault – ") +
                       U("restauration scolaire des élèves internes et demi-pensionnaires");
  ASSERT_GT(tape.size(), 100);
  for (const QChar c : tape) {
    QKeyEvent touche(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(f.EditDesignation, &touche);
  }
  EXPECT_EQ(f.EditDesignation->text(), tape.left(100));
  f.ButtonValid->click();
  EXPECT_EQ(f.result(), 1) << ui.lastText().toStdString();
  EXPECT_EQ(LignesRequete(*db, U("select DESIGNATION from AIDES where DESIGNATION starting with 'Aide exceptionnelle'")),
            QStringList{f.EditDesignation->text().trimmed()});
}

// "Aides attribuées" of the products: an aid of 12,50 given to the trip,
// another left unassigned, the unassigned one reassigned, saved by Enter.
TEST_F(AidesFormsTest, ProductAidsThroughTheEditors) {
  namespace A = Ecole::Aides;
  TFAideIndivProduit f;
  f.ChargerIndividu(A::Paul);
  EXPECT_EQ(f.windowTitle(), U("Aides attribuées"));
  EXPECT_EQ(f.AideGrid->rowCount(), 11);
  EXPECT_EQ(cellule(f.AideGrid, 0, 3), U("Carte de self"));  // the 2023 aid
  EXPECT_EQ(cellule(f.AideGrid, 1, 3), U("<Non ventilé>"));
  EXPECT_EQ(cellule(f.AideGrid, 1, 6), U("0"));
  EXPECT_EQ(cellule(f.AideGrid, 2, 1), U("AIDE SORTIES"));
  EXPECT_EQ(textes(f.FraisCB).mid(0, 2),
            (QStringList{U("<Non ventilé>"), U("--- Produits non soldés affectés à l'individu ----")}));

  saisirAideProduit(f, 3, "AIDE PRODUITS", "12,5", f.Aides().IndexChoixLien(A::PaulLienVoyage));
  EXPECT_EQ(cellule(f.AideGrid, 3, 2), U("12,50"));
  EXPECT_EQ(cellule(f.AideGrid, 3, 3), U("Voyage à Londres"));
  EXPECT_EQ(cellule(f.AideGrid, 3, 4), U("-100,00"));
  EXPECT_EQ(cellule(f.AideGrid, 3, 6), QString::number(A::PaulLienVoyage));

  saisirAideProduit(f, 4, "AIDE SORTIES", "3", 0);
  EXPECT_EQ(cellule(f.AideGrid, 4, 3), U("<Non ventilé>"));

  // The unassigned saved aid given to the trip: saved again as a new row.
  f.AideGrid->setCurrentCell(1, 1);
  f.FraisCB->setCurrentIndex(f.Aides().IndexChoixLien(A::PaulLienVoyage));
  f.FraisCBClick();
  EXPECT_EQ(cellule(f.AideGrid, 1, 5), QString());
  EXPECT_EQ(cellule(f.AideGrid, 1, 3), U("Voyage à Londres"));
  RenderScreenshot(SkinProgramme::Habiller(f), U("aids_aide_indiv_produit.png"));

  QKeyEvent entree(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(&f, &entree);
  EXPECT_EQ(f.result(), 1);
  EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join(U("\n")).toStdString();
  EXPECT_EQ(scalar(U("select list(AIDE || ':' || MONTANT || ':' || coalesce(PM_FRAIS_DETAIL, 'null'), ' ') from "
                     "(select * from AIDE_INDIV_PRODUIT where INDIVIDU = ? order by ID)"),
                   {A::Paul})
                .toString(),
            U("640000:7.00:640002 640001:20.00:640000 640000:10.00:640000 640000:12.50:640000 640001:3.00:null"));
  EXPECT_EQ(scalar(U("select AIDES || '' from PORTE_MONNAIE where ID = ?"), {A::PaulProduits}).toString(), U("45.50"));

  // The products page shows them: its lines' aids and the unassigned ones make the recount.
  TFramefraisIndiv produits;
  produits.Charger(A::Paul);
  EXPECT_EQ(produits.EditTotalAides->text(), U("42,50"));
  EXPECT_EQ(produits.EditAidesNotAffected->text(), U("3,00"));
  const Money recompte = Money::fromString(
      scalar(U("select sum(MONTANT) || '' from AIDE_INDIV_PRODUIT where PORTE_MONNAIE = ?"), {A::PaulProduits}).toString());
  EXPECT_EQ(StrToFloatSouple(produits.EditTotalAides->text()) + StrToFloatSouple(produits.EditAidesNotAffected->text()),
            recompte);
}

// The grid's rows in the window: a designation picked on an empty row
// far below the aids lands there, an amount typed there too; a row without
// designation empties every editor, the date too; Delete empties the row
// where it stands and the rows below stay.
TEST_F(AidesFormsTest, ProductAidsGridRows) {
  namespace A = Ecole::Aides;
  TFAideIndivProduit f;
  f.ChargerIndividu(A::Paul);
  choisirAide(f, 6, "AIDE PRODUITS");
  EXPECT_EQ(cellule(f.AideGrid, 6, 1), U("AIDE PRODUITS"));
  EXPECT_EQ(cellule(f.AideGrid, 6, 0), DateTime::today().toQDate().toString(U("dd/MM/yyyy")));
  EXPECT_EQ(cellule(f.AideGrid, 3, 1), QString());
  EXPECT_EQ(f.LigneCourante(), 6);
  f.AideGrid->setCurrentCell(8, 1);
  f.EditMontant->setText(U("4"));
  f.EditMontantKeyUp();
  EXPECT_EQ(cellule(f.AideGrid, 8, 2), U("4,00"));
  f.FraisCB->setCurrentIndex(0);
  f.FraisCBClick();
  EXPECT_EQ(cellule(f.AideGrid, 8, 3), U("<Non ventilé>"));
  // Back on a row without designation: every editor empty.
  f.AideGrid->setCurrentCell(0, 1);
  EXPECT_FALSE(f.DateEdit->text().trimmed().isEmpty());
  f.AideGrid->setCurrentCell(8, 1);
  EXPECT_TRUE(f.DateEdit->text().trimmed().isEmpty()) << f.DateEdit->text().toStdString();
  EXPECT_EQ(f.DesignationSelect->currentIndex(), -1);
  EXPECT_TRUE(f.EditMontant->text().isEmpty());
  EXPECT_EQ(f.FraisCB->currentIndex(), -1);
  // Delete on the unassigned aid: its cells emptied, the trip stays below it.
  f.AideGrid->setCurrentCell(1, 1);
  QKeyEvent suppr(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QApplication::sendEvent(f.AideGrid, &suppr);
  for (int c = 0; c < f.AideGrid->columnCount(); ++c) EXPECT_EQ(cellule(f.AideGrid, 1, c), QString()) << c;
  EXPECT_EQ(cellule(f.AideGrid, 2, 1), U("AIDE SORTIES"));
  EXPECT_TRUE(f.Aides().Modifie());
  RenderScreenshot(SkinProgramme::Habiller(f), U("aids_aide_indiv_produit_lignes.png"));
}

// The rights of "Aides attribuées" under a login: Valider and Enter close
// an unchanged window for any profile; "+" asks the aid catalogue's own
// right to add an aid (scholarships and aids), not the file's.
TEST_F(AidesFormsTest, ProductAidsRights) {
  namespace A = Ecole::Aides;
  TDMLogin login;
  struct Deconnexion {
    ~Deconnexion() { DMLogin = nullptr; }
  } deconnexion;
  struct Profil {
    const char* nom;
    int ficheIndiv, bourses;  // PROFIL columns: view 1, add 10, modify 100
    bool ajout;               // "+" opens "Ajouter une aide"
  };
  const Profil profils[] = {{"view only", 1, 1, false},
                            {"adds individuals, not aids", 111, 1, false},
                            {"adds aids, views individuals", 1, 11, true}};
  for (const Profil& p : profils) {
    SCOPED_TRACE(p.nom);
    exec(U("update PROFIL set FICHE_INDIV = ?, BOURSES = ? where ID = 3"), {p.ficheIndiv, p.bourses});
    login.VerifierLogin(U("cpe"), U("vie.scolaire"));
    DMLogin = &login;
    for (const bool entree : {false, true}) {
      TFAideIndivProduit f;
      f.ChargerIndividu(A::Paul);
      f.show();
      ui.shown.clear();
      if (entree) {
        QKeyEvent touche(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(&f, &touche);
      } else {
        f.Valider->click();
      }
      EXPECT_EQ(f.result(), 1) << (entree ? "Enter" : "Valider");
      EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join(U("\n")).toStdString();
    }
    TFAideIndivProduit f;
    f.ChargerIndividu(A::Paul);
    ui.shown.clear();
    bool ouverte = false;
    QTimer::singleShot(0, &f, [&] {
      if (auto* ajout = qobject_cast<TAideProduitAddForm*>(QApplication::activeModalWidget())) {
        ouverte = true;
        static_cast<QDialog*>(ajout)->reject();
      }
    });
    f.ButtonAddAide->click();
    EXPECT_EQ(ouverte, p.ajout);
    EXPECT_EQ(ui.lastText(), p.ajout ? QString() : U("Votre profil ne permet pas d'ajouter"));
  }
}

// Closing while modified asks; a refused check keeps the window and its
// rows; Escape cancels without a question; "+" adds a designation offered
// at once; read-only consultation changes nothing.
TEST_F(AidesFormsTest, ClosingModifiedProductAidsAsks) {
  namespace A = Ecole::Aides;
  TFAideIndivProduit f;
  f.ChargerIndividu(A::Bruno);
  saisirAideProduit(f, 0, "AIDE PRODUITS", "4");
  ui.answers = {MsgButton::Oui};
  f.Fermer->click();
  EXPECT_EQ(ui.texts(), (QStringList{U("Voulez vous enregistrer les modifications  ?"), U("Produit non renseigné")}));
  EXPECT_TRUE(f.Aides().Modifie());
  EXPECT_EQ(cellule(f.AideGrid, 0, 1), U("AIDE PRODUITS"));

  QTimer::singleShot(0, &f, [&] {
    auto* ajout = qobject_cast<TAideProduitAddForm*>(QApplication::activeModalWidget());
    ASSERT_NE(ajout, nullptr) << "the \"+\" opens \"Ajouter une aide\"";
    ajout->EditDesignation->setText(U("AIDE CANTINE SOLIDAIRE"));
    ajout->ButtonValid->click();
  });
  f.ButtonAddAide->click();
  EXPECT_GE(f.DesignationSelect->findText(U("AIDE CANTINE SOLIDAIRE")), 0);
  EXPECT_EQ(cellule(f.AideGrid, 0, 1), U("AIDE PRODUITS"));  // the rows typed stay

  ui.shown.clear();
  QKeyEvent echap(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&f, &echap);
  EXPECT_TRUE(ui.texts().isEmpty());
  EXPECT_EQ(f.result(), 2);
  EXPECT_EQ(scalar(U("select count(*) from AIDE_INDIV_PRODUIT where INDIVIDU = ?"), {A::Bruno}).toInt(), 0);

  ini->ConsultationSeule = true;
  TFAideIndivProduit lecture;
  lecture.ChargerIndividu(A::Paul);
  EXPECT_FALSE(lecture.PanelGrille->isEnabled());
  EXPECT_FALSE(lecture.Valider->isEnabled());
  EXPECT_TRUE(lecture.Fermer->isEnabled());
}

}  // namespace
