// The automatic transfers, headless: the amount rule, the rows and their
// accounts, simulation then "oui", the second run, a refused transfer, the
// cancel, the log and the progress.
#include "finance/virement_auto.h"
#include "finance/lots_test_lignes.h"
#include "foundation/common/date_routines.h"
#include "foundation/common/files_folders.h"
#include "foundation/common/text_files.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/field.h"
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <gtest/gtest.h>

namespace {

// One call of the result window, kept so that the tests can compare it afterwards.
struct Resultat {
  QStringList lignes;
  QString legende, message;
};

// Base of the cases below: SetUp builds the rows given by preparer(), then a run object with
// simulation off whose result window only records its calls. A derived class overrides preparer()
// to describe its individuals; the tests pick them with parIds() and read the database back.
class VirementAutoTest : public LotsTest {
protected:
  void SetUp() override {
    LotsTest::SetUp();
    // A fatal failure in the base SetUp returns from that function only, so it has to be checked
    // here before its results are used.
    if (HasFatalFailure()) return;
    preparer();
    avancerGenerateurs();
    creer();
    virement = std::make_unique<TVirementAuto>();
    virement->ChoixParDefaut();
    // Set after ChoixParDefaut, which puts the simulation back on.
    virement->Choix.Simulation = false;
    virement->AfficherLignes = [this](const QStringList& l, const QString& legende, const QString& message) {
      resultats << Resultat{l, legende, message};
    };
    // A log left by an earlier case would push the next name to the _2 form, since the clock is
    // fixed.
    QDir(CheminProgramme(U("virementsAuto"))).removeRecursively();
  }
  void TearDown() override {
    // The run object goes first, while the base fixture it was built on is still up.
    virement.reset();
    QDir(CheminProgramme(U("virementsAuto"))).removeRecursively();
    LotsTest::TearDown();
  }
  // The rows of the case, before any module attaches.
  virtual void preparer() {}

  // Builds a condition such as INDIVIDU.ID in (14000,14001), so that a run reaches only the
  // individuals of the test.
  static QString parIds(std::initializer_list<int> ids) {
    QStringList l;
    for (int id : ids) l << QString::number(id);
    return U("INDIVIDU.ID in (") + l.join(U(",")) + U(")");
  }
  int virements(int individu) {
    return scalar(U("select count(*) from FINANCES where INDIVIDU = ? and TYPE_ENREG = 4"), {individu}).toInt();
  }
  // The log's lines, whatever its line ends.
  static QStringList lignesLog(const QString& chemin) {
    QString texte = LireFichierTexte(chemin).texte;
    texte.remove(QLatin1Char('\r'));
    return texte.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }
  Money paye(int porteMonnaie) {
    return scalar(U("select PAYE from PORTE_MONNAIE where ID = ?"), {porteMonnaie}).value<Money>();
  }

  LocaleScope francais;
  // Fixes the movement's date at 15 January 2025 and the time in the log's name at 10H30.
  ClockScope horloge{DateTime::fromDateTime(2025, 1, 15, 10, 30)};
  std::unique_ptr<TVirementAuto> virement;
  QList<Resultat> resultats;
};

// ------------------------------------------------------------------ the amount

struct CasMontant {
  const char* nom;
  const char* forfait;  // the flat-rate balance of the quarter
  const char* ticket;   // paid, and eaten
  const char* mange;
  bool forfaitVersTicket;
  const char* attendu;  // nullptr: no transfer
};

// Each case gives one individual a flat-rate and a ticket wallet of quarter 2. The ticket balance
// is what was paid less what was eaten, so 0 and 20.00 make -20.00.
class MontantVirement : public VirementAutoTest, public ::testing::WithParamInterface<CasMontant> {
protected:
  void preparer() override {
    ajouterIndividu(0);
    ajouterResto(0, 0, 1, 2, GetParam().forfait);
    ajouterResto(0, 1, 2, 2, GetParam().ticket, GetParam().mange);
  }
};

TEST_P(MontantVirement, CoversTheDestinationUpToTheOrigin) {
  const CasMontant& c = GetParam();
  // Origin and destination are then one wallet, whose single balance cannot be both negative and
  // positive.
  if (!c.forfaitVersTicket) virement->Choix.ForfaitTo = true;  // the flat rate to itself
  // Taken before the run because computing the balances may make wallet rows, and a case without a
  // transfer must leave none.
  const QString avant = etat();
  ASSERT_TRUE(virement->Executer(parIds({individu(0)}), false));
  if (!c.attendu) {
    EXPECT_EQ(etat(), avant);
    EXPECT_EQ(virement->NombreVirements(), 0);
    EXPECT_EQ(ui.lastText(), U("Aucun individu n'a fait l'objet d'un virement "));
    return;
  }
  const Money montant = M(c.attendu);
  ASSERT_EQ(virements(individu(0)), 1);
  const int finance = scalar(U("select ID from FINANCES where INDIVIDU = ?"), {individu(0)}).toInt();
  EXPECT_EQ(scalar(U("select MONTANT from FINANCES where ID = ?"), {finance}).value<Money>(), montant);
  // The debit on the origin, the credit on the destination, each with its account.
  TZylClientDataSet lignes;
  BindToGlobalConnection(lignes);
  // Sorted so that the debit, with PRELEVEMENT 1, comes first and the credit second.
  lignes.OpenSQL(U("select PORTE_MONNAIE, MONTANT, PRELEVEMENT, VENTIL_ON, COMPTE, SERVICE_VENTILE from VENTILATION "
                   "where ENCAISSEMENT = %1 order by PRELEVEMENT desc").arg(finance));
  ASSERT_EQ(lignes.RecordCount(), 2);
  EXPECT_EQ(lignes.FieldByName(U("PORTE_MONNAIE")).AsInteger(), porteMonnaie(0, 0));
  EXPECT_EQ(lignes.FieldByName(U("MONTANT")).AsMoney(), montant);
  EXPECT_EQ(lignes.FieldByName(U("VENTIL_ON")).AsInteger(), 0);
  EXPECT_EQ(lignes.FieldByName(U("COMPTE")).AsInteger(), 1);
  EXPECT_EQ(lignes.FieldByName(U("SERVICE_VENTILE")).AsString(), U("Restauration - Forfait - T2 2024-2025"));
  lignes.Next();
  EXPECT_EQ(lignes.FieldByName(U("PORTE_MONNAIE")).AsInteger(), porteMonnaie(0, 1));
  EXPECT_EQ(lignes.FieldByName(U("PRELEVEMENT")).AsInteger(), 0);
  EXPECT_EQ(lignes.FieldByName(U("COMPTE")).AsInteger(), 2);
  EXPECT_EQ(lignes.FieldByName(U("SERVICE_VENTILE")).AsString(), U("Restauration - Ticket - T2 2024-2025"));
  // The triggers moved both wallets by the amount.
  EXPECT_EQ(paye(porteMonnaie(0, 0)), M(c.forfait) - montant);
  // In the first case the ticket wallet goes from 0 to 20.00 paid, which balances the 20.00 eaten,
  // while the flat rate keeps 5.00 of its 25.00.
  EXPECT_EQ(paye(porteMonnaie(0, 1)), M(c.ticket) + montant);
  ASSERT_EQ(resultats.size(), 1);
  EXPECT_EQ(resultats[0].lignes,
            QStringList{U("Élève0 LOTS0 / montant : ") + MontantToStr(montant) +
                        U(" € / DE :  Restauration - Forfait - T2 2024-2025 / VERS : Restauration - Ticket - T2 2024-2025")});
}

// The first two cases are the two sides of the minimum: min(20, 25) is 20 and min(20, 15) is 15.
// The other five must give nothing: a destination at zero or above, an origin at zero or below,
// and one wallet on both sides.
INSTANTIATE_TEST_SUITE_P(
    Soldes, MontantVirement,
    ::testing::Values(CasMontant{"Moins20Plus25", "25.00", "0", "20.00", true, "20.00"},
                      CasMontant{"Moins20Plus15", "15.00", "0", "20.00", true, "15.00"},
                      CasMontant{"ZeroPlus25", "25.00", "0", "0", true, nullptr},
                      CasMontant{"Plus5Plus25", "25.00", "5.00", "0", true, nullptr},
                      CasMontant{"Moins20Zero", "0", "0", "20.00", true, nullptr},
                      CasMontant{"Moins20Moins5", "-5.00", "0", "20.00", true, nullptr},
                      CasMontant{"MemePorteMonnaie", "25.00", "0", "20.00", false, nullptr}),
    [](const auto& info) { return std::string(info.param.nom); });

// ------------------------------------------------------------------ the movement's columns

class ColonnesVirement : public VirementAutoTest {
protected:
  void preparer() override {
    ajouterIndividu(0);
    ajouterResto(0, 0, 1, 2, "25.00");
    ajouterResto(0, 1, 2, 2, "0", "20.00");
  }
};

TEST_F(ColonnesVirement, FirstNameFirstReasonCutTodayAndTheUser) {
  // At 48 characters it is 14 longer than REFERENCE holds, so the cut shows.
  virement->Choix.Motif = U("Régularisation des comptes du deuxième trimestre");
  ASSERT_TRUE(virement->Executer(parIds({individu(0)}), false));
  TZylClientDataSet f;
  BindToGlobalConnection(f);
  f.OpenSQL(U("select * from FINANCES where INDIVIDU = %1").arg(individu(0)));
  ASSERT_EQ(f.RecordCount(), 1);
  EXPECT_EQ(f.FieldByName(U("NOM_PRENOM")).AsString(), U("Élève0 LOTS0"));
  EXPECT_EQ(f.FieldByName(U("REFERENCE")).AsString(), U("Régularisation des comptes du deuxième trimestre").left(34));
  EXPECT_EQ(f.FieldByName(U("TYPE_ENREG")).AsInteger(), 4);
  EXPECT_EQ(f.FieldByName(U("RECU")).AsInteger(), 0);
  // The individuals here carry their ID as badge, so this shows that BADGE comes from the
  // individuals' query.
  EXPECT_EQ(f.FieldByName(U("BADGE")).AsInteger(), individu(0));
  // Midnight of the fixed day: the movement takes DateTime::today(), not the clock's 10:30.
  EXPECT_EQ(f.FieldByName(U("DATE_ENCAISSEMENT")).AsDateTime(), DateTime::fromDate(2025, 1, 15));
  EXPECT_FALSE(f.FieldByName(U("USER_LOGIN")).AsString().isEmpty());
}

// ------------------------------------------------------------------ simulation, then "oui"

class SimulationVirement : public VirementAutoTest {
protected:
  // Individual 0 is due 20.00 and individual 1 is due 15.00, 35.00 together; the other two have no
  // negative ticket balance.
  void preparer() override {
    for (int n = 0; n < 4; ++n) ajouterIndividu(n);
    ajouterResto(0, 0, 1, 2, "25.00");
    ajouterResto(0, 1, 2, 2, "0", "20.00");
    ajouterResto(1, 0, 1, 2, "15.00");
    ajouterResto(1, 1, 2, 2, "0", "20.00");
    ajouterResto(2, 0, 1, 2, "30.00");  // no ticket wallet: nothing to cover
    // Individual 3 has no wallet at all.
  }
  QString condition() { return parIds({individu(0), individu(1), individu(2), individu(3)}); }
};

TEST_F(SimulationVirement, ASimulationWritesNothingNotEvenTheWalletsItComputes) {
  virement->Choix.Simulation = true;
  const QString avant = etat();
  ui.answers = {MsgButton::Non};  // no real run after it
  ASSERT_TRUE(virement->Executer(condition(), false));
  // Individual 3 has no wallet, so its balances are the ones that could leave new rows behind.
  EXPECT_EQ(etat(), avant);
  ASSERT_EQ(resultats.size(), 1);
  EXPECT_EQ(resultats[0].legende, U("Résultat de la SIMULATION"));
  EXPECT_EQ(resultats[0].message, U("SIMULATION : 2 virements seront générés "));
  EXPECT_EQ(resultats[0].lignes.size(), 2);
  EXPECT_EQ(ui.lastText(), U("Voulez vous effectuer les virements suite à la SIMULATION ?"));
  EXPECT_TRUE(virement->CheminLog().isEmpty());
  EXPECT_FALSE(QDir(CheminProgramme(U("virementsAuto"))).exists());
}

TEST_F(SimulationVirement, OuiRunsForRealAndWritesExactlyTheListedTransfers) {
  virement->Choix.Simulation = true;
  bool caseDecochee = false;
  // Plays the part of the dialog, which unticks its box through this callback.
  virement->SimulationChangee = [&](bool simulation) { caseDecochee = !simulation; };
  ui.answers = {MsgButton::Oui};
  ASSERT_TRUE(virement->Executer(condition(), false));
  EXPECT_TRUE(caseDecochee);
  // One call for the simulation and one for the real run that AfficherResultat starts through
  // Executer.
  ASSERT_EQ(resultats.size(), 2);
  // Equal lines show that the simulation left nothing behind that changes the second computation.
  EXPECT_EQ(resultats[1].lignes, resultats[0].lignes);
  EXPECT_EQ(resultats[1].legende, U("Résultat"));
  EXPECT_EQ(virements(individu(0)), 1);
  EXPECT_EQ(virements(individu(1)), 1);
  EXPECT_EQ(scalar(U("select count(*) from FINANCES where INDIVIDU between 14000 and 14099")).toInt(), 2);
  // 20.00 and 15.00. Simulated movements written along with the real ones would raise both the
  // count and this sum.
  EXPECT_EQ(scalar(U("select sum(MONTANT) from FINANCES where INDIVIDU between 14000 and 14099")).value<Money>(), M("35.00"));
  // Only the transfers' wallets: individual 3 got none.
  EXPECT_EQ(scalar(U("select count(*) from PORTE_MONNAIE where INDIVIDU = ?"), {individu(3)}).toInt(), 0);
}

// The true argument says that nothing was selected, whatever the condition holds, so the question
// comes first.
TEST_F(SimulationVirement, NothingSelectedAsksFirstAndNonRunsNothing) {
  const QString avant = etat();
  ui.answers = {MsgButton::Non};
  EXPECT_FALSE(virement->Executer(condition(), true));
  EXPECT_EQ(ui.lastText(), U("Vous n'avez fait aucune sélection. Tous les individus seront traités. Voulez vous continuer ?"));
  EXPECT_EQ(etat(), avant);
  EXPECT_TRUE(ui.progressLog.isEmpty());
}

TEST_F(SimulationVirement, OneProgressStepPerIndividual) {
  virement->Choix.Simulation = true;
  ui.answers = {MsgButton::Non};
  ASSERT_TRUE(virement->Executer(condition(), false));
  ASSERT_FALSE(ui.progressLog.isEmpty());
  EXPECT_TRUE(ui.progressLog.first().endsWith(U(":0-4"))) << ui.progressLog.first().toStdString();
  // All four count, including the two without a transfer, because the position moves on after
  // TraiterIndividu whatever it did.
  EXPECT_EQ(ui.progressPosition, 4);
  EXPECT_EQ(ui.progressDepth, 0);
}

// ------------------------------------------------------------------ the second run

class SecondeExecution : public VirementAutoTest {
protected:
  void preparer() override {
    ajouterIndividu(0);
    ajouterResto(0, 0, 1, 2, "25.00");
    ajouterResto(0, 1, 2, 2, "0", "20.00");
    // From a closed quarter: 30.00 kept as its closed balance.
    ajouterIndividu(1);
    // A wallet of quarter 1, which the last argument marks as closed.
    ajouterResto(1, 0, 1, 1, "30.00", "0", true);
    ajouterResto(1, 1, 2, 2, "0", "20.00");
  }
};

// The first run leaves the flat rate at 5.00 and the ticket at 0.00. Zero is not below zero, so
// the second run finds nothing to cover.
TEST_F(SecondeExecution, ARunRightAfterARealRunWritesNothing) {
  ASSERT_TRUE(virement->Executer(parIds({individu(0)}), false));
  EXPECT_EQ(virement->NombreVirements(), 1);
  const QString apres = etat();
  ASSERT_TRUE(virement->Executer(parIds({individu(0)}), false));
  EXPECT_EQ(ui.lastText(), U("Aucun individu n'a fait l'objet d'un virement "));
  EXPECT_EQ(etat(), apres);
}

TEST_F(SecondeExecution, APastQuarterOriginGivesFromItsClosedBalanceOnce) {
  // Quarter 1 is not the current one, so solde() reads the origin's closed balance, while the
  // destination in quarter 2 is still computed live.
  virement->Choix.TrimFrom = 1;
  const int origine = porteMonnaie(1, 0);
  EXPECT_EQ(scalar(U("select SOLDECLOTURER from PORTE_MONNAIE where ID = ?"), {origine}).value<Money>(), M("30.00"));
  ASSERT_TRUE(virement->Executer(parIds({individu(1)}), false));
  ASSERT_EQ(virements(individu(1)), 1);
  EXPECT_EQ(scalar(U("select MONTANT from FINANCES where INDIVIDU = ?"), {individu(1)}).value<Money>(), M("20.00"));
  // 30.00 less the 20.00 moved: the closed balance itself goes down. With the ticket at zero, the
  // run below has nothing left to cover.
  EXPECT_EQ(scalar(U("select SOLDECLOTURER from PORTE_MONNAIE where ID = ?"), {origine}).value<Money>(), M("10.00"));
  EXPECT_TRUE(resultats.last().lignes.first().contains(U("DE :  Restauration - Forfait - T1 2024-2025")));
  const QString apres = etat();
  ASSERT_TRUE(virement->Executer(parIds({individu(1)}), false));
  EXPECT_EQ(ui.lastText(), U("Aucun individu n'a fait l'objet d'un virement "));
  EXPECT_EQ(etat(), apres);
}

// ------------------------------------------------------------------ errors and cancel

class ErreursVirement : public VirementAutoTest {
protected:
  void preparer() override {
    for (int n = 0; n < 3; ++n) {
      ajouterIndividu(n);
      ajouterResto(n, 0, 1, 2, "25.00");
      ajouterResto(n, 1, 2, 2, "0", "20.00");
    }
    // The database refuses the transfer of the second individual.
    exec(U("create exception E_TEST_REFUS 'virement refusé par le test'"));
    // Fires on the insert of the movement, so the refusal comes out of the first ApplyUpdates and
    // the lines of that transfer are never applied.
    exec(U("create trigger TEST_REFUS_FINANCES for FINANCES active before insert position 0 as begin "
           "if (new.INDIVIDU = 14001) then exception E_TEST_REFUS; end"));
  }
  QString condition() { return parIds({individu(0), individu(1), individu(2)}); }
};

TEST_F(ErreursVirement, ARefusedTransferIsListedAndTheOthersAreWritten) {
  ui.answers = {MsgButton::Oui};  // "Continuer"
  ASSERT_TRUE(virement->Executer(condition(), false));
  EXPECT_EQ(virements(individu(0)), 1);
  EXPECT_EQ(virements(individu(1)), 0);
  EXPECT_EQ(virements(individu(2)), 1);
  // Nothing of his stays: no line without its movement, his wallets as they were.
  EXPECT_EQ(scalar(U("select count(*) from VENTILATION v where not exists (select 1 from FINANCES f where f.ID = "
                     "v.ENCAISSEMENT)")).toInt(),
            0);
  EXPECT_EQ(paye(porteMonnaie(1, 0)), M("25.00"));
  EXPECT_EQ(paye(porteMonnaie(1, 1)), M("0"));
  EXPECT_TRUE(ui.texts().contains(U("Continuer")));
  ASSERT_EQ(resultats.size(), 1);
  const QStringList& l = resultats[0].lignes;
  // Two transfers and one error. The query sorts by name, so LOTS1 comes second, at index 1.
  ASSERT_EQ(l.size(), 3);
  EXPECT_TRUE(l[1].startsWith(U("ERREUR Élève1 LOTS1 : "))) << l[1].toStdString();
  EXPECT_TRUE(l[1].contains(U("virement refusé par le test"))) << l[1].toStdString();
  // The count leaves out the error line, so it says 2 for 3 lines.
  EXPECT_TRUE(resultats[0].message.startsWith(U("2 virements ont été générés \r\r(Log sauvé dans ")));
  // The log holds the error too.
  EXPECT_EQ(lignesLog(virement->CheminLog()), l);
}

// The loop breaks at individual 1, so individual 2 is never processed although nothing would
// refuse him.
TEST_F(ErreursVirement, NonToContinuerStopsTheRunAndKeepsTheEarlierTransfers) {
  ui.answers = {MsgButton::Non};
  EXPECT_EQ(MessageErreur([&] { virement->Executer(condition(), false); }), U("traitement annulé"));
  EXPECT_EQ(virements(individu(0)), 1);
  EXPECT_EQ(virements(individu(1)), 0);
  EXPECT_EQ(virements(individu(2)), 0);
  // The progress window is closed before the run throws.
  EXPECT_EQ(ui.progressDepth, 0);
  // What was written is in the log all the same.
  EXPECT_FALSE(virement->CheminLog().isEmpty());
}

TEST_F(ErreursVirement, ACancelInTheProgressWindowStopsAfterTheCurrentIndividual) {
  exec(U("drop trigger TEST_REFUS_FINANCES"));
  // Requested from the start, yet individual 0 is transferred: the flag is looked at only after an
  // individual is done.
  ui.cancelRequested = true;
  EXPECT_EQ(MessageErreur([&] { virement->Executer(condition(), false); }), U("traitement annulé"));
  EXPECT_EQ(virements(individu(0)), 1);
  EXPECT_EQ(virements(individu(1)), 0);
  EXPECT_EQ(ui.progressDepth, 0);
}

// ------------------------------------------------------------------ the log

TEST_F(ColonnesVirement, ARealRunSavesItsLinesInTheFolderItMakes) {
  const QString dossier = CheminProgramme(U("virementsAuto"));
  // SetUp removed the folder, so the run has to make it.
  ASSERT_FALSE(QDir(dossier).exists());
  ASSERT_TRUE(virement->Executer(parIds({individu(0)}), false));
  // Computed after the run and still equal, because the clock stands still.
  const QString attendu = dossier + U("/") + TVirementAuto::NomLog(HorodatageFichier(DateTime::now()));
  EXPECT_EQ(virement->CheminLog(), attendu);
  EXPECT_EQ(QFileInfo(attendu).fileName(), U("VirementsAuto.2025.01.15_10H30.log"));
  EXPECT_EQ(lignesLog(attendu), resultats[0].lignes);
  // Windows-1252, every line ended by CR LF.
  const QByteArray octets = LireFichierOctets(attendu);
  EXPECT_TRUE(octets.endsWith("\r\n"));
  // The euro sign is the single byte 80 in Windows-1252, and the decimal comma comes from the
  // French locale.
  EXPECT_TRUE(octets.contains("20,00 \x80 / DE"));
  EXPECT_EQ(resultats[0].message, U("1 virements ont été générés \r\r(Log sauvé dans ") + attendu + U(")"));

  // ">>" shows it again, saving nothing.
  QDir(dossier).removeRecursively();
  // The folder has just been removed, so a log written by this call would make it exist again and
  // fail the last check.
  virement->AfficherResultat(false);
  EXPECT_EQ(resultats.last().message, U("1 virements ont été générés \r\r(Log sauvé dans )"));
  EXPECT_FALSE(QDir(dossier).exists());
}

}  // namespace
