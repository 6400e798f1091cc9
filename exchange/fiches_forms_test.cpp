// The records window in its seven modes and the portal accounts window,
// under offscreen Qt on the school with the records block; a picture of each.
#include "exchange/fiches_forms.h"
#include "app/data/cdm_test_support.h"
#include "app/window_classes.h"
#include "exchange/import_sconet_form.h"
#include "foundation/common/text_files.h"
#include "foundation/common/user_settings.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "individuals/selection/selection_frames.h"
#include "letters/send_mail.h"
#include "platform/base/errors.h"
#include "platform/testing/school_fiches.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include "platform/testing/wait.h"
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <gtest/gtest.h>

namespace F = Ecole::Fiches;

namespace {

// Fixture that drives the records window and the portal accounts window through their widgets and
// click methods, then checks the outcome in the database, the files written, the messages shown
// and the mails recorded. Each test starts from the school database with the records block added
// and with the remembered export settings reset. The static hooks Question and MontrerResultat are
// replaced by recorders, so an export or import runs to its end without a dialog and leaves its
// trace in questions and resultats. A window must be registered before ouvrir or a factory lookup
// can find it, which SetUp sees to.
class FichesFormsTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    F::Ajouter(*db);
    creer();
    EnregistrerFenetresEchanges();
    // An export stores its chosen fields under this key, so it is emptied before each test.
    // Otherwise a previous run's choice could prefill the list, and the refusal expected for an
    // empty choice would not come.
    EcrireRegistreProgramme(true, U("Individus_ChampsAExporter"), QString());
    EcrireRegistreProgramme(true, U("CheckBoxSameEtabChecked"), U("1"));
    // Answering no keeps the shell from being called to open anything. The suffix records which
    // button was preselected, so one string comparison checks both the wording and the default.
    TFormExportationFiche::Question = [this](const QString& q, bool oui) {
      questions << q + (oui ? U(" [oui]") : U(" [non]"));
      return false;
    };
    TFormExportationFiche::MontrerResultat = [this](const QStringList& log) { resultats << log; };
  }
  // Builds the window the way the program does, by its class name through the factory, then sets
  // the mode. EXPECT is used rather than ASSERT because gtest's ASSERT macros return without a
  // value and cannot stand in a function that returns one.
  std::unique_ptr<TFormExportationFiche> ouvrir(const char* mode) {
    const FabriqueFenetre* f = TrouverClasseFenetre(U("TFormExportationFiche"));
    EXPECT_NE(f, nullptr);
    std::unique_ptr<QWidget> w(f->Creer(0, -1));
    auto* fiche = qobject_cast<TFormExportationFiche*>(w.get());
    EXPECT_NE(fiche, nullptr);
    // The generic owner lets go only after the cast, and the typed pointer returned below takes
    // over, so the window has one owner at a time and is deleted once.
    w.release();
    // Set by property name, which goes through the WRITE accessor SetMode declared by Q_PROPERTY,
    // so this also checks that the mode can be given as a plain string.
    fiche->setProperty("Mode", QString::fromLatin1(mode));
    return std::unique_ptr<TFormExportationFiche>(fiche);
  }
  QStringList questions;
  QList<QStringList> resultats;
};

TEST_F(FichesFormsTest, EachModeShowsItsCaptionPageAndControls) {
  SkinProgramme skin;
  // One row per mode. The names in visibles and caches are Qt object names looked up with
  // findChild, so a control must carry its member's name as objectName to be found.
  struct Cas {
    const char* mode;
    QString caption;
    QString page;
    QString format;  // the beginning of the layout text
    QList<const char*> visibles;
    QList<const char*> caches;
  };
  // All seven modes are covered: the first two use the Export page, the other five the Import
  // page.
  const QList<Cas> cas{
      {"export", U("Exportations fiches"), U("Export"), QString(), {"GroupChamps", "CheckBadgeLu"}, {"LabelSiecle"}},
      {"siecle", U("Exportations SIECLE"), U("Export"), QString(), {"LabelSiecle"}, {"GroupChamps"}},
      {"import", U("Importations fiches"), U("Import"), U("Le fichier (csv avec ;)"), {"GroupRubriques"}, {"ComboAides"}},
      {"mailResponsables", U("Importation des mails"), U("Import"),
       U("Le format du fichier doit être (csv avec ;) = NOM;PRENOM;MAIL sans ligne de titre"), {"CheckModifierMails"},
       {"GroupRubriques", "CheckLoginSeules"}},
      {"loginPass", U("Importation des login et passe"), U("Import"),
       U("Le format du fichier doit être (csv avec ;) = NOM;PRENOM;LOGIN;PASS sans ligne de titre"),
       {"CheckModifierLogins", "CheckLoginSeules", "LabelLogin"}, {"CheckModifierMails"}},
      {"immatriculations", U("Importation des immatriculations"), U("Import"),
       U("Le format du fichier doit être (csv avec ;) = NOM;PRENOM;IMMATRICULATION sans ligne de titre"), {},
       {"GroupRubriques", "ComboAides"}},
      {"aidesIndividus", U("Importation des aides"), U("Import"),
       U("Le format du fichier doit être (csv avec ;) et contenir les 3 colonnes nommées"), {"ComboAides", "LabelAides"},
       {"GroupRubriques"}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.mode);
    auto w = ouvrir(c.mode);
    // isVisible is true only when the widget and all its parents are shown, so without this call
    // every check on visibles would fail and every check on caches would pass for nothing.
    w->show();
    EXPECT_EQ(w->windowTitle(), c.caption);
    // The page a mode does not use must be taken out of the tab widget, not just left unselected.
    // ASSERT, because the next line reads tab 0.
    ASSERT_EQ(w->Pages->count(), 1);
    EXPECT_EQ(w->Pages->tabText(0), c.page);
    EXPECT_TRUE(w->findChild<QLabel*>(U("LabelFormat"))->text().startsWith(c.format));
    for (const char* v : c.visibles) EXPECT_TRUE(w->findChild<QWidget*>(QString::fromLatin1(v))->isVisible()) << v;
    for (const char* v : c.caches) EXPECT_FALSE(w->findChild<QWidget*>(QString::fromLatin1(v))->isVisible()) << v;
    if (QLatin1String(c.mode) == QLatin1String("siecle")) {
      EXPECT_TRUE(w->EditFichierExport->text().endsWith(U("ExportSiecle.csv")));
      // SIECLE mode comes with a status already ticked: the whole list of checked ids is compared,
      // so a second ticked status would fail too.
      EXPECT_EQ(w->FrameSelection->ListeStatuts->GetCheckedIDs(), QStringList{U("1")});
    }
    if (QLatin1String(c.mode) == QLatin1String("aidesIndividus"))
      EXPECT_GE(w->ComboAides->findText(U("Aide fiches")), 0);
    // The mode goes into the picture's name, for example fiches_siecle.png, so the seven pictures
    // do not overwrite one another.
    SaveScreenshot(SkinProgramme::Habiller(*w), U("fiches_%1.png").arg(QString::fromLatin1(c.mode)));
  }
}

TEST_F(FichesFormsTest, ExportChecksItsInputsThenWritesTheChosenFields) {
  auto w = ouvrir("export");
  // Emptied by hand so that the test does not depend on a file name the window may propose.
  w->EditFichierExport->clear();
  // The try block is used instead of EXPECT_THROW because the message text matters: it tells which
  // of the two checks refused. ADD_FAILURE is reached only if nothing was thrown.
  try {
    w->ButtonExportClick();
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), U("Veuillez renseigner un nom de fichier à générer"));
  }
  const QString chemin = tmp.path() + U("/fiches.csv");
  w->EditFichierExport->setText(chemin);
  // With a file name given, the same click now gets past the first check and stops at the second,
  // which shows the order of the checks.
  try {
    w->ButtonExportClick();
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), U("Veuillez ajouter des champs à exporter"));
  }
  // "Ajouter >" twice adds once; "< Supprimer" removes the selected one.
  for (const char* l : {"nom", "nom", "groupe", "badge"}) {
    // "nom" must still be found on the second pass, so a field stays in the available list after
    // it has been chosen.
    w->ListeDisponibles->setCurrentItem(w->ListeDisponibles->findItems(QString::fromLatin1(l), Qt::MatchExactly).first());
    w->Button3Click();
  }
  // The four clicks leave nom, groupe, badge, the second "nom" being ignored. Row 2 is therefore
  // badge, and removing it leaves nom and groupe, as the stored setting and the header line
  // confirm below.
  w->ListeChoisis->setCurrentRow(2);
  w->Button4Click();
  w->ButtonExportClick();
  EXPECT_EQ(questions, QStringList{U("Exportation terminée - Voulez vous ouvrir le dossier du fichier [non]")});
  // The choice is kept as a comma-separated list in the order of the chosen list, while the file
  // itself separates with semicolons.
  EXPECT_EQ(LireRegistreProgramme(true, U("Individus_ChampsAExporter"), QString()), U("nom,groupe"));
  // The pattern accepts both line endings; a split on the line feed alone could leave a carriage
  // return on each line and break the exact comparisons.
  const QStringList lignes = LireFichierTexte(chemin).texte.split(QRegularExpression(U("\r?\n")));
  EXPECT_EQ(lignes.first(), U("NOM;GROUPE"));
  EXPECT_TRUE(lignes.contains(U("FICHEUR;CHORALE FICHES")));
  // isHidden rather than isVisible: this window is never shown, so isVisible would be false
  // whatever the export did, whereas isHidden reflects the button's own state.
  EXPECT_FALSE(w->ButtonResultat->isHidden());

  // SIECLE: "yes" preselected, the file itself opened.
  auto s = ouvrir("siecle");
  // The proposed path is replaced so that the file lands in the test's temporary folder. No fields
  // are chosen here, since this mode does not offer them.
  s->EditFichierExport->setText(tmp.path() + U("/ExportSiecle.csv"));
  s->ButtonExportClick();
  EXPECT_EQ(questions.last(), U("Exportation terminée - Voulez vous ouvrir le fichier [oui]"));
  EXPECT_TRUE(QFile::exists(tmp.path() + U("/ExportSiecle.csv")));
}

TEST_F(FichesFormsTest, ImportShowsItsLogInTheResultWindow) {
  auto w = ouvrir("loginPass");
  const QString f = tmp.path() + U("/logins.csv");
  // The columns are name, first name, login, password with no title line, so this single line is
  // data: login tseul and password secret for SEUL Tom.
  EcrireLignesFichier(f, {U("SEUL;Tom;tseul;secret")});
  w->EditFichierImport->setText(f);
  w->ButtonImportClick();
  // Exactly one log means the import ran once and showed its result by itself; ASSERT protects the
  // indexing that follows.
  ASSERT_EQ(resultats.size(), 1);
  // The log gives the new pair and the old one. The blanks around the last slash mean that Tom had
  // neither login nor password before.
  EXPECT_TRUE(resultats[0].contains(U("- Modification : SEUL TOM - login / pass : Nouveau (tseul / secret)  Ancien ( / )")));
  EXPECT_FALSE(w->ButtonResultatImport->isHidden());
  EXPECT_EQ(scalar(U("select \"SESSION\" from INDIVIDU where ID = ?"), {F::Tom}).toString(), U("tseul"));
  auto a = ouvrir("aidesIndividus");
  // A file is given, so the only thing left to refuse is the aid that was not chosen.
  a->EditFichierImport->setText(f);
  try {
    a->ButtonImportClick();
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), U("Vous devez choisir une aide"));
  }
}

TEST_F(FichesFormsTest, PortalAccountsWindowListsAccountsAndTheirPupils) {
  SkinProgramme skin;
  TResponsablesWeb web;
  web.InscrireTous();
  // The accounts are made through the service before the window is created, so that the window
  // finds them when it reads the database.
  web.Enregistrer(F::RespMarc);
  web.AjouterEleves(F::RespMarc, {F::Hugo, F::Emma});
  const FabriqueFenetre* fab = TrouverClasseFenetre(U("TVRKWEBResponsableForm"));
  ASSERT_NE(fab, nullptr);
  std::unique_ptr<QWidget> fw(fab->Creer(0, -1));
  // Only a borrowed pointer: fw keeps the ownership and deletes the window at the end of the test.
  auto* w = qobject_cast<TVRKWEBResponsableForm*>(fw.get());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), U("Responsable WEB"));
  w->show();
  // The search moves to the first name beginning with the text.
  w->EditSearch->setText(U("DOUBLON"));
  ASSERT_TRUE(w->CompteCourant());
  EXPECT_EQ(w->CompteCourant()->nomPrenom, U("DOUBLON Marc"));
  int ligneMarc = -1;
  // A row is recognised by the guardian's id kept in the UserRole of column 0, because its
  // position depends on how the grid is sorted.
  for (int r = 0; r < w->GridResp->rowCount(); ++r)
    if (w->GridResp->item(r, 0)->data(Qt::UserRole).toInt() == F::RespMarc) ligneMarc = r;
  ASSERT_GE(ligneMarc, 0);
  // Changing the current row is what reloads the pupils' grid.
  w->GridResp->setCurrentCell(ligneMarc, 0);
  ASSERT_EQ(w->GridEleves->rowCount(), 2);
  // Emma comes first although Hugo was given first to AjouterEleves, so the grid does not follow
  // the order of linking.
  EXPECT_EQ(w->GridEleves->item(0, 0)->text(), U("DOUBLON Emma"));
  // A typed mail is saved when the window closes.
  w->GridResp->item(ligneMarc, 2)->setText(U("marc@familles.example"));
  SaveScreenshot(SkinProgramme::Habiller(*w), U("fiches_responsable_web.png"));
  // Closing through done is what writes the typed cells; until then the mail is only in the grid.
  w->done(0);
  EXPECT_EQ(scalar(U("select MAIL from RESPONSABLEWEB where ID = ?"), {F::RespMarc}).toString(), U("marc@familles.example"));
}

TEST_F(FichesFormsTest, APortalAccountsMailTheDatabaseRefusesIsSaidAndTheLoginMailStillGoes) {
  // Takes the place of real sending: the messages end up in its Journal, where the test reads
  // them.
  TransportMailEnregistreur envois;
  TResponsablesWeb web;
  web.Enregistrer(F::RespMarc);  // no mail
  exec(U("update VRKWEB set IDWEB = 6320"));
  // The exception has to exist before the trigger that names it.
  exec(U("create exception E_TEST_REFUS 'refusé par le test'"));
  // "is distinct from" counts null as a value: going from no mail to an address fires the refusal,
  // where a plain <> would yield null and let it through. Updates that leave MAIL alone still
  // pass.
  exec(U("create trigger T_TEST_REFUS for RESPONSABLEWEB before update as begin "
         "if (new.MAIL is distinct from old.MAIL) then exception E_TEST_REFUS; end"));
  TVRKWEBResponsableForm w;
  w.EditSearch->setText(U("DOUBLON"));
  ASSERT_TRUE(w.CompteCourant());
  ASSERT_EQ(w.CompteCourant()->id, F::RespMarc);
  ASSERT_TRUE(w.CompteCourant()->mail.isEmpty());
  // "Le mail du responsable est vide. Voulez vous le renseigner ?": yes, and a mail typed.
  ui.answers = {MsgButton::Oui};
  // The script must be ready before the click, because the input dialog is modal and
  // ButtonMailClick does not return until it is closed.
  ModalScript script;
  script.then("TGetValeurForm", [](QWidget* d) {
    auto* edit = d->findChild<QLineEdit*>(U("Edit"));
    ASSERT_NE(edit, nullptr);
    edit->setText(U("marc@familles.example"));
    QTest::keyClick(edit, Qt::Key_Return);
  });
  // One click runs the whole chain: the question about the empty mail, the input dialog, the
  // attempt to save the address, which the trigger refuses, and then the sending.
  w.ButtonMailClick();
  const QStringList dits = ui.texts().filter(U("Le mail n'a pas été enregistré sur le compte : "));
  ASSERT_EQ(dits.size(), 1) << ui.texts().join(U("\n")).toStdString();
  EXPECT_TRUE(dits.first().contains(U("refusé par le test"))) << dits.first().toStdString();
  // The login mail went to the address typed; the account keeps none.
  ASSERT_EQ(envois.Journal.size(), 1);
  EXPECT_EQ(envois.Journal[0].Message.AdressTo, QStringList{U("marc@familles.example")});
  EXPECT_TRUE(scalar(U("select MAIL from RESPONSABLEWEB where ID = ?"), {F::RespMarc}).isNull());
  // The success message comes last, so the refusal was reported before it and did not stop the
  // sending.
  EXPECT_EQ(ui.lastText(), U("Le mail a été envoyé"));
}

// A login another account holds is refused at the closing: the window stays
// open with what was typed on that row, the other rows are saved, and once
// the login is mended the closing saves it all.
TEST_F(FichesFormsTest, PortalAccountsRefusedLoginKeepsTheWindowOpenWithWhatWasTyped) {
  TResponsablesWeb web;
  const QString loginPaul = web.Enregistrer(F::RespPaul);
  web.Enregistrer(F::RespMarc);
  TVRKWEBResponsableForm w;
  w.show();
  // Gives the row of an account, or -1 if the grid no longer has it. It is called again after a
  // save or a closing, since the grid may have been filled anew and a kept row number could point
  // to another account.
  auto ligne = [&](int id) {
    for (int r = 0; r < w.GridResp->rowCount(); ++r)
      if (w.GridResp->item(r, 0)->data(Qt::UserRole).toInt() == id) return r;
    return -1;
  };
  const int marc = ligne(F::RespMarc), paul = ligne(F::RespPaul);
  ASSERT_GE(marc, 0);
  ASSERT_GE(paul, 0);
  // Column 1 is the login and column 2 the mail. Marc's row gets a login already held by Paul
  // together with a valid mail, while Paul's row gets only a valid mail.
  w.GridResp->item(marc, 1)->setText(loginPaul);
  w.GridResp->item(marc, 2)->setText(U("marc.doublon-d'aubigné@familles.example"));
  w.GridResp->item(paul, 2)->setText(U("paul.nouveau@familles.example"));
  ui.answers.clear();
  w.done(0);
  ASSERT_EQ(ui.texts().filter(U("Ce login existe déjà")).size(), 1) << ui.texts().join(U("\n")).toStdString();
  EXPECT_TRUE(w.isVisible()) << "the window stays open on the refusal";
  const int marcApres = ligne(F::RespMarc);
  ASSERT_GE(marcApres, 0);
  EXPECT_EQ(w.GridResp->item(marcApres, 1)->text(), loginPaul);
  EXPECT_EQ(w.GridResp->item(marcApres, 2)->text(), U("marc.doublon-d'aubigné@familles.example"));
  EXPECT_EQ(scalar(U("select MAIL from RESPONSABLEWEB where ID = ?"), {F::RespPaul}).toString(),
            U("paul.nouveau@familles.example"));
  // A refused row is not saved in part: Marc's mail was acceptable, yet it stays out of the
  // database along with the login.
  EXPECT_TRUE(scalar(U("select MAIL from RESPONSABLEWEB where ID = ?"), {F::RespMarc}).isNull());
  // The login mended, the closing saves the row and closes.
  w.GridResp->item(marcApres, 1)->setText(U("doublonmarc7"));
  ui.shown.clear();
  w.done(0);
  EXPECT_EQ(ui.texts(), QStringList());
  EXPECT_FALSE(w.isVisible());
  // Both columns are read in one value. In SQL, joining with a null gives null, so a missing login
  // or mail would fail the comparison as well.
  EXPECT_EQ(scalar(U("select LOGIN || '/' || MAIL from RESPONSABLEWEB where ID = ?"), {F::RespMarc}).toString(),
            U("doublonmarc7/marc.doublon-d'aubigné@familles.example"));
}

// A row the database itself refuses is said at the closing and the window
// closes all the same: only a login the user can correct keeps it open.
TEST_F(FichesFormsTest, PortalAccountsRowTheDatabaseRefusesIsSaidAndTheWindowCloses) {
  TResponsablesWeb web;
  web.Enregistrer(F::RespMarc);
  exec(U("create exception E_TEST_REFUS 'refusé par le test'"));
  exec(U("create trigger T_TEST_REFUS for RESPONSABLEWEB before update as begin "
         "if (new.MAIL is distinct from old.MAIL) then exception E_TEST_REFUS; end"));
  TVRKWEBResponsableForm w;
  w.show();
  w.EditSearch->setText(U("DOUBLON"));
  ASSERT_TRUE(w.CompteCourant());
  // The search has made Marc's row the current one, and changing its mail is exactly what the
  // trigger refuses.
  w.GridResp->item(w.GridResp->currentRow(), 2)->setText(U("marc@familles.example"));
  ui.shown.clear();
  w.done(0);
  // A single message: the refusal is told once and the closing does not try the row again.
  ASSERT_EQ(ui.texts().size(), 1);
  EXPECT_TRUE(ui.texts().first().contains(U("refusé par le test"))) << ui.texts().first().toStdString();
  EXPECT_FALSE(w.isVisible());
}

// Unregistering a guardian reads the accounts again: what was typed on the
// other rows is saved first, not lost with the reading.
TEST_F(FichesFormsTest, PortalAccountsUnregisteringKeepsWhatWasTypedOnTheOtherRows) {
  TResponsablesWeb web;
  web.Enregistrer(F::RespPaul);
  web.Enregistrer(F::RespMarc);
  TVRKWEBResponsableForm w;
  w.show();
  auto ligne = [&](int id) {
    for (int r = 0; r < w.GridResp->rowCount(); ++r)
      if (w.GridResp->item(r, 0)->data(Qt::UserRole).toInt() == id) return r;
    return -1;
  };
  ASSERT_GE(ligne(F::RespPaul), 0);
  ASSERT_GE(ligne(F::RespMarc), 0);
  // Typed but not yet saved when the other account is removed. The apostrophes and accents must
  // reach the database unchanged.
  w.GridResp->item(ligne(F::RespPaul), 2)->setText(U("paul.l'héritier-de-saint-andré@familles.example"));
  // The removal acts on the current row, so Marc's is selected first.
  w.GridResp->setCurrentCell(ligne(F::RespMarc), 0);
  w.ButtondeleteResponsableClick();
  // The rows are looked up again from here on, because removing one shifts those below it.
  EXPECT_EQ(ligne(F::RespMarc), -1);
  ASSERT_GE(ligne(F::RespPaul), 0);
  EXPECT_EQ(w.GridResp->item(ligne(F::RespPaul), 2)->text(), U("paul.l'héritier-de-saint-andré@familles.example"));
  EXPECT_EQ(scalar(U("select MAIL from RESPONSABLEWEB where ID = ?"), {F::RespPaul}).toString(),
            U("paul.l'héritier-de-saint-andré@familles.example"));
  EXPECT_EQ(scalar(U("select count(*) from RESPONSABLEWEB where ID = ?"), {F::RespMarc}).toInt(), 0);
}

// The login mail carries what the account will store: a login typed that
// another account holds is refused before any mail goes; one accepted is
// mailed, and stored by the closing.
TEST_F(FichesFormsTest, PortalAccountsLoginMailSendsOnlyWhatIsStored) {
  TransportMailEnregistreur envois;
  TResponsablesWeb web;
  const QString loginPaul = web.Enregistrer(F::RespPaul);
  web.Enregistrer(F::RespMarc);
  exec(U("update VRKWEB set IDWEB = 6320"));
  // Written straight to the table before the window opens, so that the account has an address and
  // the mail button does not stop to ask for one.
  exec(U("update RESPONSABLEWEB set MAIL = 'marc@familles.example' where ID = ?"), {F::RespMarc});
  TVRKWEBResponsableForm w;
  w.show();
  w.EditSearch->setText(U("DOUBLON"));
  ASSERT_TRUE(w.CompteCourant());
  ASSERT_EQ(w.CompteCourant()->id, F::RespMarc);
  const int marc = w.GridResp->currentRow();
  w.GridResp->item(marc, 1)->setText(loginPaul);
  // The click must check the login before it sends: the empty journal on the next line proves the
  // order.
  EXPECT_THROW(w.ButtonMailClick(), Error);
  EXPECT_EQ(envois.Journal.size(), 0) << "no mail with a login another account holds";
  // The button works on the current row, so Marc's row is made current again after the refused
  // attempt.
  w.GridResp->setCurrentCell(marc, 0);
  w.GridResp->item(marc, 1)->setText(U("doublonmarc42"));
  w.GridResp->item(marc, 3)->setText(U("mdp42x"));
  w.ButtonMailClick();
  ASSERT_EQ(envois.Journal.size(), 1);
  // The mail carries the values just typed, not those the account had when the window opened.
  EXPECT_TRUE(envois.Journal[0].Message.Msg.contains(U("Login        : doublonmarc42")));
  EXPECT_TRUE(envois.Journal[0].Message.Msg.contains(U("Mot de passe : mdp42x")));
  ui.shown.clear();
  w.done(0);
  EXPECT_EQ(ui.texts(), QStringList());
  EXPECT_EQ(scalar(U("select LOGIN || '/' || PASS_WORD from RESPONSABLEWEB where ID = ?"), {F::RespMarc}).toString(),
            U("doublonmarc42/mdp42x"));
}

// The accounts grid's cells take no more than their columns hold (login 100,
// mail 150, password 10): a text typed longer keeps the column's size and
// is saved so, never cut nor refused by the engine at the closing.
TEST_F(FichesFormsTest, PortalAccountsCellsTakeNoMoreThanTheirColumns) {
  TResponsablesWeb web;
  web.Enregistrer(F::RespMarc);
  TVRKWEBResponsableForm w;
  w.show();
  w.EditSearch->setText(U("DOUBLON"));
  ASSERT_TRUE(w.CompteCourant());
  const int ligne = w.GridResp->currentRow();
  ASSERT_GE(ligne, 0);
  // Ties a grid column to its database column and to the number of characters that column holds.
  struct Cas {
    int colonne;
    int longueur;
    const char* colonneBase;
  };
  const Cas cas[] = {{1, 100, "LOGIN"}, {2, 150, "MAIL"}, {3, 10, "PASS_WORD"}};
  int vus = 0;
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.colonneBase);
    QTableWidgetItem* cellule = w.GridResp->item(ligne, c.colonne);
    ASSERT_NE(cellule, nullptr);
    w.GridResp->setCurrentItem(cellule);
    w.GridResp->editItem(cellule);
    // editItem opens the cell's editor and indexWidget fetches it. The length limit is checked on
    // that editor, since setText on the item would bypass it.
    auto* editeur = qobject_cast<QLineEdit*>(w.GridResp->indexWidget(w.GridResp->model()->index(ligne, c.colonne)));
    ASSERT_NE(editeur, nullptr);
    // Selecting everything makes the first key replace the old content, so the final text consists
    // only of the typed characters.
    editeur->selectAll();
    // Twelve keys too many are typed each time: for the password, 22 keys of which 10 are kept.
    QTest::keyClicks(editeur, QString(c.longueur + 12, QLatin1Char('m')));
    EXPECT_EQ(editeur->text().size(), c.longueur);
    // Return commits the editor's text to the cell; the wait that follows gives the grid time to
    // take it.
    QTest::keyClick(editeur, Qt::Key_Return);
    EXPECT_TRUE(WaitUntil([&] { return cellule->text().size() == c.longueur; }));
    ++vus;
  }
  EXPECT_EQ(vus, 3);
  ui.answers.clear();
  // The closing saves the three full-length values together, and their lengths are then read back
  // from the table, which shows that nothing was cut on the way.
  w.done(0);
  EXPECT_EQ(ui.texts(), QStringList()) << "no message at the closing";
  for (const Cas& c : cas)
    EXPECT_EQ(scalar(U("select char_length(%1) from RESPONSABLEWEB where ID = ?").arg(U(c.colonneBase)), {F::RespMarc}).toInt(),
              c.longueur)
        << c.colonneBase;
}

}  // namespace
