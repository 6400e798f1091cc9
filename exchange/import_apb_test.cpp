#include "exchange/import_apb.h"
#include "exchange/import_simple_test_support.h"
#include "foundation/common/bank_settings.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include "platform/testing/school_import_apb.h"
#include <gtest/gtest.h>

namespace A = Ecole::ImportAPB;

class ImportElevesTest : public ImportSimpleTest {
protected:
  void SetUp() override {
    ImportSimpleTest::SetUp();
    A::Ajouter(*db);
    dm = std::make_unique<TDataModuleImport>(nullptr, &sql);
  }
  OptionsImportEleves options(int etablissement = A::EtabL, const char* code = "L") const {
    OptionsImportEleves o;
    o.etablissement = etablissement;
    o.code = U(code);
    o.premierBadge = A::BadgePris;
    return o;
  }
  int regimeGep(const char* code) {
    return compte(U("select count(*) from REGIME where GEP = ?"), {U(code)}) == 1
               ? scalar(U("select ID from REGIME where GEP = ?"), {U(code)}).toInt()
               : -compte(U("select count(*) from REGIME where GEP = ?"), {U(code)});
  }
  std::unique_ptr<TDataModuleImport> dm;
  RecordingUserInteraction ui;
};

// ================================================================ APB

// Quoted fields, the regime choice on the fifth piece, skipped lines, the
// matricule kept whole, the photo after the regime (or in the seventh
// place after an empty sixth).
TEST_F(ImportElevesTest, ApbReadsTheTextFile) {
  TImportAPB apb(*dm);
  apb.LireFichier(ecrire(U("apb.txt"),
                         {U(""),
                          U("\"12345678901\";\"Lefèvre\";\"Éloïse\";\"2nde b\";\"E\";\"photos\\eloise.jpg\""),
                          U("\"M2\";\"\";\"Sans\";\"2NDE\";\"E\""),
                          U("\"seul\""),
                          U("\"M3\";\"DEMI\";\"Pension\";\"2NDE\";\"D\""),
                          U("\"M4\";\"ANCIEN\";\"Format\";\"2NDE\";\"E\";\"\";\"photos\\ancien.jpg\""),
                          U("   ")}),
                  U("EXTERNE"));
  ASSERT_EQ(apb.Lignes.size(), 2);
  const LigneAPB& l = apb.Lignes[0];
  EXPECT_EQ(l.Matricule, U("12345678901"));
  EXPECT_EQ(l.Nom, U("LEFEVRE"));
  EXPECT_EQ(l.Prenom, U("Éloïse"));
  EXPECT_EQ(l.Division, U("2NDE B"));
  EXPECT_EQ(l.Regime, U("E"));
  EXPECT_EQ(l.PhotoFileName, U("photos\\eloise.jpg"));
  EXPECT_EQ(apb.Lignes[1].Nom, U("ANCIEN"));
  EXPECT_EQ(apb.Lignes[1].PhotoFileName, U("photos\\ancien.jpg"));
  // "TOUS" keeps every line with a name; a file without quotes keeps them as read.
  apb.LireFichier(ecrire(U("apb2.txt"), {U("M3;DEMI;Pension;2NDE;D"), U("M5;SANS;Regime;;")}), U("TOUS"));
  ASSERT_EQ(apb.Lignes.size(), 2);
  EXPECT_EQ(apb.Lignes[1].Regime, QString());
}

// The import's cases in one run ("TOUS"): the matricule chooses one DUPONT
// Marie, none matching lists the row; new pupils with and without division;
// the division of the chosen establishment; the photo kept when the file
// has none; the regimes created by GEP code; badges skipping those in use.
TEST_F(ImportElevesTest, ApbMatchesCreatesAndReports) {
  const int tstiAvant = compte(U("select count(*) from DIVISION where DESIGNATION = 'TSTI'"));
  TImportAPB apb(*dm);
  apb.LireFichier(ecrire(U("apb.txt"),
                         {U("APB00001;Dupont;Marie;TSTI;P;photos\\marie.jpg"),  // the one of that matricule
                          U("AUTRE;DUPONT;Marie;TSTI;P"),                     // two left: not imported
                          U("12345678901;NOUVEAU;Sans Division;;D"),          // statut 2, no division
                          U("M7;NOUVELLE;Avec;TSTI;E"),                       // external: no badge
                          U("M8;INTERNE;Neuf;tsti;P"),                        // badge 629503 (629502 taken)
                          U("M9;BOYER;Léa;TSTI;P")}),                        // no photo: hers kept
                  U("TOUS"));
  OptionsImportEleves o = options(A::EtabK, "K");
  o.modifierDivision = true;
  apb.Importer(o);

  // DUPONT Marie of the matricule: establishment K and its own TSTI, her
  // badge and regime kept, the new photo.
  EXPECT_EQ(col("INDIVIDU", A::DupontMatricule, "ETABLISSEMENT").toInt(), A::EtabK);
  EXPECT_EQ(col("INDIVIDU", A::DupontMatricule, "DIVISION").toInt(), A::TstiK);
  EXPECT_EQ(col("INDIVIDU", A::DupontMatricule, "BADGE").toInt(), A::BadgeDupont);
  EXPECT_EQ(col("INDIVIDU", A::DupontMatricule, "REGIME").toInt(), A::RegimeInterne);
  EXPECT_EQ(col("INDIVIDU", A::DupontMatricule, "PHOTO_FILENAME").toString(), U("photos\\marie.jpg"));
  // The namesakes the matricule cannot tell apart: untouched, reported.
  const QList<LigneAPB> rapport = apb.LignesRapport();
  ASSERT_EQ(rapport.size(), 1);
  EXPECT_EQ(rapport[0].Matricule, U("AUTRE"));
  EXPECT_EQ(rapport[0].NIndiv, 2);
  EXPECT_EQ(rapport[0].Message, U(" homonymie"));
  EXPECT_EQ(col("INDIVIDU", A::DupontSans, "ETABLISSEMENT").toInt(), A::EtabL);

  // No division: statut 2, no empty division made; the matricule whole.
  const int sans = idDe("NOUVEAU", "Sans Division", A::EtabK);
  ASSERT_GT(sans, 0);
  EXPECT_EQ(col("INDIVIDU", sans, "STATUT").toInt(), 2);
  EXPECT_TRUE(col("INDIVIDU", sans, "DIVISION").isNull());
  EXPECT_EQ(col("INDIVIDU", sans, "MATRICULE").toString(), U("12345678901"));
  EXPECT_EQ(compte(U("select count(*) from DIVISION where coalesce(DESIGNATION, '') = ''")), 0);
  EXPECT_EQ(compte(U("select count(*) from DIVISION where DESIGNATION = 'TSTI'")), tstiAvant);
  // Regimes: E and D created once, P found.
  ASSERT_GT(regimeGep("E"), 0);
  ASSERT_GT(regimeGep("D"), 0);
  EXPECT_EQ(regimeGep("P"), A::RegimeInterne);
  EXPECT_EQ(col("REGIME", regimeGep("E"), "DESIGNATION").toString(), U("EXTERNE"));
  EXPECT_EQ(col("REGIME", regimeGep("D"), "DESIGNATION").toString(), U("DP"));
  EXPECT_EQ(col("INDIVIDU", sans, "REGIME").toInt(), regimeGep("D"));
  // Badges: the counter starts on a taken badge; the external pupil has none.
  const int externe = idDe("NOUVELLE", "Avec", A::EtabK), interne = idDe("INTERNE", "Neuf", A::EtabK);
  EXPECT_TRUE(col("INDIVIDU", externe, "BADGE").isNull());
  EXPECT_EQ(col("INDIVIDU", externe, "STATUT").toInt(), 1);
  EXPECT_EQ(col("INDIVIDU", sans, "BADGE").toInt(), A::BadgePris + 1);
  EXPECT_EQ(col("INDIVIDU", interne, "BADGE").toInt(), A::BadgePris + 2);
  EXPECT_EQ(col("INDIVIDU", interne, "DIVISION").toInt(), A::TstiK);
  // Léa: a line without photo keeps the path she had.
  EXPECT_EQ(col("INDIVIDU", A::Lea, "PHOTO_FILENAME").toString(), U("photos\\lea.jpg"));
  EXPECT_EQ(apb.Log, QStringList({U("Début importation"), U("Importation terminée")}));
}

// "DP": only the "D" lines, only the regime DP made; "Régime" Non keeps a
// regime, "Oui" changes it.
TEST_F(ImportElevesTest, ApbRegimeChoiceAndTheRegimeOption) {
  const QString fichier =
      ecrire(U("apb.txt"), {U("F0001;DURAND;Paul;;D"), U("M1;EXTERNE;Seul;;E"), U("M2;BOYER;Léa;;D")});
  for (const bool modifier : {false, true}) {
    TImportAPB apb(*dm);
    apb.LireFichier(fichier, U("DP"));
    EXPECT_EQ(apb.Lignes.size(), 2);
    OptionsImportEleves o = options();
    o.regimes = U("DP");
    o.modifierRegime = modifier;
    apb.Importer(o);
    EXPECT_EQ(regimeGep("E"), 0);
    ASSERT_GT(regimeGep("D"), 0);
    EXPECT_EQ(col("INDIVIDU", A::Lea, "REGIME").toInt(), modifier ? regimeGep("D") : A::RegimeInterne) << modifier;
    // DURAND Paul: two namesakes, F0001 chooses the first.
    EXPECT_EQ(col("INDIVIDU", A::DurandF1, "REGIME").toInt(), modifier ? regimeGep("D") : A::RegimeInterne);
    EXPECT_TRUE(col("INDIVIDU", A::DurandF2, "REGIME").isNull());
  }
  EXPECT_EQ(compte(U("select count(*) from INDIVIDU where NOM = 'EXTERNE'")), 0);
}

// ================================================================ Libellule

TEST_F(ImportElevesTest, LibelluleReadsQuotedValuesAndFiltersOnTheRegimeNumber) {
  const QString fichier = ecrire(
      U("libellule.csv"),
      {U("\"Bérard\";\"Zoé\";\"12/03/2009\";\"F\";\"\";\"3ème a\";\"\";\"Bérard Anne\";\"1\""),
       U("\"PETIT\";\"Jean\";\"31/02/2009\";\"M\";\"\";\"3A\";\"\";\"PETIT Luc\";\"01\""),
       U("\"SANS\";\"\";\"\";\"\";\"\";\"\";\"\";\"\";\"01\""),
       U("\"COURT\";\"Ligne\";\"\";\"M\"")});
  TImportLibellule lib(*dm);
  lib.LireFichier(fichier, U("TOUS"));
  ASSERT_EQ(lib.Lignes.size(), 3);
  const LigneLibellule& l = lib.Lignes[0];
  EXPECT_EQ(l.Nom, U("BERARD"));
  EXPECT_EQ(l.Prenom, U("Zoé"));
  ASSERT_TRUE(l.dateNaissance.has_value());
  EXPECT_EQ(l.dateNaissance->toQDate(), QDate(2009, 3, 12));
  EXPECT_EQ(l.sexe, U("F"));
  EXPECT_EQ(l.Division, U("3EME A"));
  EXPECT_EQ(l.Responsable, U("BERARD ANNE"));
  EXPECT_EQ(l.Regime, U("01"));
  EXPECT_FALSE(lib.Lignes[1].dateNaissance.has_value());
  EXPECT_EQ(lib.Lignes[2].Regime, QString());
  EXPECT_EQ(lib.Log, QStringList({U("Début importation"),
                                  U("Date de naissance non récupérée, format non valide 31/02/2009")}));
  // "INTERNE" reads only the lines whose number is exactly 01.
  TImportLibellule interne(*dm);
  interne.LireFichier(fichier, U("INTERNE"));
  ASSERT_EQ(interne.Lignes.size(), 1);
  EXPECT_EQ(interne.Lignes[0].Nom, U("PETIT"));
  EXPECT_EQ(TImportLibellule::NumeroRegimeLibellule(U("3")), U("03"));
  EXPECT_EQ(TImportLibellule::NumeroRegimeLibellule(U("12")), U("12"));
}

// Sex 1 and 2, the birth date, the guardian, the regimes by number (01 and
// 02 created, 03 found), and the external pupil's badge only when ticked.
TEST_F(ImportElevesTest, LibelluleImportsPupilsGuardiansRegimesAndBadges) {
  const QString fichier = ecrire(U("libellule.csv"),
                                 {U("BERARD;Zoé;12/03/2009;F;;3A;;Bérard Anne;1"),
                                  U("PETIT;Jean;;M;;3A;;;2"),
                                  U("GRAND;Luc;;;;3A;;;3"),
                                  U("BOYER;Léa;;F;;;;Boyer Jean;2")});
  for (const bool externes : {false, true}) {
    TImportLibellule lib(*dm);
    lib.LireFichier(fichier, U("TOUS"));
    OptionsImportEleves o = options();
    o.affecterExternes = externes;
    lib.Importer(o);
    EXPECT_TRUE(lib.LignesRapport().isEmpty());
  }
  const int zoe = idDe("BERARD", "Zoé", A::EtabL), jean = idDe("PETIT", "Jean", A::EtabL),
            luc = idDe("GRAND", "Luc", A::EtabL);
  EXPECT_EQ(col("INDIVIDU", zoe, "SEXE").toInt(), 2);
  EXPECT_EQ(col("INDIVIDU", jean, "SEXE").toInt(), 1);
  EXPECT_TRUE(col("INDIVIDU", luc, "SEXE").isNull());
  EXPECT_EQ(scalar(U("select cast(DATE_NAISSANCE as varchar(10)) from INDIVIDU where ID = ?"), {zoe}).toString(),
            U("2009-03-12"));
  const int resp = col("INDIVIDU", zoe, "RESPONSABLE").toInt();
  EXPECT_EQ(col("RESPONSABLE", resp, "RESPONSABLE").toString(), U("BERARD ANNE"));
  // Regimes: INTERNE (01) and EXTERNE (02) made once, DEMI-PENSION LIB (03) found.
  EXPECT_EQ(col("INDIVIDU", zoe, "REGIME").toInt(), regimeGep("01"));
  EXPECT_EQ(col("REGIME", regimeGep("01"), "DESIGNATION").toString(), U("INTERNE"));
  EXPECT_EQ(col("REGIME", regimeGep("02"), "DESIGNATION").toString(), U("EXTERNE"));
  EXPECT_EQ(col("INDIVIDU", luc, "REGIME").toInt(), A::RegimeDp);
  // The external pupil got his badge on the second run only, where ticked.
  EXPECT_EQ(col("INDIVIDU", jean, "REGIME").toInt(), regimeGep("02"));
  EXPECT_EQ(col("INDIVIDU", jean, "BADGE").toInt(), A::BadgePris + 3);
  EXPECT_EQ(col("INDIVIDU", zoe, "BADGE").toInt(), A::BadgePris + 1);
  EXPECT_EQ(col("INDIVIDU", luc, "BADGE").toInt(), A::BadgePris + 2);
  // BOYER Léa: her regime kept ("Régime" Non), her guardian renamed in place.
  EXPECT_EQ(col("INDIVIDU", A::Lea, "REGIME").toInt(), A::RegimeInterne);
  EXPECT_EQ(col("INDIVIDU", A::Lea, "RESPONSABLE").toInt(), A::RespBoyer);
  EXPECT_EQ(col("RESPONSABLE", A::RespBoyer, "RESPONSABLE").toString(), U("BOYER JEAN"));
  EXPECT_EQ(col("INDIVIDU", A::Lea, "SEXE").toInt(), 2);
}

// ================================================================ Faste

namespace {
// A Faste line: pieces 0 to 26.
QString ligneFaste(const QStringList& debut, const QStringList& suite = {}) {
  QStringList p = debut;
  while (p.size() < 8) p << QString();
  p << suite;
  return p.join(QLatin1Char(';'));
}
}  // namespace

TEST_F(ImportElevesTest, FasteReadsItsPiecesAndStopsOnAShortLine) {
  // 8: resp name, 9: first name, 10: phone, 11-13: address, 14: town,
  // 15: holder, 16: bank and its town, 17-19: bank, branch, account,
  // 20: -, 21: nationality, 22: birth date, 23: place, 24: number, 25: -, 26: key.
  const QString ligne = ligneFaste(
      {U("Durand"), U("Paul"), U("A"), U("NDE"), U("1"), U("2"), U("FS"), U("2")},
      {U("Durand"), U("Marc"), U("612345678"), U("2 rue"), U("Bât C"), U("69001"), U("Saint-Étienne"), U("Durand Marc"),
       U("CRÉDIT Villeurbanne"), U("30004"), U("12"), U("12345678"), U(""), U("100"), U("05/06/2008"), U("Lyon"),
       U("F0002"), U(""), U("59")});
  TImportFaste faste(*dm);
  faste.LireFichier(ecrire(U("faste.txt"), {ligne, U("")}));
  ASSERT_EQ(faste.Lignes.size(), 1);
  const LigneFaste& l = faste.Lignes[0];
  EXPECT_EQ(l.Nom, U("DURAND"));
  EXPECT_EQ(l.Division, U("2NDEA1"));
  EXPECT_EQ(l.Regime, U("Demi pension FS"));
  EXPECT_EQ(l.responsable, U("DURAND MARC"));
  EXPECT_EQ(l.telResp, U("0612345678"));
  EXPECT_EQ(l.VilleResp, U("SAINT-ETIENNE"));
  EXPECT_EQ(l.TireNom, U("DURAND MARC"));
  EXPECT_EQ(l.OrgaBanque, U("CRÉDIT"));
  EXPECT_EQ(l.Dom, U("Villeurbanne"));
  EXPECT_EQ(l.RIB, U("30004000120001234567859"));
  EXPECT_EQ(l.nationalite, U("FRANCE"));
  ASSERT_TRUE(l.DateNaissance.has_value());
  EXPECT_EQ(l.DateNaissance->toQDate(), QDate(2008, 6, 5));
  EXPECT_EQ(l.LieuNaissance, U("LYON"));
  EXPECT_EQ(l.Matricule, U("F0002"));

  // Fewer than 8 pieces anywhere: the message, nothing read.
  const QStringList avant = dump();
  TImportFaste court(*dm);
  try {
    court.LireFichier(ecrire(U("court.txt"), {ligne, U("A;B;C;D;E;F;G")}));
    FAIL() << "a short line was accepted";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), TImportFaste::MessageFormatIncorrect());
  }
  EXPECT_TRUE(court.Lignes.isEmpty());
  EXPECT_EQ(dump(), avant);
}

// DURAND Paul chosen by his pupil number; "Régime" Non keeps Léa's regime;
// her guardian's town, bank organisation and bank town; a refused RIB left
// out and logged; badges given from the last line up.
TEST_F(ImportElevesTest, FasteImportsFromTheLastLineUp) {
  const QStringList suiteLea{U("Boyer"), U("Jean"), U("478000000"), U("3 rue Basse"), U(""), U("69002"),
                             U("Lyon"), U("Boyer Jean"), U("BANQUE Villeurbanne"), U("30004"), U("12"),
                             U("12345678"), U(""), U("100"), U("xx/06/2008"), U("Lyon"), U(""), U(""), U("00")};
  const QString fichier = ecrire(
      U("faste.txt"),
      {ligneFaste({U("PREMIER"), U("Ligne"), U("A"), U("NDE"), U("1"), U("2"), U(""), U("1")}),
       ligneFaste({U("DURAND"), U("Paul"), U("A"), U("NDE"), U("1"), U("2"), U(""), U("3")},
                  {U(""), U(""), U(""), U(""), U(""), U(""), U(""), U(""), U(""), U(""), U(""), U(""), U(""), U(""),
                   U(""), U(""), U("F0002")}),
       ligneFaste({U("BOYER"), U("Léa"), U(""), U(""), U(""), U(""), U(""), U("3")}, suiteLea),
       ligneFaste({U("DERNIER"), U("Ligne"), U("A"), U("NDE"), U("1"), U("2"), U(""), U("1")})});
  TImportFaste faste(*dm);
  faste.LireFichier(fichier);
  faste.Importer(options());
  EXPECT_TRUE(faste.LignesRapport().isEmpty());

  // The last line first: DERNIER gets the first free badge, PREMIER the next.
  const int dernier = idDe("DERNIER", "Ligne", A::EtabL), premier = idDe("PREMIER", "Ligne", A::EtabL);
  EXPECT_EQ(col("INDIVIDU", dernier, "BADGE").toInt(), A::BadgePris + 1);
  EXPECT_EQ(col("INDIVIDU", premier, "BADGE").toInt(), A::BadgePris + 2);
  EXPECT_EQ(col("REGIME", col("INDIVIDU", premier, "REGIME").toInt(), "DESIGNATION").toString(), U("INTERNE"));
  EXPECT_EQ(col("DIVISION", col("INDIVIDU", premier, "DIVISION").toInt(), "DESIGNATION").toString(), U("2NDEA1"));
  // F0002 tells the namesakes apart: the second DURAND Paul is external now.
  EXPECT_EQ(col("REGIME", col("INDIVIDU", A::DurandF2, "REGIME").toInt(), "DESIGNATION").toString(), U("EXTERNE"));
  EXPECT_TRUE(col("INDIVIDU", A::DurandF2, "BADGE").isNull());
  EXPECT_EQ(col("INDIVIDU", A::DurandF1, "REGIME").toInt(), A::RegimeInterne);
  // Léa: her regime kept, her guardian updated; the bad RIB left as it was.
  EXPECT_EQ(col("INDIVIDU", A::Lea, "REGIME").toInt(), A::RegimeInterne);
  EXPECT_EQ(col("INDIVIDU", A::Lea, "NATIONALITE").toString(), U("FRANCE"));
  EXPECT_EQ(col("INDIVIDU", A::Lea, "LIEU_NAISSANCE").toString(), U("LYON"));
  EXPECT_EQ(col("INDIVIDU", A::Lea, "RESPONSABLE").toInt(), A::RespBoyer);
  EXPECT_EQ(col("RESPONSABLE", A::RespBoyer, "TELEPHONE").toString(), U("0478000000"));
  EXPECT_EQ(col("RESPONSABLE", A::RespBoyer, "VILLE").toString(), U("LYON"));
  EXPECT_EQ(col("RESPONSABLE", A::RespBoyer, "RIB").toString(), U("30004000310001234567865"));
  EXPECT_EQ(col("ORGANISME_BANCAIRE", col("RESPONSABLE", A::RespBoyer, "ORGANISME").toInt(), "DESIGNATION").toString(),
            U("BANQUE"));
  EXPECT_EQ(col("VILLE", col("RESPONSABLE", A::RespBoyer, "DOMICILIATION").toInt(), "DESIGNATION").toString(),
            U("VILLEURBANNE"));
  EXPECT_EQ(faste.Log, QStringList({U("Début importation"), U("Format date invalide xx/06/2008"),
                                    U("BOYER Léa : RIB invalide : 30004000120001234567800"), U("Fin importation")}));
}

// The account made of the bank pieces is stored as the guardians' window
// stores one, by the program's mode: its 23 characters in RIB mode, its
// French IBAN in IBAN mode.
TEST_F(ImportElevesTest, FasteStoresTheAccountByTheProgramsMode) {
  const QStringList suiteLea{U("Boyer"), U("Jean"), U("478000000"), U("3 rue Basse"), U(""), U("69002"),
                             U("Lyon"), U("Boyer Jean"), U("BANQUE Villeurbanne"), U("30004"), U("12"),
                             U("12345678"), U(""), U("100"), U("05/06/2008"), U("Lyon"), U(""), U(""), U("59")};
  const QString fichier = ecrire(U("faste.txt"), {ligneFaste({U("BOYER"), U("Léa"), U(""), U(""), U(""), U(""), U(""), U("3")}, suiteLea)});
  const struct {
    bool modeIBAN;
    const char* stocke;
  } cas[] = {{false, "30004000120001234567859"}, {true, "FR7630004000120001234567859"}};
  int vus = 0;
  for (const auto& c : cas) {
    SCOPED_TRACE(c.modeIBAN ? "IBAN" : "RIB");
    ScopedBankSettings mode(c.modeIBAN);
    TDataModuleImport m(nullptr, &sql);
    TImportFaste faste(m);
    faste.LireFichier(fichier);
    faste.Importer(options());
    EXPECT_EQ(col("RESPONSABLE", A::RespBoyer, "RIB").toString(), U(c.stocke));
    EXPECT_EQ(faste.Log, QStringList({U("Début importation"), U("Fin importation")}));
    ++vus;
  }
  EXPECT_EQ(vus, 2);
}

// ================================================================ the three saves

// A refused individual: each import raises its message and writes no
// individual; the references it made (the establishment of the code, the
// regimes of the GEP codes, the divisions), committed at once for the other
// workstations, stay, made once: the next import finds them.
TEST_F(ImportElevesTest, ARefusedSaveWritesNoIndividualAndKeepsTheReferencesMade) {
  refuserIndividu("REFUS");
  struct Cas {
    const char* nom;
    std::function<void(TDataModuleImport&, const OptionsImportEleves&)> lancer;
  };
  const QString apb = ecrire(U("apb.txt"), {U("M1;NOUVEAU;Un;NOUVDIV;E"), U("M2;REFUS;Deux;;E")});
  const QString lib = ecrire(U("lib.csv"), {U("NOUVEAU;Un;;M;;NOUVDIV;;PARENT Un;1"), U("REFUS;Deux;;;;;;;2")});
  const QString faste = ecrire(U("faste.txt"), {ligneFaste({U("REFUS"), U("Deux"), U("A"), U("B"), U("C"), U("D"), U(""), U("4")}),
                                                ligneFaste({U("NOUVEAU"), U("Un"), U("A"), U("B"), U("C"), U("D"), U(""), U("1")},
                                                           {U("Parent"), U("Un"), U(""), U(""), U(""), U(""), U("Albi"), U(""),
                                                            U("BANQUE Albi")})});
  const Cas cas[] = {
      {"APB", [&](TDataModuleImport& m, const OptionsImportEleves& o) {
         TImportAPB i(m);
         i.LireFichier(apb, U("TOUS"));
         i.Importer(o);
       }},
      {"Libellule", [&](TDataModuleImport& m, const OptionsImportEleves& o) {
         TImportLibellule i(m);
         i.LireFichier(lib, U("TOUS"));
         i.Importer(o);
       }},
      {"Faste", [&](TDataModuleImport& m, const OptionsImportEleves& o) {
         TImportFaste i(m);
         i.LireFichier(faste);
         i.Importer(o);
       }},
  };
  const QStringList avant = dump();
  const char* codes[] = {"E", "D", "P", "01", "02", "03"};
  int regimesManquants = 0;
  for (const char* code : codes)
    if (regimeGep(code) <= 0) ++regimesManquants;
  for (const Cas& c : cas) {
    const QStringList avantCas = dump();
    ui.reconcileAnswers.push_back(ReconcileAction::Skip);
    TDataModuleImport m(nullptr, &sql);
    TImportSimple provisoire(m);
    OptionsImportEleves o = options();
    o.etablissement = provisoire.AjouterEtablissementProvisoire();
    o.code = U("N");
    try {
      c.lancer(m, o);
      ADD_FAILURE() << c.nom << ": the refused individual was not reported";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), U("Echec de l'importation :Impossible d'enregistrer les individus")) << c.nom;
    }
    for (const QString& changement : changements(avantCas))
      EXPECT_TRUE(changement.startsWith(U("+ETABLISSEMENT|")) || changement.startsWith(U("+REGIME|")) ||
                  changement.startsWith(U("+DIVISION|")))
          << c.nom << " " << changement.toStdString();
  }
  ASSERT_EQ(compte(U("select count(*) from ETABLISSEMENT where CODE = 'N'")), 1);
  const int n = compte(U("select ID from ETABLISSEMENT where CODE = 'N'"));
  EXPECT_EQ(col("ETABLISSEMENT", n, "DESIGNATION").toString(), U("Etablissement N"));
  for (const char* code : codes) EXPECT_GT(regimeGep(code), 0) << code;
  // APB's and Libellule's NOUVDIV (one), Faste's DBAC.
  EXPECT_EQ(compte(U("select count(*) from DIVISION where ETABLISSEMENT = ?"), {n}), 2);
  EXPECT_EQ(compte(U("select count(*) from DIVISION where ETABLISSEMENT = ? and DESIGNATION in ('NOUVDIV', 'DBAC')"), {n}), 2);
  QStringList tables;
  for (const QString& changement : changements(avant)) tables << changement.section(QLatin1Char('|'), 0, 0);
  QStringList attendues{U("+ETABLISSEMENT")};
  for (int i = 0; i < regimesManquants; ++i) attendues << U("+REGIME");
  attendues << U("+DIVISION") << U("+DIVISION");
  EXPECT_EQ(tables, attendues);
}
