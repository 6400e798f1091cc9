/*
 * Runs the pupil import on small generated files against the fixture's database and checks what it
 * leaves behind: guardian rows, links from the pupils, towns, bank organisations and log lines. A
 * database test builds its lines with ligne, hands them to charger, calls importer, then reads
 * back through ind, resp, lignes and journal. That order matters, because importer reads the file
 * charger stored and journal reads the import importer created. Two static rules, on phones and
 * addresses, are tested without a database. Refusals are provoked with triggers the tests create
 * themselves.
 */
#include "exchange/responsables_siecle.h"
#include "exchange/import_siecle.h"
#include "exchange/siecle_test_support.h"
#include "platform/base/errors.h"
#include "platform/db/statement.h"
#include <gtest/gtest.h>
#include <map>

namespace S = Ecole::Siecle;

namespace {
// The columns of the test files, in this order.
const char* const kColonnes[] = {"INE", "nom", "Prénom 1", "Division", "Régime", "Nom resp.", "Prénom resp.",
                                 "Tel maison resp.", "Tel mobile resp.", "Code postal resp.", "Commune resp.",
                                 "Courriel resp.", "Ligne 1 Adresse", "Ligne 2 Adresse", "Ligne 3 Adresse",
                                 "Ligne 4 Adresse", "Nom resp. financ.", "Prénom resp. financ.", "RIB Resp.",
                                 "IBAN Resp.", "BIC Resp.", "RIB financ.", "IBAN financ.", "BIC financ.",
                                 "compensation", "domiciliation", "organisme", "Nom de famille resp. légal2",
                                 "Prénom resp. légal2", "Ligne 1 Adresse légal2", "Ligne 2 Adresse légal2",
                                 "Ligne 3 Adresse légal2", "Tel maison resp. légal2", "Courriel resp. légal2",
                                 "Prelevement"};
// Valid bank identifiers (bank 30004, 20041 and 30002).
const char* const kRib30004 = "30004000010001234567830";
// Without its first four characters this is the RIB 20041010050500013M02606 that some tests give
// directly: bank 20041, branch 01005. The BIC test at the end relies on both codes.
const char* const kIban20041 = "FR1420041010050500013M02606";
// Bank 30002, which SetUp names LCL. Tests that expect an organisation or a RIB from this IBAN
// depend on that pairing.
const char* const kIban30002 = "FR3330002005500000157841Z25";
const char* const kBic = "PSSTFRPPXXX";
}  // namespace

// Holds one file, one import and its guardians at a time. Calling charger or importer again
// replaces these objects but leaves the database as the previous run left it, which the tests with
// several runs make use of.
class ResponsablesSiecleTest : public SiecleTest {
protected:
  using Champs = std::map<QString, QString>;
  void SetUp() override {
    SiecleTest::SetUp();
    // The bank names of the schema's CODE_BANQUE (empty until an installation loads it).
    exec(U("insert into CODE_BANQUE (ID, DESIGNATION) values (20041, 'La Banque Postale')"));
    // The codes must match the first five digits of the identifiers above, since the
    // organisation's name is looked up by bank code.
    exec(U("insert into CODE_BANQUE (ID, DESIGNATION) values (30004, 'BNP Paribas')"));
    exec(U("insert into CODE_BANQUE (ID, DESIGNATION) values (30002, 'LCL')"));
  }
  // One line: the pupil's INE, name and first name, then the fields given.
  static QString ligne(const QString& ine, const QString& nom, const QString& prenom, Champs champs) {
    // The map is taken by value, so these writes do not reach the set of fields a test shares
    // between several pupils. They also override the same keys if the caller gave them.
    champs[U("INE")] = ine;
    champs[U("nom")] = nom;
    champs[U("Prénom 1")] = prenom;
    // Defaults go in only when the key is absent; a test that passes an empty text keeps its empty
    // text.
    if (!champs.count(U("Division"))) champs[U("Division")] = U("5EME 1");
    if (!champs.count(U("Régime"))) champs[U("Régime")] = U("DP4");
    QStringList valeurs;
    // Walking kColonnes rather than the map keeps the values aligned with the header. A column the
    // test did not give comes out as an empty field, and a key that is not in kColonnes is dropped
    // without a word, so a misspelt column name shows up only as a missing value.
    for (const char* c : kColonnes) valeurs << champs[U(c)];
    // Nothing is quoted or escaped here: a value containing a semicolon would shift the fields
    // after it.
    return valeurs.join(U(";"));
  }
  // Writes the header and the lines to a file and reads it back, so the tests go through the real
  // reader. Must be called before importer.
  void charger(const QStringList& lignes) {
    QStringList entete;
    for (const char* c : kColonnes) entete << U(c);
    QStringList tout{entete.join(U(";"))};
    tout << lignes;
    fichier = lire(ecrire(U("eleves.csv"), tout));
    // Gives the regimes read from the file a known regime of the program, whatever their text. The
    // loop takes references so that the choice is written into the file object the import will
    // use.
    for (auto& r : fichier->RegimeSconetVRK()) r.rid = Ecole::Regime::Forfait4;
  }
  // The two flags are the ones the tests vary; the rest is fixed so that runs differ by nothing
  // else.
  OptionsImportSiecle options(bool civiles, bool financieres) const {
    OptionsImportSiecle o;
    o.etablissement = S::Etablissement;
    o.typeEtablissement = 1;
    o.premierBadge = S::BadgePris1;
    o.civiles = civiles;
    o.financieres = financieres;
    o.progression = [](int, int) { return true; };
    return o;
  }
  // Builds a new import and new guardians for each run, so the log and the BIC pairs start empty
  // even when the same file is imported twice. The guardians must exist before Importer is called,
  // otherwise the run would have no guardian hooks. Both options are on unless the test says
  // otherwise.
  ResultatImportSiecle importer(bool civiles = true, bool financieres = true) {
    import = std::make_unique<TImportSiecle>(*fichier, &sql);
    responsables = std::make_unique<TResponsablesSiecle>(*import);
    return import->Importer(options(civiles, financieres));
  }
  // The column name is joined into the text because a statement parameter can stand for a value
  // but not for a column; the id is bound.
  QVariant ind(int id, const char* colonne) {
    return scalar(U("select ") + U(colonne) + U(" from INDIVIDU where ID = ?"), {id});
  }
  QVariant resp(int id, const char* colonne) {
    return scalar(U("select ") + U(colonne) + U(" from RESPONSABLE where ID = ?"), {id});
  }
  // Gives 0 when no pupil has the name, since max over no row is null; the refusal tests rely on
  // this. With several pupils of one name it gives the highest ID.
  int idDe(const char* nom) { return scalar(U("select max(ID) from INDIVIDU where NOM = ?"), {U(nom)}).toInt(); }
  // Turns each row into one text, its values joined with bars, so whole rows can be compared at
  // once. A null becomes an empty text: a row ending in a null ends with a bar. The order is that
  // of the query, so a test comparing several rows needs its own order by.
  QStringList lignes(const QString& requete) {
    QStringList r;
    auto tr = std::make_unique<Transaction>(*db);
    // Declared after the transaction it uses, and therefore destroyed before it.
    Statement st(*tr, requete);
    st.open();
    while (st.next()) {
      QStringList valeurs;
      for (int i = 0; i < st.columnCount(); ++i) valeurs << st.value(i).toString();
      r << valeurs.join(U("|"));
    }
    return r;
  }
  QString journal() const { return import->Journal.join(U("\n")); }
  // The three members are declared in order of dependence. Destruction runs in reverse, so the
  // guardians go before the import they refer to, and the import before its file.
  std::unique_ptr<TFichierSiecle> fichier;
  std::unique_ptr<TImportSiecle> import;
  std::unique_ptr<TResponsablesSiecle> responsables;
};

// ------------------------------------------------------------ the rules

TEST(ResponsablesSiecleRegles, PhoneOfNineCharactersGetsItsZeroAndAddressesSkipShortLines) {
  EXPECT_EQ(TResponsablesSiecle::FormaterTelephone(U("612345678")), U("0612345678"));
  // The length is counted after trimming: 11 characters here, 9 without the spaces, and the result
  // carries no spaces.
  EXPECT_EQ(TResponsablesSiecle::FormaterTelephone(U(" 612345678 ")), U("0612345678"));
  EXPECT_EQ(TResponsablesSiecle::FormaterTelephone(U("0612345678")), U("0612345678"));
  // Two characters once trimmed, so the rule does not apply and the text comes back with its
  // spaces.
  EXPECT_EQ(TResponsablesSiecle::FormaterTelephone(U(" 12 ")), U(" 12 "));
  const QString longue = QString(60, QLatin1Char('x'));
  // "12" has exactly 2 characters and is skipped, as the limit is more than 2. "3 rue X" and "BP
  // 4" fill both places, so the long fourth line is not used.
  auto [a1, a2] = TResponsablesSiecle::Adresses({U("12"), U("3 rue X"), U("BP 4"), longue});
  EXPECT_EQ(a1, U("3 rue X"));
  EXPECT_EQ(a2, U("BP 4"));
  // " 1 " is one character once trimmed. The 60-character line comes first and is cut to 50; the
  // lines after it are empty, so there is no second address.
  std::tie(a1, a2) = TResponsablesSiecle::Adresses({U(" 1 "), longue, U(""), U("")});
  EXPECT_EQ(a1, QString(50, QLatin1Char('x')));
  EXPECT_FALSE(a2.has_value());
}

// ------------------------------------------------------------ a new pupil's guardian

// The payer's RIB then IBAN (the IBAN wins), his BIC, the holder, the
// phones, the address, the mail; the bank's organisation made once from
// CODE_BANQUE and the towns once for two pupils.
TEST_F(ResponsablesSiecleTest, NewPupilTakesThePayersBankDataOnceTheTownsAndBankOnce) {
  // The legal guardian and the payer carry different banks (20041 against 30004 and 30002), so the
  // stored RIB tells which source won. The town is spelt "Lyon" and "LYON" to show that case does
  // not make two towns, and the BIC is in lower case to show it is stored in upper case.
  const Champs commun{{U("Nom resp."), U("BLANC")},
                      {U("Prénom resp."), U("Alice")},
                      {U("Tel maison resp."), U("123456789")},
                      {U("Tel mobile resp."), U("612345678")},
                      {U("Code postal resp."), U("75001")},
                      {U("Commune resp."), U("PARIS")},
                      {U("Courriel resp."), U("a+b@x.fr")},
                      {U("Ligne 1 Adresse"), U("12")},
                      {U("Ligne 2 Adresse"), U("3 rue X")},
                      {U("Ligne 3 Adresse"), U("BP 4")},
                      {U("Nom resp. financ."), U("NOIR")},
                      {U("Prénom resp. financ."), U("Bruno")},
                      {U("IBAN Resp."), U(kIban20041)},
                      {U("RIB financ."), U(kRib30004)},
                      {U("IBAN financ."), U(kIban30002)},
                      {U("BIC financ."), U("crlyfrppxxx")},
                      {U("compensation"), U("Lyon")},
                      {U("domiciliation"), U("LYON")}};
  charger({ligne(U("072000000AA"), U("BLANCHET"), U("Emma"), commun),
           ligne(U("072000001AA"), U("BLANCHET"), U("Hugo"), commun)});
  // Both options are off, yet the checks below expect full rows: the options restrain what is
  // changed for an existing pupil, not what a new one receives.
  const ResultatImportSiecle r = importer(false, false);
  EXPECT_EQ(r.crees, 2);
  EXPECT_TRUE(import->Journal.isEmpty()) << journal().toStdString();
  // Both pupils are named BLANCHET, so idDe could not tell them apart.
  const int emma = scalar(U("select ID from INDIVIDU where NOM = 'BLANCHET' and PRENOM = 'Emma'")).toInt();
  const int g = ind(emma, "RESPONSABLE").toInt();
  ASSERT_GT(g, 0);
  EXPECT_EQ(resp(g, "RESPONSABLE").toString(), U("BLANC Alice"));
  EXPECT_EQ(resp(g, "TIRE_BENEFICIAIRE").toString(), U("NOIR Bruno"));
  EXPECT_EQ(resp(g, "TELEPHONE").toString(), U("0123456789"));
  // The mobile number is kept in the TELECOPIE column.
  EXPECT_EQ(resp(g, "TELECOPIE").toString(), U("0612345678"));
  EXPECT_EQ(resp(g, "CODE_POSTAL").toString(), U("75001"));
  EXPECT_EQ(resp(g, "VILLE").toString(), U("PARIS"));
  EXPECT_EQ(resp(g, "MAIL").toString(), U("a+b@x.fr"));
  EXPECT_EQ(resp(g, "ADRESSE1").toString(), U("3 rue X"));
  EXPECT_EQ(resp(g, "ADRESSE2").toString(), U("BP 4"));
  EXPECT_EQ(resp(g, "RIB").toString(), U(kIban30002));
  EXPECT_EQ(resp(g, "BIC").toString(), U("CRLYFRPPXXX"));
  // The bank's organisation made once, from CODE_BANQUE, for the four guardians.
  EXPECT_EQ(lignes(U("select DESIGNATION from ORGANISME_BANCAIRE where CODE_BANQUE = '30002'")), QStringList{U("LCL")});
  EXPECT_EQ(resp(g, "ORGANISME").toInt(),
            scalar(U("select ID from ORGANISME_BANCAIRE where CODE_BANQUE = '30002'")).toInt());
  EXPECT_EQ(scalar(U("select count(*) from VILLE where upper(DESIGNATION) = 'LYON'")).toInt(), 1);
  EXPECT_EQ(resp(g, "COMPENSATION").toInt(), resp(g, "DOMICILIATION").toInt());
  // Two missing towns would also compare equal, both read as 0; this rules that out.
  EXPECT_GT(resp(g, "COMPENSATION").toInt(), 0);
  // Each pupil has his own guardian row; the BIC pair waits for the commit.
  const int hugo = scalar(U("select ID from INDIVIDU where NOM = 'BLANCHET' and PRENOM = 'Hugo'")).toInt();
  EXPECT_NE(ind(hugo, "RESPONSABLE").toInt(), g);
  // Two pupils with a legal and a scholarship guardian each give 2 x 2 = 4 entries. The same pair
  // is listed again for each guardian; duplicates are dealt with when the pairs are learnt.
  EXPECT_EQ(responsables->PairesBIC().size(), 4);
  EXPECT_EQ(scalar(U("select count(*) from BIC_CODE_BANQUE where BIC = 'CRLYFRPPXXX'")).toInt(), 0);
}

// ------------------------------------------------------------ bank data, table of cases

TEST_F(ResponsablesSiecleTest, BankColumnsOfOneGuardianAndBadIdentifiersLogged) {
  // The values expected after one import of the MOREAU line. An empty text for the BIC stands for
  // null, because a null column reads back as an empty text.
  struct Cas {
    const char* nom;
    Champs champs;
    const char* rib;   // RESPONSABLE.RIB afterwards
    const char* bic;   // RESPONSABLE.BIC afterwards ("" for null)
    const char* log;   // the log line after "MOREAU Lea : " ("" for none)
  };
  // The invalid RIB is kRib30004 with key 99 in place of 30: 97 - ((89 x 30004 + 15 x 1 + 3 x
  // 12345678) mod 97) = 97 - 67 = 30. The invalid IBAN holds that valid RIB behind check digits
  // 00. The invalid BIC has 4 characters where 8 or 11 are required, and the IBAN beside it is
  // still stored.
  const Cas cas[] = {
      {"invalid RIB left as it was", {{U("RIB Resp."), U("30004000010001234567899")}}, kRib30004, "",
       "RIB invalide : 30004000010001234567899"},
      {"invalid IBAN left the RIB", {{U("IBAN Resp."), U("FR0030004000010001234567830")}}, kRib30004, "",
       "IBAN invalide : FR0030004000010001234567830"},
      {"invalid BIC not stored", {{U("IBAN Resp."), U(kIban20041)}, {U("BIC Resp."), U("12XX")}}, kIban20041, "",
       "BIC invalide : 12XX"},
      {"the payer's RIB kept when only the legal guardian has an IBAN",
       {{U("Nom resp. financ."), U("MOREAU")}, {U("RIB financ."), U("20041010050500013M02606")},
        {U("IBAN Resp."), U(kIban30002)}},
       "20041010050500013M02606", "", ""},
      {"the legal guardian's IBAN and BIC without payer",
       {{U("IBAN Resp."), U(kIban30002)}, {U("BIC Resp."), U(kBic)}}, kIban30002, kBic, ""},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // The cases share one row, so its bank columns are put back before each. Starting from
    // kRib30004 makes "left as it was" visible, as an erased RIB would read back empty.
    exec(U("update RESPONSABLE set RIB = ?, BIC = null, ORGANISME = null where ID = ?"), {U(kRib30004), S::RespMoreau});
    Champs champs = c.champs;
    champs[U("Nom resp.")] = U("MOREAU");
    champs[U("Prénom resp.")] = U("Anne");
    charger({ligne(U("070770000AA"), U("MOREAU"), U("Lea"), champs)});
    // The financial option alone is enough for the bank columns of an existing guardian.
    importer(false, true);
    EXPECT_EQ(ind(S::Moreau, "RESPONSABLE").toInt(), S::RespMoreau);
    EXPECT_EQ(resp(S::RespMoreau, "RIB").toString(), U(c.rib));
    EXPECT_EQ(resp(S::RespMoreau, "BIC").toString(), U(c.bic));
    // The legal guardian's line, and the new scholarship guardian's.
    EXPECT_EQ(journal(), *c.log ? U("MOREAU Lea : ") + U(c.log) + U("\nMOREAU Lea : ") + U(c.log) : QString());
  }
}

// ------------------------------------------------------------ existing guardians

// Both options unticked: the row stays as it was and the link is kept;
// with the civil option only, the holder who was the guardian himself
// follows the file's payer, and the address is rewritten.
TEST_F(ResponsablesSiecleTest, ExistingGuardianUntouchedWithoutOptionsHolderFollowsThePayer) {
  // The payer differs from the guardian by first name, and the RIB differs from the stored one, so
  // a change of holder, address or bank can be seen separately.
  const Champs champs{{U("Nom resp."), U("MOREAU")},         {U("Prénom resp."), U("Anne")},
                      {U("Nom resp. financ."), U("MOREAU")}, {U("Prénom resp. financ."), U("Jean")},
                      {U("Ligne 1 Adresse"), U("5 rue Neuve")}, {U("RIB financ."), U("20041010050500013M02606")}};
  charger({ligne(U("070770000AA"), U("MOREAU"), U("Lea"), champs)});
  // Selects the whole row, so that a change to a column nobody thought of would also fail the
  // comparison.
  const QString requete = U("select * from RESPONSABLE where ID = ") + QString::number(S::RespMoreau);
  const QStringList avant = lignes(requete);
  importer(false, false);
  EXPECT_EQ(lignes(requete), avant);
  EXPECT_EQ(ind(S::Moreau, "RESPONSABLE").toInt(), S::RespMoreau);

  // Imports the same loaded file a second time; the first run changed nothing in the row, so the
  // differences below come from the civil option.
  importer(true, false);
  EXPECT_EQ(resp(S::RespMoreau, "TIRE_BENEFICIAIRE").toString(), U("MOREAU Jean"));
  EXPECT_EQ(resp(S::RespMoreau, "ADRESSE1").toString(), U("5 rue Neuve"));
  // Bank data only with the financial option.
  EXPECT_EQ(resp(S::RespMoreau, "RIB").toString(), U(kRib30004));
  EXPECT_TRUE(import->Journal.isEmpty()) << journal().toStdString();
}

// A link to a row that is not there: logged, the link left, nothing created.
TEST_F(ResponsablesSiecleTest, LinkNamingNoRowIsLoggedAndLeft) {
  charger({ligne(U("070770002AA"), U("PETIT"), U("Luc"), {{U("Nom resp."), U("PETIT")}, {U("Prénom resp."), U("Eve")}})});
  // Both options are on, so the missing row is not replaced even when the import is free to write
  // guardians.
  const ResultatImportSiecle r = importer();
  // The pupil still counts as modified: a broken link does not refuse his line.
  EXPECT_EQ(r.modifies, 1);
  EXPECT_EQ(journal(), U("PETIT Luc : ERREUR : responsable non récupéré "));
  EXPECT_EQ(ind(S::Petit, "RESPONSABLE").toInt(), 770999);
  EXPECT_EQ(scalar(U("select count(*) from RESPONSABLE where ID = 770999")).toInt(), 0);
}

// ------------------------------------------------------------ second guardian

TEST_F(ResponsablesSiecleTest, SecondGuardianOnlyWithModule2017) {
  const Champs champs{{U("Nom resp."), U("VERT")},
                      {U("Prénom resp."), U("Paul")},
                      {U("Nom de famille resp. légal2"), U("VERT")},
                      {U("Prénom resp. légal2"), U("Lina")},
                      {U("Ligne 1 Adresse légal2"), U(" ")},
                      {U("Ligne 2 Adresse légal2"), U("8 bd Est")},
                      {U("Ligne 3 Adresse légal2"), U("BP 2")},
                      {U("Tel maison resp. légal2"), U("412345678")},
                      {U("Courriel resp. légal2"), U("lina@x.fr")},
                      {U("IBAN Resp."), U(kIban30002)}};
  // The same fields are imported with the module off, then on, so the setting is the only thing
  // that explains the second guardian.
  for (const int module : {0, 1}) {
    SCOPED_TRACE(module);
    exec(U("update PARAM_APPLI set MODULE2017 = ?"), {module});
    // The module number is part of the INE (073000000AA, then 073000001AA), so the second round
    // creates another pupil instead of updating the first.
    charger({ligne(U("07300000") + QString::number(module) + U("AA"), U("VERT"), U("Zoe"), champs)});
    importer();
    // Both rounds create a pupil named VERT; the highest ID is taken to reach the one just made.
    const int id = idDe("VERT");
    const int r2 = ind(id, "RESPONSABLE2").toInt();
    if (module == 0) {
      EXPECT_EQ(r2, 0);
      continue;
    }
    ASSERT_GT(r2, 0);
    EXPECT_NE(r2, ind(id, "RESPONSABLE").toInt());
    EXPECT_EQ(lignes(U("select RESPONSABLE, TIRE_BENEFICIAIRE, ADRESSE1, ADRESSE2, TELEPHONE, MAIL, RIB from "
                       "RESPONSABLE where ID = ") + QString::number(r2)),
              QStringList{U("VERT Lina|VERT Lina|8 bd Est|BP 2|0412345678|lina@x.fr|")});
  }
}

// ------------------------------------------------------------ SIECLE 2018 scholarship guardian

TEST_F(ResponsablesSiecleTest, Siecle2018CopiesTheLegalGuardian) {
  exec(U("update PARAM_APPLI set SIECLE_2018 = 1"));
  // GRIS is new and ROUX already exists, so one run without options covers both the full copy and
  // the restricted one.
  charger({ligne(U("074000000AA"), U("GRIS"), U("Max"),
                 {{U("Nom resp."), U("GRIS")}, {U("Prénom resp."), U("Ida")}, {U("Commune resp."), U("NICE")},
                  {U("IBAN Resp."), U(kIban30002)}}),
           ligne(U("070770001AA"), U("ROUX"), U("Tom"), {{U("Nom resp."), U("ROUX")}, {U("Prénom resp."), U("Marc")}})});
  importer(false, false);
  EXPECT_TRUE(import->Journal.isEmpty()) << journal().toStdString();
  // A new pupil: the whole row under another id.
  const int gris = idDe("GRIS");
  const int legal = ind(gris, "RESPONSABLE").toInt();
  const int bourse = ind(gris, "RESPONSABLE_BOURSE").toInt();
  ASSERT_GT(legal, 0);
  ASSERT_GT(bourse, 0);
  EXPECT_NE(legal, bourse);
  // ID is left out of the comparison because the two rows must differ by it.
  const QString colonnes = U("RESPONSABLE, TIRE_BENEFICIAIRE, VILLE, RIB, ADRESSE1, MAIL, ORGANISME");
  EXPECT_EQ(lignes(U("select ") + colonnes + U(" from RESPONSABLE where ID = ") + QString::number(bourse)),
            lignes(U("select ") + colonnes + U(" from RESPONSABLE where ID = ") + QString::number(legal)));
  // Two empty rows would pass the comparison above; this shows that real data was copied.
  EXPECT_EQ(resp(bourse, "RIB").toString(), U(kIban30002));
  // An existing pupil, no option: a row holding only its id.
  const int rouxBourse = ind(S::Roux, "RESPONSABLE_BOURSE").toInt();
  ASSERT_GT(rouxBourse, 0);
  EXPECT_TRUE(resp(rouxBourse, "RESPONSABLE").isNull());
  EXPECT_TRUE(resp(rouxBourse, "RIB").isNull());
}

// ------------------------------------------------------------ rollbacks and learning

// A line the database refuses takes back its guardian and its town; the
// next line that names the town creates it once.
TEST_F(ResponsablesSiecleTest, RefusedLineTakesBackItsGuardianAndTown) {
  // The exception must exist before the trigger, whose body names it.
  exec(U("create exception E_SIECLE_REFUS 'Individu refusé'"));
  exec(U("create trigger T_SIECLE_REFUS for INDIVIDU before insert as begin if (new.NOM = 'REFUSE') then "
         "exception E_SIECLE_REFUS; end"));
  const Champs champs{{U("Nom resp."), U("BRUN")}, {U("Prénom resp."), U("Leo")}, {U("compensation"), U("ARLES")}};
  // The refused pupil comes first, so ARLES is first created in a line that is rolled back. If its
  // id stayed in memory, the second pupil would point to a town that is no longer there.
  charger({ligne(U("075000000AA"), U("REFUSE"), U("Ana"), champs),
           ligne(U("075000001AA"), U("ZAPRES"), U("Zoe"), champs)});
  const int avant = scalar(U("select count(*) from RESPONSABLE")).toInt();
  const ResultatImportSiecle r = importer();
  EXPECT_EQ(r.crees, 1);
  EXPECT_EQ(r.problemes, 1);
  EXPECT_EQ(scalar(U("select count(*) from RESPONSABLE")).toInt(), avant + 2);  // ZAPRES's two guardians
  EXPECT_EQ(scalar(U("select count(*) from VILLE where DESIGNATION = 'ARLES'")).toInt(), 1);
  const int g = ind(idDe("ZAPRES"), "RESPONSABLE").toInt();
  // Checks the link against the real row, not just that it is filled, to catch an id kept from the
  // refused line.
  EXPECT_EQ(resp(g, "COMPENSATION").toInt(), scalar(U("select ID from VILLE where DESIGNATION = 'ARLES'")).toInt());
}

// A guardian's row the database refuses takes back the whole line: the
// pupil, his other guardian, the towns and the bank organisation made for
// him; the log names the pupil, the guardian and the reason; the other
// lines are written.
TEST_F(ResponsablesSiecleTest, RefusedGuardianTakesBackTheWholeLine) {
  exec(U("create exception E_RESP_REFUS 'Responsable refusé'"));
  // The trigger compares the full name as the import builds it, surname then first name, so the
  // other guardians pass.
  exec(U("create trigger T_RESP_REFUS for RESPONSABLE before insert as begin if (new.RESPONSABLE = 'REFUSE Anne') then "
         "exception E_RESP_REFUS; end"));
  const Champs refuse{{U("Nom resp."), U("REFUSE")}, {U("Prénom resp."), U("Anne")}, {U("compensation"), U("VILLEREFUS")},
                      {U("IBAN Resp."), U(kIban30002)}, {U("Nom de famille resp. légal2"), U("SECOND")},
                      {U("Prénom resp. légal2"), U("Marc")}};
  const Champs bon{{U("Nom resp."), U("BON")}, {U("Prénom resp."), U("Jules")}};
  charger({ligne(U("075100000AA"), U("AREFUSER"), U("Zoe"), refuse), ligne(U("075100001AA"), U("ACCEPTE"), U("Eva"), bon)});
  // Keeps ids and names, in a fixed order, so the final count can be checked and the rows printed
  // on failure.
  const QStringList avant = lignes(U("select ID, RESPONSABLE from RESPONSABLE order by ID"));
  const int villes = scalar(U("select count(*) from VILLE")).toInt();
  const int organismes = scalar(U("select count(*) from ORGANISME_BANCAIRE")).toInt();
  const ResultatImportSiecle r = importer();
  EXPECT_EQ(r.crees, 1);
  EXPECT_EQ(r.problemes, 1);
  EXPECT_EQ(idDe("AREFUSER"), 0) << "the pupil went back with his guardian";
  EXPECT_GT(idDe("ACCEPTE"), 0);
  QStringList apres = lignes(U("select ID, RESPONSABLE from RESPONSABLE order by ID"));
  ASSERT_EQ(apres.size(), avant.size() + 2) << apres.join(U("\n")).toStdString();  // ACCEPTE's two guardians
  EXPECT_FALSE(apres.join(U("\n")).contains(U("SECOND"))) << "the second guardian went back too";
  EXPECT_EQ(scalar(U("select count(*) from VILLE")).toInt(), villes);
  EXPECT_EQ(scalar(U("select count(*) from ORGANISME_BANCAIRE")).toInt(), organismes);
  EXPECT_TRUE(journal().contains(U("AREFUSER Zoe : REFUSE Anne : "))) << journal().toStdString();
  EXPECT_TRUE(journal().contains(U("Responsable refusé"))) << journal().toStdString();
  // The pupil's entry in the loaded file must not keep the id of a row that was rolled back.
  EXPECT_EQ(fichier->SconetCDS()[0].idIndividu, 0);
}

// The bank's organisation refused by the database (a full disk stands as a
// refusal): the guardian keeps his, and the journal says what was not made.
TEST_F(ResponsablesSiecleTest, ARefusedBankOrganisationIsJournaledAndTheGuardianKeepsHis) {
  exec(U("create exception E_ORG_REFUS 'Organisme refusé'"));
  // The trigger has no condition, so no organisation can be inserted during this test.
  exec(U("create trigger T_ORG_REFUS for ORGANISME_BANCAIRE before insert as begin exception E_ORG_REFUS; end"));
  charger({ligne(U("077000000AA"), U("ORGANISE"), U("Ana"), {{U("Nom resp."), U("ORGANISE")}, {U("IBAN Resp."), U(kIban30002)}})});
  const int organismes = scalar(U("select count(*) from ORGANISME_BANCAIRE")).toInt();
  const ResultatImportSiecle r = importer();
  // Unlike a refused guardian, a refused organisation does not take the pupil's line back.
  EXPECT_EQ(r.crees, 1);
  EXPECT_EQ(scalar(U("select count(*) from ORGANISME_BANCAIRE")).toInt(), organismes);
  const int g = ind(idDe("ORGANISE"), "RESPONSABLE").toInt();
  ASSERT_GT(g, 0);
  // Compared as a variant and not through toInt, which would read a null and a stored 0 alike.
  EXPECT_EQ(resp(g, "ORGANISME"), QVariant());
  // LCL comes from CODE_BANQUE through the IBAN's bank code 30002; the file itself gives no
  // organisation.
  EXPECT_TRUE(journal().contains(U("Organisme bancaire non créé : LCL : "))) << journal().toStdString();
  EXPECT_TRUE(journal().contains(U("Organisme refusé"))) << journal().toStdString();
}

// A BIC pair is learnt after the run, once over two imports.
TEST_F(ResponsablesSiecleTest, BicPairLearntOnceOverTwoImports) {
  charger({ligne(U("076000000AA"), U("OCRE"), U("Ana"),
                 {{U("Nom resp."), U("OCRE")}, {U("IBAN Resp."), U(kIban20041)}, {U("BIC Resp."), U(kBic)}})});
  // The first round creates the pupil and the second finds him. The guardians object is new each
  // time and remembers nothing of the first round, so it is the BIC table that prevents a second
  // row. ApprendreBIC has to follow importer, which gathers the pairs.
  for (int fois = 0; fois < 2; ++fois) {
    importer();
    responsables->ApprendreBIC(&sql);
  }
  // The codes come from the IBAN: after FR14, bank 20041 and branch 01005, which reads back as
  // 1005 without its leading zero.
  EXPECT_EQ(lignes(U("select CODE_BANQUE, CODE_GUICHET, BIC from BIC_CODE_BANQUE where BIC = 'PSSTFRPPXXX'")),
            QStringList{U("20041|1005|PSSTFRPPXXX")});
}
