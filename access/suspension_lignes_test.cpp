// The suspension rows of an owner and of an individual, read from and
// written to the school: what the grids show and what a save leaves.
#include "access/custom_allow_acces.h"
#include "access/suspension_lignes.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/write_guard.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {
using namespace Ecole;
// chargerMarc writes 14200 out in its query instead of using this constant, so the two have to
// change together.
constexpr int Marc = Suspensions::Individu;

// Adds helpers that load rows through one shared dataset, save them in a committed transaction and
// read the outcome back with separate queries. Each test edits its own TLignesSuspension, so the
// counts asserted after a save come from the tables and not from the rows in memory.
class LignesSuspensionTest : public EcoleConnecteeTest {
protected:
  // Reads the table directly, independently of the code under test. Being a set, the result
  // ignores the order of the rows and would hide a duplicate.
  QSet<int> inactifs(int individu) {
    TZylClientDataSet q;
    q.SetConnection(&sql);
    q.OpenSQL(U("select SUSPENSION from SUSPENSION_INACTIF where INDIVIDU = ") + QString::number(individu));
    QSet<int> s;
    for (q.First(); !q.Eof(); q.Next()) s.insert(q.Fields(0).AsInteger());
    return s;
  }
  // Marc's rows as his file reads them.
  void chargerMarc(TLignesSuspension& l) {
    ds.SetConnection(&sql);
    ds.Close();
    // The sort by regroupement brings the division's and the regime's rows ahead of his own;
    // Charger counts inherited rows from that order.
    ds.SetText(U("select * from SUSPENSION where (regroupement = 5 and valeur = 14200) or (regroupement = 2 and "
                 "valeur = 14200) or (regroupement = 3 and valeur = 14200) order by regroupement, id"));
    ds.Open();
    l.Charger(ds, inactifs(Marc));
  }
  void chargerDivision(TLignesSuspension& l, int division) {
    ds.SetConnection(&sql);
    ds.Close();
    ds.SetText(U("select * from SUSPENSION where regroupement = 2 and valeur = ") + QString::number(division));
    ds.Open();
    // No switch-offs are passed, so each loaded row comes out with Actif true.
    l.Charger(ds);
  }
  // Draws each id from the database generator that bears the table's name, stepping it by 1. The
  // lambda holds the fixture's pointer, so it must not outlive the test.
  TLignesSuspension::NouvelId nouvelId() {
    return [this](const QString& table) {
      return scalar(U("select gen_id(") + table + U(", 1) from rdb$database")).toInt();
    };
  }
  void enregistrerMarc(TLignesSuspension& l) {
    WriteGuard g(sql);
    l.EnregistrerIndividu(g.transaction(), Marc, nouvelId());
    // Skipped when the save throws; the guard is then destroyed without a commit, which is what
    // the refusal tests rely on.
    g.commit();
  }
  int compte(const QString& q, const QVariantList& p = {}) { return scalar(q, p).toInt(); }
  static int indexDe(const TLignesSuspension& l, int id) {
    for (int i = 0; i < l.Count(); ++i)
      if (l.Ligne(i).Id == id) return i;
    return -1;
  }
  // Asks the access decision itself, so a test can check the effect of the rows and not just their
  // content.
  bool suspendu(int service, DateTime moment) {
    TZylClientDataSet q;
    q.SetConnection(&sql);
    return TCustomAllowAcces::EstSuspendu(Marc, q, true, service, moment);
  }
  TZylClientDataSet ds;
};

TEST_F(LignesSuspensionTest, AnIndividualSeesHisDivisionsAndRegimesRowsFirstWithTheirSwitchOffs) {
  TLignesSuspension l;
  chargerMarc(l);
  // Has to stop the test on a short list: l is not const, so Ligne(i) below would silently add
  // empty rows instead of failing.
  ASSERT_EQ(l.Count(), 2 + Suspensions::NombrePropres);
  EXPECT_EQ(l.PremiereLignePropre(), 2);
  const TLigneSuspension& division = l.Ligne(0);
  EXPECT_EQ(division.Id, Suspensions::DeDivision);
  EXPECT_EQ(division.Regroupement, 2);
  EXPECT_EQ(division.Service, TLignesSuspension::TousServices) << "stored without service";
  EXPECT_EQ(TLignesSuspension::TexteDate(division.Debut), U("10/03/2025"));
  // The empty hour stands for the whole day, unlike the regime's row below, which starts at 18:00.
  EXPECT_TRUE(division.HeureDebut.isNull());
  EXPECT_TRUE(division.Actif);
  const TLigneSuspension& regime = l.Ligne(1);
  EXPECT_EQ(regime.Regroupement, 3);
  EXPECT_EQ(TLignesSuspension::TexteHeure(regime.HeureDebut), U("18:00"));
  EXPECT_TRUE(regime.Fin.isNull());
  EXPECT_TRUE(l.Heritee(1));
  EXPECT_FALSE(l.Heritee(2));
  EXPECT_EQ(l.Ligne(2).Id, Suspensions::PremierePropre);
  EXPECT_FALSE(l.Ligne(2).Actif) << "switched off for him";
  EXPECT_TRUE(l.Ligne(3).Actif);
  // The refusal must also leave the row as it was, hence the check of the service on the next
  // line.
  EXPECT_FALSE(l.ViderLigne(0));
  EXPECT_EQ(l.Ligne(0).Service, TLignesSuspension::TousServices) << "an inherited row cannot be emptied";
}

TEST_F(LignesSuspensionTest, UntickingAnInheritedRowSwitchesItOffForHimAloneAndKeepsEveryOwnRow) {
  // Another member has switched off the same division row. The save deletes by INDIVIDU, so this
  // mark has to survive it.
  exec(U("insert into SUSPENSION_INACTIF (ID, INDIVIDU, SUSPENSION) values (14299, ?, ?)"),
       {Individu::BernardEmma, Suspensions::DeDivision});
  TLignesSuspension l;
  chargerMarc(l);
  l.Ligne(0).Actif = false;
  l.Ligne(2).Actif = true;  // his own first one back on
  enregistrerMarc(l);
  // The two marks have been swapped: his own first row left the list and the division's row
  // entered it.
  EXPECT_EQ(inactifs(Marc), QSet<int>{Suspensions::DeDivision});
  EXPECT_EQ(inactifs(Individu::BernardEmma), (QSet<int>{2, Suspensions::DeDivision})) << "another's marks stay";
  // In memory this row has service 6, read from a null. Had the save written it, SERVICE would now
  // be 6, so the null proves that it was skipped.
  EXPECT_EQ(compte(U("select count(*) from SUSPENSION where ID = ? and REGROUPEMENT = 2 and VALEUR = ? and SERVICE is "
                     "null and CAUSE = 'Sortie pédagogique'"),
                   {Suspensions::DeDivision, Suspensions::Division}),
            1)
      << "the division's row itself is not touched";
  EXPECT_EQ(compte(U("select count(*) from SUSPENSION where REGROUPEMENT = 5 and VALEUR = ?"), {Marc}),
            Suspensions::NombrePropres);
  // One day after the division's row starts on 10/03/2025; with that row off for him, service 1 is
  // open.
  EXPECT_FALSE(suspendu(1, DateTime::fromDateTime(2025, 3, 11, 12, 0)));
}

// A row the user emptied is deleted, and only it: the others of the owner,
// loaded or not, stay as they are.
TEST_F(LignesSuspensionTest, AnEmptiedRowIsDeletedAndNoOtherRowOfTheOwnerIsLost) {
  TLignesSuspension l;
  chargerMarc(l);
  // Written by another workstation after the file was read.
  exec(U("insert into SUSPENSION (ID, REGROUPEMENT, VALEUR, SERVICE, CAUSE) values (14290, 5, ?, 1, 'Ailleurs')"),
       {Marc});
  // Looked up by id, so the test does not depend on the row's position in the list.
  const int i = indexDe(l, Suspensions::PremierePropre + 7);
  ASSERT_TRUE(l.ViderLigne(i));
  enregistrerMarc(l);
  EXPECT_EQ(compte(U("select count(*) from SUSPENSION where ID = ?"), {Suspensions::PremierePropre + 7}), 0);
  // One row deleted and one inserted from outside cancel out, so the count is back to
  // NombrePropres.
  EXPECT_EQ(compte(U("select count(*) from SUSPENSION where REGROUPEMENT = 5 and VALEUR = ?"), {Marc}),
            Suspensions::NombrePropres);
  EXPECT_EQ(compte(U("select count(*) from SUSPENSION where ID = 14290")), 1);
  EXPECT_EQ(compte(U("select count(*) from SUSPENSION where ID in (?, ?)"),
                   {Suspensions::DeDivision, Suspensions::DeRegime}),
            2);
  // The list is deleted and rebuilt from the Actif marks on each save, so an untouched mark has to
  // come through that rewrite.
  EXPECT_EQ(inactifs(Marc), QSet<int>{Suspensions::PremierePropre}) << "the switched-off own row stays off";
}

TEST_F(LignesSuspensionTest, ClearedDatesAndHoursAreStoredNullAndAnEditedServiceIsWritten) {
  TLignesSuspension l;
  chargerMarc(l);
  TLigneSuspension& r = l.Ligne(indexDe(l, Suspensions::PremierePropre + 1));
  // Starts from a real date, so the blank mask is seen to reset it.
  DateTime vide = DateTime::fromDate(2000, 1, 1);
  ASSERT_TRUE(TLignesSuspension::LireDate(U("  /  /    "), &vide));
  r.Fin = vide;
  ASSERT_TRUE(TLignesSuspension::LireHeure(U("14:30"), &r.HeureDebut));
  r.Service = 7;
  enregistrerMarc(l);
  const int id = Suspensions::PremierePropre + 1;
  // An hour is stored as a full timestamp on 1899-12-30, so the condition names that day as well.
  // DEBUT is included to show that an unedited column keeps its value.
  EXPECT_EQ(compte(U("select count(*) from SUSPENSION where ID = ? and FIN is null and DEBUT = '2025-05-02' and "
                     "SERVICE = 7 and HEURE_DEBUT = '1899-12-30 14:30:00'"),
                   {id}),
            1);
  // The hour cleared in turn.
  chargerMarc(l);
  // Typed blanks this time, after spaces for the date above: both forms of an empty mask give the
  // empty value.
  ASSERT_TRUE(TLignesSuspension::LireHeure(U("__:__"), &l.Ligne(indexDe(l, id)).HeureDebut));
  enregistrerMarc(l);
  EXPECT_EQ(compte(U("select count(*) from SUSPENSION where ID = ? and HEURE_DEBUT is null"), {id}), 1);
}

TEST_F(LignesSuspensionTest, MaskTextsReadAsValuesOnlyWhenBlankOrComplete) {
  // `date` picks the reader and `lu` is the expected return. `valeur` is compared only after a
  // successful read, so the "x" entries are never looked at.
  struct Cas {
    const char* texte;
    bool date;
    bool lu;
    const char* valeur;
  };
  const Cas cas[] = {{"  /  /    ", true, true, ""},       {"__/__/____", true, true, ""},
                     {"05/03/2025", true, true, "05/03/2025"}, {"05/03/20__", true, false, "x"},
                     {"31/02/2025", true, false, "x"},      {"  :  ", false, true, ""},
                     {"07:05", false, true, "07:05"},       {"7_:__", false, false, "x"},
                     {"25:00", false, false, "x"}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.texte);
    // A recognisable start value: a refused text must leave it, and a blank one must replace it
    // with the empty value.
    DateTime v = DateTime::fromDate(1999, 9, 9);
    const bool lu = c.date ? TLignesSuspension::LireDate(U(c.texte), &v) : TLignesSuspension::LireHeure(U(c.texte), &v);
    EXPECT_EQ(lu, c.lu);
    if (lu) {
      EXPECT_EQ(c.date ? TLignesSuspension::TexteDate(v) : TLignesSuspension::TexteHeure(v), U(c.valeur));
    } else {
      EXPECT_EQ(v, DateTime::fromDate(1999, 9, 9)) << "left as it was";
    }
  }
}

// "Tous services" is stored as 6 whether or not SERVICE has that row, and the
// decision then suspends every service.
class TousServicesTest : public LignesSuspensionTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TousServicesTest, IsStoredAsSixAndSuspendsEveryService) {
  // The parameter false removes the SERVICE row, to show that neither the save nor the decision
  // needs it.
  if (!GetParam()) exec(U("delete from SERVICE where ID = 6"));
  TLignesSuspension l;
  chargerDivision(l, Division::PremiereB);
  ASSERT_EQ(l.Count(), 0);
  // Asking for row 2 first creates rows 0 to 2, so the reference to row 0 taken next is not
  // invalidated by growth. This row has a cause but no service, so it counts as empty.
  l.Ligne(2).Cause = U("sans service: ignorée");
  TLigneSuspension& r = l.Ligne(0);
  r.Service = TLignesSuspension::TousServices;
  r.Cause = U("Grève");
  ASSERT_TRUE(TLignesSuspension::LireDate(U("06/01/2025"), &r.Debut));
  ASSERT_TRUE(TLignesSuspension::LireDate(U("10/01/2025"), &r.Fin));
  {
    WriteGuard g(sql);
    l.Enregistrer(g.transaction(), 2, Division::PremiereB, nouvelId());
    g.commit();
  }
  // The save writes the new id into the row itself, so the reference sees it.
  EXPECT_NE(r.Id, 0);
  // Three rows are in the list, but just the one with a service is stored.
  EXPECT_EQ(compte(U("select count(*) from SUSPENSION where REGROUPEMENT = 2 and VALEUR = ?"), {Division::PremiereB}),
            1);
  EXPECT_EQ(compte(U("select SERVICE from SUSPENSION where ID = ?"), {r.Id}), 6);
  TZylClientDataSet q;
  q.SetConnection(&sql);
  // 08/01 lies inside the period from 06/01 to 10/01, and 13/01 further down lies after it.
  for (int service : {1, 5, 7})
    EXPECT_TRUE(TCustomAllowAcces::EstSuspendu(Individu::DupontChloe, q, true, service,
                                               DateTime::fromDateTime(2025, 1, 8, 12, 0)))
        << service;
  EXPECT_FALSE(TCustomAllowAcces::EstSuspendu(Individu::DupontChloe, q, true, 1,
                                              DateTime::fromDateTime(2025, 1, 13, 12, 0)));
}

// Bool() runs the test once with false and once with true.
INSTANTIATE_TEST_SUITE_P(AvecEtSansLigneService, TousServicesTest, ::testing::Bool());

// A refused row undoes the whole save, the switched-off list included.
TEST_F(LignesSuspensionTest, ARefusedRowRaisesAndTheTransactionLeavesEverythingAsItWas) {
  exec(U("create exception E_SUSPENSION_REFUSEE 'suspension refusée'"));
  // The trigger fires on the cause alone, so the refusal comes from the database in the middle of
  // the save and not from Verifier.
  exec(U("create trigger T_SUSPENSION_REFUS for SUSPENSION before insert or update as begin "
         "if (new.CAUSE = 'REFUS') then exception E_SUSPENSION_REFUSEE; end"));
  TLignesSuspension l;
  chargerMarc(l);
  l.Ligne(0).Actif = false;
  l.Ligne(2).Actif = true;
  // The index just past the end: the first Ligne(derniere) adds the row. Being last, it is refused
  // after the old switch-offs have been deleted and his other rows updated.
  const int derniere = l.Count();
  l.Ligne(derniere).Service = 1;
  l.Ligne(derniere).Cause = U("REFUS");
  EXPECT_NE(MessageErreur([&] { enregistrerMarc(l); }).indexOf(U("suspension refusée")), -1);
  // Inside the transaction this mark had already been deleted, so finding it again proves the
  // rollback.
  EXPECT_EQ(inactifs(Marc), QSet<int>{Suspensions::PremierePropre});
  EXPECT_EQ(compte(U("select count(*) from SUSPENSION where REGROUPEMENT = 5 and VALEUR = ?"), {Marc}),
            Suspensions::NombrePropres);
}
// A period that ends before it starts would never suspend anything: it is
// said, naming the row, and nothing of the save is written; an end on the
// start day, or no end, goes through.
TEST_F(LignesSuspensionTest, APeriodEndingBeforeItsStartIsRefusedBeforeAnyWrite) {
  TLignesSuspension l;
  chargerMarc(l);
  // A second, valid change in the same save; if anything were written, the switched-off list would
  // show it.
  l.Ligne(0).Actif = false;
  const int derniere = l.Count();
  TLigneSuspension& inversee = l.Ligne(derniere);
  inversee.Service = 1;
  inversee.Cause = U("Impayés");
  inversee.Debut = DateTime::fromDate(2027, 3, 1);
  inversee.Fin = DateTime::fromDate(2027, 1, 1);
  const int propres = compte(U("select count(*) from SUSPENSION where REGROUPEMENT = 5 and VALEUR = ?"), {Marc});
  const QSet<int> avant = inactifs(Marc);
  EXPECT_EQ(MessageErreur([&] { l.Verifier(l.PremiereLignePropre()); }),
            U("La suspension \"Impayés\" finit le 01/01/2027, avant son début le 01/03/2027"));
  // The same message through the save, which runs the check before deleting the switched-off list.
  EXPECT_EQ(MessageErreur([&] { enregistrerMarc(l); }),
            U("La suspension \"Impayés\" finit le 01/01/2027, avant son début le 01/03/2027"));
  EXPECT_EQ(compte(U("select count(*) from SUSPENSION where REGROUPEMENT = 5 and VALEUR = ?"), {Marc}), propres);
  EXPECT_EQ(inactifs(Marc), avant);
  // An end on the start day is a period of one day, and is accepted.
  l.Ligne(derniere).Fin = DateTime::fromDate(2027, 3, 1);
  EXPECT_NO_THROW(l.Verifier(l.PremiereLignePropre()));
  l.Ligne(derniere).Fin = DateTime();
  EXPECT_NO_THROW(enregistrerMarc(l));
  // One more than before: the new row without an end is the one insert.
  EXPECT_EQ(compte(U("select count(*) from SUSPENSION where REGROUPEMENT = 5 and VALEUR = ?"), {Marc}), propres + 1);
}

// The hosts' reads and the owner's deletion: the individual's file reads his
// rows, his division's and his regime's (all three of value 14200) with his
// switch-offs; deleting his own rows leaves the division's and the regime's.
TEST_F(LignesSuspensionTest, TheHostsReadsAndTheOwnersDeletionKeepToTheirOwner) {
  TLignesSuspension l;
  ds.SetConnection(&sql);
  const QSet<int> inactifsLus = OuvrirSuspensionsIndividu(sql, ds, Marc);
  EXPECT_EQ(inactifsLus, QSet<int>{Suspensions::PremierePropre});
  l.Charger(ds, inactifsLus);
  ASSERT_EQ(l.Count(), 2 + Suspensions::NombrePropres);
  EXPECT_EQ(l.Ligne(0).Id, Suspensions::DeDivision);
  EXPECT_EQ(l.Ligne(1).Id, Suspensions::DeRegime);
  EXPECT_EQ(l.Ligne(2).Id, Suspensions::PremierePropre);
  EXPECT_FALSE(l.Ligne(2).Actif);

  // The same dataset and list are reused: opening replaces the query and Charger empties the list
  // first, so the count is 1 and not added to the earlier rows.
  OuvrirSuspensions(ds, 2, Suspensions::Division);
  l.Charger(ds);
  ASSERT_EQ(l.Count(), 1);
  EXPECT_EQ(l.Ligne(0).Id, Suspensions::DeDivision);

  WriteGuard g(sql);
  SupprimerSuspensions(g.transaction(), 5, Marc);
  g.commit();
  EXPECT_EQ(compte(U("select count(*) from SUSPENSION where REGROUPEMENT = 5 and VALEUR = ?"), {Marc}), 0);
  // The switched-off row was one of his own, so deleting by owner empties his list as well.
  EXPECT_TRUE(inactifs(Marc).isEmpty()) << "his switch-offs went with the rows";
  EXPECT_EQ(compte(U("select count(*) from SUSPENSION where ID in (?, ?)"),
                   {Suspensions::DeDivision, Suspensions::DeRegime}),
            2);
}
}  // namespace
