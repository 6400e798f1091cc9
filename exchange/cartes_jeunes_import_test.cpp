// The youth-card import runs of Occitanie, Auvergne-Rhône-Alpes and Grand
// Est on the school with the runs' block (ids 625 000 to 625 999).
#include "exchange/cartes_jeunes_import.h"
#include "exchange/correspondance_colonne.h"
#include "foundation/common/ini_file.h"
#include "foundation/common/text_files.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "platform/base/win1252.h"
#include "platform/data/field.h"
#include "platform/db/schema_runner.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/school_cartes_jeunes_import.h"
#include "platform/testing/test_support.h"
#include "platform/testing/wait.h"
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

namespace CJ = Ecole::CartesJeunesImport;

// Fails the progress of the run at its tenth row: an error outside the rows.
class ProgressionEnPanne : public RecordingUserInteraction {
public:
  // Tells by its text whether the progress now starting is the one over the rows. Any other
  // progress, such as one shown while the file loads, may then go past ten steps without failing.
  // The text must stay equal to the run's own, or the error is never thrown and the test that
  // expects it fails.
  void progressBegin(const QString& caption, const QString& text, int minimum, int maximum, bool cancellable) override {
    lignes_ = text == U("Traitement individu, veuillez patienter...");
    RecordingUserInteraction::progressBegin(caption, text, minimum, maximum, cancellable);
  }
  void progressStep(int position, const QString& text) override {
    // Thrown before the base call and outside the handling of a single row, so the run can't turn
    // it into a row's error status. A file needs enough rows to reach position 10.
    if (lignes_ && position >= 10) throw Error(U("Panne de la fenêtre de progression"));
    RecordingUserInteraction::progressStep(position, text);
  }

private:
  bool lignes_ = false;
};

// Drives the run classes directly, without their windows: a test writes a file or passes lines,
// sets the run's public fields, imports, then compares the run's rows, its report and the tables.
// The import block is added for each test, so the ids and badges in the expected texts are those
// of an untouched block.
class CartesJeunesImportTest : public EcoleConnecteeTest {
protected:
  void SetUp() override {
    EcoleConnecteeTest::SetUp();
    CJ::Ajouter(*db);
    ASSERT_TRUE(tmp.isValid());
  }
  void TearDown() override {
    // Static, so no run object's end takes care of it; done while the base's set-up still stands.
    TCorrespondanceColonneDM::Liberer();
    EcoleConnecteeTest::TearDown();
  }
  QString ecrire(const QStringList& lignes, const QString& nom = U("cartes.csv")) {
    const QString chemin = tmp.path() + QLatin1Char('/') + nom;
    EcrireLignesFichier(chemin, lignes, EncodageFichier::Utf8);
    return chemin;
  }
  QVariant valeur(const QString& sql, const QVariantList& p = {}) { return scalar(sql, p); }
  // Reads as badge/badge_tempo/badge_save/dossier, with 0 for a null: "625901/0/0/625100" is a
  // badge and a file number with nothing in between. A null and a stored 0 look the same here, so
  // tests that care about null query the column itself.
  QString badges(int id) {
    return valeur(U("select coalesce(badge, 0) || '/' || coalesce(badge_tempo, 0) || '/' || coalesce(badge_save, 0) || '/' || "
                    "coalesce(dossier, 0) from INDIVIDU where id = ?"),
                  {id})
        .toString();
  }
  // The statuses of the run's rows by name, "NOM=statut".
  static QStringList statuts(TImportCarteJeune& run) {
    QStringList out;
    ClientDataSet& cds = run.Fichier.CDS();
    for (cds.First(); !cds.Eof(); cds.Next())
      out << cds.FieldByName("nom").AsString() + "=" + cds.FieldByName("statut").AsString();
    return out;
  }
  // Every row of the tables a run writes, to compare before and after.
  QString vidage() {
    QString s;
    for (const char* sql : {"select list(id || ':' || coalesce(badge, '') || ':' || coalesce(badge_tempo, '') || ':' || coalesce(badge_save, '') || ':' || coalesce(dossier, ''), ',') from (select * from INDIVIDU order by id)",
                            "select list(coalesce(badge, '') || ':' || coalesce(badge_num, ''), ',') from (select * from BADGE order by badge_num)",
                            "select count(*) from CARTE_JEUNE_OCCITANIE_IMPORT", "select count(*) from CARTE_JEUNE_RHONESALPES_IMPORT"})
      s += valeur(U(sql)).toString() + "\n";
    return s;
  }
  // Adds a trigger that raises an exception when an INDIVIDU row of that name is updated, which
  // makes the database itself refuse one row of a run. Inserts pass. The terminator is switched to
  // ^ because the trigger's body contains semicolons, and the name goes into the script as it is,
  // so it must be a plain constant in the capitals the table uses.
  void declencheurRefusant(const char* nom) {
    Schema::applyScript(*db,
                        U("create exception CJ_REFUS 'refusé par le test';\nset term ^ ;\n"
                          "create trigger CJ_REFUS_INDIVIDU for INDIVIDU before update as begin "
                          "if (new.nom = '%1') then exception CJ_REFUS; end^\nset term ; ^\n")
                            .arg(QLatin1String(nom)),
                        U("declencheur"));
  }
  QTemporaryDir tmp;
};

// The run recognises its file by the header: these four titles are accepted, while "Carte;Nom" is
// refused further down as an incorrect format.
const QString Entete2017 = U("Numéro de carte;Nom du jeune;Prénom du jeune;Dossier");

// ---------------------------------------------------------------- Occitanie

TEST_F(CartesJeunesImportTest, OccitanieGivesEachRowItsStatusReportLineAndHistoryRow) {
  RecordingUserInteraction ui;
  exec(U("update CARTE_JEUNE_OCC_FTP set MAJ_INDIV_STATUT = '0'"));
  TImportCarteJeuneOccitanie run;
  run.CreerIndividus = false;
  // "625 100" is written with a space and must still be read as 625100: that number finds
  // CJ::Occitan although the row calls him Autrenom. The quote in D'Ormaz tests that names are
  // handed to SQL as values.
  run.Importer(ecrire({Entete2017, U("625901;Autrenom;Paul;625 100"), U("625001;Memebadge;Julie;625101"),
                       U("625902;Change;Louis;"), U("625903;Homonyme;Anne;"), U("625904;Inconnu;Zoé;"),
                       U("625905;Voleur;Jean;"), U("625914;D'Ormaz;Jean;625114")}));
  EXPECT_EQ(statuts(run), QStringList({"AUTRENOM=1", "CHANGE=1", "D'ORMAZ=1", "HOMONYME=5", "INCONNU=3", "MEMEBADGE=2", "VOLEUR=6"}));
  const QStringList& r = run.Rapport;
  EXPECT_TRUE(r.first().startsWith(U("****** Importation des fiches le : "))) << r.first().toStdString();
  // Checks that the lines are there, not their order. "Ancien :" ends empty for AUTRENOM, who had
  // no badge, and shows 625002 for CHANGE.
  for (const QString& attendu :
       {U("-Modification de l'individu : AUTRENOM PAUL"), U("    -Badge : Nouveau : 625901. Ancien :"),
        U("    -Badge : Nouveau : 625902. Ancien :625002"), U("-Individu en doublon non traité : HOMONYME -ANNE -625903"),
        U("-Nouvel individu non créé : INCONNU -ZOE -625904"),
        U("Erreur individu : VOLEUR JEAN : badge 625905 déjà attribué à TITULAIRE Paul"),
        U("INDIVIDUS EXISTANTS et non modifiés  (même badge, division, régime)"), QString(66, '-'),
        U("MEMEBADGE -JULIE -625001"), U("******** Fin de l'importation *************")})
    EXPECT_TRUE(r.contains(attendu)) << attendu.toStdString() << "\n" << r.join("\n").toStdString();
  // Matched by file number despite another name; the file number written with the badge.
  EXPECT_EQ(badges(CJ::Occitan), U("625901/0/0/625100"));
  EXPECT_EQ(badges(CJ::Dormaz), U("625914/0/0/625114")) << "a quoted name reaches SQL bound";
  EXPECT_EQ(badges(CJ::MemeBadge), U("625001/0/0/0")) << "same badge: the file number is not written";
  EXPECT_EQ(badges(CJ::Voleur), U("0/0/0/0")) << "the badge of another is never written";
  EXPECT_EQ(valeur(U("select count(*) from INDIVIDU where nom = 'INCONNU'")).toInt(), 0);
  // One history row per file row, all dated with the run's start.
  EXPECT_EQ(valeur(U("select count(*) from CARTE_JEUNE_OCCITANIE_IMPORT")).toInt(), 7);
  // A single date for the seven rows is what lets the rows of one run be told from those of
  // another.
  EXPECT_EQ(valeur(U("select count(distinct date_import) from CARTE_JEUNE_OCCITANIE_IMPORT")).toInt(), 1);
  // In name order: AUTRENOM, CHANGE and D'ORMAZ 1, HOMONYME 5, INCONNU 3, MEMEBADGE 2, VOLEUR 6,
  // the same as the statuses held by the run.
  EXPECT_EQ(valeur(U("select list(statut, ',') from (select statut from CARTE_JEUNE_OCCITANIE_IMPORT order by nom)")).toString(),
            U("1,1,1,5,3,2,6"));
  EXPECT_EQ(valeur(U("select individu_id from CARTE_JEUNE_OCCITANIE_IMPORT where nom = 'AUTRENOM'")).toInt(), CJ::Occitan);
  // The history of the day, of one status.
  const TableCartesJeunes h = run.Historique(QDate::currentDate(), 0);
  EXPECT_EQ(h.lignes.size(), 7);
  // The first column is left out of the comparison; the titles after it are the ones the window's
  // grid shows.
  EXPECT_EQ(h.colonnes.mid(1), QStringList({"NOM", "PRENOM", "Dossier", "Carte", "date carte", "date import", "STATUT", "INDIVIDU"}));
  const TableCartesJeunes doublons = run.Historique(QDate::currentDate(), StatutCarteJeune::Doublon);
  ASSERT_EQ(doublons.lignes.size(), 1);
  // The history gives the status by its wording and not by its number, so it can be displayed as
  // it is.
  EXPECT_EQ(doublons.lignes.first().at(h.colonne("statut")).toString(), U("Doublon"));
  EXPECT_TRUE(run.Historique(QDate::currentDate().addDays(-1), 0).lignes.isEmpty());
  EXPECT_EQ(run.Statuts().lignes.first().at(1).toString(), U("Tous les statuts"));
  // The six statuses of the Occitanie table and, ahead of them, the entry for all.
  EXPECT_EQ(run.Statuts().lignes.size(), 7);
}

// Creation needs an establishment. Without one the run stops before its first row; with one, the
// same run object is used again and goes through, which also shows that the failed call left
// nothing behind in it.
TEST_F(CartesJeunesImportTest, OccitanieCreatesInTheSelectedEstablishmentOrStops) {
  RecordingUserInteraction ui;
  const QString fichier = ecrire({Entete2017, U("625904;Inconnu;Zoé;625777"), U("625907;Nouvelle;Rose;")});
  TImportCarteJeuneOccitanie run;
  run.CreerIndividus = true;
  run.Etablissement = 0;
  // A try block rather than EXPECT_THROW, because the message is checked too; ADD_FAILURE marks
  // the case where nothing was thrown.
  try {
    run.Importer(fichier);
    ADD_FAILURE() << "no establishment";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Vous devez choisir un établissement pour les nouveaux individus"));
  }
  EXPECT_EQ(valeur(U("select count(*) from CARTE_JEUNE_OCCITANIE_IMPORT")).toInt(), 0) << "nothing written";
  // With none stored before: the selected one is taken.
  exec(U("update CARTE_JEUNE_OCC_FTP set ETAB_DEFAUT = -1"));
  // The choice made on the run counts even though the stored default is -1, so a school that has
  // never saved its settings can import.
  run.Etablissement = CJ::Etablissement;
  run.Importer(fichier);
  // INCONNU is created (4). NOUVELLE is new too, but her card 625907 is already someone's
  // temporary badge, so her row ends in error (6) and no individual is left from it.
  EXPECT_EQ(statuts(run), QStringList({"INCONNU=4", "NOUVELLE=6"}));
  EXPECT_EQ(valeur(U("select etablissement || '/' || badge || '/' || dossier from INDIVIDU where nom = 'INCONNU'")).toString(),
            U("625000/625904/625777"));
  EXPECT_TRUE(run.Rapport.contains(U("-Création de l'individu : INCONNU -ZOE -625904")));
  EXPECT_TRUE(run.Rapport.contains(U("Erreur individu : NOUVELLE ROSE : badge 625907 déjà attribué à TEMPO Rose")))
      << "a temporary badge is held too";
  EXPECT_EQ(valeur(U("select count(*) from INDIVIDU where nom = 'NOUVELLE'")).toInt(), 0);
}

// The settings live in a single row with the id 1. Reading copes with its absence, and writing
// makes it when it isn't there and changes it when it is.
TEST_F(CartesJeunesImportTest, OccitanieSettingsAreReadAndStoredInRowOne) {
  exec(U("delete from CARTE_JEUNE_OCC_FTP"));
  TImportCarteJeuneOccitanie run;
  EXPECT_EQ(run.LireParametres().etabDefaut, -1) << "no row: defaults";
  run.EcrireParametres(CJ::Etablissement, true);
  EXPECT_EQ(valeur(U("select id || '/' || etab_defaut || '/' || create_individu_not_exits from CARTE_JEUNE_OCC_FTP")).toString(),
            U("1/625000/1"));
  // An establishment of 0 comes back as -1, so "none chosen" has one value for the reader, whether
  // it was stored that way or the row was missing.
  run.EcrireParametres(0, false);
  const auto p = run.LireParametres();
  EXPECT_EQ(p.etabDefaut, -1);
  EXPECT_FALSE(p.creerIndividus);
  // Set by SQL because EcrireParametres takes just the establishment and the creation flag.
  exec(U("update CARTE_JEUNE_OCC_FTP set MAJ_INDIV_STATUT = '1'"));
  EXPECT_TRUE(run.LireParametres().majIndivStatut);
  const TableCartesJeunes e = run.Etablissements();
  QStringList noms;
  for (const auto& l : e.lignes) noms << l.at(1).toString();
  EXPECT_TRUE(noms.contains(U("Lycée Carte Jeune")));
  EXPECT_FALSE(noms.contains(U("Annexe sans numéro"))) << "only establishments with a numero";
}

// With MajIndivStatut on, a later run takes over the history row an individual already has and
// doesn't add another. Rows without an individual can't be matched that way, so they pile up.
TEST_F(CartesJeunesImportTest, OccitanieOneHistoryRowPerIndividualDatedWithTheSecondRun) {
  RecordingUserInteraction ui;
  const QString fichier = ecrire({Entete2017, U("625902;Change;Louis;"), U("625001;Memebadge;Julie;"), U("625904;Inconnu;Zoé;")});
  TImportCarteJeuneOccitanie run;
  run.MajIndivStatut = true;
  run.Importer(fichier);
  // The highest id after the first run: any row the second run has renewed must lie above it.
  const int premierId = valeur(U("select max(id) from CARTE_JEUNE_OCCITANIE_IMPORT")).toInt();
  const QDateTime premiereDate = run.Debut;
  // Without this wait both runs could start at the same instant, and the checks on the date could
  // no longer tell a renewed row from an old one.
  ASSERT_TRUE(WaitUntil([&] { return QDateTime::currentDateTime() > premiereDate; }));  // the second run dated after
  run.Importer(fichier);
  EXPECT_EQ(valeur(U("select count(*) from CARTE_JEUNE_OCCITANIE_IMPORT where individu_id = ?"), {CJ::Change}).toInt(), 1);
  EXPECT_EQ(valeur(U("select count(*) from CARTE_JEUNE_OCCITANIE_IMPORT where individu_id = ?"), {CJ::MemeBadge}).toInt(), 1);
  // INCONNU isn't created here, so each of the two runs leaves one row for him.
  EXPECT_EQ(valeur(U("select count(*) from CARTE_JEUNE_OCCITANIE_IMPORT where individu_id is null")).toInt(), 2)
      << "rows without an individual are appended";
  // The first run gave CHANGE his new badge (1); the second finds it already there (2), and the
  // renewed row takes that later status.
  EXPECT_EQ(valeur(U("select statut from CARTE_JEUNE_OCCITANIE_IMPORT where individu_id = ?"), {CJ::Change}).toInt(), 2);
  EXPECT_GT(valeur(U("select min(id) from CARTE_JEUNE_OCCITANIE_IMPORT where individu_id is not null")).toInt(), premierId)
      << "a reused row takes a new id";
  EXPECT_EQ(valeur(U("select count(distinct date_import) from CARTE_JEUNE_OCCITANIE_IMPORT where individu_id is not null")).toInt(), 1);
  // One shared date isn't enough, as it could be the first run's; being the latest date in the
  // table shows that it belongs to the second.
  EXPECT_EQ(valeur(U("select count(*) from CARTE_JEUNE_OCCITANIE_IMPORT c where individu_id is not null and date_import = "
                     "(select max(date_import) from CARTE_JEUNE_OCCITANIE_IMPORT)")).toInt(),
            2);
}

// Associating does by hand what the import does for a row it has matched: the card and the file
// number go to the individual, and the history row takes his id and the status 1. A card held by
// someone else is refused before either side is changed.
TEST_F(CartesJeunesImportTest, OccitanieAssociatesAHistoryRowWithAnIndividual) {
  // Both rows start at status 3, not found. The first has a free card and a file number; the
  // second has the card 625905, which belongs to TITULAIRE.
  exec(U("insert into CARTE_JEUNE_OCCITANIE_IMPORT (id, statut, nom, prenom, carte, dossier, date_import) "
         "values (625000, 3, 'INCONNU', 'ZOE', 625930, 625300, current_timestamp)"));
  exec(U("insert into CARTE_JEUNE_OCCITANIE_IMPORT (id, statut, nom, prenom, carte, dossier, date_import) "
         "values (625001, 3, 'VOLEUR', 'JEAN', 625905, null, current_timestamp)"));
  TImportCarteJeuneOccitanie run;
  // An individual without a file number gives a null, not 0, so the caller can tell whether there
  // is a number to replace.
  EXPECT_TRUE(run.DossierIndividu(CJ::HomonymeUn).isNull());
  EXPECT_EQ(run.DossierIndividu(CJ::Occitan).toInt(), 625100);
  run.Associer(625000, CJ::HomonymeUn);
  EXPECT_EQ(badges(CJ::HomonymeUn), U("625930/0/0/625300"));
  EXPECT_EQ(valeur(U("select individu_id || '/' || statut from CARTE_JEUNE_OCCITANIE_IMPORT where id = 625000")).toString(),
            U("625003/1"));
  try {
    run.Associer(625001, CJ::Voleur);
    ADD_FAILURE() << "the card is TITULAIRE's";
  } catch (const Error& e) {
    // The same wording as the import's report line, since the user meets the same situation.
    EXPECT_EQ(e.message(), U("Erreur individu : VOLEUR JEAN : badge 625905 déjà attribué à TITULAIRE Paul"));
  }
  EXPECT_EQ(badges(CJ::Voleur), U("0/0/0/0"));
  // Still 3 and still no badge: the refusal left the history row and the individual as they were.
  EXPECT_EQ(valeur(U("select statut from CARTE_JEUNE_OCCITANIE_IMPORT where id = 625001")).toInt(), 3);
}

// Siblings share a surname: the run walks its rows in surname order and
// edits each one, and must still meet every sibling.
TEST_F(CartesJeunesImportTest, OccitanieHandlesEverySiblingOfTheFile) {
  RecordingUserInteraction ui;
  exec(U("update CARTE_JEUNE_OCC_FTP set MAJ_INDIV_STATUT = '0'"));
  TImportCarteJeuneOccitanie run;
  run.CreerIndividus = true;
  run.Etablissement = CJ::Etablissement;
  // The two FRANGIN exist already and get their cards; the three FRATRIE don't and are created. A
  // run that skipped a row after editing one would leave a sibling out of the statuses, the badges
  // and the five history rows.
  run.Importer(ecrire({Entete2017, U("690901;Frangin;Léa;"), U("690902;Frangin;Hugo;"), U("690903;Fratrie;Anna;"),
                       U("690904;Fratrie;Basile;"), U("690905;Fratrie;Chloé;")}));
  EXPECT_EQ(statuts(run), QStringList({"FRANGIN=1", "FRANGIN=1", "FRATRIE=4", "FRATRIE=4", "FRATRIE=4"}))
      << run.Rapport.join("\n").toStdString();
  EXPECT_EQ(badges(CJ::MartinLea), U("690901/0/0/0"));
  EXPECT_EQ(badges(CJ::MartinHugo), U("690902/0/0/0"));
  // Ordered by badge, so each given name is tied to its own card: a mix-up between siblings would
  // show here even with the right number of rows.
  EXPECT_EQ(valeur(U("select list(prenom || '=' || badge, ',') from (select * from INDIVIDU where nom = 'FRATRIE' order by badge)"))
                .toString(),
            U("ANNA=690903,BASILE=690904,CHLOE=690905"));
  EXPECT_EQ(valeur(U("select count(*) from CARTE_JEUNE_OCCITANIE_IMPORT")).toInt(), 5);
  EXPECT_TRUE(run.Rapport.contains(U("-Modification de l'individu : FRANGIN HUGO"))) << run.Rapport.join("\n").toStdString();
  EXPECT_TRUE(run.Rapport.contains(U("-Modification de l'individu : FRANGIN LEA")));
}

// The same walk over siblings for this region, where each row also writes its UID into BADGE; one
// card per sibling must be found there.
TEST_F(CartesJeunesImportTest, RhonesAlpesHandlesEverySiblingOfTheFile) {
  RecordingUserInteraction ui;
  TImportCarteJeuneRhonesAlpes run;
  run.DossierInstallation = tmp.path();
  run.Fichier.Utf8ToAnsi = true;  // the test writes UTF-8
  run.ImporterAvecLog(ecrire({U("numero carte;UID;nom;prenom;opposition"), U("690901;UIDMARTIN1;Frangin;Léa;"), U("690902;UIDMARTIN2;Frangin;Hugo;")}, U("ra.csv")));
  EXPECT_EQ(statuts(run), QStringList({"FRANGIN=1", "FRANGIN=1"})) << run.Rapport.join("\n").toStdString();
  EXPECT_EQ(badges(CJ::MartinLea), U("690901/0/0/0"));
  EXPECT_EQ(badges(CJ::MartinHugo), U("690902/0/0/0"));
  EXPECT_EQ(valeur(U("select list(badge, ',') from (select badge from BADGE where badge_num like 'UIDMARTIN%' order by badge)")).toString(),
            U("690901,690902"));
  EXPECT_EQ(valeur(U("select count(*) from CARTE_JEUNE_RHONESALPES_IMPORT")).toInt(), 2);
}

TEST_F(CartesJeunesImportTest, GrandEstHandlesEverySiblingOfTheFile) {
  RecordingUserInteraction ui;
  TImportCarteJeuneGrandEst run(nullptr, tmp.path());
  run.LireIni();
  // The reader model is normally the user's answer in the window. It is given here because the run
  // is used alone.
  run.EcrireModeleBadge(1);
  run.ChargerLignes({U("NOM;PRENOM;BADGE;UID"), U("FRANGIN;Léa;690901;"), U("FRANGIN;Hugo;690902;")});
  run.Executer();
  EXPECT_EQ(badges(CJ::MartinLea), U("690901/0/0/0"));
  EXPECT_EQ(badges(CJ::MartinHugo), U("690902/0/0/0"));
  run.Filtrer(0);
  // Filter 0 shows the rows not handled, so an empty result says that no sibling was passed over;
  // filter 1 then counts both as handled.
  EXPECT_EQ(run.CDS().RecordCount(), 0) << "none left \"non traités\"";
  run.Filtrer(1);
  EXPECT_EQ(run.CDS().RecordCount(), 2);
}

// Hostile files for the Occitanie run (creation ticked), each row what the
// user sees in the report and that nothing else is written.
TEST_F(CartesJeunesImportTest, HostileFilesProbeTable) {
  RecordingUserInteraction ui;
  exec(U("update CARTE_JEUNE_OCC_FTP set MAJ_INDIV_STATUT = '0'"));
  struct Sonde {
    const char* nom;
    QByteArray octets;   // the rows after the header
    QString erreur;      // the message that stops the run ("" when it runs)
    QStringList lignes;  // report lines expected
    QStringList crees;   // "NOM|PRENOM|badge" of the individuals created
    int historique;      // history rows written
  };
  // A line is refused whole when it is cut short (690913;Zzcoupe has two fields out of four) or
  // when its card isn't a whole number (690914,5), and the other lines go on. For the card given
  // twice, ZZDEUX comes first in name order and takes it, so ZZUN is refused although he stands
  // first in the file. In the last case the equals sign is dropped from the given name, "1=1"
  // becoming "11", and the quotes are kept.
  const QList<Sonde> sondes{
      {"UTF-8 et Windows-1252 mêlés",
       U("690910;Zzutf;Élodie;\r\n").toUtf8() + Win1252::encode(U("690911;Zzwin;Hélène;\r\n")), {},
       {U("-Création de l'individu : ZZUTF -ELODIE -690910"), U("-Création de l'individu : ZZWIN -HELENE -690911")},
       {U("ZZUTF|ELODIE|690910"), U("ZZWIN|HELENE|690911")}, 2},
      {"ligne tronquée", "690912;Zzentier;Ana;\r\n690913;Zzcoupe", {}, {U("Erreur : Ligne non importée : 690913;Zzcoupe")},
       {U("ZZENTIER|ANA|690912")}, 1},
      {"numéro de carte décimal", "690914,5;Zzdec;Ana;\r\n690917;Zzbon;Eve;\r\n", {},
       {U("Erreur : Ligne non importée : 690914,5;Zzdec;Ana;")}, {U("ZZBON|EVE|690917")}, 1},
      {"même carte deux fois", "690915;Zzun;Ana;\r\n690915;Zzdeux;Bob;\r\n", {},
       {U("Erreur individu : ZZUN ANA : badge 690915 déjà attribué à ZZDEUX BOB")}, {U("ZZDEUX|BOB|690915")}, 2},
      {"apostrophe et signes SQL", "690916;Zz'o --;Jo')or(1=1;\r\n", {}, {}, {U("ZZ'O --|JO')OR(11|690916")}, 1},
  };
  for (const Sonde& c : sondes) {
    SCOPED_TRACE(c.nom);
    // Taken anew for each case, so a leftover of one case isn't blamed on the next.
    const QString avant = vidage();
    const QString chemin = tmp.path() + U("/sonde.csv");
    // Written as bytes: going through text would bring both encodings of the first case to a
    // single one.
    EcrireFichierOctets(chemin, (Entete2017 + U("\r\n")).toUtf8() + c.octets);
    TImportCarteJeuneOccitanie run;
    run.CreerIndividus = true;
    run.Etablissement = CJ::Etablissement;
    QString message;
    try {
      run.Importer(chemin);
    } catch (const Error& e) {
      message = e.message();
    }
    // Stays empty when the run goes to its end, which is what each of these files expects: a bad
    // line is reported and doesn't stop the import.
    EXPECT_EQ(message, c.erreur);
    for (const QString& l : c.lignes) EXPECT_TRUE(run.Rapport.contains(l)) << l.toStdString() << "\n" << run.Rapport.join("\n").toStdString();
    EXPECT_EQ(valeur(U("select list(nom || '|' || prenom || '|' || coalesce(badge, ''), ',') from (select * from INDIVIDU "
                       "where nom starting with 'ZZ' order by badge)")).toString(),
              c.crees.join(U(",")));
    EXPECT_EQ(valeur(U("select count(*) from CARTE_JEUNE_OCCITANIE_IMPORT")).toInt(), c.historique);
    // Nothing else: the individuals there before and the card table as they were.
    exec(U("delete from CARTE_JEUNE_OCCITANIE_IMPORT"));
    exec(U("delete from INDIVIDU where nom starting with 'ZZ'"));
    // With the case's own history and ZZ individuals removed, what is left must equal the dump
    // taken before, so a stray change to someone else's badge or to BADGE would show.
    EXPECT_EQ(vidage(), avant);
  }
}

// ---------------------------------------------------------------- the run as one transaction

TEST_F(CartesJeunesImportTest, ARowTheDatabaseRefusesGetsItsErrorStatusAndTheOthersAreWritten) {
  RecordingUserInteraction ui;
  declencheurRefusant("CHANGE");
  TImportCarteJeuneOccitanie run;
  run.Importer(ecrire({Entete2017, U("625902;Change;Louis;"), U("625901;Autrenom;Paul;625100")}));
  EXPECT_EQ(statuts(run), QStringList({"AUTRENOM=1", "CHANGE=6"}));
  EXPECT_EQ(badges(CJ::Change), U("625002/0/0/0"));
  EXPECT_EQ(badges(CJ::Occitan), U("625901/0/0/625100"));
  // The history row is written although the individual's update was refused, so the user can find
  // the failed row again later.
  EXPECT_EQ(valeur(U("select statut from CARTE_JEUNE_OCCITANIE_IMPORT where nom = 'CHANGE'")).toInt(), 6);
  bool ligne = false;
  // Looks at the start of the line and for the exception's name, because the rest of the text
  // comes from the database.
  for (const QString& l : run.Rapport) ligne |= l.startsWith(U("Erreur individu : CHANGE LOUIS : ")) && l.contains(U("CJ_REFUS"));
  EXPECT_TRUE(ligne) << run.Rapport.join("\n").toStdString();

  // The trigger is still in place, so CHANGE is refused here as well. His row has two writes, the
  // badge and the UID, and both must go back together.
  TImportCarteJeuneRhonesAlpes ra;
  ra.DossierInstallation = tmp.path();
  ra.ImporterAvecLog(ecrire({U("numero carte;UID;nom;prenom"), U("625902;UIDCHANGE1;Change;Louis"), U("625912;UIDNOUVEL1;Nouveluid;Claire")}, U("ra.csv")));
  EXPECT_EQ(statuts(ra), QStringList({"CHANGE=6", "NOUVELUID=1"}));
  EXPECT_EQ(valeur(U("select count(*) from BADGE where badge_num = 'UIDCHANGE1'")).toInt(), 0) << "the row's BADGE row went back too";
  EXPECT_EQ(valeur(U("select statut from CARTE_JEUNE_RHONESALPES_IMPORT where nom = 'CHANGE'")).toInt(), 6);
}

// An error that belongs to no row has to undo the rows already handled. The dump taken before is
// compared after each failing run, for Occitanie, for Auvergne-Rhône-Alpes and for a file whose
// header isn't recognised.
TEST_F(CartesJeunesImportTest, AnErrorOutsideTheRowsLeavesTheDatabaseAsItWas) {
  QStringList lignes{Entete2017};
  // Twelve unknown pupils, cards 625960 to 625971 and names InconnuA to InconnuL, are enough to
  // pass the tenth step. CHANGE is added last but comes first in name order, so an existing
  // individual has been dealt with before the failure.
  for (int i = 0; i < 12; ++i) lignes << U("6259%1;Inconnu%2;Zoé;").arg(60 + i).arg(QChar('A' + i));
  lignes << U("625902;Change;Louis;");
  const QString fichier = ecrire(lignes);
  const QString avant = vidage();
  {
    ProgressionEnPanne ui;
    TImportCarteJeuneOccitanie run;
    run.CreerIndividus = true;
    run.Etablissement = CJ::Etablissement;
    EXPECT_THROW(run.Importer(fichier), Error);
  }
  EXPECT_EQ(vidage(), avant);
  {
    ProgressionEnPanne ui;
    TImportCarteJeuneRhonesAlpes ra;
    ra.DossierInstallation = tmp.path();
    ra.CreerIndividus = true;
    ra.Etablissement = CJ::Etablissement;
    QStringList l{U("numero carte;UID;nom;prenom")};
    // The first arg fills both %1, so a row reads "625960;UID60;InconnuA;Zoé".
    for (int i = 0; i < 12; ++i) l << U("6259%1;UID%1;Inconnu%2;Zoé").arg(60 + i).arg(QChar('A' + i));
    EXPECT_THROW(ra.ImporterAvecLog(ecrire(l, U("ra.csv"))), Error);
    // The exception passes through ImporterAvecLog, which writes the log before letting it go on.
    EXPECT_TRUE(QFile::exists(ra.FichierLog)) << "the log is written in every case";
  }
  EXPECT_EQ(vidage(), avant);
  {
    RecordingUserInteraction ui;
    TImportCarteJeuneOccitanie run;
    try {
      // The header is refused before any row, and with a message of its own rather than a line in
      // the report.
      run.Importer(ecrire({U("Carte;Nom"), U("1;X")}, U("faux.csv")));
      ADD_FAILURE();
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), U("Format du fichier incorrect"));
    }
  }
  EXPECT_EQ(vidage(), avant);
}

// ---------------------------------------------------------------- Auvergne-Rhône-Alpes

const QString EnteteRA = U("numero carte;UID;nom;prenom;opposition");

// Each case is one row run on the same starting data, so its effect on the badge columns and on
// the number of BADGE rows can be read alone. BADGE starts with two rows, UIDOPPOSE1 and
// UIDAUTRE01.
TEST_F(CartesJeunesImportTest, RhonesAlpesOppositionsUidsAndBadgeColumns) {
  RecordingUserInteraction ui;
  struct Cas {
    const char* nom;
    bool badgeTempo;
    bool creer;
    QStringList lignes;
    QStringList statuts;
    QList<std::pair<int, const char*>> badges;  // individual, badge/tempo/save/dossier
    int badgeRows;  // BADGE rows afterwards
  };
  // An opposition removes the badge and its UID (two rows become one) and never creates a pupil,
  // even with creation ticked. A new UID makes three rows. A replaced badge moves into badge_tempo
  // and badge_save where these are empty: 625002 gives "625902/625002/625002", while PLEIN keeps
  // his 625813 and 625713. With the badge_tempo box the new card goes there and 625002 stays the
  // badge.
  const QList<Cas> cas{
      {"opposition with its UID in BADGE", false, false, {U("625911;UIDOPPOSE1;Oppose;Marc;OPPOSITION")}, {"OPPOSE=7"},
       {{CJ::Oppose, "0/0/0/0"}}, 1},
      {"opposition for an unknown pupil, creation ticked", false, true, {U("625920;UIDX000001;Inconnu;Zoé;opposition")},
       {"INCONNU=3"}, {}, 2},
      {"a known card with a new UID", false, false, {U("625912;AB12UIDNOUVEL1;Nouveluid;Claire;")}, {"NOUVELUID=1"},
       {{CJ::NouvelUid, "625912/0/0/0"}}, 3},
      {"badge replaced: the old number kept where empty", false, false, {U("625902;UIDCHANGE1;Change;Louis;")}, {"CHANGE=1"},
       {{CJ::Change, "625902/625002/625002/0"}}, 3},
      {"badge replaced: tempo and save already set", false, false, {U("625923;UIDPLEIN01;Plein;Eve;")}, {"PLEIN=1"},
       {{CJ::Plein, "625923/625813/625713/0"}}, 3},
      {"the badge_tempo box", true, false, {U("625902;UIDCHANGE1;Change;Louis;")}, {"CHANGE=1"}, {{CJ::Change, "625002/625902/0/0"}}, 3},
      {"the badge of another", false, false, {U("625905;UIDVOLEUR1;Voleur;Jean;")}, {"VOLEUR=6"}, {{CJ::Voleur, "0/0/0/0"}}, 2},
      {"no file-number column", false, false, {U("625901;UIDOCCITA1;Occitan;Marc;")}, {"OCCITAN=1"}, {{CJ::Occitan, "625901/0/0/625100"}}, 3},
  };
  // The runs within one second: each keeps a log of its own.
  const ClockScope horloge(DateTime::now());
  QStringList logs;
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // Emptied so that the count of 1 below is that of this case's row.
    exec(U("delete from CARTE_JEUNE_RHONESALPES_IMPORT"));
    TImportCarteJeuneRhonesAlpes run;
    run.DossierInstallation = tmp.path();
    run.BadgeTempo = c.badgeTempo;
    run.CreerIndividus = c.creer;
    run.Etablissement = CJ::Etablissement;
    QStringList lignes{EnteteRA};
    lignes << c.lignes;
    // Each case on the fixture as it was.
    exec(U("update INDIVIDU set badge = 625002, badge_tempo = null, badge_save = null where id = ?"), {CJ::Change});
    exec(U("update INDIVIDU set badge = null, badge_tempo = null where id = ?"), {CJ::Occitan});
    exec(U("delete from BADGE where badge_num not in ('UIDOPPOSE1', 'UIDAUTRE01')"));
    // The first case removes this UID and Oppose's badge, so both are put back for the cases after
    // it.
    exec(U("update or insert into BADGE (badge, badge_num) values (625911, 'UIDOPPOSE1') matching (badge_num)"));
    exec(U("update INDIVIDU set badge = 625911 where id = ?"), {CJ::Oppose});
    run.ImporterAvecLog(ecrire(lignes, U("ra.csv")));
    EXPECT_EQ(statuts(run), c.statuts) << run.Rapport.join("\n").toStdString();
    for (const auto& [id, attendu] : c.badges) EXPECT_EQ(badges(id), U(attendu));
    EXPECT_EQ(valeur(U("select count(*) from CARTE_JEUNE_RHONESALPES_IMPORT")).toInt(), 1);
    EXPECT_EQ(valeur(U("select count(*) from BADGE")).toInt(), c.badgeRows);
    EXPECT_TRUE(QFile::exists(run.FichierLog));
    logs << run.FichierLog;
    // The file gives "AB12UIDNOUVEL1" and the table must hold "UIDNOUVEL1".
    if (QString(c.nom).startsWith("a known card"))
      EXPECT_EQ(valeur(U("select badge from BADGE where badge_num = 'UIDNOUVEL1'")).toInt(), 625912) << "the last 10 characters";
  }
  EXPECT_EQ(valeur(U("select count(*) from INDIVIDU where nom = 'INCONNU'")).toInt(), 0);
  // As many files as runs: had two runs of the same second shared a name, one log would have
  // replaced the other and the count would be lower.
  EXPECT_EQ(QDir(tmp.filePath(U("logImportCarteJeuneRhonesAlpes"))).entryList(QDir::Files).size(), logs.size());
  for (const QString& l : logs) EXPECT_TRUE(QFile::exists(l)) << l.toStdString();
}

TEST_F(CartesJeunesImportTest, RhonesAlpesReportHistoryAndDeletion) {
  RecordingUserInteraction ui;
  QStringList memo;
  // The card's UID is already known with the same number, so MEMEBADGE has nothing to change and
  // gets status 2; without this row there would be a UID to add.
  exec(U("insert into BADGE (badge, badge_num) values (625001, 'UIDMEME001')"));
  TImportCarteJeuneRhonesAlpes run;
  run.DossierInstallation = tmp.path();
  run.Journal = [&](const QString& l) { memo << l; };
  run.Fichier.Utf8ToAnsi = true;  // the test writes UTF-8
  run.CreerIndividus = true;
  run.Etablissement = CJ::Etablissement;
  run.Division = CJ::Division;
  // This header has a file-number column and no opposition column; the run goes by the titles it
  // finds, and neither column is required.
  run.ImporterAvecLog(ecrire({U("numero carte;UID;nom;prenom;dossier"), U("625930;UIDCREE001;Nouveau;Théo;625555"),
                              U("625001;UIDMEME001;Memebadge;Julie;"), U("625903;UIDHOMON01;Homonyme;Anne;"), U("625914;UIDDORMAZ1;D'Ormaz;Jean;625999")},
                             U("ra.csv")));
  EXPECT_EQ(statuts(run), QStringList({"D'ORMAZ=1", "HOMONYME=5", "MEMEBADGE=2", "NOUVEAU=4"}));
  // Establishment, division, card and file number: the first two come from the run's fields, the
  // others from the file.
  EXPECT_EQ(valeur(U("select etablissement || '/' || division || '/' || badge || '/' || dossier from INDIVIDU where nom = 'NOUVEAU'")).toString(),
            U("625000/625000/625930/625555"));
  EXPECT_EQ(valeur(U("select badge from BADGE where badge_num = 'UIDCREE001'")).toInt(), 625930);
  EXPECT_EQ(badges(CJ::Dormaz), U("625914/0/0/625999")) << "the file number of the file replaces his";
  EXPECT_TRUE(run.Rapport.contains(U("-Modification du badge de l'individu : D'ORMAZ JEAN - badge : Nouveau : 625914. Ancien : -Badge Myfare UID : UIDDORMAZ1")))
      << run.Rapport.join("\n").toStdString();
  // Checked first, since the comparison below leaves out the two lines that come before the
  // report, the first of which tells that the temporary table is being made.
  ASSERT_GE(memo.size(), 2);
  EXPECT_EQ(memo.first(), U("Création de la table temporaire en cours ..."));
  EXPECT_EQ(memo.mid(2), run.Rapport) << "every report line also in the memo";
  QFile log(run.FichierLog);
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString texteLog = QString::fromUtf8(log.readAll());
  EXPECT_TRUE(texteLog.contains(U("-Création de l'individu : NOUVEAU -THEO -625930"))) << texteLog.toStdString();
  EXPECT_TRUE(run.FichierLog.startsWith(tmp.path() + U("/logImportCarteJeuneRhonesAlpes/")));

  const TableCartesJeunes h = run.Historique(QDate::currentDate(), 0);
  EXPECT_EQ(h.lignes.size(), 4);
  EXPECT_EQ(h.colonnes.mid(1), QStringList({"NOM", "PRENOM", "Dossier", "Carte", "CARTE_UID", "date import", "STATUT", "DIVISION",
                                            "REGIME", "ETABLISSEMENT", "INDIVIDU"}));
  // The seven statuses that the numbered scripts bring, opposition included, and the entry for
  // all.
  EXPECT_EQ(run.Statuts().lignes.size(), 8);
  // Returns how many rows went: one double out of four, none for the day before, then the three
  // left. A status of 0 takes in all statuses, as in Historique.
  EXPECT_EQ(run.SupprimerHistorique(QDate::currentDate(), StatutCarteJeune::Doublon), 1);
  EXPECT_EQ(run.Historique(QDate::currentDate(), 0).lignes.size(), 3);
  EXPECT_EQ(run.SupprimerHistorique(QDate::currentDate().addDays(-1), 0), 0);
  EXPECT_EQ(run.SupprimerHistorique(QDate::currentDate(), 0), 3);
  EXPECT_EQ(valeur(U("select count(*) from CARTE_JEUNE_RHONESALPES_IMPORT")).toInt(), 0);
}

// ---------------------------------------------------------------- two files in one window

// A window keeps its run object: a second file starts from what the
// database holds then. The individual the first file created is found (not
// created again), and the report and log hold the second file's lines only.
struct DeuxFichiers {
  const char* nom;
  bool rhonesAlpes;
  QStringList premier, second;  // the first (two bad lines, a new pupil) and the second file (him again)
  QString mauvaise;             // a bad line of the first file as the report names it
};

// Adds the region as a parameter to the common fixture, so one test body serves both run classes.
class DeuxFichiersTest : public CartesJeunesImportTest, public ::testing::WithParamInterface<DeuxFichiers> {};

TEST_P(DeuxFichiersTest, TheSecondFileOfAWindowFindsWhatTheFirstCreatedAndReportsOnlyItself) {
  const DeuxFichiers& c = GetParam();
  RecordingUserInteraction ui;
  std::unique_ptr<TImportCarteJeune> run;
  if (c.rhonesAlpes) {
    auto ra = std::make_unique<TImportCarteJeuneRhonesAlpes>();
    // These settings belong to the Auvergne-Rhône-Alpes class, so they are made before the pointer
    // is moved into the base type.
    ra->DossierInstallation = tmp.path();
    ra->Fichier.Utf8ToAnsi = true;  // the test writes UTF-8
    ra->Division = CJ::Division;
    run = std::move(ra);
  } else {
    run = std::make_unique<TImportCarteJeuneOccitanie>();
  }
  run->CreerIndividus = true;
  run->Etablissement = CJ::Etablissement;
  QStringList memo;
  run->Journal = [&](const QString& l) { memo << l; };
  // The file reader has a Journal of its own. It is given the same function, so a line refused
  // while the file loads reaches the memo as well.
  run->Fichier.Journal = run->Journal;
  // ImporterAvecLog isn't part of the base class, hence the cast; the parameter's flag tells which
  // class was built above.
  auto importer = [&](const QStringList& lignes, const QString& nom) {
    const QString f = ecrire(lignes, nom);
    if (c.rhonesAlpes) static_cast<TImportCarteJeuneRhonesAlpes&>(*run).ImporterAvecLog(f);
    else run->Importer(f);
  };
  importer(c.premier, U("premier.csv"));
  ASSERT_TRUE(run->Rapport.contains(c.mauvaise)) << run->Rapport.join("\n").toStdString();
  ASSERT_EQ(valeur(U("select count(*) from INDIVIDU where nom = 'NOUVEAU' and prenom = 'THEO'")).toInt(), 1);
  // The test clears its memo but not the run's report: emptying that one between two files is the
  // run's own task and what is being checked.
  memo.clear();
  importer(c.second, U("second.csv"));
  const QString rapport = run->Rapport.join("\n");
  EXPECT_EQ(valeur(U("select count(*) from INDIVIDU where nom = 'NOUVEAU'")).toInt(), 1) << rapport.toStdString();
  // The first file gave the card 777004 and the second 777044, so the new number shows that the
  // same individual was found and updated, with status 1 and not 4.
  EXPECT_EQ(valeur(U("select badge from INDIVIDU where nom = 'NOUVEAU'")).toInt(), 777044) << rapport.toStdString();
  EXPECT_EQ(statuts(*run), QStringList({"NOUVEAU=1"})) << rapport.toStdString();
  EXPECT_FALSE(rapport.contains(U("Ligne non importée"))) << rapport.toStdString();
  EXPECT_FALSE(memo.join("\n").contains(U("Ligne non importée"))) << "the window's log of this run";
  if (c.rhonesAlpes) {
    // FichierLog now names the second run's log, so the refused lines of the first file would
    // appear in it just if they had been carried over.
    QFile log(static_cast<TImportCarteJeuneRhonesAlpes&>(*run).FichierLog);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_FALSE(QString::fromUtf8(log.readAll()).contains(U("Ligne non importée"))) << "the second run's log file";
  }
}

// The first files hold two lines to refuse, a card "12A4" that isn't a number and a line with too
// few fields, then the new pupil. The region's name becomes part of the test's name, so it may
// hold letters and digits alone.
INSTANTIATE_TEST_SUITE_P(
    Regions, DeuxFichiersTest,
    ::testing::Values(
        DeuxFichiers{"RhonesAlpes", true,
                     {U("NUMERO CARTE;UID;NOM;PRENOM;DOSSIER;OPPOSITION"), U("12A4;UIDX000001;Mauvais;Un;;"), U("1234;UIDX"),
                      U("777004;UIDA000004;NOUVEAU;Theo;;")},
                     {U("NUMERO CARTE;UID;NOM;PRENOM;DOSSIER;OPPOSITION"), U("777044;UIDB000044;NOUVEAU;Theo;;")},
                     U("Erreur : Ligne non importée : 1234;UIDX")},
        DeuxFichiers{"Occitanie", false,
                     {Entete2017, U("12A4;Mauvais;Un;"), U("1234"), U("777004;NOUVEAU;Theo;")},
                     {Entete2017, U("777044;NOUVEAU;Theo;")},
                     U("Erreur : Ligne non importée : 12A4;Mauvais;Un;")}),
    [](const ::testing::TestParamInfo<DeuxFichiers>& i) { return std::string(i.param.nom); });

// ---------------------------------------------------------------- Grand Est

TEST_F(CartesJeunesImportTest, GrandEstMatchesByUpperNameAndFirstGivenName) {
  RecordingUserInteraction ui;
  TImportCarteJeuneGrandEst run(nullptr, tmp.path());
  // With no ini file yet, reading falls back on the defaults, -1 meaning that no reader model was
  // chosen, and writes the missing keys so the user has a file to adjust.
  run.LireIni();
  EXPECT_EQ(run.ModeleBadge, -1);
  EXPECT_TRUE(QFile::exists(run.FichierIni())) << "missing keys written";
  run.EcrireModeleBadge(1);
  run.ImporterUID = true;
  // Nine lines after the header. COURTE has two fields and is refused at loading, so eight rows
  // remain. "Renée-Pierre" tests the match on the first given name, and "André" the match without
  // case or accent.
  run.ChargerLignes({U("NOM;PRENOM;BADGE;UID"), U("DEL-REY;Marie;625960;"), U("André;Luc;625961;"), U("PIERRON;Renée-Pierre;625962;"),
                     U("HOMONYME;Anne;625963;"), U("MEMEBADGE;Julie;625001;"), U("NOUVELUID;Claire;625912;UIDAUTRE01"),
                     U("VOLEUR;Jean;625905;"), U("COURTE;Ligne"), U("CHANGE;Louis;625902;UIDGE00001")});
  EXPECT_EQ(run.Memo, QStringList({U("Erreur COURTE;Ligne")}));
  run.Executer();
  QStringList nfind;
  // The filter is taken off so that the walk meets the eight rows, whatever their outcome.
  run.CDS().SetFiltered(false);
  for (run.CDS().First(); !run.CDS().Eof(); run.CDS().Next())
    nfind << run.CDS().FieldByName("nom").AsString() + "=" + run.CDS().FieldByName("NFind").AsString();
  EXPECT_EQ(nfind, QStringList({"ANDRE=1", "CHANGE=1", "DEL-REY=0", "HOMONYME=2", "MEMEBADGE=1", "NOUVELUID=1", "PIERRON=1", "VOLEUR=-1"}));
  EXPECT_EQ(valeur(U("select badge || '/' || modelebadge from INDIVIDU where id = ?"), {CJ::Andre}).toString(), U("625961/1"));
  EXPECT_EQ(valeur(U("select badge from INDIVIDU where id = ?"), {CJ::Pierron}).toInt(), 625962);
  EXPECT_TRUE(valeur(U("select badge from INDIVIDU where id = ?"), {CJ::DelRey}).isNull());
  EXPECT_TRUE(valeur(U("select badge from INDIVIDU where id = ?"), {CJ::Voleur}).isNull());
  EXPECT_EQ(valeur(U("select badge from BADGE where badge_num = 'UIDAUTRE01'")).toInt(), 625950) << "a UID already known is left";
  EXPECT_EQ(valeur(U("select badge from BADGE where badge_num = 'UIDGE00001'")).toInt(), 625902);
  const QStringList& m = run.Memo;
  EXPECT_TRUE(m.contains(U("Erreur individu : VOLEUR JEAN : badge 625905 déjà attribué à TITULAIRE Paul"))) << m.join("\n").toStdString();
  EXPECT_TRUE(m.contains(U("MAJ individu : ANDRE LUC 625961")));
  EXPECT_TRUE(m.contains(U("Insertion badge idMifare individu : CHANGE LOUIS 625902 UIDGE00001")));
  EXPECT_FALSE(m.join("\n").contains(U("MEMEBADGE"))) << "an equal badge is not updated";
  EXPECT_TRUE(m.contains(U("Resultat de l'importation")));
  // The radio filters.
  const int attendus[] = {2, 5, 1};
  for (int f = 0; f < 3; ++f) {
    run.Filtrer(f);
    EXPECT_EQ(run.CDS().RecordCount(), attendus[f]) << TImportCarteJeuneGrandEst::TitreFiltre(f).toStdString();
  }
  EXPECT_EQ(TImportCarteJeuneGrandEst::TexteCompte(1, 5), U("5 individus traités "));
  // Saved, emptied, reloaded.
  run.Sauver();
  // Emptied first, so the five rows counted after Recharger can come from the saved file alone;
  // the filter chosen before reloading still applies.
  run.ChargerLignes({});
  EXPECT_EQ(run.CDS().RecordCount(), 0);
  run.Filtrer(1);
  run.Recharger();
  EXPECT_EQ(run.CDS().RecordCount(), 5);
  EXPECT_TRUE(QFile::exists(tmp.path() + U("/resultat")));
}

// The Mifare UID goes to the one card the import means: the individual's
// school card of that number. Other cards carrying the same number (another
// individual's, a Korrigo card) keep theirs; with none of his, a card is added.
TEST_F(CartesJeunesImportTest, GrandEstUidChangesTheImportedCardAlone) {
  struct Cas {
    const char* nom;
    bool korrigo;             // the optional KORRIGO column of BADGE exists
    const char* cartes;       // BADGE rows of number 625961 first: "UID:INDIVIDU:KORRIGO", INDIVIDU 0 for none
    const char* apres;        // the rows of number 625961 after, by UID
  };
  const QString andre = QString::number(CJ::Andre), autre = QString::number(CJ::Pierron);
  // In the first case SIENNE0001 is André's and takes the new UID, while Pierron's AUTRE00001
  // stays. With no card of his, one that belongs to no one is taken; failing that, a new row is
  // added without an individual. A Korrigo card is passed over even when it is his.
  const Cas table[] = {
      {"his card beside another individual's", false, "AUTRE00001:P:0,SIENNE0001:A:0",
       "AUTRE00001:P:0,UIDNEUF001:A:0"},
      {"a card of no one beside another individual's", false, "AUTRE00001:P:0,LIBRE00001:0:0",
       "AUTRE00001:P:0,UIDNEUF001:0:0"},
      {"only another individual's card: his own added", false, "AUTRE00001:P:0", "AUTRE00001:P:0,UIDNEUF001:0:0"},
      {"his Korrigo card beside his school card", true, "KORRIGO001:A:1,ECOLE00001:0:0",
       "KORRIGO001:A:1,UIDNEUF001:0:0"},
      {"only his Korrigo card: a school card added", true, "KORRIGO001:A:1", "KORRIGO001:A:1,UIDNEUF001:0:0"},
  };
  int vus = 0;
  for (const Cas& c : table) {
    SCOPED_TRACE(c.nom);
    exec(U("delete from BADGE where BADGE = 625961"));
    // The column is added or dropped just when its presence differs from what the case needs,
    // since doing either twice would be an SQL error.
    if (c.korrigo != (valeur(U("select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'BADGE' and "
                               "RDB$FIELD_NAME = 'KORRIGO'")).toInt() > 0))
      exec(c.korrigo ? U("alter table BADGE add KORRIGO smallint") : U("alter table BADGE drop KORRIGO"));
    // His badge is cleared so that each case starts from a pupil without a card and the number has
    // to be written again.
    exec(U("update INDIVIDU set BADGE = null where ID = ?"), {CJ::Andre});
    for (const QString& carte : U(c.cartes).split(U(","))) {
      const QStringList v = carte.split(U(":"));
      // Any letter other than A or P, here 0, becomes a null, as for a card given to no one.
      const QVariant individu = v[1] == U("A") ? QVariant(CJ::Andre) : v[1] == U("P") ? QVariant(CJ::Pierron) : QVariant();
      if (c.korrigo)
        exec(U("insert into BADGE (BADGE, BADGE_NUM, INDIVIDU, KORRIGO) values (625961, ?, ?, ?)"), {v[0], individu, v[2].toInt()});
      else
        exec(U("insert into BADGE (BADGE, BADGE_NUM, INDIVIDU) values (625961, ?, ?)"), {v[0], individu});
    }
    RecordingUserInteraction ui;
    TImportCarteJeuneGrandEst run(nullptr, tmp.path());
    run.LireIni();
    run.ImporterUID = true;
    run.ChargerLignes({U("NOM;PRENOM;BADGE;UID"), U("André;Luc;625961;UIDNEUF001")});
    run.Executer();
    EXPECT_EQ(valeur(U("select badge from INDIVIDU where id = ?"), {CJ::Andre}).toInt(), 625961);
    // Without the column the query puts a fixed 0 in its place, so the same text format serves
    // both kinds of case.
    const QString korrigo = c.korrigo ? U("coalesce(KORRIGO, 0)") : U("0");
    const QString apres =
        valeur(U("select list(l, ',') from (select BADGE_NUM || ':' || coalesce(INDIVIDU, 0) || ':' || %1 as l from "
                 "BADGE where BADGE = 625961 order by BADGE_NUM)")
                   .arg(korrigo))
            .toString();
    // The letters are replaced by the real ids before comparing. Both sides are in the order of
    // the UIDs, so a case's expected rows must be written in that order too.
    EXPECT_EQ(apres, U(c.apres).replace(U(":A:"), U(":") + andre + U(":")).replace(U(":P:"), U(":") + autre + U(":")))
        << run.Memo.join(U("\n")).toStdString();
    ++vus;
  }
  // Makes sure that the five cases were gone through.
  EXPECT_EQ(vus, 5);
}

TEST_F(CartesJeunesImportTest, GrandEstIniAndFirstLine) {
  TImportCarteJeuneGrandEst run(nullptr, tmp.path());
  // Two keys are set before the first reading: PremiereLigne 0 makes the first line data, and a
  // ColNom that isn't a number must fall back on column 0. LireIni then adds the keys still
  // missing without touching PremiereLigne.
  EcrireFichierIni(run.FichierIni(), U("general"), U("PremiereLigne"), U("0"));
  EcrireFichierIni(run.FichierIni(), U("general"), U("ColNom"), U("x"));
  run.LireIni();
  EXPECT_EQ(run.Col.premiereLigne, 0);
  EXPECT_EQ(run.Col.nom, 0) << "not a number: the default";
  IniFile ini(run.FichierIni());
  for (const char* cle : {"ColPrenom", "ColBadge", "ColidMifare", "modeleBadgeApplicam"})
    EXPECT_TRUE(ini.valueExists(U("general"), U(cle))) << cle;
  run.ChargerLignes({U("ANDRE;Luc;625961"), U("PIERRON;Renée;625962"), QString()});
  // Three lines are passed and two rows come out: the first isn't taken for a header, and the
  // empty last one is dropped without an error in the memo.
  EXPECT_EQ(run.CDS().RecordCount(), 2) << "the first line is data";
  EXPECT_TRUE(run.Memo.isEmpty()) << "the file's blank last line is no error";
  // With no saved result in that folder there is nothing to reload, and this is told by an error
  // rather than by an empty grid.
  EXPECT_THROW(TImportCarteJeuneGrandEst(nullptr, tmp.path() + U("/vide")).Recharger(), Error);
}

}  // namespace

namespace {

// The Occitanie tables come only with the optional script (their presence
// shows the menu entry), which can be applied again; the numbered scripts
// bring the Auvergne-Rhône-Alpes ones.
class CartesJeunesSchemaTest : public SchoolDbTest {};

// Starts from a school database without the Occitanie script and applies it here, so the state
// before and after can be compared. The other tests get these tables from the import block.
TEST_F(CartesJeunesSchemaTest, TheOccitanieTablesComeWithTheOptionalScriptOnly) {
  // System tables hold the names in capitals, so the name is passed that way; the count is 1 when
  // the table exists and 0 when it doesn't.
  const QString existe = U("select count(*) from rdb$relations where rdb$relation_name = ?");
  EXPECT_EQ(scalar(existe, {U("CARTE_JEUNE_OCCITANIE_STATUT")}).toInt(), 0) << "the menu entry stays hidden";
  EXPECT_EQ(scalar(existe, {U("CARTE_JEUNE_RHONESALPES_IMPORT")}).toInt(), 1);
  // In id order, which ties the wording to the numbers the runs write: "Badge modifié" is 1 and
  // "Carte en opposition" is 7.
  EXPECT_EQ(scalar(U("select list(designation, '|') from (select designation from CARTE_STATUT_IMPORT order by id)")).toString(),
            U("Badge modifié|Badge identique|Non trouvé, non créé|Créé|Doublon|Erreur|Carte en opposition"));
  CJ::AppliquerOccitanie(*db);
  // The second pass must neither fail on what exists nor double the statuses, which stay at six.
  CJ::AppliquerOccitanie(*db);
  EXPECT_EQ(scalar(existe, {U("CARTE_JEUNE_OCCITANIE_STATUT")}).toInt(), 1);
  EXPECT_EQ(scalar(U("select count(*) from CARTE_JEUNE_OCCITANIE_STATUT")).toInt(), 6);
  // The accounts of INDIVIDU get the same: the program's may take ids from
  // the generator and write, the reading one only read; PUBLIC nothing.
  const auto droits = [this](const char* compte, const char* objet) {
    // One letter per privilege, sorted so that the result doesn't depend on the order of the
    // grants, and trimmed because the column is padded. G is the right to use the generator, which
    // appears under the import table's name; the status table has none. An account without any
    // right gives an empty string.
    return scalar(U("select list(trim(rdb$privilege), '') from (select rdb$privilege from rdb$user_privileges "
                    "where rdb$user = ? and rdb$relation_name = ? order by 1)"),
                  {U(compte), U(objet)})
        .toString();
  };
  EXPECT_EQ(droits("VARNOKE", "CARTE_JEUNE_OCCITANIE_IMPORT"), U("DGIRSU"));
  EXPECT_EQ(droits("VARNOKE", "CARTE_JEUNE_OCCITANIE_STATUT"), U("DIRSU"));
  EXPECT_EQ(droits("VARNOKE_LECTURE", "CARTE_JEUNE_OCCITANIE_IMPORT"), U("S"));
  EXPECT_EQ(droits("VARNOKE_LECTURE", "CARTE_JEUNE_OCCITANIE_STATUT"), U("S"));
  EXPECT_EQ(droits("PUBLIC", "CARTE_JEUNE_OCCITANIE_IMPORT"), QString());
  EXPECT_EQ(droits("PUBLIC", "CARTE_JEUNE_OCCITANIE_STATUT"), QString());
}

}  // namespace
