// The copy of an individual on a copy of the school: what is copied, what
// the copy gets of its own, its guardians, settings, access rules and
// wallets, and a failing copy leaving nothing.
#include "individuals/suppression/copie_individu.h"
#include "app/data/cdm_test_support.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {

namespace S = Ecole::Supprime;
namespace Ind = Ecole::Individu;

// Each test works on pupil 400 (S::Individu) or on a pupil of the Ind namespace, and reads the
// results back with SQL rather than through the copying code.
class CopieIndividuTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    // His temporary badge and portal login, which a copy must not take.
    exec(U("update INDIVIDU set BADGE_TEMPO = 30400, BADGE_TEMPO_ACTIF = 1, \"SESSION\" = 'theo.supprime', "
           "MOT_PASSE = 'k4m2p9' where ID = 400"));
    creer();
  }
  int compte(const QString& sql, const QVariantList& params = {}) { return scalar(sql, params).toInt(); }
  // The column text goes into the SQL as it stands. That is why a caller can pass an expression
  // such as a cast, and must bring the quotes itself for "SESSION".
  QVariant valeur(int id, const QString& colonne) {
    return scalar(U("select %1 from INDIVIDU where ID = ?").arg(colonne), {id});
  }
};

TEST_F(CopieIndividuTest, TheCopyTakesEveryColumnButItsOwn) {
  // The clock is held at a known instant so that DATE_CREATE can be compared with a fixed text
  // further down.
  const DateTime instant = DateTime::fromDateTime(2025, 1, 21, 10, 30);
  ClockScope horloge(instant);
  // Read before the copy, which takes this number itself. Badges from 999999 up are left out of
  // the maximum.
  const int badgeSuivant = compte(U("select max(BADGE) from INDIVIDU where BADGE < 999999")) + 1;
  const int copie = TCopyIndividuDatamod::CopierIndividu(S::Individu);
  ASSERT_GT(copie, S::Individu);

  struct Cas {
    const char* colonne;
    QVariant attendu;  // invalid: null
  } propres[] = {
      {"ID", copie},
      {"BADGE", badgeSuivant},
      {"MODELEBADGE", 0},
      {"BADGE_TEMPO", {}},
      {"BADGE_TEMPO_ACTIF", {}},
      {"BADGE2", {}},
      {"MATRICULE", {}},
      {"RUM", {}},
      {"RUM2", {}},
      {"DATE_RUM", {}},
      {"DATE_RUM2", {}},
      {"SEPA_LAST_PRELEV", {}},
      {"LAST_VRKWEB_CONNECT", {}},
      {"PHOTO_FILENAME", {}},
  };
  for (const Cas& c : propres) {
    SCOPED_TRACE(c.colonne);
    const QVariant v = valeur(copie, QLatin1String(c.colonne));
    // A row with an empty QVariant expects null in the database, which is stricter than comparing
    // integers: toInt would turn null into 0 and let the two pass for the same.
    if (!c.attendu.isValid()) {
      EXPECT_TRUE(v.isNull()) << v.toString().toStdString();
    } else {
      EXPECT_EQ(v.toInt(), c.attendu.toInt());
    }
  }
  // The first 16 characters stop at the minute, so seconds and fractions play no part in the
  // comparison.
  EXPECT_EQ(valeur(copie, U("cast(DATE_CREATE as varchar(30))")).toString().left(16), U("2025-01-21 10:30"));
  const QString login = valeur(copie, U("\"SESSION\"")).toString();
  EXPECT_FALSE(login.isEmpty());
  // Compared in capitals, so a login differing from the source's by case alone would fail too.
  EXPECT_NE(login.toUpper(), U("THEO.SUPPRIME"));
  EXPECT_EQ(valeur(copie, U("MOT_PASSE")).toString().size(), 6);
  EXPECT_NE(valeur(copie, U("MOT_PASSE")).toString(), U("k4m2p9"));
  // A sample of ordinary columns, each compared with the source's live value, so the test needs no
  // knowledge of what the pupil's record contains.
  for (const char* colonne : {"NOM", "PRENOM", "DIVISION", "REGIME", "STATUT", "ETABLISSEMENT", "DATE_NAISSANCE",
                              "SEXE", "COMMENTAIRES", "LIMITE_CONSO", "QUOTIENT_FAMILIAL"}) {
    SCOPED_TRACE(colonne);
    EXPECT_EQ(valeur(copie, QLatin1String(colonne)), valeur(S::Individu, QLatin1String(colonne)));
  }
}

// This needs a pupil whose five links hold five different guardians: an empty link would read 0 on
// both sides and fail the first check, and a shared guardian would fail the second.
TEST_F(CopieIndividuTest, GuardiansAreCopiesOfTheirOwn) {
  const int copie = TCopyIndividuDatamod::CopierIndividu(S::Individu);
  QList<int> nouveaux;
  for (const QString& lien : TCopyIndividuDatamod::LiensResponsables) {
    SCOPED_TRACE(lien.toStdString());
    const int r = valeur(copie, lien).toInt();
    const int source = valeur(S::Individu, lien).toInt();
    EXPECT_NE(r, source);
    EXPECT_FALSE(nouveaux.contains(r));
    nouveaux << r;
    EXPECT_EQ(scalar(U("select RESPONSABLE from RESPONSABLE where ID = ?"), {r}),
              scalar(U("select RESPONSABLE from RESPONSABLE where ID = ?"), {source}));
  }
  // Changing the copied guardian and finding the source's name unchanged proves that these are two
  // rows, not two links to one.
  exec(U("update RESPONSABLE set RESPONSABLE = 'COPIE modifiée' where ID = ?"), {nouveaux.first()});
  EXPECT_EQ(scalar(U("select RESPONSABLE from RESPONSABLE where ID = ?"), {S::Responsable}).toString(),
            U("SUPPRIME Anne"));

  // MARTIN Léa: one guardian in two links, copied once.
  const int copieLea = TCopyIndividuDatamod::CopierIndividu(Ind::MartinLea);
  const int r = valeur(copieLea, U("RESPONSABLE")).toInt();
  EXPECT_NE(r, Ecole::Responsable::MartinSophie);
  EXPECT_EQ(valeur(copieLea, U("RESPONSABLE_BOURSE")).toInt(), r);
  EXPECT_TRUE(valeur(copieLea, U("RESPONSABLE2")).isNull());
  // Two rows: the original and one copy. A copy made per link would give three.
  EXPECT_EQ(compte(U("select count(*) from RESPONSABLE where RESPONSABLE = 'MARTIN Sophie'")), 2);
}

TEST_F(CopieIndividuTest, SettingsAccessRulesSuspensionsAndWallets) {
  // Totals taken beforehand show further down that the copy added its own rules and suspensions
  // and nothing more.
  const int acces = compte(U("select count(*) from ACCES"));
  const int suspensions = compte(U("select count(*) from SUSPENSION"));
  const int copie = TCopyIndividuDatamod::CopierIndividu(S::Individu);
  EXPECT_EQ(compte(U("select count(*) from BOURSE_INDIV where INDIVIDU = ? and JOURS = 60 and REDOUBLANT = 1 and "
                     "DEDUCTION_MONTANT = 5"),
                   {copie}),
            1);
  EXPECT_EQ(compte(U("select count(*) from ACCES where REGROUPEMENT = 5 and VALEUR = ?"), {copie}), 2);
  EXPECT_EQ(compte(U("select count(*) from SUSPENSION where REGROUPEMENT = 5 and VALEUR = ?"), {copie}), 1);
  EXPECT_EQ(compte(U("select count(*) from ACCES")), acces + 2);
  EXPECT_EQ(compte(U("select count(*) from SUSPENSION")), suspensions + 1);
  // The source keeps its two rules: they were copied, not moved to the new owner.
  EXPECT_EQ(compte(U("select count(*) from ACCES where REGROUPEMENT = 5 and VALEUR = 400")), 2);
  EXPECT_EQ(compte(U("select count(*) from PORTE_MONNAIE where INDIVIDU = ? and SERVICE = 1 and TRIMESTRE = 2 and "
                     "ANNEE = 2024 and SOUS_SERVICE in (1, 2)"),
                   {copie}),
            2);
  // Nothing else of his: passages, receipts, aids.
  for (const char* table : {"PASSAGE", "FINANCES", "AIDE_INDIV", "BOURSES"})
    EXPECT_EQ(compte(U("select count(*) from %1 where INDIVIDU = ?").arg(QLatin1String(table)), {copie}), 0) << table;

  // Without scholarship settings nor login.
  const int copieLina = TCopyIndividuDatamod::CopierIndividu(Ind::GirardLina);
  // She has no scholarship record, yet her copy gets one with nothing filled in but its id and
  // owner.
  EXPECT_EQ(compte(U("select count(*) from BOURSE_INDIV where INDIVIDU = ? and PART is null and TAUX is null"),
                   {copieLina}),
            1);
  EXPECT_TRUE(valeur(copieLina, U("\"SESSION\"")).isNull());
  EXPECT_TRUE(valeur(copieLina, U("MOT_PASSE")).isNull());
}

// An older database may hold two scholarship records for one pupil: the
// copy gets one, his first by ID, the one his file shows and saves.
TEST_F(CopieIndividuTest, OfTwoScholarshipRecordsTheCopyTakesTheFirst) {
  // The second record differs in JOURS and REDOUBLANT, so the values found in the copy tell which
  // of the two was taken.
  exec(U("insert into BOURSE_INDIV (ID, INDIVIDU, PART, TAUX, JOURS, REDOUBLANT) values (401, 400, 2, 0, 90, 0)"));
  const int copie = TCopyIndividuDatamod::CopierIndividu(S::Individu);
  EXPECT_EQ(compte(U("select count(*) from BOURSE_INDIV where INDIVIDU = ?"), {copie}), 1);
  EXPECT_EQ(compte(U("select count(*) from BOURSE_INDIV where INDIVIDU = ? and JOURS = 60 and REDOUBLANT = 1"), {copie}),
            1);
}

// His lunch rule limited to two readers (ids 800, 801 of this test), his
// dinner rule on every reader: the copy's rules keep those limits.
TEST_F(CopieIndividuTest, RulesLimitedToReadersKeepTheirReadersInTheCopy) {
  exec(U("insert into ACCES_LECTEURS (ID, ACCES, LECTEUR) values (800, 400, 1)"));
  exec(U("insert into ACCES_LECTEURS (ID, ACCES, LECTEUR) values (801, 400, 2)"));
  // The left join keeps a rule that has no reader as one row with a null LECTEUR, which the lambda
  // below writes as "tous".
  const QString lecteurs = U("select a.PRESTATION, l.LECTEUR from ACCES a left join ACCES_LECTEURS l on l.ACCES = a.ID "
                             "where a.REGROUPEMENT = 5 and a.VALEUR = :ID order by a.PRESTATION, l.LECTEUR");
  // Reads the rules of one individual as texts "prestation @ reader". Ids are left out, so the
  // source's list and the copy's can be compared directly.
  const auto lire = [&](int individu) {
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    ds.SetText(lecteurs);
    ds.Params()[0].SetAsInteger(individu);
    ds.Open();
    QStringList r;
    for (ds.First(); !ds.Eof(); ds.Next())
      r << ds.Fields(0).AsString() + U(" @ ") + (ds.Fields(1).IsNull() ? U("tous") : ds.Fields(1).AsString());
    return r;
  };
  const QStringList attendu{U("1 @ 1"), U("1 @ 2"), U("2 @ tous")};
  // The list is first checked on the source; without that, a mistake in the test data would look
  // like a fault in the copy.
  ASSERT_EQ(lire(S::Individu), attendu);
  const int copie = TCopyIndividuDatamod::CopierIndividu(S::Individu);
  EXPECT_EQ(lire(copie), attendu);
  EXPECT_EQ(lire(S::Individu), attendu);
  EXPECT_EQ(compte(U("select count(*) from ACCES_LECTEURS where ACCES = 7")), 1) << "other rules' readers untouched";
}

TEST_F(CopieIndividuTest, AFailingWalletIsShownAndTheCopyKept) {
  exec(U("create exception E_TEST_REFUS 'refus de test'"));
  // Refuses any insert into PORTE_MONNAIE, so the failure comes from the database in the middle of
  // the copy's transaction.
  exec(U("create trigger T_TEST_PM for PORTE_MONNAIE active before insert position 5 as begin "
         "exception E_TEST_REFUS; end"));
  const int copie = TCopyIndividuDatamod::CopierIndividu(Ind::MartinLea);
  // One message for two wallets: the first failure leaves the block before the second wallet is
  // attempted, which is why the text names sous service 1.
  ASSERT_EQ(ui.texts().size(), 1);
  EXPECT_TRUE(ui.texts().first().startsWith(
      U("Erreur à la création des porte monnaies : Impossible de créer le Porte monnaies sous service 1 individu ID : ")));
  EXPECT_EQ(compte(U("select count(*) from INDIVIDU where ID = ?"), {copie}), 1);
  EXPECT_EQ(compte(U("select count(*) from PORTE_MONNAIE where INDIVIDU = ?"), {copie}), 0);
  // The scholarship record is written after the wallets, so finding it shows that the copy went on
  // past the failure.
  EXPECT_EQ(compte(U("select count(*) from BOURSE_INDIV where INDIVIDU = ?"), {copie}), 1);
}

// Counts whole tables before and after, since a failed copy returns no id with which to look for
// leftovers.
TEST_F(CopieIndividuTest, ARaisingGuardianInsertLeavesNoCopy) {
  const int individus = compte(U("select count(*) from INDIVIDU"));
  const int responsables = compte(U("select count(*) from RESPONSABLE"));
  const int porteMonnaies = compte(U("select count(*) from PORTE_MONNAIE"));
  exec(U("create exception E_TEST_REFUS 'refus de test'"));
  // Refuses one guardian by name. Others may already have been inserted by then, so an unchanged
  // count of RESPONSABLE shows that the rollback covers them as well.
  exec(U("create trigger T_TEST_RESP for RESPONSABLE active before insert position 0 as begin "
         "if (new.RESPONSABLE = 'SUPPRIME Boursier') then exception E_TEST_REFUS; end"));
  EXPECT_THROW(TCopyIndividuDatamod::CopierIndividu(S::Individu), std::exception);
  EXPECT_EQ(compte(U("select count(*) from INDIVIDU")), individus);
  EXPECT_EQ(compte(U("select count(*) from RESPONSABLE")), responsables);
  EXPECT_EQ(compte(U("select count(*) from PORTE_MONNAIE")), porteMonnaies);
}

}  // namespace
