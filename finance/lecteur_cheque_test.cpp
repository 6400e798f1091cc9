/*
 * Tests how a cheque becomes a TChequeLu, from the Magtek line to the VisionX scanner program,
 * then how that cheque is checked against stored receipts. Decoding is tested alone with tables of
 * lines, then through real channels: a pseudo-terminal feeds the serial reader, and a shell script
 * plays the scanner program that drops a result file. The benches collect what the callbacks
 * deliver in lists, and the tests wait on those lists or on counters rather than sleeping. A bench
 * must outlive its reader, since the callbacks write into it. The last test needs the school
 * database and goes through TCheque::VerifierCheque.
 */
#include "finance/cheque.h"
#include "finance/lecteur_cheque_magtek.h"
#include "finance/lecteur_cheque_visionx.h"
#include "foundation/common/process_control.h"
#include "foundation/data/logger.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/sql_connection.h"
#include "platform/serial/port_temoin.h"
#include "platform/serial/pty_peer.h"
#include "platform/serial/serial_port.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/school_db.h"
#include "platform/testing/test_support.h"
#include "platform/testing/wait.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Decoder adds a trailing space to this text in the refusals below, except for the nine-character
// line, so the cases write Sens or Sens + " " exactly.
const QString Sens = U("Chèque invalide - Vérifier le sens de lecture du chèque");
// The reader's line: C, the number, two separators, zone 2, two separators, zone 3.
const QString LigneMagtek = U("C1234567<:123456789012<:987654321098");

// ---------------------------------------------------------------- Magtek lines

struct CasDecodage {
  const char* nom;
  QString ligne;
  // Chooses the branch of the test: when it is set, `cheque` is not looked at.
  QString erreur;  // empty: decoded into the cheque below
  TChequeLu cheque;
};

class DecodageMagtek : public ::testing::TestWithParam<CasDecodage> {};

// An expected error is compared as text, trailing space included, so a refusal for another reason
// does not pass. Otherwise the three zones are compared at once through the equality of TChequeLu.
TEST_P(DecodageMagtek, DecodesOrRefusesWithTheReadingDirection) {
  const CasDecodage& c = GetParam();
  if (!c.erreur.isEmpty()) {
    EXPECT_EQ(MessageErreur([&] { TLecteurChequeMagtek::Decoder(c.ligne); }), c.erreur);
    return;
  }
  EXPECT_EQ(TLecteurChequeMagtek::Decoder(c.ligne), c.cheque);
}

INSTANTIATE_TEST_SUITE_P(
    Lignes, DecodageMagtek,
    ::testing::Values(
        CasDecodage{"LigneDuLecteur", LigneMagtek, {}, {"1234567", "123456789012", "987654321098"}},
        // What comes before the C is skipped; what comes after zone 3 too.
        CasDecodage{"PrefixeEtSuffixe", U(" ;") + LigneMagtek + U("<<"), {}, {"1234567", "123456789012", "987654321098"}},
        CasDecodage{"AL envers", [] {
                      // Simulates a cheque passed the wrong way round: the 36 characters come out
                      // as "890123456789:<210987654321:<7654321C", with the C last and nothing
                      // usable after it.
                      QString l = LigneMagtek;
                      std::reverse(l.begin(), l.end());
                      return l;
                    }(),
                    Sens + U(" "), {}},
        CasDecodage{"NeufCaracteres", U("C12345678"), Sens, {}},
        CasDecodage{"UneLettreDansUneZone", U("C1234567<:12345X789012<:987654321098"), Sens + U(" "), {}},
        CasDecodage{"SixChiffres", U("C123456<:123456789012<:987654321098"), Sens + U(" "), {}},
        CasDecodage{"SansC", U("1234567<:123456789012<:987654321098"), Sens + U(" "), {}},
        CasDecodage{"ZoneTroisCourte", U("C1234567<:123456789012<:98765432109"), Sens + U(" "), {}}),
    [](const auto& info) {
      std::string n = info.param.nom;
      // GoogleTest accepts only letters, digits and underscores in a parameterized test's name, so
      // "AL envers" has to become "ALenvers".
      n.erase(std::remove(n.begin(), n.end(), ' '), n.end());
      return n;
    });

// The USB reader's end of line is the capital A alone: neither the small letter nor the carriage
// return that ends a serial line counts.
TEST(LecteurChequeUSB, TheLetterAEndsALine) {
  EXPECT_TRUE(TLecteurChequeMagtekUSB::IsFinLigne(QLatin1Char('A')));
  EXPECT_FALSE(TLecteurChequeMagtekUSB::IsFinLigne(QLatin1Char('a')));
  EXPECT_FALSE(TLecteurChequeMagtekUSB::IsFinLigne(QChar(0x0D)));
}

// ---------------------------------------------------------------- the serial reader on a line

struct BancSerie {
  PtyPeer pair;
  QList<TChequeLu> lus;
  QStringList erreurs;
  QByteArray octetsLus;  // what the reader took from its line
  // Declared last so that it is destroyed first, while the lists, the byte record and the
  // pseudo-terminal it works with still exist.
  std::unique_ptr<TLecteurChequeMagtekSerial> lecteur;
  BancSerie() {
    // The reader opens its port through the factory given here, during construction: the first
    // serial test finds it open straight away. The lambdas capture `this`, so the bench must not
    // be moved.
    lecteur = std::make_unique<TLecteurChequeMagtekSerial>(
        nullptr, [this](TLecteurChequeMagtek&, const TChequeLu& c) { lus << c; }, true, 5,
        [this]() -> std::unique_ptr<ISerialPort> {
          // The witness wraps the real port on the pseudo-terminal and records the bytes in
          // octetsLus, which lets a test know that a write has been read, not merely sent.
          return std::make_unique<PortTemoin>(CreerPortSerie(pair.Chemin()), octetsLus);
        });
    // Set once the reader exists; nothing has been written to the line yet, so no error can be
    // missed in between.
    lecteur->OnErreurLecture = [this](const QString& m) { erreurs << m; };
  }
};

TEST(LecteurChequeSerie, ALineEndedByCrIsDecodedAndFired) {
  BancSerie banc;
  EXPECT_TRUE(banc.lecteur->EstOuvert());
  banc.pair.Ecrire((LigneMagtek + "\r").toLatin1());
  ASSERT_TRUE(WaitUntil([&] { return banc.lus.size() == 1; }));
  EXPECT_EQ(banc.lus[0], (TChequeLu{"1234567", "123456789012", "987654321098"}));
  // The last cheque is kept on the reader as well as passed to the callback, and both must agree.
  EXPECT_EQ(banc.lecteur->DernierCheque, banc.lus[0]);
  EXPECT_TRUE(banc.erreurs.isEmpty());
}

// One read may bring both lines, so the reader has to go on with what follows the first carriage
// return instead of dropping it.
TEST(LecteurChequeSerie, TwoLinesInOneWriteAreTwoCheques) {
  BancSerie banc;
  const QString deuxieme = U("C7654321<:111111111111<:222222222222");
  banc.pair.Ecrire((LigneMagtek + "\r" + deuxieme + "\r").toLatin1());
  ASSERT_TRUE(WaitUntil([&] { return banc.lus.size() == 2; }));
  EXPECT_EQ(banc.lus[1], (TChequeLu{"7654321", "111111111111", "222222222222"}));
}

TEST(LecteurChequeSerie, NoiseLongerThan45WithoutCrIsDropped) {
  BancSerie banc;
  // 46 characters is one more than the 45 of the test's name, and without a carriage return
  // nothing ends them as a line.
  banc.pair.Ecrire(QByteArray(46, '9'));
  // Waits for the noise to have been read before the line comes.
  ASSERT_TRUE(WaitUntil([&] { return banc.octetsLus.size() == 46; }));
  banc.pair.Ecrire((LigneMagtek + "\r").toLatin1());
  // Waits for either outcome, so that noise glued to the line fails at once with the error's text
  // instead of running out the wait.
  ASSERT_TRUE(WaitUntil([&] { return banc.lus.size() + banc.erreurs.size() >= 1; }));
  EXPECT_TRUE(banc.erreurs.isEmpty()) << banc.erreurs.join("|").toStdString();
  ASSERT_EQ(banc.lus.size(), 1);
  EXPECT_EQ(banc.lus[0].Numero, "1234567");
}

TEST(LecteurChequeSerie, FortyFiveCharactersAreKeptForTheLine) {
  BancSerie banc;
  // The cut falls inside zone 2: "C1234567<:1234567890" goes first, then "12<:987654321098" and
  // the carriage return. The reader must join both parts, 36 characters in all, which stays under
  // the limit.
  banc.pair.Ecrire(LigneMagtek.left(20).toLatin1());
  ASSERT_TRUE(WaitUntil([&] { return banc.octetsLus.size() == 20; }));  // the first part read alone
  banc.pair.Ecrire((LigneMagtek.mid(20) + "\r").toLatin1());
  ASSERT_TRUE(WaitUntil([&] { return banc.lus.size() == 1; }));
  EXPECT_EQ(banc.lus[0].Zone3, "987654321098");
}

// A refused line goes to OnErreurLecture and not to the cheque callback, and its text must be
// cleared from the buffer or the next good line would be refused with it.
TEST(LecteurChequeSerie, AnInvalidLineIsShownAndTheNextOneRead) {
  BancSerie banc;
  QString envers = LigneMagtek;
  std::reverse(envers.begin(), envers.end());
  banc.pair.Ecrire((envers + "\r").toLatin1());
  ASSERT_TRUE(WaitUntil([&] { return banc.erreurs.size() == 1; }));
  EXPECT_EQ(banc.erreurs[0], Sens + U(" "));
  EXPECT_TRUE(banc.lus.isEmpty());
  banc.pair.Ecrire((LigneMagtek + "\r").toLatin1());
  ASSERT_TRUE(WaitUntil([&] { return banc.lus.size() == 1; }));
  EXPECT_EQ(banc.lus[0].Numero, "1234567") << "the failed line left nothing behind";
}

// The constructor itself throws when the port cannot be opened, so no reader is left half open;
// the message starts with the device path.
TEST(LecteurChequeSerie, AMissingDeviceRefusesTheOpeningWithItsText) {
  const QString message = MessageErreur([] {
    TLecteurChequeMagtekSerial l(nullptr, {}, true, 7, [] { return CreerPortSerie("/dev/nexistepas-cheques"); });
  });
  EXPECT_EQ(message, QStringLiteral("/dev/nexistepas-cheques : port série introuvable"));
}

// ---------------------------------------------------------------- the scanner program's lines

struct CasAnalyse {
  const char* nom;
  const char* ligne;
  bool valide;
  TChequeLu cheque;
};

class AnalyseVisionX : public ::testing::TestWithParam<CasAnalyse> {};

TEST_P(AnalyseVisionX, SplitsTheZonesWithoutCheckingDigits) {
  const CasAnalyse& c = GetParam();
  const auto lu = TLecteurChequeVisionX::Analyser(QString::fromUtf8(c.ligne));
  // Fatal on purpose: the next lines dereference the optional, which must hold a cheque when the
  // case is valid.
  ASSERT_EQ(lu.has_value(), c.valide);
  if (c.valide) {
    EXPECT_EQ(*lu, c.cheque);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lignes, AnalyseVisionX,
    ::testing::Values(CasAnalyse{"Bonne", "<1234567<123456789012>987654321098:", true, {"1234567", "123456789012", "987654321098"}},
                      // A zone over 12 characters is not cut (another cheque): the line is refused.
                      CasAnalyse{"ZoneDe13Refusee", "<1234567<1234567890123>987654321098:", false, {}},
                      CasAnalyse{"NumeroDe13Refuse", "<1234567890123<123456789012>987654321098:", false, {}},
                      CasAnalyse{"LettresAcceptees", "<12A<B>C:", true, {"12A", "B", "C"}},
                      CasAnalyse{"PointDInterrogation", "<1234567<1234?6789012>987654321098:", false, {}},
                      CasAnalyse{"SansChevronAuDebut", "1234567<123456789012>987654321098:", false, {}},
                      CasAnalyse{"SansDeuxPointsALaFin", "<1234567<123456789012>987654321098", false, {}}),
    [](const auto& info) { return std::string(info.param.nom); });

// A program folder with a scanner program that drops `ligne` and then waits.
struct DossierVisionX {
  QTemporaryDir dossier;
  // An empty `ligne` gives a program that runs without ever dropping a result. The line is pasted
  // into a single-quoted printf format, so it must hold no quote, percent sign or backslash.
  explicit DossierVisionX(const QString& ligne, bool executable = true) {
    QDir(dossier.path()).mkpath("visionX");
    QFile script(dossier.path() + "/visionX/VXBareBones.exe");
    // The script writes CMC7.tmp and then renames it, so a poll cannot find a half-written
    // CMC7.txt. Its last command is run with exec: sleep takes the shell's place, and ending the
    // process leaves no child behind.
    script.open(QIODevice::WriteOnly);
    // "demarre" in its folder once it runs.
    script.write(("#!/bin/sh\n: > demarre\n" + (ligne.isEmpty() ? QString() : "printf '[CMC7]\\r\\nCMC7=" + ligne + "\\r\\n' > CMC7.tmp && mv CMC7.tmp CMC7.txt\n") +
                  "exec sleep 30\n")
                     .toUtf8());
    script.close();
    // Without this permission the system refuses to launch the script, which is how the failed
    // start is produced.
    if (executable) script.setPermissions(script.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
  }
  QString Resultat() const { return dossier.path() + "/visionX/CMC7.txt"; }
  // The script creates this file by a relative name, so finding it here also shows that the
  // program was started in its own folder.
  bool Demarre() const { return QFile::exists(dossier.path() + "/visionX/demarre"); }
};

struct BancVisionX {
  RecordingUserInteraction ui;
  // Must stay before `lecteur`, whose constructor is given this folder's path; it is also
  // destroyed after it, so the folder outlives the link.
  DossierVisionX dossier;
  TLecteurChequeVisionX lecteur;
  QList<TChequeLu> lus;
  QList<int> fins;
  explicit BancVisionX(const QString& ligne, bool executable = true)
      : dossier(ligne, executable), lecteur(nullptr, dossier.dossier.path()) {
    lecteur.OnNewCheque = [this](TLecteurChequeVisionX&, const TChequeLu& c) { lus << c; };
    lecteur.OnFinProgramme = [this](TLecteurChequeVisionX&, int statut) { fins << statut; };
  }
  // Stops the polling, then lets events run until the program's end has been reported, so that the
  // script is gone before its folder is removed. The wait is bounded: a program that does not end
  // cannot hang the suite.
  ~BancVisionX() {
    lecteur.Arreter();
    WaitUntil([&] { return !lecteur.EnCours(); }, 3000);
  }
};

TEST(LecteurVisionX, AValidLineIsFiredAndItsFileDeleted) {
  BancVisionX banc(U("<1234567<123456789012>987654321098:"));
  EXPECT_EQ(banc.lecteur.FichierResultat(), banc.dossier.Resultat());
  // A result left from an earlier run is not taken.
  QFile ancien(banc.dossier.Resultat());
  // The link's timer already runs, but no event has been processed since its creation, so no poll
  // can take this file before Demarrer deletes it.
  ancien.open(QIODevice::WriteOnly);
  ancien.write("[CMC7]\r\nCMC7=<7777777<111111111111>222222222222:\r\n");
  ancien.close();
  banc.lecteur.Demarrer();
  EXPECT_TRUE(banc.lecteur.EnCours());
  ASSERT_TRUE(WaitUntil([&] { return !banc.lus.isEmpty(); }, 4000));
  // The whole list is compared: cheque 7777777 of the old file would show up as an extra or a
  // wrong entry.
  EXPECT_EQ(banc.lus, (QList<TChequeLu>{{"1234567", "123456789012", "987654321098"}}));
  EXPECT_TRUE(WaitUntil([&] { return !QFile::exists(banc.dossier.Resultat()); }, 1000));
  EXPECT_TRUE(banc.ui.shown.isEmpty());
}

TEST(LecteurVisionX, AnInvalidLineIsAskedAgainAndItsFileDeleted) {
  BancVisionX banc(U("<1234567<1234?6789012>987654321098:"));
  // Prepared before the start, because the question is asked from inside a poll and needs its
  // answer at once.
  banc.ui.answers.push_back(MsgButton::OK);
  banc.lecteur.Demarrer();
  ASSERT_TRUE(WaitUntil([&] { return !banc.ui.shown.isEmpty(); }, 4000));
  EXPECT_EQ(banc.ui.shown[0].kind, "systemQuestion");
  EXPECT_EQ(banc.ui.shown[0].text, U("Chèque invalide ou mal lu (<1234567<1234?6789012>987654321098:), repassez le chèque "));
  EXPECT_EQ(banc.ui.shown[0].caption, "Erreur");
  EXPECT_EQ(banc.ui.shown[0].buttons, MsgButton::OK | MsgButton::Annuler);
  // No wait is needed here: the file is deleted before the question is asked.
  EXPECT_FALSE(QFile::exists(banc.dossier.Resultat()));
  EXPECT_TRUE(banc.lus.isEmpty());
}

TEST(LecteurVisionX, AFileThatCannotBeDeletedIsFiredOnceUntilItChanges) {
  QTemporaryDir journalDossier;
  // Declared before the bench so that it outlives it; the bench's link writes its deletion failure
  // to this application log.
  TLogger journal(nullptr, journalDossier.path() + "/LogClient.txt", 6);
  SetApplicationLog(&journal);
  BancVisionX banc(U("<1234567<123456789012>987654321098:"));
  int essais = 0;
  // Every deletion fails and is counted. No result file exists when Demarrer runs, so the count
  // holds only the tries made for the line read.
  banc.lecteur.SupprimerFichier = [&](const QString&) {
    ++essais;
    return false;
  };
  banc.lecteur.Demarrer();
  ASSERT_TRUE(WaitUntil([&] { return !banc.lus.isEmpty(); }, 4000));
  // Three tries, then several polls of the same file.
  ASSERT_TRUE(WaitUntil([&] { return essais >= 3; }, 4000));
  const int scrutations = banc.lecteur.Scrutations();
  // Counting three further polls, rather than waiting a fixed time, proves that the link looked at
  // the unchanged file again and left it alone.
  ASSERT_TRUE(WaitUntil([&] { return banc.lecteur.Scrutations() >= scrutations + 3; }, 4000));
  EXPECT_EQ(banc.lus.size(), 1);
  EXPECT_EQ(essais, 3);
  EXPECT_TRUE(journal.GetLines().join("\n").contains("impossible de supprimer"));
  // A new line in the same file is a new cheque.
  QFile f(banc.dossier.Resultat());
  f.open(QIODevice::WriteOnly);
  // Opening for writing emptied the file first, so its content now differs from the one remembered
  // and the next poll takes it.
  f.write("[CMC7]\r\nCMC7=<7654321<111111111111>222222222222:\r\n");
  f.close();
  ASSERT_TRUE(WaitUntil([&] { return banc.lus.size() == 2; }, 2000));
  EXPECT_EQ(banc.lus[1].Numero, "7654321");
  // The journal is a local of this test, so the application must stop pointing to it before it
  // goes.
  SetApplicationLog(nullptr);
}

// The failure arrives through the same callback as a normal end, and EnCours is already false by
// then.
TEST(LecteurVisionX, AProgramThatCannotStartEndsWithStatus2) {
  BancVisionX banc(QString(), false);
  banc.lecteur.Demarrer();
  ASSERT_TRUE(WaitUntil([&] { return !banc.fins.isEmpty(); }, 4000));
  EXPECT_EQ(banc.fins, QList<int>{TProcessControl::StatutNonLance});
  EXPECT_FALSE(banc.lecteur.EnCours());
}

TEST(LecteurVisionX, ArreterEndsTheProgramAndThePolling) {
  // Braces are needed: with parentheses the compiler would read this as the declaration of a
  // function.
  BancVisionX banc{QString()};
  banc.lecteur.Demarrer();
  // Stopping only once the script has run makes the expected status that of a stopped program, not
  // of one that never started.
  ASSERT_TRUE(WaitUntil([&] { return banc.dossier.Demarre(); }, 4000)) << "the program runs";
  EXPECT_TRUE(banc.lecteur.EnScrutation());
  banc.lecteur.Arreter();
  // Taken right after the stop; the count must be the same at the end of the test.
  const int scrutations = banc.lecteur.Scrutations();
  ASSERT_TRUE(WaitUntil([&] { return !banc.fins.isEmpty(); }, 3000));
  EXPECT_EQ(banc.fins, QList<int>{TProcessControl::StatutArrete});
  // No more polling: the timer is stopped and has not polled since, so a line
  // dropped now stays unread once the pending events have run.
  QFile f(banc.dossier.Resultat());
  f.open(QIODevice::WriteOnly);
  f.write("[CMC7]\r\nCMC7=<1234567<123456789012>987654321098:\r\n");
  f.close();
  QCoreApplication::processEvents();
  EXPECT_FALSE(banc.lecteur.EnScrutation());
  EXPECT_EQ(banc.lecteur.Scrutations(), scrutations);
  EXPECT_TRUE(banc.lus.isEmpty());
  EXPECT_TRUE(QFile::exists(banc.dossier.Resultat()));
}

// The scanner counts as installed by the presence of its file alone; an empty folder gives false.
TEST(LecteurVisionX, InstalledWhenTheProgramIsInTheFolder) {
  DossierVisionX d{QString()};
  EXPECT_TRUE(VisionXInstalle(d.dossier.path()));
  QTemporaryDir vide;
  EXPECT_FALSE(VisionXInstalle(vide.path()));
}

// ---------------------------------------------------------------- a read cheque against the receipts

class ChequeLuDbTest : public SchoolDbTest {
protected:
  void SetUp() override {
    SchoolDbTest::SetUp();
    // The link to the database is the fixture's own attachment, so the dataset works on the same
    // test database as exec().
    sql.UseAttachment(db.get());
    ds.SetConnection(&sql);
  }
  void TearDown() override {
    // Closed from the user down to the connection, before the base class takes away the attachment
    // they rest on.
    ds.Close();
    sql.Close();
    SchoolDbTest::TearDown();
  }
  SqlConnection sql;
  TZylClientDataSet ds;
};

// The stored receipt has number 12'4567 and ID_CHEQUE made of zone 2, a dash and zone 3. Zone 2,
// "1' or '1'='1", is exactly 12 characters, so Analyser accepts it.
TEST_F(ChequeLuDbTest, AQuoteInAScannedZoneIsHarmless) {
  exec(U("insert into FINANCES (ID, INDIVIDU, MONTANT, REFERENCE, ID_CHEQUE, DATE_ENCAISSEMENT, MODE, TYPE_ENREG, "
         "TRIMESTRE, ANNEE, SUPPRESSION) values (12401, ?, 10, '12''4567', '1'' or ''1''=''1-2', '2025-01-10', 1, 1, 2, 2024, 0)"),
       {Ecole::Individu::MartinLea});
  const auto lu = TLecteurChequeVisionX::Analyser(U("<12'4567<1' or '1'='1>2:"));
  ASSERT_TRUE(lu.has_value());
  EXPECT_EQ(MessageErreur([&] { TCheque::VerifierCheque(ds, *lu); }), U("Ce chèque a déjà été encaissé"));
  // Same zones but another number. Compared as a plain value, that number matches no receipt, so
  // there is no "already cashed" error and the zones lead to the individual who paid with them
  // before.
  const auto autre = TLecteurChequeVisionX::Analyser(U("<1' or '1'='1<1' or '1'='1>2:"));
  EXPECT_EQ(TCheque::VerifierCheque(ds, *autre), Ecole::Individu::MartinLea)
      << "the same zones propose the individual, the number quoted as a value";
}

}  // namespace
