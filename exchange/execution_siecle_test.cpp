/*
 * Runs the import end to end against a test database and checks what it leaves behind: rows, log
 * text, folders and copied files. The fixture's tests mostly call charger, which writes and reads
 * a small CSV and prepares the folders and the log, then Lancer with the result of parametres,
 * altered where the case needs it. Effects are read back by separate queries, and dump gives a
 * text image of six tables to compare before and after. The database copy is replaced by a stub,
 * so a test chooses whether it succeeds.
 */
#include "exchange/execution_siecle.h"
#include "exchange/siecle_test_support.h"
#include "foundation/data/logger.h"
#include "platform/testing/lignes_tables.h"
#include "platform/base/errors.h"
#include "platform/db/statement.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace S = Ecole::Siecle;

namespace {
// Column order that the lines given to charger follow: eight fields, so a pupil without guardian
// still carries the empty ones, as in "NEUF;Ana;6EME Z;DP4;;;" after the INE.
const char* const kEntete = "INE;nom;Prénom 1;Division;Régime;Nom resp.;Prénom resp.;Prelevement";
}

class ExecutionSiecleTest : public SiecleTest {
protected:
  // Builds the starting state of a run from the data lines alone; the header is put in front here.
  // The tests that loop call it again, which replaces both the file and the run, so each pass
  // starts with an empty list of problems.
  void charger(const QStringList& lignes) {
    QStringList tout{U(kEntete)};
    tout << lignes;
    fichier = lire(ecrire(U("eleves.csv"), tout));
    // Ties every regime read from the file to one known regime of the database, whatever its
    // label, so the lines do not depend on a match by name.
    for (auto& r : fichier->RegimeSconetVRK()) r.rid = Ecole::Regime::Forfait4;
    run = std::make_unique<TExecutionImportSiecle>(*fichier, &sql);
    // The folders come before the log, because the log is opened in the working folder that this
    // call sets.
    run->PreparerDossiers(tmp.path(), U("SIECLE"));
    // A fixed date makes the log's name predictable: 3 September 2026 at 8:05 gives the prefix
    // 03.09.26_08H05.
    run->OuvrirLog(QDateTime(QDate(2026, 9, 3), QTime(8, 5)));
    // The engine's consistent copy needs a server; the tests copy nothing.
    run->CopieBase = [](const QString&, QString&) { return true; };
  }
  // Common parameters: a known establishment, and a progression callback that returns true and so
  // lets the run reach its end. The result is a copy, on which a test can change other fields.
  ParametresExecutionSiecle parametres(bool financieres = true) const {
    ParametresExecutionSiecle p;
    p.options.etablissement = S::Etablissement;
    p.options.typeEtablissement = 1;
    p.options.premierBadge = 900000;
    p.options.division = p.options.regime = true;
    p.options.financieres = financieres;
    p.options.progression = [](int, int) { return true; };
    p.resume = QStringList{U("-Fichier SIECLE : "), U("eleves.csv")};
    return p;
  }
  // Takes the highest id among homonyms; with no match the aggregate is null and toInt gives 0.
  // The test with two pupils named NEUF therefore looks them up by first name instead.
  int idDe(const char* nom) { return scalar(U("select max(ID) from INDIVIDU where NOM = ?"), {U(nom)}).toInt(); }
  int portesMonnaie(int individu) {
    return scalar(U("select count(*) from PORTE_MONNAIE where INDIVIDU = ?"), {individu}).toInt();
  }
  // One text line per row, fields joined by a bar. Ordering by ID makes two dumps comparable line
  // by line, so a changed column shows as well as an added or missing row.
  QStringList dump() {
    QStringList lignes;
    for (const char* requete :
         {"select * from INDIVIDU order by ID", "select * from RESPONSABLE order by ID",
          "select * from PORTE_MONNAIE order by ID", "select * from DIVISION order by ID",
          "select * from ETABLISSEMENT order by ID", "select * from VILLE order by ID"}) {
      // A new transaction for each query: it begins after the run has ended and reads the rows as
      // they stand then.
      auto tr = std::make_unique<Transaction>(*db);
      Statement st(*tr, U(requete));
      st.open();
      while (st.next()) {
        QStringList valeurs;
        for (int i = 0; i < st.columnCount(); ++i) valeurs << st.value(i).toString();
        lignes << valeurs.join(U("|"));
      }
    }
    return lignes;
  }
  // Flushes first, since lines still held by the logger would be absent from the file read here. A
  // file that does not open fails the test, which goes on with an empty text.
  QString log() {
    run->Logger()->Flush();
    QFile f(run->Logger()->FileName());
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QString::fromUtf8(f.readAll());
  }
  // Declared before run, which keeps a reference to this object: members are destroyed in reverse
  // order, so the run goes first.
  std::unique_ptr<TFichierSiecle> fichier;
  std::unique_ptr<TExecutionImportSiecle> run;
};

// The dated log in Database/SIECLE with its head and tail; every individual
// of the database without a wallet gets his two, the others none; the
// direct-debit flags of the current quarter; the file's dated copy.
TEST_F(ExecutionSiecleTest, RunWritesLogWalletsAndDirectDebitFlags) {
  // Two pupils alike but for the first name, the INE and the last field: oui for Ana, non for Bob.
  // Their direct-debit flags must differ on that answer alone.
  charger({U("080000000AA;NEUF;Ana;5EME 1;DP4;NEUF;Eve;oui"), U("080000001AA;NEUF;Bob;5EME 1;DP4;NEUF;Eve;non")});
  // Counted before the run, so the expected total is these individuals plus the two pupils the run
  // creates.
  const int sansPortesMonnaie =
      scalar(U("select count(*) from INDIVIDU i where not exists (select 1 from PORTE_MONNAIE p where p.INDIVIDU = i.ID)"))
          .toInt();
  // The control: an individual who already owns wallets must have the same number of them after
  // the run.
  const int avecPortesMonnaie = scalar(U("select min(INDIVIDU) from PORTE_MONNAIE")).toInt();
  const int avant = portesMonnaie(avecPortesMonnaie);
  const ResultatExecutionSiecle r = run->Lancer(parametres());
  EXPECT_EQ(r.import.crees, 2);
  EXPECT_EQ(r.portesMonnaieCrees, sansPortesMonnaie + 2);
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU i where not exists (select 1 from PORTE_MONNAIE p where "
                     "p.INDIVIDU = i.ID)"))
                .toInt(),
            0);
  EXPECT_EQ(portesMonnaie(avecPortesMonnaie), avant);
  EXPECT_EQ(portesMonnaie(S::Pasteur), 2);
  const QString courant = U(" and ANNEE = (select ANNEECOURANTE from PARAMETRES_GENERAUX) and TRIMESTRE = "
                            "(select TRIMESTRECOURANT from PARAMETRES_GENERAUX)");
  // One text per wallet of the current year and quarter, ordered by SOUS_SERVICE, with the five
  // selected columns in the order of the query.
  auto flags = [&](int individu) {
    QStringList r;
    auto tr = std::make_unique<Transaction>(*db);
    Statement st(*tr, U("select SOUS_SERVICE, PRELEVEMENT, PRELEV_MT_FIXE, SERVICE, RESPECT_REGIME from "
                        "PORTE_MONNAIE where INDIVIDU = ?") + courant + U(" order by SOUS_SERVICE"));
    st.setParam(0, individu);
    st.open();
    while (st.next())
      r << st.value(0).toString() + U("|") + st.value(1).toString() + U("|") + st.value(2).toString() + U("|") +
               st.value(3).toString() + U("|") + st.value(4).toString();
    return r;
  };
  const int ana = scalar(U("select ID from INDIVIDU where NOM = 'NEUF' and PRENOM = 'Ana'")).toInt();
  const int bob = scalar(U("select ID from INDIVIDU where NOM = 'NEUF' and PRENOM = 'Bob'")).toInt();
  // The second field follows the file, 1 for oui and 0 for non. The third is 1 on the first wallet
  // and 0 on the second for both pupils, so it depends on the wallet and not on the answer.
  EXPECT_EQ(flags(ana), (QStringList{U("1|1|1|1|1"), U("2|1|0|1|1")}));
  EXPECT_EQ(flags(bob), (QStringList{U("1|0|1|1|1"), U("2|0|0|1|1")}));
  EXPECT_GT(scalar(U("select RESPONSABLE from INDIVIDU where ID = ?"), {ana}).toInt(), 0);

  // The log, named after the window's creation, in the SIECLE folder.
  EXPECT_EQ(QFileInfo(run->Logger()->FileName()).fileName(), U("03.09.26_08H05.Log.Import.SIECLE.txt"));
  EXPECT_EQ(QFileInfo(run->Logger()->FileName()).absolutePath(), QDir(tmp.path() + U("/Database/SIECLE")).absolutePath());
  // Zero divisions created, in the list below, means that 5EME 1 was matched to a division already
  // present.
  const QString texte = log();
  for (const char* attendu : {"Log sauvegardé dans :", "****** Paramètres de l'importation **********",
                              "-Fichier SIECLE : ", "***********************************************",
                              " Début de l'importation", "Fin de l'importation", "Nombre d'individus créés : 2",
                              "Nombre d'individus modifiés : 0", "Nombre de divisions créées : 0"})
    EXPECT_TRUE(texte.contains(U(attendu))) << attendu;
  EXPECT_TRUE(QDir(tmp.path() + U("/Database/SIECLE/copy")).exists());
  // The time prefix is left open in the pattern: CopierFichierImporte takes the current time by
  // default, unlike the log with its fixed date.
  const QStringList copies = QDir(tmp.path() + U("/Database/SIECLE")).entryList({U("*.eleves.csv")});
  EXPECT_EQ(copies.size(), 1);
}

// Two imports of a file within the same second: each keeps its copy.
TEST(ExecutionSiecleCopie, TwoCopiesOfTheSameSecond) {
  QTemporaryDir d;
  const QString source = d.filePath(U("eleves.csv"));
  QFile f(source);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("DUPONT;Marie\r\n");
  f.close();
  const QDateTime maintenant(QDate(2026, 9, 3), QTime(8, 5, 7));
  const QString dossier = d.path() + U("/SIECLE/");
  ASSERT_TRUE(QDir().mkpath(dossier));
  ASSERT_TRUE(CopierFichierImporteDate(source, dossier, maintenant));
  // WriteOnly truncates the source, so the second copy has other content than the first. Had it
  // replaced the first, the last check would read MARTIN.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("MARTIN;Paul\r\n");
  f.close();
  ASSERT_TRUE(CopierFichierImporteDate(source, dossier, maintenant));
  // The order by name is certain: after the common "07s", '.' sorts before '_'.
  EXPECT_EQ(QDir(dossier).entryList(QDir::Files, QDir::Name),
            (QStringList{U("03.09.26_08H05m07s.eleves.csv"), U("03.09.26_08H05m07s_2.eleves.csv")}));
  QFile premier(dossier + U("03.09.26_08H05m07s.eleves.csv"));
  ASSERT_TRUE(premier.open(QIODevice::ReadOnly));
  EXPECT_EQ(premier.readAll(), QByteArray("DUPONT;Marie\r\n"));
}

// Without the financial option, no direct-debit flag is set.
TEST_F(ExecutionSiecleTest, DirectDebitFlagsOnlyWithTheFinancialOption) {
  // The line says oui, so the option alone can keep the flag from being set.
  charger({U("080000000AA;NEUF;Ana;5EME 1;DP4;NEUF;Eve;oui")});
  run->Lancer(parametres(false));
  // Null is required and not 0: a non in the file is stored as 0, as for Bob above, whereas null
  // means that the step left the wallet alone.
  EXPECT_EQ(scalar(U("select count(*) from PORTE_MONNAIE where INDIVIDU = ? and PRELEVEMENT is not null"),
                   {idDe("NEUF")})
                .toInt(),
            0);
}

// The family-quotient default, with the setting on and off.
TEST_F(ExecutionSiecleTest, FamilyQuotientDefaultFollowsTheSetting) {
  // The expected default is the tranche with the highest id.
  const int tranche = scalar(U("select max(ID) from QUOTIENT_FAMILIAL")).toInt();
  ASSERT_GT(tranche, 0);
  for (const int reglage : {0, 1}) {
    SCOPED_TRACE(reglage);
    exec(U("update PARAM_APPLI set DUZUDARIDUR93 = ?"), {reglage});
    // Cleared in each pass, so the value read afterwards owes nothing to the previous one.
    exec(U("update INDIVIDU set QUOTIENT_FAMILIAL = null where ID = ?"), {S::Pasteur});
    charger({U("070123456AB;PASTEUR;Louis;5EME 1;DP4;;;")});
    run->Lancer(parametres());
    const QVariant qf = scalar(U("select QUOTIENT_FAMILIAL from INDIVIDU where ID = ?"), {S::Pasteur});
    if (reglage == 1) {
      EXPECT_EQ(qf.toInt(), tranche);
    } else {
      EXPECT_TRUE(qf.isNull());
    }
  }
}

// The provisional establishment is made at the run, as "Etablissement Z".
TEST_F(ExecutionSiecleTest, ProvisionalEstablishmentCreatedAtTheRun) {
  charger({U("080000000AA;NEUF;Ana;6EME Z;DP4;;;")});
  // Still absent once the file is read and the run prepared: Lancer is what creates it.
  EXPECT_EQ(scalar(U("select count(*) from ETABLISSEMENT where DESIGNATION = 'Etablissement Z'")).toInt(), 0);
  ParametresExecutionSiecle p = parametres();
  p.nouvelEtablissement = true;
  p.code = U("Z");
  p.options.typeEtablissement = 2;
  run->Lancer(p);
  const int id = scalar(U("select ID from ETABLISSEMENT where DESIGNATION = 'Etablissement Z' and CODE = 'Z' and "
                          "TYPE_ETABLISSEMENT = 2"))
                     .toInt();
  // Stops here on a missing row: id would be 0, and a pupil with no establishment also reads as 0,
  // so the comparisons below could pass for nothing.
  ASSERT_GT(id, 0);
  EXPECT_EQ(scalar(U("select ETABLISSEMENT from INDIVIDU where ID = ?"), {idDe("NEUF")}).toInt(), id);
  EXPECT_EQ(scalar(U("select ETABLISSEMENT from DIVISION where DESIGNATION = '6EME Z'")).toInt(), id);
}

// A wallet the database refuses, or a stop: nothing written at all but the
// establishment and the division the run made (committed at once, for the
// other workstations), the log and the message say so; the database copy
// was made first.
TEST_F(ExecutionSiecleTest, FailingWalletOrStopLeavesTheDatabaseAsItWas) {
  // The refusal comes from the database itself, for the individual named REFUS alone, so the run
  // already has pupils pending when the insert fails.
  exec(U("create exception E_PM_REFUS 'Porte monnaie refusé'"));
  exec(U("create trigger T_PM_REFUS for PORTE_MONNAIE before insert as begin if (exists (select 1 from INDIVIDU "
         "where ID = new.INDIVIDU and NOM = 'REFUS')) then exception E_PM_REFUS; end"));
  for (const bool arret : {false, true}) {
    SCOPED_TRACE(arret);
    charger({U("080000000AA;NEUF;Ana;5EME 9;DP4;NEUF;Eve;oui"), U("080000001AA;REFUS;Bob;5EME 9;DP4;REFUS;Eve;oui"),
             U("080000002AA;ZED;Cy;5EME 9;DP4;ZED;Eve;oui")});
    const QStringList avant = dump();
    bool copie = false;
    // The assignment yields true, so the stub notes that it was called and reports success in one
    // expression.
    run->CopieBase = [&copie](const QString&, QString&) { return copie = true; };
    ParametresExecutionSiecle p = parametres();
    p.nouvelEtablissement = true;
    p.code = U("Y");
    // Stops among the lines: false as soon as the position reaches 2, with three lines in the
    // file.
    if (arret) p.options.progression = [](int position, int) { return position < 2; };
    try {
      run->Lancer(p);
      ADD_FAILURE() << "the run went to its end";
    } catch (const Error& e) {
      EXPECT_TRUE(e.message().endsWith(U("Aucune donnée n'a été enregistrée"))) << e.message().toStdString();
      if (!arret) {
        EXPECT_TRUE(e.message().startsWith(U("Impossible de créer le Porte monnaies forfait pour individu num ")))
            << e.message().toStdString();
      }
    }
    EXPECT_TRUE(copie);
    // Rows left out of both dumps. The bars are the separators of dump, so a whole field is
    // matched and not part of a longer one.
    const QStringList gardees{U("|5EME 9|"), U("|Etablissement Y|Y|")};
    EXPECT_EQ(LignesSauf(dump(), gardees), LignesSauf(avant, gardees));
    // Also checked after the second pass, which finds the Y left by the first: it must not be
    // created twice.
    EXPECT_EQ(scalar(U("select count(*) from ETABLISSEMENT where CODE = 'Y'")).toInt(), 1);
    EXPECT_EQ(scalar(U("select count(*) from DIVISION d join ETABLISSEMENT e on e.ID = d.ETABLISSEMENT "
                       "where e.CODE = 'Y' and d.DESIGNATION = '5EME 9'"))
                  .toInt(),
              1);
    EXPECT_TRUE(run->Problemes().contains(U("Aucune donnée n'a été enregistrée")));
    EXPECT_TRUE(log().contains(U("Aucune donnée n'a été enregistrée")));
  }
}

// The copy fails: the question; "Non" stops before anything.
TEST_F(ExecutionSiecleTest, CopyFailureAsksAndNoStopsBeforeAnything) {
  charger({U("080000000AA;NEUF;Ana;5EME 1;DP4;;;")});
  run->CopieBase = [](const QString&, QString& erreur) {
    erreur = U(" Impossible de sauvegarder");
    return false;
  };
  QString question;
  run->Question = [&](const QString& q) {
    question = q;
    return false;
  };
  const QStringList avant = dump();
  // A "Non" is a normal return with arreteAvantCopie set, unlike a stop among the lines, which
  // raises.
  const ResultatExecutionSiecle r = run->Lancer(parametres());
  EXPECT_TRUE(r.arreteAvantCopie);
  EXPECT_EQ(question, U(" Impossible de sauvegarder\r\r Souhaitez vous malgré tout continuer ?"));
  EXPECT_EQ(dump(), avant);
  EXPECT_TRUE(QDir(tmp.path() + U("/Database/SIECLE")).entryList({U("*.eleves.csv")}).isEmpty());
}

// A working folder or its copy folder that cannot be made: the window
// cannot open, with the folder in the message.
TEST_F(ExecutionSiecleTest, FoldersThatCannotBeMadeAreRefused) {
  // Built without charger, so this object has no valid folders from an earlier call.
  TFichierSiecle f(&sql);
  TExecutionImportSiecle r(f, &sql);
  // A file where the install folder should be.
  QFile bloque(tmp.path() + U("/fichier"));
  // A path cannot pass through a regular file, so creating the folder fails without relying on
  // access rights.
  ASSERT_TRUE(bloque.open(QIODevice::WriteOnly));
  bloque.close();
  try {
    r.PreparerDossiers(tmp.path() + U("/fichier"), U("SIECLE"));
    ADD_FAILURE() << "the folder was made";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), tmp.path() + U("/fichier/Database/SIECLE/Impossible de créer le répertoire !"));
  }
  // A file where the copy folder should be.
  ASSERT_TRUE(QDir().mkpath(tmp.path() + U("/install/Database/SIECLE")));
  // The working folder exists already, which must not count as a failure; the copy folder alone is
  // blocked.
  QFile copie(tmp.path() + U("/install/Database/SIECLE/copy"));
  ASSERT_TRUE(copie.open(QIODevice::WriteOnly));
  copie.close();
  try {
    r.PreparerDossiers(tmp.path() + U("/install"), U("SIECLE"));
    ADD_FAILURE() << "the copy folder was made";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), tmp.path() + U("/install/Database/SIECLE/copy/ : Impossible de créer le répertoire !"));
  }
}
