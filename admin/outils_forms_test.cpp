// The deletion tool's window and the deletion and repair dialogs on the
// school, offscreen: the kinds and their lists, the options of a division,
// the rights, a refused deletion, the dialogs' controls and the
// family-quotient frame's boxes, with their pictures.
#include "admin/outils_forms.h"
#include "admin/outils_test_support.h"
#include "app/session/droits_actions.h"
#include "app/session/login_consultation_test_support.h"
#include "finance/historique_mouvement_frame.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "individuals/selection/selection_frames.h"
#include "platform/base/texte_utf8.h"
#include "platform/testing/school_droits.h"
#include "platform/testing/screenshot.h"
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTableWidget>

namespace {

// Each test opens a window on the test database, drives it through clicks and keys on its public
// widgets, then checks the result on three sides: the widgets' text and visibility, the messages
// recorded in reponses, and SQL read back from the tables. Replies to the questions are queued in
// reponses.answers before the click that asks them. The pictures are taken along the way, so a
// state must be reached before its photo line.
class OutilsFormsTest : public OutilsTest {
protected:
  // googletest builds a new fixture for each test, so this member exists before the test body
  // creates its first window and outlives the windows, which are locals of the body.
  SkinProgramme skin;
  // The wait matters because isVisible() is false for a child as long as its window is not shown.
  // An ASSERT in a helper leaves only the helper: the calling test goes on after a failure here.
  void montrer(QWidget& w) {
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  }
  // Pending events are handled first, so that layout and repaint requests queued by the last click
  // are in the picture.
  void photo(QWidget& w, const char* nom) {
    QCoreApplication::processEvents();
    ASSERT_TRUE(SaveScreenshot(w, S(nom) + U(".png"))) << nom;
  }
  // The text of one column from top to bottom, index equal to row. A cell without an item gives an
  // empty string, so the list keeps one entry per row and reads a missing item like a blank one.
  QStringList colonne(QTableWidget* g, int c) {
    QStringList l;
    for (int r = 0; r < g->rowCount(); ++r) l << (g->item(r, c) ? g->item(r, c)->text() : QString());
    return l;
  }
};

TEST_F(OutilsFormsTest, DeletionToolShowsEachKindWithItsList) {
  TFormSuppression f;
  montrer(f);
  EXPECT_EQ(f.windowTitle(), U("Suppression"));
  EXPECT_EQ(f.LabelTitre->text(), S("Sélectionner l'élément à supprimer"));
  EXPECT_FALSE(f.ButtonSupprimer->isVisible());
  // Boutons must hold a button for every kind of GenresItems: operator[] on a QHash gives a null
  // pointer for an absent key. The button's tag carries the kind's number, checked here against
  // the enum value.
  for (const TGenreItem& g : GenresItems()) {
    EXPECT_EQ(f.Boutons[g.Type]->text(), g.Libelle);
    EXPECT_EQ(Tag(f.Boutons[g.Type]), int(g.Type)) << g.Nom.toStdString();
    EXPECT_TRUE(f.Boutons[g.Type]->isVisible()) << "logins off";
  }
  photo(f, "outil_suppression_choix");
  f.Choisir(TTypeItem::ville);
  EXPECT_FALSE(f.PanelChoix->isVisible());
  EXPECT_TRUE(f.ButtonSupprimer->isVisible());
  EXPECT_EQ(f.LabelTitre->text(), S("Suppression de : Ville"));
  // Kept to compare the whole column, order included, after the refused deletion.
  const QStringList villes = colonne(f.GridItems, 0);
  EXPECT_EQ(villes.first(), QString()) << "the placeholder row";
  EXPECT_TRUE(villes.contains(U("VILLE OUTIL")));
  // Typing positions on the first designation starting with the text.
  f.EditRecherche->setFocus();
  // Real key events rather than setText, so that the field's own handling runs: "ville o" comes
  // out as "VILLE O" and the grid moves to VILLE OUTIL, whose designation is copied to
  // EditDesignation.
  QTest::keyClicks(f.EditRecherche, U("ville o"));
  EXPECT_EQ(f.EditRecherche->text(), U("VILLE O"));
  EXPECT_EQ(f.DesignationCourante(), U("VILLE OUTIL"));
  EXPECT_EQ(f.EditDesignation->text(), U("VILLE OUTIL"));
  photo(f, "outil_suppression_ville");
  // A town still named by a guardian: refused, the list unchanged.
  reponses.answers = {MsgButton::Oui};
  // The click uses the queued Oui to confirm; the refusal comes after the confirmation and is
  // therefore the last text.
  f.ButtonSupprimer->click();
  EXPECT_TRUE(reponses.lastText().startsWith(S("Suppression impossible : VILLE OUTIL"))) << reponses.lastText().toStdString();
  EXPECT_EQ(colonne(f.GridItems, 0), villes);
  // The placeholder deletes nothing.
  f.GridItems->setCurrentCell(0, 0);
  // Counting the messages before and after the click shows that row 0 brings up neither a question
  // nor a refusal.
  const int vus = int(reponses.shown.size());
  f.ButtonSupprimer->click();
  EXPECT_EQ(int(reponses.shown.size()), vus);
}

TEST_F(OutilsFormsTest, DeletionToolKindsPictures) {
  // A new window for each kind, so that no selection, typed text or hidden panel carries over from
  // the kind before.
  for (TTypeItem t : {TTypeItem::individu, TTypeItem::mouvement, TTypeItem::BADGE_JETABLE, TTypeItem::LECTEUR,
                      TTypeItem::BOURSES_DEF_REDUC}) {
    TFormSuppression f;
    montrer(f);
    f.Choisir(t);
    // These two kinds share PanelIndividu and differ by the movements frame, shown for mouvement
    // alone; the other kinds of the loop skip the block and are just photographed.
    if (t == TTypeItem::individu || t == TTypeItem::mouvement) {
      EXPECT_TRUE(f.PanelIndividu->isVisible());
      EXPECT_FALSE(f.PanelItems->isVisible());
      EXPECT_TRUE(f.GridIndividus->isColumnHidden(4)) << "no balance column";
      f.EditNom->setFocus();
      QTest::keyClicks(f.EditNom, U("out"));
      EXPECT_EQ(f.EditNom->text(), U("OUT"));
      // Typing "out" must leave the current row on the individual OUTIL Crédit; column 1 holds the
      // name and first name together.
      EXPECT_EQ(f.GridIndividus->item(f.GridIndividus->currentRow(), 1)->text(), S("OUTIL Crédit"));
      EXPECT_EQ(f.FrameMouvements->isVisible(), t == TTypeItem::mouvement);
    }
    // The temporary byte array lives until the end of the full expression, so the pointer stays
    // valid during the call. Storing constData() in a variable first would leave it dangling.
    photo(f, (U("outil_suppression_") + GenreItem(t).Nom.toLower()).toLatin1().constData());
  }
}

TEST_F(OutilsFormsTest, DivisionOptionsListTheIndividualsByBalance) {
  TFormSuppression f;
  montrer(f);
  f.Choisir(TTypeItem::division);
  EXPECT_TRUE(f.PanelOptions->isVisible());
  EXPECT_FALSE(f.GridIndividus->isColumnHidden(4));
  EXPECT_EQ(f.LabelSansIndividus->text(), S("Supprimer les divisions sans individus"));
  ASSERT_TRUE(f.Positionner(f.GridItems, O::Division));
  // Choosing a division ticks neither option: the user has to say whether its individuals are
  // deleted or kept.
  EXPECT_FALSE(f.RadioSupprimerIndividus->isChecked());
  EXPECT_FALSE(f.RadioGarderIndividus->isChecked());
  f.RadioSupprimerIndividus->click();
  // filter drops the rows whose name lacks OUTIL, such as a blank placeholder, so 3 counts
  // individuals only.
  EXPECT_EQ(colonne(f.GridIndividus, 1).filter(U("OUTIL")).size(), 3);
  f.RadiosSolde[2]->click();  // créditeur
  // Here the column is compared whole: the balance choice leaves a single row, without a blank
  // one, whereas the empty division below shows one blank row.
  EXPECT_EQ(colonne(f.GridIndividus, 1), (QStringList{S("OUTIL Crédit")}));
  EXPECT_TRUE(reponses.progressLog.join(U("|")).contains(U("Calcul des soldes en cours ....")));
  photo(f, "outil_suppression_division");
  // Another item: the balance choice goes.
  ASSERT_TRUE(f.Positionner(f.GridItems, O::DivisionVide));
  for (QRadioButton* r : f.RadiosSolde) EXPECT_FALSE(r->isChecked());
  f.RadioGarderIndividus->click();
  EXPECT_EQ(colonne(f.GridIndividus, 1), (QStringList{QString()})) << "the placeholder alone";
  reponses.answers = {MsgButton::Oui};
  f.ButtonSupprimer->click();
  // Checked in the table and in the grid: the row must be gone from the database and the list
  // reloaded without it.
  EXPECT_FALSE(existe("DIVISION", O::DivisionVide));
  EXPECT_FALSE(colonne(f.GridItems, 0).contains(U("DIV VIDE OUTIL")));
}

// A division of more individuals than the engine takes in one list of
// values: all of them listed with their details.
TEST_F(OutilsFormsTest, ADivisionOfAWholeSchoolListsAllItsIndividuals) {
  // The loop runs inside the database, in one statement, for i from 0 to 1599: ids 930000 to
  // 931599, first names "Élève 0" to "Élève 1599". %1 takes the id of the division that is
  // otherwise empty, so the 1600 rows are its whole content.
  exec(U("execute block as declare i integer = 0; begin while (i < 1600) do begin "
         "insert into INDIVIDU (ID, NOM, PRENOM, BADGE, MODELEBADGE, DIVISION, STATUT, ETABLISSEMENT, SEXE) "
         "values (930000 + :i, 'NOMBREUX', 'Élève ' || :i, null, 0, %1, 1, 1, 2); i = i + 1; end end")
           .arg(O::DivisionVide));
  TFormSuppression f;
  montrer(f);
  f.Choisir(TTypeItem::division);
  ASSERT_TRUE(f.Positionner(f.GridItems, O::DivisionVide));
  const int vus = int(reponses.shown.size());
  f.RadioSupprimerIndividus->click();
  f.RadiosSolde[0]->click();  // every balance: the list with each one's details
  // An engine error would show up as one more message; its text is printed if the count differs.
  EXPECT_EQ(int(reponses.shown.size()), vus) << reponses.lastText().toStdString();
  // The filter text spans the end of the name and the start of the first name, so a row listed
  // without its details would not be counted.
  EXPECT_EQ(colonne(f.GridIndividus, 1).filter(U("NOMBREUX Élève ")).size(), 1600);
}

TEST_F(OutilsFormsTest, RightsHideTheButtons) {
  TFormSuppression f;
  TDroitsSuppression d;
  d.LoginActif = true;
  // Rights are asked by domain number. Granting 4 alone leaves the division button visible and
  // hides the three other kinds checked below, which shows that they depend on other domains.
  d.Supprimer = [](int domaine) { return domaine == 4; };
  f.AppliquerDroits(d);
  montrer(f);
  EXPECT_TRUE(f.Boutons[TTypeItem::division]->isVisible());
  EXPECT_FALSE(f.Boutons[TTypeItem::individu]->isVisible());
  EXPECT_FALSE(f.Boutons[TTypeItem::ville]->isVisible());
  EXPECT_FALSE(f.Boutons[TTypeItem::LECTEUR]->isVisible());
  photo(f, "outil_suppression_droits");
}

TEST_F(OutilsFormsTest, PeriodDialogsNoteAndAnEmptyPeriod) {
  TFormDeletePassage p;
  montrer(p);
  EXPECT_EQ(p.windowTitle(), U("Supprimer des passages "));
  EXPECT_TRUE(p.LabelNote->text().startsWith(S("Attention : La suppression des passages se fait sans mise à jour")));
  // The count of PASSAGE is taken before and after: with no passage in these two days it must not
  // move, which would catch a deletion that ignored the period.
  p.Periode->EditDebut()->SetDate(DateTime::fromDate(2030, 1, 1));
  p.Periode->EditFin()->SetDate(DateTime::fromDate(2030, 1, 2));
  photo(p, "outils_suppression_passages");
  const int passages = nombre(U("select count(*) from PASSAGE"));
  reponses.answers = {MsgButton::Oui};
  p.ButtonSupprimer->click();
  // The question is the first entry of the journal and the result message the last text. The
  // expected label comes from the same panel, so the literal 01/01/2030 is checked too, or a wrong
  // label would match itself.
  EXPECT_EQ(reponses.journal.first(),
            S("question: Confirmer la suppression des passages : ") + p.Periode->GetSelectionLabel(QString()));
  EXPECT_TRUE(reponses.journal.first().contains(U("01/01/2030"))) << reponses.journal.first().toStdString();
  EXPECT_TRUE(reponses.lastText().startsWith(S("Les passages ont été supprimés.")));
  EXPECT_EQ(nombre(U("select count(*) from PASSAGE")), passages);
  TFormDeleteMouv m;
  montrer(m);
  EXPECT_EQ(m.windowTitle(), U("Supprimer des mouvements "));
  photo(m, "outils_suppression_mouvements");
}

TEST_F(OutilsFormsTest, DialogsPictures) {
  {
    TDeleteIndividuForm d;
    montrer(d);
    EXPECT_EQ(d.ButtonSupprimer->text(), S("Supprimer tous les individus sélectionnés"));
    photo(d, "outils_delete_individus");
    d.ButtonSupprimer->click();
    EXPECT_EQ(reponses.lastText(), S("Aucun individu sélectionné")) << "nobody picked, nothing asked";
  }
  {
    TFResetPMCafet d;
    montrer(d);
    EXPECT_TRUE(d.CheckBoxEleve->isChecked());
    EXPECT_TRUE(d.CheckBoxCommensal->isChecked());
    // With both boxes ticked the clause puts no condition on statut; unticking CheckBoxCommensal
    // adds "statut =1 and". The text is compared to the last space.
    EXPECT_EQ(d.Where(), S(" where  pm.service=5 "));
    d.CheckBoxCommensal->setChecked(false);
    EXPECT_EQ(d.Where(), S(" where  statut =1 and  pm.service=5 "));
    photo(d, "outils_reset_cafeteria");
  }
  {
    TFormPhotosPath d;
    montrer(d);
    d.ButtonLister->click();
    ASSERT_GE(d.ListeDossiers->count(), 3);
    // value(0) gives null on an empty result instead of reading out of range, which lets the next
    // assertion report a missing folder.
    QListWidgetItem* item = d.ListeDossiers->findItems(U("D:\\Autres"), Qt::MatchExactly).value(0);
    ASSERT_NE(item, nullptr);
    // The click below aims at the item's rectangle in viewport coordinates, so the item has to be
    // scrolled into view first. Item views receive the mouse on their viewport, not on the list
    // widget itself.
    d.ListeDossiers->scrollToItem(item);
    QTest::mouseClick(d.ListeDossiers->viewport(), Qt::LeftButton, {}, d.ListeDossiers->visualItemRect(item).center());
    EXPECT_EQ(d.EditAncien->text(), U("D:\\Autres"));
    // The arrow keys choose the old folder as a click does.
    d.ListeDossiers->setFocus();
    // From row 0 the Up key would not move, so Down is used there; with the 3 entries asserted
    // above, the current item changes in either case.
    QTest::keyClick(d.ListeDossiers, d.ListeDossiers->row(item) > 0 ? Qt::Key_Up : Qt::Key_Down);
    ASSERT_NE(d.ListeDossiers->currentItem(), item);
    EXPECT_EQ(d.EditAncien->text(), d.ListeDossiers->currentItem()->text());
    QTest::mouseClick(d.ListeDossiers->viewport(), Qt::LeftButton, {}, d.ListeDossiers->visualItemRect(item).center());
    EXPECT_EQ(d.EditAncien->text(), U("D:\\Autres"));
    photo(d, "outils_photos");
  }
  {
    TFormDeleteDivisionHomonyme d;
    montrer(d);
    d.ButtonExecuter->click();
    EXPECT_EQ(d.Memo->toPlainText(), S("Divisions en homonymie traitées\n6A\n6A"));
    photo(d, "outils_divisions_homonymes");
  }
  {
    TDeletetraiteBourseForm d;
    montrer(d);
    photo(d, "outils_traitement_bourses");
  }
  {
    TFormResponsablesCopie d;
    montrer(d);
    EXPECT_EQ(d.CheckBoxNonRenseignes->text(), S("Que les responsables non renseignés"));
    photo(d, "outils_responsables");
    d.CheckBoxBourse->setChecked(true);
    d.CheckBoxNonRenseignes->setChecked(true);
    d.ButtonCopier->click();
    EXPECT_EQ(reponses.lastText(), S("terminé"));
    // With CheckBoxNonRenseignes ticked, a guardian already filled in must keep its text through
    // the copy.
    EXPECT_EQ(scalar(U("select RESPONSABLE from RESPONSABLE where ID = 611001")).toString(), S("DEJA Renseigné"));
  }
}

TEST_F(OutilsFormsTest, HistoryPurgeCountsAndRecounts) {
  TFViderTableHistorique d;
  montrer(d);
  // Cases and Comptes go together by index, one pair per table: 0 is H_ACCES, 1 is H_FINANCE.
  ASSERT_EQ(d.Cases.size(), 6);
  EXPECT_EQ(d.Comptes[0]->text(), U("0")) << "H_ACCES is missing";
  EXPECT_FALSE(d.Cases[0]->isEnabled()) << "a table the database lacks is not offered";
  for (int i = 1; i < 6; ++i) EXPECT_TRUE(d.Cases[i]->isEnabled()) << i;
  EXPECT_EQ(d.Comptes[1]->text(), QString::number(nombre(U("select count(*) from H_FINANCE"))));
  EXPECT_EQ(d.EditDate->Date(), DateTime::today());
  photo(d, "outils_vider_historiques");
  const QString avant = d.Comptes[1]->text();
  d.ButtonExecuter->click();
  EXPECT_EQ(reponses.lastText(), S("Vidage terminé"));
  EXPECT_EQ(d.Comptes[1]->text(), avant) << "none ticked: recount only";
  d.Cases[1]->setChecked(true);
  d.EditDate->SetDate(DateTime::fromDate(2025, 3, 1));
  d.ButtonExecuter->click();
  // With this date the purge must remove exactly one row of H_FINANCE: if 5 were shown before, 4
  // are shown after.
  EXPECT_EQ(d.Comptes[1]->text(), QString::number(avant.toInt() - 1));
}

// The guardians' copy changes the individuals' files and the history purge
// is one of the tools' deletions: a consult-only profile finds their buttons
// disabled and is refused them (a key, a script), nothing written.
TEST_F(OutilsFormsTest, TheGuardiansCopyAndTheHistoryPurgeAreRefusedToAConsultOnlyProfile) {
  Ecole::Droits::AjouterConsultation(*db);
  LoginConsultation consultation(*db);
  // A table name cannot be a bound parameter, hence the substitution in the text.
  const auto lignes = [&](const char* table) { return nombre(U("select count(*) from %1").arg(U(table))); };
  // A snapshot of both guardian columns for the whole table, in one string. In SQL a null joined
  // to a text gives null, which list skips, so without coalesce a filled column beside a null one
  // would go unseen. The inner order by keeps the two readings comparable.
  const QString responsables = scalar(U("select list(coalesce(RESPONSABLE_BOURSE, '') || coalesce(RESPONSABLE_PRELEV, '')) "
                                        "from (select RESPONSABLE_BOURSE, RESPONSABLE_PRELEV from INDIVIDU order by ID)"))
                                   .toString();
  {
    TFormResponsablesCopie d;
    montrer(d);
    EXPECT_FALSE(d.ButtonCopier->isEnabled());
    d.CheckBoxBourse->setChecked(true);
    d.CheckBoxPrelevement->setChecked(true);
    // click() does nothing on a disabled button. Enabling it by hand lets the click reach the
    // handler, which must refuse by itself.
    d.ButtonCopier->setEnabled(true);
    d.ButtonCopier->click();
    EXPECT_EQ(reponses.lastText(), U("Votre profil ne permet pas de modifier"));
  }
  EXPECT_EQ(scalar(U("select list(coalesce(RESPONSABLE_BOURSE, '') || coalesce(RESPONSABLE_PRELEV, '')) "
                     "from (select RESPONSABLE_BOURSE, RESPONSABLE_PRELEV from INDIVIDU order by ID)"))
                .toString(),
            responsables);
  const int finances = lignes("H_FINANCE"), absences = lignes("ABSENCES");
  {
    TFViderTableHistorique d;
    montrer(d);
    EXPECT_FALSE(d.ButtonExecuter->isEnabled());
    // Starts at 1 because box 0 belongs to the table the database lacks. With five boxes ticked
    // and a date set, the refusal is not just the case of nothing to purge.
    for (int i = 1; i < 6; ++i) d.Cases[i]->setChecked(true);
    d.EditDate->SetDate(DateTime::today());
    d.ButtonExecuter->setEnabled(true);
    d.ButtonExecuter->click();
    EXPECT_EQ(reponses.lastText(), MessageFonctionRefusee(FonctionOutils));
  }
  EXPECT_EQ(lignes("H_FINANCE"), finances);
  EXPECT_EQ(lignes("ABSENCES"), absences);
}

// The photo folder's rewrite changes the individuals' files, as the tools'
// other dialogs it is refused to a consult-only profile, nothing written.
TEST_F(OutilsFormsTest, ThePhotoFolderRewriteIsRefusedToAConsultOnlyProfile) {
  // Set before the consult-only login, with a path under the old folder typed below, so that the
  // rewrite would have a row to change if it ran.
  exec(U("update INDIVIDU set PHOTO_FILENAME = ? where ID = ?"), {U("C:\\Ancien\\Photos\\6A\\611001.jpg"), O::Credit});
  Ecole::Droits::AjouterConsultation(*db);
  LoginConsultation consultation(*db);
  {
    TFormPhotosPath d;
    montrer(d);
    EXPECT_FALSE(d.ButtonExecuter->isEnabled());
    d.EditAncien->setText(U("C:\\Ancien\\Photos"));
    d.EditNouveau->setText(U("D:\\Nouveau"));
    d.ButtonExecuter->setEnabled(true);
    d.ButtonExecuter->click();
    EXPECT_EQ(reponses.lastText(), MessageFonctionRefusee(FonctionOutils));
  }
  EXPECT_EQ(scalar(U("select PHOTO_FILENAME from INDIVIDU where ID = ?"), {O::Credit}).toString(),
            U("C:\\Ancien\\Photos\\6A\\611001.jpg"));
}

// The family-quotient rewrite of the passages is a tool of the same right:
// refused to a consult-only profile before its questions, nothing asked.
TEST_F(OutilsFormsTest, TheQuotientRewriteIsRefusedToAConsultOnlyProfileBeforeItsQuestions) {
  Ecole::Droits::AjouterConsultation(*db);
  LoginConsultation consultation(*db);
  TQuotientFamililaUtils_Frame f;
  montrer(f);
  // Called by hand because the frame stands alone here, without the tools window that shows its
  // page.
  f.Preparer();
  EXPECT_FALSE(f.ButtonExecuter->isEnabled());
  f.EditTarifBaseTicket->setText(U("3,50"));
  f.ButtonExecuter->setEnabled(true);
  // The same replies as in the last test, where they lead to 3.50 being stored. Here they must
  // stay unused: the journal holds no question and the price is still 4.20.
  reponses.answers = {MsgButton::Non, MsgButton::Oui};
  f.ButtonExecuter->click();
  EXPECT_EQ(reponses.lastText(), MessageFonctionRefusee(FonctionOutils));
  EXPECT_EQ(reponses.journal.filter(U("question: ")).size(), 0) << reponses.journal.join(U(" | ")).toStdString();
  EXPECT_EQ(scalar(U("select cast(montant_ticket as varchar(20)) from quotient_familial where id = 0 and annee = "
                     "(select anneecourante from parametres_generaux)"))
                .toString(),
            U("4.20"));
}

TEST_F(OutilsFormsTest, QuotientFrameBoxesAreExclusiveAndThePriceIsShown) {
  TQuotientFamililaUtils_Frame f;
  f.resize(640, 420);
  SkinProgramme::Appliquer(f);
  montrer(f);
  f.Preparer();
  EXPECT_EQ(f.PrixEnregistre(), Money::fromString(u"4.20"));
  // The field may show a decimal comma or a point; both are brought to the point before comparing.
  EXPECT_EQ(f.EditTarifBaseTicket->text().replace(u',', u'.'), U("4.20"));
  EXPECT_TRUE(f.CheckBoxTranches->isChecked());
  EXPECT_TRUE(f.CheckBoxMontants->isChecked());
  EXPECT_TRUE(f.CheckBoxFromDate->isChecked());
  EXPECT_FALSE(f.CheckBoxTrimCourant->isChecked());
  // The two boxes behave as opposites: a click on either flips the other as well, so that one of
  // them stays ticked.
  f.CheckBoxFromDate->click();
  EXPECT_TRUE(f.CheckBoxTrimCourant->isChecked());
  f.CheckBoxFromDate->click();
  EXPECT_FALSE(f.CheckBoxTrimCourant->isChecked());
  f.CheckBoxTrimCourant->click();
  EXPECT_FALSE(f.CheckBoxFromDate->isChecked());
  // CheckBoxTrimCourant is ticked at this point, so setting the date has to move the tick back.
  f.DateEditDebut->SetDate(DateTime::fromDate(2025, 1, 6));
  EXPECT_TRUE(f.CheckBoxFromDate->isChecked()) << "the date ticks Depuis le";
  EXPECT_FALSE(f.CheckBoxTrimCourant->isChecked());
  EXPECT_FALSE(f.FrameIndividus->isVisible());
  f.CheckBoxSelectIndiv->click();
  EXPECT_TRUE(f.FrameIndividus->isVisible());
  EXPECT_EQ(f.FrameIndividus->EditExemple->text(), U("individu.quotient_familial =  7"));
  photo(f, "outils_quotient_familial_frame");
  // "3,50" typed: the changed price asked about, then stored as a number.
  f.CheckBoxTranches->setChecked(false);
  f.CheckBoxMontants->setChecked(false);
  f.EditTarifBaseTicket->setText(U("3,50"));
  reponses.answers = {MsgButton::Non, MsgButton::Oui};
  f.ButtonExecuter->click();
  EXPECT_EQ(reponses.lastText(), S("Traitement terminé"));
  // The cast gives the stored number with a point, so "3,50" typed with a comma is read back as
  // "3.50".
  EXPECT_EQ(scalar(U("select cast(MONTANT_TICKET as varchar(20)) from QUOTIENT_FAMILIAL where ID = 0 and ANNEE = 2024")).toString(),
            U("3.50"));
}

}  // namespace
