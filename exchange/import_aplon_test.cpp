#include "exchange/fichier_aplon.h"
#include "exchange/import_aplon.h"
#include "foundation/common/text_files.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "platform/base/errors.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/lignes_tables.h"
#include "platform/testing/school_import_aplon.h"
#include "platform/testing/test_support.h"
#include <QtCore/QFile>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

namespace P = Ecole::ImportAplon;

namespace {
const char* const kEntete =
    "Code,Nom,Prénom,Classe,Code appellation,Libellé,Nom 1,Prénom 1,Rue,Complément rue,Code postal,Commune,Banque,"
    "Domiciliation,Iban,Bic";
}  // namespace

class ImportAplonTest : public EcoleConnecteeTest {
protected:
  void SetUp() override {
    EcoleConnecteeTest::SetUp();
    P::Ajouter(*db);
  }
  // The CSV files of a workbook already converted: "aplon.1.csv" (the
  // pupils) and, unless `uneFeuille`, "aplon.2.csv".
  QString csv(const QStringList& lignes, bool uneFeuille = false) {
    const QString base = tmp.path() + U("/aplon");
    EcrireLignesFichier(base + U(".1.csv"), lignes, EncodageFichier::Utf8);
    if (!uneFeuille) EcrireLignesFichier(base + U(".2.csv"), {U("Code,Montant")}, EncodageFichier::Utf8);
    else QFile::remove(base + U(".2.csv"));
    return base + U(".xlsx");
  }
  // A file read (kept CSV files), its codes mapped: EXT to EXTERNE, DEX to
  // DEMI-EXTERNE, the others unmapped.
  std::unique_ptr<TFichierAplon> charger(const QStringList& lignes) {
    auto f = std::make_unique<TFichierAplon>(&sql);
    f->ConserverCsv = true;
    f->NomFichier = csv(QStringList{U(kEntete)} + lignes);
    f->ChargerFichier();
    for (auto& r : f->RegimeSconetVRK()) {
      if (r.ident == U("EXT")) r.rdes = U("EXTERNE");
      if (r.ident == U("DEX")) r.rdes = U("DEMI-EXTERNE");
    }
    EXPECT_TRUE(f->EnregistrerRegimes());
    return f;
  }
  QStringList dump() {
    return LignesTables(*db, {"ETABLISSEMENT", "ORGANISME_BANCAIRE", "VILLE", "RESPONSABLE", "REGIME", "DIVISION",
                              "INDIVIDU", "PORTE_MONNAIE"});
  }
  QVariant col(const char* table, int id, const char* colonne) {
    return scalar(QStringLiteral("select %1 from %2 where ID = ?").arg(QString::fromUtf8(colonne), QString::fromUtf8(table)),
                  {id});
  }
  int idDe(const char* nom, const char* prenom) {
    return scalar(U("select max(ID) from INDIVIDU where NOM = ? and PRENOM = ?"), {U(nom), U(prenom)}).toInt();
  }
  int sansPorteMonnaie() {
    return scalar(U("select count(*) from INDIVIDU i where not exists (select 1 from PORTE_MONNAIE p where p.INDIVIDU = i.ID)"))
        .toInt();
  }
  OptionsImportAplon options() const {
    OptionsImportAplon o;
    o.etablissement = P::Etab;
    o.premierBadge = 630600;
    return o;
  }
  RecordingUserInteraction ui;
};

// ================================================================ the file

TEST_F(ImportAplonTest, TheFileIsReadWithItsTitlesAnyCase) {
  TFichierAplon f(&sql);
  f.ConserverCsv = true;
  f.NomFichier = csv({U("NOM;PRENOM;CLASSE;CODE APPELLATION;CODE;RUE"),
                      U("DUPONT;Marie;2nde a;dp;1;=\"+33 4 78\""),
                      U("SANS;Classe;;int;2;x"),
                      U(""),
                      U("MOREL;Léo;2NDE A;dp;3;\"12; rue X\"")});
  f.ChargerFichier();
  EXPECT_EQ(f.ColonneDuChamp(U("Code appellation")), 3);
  EXPECT_EQ(f.ColonneDuChamp(U("Iban")), -1);
  // Lines of more than 20 characters, the header's included: not "SANS…".
  EXPECT_EQ(f.NombreEnregistrements, 3);
  // The line without division is not stored, its regime is listed.
  ASSERT_EQ(f.SconetCDS().size(), 2u);
  EXPECT_EQ(f.Valeur(0, U("Nom")), U("DUPONT"));
  EXPECT_EQ(f.Valeur(0, U("Rue")), U("+33 4 78"));
  EXPECT_EQ(f.Valeur(1, U("Rue")), U("12; rue X"));
  EXPECT_EQ(f.Valeur(1, U("Iban")), QString());
  ASSERT_EQ(f.RegimeSconetVRK().size(), 2u);
  EXPECT_EQ(f.RegimeSconetVRK()[0].ident, U("DP"));
  EXPECT_EQ(f.RegimeSconetVRK()[1].ident, U("INT"));
  ASSERT_EQ(f.DivisionSconetCDS().size(), 1u);
  EXPECT_EQ(f.DivisionSconetCDS()[0].designation, U("2nde a"));
  // The codes are recorded in REGIME_APLON once.
  EXPECT_EQ(scalar(U("select count(*) from REGIME_APLON")).toInt(), 2);
  f.ChargerFichier();
  EXPECT_EQ(scalar(U("select count(*) from REGIME_APLON")).toInt(), 2);
}

// A street typed on two lines reaches the file as a quoted value holding a
// line break: one pupil, the break read as a blank, and no second line made
// of the street's end and the later columns.
TEST_F(ImportAplonTest, AStreetOverTwoLinesIsOneRecord) {
  TFichierAplon f(&sql);
  f.ConserverCsv = true;
  f.NomFichier = csv({U("NOM;PRENOM;CODE;RUE;CLASSE;CODE APPELLATION"), U("DUPONT;Marie;1;\"12 rue X"),
                      U("Bât. B\";2NDE A;DP"), U("MOREL;Léo;3;4 rue Y;2NDE A;DP")});
  f.ChargerFichier();
  ASSERT_EQ(f.SconetCDS().size(), 2u);
  EXPECT_EQ(f.Valeur(0, U("Rue")), U("12 rue X Bât. B"));
  EXPECT_EQ(f.Valeur(0, U("Classe")), U("2NDE A"));
  EXPECT_EQ(f.Valeur(1, U("Nom")), U("MOREL"));
  ASSERT_EQ(f.DivisionSconetCDS().size(), 1u);
  EXPECT_EQ(f.RegimeSconetVRK().size(), 1u);
}

TEST_F(ImportAplonTest, AFileThatCannotBeUsedSaysWhy) {
  struct Cas {
    QStringList lignes;
    bool uneFeuille;
    bool reponse;
    const char* message;
  };
  const Cas cas[] = {
      {{U("Nom;Prénom;Classe;Code")}, false, true,
       "Des champs obligatoires manquent au fichier  :  - Code appellation"},
      {{U("Nom Prénom Classe")}, false, true,
       "Le fichier semble avoir un format incorrect (le séparateur de champ du fichier csv doit être \",\" ou \";\""},
      {{U("Nom;Prénom;Classe;Code appellation;Code")}, true, false, "Importation annulée"},
  };
  for (const Cas& c : cas) {
    TFichierAplon f(&sql);
    f.ConserverCsv = true;
    f.NomFichier = csv(c.lignes, c.uneFeuille);
    QStringList questions;
    f.Question = [&](const QString& q) {
      questions << q;
      return c.reponse;
    };
    try {
      f.ChargerFichier();
      ADD_FAILURE() << c.message;
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), U(c.message));
    }
    EXPECT_EQ(questions.size(), c.uneFeuille ? 1 : 0);
  }
}

// A real two-sheet workbook, converted; a code mapped once is proposed
// again; an unmapped code makes (or takes) the regime named after it.
TEST_F(ImportAplonTest, AWorkbookIsConvertedAndTheCorrespondenceKept) {
  const QString chemin = tmp.path() + U("/aplon.xlsx");
  lxw_workbook* wb = workbook_new(QFile::encodeName(chemin).constData());
  lxw_worksheet* eleves = workbook_add_worksheet(wb, "Eleves");
  const QStringList titres = U(kEntete).split(QLatin1Char(','));
  for (int c = 0; c < titres.size(); ++c) worksheet_write_string(eleves, 0, lxw_col_t(c), titres[c].toUtf8().constData(), nullptr);
  const char* ligne[] = {"1", "NEUF", "Ana", "TAPL", "DEX"};
  for (int c = 0; c < 5; ++c) worksheet_write_string(eleves, 1, lxw_col_t(c), ligne[c], nullptr);
  worksheet_write_string(eleves, 2, 0, "2", nullptr);
  worksheet_write_string(eleves, 2, 1, "AUTRE", nullptr);
  worksheet_write_string(eleves, 2, 2, "Ben", nullptr);
  worksheet_write_string(eleves, 2, 3, "TAPL", nullptr);
  worksheet_write_string(eleves, 2, 4, "INCONNU", nullptr);
  worksheet_write_string(workbook_add_worksheet(wb, "Finances"), 0, 0, "Code", nullptr);
  ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);

  TFichierAplon f(&sql);
  f.NomFichier = chemin;
  f.ChargerFichier();
  ASSERT_EQ(f.SconetCDS().size(), 2u);
  EXPECT_EQ(f.Valeur(1, U("Code appellation")), U("INCONNU"));
  for (auto& r : f.RegimeSconetVRK())
    if (r.ident == U("DEX")) r.rdes = U("DEMI-EXTERNE");
  ASSERT_TRUE(f.EnregistrerRegimes());
  EXPECT_EQ(col("REGIME", P::DemiExterne, "REGIME_APLON").toString(), U("DEX"));
  const int inconnu = scalar(U("select ID from REGIME where DESIGNATION = 'INCONNU'")).toInt();
  ASSERT_GT(inconnu, 0);
  EXPECT_EQ(col("REGIME", inconnu, "REGIME_APLON").toString(), U("INCONNU"));
  EXPECT_EQ(f.RegimeSconetVRK()[1].rid, inconnu);

  // The next reading proposes both again; no second INCONNU regime.
  TFichierAplon suivant(&sql);
  suivant.NomFichier = chemin;
  suivant.ChargerFichier();
  EXPECT_EQ(suivant.RegimeSconetVRK()[0].rdes, U("DEMI-EXTERNE"));
  EXPECT_EQ(suivant.RegimeSconetVRK()[1].rdes, U("INCONNU"));
  ASSERT_TRUE(suivant.EnregistrerRegimes());
  EXPECT_EQ(scalar(U("select count(*) from REGIME where DESIGNATION = 'INCONNU'")).toInt(), 1);
}

// ================================================================ the lines

TEST_F(ImportAplonTest, EachLineIsCreatedModifiedLeftOrRefused) {
  const int sansAvant = sansPorteMonnaie();
  ASSERT_GT(sansAvant, 0);
  auto f = charger({
      U("1,LEGRAND,Jean Pierre Paul,TAPL,DEX,,,,,,,,,,,"),                    // JEAN-PIERRE: Modification
      U("2,LEGRAND,Jean Jacques,TAPL,DEX,,,,,,,,,,,"),                        // first name alone: doublon
      U("3,ROUX,Emma,TAPL,DEX,,,,,,,,,,,"),                                   // two namesakes: doublon
      U("4,BLANC,Louis,1APL,DEX,,,,,,,,,,,"),                                 // identique
      U("5,NOUVEAU,Ext,NOUVDIV,EXT,,,,,,,,,,,"),                              // EXTERNE: no badge
      U("6,NOUVEAU,Dex,NOUVDIV,DEX,,DURAND,Anne,\"3, rue Basse\",,69002,Lyon,#N/A,Villeurbanne,"
        "FR76 3000 4000 0312 3456 7890 143,CMCIFRPP"),                       // new guardian, both groups
  });
  TImportAplon import(*f, &sql);
  const ResultatImportAplon r = import.Importer(options());
  EXPECT_EQ(r.crees, 2);
  EXPECT_EQ(r.modifies, 1);
  EXPECT_EQ(r.identiques, 1);
  EXPECT_EQ(r.doublons, 2);
  EXPECT_EQ(r.divisionsCreees, 1);
  EXPECT_EQ(import.Journal,
            QStringList({U("LEGRAND Jean Jacques\t: Individu non traité : prénom proche de JEAN-PAUL"),
                         U("ROUX Emma\t: Individu non traité :  Plusieurs fiches portent ce nom/prénom")}));
  auto statut = [&](const char* code) {
    for (size_t i = 0; i < f->SconetCDS().size(); ++i)
      if (f->Valeur(int(i), U("Code")) == U(code)) return f->SconetCDS()[i].ImportStatut;
    return QString();
  };
  EXPECT_EQ(statut("1"), U("Modification"));
  EXPECT_EQ(statut("2"), U("doublon"));
  EXPECT_EQ(statut("4"), U("identique"));
  EXPECT_EQ(statut("6"), U("Creation"));

  // JEAN-PIERRE renamed as the file has him; his brother untouched.
  EXPECT_EQ(col("INDIVIDU", P::JeanPierre, "PRENOM").toString(), U("Jean Pierre Paul"));
  EXPECT_EQ(col("INDIVIDU", P::JeanPaul, "PRENOM").toString(), U("JEAN-PAUL"));
  // TAPL now a lycée's division; NOUVDIV made with the lycée's cycle.
  EXPECT_EQ(col("DIVISION", P::DivTapl, "CYCLE").toInt(), 2);
  const int ext = idDe("NOUVEAU", "Ext"), dex = idDe("NOUVEAU", "Dex");
  EXPECT_EQ(col("DIVISION", col("INDIVIDU", dex, "DIVISION").toInt(), "DESIGNATION").toString(), U("NOUVDIV"));
  // Badges: EXTERNE none; DEMI-EXTERNE ("EXT" at its sixth letter) one.
  EXPECT_EQ(col("INDIVIDU", ext, "REGIME").toInt(), 6);
  EXPECT_TRUE(col("INDIVIDU", ext, "BADGE").isNull());
  EXPECT_EQ(col("INDIVIDU", dex, "BADGE").toInt(), 630600);
  EXPECT_EQ(col("INDIVIDU", dex, "ETABLISSEMENT").toInt(), P::Etab);
  // The new guardians (legal and scholarship): civil and financial data,
  // the IBAN compact, no bank for "#N/A".
  for (const char* lien : {"RESPONSABLE", "RESPONSABLE_BOURSE"}) {
    const int resp = col("INDIVIDU", dex, lien).toInt();
    ASSERT_GT(resp, 0) << lien;
    EXPECT_EQ(col("RESPONSABLE", resp, "RESPONSABLE").toString(), U("DURAND Anne"));
    EXPECT_EQ(col("RESPONSABLE", resp, "ADRESSE1").toString(), U("3, rue Basse"));
    EXPECT_EQ(col("RESPONSABLE", resp, "TIRE_BENEFICIAIRE").toString(), U("DURAND Anne"));
    EXPECT_EQ(col("RESPONSABLE", resp, "RIB").toString(), U("FR7630004000031234567890143"));
    EXPECT_TRUE(col("RESPONSABLE", resp, "ORGANISME").isNull());
    EXPECT_EQ(col("RESPONSABLE", resp, "DOMICILIATION").toInt(), P::Villeurbanne);
  }
  EXPECT_EQ(sansPorteMonnaie(), 0);
  EXPECT_EQ(r.portesMonnaie, sansAvant + 2);

  // A second run finds everyone again: nothing new, no wallet.
  TImportAplon encore(*f, &sql);
  const ResultatImportAplon r2 = encore.Importer(options());
  EXPECT_EQ(r2.crees, 0);
  EXPECT_EQ(r2.identiques, 4);
  EXPECT_EQ(r2.portesMonnaie, 0);
}

// The options of existing individuals: "Régime" gives the badge and the
// mapped regime; "Coordonnées financières" rewrites the account, the same
// IBAN with blanks being no change.
TEST_F(ImportAplonTest, TheOptionsLetExistingIndividualsChange) {
  auto f = charger({U("1,BLANC,Louis,TAPL,EXT,,LEGRAND,Marc,,,,,CIC,Villeurbanne,FR76 3000 4000 0312 3456 7890 143,")});
  OptionsImportAplon o = options();
  o.regime = o.division = o.financieres = true;
  TImportAplon import(*f, &sql);
  const ResultatImportAplon r = import.Importer(o);
  EXPECT_EQ(r.modifies, 1);
  EXPECT_EQ(col("INDIVIDU", P::Louis, "REGIME").toInt(), 6);
  EXPECT_EQ(col("INDIVIDU", P::Louis, "DIVISION").toInt(), P::DivTapl);
  EXPECT_EQ(col("INDIVIDU", P::Louis, "BADGE").toInt(), 630502);
  const int resp = col("INDIVIDU", P::Louis, "RESPONSABLE").toInt();
  EXPECT_EQ(col("RESPONSABLE", resp, "RIB").toString(), U("FR7630004000031234567890143"));
  EXPECT_EQ(col("RESPONSABLE", resp, "ORGANISME").toInt(), P::Cic);
  // Again: the guardian's account the same, Louis identical.
  TImportAplon encore(*f, &sql);
  EXPECT_EQ(encore.Importer(o).identiques, 1);
}

// Values longer than the columns they go to: a name, a division, a regime
// code, a town or a bank kept cut, a postal code left out, each with the
// line and the pupil in the log; the pupil is imported (not refused with
// the database's "string right truncation" naming no one).
TEST_F(ImportAplonTest, ValuesLongerThanTheirColumnsAreCutOrLeftOutWithALogLine) {
  const QString nom = U("O'CONNOR-DE LA ROCHEFOUCAULD D'ESCLAIBES-SAINT-ÉTIENNE DU MONT");                // 62
  const QString classe = U("TERMINALE STI2D - SPÉCIALITÉ ÉNERGIES ET ENVIRONNEMENT");                    // 54
  const QString code = U("INTERNE-EXTERNÉ-ALTERNANT-LONG");                                             // 30
  const QString nom1 = U("DE LA CHÂTAIGNERAIE-D'ARTAGNAN DE MONTMORENCY-LAVAL ET SAINT-ÉLOI");          // 65
  const QString prenom1 = U("Jean-François Marie-Hélène Éloïse Geneviève");                             // 43
  const QString banque = U("CRÉDIT AGRICOLE MUTUEL CENTRE-EST - CAISSE RÉGIONALE DE CRÉDIT AGRICOLE MUTUEL DE LYON ET DU RHÔNE SUD");
  const QString domiciliation = U("VILLEURBANNE - AGENCE DES GRATTE-CIEL - CENTRE D'AFFAIRES DES ENTREPRISES");
  auto f = charger({U("1,\"%1\",Anne-Laure,%2,%3,,\"%4\",%5,8 rue Pasteur,,69100 CEDEX 03,Villeurbanne,\"%6\",\"%7\",,")
                        .arg(nom, classe, code, nom1, prenom1, banque, domiciliation)});
  ASSERT_EQ(f->SconetCDS().size(), 1u);
  EXPECT_EQ(f->Valeur(0, U("Nom")), nom.left(50));
  EXPECT_EQ(f->Valeur(0, U("Classe")), classe.left(40));
  EXPECT_EQ(f->Valeur(0, U("Code appellation")), code.left(20));
  EXPECT_EQ(f->Valeur(0, U("Code postal")), QString());
  EXPECT_EQ(f->Valeur(0, U("Banque")), banque.left(100));
  EXPECT_EQ(f->Valeur(0, U("Domiciliation")), domiciliation.left(70));
  const QString qui = U(" : ") + nom.left(50) + U(" Anne-Laure");
  EXPECT_EQ(f->Journal,
            QStringList({U("Ligne 2 : Nom « %1 » de 62 caractères, seuls les 50 premiers sont gardés").arg(nom) + qui,
                         U("Ligne 2 : Classe « %1 » de 54 caractères, seuls les 40 premiers sont gardés").arg(classe) + qui,
                         U("Ligne 2 : Code appellation « %1 » de 30 caractères, seuls les 20 premiers sont gardés").arg(code) + qui,
                         U("Valeur trop longue pour la rubrique Code postal : 69100 CEDEX 03") + qui + U(" (ligne 2)"),
                         U("Ligne 2 : Banque « %1 » de 102 caractères, seuls les 100 premiers sont gardés").arg(banque) + qui,
                         U("Ligne 2 : Domiciliation « %1 » de 73 caractères, seuls les 70 premiers sont gardés").arg(domiciliation) + qui}));
  // The cut code is recorded for the next import.
  EXPECT_EQ(scalar(U("select count(*) from REGIME_APLON where IDENT = ?"), {code.left(20)}).toInt(), 1);

  TImportAplon import(*f, &sql);
  const ResultatImportAplon r = import.Importer(options());
  EXPECT_EQ(r.crees, 1);
  const int id = scalar(U("select max(ID) from INDIVIDU where NOM = ?"), {nom.left(50)}).toInt();
  ASSERT_GT(id, 0) << import.Journal.join(U("\n")).toStdString();
  EXPECT_EQ(col("DIVISION", col("INDIVIDU", id, "DIVISION").toInt(), "DESIGNATION").toString(), classe.left(40).toUpper());
  const QString nomResponsable = (nom1 + U(" ") + prenom1).left(100);
  for (const char* lien : {"RESPONSABLE", "RESPONSABLE_BOURSE"}) {
    const int resp = col("INDIVIDU", id, lien).toInt();
    ASSERT_GT(resp, 0) << lien;
    EXPECT_EQ(col("RESPONSABLE", resp, "RESPONSABLE").toString(), nomResponsable);
    EXPECT_EQ(col("RESPONSABLE", resp, "TIRE_BENEFICIAIRE").toString(), nomResponsable);
    EXPECT_TRUE(col("RESPONSABLE", resp, "CODE_POSTAL").isNull());
  }
  // The guardian's name cut is said once for the line, not once per guardian.
  EXPECT_EQ(import.Journal,
            QStringList{U("Ligne 2 : responsable « %1 » de 109 caractères, seuls les 100 premiers sont gardés : %2 Anne-Laure")
                            .arg(nom1 + U(" ") + prenom1, nom.left(50))});
}

// ================================================================ nothing half-written

TEST_F(ImportAplonTest, AStopOrAFailedWalletWritesNothing) {
  auto f = charger({U("1,NEUF,Un,TAPL,DEX,,,,,,,,,,,"), U("2,NEUF,Deux,TAPL,DEX,,,,,,,,,,,"),
                    U("3,NEUF,Trois,TAPL,DEX,,,,,,,,,,,"), U("4,NEUF,Quatre,NOUVDIV,DEX,,,,,,,,,,,")});
  const QStringList avant = dump();
  // But for the division a run makes: committed at once, for the other
  // workstations, it stays.
  const QStringList gardee{U("|NOUVDIV|")};
  {
    OptionsImportAplon o = options();
    o.progression = [](int position, int) { return position <= 3; };
    TImportAplon import(*f, &sql);
    try {
      import.Importer(o);
      ADD_FAILURE() << "the stop was not raised";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(),
                U("Importation stoppée : aucun élève n'a été enregistré ; la division créée pendant l'importation est conservée"));
    }
    EXPECT_EQ(LignesSauf(dump(), gardee), LignesSauf(avant, gardee));
    EXPECT_TRUE(f->SconetCDS()[0].ImportStatut.isEmpty());
  }
  exec(U("create exception E_TEST_REFUS 'refusé par le test'"));
  exec(U("create trigger T_TEST_REFUS for PORTE_MONNAIE before insert as begin exception E_TEST_REFUS; end"));
  TImportAplon import(*f, &sql);
  EXPECT_THROW(import.Importer(options()), Error);
  EXPECT_TRUE(import.Journal.last().startsWith(U("Impossible de créer le Porte monnaies forfait pour individu num ")));
  EXPECT_EQ(LignesSauf(dump(), gardee), LignesSauf(avant, gardee));
  EXPECT_EQ(scalar(U("select count(*) from DIVISION where DESIGNATION = 'NOUVDIV'")).toInt(), 1);
}

TEST(ImportAplonRegles, PremierMot) {
  EXPECT_EQ(TImportAplon::PremierMot(U(" jean-pierre")), U("JEAN"));
  EXPECT_EQ(TImportAplon::PremierMot(U("Éloïse Marie")), U("ELOISE"));
  EXPECT_EQ(TImportAplon::PremierMot(U("Léa")), U("LEA"));
}
