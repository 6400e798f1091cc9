// The GEP import's guardians, their bank and the scholarship rows, on the
// school plus platform/testing/school_gep.h and school_gep_coordonnees.h,
// with F_ELE, F_ERE, F_RCB and f_gfe from the tests' GEP writer.
#include "exchange/gep_fichiers_test_support.h"
#include "exchange/import_gep.h"
#include "foundation/common/bank_settings.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "platform/db/statement.h"
#include "platform/testing/school_gep.h"
#include "platform/testing/school_gep_coordonnees.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <gtest/gtest.h>

namespace G = Ecole::Gep;
namespace C = Ecole::GepCoordonnees;

namespace {
const char* const ColonnesResponsable = "RESPONSABLE, ADRESSE1, ADRESSE2, CODE_POSTAL, VILLE, TELEPHONE, "
                                        "TIRE_BENEFICIAIRE, MODE, RIB, DOMICILIATION, ORGANISME";
}

class ImportGepCoordonneesTest : public EcoleConnecteeTest {
protected:
  void SetUp() override {
    EcoleConnecteeTest::SetUp();
    G::Ajouter(*db);
    C::Ajouter(*db);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    install = tmp.path() + U("/install");
    source = tmp.path() + U("/gep");
    run = std::make_unique<TImportGep>(&sql);
    run->PreparerDossiers(install);
    run->OuvrirLog(install);
    run->CopieBase = [](const QString&, QString&) { return true; };
    run->Message = [this](const QString& t) { messages << t; };
    run->MessageErreur = [this](const QString& t) { messages << t; };
    run->Question = [](const QString&) { return true; };
    run->AfficherAvertissements = [](const QStringList&, const QString&, const QString&) {};
    run->CreerPortesMonnaie = nullptr;
    run->QuotientFamilialParDefaut = nullptr;
  }
  OptionsImportGep options() const {
    OptionsImportGep o;
    o.code = U("G");
    o.premierBadge = G::BadgePris;
    return o;
  }
  // The files of one run (the folder emptied first: a table not given is
  // absent).
  void importer(const std::vector<EleveFichierGep>& eleves, const OptionsImportGep& o,
                const std::vector<ResponsableFichierGep>& ere = {}, const std::vector<BanqueFichierGep>& rcb = {},
                const std::vector<GfeFichierGep>& gfe = {}) {
    QDir(source).removeRecursively();
    EcrireFichiersGep(source, eleves, gfe);
    EcrireResponsablesGep(source, ere, rcb);
    messages.clear();
    ASSERT_EQ(run->Executer(source + U("/F_ELE.DBF"), o), TImportGep::Fin::Terminee);
    ASSERT_EQ(messages, QStringList{U("Importation terminée")});
  }
  static EleveFichierGep eleve(const char* nom, const char* prenom, const char* matricule, const char* ereno,
                               const char* nbpr = "") {
    EleveFichierGep e;
    e.divcod = U("2A");
    e.nom = U(nom);
    e.prenom = U(prenom);
    e.reg = U("2");
    e.matricule = U(matricule);
    e.ereno = U(ereno);
    e.nbpr = U(nbpr);
    e.noet = U(matricule).mid(3, 8);
    return e;
  }
  QStringList dump(const QString& requete, const QVariantList& params = {}) {
    QStringList lignes;
    auto tr = std::make_unique<Transaction>(*db);
    Statement st(*tr, requete);
    for (int i = 0; i < params.size(); ++i) st.setParam(i, params[i]);
    st.open();
    while (st.next()) {
      QStringList valeurs;
      for (int i = 0; i < st.columnCount(); ++i) valeurs << (st.isNull(i) ? U("<null>") : st.value(i).toString());
      lignes << valeurs.join(U("|"));
    }
    return lignes;
  }
  QString responsable(const QVariant& id) {
    return dump(U("select ") + U(ColonnesResponsable) + U(" from RESPONSABLE where ID = ?"), {id}).value(0);
  }
  QVariant individu(const char* colonne, const char* nom) {
    return scalar(U("select first 1 ") + U(colonne) + U(" from INDIVIDU where NOM = ? order by ID desc"), {U(nom)});
  }
  QString bourses(const QVariant& individu) {
    return dump(U("select PART, TAUX, ECHELON, REMISE_PRINCIPE, REDOUBLANT from BOURSE_INDIV where INDIVIDU = ? "
                  "order by ID"),
                {individu})
        .join(U(" / "));
  }
  int idDe(const char* table, const char* designation) {
    return scalar(U("select ID from ") + U(table) + U(" where DESIGNATION = ?"), {U(designation)}).toInt();
  }

  QString install, source;
  std::unique_ptr<TImportGep> run;
  QStringList messages;
};

// A new pupil: two guardian rows of the same content and one scholarship
// row; the guardian of F_ERE with his bank of F_RCB (a bank without mode
// pays by "CHEQUE", a new mode row of type 1, a new bank, a bank town found
// by its designation); without F_ERE record the pupil's name; the
// scholarship columns of a lycée.
TEST_F(ImportGepCoordonneesTest, NewPupilsGetTwoGuardiansAndOneScholarshipRow) {
  EleveFichierGep avec = eleve("NOUVEAU", "Tom", "094000100AA", "R1", "3");
  avec.doubl = U("O");
  EleveFichierGep sans = eleve("SANSERE", "Zoé", "094000101AA", "R9");
  importer({avec, sans}, options(),
           {{U("R1"), U("DUPRÉ"), U("Hélène"), U("5 rue Neuve"), U("Bât B"), U("69001"), U("LYON"), U("0472000000")}},
           {{U("R1"), U(C::Rib), U("BQ POPULAIRE LYON"), U(" 0"), U("")}},
           {{U("000100AA"), U("1"), U("04")}});
  EXPECT_TRUE(run->Avertissements().isEmpty()) << run->Avertissements().join(U("\n")).toStdString();

  const QVariant r1 = individu("RESPONSABLE", "NOUVEAU"), r2 = individu("RESPONSABLE_BOURSE", "NOUVEAU");
  ASSERT_FALSE(r1.isNull());
  ASSERT_FALSE(r2.isNull());
  EXPECT_NE(r1.toInt(), r2.toInt());
  const int cheque = idDe("MODE_REGLEMENT", "CHEQUE"), bp = idDe("ORGANISME_BANCAIRE", "BP");
  ASSERT_GT(cheque, 0);
  ASSERT_GT(bp, 0);
  EXPECT_EQ(dump(U("select TYPE_REGT, RECU, RECU_BADGE from MODE_REGLEMENT where ID = ?"), {cheque}),
            QStringList{U("1|0|0")});
  EXPECT_EQ(responsable(r1), U("DUPRÉ Hélène|5 rue Neuve|Bât B|69001|LYON|0472000000|DUPRÉ Hélène|%1|%2|2|%3")
                                 .arg(cheque)
                                 .arg(U(C::Rib))
                                 .arg(bp));
  EXPECT_EQ(responsable(r2), responsable(r1));
  // Lycée: part = the number; GFERPR "04": 30; ELEDOUBL "O".
  EXPECT_EQ(bourses(individu("ID", "NOUVEAU")), U("3|0|0|30|1"));

  const QVariant s1 = individu("RESPONSABLE", "SANSERE"), s2 = individu("RESPONSABLE_BOURSE", "SANSERE");
  EXPECT_NE(s1.toInt(), s2.toInt());
  EXPECT_EQ(responsable(s1), U("SANSERE||||||SANSERE|<null>||<null>|<null>"));
  EXPECT_EQ(responsable(s2), responsable(s1));
  EXPECT_EQ(bourses(individu("ID", "SANSERE")), U("0|0|0|0|0"));
  // The towns, modes and banks once each.
  EXPECT_EQ(scalar(U("select count(*) from ORGANISME_BANCAIRE where DESIGNATION = 'BP'")).toInt(), 1);
  EXPECT_EQ(scalar(U("select count(*) from VILLE where DESIGNATION = 'LYON'")).toInt(), 1);
}

// Existing pupils, switch by switch: "Coordonnées civiles" alone refreshes
// names and addresses and leaves the bank; "Coordonnées financières" without
// a bank record, or without F_RCB, keeps the stored rib, bank, town and mode
// (a guardian without bank town too) and a bank without mode pays by
// "CHEQUE"; a guardian missing is created and linked.
TEST_F(ImportGepCoordonneesTest, ExistingGuardiansBySwitches) {
  const std::vector<EleveFichierGep> eleves{eleve("COMPLET", "Paul", "094000000AA", "RC"),
                                            eleve("SANSVILLE", "Marie", "094000001AA", "RV"),
                                            eleve("SANSMODE", "Luc", "094000002AA", "RM"),
                                            eleve("SANSRESP", "Eva", "094000004AA", "RS"),
                                            eleve("DOUBLE", "Ana", "094000003AA", "RD")};
  const std::vector<ResponsableFichierGep> ere{
      {U("RC"), U("COMPLET"), U("Jean"), U("9 rue Neuve"), U(""), U("30900"), U("NIMES"), U("0466111111")},
      {U("RV"), U("SANSVILLE"), U("Anne"), U("8 rue Neuve"), U(""), U("30900"), U("NIMES"), U("")},
      {U("RM"), U("SANSMODE"), U("Marc"), U("7 rue Neuve"), U(""), U("30900"), U("NIMES"), U("")},
      {U("RS"), U("SANSRESP"), U("Ida"), U("6 rue Neuve"), U(""), U("30900"), U("NIMES"), U("")}};
  // A bank record for someone else only.
  const std::vector<BanqueFichierGep> autre{{U("ZZ"), U(C::Rib2), U("CCM LILLE"), U("0"), U("")}};
  const QString complet = responsable(C::ResponsableComplet), bourseComplet = responsable(C::ResponsableBourseComplet),
                sansVille = responsable(C::ResponsableSansVille);
  // TIRE_BENEFICIAIRE onwards; MODE onwards.
  auto financierDe = [](const QString& ligne) { return ligne.section(U("|"), 6); };
  auto banqueDe = [](const QString& ligne) { return ligne.section(U("|"), 7); };
  auto civilDe = [](const QString& ligne) { return ligne.section(U("|"), 0, 5); };

  OptionsImportGep o = options();
  o.majCiviles = true;
  importer(eleves, o, ere, {{U("RC"), U(C::Rib2), U("CCM LILLE"), U("3"), U("AUTRE")}});
  EXPECT_EQ(civilDe(responsable(C::ResponsableComplet)), U("COMPLET Jean|9 rue Neuve||30900|NIMES|0466111111"));
  EXPECT_EQ(civilDe(responsable(C::ResponsableBourseComplet)), U("COMPLET Jean|9 rue Neuve||30900|NIMES|0466111111"));
  EXPECT_EQ(financierDe(responsable(C::ResponsableComplet)), financierDe(complet));
  EXPECT_EQ(financierDe(responsable(C::ResponsableBourseComplet)), financierDe(bourseComplet));
  // Created for the pupils who had none, and linked.
  EXPECT_EQ(individu("RESPONSABLE", "SANSVILLE").toInt(), C::ResponsableSansVille);
  const QVariant nouveauBourse = individu("RESPONSABLE_BOURSE", "SANSVILLE");
  ASSERT_FALSE(nouveauBourse.isNull());
  EXPECT_EQ(responsable(nouveauBourse), U("SANSVILLE Anne|8 rue Neuve||30900|NIMES||<null>|<null>|<null>|<null>|<null>"));
  const QVariant eva1 = individu("RESPONSABLE", "SANSRESP"), eva2 = individu("RESPONSABLE_BOURSE", "SANSRESP");
  ASSERT_FALSE(eva1.isNull());
  ASSERT_FALSE(eva2.isNull());
  EXPECT_NE(eva1.toInt(), eva2.toInt());
  EXPECT_EQ(civilDe(responsable(eva2)), U("SANSRESP Ida|6 rue Neuve||30900|NIMES|"));
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU where NOM = 'SANSRESP'")).toInt(), 1);

  // The bank only, without a record of theirs, then without the file.
  o.majCiviles = false;
  o.majFinancieres = true;
  const QString gepMode = QString::number(C::Mode);
  for (const bool avecFichier : {true, false}) {
    importer(eleves, o, ere, avecFichier ? autre : std::vector<BanqueFichierGep>{});
    const QString quand = avecFichier ? U("F_RCB without their record") : U("no F_RCB");
    EXPECT_EQ(banqueDe(responsable(C::ResponsableComplet)), banqueDe(complet)) << quand.toStdString();
    // The scholarship guardian takes the legal guardian's bank.
    EXPECT_EQ(banqueDe(responsable(C::ResponsableBourseComplet)), banqueDe(complet)) << quand.toStdString();
    EXPECT_EQ(banqueDe(responsable(C::ResponsableSansVille)), banqueDe(sansVille)) << quand.toStdString();
    EXPECT_EQ(financierDe(responsable(C::ResponsableSansVille)),
              U("SANSVILLE Anne|%1|%2|<null>|%3").arg(gepMode, U(C::Rib2)).arg(C::Banque));
    // A bank without mode: "CHEQUE".
    EXPECT_EQ(financierDe(responsable(C::ResponsableSansMode)),
              U("SANSMODE Marc|%1|%2|%3|%4").arg(idDe("MODE_REGLEMENT", "CHEQUE")).arg(U(C::Rib)).arg(C::Ville).arg(C::Banque))
        << quand.toStdString();
    EXPECT_EQ(civilDe(responsable(C::ResponsableSansMode)), U("SANSMODE Marc|7 rue Neuve||30900|NIMES|"));
    // Nothing of a bank, stored or read: no mode, bank nor town; no F_ERE
    // record: the pupil's name holds the account.
    EXPECT_EQ(financierDe(responsable(C::ResponsableDouble)), U("DOUBLE|<null>||<null>|<null>")) << quand.toStdString();
  }
  EXPECT_TRUE(run->Avertissements().isEmpty()) << run->Avertissements().join(U("\n")).toStdString();
}

// "Coordonnées financières" with a bank record: the new bank, town and
// holder, the stored mode kept; a refused rib and an unreadable account
// type give their warnings and the run goes on.
TEST_F(ImportGepCoordonneesTest, BankRecordsOfExistingGuardians) {
  OptionsImportGep o = options();
  o.majFinancieres = true;
  importer({eleve("COMPLET", "Paul", "094000000AA", "RC"), eleve("SANSVILLE", "Marie", "094000001AA", "RV"),
            eleve("SANSMODE", "Luc", "094000002AA", "RM")},
           o, {},
           {{U("RC"), U(C::Rib2), U("C.C.M. LILLE"), U("0"), U("COMPLET TITULAIRE")},
            {U("RV"), U("12345"), U("BQ POPULAIRE LYON"), U("0"), U("")},
            {U("RM"), U(C::Rib2), U("XYZ"), U("X"), U("")}});
  // In the order of the pupils (by name).
  EXPECT_EQ(run->Avertissements(), (QStringList{U("SANSMODE Luc : type de compte non reconnu (X)"),
                                                U("SANSVILLE Marie : RIB invalide : 12345")}))
      << run->Avertissements().join(U("\n")).toStdString();
  const int lille = idDe("VILLE", "LILLE"), cm = idDe("ORGANISME_BANCAIRE", "CM");
  ASSERT_GT(lille, 0);
  ASSERT_GT(cm, 0);
  // Not recognised: the guardian's name stays, the civil group untouched.
  EXPECT_EQ(responsable(C::ResponsableComplet),
            U("COMPLET Pere|1 rue Ancienne|Bat A|30000|NIMES|0466000000|COMPLET TITULAIRE|%1|%2|%3|%4")
                .arg(C::Mode)
                .arg(U(C::Rib2))
                .arg(lille)
                .arg(cm));
  // The refused rib: the stored one kept, the bank of the record written.
  EXPECT_EQ(responsable(C::ResponsableSansVille).section(U("|"), 6),
            U("SANSVILLE|%1|%2|%3|%4")
                .arg(C::Mode)
                .arg(U(C::Rib2))
                .arg(idDe("VILLE", "LYON"))
                .arg(idDe("ORGANISME_BANCAIRE", "BP")));
  // Type 0 for "X": the text names the bank, no town; the stored town kept.
  EXPECT_EQ(responsable(C::ResponsableSansMode).section(U("|"), 7),
            U("%1|%2|%3|%4").arg(idDe("MODE_REGLEMENT", "CHEQUE")).arg(U(C::Rib2)).arg(C::Ville).arg(idDe("ORGANISME_BANCAIRE", "XYZ")));
}

// The account of F_RCB is read as the guardians' window reads one, by the
// program's mode: in RIB mode a RIB (a French IBAN stored as its RIB, a
// foreign one refused); in IBAN mode an IBAN, French or not, grouped or
// not, stored compact, and a RIB stored as its French IBAN. A refused
// account leaves the guardian without, said in the mode's word.
TEST_F(ImportGepCoordonneesTest, AccountReadByTheProgramsMode) {
  const QString iban = U("FR7630004000010001234567830");  // C::Rib's
  const QString allemand = U("DE89370400440532013000");
  struct Cas {
    bool modeIBAN;
    QString compte, stocke, avertissement;
  };
  const std::vector<Cas> cas{
      {false, U(C::Rib), U(C::Rib), QString()},
      {false, U("FR76 3000 4000 0100 0123 4567 830"), U(C::Rib), QString()},
      {false, allemand, QString(), U("RIB invalide : ") + allemand},
      {true, U("FR76 3000 4000 0100 0123 4567 830"), iban, QString()},
      {true, iban, iban, QString()},
      {true, U(C::Rib), iban, QString()},
      {true, allemand, allemand, QString()},
      {true, U("FR0030004000010001234567830"), iban, QString()},
      {true, U("FR7630004000010001234567831"), QString(), U("IBAN invalide : FR7630004000010001234567831")},
      {true, U("12345"), QString(), U("IBAN invalide : 12345")},
  };
  int vus = 0;
  for (size_t i = 0; i < cas.size(); ++i) {
    const Cas& c = cas[i];
    SCOPED_TRACE(c.compte.toStdString() + (c.modeIBAN ? " (IBAN)" : " (RIB)"));
    ScopedBankSettings mode(c.modeIBAN);
    const QByteArray nom = QStringLiteral("COMPTE%1").arg(i).toLatin1();
    const QByteArray matricule = QStringLiteral("0940002%1AA").arg(i, 2, 10, QLatin1Char('0')).toLatin1();
    importer({eleve(nom.constData(), "Tom", matricule.constData(), "R1")}, options(),
             {{U("R1"), U("DUPRÉ"), U("Hélène"), U("5 rue Neuve"), U(""), U("69001"), U("LYON"), U("0472000000")}},
             {{U("R1"), c.compte, U("BQ POPULAIRE LYON"), U("0"), U("")}});
    EXPECT_EQ(run->Avertissements(),
              c.avertissement.isEmpty() ? QStringList() : QStringList{U(nom) + U(" Tom : ") + c.avertissement});
    const QVariant r1 = individu("RESPONSABLE", nom.constData()), r2 = individu("RESPONSABLE_BOURSE", nom.constData());
    ASSERT_FALSE(r1.isNull());
    EXPECT_EQ(responsable(r1).section(U("|"), 8, 8), c.stocke);
    EXPECT_EQ(responsable(r2).section(U("|"), 8, 8), c.stocke);
    ++vus;
  }
  EXPECT_EQ(vus, 10);
}

// Texts another program wrote in UTF-8 into F_ERE and F_RCB are read as
// such, as the pupils' names of F_ELE are.
TEST_F(ImportGepCoordonneesTest, GuardianTextsWrittenInUtf8) {
  ResponsableFichierGep r{U("R1"), U("DUPRÉ-LÉVÊQUE"), U("Éloïse"), U("3 allée des Érables"), U("Bâtiment Ô"),
                          U("42000"), U("SAINT-ÉTIENNE"), U("0477000000")};
  r.utf8 = true;
  BanqueFichierGep b{U("R1"), U(C::Rib), U("BQ POPULAIRE SAINT-ÉTIENNE"), U("0"), U("MME DUPRÉ-LÉVÊQUE")};
  b.utf8 = true;
  importer({eleve("UTFHUIT", "Zoé", "094000300AA", "R1")}, options(), {r}, {b});
  const QVariant r1 = individu("RESPONSABLE", "UTFHUIT");
  ASSERT_FALSE(r1.isNull());
  EXPECT_EQ(responsable(r1).section(U("|"), 0, 6),
            U("DUPRÉ-LÉVÊQUE Éloïse|3 allée des Érables|Bâtiment Ô|42000|SAINT-ÉTIENNE|0477000000|MME DUPRÉ-LÉVÊQUE"));
  EXPECT_EQ(scalar(U("select v.DESIGNATION from RESPONSABLE r join VILLE v on v.ID = r.DOMICILIATION where r.ID = ?"), {r1})
                .toString(),
            U("SAINT ÉTIENNE"));  // the normaliser's blank for the hyphen
}

// "Coordonnées civiles" for a pupil whose guardian F_ERE does not name (no
// record of his, or no F_ERE at all): the stored guardian keeps his name,
// address and telephone; there is nothing of his to refresh.
TEST_F(ImportGepCoordonneesTest, CivilSwitchWithoutTheGuardiansRecordKeepsTheStoredOne) {
  const QString complet = responsable(C::ResponsableComplet), bourse = responsable(C::ResponsableBourseComplet);
  auto civilDe = [](const QString& ligne) { return ligne.section(U("|"), 0, 5); };
  OptionsImportGep o = options();
  o.majCiviles = true;
  int vus = 0;
  for (const bool avecFichier : {true, false}) {
    SCOPED_TRACE(avecFichier ? "F_ERE without his record" : "no F_ERE");
    std::vector<ResponsableFichierGep> ere;
    if (avecFichier) ere.push_back({U("ZZ"), U("AUTRE"), U("Jean"), U("1 rue"), U(""), U("30900"), U("NIMES"), U("")});
    importer({eleve("COMPLET", "Paul", "094000000AA", "RC")}, o, ere);
    EXPECT_EQ(civilDe(responsable(C::ResponsableComplet)), civilDe(complet));
    EXPECT_EQ(civilDe(responsable(C::ResponsableBourseComplet)), civilDe(bourse));
    ++vus;
  }
  EXPECT_EQ(vus, 2);
}

// The scholarship rows of existing pupils by the two switches: collège
// rates (82 → 2, 2 → 2, 5 unchanged), a row created for a pupil without
// one, two rows left alone with the warning; the principle reduction of
// f_gfe; both switches off change nothing; lycée parts.
TEST_F(ImportGepCoordonneesTest, ScholarshipRowsBySwitches) {
  OptionsImportGep o = options();
  o.typeEtablissement = 1;
  o.majBourses = true;
  importer({eleve("COMPLET", "Paul", "094000000AA", "", "82"), eleve("SANSVILLE", "Marie", "094000001AA", "", "5"),
            eleve("SANSMODE", "Luc", "094000002AA", "", "2"), eleve("DOUBLE", "Ana", "094000003AA", "", "1")},
           o);
  EXPECT_EQ(bourses(C::Complet), U("0|2|0|20|0"));
  EXPECT_EQ(bourses(C::SansVille), U("0|1|0|40|0"));
  EXPECT_EQ(bourses(C::SansMode), U("0|2|0|0|0"));
  EXPECT_EQ(bourses(C::Double), U("2|1|0|0|0 / 3|3|0|0|1"));
  EXPECT_EQ(run->Avertissements(), QStringList{U("DOUBLE Ana : plusieurs lignes de bourse, bourse non mise à jour")});

  o.typeEtablissement = 0;
  o.majBourses = false;
  o.majRemisePrincipe = true;
  EleveFichierGep redouble = eleve("SANSRESP", "Eva", "094000004AA", "", "3");
  redouble.doubl = U("O");
  importer({eleve("COMPLET", "Paul", "094000000AA", "", "3"), redouble, eleve("SANSVILLE", "Marie", "094000001AA", "")}, o,
           {}, {}, {{U("000000AA"), U("1"), U("04")}, {U("000004AA"), U("1"), U("05")}});
  EXPECT_EQ(bourses(C::Complet), U("0|2|0|30|0"));
  EXPECT_EQ(bourses(C::SansResp), U("0|0|0|40|1"));
  EXPECT_EQ(bourses(C::SansVille), U("0|1|0|0|0"));

  const QStringList avant = dump(U("select * from BOURSE_INDIV order by ID"));
  o.majRemisePrincipe = false;
  importer({eleve("COMPLET", "Paul", "094000000AA", "", "83"), eleve("SANSMODE", "Luc", "094000002AA", "", "1")}, o);
  EXPECT_EQ(dump(U("select * from BOURSE_INDIV order by ID")), avant);

  o.majBourses = true;
  importer({eleve("COMPLET", "Paul", "094000000AA", "", "3")}, o);
  EXPECT_EQ(bourses(C::Complet), U("3|0|0|30|0"));
}

// A guardian's write refused by the database (a trigger of the test) in
// the second batch: the whole run is rolled back, the guardians, towns,
// modes, banks and scholarship rows of the first batch included.
TEST_F(ImportGepCoordonneesTest, FailureInAGuardiansWriteRollsBackTheRun) {
  exec(U("create exception GEP_TEST_RESP 'refus du test'"));
  exec(U("create trigger GEP_TEST_RESP_REFUS for RESPONSABLE before insert or update as begin "
         "if (new.RESPONSABLE = 'REFUS Total') then exception GEP_TEST_RESP; end"));
  std::vector<EleveFichierGep> eleves{eleve("COMPLET", "Paul", "094000000AA", "RC", "2")};
  std::vector<ResponsableFichierGep> ere{{U("RC"), U("COMPLET"), U("Jean"), U("9 rue Neuve"), U(""), U("30900"),
                                          U("NIMES"), U("")}};
  std::vector<BanqueFichierGep> rcb{{U("RC"), U(C::Rib2), U("BANQUE NOUVELLE ROUEN"), U("8"), U("")}};
  for (int i = 1; i <= 150; ++i) {
    const QByteArray nom = QStringLiteral("ROLLBACK%1").arg(i, 3, 10, QLatin1Char('0')).toLatin1();
    const QString ereno = QStringLiteral("E%1").arg(i);
    eleves.push_back(eleve(nom.constData(), "Eleve", "", ereno.toLatin1().constData(), "1"));
    ere.push_back({ereno, i == 140 ? U("REFUS") : U(nom.constData()), i == 140 ? U("Total") : U("Parent"), U(""), U(""),
                   U(""), U(""), U("")});
  }
  OptionsImportGep o = options();
  o.majCiviles = o.majFinancieres = o.majBourses = o.majRemisePrincipe = true;
  auto tout = [&] {
    QStringList l;
    for (const char* t : {"INDIVIDU", "RESPONSABLE", "BOURSE_INDIV", "VILLE", "MODE_REGLEMENT", "ORGANISME_BANCAIRE"})
      l << dump(U("select * from ") + U(t) + U(" order by ID"));
    return l;
  };
  const QStringList avant = tout();
  QDir(source).removeRecursively();
  EcrireFichiersGep(source, eleves);
  EcrireResponsablesGep(source, ere, rcb);
  ASSERT_EQ(run->Executer(source + U("/F_ELE.DBF"), o), TImportGep::Fin::Terminee);
  EXPECT_TRUE(run->EchecImport);
  ASSERT_EQ(messages.size(), 3) << messages.join(U("\n")).toStdString();
  EXPECT_TRUE(messages[0].contains(U("RESPONSABLE id"))) << messages[0].toStdString();
  EXPECT_EQ(messages[1], TImportGep::MessageEchec());
  EXPECT_EQ(run->Resultat().lots.value(0), 101) << "the first batch was applied before the failure";
  EXPECT_EQ(tout(), avant);
}
