// The SIECLE attendance days, the Pronote link and absences export, the
// passages and cafeteria files and the departmental aid exports, on the
// school with the exchanges' block (ids 631 000 to 631 999).
#include "exchange/fichiers_passages.h"
#include "exchange/pronote.h"
#include "exchange/siecle_jours.h"
#include "foundation/common/table_dbf.h"
#include "foundation/common/text_files.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/data/global_connection.h"
#include "individuals/selection/selection_individus.h"
#include "platform/base/win1252.h"
#include "platform/data/field.h"
#include "platform/testing/preparer_requetes.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/school_echanges_jours.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

namespace EJ = Ecole::EchangesJours;

class EchangesJoursTest : public EcoleConnecteeTest {
protected:
  void SetUp() override {
    EcoleConnecteeTest::SetUp();
    EJ::Ajouter(*db);
    ASSERT_TRUE(dossier.isValid());
  }
  int compte(const QString& sql, const QVariantList& p = {}) { return scalar(sql, p).toInt(); }
  QString fichier(const QString& chemin) {
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? Win1252::decode(f.readAll()) : QString();
  }
  QTemporaryDir dossier;
  RecordingUserInteraction ui;
};

// ---------------------------------------------------------------- attendance days

// A line of the attendance file: INE, name, first name, the seven lunch and
// the seven dinner cells.
QString ligneJours(const QString& ine, const QString& nom, const QString& prenom, const QStringList& midi,
                   const QStringList& soir, int pieces = 25) {
  QStringList l{U("2025"), U("ETAB"), ine, nom, prenom, U("F"), U("01/01/2013"), U("6A"), U("x"), U("x"), U("x")};
  l << midi << soir;
  while (l.size() < pieces) l << QString();
  return l.mid(0, pieces).join(QLatin1Char(';'));
}
const QStringList Aucun{U("N"), U("N"), U("N"), U("N"), U("N"), U("N"), U("N")};
const QString Entete = U("annee;etab;ine;nom;prenom;sexe;naissance;division;a;b;c;L;M;M;J;V;S;D;LS;MS;MS;JS;VS;SS;DS");

struct AccesEcrit {
  int prestation;
  QString heures;
  QString jours;
};

class SiecleJoursTest : public EchangesJoursTest {
protected:
  // The rules (TYPE_ACCES 3, owner 5) of an individual.
  QList<AccesEcrit> acces(int individu) {
    QList<AccesEcrit> l;
    TZylClientDataSet q;
    BindToGlobalConnection(q);
    q.OpenSQL(QStringLiteral("select a.prestation, a.debut, a.fin, a.lundi, a.mardi, a.mercredi, a.jeudi, a.vendredi, "
                             "a.samedi, a.dimanche from ACCES a where a.TYPE_ACCES = 3 and a.regroupement = 5 and "
                             "a.valeur = %1 order by a.prestation")
                  .arg(individu));
    for (q.First(); !q.Eof(); q.Next()) {
      QString jours;
      for (const char* j : {"LUNDI", "MARDI", "MERCREDI", "JEUDI", "VENDREDI", "SAMEDI", "DIMANCHE"})
        jours += QString::number(q.FieldByName(QLatin1String(j)).AsInteger());
      l << AccesEcrit{q.FieldByName(U("PRESTATION")).AsInteger(),
                      q.FieldByName(U("DEBUT")).AsDateTime().toString(U("hh:mm")) + U("-") +
                          q.FieldByName(U("FIN")).AsDateTime().toString(U("hh:mm")),
                      jours};
    }
    return l;
  }
  // The import with the school's "Déjeuner" chosen among the noon prestations.
  TImportSIECLEJours import() {
    TImportSIECLEJours imp;
    imp.RegimesCoches = {EJ::RegimeDP};
    imp.NombreRegimesListe = 10;
    imp.Choisir = [this](const QString& message, const QList<PrestationJoursSiecle>& choix) {
      messages << message;
      for (int k = 0; k < choix.size(); ++k)
        if (choix[k].id == 1) return k;
      return -1;
    };
    imp.Confirmer = [this](const QString& q) {
      messages << q;
      return reponse;
    };
    return imp;
  }
  QStringList messages;
  bool reponse = true;
};

// The edge cases in one file: Anne by her INE (only the exact "O" counts),
// Élodie's unknown INE matched by name and her days all absent (her old
// rule deleted, none written), namesakes, a regime not chosen, an unknown
// pupil, a line of 20 pieces refused.
TEST_F(SiecleJoursTest, OneFileGivesEachPupilHisRulesOrHisError) {
  exec(U("insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI, MERCREDI, JEUDI, VENDREDI, "
         "SAMEDI, DIMANCHE) values (631900, 3, 1, 5, ?, 1, 1, 1, 1, 1, 1, 1)"),
       {EJ::Elodie});
  exec(U("insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI, MERCREDI, JEUDI, VENDREDI, "
         "SAMEDI, DIMANCHE) values (631901, 3, 1, 5, ?, 1, 1, 1, 1, 1, 1, 1)"),
       {EJ::Anne});
  const QString vingt = ligneJours(U("X"), U("COURT"), U("Line"), Aucun, Aucun, 20);
  TImportSIECLEJours imp = import();
  imp.ChargerLignes({Entete,
                     ligneJours(U("631000INE1A"), U("Siecle"), U("ANNE"),
                                {U("O"), U("O"), U("o"), U("O"), U("O"), U(" O"), U("N")},
                                {U("O"), U("N"), U("N"), U("N"), U("N"), U("N"), U("N")}),
                     ligneJours(U("INCONNU999"), U("Bérard"), U("élodie marie"), Aucun, Aucun),
                     ligneJours(QString(), U("HOMONYME"), U("Paul"), Aucun, Aucun),
                     ligneJours(QString(), U("INTERNE"), U("Jules"), Aucun, Aucun),
                     ligneJours(QString(), U("INCONNU"), U("Zoé"), Aucun, Aucun), vingt});
  ASSERT_TRUE(imp.Executer());
  EXPECT_EQ(messages, QStringList{U("Choisissez la prestation du midi")});
  EXPECT_EQ(imp.PrestationMidi(), 1);
  EXPECT_EQ(imp.PrestationSoir(), EJ::Diner);

  const QList<AccesEcrit> anne = acces(EJ::Anne);
  ASSERT_EQ(anne.size(), 2);
  EXPECT_EQ(anne[0].prestation, 1);
  EXPECT_EQ(anne[0].heures, U("11:00-14:00"));
  EXPECT_EQ(anne[0].jours, U("1101100"));
  EXPECT_EQ(anne[1].prestation, EJ::Diner);
  EXPECT_EQ(anne[1].heures, U("18:30-20:00"));
  EXPECT_EQ(anne[1].jours, U("1000000"));
  EXPECT_TRUE(acces(EJ::Elodie).isEmpty());
  EXPECT_TRUE(acces(EJ::Paul).isEmpty());

  EXPECT_EQ(imp.Importes(), (QStringList{U("Accès midi : SIECLE ANNE"), U("Accès soir : SIECLE ANNE")}));
  EXPECT_EQ(imp.Erreurs(), (QStringList{U("Erreur : Ligne non importée : ") + vingt, U("Doublon : HOMONYME PAUL"),
                                        U("Non trouvé : INCONNU ZOE"), U("Régime non traité : INTERNE JULES")}));
  const QStringList log = imp.Log();
  ASSERT_GE(log.size(), 6);
  EXPECT_TRUE(log[0].startsWith(U("****** Importation des accès le : ")));
  EXPECT_EQ(log.mid(2, 2), imp.Importes());
  EXPECT_EQ(log[4], QString());
  EXPECT_EQ(log[5], U("************** ERREUR *****************"));
}

// No noon prestation and lunches in the file: the question; "non" writes
// nothing, "oui" writes the dinners only.
TEST_F(SiecleJoursTest, NoNoonPrestationAsksAndNonWritesNothing) {
  exec(U("delete from HEURE_ACCES h where h.ID in (1, 631001)"));
  const QStringList lignes{Entete, ligneJours(U("631000INE1A"), U("SIECLE"), U("Anne"),
                                              {U("O"), U("N"), U("N"), U("N"), U("N"), U("N"), U("N")},
                                              {U("O"), U("N"), U("N"), U("N"), U("N"), U("N"), U("N")})};
  reponse = false;
  TImportSIECLEJours non = import();
  non.ChargerLignes(lignes);
  EXPECT_FALSE(non.Executer());
  EXPECT_EQ(messages, QStringList{U("Pas de prestation pour le midi, voulez vous continuer")});
  EXPECT_TRUE(acces(EJ::Anne).isEmpty());

  reponse = true;
  TImportSIECLEJours oui = import();
  oui.ChargerLignes(lignes);
  EXPECT_TRUE(oui.Executer());
  const QList<AccesEcrit> anne = acces(EJ::Anne);
  ASSERT_EQ(anne.size(), 1);
  EXPECT_EQ(anne[0].prestation, EJ::Diner);
}

// An insert the database refuses for Anne, after Élodie's rules were
// written (in name order): nobody's rules change, the log says why.
TEST_F(SiecleJoursTest, AFailingInsertWritesNothing) {
  exec(U("insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI, MERCREDI, JEUDI, VENDREDI, "
         "SAMEDI, DIMANCHE) values (631901, 3, 1, 5, ?, 1, 1, 1, 1, 1, 1, 1)"),
       {EJ::Anne});
  exec(U("create exception E_ECHEC_ACCES 'accès refusé par la base'"));
  exec(U("create trigger T_ECHEC_ACCES for ACCES before insert as begin if (new.VALEUR = 631000) then exception "
         "E_ECHEC_ACCES; end"));
  const QStringList lundi{U("O"), U("N"), U("N"), U("N"), U("N"), U("N"), U("N")};
  TImportSIECLEJours imp = import();
  imp.ChargerLignes({Entete, ligneJours(U("631000INE1A"), U("SIECLE"), U("Anne"), lundi, Aucun),
                     ligneJours(QString(), U("BÉRARD"), U("Élodie"), lundi, Aucun)});
  EXPECT_TRUE(imp.Executer());
  const QList<AccesEcrit> anne = acces(EJ::Anne);
  ASSERT_EQ(anne.size(), 1);
  EXPECT_EQ(anne[0].jours, U("1111111"));  // the rule she had
  EXPECT_TRUE(acces(EJ::Elodie).isEmpty());
  EXPECT_TRUE(imp.Importes().isEmpty());
  ASSERT_FALSE(imp.Erreurs().isEmpty());
  EXPECT_TRUE(imp.Erreurs().first().contains(U("aucun accès importé"))) << imp.Erreurs().first().toStdString();
}

// The separator is decided by the first line of 15 pieces; the lines
// before it are errors; "," works as well; the first-name key.
TEST(SiecleJoursLecture, SeparatorAndFirstNameKey) {
  TImportSIECLEJours imp;
  const QString ligne = ligneJours(U("A1"), U("nom"), U("Jean-Pierre Marie"), Aucun,
                                   {U("N"), U("N"), U("O"), U("N"), U("N"), U("N"), U("N")});
  QString virgules = ligne;
  virgules.replace(QLatin1Char(';'), QLatin1Char(','));
  imp.ChargerLignes({Entete, U("trop;court"), virgules});
  ASSERT_EQ(imp.Lignes().size(), 1u);
  EXPECT_EQ(imp.Erreurs(), QStringList{U("Erreur : Ligne non importée : trop;court")});
  const LigneJoursSiecle& l = imp.Lignes().front();
  EXPECT_EQ(l.nom, U("NOM"));
  EXPECT_EQ(l.prenom, U("JEAN"));
  EXPECT_FALSE(l.accesMidi);
  EXPECT_TRUE(l.accesSoir);
  EXPECT_EQ(l.soir[2], 1);
  EXPECT_EQ(TImportSIECLEJours::CleePrenom(U("  Élise Anne")), U("ELISE"));
}

// ---------------------------------------------------------------- Pronote

class PronoteTest : public EchangesJoursTest {
protected:
  QString eleves(const QStringList& lignes) {
    const QString chemin = dossier.filePath(U("EXP_ELE.txt"));
    EcrireLignesFichier(chemin, lignes);
    return chemin;
  }
  // Pronote's absences file: one record it took (TRAITE 1), one it did not.
  QString aesMvt() {
    const QString chemin = dossier.filePath(U("AES_MVT.dbf"));
    EcritureTableDbf t({{U("ID_MVT"), 'N', 10, 0},
                        {U("DATE_MVT"), 'D', 8, 0},
                        {U("HEURE_MVT"), 'C', 5, 0},
                        {U("ID_ELEVE"), 'N', 10, 0},
                        {U("TYPE"), 'C', 1, 0},
                        {U("TRAITE"), 'N', 1, 0}});
    t.Ajouter({"1", "01/05/2025", "00:00", "8001", "M", "1"});
    t.Ajouter({"2", "02/05/2025", "00:00", "8002", "S", "0"});
    t.Enregistrer(chemin);
    return chemin;
  }
  int liens() { return compte(U("select count(*) from PRONOTE_ELEVE")); }
  QVariant lien(int numero) { return scalar(U("select ID_VRK from PRONOTE_ELEVE where ID = ?"), {numero}); }
};

// Replacing the links: the two DUPONT Léa told apart by their class (letters
// and digits, case ignored); a second number for Anne is refused; an
// unknown pupil. The same file again without replacing links nothing.
TEST_F(PronoteTest, ImportLinksByNameAndClassOnce) {
  const QString f = eleves({U("9101;DUPONT;Léa;x;x;2NDE B"), U("9102;DUPONT;Léa;x;x;6a"), U("9105;SIECLE;Anne;x;x;6A"),
                            U("9106;SIECLE;Anne;x;x;6A"), U("9107;INCONNU;Zoé;x;x;6A")});
  TPronoteDataModule dm;
  dm.ImporterEleves(f, true);
  EXPECT_EQ(lien(9101).toInt(), EJ::Lea2B);
  EXPECT_EQ(lien(9102).toInt(), EJ::Lea6A);
  EXPECT_EQ(lien(9105).toInt(), EJ::Anne);
  EXPECT_EQ(liens(), 3);
  EXPECT_EQ(dm.Importes(), (QStringList{U("9101 DUPONT Léa 2NDE B importé"), U("9102 DUPONT Léa 6a importé"),
                                        U("9105 SIECLE Anne 6A importé")}));
  EXPECT_TRUE(dm.ErreursAjoutees());
  EXPECT_EQ(dm.Erreurs().mid(2),
            (QStringList{U("9106 SIECLE Anne 6A : Erreur : le numéro est déjà affecté"),
                         U("9107 INCONNU Zoé 6A : Aucun individu ne correspond au nom et prénom")}));
  EXPECT_EQ(dm.LireParametres().fichierAImporter, f);

  dm.ImporterEleves(f, false);
  EXPECT_TRUE(dm.Importes().isEmpty());
  EXPECT_EQ(liens(), 3);
}

// 12 May at the school's lunch: Anne accepted, the Léa of 2nde-B forced and
// Jules entered by hand are not absent; the Léa of 6A refused is (ETAT 1,
// exported); Marc, who has no regime and so no right to the lunch, gets
// ETAT 0 and is not exported. Pronote's taken record goes, the other
// stays; the same day again appends nothing.
TEST_F(PronoteTest, ExportAppendsTheEntitledAbsencesOnce) {
  exec(U("insert into PRONOTE_ELEVE (ID, ID_VRK) values (9003, ?)"), {EJ::Lea2B});
  exec(U("insert into PRONOTE_ELEVE (ID, ID_VRK) values (9004, ?)"), {EJ::Jules});
  exec(U("insert into PRONOTE_ELEVE (ID, ID_VRK) values (9005, ?)"), {EJ::Marc});
  const QString f = aesMvt();
  TPronoteDataModule dm;
  dm.Exporter(EJ::Jour(), EJ::Jour(), f, 1, 0);
  EXPECT_EQ(dm.Exportees(), 1);
  EXPECT_FALSE(dm.ErreursAjoutees()) << dm.Erreurs().join(U("\n")).toStdString();
  struct Cas {
    int individu;
    QVariant etat;
  };
  for (const Cas& c : {Cas{EJ::Lea6A, 1}, Cas{EJ::Marc, 0}, Cas{EJ::Anne, QVariant()}, Cas{EJ::Lea2B, QVariant()},
                       Cas{EJ::Jules, QVariant()}}) {
    SCOPED_TRACE(c.individu);
    const QVariant etat = scalar(U("select ETAT from ABSENCES where INDIVIDU = ? and PRESTATION = 1"), {c.individu});
    EXPECT_EQ(etat.isValid() && !etat.isNull(), c.etat.isValid());
    if (c.etat.isValid()) EXPECT_EQ(etat.toInt(), c.etat.toInt());
  }
  const int id = scalar(U("select PRONOTE_ID from ABSENCES where INDIVIDU = ? and PRONOTE_ETAT = 1"), {EJ::Lea6A}).toInt();
  EXPECT_GT(id, 0);
  EXPECT_EQ(compte(U("select count(*) from ABSENCES where INDIVIDU = ? and PRONOTE_ETAT = 1"), {EJ::Marc}), 0);

  TableDbf t(f);
  ASSERT_EQ(t.NombreEnregistrements(), 2);
  EXPECT_EQ(t.Valeur(0, U("ID_MVT")), QByteArray("2"));
  const QList<QPair<QString, QByteArray>> attendu{{U("ID_MVT"), QByteArray::number(id)}, {U("DATE_MVT"), "12/05/2025"},
                                                  {U("HEURE_MVT"), "00:00"},             {U("ID_ELEVE"), "9002"},
                                                  {U("TYPE"), "M"},                      {U("TRAITE"), "0"}};
  for (const auto& [champ, valeur] : attendu) EXPECT_EQ(t.Valeur(1, champ), valeur) << champ.toStdString();
  EXPECT_EQ(dm.LireParametres().derniereExportation, EJ::Jour());

  dm.Exporter(EJ::Jour(), EJ::Jour(), f, 1, 0);
  EXPECT_EQ(dm.Exportees(), 0);
  EXPECT_EQ(TableDbf(f).NombreEnregistrements(), 2);
}

// The new file cannot be written beside the old one: no absence is marked
// exported, the old file is as it was; no prestation and a missing file
// stop with their messages.
TEST_F(PronoteTest, AFailedWriteMarksNothing) {
  const QString f = aesMvt();
  const QByteArray avant = LireFichierOctets(f);
  ASSERT_TRUE(QDir().mkpath(f + U(".nouveau")));  // takes the new file's place
  TPronoteDataModule dm;
  EXPECT_FALSE(MessageErreur([&] { dm.Exporter(EJ::Jour(), EJ::Jour(), f, 1, 0); }).isEmpty());
  EXPECT_EQ(compte(U("select count(*) from ABSENCES where PRONOTE_ETAT = 1 and INDIVIDU >= 631000")), 0);
  EXPECT_EQ(compte(U("select count(*) from ABSENCES where ETAT = 1 and INDIVIDU = ?"), {EJ::Lea6A}), 1);
  EXPECT_EQ(LireFichierOctets(f), avant);

  EXPECT_EQ(MessageErreur([&] { dm.Exporter(EJ::Jour(), EJ::Jour(), f, 0, 0); }),
            U("Vous devez sélectionner une prestation pour le midi et/ou le soir"));
  // Cancelled while the absences of the 13th are computed: none is kept.
  QDir().rmdir(f + U(".nouveau"));
  ui.cancelRequested = true;
  EXPECT_EQ(MessageErreur([&] { dm.Exporter(EJ::Jour().addDays(1), EJ::Jour().addDays(1), f, 1, 0); }),
            U("Traitement annulé"));
  EXPECT_EQ(compte(U("select count(*) from ABSENCES where JOUR = '2025-05-13'")), 0);
  EXPECT_TRUE(ui.progressLog.join(U("\n")).contains(U("Calcul des absences en cours ..."))) << ui.progressLog.join(U("\n")).toStdString();
  ui.cancelRequested = false;
  const QString absent = dossier.filePath(U("absent/AES_MVT.dbf"));
  EXPECT_EQ(MessageErreur([&] { dm.Exporter(EJ::Jour(), EJ::Jour(), absent, 1, 0); }),
            U("Le fichier ") + absent + U(" n'existe pas"));
}

// Pronote's file cannot be replaced (Pronote holds it open): no absence is
// marked exported, so the next export hands them over; the old file stays
// and no new file is left beside it.
TEST_F(PronoteTest, AFileThatCannotBeReplacedMarksNothing) {
  const QString f = aesMvt();
  const QByteArray avant = LireFichierOctets(f);
  TPronoteDataModule dm;
  dm.RemplacerFichier = [](const QString&, const QString&) { return false; };
  EXPECT_EQ(MessageErreur([&] { dm.Exporter(EJ::Jour(), EJ::Jour(), f, 1, 0); }),
            U("Impossible de remplacer le fichier ") + f + U(" par ") + f + U(".nouveau"));
  EXPECT_EQ(compte(U("select count(*) from ABSENCES where PRONOTE_ETAT = 1 and INDIVIDU >= 631000")), 0);
  EXPECT_EQ(compte(U("select count(*) from ABSENCES where ETAT = 1 and INDIVIDU = ?"), {EJ::Lea6A}), 1);
  EXPECT_EQ(LireFichierOctets(f), avant);
  EXPECT_FALSE(QFile::exists(f + U(".nouveau")));

  TPronoteDataModule suivant;
  suivant.Exporter(EJ::Jour(), EJ::Jour(), f, 1, 0);
  EXPECT_EQ(suivant.Exportees(), 1);
  EXPECT_EQ(TableDbf(f).NombreEnregistrements(), 2);
}

// ---------------------------------------------------------------- files

const QString DuCollege = QStringLiteral("INDIVIDU.ETABLISSEMENT in (631000)");

// Each service and "Tous services": refused passages left out unless
// forced, a refund keeps its sign, ordered by prestation, day and hour.
TEST_F(EchangesJoursTest, PassagesFileOfEachService) {
  const QString restauration = U(
      "Déjeuner;7;12/05/2025 12:05:00;3.20;0\r\n"
      "Déjeuner;631004;12/05/2025 12:07:00;3.20;1\r\n"
      "Déjeuner;631005;12/05/2025 12:30:00;3.20;0\r\n"
      "Déjeuner;631006;12/05/2025 12:40:00;-3.20;0\r\n"
      "Dîner échanges;7;13/05/2025 19:00:00;4.10;0\r\n"
      "Dîner échanges;631006;13/05/2025 19:01:00;4.10;0\r\n");
  const QString cafeteria = U(
      "Cafétéria;7;12/05/2025 10:00:00;1000.00;0\r\n"
      "Cafétéria;7;12/05/2025 10:01:00;234.50;0\r\n"
      "Cafétéria;631002;12/05/2025 10:02:00;5.00;0\r\n"
      "Cafétéria;631007;12/05/2025 10:03:00;0.00;0\r\n");
  struct Cas {
    int service;
    QString attendu;
  };
  for (const Cas& c : {Cas{1, restauration}, Cas{5, cafeteria}, Cas{0, cafeteria + restauration}, Cas{4, QString()}}) {
    SCOPED_TRACE(c.service);
    TExportPassages e;
    e.Service = c.service;
    e.Debut = EJ::Jour();
    e.Fin = EJ::Jour().addDays(1);
    e.Condition = DuCollege;
    const QString chemin = dossier.filePath(U("p.txt"));
    EXPECT_EQ(e.Executer(chemin), c.attendu.count(U("\r\n")));
    EXPECT_EQ(fichier(chemin), c.attendu);
  }
  EXPECT_EQ(TExportPassages::NomParDefaut(QDateTime(QDate(2025, 5, 12), QTime(9, 5, 7))), U("Passages12.05.25_09.05.07.txt"));
}

// The 127-character lines: "6A" filled to 00006A, a 12-character division
// cut to its last 6, 1 234,50 as 00123450, 0 as eight zeros; the statuses.
TEST_F(EchangesJoursTest, CafeteriaConsumptionLines) {
  const auto ligne = [](const char* division, const char* cents) {
    return U("       44") + U(division) + U("  C120525I872") + QString(35, QLatin1Char(' ')) + U(cents) + U("+01") +
           QString(53, QLatin1Char(' '));
  };
  const QString anne = ligne("00006A", "00123450"), paulHenri = ligne("ALE S1", "00000500"),
                marc = ligne("000000", "00000000");
  ASSERT_EQ(anne.size(), 127);
  struct Cas {
    bool eleve, commensal;
    QStringList lignes;
  };
  for (const Cas& c : {Cas{true, true, {anne, paulHenri, marc}}, Cas{false, false, {anne, paulHenri, marc}},
                       Cas{true, false, {anne, paulHenri}}, Cas{false, true, {marc}}}) {
    SCOPED_TRACE(c.eleve * 2 + c.commensal);
    TExportConsoCafet e;
    e.Debut = e.Fin = EJ::Jour();
    e.Eleve = c.eleve;
    e.Commensal = c.commensal;
    e.Conditions = {DuCollege, QString()};
    const QString chemin = dossier.filePath(U("cafet.txt"));
    EXPECT_EQ(e.Executer(chemin), c.lignes.size());
    EXPECT_EQ(fichier(chemin), c.lignes.join(U("\r\n")) + U("\r\n"));
  }
  TExportConsoCafet vide;
  EXPECT_EQ(MessageErreur([&] { vide.Executer(U("  ")); }), U("Vous devez renseigner un nom de fichier"));
}

// The XML file, whole: '&' and '<' escaped, accents plain, a guardian's
// name without blank, the badge on four digits, a pupil without division
// left out; the council's code on three digits.
TEST_F(EchangesJoursTest, DepartmentalAidXml) {
  TExportAidesDepartement e;
  e.CodeEtablissement = U("7");
  e.Uai = TExportAidesDepartement::UaiEtablissementPrincipal();
  e.Conditions = {DuCollege};
  e.Aujourdhui = QDate(2025, 6, 30);
  const QString chemin = e.Executer(dossier.path());
  EXPECT_EQ(QFileInfo(chemin).fileName(), U("Export_AIDE_D_") + e.Uai + U("-10.xml"));
  const QString attendu =
      U("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\r\n"
        "<transfert transfert_id=\"10\">\r\n"
        "<date_transfert>30-06-2025</date_transfert>\r\n"
        "<etab_uaj etab_uaj_id=\"007\">\r\n"
        "<code_rne>") +
      e.Uai +
      U("</code_rne>\r\n"
        "</etab_uaj>\r\n"
        "<eleves>\r\n"
        "<eleve><elenoet>2345</elenoet><nom_eleve>DUPONT                   </nom_eleve><prenom_eleve>Lea</prenom_eleve>"
        "<date_naiss_eleve/><nom_responsable>DUPONTEL                 </nom_responsable><prenom_responsable>"
        "</prenom_responsable><ligne1_adresse>Mas &lt;Les Oliviers&gt;</ligne1_adresse><ligne2_adresse>Bat. &quot;B&quot;"
        "</ligne2_adresse><ligne3_adresse/><ligne4_adresse/><commune>Lattes</commune><code_postal>34070</code_postal>"
        "<taux_bourse>1</taux_bourse><regime>ECHANGES DP</regime><division>6A</division></eleve>\r\n"
        "<eleve><elenoet>0007</elenoet><nom_eleve>SIECLE                   </nom_eleve><prenom_eleve>Anne</prenom_eleve>"
        "<date_naiss_eleve>05-04-2013</date_naiss_eleve><nom_responsable>SIECLE                   </nom_responsable>"
        "<prenom_responsable> Anne-Marie</prenom_responsable><ligne1_adresse>3 rue Hotel &amp; Cie</ligne1_adresse>"
        "<ligne2_adresse/><ligne3_adresse/><ligne4_adresse/><commune>Montpellier</commune><code_postal>34000"
        "</code_postal><taux_bourse>3</taux_bourse><regime>ECHANGES DP</regime><division>6A</division></eleve>\r\n"
        "</eleves>\r\n"
        "</transfert>\r\n");
  const QByteArray octets = LireFichierOctets(chemin);
  EXPECT_EQ(QString::fromLatin1(octets), attendu);
  QXmlStreamReader lecteur(octets);
  while (!lecteur.atEnd()) lecteur.readNext();
  EXPECT_FALSE(lecteur.hasError()) << lecteur.errorString().toStdString();

  e.CodeEtablissement = U("1234");
  EXPECT_TRUE(QString::fromLatin1(e.Xml()).contains(U("etab_uaj_id=\"234\"")));
  e.CodeEtablissement.clear();
  EXPECT_EQ(MessageErreur([&] { e.Xml(); }), U("renseignez le \"Code établissement\""));
}

// An older database may hold two scholarship records for one pupil: the file
// names him once, with the rate of his first record.
TEST_F(EchangesJoursTest, DepartmentalAidNamesAPupilWithTwoScholarshipRecordsOnce) {
  exec(U("insert into BOURSE_INDIV (ID, INDIVIDU, PART, TAUX, JOURS) values (631990, 631000, 0, 2, 90)"));
  TExportAidesDepartement e;
  e.CodeEtablissement = U("7");
  e.Uai = TExportAidesDepartement::UaiEtablissementPrincipal();
  e.Conditions = {DuCollege};
  e.Aujourdhui = QDate(2025, 6, 30);
  const QString xml = QString::fromLatin1(e.Xml());
  EXPECT_EQ(xml.count(U("<nom_eleve>SIECLE ")), 1) << xml.toStdString();
  EXPECT_TRUE(xml.contains(U("<taux_bourse>3</taux_bourse><regime>ECHANGES DP</regime><division>6A</division></eleve>\r\n"
                             "</eleves>")));
}

// EXTRACT_ARS on the block: the accepted or forced lunches and dinners of
// the pupils whose tranche gives an aid per ticket meal.
TEST_F(EchangesJoursTest, College34Extraction) {
  TZylClientDataSet q;
  BindToGlobalConnection(q);
  OuvrirCollege34(q, EJ::Jour(), EJ::Jour().addDays(1), QString(), DuCollege);
  QStringList lignes;
  for (q.First(); !q.Eof(); q.Next())
    lignes << QStringList{q.FieldByName(U("NOM")).AsString(),        q.FieldByName(U("PRENOM")).AsString(),
                          q.FieldByName(U("ELENOET")).AsString(),    q.FieldByName(U("MONTANT ARS")).AsMoney().toFixed(2),
                          q.FieldByName(U("REGIME")).AsString(),     q.FieldByName(U("TOTAL AIDE")).AsMoney().toFixed(2),
                          q.FieldByName(U("REPAS PRIS")).AsString()}
                  .join(U("|"));
  EXPECT_EQ(lignes, (QStringList{U("BÉRARD|Élodie|631006|2.50|ÉCHANGES DP|5.00|2"),
                                 U("DUPONT|Léa|631004|2.50|ÉCHANGES DP|2.50|1"),
                                 U("SIECLE|Anne|7|2.50|ÉCHANGES DP|5.00|2")}));
}

// Every statement, with the selection frame's joins and conditions, is one
// the server accepts.
TEST_F(EchangesJoursTest, StatementsPrepare) {
  const QString joins = SelectionIndividus::GetSQLJoins();
  const QString cond = U("INDIVIDU.ETABLISSEMENT in (1) and division.id in (1) and regime.id in (1)");
  TExportPassages p;
  p.Jointures = joins;
  p.Condition = cond;
  p.Service = 0;
  TExportConsoCafet c;
  c.Conditions = {U("INDIVIDU.ETABLISSEMENT in (1)"), U("INDIVIDU.DIVISION in (1)"), U("INDIVIDU.REGIME in (1)")};
  c.Eleve = false;
  TExportAidesDepartement a;
  a.Conditions = c.Conditions;
  EXPECT_EQ(PreparerRequetes(*db, {p.Requete(), c.Requete(), a.Requete(), RequeteCollege34(joins, cond),
                                   TImportSIECLEJours::RequetePrestations(true),
                                   TImportSIECLEJours::RequetePrestations(false)}),
            QStringList());
}

}  // namespace
