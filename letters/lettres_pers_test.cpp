// The rules of the personalised letters editor: the two forms of the tokens,
// the token tree and its quarter nodes, the Word names of the tree's paths,
// the trial of a formula.
#include "letters/lettres_pers.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "foundation/data/zyl_client_dataset.h"
#include "letters/jetons_lettre.h"
#include "letters/lettres_dm.h"
#include "letters/rtf_lettre.h"
#include "platform/data/field.h"
#include "platform/testing/school_lettres_pers.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <gtest/gtest.h>

namespace {
// The two directions of ConvertirJetons: afficher turns the stored names into those the user
// reads, stocker turns them back.
QString afficher(const QString& s) { return ConvertirJetons(s, SensJetons::Affichage); }
QString stocker(const QString& s) { return ConvertirJetons(s, SensJetons::Stockage); }
}  // namespace

// Each row is converted in both directions on its own. In these rows restocke equals stocke, so
// the two checks together make a round trip: [TIRE2] is shown as [TIRP2] and comes back as
// [TIRE2].
TEST(LettresPersJetons, StoredAndShownForms) {
  const struct {
    const char* stocke;
    const char* affiche;   // the shown form of `stocke`
    const char* restocke;  // the shown form stored back
  } cas[] = {
      {"Bonjour [PNOM] [NOM]", "Bonjour [PRENOM] [NOM ]", "Bonjour [PNOM] [NOM]"},
      {"[T3 2022] et [TC]", "[T3 2022] et [TCOURANT]", "[T3 2022] et [TC]"},
      // The individual's and the guardians' "Tiré": no chain through TIRE.
      {"[TIR]", "[TIRE]", "[TIR]"},
      {"[TIRE2] [TIREP]", "[TIRP2] [TIREPR]", "[TIRE2] [TIREP]"},
      // A formula, a mark outside the vocabulary, a lone bracket.
      {"#[MT]-[RMO]# [XYZ] [[NOM] 3]", "#[MTBRUT]-[REMORDRE]# [XYZ] [[NOM ] 3]", "#[MT]-[RMO]# [XYZ] [[NOM] 3]"},
      {"[MAIL] [MAIL2]", "[EMAIL] [EMAIL2]", "[MAIL] [MAIL2]"},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(afficher(U(c.stocke)), U(c.affiche)) << c.stocke;
    EXPECT_EQ(stocker(U(c.affiche)), U(c.restocke)) << c.affiche;
  }
  // Case and trailing blanks ignored when storing what the user typed.
  EXPECT_EQ(stocker(U("[prenom] [Nom] [nom ] [t3 2022]")), U("[PNOM] [NOM] [NOM] [t3 2022]"));
  // A canonical name typed in the editor is kept as it is.
  EXPECT_EQ(stocker(U("[PNOM]")), U("[PNOM]"));
}

// All the canonical names go through one conversion as a single text. Two names sharing one shown
// form would fail here, because the way back could restore only one of them.
TEST(LettresPersJetons, EveryRowsCanonicalNameRoundTrips) {
  QString texte;
  for (const LigneJetonWord& l : WordTokenNames())
    texte += QLatin1Char('[') + QString::fromUtf16(l.Canonique) + QStringLiteral("] ");
  const QString affiche = afficher(texte);
  // Without this check, a conversion that changed nothing would pass the round trip below.
  EXPECT_NE(affiche, texte);
  EXPECT_EQ(stocker(affiche), texte);
  // Every shown name is a Word name: a second showing changes nothing the
  // stored form would not give back.
  EXPECT_EQ(stocker(afficher(stocker(affiche))), texte);
}

// Here the conversion works in place on a document, so the names change length inside formatted
// text. In the RTF, the first space after \b0 only ends the control word; the second is the blank
// before "solde".
TEST(LettresPersJetons, RichTextKeepsTheFormatOfEachToken) {
  auto doc = LireRtf(QByteArrayLiteral(
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Arial;}}\\pard Madame \\b [PNOM]\\b0  solde [SLD]\\par [T1 2024]\\par}"));
  ConvertirJetons(*doc, SensJetons::Affichage);
  // The blocks of the document come out separated by line feeds, and trimming drops the blank end.
  // Nothing is trimmed at the start, since the text begins with "Madame", so an index in this
  // string is also a position in the document.
  const QString texte = doc->toPlainText().trimmed();
  EXPECT_EQ(texte, U("Madame [PRENOM] solde [SOLDEFORF]\n[T1 2024]"));
  QTextCursor c(doc.get());
  // A cursor's charFormat describes the character before its position, hence the + 1: it stands
  // just after the P. The index is taken from the converted text, because [PRENOM] is two
  // characters longer than [PNOM] and shifts what follows.
  c.setPosition(texte.indexOf(U("PRENOM")) + 1);
  EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold) << "the token keeps its bold";
  c.setPosition(texte.indexOf(U("SOLDEFORF")) + 1);
  EXPECT_NE(c.charFormat().fontWeight(), QFont::Bold);
  ConvertirJetons(*doc, SensJetons::Stockage);
  EXPECT_EQ(doc->toPlainText().trimmed(), U("Madame [PNOM] solde [SLD]\n[T1 2024]"));
}

// The caller supplies the names of the quarter nodes, and each becomes a path under
// EDITION.Trimestre. The paths are then followed both ways, to a Word name and back.
TEST(LettresPersArbre, PathsWordNamesAndNumericTokens) {
  const QStringList chemins = CheminsArbreJetons({U("T1 2024")});
  EXPECT_EQ(chemins.first(), U("CLASSIFICATION.Nom"));
  EXPECT_TRUE(chemins.contains(U("CLASSIFICATION.Responsable.Ville")));
  EXPECT_TRUE(chemins.contains(U("EDITION.Trimestre.T1 2024")));
  EXPECT_FALSE(chemins.contains(U("EDITION.Trimestre."))) << "the quarter row gives its nodes";
  EXPECT_FALSE(chemins.contains(QString())) << "rows without a path are left out";
  // The total includes the one quarter passed above. A token row added with a path changes this
  // number, and the row count in the help test too.
  EXPECT_EQ(chemins.size(), 154);

  // Three edges among the ordinary leaves: "NOM " keeps its trailing blank, a quarter node is its
  // own Word name, and a branch gives an empty name and is not numeric.
  const struct {
    const char* chemin;
    const char* nomWord;
    bool numerique;
  } cas[] = {
      {"CLASSIFICATION.Nom", "NOM ", false},
      {"CLASSIFICATION.Responsable.Adresse1", "ADRESSE1", false},
      {"RESTAURATION.FORFAIT.Montant", "MTBRUT", true},
      {"RESTAURATION.FORFAIT.Solde", "SOLDEFORF", true},
      {"EDITION.Trimestre.courant", "TCOURANT", false},
      {"EDITION.Trimestre.T2 2023", "T2 2023", false},
      {"CLASSIFICATION", "", false},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(NomWordDuChemin(U(c.chemin)), U(c.nomWord)) << c.chemin;
    EXPECT_EQ(JetonDuCheminNumerique(U(c.chemin)), c.numerique) << c.chemin;
  }
  // The lookup takes the name with or without its brackets and in either case; an unknown name
  // gives an empty path.
  EXPECT_EQ(CheminDuNomWord(U("[PRENOM]")), U("CLASSIFICATION.Prénom"));
  EXPECT_EQ(CheminDuNomWord(U("soldeforf")), U("RESTAURATION.FORFAIT.Solde"));
  EXPECT_EQ(CheminDuNomWord(U("[Madame]")), QString());
}

// The arguments are the current quarter and year, then the year and quarter of the earliest
// wallet. A year has three quarters, so the one before T1 2025 is T3 2024. The list runs from
// newest to oldest, leaves out the current quarter and includes that of the earliest wallet.
TEST(LettresPersArbre, QuarterNodesGoBackToTheEarliestWallet) {
  const struct {
    int q, y, anMin, trimMin;
    QStringList noeuds;
  } cas[] = {
      {1, 2025, 2024, 2, {U("T3 2024"), U("T2 2024")}},
      {2, 2025, 2025, 2, {}},  // wallets of the current quarter only
      {3, 2025, 2025, 1, {U("T2 2025"), U("T1 2025")}},
  };
  for (const auto& c : cas) EXPECT_EQ(NoeudsTrimestres(c.q, c.y, c.anMin, c.trimMin), c.noeuds) << c.q << c.y;
  // Wallets 7 years back: the nodes go back 8 years.
  const QStringList loin = NoeudsTrimestres(1, 2025, 2018, 2);
  // 2025 - 2018 = 7, so the list ends in 2017 and keeps the wallet's quarter 2. The years 2018 to
  // 2024 give 7 x 3 = 21 nodes, and T3 and T2 of 2017 bring them to 23.
  EXPECT_EQ(loin.first(), U("T3 2024"));
  EXPECT_EQ(loin.last(), U("T2 2017"));
  EXPECT_EQ(loin.size(), 23);
  // 5 years back stays where the wallets start.
  EXPECT_EQ(NoeudsTrimestres(1, 2025, 2020, 2).last(), U("T2 2020"));
}

class LettresPersBase : public EcoleConnecteeTest {};

// The same rule, with its four numbers now read from the database: the current quarter from the
// general settings, the earliest one from the wallets.
TEST_F(LettresPersBase, QuarterNodesFromTheCurrentQuarterAndTheWallets) {
  // The school's wallets start in 2022, quarter 3.
  exec(U("update PARAMETRES_GENERAUX set ANNEECOURANTE = 2025, TRIMESTRECOURANT = 1"));
  TZylClientDataSet requete;
  requete.SetConnection(GetGlobalConnection());
  EXPECT_EQ(NoeudsTrimestres(requete), QStringList({U("T3 2024"), U("T2 2024"), U("T1 2024"), U("T3 2023"),
                                                    U("T2 2023"), U("T1 2023"), U("T3 2022")}));

  // A wallet 7 years back: the nodes go back 8 years, to that year's earliest quarter.
  exec(U("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, TRIMESTRE, ANNEE) "
         "values (606000, (select min(ID) from INDIVIDU), 1, 3, 2018)"));
  const QStringList loin = NoeudsTrimestres(requete);
  EXPECT_EQ(loin.first(), U("T3 2024"));
  EXPECT_EQ(loin.last(), U("T3 2017"));

  // Wallets only of the current quarter: no node.
  exec(U("update PARAMETRES_GENERAUX set ANNEECOURANTE = 2022, TRIMESTRECOURANT = 3"));
  // This wallet has to go: with 2018 still the earliest year, there would be quarters to list
  // before T3 2022.
  exec(U("delete from PORTE_MONNAIE where ID = 606000"));
  EXPECT_EQ(NoeudsTrimestres(requete), QStringList());
}

// The marks are replaced by numbers counted from 2 in order of appearance, whether written in
// shown or stored form, and the result is then evaluated.
TEST(LettresPersFormule, TrialRewritesMarksAndSigns) {
  EXPECT_EQ(FormuleEssai(U("[MTBRUT]-[REMORDRE]")), U("2-3"));
  // A minus at the start or just after an opening parenthesis is a sign and becomes ±. The one
  // after the second mark, now 3, is a subtraction and stays, blanks included.
  EXPECT_EQ(FormuleEssai(U("-[MT]*(-2)+[SLD] - 1")), QString::fromUtf8("±2*(±2)+3 - 1"));
  EXPECT_EQ(VerifierFormule(U("[MTBRUT]-[REMORDRE]")),
            U("Les marques ont été remplacées par des valeurs quelconques.\r\r Résultat : 2-3 = -1"));
  // A formula that cannot be evaluated gives a message as the returned text; no exception reaches
  // the caller.
  EXPECT_EQ(VerifierFormule(U("([MT]+1")), U("Erreur d'expression (Erreur de parenthèses)"));
  // A minus after a number and blanks is a subtraction, as in the letter.
  EXPECT_EQ(VerifierFormule(U("[SLD] - 1")),
            U("Les marques ont été remplacées par des valeurs quelconques.\r\r Résultat : 2 - 1 = 1"));
  // A minus after a closing parenthesis is a subtraction as well: (2+1)-1 = 2.
  EXPECT_EQ(VerifierFormule(U("([MT]+1)-1")),
            U("Les marques ont été remplacées par des valeurs quelconques.\r\r Résultat : (2+1)-1 = 2"));
}

// Seven lines of heading come before the 157 token rows, so the first row is at index 7.
TEST(LettresPersAide, HelpLinesListEveryRow) {
  const QStringList l = LignesAideJetons();
  ASSERT_EQ(l.size(), 7 + 157);
  EXPECT_EQ(l[2], U("Correspondance entre les sélections et les codes affichés "));
  EXPECT_EQ(l[5], U("Pour afficher, en bas de la fenêtre, la description d'une marque, double clicker sur la marque "
                    "dans le texte"));
  // The trailing blank belongs to the Word name "NOM ".
  EXPECT_EQ(l[7], U("CLASSIFICATION.Nom : NOM "));
  EXPECT_EQ(l.last(), U("IMAGE.Photo individu : PHOTO"));
}

// Fixture for the models themselves: a database with the sample letters, a letters module, and a
// temporary folder as VARNOKE_HOME, so that extracted Word files stay out of the user's own
// folder.
class LettresPersModeles : public EcoleConnecteeTest {
protected:
  void SetUp() override {
    EcoleConnecteeTest::SetUp();
    Ecole::LettresPers::Ajouter(*db);
    // Kept so that TearDown can put it back: the environment belongs to the whole process and
    // would reach the tests that follow.
    ancienHome_ = qgetenv("VARNOKE_HOME");
    qputenv("VARNOKE_HOME", home.path().toLocal8Bit());
    m = std::make_unique<TLettresDM>();
  }
  void TearDown() override {
    // The module is freed before the base class takes down the database it works on.
    m.reset();
    qputenv("VARNOKE_HOME", ancienHome_);
    EcoleConnecteeTest::TearDown();
  }
  // Reads through a dataset of its own, so it gives what was written to the table and not an edit
  // still pending in the module. Without a row the result is an invalid QVariant.
  QVariant valeur(const QString& sql) {
    TZylClientDataSet q;
    q.SetConnection(GetGlobalConnection());
    q.OpenSQL(sql);
    return q.IsEmpty() ? QVariant() : q.Fields(0).Value();
  }
  QTemporaryDir home;
  QByteArray ancienHome_;
  std::unique_ptr<TLettresDM> m;
};

TEST_F(LettresPersModeles, AddValidateModifyDelete) {
  NouveauModele(*m, 606500);
  EXPECT_TRUE(ModeleEnSaisie(*m));
  // The name is stored in capitals, while the criteria and the text are stored as given. With -1
  // as last argument the new row ends with ISWORDFILE at 0; the 1 passed further down is stored as
  // 1.
  EnregistrerModele(*m, U("nouvelle lettre"), U("[SLD] > 0"), QByteArrayLiteral("{\\rtf1\\ansi [PNOM]}"), -1);
  EXPECT_FALSE(ModeleEnSaisie(*m));
  EXPECT_EQ(valeur(U("select DESIGNATION from LETTRES where ID = 606500")).toString(), U("NOUVELLE LETTRE"));
  EXPECT_EQ(valeur(U("select CRITERES from LETTRES where ID = 606500")).toString(), U("[SLD] > 0"));
  EXPECT_EQ(valeur(U("select LETTRE from LETTRES where ID = 606500")).toString(), U("{\\rtf1\\ansi [PNOM]}"));
  EXPECT_EQ(valeur(U("select ISWORDFILE from LETTRES where ID = 606500")).toInt(), 0) << "a new model is RTF";

  m->OuvrirLettre(Ecole::LettresPers::Relance);
  ModifierModele(*m);
  EnregistrerModele(*m, U("RELANCE 2"), QString(), QByteArrayLiteral("{\\rtf1 x}"), 1);
  EXPECT_EQ(valeur(U("select DESIGNATION || '/' || ISWORDFILE from LETTRES where ID = 606000")).toString(), U("RELANCE 2/1"));

  m->OuvrirLettre(Ecole::LettresPers::Relance);
  ModifierModele(*m);
  // An edit left in the dataset without being posted: after the cancellation the table must still
  // hold RELANCE 2.
  m->LettresCDS->FieldByName("DESIGNATION").SetAsString(U("PERDU"));
  AnnulerModele(*m);
  EXPECT_EQ(valeur(U("select DESIGNATION from LETTRES where ID = 606000")).toString(), U("RELANCE 2"));

  SupprimerModele(*m);
  EXPECT_FALSE(valeur(U("select count(*) from LETTRES where ID = 606000")).toInt());
}

TEST_F(LettresPersModeles, AModelTheSettingsStillNameIsNotDeleted) {
  // The individual's file prints the model the settings name: while they
  // name it, it stays, and the deletion says why.
  exec(U("update PARAM_APPLI set LETTRE_FICHE_INDIVIDU = ?"), {Ecole::LettresPers::Relance});
  m->OuvrirLettre(Ecole::LettresPers::Relance);
  const std::string attendu = "Suppression impossible : RELANCE CANTINE est utilisé par 1 enregistrement(s) de PARAM_APPLI";
  // The inner catch compares the message, then throws again so that EXPECT_THROW still sees the
  // exception.
  EXPECT_THROW(
      {
        try {
          SupprimerModele(*m);
        } catch (const std::exception& e) {
          EXPECT_EQ(std::string(e.what()), attendu);
          throw;
        }
      },
      std::exception);
  EXPECT_EQ(valeur(U("select count(*) from LETTRES where ID = 606000")).toInt(), 1) << "the model is still there";
  // The refusal must not leave the module in edit state.
  EXPECT_FALSE(ModeleEnSaisie(*m));

  // Named no more: deleted.
  exec(U("update PARAM_APPLI set LETTRE_FICHE_INDIVIDU = null"));
  m->OuvrirLettre(Ecole::LettresPers::Relance);
  SupprimerModele(*m);
  EXPECT_EQ(valeur(U("select count(*) from LETTRES where ID = 606000")).toInt(), 0);
}

TEST_F(LettresPersModeles, WordFileExtractedAndSavedBack) {
  m->OuvrirLettre(Ecole::LettresPers::Invitation);
  EXPECT_EQ(ExtraireFichierWord(*m), QString()) << "no Word document yet";
  // The blank after \x04 ends the escape. Without it the f of "first", a hexadecimal digit, would
  // be read as part of it.
  exec(U("update LETTRES set WORDFILE = ? where ID = ?"), {QByteArray("PK\x03\x04 first"), Ecole::LettresPers::Invitation});
  // Opened again because the update went to the table directly, past the row the module had
  // already loaded.
  m->OuvrirLettre(Ecole::LettresPers::Invitation);
  const QString fichier = ExtraireFichierWord(*m);
  EXPECT_EQ(fichier, QDir(home.path()).filePath(U("courriersWord/ZZ INVITATION WORD.doc")));
  QFile f(fichier);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("PK\x03\x04 first"));
  f.close();

  // The working-folder file cannot be written (a folder stands in its
  // place, as Word's lock would): a temporary ".doc" copy.
  QFile::remove(fichier);
  QDir().mkpath(fichier);
  const QString copie = ExtraireFichierWord(*m);
  EXPECT_NE(copie, fichier);
  EXPECT_TRUE(copie.endsWith(U(".doc")));
  EXPECT_TRUE(QFile::exists(copie));
  QDir(fichier).removeRecursively();

  // The file as the user saved it goes back into WORDFILE.
  const QString sauve = QDir(home.path()).filePath(U("sauve.doc"));
  QFile s(sauve);
  ASSERT_TRUE(s.open(QIODevice::WriteOnly));
  s.write("PK\x03\x04 second");
  s.close();
  // Set to 0 so that the 1 read further down can only come from StockerFichierWord.
  exec(U("update LETTRES set ISWORDFILE = 0 where ID = ?"), {Ecole::LettresPers::Invitation});
  m->OuvrirLettre(Ecole::LettresPers::Invitation);
  EXPECT_TRUE(StockerFichierWord(*m, sauve));
  EXPECT_FALSE(ModeleEnSaisie(*m)) << "posted and applied";
  EXPECT_EQ(valeur(U("select WORDFILE from LETTRES where ID = 606001")).toByteArray(), QByteArray("PK\x03\x04 second"));
  EXPECT_EQ(valeur(U("select ISWORDFILE from LETTRES where ID = 606001")).toInt(), 1);
  // A missing file is reported by the return value, and the column keeps its bytes.
  EXPECT_FALSE(StockerFichierWord(*m, sauve + U(".absent")));
  EXPECT_EQ(valeur(U("select WORDFILE from LETTRES where ID = 606001")).toByteArray(), QByteArray("PK\x03\x04 second"))
      << "no file: the former document stays";
}
