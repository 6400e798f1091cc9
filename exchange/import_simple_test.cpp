#include "exchange/import_simple_test_support.h"
#include "exchange/individus_texte.h"
#include "foundation/common/text_files.h"
#include "exchange/import_ypareo.h"
#include "platform/base/errors.h"
#include "platform/base/win1252.h"
#include "platform/data/field.h"
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace I = Ecole::ImportSimple;

// ================================================================ data module

class DataModuleImportTest : public ImportSimpleTest {};

// Each dataset inserts, edits and deletes a row of its table; one save
// writes them all, and the rows are read again afterwards.
TEST_F(DataModuleImportTest, EachDatasetSavesItsInsertsEditsAndDeletes) {
  struct Cas {
    const char* table;
    const char* colonne;  // the text column edited
    TZylClientDataSet TDataModuleImport::*dataset;
  };
  const Cas cas[] = {
      {"ETABLISSEMENT", "DESIGNATION", &TDataModuleImport::DatasetEtab},
      {"RESPONSABLE", "RESPONSABLE", &TDataModuleImport::datasetResponsable},
      {"DIVISION", "DESIGNATION", &TDataModuleImport::DataSetDivision},
      {"REGIME", "DESIGNATION", &TDataModuleImport::DataSetRegime},
      {"INDIVIDU", "NOM", &TDataModuleImport::DataSetIndiv},
      {"VILLE", "DESIGNATION", &TDataModuleImport::datasetVille},
      {"ORGANISME_BANCAIRE", "DESIGNATION", &TDataModuleImport::DatasetOrgaBanque},
  };
  for (const Cas& c : cas) {
    const QString t = QString::fromUtf8(c.table), col = QString::fromUtf8(c.colonne);
    exec(QStringLiteral("insert into %1 (ID, %2) values (830900, 'AVANT')").arg(t, col));
    exec(QStringLiteral("insert into %1 (ID, %2) values (830901, 'SUPPRIME')").arg(t, col));
  }
  TDataModuleImport dm(nullptr, &sql);
  QList<TDataModuleImport::Etape> etapes;
  for (const Cas& c : cas) {
    TZylClientDataSet& ds = dm.*c.dataset;
    dm.Lire({&ds});
    const QString col = QString::fromUtf8(c.colonne);
    ASSERT_TRUE(ds.Locate(U("ID"), 830900)) << c.table;
    ds.Edit();
    ds.FieldByName(col).SetAsString(U("APRES"));
    ds.Post();
    ASSERT_TRUE(ds.Locate(U("ID"), 830901)) << c.table;
    ds.Delete();
    ds.Append();
    ds.FieldByName(U("ID")).SetValue(830902);
    ds.FieldByName(col).SetAsString(U("NOUVEAU"));
    ds.Post();
    etapes << TDataModuleImport::Etape{&ds, U("Impossible d'enregistrer ") + QString::fromUtf8(c.table)};
  }
  dm.Enregistrer(etapes);
  for (const Cas& c : cas) {
    const QString t = QString::fromUtf8(c.table), col = QString::fromUtf8(c.colonne);
    EXPECT_EQ(scalar(QStringLiteral("select %1 from %2 where ID = 830900").arg(col, t)).toString(), U("APRES")) << c.table;
    EXPECT_EQ(compte(QStringLiteral("select count(*) from %1 where ID = 830901").arg(t)), 0) << c.table;
    EXPECT_EQ(scalar(QStringLiteral("select %1 from %2 where ID = 830902").arg(col, t)).toString(), U("NOUVEAU")) << c.table;
    EXPECT_EQ((dm.*c.dataset).ChangeCount(), 0) << c.table;
  }
  // The inserted individual was dated by the module, and read again with it.
  ASSERT_TRUE(dm.DataSetIndiv.Locate(U("ID"), 830902));
  EXPECT_FALSE(dm.DataSetIndiv.FieldByName(U("DATE_CREATE")).IsNull());
  EXPECT_FALSE(col("INDIVIDU", 830902, "DATE_CREATE").isNull());
}

// One refused individual: the message of the individuals, the regime saved
// before it undone, the database as before, the datasets' changes kept.
TEST_F(DataModuleImportTest, ARefusedRowRollsTheWholeSaveBack) {
  refuserIndividu("REFUS");
  RecordingUserInteraction ui;
  ui.reconcileAnswers.push_back(ReconcileAction::Skip);
  TDataModuleImport dm(nullptr, &sql);
  dm.Lire({&dm.DataSetRegime, &dm.DataSetIndiv});
  const QStringList avant = dump();
  dm.DataSetRegime.Append();
  dm.DataSetRegime.FieldByName(U("ID")).SetValue(830900);
  dm.DataSetRegime.FieldByName(U("DESIGNATION")).SetAsString(U("NOUVEAU"));
  dm.DataSetRegime.Post();
  for (const char* nom : {"ACCEPTE", "REFUS"}) {
    dm.DataSetIndiv.Append();
    dm.DataSetIndiv.FieldByName(U("ID")).SetValue(nom[0] == 'A' ? 830900 : 830901);
    dm.DataSetIndiv.FieldByName(U("NOM")).SetAsString(U(nom));
    dm.DataSetIndiv.Post();
  }
  const QString message = MessageErreur([&] {
    dm.Enregistrer({{&dm.DataSetRegime, U("Impossible d'enregistrer les régimes")},
                    {&dm.DataSetIndiv, U("Impossible d'enregistrer les individus")}});
  });
  EXPECT_EQ(message, U("Echec de l'importation :Impossible d'enregistrer les individus"));
  EXPECT_EQ(dump(), avant);
  ASSERT_EQ(ui.reconcileRequests.size(), 1);
  EXPECT_TRUE(ui.reconcileRequests[0].errorText.contains(U("refusé par le test")));
  EXPECT_EQ(dm.DataSetRegime.ChangeCount(), 1);
  EXPECT_EQ(dm.DataSetIndiv.ChangeCount(), 2);
}

// A row deleted by another workstation since the read: its update is refused
// and reported, nothing is written.
TEST_F(DataModuleImportTest, ARowDeletedMeanwhileIsReported) {
  RecordingUserInteraction ui;
  ui.reconcileAnswers.push_back(ReconcileAction::Skip);
  TDataModuleImport dm(nullptr, &sql);
  dm.Lire({&dm.DataSetDivision});
  ASSERT_TRUE(dm.DataSetDivision.Locate(U("ID"), I::DivCommuneB));
  dm.DataSetDivision.Edit();
  dm.DataSetDivision.FieldByName(U("DESIGNATION")).SetAsString(U("RENOMMEE"));
  dm.DataSetDivision.Post();
  exec(U("delete from DIVISION where ID = ?"), {I::DivCommuneB});
  EXPECT_EQ(MessageErreur([&] { dm.Enregistrer({{&dm.DataSetDivision, U("Impossible d'enregistrer les divisions")}}); }),
            U("Echec de l'importation :Impossible d'enregistrer les divisions"));
  ASSERT_EQ(ui.reconcileRequests.size(), 1);
  EXPECT_EQ(dm.ErreursEnregistrement().size(), 1);
  EXPECT_EQ(compte(U("select count(*) from DIVISION where DESIGNATION = 'RENOMMEE'")), 0);
}

// ================================================================ text import

class ImportTexteTest : public ImportSimpleTest {
protected:
  TImportIndividusTexte& importer(const QStringList& lignes, int etablissement = I::EtabA) {
    dm = std::make_unique<TDataModuleImport>(nullptr, &sql);
    import = std::make_unique<TImportIndividusTexte>(*dm);
    import->LireFichier(ecrire(U("individus.txt"), lignes));
    import->Importer(etablissement);
    return *import;
  }
  std::unique_ptr<TDataModuleImport> dm;
  std::unique_ptr<TImportIndividusTexte> import;
};

// Every case of the text import in one file, into establishment A.
TEST_F(ImportTexteTest, CreatesUpdatesAndReportsEachLine) {
  TImportIndividusTexte& r = importer({
      U("830500;NOMIMP;Alice;2NDE X;DEMI-PENSION IMP"),  // identical: left out
      U(";HOMONYME;Jean;2NDE X;"),                       // namesake in B only: created in A
      U("830700;NOUVEAU;Un;BTS B;NOUVREG"),              // BTS B is B's: created in A; new regime
      U("830700;NOUVEAU;Deux;commune;"),                 // same new badge: none; A's COMMUNE
      U("830701;JUMEAU;Léo;2NDE X;"),                    // two candidates: nothing changed
      U("830600;GARDE;Anna;2NDE X;DEMI-PENSION IMP"),    // badge of another: kept without
      U("830702;SANSRESP;Paul;;"),                       // empty division and regime empty his
      U("seul"),                                         // one piece: ignored
      U(";;sans nom"),                                   // no name: ignored
  });
  ASSERT_EQ(r.Lignes.size(), 7);
  EXPECT_EQ(r.Lignes[0].NIndiv, -1);

  const int jeanA = idDe("HOMONYME", "Jean", I::EtabA);
  ASSERT_NE(jeanA, 0);
  EXPECT_NE(jeanA, I::JeanB);
  EXPECT_EQ(col("INDIVIDU", jeanA, "DIVISION").toInt(), I::DivSecondeX);
  EXPECT_EQ(col("INDIVIDU", jeanA, "STATUT").toInt(), 1);
  EXPECT_TRUE(col("INDIVIDU", jeanA, "BADGE").isNull());
  EXPECT_FALSE(col("INDIVIDU", jeanA, "DATE_CREATE").isNull());
  EXPECT_EQ(col("INDIVIDU", I::JeanB, "ETABLISSEMENT").toInt(), I::EtabB);

  const int un = idDe("NOUVEAU", "Un", I::EtabA), deux = idDe("NOUVEAU", "Deux", I::EtabA);
  const int btsA = compte(U("select ID from DIVISION where DESIGNATION = 'BTS B' and ETABLISSEMENT = ?"), {I::EtabA});
  ASSERT_NE(btsA, 0);
  EXPECT_EQ(col("INDIVIDU", un, "DIVISION").toInt(), btsA);
  EXPECT_EQ(col("INDIVIDU", un, "BADGE").toInt(), 830700);
  EXPECT_EQ(col("REGIME", col("INDIVIDU", un, "REGIME").toInt(), "DESIGNATION").toString(), U("NOUVREG"));
  EXPECT_TRUE(col("INDIVIDU", deux, "BADGE").isNull());
  EXPECT_EQ(col("INDIVIDU", deux, "DIVISION").toInt(), I::DivCommuneA);
  EXPECT_EQ(col("INDIVIDU", deux, "STATUT").toInt(), 1);

  EXPECT_TRUE(col("INDIVIDU", I::JumeauM1, "BADGE").isNull());
  EXPECT_TRUE(col("INDIVIDU", I::JumeauM2, "BADGE").isNull());
  EXPECT_TRUE(col("INDIVIDU", I::Garde, "BADGE").isNull());
  EXPECT_EQ(col("INDIVIDU", I::Garde, "REGIME").toInt(), I::RegimeDP);
  EXPECT_EQ(col("INDIVIDU", I::SansResp, "BADGE").toInt(), 830702);
  EXPECT_TRUE(col("INDIVIDU", I::SansResp, "DIVISION").isNull());
  EXPECT_TRUE(col("INDIVIDU", I::SansResp, "REGIME").isNull());

  EXPECT_EQ(r.Log, (QStringList{U("Début importation"), U("-Ajout du régime NOUVREG"), U("-Ajout de la division BTS B"),
                                U("-NOUVEAU Deux: badge 830700 non renseigné car déjà existant. "),
                                U("-GARDE Anna: badge 830600 non renseigné car déjà existant. "), U("Fin importation")}));
  QStringList rapport;
  for (const LigneIndividuTexte& l : r.LignesRapport()) rapport << QString::number(l.NIndiv) + U(" ") + l.Nom + l.Message;
  EXPECT_EQ(rapport, (QStringList{U("0 HOMONYME création"), U("0 NOUVEAU création"), U("0 NOUVEAU création"),
                                  U("1 GARDE Modif  Reg.  Badge "), U("1 SANSRESP Modif  Reg.  Div.  Badge "),
                                  U("2 JUMEAU Existant")}));
  EXPECT_EQ(r.Crees, 3);
  EXPECT_EQ(r.Modifies, 2);
}

// Long names and designations are kept whole (the old result table cut them to 20).
TEST_F(ImportTexteTest, LongTextsAreKeptWhole) {
  importer({U(";DE LA TOUR D'AUVERGNE-LAURAGAIS;Marie-Amélie Joséphine;TERMINALE STI2D GROUPE B;"
              "DEMI-PENSION QUATRE JOURS")});
  const int id = idDe("DE LA TOUR D'AUVERGNE-LAURAGAIS", "Marie-Amélie Joséphine", I::EtabA);
  ASSERT_NE(id, 0);
  EXPECT_EQ(col("DIVISION", col("INDIVIDU", id, "DIVISION").toInt(), "DESIGNATION").toString(),
            U("TERMINALE STI2D GROUPE B"));
  EXPECT_EQ(col("REGIME", col("INDIVIDU", id, "REGIME").toInt(), "DESIGNATION").toString(),
            U("DEMI-PENSION QUATRE JOURS"));
}

// A line the same as its single candidate: nothing to report at all.
TEST_F(ImportTexteTest, NothingChangedLeavesAnEmptyReport) {
  const QStringList avant = dump();
  TImportIndividusTexte& r = importer({U("830500;NOMIMP;Alice;2NDE X;DEMI-PENSION IMP")});
  EXPECT_TRUE(r.RienAFaire());
  EXPECT_EQ(dump(), avant);
}

// A badge that is not a number stops at the reading: nothing is saved.
TEST_F(ImportTexteTest, ANonNumericBadgeStopsBeforeAnythingIsSaved) {
  const QStringList avant = dump();
  TDataModuleImport m(nullptr, &sql);
  TImportIndividusTexte t(m);
  const QString chemin = ecrire(U("individus.txt"), {U(";NOUVEAU;Un;2NDE X;"), U("12a;NOUVEAU;Deux;;")});
  EXPECT_EQ(MessageErreur([&] { t.LireFichier(chemin); }), U("'12a' n'est pas une valeur entière correcte (ligne 2 : NOUVEAU Deux)"));
  EXPECT_EQ(dump(), avant);
}

// A refused individual: no individual is written; the new regime and
// division, committed at once for the other workstations, stay, and the
// next run uses them.
TEST_F(ImportTexteTest, ASaveFailureWritesNoIndividualAndKeepsTheReferencesMade) {
  refuserIndividu("REFUS");
  RecordingUserInteraction ui;
  ui.reconcileAnswers.push_back(ReconcileAction::Skip);
  const QStringList avant = dump();
  EXPECT_EQ(MessageErreur([&] { importer({U(";NOUVEAU;Un;NOUVDIV;NOUVREG"), U(";REFUS;Deux;;")}); }),
            U("Echec de l'importation :Impossible d'enregistrer les individus (ligne 2 : REFUS Deux)"));
  const int regime = compte(U("select ID from REGIME where DESIGNATION = 'NOUVREG'"));
  const int division = compte(U("select ID from DIVISION where DESIGNATION = 'NOUVDIV' and ETABLISSEMENT = ?"), {I::EtabA});
  ASSERT_NE(regime, 0);
  ASSERT_NE(division, 0);
  EXPECT_EQ(changements(avant), (QStringList{U("+REGIME|%1").arg(regime), U("+DIVISION|%1").arg(division)}));

  exec(U("drop trigger T_TEST_REFUS"));
  TImportIndividusTexte& r = importer({U(";NOUVEAU;Un;NOUVDIV;NOUVREG")});
  EXPECT_EQ(r.Log, (QStringList{U("Début importation"), U("Fin importation")}));
  const int un = idDe("NOUVEAU", "Un", I::EtabA);
  EXPECT_EQ(col("INDIVIDU", un, "REGIME").toInt(), regime);
  EXPECT_EQ(col("INDIVIDU", un, "DIVISION").toInt(), division);
  EXPECT_EQ(compte(U("select count(*) from DIVISION where DESIGNATION = 'NOUVDIV'")), 1);
}

// Two workstations importing at once, each on an attachment of its own,
// naming the same new divisions and regimes: one row per name, each class
// whole.
TEST_F(ImportTexteTest, TwoImportsRunningTogetherMakeOneRowPerNewReference) {
  const QString fichiers[2] = {fichierPoste(0, {}, 40, U(";POSTE%1;Eleve%2;DIVC%3;REGIMEC%4")),
                               fichierPoste(1, {}, 40, U(";POSTE%1;Eleve%2;DIVC%3;REGIMEC%4"))};
  int crees[2] = {0, 0};
  const auto erreurs = deuxPostes([&](SqlConnection& connexion, int poste) {
    TDataModuleImport m(nullptr, &connexion);
    TImportIndividusTexte t(m);
    t.LireFichier(fichiers[poste]);
    t.Importer(I::EtabA);
    crees[poste] = t.Crees;
  });
  for (int poste = 0; poste < 2; ++poste) {
    EXPECT_EQ(erreurs[size_t(poste)], QString()) << poste;
    EXPECT_EQ(crees[poste], 40) << poste;
  }
  EXPECT_EQ(compte(U("select count(*) from DIVISION where DESIGNATION starting with 'DIVC' and ETABLISSEMENT = ?"),
                   {I::EtabA}),
            10);
  EXPECT_EQ(compte(U("select count(*) from DIVISION where DESIGNATION starting with 'DIVC'")), 10);
  EXPECT_EQ(compte(U("select count(*) from REGIME where DESIGNATION starting with 'REGIMEC'")), 5);
  EXPECT_EQ(compte(U("select count(*) from INDIVIDU where NOM starting with 'POSTE'")), 80);
  EXPECT_EQ(compte(U("select count(distinct DIVISION) from INDIVIDU where NOM starting with 'POSTE'")), 10);
  EXPECT_EQ(compte(U("select count(distinct REGIME) from INDIVIDU where NOM starting with 'POSTE'")), 5);
  EXPECT_EQ(compte(U("select count(*) from LOCK")), 0);
}

TEST(ImportSimpleLog, TheLogPathCarriesThePrefixAndTheTimeStamp) {
  const QRegularExpression forme(
      U("^/dossier/Log\\.Importation\\.(Faste\\.)?\\d{4}\\.\\d{2}\\.\\d{2}_\\d{2}H\\d{2}m\\d{2}s\\.txt$"));
  EXPECT_TRUE(forme.match(TImportSimple::CheminLog(U("/dossier"), QString())).hasMatch());
  EXPECT_TRUE(forme.match(TImportSimple::CheminLog(U("/dossier/"), U("Faste."))).hasMatch());
  EXPECT_TRUE(TImportSimple::CheminLog(U("/dossier"), U("Faste.")).contains(U("Importation.Faste.")));
}

// Two imports within the same second: the second log never replaces the first.
TEST(ImportSimpleLog, TwoLogsOfTheSameSecond) {
  QTemporaryDir d;
  const ClockScope horloge(DateTime::fromDateTime(2026, 12, 17, 12, 35, 7));
  const QString premier = TImportSimple::CheminLog(d.path(), U("Faste."));
  EXPECT_EQ(premier, d.filePath(U("Log.Importation.Faste.2026.12.17_12H35m07s.txt")));
  QFile f(premier);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  EXPECT_EQ(TImportSimple::CheminLog(d.path() + U("/"), U("Faste.")),
            d.filePath(U("Log.Importation.Faste.2026.12.17_12H35m07s_2.txt")));
}

// ================================================================ text export

class ExportTexteTest : public ImportSimpleTest {
protected:
  QString exporter(const QString& requete) {
    const QString chemin = tmp.path() + U("/Export.txt");
    TExportIndividusTexte e(&sql);
    lignes = e.Exporter(requete, chemin);
    return QString::fromLatin1(LireFichierOctets(chemin));
  }
  int lignes = 0;
};

// The selection of establishment B by status: the file's lines exactly
// (an individual without division or regime gives an empty field).
TEST_F(ExportTexteTest, TheSelectionWritesFiveFieldsPerIndividual) {
  const QString b = U("i.ETABLISSEMENT in (830001)");
  struct Cas {
    bool eleve, commensal;
    const char* attendu;
  };
  const Cas cas[] = {
      {true, true, "830501;HOMONYME;Jean;BTS B;\r\n;NOMIMP;Bob;;EXTERNE IMP\r\n830600;TITULAIRE;Zo\xe9;;\r\n"},
      {false, false, "830501;HOMONYME;Jean;BTS B;\r\n;NOMIMP;Bob;;EXTERNE IMP\r\n830600;TITULAIRE;Zo\xe9;;\r\n"},
      {true, false, "830501;HOMONYME;Jean;BTS B;\r\n830600;TITULAIRE;Zo\xe9;;\r\n"},
      {false, true, ";NOMIMP;Bob;;EXTERNE IMP\r\n"},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(exporter(TExportIndividusTexte::RequeteSelection({b}, c.eleve, c.commensal)), QString::fromLatin1(c.attendu))
        << c.eleve << c.commensal;
  }
  EXPECT_EQ(exporter(TExportIndividusTexte::RequeteSelection({b, U("DIVISION in (830001)")}, true, true)),
            U("830501;HOMONYME;Jean;BTS B;\r\n"));
  EXPECT_EQ(lignes, 1);
  // No selection: every individual, one line of five fields each.
  const QStringList tout = exporter(TExportIndividusTexte::RequeteSelection({}, true, true))
                               .split(U("\r\n"), Qt::SkipEmptyParts);
  EXPECT_EQ(lignes, scalar(U("select count(*) from INDIVIDU")).toInt());
  EXPECT_EQ(tout.size(), lignes);
  for (const QString& l : tout) EXPECT_EQ(l.count(QLatin1Char(';')), 4) << l.toStdString();
}

TEST_F(ExportTexteTest, TheFreeQueryMustBeASelectOfFiveColumns) {
  EXPECT_EQ(exporter(U("select badge, nom, prenom, 'D', 'R', ID from INDIVIDU where ID = 830002")),
            U("830501;HOMONYME;Jean;D;R\r\n"));
  // A value on several lines stays on its individual's one line.
  EXPECT_EQ(exporter(U("select badge, nom, prenom || ascii_char(13) || ascii_char(10) || 'Paul', 'D;' || ascii_char(10), "
                       "'R' from INDIVIDU where ID = 830002")),
            U("830501;HOMONYME;Jean Paul;D ;R\r\n"));
  const QString chemin = tmp.path() + U("/Trois.txt");
  TExportIndividusTexte e(&sql);
  EXPECT_TRUE(MessageErreur([&] { e.Exporter(U("select badge,nom,prenom from INDIVIDU"), chemin); })
                  .startsWith(U("La requête doit renvoyer au moins cinq colonnes")));
  EXPECT_FALSE(QFile::exists(chemin));
  const int avant = compte(U("select count(*) from INDIVIDU"));
  for (const char* requete : {"delete from INDIVIDU", "  update INDIVIDU set NOM = 'X'", "selectx from INDIVIDU"})
    EXPECT_EQ(MessageErreur([&] { e.Exporter(U(requete), chemin); }), U("Seule une requête de sélection peut être exécutée"));
  EXPECT_EQ(compte(U("select count(*) from INDIVIDU")), avant);
  // A select the database refuses is said in French, before the engine's
  // answer (the name it does not know), which is what the user corrects.
  const QString refus = MessageErreur(
      [&] { e.Exporter(U("select badge, nom, prenom, PAS_DE_COLONNE, 'Éléonore' from INDIVIDU"), chemin); });
  EXPECT_TRUE(refus.startsWith(U("La requête n'a pas été exécutée : la base de données l'a refusée.\n"))) << refus.toStdString();
  EXPECT_TRUE(refus.contains(U("PAS_DE_COLONNE"))) << refus.toStdString();
  EXPECT_FALSE(QFile::exists(chemin));
}

// The free query runs on the reading account, in a read-only transaction;
// a generator moves outside any transaction, and the account holds no
// right to move one: what the guard recognises is refused before the text
// runs, the engine refuses the rest, and the receipts' counter stays where
// it was.
TEST_F(ExportTexteTest, TheFreeQueryMovesNoGenerator) {
  exec(U("create procedure P_NUMERO_EXPORT returns (N integer) as begin N = gen_id(NUMRECU, 1); suspend; end"));
  EXPECT_EQ(exporter(U("select badge, nom, prenom, 'D', current_user from INDIVIDU where ID = 830002")),
            U("830501;HOMONYME;Jean;D;VARNOKE_LECTURE\r\n"));
  const QString chemin = tmp.path() + U("/Generateur.txt");
  TExportIndividusTexte e(&sql);
  const auto numero = [this] { return scalar(U("select gen_id(NUMRECU, 0) from rdb$database")).toLongLong(); };
  const qint64 avant = numero();
  const char* const requetes[] = {
      "select badge, nom, prenom, 'D', gen_id(NUMRECU, 1000) from INDIVIDU",
      "select badge, nom, q'{x'}', 'D', gen_id(NUMRECU, 1000) from INDIVIDU",
      "select badge, nom, q'[x']', 'D', next value for NUMRECU from INDIVIDU",
      "select badge, nom, prenom, 'D', next value for NUMRECU from INDIVIDU",
      "select i.badge, i.nom, i.prenom, 'D', p.N from INDIVIDU i cross join P_NUMERO_EXPORT p",
  };
  for (const char* requete : requetes) {
    EXPECT_TRUE(MessageErreur([&] { e.Exporter(U(requete), chemin); })
                    .startsWith(U("Seule une requête de sélection qui n'écrit rien et n'avance aucun générateur")))
        << requete;
    EXPECT_EQ(numero(), avant) << requete;
    EXPECT_FALSE(QFile::exists(chemin)) << requete;
  }
}

TEST_F(ExportTexteTest, TheFreeQueryIsKeptInItsFile) {
  const QString dossier = tmp.path();
  EXPECT_EQ(TExportIndividusTexte::LireRequeteLibre(dossier), U("select badge,nom,prenom from INDIVIDU"));
  TExportIndividusTexte::EcrireRequeteLibre(dossier, U("select * from INDIVIDU where NOM = 'Hélène'"));
  EXPECT_EQ(TExportIndividusTexte::LireRequeteLibre(dossier), U("select * from INDIVIDU where NOM = 'Hélène'"));
}

// Hostile files, each row what the user sees and that nothing else is
// written: mixed encodings, a ';' in a name, a line cut short, decimal and
// too long badges, quotes and SQL signs, an empty file.
TEST_F(ImportTexteTest, HostileFilesProbeTable) {
  struct Sonde {
    const char* nom;
    QByteArray octets;
    QString erreur;        // the message that stops the run ("" when it runs)
    QStringList journal;   // the log lines between "Début importation" and "Fin importation"
    QStringList crees;     // "NOM|Prénom" of the individuals created
  };
  const QByteArray utf8 = U("830980;ZZUTF;Élodie;2NDE X;\r\n").toUtf8();
  const QByteArray win = Win1252::encode(U("830981;ZZWIN;Hélène;2NDE X;\r\n"));
  const QList<Sonde> sondes{
      {"UTF-8 et Windows-1252 mêlés", utf8 + win, {}, {}, {U("ZZUTF|Élodie"), U("ZZWIN|Hélène")}},
      {"un ';' dans un nom", "830990;ZZO;BRIEN;Kevin;2NDE X;\r\n830991;ZZBON;Paul;2NDE X;\r\n", {},
       {U("-Ligne ignorée : plus de 5 rubriques séparées par ';' (ligne 1 : ZZO BRIEN)")}, {U("ZZBON|Paul")}},
      {"dernière ligne tronquée", "830992;ZZENTIER;Anne;2NDE X;\r\n830993;ZZTRONQ", {},
       {U("-Ligne ignorée : incomplète, 5 rubriques attendues (Badge;Nom;prenom;division;régime) (ligne 2 : ZZTRONQ)")},
       {U("ZZENTIER|Anne")}},
      {"badge décimal à virgule", ";ZZAVANT;Lou;;\r\n1,5;ZZDEC;Paul;;\r\n",
       U("'1,5' n'est pas une valeur entière correcte (ligne 2 : ZZDEC Paul)"), {}, {}},
      {"badge décimal à point", "1.5;ZZDEC;Paul;;\r\n", U("'1.5' n'est pas une valeur entière correcte (ligne 1 : ZZDEC Paul)"),
       {}, {}},
      {"badge trop long", "99999999999;ZZLONG;Paul;;\r\n",
       U("'99999999999' n'est pas une valeur entière correcte (ligne 1 : ZZLONG Paul)"), {}, {}},
      {"apostrophe et signes SQL", ";ZZ') or 1=1 --;Jo'e;;\r\n", {}, {},
       {U("ZZ') or 1=1 --|Jo'e")}},
      {"fichier vide", "", {}, {}, {}},
  };
  for (const Sonde& c : sondes) {
    SCOPED_TRACE(c.nom);
    const QStringList avant = dump();
    const QString chemin = tmp.path() + U("/sonde.txt");
    EcrireFichierOctets(chemin, c.octets);
    TDataModuleImport m(nullptr, &sql);
    TImportIndividusTexte t(m);
    const QString message = MessageErreur([&] {
      t.LireFichier(chemin);
      t.Importer(I::EtabA);
    });
    EXPECT_EQ(message, c.erreur);
    QStringList crees;
    for (const QString& l : LignesTables(*db, {"INDIVIDU"}))
      if (!avant.contains(l)) crees << l;
    EXPECT_EQ(crees.size(), c.crees.size()) << crees.join(U("\n")).toStdString();
    for (const QString& nom : c.crees) {
      const QStringList np = nom.split(QLatin1Char('|'));
      EXPECT_EQ(compte(U("select count(*) from INDIVIDU where NOM = ? and PRENOM = ?"), {np[0], np[1]}), 1) << nom.toStdString();
    }
    // Nothing else: every row there before is there as it was, none other.
    const QStringList apres = dump();
    for (const QString& l : avant) EXPECT_TRUE(apres.contains(l)) << l.toStdString();
    EXPECT_EQ(apres.size(), avant.size() + c.crees.size());
    if (c.erreur.isEmpty()) {
      QStringList journal{U("Début importation")};
      journal << c.journal << U("Fin importation");
      EXPECT_EQ(t.Log, journal);
    }
    exec(U("delete from INDIVIDU where NOM starting with 'ZZ'"));
  }
}

// The export takes the ';' out of the values: its file reads back with
// each value in its column.
TEST_F(ExportTexteTest, ASemicolonInAValueIsTakenOut) {
  exec(U("update INDIVIDU set NOM = 'ZZO;BRIEN' where ID = 830002"));
  EXPECT_EQ(exporter(U("select badge, nom, prenom, 'D', 'R' from INDIVIDU where ID = 830002")), U("830501;ZZOBRIEN;Jean;D;R\r\n"));
}

// ================================================================ YPareo

class ImportYPareoTest : public ImportSimpleTest {
protected:
  // "Nom;Prénom;Matricule;NomResp;PrénomResp;Adr1;Adr2;CP;Ville;Tél;Régime;Division[;IBAN]"
  TImportYPareo& importer(const QStringList& lignes, OptionsYPareo o) {
    dm = std::make_unique<TDataModuleImport>(nullptr, &sql);
    import = std::make_unique<TImportYPareo>(*dm);
    QStringList tout{U("Nom;Prénom;Matricule;Nom resp;Prénom resp;Adresse 1;Adresse 2;CP;Ville;Tél;Régime;Division;IBAN")};
    tout << lignes;
    import->LireFichier(ecrire(U("ypareo.csv"), tout));
    import->Importer(o);
    return *import;
  }
  OptionsYPareo options() const {
    OptionsYPareo o;
    o.etablissement = I::EtabA;
    o.code = U("A");
    o.premierBadge = I::BadgePris;
    return o;
  }
  std::unique_ptr<TDataModuleImport> dm;
  std::unique_ptr<TImportYPareo> import;
};

// A quoted file: the quote of the first line's first piece is removed from
// every piece; the widths and treatments of the fields.
TEST_F(ImportYPareoTest, AQuotedFileIsReadWithItsTreatments) {
  TDataModuleImport m(nullptr, &sql);
  TImportYPareo y(m);
  y.LireFichier(ecrire(U("ypareo.csv"),
                       {U("entête"),
                        U("\"De La Tour D'Auvergne-Lauragais\";\"Marie\";;;;;;;;;;\"Terminale STI2D groupe B\""),
                        U("\"Lefèvre\";\"Éloïse\";\"12345678901\";\"Müller\";\"Anne\";\"2 rue\";\"\";\"69001\";\"Saint-Étienne\";"
                          "\"612345678\";\"Demi-pension\";\"2nde b\""),
                        U("trop;court;de;pièces")}));
  ASSERT_EQ(y.Lignes.size(), 2);
  EXPECT_EQ(y.Lignes[0].Nom, U("DE LA TOUR D'AUVERGNE-LAURAGAIS"));
  EXPECT_EQ(y.Lignes[0].Division, U("TERMINALE STI2D GROUPE B"));
  const LigneYPareo& l = y.Lignes[1];
  EXPECT_EQ(l.Nom, U("LEFEVRE"));
  EXPECT_EQ(l.Prenom, U("Éloïse"));
  EXPECT_EQ(l.Matricule, U("12345678901"));
  EXPECT_EQ(l.responsable, U("MULLER ANNE"));
  EXPECT_EQ(l.TireNom, l.responsable);
  EXPECT_EQ(l.adresse2Resp, QString());
  EXPECT_EQ(l.VilleResp, U("SAINT-ETIENNE"));
  EXPECT_EQ(l.telResp, U("0612345678"));
  EXPECT_EQ(l.Regime, U("DEMI-PENSION"));
  EXPECT_EQ(l.Division, U("2NDE B"));
  EXPECT_EQ(l.IBAN, QString());
}

// Every case of the YParéo import in one file (rows taken from the last to the first).
TEST_F(ImportYPareoTest, FindsOrCreatesLearnersWithGuardiansRegimesAndBadges) {
  TImportYPareo& y = importer(
      {
          U("JUMEAU;Léo;m2;;;;;;;;DEMI-PENSION IMP;2NDE X"),                       // matricule tells M2
          U("JUMEAU;Léo;;;;;;;;;;"),                                             // no matricule: homonymie
          U("EXTERNELEVE;Sam;;;;;;;;;Externe Imp;2NDE X"),                       // external: no badge
          U("GARDE;Anna;;NOUVEAU;Parent;9 rue Basse;;69002;Lyon;;;"),            // "Responsable" Non: kept
          U("SANSRESP;Paul;;;;;;;;;;"),                                          // empty guardian row made
          U("INELONG;Max;12345678901;Roux;Eve;;;;;0612345678;DEMI-PENSION IMP;NOUVDIV;FR76XXXX"),  // bad IBAN
          U("HOMONYME;Jean;;Vidal;Luc;;;;;;;BTS B;FR1420041010050500013M02606"),  // B's Jean moved to A
      },
      options());

  EXPECT_EQ(col("INDIVIDU", I::JumeauM2, "REGIME").toInt(), I::RegimeDP);
  EXPECT_EQ(col("INDIVIDU", I::JumeauM2, "MATRICULE").toString(), U("m2"));
  EXPECT_EQ(col("INDIVIDU", I::JumeauM2, "BADGE").toInt(), 830602);  // after Max's, 830600 being taken
  EXPECT_TRUE(col("INDIVIDU", I::JumeauM1, "REGIME").isNull());
  EXPECT_TRUE(col("INDIVIDU", I::JumeauM1, "BADGE").isNull());

  const int sam = idDe("EXTERNELEVE", "Sam", I::EtabA);
  ASSERT_NE(sam, 0);
  EXPECT_EQ(col("INDIVIDU", sam, "REGIME").toInt(), I::RegimeExterne);
  EXPECT_TRUE(col("INDIVIDU", sam, "BADGE").isNull());
  EXPECT_EQ(col("INDIVIDU", sam, "STATUT").toInt(), 1);
  EXPECT_FALSE(col("INDIVIDU", sam, "RESPONSABLE").isNull());

  EXPECT_EQ(col("INDIVIDU", I::Garde, "RESPONSABLE").toInt(), I::RespDurand);
  EXPECT_EQ(col("RESPONSABLE", I::RespDurand, "RESPONSABLE").toString(), U("DURAND Marc"));
  EXPECT_EQ(col("RESPONSABLE", I::RespDurand, "ADRESSE1").toString(), U("1 rue Haute"));

  const int resp = col("INDIVIDU", I::SansResp, "RESPONSABLE").toInt();
  ASSERT_NE(resp, 0);
  EXPECT_EQ(col("RESPONSABLE", resp, "RESPONSABLE").toString(), QString());
  EXPECT_EQ(col("INDIVIDU", I::SansResp, "BADGE").toInt(), 830502);

  const int max = idDe("INELONG", "Max", I::EtabA);
  EXPECT_EQ(col("INDIVIDU", max, "MATRICULE").toString(), U("12345678901"));
  EXPECT_EQ(col("INDIVIDU", max, "BADGE").toInt(), 830601);
  const int roux = col("INDIVIDU", max, "RESPONSABLE").toInt();
  EXPECT_EQ(col("RESPONSABLE", roux, "RESPONSABLE").toString(), U("ROUX EVE"));
  EXPECT_EQ(col("RESPONSABLE", roux, "TELEPHONE").toString(), U("0612345678"));
  EXPECT_TRUE(col("RESPONSABLE", roux, "RIB").toString().isEmpty());
  const int nouvdiv = col("INDIVIDU", max, "DIVISION").toInt();
  EXPECT_EQ(col("DIVISION", nouvdiv, "ETABLISSEMENT").toInt(), I::EtabA);

  EXPECT_EQ(col("INDIVIDU", I::JeanB, "ETABLISSEMENT").toInt(), I::EtabA);
  EXPECT_EQ(col("INDIVIDU", I::JeanB, "DIVISION").toInt(), I::DivBtsB);  // he had one; "Division" Non
  const int vidal = col("INDIVIDU", I::JeanB, "RESPONSABLE").toInt();
  EXPECT_EQ(col("RESPONSABLE", vidal, "RIB").toString(), U("FR1420041010050500013M02606"));

  EXPECT_EQ(y.Log, (QStringList{U("Début importation"), U("INELONG Max : IBAN invalide : FR76XXXX"), U("Fin importation")}));
  const QList<LigneYPareo> rapport = y.LignesRapport();
  ASSERT_EQ(rapport.size(), 1);
  EXPECT_EQ(rapport[0].NIndiv, 2);
  EXPECT_EQ(rapport[0].Message, U(" homonymie"));
}

// "Affecter aux externes", and "Régime", "Division", "Responsable" Oui.
TEST_F(ImportYPareoTest, TheOptionsAllowTheChanges) {
  OptionsYPareo o = options();
  o.affecterExternes = o.modifierRegime = o.modifierDivision = o.modifierResponsable = true;
  importer({U("GARDE;Anna;;NOUVEAU;Parent;9 rue Basse;;69002;Lyon;;DEMI-PENSION IMP;COMMUNE"),
            U("EXTERNELEVE;Sam;;;;;;;;;Externe Imp;2NDE X")},
           o);
  EXPECT_EQ(col("INDIVIDU", I::Garde, "REGIME").toInt(), I::RegimeDP);
  EXPECT_EQ(col("INDIVIDU", I::Garde, "DIVISION").toInt(), I::DivCommuneA);
  EXPECT_EQ(col("INDIVIDU", I::Garde, "RESPONSABLE").toInt(), I::RespDurand);
  EXPECT_EQ(col("RESPONSABLE", I::RespDurand, "RESPONSABLE").toString(), U("NOUVEAU PARENT"));
  EXPECT_EQ(col("RESPONSABLE", I::RespDurand, "VILLE").toString(), U("LYON"));
  // A row without IBAN leaves the account.
  EXPECT_EQ(col("RESPONSABLE", I::RespDurand, "RIB").toString(), U("FR7630004000031234567890143"));
  // Rows from the last: Sam takes the first free badge, then Anna.
  EXPECT_EQ(col("INDIVIDU", idDe("EXTERNELEVE", "Sam", I::EtabA), "BADGE").toInt(), 830601);
  EXPECT_EQ(col("INDIVIDU", I::Garde, "BADGE").toInt(), 830602);
}

// An IBAN is one however the file groups its characters: written in groups
// of four (33 characters for a French one) the learner is imported and his
// guardian holds the account.
TEST_F(ImportYPareoTest, AnIbanWrittenInGroupsIsTheGuardiansAccount) {
  struct Cas {
    const char* nom;
    const char* iban;
  };
  const Cas cas[] = {{"IBANGROUPES", "FR76 3000 6000 0112 3456 7890 189"},
                     {"IBANESPACES", "FR76  3000 6000 0112 3456 7890 189 "},
                     {"IBANCOLLE", "FR7630006000011234567890189"}};
  QStringList lignes;
  for (const Cas& c : cas)
    lignes << U(c.nom) + U(";Zoé;;Garnier;Hélène;4 rue Haute;;69001;Lyon;0478000000;;;") + U(c.iban);
  TImportYPareo& y = importer(lignes, options());
  int vus = 0;
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    const int id = idDe(c.nom, "Zoé", I::EtabA);
    ASSERT_NE(id, 0);
    const int resp = col("INDIVIDU", id, "RESPONSABLE").toInt();
    EXPECT_EQ(col("RESPONSABLE", resp, "RIB").toString(), U("FR7630006000011234567890189"));
    ++vus;
  }
  EXPECT_EQ(vus, 3);
  EXPECT_EQ(y.Log, (QStringList{U("Début importation"), U("Fin importation")}));
}

// Two workstations importing at once into the provisional establishment of
// one new code, naming the same new divisions: one establishment, one row
// per division in it.
TEST_F(ImportYPareoTest, TwoImportsIntoANewEstablishmentMakeItOnce) {
  const QString modele = U("POSTE%1;Eleve%2;;;;;;;;;EXTERNEC%4;DIVZ%3");
  const QString fichiers[2] = {fichierPoste(0, {U("entête")}, 30, modele), fichierPoste(1, {U("entête")}, 30, modele)};
  int etablissements[2] = {0, 0};
  const auto erreurs = deuxPostes([&](SqlConnection& connexion, int poste) {
    TDataModuleImport m(nullptr, &connexion);
    TImportYPareo y(m);
    OptionsYPareo o = options();
    o.etablissement = y.AjouterEtablissementProvisoire();
    o.code = U("Z");
    y.LireFichier(fichiers[poste]);
    y.Importer(o);
    etablissements[poste] = y.Etablissement();
  });
  EXPECT_EQ(erreurs[0], QString());
  EXPECT_EQ(erreurs[1], QString());
  ASSERT_EQ(compte(U("select count(*) from ETABLISSEMENT where CODE = 'Z'")), 1);
  const int z = compte(U("select ID from ETABLISSEMENT where CODE = 'Z'"));
  EXPECT_EQ(etablissements[0], z);
  EXPECT_EQ(etablissements[1], z);
  EXPECT_EQ(compte(U("select count(*) from DIVISION where DESIGNATION starting with 'DIVZ'")), 10);
  EXPECT_EQ(compte(U("select count(*) from DIVISION where ETABLISSEMENT = ?"), {z}), 10);
  EXPECT_EQ(compte(U("select count(*) from REGIME where DESIGNATION starting with 'EXTERNEC'")), 5);
  EXPECT_EQ(compte(U("select count(*) from INDIVIDU where ETABLISSEMENT = ? and NOM starting with 'POSTE'"), {z}), 60);
  EXPECT_EQ(compte(U("select count(distinct DIVISION) from INDIVIDU where NOM starting with 'POSTE'")), 10);
  EXPECT_EQ(compte(U("select count(*) from LOCK")), 0);
}

// The provisional establishment becomes the establishment of the code,
// made at once ("Etablissement " + code) with the divisions the run names in
// it: a failed import keeps them, without any individual, and the next run
// of the code uses them; showing it takes no id.
TEST_F(ImportYPareoTest, TheNewEstablishmentIsTheCodesMadeOnceAndKept) {
  int etablissement = 0, division = 0;
  for (bool echec : {true, false}) {
    SCOPED_TRACE(echec);
    if (echec) refuserIndividu("REFUS");
    else exec(U("drop trigger T_TEST_REFUS"));
    RecordingUserInteraction ui;
    ui.reconcileAnswers.push_back(ReconcileAction::Skip);
    const QStringList avant = dump();
    dm = std::make_unique<TDataModuleImport>(nullptr, &sql);
    import = std::make_unique<TImportYPareo>(*dm);
    const int generateur = compte(U("select gen_id(ETABLISSEMENT, 0) from rdb$database"));
    const int provisoire = import->AjouterEtablissementProvisoire();
    EXPECT_EQ(compte(U("select gen_id(ETABLISSEMENT, 0) from rdb$database")), generateur);
    import->LireFichier(ecrire(U("y.csv"), {U("entête"), U("NOUVEL;Ami;;;;;;;;;;NOUVDIV"), U("REFUS;Ami;;;;;;;;;;")}));
    OptionsYPareo o = options();
    o.etablissement = provisoire;
    o.code = U("Y");
    const QString message = MessageErreur([&] { import->Importer(o); });
    const int id = import->Etablissement();
    EXPECT_EQ(col("ETABLISSEMENT", id, "DESIGNATION").toString(), U("Etablissement Y"));
    EXPECT_EQ(col("ETABLISSEMENT", id, "CODE").toString(), U("Y"));
    // No provisional row is left to save: the establishments as stored.
    EXPECT_FALSE(dm->DatasetEtab.Locate(U("DESIGNATION"), NouvelEtablissementDesignation()));
    EXPECT_TRUE(dm->DatasetEtab.Locate(U("ID"), id));
    if (echec) {
      EXPECT_EQ(message, U("Echec de l'importation :Impossible d'enregistrer les individus"));
      etablissement = id;
      division = compte(U("select ID from DIVISION where ETABLISSEMENT = ?"), {id});
      EXPECT_EQ(changements(avant), (QStringList{U("+ETABLISSEMENT|%1").arg(id), U("+DIVISION|%1").arg(division)}));
    } else {
      EXPECT_EQ(message, QString());
      EXPECT_EQ(id, etablissement);
      EXPECT_EQ(compte(U("select count(*) from ETABLISSEMENT where CODE = 'Y'")), 1);
      EXPECT_EQ(compte(U("select count(*) from INDIVIDU where ETABLISSEMENT = ?"), {id}), 2);
      EXPECT_EQ(compte(U("select count(*) from INDIVIDU where DIVISION = ?"), {division}), 1);
      EXPECT_EQ(compte(U("select count(*) from DIVISION where ETABLISSEMENT = ?"), {id}), 1);
    }
  }
}
