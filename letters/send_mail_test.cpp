#include "letters/send_mail.h"
#include "platform/base/errors.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {

void envoyer(const QString& sujet) {
  TSendMail mail;
  mail.Destinataires << U("parent@example.fr");
  mail.Corps << U("Bonjour") << U("");
  mail.Expediteur = U("intendance@example.fr");
  mail.Sujet = sujet;
  mail.Envoyer();
}

}  // namespace

TEST(SendMailTest, RecordsThenRefusesUnlessTheTestLetsItGoOrFail) {
  try {
    envoyer(U("Premier"));
    FAIL() << "no mail can go out yet";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("L'envoi des mails n'est pas encore disponible sur ce poste"));
  }
  TSendMail::SimulerIssue(TSendMail::Issue::Reussite);
  envoyer(U("Second"));
  TSendMail::SimulerIssue(TSendMail::Issue::Echec, U("Serveur SMTP injoignable"));
  try {
    envoyer(U("Troisième"));
    FAIL() << "the failure was asked for";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Serveur SMTP injoignable"));
  }
  const auto& journal = TSendMail::Journal();
  ASSERT_EQ(journal.size(), 3);
  EXPECT_EQ(journal[1].Sujet, U("Second"));
  EXPECT_EQ(journal[1].Expediteur, U("intendance@example.fr"));
  EXPECT_EQ(journal[1].Destinataires, QStringList{U("parent@example.fr")});
  EXPECT_EQ(journal[1].Corps, (QStringList{U("Bonjour"), U("")}));
  EXPECT_EQ(journal[2].Sujet, U("Troisième"));
}

TEST(SendMailTest, EachCaseStartsWithAnEmptyJournal) { EXPECT_TRUE(TSendMail::Journal().isEmpty()); }

TEST(SendMailTest, AttachedFilesAreRecordedWithTheMessageThatIsStillRefused) {
  TSendMail mail;
  mail.Destinataires << U("badges@example.fr");
  mail.Sujet = U("Badges");
  mail.PiecesJointes << U("/tmp/export/BadgesVirtuels.csv") << U("/tmp/export/notice.txt");
  EXPECT_THROW(mail.Envoyer(), Error);
  ASSERT_EQ(TSendMail::Journal().size(), 1);
  EXPECT_EQ(TSendMail::Journal()[0].PiecesJointes,
            (QStringList{U("/tmp/export/BadgesVirtuels.csv"), U("/tmp/export/notice.txt")}));
}
