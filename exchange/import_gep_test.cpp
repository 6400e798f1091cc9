#include "exchange/import_gep.h"
#include "exchange/gep_fichiers_test_support.h"
#include "exchange/nationalites_gep.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "foundation/data/logger.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/common/valeur_trop_longue.h"
#include "platform/testing/lignes_tables.h"
#include "platform/base/errors.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/write_guard.h"
#include "platform/db/statement.h"
#include "platform/testing/school_gep.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <gtest/gtest.h>
#include <functional>
#include <set>
#include <zip.h>

namespace G = Ecole::Gep;

class ImportGepTest : public EcoleConnecteeTest {
protected:
  void SetUp() override {
    EcoleConnecteeTest::SetUp();
    G::Ajouter(*db);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    install = tmp.path() + U("/install");
    source = tmp.path() + U("/gep");
    QDir().mkpath(source);
    run = nouveauRun();
  }
  std::unique_ptr<TImportGep> nouveauRun() {
    auto r = std::make_unique<TImportGep>(&sql);
    r->PreparerDossiers(install);
    r->OuvrirLog(install);
    // The engine's consistent copy needs a server: a marker stands for it.
    r->CopieBase = [this](const QString& destination, QString&) {
      ++copies;
      QFile f(destination);
      return f.open(QIODevice::WriteOnly) && f.write("copie") == 5;
    };
    r->Message = [this](const QString& t) { messages << t; };
    r->MessageErreur = [this](const QString& t) { messages << t; };
    r->Question = [this](const QString& t) {
      questions << t;
      return reponse;
    };
    r->AfficherAvertissements = [this](const QStringList& lignes, const QString& titre, const QString&) {
      fenetres << titre + U(" : ") + lignes.join(U(" | "));
    };
    r->CreerPortesMonnaie = nullptr;
    r->QuotientFamilialParDefaut = nullptr;
    return r;
  }
  OptionsImportGep options() const {
    OptionsImportGep o;
    o.code = U("G");
    o.premierBadge = G::BadgePris;
    return o;
  }
  TImportGep::Fin importer(const std::vector<EleveFichierGep>& eleves, const OptionsImportGep& o,
                           const std::vector<GfeFichierGep>& gfe = {}) {
    EcrireFichiersGep(source, eleves, gfe);
    return run->Executer(source + U("/F_ELE.DBF"), o);
  }
  TImportGep::Fin importer(const std::vector<EleveFichierGep>& eleves) { return importer(eleves, options()); }
  int compter(const char* nom) { return scalar(U("select count(*) from INDIVIDU where NOM = ?"), {U(nom)}).toInt(); }
  QVariant colonne(const char* col, int id) {
    return scalar(U("select ") + U(col) + U(" from INDIVIDU where ID = ?"), {id});
  }
  QVariant colonneDe(const char* col, const char* nom) {
    return scalar(U("select first 1 ") + U(col) + U(" from INDIVIDU where NOM = ? order by ID desc"), {U(nom)});
  }
  QString regimeGep(const char* nom) {
    return scalar(U("select r.GEP from INDIVIDU i join REGIME r on r.ID = i.REGIME where i.NOM = ?"), {U(nom)}).toString();
  }
  QStringList dump(const char* requete) {
    QStringList lignes;
    auto tr = std::make_unique<Transaction>(*db);
    Statement st(*tr, U(requete));
    st.open();
    while (st.next()) {
      QStringList valeurs;
      for (int i = 0; i < st.columnCount(); ++i) valeurs << st.value(i).toString();
      lignes << valeurs.join(U("|"));
    }
    return lignes;
  }
  QStringList dumpTout() {
    QStringList l;
    for (const char* r : {"select * from INDIVIDU order by ID", "select * from REGIME order by ID",
                          "select * from DIVISION order by ID", "select * from ETABLISSEMENT order by ID"})
      l << dump(r);
    return l;
  }
  static EleveFichierGep eleve(const char* div, const char* nom, const char* prenom, const char* reg = "2",
                               const char* matricule = "") {
    EleveFichierGep e;
    e.divcod = U(div);
    e.nom = U(nom);
    e.prenom = U(prenom);
    e.reg = U(reg);
    e.matricule = U(matricule);
    return e;
  }

  QString install, source;
  std::unique_ptr<TImportGep> run;
  QStringList messages, questions, fenetres;
  bool reponse = true;
  int copies = 0;
};

// ---------------------------------------------------------------- rules

// The regime's code and name from ELEREG and the f_gfe category.
TEST(ImportGepRegles, RegimeCodeAndName) {
  const QString un = U("1");
  const struct {
    const char* elereg;
    const QString* categorie;
    bool nomme;
    const char* code;
    const char* nom;
    bool repas;
  } cas[] = {{"2", &un, true, "251", "DEMI PENSION 5 JOURS 1", true},
             {"3", nullptr, true, "3B", "INTERNE B", true},
             {"0", nullptr, true, "0B", "EXTERNE B", false},
             {"1", &un, true, "11", "EXTERNE SURVEILLE 1", false},
             {"7", nullptr, true, "7B", "INT. DEMI-HEBERGE B", true},
             {"9", nullptr, false, "", "", false},
             {"25", nullptr, false, "", "", false},
             {"", nullptr, false, "", "", false}};
  for (const auto& c : cas) {
    QString code, nom;
    bool repas = true;
    EXPECT_EQ(TImportGep::CodeRegime(U(c.elereg), c.categorie, code, nom, repas), c.nomme) << c.elereg;
    if (!c.nomme) {
      EXPECT_FALSE(repas) << c.elereg;
      continue;
    }
    EXPECT_EQ(code, U(c.code));
    EXPECT_EQ(nom, U(c.nom));
    EXPECT_EQ(repas, c.repas) << c.elereg;
  }
}

// The regime filter: items 1 to 8 let their digit, 8 and 9 through;
// "TOUS" and "INDETERMINÉ" everything; a letter is unreadable with a filter.
TEST(ImportGepRegles, RegimeFilter) {
  auto passent = [](int filtre) {
    QString r;
    for (const char* code : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "X"}) {
      bool lisible = true;
      if (TImportGep::PasseFiltreRegime(filtre, U(code), lisible)) r += U(code);
      else if (!lisible) r += U("?");
    }
    return r;
  };
  EXPECT_EQ(ElementsFiltreRegimeGep().value(3), U("DEMI-PENSION"));
  EXPECT_EQ(passent(0), U("0123456789X"));
  EXPECT_EQ(passent(1), U("089?"));
  EXPECT_EQ(passent(3), U("289?"));
  EXPECT_EQ(passent(8), U("789?"));
  EXPECT_EQ(passent(9), U("0123456789X"));
}

// The country codes: the telling rows, 207 codes, "1A" not a number.
TEST(ImportGepRegles, Nationalities) {
  EXPECT_EQ(NombreNationalitesGep(), 207);
  const struct {
    const char* elenat;
    bool nombre;
    const char* nationalite;
  } cas[] = {{"100", true, "FRANCE"},
             {" 115", true, "TCHECOSLOVAQUIE"},
             {"121", true, "AUTRES TERRITOIRES DE L'EX-YOUGOSLAVIE"},
             {"133", true, "TERRITOIRE DU ROYAUME UNI:GIBRALTAR"},
             {"154", true, "TURMENISTAN"},
             {"216", true, "CHINE POPULAIRE"},
             {"235", true, "SRI LANKA ( CEYLAN )"},
             {"312", true, "ZAIRE"},
             {"404", true, "ETATS-UNIS D'AMERIQUE (USA)"},
             {"427", true, "TERR.DU ROY.UNI OC.ATL.SUD:MALOUINES..."},
             {"438", true, "DOMINIQUE (ILE DE LA )"},
             {"441", true, "ANTIGUA ET BARDUDA"},
             {"975", true, "ST PIERRE ET MIQUELON"},
             {"985", true, "MAYOTTE"},
             {"986", true, "WALLIS ET FUTUNA"},
             {"987", true, "POLYNESIE FRANCAISE"},
             {"988", true, "NOUVELLE CALEDONIE"},
             {"990", true, "AUTRES PAYS"},
             {"995", true, "SANS NATIONALITE"},
             {"", true, ""},
             {"117", true, ""},
             {"1A", false, ""}};
  for (const auto& c : cas) {
    QString n = U("avant");
    EXPECT_EQ(TImportGep::NationaliteGEP(U(c.elenat), n), c.nombre) << c.elenat;
    EXPECT_EQ(n, U(c.nationalite)) << c.elenat;
  }
}

TEST(ImportGepRegles, FileErrorTexts) {
  const struct {
    int numero;
    const char* texte;
    const char* attendu;
  } cas[] = {{0, "x", ""},
             {1, "x", "Impossible d'ouvrir le fichier x"},
             {2, "x", "Impossible de créer le fichier x"},
             {3, "x", "Disque plein"},
             {4, "x", "Erreur pendant la lecture du fichier x"},
             {-1, "Fichier GEP non présent dans : /d", "Erreur numero 2 sur le fichier Fichier GEP non présent dans : /d"},
             {7, "", "Erreur numero 7"}};
  for (const auto& c : cas) EXPECT_EQ(TImportGep::TexteErreurFichier(c.numero, U(c.texte)), U(c.attendu)) << c.numero;
  EXPECT_TRUE(TImportGep::EstFichierZip(U("/a/GEP.ZIP")));
  EXPECT_FALSE(TImportGep::EstFichierZip(U("/a/F_ELE.DBF")));
}

// ---------------------------------------------------------------- files

// A zip is extracted into the working folder; one ".dbf" chosen brings
// every "f_*" file of its folder; the older "f_*" files go first; a folder
// without one gives the numbered message and imports nothing.
TEST_F(ImportGepTest, PreparesFilesFromAZipOrAFolder) {
  const QString travail = run->DossierTravail();
  auto ecrire = [](const QString& chemin) {
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("ancien");
  };
  ecrire(travail + U("f_ere.dbf"));
  ecrire(travail + U("autre.txt"));
  EcrireFichiersGep(source, {eleve("3A", "ZIPPE", "Ana")}, {{U("1"), U("1"), U("3")}});
  // The zip of the two tables.
  const QString zip = tmp.path() + U("/export.ZIP");
  {
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(zip).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    for (const char* nom : {"F_ELE.DBF", "f_gfe.dbf"})
      ASSERT_GE(zip_file_add(z, nom, zip_source_file(z, QFile::encodeName(source + U("/") + U(nom)).constData(), 0, 0),
                             0),
                0);
    ASSERT_EQ(zip_close(z), 0);
  }
  EXPECT_FALSE(run->PrepareGEPfiles(zip));
  auto fichiers = [&] { return QDir(travail).entryList(QDir::Files, QDir::Name).join(U(",")); };
  EXPECT_EQ(fichiers(), U("F_ELE.DBF,autre.txt,f_gfe.dbf"));

  ecrire(travail + U("f_ere.dbf"));
  ecrire(source + U("/lisezmoi.txt"));
  EXPECT_FALSE(run->PrepareGEPfiles(source + U("/f_gfe.dbf")));
  EXPECT_EQ(fichiers(), U("F_ELE.DBF,autre.txt,f_gfe.dbf"));
  EXPECT_TRUE(messages.isEmpty()) << messages.join(U("\n")).toStdString();

  const QString vide = tmp.path() + U("/vide");
  QDir().mkpath(vide);
  ecrire(vide + U("/eleves.dbf"));
  EXPECT_EQ(run->Executer(vide + U("/eleves.dbf"), options()), TImportGep::Fin::Preparation);
  EXPECT_EQ(messages, QStringList{U("Erreur numero 2 sur le fichier Fichier GEP non présent dans : ") + vide});
  EXPECT_EQ(compter("ZIPPE"), 0);

  // An archive that cannot be extracted raises the run's internal error.
  ecrire(tmp.path() + U("/faux.zip"));
  try {
    run->PrepareGEPfiles(tmp.path() + U("/faux.zip"));
    ADD_FAILURE() << "extracted";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Impossible de dézipper le fichier ") + tmp.path() + U("/faux.zip"));
  }
}

// ---------------------------------------------------------------- the run

// Division prefix, silent skips, the regime created before a pupil without
// division is skipped, the imported pupils with their divisions.
TEST_F(ImportGepTest, DivisionPrefixAndSkippedRecords) {
  OptionsImportGep o = options();
  o.division = U("3");
  ASSERT_EQ(importer({eleve("3A", "TROISA", "Ana"), eleve("3b", "TROISB", "Bob"), eleve("30", "TRENTE", "Cy"),
                      eleve("4A", "QUATRE", "Dan"), eleve("3A", "   ", "Blanc"), eleve("3A", "SANSREG", "Eve", ""),
                      eleve("", "SANSDIV", "Flo", "5")},
                     o),
            TImportGep::Fin::Terminee);
  // Without the prefix, the pupil without division passes the filters.
  ASSERT_EQ(importer({eleve("", "SANSDIV", "Flo", "5")}), TImportGep::Fin::Terminee);
  messages.removeAll(U("Importation terminée"));
  EXPECT_TRUE(messages.isEmpty()) << messages.join(U("\n")).toStdString();
  EXPECT_TRUE(fenetres.isEmpty());
  for (const char* nom : {"TROISA", "TROISB", "TRENTE"}) EXPECT_EQ(compter(nom), 1) << nom;
  for (const char* nom : {"QUATRE", "SANSREG", "SANSDIV"}) EXPECT_EQ(compter(nom), 0) << nom;
  // "3b" does not start with "3"? It does once in capitals.
  EXPECT_EQ(scalar(U("select d.DESIGNATION from INDIVIDU i join DIVISION d on d.ID = i.DIVISION where i.NOM = 'TROISB'"))
                .toString(),
            U("3b"));
  EXPECT_EQ(scalar(U("select count(*) from DIVISION where GEP in ('3A', '3b', '30') and ETABLISSEMENT = ?"),
                   {G::Etablissement})
                .toInt(),
            3);
  EXPECT_EQ(scalar(U("select count(*) from DIVISION where GEP = '4A'")).toInt(), 0);
  EXPECT_EQ(scalar(U("select DESIGNATION from REGIME where GEP = '5B'")).toString(), U("INT. HEBERGE B"));
  EXPECT_TRUE(run->Avertissements().isEmpty());
}

// The regime filter over a whole file; a letter with a filter is skipped
// with a warning and the run goes on.
TEST_F(ImportGepTest, RegimeFilterChoosesThePupils) {
  std::vector<EleveFichierGep> eleves;
  const char* const codes[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "X"};
  QStringList noms;
  for (const char* c : codes) {
    const QByteArray nom = QByteArray("REG") + (c[0] == 'X' ? "LETTRE" : c);
    noms << QString::fromLatin1(nom);
    eleves.push_back(eleve("2A", nom.constData(), "Test", c));
  }
  auto importes = [&] {
    QStringList r;
    for (const QString& n : noms)
      if (scalar(U("select count(*) from INDIVIDU where NOM = ?"), {n}).toInt() > 0) r << n.mid(3);
    return r.join(U(","));
  };
  OptionsImportGep o = options();
  o.filtreRegime = 3;  // "DEMI-PENSION"
  importer(eleves, o);
  EXPECT_EQ(importes(), U("2,8,9"));
  EXPECT_EQ(run->Avertissements(), QStringList{U("REGLETTRE Test : code régime non reconnu (X)")});
  EXPECT_EQ(fenetres.size(), 1);
  o.filtreRegime = 9;  // "INDETERMINÉ"
  importer(eleves, o);
  EXPECT_EQ(importes(), U("0,1,2,3,4,5,6,7,8,9,LETTRE"));
  EXPECT_EQ(compter("REG2"), 1) << "matched the second time";
}

// 250 pupils: every one written, the batches applied after the 101st, the
// 202nd and at the end; the badges step over the one taken.
TEST_F(ImportGepTest, BatchesOf101Pupils) {
  std::vector<EleveFichierGep> eleves;
  for (int i = 0; i < 250; ++i)
    eleves.push_back(eleve("2A", QStringLiteral("LOT%1").arg(i, 3, 10, QLatin1Char('0')).toLatin1().constData(), "Eleve"));
  ASSERT_EQ(importer(eleves), TImportGep::Fin::Terminee);
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU where NOM starting with 'LOT'")).toInt(), 250);
  EXPECT_EQ(run->Resultat().lots, (QList<int>{101, 202, 250}));
  EXPECT_EQ(run->Resultat().crees, 250);
  ResultatImportGep r;
  EXPECT_EQ(scalar(U("select min(BADGE) from INDIVIDU where NOM starting with 'LOT'")).toInt(), G::BadgePris + 1);
  EXPECT_EQ(scalar(U("select count(distinct BADGE) from INDIVIDU where NOM starting with 'LOT'")).toInt(), 250);
  EcrireFichiersGep(source, eleves);
  run->PrepareGEPfiles(source + U("/F_ELE.DBF"));
  r = run->LancerImport(options());
  EXPECT_EQ(r.lots, (QList<int>{101, 202, 250}));
  EXPECT_EQ(r.crees, 0);
  EXPECT_EQ(r.modifies, 250);
}

// "Non" to the copy's question stops before anything; "Oui" runs without
// a copy.
TEST_F(ImportGepTest, FailedCopyAsksWhetherToGoOn) {
  run->CopieBase = [](const QString&, QString& erreur) {
    erreur = U("Copie impossible");
    return false;
  };
  reponse = false;
  EXPECT_EQ(importer({eleve("2A", "COPIE", "Non")}), TImportGep::Fin::Copie);
  EXPECT_EQ(questions, QStringList{U("Copie impossible\r\r Souhaitez vous malgré tout continuer ?")});
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_EQ(compter("COPIE"), 0);
  reponse = true;
  EXPECT_EQ(importer({eleve("2A", "COPIE", "Oui")}), TImportGep::Fin::Terminee);
  EXPECT_FALSE(run->CopieFaite);
  EXPECT_EQ(compter("COPIE"), 1);
}

// A failure at the 150th pupil (a trigger of the test) leaves every row as
// it was but the regimes and divisions created before (committed at once,
// for the other workstations, they stay); the copy is not put back; the
// INI keys and the end message follow.
TEST_F(ImportGepTest, FailureRollsBackTheWholeRun) {
  exec(U("create exception GEP_TEST 'refus du test'"));
  exec(U("create trigger GEP_TEST_REFUS for INDIVIDU before insert as begin "
         "if (new.NOM = 'ECHEC150') then exception GEP_TEST; end"));
  std::vector<EleveFichierGep> eleves;
  for (int i = 1; i <= 200; ++i)
    eleves.push_back(eleve(i < 120 ? "2A" : "NOUVDIV", QStringLiteral("ECHEC%1").arg(i, 3, 10, QLatin1Char('0')).toLatin1().constData(),
                           "Eleve", i < 100 ? "2" : "6", i == 5 ? "082000009AA" : ""));
  OptionsImportGep o = options();
  o.majRegime = o.majDivision = true;
  const QStringList avant = dumpTout();
  ASSERT_EQ(importer(eleves, o), TImportGep::Fin::Terminee);
  const QStringList gardees{U("|25B|"), U("|6B|"), U("|NOUVDIV|")};
  EXPECT_EQ(LignesSauf(dumpTout(), gardees), LignesSauf(avant, gardees));
  EXPECT_EQ(scalar(U("select count(*) from REGIME where GEP in ('25B', '6B')")).toInt(), 2);
  EXPECT_EQ(scalar(U("select count(*) from DIVISION where GEP = 'NOUVDIV'")).toInt(), 1);
  ASSERT_EQ(messages.size(), 3) << messages.join(U("\n")).toStdString();
  EXPECT_TRUE(messages[0].startsWith(U("Erreur à l'importation :"))) << messages[0].toStdString();
  EXPECT_TRUE(messages[0].contains(U("ECHEC150"))) << messages[0].toStdString();
  EXPECT_EQ(messages[1], TImportGep::MessageEchec());
  EXPECT_EQ(messages[2], U("Importation terminée"));
  EXPECT_TRUE(run->EchecImport);
  EXPECT_EQ(copies, 1);
  QFile copie(run->CheminCopieBase);
  ASSERT_TRUE(copie.open(QIODevice::ReadOnly));
  EXPECT_EQ(copie.readAll(), QByteArray("copie"));
}

// The warnings window shows only the warnings this run wrote; the import
// log keeps them.
TEST_F(ImportGepTest, WarningsWindowOnlyForThisRunsWarnings) {
  importer({eleve("2A", "JUMEL", "Lea")});
  ASSERT_EQ(fenetres.size(), 1);
  EXPECT_EQ(fenetres[0], U("Avertissements d'importation : JUMEL Lea\t: Attention - Une fiche porte dèjà ce nom et prénom"));
  importer({eleve("2A", "PAISIBLE", "Paul")});
  EXPECT_EQ(fenetres.size(), 1);
  QFile log(install + U("/ImportGepLog.txt"));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(U("JUMEL Lea\t: Attention")));
}

// The establishment is found by the first letter of the code (any case);
// a letter no establishment has creates "Etablissement " + letter.
TEST_F(ImportGepTest, EstablishmentByFirstLetter) {
  OptionsImportGep o = options();
  o.code = U("gxy");
  importer({eleve("2A", "LETTREG", "Gil")}, o);
  EXPECT_EQ(colonneDe("ETABLISSEMENT", "LETTREG").toInt(), G::Etablissement);
  o.code = U("XYZ");
  importer({eleve("2A", "LETTREX", "Xav")}, o);
  const int x = colonneDe("ETABLISSEMENT", "LETTREX").toInt();
  EXPECT_EQ(scalar(U("select DESIGNATION || '/' || CODE from ETABLISSEMENT where ID = ?"), {x}).toString(),
            U("Etablissement X/X"));
  importer({eleve("2A", "LETTREX2", "Xav")}, o);
  EXPECT_EQ(colonneDe("ETABLISSEMENT", "LETTREX2").toInt(), x);
}

// The folders that cannot be made raise their messages; the INI keys are
// written after a run with the chosen file's folder and the code.
TEST_F(ImportGepTest, FolderErrorsAndIniKeys) {
  const QString fichier = tmp.path() + U("/fichier");
  {
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  TImportGep autre(&sql);
  try {
    autre.PreparerDossiers(fichier);
    ADD_FAILURE() << "folders made";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), fichier + U("/Database/GEP/Impossible de créer le répertoire !"));
  }
  QDir().mkpath(tmp.path() + U("/poste"));
  {
    QFile f(tmp.path() + U("/poste/VarnokeCSv2.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[General]\r\nBaseName=ecole.fdb\r\n");
  }
  TVarnokeCSv2Ini ini(nullptr, tmp.path() + U("/poste"), true);
  ini.NoSave = true;
  EcrireFichiersGep(source, {eleve("2A", "CLES", "Ini")});
  OptionsImportGep o = options();
  o.code = U("G");
  ASSERT_EQ(run->Executer(source + U("/F_ELE.DBF"), o, &ini), TImportGep::Fin::Terminee);
  EXPECT_EQ(ini.ReadString(U("GEP"), U("Source"), QString()), source);
  EXPECT_EQ(ini.ReadString(U("GEP"), U("Etablissement"), QString()), U("G"));
}

// ---------------------------------------------------------------- matching and record

// The matching rule case by case, with the switches on: the matricule
// first whatever the name; namesakes told apart by their matricule; the
// second pass on the letters; the individuals the files do not name and
// what an update never changes left alone.
TEST_F(ImportGepTest, MatchingRule) {
  const QStringList absentAvant = dump("select * from INDIVIDU where ID = 820008");
  const QStringList ancienAvant = dump("select NOM, PRENOM, MATRICULE, SEXE, DATE_NAISSANCE, LIEU_NAISSANCE, "
                                       "NATIONALITE, BADGE from INDIVIDU where ID = 820000");
  OptionsImportGep o = options();
  o.majRegime = o.majDivision = true;
  EleveFichierGep autreNom = eleve("3A", "NOUVEAU", "Nom", "3", "082000000AA");
  autreNom.sexe = U("F");
  autreNom.nat = U("216");
  autreNom.naissance = U("01/01/2010");
  ASSERT_EQ(importer({autreNom, eleve("2A", "SEUL", "Anne"), eleve("2A", "DEUX", "Marc"), eleve("2A", "JUMEL", "Lea"),
                      eleve("2A", "TIRET", "MARIE-CHRISTINE")},
                     o),
            TImportGep::Fin::Terminee);
  // By matricule: regime and division set, identity and badge kept.
  EXPECT_EQ(compter("NOUVEAU"), 0);
  EXPECT_EQ(dump("select NOM, PRENOM, MATRICULE, SEXE, DATE_NAISSANCE, LIEU_NAISSANCE, NATIONALITE, BADGE from INDIVIDU "
                 "where ID = 820000"),
            ancienAvant);
  EXPECT_EQ(scalar(U("select r.GEP from INDIVIDU i join REGIME r on r.ID = i.REGIME where i.ID = ?"), {G::Ancien}).toString(),
            U("3B"));
  EXPECT_EQ(scalar(U("select d.GEP from INDIVIDU i join DIVISION d on d.ID = i.DIVISION where i.ID = ?"), {G::Ancien}).toString(),
            U("3A"));
  // One namesake with a matricule: a new pupil, no warning.
  EXPECT_EQ(compter("SEUL"), 2);
  // Two namesakes, one without matricule: that one.
  EXPECT_EQ(compter("DEUX"), 2);
  EXPECT_FALSE(colonne("DIVISION", G::DeuxSans).isNull());
  EXPECT_TRUE(colonne("DIVISION", G::DeuxAvec).isNull());
  // Two namesakes without matricule: the warning and a new pupil.
  EXPECT_EQ(compter("JUMEL"), 3);
  EXPECT_EQ(run->Avertissements(), QStringList{U("JUMEL Lea\t: Attention - Une fiche porte dèjà ce nom et prénom")});
  // The second pass on the letters.
  EXPECT_EQ(compter("TIRET"), 1);
  EXPECT_FALSE(colonne("REGIME", G::Tiret).isNull());
  EXPECT_EQ(colonne("PRENOM", G::Tiret).toString(), U("MARIE CHRISTINE"));
  EXPECT_EQ(dump("select * from INDIVIDU where ID = 820008"), absentAvant);
}

// A pupil twice in the file within one batch is one individual: by his
// matricule or, without one, by his name; the second record is logged
// "fiche en double". An unreadable birth date is logged with the pupil.
TEST_F(ImportGepTest, APupilTwiceInOneBatchIsOneIndividual) {
  EleveFichierGep date = eleve("3A", "ZZDATE", "Eva");
  date.naissance = U("31/02/2010");
  EleveFichierGep utf8 = eleve("3A", "ZZUTF", "");
  utf8.prenomOctets = U("Hélène").toUtf8();  // another program's UTF-8 in the DOS file
  ASSERT_EQ(importer({eleve("3A", "ZZDOUBLE", "Paul", "2", "4444444444D"), eleve("3A", "ZZDOUBLE", "Paul", "2", "4444444444D"),
                      eleve("3A", "ZZHOMO", "Léa"), eleve("3A", "ZZHOMO", "Léa"), date, utf8}),
            TImportGep::Fin::Terminee);
  EXPECT_EQ(colonneDe("PRENOM", "ZZUTF").toString(), U("Hélène"));
  EXPECT_EQ(compter("ZZDOUBLE"), 1);
  EXPECT_EQ(compter("ZZHOMO"), 1);
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU where NOM in ('ZZDOUBLE', 'ZZHOMO') and BADGE is not null")).toInt(), 2);
  EXPECT_EQ(run->Resultat().crees, 4);
  const QStringList a = run->Avertissements();
  EXPECT_TRUE(a.contains(U("fiche en double : ZZDOUBLE Paul"))) << a.join(U("\n")).toStdString();
  EXPECT_TRUE(a.contains(U("fiche en double : ZZHOMO Léa"))) << a.join(U("\n")).toStdString();
  bool ligneDate = false;
  for (const QString& l : a) ligneDate |= l.startsWith(U("Format de date de naissance incorrect 31/02/2010 : ZZDATE Eva (ligne "));
  EXPECT_TRUE(ligneDate) << a.join(U("\n")).toStdString();
  EXPECT_TRUE(colonneDe("DATE_NAISSANCE", "ZZDATE").isNull());
}

// Hostile files, each row what the user sees (the warnings) and that
// nothing else is written: duplicates, an impossible date, another code
// page, quotes and SQL signs, a record without regime.
TEST_F(ImportGepTest, HostileFilesProbeTable) {
  // The division and the regime the rows use, made beforehand.
  ASSERT_EQ(importer({eleve("2A", "ZZPREPARE", "Un")}), TImportGep::Fin::Terminee);
  exec(U("delete from INDIVIDU where NOM starting with 'ZZ'"));
  EleveFichierGep date = eleve("2A", "ZZDATE", "Eva");
  date.naissance = U("31/02/2010");
  EleveFichierGep utf8 = eleve("2A", "ZZUTF", "");
  utf8.prenomOctets = U("Zoé").toUtf8();
  // The last byte of a DOS name may open a UTF-8 sequence it does not end.
  EleveFichierGep fin = eleve("2A", "ZZFIN", "");
  fin.prenomOctets = QByteArray("ANDR\xC9");
  struct Sonde {
    const char* nom;
    std::vector<EleveFichierGep> eleves;
    QStringList avertissements;
    QStringList crees;  // "NOM|PRENOM"
  };
  const std::vector<Sonde> sondes{
      {"même matricule deux fois",
       {eleve("2A", "ZZDOUBLE", "Paul", "2", "4444444444D"), eleve("2A", "ZZDOUBLE", "Paul", "2", "4444444444D")},
       {U("fiche en double : ZZDOUBLE Paul")},
       {U("ZZDOUBLE|Paul")}},
      {"homonymes sans matricule", {eleve("2A", "ZZHOMO", "Lea"), eleve("2A", "ZZHOMO", "Lea")},
       {U("fiche en double : ZZHOMO Lea")}, {U("ZZHOMO|Lea")}},
      {"date impossible", {date}, {U("Format de date de naissance incorrect 31/02/2010 : ZZDATE Eva (ligne 1)")}, {U("ZZDATE|Eva")}},
      {"prénom en UTF-8", {utf8}, {}, {U("ZZUTF|Zoé")}},
      {"prénom DOS finissant par un octet de tête UTF-8", {fin}, {}, {U("ZZFIN|ANDRÉ")}},
      {"apostrophe et signes SQL", {eleve("2A", "ZZ'O; --", "Jo') or (1=1")}, {}, {U("ZZ'O; --|Jo') or (1=1")}},
      {"sans régime", {eleve("2A", "ZZSANSREG", "Eve", "")}, {}, {}},
  };
  for (const Sonde& c : sondes) {
    SCOPED_TRACE(c.nom);
    run = nouveauRun();
    const QStringList avant = dumpTout();
    ASSERT_EQ(importer(c.eleves), TImportGep::Fin::Terminee);
    EXPECT_EQ(run->Avertissements(), c.avertissements);
    for (const QString& np : c.crees) {
      const QStringList p = np.split(QLatin1Char('|'));
      EXPECT_EQ(scalar(U("select count(*) from INDIVIDU where NOM = ? and PRENOM = ?"), {p[0], p[1]}).toInt(), 1) << np.toStdString();
    }
    const QStringList apres = dumpTout();
    for (const QString& l : avant) EXPECT_TRUE(apres.contains(l)) << l.toStdString();
    EXPECT_EQ(apres.size(), avant.size() + c.crees.size());
    exec(U("delete from INDIVIDU where NOM starting with 'ZZ'"));
  }
}

// A value longer than its column never stops the run nor is cut without a
// word: a name, an address or a designation is kept cut and the import log
// says so; a matricule, a division or regime code, a guardian's postcode or
// telephone would be wrong cut: the pupil is left out, said. The warning
// names the pupil's record in F_ELE.
TEST_F(ImportGepTest, ValuesLongerThanTheirColumns) {
  using Poser = std::function<void(EleveFichierGep&, ResponsableFichierGep&, BanqueFichierGep&, GfeFichierGep&)>;
  const QString nom = U("D'ARGENTEUIL-LÈVÔQUE DE LA FONTAINE-SAINT-JÈRÔME-AUX-BOIS-DORÈS");
  const QString prenom = U("Marie-Hélène ") + QString(100, QLatin1Char('e'));
  const QString lieu = U("SAINT-JÈRÔME-DES-PRÈS-") + QString(30, QLatin1Char('L'));
  const QString erenom = QString(60, QLatin1Char('R')), erepre = QString(45, QLatin1Char('P'));
  const QString adresse = U("12, rue de l'Èglise ") + QString(90, QLatin1Char('A'));
  const QString banque = QString(101, QLatin1Char('Q')), ville = QString(71, QLatin1Char('V'));
  struct Cas {
    const char* champ;
    Poser poser;
    QString valeur;
    int largeur;
    bool refusee;
    const char* garde;  // what is stored of the value; the pupil by his matricule
  };
  const char* const duResponsable = "select r.%1 from INDIVIDU i join RESPONSABLE r on r.ID = i.RESPONSABLE where i.MATRICULE = ?";
  const std::vector<Cas> cas{
      {"nom", [&](auto& e, auto&, auto&, auto&) { e.nom = nom; }, nom, 50, false,
       "select NOM from INDIVIDU where MATRICULE = ?"},
      {"prénom", [&](auto& e, auto&, auto&, auto&) { e.prenom = prenom; }, prenom, 100, false,
       "select PRENOM from INDIVIDU where MATRICULE = ?"},
      {"lieu de naissance", [&](auto& e, auto&, auto&, auto&) { e.lieu = lieu; }, lieu, 50, false,
       "select LIEU_NAISSANCE from INDIVIDU where MATRICULE = ?"},
      {"matricule", [](auto& e, auto&, auto&, auto&) { e.matricule = U("082090000AA0123456789"); },
       U("082090000AA0123456789"), 20, true, nullptr},
      {"division", [](auto& e, auto&, auto&, auto&) { e.divcod = U("2NDE-GENERALE-EUROPE-A"); },
       U("2NDE-GENERALE-EUROPE-A"), 20, true, nullptr},
      {"code régime", [](auto&, auto&, auto&, auto& g) { g.cat1 = U("123456789"); }, U("25123456789"), 10, true,
       nullptr},
      {"responsable", [&](auto&, auto& r, auto&, auto&) { r.nom = erenom; r.prenom = erepre; },
       erenom + U(" ") + erepre, 100, false, "RESPONSABLE"},
      {"adresse", [&](auto&, auto& r, auto&, auto&) { r.adresse = adresse; }, adresse, 100, false, "ADRESSE1"},
      {"adresse (suite)", [&](auto&, auto& r, auto&, auto&) { r.adresseSuite = adresse; }, adresse, 100, false,
       "ADRESSE2"},
      {"commune", [&](auto&, auto& r, auto&, auto&) { r.commune = adresse; }, adresse, 100, false, "VILLE"},
      {"code postal", [](auto&, auto& r, auto&, auto&) { r.codePostal = U("69001-CEDEX"); }, U("69001-CEDEX"), 10,
       true, nullptr},
      {"téléphone", [](auto&, auto& r, auto&, auto&) { r.telephone = U("+33 4 72 00 00 00 p.12"); },
       U("+33 4 72 00 00 00 p.12"), 20, true, nullptr},
      {"titulaire du compte", [&](auto&, auto&, auto& b, auto&) { b.titulaire = adresse; }, adresse, 100, false,
       "TIRE_BENEFICIAIRE"},
      {"banque", [&](auto&, auto&, auto& b, auto&) { b.domiciliation = banque; }, banque, 100, false,
       "select o.DESIGNATION from INDIVIDU i join RESPONSABLE r on r.ID = i.RESPONSABLE "
       "join ORGANISME_BANCAIRE o on o.ID = r.ORGANISME where i.MATRICULE = ?"},
      {"domiciliation", [&](auto&, auto&, auto& b, auto&) { b.domiciliation = U("BNP ") + ville; }, ville, 70, false,
       "select v.DESIGNATION from INDIVIDU i join RESPONSABLE r on r.ID = i.RESPONSABLE "
       "join VILLE v on v.ID = r.DOMICILIATION where i.MATRICULE = ?"},
  };
  ASSERT_GT(nom.size(), 50);
  int vus = 0;
  for (size_t i = 0; i < cas.size(); ++i) {
    const Cas& c = cas[i];
    SCOPED_TRACE(c.champ);
    EleveFichierGep e = eleve("2A", "LONGUEUR", "Léa", "2", "");
    e.matricule = QStringLiteral("08209%1AA").arg(i, 4, 10, QLatin1Char('0'));
    e.ereno = e.noet = U("R1");
    e.lieu = U("LYON");
    ResponsableFichierGep r{U("R1"), U("DUPRÈ"), U("Paul"), U("1 rue Neuve"), U(""), U("69001"), U("LYON"), U("0472000000")};
    BanqueFichierGep b{U("R1"), U("30004000010001234567830"), U("BQ POPULAIRE LYON"), U("0"), U("")};
    GfeFichierGep g{U("R1"), U("1"), U("")};
    c.poser(e, r, b, g);
    QDir(source).removeRecursively();
    EcrireFichiersGep(source, {e}, {g});
    EcrireResponsablesGep(source, {r}, {b});
    run = nouveauRun();
    messages.clear();
    ASSERT_EQ(run->Executer(source + U("/F_ELE.DBF"), options()), TImportGep::Fin::Terminee);
    EXPECT_FALSE(run->EchecImport) << messages.join(U("\n")).toStdString();
    EXPECT_EQ(messages, QStringList{U("Importation terminée")});
    const ValeurTropLongue v{1, U(c.champ), c.valeur, c.largeur};
    EXPECT_EQ(run->Avertissements(), QStringList{c.refusee ? LigneRefusee(v) : ValeurCoupee(v)});
    if (c.refusee) {
      EXPECT_EQ(scalar(U("select count(*) from INDIVIDU where NOM = 'LONGUEUR'")).toInt(), 0);
    } else {
      const QString requete = QString::fromUtf8(c.garde).startsWith(U("select"))
                                  ? QString::fromUtf8(c.garde)
                                  : QString::fromUtf8(duResponsable).arg(QString::fromUtf8(c.garde));
      EXPECT_EQ(scalar(requete, {e.matricule}).toString(), c.valeur.left(c.largeur));
    }
    exec(U("delete from INDIVIDU where NOM starting with 'LONGUEUR' or NOM starting with 'D''ARGENTEUIL'"));
    ++vus;
  }
  EXPECT_EQ(vus, 15);
}

// With the switches off an existing individual is left as he is; a new one
// is written whole: DOS names, sex, birth, nationality, establishment, the
// creation date, a matricule or name with an apostrophe bound.
TEST_F(ImportGepTest, NewIndividualWrittenWholeExistingOneOnlyBySwitches) {
  const QStringList nuAvant = dump("select * from INDIVIDU where ID = 820009");
  EleveFichierGep nouveau = eleve("2A", "D'ARC", "Léa Hélène", "2", "0820'0500X");
  nouveau.sexe = U("F");
  nouveau.naissance = U("24/12/2010");
  nouveau.lieu = U("Béziers");
  nouveau.nat = U("100");
  EleveFichierGep pays = eleve("2A", "PAYS", "Inconnu", "2");
  pays.nat = U("1A");
  pays.sexe = U("");
  EleveFichierGep vide = eleve("2A", "PAYS", "Vide", "2");
  vide.nat = U("");
  vide.sexe = U("X");
  ASSERT_EQ(importer({nouveau, pays, vide, eleve("2A", "NU", "Sans", "2", "082000009AA")}), TImportGep::Fin::Terminee);
  EXPECT_EQ(dump("select * from INDIVIDU where ID = 820009"), nuAvant);
  EXPECT_EQ(dump("select NOM, PRENOM, MATRICULE, SEXE, cast(DATE_NAISSANCE as varchar(10)), LIEU_NAISSANCE, "
                 "NATIONALITE, STATUT, ETABLISSEMENT, cast(cast(DATE_CREATE as date) as varchar(10)) from INDIVIDU where NOM = 'D''ARC'"),
            QStringList{U("D'ARC|Léa Hélène|0820'0500X|2|2010-12-24|Béziers|FRANCE|1|820000|") +
                        QDate::currentDate().toString(Qt::ISODate)});
  EXPECT_EQ(colonneDe("NATIONALITE", "PAYS").toString(), U(""));
  EXPECT_EQ(scalar(U("select NATIONALITE from INDIVIDU where NOM = 'PAYS' and PRENOM = 'Inconnu'")).toString(), U(""));
  EXPECT_EQ(scalar(U("select SEXE from INDIVIDU where NOM = 'PAYS' and PRENOM = 'Inconnu'")).toInt(), 0);
  EXPECT_EQ(scalar(U("select SEXE from INDIVIDU where NOM = 'PAYS' and PRENOM = 'Vide'")).toInt(), 0);
  EXPECT_EQ(run->Avertissements(), QStringList{U("PAYS Inconnu : code pays non reconnu (1A)")});
}

// Badges: a regime with meals gets one; regime 9 gets none unless
// "Affecter aux externes"; a badge already given is kept; a regime code is
// created once over two runs.
TEST_F(ImportGepTest, BadgesAndRegimesOverTwoRuns) {
  OptionsImportGep o = options();
  o.majRegime = true;
  importer({eleve("2A", "REPAS", "Oui", "2"), eleve("2A", "NEUF", "Sans", "9"), eleve("2A", "NU", "Sans", "9", "082000009AA"),
            eleve("2A", "ANCIEN", "Nom", "2", "082000000AA")},
           o, {});
  EXPECT_EQ(colonneDe("BADGE", "REPAS").toInt(), G::BadgePris + 1);
  EXPECT_TRUE(colonneDe("BADGE", "NEUF").isNull());
  EXPECT_TRUE(colonneDe("REGIME", "NEUF").isNull());
  EXPECT_TRUE(colonne("BADGE", 820009).isNull());
  EXPECT_EQ(colonne("BADGE", G::Ancien).toInt(), 820000);
  EXPECT_EQ(regimeGep("REPAS"), U("25B"));
  o.badgesExternes = true;
  o.premierBadge = 820600;
  importer({eleve("2A", "NEUF2", "Ext", "9"), eleve("2A", "NU", "Sans", "9", "082000009AA"),
            eleve("2A", "REPAS2", "Oui", "2")},
           o);
  EXPECT_EQ(colonneDe("BADGE", "NEUF2").toInt(), 820600);
  EXPECT_EQ(colonne("BADGE", 820009).toInt(), 820601);
  EXPECT_EQ(scalar(U("select count(*) from REGIME where GEP = '25B'")).toInt(), 1);
  EXPECT_EQ(scalar(U("select r.ID from INDIVIDU i join REGIME r on r.ID = i.REGIME where i.NOM = 'REPAS2'")),
            scalar(U("select r.ID from INDIVIDU i join REGIME r on r.ID = i.REGIME where i.NOM = 'REPAS'")));
}

// The f_gfe category and the regime names it gives.
TEST_F(ImportGepTest, FinancialCategoryNamesTheRegime) {
  EleveFichierGep dp = eleve("2A", "CATEG", "Un", "2");
  dp.noet = U("E1");
  EleveFichierGep interne = eleve("2A", "CATEG", "Deux", "3");
  interne.noet = U("E2");
  importer({dp, interne}, options(), {{U("E1"), U("1"), U("03")}});
  EXPECT_EQ(scalar(U("select DESIGNATION from REGIME where GEP = '251'")).toString(), U("DEMI PENSION 5 JOURS 1"));
  EXPECT_EQ(scalar(U("select DESIGNATION from REGIME where GEP = '3B'")).toString(), U("INTERNE B"));
}

// The wallets run inside the run's transaction: a guard of theirs joins it
// and sees the new pupils; the family-quotient default is asked for each
// new individual.
TEST_F(ImportGepTest, WalletsAndFamilyQuotientInsideTheRun) {
  bool joint = false;
  int vus = 0;
  run->CreerPortesMonnaie = [&] {
    WriteGuard guard(sql);
    joint = !guard.ownsTransaction();
    vus = selectValue(guard.transaction(), U("select count(*) from INDIVIDU where NOM = 'PORTE'")).toInt();
  };
  run->QuotientFamilialParDefaut = [](DataSet& ds) {
    if (ds.FieldByName(U("STATUT")).AsInteger() == 1) ds.FieldByName(U("QUOTIENT_FAMILIAL")).SetAsInteger(1);
  };
  importer({eleve("2A", "PORTE", "Monnaie")});
  EXPECT_TRUE(joint);
  EXPECT_EQ(vus, 1);
  EXPECT_EQ(colonneDe("QUOTIENT_FAMILIAL", "PORTE").toInt(), 1);
}
