// The reports database module on a copy of the school and its Etats.gdb:
// the connection, the numbering of copies per designation (one key whatever
// its case, numbers taken in the archiving transaction), the purge that
// keeps validated documents, and the reopening of a copy.
#include "platform/db/db_error.h"
#include "platform/testing/test_support.h"
#include "reports/framework/etats_test_support.h"
#include <QtCore/QFile>
#include <set>
#include <thread>

namespace {

TEST_F(EtatsTest, ConnectionOnAMissingThenACreatedReportsDatabase) {
  struct Cas {
    bool afficher;
    int messages;
  };
  // The second argument only decides whether the failure is shown; the module stays unconnected in
  // both cases. Each case has its own module, so no state carries over.
  for (const Cas& c : {Cas{true, 1}, Cas{false, 0}}) {
    ui.shown.clear();
    TDataModEtat module;
    module.ConnecterBaseEtats(true, c.afficher);
    EXPECT_FALSE(module.Connectee());
    // An assertion that stops the test, because the next line reads shown[0] and would run past an
    // empty list.
    ASSERT_EQ(ui.shown.size(), c.messages) << c.afficher;
    if (c.messages > 0) EXPECT_EQ(ui.shown[0].text, TDataModEtat::MessageBaseInaccessible);
  }
  EXPECT_TRUE(TDataModEtat::MessageBaseInaccessible.contains(U("Vérifier que la base \"Etats.gdb\" existe")));
  EXPECT_EQ(QFileInfo(cheminEtats()).fileName(), U("Etats.gdb"));
  EXPECT_EQ(QFileInfo(cheminEtats()).absolutePath(), QFileInfo(dbPath).absolutePath());

  creerBaseEtats();
  ui.shown.clear();
  TDataModEtat& module = connecter();
  EXPECT_TRUE(module.Connectee());
  EXPECT_TRUE(ui.shown.isEmpty());
  // A first argument of false disconnects, and does so without a message even though messages are
  // allowed.
  module.ConnecterBaseEtats(false, true);
  EXPECT_FALSE(module.Connectee());
  EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(EtatsTest, CopiesAreNumberedPerDesignationWhateverItsCase) {
  TDataModEtat& m = connecter();
  // An unknown designation reads as 0 and not archived; it is not an error.
  EXPECT_EQ(m.GetDernierNumero(U("Passages")), 0);
  EXPECT_FALSE(m.EstArchive(U("Passages")));

  // Two copies without any reactivation of the form between them, then
  // the same report under another case: one sequence.
  struct Cas {
    const char* designation;
    int num;
  };
  // The first four are one key and count 1, 2, 3, 4 across the three spellings; the last is
  // another key and starts again at 1.
  const Cas cas[] = {{"Passages", 1}, {"Passages", 2}, {"PASSAGES", 3}, {"passages", 4}, {"Liste des élèves", 1}};
  QStringList attendu;
  for (const Cas& c : cas) {
    const TDataModEtat::Archive a = m.ArchiverEtatSuivant(U(c.designation), petitEtat());
    EXPECT_EQ(a.num, c.num) << c.designation;
    EXPECT_GT(a.id, 0);
    // Each copy keeps the spelling it was archived under, even though the numbering ignores case.
    attendu << U(c.designation) + QLatin1Char('|') + QString::number(c.num);
  }
  EXPECT_EQ(copies(), attendu);
  EXPECT_EQ(m.GetDernierNumero(U("pAsSaGeS")), 4);
  EXPECT_TRUE(m.EstArchive(U("PASSAGES")));
  // Five copies, but only two keys.
  EXPECT_EQ(scalarEtats(U("select count(*) from ETATS")).toInt(), 2);
  EXPECT_EQ(scalarEtats(U("select LASTNUM from ETATS where DESIGNATION = 'Passages'")).toInt(), 4);
  // No SetArchive call came before this: archiving a copy turns the switch on by itself.
  EXPECT_EQ(scalarEtats(U("select IS_ARCHIVE from ETATS where DESIGNATION = 'Passages'")).toInt(), 1);

  // The switch reaches the key whatever the case, and makes it when missing.
  m.SetArchive(U("PASSAGES"), false);
  EXPECT_FALSE(m.EstArchive(U("Passages")));
  m.SetArchive(U("Bilan"), true);
  EXPECT_TRUE(m.EstArchive(U("bilan")));
  // Making the key through the switch uses up no number, so its last number is still 0.
  EXPECT_EQ(m.GetDernierNumero(U("Bilan")), 0);
  EXPECT_EQ(scalarEtats(U("select count(*) from ETATS")).toInt(), 3);
}

TEST_F(EtatsTest, AnExplicitNumberIsKeptAndLastNumIsTheLargest) {
  TDataModEtat& m = connecter();
  struct Cas {
    int lastnum;  // before
    int num;
    int lastnumApres;
  };
  // LASTNUM becomes the larger of the two: 12 and 58 give 58, 12 and 5 leave 12. In the third case
  // no row is inserted beforehand, so the archiving has to create the key.
  for (const Cas& c : {Cas{12, 58, 58}, Cas{12, 5, 12}, Cas{0, 1, 1}}) {
    execEtats(U("delete from ETATS"));
    if (c.lastnum > 0) execEtats(U("insert into ETATS (DESIGNATION, IS_ARCHIVE, LASTNUM) values ('Ordre', 0, ?)"), {c.lastnum});
    const int id = m.ArchiverEtat(U("Ordre"), petitEtat(), c.num);
    EXPECT_EQ(scalarEtats(U("select NUM from ARCHIVE_ETATS where ID = ?"), {id}).toInt(), c.num);
    EXPECT_EQ(m.GetDernierNumero(U("Ordre")), c.lastnumApres) << c.lastnum << " " << c.num;
    // The inserted rows start with IS_ARCHIVE at 0, so an explicit number turns the switch on too.
    EXPECT_TRUE(m.EstArchive(U("Ordre")));
  }
}

// An older reports database may hold one designation under two cases (no
// unique key): both rows are one key, and both follow.
TEST_F(EtatsTest, AnOlderDatabaseWithTwoRowsOfOneKeyKeepsOneSequence) {
  auto att = Attachment::create(TDataModEtat::OptionsBaseEtats(*ini));
  Schema::applyScript(*att,
                      U("create table ETATS (DESIGNATION varchar(60), IS_ARCHIVE integer, LASTNUM integer);\n"
                        "create table ARCHIVE_ETATS (ID integer not null primary key, DESIGNATION varchar(60), "
                        "JOUR timestamp, NUM integer, ETAT blob sub_type 0);\n"
                        "create generator ARCHIVE_ETATS;\n"
                        "insert into ETATS values ('Passages', 1, 3);\n"
                        "insert into ETATS values ('PASSAGES', 0, 7);\n"),
                      U("ancienne.sql"));
  // The script's attachment is released before the module opens the same database.
  att->detach();
  TDataModEtat& m = connecter();
  // The two rows hold 3 and 7; the larger counts, so the next copy is 8 and cannot reuse a number
  // from either row.
  EXPECT_EQ(m.GetDernierNumero(U("Passages")), 7);
  EXPECT_EQ(m.ArchiverEtatSuivant(U("Passages"), petitEtat()).num, 8);
  // Both rows are brought level, from 3 and 7 to 8, and both switches are on although one was 0.
  EXPECT_EQ(scalarEtats(U("select count(*) from ETATS where LASTNUM = 8 and IS_ARCHIVE = 1")).toInt(), 2);
  m.SetArchive(U("passages"), false);
  EXPECT_EQ(scalarEtats(U("select count(*) from ETATS where IS_ARCHIVE = 0")).toInt(), 2);
}

// Two workstations archiving the same report at the same moment.
TEST_F(EtatsTest, TwoAttachmentsArchivingOneDesignationGetDistinctNumbers) {
  connecter();
  const ConnectionOptions options = TDataModEtat::OptionsBaseEtats(*ini);
  // Each module gets the connection options directly and opens its own attachment, so the two
  // compete in the database as two workstations would.
  TDataModEtat poste1(nullptr, options), poste2(nullptr, options);
  poste1.ConnecterBaseEtats(true, false);
  poste2.ConnecterBaseEtats(true, false);
  ASSERT_TRUE(poste1.Connectee() && poste2.Connectee());
  constexpr int parPoste = 12;
  const PreparedReport etat = petitEtat();
  std::vector<int> nums1, nums2;
  std::string erreur1, erreur2;
  // An exception leaving a std::thread would end the whole program, so its text is kept and
  // compared after the joins. Each thread writes only to its own vector and string and shares just
  // the const report, so no lock is needed.
  auto archiver = [&](TDataModEtat* m, std::vector<int>* nums, std::string* erreur) {
    try {
      for (int i = 0; i < parPoste; ++i) nums->push_back(m->ArchiverEtatSuivant(U("Passages"), etat).num);
    } catch (const std::exception& e) {
      *erreur = e.what();
    }
  };
  std::thread t1(archiver, &poste1, &nums1, &erreur1), t2(archiver, &poste2, &nums2, &erreur2);
  t1.join();
  t2.join();
  EXPECT_EQ(erreur1, "");
  EXPECT_EQ(erreur2, "");
  std::set<int> tous(nums1.begin(), nums1.end());
  tous.insert(nums2.begin(), nums2.end());
  // The set drops duplicates, so 24 entries mean that no number was given twice. With 24 also the
  // largest, the numbers from 1 to 24 were used without a gap.
  EXPECT_EQ(tous.size(), std::size_t(2 * parPoste));
  EXPECT_EQ(*tous.rbegin(), 2 * parPoste);
  EXPECT_EQ(scalarEtats(U("select count(distinct NUM) from ARCHIVE_ETATS")).toInt(), 2 * parPoste);
  EXPECT_EQ(scalarEtats(U("select LASTNUM from ETATS")).toInt(), 2 * parPoste);
}

TEST_F(EtatsTest, ThePurgeByDateKeepsTheCopiesOfValidatedDocuments) {
  TDataModEtat& m = connecter();
  struct Cas {
    int id;
    const char* designation;
    DateTime jour;
    bool reste;
  };
  // The limit is midnight on 1 September 2024 and is exclusive: 23:59 the day before goes, 00:00
  // stays. Copies 3, 4 and 6 are older but are kept for their designation, number 6 showing that
  // case does not matter there. Copy 5 has the same date as copy 4 and goes.
  const Cas cas[] = {
      {1, "Passages", DateTime::fromDateTime(2024, 8, 31, 23, 59, 0), false},
      {2, "Passages", DateTime::fromDateTime(2024, 9, 1, 0, 0, 0), true},
      {3, "Fiche quotidienne d'encaissements", DateTime::fromDateTime(2023, 5, 4, 17, 0, 0), true},
      {4, "Ordre de recettes Restauration validé", DateTime::fromDateTime(2023, 6, 30, 9, 0, 0), true},
      {5, "Liste des élèves", DateTime::fromDateTime(2023, 6, 30, 9, 0, 0), false},
      {6, "FICHE QUOTIDIENNE D'ENCAISSEMENTS", DateTime::fromDateTime(2022, 1, 3, 8, 0, 0), true},
  };
  int partent = 0;
  for (const Cas& c : cas) {
    copieDatee(c.id, U(c.designation), 1, c.jour);
    if (!c.reste) ++partent;
  }
  // Two copies leave, 1 and 5. The result counts the rows deleted, not the old ones that were
  // spared.
  EXPECT_EQ(m.PurgerArchives(QDate(2024, 9, 1)), partent);
  for (const Cas& c : cas)
    EXPECT_EQ(scalarEtats(U("select count(*) from ARCHIVE_ETATS where ID = ?"), {c.id}).toInt(), c.reste ? 1 : 0) << c.id;
  // A second purge with the same date finds nothing more, so the spared copies are not counted.
  EXPECT_EQ(m.PurgerArchives(QDate(2024, 9, 1)), 0);
}

TEST_F(EtatsTest, ACopyReopensAsArchivedAndAVanishedOrForeignOneIsSaid) {
  TDataModEtat& m = connecter();
  PreviewSample sample;
  const PreparedReport etat = sample.report->prepare();
  // Several pages, so that the comparison of dumps below covers more than a single page.
  ASSERT_EQ(etat.pageCount(), 3);
  const TDataModEtat::Archive a = m.ArchiverEtatSuivant(U("Liste des élèves"), etat);
  EXPECT_EQ(m.ChargerArchive(a.id).dump(), etat.dump());
  // Nothing is written beside the program.
  EXPECT_FALSE(QFile::exists(U("temp.frp")));

  struct Cas {
    const char* nom;
    std::function<int()> preparer;
    QString message;
    int lignes;  // the copies left after the attempt
  };
  // The cases run in order on one database: the first deletes the only copy and leaves 0, the
  // second adds copy 900 and leaves 1. Loading a copy that cannot be read must not remove it.
  const Cas cas[] = {
      {"supprimée", [&] { m.SupprimerArchiveId(a.id); return a.id; }, TDataModEtat::MessageArchiveAbsente, 0},
      {"étrangère",
       [&] {
         copieDatee(900, U("Ancien"), 1, DateTime::now());
         // The row is first stored as a normal copy, then its content is replaced by bytes the
         // loader does not support.
         execEtats(U("update ARCHIVE_ETATS set ETAT = ? where ID = 900"), {QByteArray("FRF2 prepared")});
         return 900;
       },
       U("Format d'état archivé non pris en charge"), 1},
  };
  for (const Cas& c : cas) {
    const int id = c.preparer();
    try {
      m.ChargerArchive(id);
      // Reached only when the load returns instead of throwing.
      ADD_FAILURE() << c.nom;
    } catch (const Error& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()), c.message) << c.nom;
    }
    EXPECT_EQ(copies().size(), c.lignes) << c.nom;
  }
}

TEST_F(EtatsTest, DeletionsByDesignationAndNumberOrById) {
  TDataModEtat& m = connecter();
  for (int i = 0; i < 3; ++i) m.ArchiverEtat(U("Ordre de recettes Restauration validé"), petitEtat(), 10 + i);
  m.ArchiverEtat(U("Autre"), petitEtat(), 11);
  // Number 0 is no wildcard: it matches none of the copies 10, 11 and 12, and all four stay.
  m.SupprimerArchive(U("Ordre de recettes Restauration validé"), 0);
  EXPECT_EQ(copies().size(), 4);
  // "Autre" also has a number 11 and must survive, so the deletion has to match designation and
  // number together.
  m.SupprimerArchive(U("Ordre de recettes Restauration validé"), 11);
  EXPECT_EQ(copies(), (QStringList{U("Ordre de recettes Restauration validé|10"), U("Ordre de recettes Restauration validé|12"),
                                   U("Autre|11")}));
}

// A failing write is raised (and logged), no longer silent.
TEST_F(EtatsTest, AFailingArchiveOrSwitchIsRaised) {
  TDataModEtat& m = connecter();
  // 70 characters, more than the varchar(60) that the older tables above give DESIGNATION.
  const QString tropLongue(70, QLatin1Char('X'));
  EXPECT_THROW(m.ArchiverEtatSuivant(tropLongue, petitEtat()), std::exception);
  EXPECT_THROW(m.ArchiverEtat(tropLongue, petitEtat(), 3), std::exception);
  EXPECT_THROW(m.SetArchive(tropLongue, true), std::exception);
  EXPECT_TRUE(copies().isEmpty());
  // A refused copy leaves no key row behind either, so a failure does not use up a number.
  EXPECT_EQ(scalarEtats(U("select count(*) from ETATS")).toInt(), 0);
}

}  // namespace
