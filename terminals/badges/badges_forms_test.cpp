// The badge tools' dialogs under offscreen Qt, on a copy of the school:
// their registration, what they show, the questions they ask, and their
// pictures.
#include "app/data/cdm_test_support.h"
#include "app/window_classes.h"
#include "foundation/ui/file_dialogs.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/valid_sup_form.h"
#include "individuals/selection/selection_frames.h"
#include "letters/send_mail.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "terminals/badges/attribution_badge_form.h"
#include "terminals/badges/badge2_form.h"
#include "terminals/badges/badges_disponibles_form.h"
#include "terminals/badges/exports_badges_forms.h"
#include "terminals/badges/fenetres_badges.h"
#include "terminals/badges/frame_badge_prox_codage.h"
#include "terminals/badges/renum_badge_civ_form.h"
#include "terminals/badges/renum_badge_form.h"
#include "terminals/badges/selection_badges_frame.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTableWidget>
#include <gtest/gtest.h>

namespace {

namespace B = Ecole::Badges;

// Shared setup and two lookups for the dialog tests. demarrer runs after the base SetUp, before a
// test builds its first form.
class BadgesFormsTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    demarrer();
  }
  // A NULL reads as 0 here, so tests that must tell "no badge" from 0 call scalar and isNull
  // instead.
  int entier(const QString& sql, const QVariantList& p = {}) { return scalar(sql, p).toInt(); }
  // The row of the grid whose column `colonne` reads `texte`.
  static int ligne(QTableWidget& grille, int colonne, const QString& texte) {
    // Cells that were never filled have no item, hence the null check. The first match wins; -1
    // means no such row, and callers must test for it before using the index.
    for (int r = 0; r < grille.rowCount(); ++r)
      if (grille.item(r, colonne) && grille.item(r, colonne)->text() == texte) return r;
    return -1;
  }
};

}  // namespace

TEST_F(BadgesFormsTest, EveryDialogIsRegisteredUnderItsClass) {
  EnregistrerFenetresBadges();
  for (const char* classe : {"TFormBadgesDisponibles", "TFRenumBadge", "TFRenumBadgeCIV", "TAttributionBadgeForm",
                             "TAttribuerBadgeForm", "TFormBadge2", "TFormExportationUnitecnic",
                             "TFormExportSTIDMobileID"}) {
    SCOPED_TRACE(classe);
    // The ASSERT on the result stops the test before a missing class is dereferenced.
    const FabriqueFenetre* f = TrouverClasseFenetre(QLatin1String(classe));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Genre, GenreFenetre::Dialogue);
    std::unique_ptr<QWidget> w(f->Creer(0, -1));
    ASSERT_NE(w, nullptr);
    // metaObject gives the nearest class that has its own Q_OBJECT, so a dialog lacking the macro
    // would answer with its base's name and fail here.
    EXPECT_EQ(QString::fromLatin1(w->metaObject()->className()), QLatin1String(classe));
  }
  OublierClassesFenetres();
}

TEST_F(BadgesFormsTest, FreeNumbersFromTheNextBadge) {
  TFormBadgesDisponibles f;
  f.Initialiser();
  // The expected maximum leaves out other badge models and numbers from 999999 up, so a badge such
  // as TALBOT's 1610010 does not count.
  const int plusGrand = entier(U("select max(BADGE) from INDIVIDU where (MODELEBADGE = 0 or MODELEBADGE is null) "
                                 "and BADGE < 999999"));
  EXPECT_EQ(f.LabelPlusGrand->text(), U("Plus grand badge Zyl = %1").arg(plusGrand));
  EXPECT_EQ(f.EditDe->value(), plusGrand + 1);
  EXPECT_EQ(f.EditA->value(), plusGrand + 11);
  // From plusGrand + 1 to plusGrand + 11, both ends included, is eleven numbers.
  ASSERT_EQ(f.ListeBadges->count(), 11);
  EXPECT_EQ(f.BadgeChoisi(), 0) << "Valider without a line gives no number";
  EXPECT_FALSE(f.PanelChargement->isVisible());
  RenderScreenshot(f, U("terminals_badges_disponibles.png"));
  f.ListeBadges->setCurrentRow(2);
  // Rows count from 0, so row 2 holds the third number, plusGrand + 3.
  EXPECT_EQ(f.BadgeChoisi(), plusGrand + 3);
  // A used number of the range is left out.
  exec(U("update INDIVIDU set BADGE = ? where ID = ?"), {plusGrand + 5, B::Tessier});
  // The update alone does not touch the list; changing the bound makes the form read the numbers
  // again. The range now spans twelve numbers and one is used, which leaves eleven.
  f.EditA->setValue(plusGrand + 12);
  EXPECT_EQ(f.ListeBadges->count(), 11);
  EXPECT_TRUE(f.ListeBadges->findItems(QString::number(plusGrand + 5), Qt::MatchExactly).isEmpty());
}

TEST_F(BadgesFormsTest, RenumberingAsksForTheStartThenForOui) {
  TFRenumBadge f;
  EXPECT_EQ(f.windowTitle(), U("Renumérotation badges"));
  EXPECT_TRUE(f.Selection->RadioTous->isChecked());
  EXPECT_TRUE(f.CheckTrierDivision->isChecked());
  f.show();
  // The start field is still empty at this first click.
  f.ButtonExecuter->click();
  EXPECT_EQ(ui.lastText(), U("Renseigner un badge de départ"));
  // 0 is no badge: refused before the question, nothing written.
  QTest::keyClicks(f.EditDebut, U("0"));
  bool demande = false;
  // If the question did open, its modal loop would run this timer, which records it and closes the
  // window. Without that the click would never return and the test would hang.
  QTimer::singleShot(0, &f, [&demande] {
    QWidget* w = QApplication::activeModalWidget();
    if (w && w->inherits("TFormValidSup")) {
      demande = true;
      w->close();
    }
  });
  f.ButtonExecuter->click();
  // When no question opens the timer is still waiting. It has to run now, or it would close the
  // confirmation window expected further down.
  QCoreApplication::processEvents();
  EXPECT_FALSE(demande) << "the OUI question was asked";
  EXPECT_EQ(ui.lastText(), U("Le premier numéro de badge doit être supérieur à 0"));
  EXPECT_EQ(entier(U("select count(*) from INDIVIDU where BADGE = 0")), 0);
  f.EditDebut->clear();
  QTest::keyClicks(f.EditDebut, U("1610000"));
  // Limits the run to pupils, the STATUT = 1 rows checked at the end.
  f.Selection->RadioEleve->setChecked(true);
  RenderScreenshot(f, U("terminals_renum_badge.png"));
  f.show();
  {
    ModalScript script;
    // The step is queued before the click, because the click does not return until the modal
    // window has closed. The cast relies on the class name given to then.
    script.then("TFormValidSup", [](QWidget* w) {
      auto* v = static_cast<TFormValidSup*>(w);
      EXPECT_TRUE(v->SkinLabel1->text().startsWith(U("La procédure de renumérotation affecte")));
      EXPECT_EQ(v->windowTitle(), U("Renumérotation badges"));
      v->Annuler->click();
    });
    f.ButtonExecuter->click();
    // Nothing pending proves that the window really opened and the step ran; otherwise its inner
    // checks could be skipped unnoticed.
    EXPECT_EQ(script.pending(), 0);
  }
  EXPECT_EQ(ui.shown.last().text, U("La renumérotation est annulée"));
  // The cancel notice closes by itself, so its delay is checked as well as its text.
  EXPECT_EQ(ui.shown.last().timeoutMs, 650);
  // TALBOT still has his old number: cancelling wrote nothing.
  EXPECT_EQ(entier(U("select BADGE from INDIVIDU where ID = ?"), {B::Talbot}), 1610010);
  {
    ModalScript script;
    script.then("TFormValidSup", [](QWidget* w) {
      auto* v = static_cast<TFormValidSup*>(w);
      // The confirming word is accepted in lower case.
      v->EditOUI->setText(U("oui"));
      v->Valider->click();
    });
    f.ButtonExecuter->click();
    EXPECT_EQ(script.pending(), 0);
  }
  EXPECT_EQ(ui.lastText(), U("Traitement terminé"));
  // Every pupil renumbered from 1610000 round the commensal's 1610001.
  EXPECT_EQ(entier(U("select BADGE from INDIVIDU where ID = ?"), {B::Tavernier}), 1610001);
  // min skips NULL, so this checks that the start number itself was given and that no pupil is
  // below it.
  EXPECT_EQ(entier(U("select min(BADGE) from INDIVIDU where STATUT = 1")), 1610000);
  EXPECT_EQ(entier(U("select count(*) from INDIVIDU where STATUT = 1 and BADGE is not null and BADGE < 1610000")), 0);
}

TEST_F(BadgesFormsTest, TemporaryBadgesWindowListsRunsAndAsksBeforeDeleting) {
  TFRenumBadgeCIV f;
  // Counted before any action, as the reference for the rows first shown and for the refused
  // deletion.
  const int avant = entier(U("select count(*) from INDIVIDU where BADGE_TEMPO is not null"));
  ASSERT_EQ(f.GridBadges->rowCount(), avant);
  EXPECT_NE(ligne(*f.GridBadges, 2, U("TANGUY Basile")), -1);
  EXPECT_EQ(f.EditDebut->text(), U("1"));
  EXPECT_EQ(f.EditFin->text(), U("4000"));
  EXPECT_TRUE(f.CheckPlage->isChecked());
  EXPECT_TRUE(f.MemoRegle->toPlainText().contains(U("Si badge individu < 4000 : badge_tempo = badge")));
  RenderScreenshot(f, U("terminals_renum_badge_civ.png"));
  // A bound that is not a number stops the run with the message that names both bounds.
  f.EditFin->setText(U("fin"));
  f.ButtonExecuter->click();
  EXPECT_EQ(ui.lastText(), U("Renseigner un badge de départ et de fin"));
  // Answers are queued before the click, since the question is put and answered while the click is
  // being handled.
  ui.answers = {MsgButton::Non};
  f.ButtonSupprimer->click();
  EXPECT_EQ(ui.lastText(), U("Confirmez-vous la suppression de tous les badges tempo ?"));
  // After "Non" the grid has as many rows as before.
  EXPECT_EQ(f.GridBadges->rowCount(), avant);
  // The bounds are now 1 to 3, so the run has three numbers to give. The log opens with number 1,
  // and the grid, which lists the holders of a temporary number, ends with three rows.
  f.EditFin->setText(U("3"));
  ui.answers = {MsgButton::Oui};
  f.ButtonExecuter->click();
  EXPECT_EQ(ui.lastText(), U("Traitement terminé"));
  EXPECT_TRUE(f.MemoLog->toPlainText().startsWith(U("Nouveau badge_tempo 1 ")));
  EXPECT_EQ(f.GridBadges->rowCount(), 3);
  ui.answers = {MsgButton::Oui};
  f.ButtonSupprimer->click();
  // The grid is refreshed by the button itself; the test never reloads it.
  EXPECT_EQ(f.GridBadges->rowCount(), 0);
}

TEST_F(BadgesFormsTest, TypedBadgeInUseIsRefusedOnNo) {
  TAttributionBadgeForm f;
  EXPECT_EQ(f.windowTitle(), U("Attribution des badges"));
  // Despite its name, evrard is TESSIER's row. Column 1 holds the surname alone in this grid, and
  // column 3 the badge.
  const int evrard = ligne(*f.Grid, 1, U("TESSIER"));
  ASSERT_NE(evrard, -1);
  RenderScreenshot(f, U("terminals_attribution_badge.png"));
  // Another individual's barcode badge: refused whatever the answer, as the file refuses it.
  ui.answers = {MsgButton::Oui};
  // Setting the item's text stands for typing in the cell: the form's check has run by the time
  // setText returns.
  f.Grid->item(evrard, 3)->setText(U("1610010"));
  EXPECT_EQ(ui.lastText(), U("Badge déjà existant (TALBOT Anne)"));
  // The refused number is taken out of the cell, which goes back to blank because TESSIER has no
  // badge.
  EXPECT_EQ(f.Grid->item(evrard, 3)->text(), QString());
  EXPECT_TRUE(scalar(U("select BADGE from INDIVIDU where ID = ?"), {B::Tessier}).isNull());
  // A smart card's number of his model: asked, "Non" refuses it.
  exec(U("update INDIVIDU set MODELEBADGE = 1 where ID in (?, ?)"), {B::Talbot, B::Tessier});
  // The same number now meets a question instead of a flat refusal. The models were changed with
  // the form already open, so the check goes by the database at the time of the edit.
  ui.answers = {MsgButton::Non};
  f.Grid->item(evrard, 3)->setText(U("1610010"));
  EXPECT_EQ(ui.lastText(), U("Supprimer le numéro attribué"));
  EXPECT_EQ(f.Grid->item(evrard, 3)->text(), QString());
  EXPECT_TRUE(scalar(U("select BADGE from INDIVIDU where ID = ?"), {B::Tessier}).isNull());
  // A number nobody holds is written as soon as the cell changes, with no button to press.
  f.Grid->item(evrard, 3)->setText(U("1630000"));
  EXPECT_EQ(entier(U("select BADGE from INDIVIDU where ID = ?"), {B::Tessier}), 1630000);
  // Only those without a badge.
  f.CheckSansBadge->setChecked(true);
  // Ticking the box reloads the grid, so row indexes taken earlier no longer hold. TESSIER has
  // 1630000 by now and drops out.
  EXPECT_EQ(f.Grid->rowCount(), entier(U("select count(*) from INDIVIDU where BADGE is null")));
  EXPECT_EQ(ligne(*f.Grid, 1, U("TESSIER")), -1);
}

// A badge typed as zero or below is no badge number: refused, the row shows
// what the database holds; a key fob below zero likewise.
TEST_F(BadgesFormsTest, ATypedBadgeOfZeroOrBelowIsRefused) {
  TAttributionBadgeForm f;
  const int tessier = ligne(*f.Grid, 1, U("TESSIER"));
  ASSERT_NE(tessier, -1);
  // 0 tests the boundary and -5 the negative side. The message quotes the text as typed, and the
  // cell returns to blank each time.
  for (const QString& texte : {U("0"), U("-5")}) {
    SCOPED_TRACE(texte.toStdString());
    f.Grid->item(tessier, 3)->setText(texte);
    EXPECT_EQ(ui.lastText(), U("'%1' n'est pas un numéro de badge").arg(texte));
    EXPECT_EQ(f.Grid->item(tessier, 3)->text(), QString());
    EXPECT_TRUE(scalar(U("select BADGE from INDIVIDU where ID = ?"), {B::Tessier}).isNull());
  }
  TFormBadge2 g;
  // This grid has surname and first name together in column 1, and the key fob number in column 4.
  const int brun = ligne(*g.Grid, 1, U("TANGUY Basile"));
  ASSERT_NE(brun, -1);
  g.Grid->item(brun, 4)->setText(U("-21"));
  EXPECT_EQ(ui.lastText(), U("'-21' n'est pas un numéro de badge"));
  EXPECT_EQ(g.Grid->item(brun, 4)->text(), QString());
  EXPECT_TRUE(scalar(U("select BADGE2 from INDIVIDU where ID = ?"), {B::Tanguy}).isNull());
}

TEST_F(BadgesFormsTest, AutomaticAttributionWindow) {
  TAttribuerBadgeForm f;
  EXPECT_EQ(f.windowTitle(), U("Attribuer des badges"));
  EXPECT_EQ(f.ButtonExecuter->text(), U("Executer"));
  // The first number to give; the run works upwards from the value set here.
  f.SpinPremier->setValue(1640000);
  RenderScreenshot(f, U("terminals_attribuer_badge.png"));
  // Taken before the run, which leaves nobody without a badge.
  const int sans = entier(U("select count(*) from INDIVIDU where BADGE is null"));
  f.ButtonExecuter->click();
  EXPECT_EQ(ui.lastText(), U("Traitement terminé"));
  // One log line per individual served. A line break at the end would add an empty element to the
  // split and break the equality.
  EXPECT_EQ(f.MemoLog->toPlainText().split(QLatin1Char('\n')).size(), sans);
  EXPECT_TRUE(f.MemoLog->toPlainText().contains(U("attribué à TESSIER Eva")));
  EXPECT_EQ(entier(U("select count(*) from INDIVIDU where BADGE is null")), 0);
}

TEST_F(BadgesFormsTest, KeyFobWindowRefusesADuplicateAndFindsNames) {
  TFormBadge2 f;
  ASSERT_EQ(f.Refus(), QString());
  EXPECT_EQ(f.windowTitle(), U("Badge porte clé"));
  // The identifiers must be shown before column 5 is read below.
  f.CheckIdentifiants->setChecked(true);
  const int abel = ligne(*f.Grid, 1, U("TALBOT Anne"));
  const int brun = ligne(*f.Grid, 1, U("TANGUY Basile"));
  ASSERT_NE(abel, -1);
  ASSERT_NE(brun, -1);
  EXPECT_EQ(f.Grid->item(abel, 4)->text(), U("12"));
  EXPECT_EQ(f.Grid->item(abel, 5)->text(), U("1048869"));
  f.FrameProxCodage->editBadge->setText(U("123"));
  // The decimal form of hexadecimal 101231: 1048576 + 4657 = 1053233.
  EXPECT_EQ(f.FrameProxCodage->Editbadgelu->text(), U("1053233"));
  f.FrameProxCodage->CheckDialog900->setChecked(false);
  // With the box off, the same value appears as its hexadecimal digits, padded with zeros to ten
  // characters.
  EXPECT_EQ(f.FrameProxCodage->Editbadgelu->text(), U("0000101231"));
  RenderScreenshot(f, U("terminals_badge2.png"));
  // 12 is TALBOT's key fob. The entry is refused without a question, the cell empties, and TALBOT
  // keeps the number.
  f.Grid->item(brun, 4)->setText(U("12"));
  EXPECT_EQ(ui.lastText(), U("Le badge 12 est déjà attribué"));
  EXPECT_EQ(f.Grid->item(brun, 4)->text(), QString());
  EXPECT_EQ(entier(U("select BADGE2 from INDIVIDU where ID = ?"), {B::Talbot}), 12);
  f.Grid->item(brun, 4)->setText(U("21"));
  EXPECT_EQ(entier(U("select BADGE2 from INDIVIDU where ID = ?"), {B::Tanguy}), 21);
  // The search ignores case and makes the row it finds the current one, which is the row
  // ButtonEffacer then acts on.
  f.EditChooseIndiv->setText(U("tav"));
  EXPECT_EQ(f.Grid->item(f.Grid->currentRow(), 1)->text(), U("TAVERNIER David"));
  f.ButtonEffacer->click();
  EXPECT_TRUE(scalar(U("select BADGE2 from INDIVIDU where ID = ?"), {B::Tavernier}).isNull());
  // Holders only.
  f.CheckAvecBadge2->setChecked(true);
  // The number just given to TANGUY counts too, as the expected figure is read after the edits.
  EXPECT_EQ(f.Grid->rowCount(), entier(U("select count(*) from INDIVIDU where BADGE2 is not null")));
}

TEST_F(BadgesFormsTest, Dialog900WindowFromTheMenuExportsTheKeyFobs) {
  TFormExportationUnitecnic f;
  // Set by property name, so the compiler would not catch a misspelling; the checks that follow
  // show that the mode took effect.
  f.setProperty("Mode", 1);
  EXPECT_TRUE(f.CheckPorteCle->isChecked());
  EXPECT_FALSE(f.CheckGroupe->isChecked());
  EXPECT_EQ(f.EditFichier->text(), U("Export.Varnoke.Dialog900.csv"));
  EXPECT_EQ(f.MemoColonnes->toPlainText(), U("matricule;nom;prenom;nom_profil_acces;identifiant"));
  f.setWindowTitle(U("Exportations fiches vers Dialog 900"));
  RenderScreenshot(f, U("terminals_export_unitecnic.png"));
  const QString chemin = QDir(tmp.path()).filePath(U("dialog900.csv"));
  // Answers the file dialog with a path in the temporary folder, so no real dialog opens.
  FileDialogs::Chooser avant = FileDialogs::setChooser([&](QWidget*, const FileDialogs::Request& r) {
    EXPECT_EQ(r.kind, FileDialogs::Request::Save);
    return chemin;
  });
  ui.answers = {MsgButton::Non};
  f.ButtonExporter->click();
  // The chooser is static and would outlive the test, while the lambda refers to the local chemin,
  // so the previous one is put back.
  FileDialogs::setChooser(avant);
  EXPECT_EQ(ui.lastText(), U("Exportation terminée - Voulez vous ouvrir le dossier du fichier"));
  QFile fichier(chemin);
  ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
  // Lines end in CR LF, so splitting on LF leaves the CR on the header.
  const QList<QByteArray> lignes = fichier.readAll().split('\n');
  EXPECT_EQ(lignes[0], QByteArray("nom;prenom;matricule;nom_profil_acces;identifiant\r"));
  // The 2 stands for the header and the empty piece after the last line break: three holders split
  // into five pieces, and 5 - 2 = 3.
  EXPECT_EQ(lignes.size() - 2, entier(U("select count(*) from INDIVIDU where BADGE2 is not null")));
}

TEST_F(BadgesFormsTest, VirtualBadgesWindowConfiguresExportsAndNeverSaysAFailedMailWent) {
  // Nothing passes this object to the form; creating it is enough for mails to reach it. It
  // records each message and, with TexteEchec set, reports the sending as failed.
  TransportMailEnregistreur transport;
  transport.TexteEchec = U("Échec de l'envoi du mail : serveur injoignable");
  TFormExportSTIDMobileID f;
  // Keeps the exported files in the test's temporary folder.
  f.Dossier = QDir(tmp.path()).filePath(U("BadgesVirtuelsExports"));
  EXPECT_EQ(f.EditConfiguration->text(), U("myConfigName"));
  EXPECT_EQ(f.EditDesign->text(), U("Zyl TEST"));
  EXPECT_EQ(f.EditDestinataire->text(), QString()) << "no built-in address";
  EXPECT_FALSE(f.ButtonOuvrirFichier->isEnabled());
  RenderScreenshot(f, U("terminals_export_stid.png"));
  EXPECT_FALSE(f.PanelConfiguration->isVisible());
  int demandes = 0;
  // Stands in for the password window: the first request is accepted and later ones are refused.
  f.DemanderMotPasse = [&] { return ++demandes == 1; };
  // A child widget only counts as visible when its window is shown, so this must come before the
  // check on the panel.
  f.show();
  f.ButtonConfigurer->click();
  EXPECT_TRUE(f.ModeConfiguration());
  EXPECT_TRUE(f.PanelConfiguration->isVisible());
  EXPECT_EQ(f.height(), 500);
  f.EditDestinataire->setText(U("badges@stid.example"));
  RenderScreenshot(f, U("terminals_export_stid_configuration.png"));
  f.show();
  // This is the second request, so the password is refused and the form stays in configuration
  // mode.
  f.ButtonConfigurer->click();
  EXPECT_TRUE(f.ModeConfiguration()) << "a refused password changes nothing";

  // The defaults were never set for the school: refused, nothing written.
  f.ButtonExporter->click();
  EXPECT_TRUE(ui.lastText().startsWith(U("Le nom de la configuration STID Mobile ID n'est pas renseigné")))
      << ui.lastText().toStdString();
  // A refused export leaves no trace in any of three places: no file name kept, no file in the
  // folder, no mail recorded.
  EXPECT_TRUE(f.Fichier().isEmpty());
  EXPECT_TRUE(QDir(f.Dossier).entryList(QDir::Files).isEmpty());
  EXPECT_EQ(transport.Journal.size(), 0);
  f.EditConfiguration->setText(U("LYCEE JM"));
  f.EditDesign->setText(U("CARTE JM"));

  // Answers the question about sending the file by mail.
  ui.answers = {MsgButton::Oui};
  f.ButtonExporter->click();
  // The later checks use this path, so the test stops here if there is none.
  ASSERT_FALSE(f.Fichier().isEmpty());
  EXPECT_TRUE(QFile::exists(f.Fichier()));
  EXPECT_TRUE(f.ButtonOuvrirFichier->isEnabled());
  EXPECT_TRUE(f.ButtonOuvrirDossier->isEnabled());
  // The failed sending is still recorded, and only one was tried. The export itself stands: its
  // file exists and both open buttons are enabled.
  ASSERT_EQ(transport.Journal.size(), 1);
  EXPECT_EQ(transport.Journal[0].Message.Files, QStringList{f.Fichier()});
  EXPECT_EQ(ui.lastText(), transport.TexteEchec);
  // Looks through all the messages, not just the last, so a success notice shown before the
  // failure would be caught too.
  for (const QString& t : ui.texts()) EXPECT_FALSE(t.startsWith(U("Le mail des badges a été envoyé"))) << t.toStdString();
  EXPECT_TRUE(ui.texts().contains(U("Envoyer le fichier par mail à Zyl ?")));

  // Without an address the question is not asked.
  f.EditDestinataire->clear();
  // The count of messages so far. The next export must add none and send no second mail.
  const int vus = int(ui.shown.size());
  f.ButtonExporter->click();
  EXPECT_EQ(int(ui.shown.size()), vus);
  EXPECT_EQ(transport.Journal.size(), 1);
}
