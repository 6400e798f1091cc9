// The personalised letters editor: opening, the token tree, insertions and
// formulas, the record actions and the stored forms, the Word page.
#include "letters/lettres_pers_form.h"
#include "app/data/cdm_test_support.h"
#include "app/data/nav_frame.h"
#include "app/window_classes.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/show_message_form.h"
#include "foundation/ui/skin_test_support.h"
#include "letters/choix_jetons.h"
#include "letters/convertisseur_documents.h"
#include "letters/docx_test_support.h"
#include "letters/form_preview.h"
#include "letters/lettre_builder_word.h"
#include "letters/lettres_dm.h"
#include "letters/lettres_pers.h"
#include "letters/mail_form_courrier.h"
#include "letters/page_pdf_test_support.h"
#include "letters/word_lettres_frame.h"
#include "platform/data/field.h"
#include "platform/ui/db_edit.h"
#include "platform/testing/school_lettres_pers.h"
#include "platform/testing/wait.h"
#include "platform/testing/school_word.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtGui/QTextBlock>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtPdf/QPdfDocument>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QTreeWidget>
#include <QtPrintSupport/QPrintPreviewWidget>
#include <QtPrintSupport/QPrinter>
#include <gtest/gtest.h>

namespace {
using namespace Ecole;

// Looks soffice up on the PATH and returns an empty string when it is absent. The EXPECT has then
// already marked the test as failed, so the GTEST_SKIP of a caller only ends the body early and
// does not turn the result into a plain skip.
QString Soffice() {
  const QString p = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  EXPECT_FALSE(p.isEmpty()) << "soffice is missing: install libreoffice-writer-nogui (scripts/install-deps.sh)";
  return p;
}

// Answers the next message window with one of its buttons; keeps its text.
void Repondre(ModalScript& s, QString* texte, const char* bouton) {
  // The answer is queued now and given when the window appears, so the script must be filled
  // before the action that opens it. `texte` is written at that later moment and must still exist
  // then; null means the wording is not checked. The static_cast verifies nothing, so the class
  // name and the type have to agree.
  s.then("TShowMessageForm", [texte, bouton](QWidget* w) {
    auto* f = static_cast<TShowMessageForm*>(w);
    if (texte) *texte = f->Message();
    // A label other than "Oui" or "Non" falls through to the cancel button, a misspelt one
    // included.
    QPushButton* b = QLatin1String(bouton) == QLatin1String("Oui") ? f->Valider
                     : QLatin1String(bouton) == QLatin1String("Non") ? f->Refuser
                                                                     : f->Annuler;
    b->click();
  });
}

// The tests drive the window through its own buttons and handlers, move it from model to model
// through the list of `lettres`, and read the outcome back with separate SQL. What a test sees in
// the window and what it sees in LETTRES are thus two independent checks.
class LettresPersUiTest : public CdmTest {
protected:
  // The sample rows go in before the program is started, and the letters data module is made after
  // demarrer() and creer(). The test on an older database repeats that same order when it restarts
  // the program.
  void SetUp() override {
    CdmTest::SetUp();
    LettresPers::Ajouter(*db);
    Word::Ajouter(*db);
    qputenv("VARNOKE_HOME", tmp.path().toLocal8Bit());
    // The converter gets a profile folder inside the test's temporary directory, so it does not
    // share the profile of the person running the tests. It is set before the move, since the
    // pointer is empty afterwards.
    auto soffice = std::make_unique<ConvertisseurSoffice>();
    soffice->DossierProfil = tmp.path() + U("/soffice");
    InstallerConvertisseur(std::move(soffice));
    demarrer();
    creer();
    lettres = std::make_unique<TLettresDM>();
    // This delay and the hook below are static, hence shared by the whole process: TearDown has to
    // put both back.
    TWordFrame::DelaiPicker = 0;
    // The hook captures this fixture, and it would outlive it if TearDown did not replace it.
    // Paths are only recorded; no desktop application is started.
    TWordControler::OuvrirAvecBureau = [this](const QString& f) { ouverts << f; };
  }
  // The window goes first, while the data module and the database it works on still exist; then
  // the static hooks, the converter, the data module, and last the base fixture.
  void TearDown() override {
    f.reset();
    TWordControler::OuvrirAvecBureau = [](const QString&) {};
    TWordFrame::DelaiPicker = 500;
    InstallerConvertisseur(nullptr);
    lettres.reset();
    CdmTest::TearDown();
  }
  // Can be called twice in a test. The new window is built before reset() deletes the former one,
  // so a reference kept from the first call is dead once the second returns.
  TFLettresPers2& ouvrir() {
    f.reset(TFrmModele::CreateNonMDI<TFLettresPers2>(-1));
    // A maximised window would not take the size asked for below, so the state is cleared first.
    f->setWindowState(Qt::WindowNoState);
    f->resize(1200, 800);
    f->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    return *f;
  }
  // The list on the model `id`.
  void aller(int id) {
    // Only the current row of the list is moved; the window is not told directly and has to follow
    // the list. A model that has just been added is found only once the list has been refreshed. A
    // failed search is reported but does not stop the test.
    EXPECT_TRUE(lettres->LettresListCDS->Locate(U("ID"), id)) << "model " << id << " not listed";
  }
  // Reads through a dataset of its own, so the result is what the database holds and not what the
  // window or the list still has in memory. It gives the first field of the first row. No row
  // gives an invalid QVariant, whose toInt() is 0 and whose isNull() is true, just as for a null
  // column.
  QVariant valeur(const QString& sql) {
    TZylClientDataSet q;
    q.SetConnection(GetGlobalConnection());
    q.OpenSQL(sql);
    return q.IsEmpty() ? QVariant() : q.Fields(0).Value();
  }
  // Calls the double-click handler directly, so the tree's enabled state plays no part. `chemin`
  // is made of the node labels joined by '.'. The ASSERT leaves this helper only: on an unknown
  // path the failure is recorded and the calling test goes on.
  void doubleClic(const QString& chemin) {
    QTreeWidgetItem* e = f->ElementArbre(chemin);
    ASSERT_NE(e, nullptr) << chemin.toStdString();
    f->TreeViewTokensDblClick(e);
  }

  // Declared before the window, so that even without TearDown the members would be destroyed
  // window first.
  std::unique_ptr<TLettresDM> lettres;
  std::unique_ptr<TFLettresPers2> f;
  QStringList ouverts;
};

// No record is put in edit mode here, so each check is on the resting state. The list goes from an
// RTF model to a Word one and back, which shows that the tabs and buttons hidden for Word return.
TEST_F(LettresPersUiTest, OpeningShowsTheModelInWordFormTheTreeAndTheHelp) {
  SkinProgramme skin;
  // The school's wallets start in 2022, quarter 3.
  exec(U("update PARAMETRES_GENERAUX set ANNEECOURANTE = 2024, TRIMESTRECOURANT = 3"));
  TFLettresPers2& e = ouvrir();
  EXPECT_EQ(e.windowTitle(), U("Gestion des lettres personnalisées :  "));
  EXPECT_EQ(e.PageControl1->tabText(0), U(" ---- MODELE ----"));
  EXPECT_EQ(e.PageControl1->tabText(1), U("---- APERCU ----"));
  EXPECT_EQ(e.PageControl1->tabText(2), U("----  AIDE   ? ----"));
  EXPECT_TRUE(e.Editor->isReadOnly()) << "read-only outside add and modify";
  EXPECT_FALSE(e.TreeViewTokens->isEnabled());
  EXPECT_FALSE(e.PanelCriteresOperateurs->isVisible());

  // The tree: label paths split at '.', the quarters before the current one.
  EXPECT_NE(e.ElementArbre(U("CLASSIFICATION.Responsable.Ville")), nullptr);
  QTreeWidgetItem* trimestres = e.ElementArbre(U("EDITION.Trimestre"));
  ASSERT_NE(trimestres, nullptr);
  QStringList noeuds;
  for (int i = 0; i < trimestres->childCount(); ++i) noeuds << trimestres->child(i)->text(0);
  // Three relative entries come first, then the past quarters from the newest, at three quarters a
  // year. From T3 2024, itself left out, that gives T2 and T1 for 2024, T3 to T1 for 2023, and
  // only T3 for 2022, where the wallets start.
  EXPECT_EQ(noeuds, QStringList({U("suivant"), U("courant"), U("précédent"), U("T2 2024"), U("T1 2024"), U("T3 2023"),
                                     U("T2 2023"), U("T1 2023"), U("T3 2022")}));
  EXPECT_EQ(e.TreeViewTokens->topLevelItemCount(), 8);

  // The help box.
  const QStringList aide = e.MemoAide->toPlainText().split(QLatin1Char('\n'));
  EXPECT_EQ(aide.mid(0, 7), LignesAideJetons().mid(0, 7));
  EXPECT_EQ(aide.size(), 164);
  // value() returns an empty string when the box is too short, so a wrong size gives a readable
  // failure instead of an out-of-range access.
  EXPECT_EQ(aide.value(8), U("CLASSIFICATION.Prénom : PRENOM"));

  // The model shown: stored [PNOM] shows as [PRENOM], the criteria too.
  aller(LettresPers::Relance);
  EXPECT_EQ(e.IdAffiche, LettresPers::Relance);
  EXPECT_EQ(e.DBEditDesignation->text(), U("RELANCE CANTINE"));
  // The space in [NOM ] belongs to the shown name; the stored name is [NOM]. Tokens inside a
  // formula between '#' signs are translated like the others.
  EXPECT_EQ(e.Editor->toPlainText().trimmed(),
            U("Madame, Monsieur [RESPONSABLE]\n[PRENOM] [NOM ] doit #[SOLDEFORF]-[ANTFORF]# euros au [T1 2024]."));
  EXPECT_EQ(e.RichEditCriteres->toPlainText(), U("[SOLDEFORF] < 0"));
  EXPECT_EQ(e.PagesModele->currentWidget(), e.PageRtf);
  // Lines and columns are counted from 1: the start is 1, 1, Down leads to 2, 1 and Right to 2, 2.
  // Down moves by displayed line, so this relies on the first paragraph not wrapping at the width
  // set by ouvrir().
  e.Editor->moveCursor(QTextCursor::Start);
  e.Editor->moveCursor(QTextCursor::Down);
  e.Editor->moveCursor(QTextCursor::Right);
  EXPECT_EQ(e.StatusPanels[0]->text(), U("Ligne:   2   Col:   2"));

  // A Word model shows its page and hides the preview and the conversion.
  aller(LettresPers::Invitation);
  EXPECT_EQ(e.PagesModele->currentWidget(), e.PageWord);
  EXPECT_FALSE(e.PageControl1->isTabVisible(1));
  EXPECT_FALSE(e.ButtonRTFToWord->isVisible());
  aller(LettresPers::Relance);
  EXPECT_TRUE(e.PageControl1->isTabVisible(1));
  EXPECT_TRUE(e.ButtonRTFToWord->isVisible());

  e.Editor->moveCursor(QTextCursor::Start);
  EXPECT_TRUE(SaveScreenshot(e, U("lettres_pers_modele.png")));
  e.PageControl1->setCurrentIndex(1);
  // The bar may be disabled a little after the tab changes, hence the wait; the font bar is then
  // checked without one.
  EXPECT_TRUE(WaitUntil([&] { return !e.ToolBar->isEnabled(); })) << "the preview disables the tool bar";
  EXPECT_FALSE(e.ToolBarPolice->isEnabled());
  EXPECT_TRUE(SaveScreenshot(e, U("lettres_pers_apercu.png")));
  e.PageControl1->setCurrentIndex(2);
  EXPECT_TRUE(SaveScreenshot(e, U("lettres_pers_aide.png")));
  e.PageControl1->setCurrentIndex(0);
}

// One double click in the tree has several possible destinations: the letter, the criteria or the
// formula, depending on the edit entered last and on the formula panel being open, and none on the
// Word page. The steps visit them in turn on a single edit, cancelled at the end so that nothing
// is stored.
TEST_F(LettresPersUiTest, InsertionsAndFormulas) {
  SkinProgramme skin;
  TFLettresPers2& e = ouvrir();
  aller(LettresPers::Relance);
  e.NavFrame1->Modifier->click();
  ASSERT_TRUE(e.ModeEdition());
  EXPECT_TRUE(e.TreeViewTokens->isEnabled());
  EXPECT_TRUE(e.Editor->textCursor().atEnd()) << "the caret at the end of the text";

  // Before any focus the editor is the target; the token goes at the caret.
  e.Editor->moveCursor(QTextCursor::Start);
  doubleClic(U("CLASSIFICATION.Prénom"));
  EXPECT_TRUE(e.Editor->toPlainText().startsWith(U("[PRENOM]Madame")));
  // The criteria edit focused: it is the target.
  e.RichEditCriteres->setFocus();
  // Qt sends focus events only when the window is active, which a test run does not guarantee, so
  // the enter handler is also called by hand to settle the target.
  e.OnEnterCriteres();
  e.RichEditCriteres->moveCursor(QTextCursor::End);
  e.CriteresOperatorButton1Click(U(" <> "));
  doubleClic(U("BOURSES.Total bourses"));
  EXPECT_EQ(e.RichEditCriteres->toPlainText(), U("[SOLDEFORF] < 0 <> [TOTBOURS]"));
  // A selected token names its path in the status bar.
  QTextCursor c = e.RichEditCriteres->textCursor();
  // Positions 1 to 10 cover the nine letters of SOLDEFORF without the brackets: the name alone is
  // enough for its path to be found.
  c.setPosition(1);
  c.setPosition(10, QTextCursor::KeepAnchor);
  e.RichEditCriteres->setTextCursor(c);
  EXPECT_EQ(e.StatusPanels[2]->text(), U("RESTAURATION.FORFAIT.Solde"));

  // The formula panel: a text token refused, numeric ones at the caret.
  e.Editor->setFocus();
  e.OnEnterEditor();
  e.FormuleOpenButton->click();
  ASSERT_TRUE(e.PanelFormule->isVisible());
  EXPECT_TRUE(e.PanelFormuleOperateurs->isVisible());
  // Emptied so that lastText() can only be the message of the next double click.
  ui.shown.clear();
  doubleClic(U("CLASSIFICATION.Nom"));
  EXPECT_EQ(ui.lastText(), U("Ce champ ne peut être inséré dans un calcul"));
  EXPECT_EQ(e.EditFormule->toPlainText(), QString());
  doubleClic(U("RESTAURATION.FORFAIT.Montant"));
  e.FormuleOperatorButtonAddClick(U("-"));
  doubleClic(U("RESTAURATION.FORFAIT.Remise d'ordre"));
  EXPECT_EQ(e.EditFormule->toPlainText(), U("[MTBRUT]-[REMORDRE]"));
  e.FormuleCheckButton->click();
  // The first token is replaced by 2 and the second by 3, hence 2-3 = -1. The check leaves the
  // formula itself alone, as the insertion below still has its tokens.
  EXPECT_EQ(ui.lastText(), U("Les marques ont été remplacées par des valeurs quelconques.\r\r Résultat : 2-3 = -1"));
  EXPECT_TRUE(SaveScreenshot(e, U("lettres_pers_formule.png")));
  // The formula goes in at the letter's caret, which was still near the start after the first
  // insertion. The insertion adds the '#' at both ends itself.
  e.Editor->moveCursor(QTextCursor::End);
  e.FormuleInsertButton->click();
  EXPECT_FALSE(e.PanelFormule->isVisible());
  EXPECT_TRUE(e.Editor->toPlainText().endsWith(U("#[MTBRUT]-[REMORDRE]#")));

  // '#' typed asks first; "Non" drops it.
  {
    // The message is modal: keyClicks does not return until it is answered, so the answer must be
    // queued first. `question` is filled by the time the call returns.
    ModalScript s;
    QString question;
    Repondre(s, &question, "Non");
    // Sent as a key press because it is typing that asks; the insertion button has just written
    // two '#' without a question.
    QTest::keyClicks(e.Editor, U("#"));
    EXPECT_EQ(question, U("Le caractère # ne peut être utilisé que pour commencer ou terminer une formule.\r"
                          "Souhaitez vous l'insérer"));
    // The text already ended with '#', yet the check is still sharp: one more would end it with
    // "]##", which does not match.
    EXPECT_TRUE(e.Editor->toPlainText().endsWith(U("#[MTBRUT]-[REMORDRE]#")));
  }

  // The Word page takes no token from the tree.
  e.RadioWord->click();
  EXPECT_EQ(e.PagesModele->currentWidget(), e.PageWord);
  ui.shown.clear();
  doubleClic(U("CLASSIFICATION.Prénom"));
  EXPECT_EQ(ui.lastText(), U("Utiliser la fenêtre \"Insérer TAG\" pour insérer des champs dans un fichier WORD "));
  // The page is set back to RTF before the cancel, so the edit ends on the kind of page it began
  // with.
  e.RadioRtf->click();
  e.NavFrame1->Annuler->click();
}

// One record is followed through its life: added, refused, saved, listed, modified and saved again
// on closing. The RTF sample is cancelled and then deleted on the way. The steps depend on each
// other: the last one finds the new model only because the deletion refreshed the list.
TEST_F(LettresPersUiTest, RecordsAddValidateCancelDeleteAndClose) {
  SkinProgramme skin;
  TFLettresPers2& e = ouvrir();
  const int avant = lettres->LettresListCDS->RecordCount();

  // Add: a new id, an RTF model, the designation focused.
  e.NavFrame1->Ajouter->click();
  ASSERT_TRUE(e.ModeEdition());
  // The id is assigned as soon as the addition starts, before a row exists, so it can be used to
  // prove that a refused save wrote nothing.
  const int id = e.IdAffiche;
  EXPECT_GT(id, 0);
  EXPECT_EQ(e.PagesModele->currentWidget(), e.PageRtf);
  EXPECT_TRUE(e.RadioRtf->isChecked());
  EXPECT_TRUE(e.Editor->toPlainText().isEmpty());
  e.Editor->setFocus();
  doubleClic(U("CLASSIFICATION.Prénom"));
  e.Editor->insertPlainText(U(" "));
  doubleClic(U("CLASSIFICATION.Responsable.Tiré"));
  // The token is typed in lower case on purpose: it is recognised whatever its case and stored as
  // [PNOM], while the quoted value stays as it is.
  e.RichEditCriteres->setPlainText(U("[prenom] = \"LEA\""));

  // Without a designation: the message, the focus on it, nothing written.
  e.NavFrame1->Valider->click();
  EXPECT_EQ(ui.lastText(), U("Absence de désignation"));
  EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(e.DBEditDesignation));
  EXPECT_TRUE(e.ModeEdition());
  EXPECT_FALSE(valeur(U("select count(*) from LETTRES where ID = %1").arg(id)).toInt());

  QTest::keyClicks(e.DBEditDesignation, U("avis de rentr"));
  EXPECT_EQ(e.DBEditDesignation->text(), U("AVIS DE RENTR")) << "upper case as typed";
  // The accented end arrives by insert() and not by keys, and is put in upper case as well: É is
  // what the database must hold.
  e.DBEditDesignation->insert(U("ée"));
  e.NavFrame1->Valider->click();
  EXPECT_FALSE(e.ModeEdition());
  EXPECT_EQ(e.NavFrame1->Etat, 0);
  EXPECT_EQ(valeur(U("select DESIGNATION from LETTRES where ID = %1").arg(id)).toString(), U("AVIS DE RENTRÉE"));
  EXPECT_EQ(valeur(U("select CRITERES from LETTRES where ID = %1").arg(id)).toString(), U("[PNOM] = \"LEA\""));
  const QString rtf = valeur(U("select LETTRE from LETTRES where ID = %1").arg(id)).toString();
  EXPECT_TRUE(rtf.startsWith(U("{\\rtf1")));
  // Both tokens are stored under their short names: [PRENOM] becomes [PNOM] and [TIRE] becomes
  // [TIR]. The reverse happens when the letter is shown again, as the editor check below requires.
  EXPECT_TRUE(rtf.contains(U("[PNOM] [TIR]"))) << rtf.toStdString();
  EXPECT_FALSE(rtf.contains(U("PRENOM")));
  EXPECT_EQ(valeur(U("select ISWORDFILE from LETTRES where ID = %1").arg(id)).toInt(), 0);
  EXPECT_EQ(e.Editor->toPlainText(), U("[PRENOM] [TIRE]")) << "shown again in Word form";
  EXPECT_EQ(lettres->LettresListCDS->RecordCount(), avant) << "listed after the next refresh only";

  // Modify then cancel: the model as it was.
  aller(LettresPers::Relance);
  e.NavFrame1->Modifier->click();
  e.Editor->insertPlainText(U(" perdu"));
  e.DBEditDesignation->setText(U("PERDU"));
  e.NavFrame1->Annuler->click();
  EXPECT_FALSE(e.ModeEdition());
  EXPECT_FALSE(e.Editor->toPlainText().contains(U("perdu")));
  EXPECT_EQ(e.DBEditDesignation->text(), U("RELANCE CANTINE"));
  // 606000 is the id of LettresPers::Relance written out, as 606001 is that of Invitation further
  // down; the SQL texts have to follow if those constants change.
  EXPECT_EQ(valeur(U("select DESIGNATION from LETTRES where ID = 606000")).toString(), U("RELANCE CANTINE"));

  // Delete after the navigator's confirmation: the list loses it at once.
  {
    ModalScript s;
    Repondre(s, nullptr, "Oui");
    e.NavFrame1->Supprimer->click();
    // Nothing left in the script proves that the confirmation did appear; without this check, a
    // deletion made without asking would pass.
    EXPECT_EQ(s.pending(), 0);
  }
  EXPECT_FALSE(valeur(U("select count(*) from LETTRES where ID = 606000")).toInt());
  EXPECT_EQ(lettres->LettresListCDS->RecordCount(), avant);  // the added one in, the deleted one out
  EXPECT_NE(e.IdAffiche, LettresPers::Relance);

  // Closing while editing asks; "Oui" validates.
  aller(id);
  e.NavFrame1->Modifier->click();
  e.Editor->moveCursor(QTextCursor::End);
  e.Editor->insertPlainText(U(" fin"));
  {
    ModalScript s;
    QString question;
    Repondre(s, &question, "Oui");
    EXPECT_TRUE(e.close());
    EXPECT_EQ(question, U("Voulez vous enregistrer les modifications ?"));
  }
  EXPECT_TRUE(valeur(U("select LETTRE from LETTRES where ID = %1").arg(id)).toString().contains(U("[TIR] fin")));
}

// "Oui" to the closing question and the save refused: the message, and the
// window still open on what was typed, so that the user corrects it.
TEST_F(LettresPersUiTest, ClosingWithASaveRefusedKeepsTheWindowAndTheTyping) {
  TFLettresPers2& e = ouvrir();
  // The whole table is counted, so a row written under another id would be noticed too.
  const int modeles = valeur(U("select count(*) from LETTRES")).toInt();
  e.NavFrame1->Ajouter->click();
  const int id = e.IdAffiche;
  e.Editor->setFocus();
  e.Editor->insertPlainText(U("Texte à garder"));
  {
    ModalScript s;
    QString question;
    Repondre(s, &question, "Oui");
    // close() returns false when the window refuses the close event, which is how the failed save
    // holds it open.
    EXPECT_FALSE(e.close());
    EXPECT_EQ(s.pending(), 0);
    EXPECT_EQ(question, U("Voulez vous enregistrer les modifications ?"));
  }
  EXPECT_EQ(ui.lastText(), U("Absence de désignation"));
  EXPECT_TRUE(e.isVisible());
  EXPECT_TRUE(e.ModeEdition());
  // 0 is the navigator's resting state, as after a successful save. Anything else means that the
  // addition is still under way, under the same id.
  EXPECT_NE(int(e.NavFrame1->Etat), 0);
  EXPECT_EQ(e.IdAffiche, id);
  EXPECT_EQ(e.Editor->toPlainText(), U("Texte à garder"));
  EXPECT_EQ(valeur(U("select count(*) from LETTRES")).toInt(), modeles);

  // Corrected, closed again: saved, and the window goes.
  QTest::keyClicks(e.DBEditDesignation, U("gardee"));
  {
    ModalScript s;
    Repondre(s, nullptr, "Oui");
    EXPECT_TRUE(e.close());
    EXPECT_EQ(s.pending(), 0);
  }
  EXPECT_EQ(valeur(U("select DESIGNATION from LETTRES where ID = %1").arg(id)).toString(), U("GARDEE"));
  // Only the unaccented word is searched for, because RTF usually writes a letter such as à as an
  // escape sequence.
  EXPECT_TRUE(valeur(U("select LETTRE from LETTRES where ID = %1").arg(id)).toString().contains(U("Texte")));
}

// Text typed in a new model, without a size of its own, comes back in the
// size the editor showed it in, not in another.
TEST_F(LettresPersUiTest, ANewModelsTextComesBackInTheSizeItWasTypedIn) {
  TFLettresPers2& e = ouvrir();
  e.NavFrame1->Ajouter->click();
  const int id = e.IdAffiche;
  QTest::keyClicks(e.DBEditDesignation, U("rappel"));
  e.Editor->setFocus();
  QTest::keyClicks(e.Editor, U("Madame, Monsieur"));
  // The first fragment of the first paragraph; it exists because text has just been typed, an
  // empty paragraph having none.
  const QTextCharFormat tape = e.Editor->document()->begin().begin().fragment().charFormat();
  // Qt gives a point size of 0 to text without a size of its own, which is then drawn in the
  // document's default font. The size seen is therefore the fragment's if it is above 0, otherwise
  // the default font's.
  const double vue = tape.fontPointSize() > 0 ? tape.fontPointSize() : e.Editor->document()->defaultFont().pointSizeF();
  e.NavFrame1->Valider->click();
  ASSERT_FALSE(e.ModeEdition());
  // The window opened again on the new model.
  TFLettresPers2& r = ouvrir();
  aller(id);
  ASSERT_EQ(r.IdAffiche, id);
  ASSERT_EQ(r.Editor->toPlainText(), U("Madame, Monsieur"));
  // No fallback to the default font this time: the size must be written in the stored letter
  // itself, or this reads 0 and fails.
  EXPECT_EQ(r.Editor->document()->begin().begin().fragment().charFormat().fontPointSize(), vue);
}

// The document's round trip: WORDFILE is extracted to a file, the file is changed outside the
// program, and the save button reads it back into WORDFILE. An RTF model then takes the Word form,
// and its result goes through the real merge to prove that it is usable.
TEST_F(LettresPersUiTest, WordPageExtractsSavesDeletesAndConvertsAnRtfModel) {
  if (Soffice().isEmpty()) GTEST_SKIP() << "no document converter";
  SkinProgramme skin;
  exec(U("update LETTRES set WORDFILE = ? where ID = ?"),
       {DocxDeTest({P({R("Invitation de ", false), R("[PRENOM] [NOM ]", true)}), P({R("[VILLE]")})}),
        LettresPers::Invitation});
  TFLettresPers2& e = ouvrir();
  aller(LettresPers::Invitation);
  TWordFrame& w = *e.WordFrame1;
  // Choosing the model is enough to extract and load its document; no button has been pressed yet.
  EXPECT_EQ(w.FichierCharge(), lettres->GetNomFichierWord());
  EXPECT_TRUE(w.FichierCharge().endsWith(U("/courriersWord/ZZ INVITATION WORD.doc")));
  ASSERT_NE(w.WordContainer->Document(), nullptr);
  EXPECT_EQ(w.WordContainer->Document()->pageCount(), 1);

  // "Modifier le fichier dans Word": the warning, the hint, the extracted
  // file opened by the desktop and the picker beside it.
  e.WordFrame1->ButtonModifierDoc->click();
  EXPECT_TRUE(ui.lastText().startsWith(U("ATTENTION : \rUne fois le fichier modifié dans le traitement de texte")));
  EXPECT_TRUE(e.PanelHintWord->isVisible());
  EXPECT_TRUE(w.ButtonSaveWordFile->font().bold());
  EXPECT_TRUE(w.ButtonSaveWordFile->font().underline());
  // ASSERT and not EXPECT, since the next line reads the first element.
  ASSERT_EQ(ouverts.size(), 1);
  EXPECT_EQ(ouverts[0], w.FichierCharge());
  ASSERT_NE(w.Lanceur(), nullptr);
  EXPECT_TRUE(w.Lanceur()->EnCours());
  EXPECT_TRUE(AttendrePageDessinee(*w.WordContainer->Vue()));  // the page drawn by the PDF view
  EXPECT_TRUE(SaveScreenshot(e, U("lettres_pers_word.png")));

  // The user saves the document in the word processor; "Enregistrer le
  // fichier" reads it back.
  const QByteArray modifie = DocxDeTest({P({R("Invitation modifiée [PRENOM]")})});
  {
    // The block closes the file before the button is clicked; otherwise the bytes could still be
    // in the buffer when the window reads it.
    QFile o(lettres->GetNomFichierWord());
    ASSERT_TRUE(o.open(QIODevice::WriteOnly));
    o.write(modifie);
  }
  w.ButtonSaveWordFile->click();
  EXPECT_FALSE(e.PanelHintWord->isVisible());
  EXPECT_FALSE(w.ButtonSaveWordFile->font().bold());
  EXPECT_EQ(valeur(U("select WORDFILE from LETTRES where ID = 606001")).toByteArray(), modifie);
  EXPECT_EQ(valeur(U("select ISWORDFILE from LETTRES where ID = 606001")).toInt(), 1);
  w.Lanceur()->Arreter();

  // "Supprimer le fichier": WORDFILE emptied, ISWORDFILE kept, the page empty.
  w.ButtonDeleteDoc->click();
  // isNull() would also hold if the row itself were gone; the ISWORDFILE check that follows shows
  // that the row is still there.
  EXPECT_TRUE(valeur(U("select WORDFILE from LETTRES where ID = 606001")).isNull());
  EXPECT_EQ(valeur(U("select ISWORDFILE from LETTRES where ID = 606001")).toInt(), 1);
  EXPECT_EQ(w.FichierCharge(), QString());

  // An RTF model converted: its text as shown becomes the Word document.
  aller(LettresPers::Relance);
  {
    ModalScript s;
    QString question;
    Repondre(s, &question, "Oui");
    e.ButtonRTFToWord->click();
    EXPECT_EQ(question, U("Confirmer la transformation de la lettre au format WORD"));
  }
  EXPECT_EQ(valeur(U("select ISWORDFILE from LETTRES where ID = 606000")).toInt(), 1);
  const QByteArray converti = valeur(U("select WORDFILE from LETTRES where ID = 606000")).toByteArray();
  // The converted document is itself RTF, kept in WORDFILE, and carries the shown token names.
  // LETTRE keeps the stored ones, so the two columns hold the same letter in two forms.
  EXPECT_TRUE(converti.startsWith("{\\rtf"));
  EXPECT_TRUE(converti.contains("[PRENOM] [NOM ]"));
  EXPECT_TRUE(valeur(U("select LETTRE from LETTRES where ID = 606000")).toString().contains(U("[PNOM]")))
      << "the RTF letter is kept";
  EXPECT_EQ(e.PagesModele->currentWidget(), e.PageWord);
  EXPECT_FALSE(w.FichierCharge().isEmpty());

  // The Word builder merges it for Léa.
  TDMLettreBuilder_Word b;
  b.OuvrirCourriers(U(" where INDIVIDU.ID=") + QString::number(Word::Lea), QString());
  b.CourriersCDS->First();
  const QString modele = tmp.path() + U("/converti.rtf");
  {
    // Closed by the end of the block, so the file is complete when the builder is given it as its
    // model.
    QFile o(modele);
    ASSERT_TRUE(o.open(QIODevice::WriteOnly));
    o.write(converti);
  }
  b.DefinirModele(modele);
  ASSERT_TRUE(b.Fusionner()) << b.DerniereErreur().toStdString();
  // The model was RTF but the merged result is read as a DOCX package. A name found and no
  // [PRENOM] left show that the tokens survived the conversion in one piece.
  const QStringList lignes = ParagraphesDocx(b.Document().Xml(U("word/document.xml")));
  EXPECT_TRUE(lignes.join(U("\n")).contains(U("DUPONT"))) << lignes.join(U(" | ")).toStdString();
  EXPECT_FALSE(lignes.join(U("\n")).contains(U("[PRENOM]"))) << lignes.join(U(" | ")).toStdString();
}

// "Enregistrer le fichier" stores the document of the model it was opened
// for: never in another model chosen since, nor a second time once saved.
TEST_F(LettresPersUiTest, AWordDocumentIsStoredOnlyInTheModelItWasOpenedFor) {
  if (Soffice().isEmpty()) GTEST_SKIP() << "no document converter";
  SkinProgramme skin;
  constexpr int convocation = 701;  // a Word model without its document yet
  const QByteArray invitation = DocxDeTest({P({R("Invitation [PRENOM]")})});
  exec(U("update LETTRES set WORDFILE = ? where ID = ?"), {invitation, LettresPers::Invitation});
  TFLettresPers2& e = ouvrir();
  TWordFrame& w = *e.WordFrame1;
  const QByteArray modifie = DocxDeTest({P({R("Invitation modifiée [PRENOM]")})});
  // Leaves the invitation extracted, changed on disk and not yet read back. The file closes when
  // the lambda ends. A failed ASSERT in it leaves the lambda only.
  auto modifierInvitation = [&] {
    aller(LettresPers::Invitation);
    w.ButtonModifierDoc->click();
    QFile o(lettres->GetNomFichierWord());
    ASSERT_TRUE(o.open(QIODevice::WriteOnly));
    o.write(modifie);
  };
  auto wordfile = [&](int id) { return valeur(U("select WORDFILE from LETTRES where ID = %1").arg(id)); };
  struct Cas {
    const char* nom;
    bool enregistreAvant;  // saved in its own model before the other model is chosen
  };
  int vus = 0;
  for (const Cas& c : {Cas{"opened, then another model chosen", false}, Cas{"saved, then another model chosen", true}}) {
    SCOPED_TRACE(c.nom);
    // The second case needs the original document again, as its first save replaces it with the
    // modified one.
    exec(U("update LETTRES set WORDFILE = ? where ID = ?"), {invitation, LettresPers::Invitation});
    modifierInvitation();
    if (c.enregistreAvant) {
      w.ButtonSaveWordFile->click();
      EXPECT_EQ(wordfile(LettresPers::Invitation).toByteArray(), modifie);
    }
    aller(convocation);
    // Without this the check could pass for a wrong reason, the button having acted on the
    // invitation.
    ASSERT_EQ(lettres->GetIdLettreSelectionnee(), convocation);
    w.ButtonSaveWordFile->click();
    EXPECT_NE(wordfile(convocation).toByteArray(), modifie) << "the invitation's document stored in the convocation";
    // The convocation is left without a document, so the next case starts from the same state as
    // this one.
    exec(U("update LETTRES set WORDFILE = null where ID = ?"), {convocation});
    ++vus;
  }
  EXPECT_EQ(vus, 2);
}

TEST_F(LettresPersUiTest, RegisteredForTheMenu) {
  EnregistrerFenetresLettres();
  const FabriqueFenetre* fab = TrouverClasseFenetre(U("TFLettresPers2"));
  ASSERT_NE(fab, nullptr);
  EXPECT_EQ(fab->Genre, GenreFenetre::Dialogue);
  // The window comes from the registered factory and not from ouvrir(), so the test owns it; it is
  // destroyed when the body ends, before TearDown releases the data module.
  std::unique_ptr<QWidget> w(fab->Creer(0, -1));
  EXPECT_NE(qobject_cast<TFLettresPers2*>(w.get()), nullptr);
  OublierClassesFenetres();
}
TEST_F(LettresPersUiTest, TextFilesNewOpenSaveAndTheEditActions) {
  TFLettresPers2& e = ouvrir();
  aller(LettresPers::Relance);
  e.NavFrame1->Modifier->click();
  const QString fichier = tmp.path() + U("/lettre.rtf");
  // The file dialogs are static hooks, replaced below by lambdas that capture locals of this test
  // by reference. The originals are kept here and put back at the end, before those locals
  // disappear.
  const auto ouvrirAvant = TFLettresPers2::DemanderFichierOuvrir;
  const auto enregistrerAvant = TFLettresPers2::DemanderFichierEnregistrer;
  TFLettresPers2::DemanderFichierEnregistrer = [&](QWidget*, const QString& filtre) {
    EXPECT_TRUE(filtre.startsWith(U("Rich Text Files (*.RTF")));
    return fichier;
  };
  e.FileSaveAsItem->trigger();
  ASSERT_TRUE(QFile::exists(fichier));
  EXPECT_EQ(e.windowTitle(), U("Gestion des lettres personnalisées : ") + fichier + U(" "));
  {
    // An existing file: "Non" keeps it as it was.
    e.Editor->insertPlainText(U("x"));
    ModalScript s;
    QString question;
    Repondre(s, &question, "Non");
    // The file name is known since the "save as", so no name is asked for, only whether to
    // replace. After "Non" the text still counts as modified, which is what makes the next step
    // ask.
    e.FileSaveItem->trigger();
    EXPECT_EQ(question, U("Remplacer le fichier ") + fichier);
  }
  // "&Nouveau" on a modified text asks where to save it; "Annuler" keeps it.
  {
    ModalScript s;
    QString question;
    Repondre(s, &question, "Annuler");
    e.FileNewItem->trigger();
    EXPECT_EQ(question, U("Enregistrer les modifications dans ") + fichier + U("?"));
    EXPECT_FALSE(e.Editor->toPlainText().isEmpty());
  }
  // With the modified flag cleared, the new text replaces the old one without a question, so no
  // script is needed.
  e.Editor->document()->setModified(false);
  e.FileNewItem->trigger();
  EXPECT_TRUE(e.Editor->toPlainText().isEmpty());
  EXPECT_EQ(e.windowTitle(), U("Gestion des lettres personnalisées : Sans titre "));
  EXPECT_FALSE(e.EditCopyItem->isEnabled()) << "nothing selected";

  // "&Ouvrir...": the RTF file back, tokens as written.
  TFLettresPers2::DemanderFichierOuvrir = [&](QWidget*, const QString&, bool& lectureSeule) {
    // The hook reports the read-only choice through this parameter along with the path.
    lectureSeule = false;
    return fichier;
  };
  e.FileOpenItem->trigger();
  // The file was written with the shown names, unlike the LETTRE column, which would have [PNOM]
  // here.
  EXPECT_TRUE(e.Editor->toPlainText().contains(U("[PRENOM] [NOM ] doit")));
  e.Editor->selectAll();
  EXPECT_TRUE(e.EditCopyItem->isEnabled());
  EXPECT_TRUE(e.EditCutItem->isEnabled());
  e.BoldButton->trigger();
  // A second cursor leaves the editor's selection alone. charFormat() describes the character just
  // before the position, so looking near the end shows that bold reached that far.
  QTextCursor c(e.Editor->document());
  c.movePosition(QTextCursor::End);
  c.movePosition(QTextCursor::Left);
  EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold) << "bold applied to the whole selection";
  TFLettresPers2::DemanderFichierOuvrir = ouvrirAvant;
  TFLettresPers2::DemanderFichierEnregistrer = enregistrerAvant;
  e.NavFrame1->Annuler->click();
}
TEST_F(LettresPersUiTest, AnOlderDatabaseWithoutWordColumnsKeepsTheRtfPage) {
  // The program started again on a database of an older version.
  lettres.reset();
  // The data module is released before the program stops, and the columns are dropped while it is
  // stopped. The module made after the restart is the one that has to notice their absence.
  arreter();
  exec(U("alter table LETTRES drop WORDFILE"));
  exec(U("alter table LETTRES drop ISWORDFILE"));
  demarrer();
  creer();
  lettres = std::make_unique<TLettresDM>();
  ASSERT_FALSE(lettres->HasWordFile());
  TFLettresPers2& e = ouvrir();
  aller(LettresPers::Invitation);
  EXPECT_FALSE(e.RadioGroupIsWord->isVisible());
  EXPECT_FALSE(e.LabelConvertir->isVisible());
  EXPECT_FALSE(e.ButtonRTFToWord->isVisible());
  EXPECT_EQ(e.PagesModele->currentWidget(), e.PageRtf);
  // The same model opens on the Word page when the columns exist; here its RTF letter is what is
  // left to show.
  EXPECT_EQ(e.Editor->toPlainText().trimmed(), U("Invitation"));
  // A model still adds and validates.
  e.NavFrame1->Ajouter->click();
  QTest::keyClicks(e.DBEditDesignation, U("ancienne base"));
  e.Editor->insertPlainText(U("[NOM ]"));
  e.NavFrame1->Valider->click();
  EXPECT_TRUE(valeur(U("select LETTRE from LETTRES where DESIGNATION = 'ANCIENNE BASE'")).toString().contains(U("[NOM]")));
}
}  // namespace

namespace {

// An empty letter made a bulleted list (its only paragraph a list item)
// prints, and its preview is drawn, as any text.
TEST_F(LettresPersUiTest, AnEmptyBulletedTextPrintsAndPreviews) {
  TFLettresPers2& e = ouvrir();
  aller(LettresPers::Relance);
  e.NavFrame1->Modifier->click();
  // Cleared so that the new text comes without a question about saving.
  e.Editor->document()->setModified(false);
  e.FileNewItem->trigger();
  ASSERT_TRUE(e.Editor->document()->isEmpty());
  ASSERT_TRUE(e.BulletsButton->isEnabled());
  e.BulletsButton->trigger();
  // Checks that the button did make a list on the empty paragraph; otherwise the rest would only
  // print an ordinary empty page.
  ASSERT_NE(e.Editor->textCursor().currentList(), nullptr);
  const QString pdf = tmp.path() + U("/lettre.pdf");
  const auto avant = TFLettresPers2::DemanderImpression;
  // Stands in for the print dialog: the printer is turned to a PDF file, so none needs to be
  // installed, and true lets the printing proceed.
  TFLettresPers2::DemanderImpression = [&](QPrinter& p) {
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(pdf);
    return true;
  };
  e.FilePrintItem->trigger();
  TFLettresPers2::DemanderImpression = avant;
  EXPECT_TRUE(QFile::exists(pdf));
  ASSERT_NE(e.RichPreview, nullptr);
  e.PageControl1->setCurrentWidget(e.TabApercu);
  // Draws the preview at once, so the page count can be read on the next line.
  e.RichPreview->updatePreview();
  EXPECT_EQ(e.RichPreview->pageCount(), 1);
  e.NavFrame1->Annuler->click();
}

}  // namespace

// CRITERES holds 1024 characters of the stored form: longer criteria are
// said in French on the criteria, nothing is written and what was typed stays.
TEST_F(LettresPersUiTest, CriteriaLongerThanTheirColumnAreSaidAndNothingIsWritten) {
  TFLettresPers2& e = ouvrir();
  QStringList lignes;
  // Each line is 15 characters as shown and 9 as stored, [SOLDEFORF] becoming [SLD]. With 100 line
  // ends that makes 1600 shown and 1000 stored, so the limit tells which form is measured.
  for (int i = 0; i < 100; ++i) lignes << U("[SOLDEFORF] < 0");
  const QString debut = lignes.join(QLatin1Char('\n')) + QLatin1Char('\n');  // stored: 100 × 9 + 100 = 1000
  // The two sides of the limit: 1000 + 24 = 1024 still fits, 1000 + 25 = 1025 does not. The
  // refused case comes last and is cancelled, as it leaves the window in edit mode.
  const struct {
    int chiffres;
    bool accepte;
  } cas[] = {{24, true}, {25, false}};
  int vus = 0;
  for (const auto& c : cas) {
    e.NavFrame1->Ajouter->click();
    const int id = e.IdAffiche;
    e.DBEditDesignation->insert(U("critères %1").arg(c.chiffres));
    const QString tape = debut + QString(c.chiffres, QLatin1Char('1'));
    e.RichEditCriteres->setPlainText(tape);
    // With 1624 and 1625 characters shown, both cases would be refused if the length were taken
    // before the translation.
    ASSERT_GT(tape.size(), 1024) << "the shown form is longer than the column";
    ui.shown.clear();
    e.NavFrame1->Valider->click();
    const QString stocke = valeur(U("select CRITERES from LETTRES where ID = %1").arg(id)).toString();
    if (c.accepte) {
      EXPECT_FALSE(e.ModeEdition());
      EXPECT_EQ(stocke.size(), 1024);
      EXPECT_TRUE(stocke.startsWith(U("[SLD] < 0\n[SLD] < 0\n")));
    } else {
      EXPECT_EQ(ui.lastText(), U("Les critères de sélection ne doivent pas faire plus de 1024 caractères"));
      EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(e.RichEditCriteres));
      EXPECT_TRUE(e.ModeEdition());
      EXPECT_EQ(e.RichEditCriteres->toPlainText(), tape) << "kept as typed, in the shown form";
      EXPECT_FALSE(valeur(U("select count(*) from LETTRES where ID = %1").arg(id)).toInt());
      e.NavFrame1->Annuler->click();
    }
    ++vus;
  }
  // Confirms that both sides of the limit were really tried.
  EXPECT_EQ(vus, 2);
}
