// The records window's rules: the record and SIECLE exports, the records
// import and the logins, mails, registrations and aids imports, on a copy of
// the school with the records block (platform/testing/school_fiches.h).
#include "exchange/fiches.h"
#include "foundation/common/text_files.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "platform/base/errors.h"
#include "platform/db/statement.h"
#include "platform/data/sql_connection.h"
#include "platform/db/transaction.h"
#include "platform/testing/postes_simultanes.h"
#include "platform/testing/school_fiches.h"
#include "platform/testing/test_support.h"
#include <QtCore/QFile>
#include <atomic>
#include <chrono>
#include <thread>
#include <gtest/gtest.h>

using namespace Fiches;
namespace F = Ecole::Fiches;

namespace {

class FichesTest : public EcoleConnecteeTest {
protected:
  void SetUp() override {
    EcoleConnecteeTest::SetUp();
    F::Ajouter(*db);
  }
  QString ecrire(const QStringList& lignes) {
    const QString chemin = tmp.path() + QStringLiteral("/entree%1.csv").arg(++fichiers_);
    EcrireLignesFichier(chemin, lignes, EncodageFichier::Windows1252);
    return chemin;
  }
  QByteArray octets(const QString& chemin) {
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  QStringList lignes(const QString& chemin) {
    QStringList l = QString::fromLatin1(octets(chemin)).split(U("\r\n"));
    if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
    return l;
  }
  QVariant col(const char* table, int id, const char* colonne) {
    return scalar(QStringLiteral("select %1 from %2 where ID = ?").arg(U(colonne), U(table)), {id});
  }
  int compte(const QString& sql, const QVariantList& p = {}) { return scalar(sql, p).toInt(); }
  // Prepares a statement: Firebird refuses an aliased table named by its name.
  void prepare(const QString& sql) {
    Transaction tr(*db);
    Statement st(tr, sql);
    (void)st.columnCount();
  }
  int fichiers_ = 0;
};

// ================================================================== exports

TEST_F(FichesTest, RecordExportWritesTheChosenFieldsInOrderWithTheirJoinsOnly) {
  // The frame's condition names INDIVIDU's columns: it is turned onto the alias.
  const QString condition = QStringLiteral("INDIVIDU.ETABLISSEMENT in (%1)").arg(F::Lycee);
  struct Cas {
    QStringList libelles;
    bool badgeLu;
    bool joinGroupe, joinResponsable;
    QString entete;
    QString jeanPierre;  // the line of FICHEUR Jean Pierre
  };
  const QList<Cas> cas{
      {{U("nom"), U("prénoms"), U("groupe"), U("Date de naissance"), U("id varnoke")}, false, true, false,
       U("NOM;PRENOM;GROUPE;DATE_NAISSANCE;ID"), U("FICHEUR;Jean Pierre;CHORALE FICHES;25/02/2009;632000")},
      // An unknown label gives an empty column of its name; case is ignored.
      {{U("BADGE"), U("ancien champ"), U("mail responsable"), U("régime"), U("numéro interne")}, true, false, true,
       U("BADGE;ANCIEN_CHAMP;MAIL;REGIME;NUM_INTERNE;BADGE_LU"), U("632500;;paul@fiches.example;DP FICHES;77;")},
      {{U("statut"), U("division"), U("etablissement"), U("matricule"), U("login"), U("mot de passe")}, false, false, false,
       U("STATUT;DIVISION;ETABLISSEMENT;MATRICULE;SESSION;MOT_PASSE"),
       U("Elèves;1FICH;Lycée Fiches;INE632000;;")},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.entete.toStdString());
    const QString requete = RequeteExport(c.libelles, c.badgeLu, condition);
    EXPECT_EQ(requete.contains(U("join GROUPE g")), c.joinGroupe);
    EXPECT_EQ(requete.contains(U("join RESPONSABLE")), c.joinResponsable);
    EXPECT_EQ(requete.contains(U("join BADGE")), c.badgeLu);
    const QString chemin = tmp.path() + U("/export.csv");
    const int n = EcrireExport(sql, requete, chemin);
    EXPECT_EQ(n, compte(U("select count(*) from INDIVIDU where ETABLISSEMENT = ?"), {F::Lycee}));
    const QStringList l = lignes(chemin);
    ASSERT_FALSE(l.isEmpty());
    EXPECT_EQ(l[0], c.entete);
    // Windows-1252: "Lycée" is one byte é.
    EXPECT_TRUE(l.contains(QString::fromLatin1(c.jeanPierre.toLatin1()))) << l.join(U("\n")).toStdString();
  }
}

TEST_F(FichesTest, EveryExportableExpressionIsAcceptedByTheDatabase) {
  prepare(RequeteExport(LibellesExportables(), true, U("INDIVIDU.ID > 0")));
  prepare(RequeteSiecle(U("INDIVIDU.STATUT in (1)")));
  // The spelling of the records import's candidates.
  prepare(U("select i.id, i.prenom, i.badge, i.regime, i.division, i.etablissement, i.groupe, i.statut, "
            "i.DATE_NAISSANCE from INDIVIDU i left join ETABLISSEMENT e on i.etablissement = e.id where i.nom = ?"));
}

TEST_F(FichesTest, SiecleExportWritesOneLinePerScholarshipRowAndEveryIndividualWithoutCondition) {
  const QString requete = RequeteSiecle(QString());
  EXPECT_FALSE(requete.contains(U(" where "), Qt::CaseInsensitive));
  const QString chemin = tmp.path() + U("/ExportSiecle.csv");
  const int n = EcrireExport(sql, requete, chemin, TitresSiecle());
  const int attendu = compte(U("select count(*) from INDIVIDU i left join BOURSE_INDIV b on b.INDIVIDU = i.ID"));
  EXPECT_EQ(n, attendu);
  const QStringList l = lignes(chemin);
  ASSERT_EQ(l.size(), attendu + 1);
  EXPECT_EQ(l[0].split(U(";")).size(), 34);
  EXPECT_TRUE(l[0].contains(QString::fromLatin1(U(";Commune resp. financ.;Code postal resp. financ.;").toLatin1())));
  QStringList jp;
  for (const QString& x : l)
    if (x.startsWith(U("FICHEUR;"))) jp << x;
  ASSERT_EQ(jp.size(), 2);
  const QString attenduLigne = QString::fromLatin1(
      U("FICHEUR;Jean Pierre;25/02/2009;INE632000;LYON;;;1FICH;DP FICHES;;;FICHEUR Paul;;3 rue Basse;Bât. B;LYON;69003;"
        "0478000000;;paul@fiches.example;FR7630004000031234567890143;BNPAFRPP;FICHEUR Anne;;;;VIENNE;38200;;anne@fiches;;;")
          .toLatin1());
  EXPECT_EQ(jp[0], attenduLigne + U("1;3"));
  EXPECT_EQ(jp[1], attenduLigne + U("4;2"));
}

// ================================================================== records import

TEST_F(FichesTest, RecordsImportMatchesUpdatesCreatesAndReportsTheSpecialCases) {
  exec("insert into INDIVIDU (ID, NOM, PRENOM, BADGE, STATUT, ETABLISSEMENT) values (632100, 'AUTRE', 'Max', 632700, 1, ?)",
       {F::Lycee});
  const QString f = ecrire({
      U("BADGE;NOM;PRENOM;DIVISION;ETABLISSEMENT;REGIME;GROUPE;STATUT;DATE_NAISSANCE"),
      // JEAN-PIERRE finds "Jean Pierre"; the regime written in lower case is reused; the badge emptied.
      U(";FICHEUR;JEAN-PIERRE;1FICH;Lycée Fiches;dp fiches;;;25.02.2009"),
      // Two LEGRAND Léa in the Lycée (Léa, Léa Marie): a duplicate.
      U("1;LEGRAND;Léa;;Lycée Fiches;;;;"),
      // New, with a division: status 1, a new group from the GROUPE generator.
      U("632800;NOUVEAU;Jean-Luc;1FICH;Lycée Fiches;;NOUVEAU GROUPE;;01/09/2010"),
      // New, without division: status 2; the badge held by AUTRE Max is dropped.
      U("632700;NOUVELLE;Ève;;Lycée Fiches;;;;"),
      // Zoé: the badge of AUTRE Max is refused with the ATTENTION line, her status becomes commensal.
      U("632700;PORTAIL;Zoé;;Lycée Fiches;;;Commensal;"),
      // Tom of a new establishment is another Tom: created there, with a new division of that establishment.
      U("0;SEUL;Tom;2NDE NEUVE;Lycée Neuf;;;;"),
      U("un seul champ"),
  });
  const int groupeAvant = scalar(U("select gen_id(GROUPE, 0) from RDB$DATABASE")).toInt();
  TImportFiches imp;
  imp.Importer(f, OptionsFiches{});
  const QString log = imp.Log.join(U("\n"));
  SCOPED_TRACE(log.toStdString());

  // Jean Pierre: badge cleared, regime unchanged (same regime), date unchanged: only the badge changes.
  EXPECT_TRUE(col("INDIVIDU", F::JeanPierre, "BADGE").isNull());
  EXPECT_EQ(col("INDIVIDU", F::JeanPierre, "REGIME").toInt(), F::RegimeDP);
  EXPECT_EQ(compte(U("select count(*) from REGIME where upper(DESIGNATION) = 'DP FICHES'")), 1);
  EXPECT_TRUE(imp.Log.contains(U("-Modification de l'individu : FICHEUR JEAN")));
  EXPECT_TRUE(imp.Log.contains(U("    -Badge : Nouveau : . Ancien :632500")));
  // Duplicates.
  EXPECT_TRUE(imp.Log.contains(U("-Individu en doublon non traité : LEGRAND -LEA -1 - -")));
  EXPECT_EQ(col("INDIVIDU", F::Lea1, "BADGE"), QVariant());
  // New individuals.
  const int jl = compte(U("select ID from INDIVIDU where NOM = 'NOUVEAU'"));
  EXPECT_EQ(col("INDIVIDU", jl, "PRENOM").toString(), U("JEAN"));
  EXPECT_EQ(col("INDIVIDU", jl, "STATUT").toInt(), 1);
  EXPECT_EQ(col("INDIVIDU", jl, "DIVISION").toInt(), F::Div1Fich);
  EXPECT_EQ(col("INDIVIDU", jl, "BADGE").toInt(), 632800);
  const int groupe = col("INDIVIDU", jl, "GROUPE").toInt();
  EXPECT_GT(groupe, groupeAvant);
  EXPECT_EQ(groupe, scalar(U("select gen_id(GROUPE, 0) from RDB$DATABASE")).toInt());
  EXPECT_EQ(col("GROUPE", groupe, "DESIGNATION").toString(), U("NOUVEAU GROUPE"));
  EXPECT_TRUE(imp.Log.contains(U("-Création du groupe :NOUVEAU GROUPE")));
  const int eve = compte(U("select ID from INDIVIDU where NOM = 'NOUVELLE'"));
  EXPECT_EQ(col("INDIVIDU", eve, "STATUT").toInt(), 2);
  EXPECT_TRUE(col("INDIVIDU", eve, "BADGE").isNull());
  EXPECT_TRUE(imp.Log.contains(U("-Attention : le badge de l'individu : NOUVELLE -EVE -632700 - - existe déjà. Il n'est pas "
                                 "renseigné. Badge : 632700")));
  // Zoé.
  EXPECT_EQ(col("INDIVIDU", F::Zoe, "BADGE").toInt(), F::BadgeZoe);
  EXPECT_TRUE(imp.Log.contains(U("    - ATTENTION : Badge 632700 est déjà attribué, il n'est pas renseigné")));
  // The other Tom: badge "0" is none, the new division belongs to the new establishment.
  const int etab = compte(U("select ID from ETABLISSEMENT where DESIGNATION = 'LYCÉE NEUF'"));
  ASSERT_GT(etab, 0);
  EXPECT_TRUE(imp.Log.contains(U("-Création de l'établissement :LYCÉE NEUF")));
  const int tom2 = compte(U("select ID from INDIVIDU where NOM = 'SEUL' and ID <> ?"), {F::Tom});
  EXPECT_EQ(col("INDIVIDU", tom2, "ETABLISSEMENT").toInt(), etab);
  EXPECT_TRUE(col("INDIVIDU", tom2, "BADGE").isNull());
  EXPECT_EQ(compte(U("select ETABLISSEMENT from DIVISION where ID = ?"), {col("INDIVIDU", tom2, "DIVISION")}), etab);
  EXPECT_TRUE(col("INDIVIDU", F::Tom, "DIVISION").isNull());
  // The line without fields.
  EXPECT_TRUE(imp.Log.contains(U("Erreur : Ligne non importée : un seul champ")));
  EXPECT_EQ(imp.Log.last(), QString());
  EXPECT_TRUE(imp.Log.contains(U("******** Fin de l'importation *************")));
}

TEST_F(FichesTest, RecordsImportTellsNamesakesOfOtherEstablishmentsApartOnlyWhenAsked) {
  // LEGRAND Léa of the Collège: one match with the box, three without (a duplicate).
  const QStringList l{U("t"), U("632900;LEGRAND;Léa;;Collège Fiches;;;;")};
  struct Cas {
    bool meme;
    QVariant badge;
  };
  for (const Cas& c : {Cas{false, QVariant()}, Cas{true, 632900}}) {
    OptionsFiches o;
    o.memeEtablissement = c.meme;
    TImportFiches imp;
    imp.Importer(ecrire(l), o);
    EXPECT_EQ(col("INDIVIDU", F::Lea3, "BADGE"), c.badge) << imp.Log.join(U("\n")).toStdString();
    EXPECT_EQ(imp.Lignes.value(0).nFind, c.meme ? 1 : 3);
  }
}

// Two workstations importing at once the same new names (a division, its
// new establishment, a regime, a group): the second, started once the
// first read its lists (here run whole at that moment, on an attachment of
// its own), and the first then make one row of each, and their pupils share
// them. The names compared as the import compares them (case, outer blanks).
TEST_F(FichesTest, TwoImportsAtOnceMakeOneRowPerNewReference) {
  auto autre = attachAgain();
  SqlConnection poste2;
  poste2.UseAttachment(autre.get());
  const QString f1 = ecrire({U("t"), U("0;ALPHA;Un;DIVC0;Lycée Concurrent;REGIMEC0;GROUPEC0;;")});
  const QString f2 = ecrire({U("t"), U("0;BETA;Deux; divc0 ;lycée concurrent ;regimec0 ;groupec0;;")});
  TImportFiches premier, second(&poste2);
  premier.ApresLectureReferences = [&] { second.Importer(f2, OptionsFiches{}); };
  premier.Importer(f1, OptionsFiches{});
  const QString log = premier.Log.join(U("\n")) + U("\n") + second.Log.join(U("\n"));
  SCOPED_TRACE(log.toStdString());
  ASSERT_TRUE(premier.Arret.isEmpty());
  ASSERT_TRUE(second.Arret.isEmpty());
  for (const char* table : {"DIVISION", "REGIME", "GROUPE", "ETABLISSEMENT"}) {
    const QString nom = QString::fromUtf8(std::string_view(table) == "DIVISION"        ? "DIVC0"
                                          : std::string_view(table) == "REGIME"        ? "REGIMEC0"
                                          : std::string_view(table) == "GROUPE"        ? "GROUPEC0"
                                                                                       : "LYCÉE CONCURRENT");
    EXPECT_EQ(compte(U("select count(*) from %1 where upper(trim(DESIGNATION)) = ?").arg(U(table)), {nom}), 1) << table;
  }
  for (const char* colonne : {"DIVISION", "REGIME", "GROUPE", "ETABLISSEMENT"}) {
    const QString sql = U("select %1 from INDIVIDU where NOM = ?").arg(U(colonne));
    EXPECT_GT(compte(sql, {U("ALPHA")}), 0) << colonne;
    EXPECT_EQ(compte(sql, {U("ALPHA")}), compte(sql, {U("BETA")})) << colonne;
  }
  // Made by the second workstation: the first one's log does not claim it.
  EXPECT_FALSE(premier.Log.contains(U("-Création de la division :DIVC0")));
  EXPECT_EQ(compte(U("select count(*) from LOCK")), 0);
  poste2.Close();
  autre->detach();
}

// The same with two workstations truly at once: two threads, each on an
// attachment of its own, started together, naming the same new divisions
// and regimes line after line.
TEST_F(FichesTest, TwoImportsRunningTogetherMakeOneRowPerNewReference) {
  QStringList lignes[2];
  for (int poste = 0; poste < 2; ++poste) {
    lignes[poste] << U("t");
    for (int i = 0; i < 40; ++i)
      lignes[poste] << U("0;POSTE%1;Eleve%2%3;DIVT%4;Lycée Fiches;REGIMET%5;;;")
                           .arg(QChar(u'A' + poste))
                           .arg(QChar(u'A' + i / 26))
                           .arg(QChar(u'A' + i % 26))
                           .arg(i % 10)
                           .arg(i % 5);
  }
  const QString fichiers[2] = {ecrire(lignes[0]), ecrire(lignes[1])};
  QString arrets[2];
  const auto erreurs = DeuxPostesEnMemeTemps([&] { return attachAgain(); }, [&](Attachment& att, int poste) {
    SqlConnection connexion;
    connexion.UseAttachment(&att);
    TImportFiches imp(&connexion);
    imp.progression = [](const QString&, int, int) { return true; };
    imp.CreerPorteMonnaies = [] {};
    imp.Importer(fichiers[poste], OptionsFiches{});
    arrets[poste] = imp.Arret + imp.Log.filter(U("Erreur")).join(U("\n"));
    connexion.Close();
  });
  for (int poste = 0; poste < 2; ++poste) {
    EXPECT_EQ(erreurs[size_t(poste)], QString()) << poste;
    EXPECT_EQ(arrets[poste], QString()) << poste;
  }
  EXPECT_EQ(compte(U("select count(*) from DIVISION where DESIGNATION starting with 'DIVT'")), 10);
  EXPECT_EQ(compte(U("select count(distinct upper(DESIGNATION)) from DIVISION where DESIGNATION starting with 'DIVT'")), 10);
  EXPECT_EQ(compte(U("select count(*) from REGIME where DESIGNATION starting with 'REGIMET'")), 5);
  EXPECT_EQ(compte(U("select count(*) from INDIVIDU where NOM starting with 'POSTE'")), 80);
  EXPECT_EQ(compte(U("select count(distinct DIVISION) from INDIVIDU where NOM starting with 'POSTE'")), 10);
  EXPECT_EQ(compte(U("select count(*) from LOCK")), 0);
}

// A reference made for a line that then fails is kept: a second
// workstation found it meanwhile and has written its pupil with it, not
// yet committed (its whole import is one transaction), which no look from
// the first one can see. The first workstation's line is held between the
// division it made and its failure by a row the test keeps locked.
TEST_F(FichesTest, AReferenceMadeForAFailingLineStaysForTheWorkstationThatFoundIt) {
  exec("create table T_TEST_PORTE (ID integer not null primary key, N integer)");
  exec("insert into T_TEST_PORTE values (1, 0)");
  exec("create exception E_TEST_REFUS 'refusé par le test'");
  exec("create trigger T_TEST_REFUS for INDIVIDU before insert as begin if (new.NOM = 'REFUSE') then begin "
       "update T_TEST_PORTE set N = N + 1 where ID = 1; exception E_TEST_REFUS; end end");
  auto porte = std::make_unique<Transaction>(*db);
  executeSql(*porte, U("update T_TEST_PORTE set N = N + 1 where ID = 1"));

  const QString fichierPremier = ecrire({U("t"), U(";REFUSE;Paul;DIVCOURSE;;;;;")});
  QStringList logPremier;
  QString erreurPremier;
  std::atomic<bool> premierFini = false;
  std::thread premier([&] {
    try {
      auto att = attachAgain();
      {
        SqlConnection connexion;
        connexion.UseAttachment(att.get());
        connexion.SetLockTimeout(120);
        TImportFiches imp(&connexion);
        imp.progression = [](const QString&, int, int) { return true; };
        imp.CreerPorteMonnaies = [] {};
        imp.Importer(fichierPremier, OptionsFiches{});
        logPremier = imp.Log;
        connexion.Close();
      }
      att->detach();
    } catch (const std::exception& e) {
      erreurPremier = QString::fromUtf8(e.what());
    }
    premierFini = true;
  });
  // The first workstation has made the division: its line now waits on the row.
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (compte(U("select count(*) from DIVISION where DESIGNATION = 'DIVCOURSE'")) == 0 && !premierFini &&
         std::chrono::steady_clock::now() < limite)
    std::this_thread::yield();
  const int division = compte(U("select ID from DIVISION where DESIGNATION = 'DIVCOURSE'"));

  // The second one finds it, writes its pupil, and lets the first line fail
  // before committing.
  auto att = attachAgain();
  {
    SqlConnection connexion;
    connexion.UseAttachment(att.get());
    TImportFiches second(&connexion);
    second.progression = [](const QString&, int, int) { return true; };
    second.CreerPorteMonnaies = [&] {
      porte->rollback();
      premier.join();
    };
    try {
      second.Importer(ecrire({U("t"), U(";TROUVE;Jean;DIVCOURSE;;;;;")}), OptionsFiches{});
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
    EXPECT_EQ(second.Enregistrees, 1) << second.Log.join(U("\n")).toStdString();
    connexion.Close();
  }
  att->detach();
  if (premier.joinable()) {
    porte->rollback();
    premier.join();
  }
  ASSERT_GT(division, 0) << "the first workstation made no division";
  EXPECT_EQ(erreurPremier, QString());
  EXPECT_TRUE(logPremier.join(U("\n")).contains(U("Erreur individu : REFUSE PAUL : "))) << logPremier.join(U("\n")).toStdString();
  EXPECT_EQ(compte(U("select DIVISION from INDIVIDU where NOM = 'TROUVE'")), division);
  EXPECT_EQ(compte(U("select count(*) from DIVISION where ID = ?"), {division}), 1);
  // Kept, the division's making stays in the first workstation's log.
  EXPECT_TRUE(logPremier.contains(U("-Création de la division :DIVCOURSE")));
  EXPECT_EQ(compte(U("select count(*) from LOCK")), 0);
}

TEST_F(FichesTest, RecordsImportLogsAFailingRowAndWritesTheOthers) {
  exec("create exception E_TEST_REFUS 'refusé par le test'");
  exec("create trigger T_TEST_REFUS for INDIVIDU before insert as begin if (new.NOM = 'REFUSE') then exception "
       "E_TEST_REFUS; end");
  TImportFiches imp;
  imp.Importer(ecrire({U("t"), U(";REFUSE;Paul;NOUVELLE DIV;;;;;"), U(";ACCEPTE;Paul;;;;;;"),
                       U(";BADDATE;Paul;;;;;;31/31/2000")}),
               OptionsFiches{});
  EXPECT_EQ(compte(U("select count(*) from INDIVIDU where NOM in ('ACCEPTE')")), 1);
  EXPECT_EQ(compte(U("select count(*) from INDIVIDU where NOM in ('REFUSE', 'BADDATE')")), 0);
  // The refused row's division, committed at once, stays, and the log says it was made.
  EXPECT_EQ(compte(U("select count(*) from DIVISION where DESIGNATION = 'NOUVELLE DIV'")), 1);
  EXPECT_TRUE(imp.Log.contains(U("-Création de la division :NOUVELLE DIV")));
  const QString log = imp.Log.join(U("\n"));
  EXPECT_TRUE(log.contains(U("Erreur individu : REFUSE PAUL : "))) << log.toStdString();
  EXPECT_TRUE(log.contains(U("Erreur individu : BADDATE PAUL : Date de naissance incorrecte : 31/31/2000")));
}

TEST_F(FichesTest, AnUnreadableFileStopsBeforeAnythingIsWritten) {
  const int avant = compte(U("select count(*) from INDIVIDU"));
  TImportFiches imp;
  EXPECT_THROW(imp.Importer(tmp.path() + U("/absent.csv"), OptionsFiches{}), Error);
  TImportDonneesIndividus d;
  EXPECT_THROW(d.Importer(ModeDonnees::Logins, tmp.path() + U("/absent.csv"), {}), Error);
  // The aids without the three titles, or without an aid chosen.
  OptionsDonnees o;
  o.aide = F::Aide;
  EXPECT_THROW(d.Importer(ModeDonnees::Aides, ecrire({U("nom;prenom;montant"), U("SEUL;Tom;3")}), o), Error);
  try {
    d.Importer(ModeDonnees::Aides, ecrire({U("nom_eleve;prenom_eleve;montant_aideC")}), OptionsDonnees{});
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), U("Vous devez choisir une aide"));
  }
  EXPECT_EQ(compte(U("select count(*) from INDIVIDU")), avant);
  EXPECT_EQ(compte(U("select count(*) from AIDE_INDIV where AIDE = ?"), {F::Aide}), 0);
}

// ================================================================== logins

TEST_F(FichesTest, LoginsAreMadeUniqueAndTooLongPasswordsAreRejected) {
  exec("update INDIVIDU set \"SESSION\" = 'lmartin' where ID = ?", {F::Tom});
  exec("update INDIVIDU set \"SESSION\" = 'LMARTIN1' where ID = ?", {F::Lea3});
  const QString f = ecrire({
      // Hugo gets "lmartin": held by Tom, then "lmartin1" by Léa (case ignored): "lmartin12".
      U("DOUBLON;Hugo;lmartin;pass10cara"),
      // Emma asks the same login in the same file: she gets the next free one.
      U("DOUBLON;Emma;lmartin;court"),
      // 11 characters: rejected.
      U("FICHEUR;Jean;jp;pass11carac"),
      // Two Léa in the Lycée.
      U("LEGRAND;Léa;lea;x"),
      U("INCONNU;Personne;inc;x"),
      // Zoé has a login: kept without "Modifier les logins / passe existants".
      U("PORTAIL;Zoé;zoe2;neuf"),
      U("trop;peu"),
  });
  TImportDonneesIndividus imp;
  imp.Importer(ModeDonnees::Logins, f, OptionsDonnees{});
  const QString log = imp.Log.join(U("\n"));
  SCOPED_TRACE(log.toStdString());
  EXPECT_EQ(col("INDIVIDU", F::Hugo, "\"SESSION\"").toString(), U("lmartin12"));
  EXPECT_EQ(col("INDIVIDU", F::Hugo, "MOT_PASSE").toString(), U("pass10cara"));
  EXPECT_TRUE(imp.Log.contains(U("- Modification : DOUBLON HUGO - login / pass : Nouveau (lmartin12 / pass10cara)  Ancien ( / )")));
  EXPECT_TRUE(imp.Log.contains(U("     - ATTENTION le login du fichier \"lmartin1\" existait déjà, il a été changé en \"lmartin12\"")));
  // Emma's file order (after Hugo): lmartin, lmartin1 and lmartin12 are taken.
  EXPECT_EQ(col("INDIVIDU", F::Emma, "\"SESSION\"").toString(), U("lmartin123"));
  EXPECT_TRUE(col("INDIVIDU", F::JeanPierre, "\"SESSION\"").isNull());
  EXPECT_TRUE(imp.Log.contains(U("Erreur : Ligne non importée : Le mot de passe dépasse 10 caractères. FICHEUR;Jean;jp;pass11carac")));
  EXPECT_EQ(col("INDIVIDU", F::Zoe, "\"SESSION\"").toString(), U("zportail"));
  EXPECT_TRUE(imp.Log.contains(U("INDIVIDUS NON TRAITES")));
  EXPECT_TRUE(imp.Log.contains(U("- Individu en doublon non traité : LEGRAND LEA")));
  EXPECT_TRUE(imp.Log.contains(U("- l'individu n'existe pas : INCONNU PERSONNE")));

  // A second run of the same window, with "Modifier…" and "Login seules": the password stays.
  OptionsDonnees o;
  o.modifierExistants = true;
  o.loginSeules = true;
  imp.Importer(ModeDonnees::Logins, ecrire({U("PORTAIL;Zoé;zoe2")}), o);
  EXPECT_EQ(col("INDIVIDU", F::Zoe, "\"SESSION\"").toString(), U("zoe2"));
  EXPECT_EQ(col("INDIVIDU", F::Zoe, "MOT_PASSE").toString(), U("abc123"));
}

TEST_F(FichesTest, ALoginStillTakenAfterTheSeventhSuffixIsNotWritten) {
  QString l = U("pris");
  int id = 632200;
  for (int k = 0; k <= 7; ++k) {
    exec("insert into INDIVIDU (ID, NOM, PRENOM, STATUT, \"SESSION\") values (?, 'PRIS', ?, 1, ?)",
         {id, QStringLiteral("P%1").arg(k), l});
    ++id;
    l += QString::number(k + 1);
  }
  TImportDonneesIndividus imp;
  imp.Importer(ModeDonnees::Logins, ecrire({U("SEUL;Tom;pris;x")}), OptionsDonnees{});
  EXPECT_TRUE(col("INDIVIDU", F::Tom, "\"SESSION\"").isNull());
  EXPECT_TRUE(imp.Log.contains(U("- Login déjà attribué : SEUL TOM - pris"))) << imp.Log.join(U("\n")).toStdString();
}

// A taken login gets its suffix within the column's 30 characters: one of
// 29 becomes its 30 with "1"; one of 30 has no room for it and is reported
// taken, the individual left as he was.
TEST_F(FichesTest, ALoginWithoutRoomForItsSuffixIsReportedTaken) {
  const QString l29 = QString(29, QLatin1Char('a'));
  const QString l30 = QString(30, QLatin1Char('b'));
  exec("insert into INDIVIDU (ID, NOM, PRENOM, STATUT, \"SESSION\") values (632500, 'PRIS', 'Un', 1, ?)", {l29});
  exec("insert into INDIVIDU (ID, NOM, PRENOM, STATUT, \"SESSION\") values (632501, 'PRIS', 'Deux', 1, ?)", {l30});
  TImportDonneesIndividus imp;
  imp.Importer(ModeDonnees::Logins, ecrire({U("SEUL;Tom;") + l30 + U(";x"), U("DOUBLON;Hugo;") + l29 + U(";y")}),
               OptionsDonnees{});
  const QString log = imp.Log.join(U("\n"));
  SCOPED_TRACE(log.toStdString());
  EXPECT_TRUE(col("INDIVIDU", F::Tom, "\"SESSION\"").isNull());
  EXPECT_TRUE(imp.Log.contains(U("- Login déjà attribué : SEUL TOM - ") + l30));
  EXPECT_EQ(col("INDIVIDU", F::Hugo, "\"SESSION\"").toString(), l29 + U("1"));
  EXPECT_FALSE(log.contains(U("Erreur individu")));
}

// A login held in another case or with spaces around it is the same login
// for the portal: the file's one gets a suffix, as for an identical one.
TEST_F(FichesTest, ALoginHeldInAnotherCaseOrWithSpacesAroundIsTaken) {
  int vus = 0;
  for (const char* tenu : {"PRIS", " Pris", "pris  "}) {
    SCOPED_TRACE(tenu);
    exec("delete from INDIVIDU where ID = 632400");
    exec("update INDIVIDU set \"SESSION\" = null where ID = ?", {F::Tom});
    exec("insert into INDIVIDU (ID, NOM, PRENOM, STATUT, \"SESSION\") values (632400, 'PRIS', 'Paul', 1, ?)", {U(tenu)});
    TImportDonneesIndividus imp;
    imp.Importer(ModeDonnees::Logins, ecrire({U("SEUL;Tom;pris;x")}), OptionsDonnees{});
    EXPECT_EQ(col("INDIVIDU", F::Tom, "\"SESSION\"").toString(), U("pris1")) << imp.Log.join(U("\n")).toStdString();
    EXPECT_EQ(col("INDIVIDU", 632400, "\"SESSION\"").toString(), U(tenu));
    ++vus;
  }
  EXPECT_EQ(vus, 3);
}

TEST_F(FichesTest, TheSecondChanceFindsAnIndividualByItsLettersOnly) {
  // "DU PONT" is not the name DUPONT, but its letters and the first name are.
  exec("insert into INDIVIDU (ID, NOM, PRENOM, STATUT) values (632300, 'DUPONT', 'Ana', 1)");
  TImportDonneesIndividus imp;
  imp.Importer(ModeDonnees::Logins, ecrire({U("DU PONT;Ana;adupont;x")}), OptionsDonnees{});
  EXPECT_EQ(col("INDIVIDU", 632300, "\"SESSION\"").toString(), U("adupont")) << imp.Log.join(U("\n")).toStdString();
}

// The window keeps one run object: each run starts from what the database
// holds then. An individual written since the last run is found by the
// second chance; a login given by a run that was cancelled (rolled back) is
// free again; the log names this run's lines only.
TEST_F(FichesTest, ASecondRunOfTheWindowReadsTheIndividualsAndLoginsAnew) {
  TImportDonneesIndividus imp;
  imp.Importer(ModeDonnees::Logins, ecrire({U("DU PONT;Ana;adupont;x")}), OptionsDonnees{});
  ASSERT_TRUE(imp.Log.join(U("\n")).contains(U("l'individu n'existe pas : DU PONT"))) << imp.Log.join(U("\n")).toStdString();
  exec("insert into INDIVIDU (ID, NOM, PRENOM, STATUT) values (632300, 'DUPONT', 'Ana', 1)");
  imp.Importer(ModeDonnees::Logins, ecrire({U("DU PONT;Ana;adupont;x")}), OptionsDonnees{});
  EXPECT_EQ(col("INDIVIDU", 632300, "\"SESSION\"").toString(), U("adupont")) << imp.Log.join(U("\n")).toStdString();
  EXPECT_FALSE(imp.Log.join(U("\n")).contains(U("n'existe pas"))) << "the first run's lines are not this run's";

  // Tom gets "pris", then the run is cancelled at its next line: nothing stays.
  imp.progression = [](const QString& etape, int position, int) {
    return !(etape.startsWith(U("Traitement")) && position == 2);
  };
  EXPECT_THROW(imp.Importer(ModeDonnees::Logins, ecrire({U("SEUL;Tom;pris;x"), U("ZZFIN;Zoé;zz;x")}), OptionsDonnees{}), Error);
  ASSERT_TRUE(col("INDIVIDU", F::Tom, "\"SESSION\"").isNull());
  imp.progression = nullptr;
  imp.Importer(ModeDonnees::Logins, ecrire({U("DOUBLON;Hugo;pris;y")}), OptionsDonnees{});
  EXPECT_EQ(col("INDIVIDU", F::Hugo, "\"SESSION\"").toString(), U("pris")) << imp.Log.join(U("\n")).toStdString();
}

// ================================================================== mails, registrations, aids

TEST_F(FichesTest, MailsReplaceMissingOrInvalidAddressesAndTheOthersOnlyWhenAsked) {
  const QStringList l{U("PORTAIL;Zoé;zoe@familles.example"),         // Anne's "anne@fiches" has no dot: replaced
                      U("FICHEUR;Jean;autre@familles.example"),      // Paul's address is valid: kept
                      U("DOUBLON;Hugo;hugo@familles.example"),       // Marc has none: given
                      U("SEUL;Tom;tom@familles.example"),            // no guardian: "n'existe pas"
                      U("DOUBLON;Emma;pasdemail")};                  // invalid: the line is ignored
  TImportDonneesIndividus imp;
  imp.Importer(ModeDonnees::Mails, ecrire(l), OptionsDonnees{});
  const QString log = imp.Log.join(U("\n"));
  SCOPED_TRACE(log.toStdString());
  EXPECT_EQ(col("RESPONSABLE", F::RespAnne, "MAIL").toString(), U("zoe@familles.example"));
  EXPECT_EQ(col("RESPONSABLE", F::RespPaul, "MAIL").toString(), U("paul@fiches.example"));
  EXPECT_EQ(col("RESPONSABLE", F::RespMarc, "MAIL").toString(), U("hugo@familles.example"));
  EXPECT_EQ(col("RESPONSABLE", F::RespMarc2, "MAIL").toString(), U("marc2@fiches.example"));
  EXPECT_TRUE(imp.Log.contains(U("    -mail : Nouveau : zoe@familles.example. Ancien :anne@fiches")));
  EXPECT_TRUE(imp.Log.contains(U("-l'individu n'existe pas : SEUL -TOM -tom@familles.example")));
  OptionsDonnees o;
  o.modifierExistants = true;
  imp.Importer(ModeDonnees::Mails, ecrire(l), o);
  EXPECT_EQ(col("RESPONSABLE", F::RespPaul, "MAIL").toString(), U("autre@familles.example"));
}

TEST_F(FichesTest, RegistrationsKeepLettersAndDigitsOnDatabasesThatHaveThem) {
  TImportDonneesIndividus sans;
  EXPECT_THROW(sans.Importer(ModeDonnees::Immatriculations, ecrire({U("SEUL;Tom;AA-123-BB")}), {}), Error);
  exec("alter table INDIVIDU add IMMATRICULATION varchar(30)");
  exec("update INDIVIDU set IMMATRICULATION = 'ZZ999ZZ' where ID = ?", {F::Zoe});
  TImportDonneesIndividus imp;
  imp.Importer(ModeDonnees::Immatriculations,
               ecrire({U("SEUL;Tom;AA-123-BB"), U("PORTAIL;Zoé;ZZ 999 ZZ"), U("LEGRAND;Léa;AB 000 CD")}), {});
  EXPECT_EQ(col("INDIVIDU", F::Tom, "IMMATRICULATION").toString(), U("AA123BB"));
  EXPECT_TRUE(imp.Log.contains(U("- Modification : SEUL TOM - immatriculation : Nouveau (AA123BB)  Ancien ()")));
  EXPECT_FALSE(imp.Log.join(U("\n")).contains(U("PORTAIL ZOE")));
  EXPECT_TRUE(imp.Log.contains(U("- Individu en doublon non traité : LEGRAND LEA")));
}

TEST_F(FichesTest, AidsAreGrantedInTheCurrentQuarterAndNamesakesReported) {
  exec("create exception E_TEST_REFUS 'refusé par le test'");
  exec("create trigger T_TEST_REFUS for AIDE_INDIV before insert as begin if (new.INDIVIDU = 632005) then exception "
       "E_TEST_REFUS; end");
  OptionsDonnees o;
  o.aide = F::Aide;
  TImportDonneesIndividus imp;
  imp.Importer(ModeDonnees::Aides,
               ecrire({U("\"nom_eleve\";\"prenom_eleve\";\"montant_aideC\""), U("SEUL;Tom;12,50 €"), U("LEGRAND;Léa;5"),
                       U("FICHEUR;Jean-Pierre;1.25"), U("DOUBLON;Hugo;3"), U("INCONNU;X;3")}),
               o);
  const QString log = imp.Log.join(U("\n"));
  SCOPED_TRACE(log.toStdString());
  auto aide = [&](int individu) {
    return scalar(U("select cast(MONTANT as varchar(20)) from AIDE_INDIV where AIDE = ? and INDIVIDU = ? and TRIMESTRE = ? and ANNEE = ?"),
                  {F::Aide, individu, Ecole::Trimestre, Ecole::Annee});
  };
  EXPECT_EQ(aide(F::Tom).toString(), U("12.50"));
  EXPECT_EQ(aide(F::JeanPierre).toString(), U("1.25"));
  EXPECT_EQ(compte(U("select count(*) from AIDE_INDIV where AIDE = ?"), {F::Aide}), 2);
  EXPECT_TRUE(imp.Log.contains(U("- Ajout d'une aide à l'individu : SEUL Tom - Montant : 12.5 €")));
  EXPECT_TRUE(imp.Log.contains(U("- Individu en doublon non traité : LEGRAND Léa")));
  EXPECT_TRUE(imp.Log.contains(U("- l'individu n'existe pas : INCONNU X")));
  EXPECT_TRUE(log.contains(U("Erreur individu : DOUBLON Hugo : ")));
}

}  // namespace
