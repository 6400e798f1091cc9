// A letters run on the school started as the program starts it: the modes,
// the criteria filter, the preview's choices, the mail, print and PDF
// outputs, the result window's text and the archive of each letter in the
// letters database.
#include "letters/traitement_courriers.h"
#include "app/data/cdm_test_support.h"
#include "foundation/common/messages.h"
#include "foundation/common/workstation.h"
#include "foundation/data/varnoke_ini.h"
#include "letters/choix_apercu.h"
#include "letters/convertisseur_documents.h"
#include "letters/courriers_test_support.h"
#include "letters/docx_test_support.h"
#include "letters/lettre_builder.h"
#include "letters/lettre_builder_word.h"
#include "letters/lettres_dm.h"
#include "letters/mail_courrier.h"
#include "letters/renvoi_courrier.h"
#include "app/session/login_consultation_test_support.h"
#include "platform/testing/school_droits.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/school_courriers.h"
#include "platform/testing/smtp_sink.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtGui/QTextDocument>
#include <gtest/gtest.h>

namespace {
using namespace Ecole;

// A converter that writes a small PDF per source (no word processor needed).
class ConvertisseurPdf : public ConvertisseurDocuments {
public:
  // Keeps the source's base name and takes the format as the suffix: "a.docx" converted to "pdf"
  // gives "a.pdf" in the target folder. The content begins with "%PDF", which the archive test
  // looks for.
  QStringList Convertir(const QStringList& sources, const QString& format, const QString& dossier) override {
    QStringList l;
    for (const QString& s : sources) {
      const QString f = QDir(dossier).filePath(QFileInfo(s).completeBaseName() + QLatin1Char('.') + format);
      QFile o(f);
      o.open(QIODevice::WriteOnly);
      o.write("%PDF-1.4 lettre");
      l << f;
    }
    return l;
  }
};

// Gives each test a school with letters, an empty letters database and hooks in place of the
// printers. The tests then check what the hooks received, the texts shown through ui and the
// archived rows.
class TraitementTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    // The letters data is added before the program starts on the database.
    Courriers::Ajouter(*db);
    qputenv("VARNOKE_HOME", tmp.path().toLocal8Bit());
    demarrer();
    creer();
    lettres = std::make_unique<TLettresDM>();
    lettres->PdfDirectory = tmp.path() + U("/pdf");
    QDir().mkpath(lettres->PdfDirectory);
    // Executer archives only when this is set, and most tests below read the archive back.
    ini->SaveCourrier = true;
    // The database file has to exist before AssurerDataModCourrier opens it.
    BaseCourriers::CreerBase(*ini);
    AssurerDataModCourrier();
    // Keeps the first line of each printed letter, enough to tell whose it is and in what order
    // they came out.
    InstallerImpressionLettre([this](const QTextDocument& d, const QString&) {
      imprimes << d.toPlainText().split(QLatin1Char('\n')).first();
    });
    // Word letters arrive here as files; the entry records the kind of file and the printer
    // chosen, such as "pdf sur Bureau".
    InstallerImpressionPdf([this](const QString& pdf, const QString& imprimante, const QString&) {
      imprimes << QFileInfo(pdf).suffix() + U(" sur ") + imprimante;
    });
  }
  void TearDown() override {
    run.reset();
    BaseCourriers::Liberer();
    // The hooks capture this fixture, so they are taken out before it is destroyed.
    InstallerImpressionLettre(nullptr);
    InstallerImpressionPdf(nullptr);
    InstallerVisualiseurs(nullptr, nullptr);
    InstallerConvertisseur(nullptr);
    // Deleted so that the next test does not inherit its settings; deleting a null pointer does
    // nothing.
    delete MailCourrierExistant();
    sink.reset();
    lettres.reset();
    CdmTest::TearDown();
  }
  // This computer's mail settings send to the test server, in the body.
  bool serveur() {
    // False tells the caller to skip the test, as the server cannot run on this machine.
    if (!SmtpSink::Disponible()) return false;
    sink = std::make_unique<SmtpSink>(SmtpSink::Mode::Plain);
    // Leaves the row inserted next as the only mail settings.
    exec(U("delete from PARAM_MAIL"));
    // No TLS, no authentication and no attachment, so a rich-text letter travels in the message
    // body. The port is a parameter because it comes from the server just started.
    exec(U("insert into PARAM_MAIL (COMPUTER_NAME, \"host\", \"from\", PORT, SSLTYPE, AUTHENTICATIONTYPE, "
           "SENDRECEIVEOK, SENDASPIECEJOINTE) values (?, '127.0.0.1', 'Intendance <intendance@ecole.example>', ?, 0, 0, "
           "0, 0)"),
         {GetNomOrdinateur(), sink->Port()});
    return true;
  }
  // Selects every test individual and leaves the refusal of letters to the WHERE text. Sort 0
  // gives the order by name that the expected lists rely on: BLEU, ROUGE, VERT.
  TTraitementCourriers::Options options(int lettre, bool parMail, bool sansMail = false) {
    TTraitementCourriers::Options o;
    o.Lettre = lettre;
    o.Where = TTraitementCourriers::ClauseWhere(Courriers::Tous, {}, true);
    o.Ordre = TTraitementCourriers::Ordre(0);
    o.ParMail = parMail;
    o.ImprimerSansMail = sansMail;
    return o;
  }
  // The run with "yes" to its question.
  bool executer(const TTraitementCourriers::Options& o) {
    ui.answers.push_back(MsgButton::Oui);
    // The run is kept between calls, so a test that calls this twice also checks what one run
    // leaves for the next.
    if (!run) run = std::make_unique<TTraitementCourriers>();
    return run->Executer(o);
  }
  // Needs a running server. The messages add up over the whole test, so a second run's addresses
  // follow the first's.
  QStringList destinataires() const {
    QStringList l;
    for (const QJsonObject& m : sink->Messages()) l << m[U("to")].toString();
    return l;
  }

  RecordingUserInteraction ui;
  std::unique_ptr<TLettresDM> lettres;
  std::unique_ptr<TTraitementCourriers> run;
  std::unique_ptr<SmtpSink> sink;
  QStringList imprimes;
};

TEST(TraitementCourriersTest, WhereTextAndSortColumns) {
  // The condition disappears from the text because individuals were picked.
  EXPECT_EQ(TTraitementCourriers::ClauseWhere({3, 4}, {U("INDIVIDU.REGIME in (1)")}, false),
            U(" where INDIVIDU.id in (3,4)"));
  // The blank condition leaves no trace. The two spaces after AND come from joining "AND " to a
  // text that starts with a space.
  EXPECT_EQ(TTraitementCourriers::ClauseWhere({}, {U("INDIVIDU.REGIME in (1)"), U(" "), U("INDIVIDU.STATUT in (2)")}, true),
            U(" where INDIVIDU.REGIME in (1) and INDIVIDU.STATUT in (2) AND  (INDIVIDU.NO_COURRIER = 0 or "
              "INDIVIDU.NO_COURRIER is null) "));
  // With nothing before it, the refusal condition opens the clause with "where" instead of "AND".
  EXPECT_EQ(TTraitementCourriers::ClauseWhere({}, {}, true),
            U(" where  (INDIVIDU.NO_COURRIER = 0 or INDIVIDU.NO_COURRIER is null) "));
  EXPECT_EQ(TTraitementCourriers::ClauseWhere({}, {}, false), QString());
  const QStringList ordres{U(" ORDER BY 3,4,1"), U(" ORDER BY 1"), U(" ORDER BY 5,3,4,1"), U(" ORDER BY 6,3,4,1"),
                           U(" ORDER BY 5,6,3,4,1")};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(TTraitementCourriers::Ordre(i), ordres[i]);
}

TEST_F(TraitementTest, PrintModePrintsEveryLetterButNeverToThoseWhoRefuseLetters) {
  ASSERT_TRUE(executer(options(Courriers::Avis, false)));
  EXPECT_EQ(imprimes, (QStringList{U("Bonjour Tim BLEU,"), U("Bonjour Léo ROUGE,"), U("Bonjour Zoé VERT,")}));
  EXPECT_TRUE(ui.texts().contains(U("Il y a 3 lettres à imprimer. Continuer ?")));
  EXPECT_EQ(ui.lastText(), U("Traitement terminé. 3 lettre(s) en cours d'impression ..."));
  // The first line is empty because the printed section starts with a separator even when no mail
  // section precedes it.
  EXPECT_EQ(run->LignesResultat(),
            (QStringList{QString(), U("======= Courriers imprimés ================"), U("Courrier imprimé pour : BLEU Tim"),
                         U("Courrier imprimé pour : ROUGE Léo"), U("Courrier imprimé pour : VERT Zoé")}));
  // The program's connection is closed before the rows are read straight from the file.
  BaseCourriers::Liberer();
  // The field after the letter's name is the mail address, empty for a printed letter. The 0 marks
  // rich text, and "rtf" stands for its content.
  EXPECT_EQ(BaseCourriers::Lignes(*ini),
            (QStringList{U("605002|BLEU Tim|AVIS DE RENTREE||0|rtf"), U("605000|ROUGE Léo|AVIS DE RENTREE||0|rtf"),
                         U("605001|VERT Zoé|AVIS DE RENTREE||0|rtf")}));
}

TEST_F(TraitementTest, NoModelAndCriteriaThatRejectEveryoneOrCannotBeRead) {
  // Stops before the question, so no answer is queued for it.
  EXPECT_FALSE(std::make_unique<TTraitementCourriers>()->Executer(options(0, false)));
  EXPECT_EQ(ui.lastText(), U("Vous devez choisir un modèle de lettre !"));
  // Nobody meets the criteria: no question, nothing produced.
  exec(U("update LETTRES set CRITERES = '[NOM] = \"PERSONNE\"' where ID = ?"), {Courriers::Avis});
  ui.shown.clear();
  run = std::make_unique<TTraitementCourriers>();
  // A run in which no row passes the filter has still completed, hence true; false is for a run
  // that was stopped.
  EXPECT_TRUE(run->Executer(options(Courriers::Avis, false)));
  EXPECT_EQ(ui.texts(), QStringList{U("Traitement terminé : Aucune lettre à imprimer ")});
  EXPECT_TRUE(imprimes.isEmpty());
  // A criteria line the engine cannot read: said once for the whole run,
  // before any letter.
  exec(U("update LETTRES set CRITERES = ? where ID = ?"), {U("[NOM] = \"ROUGE\"\r\ntous les élèves"), Courriers::Avis});
  ui.shown.clear();
  EXPECT_FALSE(run->Executer(options(Courriers::Avis, false)));
  EXPECT_EQ(ui.texts(), QStringList{U("Erreur dans la sélection : Ligne 3 - Champ illégal")});
  EXPECT_TRUE(imprimes.isEmpty());
  BaseCourriers::Liberer();
  // None of the three runs above reached the archive step.
  EXPECT_TRUE(BaseCourriers::Lignes(*ini).isEmpty());
}

TEST_F(TraitementTest, PdfModeWritesTheLettersAsPdfFiles) {
  // Set before the run, since Executer copies it at the start for the result's heading.
  lettres->PrintToPdf = true;
  ASSERT_TRUE(executer(options(Courriers::Avis, false)));
  // The files are written without passing through the print hook, yet each still counts as a
  // printed letter in the report.
  EXPECT_TRUE(imprimes.isEmpty());
  EXPECT_EQ(QDir(lettres->PdfDirectory).entryList({U("*.pdf")}, QDir::Files).size(), 3);
  EXPECT_EQ(run->LignesResultat().mid(0, 3),
            (QStringList{QString(), U("======= Courriers enregistrés en PDF ================"),
                         U("Courrier imprimé pour : BLEU Tim")}));
}

TEST_F(TraitementTest, NoLettersDatabaseTheLettersAreStillProduced) {
  BaseCourriers::Liberer();
  // The file is removed after the connection is released, so the next opening has to fail.
  QFile::remove(ini->GetLettersDatabase());
  ui.shown.clear();
  AssurerDataModCourrier();
  ASSERT_FALSE(ui.texts().isEmpty());
  // Only the start is compared, because the text goes on with the database engine's own error.
  EXPECT_TRUE(ui.texts()[0].startsWith(U("Impossible d'ouvrir la base de sauvegarde des courriers, ils ne seront pas "
                                         "sauvegardés. \r")));
  ASSERT_TRUE(executer(options(Courriers::Avis, false)));
  // The archive step returns at once without a connection, so all three letters still come out.
  EXPECT_EQ(imprimes.size(), 3);
}

TEST_F(TraitementTest, AnOlderArchiveWithoutMailNorWordFileStillKeepsRichTextLetters) {
  BaseCourriers::Liberer();
  // Brings the table back to the columns of an older archive.
  BaseCourriers::Exec(*ini, U("alter table ARCHIVE_COURRIER drop MAIL, drop WORDFILE, drop ISWORDFILE"));
  TDataModCourrier& dm = AssurerDataModCourrier();
  ASSERT_TRUE(dm.Connectee());
  EXPECT_FALSE(dm.HasMail() || dm.HasWordFile() || dm.HasIsWordFile());
  // The address is given although the table has no column for it: the letter must be kept all the
  // same.
  EXPECT_GT(dm.ArchiverLettre({Courriers::Leo, U("ROUGE"), U("Léo")}, U("AVIS"), U("paul.rouge@example.fr"), QString(),
                              {U("{\\rtf1 x}")}),
            0);
  dm.OuvrirArchive(1);
  EXPECT_EQ(dm.IsWordFileCourant(), 0);
  EXPECT_EQ(dm.CDSSave.FieldByName(U("LETTRE")).AsString(), U("{\\rtf1 x}"));
  // A file cannot be kept there: the failure is said, the caller goes on.
  const QString f = tmp.path() + U("/l.pdf");
  // Creates an empty file, so the failure below comes from the missing column and not from a
  // missing file.
  QFile(f).open(QIODevice::WriteOnly);
  ui.shown.clear();
  // Zero means that nothing was kept; the caller gets a message rather than an exception.
  EXPECT_EQ(dm.ArchiverLettre({Courriers::Leo, U("ROUGE"), U("Léo")}, U("AVIS"), QString(), f, {}), 0);
  EXPECT_EQ(ui.texts(), QStringList{U("Impossible de sauver la lettre de ROUGE Léo")});
}

TEST_F(TraitementTest, TheArchiveKeepsTheWholeNameAndFirstName) {
  // INDIVIDU holds 50 characters of name and 100 of first name: the archive
  // keeps them whole.
  const QString nom = U("D'ARTAGNAN-ÉPÉE DE LA CHÂTAIGNERAIE-SAINT-ÉLOI-VAL");
  const QString prenom = U("Marie-Hélène Éléonore Françoise-Agnès d'Aubigné-Noël de l'Île-Saint-Honoré");
  // Checks the sample itself: exactly 50 characters fill the name column, so a shorter archive
  // column would show.
  ASSERT_EQ(nom.size(), 50);
  // Long enough to exceed an archive column of 70 characters.
  ASSERT_GT(prenom.size(), 70);
  TDataModCourrier& dm = AssurerDataModCourrier();
  ASSERT_TRUE(dm.Connectee());
  const int id = dm.ArchiverLettre({Courriers::Leo, nom, prenom}, U("LETTRE D'ÉTÉ À L'ÉLÈVE NOËL-FR"), QString(),
                                   QString(), {U("{\\rtf1 x}")});
  ASSERT_GT(id, 0);
  dm.OuvrirArchive(id);
  EXPECT_EQ(dm.CDSSave.FieldByName(U("NOM")).AsString(), nom);
  EXPECT_EQ(dm.CDSSave.FieldByName(U("PRENOM")).AsString(), prenom);
  EXPECT_EQ(dm.CDSSave.FieldByName(U("NOM_LETTRE")).AsString(), U("LETTRE D'ÉTÉ À L'ÉLÈVE NOËL-FR"));
}

// ---------------------------------------------------------------- mail

class TraitementMailTest : public TraitementTest {
protected:
  void SetUp() override {
    TraitementTest::SetUp();
    // The server's process starts while no letters database is open: the
    // embedded engine's lock on the file must not pass to it.
    BaseCourriers::Liberer();
    // A skip in SetUp passes over the test body, but TearDown still runs and cleans up.
    if (!serveur()) GTEST_SKIP() << SmtpSink::RaisonIndisponible().toStdString();
    // Opened again only now that the server's process exists.
    AssurerDataModCourrier();
  }
};

TEST_F(TraitementMailTest, MailModeWithAndWithoutPrintingTheLettersOfThoseWithoutAddress) {
  ASSERT_TRUE(executer(options(Courriers::Avis, true)));
  // Zoé VERT has no address, so she is missing here and appears among the untreated letters below.
  EXPECT_EQ(destinataires(), (QStringList{U("marc.bleu@example.fr"), U("paul.rouge@example.fr")}));
  EXPECT_TRUE(imprimes.isEmpty());
  // The settings give no subject, so etapeMail builds it from the establishment's name, " : " and
  // the model's name.
  EXPECT_EQ(sink->Messages()[0][U("subject")].toString(), U("Lycée Jean Moulin : AVIS DE RENTREE"));
  EXPECT_TRUE(sink->Messages()[0][U("body")].toString().contains(U("Bonjour Tim BLEU,")));
  EXPECT_EQ(ui.lastText(), U("Il y a 3 lettres à imprimer. Continuer ?"));  // nothing printed: no end message
  EXPECT_EQ(run->LignesResultat(),
            (QStringList{U("======= Mails Envoyés ================"),
                         U("Mail envoyé pour Tim BLEU à marc.bleu@example.fr"),
                         U("Mail envoyé pour Léo ROUGE à paul.rouge@example.fr"), QString(),
                         U("======= Courriers non traités ================"), U("Courrier non traité pour : VERT Zoé")}));
  // With "Imprimer les courriers de ceux qui n'ont pas de mail".
  ASSERT_TRUE(executer(options(Courriers::Avis, true, true)));
  // Two mails from the first run and two from the second.
  EXPECT_EQ(sink->Messages().size(), 4);
  EXPECT_EQ(imprimes, QStringList{U("Bonjour Zoé VERT,")});
  BaseCourriers::Liberer();
  // Five rows: two from the first run and three from the second. VERT appears once, because a row
  // with neither action is skipped before the archive step.
  EXPECT_EQ(BaseCourriers::Lignes(*ini),
            (QStringList{U("605002|BLEU Tim|AVIS DE RENTREE|marc.bleu@example.fr|0|rtf"),
                         U("605000|ROUGE Léo|AVIS DE RENTREE|paul.rouge@example.fr|0|rtf"),
                         U("605002|BLEU Tim|AVIS DE RENTREE|marc.bleu@example.fr|0|rtf"),
                         U("605000|ROUGE Léo|AVIS DE RENTREE|paul.rouge@example.fr|0|rtf"),
                         U("605001|VERT Zoé|AVIS DE RENTREE||0|rtf")}));
}

TEST_F(TraitementMailTest, CancellingAllMailsInThePreviewPrintsTheRest) {
  QStringList comptes;
  // The rich-text viewer receives the letter's mail action by reference, and changing it has the
  // effect of the user's choice in the preview.
  InstallerVisualiseurs(
      [&](const QStringList&, const QString& caption, int& m, int&, bool&, const QString& compte) {
        comptes << caption + U(" ") + compte;
        // Given at the first letter only; the two others must follow from the mode it leaves
        // behind.
        if (comptes.size() == 1) m = ChoixCourrier::AnnulerTous;
      },
      nullptr);
  auto o = options(Courriers::Avis, true, true);
  o.Visualiser = true;
  ASSERT_TRUE(executer(o));
  // The preview goes on for the later letters, numbered against the full count.
  EXPECT_EQ(comptes, (QStringList{U("AVIS DE RENTREE lettre 1 sur 3"), U("AVIS DE RENTREE lettre 2 sur 3"),
                                  U("AVIS DE RENTREE lettre 3 sur 3")}));
  EXPECT_TRUE(sink->Messages().isEmpty());
  // With mail off for the run, ROUGE's address no longer keeps his letter from the printer.
  EXPECT_EQ(imprimes, (QStringList{U("Bonjour Léo ROUGE,"), U("Bonjour Zoé VERT,")}));
  // BLEU's print action was already off because he has an address, so cancelling the mail leaves
  // him with nothing.
  EXPECT_EQ(run->NonTraites, QStringList{U("Courrier non traité pour : BLEU Tim")});
}

TEST_F(TraitementMailTest, ASecondRunOfAnotherModelHasItsOwnSubject) {
  ASSERT_TRUE(executer(options(Courriers::Avis, true)));
  ASSERT_TRUE(executer(options(Courriers::Convocation, true)));
  ASSERT_EQ(sink->Messages().size(), 4);
  // Index 3 is the last mail of the second run. The same run object is used, so the first model's
  // subject would show here if it were kept.
  EXPECT_EQ(sink->Messages()[3][U("subject")].toString(), U("Lycée Jean Moulin : CONVOCATION"));
  EXPECT_TRUE(sink->Messages()[3][U("body")].toString().contains(U("Léo ROUGE est convoqué.")));
}

TEST_F(TraitementMailTest, AFailedSendIsListedAndArchivedAsAnError) {
  // The settings still point to the port it used, so each connection fails.
  sink.reset();  // the server stopped
  // A failed send does not stop the run, so the result is still true.
  ASSERT_TRUE(executer(options(Courriers::Avis, true)));
  ASSERT_EQ(run->Mails.size(), 2);
  EXPECT_TRUE(run->Mails[0].startsWith(U("Echec envoi du mail : marc.bleu@example.fr   ("))) << run->Mails[0].toStdString();
  EXPECT_EQ(run->NbMails, 0);
  // Nothing was printed and no mail succeeded, so both counts are zero and the run closes with
  // this text.
  EXPECT_EQ(ui.lastText(), U("Traitement terminé : Aucune lettre à imprimer "));
  BaseCourriers::Liberer();
  // The letters are archived despite the failure, with the error text before the address.
  EXPECT_EQ(BaseCourriers::Lignes(*ini),
            (QStringList{U("605002|BLEU Tim|AVIS DE RENTREE|Erreur envoi à marc.bleu@example.fr|0|rtf"),
                         U("605000|ROUGE Léo|AVIS DE RENTREE|Erreur envoi à paul.rouge@example.fr|0|rtf")}));
}

TEST_F(TraitementMailTest, AWordModelsRunAttachesTheDocumentAndTheNextRunMailsInTheBodyAgain) {
  InstallerConvertisseur(std::make_unique<ConvertisseurPdf>());
  exec(U("update LETTRES set WORDFILE = ? where ID = ?"), {DocxDeTest({P({R("Cher [NOM]")})}), Courriers::LettreWord});
  auto o = options(Courriers::LettreWord, true, true);
  // Used by the letter of the one row without an address.
  o.NomImprimante = U("Bureau");
  ASSERT_TRUE(executer(o));
  ASSERT_EQ(sink->Messages().size(), 2);
  const QJsonArray pieces = sink->Messages()[0][U("attachments")].toArray();
  ASSERT_EQ(pieces.size(), 1);
  EXPECT_TRUE(pieces[0].toObject()[U("name")].toString().endsWith(U(".docx")));
  // A Word letter is converted before printing, so the PDF hook receives it and not the rich-text
  // one.
  EXPECT_EQ(imprimes, QStringList{U("pdf sur Bureau")});
  // A PDF run of the same model archives PDF files.
  lettres->PrintToPdf = true;
  ASSERT_TRUE(executer(options(Courriers::LettreWord, false)));
  // The rich-text model afterwards is mailed in the body, as the settings say.
  ASSERT_TRUE(executer(options(Courriers::Avis, true)));
  // The Word run had forced the attachment; applying the saved settings at the start of the run
  // undid that.
  EXPECT_TRUE(sink->Messages().last()[U("attachments")].toArray().isEmpty());
  BaseCourriers::Liberer();
  const QStringList archive = BaseCourriers::Lignes(*ini);
  // Three letters from the Word mail run, of which one printed, three from the PDF run and two
  // from the rich-text run.
  ASSERT_EQ(archive.size(), 3 + 3 + 2);
  // Kind 1 is the document itself, and a docx is a zip archive, whose files start with these four
  // bytes.
  EXPECT_EQ(archive[0], U("605002|BLEU Tim|LETTRE WORD|marc.bleu@example.fr|1|PK\x03\x04"));
  EXPECT_EQ(archive[2], U("605001|VERT Zoé|LETTRE WORD||1|PK\x03\x04"));
  // Index 3 is the first letter of the PDF run: kind 2, no address, and content from the
  // converter.
  EXPECT_EQ(archive[3], U("605002|BLEU Tim|LETTRE WORD||2|%PDF"));
}
// A Word model that is no Word document is refused before any letter; a
// row whose merge fails says why in the report.
TEST_F(TraitementMailTest, AWordModelThatIsNoDocumentIsRefusedAndAFailedMergeSaysWhy) {
  InstallerConvertisseur(std::make_unique<ConvertisseurPdf>());
  exec(U("update LETTRES set WORDFILE = ? where ID = ?"), {QByteArray("Cher [NOM], ceci est du texte"), Courriers::LettreWord});
  QString message;
  // The refusal may arrive as an exception or as a message, and the test accepts either as long as
  // the text is right.
  try {
    executer(options(Courriers::LettreWord, false));
  } catch (const Error& e) {
    message = e.message();
  }
  if (message.isEmpty()) message = ui.lastText();
  EXPECT_EQ(message, U("Le modèle Word de ce courrier n'est pas un document Word"));
  EXPECT_TRUE(imprimes.isEmpty());
  EXPECT_TRUE(sink->Messages().isEmpty());

  // This content has a zip's first bytes but no readable archive behind them, so the model is
  // accepted and the merge of each row fails instead.
  exec(U("update LETTRES set WORDFILE = ? where ID = ?"), {QByteArray("PK\x03\x04 pas un zip"), Courriers::LettreWord});
  ASSERT_TRUE(executer(options(Courriers::LettreWord, false)));
  EXPECT_TRUE(imprimes.isEmpty());
  EXPECT_TRUE(run->LignesResultat().contains(
      U("Courrier non traité pour : BLEU Tim (Le document n'est pas un document Word (docx) lisible)")))
      << run->LignesResultat().join(U("\n")).toStdString();
}

TEST_F(TraitementMailTest, AnArchivedLetterMailedAgainSaysWhenItsRowKeepsTheFormerAddress) {
  ASSERT_TRUE(executer(options(Courriers::Avis, true)));
  TDataModCourrier& dm = *DataModCourrier();
  BaseCourriers::Exec(*ini, U("create exception E_TEST_REFUS 'refusé par le test'"));
  // The trigger refuses any change to an archived row, so the mail leaves but its new address
  // cannot be stored.
  BaseCourriers::Exec(*ini, U("create trigger T_TEST_REFUS for ARCHIVE_COURRIER before update as begin "
                              "exception E_TEST_REFUS; end"));
  auto saisie = [](const QString&, const QString&, const QString&) { return U("nouveau@example.fr"); };
  ui.shown.clear();
  // Declines to keep the address for the guardian, leaving the archive row as the only thing to
  // update.
  ui.answers.push_back(MsgButton::Non);
  // True because the mail was sent; the refused update only adds to the message.
  ASSERT_TRUE(RenvoiCourrier::Renvoyer(dm, 1, saisie));
  EXPECT_EQ(destinataires().last(), U("nouveau@example.fr"));
  EXPECT_TRUE(ui.lastText().startsWith(U("Mail envoyé à nouveau@example.fr\rL'adresse n'a pas été enregistrée dans "
                                         "l'archive du courrier : ")))
      << ui.lastText().toStdString();
  EXPECT_TRUE(ui.lastText().contains(U("refusé par le test"))) << ui.lastText().toStdString();
  BaseCourriers::Liberer();
  EXPECT_EQ(BaseCourriers::Lignes(*ini)[0], U("605002|BLEU Tim|AVIS DE RENTREE|marc.bleu@example.fr|0|rtf"));
}

TEST_F(TraitementMailTest, AnArchivedLetterMailedAgainToAnotherAddress) {
  ASSERT_TRUE(executer(options(Courriers::Avis, true)));
  TDataModCourrier& dm = *DataModCourrier();
  QStringList proposees;
  QString reponse = U("nouveau@example.fr");
  // Records what the dialog would propose and returns reponse, captured by reference so that the
  // second part of the test can change the answer.
  auto saisie = [&](const QString& caption, const QString& label, const QString& defaut) {
    proposees << caption + U(" | ") + label + U(" | ") + defaut;
    return reponse;
  };
  // Kept for the guardian, sent, and the row takes it.
  ui.shown.clear();
  ui.answers.push_back(MsgButton::Oui);
  ASSERT_TRUE(RenvoiCourrier::Renvoyer(dm, 1, saisie));
  EXPECT_EQ(proposees, QStringList{U("Envoyer un mail à | Valider ou renseigner un autre mail | marc.bleu@example.fr")});
  EXPECT_EQ(ui.texts(), (QStringList{U("Voulez vous enregistrer ce mail pour le responsable de l'individu ?"),
                                     U("Mail envoyé à nouveau@example.fr")}));
  EXPECT_EQ(destinataires().last(), U("nouveau@example.fr"));
  EXPECT_TRUE(sink->Messages().last()[U("body")].toString().contains(U("Bonjour Tim BLEU,")));
  // The "yes" wrote the address to the guardian as well as to the archived row.
  EXPECT_EQ(scalar(U("select MAIL from RESPONSABLE where ID = 605002")).toString(), U("nouveau@example.fr"));
  // A send that fails leaves the row's address as it was.
  sink.reset();
  reponse = U("autre@example.fr");
  ui.shown.clear();
  ui.answers.push_back(MsgButton::Non);
  EXPECT_FALSE(RenvoiCourrier::Renvoyer(dm, 1, saisie));
  EXPECT_EQ(ui.lastText(), U("Echec envoi du mail à autre@example.fr"));
  BaseCourriers::Liberer();
  // The row holds the address of the first, successful resend and not the one whose send failed.
  EXPECT_EQ(BaseCourriers::Lignes(*ini)[0], U("605002|BLEU Tim|AVIS DE RENTREE|nouveau@example.fr|0|rtf"));
}
// Mailed again to another address by a profile that may not change the
// guardians: sent, without the question about keeping the address, which
// the guardian does not take.
TEST_F(TraitementMailTest, AnArchivedLetterMailedAgainKeepsNoAddressForAConsultOnlyProfile) {
  ASSERT_TRUE(executer(options(Courriers::Avis, true)));
  TDataModCourrier& dm = *DataModCourrier();
  Ecole::Droits::AjouterConsultation(*db);
  LoginConsultation consultation(*db);
  auto saisie = [](const QString&, const QString&, const QString&) { return U("nouveau@example.fr"); };
  ui.shown.clear();
  // Queued on purpose: if the question were asked, this "yes" would change the guardian and the
  // last check would fail.
  ui.answers.push_back(MsgButton::Oui);
  ASSERT_TRUE(RenvoiCourrier::Renvoyer(dm, 1, saisie));
  EXPECT_EQ(ui.texts(), QStringList{U("Mail envoyé à nouveau@example.fr")});
  EXPECT_EQ(destinataires().last(), U("nouveau@example.fr"));
  EXPECT_EQ(scalar(U("select MAIL from RESPONSABLE where ID = 605002")).toString(), U("marc.bleu@example.fr"));
}
}  // namespace

// More individuals picked than the engine takes in one list (1500): every one
// of them still gets his letter.
TEST_F(TraitementTest, ManyIndividualsPickedAreAllSelected) {
  QList<int> ids;
  // 2400 numbers exceed one list of 1500, so the condition has to be split.
  for (int i = 0; i < 2400; ++i) ids << 900000 + i;  // picked, then deleted by another workstation
  // The real individuals come last, beyond the first 1500, and would be lost if only one list were
  // used.
  ids << Courriers::Tous;
  TTraitementCourriers::Options o = options(Courriers::Avis, false);
  // The refusal condition must hold for all the lists together; those who refuse letters would
  // otherwise add to the three expected.
  o.Where = TTraitementCourriers::ClauseWhere(ids, {}, true);
  ASSERT_TRUE(executer(o));
  EXPECT_EQ(imprimes, (QStringList{U("Bonjour Tim BLEU,"), U("Bonjour Léo ROUGE,"), U("Bonjour Zoé VERT,")}));
  EXPECT_EQ(ui.lastText(), U("Traitement terminé. 3 lettre(s) en cours d'impression ..."));
}
