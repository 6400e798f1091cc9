// The claims file's rows and fields on the claims school: the filters, the
// amounts, the pupils' numbers, the quarter's references, both files
// written from the shipped blank templates, the work table private to each
// attachment, and the statements the server must accept.
#include "reports/finance/fichier_creances.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/base/win1252.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/preparer_requetes.h"
#include "platform/testing/school_creances.h"
#include "platform/testing/school_db.h"
#include "reports/finance/soldes_generaux.h"
#include <QtCore/QDir>
#include <QtCore/QMap>
#include <algorithm>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {
namespace Cr = Ecole::Creances;
Money M(const char* t) { return Money::fromString(QString::fromLatin1(t)); }

TParametresCreances parametres(int annee = 2024, int trimestre = 2) {
  TParametresCreances p;
  p.Annee = annee;
  p.AnneeCourante = 2024;
  p.Trimestre = trimestre;
  p.NumeroConstatation = 5;
  p.DateLimite = QDate(2025, 3, 31);
  return p;
}

class FichierCreancesTest : public SchoolDbTest {
protected:
  void SetUp() override {
    SchoolDbTest::SetUp();
    Cr::Ajouter(*db);
    TSoldesGeneraux::CreerLignes(lignes);
  }
  // A line of the balances form: individual, balance, prepayment match.
  void ligne(int individu, const char* solde, int nePasAfficher = 1) {
    lignes.Append();
    lignes.FieldByName(S("INDIVIDU")).SetAsInteger(individu);
    lignes.FieldByName(S("solde")).SetAsMoney(M(solde));
    lignes.FieldByName(S("NePasAfficher")).SetAsInteger(nePasAfficher);
    lignes.Post();
  }
  void lignesEcole() {
    ligne(Cr::Alice, "-1234.50");
    ligne(Cr::Bruno, "-12.30");
    ligne(Cr::Chloe, "-5.00");
    ligne(Cr::Denis, "-1.00");
    ligne(Cr::Emma, "20.00");
    ligne(Cr::Felix, "0");
  }
  // The templates copied into a folder of the test, as the form does.
  QString copierGabarit(const QString& nom, const QString& cible) {
    const QString chemin = dossier.filePath(cible);
    QFile::remove(chemin);
    EXPECT_TRUE(QFile::copy(QStringLiteral(VARNOKE_FICHIERS_CREANCES "/") + nom, chemin)) << nom.toStdString();
    QFile(chemin).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return chemin;
  }
  // FME.dbf written for the lines: its records by FMEREF.
  QMap<QString, QStringList> ecrireFME(TFichierCreances& f, const TParametresCreances& p) {
    const QList<TLigneCreance> l = f.Lignes(lignes, p);
    f.LireNumeroEtablissement();
    TableDbf fme(copierGabarit(NomFMEVierge, NomFME));
    f.EcrireFME(fme, l, p);
    TableDbf relu(fme.Chemin());
    colonnes = TFichierCreances::Colonnes(relu);
    QMap<QString, QStringList> r;
    for (const QStringList& e : TFichierCreances::Enregistrements(relu)) r.insert(e[colonnes.indexOf(S("FMEREF"))], e);
    return r;
  }
  QString champ(const QStringList& e, const char* nom) { return e.value(colonnes.indexOf(S(nom))); }

  ClientDataSet lignes;
  QTemporaryDir dossier;
  QStringList colonnes;
};
}  // namespace

// The fields computed from the selection and the balances, as the
// accounting reads them.
TEST(FichierCreancesChamps, AmountsAndQuarterReferences) {
  const QString nbsp(QChar(0x00A0));
  const std::pair<const char*, QString> montants[] = {
      {"-1234.5", S("1") + nbsp + S("234.50")}, {"-12.3", S("12.30")},  {"-0.5", S("0.50")},
      {"-1234567.891", S("1") + nbsp + S("234") + nbsp + S("567.89")},   {"-100", S("100.00")},
      {"0", S("0.00")},                         {"25.75", S("0.00")},
  };
  for (const auto& [solde, attendu] : montants) EXPECT_EQ(TFichierCreances::Montant(M(solde)), attendu) << solde;
  // Written in Windows-1252: the no-break space is the single byte 0xA0.
  EXPECT_EQ(Win1252::encode(TFichierCreances::Montant(M("-1234.5"))), QByteArray("1\xA0" "234.50"));

  struct Cas {
    int annee, trimestre, numero;
    const char *compte, *traitement, *constatation;
    int exercice;
  };
  const Cas cas[] = {
      {2024, 2, 5, "4112-2", "25205", "005", 25},
      {2023, 1, 5, "4111-1", "23105", "005", 23},
      {2023, 2, 5, "4111-2", "24205", "005", 24},
      {2023, 3, 12, "4111-3", "24312", "012", 24},
      {2024, 1, 123, "4112-1", "24123", "123", 24},
  };
  for (const Cas& c : cas) {
    TParametresCreances p = parametres(c.annee, c.trimestre);
    p.NumeroConstatation = c.numero;
    EXPECT_EQ(TFichierCreances::Compte(p), S(c.compte)) << c.annee << " T" << c.trimestre;
    EXPECT_EQ(TFichierCreances::AnneeExercice(p), c.exercice) << c.annee << " T" << c.trimestre;
    EXPECT_EQ(TFichierCreances::NumeroTraitement(p), S(c.traitement)) << c.annee << " T" << c.trimestre;
    EXPECT_EQ(TFichierCreances::NumeroConstatation(p), S(c.constatation));
  }
  EXPECT_EQ(TFichierCreances::Pays(S("0123456")), QString(18, QLatin1Char(' ')) + S("56"));
  EXPECT_EQ(TFichierCreances::Pays(QString()), QString(20, QLatin1Char(' ')));
}

// The lines the claims filter and the prepayment filter keep.
TEST(FichierCreancesChamps, FiltersKeepTheirLines) {
  struct Cas {
    const char* solde;
    int filtre;
    bool prepaiement;
    int nePasAfficher;
    bool garde;
  };
  const Cas cas[] = {
      {"-1", 1, false, 0, true},  {"0", 1, false, 1, false}, {"1", 1, false, 1, false},
      {"1", 2, false, 1, true},   {"0", 2, false, 1, false}, {"-1", 2, false, 1, false},
      {"-1", 0, false, 1, true},  {"0", 0, false, 1, true},  {"1", 0, false, 0, true},
      {"-1", 1, true, 0, false},  {"-1", 1, true, 1, true},
  };
  for (const Cas& c : cas)
    EXPECT_EQ(TFichierCreances::Garder(M(c.solde), c.filtre, c.prepaiement, c.nePasAfficher), c.garde)
        << c.solde << " filter " << c.filtre << " prepayment " << c.prepaiement << "/" << c.nePasAfficher;
}

// The debtors of the school in FME.dbf: each field of a record, the pupils'
// numbers (internal number, badge, then the first number free of 2 and 3),
// the establishment's country code; FMEDK.dbf's single record.
TEST_F(FichierCreancesTest, DebtorsWrittenWithTheirPupilNumbers) {
  lignesEcole();
  TFichierCreances f(*db);
  TParametresCreances p = parametres();
  p.Reconstatation = false;
  const QMap<QString, QStringList> r = ecrireFME(f, p);
  EXPECT_TRUE(f.NumInterne);
  ASSERT_EQ(r.keys(), QStringList({S("CREANCE Alice"), S("CREANCE Bruno"), S("CREANCE Chloé"), S("CREANCE Denis")}));
  const QStringList alice = r[S("CREANCE Alice")];
  const std::pair<const char*, QString> champs[] = {
      {"FMEETA", S("0750001A")},      {"FMECL4", S("4112-2")},          {"FMEMONT", S("1\u00A0234.50")},
      {"FMETRIM", S("2")},            {"FMEANEX", S("25")},             {"FMENOET", S("00077")},
      {"FMEDIV", S("TERMI")},         {"FMERESP", S("CRÉANCE Hélène")}, {"FMEADR1", S("4 place du Trésor")},
      {"FMEADR2", S("Escalier C")},   {"FMECOM", S("LYON")},            {"FMECLD", S("69002")},
      {"FMEETASCOL", S("0123456")},   {"FMEANSCOL", S("2024")},         {"FMEDATELIM", S("31/03/2025")},
      {"FMENOCT", S("005")},          {"FMEVOYA", QString()},           {"FMEPAY", QString(18, QLatin1Char(' ')) + S("56")},
      {"FMETYPE", S("C")},
  };
  for (const auto& [nom, attendu] : champs) EXPECT_EQ(champ(alice, nom), attendu) << nom;
  EXPECT_EQ(champ(r[S("CREANCE Bruno")], "FMENOET"), S("09002")) << "the badge without internal number";
  EXPECT_EQ(champ(r[S("CREANCE Bruno")], "FMEMONT"), S("12.30"));
  EXPECT_EQ(champ(r[S("CREANCE Bruno")], "FMEADR1"), QString()) << "guardian without address";
  EXPECT_EQ(champ(r[S("CREANCE Chloé")], "FMENOET"), S("00004")) << "2 and 3 are badges";
  EXPECT_EQ(champ(r[S("CREANCE Denis")], "FMENOET"), S("00005")) << "badge 0, the next free number";
  EXPECT_EQ(champ(r[S("CREANCE Denis")], "FMEPAY"), QString()) << "establishment without number: blanks only";
  EXPECT_EQ(champ(r[S("CREANCE Denis")], "FMEETASCOL"), QString());

  TableDbf fmedk(copierGabarit(NomFMEDKVierge, NomFMEDK));
  TParametresCreances dk = parametres(2023, 2);
  f.EcrireFMEDK(fmedk, dk);
  TableDbf relu(fmedk.Chemin());
  ASSERT_EQ(relu.NombreEnregistrements(), 1);
  EXPECT_EQ(relu.Valeur(0, S("FMEETA")), QByteArray("0750001A"));
  EXPECT_EQ(relu.Valeur(0, S("FMEDEJA")), QByteArray());
  EXPECT_EQ(relu.Valeur(0, S("FMENOTR")), QByteArray("24205"));
}

// "créditeurs": the positive balances only, each at "0.00"; the earlier
// year's account 4111; a file already full is emptied first; the prepayment
// filter drops the lines that do not match.
TEST_F(FichierCreancesTest, CreditorsEarlierYearAndAFullFileEmptied) {
  lignesEcole();
  TFichierCreances f(*db);
  TParametresCreances p = parametres(2023, 3);
  p.Filtre = 2;
  QMap<QString, QStringList> r = ecrireFME(f, p);
  ASSERT_EQ(r.keys(), QStringList({S("CREANCE Emma")}));
  EXPECT_EQ(champ(r.first(), "FMEMONT"), S("0.00"));
  EXPECT_EQ(champ(r.first(), "FMECL4"), S("4111-3"));
  EXPECT_EQ(champ(r.first(), "FMEANEX"), S("24"));
  EXPECT_EQ(champ(r.first(), "FMETYPE"), S("R"));
  // Every balance, then the lines outside the prepayment choice dropped:
  // the file written over the last one holds only the new records.
  p.Filtre = 0;
  EXPECT_EQ(ecrireFME(f, p).size(), 6);
  lignes.First();
  lignes.Edit();
  lignes.FieldByName(S("NePasAfficher")).SetAsInteger(0);
  lignes.Post();
  p.FiltrePrepaiement = true;
  const QList<TLigneCreance> l = f.Lignes(lignes, p);
  TableDbf fme(dossier.filePath(NomFME));
  ASSERT_EQ(fme.NombreEnregistrements(), 6) << "the last file";
  f.EcrireFME(fme, l, p);
  EXPECT_EQ(TableDbf(fme.Chemin()).NombreEnregistrements(), 5);
}

// A name, a guardian or an address longer than its field in the template is
// written at the field's width, and each such text is named with the pupil
// and the field for the user to mend it by hand; a character the file's
// code page lacks is named too. The others are not.
TEST_F(FichierCreancesTest, TextsCutAtTheirFieldAreNamed) {
  const QString nom = S("DE LA TOUR-SAINT-HILAIRE D'ARGENSON-LÉVÊQUE");  // 43
  const QString prenom = S("Marie-Thérèse Éléonore");                    // 22: 66 with the blank
  exec(S("update INDIVIDU set NOM = ?, PRENOM = ? where ID = ?"), {nom, prenom, Cr::Alice});
  exec(S("update RESPONSABLE set ADRESSE1 = ? where ID = (select RESPONSABLE from INDIVIDU where ID = ?)"),
       {S("Résidence Les Érables, bâtiment C, 12 allée des Châtaigniers"), Cr::Alice});  // 60 for 50
  exec(S("update INDIVIDU set NOM = ? where ID = ?"), {S("CREANCE Łukasz"), Cr::Bruno});
  ligne(Cr::Alice, "-1234.50");
  ligne(Cr::Bruno, "-12.30");
  ligne(Cr::Chloe, "-5.00");
  TFichierCreances f(*db);
  const QMap<QString, QStringList> r = ecrireFME(f, parametres());
  ASSERT_EQ(r.size(), 3);
  const QString complet = nom + S(" ") + prenom;
  EXPECT_TRUE(r.contains(complet.left(60))) << "written at the field's width";
  ASSERT_EQ(f.TextesModifies.size(), 3) << f.TextesModifies.join(S("\n")).toStdString();
  const QString tous = f.TextesModifies.join(S("\n"));
  EXPECT_EQ(f.TextesModifies.filter(complet + S(" : FMEREF")).size(), 1) << tous.toStdString();
  EXPECT_EQ(f.TextesModifies.filter(complet + S(" : FMEADR1")).size(), 1) << tous.toStdString();
  EXPECT_EQ(f.TextesModifies.filter(S("CREANCE Łukasz Bruno : FMEREF")).size(), 1) << tous.toStdString();
  // Written again with short texts: nothing is named any more.
  exec(S("update INDIVIDU set NOM = 'CREANCE', PRENOM = 'Alice' where ID = ?"), {Cr::Alice});
  exec(S("update INDIVIDU set NOM = 'CREANCE' where ID = ?"), {Cr::Bruno});
  exec(S("update RESPONSABLE set ADRESSE1 = '4 place du Trésor' where ID = (select RESPONSABLE from INDIVIDU where ID = ?)"),
       {Cr::Alice});
  EXPECT_EQ(ecrireFME(f, parametres()).size(), 3);
  EXPECT_EQ(f.TextesModifies, QStringList());
}

// A database without INDIVIDU.NUM_INTERNE: the query without the column,
// the badge or a free number instead.
TEST_F(FichierCreancesTest, WithoutTheInternalNumberColumn) {
  exec(S("alter table INDIVIDU drop NUM_INTERNE"));
  db->detach();
  db = attachAgain();
  ligne(Cr::Alice, "-1234.50");
  ligne(Cr::Chloe, "-5.00");
  TFichierCreances f(*db);
  const QMap<QString, QStringList> r = ecrireFME(f, parametres());
  EXPECT_FALSE(f.NumInterne);
  EXPECT_EQ(champ(r[S("CREANCE Alice")], "FMENOET"), S("09001"));
  EXPECT_EQ(champ(r[S("CREANCE Chloé")], "FMENOET"), S("00004"));
}

// The work table is each attachment's own: another workstation's rows,
// even committed, never reach this run's file, nor this run's rows
// theirs; nothing is left after the run.
TEST_F(FichierCreancesTest, AnotherAttachmentNeverSharesTheWorkTable) {
  lignesEcole();
  auto autre = attachAgain();
  TFichierCreances f(*db);
  int vusParAutre = -1;
  f.AvantRequete = [&] {
    Transaction tr(*autre);
    vusParAutre = selectValue(tr, S("select count(*) from TEMP_CREANCES")).toInt();
    executeSql(tr, S("insert into TEMP_CREANCES (INDIVIDU, SOLDE) values (?, ?)"), {Cr::Deux, -50});
    tr.commit();
  };
  const QList<TLigneCreance> l = f.Lignes(lignes, parametres());
  EXPECT_EQ(vusParAutre, 0);
  QList<int> individus;
  for (const TLigneCreance& c : l) individus << c.Individu;
  std::sort(individus.begin(), individus.end());
  EXPECT_EQ(individus, QList<int>({Cr::Alice, Cr::Bruno, Cr::Chloe, Cr::Denis}));
  EXPECT_EQ(scalar(S("select count(*) from TEMP_CREANCES")).toInt(), 0);
  EXPECT_EQ(scalar(S("select RDB$RELATION_TYPE from RDB$RELATIONS where RDB$RELATION_NAME = 'TEMP_CREANCES'")).toInt(), 5)
      << "global temporary, rows deleted on commit";
}

// No main establishment number: the message, nothing read.
TEST_F(FichierCreancesTest, MainEstablishmentWithoutNumber) {
  exec(S("update ETABLISSEMENT set NUMERO = '  ' where ID = 1"));
  TFichierCreances f(*db);
  try {
    f.LireNumeroEtablissement();
    ADD_FAILURE() << "no number read";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), S("Le numéro de l'établissment principal n'est pas renseigné"));
  }
}

// The blank templates the build ships open, with the fields written and
// their types; a template without a field the file needs names it.
TEST_F(FichierCreancesTest, TheShippedTemplatesOpen) {
  TableDbf fme(QStringLiteral(VARNOKE_FICHIERS_CREANCES "/") + NomFMEVierge);
  TableDbf fmedk(QStringLiteral(VARNOKE_FICHIERS_CREANCES "/") + NomFMEDKVierge);
  EXPECT_EQ(fme.NombreEnregistrements(), 0);
  EXPECT_EQ(fmedk.NombreEnregistrements(), 0);
  EXPECT_EQ(TFichierCreances::Colonnes(fme),
            QStringList({S("FMEETA"), S("FMECL4"), S("FMEMONT"), S("FMETRIM"), S("FMEANEX"), S("FMENOET"), S("FMEDIV"),
                         S("FMEREF"), S("FMERESP"), S("FMEADR1"), S("FMEADR2"), S("FMECOM"), S("FMECLD"),
                         S("FMEETASCOL"), S("FMEANSCOL"), S("FMEDATELIM"), S("FMENOCT"), S("FMEVOYA"), S("FMEPAY"),
                         S("FMETYPE")}));
  for (const ChampDbf& c : fme.Champs())
    EXPECT_EQ(c.type, c.nom == S("FMETRIM") || c.nom == S("FMEANEX") ? 'N' : 'C') << c.nom.toStdString();
  EXPECT_EQ(TFichierCreances::Colonnes(fmedk), QStringList({S("FMEETA"), S("FMEDEJA"), S("FMENOTR")}));
  // A school's own template lacking FMETYPE.
  QList<DefinitionChampDbf> sansType = TFichierCreances::StructureFME();
  sansType.removeLast();
  const QString chemin = dossier.filePath(NomFME);
  EcritureTableDbf(sansType).Enregistrer(chemin);
  ligne(Cr::Alice, "-1.00");
  TFichierCreances f(*db);
  const QList<TLigneCreance> l = f.Lignes(lignes, parametres());
  f.LireNumeroEtablissement();
  TableDbf t(chemin);
  try {
    f.EcrireFME(t, l, parametres());
    ADD_FAILURE() << "written without FMETYPE";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), S("Champ 'FMETYPE' non trouvé dans FME.dbf"));
  }
}

// The claims statements, with and without the internal number column.
TEST_F(FichierCreancesTest, StatementsPrepare) {
  EXPECT_EQ(PreparerRequetes(*db, {TFichierCreances::RequeteCreances(true), TFichierCreances::RequeteCreances(false),
                                   TFichierCreances::RequeteEtablissementPrincipal(),
                                   TFichierCreances::RequeteInsertion(), TFichierCreances::RequeteBadges()}),
            QStringList());
}
