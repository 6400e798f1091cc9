// The payment kiosks' records and prohibitions on a copy of the school.
#include "terminals/devices/bornes.h"
#include "foundation/common/constants.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/test_support.h"
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

namespace B = Ecole::Bornes;

class BornesTest : public EcoleConnecteeTest {
protected:
  // Null reads as 0 here, so tests on an absent kiosk use isNull or "is null" instead.
  int entier(const QString& sql, const QVariantList& p = {}) { return scalar(sql, p).toInt(); }
  // The ids (or the first column) of the view's rows, in order.
  static QStringList colonne(TZylClientDataSet& ds, const QString& champ) {
    // The walk leaves the dataset past its last row: a test that then reads the current row has to
    // call First or Locate again.
    QStringList v;
    for (ds.First(); !ds.Eof(); ds.Next()) v << ds.FieldByName(champ).AsString();
    return v;
  }
  RecordingUserInteraction ui;
};

// A view, a day of March 2025 and the MSG texts expected, in the order of the list. An empty list
// means the day has no record of that kind.
struct CasJour {
  const char* nom;
  VueBorne vue;
  int jour;  // of March 2025
  QStringList attendus;
};
class VuesDuJour : public BornesTest, public ::testing::WithParamInterface<CasJour> {};

TEST_P(VuesDuJour, EachViewTakesItsHoursOfTheDay) {
  const CasJour& c = GetParam();
  TTelecollecteLog log;
  // The probe must come before the reading. The flags it sets start at false, so without it the
  // query would be built as if the optional columns were absent.
  log.SonderColonnes();
  log.Afficher(c.vue, TTelecollecteLog::ConditionJour(c.vue, DateTime::fromDate(2025, 3, c.jour)));
  EXPECT_EQ(colonne(log.Liste(), U("MSG")), c.attendus);
}

// Day 4 reads from 4 March 21:00 to 5 March 06:30, and day 5 from 5 March 21:00 to 6 March 06:30.
// What lies between 06:30 and 21:00 belongs to no night, so the 07:00 telecollection appears in
// neither list. Tickets and recordings go by the calendar day instead.
INSTANTIATE_TEST_SUITE_P(
    Bornes, VuesDuJour,
    ::testing::Values(
        // 23:30 on the 4th is the night after the 4th; 07:00 on the 5th is after both nights.
        CasJour{"Telecollectes4", VueBorne::Telecollectes, 4, {U("TELECOLLECTE 04/03\r\nTOTAL 152,40")}},
        CasJour{"Telecollectes5", VueBorne::Telecollectes, 5, {}},
        CasJour{"Telecollectes3", VueBorne::Telecollectes, 3, {U("TELECOLLECTE 03/03")}},
        CasJour{"Tickets4", VueBorne::Tickets, 4, {U("RECHARGEMENT 20,00")}},
        CasJour{"Tickets5", VueBorne::Tickets, 5, {U("RECHARGEMENT 15,00")}},
        // Only the accepted recordings, not the refusals nor the balance enquiries.
        CasJour{"Enregistrements4", VueBorne::Enregistrements, 4, {U("ACCEPTE")}}),
    [](const auto& info) { return std::string(info.param.nom); });

// The month comes first: 4 March is '03-04-2025', which read day first would be 3 April. The text
// starts with a space, so it can follow an SQL keyword directly. The end of either window is
// written with the next day's date.
TEST_F(BornesTest, TheDayConditionsAreWrittenAsTheKiosksProgramsRead) {
  const DateTime jour = DateTime::fromDate(2025, 3, 4);
  EXPECT_EQ(TTelecollecteLog::ConditionJour(VueBorne::Telecollectes, jour),
            U(" dateheure between '03-04-2025 21:00' and '03-05-2025 06:30'"));
  EXPECT_EQ(TTelecollecteLog::ConditionJour(VueBorne::Tickets, jour),
            U(" dateheure between '03-04-2025 00:00' and '03-05-2025 00:00'"));
}

TEST_F(BornesTest, WithoutContactlessColumnTicketsHaveNoAmountNorContactless) {
  {
    // The first log lives in its own block, so its dataset is gone before the columns it was
    // reading are dropped.
    TTelecollecteLog log;
    log.SonderColonnes();
    EXPECT_TRUE(log.AvecSansContact());
    EXPECT_TRUE(log.AvecRemise());
    log.Afficher(VueBorne::Tickets, TTelecollecteLog::ConditionJour(VueBorne::Tickets, DateTime::fromDate(2025, 3, 4)));
    // FindField gives null for a column the query did not select, so it can test for absence;
    // FieldByName is kept for the columns that must be there.
    ASSERT_NE(log.Liste().FindField(U("SANSCONTACT")), nullptr);
    EXPECT_EQ(log.Liste().FieldByName(U("SANSCONTACT")).AsString(), U("Oui"));
    EXPECT_NE(log.Liste().FindField(U("MONTANT")), nullptr);
  }
  exec(U("alter table BORNE_TELECOLLECTE drop SANS_CONTACT"));
  exec(U("alter table BORNE_TELECOLLECTE drop REMISE_NUM"));
  // A new log probes again, since the flags hold what the last probe saw. Both columns are gone by
  // now, so the checks below show the reduced lists as a whole, not which of the two columns each
  // missing field depends on.
  TTelecollecteLog log;
  log.SonderColonnes();
  EXPECT_FALSE(log.AvecSansContact());
  EXPECT_FALSE(log.AvecRemise());
  log.Afficher(VueBorne::Tickets, TTelecollecteLog::ConditionJour(VueBorne::Tickets, DateTime::fromDate(2025, 3, 4)));
  EXPECT_EQ(log.Liste().FindField(U("SANSCONTACT")), nullptr);
  EXPECT_EQ(log.Liste().FindField(U("MONTANT")), nullptr);
  // The payer's name does not depend on the optional columns and must survive in the reduced
  // query.
  EXPECT_EQ(log.Liste().FieldByName(U("Nom prenom")).AsString(), U("MARTIN Léa"));
  log.Afficher(VueBorne::Telecollectes,
               TTelecollecteLog::ConditionJour(VueBorne::Telecollectes, DateTime::fromDate(2025, 3, 4)));
  EXPECT_EQ(log.Liste().RecordCount(), 1);
  EXPECT_EQ(log.Liste().FindField(U("FICHIER_NUM")), nullptr);
}

// "Latest" is an instant, not a single row: both rows of 5 March 08:00 are kept (12 and 3), and
// the 10 of 4 March is left out. The empty condition shows that this view needs no day, and
// Message is empty because these rows have no MSG.
TEST_F(BornesTest, CoinLevelsShowOnlyTheLatestReading) {
  exec(U("create table CASH_NIVEAUX (JOUR_HEURE timestamp, PIECES_1E integer, PIECES_2E integer)"));
  exec(U("insert into CASH_NIVEAUX values ('2025-03-04 08:00:00', 10, 5)"));
  exec(U("insert into CASH_NIVEAUX values ('2025-03-05 08:00:00', 12, 4)"));
  exec(U("insert into CASH_NIVEAUX values ('2025-03-05 08:00:00', 3, 1)"));
  TTelecollecteLog log;
  log.SonderColonnes();
  log.Afficher(VueBorne::NiveauxCash, QString());
  EXPECT_EQ(colonne(log.Liste(), U("PIECES_1E")), (QStringList{U("12"), U("3")}));
  EXPECT_EQ(log.Message(), QString());
}

// Afficher lets the error out rather than giving an empty list, so a caller has to consult
// AvecNiveauxCash before offering this view.
TEST_F(BornesTest, WithoutCoinLevelsTableTheViewFails) {
  TTelecollecteLog log;
  EXPECT_THROW(log.Afficher(VueBorne::NiveauxCash, QString()), Error);
}

TEST_F(BornesTest, ATicketFileIsRecordedAsATelecollection) {
  TTelecollecteLog log;
  log.SonderColonnes();
  log.EnregistrerTicket({U("TELECOLLECTE MANUELLE"), U("TOTAL 42,00")}, DateTime::fromDateTime(2025, 3, 6, 22, 0), 4);
  // The test does not know the id the new row received and finds it as the one above
  // TelecollecteNuit3. That constant must therefore stay the highest telecollection id in the
  // school copy.
  EXPECT_EQ(entier(U("select count(*) from BORNE_TELECOLLECTE where ID > ? and ID_BORNE = 4 and "
                     "DATEHEURE = '2025-03-06 22:00:00'"),
                   {B::TelecollecteNuit3}),
            1);
  // Read before the second insertion: afterwards two rows would match the condition. The lines are
  // joined by CR LF with none at the end.
  EXPECT_EQ(scalar(U("select MSG from BORNE_TELECOLLECTE where ID > ?"), {B::TelecollecteNuit3}).toString(),
            U("TELECOLLECTE MANUELLE\r\nTOTAL 42,00"));
  // Kiosk 0 means none and is stored as null. The value is tested with isNull, as entier would
  // give 0 in both cases.
  log.EnregistrerTicket({U("SANS BORNE")}, DateTime::fromDateTime(2025, 3, 7, 22, 0), 0);
  EXPECT_TRUE(scalar(U("select ID_BORNE from BORNE_TELECOLLECTE where MSG = 'SANS BORNE'")).isNull());
}

TEST_F(BornesTest, DeletionOnlyInDebugMode) {
  TTelecollecteLog log;
  log.SonderColonnes();
  log.Afficher(VueBorne::Telecollectes,
               TTelecollecteLog::ConditionJour(VueBorne::Telecollectes, DateTime::fromDate(2025, 3, 4)));
  // Written as try and catch rather than EXPECT_THROW so that the message can be compared too.
  // FAIL leaves the test at once if nothing is thrown.
  try {
    log.SupprimerCourant();
    FAIL() << "deleted outside debug mode";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), TTelecollecteLog::SuppressionRefusee);
  }
  EXPECT_EQ(entier(U("select count(*) from BORNE_TELECOLLECTE where ID = ?"), {B::TelecollecteNuit4}), 1);
  // Only General/debug is answered, with "1"; every other setting reads as empty.
  SetLecteurReglagePoste([](const QString& section, const QString& cle) {
    return section == U("General") && cle == U("debug") ? U("1") : QString();
  });
  // The list is not displayed again: the refused deletion must have left the same row current, and
  // this call removes it.
  log.SupprimerCourant();
  SetLecteurReglagePoste(nullptr);
  EXPECT_EQ(entier(U("select count(*) from BORNE_TELECOLLECTE where ID = ?"), {B::TelecollecteNuit4}), 0);
}

TEST_F(BornesTest, TheListDumpWritesEveryValueOfEveryRow) {
  QTemporaryDir dir;
  TTelecollecteLog log;
  log.SonderColonnes();
  log.Afficher(VueBorne::Enregistrements,
               TTelecollecteLog::ConditionJour(VueBorne::Enregistrements, DateTime::fromDate(2025, 3, 4)));
  const QString chemin = dir.filePath(U("liste.txt"));
  log.EcrireListe(chemin);
  QFile f(chemin);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString texte = QString::fromUtf8(f.readAll());
  // The dump starts with the first column of the first row, without a heading. The next check
  // takes two neighbouring columns, the name then the message, each closed by its line feed.
  // Decoding as UTF-8 is what makes "é" match.
  EXPECT_TRUE(texte.startsWith(U("1\n")));
  EXPECT_TRUE(texte.contains(U("MARTIN Léa\nACCEPTE\n")));
}

TEST_F(BornesTest, BothKindsInOneListByName) {
  TBorneInterdit b;
  b.Charger();
  // The establishment comes before the regime because of its name alone: the two tables are
  // merged, then sorted, not listed one after the other.
  EXPECT_EQ(colonne(b.Liste(), U("NOM")), (QStringList{U("Collège Les Tilleuls"), U("INTERNE")}));
  // Needed because colonne has left the list past its end.
  b.Liste().First();
  // TYPEINT is what tells the two kinds apart; the two underscores are part of its value.
  EXPECT_EQ(b.Liste().FieldByName(U("TYPEINT")).AsString(), U("etab__"));
  EXPECT_EQ(b.Liste().FieldByName(U("FONCTIONDES")).AsString(), U("Consultation du solde"));
}

TEST_F(BornesTest, ProhibitionsAreAddedAfterTheQuestionEveryKioskAsNull) {
  TBorneInterdit b;
  b.Charger();
  // The refusal is tried first: the count stays at 1, the prohibition the school copy already has
  // for a regime.
  ui.answers.push_back(MsgButton::Non);
  EXPECT_FALSE(b.AjouterRegime(0, Ecole::Regime::Ticket, B::FonctionSolde));
  EXPECT_EQ(entier(U("select count(*) from BORNE_REGIME_INTERDIT")), 1);
  ui.answers.push_back(MsgButton::Oui);
  EXPECT_TRUE(b.AjouterRegime(0, Ecole::Regime::Ticket, B::FonctionSolde));
  // The question names the regime, although the call only received its id: the name is looked up
  // in the lists that Charger filled.
  EXPECT_EQ(ui.shown.last().text, U("confirmer l'ajout d'une interdiction pour le régime TICKET ?"));
  EXPECT_EQ(entier(U("select count(*) from BORNE_REGIME_INTERDIT where ID_BORNE is null and REGIME = ? and "
                     "FONCTION = ?"),
                   {Ecole::Regime::Ticket, B::FonctionSolde}),
            1);
  ui.answers.push_back(MsgButton::Oui);
  EXPECT_TRUE(b.AjouterEtablissement(3, Ecole::Etablissement::Lycee, B::FonctionRechargement));
  EXPECT_EQ(ui.shown.last().text, U("confirmer l'ajout d'une interdiction pour l'établissement Lycée Jean Moulin ?"));
  // A real kiosk number is stored as it is; only 0 turns into null.
  EXPECT_EQ(entier(U("select ID_BORNE from BORNE_ETABLISSEMENT_INTERDIT where ETABLISSEMENT = ?"),
                   {Ecole::Etablissement::Lycee}),
            3);
  // Two at the start, plus one regime and one establishment, make 4. Charger is not called again,
  // so each addition must refresh the list itself.
  EXPECT_EQ(b.Liste().RecordCount(), 4);
}

TEST_F(BornesTest, DeletionAsksThenRemovesTheRowOfItsKind) {
  TBorneInterdit b;
  b.Charger();
  // Both kinds hold id 12700: the row's kind decides the table.
  ASSERT_TRUE(b.Liste().Locate(U("NOM"), U("INTERNE")));
  ui.answers.push_back(MsgButton::Non);
  EXPECT_FALSE(b.SupprimerCourant());
  EXPECT_EQ(ui.shown.last().text,
            U("confirmer le suppression de l' interdiction \"Rechargement carte bancaire\" pour \"INTERNE\" ?"));
  // The row is sought again before the second try, so the test does not depend on where the
  // refused one left the list.
  ASSERT_TRUE(b.Liste().Locate(U("NOM"), U("INTERNE")));
  ui.answers.push_back(MsgButton::Oui);
  EXPECT_TRUE(b.SupprimerCourant());
  EXPECT_EQ(entier(U("select count(*) from BORNE_REGIME_INTERDIT")), 0);
  // With the same id in both tables, a deletion sent to the wrong one would have removed this row
  // and kept the regime's.
  EXPECT_EQ(entier(U("select count(*) from BORNE_ETABLISSEMENT_INTERDIT")), 1);
  ASSERT_TRUE(b.Liste().Locate(U("NOM"), U("Collège Les Tilleuls")));
  ui.answers.push_back(MsgButton::Oui);
  EXPECT_TRUE(b.SupprimerCourant());
  EXPECT_EQ(entier(U("select count(*) from BORNE_ETABLISSEMENT_INTERDIT")), 0);
  EXPECT_TRUE(b.Liste().IsEmpty());
}

}  // namespace
