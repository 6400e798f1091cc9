// The history reports' rules on the school with its history
// (platform/testing/school_historiques.h): the accounts at validation and
// today, the versions each variant lists, one individual's passages and
// movements, and every statement prepared by the server.
#include "reports/finance/historiques.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/preparer_requetes.h"
#include "platform/testing/school_db.h"
#include "platform/testing/school_historiques.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>
#include <algorithm>

namespace {

using namespace Historiques;
namespace EH = Ecole::HistoriquesFinances;
Money M(const char* t) { return Money::fromString(QString::fromLatin1(t)); }

QString periodeAvril(const QString& champ) {
  return champ + S(" between '2025-04-07' and '2025-04-08 23:59:59'");
}

class HistoriquesTest : public SchoolDbTest {
protected:
  void SetUp() override {
    SchoolDbTest::SetUp();
    EH::Ajouter(*db);
    sql.UseAttachment(db.get());
    SetGlobalConnection(&sql);
    BindToGlobalConnection(ds);
  }
  void TearDown() override {
    ds.Close();
    SetGlobalConnection(nullptr);
    sql.Close();
    SchoolDbTest::TearDown();
  }
  QStringList colonne(const QString& requete, const char* nom) {
    ds.Close();
    ds.OpenSQL(requete);
    QStringList r;
    for (ds.First(); !ds.Eof(); ds.Next()) r << ds.FieldByName(S(nom)).AsString();
    return r;
  }
  // "numero designation montant delta old" of the accounts with something.
  static QStringList comptes(const ModificationsFQE& m) {
    QStringList r;
    for (const CompteFQE& c : m.comptes)
      if (!c.montant.isZero() || !c.deltaMontant.isZero() || c.compteID.isNull())
        r << c.numero + S(" ") + c.designation + S(" ") + c.montant.toString() + S(" ") + c.deltaMontant.toString() +
                 S(" ") + c.montantOld.toString();
    return r;
  }
  SqlConnection sql;
  TZylClientDataSet ds;
};

TEST_F(HistoriquesTest, AccountsAtValidationAndTodayOfTheValidatedSheets) {
  const ModificationsFQE m = CalculerComptes(*db, periodeAvril, 0, true);
  // 100 changed to 90 then 80: today 80, 20 less than at validation; the
  // deleted 100: today 0; the line without account adds to no account; the
  // receipt outside any sheet is left out.
  EXPECT_EQ(comptes(m), (QStringList{S("0 Aucun 0 0 0"), S("7067 RESTAURATION FORFAIT 80 -20 100"),
                                     S("7067 RESTAURATION TICKET 0 -100 100")}));
  // The changes: the first version and the deletion taken off, the last
  // version alone added.
  QStringList lignes;
  for (const LigneModif& l : m.modifications)
    lignes << QString::number(l.hfid) + S("/") + QString::number(l.idModif) + S(" ") + l.hvmontant.toString() + S(" ") +
                  l.dateModif.toString(S("dd/MM/yyyy hh:mm"));
  std::sort(lignes.begin(), lignes.end());
  EXPECT_EQ(lignes, (QStringList{S("518500/1 -100 07/04/2025 10:05"), S("518500/3 80 08/04/2025 09:00"),
                                 S("518501/1 -100 08/04/2025 11:00")}));
}

// A line taken off a receipt in the movement's editor stays in VENTILATION,
// marked SUPPRESSION 1 (its wallet got nothing): no account counts it today
// and the individual's movements do not list it.
TEST_F(HistoriquesTest, ALineTakenOffAReceiptCountsNowhere) {
  exec("insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, COMPTE, PRELEVEMENT, SUPPRESSION, VENTIL_ON, "
       "SERVICE_VENTILE, DATE_DELETE) values (518590, 518500, 2, 20.00, 1, 0, 1, 0, "
       "'Restauration - Forfait - T2 24/25', '2025-04-08')");
  exec("insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, COMPTE, PRELEVEMENT, SUPPRESSION, VENTIL_ON, "
       "SERVICE_VENTILE, DATE_DELETE) values (518591, 518503, 9, 5.00, 4, 0, 1, 0, 'Cafétéria', '2025-04-08')");
  EXPECT_EQ(comptes(CalculerComptes(*db, periodeAvril, 0, true)),
            (QStringList{S("0 Aucun 0 0 0"), S("7067 RESTAURATION FORFAIT 80 -20 100"),
                         S("7067 RESTAURATION TICKET 0 -100 100")}));
  EXPECT_TRUE(comptes(CalculerComptes(*db, periodeAvril, 0, false)).contains(S("7062 CAFETERIA 20 0 20")));
  const QString periodeF = S("FINANCES.date_encaissement between '2025-04-07' and '2025-04-08 23:59:59'");
  EXPECT_EQ(colonne(RequeteMouvements(1, true, periodeF, QString()), "MONTANT"), (QStringList{S("80"), S("80")}));
  EXPECT_EQ(colonne(RequeteMouvements(14, true, periodeF, QString()), "MONTANT"),
            (QStringList{S("15"), S("15"), S("20"), S("20")}));
}

TEST_F(HistoriquesTest, SheetNumberAndValidationOff) {
  // Without validation every receipt of the period counts.
  const ModificationsFQE tout = CalculerComptes(*db, periodeAvril, 0, false);
  EXPECT_TRUE(comptes(tout).contains(S("7062 CAFETERIA 20 0 20"))) << comptes(tout).join(S("|")).toStdString();
  // Another sheet: nothing.
  const ModificationsFQE autre = CalculerComptes(*db, periodeAvril, 8, true);
  EXPECT_EQ(comptes(autre), QStringList{S("0 Aucun 0 0 0")});
  EXPECT_TRUE(autre.modifications.isEmpty());
  EXPECT_EQ(FiltreFQE(S("f.num_fqe"), 7, true), S(" and f.num_fqe = 7 "));
  EXPECT_EQ(FiltreFQE(S("f.num_fqe"), 0, true), S(" and f.num_fqe is not null "));
  EXPECT_EQ(FiltreFQE(S("f.num_fqe"), 0, false), QString());
  // The detail of the changes saved in the period.
  EXPECT_EQ(colonne(RequeteDetailModifications(periodeAvril, 0, true), "MODIF"),
            (QStringList{S("1"), S("2"), S("3"), S("1")}));
}

TEST_F(HistoriquesTest, ModifiedOrDeletedMovements) {
  const QString tri = S("11,12");
  // Deletions alone, or every other version.
  EXPECT_EQ(colonne(RequeteModificationMouvements(
                        false, WhereModificationMouvements(true, QString(), EH::Debut, EH::Fin), tri),
                    "PIECE"),
            QStringList{S("518501")});
  EXPECT_EQ(colonne(RequeteModificationMouvements(
                        false, WhereModificationMouvements(false, QString(), EH::Debut, EH::Fin), tri),
                    "MODIF"),
            (QStringList{S("1"), S("2"), S("3")}));
  // On the 8th only: the version saved that day and the last one saved
  // before it of that receipt.
  EXPECT_EQ(colonne(RequeteModificationMouvements(
                        true, WhereModificationMouvements(false, QString(), EH::Fin, EH::Fin), tri),
                    "MODIF"),
            (QStringList{S("2"), S("3")}));
  EXPECT_EQ(colonne(RequeteModificationMouvements(
                        true, WhereModificationMouvements(false, S(" and HF.MODE in ('Espèces')"), EH::Debut, EH::Fin),
                        tri),
                    "PIECE"),
            QStringList());
  EXPECT_EQ(colonne(RequeteValeursHistorique(S("H_FINANCE"), S("MODE")), "ID").contains(S("Chèque")), true);
}

TEST_F(HistoriquesTest, AnIndividualsPassagesAndMovements) {
  const QString periode = S("p.jour between '2025-04-07' and '2025-04-08'");
  // Refused and not forced: left out; forced: listed.
  EXPECT_EQ(colonne(RequetePassages(1, true, true, true, periode, QString()), "montant_passage"),
            (QStringList{S("3.4"), S("3.4"), S("3")}));
  EXPECT_EQ(colonne(RequetePassages(1, true, true, true, periode, QString()), "AIDE"),
            (QStringList{S("0"), S("0"), S("4")}));
  EXPECT_EQ(colonne(RequetePassages(1, false, true, true, periode, QString()), "JOUR"), QStringList());
  EXPECT_EQ(MontantPassage(M("3.00"), M("4.00")), Money());
  EXPECT_EQ(MontantPassage(M("3.40"), M("1.00")), M("2.40"));
  EXPECT_EQ(LibellePrestation(4, S("Déjeuner")), S("Réservation Déjeuner"));
  EXPECT_EQ(LibellePrestation(1, S("Déjeuner")), S("Déjeuner"));
  EXPECT_EQ(LibelleLecteur(1, S("Self")), S("Régularisé"));
  EXPECT_EQ(LibelleLecteur(2, S("Self")), S("Secours"));
  EXPECT_EQ(LibelleLecteur(0, S("Self")), S("Self"));

  const QString periodeF = S("FINANCES.date_encaissement between '2025-04-07' and '2025-04-08 23:59:59'");
  EXPECT_EQ(colonne(RequeteMouvements(1, true, periodeF, QString()), "NATURE"),
            (QStringList{S("Règlement"), S("Ventilation")}));
  EXPECT_EQ(colonne(RequeteMouvements(1, false, periodeF, QString()), "PIECE"), QStringList());
  // A kind of movement named to its column's width is listed whole.
  exec("update TYPE_FINANCE set DESIGNATION = 'Règlement par virement banque' where DESIGNATION = 'Règlement'");
  EXPECT_EQ(colonne(RequeteMouvements(1, true, periodeF, QString()), "NATURE"),
            (QStringList{S("Règlement par virement banque"), S("Ventilation")}));
  EXPECT_EQ(MessageSansPartie(), S("Vous devez séléctionner \"Présences\" ou/et \"Mouvements\""));
}

// A payment of 80.00 made of two lines of 40.00 on the same wallet: the
// individual's movements list the payment once and each of its two lines.
TEST_F(HistoriquesTest, TwoAlikeLinesOfAReceiptAreBothListed) {
  exec("update VENTILATION set MONTANT = 40.00 where ID = 518500");
  exec("insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, COMPTE, PRELEVEMENT, SUPPRESSION, VENTIL_ON, "
       "SERVICE_VENTILE) values (518592, 518500, 2, 40.00, 1, 0, 0, 0, 'Restauration - Forfait - T2 24/25')");
  const QString periodeF = S("FINANCES.date_encaissement between '2025-04-07' and '2025-04-08 23:59:59'");
  ds.Close();
  ds.OpenSQL(RequeteMouvements(1, true, periodeF, QString()));
  QStringList lignes;
  for (ds.First(); !ds.Eof(); ds.Next())
    lignes << ds.FieldByName(S("NATURE")).AsString() + S(" ") + ds.FieldByName(S("MONTANT")).AsMoney().toFixed(2);
  ds.Close();
  lignes.sort();
  EXPECT_EQ(lignes, (QStringList{S("Règlement 80.00"), S("Ventilation 40.00"), S("Ventilation 40.00")}));
}

TEST_F(HistoriquesTest, EveryStatementIsPrepared) {
  QStringList requetes;
  for (bool ogil : {false, true})
    for (bool prelev : {false, true}) {
      const QString where = WhereHistoriqueFiche(0, prelev, S(" and INDIVIDU.ETABLISSEMENT in (1) and INDIVIDU.REGIME in (1)"));
      for (const char* tri : {"NOM,PRENOM,BADGE", "BADGE", "DIVISION,NOM,PRENOM,BADGE", "REGIME,NOM,PRENOM,BADGE"})
        requetes << RequeteIndividusHistorique(ogil, prelev, where, S(tri));
      requetes << RequeteIndividusHistorique(ogil, prelev, WhereHistoriqueFiche(4, prelev, QString()), S("BADGE"));
      for (bool aide : {false, true})
        requetes << RequetePassages(1, true, ogil, aide, S("p.jour >= '2025-04-07'"), S(" and p.service in (1,5)"))
                 << RequetePassages(1, false, ogil, aide, QString(), QString());
    }
  requetes << RequeteMouvements(1, true, S("FINANCES.date_encaissement >= '2025-04-07'"),
                                S(" and PORTE_MONNAIE.service in (1,5)"));
  for (bool s : {false, true})
    for (const char* tri : {"2,3,1,11,12", "1,2,3,11,12", "8,2,3,1,11,12", "10,2,3,1,11,12"})
      requetes << RequeteModificationMouvements(
          s, WhereModificationMouvements(s, S(" and HIF.ETABLISSEMENT in ('L') and HF.TYPE_FINANCE in ('Règlement') "
                                              "and H_VENTILATION.SERVICE in ('Restauration') and HF.User_login in ('admin')"),
                                         EH::Debut, EH::Fin),
          S(tri));
  for (const auto& [t, c] : {std::pair{"H_INDIVIDU", "etablissement"}, std::pair{"H_FINANCE", "TYPE_FINANCE"},
                             std::pair{"H_VENTILATION", "SERVICE"}})
    requetes << RequeteValeursHistorique(S(t), S(c));
  requetes << RequeteDetailModifications(periodeAvril, 7, true);
  EXPECT_EQ(PreparerRequetes(*db, requetes), QStringList());
  EXPECT_EQ(WhereHistoriqueFiche(4, true, S(" and INDIVIDU.REGIME in (1)")), S("where individu.id=4"));
  EXPECT_EQ(WhereHistoriqueFiche(0, false, QString()), QString());
}

}  // namespace
