/*
 * Exercises the BIC table editor against a real test database, from opening and searching to
 * adding, changing, deleting, updating guardians, listing duplicates, importing and exporting. A
 * test usually prepares rows with direct SQL, opens the editor through the fixture, puts the
 * wanted row under the cursor, queues the answers to coming questions and then calls one
 * operation. Results are read back by separate SQL queries, so they show what reached the database
 * and not just what the editor holds in memory. The parameterised suites run one body over a table
 * of cases, and the file tests work on a temporary directory.
 */
#include "banking/bic_code_banque.h"
#include "banking/bic_data_module.h"
#include "foundation/common/messages.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include "platform/testing/lignes_tables.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/test_support.h"
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace B = Ecole::Banque;

// Holds the editor under test and the recorder that answers its questions. The data module is not
// a member, because it registers itself globally and is fetched from there.
class BICCodeBanqueTest : public EcoleConnecteeTest {
protected:
  // The order matters: the editor works on the module's datasets, so it goes first, then the
  // module, then the base fixture. Deleting the module also clears the global pointer, so the next
  // test starts with a new one; deleting null is harmless if no module was made.
  void TearDown() override {
    table.reset();
    delete BIC_DataModule();
    EcoleConnecteeTest::TearDown();
  }
  // Rows a test wants the editor to have loaded are inserted before this call. A second call would
  // replace the editor and invalidate references to the first.
  TBICCodeBanque& ouvrir() {
    table = std::make_unique<TBICCodeBanque>();
    return *table;
  }
  // A null BIC and an empty one both come back as an empty string, so the tests do not tell them
  // apart.
  QString bic(int id) { return scalar(U("select BIC from RESPONSABLE where ID = ?"), {id}).toString(); }
  QString courant(const char* champ) { return table->Table().FieldByName(U(champ)).AsString(); }
  int lignes() { return scalar(U("select count(*) from BIC_CODE_BANQUE")).toInt(); }
  // Asks the database and not the editor's dataset, so a change still waiting to be applied does
  // not count as present.
  bool ligneExiste(int banque, int guichet, const char* b) {
    return scalar(U("select count(*) from BIC_CODE_BANQUE where CODE_BANQUE = ? and CODE_GUICHET = ? and BIC = ?"),
                  {banque, guichet, U(b)})
               .toInt() > 0;
  }
  std::unique_ptr<TBICCodeBanque> table;
  RecordingUserInteraction ui;
};

// The editor finds the program's module, drops the sort and filter an earlier
// use left, and reads the table again.
TEST_F(BICCodeBanqueTest, OpeningResetsTheModulesTables) {
  // No local owner is needed: the constructor registers the module and TearDown deletes it through
  // the global pointer.
  auto* m = new TBIC_DataModule;
  m->CDS_BIC_CODE_BANQUE().SetFilter(U("CODE_BANQUE = 30004"));
  m->CDS_BIC_CODE_BANQUE().SetFiltered(true);
  // Inserted after the module has loaded its table, so the final count only agrees if the editor
  // reads the table again.
  exec(U("insert into BIC_CODE_BANQUE (CODE_BANQUE, CODE_GUICHET, BIC) values (11111, 1, 'NOUVFRPP')"));
  TBICCodeBanque& t = ouvrir();
  EXPECT_EQ(&t.Module(), m);
  EXPECT_FALSE(t.Table().Filtered());
  EXPECT_EQ(t.Table().RecordCount(), lignes());
}

// One search: the column, the text typed, and the BIC of the row expected under the cursor.
struct ChercheCase {
  const char* name;
  const char* champ;
  const char* texte;
  const char* bicAttendu;  // "" when nothing starts so
};
class BICChercheTest : public BICCodeBanqueTest, public ::testing::WithParamInterface<ChercheCase> {};

TEST_P(BICChercheTest, SearchSortsOnTheColumnAndFindsThePrefix) {
  const ChercheCase& c = GetParam();
  TBICCodeBanque& t = ouvrir();
  const bool trouve = t.Chercher(U(c.champ), U(c.texte));
  // Checked before looking at the result, because the sort must change to the searched column even
  // when nothing matches.
  EXPECT_EQ(t.Tri(), U(c.champ));
  EXPECT_EQ(t.Table().IndexFieldNames(), U(c.champ));
  // Tests the first character of the expected text: an empty string stands for a search that must
  // fail.
  EXPECT_EQ(trouve, *c.bicAttendu != 0);
  if (trouve) EXPECT_EQ(courant("BIC"), U(c.bicAttendu));
}

// The code columns are searched by prefix too: "102" reaches bank 10278 and "600" reaches branch
// 6000.
INSTANTIATE_TEST_SUITE_P(
    Cases, BICChercheTest,
    ::testing::Values(ChercheCase{"BicAnyCase", "BIC", "bnpafrpp", "BNPAFRPPPAC"},  // sorted: PAC before XXX
                      ChercheCase{"BankCode", "CODE_BANQUE", "102", "CMCIFR2A"},
                      ChercheCase{"BranchCode", "CODE_GUICHET", "600", "CMCIFR2A"},
                      ChercheCase{"NoMatch", "BIC", "ZZZ", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BICCodeBanqueTest, AddingAnExistingRowIsRefused) {
  TBICCodeBanque& t = ouvrir();
  const int avant = lignes();
  try {
    // "00819" must be recognised as the stored 819: the codes are compared as numbers, so leading
    // zeros do not make a new row.
    t.Ajouter(U("30004"), U("00819"), U("BNPAFRPPPAC"));
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Cet enregistrement existe déjà"));
  }
  EXPECT_EQ(lignes(), avant);
  // The same bank and BIC with another branch is a new row, so only the full triple counts as a
  // duplicate. It is in the database at once, without a call to Valider.
  t.Ajouter(U("30004"), U("820"), U("BNPAFRPPPAC"));
  EXPECT_TRUE(ligneExiste(30004, 820, "BNPAFRPPPAC"));
  EXPECT_EQ(lignes(), avant + 1);
}

// The BIC typed in the entry panel: its blanks and small letters are the
// same BIC, a text of another shape is refused before anything is written
// or asked, adding or changing alike (the guardians of the branch would take
// it, and the debit files refuse it).
struct SaisieBICCase {
  const char* name;
  bool modifier;
  const char* tape;
  const char* stocke;  // "" when refused
  const char* message;
};
// Runs adding and changing through the same checks, so the two paths cannot drift apart on what a
// BIC is.
class BICSaisieTest : public BICCodeBanqueTest, public ::testing::WithParamInterface<SaisieBICCase> {};

TEST_P(BICSaisieTest, TheTypedBICIsABIC) {
  const SaisieBICCase& c = GetParam();
  // Gives a guardian of the branch the old BIC, so that a change wrongly let through would show in
  // RESPONSABLE as well.
  exec(U("update RESPONSABLE set BIC = 'BNPAFRPPXXX' where ID = ?"), {B::IbanSansBic});
  TBICCodeBanque& t = ouvrir();
  // Modifier works on the current row, so the cursor must stand on the XXX row of 30004/819 first.
  ASSERT_TRUE(t.Table().Locate(U("BIC"), U("BNPAFRPPXXX")));
  const QStringList avant = LignesTables(*db, {"BIC_CODE_BANQUE", "RESPONSABLE"});
  // Queued for refused cases too; the empty list of texts below then proves that the refusal came
  // before the question.
  ui.answers = {MsgButton::Oui};
  try {
    if (c.modifier) t.Modifier(U("30004"), U("00819"), U(c.tape));
    else t.Ajouter(U("30004"), U("00820"), U(c.tape));
    // Reached only when nothing was thrown, so it fails a case that expected a refusal message.
    EXPECT_STREQ(c.message, "");
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U(c.message));
  }
  if (*c.stocke == 0) {
    EXPECT_EQ(LignesTables(*db, {"BIC_CODE_BANQUE", "RESPONSABLE"}), avant);
    EXPECT_TRUE(ui.texts().isEmpty());
    EXPECT_FALSE(t.Modifie());
  } else {
    // Adding targets branch 820 and changing keeps branch 819, hence the two codes.
    EXPECT_TRUE(ligneExiste(30004, c.modifier ? 819 : 820, c.stocke));
    if (c.modifier) EXPECT_EQ(bic(B::IbanSansBic), U(c.stocke));
  }
}

// The refused texts each break one rule. "BNPA FRP" has 7 characters once its blank is gone and
// "BNPAFRPPX" has 9, while "BNPAFRPP-PA" has the right 11 and fails only on the dash.
INSTANTIATE_TEST_SUITE_P(
    Cases, BICSaisieTest,
    ::testing::Values(
        SaisieBICCase{"AddBlanksAndSmallLetters", false, "bnpa frpp", "BNPAFRPP", ""},
        SaisieBICCase{"ChangeBlanksAndSmallLetters", true, " bnpa frpp pac", "BNPAFRPPPAC", ""},
        SaisieBICCase{"AddTooShort", false, "BNPA FRP", "", "Le BIC doit avoir 8 ou 11 caractères"},
        SaisieBICCase{"AddDigitInTheBank", false, "BNP1FRPP", "",
                      "Les 6 premiers caractères du BIC doivent être des lettres"},
        SaisieBICCase{"ChangeNineCharacters", true, "BNPAFRPPX", "", "Le BIC doit avoir 8 ou 11 caractères"},
        SaisieBICCase{"ChangePunctuation", true, "BNPAFRPP-PA", "",
                      "Les caractères du BIC doivent être des lettres ou des chiffres"}),
    [](const auto& info) { return std::string(info.param.name); });

// Changing a row's BIC: on "oui" the guardians of the branch that had the
// old BIC take the new one; the plain-RIB guardian is never reached.
class BICModifierTest : public BICCodeBanqueTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BICModifierTest, TheBranchGuardiansFollowOnYes) {
  const bool oui = GetParam();
  // The plain-RIB guardian gets the same old BIC, so matching on the BIC alone would wrongly
  // change it too.
  exec(U("update RESPONSABLE set BIC = 'BNPAFRPPXXX' where ID in (?, ?)"), {B::IbanSansBic, B::RibSimple});
  TBICCodeBanque& t = ouvrir();
  ASSERT_TRUE(t.Table().Locate(U("BIC"), U("BNPAFRPPXXX")));
  ui.answers = {oui ? MsgButton::Oui : MsgButton::Non};
  t.Modifier(U("30004"), U("819"), U("BNPAFRPPNEW"));
  EXPECT_EQ(ui.lastText(), TBICCodeBanque::QuestionModifier());
  // The row itself changes whatever the answer; the question only decides about the guardians.
  EXPECT_TRUE(ligneExiste(30004, 819, "BNPAFRPPNEW"));
  EXPECT_FALSE(ligneExiste(30004, 819, "BNPAFRPPXXX"));
  EXPECT_EQ(bic(B::IbanSansBic), oui ? U("BNPAFRPPNEW") : U("BNPAFRPPXXX"));
  EXPECT_EQ(bic(B::Iban), U("BNPAFRPPOLD"));        // another old BIC
  EXPECT_EQ(bic(B::RibSimple), U("BNPAFRPPXXX"));  // a plain RIB
}

INSTANTIATE_TEST_SUITE_P(Answers, BICModifierTest, ::testing::Bool());

// Answers in the order they are asked: first the deletion of the row, then the clearing of the
// guardians' BIC.
struct SupprimerCase {
  const char* name;
  std::deque<int> reponses;
  bool supprimee;
  bool responsableEfface;
};
class BICSupprimerTest : public BICCodeBanqueTest, public ::testing::WithParamInterface<SupprimerCase> {};

TEST_P(BICSupprimerTest, DeletionAsksTwice) {
  const SupprimerCase& c = GetParam();
  TBICCodeBanque& t = ouvrir();
  // The guardian holds exactly the BIC being deleted, so that the second answer has something to
  // clear.
  exec(U("update RESPONSABLE set BIC = 'BNPAFRPPPAC' where ID = ?"), {B::IbanSansBic});
  ASSERT_TRUE(t.Table().Locate(U("BIC"), U("BNPAFRPPPAC")));
  ui.answers = c.reponses;
  t.Supprimer();
  EXPECT_EQ(ui.shown.first().text, U("Confirmez la suppression du BIC BNPAFRPPPAC"));
  // The table is examined only after the pending changes have been applied.
  t.Valider();
  EXPECT_EQ(ligneExiste(30004, 819, "BNPAFRPPPAC"), !c.supprimee);
  EXPECT_EQ(bic(B::IbanSansBic), c.responsableEfface ? QString() : U("BNPAFRPPPAC"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BICSupprimerTest,
    ::testing::Values(SupprimerCase{"No", {MsgButton::Non}, false, false},
                      SupprimerCase{"RowOnly", {MsgButton::Oui, MsgButton::Non}, true, false},
                      SupprimerCase{"RowAndGuardians", {MsgButton::Oui, MsgButton::Oui}, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The update of the guardians' BIC: the list closed changes nothing; each
// choice on the current row and on every row. With the pair 30004/819
// twice (XXX first, PAC second in the table's order), "only empty" leaves
// the first row's BIC and "all" the last one's.
struct MajCase {
  // The choice is the index picked in the list: -1 when closed, 0 for cancel, 1 for empty BICs
  // only, 2 for all. The flag selects the current row or the whole table.
  const char* name;
  int choix;
  bool toutes;
  const char* sansBic;   // guardian 11405 afterwards
  const char* avecBic;   // guardian 11401 (BNPAFRPPOLD) afterwards
  const char* cmci;      // guardian 11404 (10278/6000) afterwards
};
class BICMajTest : public BICCodeBanqueTest, public ::testing::WithParamInterface<MajCase> {};

TEST_P(BICMajTest, GuardiansOfTheBranch) {
  const MajCase& c = GetParam();
  TBICCodeBanque& t = ouvrir();
  // Matters for the one-row cases, which must use XXX from this row and leave the 10278 guardian
  // alone.
  ASSERT_TRUE(t.Table().Locate(U("BIC"), U("BNPAFRPPXXX")));
  ui.answers = {c.choix};
  t.MajResponsables(c.toutes);
  EXPECT_EQ(bic(B::IbanSansBic), U(c.sansBic));
  EXPECT_EQ(bic(B::Iban), U(c.avecBic));
  EXPECT_EQ(bic(B::DejaConverti), U(c.cmci));
  // Holds in all six cases: a plain RIB does not carry the branch codes where an IBAN does.
  EXPECT_TRUE(bic(B::RibSimple).isEmpty());
  // Only a real update ends with the timed message; otherwise the choice list is the single thing
  // shown.
  if (c.choix == 1 || c.choix == 2) {
    EXPECT_EQ(ui.shown.last().text, U("Mise à jour terminée"));
    EXPECT_EQ(ui.shown.last().timeoutMs, 650);
  } else {
    EXPECT_EQ(ui.shown.size(), 1);
  }
}

// Guardian 11401 already has a BIC, so it changes only under choice 2. The 10278 guardian is
// filled only when all rows are taken.
INSTANTIATE_TEST_SUITE_P(
    Cases, BICMajTest,
    ::testing::Values(MajCase{"Closed", -1, true, "", "BNPAFRPPOLD", ""},
                      MajCase{"Cancel", 0, true, "", "BNPAFRPPOLD", ""},
                      MajCase{"EmptyOnlyOneRow", 1, false, "BNPAFRPPXXX", "BNPAFRPPOLD", ""},
                      MajCase{"AllOneRow", 2, false, "BNPAFRPPXXX", "BNPAFRPPXXX", ""},
                      MajCase{"EmptyOnlyAllRows", 1, true, "BNPAFRPPXXX", "BNPAFRPPOLD", "CMCIFR2A"},
                      MajCase{"AllAllRows", 2, true, "BNPAFRPPPAC", "BNPAFRPPPAC", "CMCIFR2A"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BICCodeBanqueTest, TheListsCarryTheirCaptions) {
  TBICCodeBanque& t = ouvrir();
  ASSERT_TRUE(t.Table().Locate(U("BIC"), U("CMCIFR2A")));
  const TListeBIC l = t.ListeResponsablesGuichet();
  EXPECT_EQ(l.Caption, U("Liste des responsables"));
  EXPECT_EQ(l.Message, U("BIC = CMCIFR2A"));
  // One dataset serves the three lists, each OpenSQL replacing the query before it.
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.OpenSQL(l.Sql);
  EXPECT_EQ(ds.RecordCount(), 1);  // Jean's IBAN; the dotted RIB of 10278/06000 is not reached
  ds.OpenSQL(TBICCodeBanque::DoublonsGuichet().Sql);
  QStringList paires;
  for (ds.First(); !ds.Eof(); ds.Next()) paires << ds.FieldByName(U("BIC")).AsString();
  EXPECT_TRUE(paires.contains(U("BNPAFRPPXXX")) && paires.contains(U("BNPAFRPPPAC")));
  // CMCIFR2A is on two rows, but with different codes, so it belongs to the list by BIC and not to
  // the list by branch.
  EXPECT_FALSE(paires.contains(U("CMCIFR2A")));
  ds.OpenSQL(TBICCodeBanque::DoublonsBIC().Sql);
  QStringList memes;
  for (ds.First(); !ds.Eof(); ds.Next()) memes << ds.FieldByName(U("BIC")).AsString();
  // The list gives one line per row concerned, not one per repeated BIC.
  EXPECT_EQ(memes.count(U("CMCIFR2A")), 2);
  EXPECT_FALSE(memes.contains(U("BNPAFRPPPAC")));
  EXPECT_EQ(TBICCodeBanque::DoublonsBIC().Message, U("BIC en doubles (codes banque et guichet différents)"));
}

// ---------------------------------------------------------------- files

class BICFichierTest : public BICCodeBanqueTest {
protected:
  // Writes the bytes as given, without text mode, so the line ends stay as the test wrote them.
  // The file is closed when the function returns, before the import reads it; a second call
  // overwrites the first content.
  QString fichier(const QByteArray& contenu) {
    const QString nom = dir.filePath(U("bic.txt"));
    QFile f(nom);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(contenu);
    return nom;
  }
  QTemporaryDir dir;
};

TEST_F(BICFichierTest, ImportTakesNewPairsOnly) {
  TBICCodeBanque& t = ouvrir();
  const int avant = lignes();
  // The heading line is skipped. The pair 30004/819 is already known, so its line is passed over
  // without an error even though the BIC differs.
  TResultatImport r = t.Importer(fichier("Codebanque;code guichet;BIC\r\n30004;819;AUTRFRPP\r\n10278;6000;CMCIFR2A\r\n"));
  EXPECT_EQ(r.Importes, 0);
  EXPECT_TRUE(r.Erreurs.isEmpty());
  EXPECT_EQ(lignes(), avant);

  // Commas separate as well as semicolons, and a fourth column fills the designation.
  r = t.Importer(fichier("Codebanque,code guichet,BIC,designation\r\n15607,43,CCBPFRPPNCE,NICE\r\n30004,819,XXXX\r\n"));
  EXPECT_EQ(r.Importes, 1);
  EXPECT_EQ(scalar(U("select DESIGNATION_GUICHET from BIC_CODE_BANQUE where CODE_BANQUE = 15607")).toString(),
            U("NICE"));
  EXPECT_EQ(lignes(), avant + 1);
}

TEST_F(BICFichierTest, ARefusedRowIsListed) {
  exec(U("create exception E_BIC_REFUSE 'BIC refusé'"));
  // Makes the database itself refuse one well-formed BIC, which the editor's own checks would let
  // through.
  exec(U("create trigger T_BIC_REFUSE for BIC_CODE_BANQUE before insert as begin "
         "if (new.BIC = 'REFUFRPP') then exception E_BIC_REFUSE; end"));
  TBICCodeBanque& t = ouvrir();
  const TResultatImport r =
      t.Importer(fichier("a;b;c\r\n11111;1;REFUFRPP\r\n22222;2;BONSFRPP\r\n33333;3;\r\n"));
  EXPECT_EQ(r.Importes, 1);
  // The message ends with the BIC of the line, so the third line, which has none, leaves it blank
  // after the last space.
  EXPECT_EQ(r.Erreurs, (QStringList{U("Impossible d'importer REFUFRPP"), U("Impossible d'importer ")}));
  EXPECT_TRUE(ligneExiste(22222, 2, "BONSFRPP"));
  // Refused rows must not stay pending, or the next apply would send them again.
  EXPECT_FALSE(t.Modifie());
}

// A BIC of the file is a BIC: small letters are taken in capitals, another
// shape refuses its line, named with its rule, and the rest goes on.
TEST_F(BICFichierTest, ABICOfAnotherShapeRefusesItsLine) {
  TBICCodeBanque& t = ouvrir();
  const int avant = lignes();
  // Lines are numbered from the heading, so the first data line is 2. Unlike the entry panel, the
  // import keeps inner blanks: "CMCI FR2A" counts as 9 characters and is refused.
  const TResultatImport r =
      t.Importer(fichier("a;b;c\r\n44444;4;bnpa12pp\r\n55555;5;agrifrpp\r\n66666;6;CMCI FR2A\r\n"));
  EXPECT_EQ(r.Importes, 1);
  EXPECT_EQ(r.Erreurs, (QStringList{U("Ligne 2 refusée : BIC « bnpa12pp » : Les 6 premiers caractères du BIC doivent "
                                      "être des lettres"),
                                    U("Ligne 4 refusée : BIC « CMCI FR2A » : Le BIC doit avoir 8 ou 11 caractères")}));
  EXPECT_TRUE(ligneExiste(55555, 5, "AGRIFRPP"));
  EXPECT_EQ(lignes(), avant + 1);
}

TEST_F(BICFichierTest, ANonNumericCodeStopsTheImport) {
  TBICCodeBanque& t = ouvrir();
  // A bad code is not listed like a bad BIC: it throws and ends the import.
  EXPECT_THROW(t.Importer(fichier("a;b;c\r\nABC;1;BONSFRPP\r\n")), Error);
}

TEST_F(BICFichierTest, ExportWritesTheTableWithSemicolons) {
  // Done before opening, so that the editor loads only the two rows of bank 30004.
  exec(U("delete from BIC_CODE_BANQUE where CODE_BANQUE <> 30004"));
  TBICCodeBanque& t = ouvrir();
  const QString nom = dir.filePath(U("export.txt"));
  t.Exporter(nom);
  QFile f(nom);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Codes are written as plain numbers, 819 and not 00819, and an empty designation still leaves
  // its semicolon.
  EXPECT_EQ(f.readAll(), QByteArray("CODE_BANQUE;CODE_GUICHET;BIC;DESIGNATION_GUICHET\r\n"
                                    "30004;819;BNPAFRPPXXX;\r\n"
                                    "30004;819;BNPAFRPPPAC;PARIS CENTRE\r\n"));
}
