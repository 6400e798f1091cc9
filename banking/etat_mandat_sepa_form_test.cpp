// The SEPA mandate form under offscreen Qt: opened from the file through the
// window registry, its checks, the report's pages and their golden text, the
// signature dates set only after the question, and the mailing of the pages.
#include "banking/etat_mandat_sepa_form.h"
#include "app/data/cdm2_test_support.h"
#include "app/session/login_consultation_test_support.h"
#include "app/window_classes.h"
#include "foundation/common/bank_settings.h"
#include "foundation/common/messages.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/skin_test_support.h"
#include "individuals/selection/selection_frames.h"
#include "letters/mail_courrier.h"
#include "platform/base/errors.h"
#include "platform/report/prepared_report.h"
#include "platform/report/report_renderer.h"
#include "platform/report_ui/report_preview.h"
#include "platform/testing/pdf_text.h"
#include "platform/testing/school_droits.h"
#include "platform/testing/school_prelevements.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>
#include <gtest/gtest.h>

namespace {

namespace I = Ecole::Prelevements::Individu;

// The tests start from a database to which prepare() has added the direct debit school data, and
// from a stored type of contract that SetUp() sets to a known text. visualiser() drives the
// preview and dates() reads back the signature dates; the tests use both to compare what was
// printed with what was kept.
class MandatFormTest : public Cdm2Test {
protected:
  void prepare() override { Ecole::Prelevements::Ajouter(*db); }
  void SetUp() override {
    // A fatal failure in the base's SetUp() only returns from it, it does not throw; without the
    // test on the next line the code would go on and use objects that may not be there.
    Cdm2Test::SetUp();
    if (HasFatalFailure()) return;
    module();
    centraux = creerModulesCentraux();
    ini->debug = true;
    ini->DebugEtatPath = QStringLiteral(VARNOKE_TEMPLATES_DIR);
    // Two tests lean on this exact text: the form opened from the registry must show it, and under
    // the consult-only login it must still be there at the end.
    exec(U("update PARAMETRES_GENERAUX set MANDAT_SEPA_TYPE_CONTRAT = 'Prélèvement demi-pension'"));
  }
  // Visualiser, the preview closed at once; the pages shown.
  PreparedReport visualiser(TFEtatMandatPrelevSEPA& f, const char* png = nullptr) {
    // The step is registered before the click because the preview opens and closes during it. The
    // pages are copied into montre inside the step, since the preview's window is not there to be
    // asked once the click has returned.
    PreparedReport montre;
    ModalScript script;
    script.then("ReportPreview", [&](QWidget* w) {
      auto* apercu = static_cast<ReportPreview*>(w);
      montre = apercu->prepared();
      if (png) {
        w->resize(900, 1000);
        SaveScreenshot(*w, U(png));
      }
      apercu->close();
    });
    f.Visualiser->click();
    // A step still pending means that the preview never opened; the prompts shown instead are then
    // printed, as they usually hold the reason.
    EXPECT_EQ(script.pending(), 0) << prompts.texts().join(U("\n")).toStdString();
    return montre;
  }
  // Gives "d" for a date and "-" for none, in the order of ids, so the expected lists do not
  // depend on the day the test runs. An undated individual followed by a dated one gives {"-",
  // "d"}.
  QStringList dates(const QList<int>& ids) {
    QStringList out;
    for (int id : ids) out << (scalar(U("select DATE_RUM from INDIVIDU where ID = ?"), {id}).isNull() ? U("-") : U("d"));
    return out;
  }
};

TEST_F(MandatFormTest, FromTheFileThroughTheRegistry) {
  SkinProgramme skin;
  // The registry is shared by the whole process: it is emptied before the registration, so that
  // the class found is the one registered here, and again at the end of the test.
  OublierClassesFenetres();
  EnregistrerFenetresMandatSEPA();
  const FabriqueFenetre* fabrique = TrouverClasseFenetre(U("TFEtatMandatPrelevSEPA"));
  ASSERT_NE(fabrique, nullptr);
  // The mode 2 comes out as the second payer and the id as the individual, which hides the
  // selection frame. Further down the mode 0 with the id -1 gives the menu's form: payer 1 and the
  // frame left in place.
  std::unique_ptr<QWidget> w(fabrique->Creer(2, I::Basile));
  auto* f = dynamic_cast<TFEtatMandatPrelevSEPA*>(w.get());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->windowTitle(), U("Mandat de prélèvement SEPA"));
  EXPECT_EQ(f->Payeur(), 2);
  // isHidden() is used because the form has not been shown yet: isVisible() would be false for all
  // its children, whether hidden on purpose or not.
  EXPECT_TRUE(f->FrameSelectIndiv->isHidden());
  EXPECT_TRUE(f->CheckBoxPreleverSeul->isHidden());
  EXPECT_EQ(f->LabelSelection->text(), U("Sélection  : PRELEV Basile"));
  EXPECT_EQ(f->MemoTypeContrat->toPlainText(), U("Prélèvement demi-pension"));
  const PreparedReport pages = visualiser(*f);
  ASSERT_EQ(pages.pageCount(), 1);
  const QString texte = pages.texts(1).join(U("\n"));
  EXPECT_TRUE(texte.contains(U("RUM2-16001"))) << texte.toStdString();
  EXPECT_TRUE(texte.contains(U("PRELEV Bernard"))) << texte.toStdString();
  // The account is printed in groups of four: 27 characters make six groups and a last one of
  // three, "849".
  EXPECT_TRUE(texte.contains(U("FR76 3000 4008 2100 0123 4567 849"))) << texte.toStdString();
  // The menu's use: a selection of the first payer.
  std::unique_ptr<QWidget> menu(fabrique->Creer(0, -1));
  auto* m = static_cast<TFEtatMandatPrelevSEPA*>(menu.get());
  EXPECT_EQ(m->Payeur(), 1);
  EXPECT_FALSE(m->FrameSelectIndiv->isHidden());
  m->resize(760, 620);
  SkinProgramme::Appliquer(*m);
  RenderScreenshot(*m, U("banking_mandat_sepa.png"));
  // The type of contract typed is kept on close.
  m->MemoTypeContrat->setPlainText(U("Prélèvement internat"));
  // QDialog turns close() into reject(), and so into done(), only while the dialog is visible.
  // Without show() the form's own done() would not run.
  m->show();
  m->close();
  EXPECT_EQ(scalar(U("select MANDAT_SEPA_TYPE_CONTRAT from PARAMETRES_GENERAUX")).toString(), U("Prélèvement internat"));
  OublierClassesFenetres();
}

TEST_F(MandatFormTest, TheTemplatesGoldenTextAndTheCheckOfTheType) {
  TFEtatMandatPrelevSEPA f;
  f.SetIndividu(I::Anna);
  // 201 characters are over the 196 that the message allows. No ModalScript is set up here, so the
  // check has to stop the click before a preview opens.
  f.MemoTypeContrat->setPlainText(QString(201, QLatin1Char('x')));
  f.Visualiser->click();
  EXPECT_EQ(prompts.texts().last(), U("Le champ \"Type de contrat\" doit avoir 196 caractères maximum"));
  f.MemoTypeContrat->setPlainText(U("Prélèvement demi-pension"));
  exec(U("update RESPONSABLE set RIB = 'FR7630006000011234567890188' where ID = ?"), {Ecole::Prelevements::Responsable::Alain});
  const PreparedReport pages = visualiser(f, "banking_mandat_sepa_apercu.png");
  ASSERT_EQ(pages.pageCount(), 1);
  QTemporaryDir dossier;
  const QString pdf = dossier.filePath(U("mandat.pdf"));
  // The text compared is read back from a real PDF, so the template, the layout and the PDF writer
  // all count. The temporary folder goes away with dossier, hence the comparison within the same
  // scope.
  ReportRenderer::writePdf(pages, pdf);
  ExpectGoldenText(PdfText(pdf), QStringLiteral(VARNOKE_BANKING_TESTDATA "/MandatPrelevementSEPA.expected.txt"));
}

TEST_F(MandatFormTest, NewMandatesAreDatedOnlyAfterTheQuestion) {
  TFEtatMandatPrelevSEPA f;
  // Two individuals are selected but one page is expected: the second already has a signature
  // date, and CheckBoxNewMandats keeps the undated mandates. The question therefore speaks of 1
  // mandate.
  f.FrameSelectIndiv->Selection().Individus.Items().Add(QString::number(I::Gaston), QString::number(I::Gaston));
  f.FrameSelectIndiv->Selection().Individus.Items().Add(QString::number(I::Anna), QString::number(I::Anna));
  f.CheckBoxNewMandats->setChecked(true);
  f.CheckBoxPreleverSeul->setChecked(false);
  prompts.answers.push_back(MsgButton::Non);
  EXPECT_EQ(visualiser(f).pageCount(), 1);
  EXPECT_EQ(prompts.questions(), QStringList{U("Enregistrer aujourd'hui comme date de signature des 1 mandats imprimés ?")});
  EXPECT_EQ(dates({I::Gaston, I::Anna}), (QStringList{U("-"), U("d")}));
  // The first answer was no, so the mandate is still undated and comes out again as one page. This
  // time the yes writes the date.
  prompts.answers.push_back(MsgButton::Oui);
  EXPECT_EQ(visualiser(f).pageCount(), 1);
  EXPECT_EQ(dates({I::Gaston, I::Anna}), (QStringList{U("d"), U("d")}));
  // Both are dated now, so nothing is left to print: the message comes without a preview, and no
  // script is needed to close one.
  f.Visualiser->click();
  EXPECT_EQ(prompts.texts().last(), U("Aucun nouveau mandat ne correspond aux sélections"));
}

// Keeps the messages in a list and sends nothing; the settings are ignored. The test owns the
// object and installs a bare pointer to it, so InstallerTransportMail(nullptr) has to be called
// before it goes out of scope.
class TransportEssai : public TransportMail {
public:
  QList<MessageMail> envoyes;
  void Envoyer(const ReglagesEnvoiMail&, const MessageMail& m) override { envoyes << m; }
};

TEST_F(MandatFormTest, MailingSendsEachPageAsAPicture) {
  SkinProgramme skin;
  TransportEssai transport;
  InstallerTransportMail(&transport);
  QTemporaryDir dossier;
  // DossierImages is static and outlives the test, while the function put in its place refers to
  // the local dossier. The former one is put back before dossier is destroyed.
  const auto dossierAvant = TFEtatMandatPrelevSEPA::DossierImages;
  TFEtatMandatPrelevSEPA::DossierImages = [&] { return dossier.path(); };
  TFEtatMandatPrelevSEPA f;
  f.FrameSelectIndiv->Selection().Individus.Items().Add(QString::number(I::Anna), QString::number(I::Anna));
  f.FrameSelectIndiv->Selection().Individus.Items().Add(QString::number(I::Basile), QString::number(I::Basile));
  f.CheckBoxMail->setChecked(true);
  QString journal;
  ModalScript script;
  // The body editor and the final journal are windows of the same class, so the order of the steps
  // alone tells them apart: preview, then body, then journal.
  script.then("ReportPreview", [&](QWidget* w) { static_cast<ReportPreview*>(w)->close(); })
      .then("TFRichEditInfo", [&](QWidget* w) {
        auto* edit = w->findChild<QTextEdit*>();
        edit->setPlainText(U("Madame, Monsieur,\nVeuillez trouver ci-joint le mandat à signer."));
        w->resize(720, 320);
        SaveScreenshot(*w, U("banking_mandat_sepa_mail.png"));
        // Leaves at the first matching button, so that a window already closed by the click is not
        // accepted a second time; accept() serves when neither caption is found.
        for (QPushButton* b : w->findChildren<QPushButton*>())
          if (b->text() == U("Enregistrer") || b->text() == U("OK")) {
            b->click();
            return;
          }
        static_cast<QDialog*>(w)->accept();
      })
      .then("TFRichEditInfo", [&](QWidget* w) {
        // The journal is copied while its window still exists, then checked once the click has
        // returned.
        journal = w->findChild<QTextEdit*>()->toPlainText();
        static_cast<QDialog*>(w)->reject();
      });
  prompts.answers.push_back(MsgButton::Non);  // no signature date
  f.Visualiser->click();
  InstallerTransportMail(nullptr);
  TFEtatMandatPrelevSEPA::DossierImages = dossierAvant;
  EXPECT_EQ(script.pending(), 0);
  EXPECT_EQ(QDir(dossier.path()).entryList({U("*.bmp")}, QDir::Files, QDir::Name),
            (QStringList{U("MandatPrelevementSEPA_1.bmp"), U("MandatPrelevementSEPA_2.bmp")}));
  // An ASSERT, because the next lines index the list: with fewer than two messages they would read
  // past its end.
  ASSERT_EQ(transport.envoyes.size(), 2);
  EXPECT_EQ(transport.envoyes[1].Files, QStringList{QDir(dossier.path()).filePath(U("MandatPrelevementSEPA_2.bmp"))});
  EXPECT_EQ(transport.envoyes[0].Msg.join(U("\n")), U("Madame, Monsieur,\nVeuillez trouver ci-joint le mandat à signer."));
  EXPECT_TRUE(journal.contains(U("- Mail envoyé à PRELEV Anna à l'adresse : alain.prelev@example.fr"))) << journal.toStdString();
  EXPECT_EQ(scalar(U("select MANDAT_SEPA_MSG_MAIL from PARAMETRES_GENERAUX")).toString(),
            U("Madame, Monsieur,\nVeuillez trouver ci-joint le mandat à signer."));
}

// Under the consult-only login the mandates print and mail, and nothing is
// kept: no question about the signature dates, no date, neither the type
// of contract typed nor the mail's body edited; the writes themselves are
// refused with the profile's message.
TEST_F(MandatFormTest, AConsultOnlyProfilePrintsTheMandatesAndKeepsNothing) {
  Ecole::Droits::AjouterConsultation(*db);
  LoginConsultation consultation(*db);
  // Read before the form does anything, so that the last checks compare with the stored value,
  // whatever it was.
  const QVariant corpsAvant = scalar(U("select MANDAT_SEPA_MSG_MAIL from PARAMETRES_GENERAUX"));
  TransportEssai transport;
  InstallerTransportMail(&transport);
  QTemporaryDir dossier;
  const auto dossierAvant = TFEtatMandatPrelevSEPA::DossierImages;
  TFEtatMandatPrelevSEPA::DossierImages = [&] { return dossier.path(); };
  {
    // The inner block destroys the form before the database is checked, so a write made on closing
    // or on destruction would be seen too.
    TFEtatMandatPrelevSEPA f;
    f.FrameSelectIndiv->Selection().Individus.Items().Add(QString::number(I::Gaston), QString::number(I::Gaston));
    f.FrameSelectIndiv->Selection().Individus.Items().Add(QString::number(I::Anna), QString::number(I::Anna));
    f.CheckBoxNewMandats->setChecked(true);
    f.CheckBoxPreleverSeul->setChecked(false);
    f.CheckBoxMail->setChecked(true);
    f.MemoTypeContrat->setPlainText(U("Prélèvement internat"));
    ModalScript script;
    script.then("ReportPreview", [&](QWidget* w) { static_cast<ReportPreview*>(w)->close(); })
        .then("TFRichEditInfo", [&](QWidget* w) {
          w->findChild<QTextEdit*>()->setPlainText(U("Corps modifié pour cet envoi"));
          for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->text() == U("Enregistrer") || b->text() == U("OK")) {
              b->click();
              return;
            }
          static_cast<QDialog*>(w)->accept();
        })
        .then("TFRichEditInfo", [&](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    // Three yes answers wait although no question is expected: if one were asked, it would be
    // accepted and the checks on questions and dates would fail, instead of the test passing on a
    // default no.
    prompts.answers = {MsgButton::Oui, MsgButton::Oui, MsgButton::Oui};
    f.Visualiser->click();
    EXPECT_EQ(script.pending(), 0) << prompts.texts().join(U("\n")).toStdString();
    EXPECT_TRUE(prompts.questions().isEmpty()) << prompts.questions().join(U("\n")).toStdString();
    f.show();
    f.close();
  }
  InstallerTransportMail(nullptr);
  TFEtatMandatPrelevSEPA::DossierImages = dossierAvant;
  // The mails left with the body edited for them.
  ASSERT_FALSE(transport.envoyes.isEmpty());
  EXPECT_EQ(transport.envoyes[0].Msg.join(U("\n")), U("Corps modifié pour cet envoi"));
  EXPECT_EQ(dates({I::Gaston}), QStringList{U("-")});
  EXPECT_EQ(scalar(U("select MANDAT_SEPA_TYPE_CONTRAT from PARAMETRES_GENERAUX")).toString(), U("Prélèvement demi-pension"));
  EXPECT_EQ(scalar(U("select MANDAT_SEPA_MSG_MAIL from PARAMETRES_GENERAUX")), corpsAvant);
  const QString refus = U("Votre profil ne permet pas de modifier");
  // Returns the text of the Error thrown, or an empty string when nothing is thrown, so a write
  // that goes through fails the comparison with refus.
  auto message = [](const std::function<void()>& f) {
    try {
      f();
    } catch (const Error& e) {
      return e.message();
    }
    return QString();
  };
  // The writers are called directly, past the form, which shows that the refusal is in
  // TMandatPrelevSEPA itself and does not depend on the form keeping quiet.
  EXPECT_EQ(message([] { TMandatPrelevSEPA::EnregistrerDatesSignature({I::Gaston}, 1); }), refus);
  EXPECT_EQ(message([] { TMandatPrelevSEPA::EnregistrerTypeContrat(U("Prélèvement internat")); }), refus);
  EXPECT_EQ(message([] { TMandatPrelevSEPA::EnregistrerMessageMail(U("Corps")); }), refus);
  EXPECT_EQ(dates({I::Gaston}), QStringList{U("-")});
}

}  // namespace
