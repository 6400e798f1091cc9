// The regularisation of unused reservations on the school with the
// attendance rows: the passages it writes (amounts, hours, columns), the aid
// per passage, the failures kept apart, the count, the wallets' totals, and
// the list of unused reservations emptied by a run.
#include "reports/attendance/regularisation_resa.h"
#include "aids/quotient_familial_aide.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/school_db.h"
#include "platform/testing/school_presences.h"
#include "platform/testing/test_support.h"
#include "reports/attendance/presences.h"
#include <gtest/gtest.h>

// Declared outside the anonymous namespace so that GoogleTest finds it by argument-dependent
// lookup and prints readable amounts in failures.
static void PrintTo(const Money& m, std::ostream* os) { *os << m.toString().toStdString(); }

namespace {

namespace EP = Ecole::Presences;
Money M(const char* t) { return Money::fromString(QString::fromLatin1(t)); }

// The family quotient's ticket price, scripted.
class QuotientScripte : public TQuotientFamilialAide {
public:
  // The same price whoever the individual is, so a passage at 3.20 can only have been charged
  // through the engine's quotient.
  Money GetPrixTicket() const override { return M("3.20"); }
};

class RegularisationTest : public SchoolDbTest {
protected:
  // Order matters: the base class opens the database that Ajouter fills and sql attaches to, and
  // the global connection must be set before ds is bound to it.
  void SetUp() override {
    SchoolDbTest::SetUp();
    EP::Ajouter(*db);
    sql.UseAttachment(db.get());
    SetGlobalConnection(&sql);
    BindToGlobalConnection(ds);
  }
  // Undoes SetUp in reverse: the dataset is closed while its connection still exists, and the base
  // class comes last.
  void TearDown() override {
    ds.Close();
    SetGlobalConnection(nullptr);
    sql.Close();
    SchoolDbTest::TearDown();
  }
  // The regularisation whose engine prices tickets by the scripted quotient.
  TRegularisationResa& regularisation() {
    // Replaces the previous object, so a second call starts with no remembered hour and a new
    // engine; references from an earlier call are no longer valid.
    reg = std::make_unique<TRegularisationResa>(ds);
    // Soldes() creates the engine here and returns the same one during the run, so the scripted
    // quotient is in place before the first price is asked.
    reg->Soldes().CDMMonnaie()->QuotientAide = std::make_unique<QuotientScripte>();
    return *reg;
  }
  struct Passage {
    int id = 0, service = 0, typePassage = -1, pm = 0;
    Money montant;
    QVariant aide;
    QDate jour;
    QTime heure;
  };
  // The passage written for a reservation (id 0 when none).
  Passage passageDe(int reservation) {
    // A dataset of its own, so that checking never disturbs the one the tested object works on.
    TZylClientDataSet t;
    BindToGlobalConnection(t);
    t.OpenSQL(U("select ID, SERVICE, TYPE_PASSAGE, PORTE_MONNAIE, MONTANT, AIDE, JOUR, HEURE from PASSAGE where "
                "RESERVATION = ") + QString::number(reservation) + U(" and SERVICE = 1"));
    Passage p;
    if (t.Eof()) return p;
    p.id = t.Fields(0).AsInteger();
    p.service = t.Fields(1).AsInteger();
    p.typePassage = t.Fields(2).AsInteger();
    p.pm = t.Fields(3).AsInteger();
    p.montant = t.Fields(4).AsMoney();
    // Null stays an invalid QVariant; otherwise the aid becomes a two-decimal text such as "2.50",
    // which compares exactly.
    p.aide = t.Fields(5).IsNull() ? QVariant() : QVariant(t.Fields(5).AsMoney().toFixed(2));
    p.jour = t.Fields(6).AsDateTime().toQDateTime().date();
    p.heure = t.Fields(7).AsDateTime().toQDateTime().time();
    // Steps past the first row and expects the end, so a reservation regularised twice makes the
    // test fail.
    EXPECT_TRUE((t.Next(), t.Eof())) << "two passages for " << reservation;
    return p;
  }
  // Reservations of Emma's flat-rate wallet for the lunch of 10 June, from `premier`.
  QList<int> creerReservations(int premier, int nombre) {
    QList<int> ids;
    for (int i = 0; i < nombre; ++i) {
      // JOUR is 1 June but DATE_REPAS_RESA is 10 June, which keeps the booking day apart from the
      // meal's day. The amount of 3.10 is above 0, so without aids per passage the new passage
      // costs 0.
      exec(U("insert into PASSAGE (ID, JOUR, HEURE, BADGE, SERVICE, PRESTATION, MONTANT, INDIVIDU, REFUS, IDREPAS, "
             "TYPEBADGE, TYPE_PASSAGE, FORCED, DATE_REPAS_RESA, PORTE_MONNAIE, NOMBRE) values (?, '2024-06-01', "
             "'1899-12-30 09:00:00', 511004, 4, 511000, 3.10, 511004, 0, 2, 0, 0, 0, '2024-06-10', 511001, 1)"),
           {premier + i});
      ids << premier + i;
    }
    return ids;
  }
  // The unused reservations of 10 June as the list gives them.
  QList<int> nonUtilisees() {
    // Goes through the application's own list query, so the tests also check that a written
    // passage takes its reservation off that list.
    Presences::ChoixListe c;
    c.etat.service = 4;
    Presences::AppliquerModeListe(c.etat, U("reservationsInutiliseesAjout"));
    c.periode = {QDate(2024, 6, 10), QDate(2024, 6, 10)};
    TZylClientDataSet t;
    BindToGlobalConnection(t);
    Presences::RequeteListe(c).Appliquer(t);
    t.Open();
    QList<int> ids;
    for (t.First(); !t.Eof(); t.Next()) ids << t.FieldByName(U("IDPASSAGE")).AsInteger();
    // Sorted so that comparisons do not depend on the order the query returns.
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  // Each wallet of the fixture whose CONSOMME differs from its passages' sum.
  QStringList totauxFaux() {
    TZylClientDataSet t;
    BindToGlobalConnection(t);
    // A refused passage counts only when it was forced, and a null REFUS means not refused. The
    // outer coalesce gives 0 for a wallet without passages. The regularisation's own SQL never
    // writes CONSOMME, so a total that failed to follow the new passages would show up here.
    t.OpenSQL(U("select pm.ID, pm.CONSOMME, (select coalesce(sum(p.MONTANT), 0) from PASSAGE p where p.PORTE_MONNAIE = "
                "pm.ID and (coalesce(p.REFUS, 0) = 0 or p.FORCED = 1)) from PORTE_MONNAIE pm where pm.ID between "
                "511000 and 511999"));
    QStringList faux;
    for (t.First(); !t.Eof(); t.Next())
      if (t.Fields(1).AsMoney() != t.Fields(2).AsMoney())
        faux << t.Fields(0).AsString() + U(": ") + t.Fields(1).AsString() + U(" / ") + t.Fields(2).AsString();
    return faux;
  }
  SqlConnection sql;
  TZylClientDataSet ds;
  std::unique_ptr<TRegularisationResa> reg;
};

TEST_F(RegularisationTest, AmountsAndHoursOfTheWrittenPassages) {
  TRegularisationResa& r = regularisation();
  // AideParPassage keeps its default of false, so these three go through the ticket rule: one at 0
  // on a ticket wallet, one at 0 on a flat rate, one already paid.
  const auto res = r.Executer({EP::ResaTicketZero, EP::ResaForfaitZero, EP::ResaSansPrestation});
  EXPECT_EQ(res.ecrits, 3);
  EXPECT_TRUE(res.echecs.isEmpty()) << res.echecs.join(U("\n")).toStdString();
  struct Cas {
    int reservation;
    const char* montant;
    QTime heure;
    int pm;
  };
  const Cas cas[] = {
      {EP::ResaTicketZero, "3.20", QTime(12, 30), EP::PMTicketDavid},  // the ticket price
      {EP::ResaForfaitZero, "0.00", QTime(12, 30), EP::PMForfaitEmma}, // a flat rate: nothing
      {EP::ResaSansPrestation, "0.00", QTime(12, 0), EP::PMTicketAnne}, // paid already; no prestation: noon
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.reservation);
    const Passage p = passageDe(c.reservation);
    ASSERT_NE(p.id, 0);
    EXPECT_EQ(p.service, 1);
    EXPECT_EQ(p.typePassage, 1);
    EXPECT_EQ(p.pm, c.pm);
    EXPECT_EQ(p.montant, M(c.montant));
    // Without aids per passage the AIDE column is left null, not set to 0.
    EXPECT_FALSE(p.aide.isValid());
    EXPECT_EQ(p.jour, QDate(2024, 6, 10));
    EXPECT_EQ(p.heure, c.heure);
  }
  // The paid reservation keeps its 4.00: zeroing belongs to the aid-per-passage branch alone.
  EXPECT_EQ(scalar(U("select count(*) from PASSAGE where ID = ? and MONTANT = 4.00"), {EP::ResaSansPrestation}).toInt(), 1);
  EXPECT_EQ(totauxFaux(), QStringList());
}

TEST_F(RegularisationTest, AidPerPassageMovesTheReservationsAmountAndAid) {
  TRegularisationResa& r = regularisation();
  r.AideParPassage = true;
  const auto res = r.Executer({EP::ResaAide, EP::ResaTicketZero});
  EXPECT_EQ(res.ecrits, 2);
  const Passage p = passageDe(EP::ResaAide);
  // The passage takes the reservation's 12.50 plus its aid of 2.50.
  EXPECT_EQ(p.montant, M("15.00"));
  EXPECT_EQ(p.aide, QVariant(U("2.50")));
  // Cast to text in SQL so that the stored value is compared with its two decimals; a null would
  // not pass for 0.00.
  EXPECT_EQ(scalar(U("select cast(MONTANT as varchar(20)) from PASSAGE where ID = ?"), {EP::ResaAide}).toString(), U("0.00"));
  EXPECT_EQ(scalar(U("select cast(AIDE as varchar(20)) from PASSAGE where ID = ?"), {EP::ResaAide}).toString(), U("0.00"));
  // With aids per passage a reservation at 0 is never charged the ticket price.
  EXPECT_EQ(passageDe(EP::ResaTicketZero).montant, Money());
  EXPECT_EQ(totauxFaux(), QStringList());
}

TEST_F(RegularisationTest, TwentyFiveReservationsThenNothingLeft) {
  const QList<int> ids = creerReservations(511500, 25);
  TRegularisationResa& r = regularisation();
  int appels = 0, dernier = 0;
  // Called once per reservation, so 25 ids give 25 calls and the last one reports 25.
  r.Progression = [&](int fait, int total) {
    ++appels;
    dernier = fait;
    EXPECT_EQ(total, 25);
  };
  const auto res = r.Executer(ids);
  EXPECT_EQ(res.ecrits, 25);
  EXPECT_EQ(res.Message(), U("25 passages ont été enregistrés"));
  EXPECT_EQ(appels, 25);
  EXPECT_EQ(dernier, 25);
  // The 25 share one prestation, so its hour is queried for the first and remembered for the
  // others; all must still carry 12:30.
  EXPECT_EQ(scalar(U("select count(*) from PASSAGE where RESERVATION between 511500 and 511524 and SERVICE = 1 and "
                     "HEURE = '1899-12-30 12:30:00' and MONTANT = 0")).toInt(), 25);
  EXPECT_EQ(totauxFaux(), QStringList());
}

TEST_F(RegularisationTest, AFailingReservationIsRolledBackAndListed) {
  QList<int> ids = creerReservations(511600, 10);
  exec(U("create exception E_PRESENCES_TEST 'refus du test'"));
  // Makes the database refuse the insert for 511606 alone, so that failure happens inside the
  // write transaction, after the reads have succeeded.
  exec(U("create trigger PRESENCES_TEST for PASSAGE active before insert position 0 as begin "
         "if (new.RESERVATION = 511606) then exception E_PRESENCES_TEST; end"));
  // Placed fourth in the list, ahead of 511606, to show that the run goes on after a failure and
  // lists failures in the order met. This one fails at the first read, before anything is written.
  ids.insert(3, EP::ResaSansPorteMonnaie);
  const QList<int> avant = nonUtilisees();
  TRegularisationResa& r = regularisation();
  const auto res = r.Executer(ids);
  // Ten created plus one inserted make 11 ids; two fail, 9 are written.
  EXPECT_EQ(res.ecrits, 9);
  ASSERT_EQ(res.echecs.size(), 2);
  EXPECT_EQ(res.echecs[0], U("Réservation 511104 non régularisée : réservation ou porte-monnaie introuvable"));
  EXPECT_TRUE(res.echecs[1].startsWith(U("Réservation 511606 non régularisée : "))) << res.echecs[1].toStdString();
  EXPECT_TRUE(res.echecs[1].contains(U("refus du test")));
  EXPECT_TRUE(res.Message().startsWith(U("9 passages ont été enregistrés\nRéservation 511104")));
  // The refused insert leaves no passage behind, and the reservation itself is unchanged.
  EXPECT_EQ(passageDe(511606).id, 0);
  EXPECT_EQ(scalar(U("select cast(MONTANT as varchar(20)) from PASSAGE where ID = 511606")).toString(), U("3.10"));
  EXPECT_EQ(totauxFaux(), QStringList());
  // A second run over the list finds only the two left.
  const QList<int> apres = nonUtilisees();
  EXPECT_TRUE(avant.contains(511600));
  for (int id : {EP::ResaTicketZero, EP::ResaForfaitZero, EP::ResaAide, EP::ResaSansPrestation})
    EXPECT_TRUE(apres.contains(id));  // not in this run
  EXPECT_FALSE(apres.contains(511600));
  EXPECT_TRUE(apres.contains(511606));
  EXPECT_TRUE(apres.contains(EP::ResaSansPorteMonnaie));
  // With the trigger gone, 511606 can succeed in the second run.
  exec(U("drop trigger PRESENCES_TEST"));
  // This call destroys the object r refers to, so r must not be used from here on.
  const auto deuxieme = regularisation().Executer(apres);
  // The four fixture reservations left out of the first run plus 511606 make 5. The one without a
  // wallet fails again and is all that remains on the list.
  EXPECT_EQ(deuxieme.ecrits, 5);
  EXPECT_EQ(nonUtilisees(), (QList<int>{EP::ResaSansPorteMonnaie}));
}

TEST_F(RegularisationTest, MiddleHourOfAPrestation) {
  TRegularisationResa r(ds);
  EXPECT_EQ(r.GetHeurePrestation(0).time(), QTime(12, 0));
  EXPECT_EQ(r.GetHeurePrestation(EP::Prestation), QDateTime(QDate(1899, 12, 30), QTime(12, 30)));
  // Remembered for the last prestation asked.
  exec(U("update HEURE_ACCES set HEURE_DEBUT = '1899-12-30 13:30:00', HEURE_FIN = '1899-12-30 11:30:00' where ID = 511000"));
  EXPECT_EQ(r.GetHeurePrestation(EP::Prestation).time(), QTime(12, 30));
  // A slot that does not end after it starts gives its start.
  TRegularisationResa autre(ds);
  EXPECT_EQ(autre.GetHeurePrestation(EP::Prestation).time(), QTime(13, 30));
  try {
    autre.GetHeurePrestation(999999);
    ADD_FAILURE() << "no slot";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Pas d'heure de début de prestation"));
  }
}

}  // namespace
