// The run of the fixed-record payment file window on the school with its
// bank receipts (Ecole::Disquette): the fields read, the checks that stop a
// run before anything is written, the rows (receipts without bank
// organisation left out), anomalies that leave the previous file as it
// was, the register and the question on receipts already sent, the cover
// sheet's figures, and the statements prepared by the server.
#include "app/session/login_consultation_test_support.h"
#include "banking/bankfile/disquette_banque.h"
#include "platform/base/errors.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/lignes_tables.h"
#include "platform/testing/mode_fichier.h"
#include "platform/testing/preparer_requetes.h"
#include "platform/testing/school_db.h"
#include "platform/testing/school_disquette.h"
#include "platform/testing/test_support.h"
#include "foundation/common/sql_helpers.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <functional>
#include <gtest/gtest.h>

namespace {

using T = TTypeDisquette;
using F = TFormatDisquette;
namespace Fi = Ecole::Disquette::Finance;

// The "now" of all these tests. The clock, the settlement dates and the expected texts derive from
// it, so changing it means changing the dates written in the expectations.
const DateTime Maintenant = DateTime::fromDateTime(2025, 5, 14, 9, 0, 0);

// Each test builds an input with saisie(), runs it through erreur() or a run of its own, then
// compares what the services recorded, the files of the folder, and the register and marks read
// back from the database.
class DisquetteBanqueTest : public SchoolDbTest {
protected:
  void SetUp() override {
    SchoolDbTest::SetUp();
    Ecole::Disquette::Ajouter(*db);
    // A folder of its own under tmp: a file renamed into tmp has left it, which is how the tests
    // play taking a file to the bank.
    dossier = tmp.filePath(U("banque"));
    QDir().mkpath(dossier);
  }

  // Services that open no window: each call is recorded in a list of the fixture. The lambdas hold
  // this, so a run must not outlive the test.
  ServicesDisquette services() {
    ServicesDisquette s;
    s.Message = [this](const QString& m) { messages << m; };
    s.Question = [this](const QString& q) {
      questions << q;
      // Read when the question is asked, so a test can change the answer between two runs.
      return reponse;
    };
    // One string per list shown, "title | line / line"; the second argument is not kept.
    s.AfficherLignes = [this](const QString& titre, const QString&, const QStringList& lignes) {
      listes << titre + U(" | ") + lignes.join(U(" / "));
    };
    s.Couverture = [this](const TCouvertureDisquette& c) { couvertures << c; };
    return s;
  }

  // A complete input that passes the checks, on receipts of a single day. The 12th holds sound
  // receipts, the 13th has anomalies among the refunds and the 20th has no refund at all.
  TSaisieDisquette saisie(T type, F format, DateTime jour = DateTime::fromDate(2025, 5, 12)) {
    TDisquetteBanque run(*db);
    // The fields are read from the settings at each call, so a remitter's name kept by an earlier
    // successful run comes back here.
    const TChampsDisquette c = run.ChargerParametres();
    TSaisieDisquette s;
    s.Type = type;
    s.Format = format;
    s.Dossier = dossier;
    s.NomRemettant = c.NomRemettant;
    s.CodeGuichet = c.CodeGuichet;
    s.IdentifiantClient = c.IdentifiantClient;
    s.NumeroEtablissement = c.NumeroEtablissement;
    s.NumeroNationalEmetteur = c.NumeroNationalEmetteur;
    // Four days is the smallest delay a direct debit accepts after the exchange date, set to today
    // below; transfers settle the same day.
    s.DateReglement = Maintenant.datePart().addDays(type == T::FinancesPrelevements ? 4 : 0);
    s.DateSeance = Maintenant.datePart();
    s.DateEchange = Maintenant.datePart();
    s.Etablissement = Ecole::Etablissement::Lycee;
    s.Conditions = U("and ") + SQLDateBetween(U("DATE_ENCAISSEMENT"), jour, jour);
    s.Selections = U("Selections");
    return s;
  }

  // Message of the Error thrown, or empty. Empty does not mean that a file was made: a run can
  // also stop with a plain message, so callers check messages or the folder as well. An exception
  // of another type is not caught and fails the test.
  QString erreur(const TSaisieDisquette& s) {
    TDisquetteBanque run(*db, services());
    try {
      run.Executer(s);
    } catch (const Error& e) {
      return e.message();
    }
    return QString();
  }
  // Hidden files are listed too, so that a temporary file left behind under a dotted name would
  // show.
  QStringList fichiers() const { return QDir(dossier).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
  // Empty when the file cannot be opened, so a missing file and an empty one look the same.
  QByteArray lire(const QString& nom) const {
    QFile f(QDir(dossier).filePath(nom));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // The whole result as one string: columns separated by a space, rows by " | ", nulls as "-", and
  // an empty string without rows. It reads in its own transaction, so it sees what a run has
  // committed and nothing of a run rolled back.
  QString requete(const QString& sql) {
    Transaction tr(*db, Isolation::ReadOnly);
    Statement st(tr, sql);
    st.open();
    QStringList r;
    while (st.next()) {
      QStringList c;
      for (int i = 0; i < st.columnCount(); ++i) c << (st.isNull(i) ? U("-") : st.value(i).toString());
      r << c.join(U(" "));
    }
    tr.commit();
    return r.join(U(" | "));
  }
  // For example "1 160 1 - 2 32.34 1": type 1, format 160, number 1, no MSGID, 2 receipts for
  // 32.34, establishment 1. The total is cast to text by the server, which keeps its two decimals.
  QString registre() {
    return requete(U("select TYPE_DISQUETTE, FORMAT, NUMERO, coalesce(MSGID, '-'), NB, cast(TOTAL as varchar(20)), ETABLISSEMENT from "
                     "FICHIER_PAIEMENT order by ID"));
  }
  // Receipts of the test range that belong to a registered file, as "receipt file" pairs: "508000
  // 1 | 508001 1". Empty when none is marked.
  QString marques() {
    return requete(U("select ID, coalesce(FICHIER_PAIEMENT, 0) from FINANCES where ID between 508000 and 508999 "
                     "and FICHIER_PAIEMENT is not null order by ID"));
  }

  ClockScope horloge{Maintenant};
  QString dossier;
  // No by default: receipts already sent are left out unless the test says otherwise.
  bool reponse = false;
  QStringList messages, questions, listes;
  QList<TCouvertureDisquette> couvertures;
};

TEST_F(DisquetteBanqueTest, TheFieldsOfTheSettingsAndOfAnEstablishment) {
  TDisquetteBanque run(*db);
  const TChampsDisquette c = run.ChargerParametres();
  EXPECT_EQ(c.NumeroEtablissement, U("0750001A"));
  EXPECT_EQ(c.IdentifiantClient, U("7"));
  EXPECT_EQ(c.CodeGuichet, U("00412"));
  EXPECT_EQ(c.NomRemettant, U("LYCEE JEAN MOULIN"));
  EXPECT_EQ(c.NumeroNationalEmetteur, U("123456"));
  // The name comes as stored, in mixed case; the capitals seen in the window are not made here.
  const TChampsDisquette college = run.ChargerEtablissement(Ecole::Etablissement::College);
  EXPECT_EQ(college.NumeroEtablissement, U("0750002B"));
  EXPECT_EQ(college.NomRemettant, U("Collège Les Tilleuls"));
}

TEST_F(DisquetteBanqueTest, TheChecksStopTheRunBeforeAnythingIsWritten) {
  // A check refuses in one of two ways, a message with a normal return or an exception; the other
  // text of the case stays empty and is compared too.
  struct Cas {
    const char* attendu;       // message of the click
    const char* exception;     // or exception
    // Spoils one field of an otherwise valid input, so that the refusal can be put down to that
    // field.
    std::function<void(TSaisieDisquette&)> changer;
  };
  const DateTime jour = Maintenant.datePart();
  const char* const tous = "Tous les champs sont obligatoires !";
  // Reported for an empty field and for one made of spaces, as the case of the branch code shows.
  for (const Cas& c : {
           Cas{"", "Le nom du remettant est limité à 24 caractères",
               [](TSaisieDisquette& s) { s.NomRemettant = U("ABCDEFGHIJKLMNOPQRSTUVWXY"); }},
           Cas{"", "Veuillez choisir un dossier pour le fichier de paiement",
               [](TSaisieDisquette& s) { s.Dossier = U("/nulle/part"); }},
           Cas{tous, "", [](TSaisieDisquette& s) { s.NumeroEtablissement.clear(); }},
           Cas{tous, "", [](TSaisieDisquette& s) { s.CodeGuichet = U("  "); }},
           Cas{tous, "", [](TSaisieDisquette& s) { s.NomRemettant.clear(); }},
           Cas{tous, "", [](TSaisieDisquette& s) { s.IdentifiantClient.clear(); }},
           Cas{tous, "", [](TSaisieDisquette& s) { s.NumeroNationalEmetteur.clear(); }},
           Cas{"La date de règlement doit être postérieure d'au moins 4 jours par rapport à la date d'échange !", "",
               [jour](TSaisieDisquette& s) { s.DateReglement = jour.addDays(3); }},
       }) {
    messages.clear();
    TSaisieDisquette s = saisie(T::FinancesPrelevements, F::BanqueDeFrance);
    // Differs from the stored name, so that a run that saved the fields before its checks would be
    // seen in PARAMETRES_GENERAUX. Set before changer, which may replace or clear it.
    s.NomRemettant = U("AUTRE REMETTANT");
    c.changer(s);
    EXPECT_EQ(erreur(s), U(c.exception));
    EXPECT_EQ(messages.join(U(" / ")), U(c.attendu));
  }
  // Nothing written, not even the fields of the settings.
  EXPECT_TRUE(fichiers().isEmpty());
  EXPECT_EQ(registre(), QString());
  EXPECT_EQ(requete(U("select NOM_REMETTANT from PARAMETRES_GENERAUX")), U("LYCEE JEAN MOULIN"));
  // 24 characters and four days pass; transfers have no exchange date.
  messages.clear();
  TSaisieDisquette s = saisie(T::FinancesPrelevements, F::BanqueDeFrance);
  // A to X is 24 letters, the longest name accepted; the refused case above goes to Y, 25.
  s.NomRemettant = U("ABCDEFGHIJKLMNOPQRSTUVWX");
  EXPECT_EQ(erreur(s), QString());
  EXPECT_TRUE(messages.join(U("")).startsWith(U("Le fichier de paiement a été créé : "))) << messages.join(U("/")).toStdString();
  // A run that succeeds keeps the remitter's name in the settings.
  EXPECT_EQ(requete(U("select NOM_REMETTANT from PARAMETRES_GENERAUX")), U("ABCDEFGHIJKLMNOPQRSTUVWX"));
  TSaisieDisquette v = saisie(T::FinancesVirements, F::Autre160);
  // A transfer needs no national issuer number, and an exchange date ten days after the settlement
  // does not stop it.
  v.NumeroNationalEmetteur.clear();
  v.DateEchange = v.DateReglement.addDays(10);
  EXPECT_EQ(erreur(v), QString());
}

// The run keeps the remitter's fields and marks the receipts: a profile that
// may not change the receipts of the file's kind (domain 6 for the
// scholarships, 1 for the others) is refused before anything.
TEST_F(DisquetteBanqueTest, OnlyAProfileThatMayChangeTheReceiptsRunsIt) {
  Ecole::Droits::AjouterConsultation(*db);
  // The rights are given for both domains. In the refused cases the other domain has 1111, which
  // shows that rights over the wrong kind of receipts do not help.
  struct Cas {
    T type;
    int encaissement, bourses;
    bool ecrit;
  };
  // The accepted case must stay last: it writes a file and changes the stored name, while the
  // refused cases expect an empty folder and the original name.
  for (const Cas& c : {Cas{T::FinancesPrelevements, 1, 1111, false}, Cas{T::BoursesVirements, 1111, 1, false},
                       Cas{T::FinancesPrelevements, 101, 1, true}}) {
    SCOPED_TRACE(std::to_string(int(c.type)) + " " + std::to_string(c.encaissement));
    TSaisieDisquette s = saisie(c.type, F::BanqueDeFrance);
    s.NomRemettant = U("AUTRE REMETTANT");
    // Taken before the login, to compare whole tables and not just the register and the marks.
    const QStringList avant = LignesTables(*db, {"FINANCES", "FICHIER_PAIEMENT"});
    QString refus;
    {
      // Lives for this block alone, so the checks below do not read the tables under the
      // restricted profile.
      LoginConsultation login(*db, {{"ENCAISSEMENT", c.encaissement}, {"BOURSES", c.bourses}});
      refus = erreur(s);
    }
    if (c.ecrit) {
      EXPECT_EQ(refus, QString());
      EXPECT_EQ(requete(U("select NOM_REMETTANT from PARAMETRES_GENERAUX")), U("AUTRE REMETTANT"));
    } else {
      EXPECT_EQ(refus, U("Votre profil ne permet pas de modifier"));
      EXPECT_EQ(requete(U("select NOM_REMETTANT from PARAMETRES_GENERAUX")), U("LYCEE JEAN MOULIN"));
      EXPECT_EQ(LignesTables(*db, {"FINANCES", "FICHIER_PAIEMENT"}), avant);
      EXPECT_TRUE(fichiers().isEmpty());
      // The refusal is an exception raised before the user is told or asked anything.
      EXPECT_TRUE(messages.isEmpty() && questions.isEmpty());
    }
  }
}

TEST_F(DisquetteBanqueTest, NothingToPayAndABadEstablishmentAccount) {
  // No receipt on that day.
  EXPECT_EQ(erreur(saisie(T::FinancesVirements, F::Autre160, DateTime::fromDate(2025, 5, 20))), QString());
  // An empty selection is not an error: the run returns normally after this message.
  EXPECT_EQ(messages, QStringList{U("Rien à payer")});
  EXPECT_TRUE(fichiers().isEmpty());
  // The school's own account has a wrong key.
  exec(U("update ETABLISSEMENT set CLE_RIB = 'FR7610071750000000100012345' where ID = 1"));
  // The exception quotes the account as it is stored, so that the user can find it.
  EXPECT_EQ(erreur(saisie(T::FinancesVirements, F::Autre160)),
            U("RIB de l'établissement incorrecte - RIB : FR7610071750000000100012345"));
  // A RIB run together is taken as it is.
  exec(U("update ETABLISSEMENT set CLE_RIB = '10071750000000010001249' where ID = 1"));
  // The same file name as the refused run before it: success here also shows that the refusal left
  // no file behind, since an existing one would stop this run.
  EXPECT_EQ(erreur(saisie(T::FinancesVirements, F::Autre160)), QString());
}

TEST_F(DisquetteBanqueTest, AnomaliesLeaveThePreviousFileUntouched) {
  // An earlier file of the folder (a file of the same name stops the run
  // before its rows are read: AFileNotYetTakenIsNeverReplaced).
  QFile ancien(QDir(dossier).filePath(U("prelevet.txt")));
  // Named like the 160 layout's direct debit file, which neither of the transfer runs below
  // writes, so it does not block them.
  ASSERT_TRUE(ancien.open(QIODevice::WriteOnly));
  ancien.write("ANCIEN FICHIER");
  ancien.close();
  // Each layout goes through all the rows and lists their anomalies together before giving up,
  // instead of stopping at the first. The wording differs: the 240 layout adds the first name and
  // the faulty RIB to the invalid ones.
  for (F format : {F::Autre160, F::BanqueDeFrance}) {
    listes.clear();
    EXPECT_EQ(erreur(saisie(T::FinancesVirements, format, DateTime::fromDate(2025, 5, 13))),
              U("Traitement abandonné"));
    // The sound row of that day (ARNAUD) is not listed; rows are in name order.
    EXPECT_EQ(listes, QStringList{format == F::Autre160
                                      ? U("Anomalies de paiement | DURAND : RIB invalide  / DURAND : RIB invalide  / "
                                          "DURAND Negatif : montant négatif")
                                      : U("Anomalies de paiement | DURAND Sansrib : RIB invalide  / DURAND "
                                          "Mauvaiscle : RIB invalide 30006000011234567890188 / DURAND Negatif : "
                                          "montant négatif")});
  }
  EXPECT_EQ(fichiers(), QStringList{U("prelevet.txt")});  // no temporary file left
  EXPECT_EQ(lire(U("prelevet.txt")), QByteArray("ANCIEN FICHIER"));
  EXPECT_EQ(registre(), QString());
  // The sound receipt of the day is not marked either: one anomaly abandons the whole file.
  EXPECT_EQ(marques(), QString());
}

// A scholarship whose drawer's name the payee zone cannot carry, in each
// layout: the pupil is named, no file, nothing registered nor marked.
struct CasTireVide {
  F format;
  // Written to FINANCES.TIRE before the run.
  const char* tire;
  // The part of the anomaly that follows the pupil's name and the receipt's number.
  const char* faute;
};

class DisquetteTireVideTest : public DisquetteBanqueTest, public ::testing::WithParamInterface<CasTireVide> {};

// The drawer's name is the very thing that is missing or unusable, so the anomaly must identify
// the receipt by the pupil and the movement number.
TEST_P(DisquetteTireVideTest, IsTheNamedPupilsAnomalyAndNoFileIsMade) {
  const CasTireVide& c = GetParam();
  exec(U("update FINANCES set TIRE = ? where ID = ?"), {U(c.tire), Fi::Bourse});
  EXPECT_EQ(erreur(saisie(T::BoursesVirements, c.format)), U("Traitement abandonné"));
  ASSERT_EQ(listes.size(), 1);
  EXPECT_TRUE(listes[0].contains(U("ARNAUD Léo (mouvement 508003) : ") + U(c.faute))) << listes[0].toStdString();
  EXPECT_EQ(fichiers(), QStringList());
  EXPECT_EQ(registre(), QString());
  EXPECT_EQ(marques(), QString());
  EXPECT_TRUE(messages.filter(U("a été créé")).isEmpty()) << messages.join(U("\n")).toStdString();
}

// Two layouts by three names. Three spaces count as no name at all, while a name whose characters
// the zone cannot hold is quoted in the message, so that the user sees what to correct.
INSTANTIATE_TEST_SUITE_P(
    Tires, DisquetteTireVideTest,
    ::testing::Values(CasTireVide{F::BanqueDeFrance, "", "nom du tiré non renseigné"},
                      CasTireVide{F::BanqueDeFrance, "   ", "nom du tiré non renseigné"},
                      CasTireVide{F::BanqueDeFrance, "王芳", "le nom du tiré « 王芳 »"},
                      CasTireVide{F::Autre160, "", "nom du tiré non renseigné"},
                      CasTireVide{F::Autre160, "   ", "nom du tiré non renseigné"},
                      CasTireVide{F::Autre160, "王芳", "le nom du tiré « 王芳 »"}));

TEST_F(DisquetteBanqueTest, AFolderThatRefusesTheFileIsSaidInFrenchAndMarksNothing) {
  // Declared outside the loop, so that the folder keeps refusing for both layouts.
  const DossierRefuse refuse;
  for (F format : {F::Autre160, F::BanqueDeFrance}) {
    TSaisieDisquette s = saisie(T::FinancesVirements, format);
    s.Dossier = refuse.chemin();
    EXPECT_EQ(erreur(s), U("Impossible de créer le fichier bancaire (accès refusé : pas de droit d'écriture sur le "
                           "dossier ou le fichier)"));
    // The name follows the format: virement.txt for 160 characters, the establishment's number
    // with .bdf for the other.
    EXPECT_FALSE(QFileInfo::exists(refuse.fichier(format == F::Autre160 ? U("virement.txt") : U("0750001A.bdf"))));
  }
  EXPECT_TRUE(messages.filter(U("Le fichier de paiement a été créé")).isEmpty());
  EXPECT_EQ(registre(), QString());
  EXPECT_EQ(marques(), QString());
}

TEST_F(DisquetteBanqueTest, ARefundFileItsRegisterAndItsCover) {
  TDisquetteBanque run(*db, services());
  const TResultatDisquette r = run.Executer(saisie(T::FinancesVirements, F::Autre160));
  // The receipt without bank organisation is left out.
  EXPECT_EQ(r.Nombre, 2);
  // 12.34 + 20.00, the two receipts listed in the question further down.
  EXPECT_EQ(r.Total, Money::fromString(U("32.34")));
  EXPECT_EQ(r.Fichier, QDir::toNativeSeparators(QDir(dossier).filePath(U("virement.txt"))));
  EXPECT_EQ(fichiers(), QStringList{U("virement.txt")});
  const QByteArray octets = lire(U("virement.txt"));
  // Two receipts make four records: one before them and the total after them.
  ASSERT_EQ(octets.size(), 4 * 160);
  // Second record, the first receipt: the name fills 24 characters, padded on the right with
  // spaces.
  EXPECT_EQ(octets.mid(160 + 30, 24), QByteArray("ARNAUD Paul             "));
  // Fourth record: the total in cents on 16 digits, so 32.34 is written 3234 after twelve zeros.
  EXPECT_EQ(octets.mid(3 * 160 + 102, 16), QByteArray("0000000000003234"));
  EXPECT_EQ(registre(), U("1 160 1 - 2 32.34 1"));
  EXPECT_EQ(marques(), U("508000 1 | 508001 1"));
  ASSERT_EQ(couvertures.size(), 1);
  const TCouvertureDisquette& c = couvertures[0];
  EXPECT_EQ(c.Modele, U("DisquetteBanque\\AccompagnementSupportMagnetiqueBanquePrive"));
  EXPECT_EQ(c.Variables.value(U("NombreVirement")).toString(), U("2"));
  // The figures of the other kind are given as zero and not left out, so the template can print
  // both.
  EXPECT_EQ(c.Variables.value(U("NombrePrelevement")).toString(), U("0"));
  EXPECT_EQ(c.Variables.value(U("MontantVirement")).value<Money>(), Money::fromString(U("32.34")));
  EXPECT_EQ(c.Variables.value(U("MontantPrelevement")).value<Money>(), Money());
  EXPECT_EQ(c.Variables.value(U("Title")).toString(), U("Bordereau des règlements (remboursements)"));
  EXPECT_EQ(c.Variables.value(U("RecordLabel")).toString(), U("Remboursement"));
  EXPECT_EQ(c.Variables.value(U("Destinataire")).toString(), U("TRESOR PUBLIC PARIS TRESORERIE"));
  EXPECT_EQ(c.Variables.value(U("NumeroCompte")).toString(), U("10071.75000.00000100012.49"));
  EXPECT_EQ(c.Variables.value(U("DateReglement")).toString(), U("14/05/2025"));
  EXPECT_FALSE(c.Variables.contains(U("DateSeance")));
  EXPECT_EQ(c.Lignes.size(), 2);

  // Again, the file taken to the bank: the two receipts were sent; on no,
  // nothing left to pay, no file.
  ASSERT_TRUE(QFile::rename(QDir(dossier).filePath(U("virement.txt")), tmp.filePath(U("transmis"))));
  messages.clear();
  TDisquetteBanque encore(*db, services());
  // Answering no removes the two receipts, which were the whole selection, so the result carries
  // no file name.
  EXPECT_EQ(encore.Executer(saisie(T::FinancesVirements, F::Autre160)).Fichier, QString());
  ASSERT_EQ(questions.size(), 1);
  // A single question covers all the receipts already sent, one per line, separated by carriage
  // returns.
  EXPECT_EQ(questions[0], U("Ces mouvements figurent déjà dans un fichier de paiement :\r"
                            "Mouvement num : 508000 - ARNAUD Paul : 12.34\r"
                            "Mouvement num : 508001 - BARBIER Anne : 20.00\r\rLes inclure de nouveau ?"));
  EXPECT_EQ(messages, QStringList{U("Rien à payer")});
  EXPECT_EQ(registre(), U("1 160 1 - 2 32.34 1"));
  // On yes, a second registered file carries them.
  reponse = true;
  // The run answered no wrote nothing, so the folder is free for this one.
  TDisquetteBanque oui(*db, services());
  EXPECT_EQ(oui.Executer(saisie(T::FinancesVirements, F::Autre160)).Nombre, 2);
  EXPECT_EQ(registre(), U("1 160 1 - 2 32.34 1 | 1 160 2 - 2 32.34 1"));
  // A receipt holds one file number: sending it again replaces 1 by 2, and the first file stays in
  // the register alone.
  EXPECT_EQ(marques(), U("508000 2 | 508001 2"));
}

// The file's name is the format's and fixed: a second run while the first
// file is still in the folder (not yet taken to the bank) is refused and
// loses nothing of it, even when its receipts are sent again; once the
// file is taken away, the run writes the next one.
struct CasSecondFichier {
  // Used as the test's name, so it must be unique in the list and made of characters that gtest
  // accepts: letters and digits here.
  const char* nom;
  T type;
  F format;
  const char* fichier;
};

class DisquetteBanqueSecondFichier : public DisquetteBanqueTest, public ::testing::WithParamInterface<CasSecondFichier> {};

TEST_P(DisquetteBanqueSecondFichier, AFileNotYetTakenIsNeverReplaced) {
  const CasSecondFichier& c = GetParam();
  ASSERT_EQ(erreur(saisie(c.type, c.format)), QString());
  ASSERT_EQ(fichiers(), QStringList{U(c.fichier)});
  // Content, register and marks after the first run; the refused run must leave all three
  // identical.
  const QByteArray premier = lire(U(c.fichier));
  const QString registrePremier = registre();
  const QString marquesPremier = marques();
  ASSERT_FALSE(premier.isEmpty());
  // Sent again on yes: refused before anything is asked or written.
  reponse = true;
  messages.clear();
  questions.clear();
  // The message shows the path with the system's separators, so the expected text is converted in
  // the same way.
  const QString chemin = QDir::toNativeSeparators(QDir(dossier).filePath(U(c.fichier)));
  EXPECT_EQ(erreur(saisie(c.type, c.format)),
            U("Le fichier ") + chemin +
                U(" existe déjà : il n'a peut-être pas encore été transmis à la banque. "
                  "Transmettez-le ou déplacez-le, puis recommencez."));
  EXPECT_EQ(fichiers(), QStringList{U(c.fichier)});
  EXPECT_EQ(lire(U(c.fichier)), premier);
  EXPECT_EQ(registre(), registrePremier);
  EXPECT_EQ(marques(), marquesPremier);
  // Although the answer would be yes, the file's presence is checked before the receipts already
  // sent are looked at.
  EXPECT_TRUE(questions.isEmpty());
  EXPECT_TRUE(messages.filter(U("Le fichier de paiement a été créé")).isEmpty());
  // The first file taken to the bank: the next run writes its own.
  ASSERT_TRUE(QFile::rename(QDir(dossier).filePath(U(c.fichier)), tmp.filePath(U("transmis"))));
  // The answer is still yes, which this run needs: on no, its receipts would be left out as
  // already sent and no file would be made.
  EXPECT_EQ(erreur(saisie(c.type, c.format)), QString());
  EXPECT_EQ(fichiers(), QStringList{U(c.fichier)});
  EXPECT_NE(registre(), registrePremier);
}

INSTANTIATE_TEST_SUITE_P(, DisquetteBanqueSecondFichier,
                         ::testing::Values(CasSecondFichier{"Virements", T::FinancesVirements, F::Autre160, "virement.txt"},
                                           CasSecondFichier{"Prelevements", T::FinancesPrelevements, F::Autre160,
                                                            "prelevet.txt"},
                                           CasSecondFichier{"BanqueDeFrance", T::FinancesPrelevements,
                                                            F::BanqueDeFrance, "0750001A.bdf"}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST_F(DisquetteBanqueTest, ARefusedCommitOfTheRegisterLeavesNoFileOfItsOwn) {
  // The server refuses to commit a transaction that registered a file.
  exec(U("create exception E_TEST_COMMIT 'validation refusée'"));
  // The trigger looks for a register row written by the transaction being committed. Other
  // transactions still commit, and the run fails at its last step, with its register row already
  // inserted.
  exec(U("create trigger T_TEST_COMMIT on transaction commit as begin "
         "if (exists(select 1 from FICHIER_PAIEMENT where RDB$RECORD_VERSION = current_transaction)) then "
         "exception E_TEST_COMMIT; end"));
  // Without a previous file: none is left.
  EXPECT_TRUE(erreur(saisie(T::FinancesVirements, F::Autre160)).contains(U("validation refusée")));
  EXPECT_EQ(fichiers(), QStringList());
  EXPECT_EQ(registre(), QString());
  EXPECT_EQ(marques(), QString());
  // With another file in the folder: it stays as it was.
  QFile ancien(QDir(dossier).filePath(U("prelevet.txt")));
  ASSERT_TRUE(ancien.open(QIODevice::WriteOnly));
  ancien.write("ANCIEN FICHIER");
  ancien.close();
  // Only part of the text is compared, because the server surrounds the exception's message with
  // its own.
  EXPECT_TRUE(erreur(saisie(T::FinancesVirements, F::Autre160)).contains(U("validation refusée")));
  EXPECT_EQ(fichiers(), QStringList{U("prelevet.txt")});
  EXPECT_EQ(lire(U("prelevet.txt")), QByteArray("ANCIEN FICHIER"));
  EXPECT_EQ(registre(), QString());
  EXPECT_TRUE(messages.filter(U("Le fichier de paiement a été créé")).isEmpty());
  // The commit accepted: the file is written, no copy is left.
  exec(U("drop trigger T_TEST_COMMIT"));
  // This file would not block the transfers; it is removed so that the folder can be compared with
  // a single name.
  ASSERT_TRUE(QFile::remove(QDir(dossier).filePath(U("prelevet.txt"))));
  EXPECT_EQ(erreur(saisie(T::FinancesVirements, F::Autre160)), QString());
  EXPECT_EQ(fichiers(), QStringList{U("virement.txt")});
  EXPECT_EQ(lire(U("virement.txt")).size(), 4 * 160);
  // The number is 1: the refused commits used up none.
  EXPECT_EQ(registre(), U("1 160 1 - 2 32.34 1"));
}

TEST_F(DisquetteBanqueTest, ThreeDebitsInTheBankOfFranceLayout) {
  TDisquetteBanque run(*db, services());
  TSaisieDisquette s = saisie(T::FinancesPrelevements, F::BanqueDeFrance);
  // Sets the three dates apart: exchange on the 14th, session on the 15th, settlement on the 18th.
  // One printed in place of another would be noticed.
  s.DateSeance = DateTime::fromDate(2025, 5, 15);
  const TResultatDisquette r = run.Executer(s);
  EXPECT_EQ(r.Nombre, 3);
  EXPECT_EQ(fichiers(), QStringList{U("0750001A.bdf")});
  const QByteArray octets = lire(U("0750001A.bdf"));
  // Three debits and a record on each side of them: 5 x 240 = 1200 bytes.
  ASSERT_EQ(octets.size(), 5 * 240);
  // The last record ends its first eight characters with 000005, its rank in the file.
  EXPECT_EQ(octets.mid(4 * 240, 8), QByteArray("09000005"));
  EXPECT_EQ(octets.mid(4 * 240 + 228, 12), QByteArray("000000008745"));
  // In the first debit's record, the due date printed is the 14th, not the settlement date of the
  // 18th.
  EXPECT_EQ(octets.mid(240 + 184, 22), QByteArray("ECHEANCE DU 14/05/2025"));
  EXPECT_EQ(registre(), U("2 BDF 1 - 3 87.45 1"));
  ASSERT_EQ(couvertures.size(), 1);
  const TCouvertureDisquette& c = couvertures[0];
  // The 240 layout has its own cover template, different from that of the 160 one.
  EXPECT_EQ(c.Modele, U("DisquetteBanque\\AccompagnementSupportMagnetique"));
  EXPECT_EQ(c.Variables.value(U("NombrePrelevement")).toString(), U("3"));
  EXPECT_EQ(c.Variables.value(U("NombreVirement")).toString(), U("0"));
  EXPECT_EQ(c.Variables.value(U("MontantPrelevement")).value<Money>(), Money::fromString(U("87.45")));
  EXPECT_EQ(c.Variables.value(U("DateSeance")).toString(), U("15/05/2025"));
  EXPECT_EQ(c.Variables.value(U("DateReglement")).toString(), U("18/05/2025"));
  EXPECT_EQ(c.Variables.value(U("NumeroNationalEmetteur")).toString(), U("123456"));
  EXPECT_EQ(c.Variables.value(U("Title")).toString(), U("Bordereau des prélèvements"));
  // A scholarship transfer given as an IBAN, once the debits' file (of the
  // same name in this layout) is taken to the bank.
  ASSERT_TRUE(QFile::rename(QDir(dossier).filePath(U("0750001A.bdf")), tmp.filePath(U("transmis"))));
  TDisquetteBanque bourses(*db, services());
  EXPECT_EQ(bourses.Executer(saisie(T::BoursesVirements, F::BanqueDeFrance)).Total, Money::fromString(U("120.55")));
}

TEST_F(DisquetteBanqueTest, TheStatementsArePreparedByTheServer) {
  QStringList sql;
  for (T type : {T::BoursesVirements, T::FinancesVirements, T::FinancesPrelevements})
    sql << TDisquetteBanque::Requete(saisie(type, F::BanqueDeFrance));
  TSaisieDisquette s = saisie(T::FinancesVirements, F::BanqueDeFrance);
  // Filters on INDIVIDU columns as well as on the date, so the statement must still name that
  // table for the server to accept it.
  s.Conditions = U("and INDIVIDU.ETABLISSEMENT in (1) AND INDIVIDU.DIVISION in (1) AND INDIVIDU.REGIME in (1) AND ") +
                 SQLDateBetween(U("DATE_ENCAISSEMENT"), Maintenant, Maintenant);
  sql << TDisquetteBanque::Requete(s) << TDisquetteBanque::RequeteEtablissement(true)
      << TDisquetteBanque::RequeteEtablissement(false);
  // The list returned holds the statements the server refuses. Preparing finds a syntax error or
  // an unknown column without depending on the rows present.
  EXPECT_EQ(PreparerRequetes(*db, sql), QStringList());
}

}  // namespace
