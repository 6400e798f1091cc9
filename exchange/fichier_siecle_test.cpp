#include "exchange/siecle_test_support.h"
#include "platform/base/errors.h"
#include <QtCore/QStringEncoder>
#include "platform/testing/lignes_tables.h"
#include <gtest/gtest.h>

namespace S = Ecole::Siecle;

// ------------------------------------------------------------ encodings and titles

struct CasEncodage {
  const char* nom;
  EncodageFichier encodage;
};
class SiecleEncodageTest : public SiecleTest, public ::testing::WithParamInterface<CasEncodage> {};

// Whatever the export's encoding, the accented titles are found (through
// SCONET_FILE for "Prénom" and "Classe", "NOM DE FAMILLE" through its "NOM"
// row) and the accented values come out whole.
TEST_P(SiecleEncodageTest, AccentedTitlesAndNamesReadInEveryEncoding) {
  const QString chemin = ecrire(U("export.csv"),
                                {U("\"INE\";\"NOM DE FAMILLE\";\"Prénom\";\"Classe\";\"Régime\";\"Commune de naissance\""),
                                 U("070111111AA;Hélène-Noël;Zoé;5EME 1;DP4;Besançon")},
                                GetParam().encodage);
  auto f = lire(chemin);
  ASSERT_EQ(f->SconetCDS().size(), 1u);
  EXPECT_EQ(f->Valeur(0, U("nom")), U("HELENE-NOEL"));
  EXPECT_EQ(f->Valeur(0, U("Prénom 1")), U("Zoé"));
  EXPECT_EQ(f->Valeur(0, U("Division")), U("5EME 1"));
  EXPECT_EQ(f->Valeur(0, U("Régime")), U("DP4"));
  EXPECT_EQ(f->Valeur(0, U("Commune de naissance")), U("Besançon"));
  EXPECT_EQ(scalar(U("select count(*) from SCONET_FILE where IS_THE_COL = 1")).toInt(), 3);
}

// A profile that may not import reads a file all the same: the titles are
// matched in memory, SCONET_FILE keeps the marks of the last import.
TEST_F(SiecleTest, ReadingWithoutTheImportRightMarksNoTitle) {
  exec(U("update SCONET_FILE set IS_THE_COL = 1 where COL_TITLE = 'NOM'"));
  const QString chemin = ecrire(U("export.csv"), {U("\"INE\";\"NOM\";\"Prénom\";\"Classe\";\"Régime\""),
                                                  U("070111111AA;Durand;Zoé;5EME 1;DP4")},
                                EncodageFichier::Windows1252);
  TFichierSiecle f(&sql);
  f.ModeSiecle();
  f.NomFichier = chemin;
  f.NoterTitresTrouves = false;
  const QStringList codes = LignesTables(*db, {"REGIME_SCONET"});
  f.ChargerFichier();
  ASSERT_EQ(f.SconetCDS().size(), 1u);
  EXPECT_EQ(f.Valeur(0, U("Prénom 1")), U("Zoé"));
  EXPECT_EQ(f.Valeur(0, U("Division")), U("5EME 1"));
  EXPECT_EQ(scalar(U("select list(COL_TITLE) from SCONET_FILE where IS_THE_COL = 1")).toString(), U("NOM"));
  // The regime code met is listed, not recorded in REGIME_SCONET.
  ASSERT_EQ(f.RegimeSconetVRK().size(), 1u);
  EXPECT_EQ(f.RegimeSconetVRK()[0].ident, U("DP4"));
  EXPECT_EQ(LignesTables(*db, {"REGIME_SCONET"}), codes);
}

// The marks of the last import cleared first: a refusal of the database
// (a full disk stands as one) stops the reading, rather than leave the
// previous file's marks beside this one's.
TEST_F(SiecleTest, ARefusedClearingOfTheMarksStopsTheReading) {
  // The last file had a "Régime" column; this one has none.
  exec(U("insert into SCONET_FILE (FIELDNAME, COL_TITLE, IS_THE_COL) values ('Régime', 'Régime', 1)"));
  exec(U("create exception E_TEST_REFUS 'refusé par le test'"));
  exec(U("create trigger T_TEST_REFUS for SCONET_FILE before update as begin if (new.IS_THE_COL = 0 and "
         "old.IS_THE_COL = 1) then exception E_TEST_REFUS; end"));
  const QString chemin = ecrire(U("export.csv"), {U("\"INE\";\"NOM\";\"Prénom\";\"Classe\""),
                                                  U("070111111AA;Durand;Zoé;5EME 1")},
                                EncodageFichier::Windows1252);
  TFichierSiecle f(&sql);
  f.ModeSiecle();
  f.NomFichier = chemin;
  try {
    f.ChargerFichier();
    FAIL() << "read";
  } catch (const std::exception& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains(U("refusé par le test"))) << e.what();
  }
  EXPECT_EQ(scalar(U("select list(COL_TITLE) from SCONET_FILE where IS_THE_COL = 1")).toString(), U("Régime"));
}

INSTANTIATE_TEST_SUITE_P(Encodages, SiecleEncodageTest,
                         ::testing::Values(CasEncodage{"cp1252", EncodageFichier::Windows1252},
                                           CasEncodage{"utf8", EncodageFichier::Utf8},
                                           CasEncodage{"utf8_bom", EncodageFichier::Utf8AvecBom}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST(TitreColonneEgal, CaseAccentsBlanksQuotesAndFamilyName) {
  struct Cas {
    const char* entete;
    const char* titre;
    bool egal;
  };
  const Cas cas[] = {
      {"NOM DE FAMILLE", "NOM", true},          {"nom de famille resp.", "Nom resp.", true},
      {"Prenom", "prénom", true},               {" \"Code Postal\" ", "code postal", true},
      {"Commune", "Comm une", true},            {"Date naissance", "Date de naissance", false},
      {"NOM", "PRENOM", false},
  };
  for (const Cas& c : cas)
    EXPECT_EQ(TFichierSiecle::TitreColonneEgal(U(c.entete), U(c.titre)), c.egal) << c.entete << " / " << c.titre;
}

// ------------------------------------------------------------ separators and lines

// ',' before ';' in the header makes a comma file, even when the data hold
// ';'; a quoted "12, rue X" keeps its comma and the later columns their
// place; the text formula gives its bare value; '+' and '=' stay.
TEST_F(SiecleTest, CommaFileWithQuotedCommaFormulaAndSigns) {
  auto f = lire(ecrire(U("virgule.csv"),
                       {U("INE,nom,Prénom 1,Division,Ligne 1 Adresse,Tel mobile resp.,Courriel resp.,Observations; remarques"),
                        U("070111111AA,MARTIN;Y,Léa,5EME 1,\"12, rue X\",=\"0612345678\",a+b@x.fr,x")}));
  ASSERT_EQ(f->SconetCDS().size(), 1u);
  EXPECT_EQ(f->Valeur(0, U("nom")), U("MARTIN;Y"));
  EXPECT_EQ(f->Valeur(0, U("Ligne 1 Adresse")), U("12, rue X"));
  EXPECT_EQ(f->Valeur(0, U("Tel mobile resp.")), U("0612345678"));
  EXPECT_EQ(f->Valeur(0, U("Courriel resp.")), U("a+b@x.fr"));
}

TEST_F(SiecleTest, FileMessages) {
  EXPECT_EQ(erreur(tmp.path() + U("/absent.csv")),
            U("Impossible d'ouvrir le fichier SIECLE. Vérifier qu'il n'est pas ouvert par une autre application"));
  EXPECT_EQ(erreur(ecrire(U("sans.csv"), {U("INE nom Division"), U("1 2 3")})),
            U("Le séparateur de champ du fichier csv doit être \",\" ou \";\""));
  EXPECT_EQ(erreur(ecrire(U("manque.csv"), {U("nom;Prénom 1;Régime"), U("A;B;C")})),
            U("Des champs obligatoires manquent au fichier SIECLE :  - INE - Division"));
  EXPECT_EQ(erreur(ecrire(U("vide.csv"), {U("INE;nom;Prénom 1;Division"), U("1;A;B;")})),
            U("Aucune ligne chargée !\rVérifiez le fichier\r Les individus ont-ils des divisions ?"));
}

// Blank lines are skipped, a line without division is counted and not
// stored; the phone of 9 digits gets its leading 0.
TEST_F(SiecleTest, CountersBlankLinesAndPhones) {
  auto f = lire(ecrire(U("lignes.csv"), {U("INE;nom;Prénom 1;Division;Tel maison resp."), U("1;A;Léa;5EME 1;612345678"),
                                         U(""), U("  "), U("2;B;Tom;;0612345678"), U("3;C;Eva;4EME 2;0612345678")}));
  EXPECT_EQ(f->NombreLignesFichier, 6);
  EXPECT_EQ(f->NombreLignesChargees, 2);
  EXPECT_EQ(f->NombreLignesSansDivision, 1);
  EXPECT_EQ(f->Valeur(0, U("Tel maison resp.")), U("0612345678"));
  EXPECT_EQ(f->Valeur(1, U("Tel maison resp.")), U("0612345678"));
  ASSERT_EQ(f->DivisionSconetCDS().size(), 2u);
  EXPECT_EQ(f->DivisionSconetCDS()[0].designation, U("4EME 2"));  // ordered by designation
}

// A file that stops in the middle of its last line (no line end, fewer
// columns than the header): that line is logged and left out, its cut
// regime code is neither listed nor recorded; a complete last line without
// its line end, or a short line inside the file, is read.
TEST_F(SiecleTest, LastLineCutByTheEndOfTheFileIsLeftOut) {
  const QString chemin = tmp.path() + U("/coupe.csv");
  EcrireFichierOctets(chemin, U("INE;nom;Prénom 1;Division;Régime;Ville\r\n"
                                "1;A;Léa;5EME 1;DP4\r\n"
                                "2;B;Tom;5EME 1;DP4;Lyon\r\n"
                                "3;C;Eva;5EME 2;DP").toUtf8());
  auto f = lire(chemin);
  EXPECT_EQ(f->Journal, QStringList{U("-ERREUR, Enregistrement incorrect :3;C;Eva;5EME 2;DP")});
  EXPECT_EQ(f->NombreLignesFichier, 4);
  EXPECT_EQ(f->NombreLignesChargees, 2);
  ASSERT_EQ(f->SconetCDS().size(), 2u);
  EXPECT_EQ(f->Valeur(1, U("nom")), U("B"));
  ASSERT_EQ(f->RegimeSconetVRK().size(), 1u);
  EXPECT_EQ(f->RegimeSconetVRK()[0].ident, U("DP4"));
  ASSERT_EQ(f->DivisionSconetCDS().size(), 1u);
  EXPECT_EQ(scalar(U("select count(*) from REGIME_SCONET where IDENT = 'DP'")).toInt(), 0);

  EcrireFichierOctets(chemin, U("INE;nom;Prénom 1;Division;Régime;Ville\r\n1;A;Léa;5EME 1;DP4;Lyon").toUtf8());
  auto entiere = lire(chemin);
  EXPECT_TRUE(entiere->Journal.isEmpty());
  EXPECT_EQ(entiere->NombreLignesChargees, 1);
}

// An address typed on two or three lines in a spreadsheet reaches the file
// as a quoted value holding line breaks: it is one record (the breaks read
// as blanks), not a second pupil made of the address's end and the later
// columns. A quote never closed within the next lines stays the line's own.
TEST_F(SiecleTest, QuotedValueOverSeveralLinesIsOneRecord) {
  auto f = lire(ecrire(U("adresses.csv"),
                       {U("INE;nom;Prénom 1;Ligne 1 Adresse;Commune resp.;Division;Régime"),
                        U("1;A;Léa;\"12 rue X"), U("Bât. B\";Lyon;5EME 1;DP4"),
                        U("2;B;Tom;\"3 place Y"), U("escalier 2"), U("porte 5\";Nice;5EME 2;DP4"),
                        U("3;C;Eva;\"sans fin;Lyon;5EME 3;DP4"), U("4;D;Zoé;1 rue Z;Lyon;5EME 3;DP4")}));
  EXPECT_TRUE(f->Journal.isEmpty()) << f->Journal.join(U("|")).toStdString();
  EXPECT_EQ(f->NombreLignesFichier, 8);
  ASSERT_EQ(f->SconetCDS().size(), 3u);
  EXPECT_EQ(f->Valeur(0, U("Ligne 1 Adresse")), U("12 rue X Bât. B"));
  EXPECT_EQ(f->Valeur(0, U("Commune resp.")), U("Lyon"));
  EXPECT_EQ(f->Valeur(0, U("Division")), U("5EME 1"));
  EXPECT_EQ(f->Valeur(1, U("Ligne 1 Adresse")), U("3 place Y escalier 2 porte 5"));
  EXPECT_EQ(f->Valeur(1, U("Division")), U("5EME 2"));
  EXPECT_EQ(f->NombreLignesSansDivision, 1);  // the unclosed quote's line
  EXPECT_EQ(f->Valeur(2, U("nom")), U("D"));
  ASSERT_EQ(f->DivisionSconetCDS().size(), 3u);
  EXPECT_EQ(f->RegimeSconetVRK().size(), 1u);
}

// An export saved as Unicode text (UTF-16 behind its byte-order mark, little
// or big endian) is read with its accents, not refused for missing columns.
TEST_F(SiecleTest, Utf16ExportIsRead) {
  for (const auto encodage : {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
    SCOPED_TRACE(int(encodage));
    QStringEncoder encodeur(encodage, QStringConverter::Flag::WriteBom);
    const QString chemin = tmp.path() + U("/unicode.csv");
    EcrireFichierOctets(chemin, encodeur(U("INE;nom;Prénom 1;Division\r\n1;Lefèvre;Hélène;5EME 1\r\n")));
    auto f = lire(chemin);
    ASSERT_EQ(f->SconetCDS().size(), 1u);
    EXPECT_EQ(f->Valeur(0, U("nom")), U("LEFEVRE"));
    EXPECT_EQ(f->Valeur(0, U("Prénom 1")), U("Hélène"));
    EXPECT_EQ(f->NombreLignesFichier, 2);
  }
}

// Slashes, then dots; an impossible date stays empty with its log line.
TEST_F(SiecleTest, BirthDates) {
  auto f = lire(ecrire(U("dates.csv"), {U("INE;nom;Prénom 1;Division;Date de naissance"), U("1;A;Léa;5EME 1;05/03/2010"),
                                        U("2;B;Tom;5EME 1;05.03.2010"), U("3;C;Eva;5EME 1;31/02/2010"),
                                        U("4;D;Ana;5EME 1;")}));
  ASSERT_EQ(f->SconetCDS().size(), 4u);
  EXPECT_EQ(f->SconetCDS()[0].dateNaissance, QDate(2010, 3, 5));
  EXPECT_EQ(f->SconetCDS()[1].dateNaissance, QDate(2010, 3, 5));
  EXPECT_TRUE(f->SconetCDS()[2].dateNaissance.isNull());
  EXPECT_TRUE(f->SconetCDS()[3].dateNaissance.isNull());
  EXPECT_EQ(f->Journal, QStringList{U("Format de date de naissance incorrect 31/02/2010 : C Eva (ligne 4)")});
  EXPECT_TRUE(f->SconetCDS()[2].dateIllisible);
  EXPECT_FALSE(f->SconetCDS()[3].dateIllisible) << "an empty date is no error";
}

// Two titles of one field both found: the later column wins, and neither
// column is left for another field.
TEST_F(SiecleTest, TwoColumnsForOneFieldLaterWinsBothUsed) {
  exec(U("insert into SCONET_FILE (FIELDNAME, COL_TITLE) values ('Commune resp.', 'Ville')"));
  exec(U("insert into SCONET_FILE (FIELDNAME, COL_TITLE) values ('Commune resp.', 'Localité')"));
  exec(U("insert into SCONET_FILE (FIELDNAME, COL_TITLE) values ('Commune de naissance', 'Ville')"));
  auto f = lire(ecrire(U("deux.csv"), {U("INE;nom;Prénom 1;Division;Ville;Localité"), U("1;A;Léa;5EME 1;Lyon;Bron")}));
  EXPECT_EQ(f->Colonne(U("Commune resp.")), 5);
  EXPECT_EQ(f->Valeur(0, U("Commune resp.")), U("Bron"));
  EXPECT_LT(f->Colonne(U("Commune de naissance")), 0);
}

// A second file of the same window is mapped anew; the regime codes are
// recorded once in REGIME_SCONET, in capitals, and take the designation of
// the regime already mapped to them.
TEST_F(SiecleTest, SecondReadingRemapsAndRecordsRegimeCodesOnce) {
  exec(U("update REGIME set REGIME_SCONET = 'DP4' where ID = ?"), {Ecole::Regime::Forfait4});
  TFichierSiecle f(&sql);
  f.ModeSiecle();
  f.NomFichier = ecrire(U("un.csv"), {U("INE;nom;Prénom 1;Division;Régime"), U("1;A;Léa;5EME 1;dp4"), U("2;B;Tom;5EME 1;EXT")});
  f.ChargerFichier();
  f.NomFichier = ecrire(U("deux.csv"), {U("Régime;Division;INE;Prénom 1;nom"), U("Dp4;4EME 2;3;Eva;C")});
  f.ChargerFichier();
  ASSERT_EQ(f.SconetCDS().size(), 1u);
  EXPECT_EQ(f.Valeur(0, U("nom")), U("C"));
  EXPECT_EQ(f.Valeur(0, U("Division")), U("4EME 2"));
  ASSERT_EQ(f.RegimeSconetVRK().size(), 2u);
  EXPECT_EQ(f.RegimeSconetVRK()[0].ident, U("DP4"));
  EXPECT_EQ(f.RegimeSconetVRK()[0].rdes, scalar(U("select DESIGNATION from REGIME where ID = 1")).toString());
  EXPECT_EQ(f.RegimeSconetVRK()[1].ident, U("EXT"));
  EXPECT_TRUE(f.RegimeSconetVRK()[1].rdes.isEmpty());
  EXPECT_EQ(scalar(U("select count(*) from REGIME_SCONET where upper(IDENT) in ('DP4', 'EXT')")).toInt(), 2);
  EXPECT_EQ(f.DivisionSconetCDS().size(), 2u);
  EXPECT_TRUE(f.RegimesEnregistrables());
}

// The import order is Division, nom, "Prénom 1" descending, INE; the repeat
// of a line (same INE, name, first given name) is left out.
TEST_F(SiecleTest, IndexOrderAndRepeatedLines) {
  auto f = lire(ecrire(U("ordre.csv"), {U("INE;nom;Prénom 1;Division"), U("1;MARTIN;Anna;5EME 1"),
                                        U("2;MARTIN;Zoé;5EME 1"), U("1;MARTIN;Anna;5EME 1"), U("3;ARNAUD;Eva;5EME 1"),
                                        U("4;ARNAUD;Eva;4EME 2")}));
  EXPECT_EQ(f->OrdreIndexDivision(), (std::vector<int>{4, 3, 1, 0, 2}));
  f->MarquerDoublons();
  EXPECT_EQ(f->LignesAImporter(), (std::vector<int>{4, 3, 1, 0}));
  EXPECT_EQ(f->SconetCDS()[2].Doublon, 1);
}
