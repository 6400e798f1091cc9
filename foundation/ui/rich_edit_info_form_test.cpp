/*
 * Drives the result window as a user would and compares its text, the files it writes and the
 * answers it returns. The entries block in a modal loop, so a test first queues a script step by
 * window class name; the step runs inside the loop, makes its checks and clicks a button that
 * closes the window. File choices and message answers are scripted the same way, by scope objects
 * that must exist before the click that needs them. Tests that need no modal window build the form
 * directly and call its methods or click its buttons unshown.
 */
#include "foundation/ui/rich_edit_info_form.h"
#include "foundation/common/messages.h"
#include "foundation/ui/chooser_scope.h"
#include "foundation/ui/modal_script.h"
#include "foundation/common/text_files.h"
#include "platform/base/errors.h"
#include "platform/base/money.h"
#include "platform/data/client_dataset.h"
#include "platform/testing/recording_user_interaction.h"
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <sys/stat.h>
#include "foundation/ui/skin_engine.h"
#include "foundation/ui/skin_unit.h"
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

using namespace ModalResult;

namespace {
// The rows are picked for their edge cases: the longest name fixes the width of its column, one
// name holds the CSV separator, and one has accents that show the encoding of the exported bytes.
ResultTable individus() {
  ResultTable t({QStringLiteral("ID"), QStringLiteral("NOM")});
  t.addRow({12345, QStringLiteral("Dupont-Moretti")});
  t.addRow({7, QStringLiteral("O'Neil; Anne")});
  t.addRow({420, QStringLiteral("Hélène")});
  return t;
}

QString editorText(QWidget* w) { return child<QTextEdit>(w, "editor")->toPlainText(); }
}  // namespace

TEST(ResultWindow, LaysOutTheRowsAsATextTableAndExportsThemAsCsv) {
  QTemporaryDir dir;
  const QString csv = dir.filePath(QStringLiteral("individus.csv"));
  ChooserScope chooser({csv});
  ModalScript script;
  script.then("TFRichEditInfo", [](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Individus créés"));
    // A column is as wide as its longest cell or title plus one, after a separating blank, and
    // cells are right-aligned. "12345" has 5 characters, hence 6 equal signs, and "Dupont-Moretti"
    // has 14, hence 15.
    EXPECT_EQ(editorText(w), QStringLiteral("Import terminé\n"
                                            "\n"
                                            "     ID             NOM\n"
                                            " ====== ===============\n"
                                            "  12345  Dupont-Moretti\n"
                                            "      7    O'Neil; Anne\n"
                                            "    420          Hélène\n"
                                            "\n"
                                            "Nombre d'enregistrements : 3"));
    auto* exportButton = child<QToolButton>(w, "ButtonExportCSV");
    ASSERT_TRUE(exportButton->isVisible());
    // The export asks for a file name, which the chooser answers with the path in the temporary
    // directory, so the file is written before the window closes.
    exportButton->click();
    child<QPushButton>(w, "Button1")->click();
  });
  AfficherResultatDataset(individus(), QStringLiteral("Individus créés"), QStringLiteral("Import terminé"));
  ASSERT_EQ(chooser.requests.size(), 1);
  // The caption of the window is what the file chooser is offered as a name.
  EXPECT_EQ(chooser.requests[0].proposed, QStringLiteral("Individus créés"));
  // A name holding the separator is quoted so that the file reads back.
  EXPECT_EQ(LireFichierOctets(csv), QByteArray("ID;NOM\r\n12345;Dupont-Moretti\r\n7;\"O'Neil; Anne\"\r\n420;H\xE9l\xE8ne\r\n"));
}

TEST(ResultWindow, RecordCountLineCanBeLeftOut) {
  TFRichEditInfo form;
  // The flag is global, so it is put back right after the call; left on, it would drop the count
  // line that other tests expect.
  SansNombreEnregistrements = true;
  form.AfficherDatasetTexte(ResultTable({QStringLiteral("A")}));
  SansNombreEnregistrements = false;
  EXPECT_EQ(form.Texte(), QStringLiteral("  A\n ==\n"));
}

TEST(ResultWindow, ConfirmationAnswers) {
  // Closing with Button1 must count as a refusal, just like "Annuler"; only "Valider" may give
  // mrOk.
  struct Case { const char* button; int expected; };
  for (const Case c : {Case{"ButtonValider", mrOk}, Case{"ButtonAnnuler", mrCancel}, Case{"Button1", mrCancel}}) {
    ModalScript script;
    script.then("TFRichEditInfo", [c](QWidget* w) {
      EXPECT_GT(child<QWidget>(w, "PanelMessage")->height(), 0);  // open for its buttons
      // The question is read once, at the head of the document.
      EXPECT_EQ(child<QLabel>(w, "LabelMessage")->text(), QString());
      // Counting the occurrences catches a message written twice, and the next check fixes its
      // place before the table, with one empty line between.
      EXPECT_EQ(editorText(w).count(QStringLiteral("Valider la clôture ?")), 1);
      EXPECT_TRUE(editorText(w).startsWith(QStringLiteral("Valider la clôture ?\n\n")));
      child<QPushButton>(w, c.button)->click();
    });
    EXPECT_EQ(TFRichEditInfo::ConfirmerDataset(individus(), QStringLiteral("Clôture"), QStringLiteral("Valider la clôture ?")),
              c.expected)
        << c.button;
  }
}

TEST(ResultWindow, EditedLinesComeBackOnlyOnEnregistrer) {
  // Starts without a value, to show that mrOk supplies one.
  std::optional<QStringList> lines;
  ModalScript script;
  script.then("TFRichEditInfo", [](QWidget* w) {
    child<QTextEdit>(w, "editor")->setPlainText(QStringLiteral("un\ndeux"));
    child<QPushButton>(w, "ButtonSaveToFile")->click();
  });
  EXPECT_EQ(TFRichEditInfo::EditerLignes(QStringLiteral("Liste"), QString(), lines), mrOk);
  ASSERT_TRUE(lines.has_value());
  EXPECT_EQ(*lines, (QStringList{QStringLiteral("un"), QStringLiteral("deux")}));

  ModalScript cancel;
  cancel.then("TFRichEditInfo", [](QWidget* w) {
    child<QTextEdit>(w, "editor")->setPlainText(QStringLiteral("perdu"));
    child<QPushButton>(w, "Button1")->click();
  });
  EXPECT_EQ(TFRichEditInfo::EditerLignes(QStringLiteral("Liste"), QString(), lines), mrCancel);
  // Still the two lines of the first round: a cancelled edit leaves the caller's list alone,
  // otherwise it would hold the single line "perdu".
  EXPECT_EQ(lines->size(), 2);
}

TEST(ResultWindow, ImportLogReceivesTheWholeText) {
  // The log is both input and output: its lines are shown after the table, then the whole text of
  // the window replaces them.
  QStringList log{QStringLiteral("ligne 4 ignorée")};
  ModalScript script;
  script.then("TFRichEditInfo", [](QWidget* w) { child<QPushButton>(w, "Button1")->click(); });
  AfficherResultatImport(ResultTable({QStringLiteral("ID")}), QStringLiteral("Import"), QStringLiteral("Fin"), &log);
  // The original entry is now the last of eight lines, and a table without rows still gets its
  // titles, underline and a count of 0.
  EXPECT_EQ(log, (QStringList{"Fin", "", "  ID", " ===", "", "Nombre d'enregistrements : 0", "", "ligne 4 ignorée"}));
}

TEST(ResultWindow, SavesRtfAndAsksBeforeReplacingAFile) {
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("resultat.rtf"));
  EcrireFichierOctets(name, "ancien");
  RecordingUserInteraction ui;
  // One answer for each of the three clicks below. "Non" and "Annuler" must both leave the old
  // file and keep the document unnamed; only "Oui" writes and gives it the name.
  ui.answers = {MsgButton::Non, MsgButton::Annuler, MsgButton::Oui};
  ChooserScope chooser({name, name, name});

  TFRichEditInfo form;
  // Braces and the backslash are RTF syntax, and the tab, accents and euro sign need encoding, so
  // this text comes back equal only if writing and reading agree on each of them.
  form.AjouterLignes({QStringLiteral("Élève {1}"), QStringLiteral("\tfin \\ €")});
  form.SaveButton->click();  // refused
  form.SaveButton->click();  // cancelled
  EXPECT_EQ(LireFichierOctets(name), QByteArray("ancien"));
  EXPECT_TRUE(form.FileName().isEmpty());
  form.SaveButton->click();  // replaced
  ASSERT_EQ(ui.shown.size(), 3);
  EXPECT_EQ(ui.shown[0].kind, QStringLiteral("systemQuestion"));
  EXPECT_EQ(ui.shown[0].text, QStringLiteral("Remplacer le fichier ") + name);
  EXPECT_EQ(ui.shown[0].buttons, MsgButton::Oui | MsgButton::Non | MsgButton::Annuler);
  EXPECT_EQ(form.FileName(), name);

  // A second window reads the file, so that the comparison rests on what was stored and not on the
  // first editor's content.
  TFRichEditInfo reread;
  reread.ChargerFichier(name);
  EXPECT_EQ(reread.Texte(), form.Texte());
  // Once named, the document saves in place without a question.
  form.AjouterLignes({QStringLiteral("suite")});
  form.SaveButton->click();
  // The count stays at three: no further question was shown for the fourth click.
  EXPECT_EQ(ui.shown.size(), 3);
  reread.ChargerFichier(name);
  EXPECT_TRUE(reread.Texte().endsWith(QStringLiteral("suite")));
}

TEST(ResultWindow, ReadsHtmlAndPlainText) {
  QTemporaryDir dir;
  const QString html = dir.filePath(QStringLiteral("page.html"));
  EcrireFichierTexte(html, QStringLiteral("<html><body><p>Bonjour <b>Zoé</b></p></body></html>"), true);
  const QString text = dir.filePath(QStringLiteral("notes.txt"));
  // The "<" must survive as a character: a plain text file is not to be read as markup, while the
  // HTML page above loses its tags.
  EcrireFichierTexte(text, QStringLiteral("a < b\nfin"));
  TFRichEditInfo form;
  form.ChargerFichier(html);
  EXPECT_EQ(form.Texte(), QStringLiteral("Bonjour Zoé"));
  form.ChargerFichier(text);
  EXPECT_EQ(form.Texte(), QStringLiteral("a < b\nfin"));
}

TEST(ResultWindow, PrintsTheDocument) {
  QTemporaryDir dir;
  TFRichEditInfo form;
  form.AjouterLignes({QStringLiteral("Nombre d'enregistrements : 0")});
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.filePath(QStringLiteral("sortie.pdf")));
  form.Imprimer(printer);
  // The size is only a rough sign that a page was produced; the content of the PDF is not
  // compared.
  EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("sortie.pdf"))).size(), 500);
}

// "Imprimer dans un fichier" from the print dialog: the PDF holds what the
// window shows (names, mails), so it is its owner's alone under the usual
// umask, a new file as well as one it prints over.
TEST(ResultWindow, APdfPrintedToAFileIsItsOwnersAlone) {
  // With 022 a file created in the ordinary way is readable by everyone (0666 becomes 0644), so
  // the permission check below cannot pass merely because of a strict umask. The mask belongs to
  // the whole process, hence the guard, which restores it even when an ASSERT leaves the test
  // early.
  const mode_t masque = ::umask(022);
  struct Remise {
    mode_t m;
    ~Remise() { ::umask(m); }
  } remise{masque};
  QTemporaryDir dir;
  const QString nouveau = dir.filePath(QStringLiteral("nouveau.pdf"));
  const QString ancien = dir.filePath(QStringLiteral("ancien.pdf"));
  {
    QFile f(ancien);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("ancien");
  }
  // Opens the existing file to group and others, so that the second pass shows that printing over
  // a file narrows its permissions too.
  ASSERT_TRUE(QFile::setPermissions(ancien, QFile::permissions(ancien) | QFileDevice::ReadOther | QFileDevice::ReadGroup));
  TFRichEditInfo form;
  form.AjouterLignes({QStringLiteral("DUPONT Chloé chloe.dupont@exemple.fr")});
  for (const QString& chemin : {nouveau, ancien}) {
    ModalScript script;
    script.then("QPrintDialog", [&](QWidget* w) {
      auto* d = qobject_cast<QPrintDialog*>(w);
      d->printer()->setOutputFormat(QPrinter::PdfFormat);
      d->printer()->setOutputFileName(chemin);
      // Closed as accepted without its own accept(), which would set the
      // printer again from its widgets.
      d->done(QDialog::Accepted);
    });
    child<QToolButton>(&form, "PrintButton")->click();
    // Nothing pending means that the print dialog did open and the step ran; otherwise the checks
    // on the file would be about no printing at all.
    EXPECT_EQ(script.pending(), 0);
    EXPECT_GT(QFileInfo(chemin).size(), 500) << chemin.toStdString();
    // Qt reports the owner's and the current user's rights in separate bits. The mask drops the
    // owner group (0x7000) and keeps user, group and others, of which only read and write for the
    // user may remain.
    EXPECT_EQ(QFile::permissions(chemin) & 0x0fff, QFileDevice::ReadUser | QFileDevice::WriteUser) << chemin.toStdString();
  }
}

TEST(ResultWindow, RestrictedTableNeedsItsFields) {
  // No script is queued, so the error has to come before the window goes modal; a window that
  // opened here would have nobody to close it.
  EXPECT_THROW(AfficherResultatDatasetColonnes(individus(), {QStringLiteral("PRENOM")}, {QStringLiteral("Prénom")},
                                               QStringLiteral("Liste"), QString()),
               Error);
}

TEST(ResultWindow, RestrictedTableOfADataset) {
  ClientDataSet ds;
  ds.FieldDefs().Add("ID", FieldType::Integer, 0, true);
  ds.FieldDefs().Add("NOM", FieldType::String, 40);
  ds.FieldDefs().Add("SOLDE", FieldType::Money, 2);
  ds.CreateDataSet();
  ds.Append();
  ds.FieldByName("ID").SetAsInteger(3);
  ds.FieldByName("NOM").SetAsString(QStringLiteral("Zoé"));
  ds.FieldByName("SOLDE").SetAsString(QStringLiteral("-4.5"));
  ds.Post();
  ModalScript script;
  script.then("TFRichEditInfo", [](QWidget* w) {
    // The restricted layout puts the caption and its underline above the message; the blank that
    // ends the underline is part of the expected text. Widths follow the titles given, not the
    // field names: "Nom" and "Zoé" make 3 + 1, "N°" makes 2 + 1.
    EXPECT_EQ(editorText(w), QStringLiteral("Soldes\n"
                                            "===== \n"
                                            "\n"
                                            "Au 05/03/2024\n"
                                            "\n"
                                            "  Nom  N°\n"
                                            " ==== ===\n"
                                            "  Zoé   3\n"
                                            "\n"
                                            "Nombre d'enregistrements : 1"));
    EXPECT_TRUE(child<QToolButton>(w, "ButtonExportCSV")->isVisible());
    child<QPushButton>(w, "Button1")->click();
  });
  // The field is asked for as "nom" though it is defined as "NOM", so the lookup must ignore case.
  // The columns follow the order of this list, and SOLDE, which is not named, stays out.
  AfficherResultatDatasetColonnes(ds, {QStringLiteral("nom"), QStringLiteral("ID")},
                                  {QStringLiteral("Nom"), QStringLiteral("N°")}, QStringLiteral("Soldes"),
                                  QStringLiteral("Au 05/03/2024"));
}

// The window and its message panel take the children windows' look.
TEST(ResultWindow, TakesItsSkin) {
  // Skin state is shared by the whole process: cleared here to start from a known point, and again
  // at the end so that later tests run unskinned.
  ResetSkins();
  TSkinEngine engine;
  InitSkinFile(&engine, QStringLiteral(VARNOKE_SKINS_DIR "/VarnokeCSv2.skn"));
  // Stops here if the skin did not load, as the element names checked below depend on it.
  ASSERT_TRUE(SkinningOn());
  ModalScript script;
  script.then("TFRichEditInfo", [](QWidget* w) {
    EXPECT_EQ(SkinElementOf(w), QStringLiteral("formEnfant"));
    EXPECT_EQ(SkinElementOf(child<QWidget>(w, "PanelMessage")), QStringLiteral("BackGroundFormEnfant"));
    child<QPushButton>(w, "Button1")->click();
  });
  AfficherResultatLignes({QStringLiteral("ligne")}, QStringLiteral("Résultat"), QStringLiteral("Fin"));
  EXPECT_EQ(script.pending(), 0);
  ResetSkins();
}
