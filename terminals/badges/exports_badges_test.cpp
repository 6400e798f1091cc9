// The badge exports on a copy of the school: the Dialog 900 files (golden
// files beside this test), the key-fob rules, the STID virtual badges with
// their cards, and the mail that the letters subsystem still refuses.
#include "terminals/badges/exports_badges.h"
#include "foundation/common/constants.h"
#include "foundation/common/workstation.h"
#include "letters/send_mail.h"
#include "platform/testing/smtp_sink.h"
#include "platform/testing/test_support.h"
#include <QtCore/QJsonArray>
#include "platform/base/errors.h"
#include "platform/base/win1252.h"
#include "terminals/badges/badges_test_support.h"
#include "terminals/badges/codage_badge.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include "platform/testing/mode_fichier.h"
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

namespace B = Ecole::Badges;

// Both bounds are included, so seven ids are covered. No joins are needed because the condition
// names INDIVIDU alone.
const SelectionExport DivisionsAB{U("INDIVIDU.ID between 11000 and 11006"), QString()};

// A missing or unreadable file reads as empty bytes. A check that something is absent would then
// pass by itself, so pair it with one that expects content.
QByteArray lire(const QString& chemin) {
  QFile f(chemin);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The folder macro has to be a string literal, as it is glued to "/" at compile time. A missing
// golden file reads as empty and fails the comparison, since an export holds at least its header.
QByteArray attendu(const char* nom) {
  return lire(QStringLiteral(VARNOKE_BADGES_TESTDATA "/") + QLatin1String(nom));
}

class ExportsBadgesTest : public BadgesTest {
protected:
  // Paths lie in the fixture's own temporary folder. The names must be plain ASCII because they
  // are taken as Latin-1.
  QString fichier(const char* nom) const { return tmp.filePath(QLatin1String(nom)); }
};

struct CasDialog900 {
  const char* nom;
  bool groupe;
  bool porteCle;
  const char* golden;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CasDialog900; failures then show the case's name instead of its raw bytes.
void PrintTo(const CasDialog900& c, std::ostream* os) { *os << c.nom; }

// Joins the database fixture with the parameter interface, so each case gets a fixture object of
// its own.
class Dialog900Test : public ExportsBadgesTest, public ::testing::WithParamInterface<CasDialog900> {};

// Compares whole files byte for byte, so line ends, column order and row order count too; the file
// obtained is printed on a mismatch.
TEST_P(Dialog900Test, FileMatchesItsGolden) {
  OptionsDialog900 o;
  o.Groupe = GetParam().groupe;
  o.PorteCle = GetParam().porteCle;
  o.Selection = DivisionsAB;
  TExportDialog900::Exporter(o, fichier("export.csv"));
  const QByteArray obtenu = lire(fichier("export.csv"));
  EXPECT_EQ(obtenu, attendu(GetParam().golden)) << obtenu.toStdString();
}

// The last argument names the cases, as in "Cas/Dialog900Test.FileMatchesItsGolden/Simple".
// GoogleTest wants those names unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cas, Dialog900Test,
                         ::testing::Values(CasDialog900{"Simple", false, false, "dialog900_simple.csv"},
                                           CasDialog900{"Groupe", true, false, "dialog900_groupe.csv"},
                                           CasDialog900{"PorteCle", false, true, "dialog900_porte_cle.csv"}),
                         [](const auto& info) { return std::string(info.param.nom); });

}  // namespace

// A row the controller cannot use is left out and named, in the plain
// export and the key-fob one alike; the others are written.
TEST_F(ExportsBadgesTest, Dialog900LeavesOutRowsWithoutNameOrNumber) {
  // Two spaces, not an empty string: a blank name has to count as empty.
  exec(U("update INDIVIDU set NOM = '  ' where ID = ?"), {B::Tanguy});
  OptionsDialog900 o;
  o.Selection = DivisionsAB;
  const QStringList refus = TExportDialog900::Exporter(o, fichier("refus.csv"));
  // The whole list is compared, so its order matters as well. The first entry starts at the first
  // name because the blank surname leaves nothing before it.
  EXPECT_EQ(refus, (QStringList{U("Basile (n° 11001) : nom vide"), U("TESSIER Eva (n° 11004) : numéro de badge vide"),
                                U("THIBAULT Félix (n° 11005) : numéro de badge vide")}));
  const QByteArray f = lire(fichier("refus.csv"));
  // The leading line end anchors the match at the start of a row. The last two values, profile and
  // identifier, are empty because neither option is on, yet their separators are still written.
  EXPECT_TRUE(f.contains("\r\nTALBOT;Anne;1610010;;\r\n")) << f.toStdString();
  EXPECT_FALSE(f.contains(";Basile;") || f.contains("TESSIER") || f.contains("THIBAULT")) << f.toStdString();
  // The message separates its lines with a carriage return, so section 0 is the heading above the
  // names.
  EXPECT_EQ(TExportDialog900::MessageRefus(refus).section(u'\r', 0, 0),
            U("Individus non exportés (le contrôleur ne peut pas les lire) :"));
  EXPECT_EQ(TExportDialog900::MessageRefus({}), QString());
  // The key fobs: a holder without a name.
  exec(U("update INDIVIDU set NOM = '' where ID = ?"), {B::Talbot});
  TBadgePorteCle porteCle;
  FiltresBadge2 filtres;
  // Keeps only key-fob holders, so individual 11001, whose name was blanked above but who has no
  // key fob, plays no part in this second half.
  filtres.AvecBadge2 = true;
  // The refusals are narrowed to individual 11000 before counting, so other refusals would not
  // disturb the check.
  EXPECT_EQ(porteCle.Exporter(filtres, fichier("cles.csv")).filter(U("(n° 11000) : nom vide")).size(), 1);
  // 12 is the key fob of individual 11000, so its absence between separators shows that his row
  // was not written.
  EXPECT_FALSE(lire(fichier("cles.csv")).contains(";12;")) << lire(fichier("cles.csv")).toStdString();
}

// The file has no quoting: a separator inside a value would shift the
// controller's columns, so such a row is left out and named.
TEST_F(ExportsBadgesTest, Dialog900LeavesOutRowsWhoseValuesHoldTheSeparator) {
  // First name and group both receive a separator, to show that one message names every faulty
  // value of a row instead of stopping at the first.
  exec(U("update INDIVIDU set PRENOM = ? where ID = ?"), {U("Anne;Marie"), B::Talbot});
  exec(U("update GROUPE set DESIGNATION = ? where ID = ?"), {U("Sport; soir"), Ecole::Groupe::Sport});
  OptionsDialog900 o;
  // Needed for the group's designation to be exported as the access profile.
  o.Groupe = true;
  o.Selection = {U("INDIVIDU.ID = 11000"), QString()};
  const QStringList refus = TExportDialog900::Exporter(o, fichier("separateur.csv"));
  EXPECT_EQ(refus, QStringList{U("TALBOT Anne;Marie (n° 11000) : « ; » dans le prénom, le profil d'accès")});
  // With everyone left out the file still exists and holds its header, unlike the virtual-badge
  // export, which raises and writes nothing.
  EXPECT_EQ(lire(fichier("separateur.csv")), QByteArray("nom;prenom;matricule;nom_profil_acces;identifiant\r\n"));
}

// Settings never set are refused before anything is read or written; an
// individual whose mail cannot take the card is left out and named.
TEST_F(ExportsBadgesTest, VirtualBadgesNeedTheirSettingsAndAMailEach) {
  const QString dossier = tmp.filePath(U("reglages"));
  TExportSTIDMobileID stid;
  // Four unusable settings: default configuration, blank configuration, default design, empty
  // design.
  for (const ReglagesSTID& r : {ReglagesSTID{U("myConfigName"), U("CARTE"), QString()},
                                ReglagesSTID{U("  "), U("CARTE"), QString()},
                                ReglagesSTID{U("CONF"), U("Zyl TEST"), QString()},
                                ReglagesSTID{U("CONF"), QString(), QString()}}) {
    const QString m = MessageErreur([&] { stid.Exporter(r, DivisionsAB, dossier); });
    // The configuration is checked first. The design's message is therefore expected only where
    // the configuration is "CONF", in the last two cases.
    EXPECT_TRUE(m.startsWith(r.Configuration.trimmed() == U("CONF") ? U("Le design de carte STID Mobile ID n'est pas renseigné")
                                                                     : U("Le nom de la configuration STID Mobile ID n'est pas renseigné")))
        << m.toStdString();
  }
  // A folder that was never created lists as empty too, so this holds whether or not the refusal
  // came before its creation.
  EXPECT_TRUE(QDir(dossier).entryList(QDir::Files).isEmpty());
  EXPECT_EQ(entier(U("select count(*) from BADGE where STIDMODILEID = 1")), 0);

  // In turn: empty, blank, no "@", a domain without a dot, a space inside, two addresses in one
  // value.
  for (const char* mail : {"", "   ", "anne.talbot", "anne@talbot", "a b@example.fr", "a@example.fr;b@example.fr"}) {
    exec(U("update INDIVIDU set MAIL = ? where ID = ?"), {U(mail), B::Talbot});
    const QString chemin = stid.Exporter(ReglagesSTID{U("CONF"), U("CARTE"), QString()}, DivisionsAB, dossier,
                                         DateTime::fromDateTime(2025, 2, 10, 14, 30));
    // One refusal on every pass of the loop shows that Refus starts afresh with each export. It
    // also shows that individuals without a badge are not named here, only the one with the bad
    // mail.
    ASSERT_EQ(stid.Refus.size(), 1) << mail;
    EXPECT_TRUE(stid.Refus[0].startsWith(U("TALBOT Anne : adresse mail "))) << stid.Refus[0].toStdString();
    const QByteArray f = lire(chemin);
    EXPECT_FALSE(f.contains("TALBOT")) << mail;
    // The other individual is still exported, which proves that the file was written and that the
    // absence above means something.
    EXPECT_TRUE(f.contains("Basile,TANGUY,basile.tanguy@example.fr,")) << mail;
    // The time stamp is the same on every pass, so the file goes before the next one; otherwise
    // that export would have to take a suffixed name.
    QFile::remove(chemin);
  }
  // The counterpart of the loop: a well-formed address passes, so the refusals do not come from a
  // check that rejects everything.
  EXPECT_TRUE(TExportSTIDMobileID::MailValide(U("anne.talbot@example.fr")));
}

TEST_F(ExportsBadgesTest, Dialog900TakesTheLongestNamesWholeAndTheSelectionApplies) {
  // Fifty characters is exactly the limit for names and half the limit for profiles, so both must
  // come out uncut.
  exec(U("update INDIVIDU set NOM = ? where ID = ?"), {QString(50, QLatin1Char('N')), B::Talbot});
  exec(U("update GROUPE set DESIGNATION = ? where ID = ?"), {QString(50, QLatin1Char('G')), Ecole::Groupe::Sport});
  OptionsDialog900 o;
  o.Groupe = true;
  // One individual only, so the whole file can be compared with a header and a single row.
  o.Selection = {U("INDIVIDU.ID = 11000"), QString()};
  TExportDialog900::Exporter(o, fichier("coupe.csv"));
  EXPECT_EQ(lire(fichier("coupe.csv")), QByteArray("nom;prenom;matricule;nom_profil_acces;identifiant\r\n") +
                                            QByteArray(50, 'N') + ";Anne;1610010;" + QByteArray(50, 'G') + ";\r\n");
  // The description puts matricule first while the file's header starts with nom, so neither
  // string can be used in place of the other.
  EXPECT_EQ(TExportDialog900::Colonnes(true), U("matricule;nom;prenom;nom_profil_acces;identifiant"));
  EXPECT_EQ(TExportDialog900::Colonnes(false), U("matricule;nom;prenom;nom_profil_acces"));
}

// Covers the check made before the write. FAIL() returns from the test rather than throwing, so
// the catch below cannot swallow it.
TEST_F(ExportsBadgesTest, KeyFobTwiceIsRefusedAndTheFirstHolderKeepsIt) {
  TBadgePorteCle p;
  EXPECT_EQ(p.ColonneManquante(), QString());
  try {
    p.Enregistrer(B::Tanguy, 12);
    FAIL() << "TALBOT holds 12";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Le badge 12 est déjà attribué"));
  }
  // Both rows are read back: the refusal must leave the holder's key in place and write nothing
  // for the other individual.
  EXPECT_EQ(entier(U("select BADGE2 from INDIVIDU where ID = ?"), {B::Talbot}), 12);
  EXPECT_TRUE(scalar(U("select BADGE2 from INDIVIDU where ID = ?"), {B::Tanguy}).isNull());
  // His own key again, a free one, none.
  p.Enregistrer(B::Talbot, 12);
  p.Enregistrer(B::Tanguy, 14);
  EXPECT_EQ(entier(U("select BADGE2 from INDIVIDU where ID = ?"), {B::Tanguy}), 14);
  // No key is stored as null, not as 0, as the next line verifies.
  p.Enregistrer(B::Tanguy, std::nullopt);
  EXPECT_TRUE(scalar(U("select BADGE2 from INDIVIDU where ID = ?"), {B::Tanguy}).isNull());
}

// Covers the second barrier, the database's own. 15 is free, so the duplicate check passes; the
// trigger then turns it into 12 during the update, which individual 11000 already holds, and the
// unique key refuses the row.
TEST_F(ExportsBadgesTest, KeyFobRefusedByTheUniqueKeySaysSo) {
  // Another workstation gives 12 between the check and the write.
  exec(U("create trigger T_CLE_TEST for INDIVIDU active before update position 0 as "
         "begin if (new.ID = 11001 and new.BADGE2 = 15) then new.BADGE2 = 12; end"));
  TBadgePorteCle p;
  try {
    p.Enregistrer(B::Tanguy, 15);
    FAIL() << "unique key";
  } catch (const Error& e) {
    // The text differs from that of the duplicate check, which shows that this refusal came from
    // the write.
    EXPECT_EQ(e.message(), U("le numéro de clé existe déjà"));
  }
  EXPECT_EQ(entier(U("select BADGE2 from INDIVIDU where ID = ?"), {B::Talbot}), 12);
}

TEST_F(ExportsBadgesTest, KeyFobListAndItsExport) {
  FiltresBadge2 f;
  f.AvecGroupe = true;
  f.AvecBadge2 = true;
  TBadgePorteCle p;
  p.Exporter(f, fichier("porte_cle.csv"));
  // The matricule column carries the key fob, 12 or 13, instead of the badge number, and the
  // identifier is worked out from that same key fob.
  EXPECT_EQ(lire(fichier("porte_cle.csv")),
            QByteArray("nom;prenom;matricule;nom_profil_acces;identifiant\r\n") + "TALBOT;Anne;12;Association sportive;" +
                QByteArray::number(IdentifiantDialog900(12)) + "\r\nTAVERNIER;David;13;Association sportive;" +
                QByteArray::number(IdentifiantDialog900(13)) + "\r\n");
  f.Commensaux = true;
  // The list's statement names the column bare while the export's goes through the alias i, so a
  // change to one filter has to be made in both forms.
  EXPECT_TRUE(TBadgePorteCle::RequeteListe(f).contains(U(" and statut = 2 ")));
  EXPECT_TRUE(TBadgePorteCle::RequeteExport(f).contains(U(" and i.statut = 2 ")));
}

TEST_F(ExportsBadgesTest, VirtualBadgesFileAndCards) {
  ReglagesSTID r{U("LYCEE JM"), U("CARTE JM"), QString()};
  TExportSTIDMobileID stid;
  const QString dossier = tmp.filePath(U("BadgesVirtuelsExports"));
  const QString chemin = stid.Exporter(r, DivisionsAB, dossier, DateTime::fromDateTime(2025, 2, 10, 14, 30));
  // The stamp goes down to the second: 14:30 on 10 February 2025 gives "2025.02.10_14H30m00s".
  EXPECT_EQ(chemin, QDir(dossier).filePath(U("BadgesVirtuels.2025.02.10_14H30m00s.csv")));
  EXPECT_EQ(lire(chemin), attendu("badges_virtuels.csv")) << lire(chemin).toStdString();
  // Each exported individual's virtual card, bound to his badge.
  EXPECT_EQ(colonne(U("select BADGE || '=' || BADGE_NUM || '=' || STIDMODILEID x from BADGE "
                      "where STIDMODILEID = 1 order by BADGE")),
            (QStringList{U("1610010=") + CarteVirtuelle(1610010) + U("=1"),
                         U("1610020=") + CarteVirtuelle(1610020) + U("=1")}));
  // A second export replaces the cards, never doubles them.
  stid.Exporter(r, DivisionsAB, dossier, DateTime::fromDateTime(2025, 2, 10, 14, 31));
  // The second export is stamped a minute later and writes another file, yet two cards remain: a
  // card is tied to its badge, not to the file.
  EXPECT_EQ(entier(U("select count(*) from BADGE where STIDMODILEID = 1")), 2);
}

// Exports within the same second each keep a file of their own, and a
// failed one removes only what it wrote: the earlier file, whose cards
// stay bound, is left whole.
TEST_F(ExportsBadgesTest, AnExportOfTheSameSecondNeverTakesTheEarlierFile) {
  ReglagesSTID r{U("CONF"), U("CARTE"), QString()};
  TExportSTIDMobileID stid;
  const QString dossier = tmp.filePath(U("BadgesVirtuelsExports"));
  // One fixed instant for all three exports, so their names are bound to collide.
  const DateTime quand = DateTime::fromDateTime(2025, 2, 10, 14, 30, 12);
  const QString premier = stid.Exporter(r, DivisionsAB, dossier, quand);
  const QByteArray contenu = lire(premier);
  // Checked first because lire gives empty bytes for a missing file, and two empty results would
  // make the later comparison meaningless.
  ASSERT_FALSE(contenu.isEmpty());
  const QString second = stid.Exporter(r, DivisionsAB, dossier, quand);
  EXPECT_EQ(QFileInfo(premier).fileName(), U("BadgesVirtuels.2025.02.10_14H30m12s.csv"));
  // The second file takes the suffix "_2", and the first keeps its plain name.
  EXPECT_EQ(QFileInfo(second).fileName(), U("BadgesVirtuels.2025.02.10_14H30m12s_2.csv"));
  EXPECT_EQ(lire(premier), contenu);
  // A third one refused by the database: its own file goes, the others stay.
  exec(U("create exception E_TEST_REFUS 'refusé par le test'"));
  // Refuses the update that marks a virtual card, so the export fails on the database side. The
  // exception has to be created before the trigger that names it.
  exec(U("create trigger T_TEST_REFUS for BADGE before update as begin if (new.STIDMODILEID = 1) then exception "
         "E_TEST_REFUS; end"));
  EXPECT_THROW(stid.Exporter(r, DivisionsAB, dossier, quand), std::exception);
  EXPECT_EQ(QDir(dossier).entryList(QDir::Files, QDir::Name),
            (QStringList{U("BadgesVirtuels.2025.02.10_14H30m12s.csv"), U("BadgesVirtuels.2025.02.10_14H30m12s_2.csv")}));
  EXPECT_EQ(lire(premier), contenu);
  // The failed export is rolled back, so the two cards bound earlier are still there.
  EXPECT_EQ(entier(U("select count(*) from BADGE where STIDMODILEID = 1")), 2);
}

// The virtual badges' file holds names, e-mails and card numbers: its
// owner's alone, whatever the umask.
TEST_F(ExportsBadgesTest, VirtualBadgesFileIsTheOwnersAlone) {
  // Under 022 a file created with default rights would be readable by everyone (0644), so finding
  // 0600 proves that the export sets the rights itself.
  const mode_t masque = ::umask(022);
  struct Remise {
    mode_t m;
    // The umask belongs to the whole process. Restoring it in a destructor also covers the early
    // return of a failed ASSERT, so later tests keep theirs.
    ~Remise() { ::umask(m); }
  } remise{masque};
  TExportSTIDMobileID stid;
  const QString chemin = stid.Exporter(ReglagesSTID{U("c"), U("d"), QString()}, DivisionsAB,
                                       tmp.filePath(U("BadgesVirtuelsExports")));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(chemin).constData(), &st), 0);
  // The mask drops the file-type bits that st_mode also holds and leaves only the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0600u) << chemin.toStdString();
}

TEST_F(ExportsBadgesTest, VirtualBadgesWithoutIndividualWriteNothing) {
  TExportSTIDMobileID stid;
  const QString dossier = tmp.filePath(U("vide"));
  try {
    // The settings only need to be neither empty nor the defaults to get past their own check; the
    // id -1 then matches nobody.
    stid.Exporter(ReglagesSTID{U("c"), U("d"), QString()}, {U("INDIVIDU.ID = -1"), QString()}, dossier);
    FAIL() << "no individual";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Aucun individu à exporter"));
  }
  EXPECT_TRUE(QDir(dossier).entryList(QDir::Files).isEmpty());
  EXPECT_EQ(entier(U("select count(*) from BADGE where STIDMODILEID = 1")), 0);
}

TEST_F(ExportsBadgesTest, VirtualCardsStandOnlyWithTheirFile) {
  // A folder that refuses the file: it cannot be written.
  const DossierRefuse refuse;
  const QString dossier = refuse.chemin();
  TExportSTIDMobileID stid;
  EXPECT_THROW(stid.Exporter(ReglagesSTID{U("c"), U("d"), QString()}, DivisionsAB, dossier,
                             DateTime::fromDateTime(2025, 2, 10, 14, 30)),
               std::exception);
  EXPECT_EQ(entier(U("select count(*) from BADGE where STIDMODILEID = 1")), 0);
  // The marked cards are counted above; this one looks by card number, so a row left behind
  // without its mark would be found too.
  EXPECT_EQ(entier(U("select count(*) from BADGE where BADGE_NUM starting with '22'")), 0);
}

// The failure comes from the card table this time, not from the disk; both sides have to end up
// empty.
TEST_F(ExportsBadgesTest, AVirtualCardsMarkTheDatabaseRefusesWritesNothing) {
  // The card's mark refused (a full disk stands as a refusal): no card, no file.
  exec(U("create exception E_TEST_REFUS 'refusé par le test'"));
  exec(U("create trigger T_TEST_REFUS for BADGE before update as begin if (new.STIDMODILEID = 1) then exception "
         "E_TEST_REFUS; end"));
  const QString dossier = tmp.filePath(U("refus"));
  TExportSTIDMobileID stid;
  try {
    stid.Exporter(ReglagesSTID{U("c"), U("d"), QString()}, DivisionsAB, dossier, DateTime::fromDateTime(2025, 2, 10, 14, 30));
    FAIL() << "exported";
  } catch (const std::exception& e) {
    // The database's own text must reach the caller. It is searched for inside the message, since
    // the driver may add words around it.
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains(U("refusé par le test"))) << e.what();
  }
  EXPECT_TRUE(QDir(dossier).entryList(QDir::Files).isEmpty());
  EXPECT_EQ(entier(U("select count(*) from BADGE where BADGE_NUM starting with '22'")), 0);
}

TEST_F(ExportsBadgesTest, HeaderTakesTheConfigurationColumnWhole) {
  // The cut name holds 30 of the 31 characters and is in lower case: it is recognised despite its
  // case and replaced whole, while its neighbours a and b stay as they are.
  EXPECT_EQ(TExportSTIDMobileID::RetablirEntete(U("a,configuration de blue mobile i,b")),
            U("a,Configuration de Blue Mobile ID,b"));
  // A name already whole stays the same, so the missing letter is not added a second time.
  EXPECT_EQ(TExportSTIDMobileID::RetablirEntete(U("Configuration de Blue Mobile ID")),
            U("Configuration de Blue Mobile ID"));
  // The settings reach the statement quoted.
  EXPECT_TRUE(TExportSTIDMobileID::Requete(ReglagesSTID{U("Conf'1"), U("D"), QString()}, {})
                  .contains(U("'Conf''1' as \"Configuration de Blue Mobile ID\"")));
}

TEST_F(ExportsBadgesTest, VirtualBadgesMailCarriesOnlyTheFileAndItsFailureIsRaised) {
  // Takes the place of real sending and keeps each message in Journal, so no server is needed.
  TransportMailEnregistreur transport;
  TExportSTIDMobileID stid;
  EXPECT_EQ(stid.Sujet(), U("Badges virtuels etablissement : Lycée Jean Moulin"));
  // The file has to exist before Envoyer, which attaches it by its path.
  const QString fichier = tmp.filePath(U("BadgesVirtuels.csv"));
  {
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("a,b\r\n");
  }
  ReglagesSTID r{U("c"), U("d"), U("badges@stid.example")};
  stid.Envoyer(r, fichier);
  ASSERT_EQ(transport.Journal.size(), 1);
  // A reference into the journal: it is read before the second send, which could add an entry and
  // move the list's contents.
  const MessageMail& m = transport.Journal[0].Message;
  EXPECT_EQ(m.AdressTo, QStringList{U("badges@stid.example")});
  EXPECT_EQ(m.Subject, U("Badges virtuels etablissement : Lycée Jean Moulin"));
  EXPECT_EQ(m.Msg, QStringList{U("badges virtuels")});
  EXPECT_EQ(m.Files, QStringList{fichier});
  // From here on sends fail with this text, which must come out of Envoyer unchanged as the
  // error's message.
  transport.TexteEchec = U("Serveur SMTP injoignable");
  EXPECT_EQ(MessageErreur([&] { stid.Envoyer(r, fichier); }), U("Serveur SMTP injoignable"));
}

TEST_F(ExportsBadgesTest, VirtualBadgesMailReachesTheSmtpServerWithItsFile) {
  // Where the local server cannot run, the test is skipped rather than failed.
  if (!SmtpSink::Disponible()) GTEST_SKIP() << SmtpSink::RaisonIndisponible().toStdString();
  SmtpSink sink(SmtpSink::Mode::StartTls);
  // Gives the mail module the local server's certificate as its authority, so the encrypted
  // connection can be verified; other settings read as empty. The function holds sink by
  // reference, so it is removed again before sink goes out of scope.
  SetLecteurReglagePoste([&](const QString& section, const QString& cle) {
    return section == U("Mail") && cle == U("FichierCA") ? sink.FichierCertificat() : QString();
  });
  // The lower-case column names are quoted because the database would otherwise fold them to upper
  // case. The default recipient differs on purpose from the one passed to Envoyer.
  exec("insert into PARAM_MAIL (COMPUTER_NAME, \"host\", \"from\", PORT, SSLTYPE, \"user\", \"pass\", ADRESSTO) "
       "values (?, '127.0.0.1', 'cantine@ecole.example', ?, 2, ?, ?, 'defaut@ecole.example')",
       {GetNomOrdinateur(), sink.Port(), SmtpSink::Utilisateur, SmtpSink::MotDePasse});
  const QString fichier = tmp.filePath(U("BadgesVirtuels.csv"));
  {
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("nom,prenom\r\nMARTIN,Léa\r\n");
  }
  TExportSTIDMobileID stid;
  stid.Envoyer(ReglagesSTID{U("c"), U("d"), U("badges@stid.example")}, fichier);
  // Done straight after the send and before the ASSERT lines, whose early return would leave the
  // reader in place for other tests.
  SetLecteurReglagePoste(nullptr);
  ASSERT_EQ(sink.Messages().size(), 1);
  const QJsonObject recu = sink.Messages()[0];
  // Exactly one recipient, the one from the settings: the default stored in PARAM_MAIL is neither
  // used instead nor added.
  EXPECT_EQ(recu["rcpt_tos"].toArray().toVariantList(), QVariantList{U("badges@stid.example")});
  EXPECT_EQ(recu["subject"].toString(), U("Badges virtuels etablissement : Lycée Jean Moulin"));
  EXPECT_TRUE(recu["tls"].toBool());
  const QJsonArray pj = recu["attachments"].toArray();
  ASSERT_EQ(pj.size(), 1);
  // The attachment carries the bare file name, not the path on the workstation.
  EXPECT_EQ(pj[0].toObject()["name"].toString(), U("BadgesVirtuels.csv"));
  // Decoded and compared as bytes, so the accent and the line ends must have crossed the mail
  // encoding unchanged.
  EXPECT_EQ(QByteArray::fromBase64(pj[0].toObject()["base64"].toString().toLatin1()),
            QByteArray("nom,prenom\r\nMARTIN,Léa\r\n"));
}
