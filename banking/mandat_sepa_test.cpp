// The SEPA mandates' rules on the direct-debit pupils: the payer printed,
// the new mandates and their signature dates, the type of contract, the
// computed fields, and the mailing of each page.
#include "banking/mandat_sepa.h"
#include "app/data/cdm2_test_support.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "letters/mail_courrier.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include "platform/testing/school_prelevements.h"
#include "platform/testing/test_support.h"
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

namespace I = Ecole::Prelevements::Individu;

class MandatTest : public Cdm2Test {
protected:
  // The pupils, guardians and mandates that the tests name through Ecole::Prelevements come from
  // this call, so their expected ids, IBANs and dates depend on it.
  void prepare() override { Ecole::Prelevements::Ajouter(*db); }
  void SetUp() override {
    Cdm2Test::SetUp();
    // A fatal assertion only leaves the function it stands in, so the base set-up can return here
    // half done; going on would use what it failed to build.
    if (HasFatalFailure()) return;
    module();
    centraux = creerModulesCentraux();
  }
  // "individu RUM IBAN payer" of each row.
  QStringList lire(const TOptionsMandat& o) {
    // The text of Requete is run against the test database, so the tests check the rows it returns
    // and not its wording.
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    ds.SetCommandText(TMandatPrelevSEPA::Requete(o));
    // Only the query for a single individual carries the parameter :INDIVIDU; a selection leaves
    // Individu at 0 and has nothing to bind.
    if (o.Individu) ds.Params().ParamByName(U("INDIVIDU")).SetAsInteger(o.Individu);
    ds.Open();
    QStringList out;
    for (ds.First(); !ds.Eof(); ds.Next())
      out << ds.FieldByName(U("INDIVIDU")).AsString() + U(" ") + ds.FieldByName(U("RUM")).AsString() + U(" ") +
                 ds.FieldByName(U("IBAN")).AsString() + U(" ") + ds.FieldByName(U("RESPONSABLENOM")).AsString();
    return out;
  }
  static TOptionsMandat un(int individu, int payeur) {
    TOptionsMandat o;
    o.Individu = individu;
    o.Payeur = payeur;
    return o;
  }
};

TEST_F(MandatTest, ThePayerOfEachRank) {
  struct Cas {
    int individu, payeur;
    const char* ligne;
  };
  // The whole result is compared with a one-line list, so a second row from the other half of the
  // union would fail the test as well. In the last case the empty RUM shows as two spaces in a row
  // after 16000.
  for (const Cas& c : {
           // No debit payer: the main guardian.
           Cas{I::Anna, 1, "16000 RUM-16000 FR7630006000011234567890189 PRELEV Alain"},
           // The named debit payer of each rank, with the mandate of that rank.
           Cas{I::Basile, 1, "16001 RUM-16001 FR7618206000010555566667776 PRELEV Brigitte"},
           Cas{I::Basile, 2, "16001 RUM2-16001 FR7630004008210001234567849 PRELEV Bernard"},
           // No second payer: the main guardian, the second mandate (none).
           Cas{I::Anna, 2, "16000  FR7630006000011234567890189 PRELEV Alain"},
       }) {
    EXPECT_EQ(lire(un(c.individu, c.payeur)), QStringList{U(c.ligne)}) << c.individu << " " << c.payeur;
  }
}

TEST_F(MandatTest, ASelectionNamesTheTableAndListsEachIndividualOnce) {
  TOptionsMandat o;
  o.Condition = U(" and INDIVIDU.ID between 16000 and 16003");
  // With both boxes off the four individuals still come out, so this pair of options does not
  // filter on the debit at all.
  o.Preleves = o.NonPreleves = false;
  const QStringList lignes = lire(o);
  EXPECT_EQ(lignes.size(), 4) << lignes.join(U("\n")).toStdString();
  // Only the debited individuals: Anna, Basile, Cyril and Diane are all on debit this quarter.
  o.Preleves = true;
  EXPECT_EQ(lire(o).size(), 4);
  o.Preleves = false;
  o.NonPreleves = true;
  EXPECT_TRUE(lire(o).isEmpty());
  EXPECT_EQ(TMandatPrelevSEPA::MessageAucun(o), U("Aucun mandat ne correspond aux sélections"));
  // MessageAucun looks at the options and not at the rows: these same options return four
  // individuals above, yet the message can be asked for. The hint about the box comes when the
  // debited are printed and the others are not.
  o.Preleves = true;
  o.NonPreleves = false;
  EXPECT_EQ(TMandatPrelevSEPA::MessageAucun(o),
            U("Aucun mandat ne correspond aux sélections. Cocher la case \"Imprimer les individus non prélevés\""));
}

TEST_F(MandatTest, NewMandatesAreDatedOnlyWhenSaid) {
  TOptionsMandat o;
  o.Condition = U(" and INDIVIDU.ID between 16000 and 16999");
  o.Preleves = o.NonPreleves = false;
  o.NouveauxMandats = true;
  QList<int> ids;
  // The first word of a line built by lire is the individual's id.
  for (const QString& l : lire(o)) ids << l.section(QLatin1Char(' '), 0, 0).toInt();
  EXPECT_EQ(ids, QList<int>{I::Gaston});
  // Anna already has a first signature date, so she is dropped from the list and Gaston alone
  // remains to be dated.
  EXPECT_EQ(TMandatPrelevSEPA::SansDateSignature({I::Anna, I::Gaston}, 1), QList<int>{I::Gaston});
  EXPECT_EQ(TMandatPrelevSEPA::QuestionDateSignature(1),
            U("Enregistrer aujourd'hui comme date de signature des 1 mandats imprimés ?"));
  // Printed but not said signed: still new.
  EXPECT_EQ(lire(o).size(), 1);
  EXPECT_EQ(TMandatPrelevSEPA::EnregistrerDatesSignature({I::Gaston}, 1), 1);
  // The comparison is made by the database, whose current_date also set the column, so the test
  // machine's calendar plays no part.
  EXPECT_EQ(scalar(U("select DATE_RUM = current_date from INDIVIDU where ID = ?"), {I::Gaston}).toBool(), true);
  EXPECT_TRUE(lire(o).isEmpty());
  EXPECT_EQ(TMandatPrelevSEPA::MessageAucun(o), U("Aucun nouveau mandat ne correspond aux sélections"));
  // The second payer's mandate has its own date.
  EXPECT_EQ(TMandatPrelevSEPA::EnregistrerDatesSignature({I::Anna}, 2), 1);
  // Dating the second mandate must leave the first one's date as it was, 2 September 2024, and
  // fill DATE_RUM2 alone.
  EXPECT_EQ(scalar(U("select DATE_RUM from INDIVIDU where ID = ?"), {I::Anna}).value<DateTime>(), DateTime::fromDate(2024, 9, 2));
  EXPECT_FALSE(scalar(U("select DATE_RUM2 from INDIVIDU where ID = ?"), {I::Anna}).isNull());
}

TEST_F(MandatTest, TheTypeOfContract) {
  // Gives the text of the error raised, or an empty string when the contract type is accepted.
  auto message = [](const QString& t) {
    try {
      TMandatPrelevSEPA::VerifierTypeContrat(t);
      return QString();
    } catch (const Error& e) {
      return e.message();
    }
  };
  // Spaces alone count as an empty field.
  EXPECT_EQ(message(U("  ")),
            U("Veuillez renseigner le champ \"Type de contrat\" (Exemple : Prélèvement montant demi-pension)"));
  // These two lines pin the boundary: 200 characters pass and 201 raise the message.
  EXPECT_EQ(message(QString(200, QLatin1Char('x'))), QString());
  EXPECT_EQ(message(QString(201, QLatin1Char('x'))), U("Le champ \"Type de contrat\" doit avoir 196 caractères maximum"));
  TMandatPrelevSEPA::EnregistrerTypeContrat(U("Prélèvement demi-pension"));
  EXPECT_EQ(TMandatPrelevSEPA::LireTypeContrat(), U("Prélèvement demi-pension"));
}

TEST_F(MandatTest, TheComputedFields) {
  // The 27 characters come out as six groups of four and a last group of three. The next line
  // changes only the final digit, which breaks the IBAN's check digits, and the text then comes
  // back ungrouped after its prefix.
  EXPECT_EQ(TMandatPrelevSEPA::IbanFormat(U("FR7630006000011234567890189")), U("FR76 3000 6000 0112 3456 7890 189"));
  EXPECT_EQ(TMandatPrelevSEPA::IbanFormat(U("FR7630006000011234567890188")), U("INVALIDE : FR7630006000011234567890188"));
  // A missing IBAN gives an empty text and is not reported as invalid.
  EXPECT_EQ(TMandatPrelevSEPA::IbanFormat(QString()), QString());
  // The country is found from the start of the text, without a complete IBAN; a prefix such as DE
  // gives an empty name.
  EXPECT_EQ(TMandatPrelevSEPA::Pays(U("FR76…")), U("FRANCE"));
  EXPECT_EQ(TMandatPrelevSEPA::Pays(U("DE89…")), QString());
}

// A mail transport that keeps in memory what it is asked to send. A refused address throws before
// the message is added, so envoyes holds the accepted mails only, in sending order.
class TransportEssai : public TransportMail {
public:
  QList<MessageMail> envoyes;
  QString refus;  // an address the server refuses
  void Envoyer(const ReglagesEnvoiMail&, const MessageMail& m) override {
    if (m.AdressTo.contains(refus)) throw Error(U("550 boîte inconnue"));
    envoyes << m;
  }
};

TEST_F(MandatTest, EachMandateIsMailedToTheMainGuardian) {
  TransportEssai transport;
  transport.refus = U("refus@example.fr");
  InstallerTransportMail(&transport);
  exec(U("update RESPONSABLE set MAIL = 'refus@example.fr' where ID = ?"), {Ecole::Prelevements::Responsable::Gilles});
  QString saisi = U("nouvelle@example.fr");
  // Plays the user typing an address: whatever the question, the answer is the current value of
  // saisi, captured by reference.
  TMailCourrier::SetSaisieTexte([&](const QString&, const QString&, const QString&) { return saisi; });
  TMailCourrier mail;
  mail.Host = U("localhost");
  QTemporaryDir dossier;
  // Pages are numbered from 1 and there is one for each row mailed below. Two bytes are enough, as
  // the test looks at the attached file's name and not at its image.
  for (int page = 1; page <= 4; ++page) {
    QFile f(TMandatPrelevSEPA::FichierPage(dossier.path(), page));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("BM");
  }
  exec(U("update INDIVIDU set RESPONSABLE = ? where ID = ?"), {Ecole::Prelevements::Responsable::Helene, I::Jules});
  // Anna's guardian has an address; Olga's is refused by the server; Ines's has none: asked,
  // typed and saved; Jules's has none either: declined.
  exec(U("update RESPONSABLE set MAIL = null where ID = ?"), {Ecole::Prelevements::Responsable::Alain});
  // Anna's main guardian was Alain, whose address has just been cleared for the case of Ines.
  // Moving Anna to Brigitte gives her a guardian with an address of her own.
  exec(U("update INDIVIDU set RESPONSABLE = ? where ID = ?"), {Ecole::Prelevements::Responsable::Brigitte, I::Anna});
  exec(U("update RESPONSABLE set MAIL = 'brigitte@example.fr' where ID = ?"), {Ecole::Prelevements::Responsable::Brigitte});
  // The answers are used in the order of the rows: yes for Ines, then no for Jules. Anna and Olga
  // have guardians with an address and use up no answer, so reordering the rows would change the
  // outcome.
  prompts.answers.push_back(MsgButton::Oui);
  prompts.answers.push_back(MsgButton::Non);
  const QStringList journal = TMandatPrelevSEPA::EnvoyerMandats(
      {{I::Anna, U("PRELEV Anna")}, {I::Olga, U("PRELEV Olga")}, {I::Ines, U("PRELEV Ines")}, {I::Jules, U("PRELEV Jules")}},
      {U("Bonjour,"), U("Veuillez trouver le mandat.")}, dossier.path(), mail);
  // Both hooks refer to local variables of this test, the transport and saisi, so they are removed
  // before those go out of scope.
  InstallerTransportMail(nullptr);
  TMailCourrier::SetSaisieTexte(nullptr);
  // There is one line per row, in row order. Olga's refusal is logged with the server's text and
  // does not stop the mails that follow.
  EXPECT_EQ(journal, (QStringList{U("- Mail envoyé à PRELEV Anna à l'adresse : brigitte@example.fr"),
                                  U("- Echec envoi du mail à PRELEV Olga à l'adresse : refus@example.fr   (550 boîte inconnue)"),
                                  U("- Mail envoyé à PRELEV Ines à l'adresse : nouvelle@example.fr"),
                                  U("- PRELEV Jules : Mail non renseigné")}));
  // Fatal on purpose, since the lines below index the list.
  ASSERT_EQ(transport.envoyes.size(), 2);
  EXPECT_EQ(transport.envoyes[0].Subject, U("Mandat de prélèvement"));
  EXPECT_EQ(transport.envoyes[0].Msg, (QStringList{U("Bonjour,"), U("Veuillez trouver le mandat.")}));
  EXPECT_EQ(transport.envoyes[0].Files, QStringList{TMandatPrelevSEPA::FichierPage(dossier.path(), 1)});
  // The page follows the row's place, not the count of mails sent: Ines is the second mail to
  // leave but the third row, so she gets page 3.
  EXPECT_EQ(transport.envoyes[1].Files, QStringList{TMandatPrelevSEPA::FichierPage(dossier.path(), 3)});
  EXPECT_TRUE(transport.envoyes[1].Files.first().endsWith(U("/MandatPrelevementSEPA_3.bmp")));
  // The typed address is the guardian's from now on.
  EXPECT_EQ(scalar(U("select MAIL from RESPONSABLE where ID = ?"), {Ecole::Prelevements::Responsable::Alain}).toString(),
            U("nouvelle@example.fr"));
}

}  // namespace
