#include "letters/mail_courrier.h"
#include "app/session/login_consultation_test_support.h"
#include "platform/base/errors.h"
#include "foundation/data/zyl_client_dataset.h"
#include "letters/mail_test_support.h"
#include "platform/data/field.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/school_droits.h"
#include "platform/testing/school_mail.h"
#include "platform/testing/test_support.h"
#include <QtCore/QCoreApplication>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace Ecole::Mail;

class MailCourrierTest : public MailTest {
protected:
  // The base fixture comes first because `db` is used right after it. The hook captures this
  // fixture and reads `saisie` at call time, so a test can change the typed text between two
  // calls.
  void SetUp() override {
    MailTest::SetUp();
    Ecole::Mail::Ajouter(*db);
    TMailCourrier::SetSaisieTexte([this](const QString& caption, const QString& label, const QString& defaut) {
      saisies << caption + "|" + label + "|" + defaut;
      return saisie;
    });
  }
  // The hook is static and holds a pointer to this fixture, so it is cleared before the fixture
  // goes away; a later call would otherwise reach a destroyed object.
  void TearDown() override {
    TMailCourrier::SetSaisieTexte(nullptr);
    MailTest::TearDown();
  }
  // Reads the column straight from the table, so a check sees what was really written and not what
  // the module returned. The variant also keeps a null apart from a stored text.
  QVariant mail(int responsable) { return scalar("select MAIL from RESPONSABLE where ID = ?", {responsable}); }

  RecordingUserInteraction ui;
  // One entry per call of the entry window, as caption|label|default. An empty list proves that
  // the window was not opened.
  QStringList saisies;
  QString saisie;
};

// Compared character for character, so the double space before the first name and the space after
// the question mark are part of the expected text.
const QString QuestionTom =
    QStringLiteral("Le responsable de  Tom LEBLANC n'a pas d'adresse mail associée, Voulez-vous en renseigner une ? ");

}  // namespace

TEST_F(MailCourrierTest, ProposedAddressConfirmedOrDeclinedThenTheStoredOne) {
  TMailCourrier m;
  // Confirmed: returned, not written, even though another one is stored.
  ui.answers = {MsgButton::Oui};
  EXPECT_EQ(m.GetMailIndividu(IndividuAvecMail, true, U("autre@example.fr")), U("autre@example.fr"));
  EXPECT_EQ(ui.lastText(), U("Confirmer l'adresse : autre@example.fr"));
  EXPECT_EQ(mail(ResponsableAvecMail).toString(), U("paula.noir@example.fr"));
  // Declined: the stored one, without a further question.
  ui.answers = {MsgButton::Non};
  EXPECT_EQ(m.GetMailIndividu(IndividuAvecMail, true, U("autre@example.fr")), U("paula.noir@example.fr"));
  // `shown` accumulates over the test: one confirmation in the first call and one here make 2. The
  // next call proposes nothing, so the count must still be 2 after it.
  EXPECT_EQ(ui.shown.size(), 2);
  // No proposal: the stored one, no question.
  EXPECT_EQ(m.GetMailIndividu(IndividuAvecMail, true, QString()), U("paula.noir@example.fr"));
  EXPECT_EQ(ui.shown.size(), 2);
  EXPECT_TRUE(saisies.isEmpty());
}

TEST_F(MailCourrierTest, MissingAddressIsAskedTypedAndWrittenBack) {
  TMailCourrier m;
  // Not asked: nothing.
  EXPECT_EQ(m.GetMailIndividu(IndividuSansMail, false, QString()), QString());
  EXPECT_TRUE(ui.shown.isEmpty());
  // Declined: nothing written.
  ui.answers = {MsgButton::Non};
  EXPECT_EQ(m.GetMailIndividu(IndividuSansMail, true, QString()), QString());
  EXPECT_EQ(ui.lastText(), QuestionTom);
  EXPECT_TRUE(saisies.isEmpty());
  // Declining leaves the column null, while accepting and then cancelling the entry, at the end of
  // this test, goes through the write with an empty text.
  EXPECT_TRUE(mail(ResponsableSansMail).isNull());
  // Typed: returned and written, the apostrophe kept.
  saisie = U("o'hara@example.fr");
  ui.answers = {MsgButton::Oui};
  EXPECT_EQ(m.GetMailIndividu(IndividuSansMail, true, QString()), U("o'hara@example.fr"));
  EXPECT_EQ(saisies, QStringList{U("Adresse mail|Renseigner l'adresse mail du responsable|")});
  EXPECT_EQ(mail(ResponsableSansMail).toString(), U("o'hara@example.fr"));
  // Cancelled entry: the empty address is written.
  exec("update RESPONSABLE set MAIL = null where ID = ?", {ResponsableSansMail});
  saisie.clear();
  ui.answers = {MsgButton::Oui};
  EXPECT_EQ(m.GetMailIndividu(IndividuSansMail, true, QString()), QString());
  EXPECT_EQ(mail(ResponsableSansMail), QVariant(QString()));
}

TEST_F(MailCourrierTest, PupilWithoutGuardianIsAskedWithEmptyNamesAndNoRowChanges) {
  TMailCourrier m;
  // The whole column is taken as one text, nulls shown as '-', since `list` would skip them. A
  // change to any guardian, even from null to empty, therefore alters the text.
  const QString avant = scalar("select list(coalesce(MAIL, '-'), ',') from RESPONSABLE").toString();
  saisie = U("quelquun@example.fr");
  ui.answers = {MsgButton::Oui};
  EXPECT_EQ(m.GetMailIndividu(IndividuSansResponsable, true, QString()), U("quelquun@example.fr"));
  // With no guardian the names are empty but the spaces between them remain, hence the run of four
  // spaces. The typed address is still returned, although there is no row to receive it.
  EXPECT_EQ(ui.lastText(), U("Le responsable de    n'a pas d'adresse mail associée, Voulez-vous en renseigner une ? "));
  EXPECT_EQ(scalar("select list(coalesce(MAIL, '-'), ',') from RESPONSABLE").toString(), avant);
}

TEST_F(MailCourrierTest, GuardianGivenDirectlyHasItsOwnQuestion) {
  TMailCourrier m;
  saisie = U("anne.leblanc@example.fr");
  ui.answers = {MsgButton::Oui};
  EXPECT_EQ(m.GetMailResponsable(ResponsableSansMail, true, QString()), U("anne.leblanc@example.fr"));
  EXPECT_EQ(ui.lastText(),
            U("Le responsable \"LEBLANC Anne\" n'a pas d'adresse mail associée, Voulez-vous en renseigner une ? "));
  EXPECT_EQ(mail(ResponsableSansMail).toString(), U("anne.leblanc@example.fr"));
  // This guardian has a stored address, so it is returned without a question and the count stays
  // at the 1 left by the first call.
  EXPECT_EQ(m.GetMailResponsable(ResponsableAvecMail, true, QString()), U("paula.noir@example.fr"));
  EXPECT_EQ(ui.shown.size(), 1);
}

TEST_F(MailCourrierTest, RefusedWriteRaisesInDebugModeOnly) {
  TMailCourrier m;
  // 250 characters against a column of 200 make the database refuse the update. That gives a real
  // write failure, which must leave the old address in place in both modes.
  const QString tropLong(250, QLatin1Char('a'));  // MAIL holds 200 characters
  EXPECT_NO_THROW(m.SetMailResponsable(ResponsableAvecMail, tropLong));
  EXPECT_NO_THROW(m.SetMailIndividu(IndividuAvecMail, tropLong));
  EXPECT_EQ(mail(ResponsableAvecMail).toString(), U("paula.noir@example.fr"));
  // The setting is changed on a module that already exists, so it has to be read at the time of
  // the write and not once at construction.
  reglages[QStringLiteral("General/debug")] = QStringLiteral("1");
  EXPECT_ANY_THROW(m.SetMailResponsable(ResponsableAvecMail, tropLong));
  EXPECT_ANY_THROW(m.SetMailIndividu(IndividuAvecMail, tropLong));
  EXPECT_EQ(mail(ResponsableAvecMail).toString(), U("paula.noir@example.fr"));
}

// A guardian's address is his record: a profile that may not change the
// individuals' files is asked nothing, and the writes refuse before
// anything, debug mode or not.
TEST_F(MailCourrierTest, AConsultOnlyProfileIsAskedNoAddressAndWritesNone) {
  Ecole::Droits::AjouterConsultation(*db);
  LoginConsultation consultation(*db);
  TMailCourrier m;
  saisie = U("tom@example.fr");
  // Two answers are queued although none should be used: if a question did appear, it would be
  // answered and the checks on `shown` and `saisies` would report it.
  ui.answers = {MsgButton::Oui, MsgButton::Oui};
  EXPECT_EQ(m.GetMailIndividu(IndividuSansMail, true, QString()), QString());
  EXPECT_EQ(m.GetMailResponsable(ResponsableSansMail, true, QString()), QString());
  EXPECT_TRUE(ui.shown.isEmpty()) << ui.texts().join(U("\n")).toStdString();
  EXPECT_TRUE(saisies.isEmpty());
  // Both writes go through the same check. A write that raises nothing reaches ADD_FAILURE, and an
  // exception of a type other than Error leaves the loop and fails the test.
  for (const std::function<void()>& ecrire : std::vector<std::function<void()>>{
           [&] { m.SetMailIndividu(IndividuSansMail, U("tom@example.fr")); },
           [&] { m.SetMailResponsable(ResponsableSansMail, U("tom@example.fr")); }}) {
    try {
      ecrire();
      ADD_FAILURE() << "written";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), U("Votre profil ne permet pas de modifier"));
    }
  }
  EXPECT_TRUE(mail(ResponsableSansMail).isNull());
}

TEST_F(MailCourrierTest, SharedModuleIsMadeOnceAndForgottenWhenFreed) {
  // Holds only if no earlier test left a shared module behind, which is why this test deletes its
  // own at the end.
  EXPECT_EQ(MailCourrierExistant(), nullptr);
  TMailCourrier& partage = MailCourrier();
  EXPECT_EQ(&MailCourrier(), &partage);
  EXPECT_EQ(partage.parent(), QCoreApplication::instance());
  {
    TMailCourrier propre;
    // Replacing the shared module does not free the former one: `partage` stays owned by the
    // application. When `propre` is destroyed the reference becomes null and does not go back to
    // `partage`.
    DefinirMailCourrier(&propre);
    EXPECT_EQ(&MailCourrier(), &propre);
  }
  EXPECT_EQ(MailCourrierExistant(), nullptr) << "a freed module is no longer shared";
  delete &partage;
}

TEST_F(MailCourrierTest, EveryComputersSettingsAreListedWithoutPasswords) {
  // The lower-case column names are quoted because `from` and `user` are reserved words and
  // unquoted names would be folded to upper case. POSTE-B is inserted before POSTE-A so that the
  // expected order can only come from sorting.
  exec("insert into PARAM_MAIL (COMPUTER_NAME, \"host\", \"from\", \"user\", \"pass\") values "
       "('POSTE-B', 'smtp.b.fr', 'b@b.fr', 'ub', 'secret-b')");
  exec("insert into PARAM_MAIL (COMPUTER_NAME, \"host\", \"from\", \"user\", \"pass\") values "
       "('POSTE-A', 'smtp.a.fr', 'a@a.fr', 'ua', 'secret-a')");
  TMailCourrier m;
  auto ds = m.ConfigurationsPostes();
  EXPECT_EQ(ds->FieldNames(), (QStringList{U("COMPUTER_NAME"), U("host"), U("from"), U("user")}));
  QStringList postes;
  for (ds->First(); !ds->Eof(); ds->Next()) postes << ds->FieldByName("COMPUTER_NAME").AsString();
  // This computer uses POSTE-A's settings without a row of its own.
  EXPECT_EQ(postes, (QStringList{U("POSTE-A"), U("POSTE-B")}));
  // Both passwords start with "secret", so this scan of every field in every row would also catch
  // one returned under another column name.
  for (ds->First(); !ds->Eof(); ds->Next())
    for (int i = 0; i < ds->FieldCount(); ++i) EXPECT_FALSE(ds->Fields(i).AsString().startsWith(U("secret")));
}
