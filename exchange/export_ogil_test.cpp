#include "exchange/export_ogil.h"
#include "aids/quotient_familial_params.h"
#include "exchange/ogil_transfert_test_support.h"
#include "platform/base/win1252.h"
#include "platform/testing/school_ogil_export.h"
#include <QtCore/QDir>
#include <QtCore/QRegularExpression>

namespace {

namespace OE = Ecole::OgilExport;

class OgilExportTest : public OgilTransfertTest {
protected:
  void SetUp() override {
    OgilTransfertTest::SetUp();
    OE::Ajouter(*db);
    ftp = std::make_unique<TDataModuleFTP>();
    export_ = std::make_unique<TExportOGIL>(dossier.filePath(U("OGIL")), ftp.get());
    export_->Debut = QDate(2026, 3, 2);
    export_->Fin = QDate(2026, 3, 3);
    export_->DateFichier = QDate(2026, 3, 4);
    export_->NePasEnvoyer = true;
  }
  void TearDown() override {
    export_.reset();
    ftp.reset();
    OgilTransfertTest::TearDown();
  }
  TExportOGIL& e() { return *export_; }

  // The file of the kind for the UAI code with sequence number n, as text;
  // empty when it does not exist.
  QString fichierTexte(TOGILFileType type, const QString& uai, int n) {
    QFile f(dossier.filePath(U("OGIL/") + TExportOGIL::SousDossier(type) + U("/") + TExportOGIL::Prefixe(type) +
                             U("_") + uai + QStringLiteral("_20260304_%1.csv").arg(n)));
    return f.open(QIODevice::ReadOnly) ? Win1252::decode(f.readAll()) : QString();
  }
  int compteur(TOGILFileType type) {
    return scalar(U("select coalesce(") + TExportOGIL::ColonneCompteur(type) + U(", 0) from PARAMETRES_GENERAUX")).toInt();
  }
  QStringList fichiers(TOGILFileType type) {
    return QDir(dossier.filePath(U("OGIL/") + TExportOGIL::SousDossier(type))).entryList(QDir::Files, QDir::Name);
  }

  std::unique_ptr<TDataModuleFTP> ftp;
  std::unique_ptr<TExportOGIL> export_;
};

QString lignes(std::initializer_list<const char*> l) {
  QString t;
  for (const char* s : l) t += U(s) + U("\r\n");
  return t;
}

// The kinds' names, folders and counters, and the period's default start.
TEST(OgilExportKinds, NamesFoldersCountersAndPeriod) {
  EXPECT_EQ(TExportOGIL::Prefixe(ogil_file_repas_convives), U("REC_AUT_CONVIVES"));
  EXPECT_EQ(TExportOGIL::SousDossier(ogil_file_passborne), U("PASS_BORNE"));
  EXPECT_EQ(TExportOGIL::ColonneCompteur(ogil_file_repas_res), U("OGIL_NUM_ORDRE_REPAS_RES"));
  EXPECT_EQ(TExportOGIL::NomType(ogil_file_eleve), U("ogil_file_eleve"));
  EXPECT_EQ(TExportOGIL::DebutParDefaut(QDate(2026, 3, 2)), QDate(2025, 8, 1));
  EXPECT_EQ(TExportOGIL::DebutParDefaut(QDate(2026, 8, 1)), QDate(2025, 8, 1));
  EXPECT_EQ(TExportOGIL::DebutParDefaut(QDate(2026, 8, 2)), QDate(2026, 8, 1));
  // Whatever the workstation's locale: ',' and the shortest form.
  EXPECT_EQ(TExportOGIL::TexteValeurQF(Money::fromString(u"850.50")), U("850,5"));
  EXPECT_EQ(TExportOGIL::TexteValeurQF(Money()), U("0"));
  EXPECT_EQ(TExportOGIL::TexteValeurQF(Money::fromInt(1200)), U("1200"));
}

// The kind-1 rows: the letter after "TRANCHE_" or the bare designation, a
// letter outside A to J dropped, one row per day and regime; a regime
// without OGIL code stops a manual run and is skipped in automatic mode.
TEST_F(OgilExportTest, TrancheConsolidationAndTheRegimeWithoutCode) {
  e().Uai = U("0750001A");
  const QDate j(2026, 3, 2);
  std::vector<CompteTrancheOGIL> comptes{{j, U("DP5"), U("R"), U("E"), 2},
                                         {j, U("DP5"), U("R"), U("TRANCHE_C"), 1},
                                         {j, U("DP5"), U("R"), U("TRANCHE_K"), 4},
                                         {j, U("DP5"), U("R"), U("SAN_JUS"), 4},
                                         {j.addDays(1), U("DP5"), U("R"), U("TRANCHE_A"), 3}};
  LignesOGIL l = e().ConsoliderTranches(comptes);
  ASSERT_EQ(l.lignes.size(), 2u);
  EXPECT_EQ(l.lignes[0].join(u'|'), U("0750001A|DP5|02032026|0|0|1|0|2|0|0|0|0|0"));
  EXPECT_EQ(l.lignes[1].join(u'|'), U("0750001A|DP5|03032026|3|0|0|0|0|0|0|0|0|0"));
  EXPECT_EQ(l.resume, U("Somme total : 6\r\rSomme par tranche : A = 3 - B = 0 - C = 1 - D = 0 - \rE = 2 - F = 0 - G = 0 - "
                        "H = 0 - I = 0 - J = 0 - "));

  comptes.insert(comptes.begin() + 1, {j, QString(), U("OGIL SANS CODE"), U("TRANCHE_B"), 5});
  try {
    e().ConsoliderTranches(comptes);
    ADD_FAILURE() << "no error";
  } catch (const std::exception& ex) {
    EXPECT_EQ(QString::fromUtf8(ex.what()), U("Le régime OGIL SANS CODE n'a pas de régime quotient familial associé"));
  }
  e().Automatique = true;
  l = e().ConsoliderTranches(comptes);
  EXPECT_EQ(l.lignes[0].join(u'|'), U("0750001A|DP5|02032026|0|0|1|0|2|0|0|0|0|0"));
  EXPECT_TRUE(texteJournal().contains(U("Le régime OGIL SANS CODE n'a pas de régime quotient familial associé")));

  // Nothing counted: the header and one empty line.
  EXPECT_EQ(QString::fromLatin1(TExportOGIL::Contenu(e().ConsoliderTranches({}))),
            U("CODE_UAI|REGIME|DATE_JOUR|NB_TRANCHE_A|NB_TRANCHE_B|NB_TRANCHE_C|NB_TRANCHE_D|NB_TRANCHE_E|"
              "NB_TRANCHE_F|NB_TRANCHE_G|NB_TRANCHE_H|NB_TRANCHE_I|NB_TRANCHE_J\r\n\r\n"));
}

// Pupils: the default tranche goes to pupils only; the registrations are
// made; every rule of the values; one file per establishment with a UAI
// code, all with the same number; the counter set after the run; a
// history row per file.
TEST_F(OgilExportTest, PupilsFilesRulesCounterAndHistory) {
  exec(U("update PARAMETRES_GENERAUX set OGIL_NUM_ORDRE_ELEVES = 6"));
  e().Version2019 = false;
  e().ExporterEleves();

  EXPECT_EQ(scalar(U("select QUOTIENT_FAMILIAL from INDIVIDU where ID = ?"), {OE::Dora}).toInt(), 10);
  EXPECT_TRUE(scalar(U("select QUOTIENT_FAMILIAL from INDIVIDU where ID = ?"), {OE::Personnel}).isNull());
  const QString entete = U("CODE_UAI|ANNEE_SCOLAIRE|ID_ELEVE|NOM_ELEVE|PRENOM_ELEVE|NOM_UTILISATEUR|PRENOM_UTILSATEUR|"
                           "TYPE_JUSTIFICATIF|VALEUR_QF|TRANCHE_QF|REGIME|STATUT_ELEVE|CLASSE_ELEVE\r\n");
  EXPECT_EQ(fichierTexte(ogil_file_eleve, U("0750001A"), 7),
            entete + lignes({"0750001A|2024|M860000|OGILA|Anne|Zyl|Zidovove|CAF_ARS|1|TRANCHE_A|DP5|SCOLAIRE|OGIL SECONDE",
                             "0750001A|2024|M860001|OGILB|XXX|AGENT|Marie|ATT_JUS|850,5|TRANCHE_B|TICKET|SCOLAIRE|OGIL SECONDE",
                             "0750001A|2024|M860002|OGILC|Claude|Zyl|Zidovove|ATT_JUS|0|TRANCHE_E|DP5|SCOLAIRE|OGIL SECONDE",
                             "0750001A|2024|M860003|OGILD|Dora|Zyl|Zidovove|SAN_JUS|0|TRANCHE_SAN_JUS|DP5|SCOLAIRE|OGIL "
                             "SECONDE"}));
  EXPECT_EQ(fichierTexte(ogil_file_eleve, U("0750002B"), 7),
            entete + lignes({"0750002B|2024|M860006|OGILF|Fanny|Zyl|Zidovove|ATT_JUS|0|TRANCHE_C|DP5|SCOLAIRE|OGIL SIXIEME"}));
  EXPECT_EQ(fichiers(ogil_file_eleve).size(), 2);
  EXPECT_EQ(compteur(ogil_file_eleve), 7);
  EXPECT_EQ(scalar(U("select count(*) from OGIL_TRANSFERT_FTP where REPAS = 0 and ERREUR is null and FILENAME = "
                    "'DOS_ELEVE_0750001A_20260304_7.csv' and ETABID = 1")).toInt(), 1);
  EXPECT_EQ(scalar(U("select count(*) from OGIL_TRANSFERT_FTP")).toInt(), 2);
  EXPECT_TRUE(texteJournal().contains(U("Fichier non envoyé par FTP suite configuration")));

  // "Version 2019": the names and identifiers become "."; next number.
  e().Version2019 = true;
  e().ExporterEleves();
  EXPECT_EQ(fichierTexte(ogil_file_eleve, U("0750001A"), 8),
            entete + lignes({"0750001A|2024|.|.|.|.|.|CAF_ARS|1|TRANCHE_A|DP5|SCOLAIRE|OGIL SECONDE",
                             "0750001A|2024|.|.|.|.|.|ATT_JUS|850,5|TRANCHE_B|TICKET|SCOLAIRE|OGIL SECONDE",
                             "0750001A|2024|.|.|.|.|.|ATT_JUS|0|TRANCHE_E|DP5|SCOLAIRE|OGIL SECONDE",
                             "0750001A|2024|.|.|.|.|.|SAN_JUS|0|TRANCHE_SAN_JUS|DP5|SCOLAIRE|OGIL SECONDE"}));
  EXPECT_EQ(compteur(ogil_file_eleve), 8);
}

// A pupil's line the format cannot hold is left out and the pupil named in
// the log; the others are written. The layout before 2019 needs ID_ELEVE and
// NOM_ELEVE; neither layout can hold a "|" (the separator, never escaped).
struct CasLigneOgil {
  bool version2019;
  const char* sql;  // on Anne (860000); statements separated by ";"
  const char* faute;  // "" when her line is written
};

class OgilLigneEleveTest : public OgilExportTest, public ::testing::WithParamInterface<CasLigneOgil> {};

TEST_P(OgilLigneEleveTest, ALineTheFormatCannotHoldIsRefusedNamingThePupil) {
  const CasLigneOgil& c = GetParam();
  for (const QString& sql : U(c.sql).split(u';')) exec(sql);
  e().Version2019 = c.version2019;
  e().ExporterEleves();
  const QString t = fichierTexte(ogil_file_eleve, U("0750001A"), 1);
  ASSERT_FALSE(t.isEmpty()) << "the other pupils' file is made";
  EXPECT_TRUE(t.contains(c.version2019 ? U("0750001A|2024|.|.|.|.|.|ATT_JUS|0|TRANCHE_E|")
                                       : U("0750001A|2024|M860002|OGILC|Claude|")))
      << t.toStdString();
  const bool refusee = *c.faute != 0;
  EXPECT_EQ(t.count(U("\r\n")), refusee ? 4 : 5) << t.toStdString();
  EXPECT_FALSE(t.contains(U("|A|B"))) << "never a value split in two";
  if (refusee)
    EXPECT_TRUE(texteJournal().contains(U("Élève non exporté : ")) &&
                texteJournal().contains(U("(n° 860000) : ") + U(c.faute)))
        << texteJournal().toStdString();
  else
    EXPECT_FALSE(texteJournal().contains(U("non exporté"))) << texteJournal().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cas, OgilLigneEleveTest,
    ::testing::Values(
        CasLigneOgil{false, "update INDIVIDU set MATRICULE = '' where ID = 860000", "ID_ELEVE (matricule) vide"},
        CasLigneOgil{false, "update INDIVIDU set MATRICULE = null where ID = 860000", "ID_ELEVE (matricule) vide"},
        CasLigneOgil{false, "update INDIVIDU set NOM = '   ' where ID = 860000", "NOM_ELEVE vide"},
        CasLigneOgil{false, "update INDIVIDU set NOM = 'A|B' where ID = 860000", "NOM_ELEVE contient « | »"},
        CasLigneOgil{false, "update INDIVIDU set PRENOM = '王芳' where ID = 860000",
                     "PRENOM_ELEVE contient des caractères que le fichier ne peut pas écrire"},
        // The 2019 layout writes "." for the names and identifiers.
        CasLigneOgil{true, "update INDIVIDU set MATRICULE = '', NOM = 'A|B' where ID = 860000", ""},
        CasLigneOgil{true,
                     "insert into DIVISION (ID, DESIGNATION, ETABLISSEMENT, CYCLE, LIMITE_CONSO, OGIL_STATUT) "
                     "values (860099, 'OGIL|PREMIERE', 1, 3, 0, 'SCOLAIRE');"
                     "update INDIVIDU set DIVISION = 860099 where ID = 860000",
                     "CLASSE_ELEVE contient « | »"}));

// The whole file is checked before it is written, whatever its kind.
TEST(OgilExportKinds, TheFileCheckFindsWhatTheFormatCannotHold) {
  LignesOGIL l;
  l.entete = QStringList{U("CODE_UAI"), U("REGIME")};
  l.lignes = {QStringList{U("0750001A"), U("DP5")}};
  EXPECT_EQ(TExportOGIL::Controler(l), QStringList());
  l.lignes.push_back(QStringList{U("0750001A"), U("DP|5")});
  l.lignes.push_back(QStringList{U("0750001A"), U("DP\r\n5")});
  EXPECT_EQ(TExportOGIL::Controler(l),
            (QStringList{U("Ligne 3 : « DP|5 » contient « | », le séparateur du fichier"),
                         U("Ligne 4 : « DP\r\n5 » contient un retour à la ligne")}));
}

// The next year has no registration: the pupil's own tranche, "ATT_JUS"
// or "SAN_JUS" for tranche 10, no value; the TRANCHE_A rule needs a CAF or
// ARS type.
TEST_F(OgilExportTest, PupilsWithoutRegistrationOfTheExportYear) {
  e().AnneeSuivante = true;
  e().Version2019 = false;
  e().ExporterEleves();
  const QString t = fichierTexte(ogil_file_eleve, U("0750001A"), 1);
  EXPECT_TRUE(t.contains(U("0750001A|2025|M860000|OGILA|Anne|Zyl|Zidovove|ATT_JUS|0|TRANCHE_A|DP5|")));
  EXPECT_TRUE(t.contains(U("0750001A|2025|M860003|OGILD|Dora|Zyl|Zidovove|SAN_JUS|0|TRANCHE_SAN_JUS|DP5|")));
  EXPECT_EQ(compteur(ogil_file_eleve), 1);
}

// Kind 1 by its three methods: the passage's tranche and regime (default),
// the tariff on the individual's regime (old method), the individual's own
// tranche and regime (ORT). One file per establishment, the same number.
TEST_F(OgilExportTest, MealsPerTrancheByEachMethod) {
  const QString entete = U("CODE_UAI|REGIME|DATE_JOUR|NB_TRANCHE_A|NB_TRANCHE_B|NB_TRANCHE_C|NB_TRANCHE_D|NB_TRANCHE_E|"
                           "NB_TRANCHE_F|NB_TRANCHE_G|NB_TRANCHE_H|NB_TRANCHE_I|NB_TRANCHE_J\r\n");
  const struct {
    const char* nom;
    bool ort, ancienne;
    QString attendu;
  } cas[] = {
      {"default", false, false,
       entete + lignes({"0750001A|DP4|02032026|0|1|0|0|0|0|0|0|0|0", "0750001A|DP5|02032026|1|0|0|0|1|0|0|0|0|0",
                        "0750001A|DP5|03032026|0|2|0|0|0|0|0|0|0|0"})},
      {"old", false, true,
       entete + lignes({"0750001A|DP4|02032026|0|1|0|0|0|0|0|0|0|0", "0750001A|DP5|02032026|1|0|0|0|1|0|0|0|0|0",
                        "0750001A|DP5|03032026|0|1|0|0|0|0|0|0|0|0"})},
      {"ORT", true, false,
       entete + lignes({"0750001A|DP4|02032026|0|1|0|0|0|0|0|0|0|0", "0750001A|DP5|02032026|1|0|0|0|1|0|0|0|0|0",
                        "0750001A|DP5|03032026|1|0|0|0|0|0|0|0|0|0"})},
  };
  int n = 0;
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    ++n;
    e().MethodeORT = c.ort;
    e().AncienneMethode = c.ancienne;
    e().ExporterRepas(ogil_file_repas);
    EXPECT_EQ(fichierTexte(ogil_file_repas, U("0750001A"), n), c.attendu);
    EXPECT_EQ(fichierTexte(ogil_file_repas, U("0750002B"), n), entete + lignes({"0750002B|DP5|02032026|0|0|1|0|0|0|0|0|0|0"}));
    EXPECT_EQ(compteur(ogil_file_repas), n);
    // Stored with every count: after the ORT method the old one is off.
    EXPECT_EQ(TQuotientFamilialOGIL::GetAncienneMethodeRegimeIndiv(), c.ancienne);
  }
  EXPECT_EQ(fichiers(ogil_file_repas).size(), 6);
  // Outside the period: the header and one empty line.
  e().MethodeORT = false;
  e().AncienneMethode = false;
  e().Debut = e().Fin = QDate(2026, 3, 10);
  e().ExporterRepas(ogil_file_repas);
  EXPECT_EQ(fichierTexte(ogil_file_repas, U("0750001A"), 4), entete + U("\r\n"));
  const QString journal = texteJournal();
  EXPECT_TRUE(journal.contains(U("Compte repas par méthode ORT")));
  EXPECT_TRUE(journal.contains(U("Compte repas par ancienne méthode : régime de l'individu")));
  EXPECT_TRUE(journal.contains(U("Total : Somme total : 5")));
}

// Kinds 2, 3 and 4.
TEST_F(OgilExportTest, OtherGuestsReservationsAndTimeSlots) {
  e().ExporterRepas(ogil_file_repas_convives);
  EXPECT_EQ(fichierTexte(ogil_file_repas_convives, U("0750001A"), 1),
            lignes({"CODE_UAI|DATE_JOUR|CONVIVES|NB_REPAS|TOTAL_REC", "0750001A|02032026|8_INT_HEB|1|0",
                    "0750001A|02032026|COMMENSAL|1|", "0750001A|03032026|8_INT_HEB|1|0"}));
  EXPECT_EQ(fichierTexte(ogil_file_repas_convives, U("0750002B"), 1),
            lignes({"CODE_UAI|DATE_JOUR|CONVIVES|NB_REPAS|TOTAL_REC"}));
  EXPECT_TRUE(texteJournal().contains(U("Total : Total repas : 3")));

  e().ExporterRepas(ogil_file_repas_res);
  EXPECT_EQ(fichierTexte(ogil_file_repas_res, U("0750001A"), 1),
            lignes({"CODE_UAI|REGIME|DATE_JOUR|TRANCHE_QF|NB_REPAS_RES|NB_REPAS_PRIS|NB_REPAS_PRIS_NON_RES",
                    "0750001A|DP4|02032026|TRANCHE_B|0|1|1", "0750001A|DP5|02032026|TRANCHE_E|0|1|1",
                    "0750001A|DP5|02032026|SAN_JUS|0|1|1", "0750001A|DP5|02032026|TRANCHE_A|1|1|0",
                    "0750001A|DP5|03032026|TRANCHE_E|1|0|0", "0750001A|DP5|03032026|TRANCHE_B|0|2|2",
                    "0750001A|DP5|03032026|TRANCHE_K|0|1|1"}));
  // The work table's rows end with the count's transaction.
  EXPECT_EQ(scalar(U("select count(*) from OGIL_REC_REPASRES")).toInt(), 0);

  e().ExporterRepas(ogil_file_passborne);
  EXPECT_EQ(fichierTexte(ogil_file_passborne, U("0750001A"), 1),
            lignes({"CODE_UAI|DATE_JOUR|HEURE_PASSAGE|NB_REPAS_PRIS", "0750001A|02032026|12:00|3",
                    "0750001A|02032026|14:55|1", "0750001A|02032026|99:99|1", "0750001A|03032026|10:00|1",
                    "0750001A|03032026|12:20|1", "0750001A|03032026|12:40|1"}));
  EXPECT_EQ(fichierTexte(ogil_file_passborne, U("0750002B"), 1),
            lignes({"CODE_UAI|DATE_JOUR|HEURE_PASSAGE|NB_REPAS_PRIS", "0750002B|02032026|12:10|1"}));
  for (TOGILFileType t : {ogil_file_repas_convives, ogil_file_repas_res, ogil_file_passborne})
    EXPECT_EQ(compteur(t), 1);
}

// No establishment with a UAI code: no file, no counter change.
TEST_F(OgilExportTest, NoUaiCodeNoFileNoCounter) {
  exec(U("update ETABLISSEMENT set NUMERO = null"));
  exec(U("update PARAMETRES_GENERAUX set OGIL_NUM_ORDRE_REPAS_CONV = 4, OGIL_NUM_ORDRE_ELEVES = 2"));
  e().ExporterRepas(ogil_file_repas_convives);
  e().ExporterEleves();
  EXPECT_TRUE(fichiers(ogil_file_repas_convives).isEmpty());
  EXPECT_TRUE(fichiers(ogil_file_eleve).isEmpty());
  EXPECT_EQ(compteur(ogil_file_repas_convives), 4);
  EXPECT_EQ(compteur(ogil_file_eleve), 2);
}

// Sent to the test server: the file arrives, the pupils' history row has no
// error; without configuration the pupils' row and the meal failure
// carry the error, and the counters still advance.
TEST_F(OgilExportTest, SentFilesAndRecordedFailures) {
  TransferServer serveur(TransferServer::Protocole::Ftp);
  ajouterConfig(U("0750001A"), serveur);
  e().NePasEnvoyer = false;
  e().ExporterEleves();
  EXPECT_TRUE(serveur.Contenu(U("0750001A/eleves/in/DOS_ELEVE_0750001A_20260304_1.csv")).startsWith("CODE_UAI|"));
  EXPECT_EQ(scalar(U("select count(*) from OGIL_TRANSFERT_FTP where ERREUR is null")).toInt(), 2);

  exec(U("delete from OGIL_FTP_CONFIG"));
  exec(U("delete from OGIL_TRANSFERT_FTP"));
  e().ExporterEleves();
  e().ExporterRepas(ogil_file_passborne);
  EXPECT_EQ(scalar(U("select count(*) from OGIL_TRANSFERT_FTP where REPAS = 0 and ERREUR starting with "
                    "'ERREUR : Fichier non envoyé par FTP 0750001A  : DOS_ELEVE_0750001A_20260304_2.csv'")).toInt(), 1);
  EXPECT_EQ(scalar(U("select count(*) from OGIL_TRANSFERT_FTP where REPAS = 1 and ERREUR = "
                    "'ERREUR : Fichier non envoyé par FTP : Il n''y a pas de configuration FTP' and FILENAME = "
                    "'REC_PASSBORNE_0750002B_20260304_1.csv'")).toInt(), 1);
  EXPECT_EQ(compteur(ogil_file_passborne), 1);
}

// Without any regime map: the message and the regimes' window, nothing
// exported; in automatic mode only the log line.
TEST_F(OgilExportTest, PupilsWithoutAnyRegimeMap) {
  exec(U("update REGIME set REGIME_OGIL = null"));
  QStringList vus;
  e().MessageBref = [&](const QString& m) { vus << m; };
  e().OuvrirRegimes = [&] { vus << U("TFormOGILRegimes"); };
  e().ExporterEleves();
  EXPECT_EQ(vus, QStringList({U("Vous devez définir une correspondance entre les régimes Varnoke et les régimes OGIL"),
                              U("TFormOGILRegimes")}));
  e().Automatique = true;
  e().ExporterEleves();
  EXPECT_EQ(vus.size(), 2);
  EXPECT_TRUE(texteJournal().contains(
      U("Fichier élèves non créé, correspondance entre les régimes Varnoke et les régimes OGIL non défini")));
  EXPECT_TRUE(fichiers(ogil_file_eleve).isEmpty());
  EXPECT_EQ(compteur(ogil_file_eleve), 0);
}

// More than 10 divisions of exported pupils without status (TEMPO ones not
// counted): the question, the statuses' window on yes, then the export
// goes on; in automatic mode the count is logged.
TEST_F(OgilExportTest, MoreThanTenDivisionsWithoutStatus) {
  for (int k = 0; k < 11; ++k) {
    exec(U("insert into DIVISION (ID, DESIGNATION, ETABLISSEMENT, CYCLE, LIMITE_CONSO) values (?, ?, 1, 3, 0)"),
         {860100 + k, QStringLiteral("OGIL SANS STATUT %1").arg(k)});
    exec(U("insert into INDIVIDU (ID, NOM, PRENOM, STATUT, ETABLISSEMENT, DIVISION, REGIME, QUOTIENT_FAMILIAL) "
           "values (?, 'OGILSANS', 'X', 1, 1, ?, 860000, 1)"),
         {860100 + k, 860100 + k});
  }
  QStringList vus;
  e().QuestionDivisions = [&](const QString& q) {
    vus << q;
    return true;
  };
  e().OuvrirStatutDivisions = [&] { vus << U("TFormOgilDivisionStatut2"); };
  e().ExporterEleves();
  EXPECT_EQ(vus, QStringList({U("Plus de 10 divisions n'ont pas de statut\r\rVoulez vous renseigner le statut de ces "
                                "divisions ?"),
                              U("TFormOgilDivisionStatut2")}));
  EXPECT_EQ(fichiers(ogil_file_eleve).size(), 2) << "the export goes on";
  e().Automatique = true;
  e().ExporterEleves();
  EXPECT_EQ(vus.size(), 2);
  EXPECT_TRUE(texteJournal().contains(U("12 divisions sans statut"))) << "OGIL PREMIERE and the 11 new ones";
}

}  // namespace

// A UAI code and a tranche's designation as long as their columns are
// counted, each cut to what the file prints.
TEST_F(OgilExportTest, LongestCodeAndTrancheDesignationAreCounted) {
  const QString uai = U("0750002B-ANNEXE-DU-LYCEE-LONGS");
  ASSERT_EQ(uai.size(), 30);
  exec(U("update QUOTIENT_FAMILIAL set DESIGNATION = 'TRANCHE_K_DESIGNATION_DE_30_CA' where ID = 860006"));
  exec(U("update ETABLISSEMENT set NUMERO = ? where NUMERO = '0750002B'"), {uai});
  e().ExporterRepas(ogil_file_repas_res);
  EXPECT_EQ(fichierTexte(ogil_file_repas_res, U("0750001A"), 1),
            lignes({"CODE_UAI|REGIME|DATE_JOUR|TRANCHE_QF|NB_REPAS_RES|NB_REPAS_PRIS|NB_REPAS_PRIS_NON_RES",
                    "0750001A|DP4|02032026|TRANCHE_B|0|1|1", "0750001A|DP5|02032026|TRANCHE_E|0|1|1",
                    "0750001A|DP5|02032026|SAN_JUS|0|1|1", "0750001A|DP5|02032026|TRANCHE_A|1|1|0",
                    "0750001A|DP5|03032026|TRANCHE_E|1|0|0", "0750001A|DP5|03032026|TRANCHE_B|0|2|2",
                    "0750001A|DP5|03032026|TRANCHE_K_|0|1|1"}));
  EXPECT_TRUE(fichierTexte(ogil_file_repas_res, uai, 1)
                  .startsWith(U("CODE_UAI|REGIME|DATE_JOUR|TRANCHE_QF|NB_REPAS_RES|NB_REPAS_PRIS|NB_REPAS_PRIS_NON_RES\r\n")));
  EXPECT_FALSE(texteJournal().contains(U("truncation")));
}
