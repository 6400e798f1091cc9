/*
 * Checks the readers of TFichierCarteJeune, and the title map they fall back on, against small
 * files written by the tests themselves. A test typically writes its lines with ecrire, reads them
 * with Lire, and compares the rows, flattened to text by lignes, and often the report, with what
 * is expected. Rows inserted by titre feed the look-up of 2017 titles, so their order relative to
 * a reading matters. The last test needs neither file nor database and does without the fixture.
 */
#include "exchange/carte_jeune_fichier.h"
#include "exchange/correspondance_colonne.h"
#include "foundation/common/text_files.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/win1252.h"
#include "platform/data/field.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>
#include <xlsxwriter.h>

namespace {

class CarteJeuneTest : public EcoleConnecteeTest {
protected:
  void TearDown() override {
    // The map is a single shared instance; it is released before the base class tears down so that
    // the next test does not find this one's.
    TCorrespondanceColonneDM::Liberer();
    EcoleConnecteeTest::TearDown();
  }
  QString ecrire(const QStringList& lignes, EncodageFichier encodage = EncodageFichier::Utf8,
                 const QString& nom = QStringLiteral("cartes.csv")) {
    // The default name gives the same path at each call, so a file must be read before the next
    // one is written under that name.
    const QString chemin = tmp.path() + QLatin1Char('/') + nom;
    EcrireLignesFichier(chemin, lignes, encodage);
    return chemin;
  }
  void titre(const char* champ, const char* libelle) {
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    // Both arguments go into the statement's text as they are, so they must hold no apostrophe.
    ds.ExecSQL(QStringLiteral("insert into CORRESPONDANCE_COLUMN (FIELD_NAME, ID_TYPE_FILE, COLUMN_LIBELLE) values ('%1', 'CJ2017', '%2')")
                   .arg(QLatin1String(champ), QLatin1String(libelle)));
  }
  // The rows as "badge|nom|prenom|dossier[|UID|opposition]", in index order.
  static QStringList lignes(TFichierCarteJeune& f, bool rhonesAlpes = false) {
    QStringList out;
    ClientDataSet& cds = f.CDS();
    // Walks the dataset by its index, so the result shows name order, not file order. "-" marks a
    // null file number, which keeps it apart from 0.
    for (cds.First(); !cds.Eof(); cds.Next()) {
      QString l = cds.FieldByName("badge").AsString() + "|" + cds.FieldByName("nom").AsString() + "|" +
                  cds.FieldByName("prenom").AsString() + "|" +
                  (cds.FieldByName("dossier").IsNull() ? QString("-") : cds.FieldByName("dossier").AsString());
      if (rhonesAlpes)
        l += "|" + cds.FieldByName("UID").AsString() + "|" + (cds.FieldByName("opposition").AsBoolean() ? "O" : "-");
      out << l;
    }
    return out;
  }
  // Records the progress steps that the reader sends while a file is read.
  RecordingUserInteraction ui;
};

TEST_F(CarteJeuneTest, ColumnMapAcceptsTheTitlesOfItsRows) {
  // The field is inserted in capitals and asked for in small letters: the match must ignore case.
  // The titles below add an equals sign, quotes, blanks and an accent, which must not matter
  // either.
  titre("NOM", "nom du jeune");
  auto& map = TCorrespondanceColonneDM::Instance();
  EXPECT_EQ(&map, &TCorrespondanceColonneDM::Instance()) << "one instance";
  EXPECT_TRUE(map.TitreCorrespond("CJ2017", "nom", "Nom du jeune"));
  EXPECT_TRUE(map.TitreCorrespond("CJ2017", "nom", U("=\"Nom du jeune\"")));
  EXPECT_TRUE(map.TitreCorrespond("CJ2017", "nom", U("  \"Nom du jeuné\" ")));
  EXPECT_FALSE(map.TitreCorrespond("CJ2017", "prenom", "Nom du jeune")) << "another field";
  EXPECT_FALSE(map.TitreCorrespond("CJ2016", "nom", "Nom du jeune")) << "another type";
  // Positions count from 0, and the titles are passed raw, without NormaliserLigne.
  EXPECT_EQ(TCorrespondanceColonneDM::IndexColonne({"Carte", "X", "=\"Nom du jeune\""}, "CJ2017", "nom"), 2);
  EXPECT_EQ(TCorrespondanceColonneDM::IndexColonne({"Carte", "Nom"}, "CJ2017", "prenom"), -1) << "no row";
}

TEST_F(CarteJeuneTest, Occitanie2017) {
  QStringList l = {
      U("Cartes jeunes région Occitanie"),
      QString(),
      U("Numéro de carte;Nom du jeune;Prénom du jeune;Dossier"),
      U("1 234 567;Dupont;Renée-Pierre;1 234 567"),
      U("00042;Del Rey;Élodie Marie;abc"),
      U("77;TOTAL 2019;Tous;"),
      U("78;Sans prénom;;12"),
      U("79;Court;Trop"),
  };
  // With the 8 lines above this makes 28, so progress is sent at 10 and 20 and the last position
  // recorded is 20. The final ';' gives the empty fourth piece without which these rows would
  // count as cut short.
  for (int i = 0; i < 20; ++i) l << QStringLiteral("%1;ELEVE;Eleve%2;").arg(900 + i).arg(i);
  TFichierCarteJeune f;
  f.Lire(ecrire(l));
  QStringList attendu = {"1234567|DUPONT|RENEE|1234567", "00042|DEL REY|ELODIE|-"};
  for (int i = 0; i < 20; ++i) attendu << QStringLiteral("%1|ELEVE|ELEVE%2|-").arg(900 + i).arg(i);
  QStringList lu = lignes(f);
  // Only these two are checked for order: the other twenty rows share the name ELEVE and the index
  // does not rank them among themselves. Both lists are then sorted to compare the contents.
  EXPECT_EQ(lu.mid(0, 2), QStringList({attendu[1], attendu[0]})) << "ordered by name";
  lu.sort();
  attendu.sort();
  EXPECT_EQ(lu, attendu);
  // A row cut short is reported, not passed over in silence.
  EXPECT_EQ(f.Rapport, QStringList{U("Erreur : Ligne non importée : 79;Court;Trop")});
  EXPECT_EQ(ui.progressPosition, 20) << "every tenth line";
}

// A name or first name longer than its column (50, as INDIVIDU.NOM and
// the history's NOM) is kept cut, which the report says; a card number of
// more than 12 digits is no card: its line is refused, named. Without it
// the row reached the database and was refused there, its history row
// with it ("string right truncation").
TEST_F(CarteJeuneTest, ValuesLongerThanTheirColumnsAreCutOrRefusedWithAReportLine) {
  const QString nom = U("O'CONNOR-DE LA ROCHEFOUCAULD D'ESCLAIBES-SAINT-ÉTIENNE DU MONT");  // 62
  // Folding É to E replaces one character by one, so the length stays 62 and the same report text
  // serves both spellings.
  const QString nomNormalise = U("O'CONNOR-DE LA ROCHEFOUCAULD D'ESCLAIBES-SAINT-ETIENNE DU MONT");
  const QString prenomLong = U("Anne") + QString(55, QLatin1Char('e'));  // a first given name of 59
  const QString prenomLu = prenomLong.toUpper();
  // Puts the card at piece 4, the name at piece 8 and the first name at piece 12, with piece 1
  // filled, as LireAncienFormat requires.
  const QString ancien = U(";1;;;%1;;;;%2;;;;%3;;;;1S;;;;;;E;");
  struct Cas {
    FormatCarteJeune format;
    QStringList lignes;
    QString nomLu;  // the old layout keeps the name as written
    int premiere;   // the file's line of the long name
  };
  const Cas cas[] = {
      {FormatCarteJeune::Occitanie2017,
       {U("Numéro de carte;Nom du jeune;Prénom du jeune;Dossier"), U("7000001;%1;Maximilien-Alexandre;").arg(nom),
        U("7000002;COURT;%1;").arg(prenomLong), U("1234567890123;NOIR;Inès;")},
       nomNormalise, 2},
      {FormatCarteJeune::Occitanie2016,
       {U("CARTE;NOM;PRENOM;CLASSE"), U("7000001;%1;Maximilien-Alexandre;1S").arg(nom),
        U("7000002;COURT;%1;1S").arg(prenomLong), U("1234567890123;NOIR;Inès;1S")},
       nomNormalise, 2},
      {FormatCarteJeune::OccitanieAncien,
       {U("Cartes"), U("Dossier;;;;Carte;;;Nom;;;;Prénom;;;;Filière;;;;;;Statut;"),
        ancien.arg(U("7000001"), nom, U("Maximilien-Alexandre")), ancien.arg(U("7000002"), U("COURT"), prenomLong),
        ancien.arg(U("1234567890123"), U("NOIR"), U("Inès"))},
       nom, 3},
  };
  int vus = 0;
  for (const Cas& c : cas) {
    SCOPED_TRACE(int(c.format));
    TFichierCarteJeune f;
    f.Format = c.format;
    f.Lire(ecrire(c.lignes));
    QStringList lu = lignes(f);
    // By name COURT would come before O'CONNOR; sorting the texts puts the rows back in card order
    // for the comparison.
    lu.sort();
    EXPECT_EQ(lu, QStringList({U("7000001|") + c.nomLu.left(50) + U("|MAXIMILIEN|-"),
                               U("7000002|COURT|") + prenomLu.left(50) + U("|-")}));
    // The report follows the file's order, not the index. The first name is quoted in capitals
    // because it is folded before it is measured.
    EXPECT_EQ(f.Rapport,
              QStringList({U("Ligne %1 : nom « %2 » de 62 caractères, seuls les 50 premiers sont gardés").arg(c.premiere).arg(c.nomLu),
                           U("Ligne %1 : prénom « %2 » de 59 caractères, seuls les 50 premiers sont gardés")
                               .arg(c.premiere + 1)
                               .arg(prenomLu),
                           U("Erreur : Ligne %1 refusée : carte « 1234567890123 » de 13 caractères, 12 au plus")
                               .arg(c.premiere + 2)}));
    ++vus;
  }
  // Guards against a loop that would pass by running fewer layouts.
  EXPECT_EQ(vus, 3);
}

TEST_F(CarteJeuneTest, HeadersAndTheirFormats) {
  // An empty `erreur` means that the file must be read, and only then is `attendu` compared.
  struct Cas {
    const char* nom;
    FormatCarteJeune format;
    QStringList lignes;
    QString erreur;
    QStringList attendu;
  };
  const QString incorrect = U("Format du fichier incorrect");
  // The refusals cover a missing header, too few pieces, a separator the window does not take and
  // a compulsory column not found. In the 2016 file that is read, "Martin2" is dropped for its
  // digit. TAB is accepted for Auvergne-Rhône-Alpes alone.
  const Cas cas[] = {
      {"2017 titled NOM without its row", FormatCarteJeune::Occitanie2017,
       {U("Numéro de carte;NOM;Prénom;Dossier"), U("5;Martin;Léa;12")}, incorrect, {}},
      {"TAB refused by Occitanie", FormatCarteJeune::Occitanie2017,
       {U("Numéro de carte\tNom du jeune\tPrénom du jeune\tDossier"), U("5\tMartin\tLéa\t12")}, incorrect, {}},
      {"2016 three columns", FormatCarteJeune::Occitanie2016, {U("CARTE;NOM;PRENOM"), U("5;MARTIN;LEA")}, incorrect, {}},
      {"2016 four columns", FormatCarteJeune::Occitanie2016,
       {U("Carte;Nom;Prénom;Classe"), U("5;Martin;Léa;2NDE"), U("6;Martin2;Léa;2NDE")}, QString(), {"5|MARTIN|LEA|-"}},
      {"no header", FormatCarteJeune::Occitanie2017, {U("Nom;Prénom;Dossier;X"), U("Martin;Léa;12;")}, incorrect, {}},
      {"Auvergne-Rhône-Alpes: TAB", FormatCarteJeune::RhonesAlpes,
       {U("Numero carte\tUID\tNom\tPrenom"), U("5\t04A1B2C3D4E5F6\tMartin\tLea")}, QString(),
       {"5|MARTIN|LEA|-|C3D4E5F6|-"}},
      {"Auvergne-Rhône-Alpes: no columns", FormatCarteJeune::RhonesAlpes, {U("Numero carte nom prenom")},
       U("Format du fichier incorrect. Pas de colonnes"), {}},
      {"Auvergne-Rhône-Alpes: no UID column", FormatCarteJeune::RhonesAlpes,
       {U("Numero carte;Nom;Prénom;Dossier"), U("5;Martin;Léa;12")}, incorrect, {}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    TFichierCarteJeune f;
    f.Format = c.format;
    // With 8, "04A1B2C3D4E5F6" must be stored as "C3D4E5F6". The Occitanie readers do not use this
    // setting.
    f.NbCaracteresUID = 8;
    const QString chemin = ecrire(c.lignes);
    EXPECT_EQ(MessageErreur([&] { f.Lire(chemin); }), c.erreur);
    if (c.erreur.isEmpty()) {
      EXPECT_EQ(lignes(f, c.format == FormatCarteJeune::RhonesAlpes), c.attendu);
    }
  }
  // With its CORRESPONDANCE_COLUMN row, the 2017 file titled NOM is read.
  titre("nom", "NOM");
  TFichierCarteJeune f;
  f.Lire(ecrire(cas[0].lignes));
  EXPECT_EQ(lignes(f), QStringList({"5|MARTIN|LEA|12"}));
}

TEST_F(CarteJeuneTest, RhonesAlpes) {
  // "Total 2019" is kept: digits in a name exclude a row in the Occitanie layouts only. The last
  // line has no UID and is skipped.
  const QStringList l = {
      U("numero carte;UID;nom;prenom;dossier;opposition"),
      U("12 345;04A1B2C3D4E5F6;Total 2019;Renée-Pierre;1 234;"),
      U("12 346;ABC;Durand;Zoé;;Carte en opposition"),
      U("12 347;;Sans;Uid;;"),
  };
  TFichierCarteJeune f;
  f.Format = FormatCarteJeune::RhonesAlpes;
  QStringList journal;
  f.Journal = [&](const QString& m) { journal << m; };
  // Written in Windows-1252, read as stored.
  f.Lire(ecrire(l, EncodageFichier::Windows1252));
  // DURAND comes before TOTAL 2019 by name. The UID of 14 characters is cut to the default 10, the
  // short one stays whole, and the cell holding the word "opposition" sets the flag.
  EXPECT_EQ(lignes(f, true), QStringList({"12346|DURAND|ZOE|-|ABC|O", "12345|TOTAL 2019|RENEE|1234|B2C3D4E5F6|-"}));

  // A UTF-8 file read as stored: its "Prénom" title becomes "PRA©NOM" and
  // is no first-name title here; with "Utf8ToAnsi" ticked it is.
  const QString utf8 = ecrire({U("Numero carte;UID;Nom;Prénom"), U("5;ABC;Martin;Léa")}, EncodageFichier::Utf8);
  TFichierCarteJeune g;
  g.Format = FormatCarteJeune::RhonesAlpes;
  EXPECT_EQ(MessageErreur([&] { g.Lire(utf8); }), U("Format du fichier incorrect"));
  // The same object is used again after its failed reading: each reading starts with a new dataset
  // and report, so only the changed setting counts.
  g.Utf8ToAnsi = true;
  g.Lire(utf8);
  EXPECT_EQ(lignes(g, true), QStringList({"5|MARTIN|LEA|-|ABC|-"}));
}

TEST_F(CarteJeuneTest, Utf8FirstNameTitleReadAsAnsiIsThe2017FirstNameColumn) {
  // Decoding UTF-8 bytes as Windows-1252 turns each "é" into two characters, which NormaliserLigne
  // folds to "A©".
  const QString entete = Win1252::decode(U("Numéro de carte;Nom du jeune;Prénom du jeune").toUtf8());
  const QStringList titres = TFichierCarteJeune::NormaliserLigne(entete).split(';');
  EXPECT_EQ(titres[2], QStringLiteral("PRA") + QChar(169) + QStringLiteral("NOM DU JEUNE"));
  // Card, name and first name are all recognised from the titles, so no CORRESPONDANCE_COLUMN row
  // is needed; the file number simply stays at -1.
  const auto c = TFichierCarteJeune::ColonnesFormat2017(titres);
  EXPECT_EQ(c.badge, 0);
  EXPECT_EQ(c.nom, 1);
  EXPECT_EQ(c.prenom, 2);
  EXPECT_EQ(c.dossier, -1);
}

TEST_F(CarteJeuneTest, OldFormatFromTheHelpLayout) {
  // Four of the data lines test one rule each: piece 1 empty, a digit in the name, 12 pieces
  // instead of 13, and a first name with a leading blank. The first three are skipped without a
  // report line, so the report holds the false header alone.
  const QStringList l = {
      U("Dossier;;;;Carte;;;Nom;;;;Prénom;;;;Filière;;;;;;Statut;"),  // line 1: never the header
      U("CARTE NOM"),                                                 // no separator: reported
      U("Dossier;;;;Carte;;;Nom;;;;Prénom;;;;Filière;;;;;;Statut;"),
      U(";12 345;;;1 234 567 890;;;;Dupont;;;;Jean-Marc;;;;2NDE;;;;;;Boursier;"),
      U(";;;;1 234 567 891;;;;Sansdossier;;;;Paul;;;;2NDE;;;;;;;"),
      U(";12 346;;;1 234 567 892;;;;Total 2019;;;;Paul;;;;2NDE;;;;;;;"),
      U(";12 347;;;1 234 567 893;;;;Court;;;Paul"),
      U(";12 348;;;1 234 567 894;;;;Renée;;;; Anne Marie;;;;1ERE;;;;;;;"),
  };
  TFichierCarteJeune f;
  f.Format = FormatCarteJeune::OccitanieAncien;
  f.Lire(ecrire(l));
  EXPECT_EQ(lignes(f), QStringList({"1234567890|Dupont|JEAN|-", U("1234567894|Renée|ANNE|-")}));
  EXPECT_EQ(f.Rapport, QStringList({U("Erreur : Ligne non importée : CARTE NOM")}));
  // The header on the first line only: no header.
  TFichierCarteJeune g;
  g.Format = FormatCarteJeune::OccitanieAncien;
  // The two lines taken are the header and one data line. As the search starts at the second line,
  // it meets no header.
  EXPECT_EQ(MessageErreur([&] { g.Lire(ecrire(l.mid(2, 2))); }), U("Format du fichier incorrect"));
}

TEST_F(CarteJeuneTest, WorkbookReadThroughItsCsv) {
  const QString classeur = tmp.path() + "/cartes.xlsx";
  lxw_workbook* wb = workbook_new(QFile::encodeName(classeur).constData());
  lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
  const char* cellules[2][4] = {{"Numéro de carte", "Nom du jeune", "Prénom du jeune", "Dossier"},
                                {"5", "Del-Rey", "Élodie", "81000"}};
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 4; ++c) worksheet_write_string(ws, r, c, cellules[r][c], nullptr);
  // Replaces the text "5" written just above by a real number, so the card column is tested as a
  // numeric cell: its 11 digits must reach the CSV in full, without an exponent.
  worksheet_write_number(ws, 1, 0, 12345678901.0, nullptr);
  // The file is written to disk only when the workbook is closed, so this must come before Lire.
  ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);

  // No such CSV exists yet: for a file that is not a workbook the path comes back unchanged
  // without being opened.
  EXPECT_EQ(TFichierCarteJeune::FichierAImporter(tmp.path() + "/cartes.csv"), tmp.path() + "/cartes.csv");
  TFichierCarteJeune f;
  f.Lire(classeur);
  // The converted file takes the workbook's base name and folder, and remains there after the
  // reading.
  EXPECT_TRUE(QFile::exists(tmp.path() + "/cartes.csv"));
  EXPECT_EQ(lignes(f), QStringList({"12345678901|DEL-REY|ELODIE|81000"}));
}

TEST(CarteJeune, FirstNamesAndUids) {
  const QPair<const char*, const char*> prenoms[] = {
      {"Renée-Pierre", "RENEE"}, {"  Élodie Marie ", "ELODIE"}, {"jean", "JEAN"}, {"", ""}};
  for (const auto& [p, attendu] : prenoms) EXPECT_EQ(TFichierCarteJeune::PremierPrenomCarte(U(p)), U(attendu)) << p;
  // NbCaracteresUID is left at its default of 10, so 14 characters lose their first 4 and a value
  // of 3 is returned whole.
  TFichierCarteJeune f;
  EXPECT_EQ(f.ExtraireUID("04A1B2C3D4E5F6"), "B2C3D4E5F6");
  EXPECT_EQ(f.ExtraireUID("ABC"), "ABC");
  EXPECT_EQ(TFichierCarteJeune::NormaliserLigne(U(" =\"Prénom\"+ ")), "PRENOM");
}

}  // namespace
