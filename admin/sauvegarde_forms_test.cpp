// The backup, restore and re-indexing windows on a real database: what they
// show, the modes, the refusals and a run of each.
#include "admin/restauration_form.h"
#include "admin/save_restore_form.h"
#include "admin/sauvegarde_form.h"
#include "app/session/droits_actions.h"
#include "app/session/login_consultation_test_support.h"
#include "app/window_classes.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/help_test_support.h"
#include "platform/data/sql_connection.h"
#include "foundation/data/server_module_fixture.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/valid_sup_form.h"
#include "platform/db/statement.h"
#include "platform/testing/screenshot.h"
#include "admin/archives_sauvegarde.h"
#include "foundation/ui/qt_user_interaction.h"
#include "foundation/ui/show_message_form.h"
#include "foundation/ui/skin_test_support.h"
#include "platform/db/schema_runner.h"
#include "platform/testing/school_droits.h"
#include "platform/testing/wait.h"
#include <QtCore/QDirIterator>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

using namespace server_module_test;

namespace {

// The restore reads the archive's database (a restore of its own) before
// asking: on a loaded machine the question comes later than a script's
// usual ten seconds.
constexpr int Attente = 60000;
// The texts in the order the box holds them, so comparing the result with a list checks the order
// as well as the content.
QStringList items(const QComboBox* c) {
  QStringList out;
  for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
  return out;
}

// Each test starts from a fresh settings object and one marker row, establishment 610501 with the
// designation "Avant restauration". A test of a restore changes that text after the backup and
// reads it again at the end: the first text means the archive took the database's place, the
// changed one that the database was kept. A window comes either from the class registry, through
// creer, or from its constructor. Messages are recorded in "ui", and modal windows are answered by
// a ModalScript.
class admin_SauvegardeForms : public ServerModule {
protected:
  void SetUp() override {
    ServerModule::SetUp();
    // The three [Backup] keys become the backup window's destinations, in this order. "Disque dur"
    // leads to the "sauve" folder, where the tests look for their archives.
    writeSettings(tmp.path(), "BaseName=" + QFile::encodeName(dbPath) + "\r\nUserName=SYSDBA\r\nPassword=" +
                                  Configured.toUtf8() + "\r\n[Backup]\r\nDisque dur=" +
                                  QFile::encodeName(tmp.path() + U("/sauve")) + "\r\nAutre=" +
                                  QFile::encodeName(tmp.path()) + "\r\nClé USB=" +
                                  QFile::encodeName(tmp.path() + U("/cle")) + "\r\n");
    // The global pointer is cleared before the assignment below destroys the object it may point
    // to, and set again once the new settings are ready.
    SetGlobalIni(nullptr);
    ini = std::make_unique<TVarnokeCSv2Ini>(nullptr, tmp.path(), true);
    ini->NoSave = true;
    SetGlobalIni(ini.get());
    QDir().mkpath(ini->InstallPath());
    // Both values are kept per user and outlive a window. Without this reset, a test that leaves
    // the box ticked would change the size and the kind of backup of the next one. Index 0 selects
    // "Disque dur".
    EcrireRegistreProgramme(true, U("CheckBoxSaveAll"), U("0"));
    EcrireRegistreProgramme(true, U("SauvegardeComboBoxPathItemIndex"), U("0"));
    exec(U("insert into ETABLISSEMENT (ID, DESIGNATION) values (610501, 'Avant restauration')"));
    // The registry is emptied before the backup windows are registered, and again in TearDown, so
    // that no test depends on the classes another one registered.
    OublierClassesFenetres();
    EnregistrerFenetresSauvegarde();
  }
  void TearDown() override {
    OublierClassesFenetres();
    ServerModule::TearDown();
  }
  // Lets go of the fixture's own attachment, which a restore in place and the re-indexing count as
  // another user and refuse. The tests run their "exec" statements before this call; designation()
  // still works after it, through an attachment of its own.
  void seul() {
    if (db) db->detach();
    db.reset();
  }
  // Reads the marker through a new attachment, so it sees the database file now in place, even if
  // a restore has just replaced it. It detaches before returning and so does not stand in the way
  // of a later run.
  QString designation() {
    auto att = attachAgain();
    QString d;
    {
      // The inner block ends the transaction before the attachment it belongs to is detached.
      Transaction tr(*att, Isolation::ReadOnly);
      d = selectValue(tr, U("select DESIGNATION from ETABLISSEMENT where ID = 610501")).toString();
    }
    att->detach();
    return d;
  }
  // A normal backup of the database as it is now.
  QString sauvegarde() {
    // The run without its window. No file dialog is supplied, since the key already names a
    // folder. The archive's name holds the date and time, so the caller learns it from Cible.
    TSauvegardeBase s(*ini, {});
    s.Entree = U("Disque dur");
    s.SauvegarderNormal();
    return s.Cible;
  }
  template <class T>
  std::unique_ptr<T> creer(const char* classe) {
    // Looks the window up by its class name, as registered in SetUp, and hands its ownership to
    // the caller. The cast gives null when the factory made a window of another type.
    const FabriqueFenetre* f = TrouverClasseFenetre(U(classe));
    EXPECT_NE(f, nullptr) << classe;
    return std::unique_ptr<T>(qobject_cast<T*>(f->Creer(-1, -1)));
  }
};

TEST_F(admin_SauvegardeForms, BackupFormShowsItsDestinationsSmallAndWithItsLog) {
  auto form = creer<TFSauvegarde>("TFSauvegarde");
  ASSERT_TRUE(form);
  EXPECT_EQ(form->windowTitle(), U("Sauvegarde"));
  EXPECT_EQ(items(form->ComboBoxPath), (QStringList{U("Disque dur"), U("Autre"), U("Clé USB")}));
  form->show();
  // The small size follows from the unticked box that SetUp stored.
  EXPECT_EQ(form->size(), QSize(510, 150));
  // Checked after show(): before it, isVisible() would be false for a child widget whatever the
  // window had decided.
  EXPECT_FALSE(form->MemoLog->isVisible());
  RenderScreenshot(*form, U("admin_sauvegarde_petite.png"));

  form->CheckBoxSaveAll->setChecked(true);
  EXPECT_EQ(form->size(), QSize(620, 390));
  // Unticked again before the click, so that the run is the normal backup and not the complete
  // one.
  form->CheckBoxSaveAll->setChecked(false);
  form->ValiderClick();  // a normal backup
  // Just the beginning is compared, because the dated file name that follows changes with each
  // run.
  EXPECT_TRUE(ui.lastText().startsWith(U("La base de données a été sauvegardée sur ") + tmp.path() + U("/sauve/")));
  EXPECT_TRUE(form->MemoLog->toPlainText().contains(U("-  Demande de sauvegarde de la base ")));
  // The box is left ticked for the closing: this is the state the last check expects to find
  // stored.
  form->CheckBoxSaveAll->setChecked(true);
  RenderScreenshot(*form, U("admin_sauvegarde_log.png"));
  form->close();
  // The choice is kept per user.
  form->SetModalResult(ModalResult::mrCancel);
  // SetUp stored "0", so a "1" here can come from nothing but this window. The empty default would
  // show a value that was never written.
  EXPECT_EQ(LireRegistreProgramme(true, U("CheckBoxSaveAll"), QString()), U("1"));
}

// F1 opens the backup's help page (context 5).
TEST_F(admin_SauvegardeForms, F1OpensTheBackupsHelpPage) {
  // The row's ID is the help context the window must carry; its file name is what the viewer must
  // be asked for.
  exec(U("insert into HELP (ID, FILENAME, TITRE) values (5, 'sauvegarde.htm', 'Sauvegarde')"));
  // The help looks its page up through the global connection, so the fixture's attachment is lent
  // to one for the length of this test.
  SqlConnection sql;
  sql.UseAttachment(db.get());
  SetGlobalConnection(&sql);
  // A destructor does the cleaning so that it also happens when an ASSERT leaves the test early.
  // Being declared after "sql", this object is destroyed first, and the global pointer is cleared
  // while the connection still exists.
  struct Fin {
    ~Fin() {
      THelp::Liberer();
      SetGlobalConnection(nullptr);
    }
  } fin;
  THelp::Liberer();
  RecordingHelpViewer aide;
  const ScopedHelpViewer viewer(&aide);
  auto form = creer<TFSauvegarde>("TFSauvegarde");
  ASSERT_TRUE(form);
  EXPECT_EQ(HelpContext(form.get()), 5);
  form->show();
  QTest::keyClick(form.get(), Qt::Key_F1);
  // Comparing the whole list also proves that one key press asks for one page.
  EXPECT_EQ(aide.pages, QStringList{U("sauvegarde.htm")});
  form->close();
  form->SetModalResult(ModalResult::mrCancel);
}

TEST_F(admin_SauvegardeForms, SimpleModeSetByTheToolsWindowStaysForced) {
  // The settings say "not simple", so the simple mode seen below can come from the property alone.
  ini->SauvegardeSimple = false;
  auto form = creer<TFSauvegarde>("TFSauvegarde");
  ASSERT_TRUE(form);
  // Set by name through Qt's property system, which a caller can use without knowing the window's
  // class.
  form->setProperty("ModeSimple", true);
  EXPECT_TRUE(form->property("ModeSimple").toBool());
  form->show();
  form->ValiderClick();
  EXPECT_TRUE(form->ModeSimple());
  // The simple backup has a fixed name, unlike the dated normal one, so its full path can be
  // checked here and in the message.
  EXPECT_TRUE(QFileInfo::exists(tmp.path() + U("/sauve/data.ZylZip")));
  EXPECT_EQ(ui.lastText(), U("La base a été sauvegardé vers le fichier ") + tmp.path() + U("/sauve/data.ZylZip"));
}

TEST_F(admin_SauvegardeForms, RestoreFormInBothModes) {
  auto form = creer<TFRestauration>("TFRestauration");
  ASSERT_TRUE(form);
  form->SetModeChooser(true);  // the fixture's attachment is not counted
  form->show();
  // The key "Autre", offered as a backup destination, is absent from the restore's sources. The
  // three file entries come after the keys.
  EXPECT_EQ(items(form->ComboBoxPath),
            (QStringList{U("Disque dur"), U("Clé USB"), U("Fichier interbase zippé (*.gbz)"),
                         U("Fichier interbase (*.gbk)"), U("Fichier gbk Zipper (*.zip)")}));
  EXPECT_TRUE(form->CheckBoxRestoreAll->isVisible());
  RenderScreenshot(*form, U("admin_restauration_normale.png"));

  auto simple = creer<TFRestauration>("TFRestauration");
  simple->setProperty("ModeSimple", true);
  simple->SetModeChooser(true);
  simple->SetDestination(tmp.path() + U("/autre.fdb"));
  simple->show();
  // The simple mode has its own two entries and takes none of the [Backup] keys.
  EXPECT_EQ(items(simple->ComboBoxPath), (QStringList{U("Disquette (.gdb zipper)"), U("Disque dur (.gdb zipper)")}));
  EXPECT_EQ(simple->LabelFileTo->text(), U("Destination:  ") + tmp.path() + U("/autre.fdb"));
  RenderScreenshot(*simple, U("admin_restauration_simple.png"));
}

TEST_F(admin_SauvegardeForms, RestoreWithAnotherAttachmentSaysSoAndCloses) {
  // There is no seul() before this: the attachment that the fixture still holds is the one the
  // window must find.
  TFRestauration form;
  // Against a hang only: a window that does not close by itself ends with
  // another result than its own cancel.
  constexpr int fermeeParLeTest = ModalResult::mrNo;
  // With the form as context, the timer's function is not called once the form is gone, so a
  // window that closes in time leaves nothing behind.
  QTimer::singleShot(TestBudget(10000), &form, [&] { form.SetModalResult(fermeeParLeTest); });
  EXPECT_EQ(form.exec(), ModalResult::mrCancel) << "the window did not close by itself";
  ASSERT_FALSE(ui.shown.isEmpty());
  EXPECT_TRUE(ui.lastText().startsWith(U("Des programmes de la famille VarnokecsV2 sont ouverts sur ce poste ou d'autres postes.")));
  EXPECT_TRUE(ui.lastText().contains(U("pour effectuer la restauration")));
}

TEST_F(admin_SauvegardeForms, ARefusedConfirmationClosesWithCancelAndTouchesNothing) {
  const QString gbz = sauvegarde();
  // Changed after the backup: a restore that ran in spite of the refusal would bring "Avant
  // restauration" back.
  exec(U("update ETABLISSEMENT set DESIGNATION = 'Gardée' where ID = 610501"));
  seul();
  TFRestauration form;
  // Stands in for the file dialog, which would otherwise wait for a user, and answers with the
  // archive made above.
  form.Dialogues.Ouvrir = [&](const QString&, const QString&) { return gbz; };
  ModalScript script(Attente);
  script.then("TFormValidSup", [](QWidget* w) {
    auto* f = static_cast<TFormValidSup*>(w);
    // The text is not the expected word and the cancel button is pressed, so the answer is a
    // refusal on both counts.
    f->EditOUI->setText(U("oui ?"));
    f->Annuler->click();
  });
  // exec() blocks until the window closes, so the choice and the click are queued first and run
  // inside its event loop.
  QTimer::singleShot(0, &form, [&] {
    form.ComboBoxPath->setCurrentIndex(form.ComboBoxPath->findText(U("Fichier interbase zippé (*.gbz)")));
    form.Valider->click();
  });
  EXPECT_EQ(form.exec(), ModalResult::mrCancel);
  // Zero steps left proves that the confirmation window did appear; the cancel result alone would
  // not show it.
  EXPECT_EQ(script.pending(), 0);
  EXPECT_EQ(ui.lastText(), U("La restauration est annulée"));
  EXPECT_EQ(ui.shown.last().timeoutMs, 650);
  EXPECT_EQ(designation(), U("Gardée"));
}

TEST_F(admin_SauvegardeForms, ConfirmedRestoreReplacesTheDatabaseAndClosesWithOk) {
  const QString gbz = sauvegarde();
  // The opposite of the refused case: this text must be gone after the restore.
  exec(U("update ETABLISSEMENT set DESIGNATION = 'Perdue' where ID = 610501"));
  seul();
  TFRestauration form;
  form.Dialogues.Ouvrir = [&](const QString&, const QString&) { return gbz; };
  ModalScript script(Attente);
  script.then("TFormValidSup", [](QWidget* w) {
    auto* f = static_cast<TFormValidSup*>(w);
    f->EditOUI->setText(U("OUI"));
    f->Valider->click();
  });
  QTimer::singleShot(0, &form, [&] {
    form.ComboBoxPath->setCurrentIndex(form.ComboBoxPath->findText(U("Fichier interbase zippé (*.gbz)")));
    form.Valider->click();
  });
  EXPECT_EQ(form.exec(), ModalResult::mrOk);
  EXPECT_EQ(designation(), U("Avant restauration"));
  EXPECT_TRUE(form.MemoLog->toPlainText().contains(U("Restauration terminée. ")));
  // The whole list of messages is searched, as the success need not be the last one shown.
  EXPECT_TRUE(ui.texts().join(U("\n")).contains(U("La restauration s'est correctement terminée.")));
}

// A [Backup] key with the annex box ticked restores the key's complete
// backup (its "VRKV2_DATA.zip"); a floppy source is refused before any question.
TEST_F(admin_SauvegardeForms, TheAnnexBoxRestoresTheKeysCompleteBackup) {
  {
    TSauvegardeBase s(*ini, {});
    s.Entree = U("Disque dur");
    s.SauvegarderTout();  // the annexes are missing: logged and skipped
  }
  ASSERT_TRUE(QFileInfo::exists(tmp.path() + U("/sauve/VRKV2_DATA.zip")));
  exec(U("update ETABLISSEMENT set DESIGNATION = 'Perdue' where ID = 610501"));
  seul();
  // No file dialog is supplied: the key and the ticked box are enough to find the archive by its
  // fixed name.
  TFRestauration form;
  ModalScript script(Attente);
  script.then("TFormValidSup", [](QWidget* w) {
    auto* f = static_cast<TFormValidSup*>(w);
    f->EditOUI->setText(U("OUI"));
    f->Valider->click();
  });
  QTimer::singleShot(0, &form, [&] {
    form.ComboBoxPath->setCurrentIndex(form.ComboBoxPath->findText(U("Disque dur")));
    form.CheckBoxRestoreAll->setChecked(true);
    form.Valider->click();
  });
  EXPECT_EQ(form.exec(), ModalResult::mrOk);
  EXPECT_EQ(script.pending(), 0) << ui.texts().join(U(" / ")).toStdString();
  EXPECT_TRUE(form.MemoLog->toPlainText().contains(U("Fichier restauré : data.gbk"))) << form.MemoLog->toPlainText().toStdString();
  EXPECT_EQ(designation(), U("Avant restauration"));

  // Emptied so that the count below covers the second window's messages only. Exactly one message
  // means that no question came with the refusal.
  ui.shown.clear();
  TFRestauration simple;
  simple.setProperty("ModeSimple", true);
  simple.SetModeChooser(true);
  QTimer::singleShot(0, &simple, [&] { simple.Valider->click(); });  // "Disquette (.gdb zipper)"
  EXPECT_EQ(simple.exec(), ModalResult::mrCancel);
  ASSERT_EQ(ui.shown.size(), 1);
  EXPECT_EQ(ui.lastText(), U("Il n'y a pas de lecteur de disquette sur ce poste"));
}

// The destination is a file of its own, so the school's database may stay attached (no seul()
// here). There is no ModalScript either: a confirmation window would find nobody to answer it.
TEST_F(admin_SauvegardeForms, ChooserModeRestoresIntoAnotherFileWithoutQuestion) {
  const QString gbz = sauvegarde();
  const QString autre = tmp.path() + U("/ancienne.fdb");
  auto form = CreerRestauration();
  // The factory returns the restore window through a more general type; the cast gives access to
  // its widgets and to its file dialog.
  auto* f = dynamic_cast<TFRestauration*>(form.get());
  ASSERT_TRUE(f);
  f->Dialogues.Ouvrir = [&](const QString&, const QString&) { return gbz; };
  form->SetDestination(autre);
  form->SetModeChooser(true);
  QTimer::singleShot(0, f, [&] {
    f->ComboBoxPath->setCurrentIndex(f->ComboBoxPath->findText(U("Fichier interbase zippé (*.gbz)")));
    f->Valider->click();
  });
  EXPECT_EQ(form->ShowModal(), ModalResult::mrOk);
  EXPECT_EQ(form->BaseRestauree(), autre);
  // This is the temporary name a restore works under; it must not remain beside the finished file.
  EXPECT_FALSE(QFileInfo::exists(autre + U(".Restored.gdb")));
  auto att = Attachment::attach(TestDb::optionsFor(autre));
  {
    Transaction tr(*att, Isolation::ReadOnly);
    EXPECT_EQ(selectValue(tr, U("select DESIGNATION from ETABLISSEMENT where ID = 610501")).toString(),
              U("Avant restauration"));
  }
  att->detach();
}

// The end of a restore as the user reads it, in the program's own message
// windows with its skin: a wrong archive (no backup of the database), another
// school's database (the question, answered no) and a database newer than
// the program. Each leaves the school's database as it was.
TEST_F(admin_SauvegardeForms, TheRestoresEndMessagesForAWrongArchiveAnotherSchoolAndANewerDatabase) {
  SkinProgramme skin;
  // This setting and the NUMERO below give the school its identity. The restore compares it with
  // the archive's and asks when they differ.
  exec(U("update PARAMETRES_GENERAUX set MAIN_ETABLISSEMENT = 610501"));
  exec(U("update ETABLISSEMENT set NUMERO = '0750001A' where ID = 610501"));
  // Kept to be put back, since the version is raised to 999 for one of the archives.
  const QString version = scalar(U("select VERSION from INFOSBASE")).toString();
  // The archives: a text, another school's backup, a newer one.
  QDir().mkpath(tmp.path() + U("/mauvaise"));
  {
    QFile f(tmp.path() + U("/mauvaise/notes.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("pas une sauvegarde");
  }
  const QString mauvaise = tmp.path() + U("/mauvaise.zip");
  // A valid zip without the "data.gbk" entry, so the refusal concerns its content and not its
  // format.
  ZipFichiers(mauvaise, {tmp.path() + U("/mauvaise/notes.txt")});
  const auto copie = [this](const QString& gbz, const char* nom) {
    const QString c = tmp.path() + U("/") + U(nom);
    EXPECT_TRUE(QFile::copy(gbz, c));
    return c;
  };
  // The database itself is turned into the neighbouring school, backed up, then turned back by the
  // next update. The version 999 below follows the same path.
  exec(U("update ETABLISSEMENT set NUMERO = '0690002B', DESIGNATION = 'Collège voisin' where ID = 610501"));
  const QString voisine = copie(sauvegarde(), "voisine.gbz");
  exec(U("update ETABLISSEMENT set NUMERO = '0750001A', DESIGNATION = 'Avant restauration' where ID = 610501"));
  exec(U("update INFOSBASE set VERSION = 999"));
  const QString recente = copie(sauvegarde(), "recente.gbz");
  exec(U("update INFOSBASE set VERSION = ") + version);
  seul();

  // Replaces the recording interaction with the real message windows for the rest of the test.
  // From here the answers come from the ModalScript, and the texts are read from the windows
  // themselves.
  QtUserInteraction qt;
  ScopedUserInteraction vraie(&qt);
  // For each archive: the name of its screenshot, the source to choose, the file, the expected
  // last message, and whether the other school's question comes before it.
  const struct {
    const char* nom;
    QString entree, archive;
    QString fin;
    bool question;
  } cas[] = {
      {"admin_restauration_fin_archive_erronee", TRestaurationBase::EntreeArchive, mauvaise,
       TRestaurationBase::MessageArchiveSansBase(mauvaise, U("data.gbk")), false},
      {"admin_restauration_fin_autre_etablissement", TRestaurationBase::EntreeGbz, voisine,
       TRestaurationBase::MessageAutreEtablissementRefuse, true},
      {"admin_restauration_fin_base_plus_recente", TRestaurationBase::EntreeGbz, recente,
       TRestaurationBase::MessageBasePlusRecente(999, Schema::latestVersion()), false},
  };
  for (const auto& c : cas) {
    TFRestauration form;
    form.Dialogues.Ouvrir = [&](const QString&, const QString&) { return c.archive; };
    ModalScript script(Attente);
    // The steps are queued in the order the windows open: typed confirmation, question if any, end
    // message. The last two share one class, so a question expected wrongly, or missed, would
    // shift the steps and show in the checks.
    script.then("TFormValidSup", [](QWidget* w) {
      auto* f = static_cast<TFormValidSup*>(w);
      f->EditOUI->setText(U("OUI"));
      f->Valider->click();
    });
    QString question, fin;
    if (c.question)
      script.then("TShowMessageForm", [&](QWidget* w) {
        auto* f = static_cast<TShowMessageForm*>(w);
        question = f->Message();
        EXPECT_TRUE(SaveScreenshot(*f, U("admin_restauration_question_autre_etablissement.png")));
        // "non" preselected: "Valider" as it comes keeps the school's database.
        auto* non = f->findChild<QRadioButton*>(U("RadioNon"));
        ASSERT_NE(non, nullptr);
        EXPECT_TRUE(non->isChecked());
        f->Valider->click();
      });
    script.then("TShowMessageForm", [&](QWidget* w) {
      auto* f = static_cast<TShowMessageForm*>(w);
      fin = f->Message();
      EXPECT_TRUE(SaveScreenshot(*f, U(c.nom) + U(".png")));
      f->Valider->click();
    });
    QTimer::singleShot(0, &form, [&] {
      form.ComboBoxPath->setCurrentIndex(form.ComboBoxPath->findText(c.entree));
      form.Valider->click();
    });
    form.exec();
    EXPECT_EQ(script.pending(), 0) << c.nom;
    EXPECT_EQ(fin, c.fin) << c.nom;
    if (c.question)
      EXPECT_TRUE(question.startsWith(U("La base restaurée est celle de l'établissement « Collège voisin » (RNE 0690002B)")))
          << question.toStdString();
    EXPECT_EQ(designation(), U("Avant restauration")) << c.nom;
  }
}

// A profile without the backup and restore functions sees both windows
// with their "OK" disabled; the action reached all the same (a key, a
// script) is refused before any question, dialog, file or copy, and the
// database stays as it was.
TEST_F(admin_SauvegardeForms, AConsultOnlyProfileNeitherBacksUpNorRestores) {
  const QString gbz = sauvegarde();
  exec(U("update ETABLISSEMENT set DESIGNATION = 'Gardée' where ID = 610501"));
  exec(U("update PARAMETRES_GENERAUX set USE_LOGIN = 1"));
  Ecole::Droits::AjouterConsultation(*db);
  LoginConsultation consultation(*db);
  // The rights depend on an active login; without one, the refusals below would not be those of
  // this profile.
  ASSERT_TRUE(DMLogin && DMLogin->LoginActif());
  seul();
  ui.shown.clear();
  // Path and size of each file under the test's folder, hidden ones and subfolders included.
  // Sorted, because the iterator promises no order and two lists are compared. A change that keeps
  // the size is not seen here; for the database, designation() covers it at the end.
  const auto fichiers = [this] {
    QStringList l;
    QDirIterator it(tmp.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QFileInfo f(it.next());
      l << f.absoluteFilePath() + U(" ") + QString::number(f.size());
    }
    l.sort();
    return l;
  };
  // A window the refused action would open (the typed confirmation, a file
  // dialog) is noted and closed, so that a missing refusal fails, not hangs.
  QStringList modales;
  QList<QWidget*> fenetres;  // the two windows under test
  // Closes the active modal window unless it is one under test, and notes its class for the check
  // at the end. A dialog is rejected, so the code waiting for it receives a cancel.
  const auto fermerModale = [&] {
    if (QWidget* m = QApplication::activeModalWidget(); m && !fenetres.contains(m)) {
      modales << QString::fromLatin1(m->metaObject()->className());
      if (auto* d = qobject_cast<QDialog*>(m)) d->reject();
      else m->close();
    }
  };
  // A timer is needed because a modal window would block the test inside the click; the timer
  // still fires in that window's own event loop.
  QTimer garde;
  garde.setInterval(50);
  QObject::connect(&garde, &QTimer::timeout, fermerModale);
  garde.start();
  // The refusal is said from the click itself: once the events it queued
  // (and theirs) have run, nothing else can come; a window shown by them is
  // still up then.
  const auto rienNeSuit = [&] {
    EXPECT_TRUE(WaitForEmptyQueue()) << "the event queue never ran dry";
    // Once more by hand, for a window that came up after the timer's last tick.
    fermerModale();
  };
  int dialogues = 0;

  TFRestauration restauration;
  fenetres << &restauration;
  restauration.Dialogues.Ouvrir = [&](const QString&, const QString&) {
    ++dialogues;
    return gbz;
  };
  restauration.show();
  ASSERT_TRUE(ui.shown.isEmpty()) << ui.lastText().toStdString();
  EXPECT_FALSE(restauration.Valider->isEnabled());
  // This source goes through the file dialog, so an action wrongly let through would also raise
  // the "dialogues" counter.
  restauration.ComboBoxPath->setCurrentIndex(restauration.ComboBoxPath->findText(TRestaurationBase::EntreeGbz));
  // Taken after the window is open, so the comparison covers the effects of the click alone.
  const QStringList avantRestauration = fichiers();
  // click() does nothing on a disabled button; enabling it by force reaches the action itself,
  // which must check the right on its own.
  restauration.Valider->setEnabled(true);
  restauration.Valider->click();
  rienNeSuit();  // no window, no file
  ASSERT_EQ(ui.shown.size(), 1) << ui.texts().join(U(" / ")).toStdString();
  EXPECT_EQ(ui.lastText(), MessageFonctionRefusee(FonctionRestauration));
  // The refusal is a plain message and not a question the user could answer with a yes.
  EXPECT_NE(ui.shown.last().kind, U("ask"));
  EXPECT_EQ(fichiers(), avantRestauration);
  restauration.close();

  ui.shown.clear();
  TFSauvegarde sauvegarde;
  fenetres << &sauvegarde;
  // The backup's counterpart of the counter above: if a save dialog were opened, it would be
  // counted and given a usable path.
  sauvegarde.Dialogues.Enregistrer = [&](const QString&, const QString&, const QString&) {
    ++dialogues;
    return tmp.path() + U("/consultation.gbz");
  };
  sauvegarde.show();
  EXPECT_FALSE(sauvegarde.Valider->isEnabled());
  const QStringList avantSauvegarde = fichiers();
  sauvegarde.Valider->setEnabled(true);
  sauvegarde.Valider->click();
  rienNeSuit();  // no window, no file
  ASSERT_EQ(ui.shown.size(), 1) << ui.texts().join(U(" / ")).toStdString();
  EXPECT_EQ(ui.lastText(), MessageFonctionRefusee(FonctionSauvegarde));
  EXPECT_EQ(fichiers(), avantSauvegarde);
  garde.stop();

  EXPECT_TRUE(modales.isEmpty()) << modales.join(U(" / ")).toStdString();
  EXPECT_EQ(dialogues, 0);
  // The text written after the backup is still there, so neither action touched the database.
  EXPECT_EQ(designation(), U("Gardée"));
}

TEST_F(admin_SauvegardeForms, ReindexingIsRefusedWithTheProgramsOwnConnectionsThenRuns) {
  auto form = creer<TSaveRestoreForm>("TSaveRestoreForm");
  ASSERT_TRUE(form);
  EXPECT_EQ(form->windowTitle(), U("Réindexation VarnokeCSv2"));
  EXPECT_FALSE(form->CheckBoxReparer->isChecked());
  EXPECT_TRUE(form->Memo1->toPlainText().startsWith(
      U("Utilitaire de réindexation de la base VarnokeCSv2\n-----")));
  EXPECT_TRUE(form->Memo1->toPlainText().contains(U("Cliquer sur \"Exécuter\" pour lancer la réindexation")));
  form->show();
  RenderScreenshot(*form, U("admin_reindexation.png"));
  // The fixture's attachment is one of the program's own: refused.
  try {
    // Called directly and not through the button, so that the exception reaches the test.
    form->Executer();
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("D'autres utilisateurs (ou programmes) sont connectés à la base.\r La réindexation est impossible "));
  }
  EXPECT_TRUE(form->Memo1->toPlainText().contains(U("Erreur pendant la réindexation :D'autres utilisateurs")));
  // The log also names the connected program; here it is the test's own executable, which holds
  // the fixture's attachment.
  EXPECT_TRUE(form->Memo1->toPlainText().contains(QCoreApplication::applicationFilePath()));
  // A refusal leaves the button usable, so the user can try again once the others have left. The
  // second run below uses this same window.
  EXPECT_TRUE(form->OKBtn->isEnabled());
  seul();
  form->Executer();
  EXPECT_EQ(ui.lastText(), U("Réindexation terminée"));
  EXPECT_TRUE(form->Memo1->toPlainText().contains(U("Reconnexion OK et MAJ InfoBase")));
  // The re-indexing must keep the data: the marker is the one SetUp wrote.
  EXPECT_EQ(designation(), U("Avant restauration"));
  RenderScreenshot(*form, U("admin_reindexation_fin.png"));
}
}  // namespace
