// The receipt's rules on a copy of the school, without a screen: the
// checks and questions, the one transaction, the card, rejected direct
// debits, the payer and the deletion.
#include "finance/encaissement_controleur.h"
#include "app/data/cdm2_test_support.h"
#include "finance/pre_encaissement_dm.h"
#include "foundation/common/constants.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>
#include <optional>

namespace {

using namespace Ecole;
// Builds an amount from its written form, so the figures of a test stay decimal text such as
// "37.77" and do not pass through a double. The text is read as Latin-1, which is enough for
// digits, the point and a minus sign.
Money M(const char* texte) { return Money::fromString(QString::fromLatin1(texte)); }
// The same amount wrapped in a QVariant, the form that the SQL parameters of exec and the values
// given to ecrire need.
QVariant V(const char* texte) { return QVariant::fromValue(M(texte)); }

constexpr int TicketChloe = 4;    // DUPONT Chloé's ticket wallet of the quarter
constexpr int ProduitsChloe = 5;  // and her products wallet
// Rows of these tests (ids of the block 13400-13499).
constexpr int Debit = 13400;            // direct debit 50.00 over 30.00 and 20.00
constexpr int RejeteUneLigne = 13401;   // rejected before each line kept its own amount, one line
constexpr int RejeteDeuxLignes = 13402; // the same over two lines
constexpr int AvecProduits = 13403;     // 125.00: her own product 5.00 and a division's 120.00

// The ventilation frame as the rules see it: the lines it would write.
class VentilationEnregistree : public IVentilationEncaissement {
public:
  // Keeps references to the data module and the server. The fixture owns this object, and
  // Enregistrer goes through both references, so both have to outlive it.
  explicit VentilationEnregistree(TCDM2& cdm2, TServeurRDM& serveur) : cdm2_(cdm2), serveur_(serveur) {}
  // Pairs of wallet id and amount that a test hands over in place of typed lines. Enregistrer
  // moves them into the VENTILATION dataset and then empties the list; Vider drops them without
  // writing.
  QList<std::pair<int, Money>> lignes;
  // Calls received, with their argument written into the text, such as "SetIndividu 3" or
  // "SetMontant 30.00", so a test can search for a call or for its absence. Verifier, Enregistrer
  // and ComptesRenseignes leave no entry here.
  QStringList appels;
  std::optional<QString> refus;  // the control Verifier names
  // Answer given by ComptesRenseignes. True by default, so the question about a missing account
  // stays out of tests that are not about it.
  bool comptes = true;

  // Logs the call as well as clearing, because one test has to prove that choosing the individual
  // on a copied receipt does not come through here.
  void Vider() override {
    appels << QStringLiteral("Vider");
    lignes.clear();
  }
  void SetIndividu(int individu) override { appels << QStringLiteral("SetIndividu %1").arg(individu); }
  void SetMontant(Money montant) override { appels << QStringLiteral("SetMontant ") + montant.toString(2); }
  // Makes no comparison between the lines and the receipt's amount: it refuses when the test has
  // set refus and passes otherwise. Tests that expect a success therefore give lines that add up
  // by their own care, such as 30.00 and 7.77 for 37.77.
  void Verifier() override {
    if (refus) throw TSaisieException(*refus, QStringLiteral("Montants encaissé et ventilé différents"));
  }
  // Appends one VENTILATION row per pair and posts it to the client dataset. Post here only leaves
  // pending changes, as the tests that count ChangeCount after a failure show; sending them to the
  // database is left to the validation that called.
  void Enregistrer() override {
    TZylClientDataSet& v = cdm2_.VentilationCDS;
    // The receipt is the current row of FinancesCDS, so the dataset has to stand on the entry
    // being validated when this runs. Its id is read once and ties the new lines to it.
    const int finance = cdm2_.FinancesCDS.FieldByName(U("ID")).AsInteger();
    for (const auto& [porteMonnaie, montant] : lignes) {
      v.Append();
      v.FieldByName(U("ID")).SetAsInteger(serveur_.GetNewId(U("VENTILATION")).toInt());
      v.FieldByName(U("ENCAISSEMENT")).SetAsInteger(finance);
      v.FieldByName(U("PORTE_MONNAIE")).SetAsInteger(porteMonnaie);
      v.FieldByName(U("MONTANT")).SetAsMoney(montant);
      v.FieldByName(U("PRELEVEMENT")).SetAsInteger(0);
      v.FieldByName(U("VENTIL_ON")).SetAsInteger(0);
      v.Post();
    }
    // The rows now live in the dataset. Without this, a second Valider after a refusal by the
    // database would append the same pairs again and the receipt would be stored with its lines
    // doubled.
    lignes.clear();
  }
  void CopierDetail(int finance) override { appels << QStringLiteral("CopierDetail %1").arg(finance); }
  bool ComptesRenseignes(bool) override { return comptes; }

private:
  TCDM2& cdm2_;
  TServeurRDM& serveur_;
};

// Common ground of the tests: a real controller over real datasets, with the ventilation frame,
// the card terminal and the printer replaced by recorders. Tests steer it through the flags and
// read back what was asked for in the lists, then compare with the tables by direct SQL.
class EncaissementTest : public Cdm2Test {
protected:
  void prepare() override {
    // A refusal of lines of 7.77 that the test switches on and off.
    exec(U("create table TEST_REFUS (ACTIF smallint)"));
    // The single row is the switch read by both triggers below: 0 lets everything through, 1
    // refuses the insertion of a line of 7.77, 2 refuses the deletion of a row of FINANCES. The
    // test changes it with refus().
    exec(U("insert into TEST_REFUS values (0)"));
    exec(U("create exception E_TEST_REFUS 'ligne refusée par le test'"));
    // The refusal comes from the database itself, at the moment a line is inserted. A receipt with
    // lines of 30.00 and 7.77 thus gets past the controller's checks and fails while it is being
    // written, which is the case a transaction has to undo.
    exec(U("create trigger TEST_REFUS_VENTILATION for VENTILATION active before insert position 0 as begin "
           "if (new.MONTANT = 7.77 and exists(select 1 from TEST_REFUS where ACTIF = 1)) then exception E_TEST_REFUS; "
           "end"));
    exec(U("create trigger TEST_REFUS_FINANCES for FINANCES active before delete position 0 as begin "
           "if (exists(select 1 from TEST_REFUS where ACTIF = 2)) then exception E_TEST_REFUS; end"));
    // DUPONT Chloé's direct debit over two lines, and two debits rejected
    // before each line kept its own rejected amount.
    const char* finances =
        "insert into FINANCES (ID, INDIVIDU, MONTANT, MONTANT_PRELEV_REJETER, DATE_ENCAISSEMENT, MODE, NOM_PRENOM, "
        "TYPE_ENREG, SUPPRESSION, NON_MODIFIABLE) values (?, 3, ?, ?, '2025-02-05 00:00:00', ?, 'DUPONT Chloé', 1, 0, 0)";
    // The parameters are the id, the amount, the rejected amount and the mode. A debit in force
    // carries its sum in MONTANT with 0 rejected; a rejected one, as in the next two rows, carries
    // 0 in MONTANT and its sum in MONTANT_PRELEV_REJETER.
    exec(U(finances), {Debit, V("50.00"), V("0"), Mode::Prelevement});
    exec(U(finances), {RejeteUneLigne, V("0"), V("25.00"), Mode::Prelevement});
    exec(U(finances), {RejeteDeuxLignes, V("0"), V("40.00"), Mode::Prelevement});
    exec(U(finances), {AvecProduits, V("125.00"), V("0"), Mode::Especes});
    const char* ligne = "insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, MONTANT_PRELEV_REJETER, "
                        "PM_FRAIS_DETAIL, PRELEVEMENT, SUPPRESSION, VENTIL_ON) values (?, ?, ?, ?, ?, ?, 0, 0, 0)";
    exec(U(ligne), {13400, Debit, TicketChloe, V("30.00"), V("0"), QVariant()});
    exec(U(ligne), {13401, Debit, ProduitsChloe, V("20.00"), V("0"), QVariant()});
    // The rejected amount of these lines is null, unlike the 0 of the lines above: the line does
    // not say what it had lost. With one line the receipt's 25.00 can go back to it; with two
    // lines nothing tells how the 40.00 was shared.
    exec(U(ligne), {13402, RejeteUneLigne, TicketChloe, V("0"), QVariant(), QVariant()});
    exec(U(ligne), {13403, RejeteDeuxLignes, TicketChloe, V("0"), QVariant(), QVariant()});
    exec(U(ligne), {13404, RejeteDeuxLignes, ProduitsChloe, V("0"), QVariant(), QVariant()});
    // Her own "Carte de self" (FRAIS_LIEN 2, 5.00) and the division's trip (FRAIS_LIEN 1, 120.00).
    exec(U(ligne), {13405, AvecProduits, ProduitsChloe, V("5.00"), V("0"), 1});
    exec(U(ligne), {13406, AvecProduits, ProduitsChloe, V("120.00"), V("0"), 3});
    // The rows above were inserted with fixed ids, without drawing from the generators. Moving
    // these to the highest ids used, 13403 and 13406, makes the next ones drawn 13404 and 13407,
    // so a new receipt or line does not collide with a prepared row.
    exec(U("set generator FINANCES to 13403"));
    exec(U("set generator VENTILATION to 13406"));
  }
  void SetUp() override {
    Cdm2Test::SetUp();
    // A fatal failure inside the base SetUp only leaves that function. Without this test the lines
    // below would go on with a data module and a server that may not have been created.
    if (HasFatalFailure()) return;
    module();
    ventilation = std::make_unique<VentilationEnregistree>(*cdm2, *serveur);
    // The services read the fixture's members when they are called, not when they are built. A
    // test can therefore set carteActivee, carteAcceptee or impressionEchoue after SetUp and still
    // change the controller's behaviour.
    ServicesEncaissement s;
    s.CarteActivee = [this] { return carteActivee; };
    // Notes the amount before answering, so a refused charge is counted as well as an accepted
    // one. An empty list thus proves that the terminal was not asked at all.
    s.PayerParCarte = [this](Money m) {
      paiements << m;
      return carteAcceptee;
    };
    // Stands for the user's answer and takes it from the payment mode: a RECU of 2 means no
    // printing, another value means yes. The mode is noted first, so a test sees the request even
    // when the answer is no.
    s.DemanderImpression = [this](int mode) {
      demandes << mode;
      return scalar(U("select RECU from MODE_REGLEMENT where ID = ?"), {mode}).toInt() != 2;
    };
    // Records the receipt before failing, so the attempt is visible even when the printer is said
    // to be missing.
    s.ImprimerRecu = [this](int finance) {
      imprimes << finance;
      if (impressionEchoue) throw Error(U("imprimante absente"));
    };
    s.ModeIBAN = [] { return true; };
    s.AjouterBICIBAN = [this](const QString& bic, const QString& iban) { bics << bic + U(" ") + iban; };
    c = std::make_unique<TEncaissementControleur>(*cdm2, *ventilation, s);
    cdm2->FinancesCDS.Open();
  }
  void TearDown() override {
    // The controller goes first because it was built on the frame and on the data module. The
    // pre-receipt module is released next, and the base class then takes down what they all relied
    // on.
    c.reset();
    LibererPreEncaissementDM();
    Cdm2Test::TearDown();
  }
  TZylClientDataSet& finances() { return cdm2->FinancesCDS; }
  TZylClientDataSet& lignes() { return cdm2->VentilationCDS; }

public:
  // Public because the parameterised cases call it from lambdas that are not members of the
  // fixture. It writes to the current row of FINANCES in the dataset, so an entry has to be open;
  // an empty QVariant makes the field null.
  void ecrire(const char* champ, const QVariant& v) { finances().FieldByName(QString::fromLatin1(champ)).SetValue(v); }
  // A new receipt of DUPONT Chloé: her payer, the amount, the lines.
  int nouveau(Money montant, int mode, const QList<std::pair<int, Money>>& v) {
    // The order counts. Ajouter opens the entry, ChargerPayeur then fills in the payer with the
    // guardian's mode, and only afterwards does the test put its own mode and amount over them.
    // The lines come last, since a Vider during the choice of the payer would drop them.
    c->Ajouter();
    // EXPECT and not ASSERT: the fatal form returns without a value and cannot be used in a
    // function that returns an int.
    EXPECT_TRUE(c->ChargerPayeur(Individu::DupontChloe));
    // A mode of 0 stands for no mode and is written as null, which is how the NoMode case gets its
    // question.
    ecrire("MODE", mode == 0 ? QVariant() : QVariant(mode));
    finances().FieldByName(U("MONTANT")).SetAsMoney(montant);
    ventilation->lignes = v;
    // The id is already set before anything is stored, so a test can use it afterwards to look for
    // the receipt in the database or to prove that it is not there.
    return finances().FieldByName(U("ID")).AsInteger();
  }

protected:
  // First column of the first row as an integer. A null reads as 0 here, so tests that must tell
  // the two apart call scalar() and isNull() instead.
  int nombre(const QString& sql, const QVariantList& p = {}) { return scalar(sql, p).toInt(); }
  int mouvements() { return nombre(U("select count(*) from FINANCES")); }
  int lignesEnBase() { return nombre(U("select count(*) from VENTILATION")); }
  // A step of 0 reads the generator without moving it. Generators stand outside transactions and a
  // rollback does not give a number back, so an unchanged value proves that no number was drawn,
  // not merely that one was undone.
  qint64 numeroRecu() { return scalar(U("select gen_id(NUMRECU, 0) from RDB$DATABASE")).toLongLong(); }
  void refus(int actif) { exec(U("update TEST_REFUS set ACTIF = ?"), {actif}); }
  // Reads the stored amount, not the one in the dataset, which is how the tests tell a change
  // already written from one still waiting in an entry. The column name is put into the text
  // because SQL takes no parameter for a name; the id is bound.
  Money montantLigne(int id, const char* colonne = "MONTANT") {
    return scalar(U("select %1 from VENTILATION where ID = ?").arg(QString::fromLatin1(colonne)), {id}).value<Money>();
  }
  Money montantMouvement(int id, const char* colonne = "MONTANT") {
    return scalar(U("select %1 from FINANCES where ID = ?").arg(QString::fromLatin1(colonne)), {id}).value<Money>();
  }
  // Moves the dataset to a receipt. Modifier, Supprimer, PaiementCarte and the handling of
  // rejected debits work on the current row, so tests put this under ASSERT_TRUE: carrying on
  // after a miss would act on another receipt.
  bool surLeMouvement(int id) { return finances().Locate(U("ID"), id); }

  std::unique_ptr<VentilationEnregistree> ventilation;
  // Declared after the frame it refers to: members are destroyed in reverse order, so the
  // controller would still go first if TearDown had not released it.
  std::unique_ptr<TEncaissementControleur> c;
  bool carteActivee = false;
  bool carteAcceptee = true;
  bool impressionEchoue = false;
  QList<Money> paiements;
  QList<int> demandes;
  QList<int> imprimes;
  QStringList bics;
};

// ------------------------------------------------------------------ checks

struct CasControle {
  // One way to spoil an entry that is otherwise valid, with the name of the control the error has
  // to point to. As a single thing is wrong in each case, the name also proves which check stopped
  // the validation.
  const char* nom;
  std::function<void(EncaissementTest&, TEncaissementControleur&, VentilationEnregistree&)> gater;
  const char* controle;
};

class ControleTest : public EncaissementTest, public ::testing::WithParamInterface<CasControle> {};

TEST_P(ControleTest, EachCheckStopsAloneWithItsControlAndWritesNothing) {
  const int avant = mouvements();
  nouveau(M("30.00"), Mode::Especes, {{TicketChloe, M("30.00")}});
  GetParam().gater(*this, *c, *ventilation);
  // Written out rather than with EXPECT_THROW because the exception itself is needed:
  // NomControle() tells which control the window should go to. If Valider returns normally,
  // ADD_FAILURE reports it; another type of exception is not caught here and fails the test.
  try {
    c->Valider();
    ADD_FAILURE() << "no input error";
  } catch (const TSaisieException& e) {
    EXPECT_EQ(e.NomControle(), QString::fromLatin1(GetParam().controle));
  }
  EXPECT_EQ(mouvements(), avant);
  EXPECT_EQ(c->Saisie, 1) << "the entry stays open";
  EXPECT_TRUE(finances().IsEditing());
  EXPECT_TRUE(prompts.questions().isEmpty()) << "no question before the checks pass";
}

INSTANTIATE_TEST_SUITE_P(
    Cas, ControleTest,
    ::testing::Values(
        CasControle{"NoIndividual", [](auto& t, auto&, auto&) { t.ecrire("INDIVIDU", QVariant()); }, "NomPrenomLCB"},
        CasControle{"NoAmount", [](auto& t, auto&, auto&) { t.ecrire("MONTANT", QVariant()); }, "EditMontant"},
        CasControle{"BadRib",
                    [](auto& t, auto& c, auto&) {
                      c.RibVisible = true;
                      // Seven characters, where a French IBAN has twenty-seven.
                      t.ecrire("RIB", U("FR76123"));
                    },
                    "DBEditRIB"},
        CasControle{"BadBic",
                    [](auto& t, auto& c, auto&) {
                      c.BicVisible = true;
                      // Two characters, where a BIC has eight or eleven.
                      t.ecrire("BIC", U("XX"));
                    },
                    "DBEditBIC"},
        CasControle{"LinesMismatch", [](auto&, auto&, auto& v) { v.refus = U("FrameVentil1"); }, "FrameVentil1"}),
    [](const auto& info) { return std::string(info.param.nom); });

// ------------------------------------------------------------------ questions

struct CasQuestion {
  // With modification set, the test changes a stored receipt and ignores mode and montant.
  // Otherwise it types a new one with them, a mode of 0 meaning none.
  const char* nom;
  bool modification;
  int mode;
  const char* montant;
  const char* question;
};

class QuestionTest : public EncaissementTest, public ::testing::WithParamInterface<CasQuestion> {};

// A single answer is prepared and the whole list of questions is compared, so the case fails if
// another question is asked as well or if the wording changes. A No makes Valider return false
// instead of throwing, with the entry still open.
TEST_P(QuestionTest, AnsweredNoStopsWithNothingStored) {
  const CasQuestion& q = GetParam();
  const int avant = mouvements();
  if (q.modification) {
    ASSERT_TRUE(surLeMouvement(Finances::EspecesDupont));
    ASSERT_TRUE(c->Modifier());
    // A change is made so that the entry differs from the stored row. The last check of the test
    // reads that row again and must still find DUPONT MARC.
    finances().FieldByName(U("TIRE")).SetAsString(U("AUTRE"));
  } else {
    nouveau(M(q.montant), q.mode, {{TicketChloe, M(q.montant)}});
  }
  prompts.answers = {MsgButton::Non};
  EXPECT_FALSE(c->Valider());
  EXPECT_EQ(prompts.questions(), QStringList{QString::fromUtf8(q.question)});
  EXPECT_EQ(mouvements(), avant);
  EXPECT_TRUE(finances().IsEditing());
  EXPECT_EQ(scalar(U("select TIRE from FINANCES where ID = 2")).toString(), U("DUPONT MARC"));
}

INSTANTIATE_TEST_SUITE_P(
    Cas, QuestionTest,
    ::testing::Values(CasQuestion{"NoMode", false, 0, "30.00", "Absence de mode. Souhaitez-vous valider le mouvement ?"},
                      CasQuestion{"Negative", false, Mode::Especes, "-7.00",
                                  "Montant saisi négatif. Souhaitez-vous valider le mouvement ?"},
                      CasQuestion{"StoredOneChanged", true, 0, "0",
                                  "Modification d'un Règlement du 08/01/2025. Souhaitez vous valider ces "
                                  "modifications ?"}),
    [](const auto& info) { return std::string(info.param.nom); });

// Needs both the school's setting and a frame that reports a missing account. The receipt has a
// mode and a positive amount, so no other question comes before or after this one.
TEST_F(EncaissementTest, AMissingAccountIsAskedWhenTheSchoolWantsIt) {
  exec(U("update PARAM_APPLI set WARNING_NO_COMPTE = 1"));
  nouveau(M("30.00"), Mode::Especes, {{TicketChloe, M("30.00")}});
  ventilation->comptes = false;
  prompts.answers = {MsgButton::Non};
  EXPECT_FALSE(c->Valider());
  EXPECT_EQ(prompts.questions(), QStringList{U("Compte non renseigné. Souhaitez vous valider le mouvement ?")});
}

// ------------------------------------------------------------------ storing

struct CasRecu {
  const char* nom;
  int mode;
  bool numero;     // a receipt number drawn at validation
  bool imprime;
};

class RecuTest : public EncaissementTest, public ::testing::WithParamInterface<CasRecu> {};

// Three values of the mode's RECU are covered: 0 draws a number and prints, 1 prints without a
// number, 2 does neither. The generator is compared with its value before, so a number drawn twice
// or drawn without being stored would show.
TEST_P(RecuTest, TheModeDecidesTheNumberAndThePrinting) {
  const CasRecu& r = GetParam();
  const qint64 numero = numeroRecu();
  const int id = nouveau(M("30.00"), r.mode, {{TicketChloe, M("30.00")}});
  ASSERT_TRUE(c->Valider());
  EXPECT_EQ(scalar(U("select RECU from FINANCES where ID = ?"), {id}).isNull(), !r.numero);
  EXPECT_EQ(numeroRecu(), numero + (r.numero ? 1 : 0));
  // The printing service is asked once in the three cases, even for the direct debit, where the
  // answer is no and nothing is printed.
  EXPECT_EQ(demandes, QList<int>{r.mode});
  EXPECT_EQ(imprimes, r.imprime ? QList<int>{id} : QList<int>{});
  EXPECT_EQ(c->Saisie, 0);
  EXPECT_EQ(nombre(U("select count(*) from VENTILATION where ENCAISSEMENT = ?"), {id}), 1);
}

INSTANTIATE_TEST_SUITE_P(Cas, RecuTest,
                         ::testing::Values(CasRecu{"Recu0", Mode::Cheque, true, true},
                                           CasRecu{"Recu1", Mode::Especes, false, true},
                                           CasRecu{"Recu2", Mode::Prelevement, false, false}),
                         [](const auto& info) { return std::string(info.param.nom); });

// A validated row differs from what was typed: an ORGANISME or COMPENSATION of 0 is stored as
// null, the kind of record is filled in with 1, and an IBAN typed as the reference is also stored
// as the RIB, without its spaces.
TEST_F(EncaissementTest, StoredRowsTakeNullsTheirKindAndTheRibOfTheReference) {
  const int id = nouveau(M("30.00"), Mode::Especes, {{TicketChloe, M("30.00")}});
  ecrire("ORGANISME", 0);
  ecrire("COMPENSATION", 0);
  ecrire("REFERENCE", U("FR76 3000 6000 0112 3456 7890 189"));
  // Emptied on purpose, so that the RIB found in the database can only come from the reference.
  ecrire("RIB", QVariant());
  ASSERT_TRUE(c->Valider());
  EXPECT_TRUE(scalar(U("select ORGANISME from FINANCES where ID = ?"), {id}).isNull());
  EXPECT_TRUE(scalar(U("select COMPENSATION from FINANCES where ID = ?"), {id}).isNull());
  EXPECT_EQ(nombre(U("select TYPE_ENREG from FINANCES where ID = ?"), {id}), 1);
  EXPECT_EQ(scalar(U("select RIB from FINANCES where ID = ?"), {id}).toString(), U("FR7630006000011234567890189"));
}

// The receipt is stored before it is printed, so a printer error must not undo it. Valider still
// returns true and the user gets a message; a false here would invite him to enter the same money
// twice.
TEST_F(EncaissementTest, APrintingErrorLeavesTheReceiptStored) {
  impressionEchoue = true;
  const int id = nouveau(M("30.00"), Mode::Cheque, {{TicketChloe, M("30.00")}});
  ASSERT_TRUE(c->Valider());
  EXPECT_EQ(nombre(U("select count(*) from FINANCES where ID = ?"), {id}), 1);
  EXPECT_TRUE(prompts.texts().contains(U("Impossible d'imprimer un reçu")));
}

// One transaction: a refused line, or the pre-receipt already validated
// elsewhere, leaves every table as it was and the entry as typed.
TEST_F(EncaissementTest, ARefusedLineUndoesTheWholeValidation) {
  const int avant = mouvements(), lignesAvant = lignesEnBase();
  // The wallet of the first line, the 30.00 that the trigger accepts. Its paid total has to be the
  // same afterwards, which shows that the undoing covers the wallet too and not just the receipt
  // and its lines.
  const Money paye = scalar(U("select PAYE from PORTE_MONNAIE where ID = ?"), {TicketChloe}).value<Money>();
  refus(1);
  // 30.00 and 7.77 make 37.77. The first line passes and the second is refused, so the failure
  // comes with the work half done.
  const int id = nouveau(M("37.77"), Mode::Especes, {{TicketChloe, M("30.00")}, {ProduitsChloe, M("7.77")}});
  EXPECT_THROW(c->Valider(), Error);
  EXPECT_EQ(mouvements(), avant);
  EXPECT_EQ(lignesEnBase(), lignesAvant);
  EXPECT_EQ(scalar(U("select PAYE from PORTE_MONNAIE where ID = ?"), {TicketChloe}).value<Money>(), paye);
  EXPECT_EQ(c->Saisie, 1);
  EXPECT_TRUE(finances().IsEditing());
  EXPECT_EQ(finances().FieldByName(U("ID")).AsInteger(), id);
  // The frame's own list is already empty at this point. The two lines are held by the dataset as
  // unsent changes, and the second Valider sends these, which is why the receipt ends with 2 lines
  // and not 4.
  EXPECT_EQ(lignes().ChangeCount(), 2) << "the lines wait to be written";
  refus(0);
  ASSERT_TRUE(c->Valider());
  EXPECT_EQ(mouvements(), avant + 1);
  EXPECT_EQ(nombre(U("select count(*) from VENTILATION where ENCAISSEMENT = ?"), {id}), 2) << "stored once";
}

TEST_F(EncaissementTest, APreReceiptThatCannotBeMarkedUndoesTheReceipt) {
  TPreEncaissementDM& pe = *GetPreEncaissementDM();
  pe.OuvrirPreEncaissements();
  ASSERT_TRUE(pe.CDS.Locate(U("ID"), PreEncaissements::BlancTicket2));
  // In this mode the validation also writes the new receipt's id on the current row of the
  // pre-receipts, hence the Locate just before. That row already holding another receipt is what
  // makes the marking fail.
  c->ModePreEncaissement = true;
  const int avant = mouvements();
  // Validated meanwhile on another workstation.
  exec(U("update PRE_ENCAISSEMENT set FINANCES = 2 where ID = ?"), {PreEncaissements::BlancTicket2});
  nouveau(M("5.00"), Mode::Especes, {{TicketChloe, M("5.00")}});
  EXPECT_THROW(c->Valider(), Error);
  EXPECT_EQ(mouvements(), avant);
  EXPECT_TRUE(finances().IsEditing());
  // Frees the pre-receipt so that the same open entry can be validated again, with nothing
  // retyped. Its id is then expected in PRE_ENCAISSEMENT, and one receipt more in FINANCES.
  exec(U("update PRE_ENCAISSEMENT set FINANCES = null where ID = ?"), {PreEncaissements::BlancTicket2});
  const int id = finances().FieldByName(U("ID")).AsInteger();
  ASSERT_TRUE(c->Valider());
  EXPECT_EQ(nombre(U("select FINANCES from PRE_ENCAISSEMENT where ID = ?"), {PreEncaissements::BlancTicket2}), id);
  EXPECT_EQ(mouvements(), avant + 1);
}

// ------------------------------------------------------------------ card

TEST_F(EncaissementTest, NoChargeWhenACheckOrAQuestionStops) {
  // Two ways of stopping are tried on one entry: first the frame's check, which throws, then a No
  // to a question, which returns false. The card must not have been asked in either, because a
  // charge cannot be taken back by a rollback.
  carteActivee = true;
  nouveau(M("30.00"), Mode::CarteBancaire, {{TicketChloe, M("30.00")}});
  ventilation->refus = U("FrameVentil1");
  EXPECT_THROW(c->Valider(), TSaisieException);
  ventilation->refus.reset();
  // The check no longer refuses, so a negative amount is used to bring up a question. The line is
  // changed along with it to keep the entry coherent.
  finances().FieldByName(U("MONTANT")).SetAsMoney(M("-30.00"));
  ventilation->lignes = {{TicketChloe, M("-30.00")}};
  prompts.answers = {MsgButton::Non};
  EXPECT_FALSE(c->Valider());
  EXPECT_TRUE(paiements.isEmpty());
}

// The terminal was asked for 30.00 and said no. Valider reports this as an error, the entry stays
// open, and no row is left in PAIEMENT_CB_ATTENTE since no money was taken.
TEST_F(EncaissementTest, ARefusedCardStoresNothingAndDrawsNoNumber) {
  carteActivee = true;
  carteAcceptee = false;
  const int avant = mouvements();
  const qint64 numero = numeroRecu();
  nouveau(M("30.00"), Mode::CarteBancaire, {{TicketChloe, M("30.00")}});
  EXPECT_EQ(MessageErreur([&] { c->Valider(); }), TEncaissementControleur::MessageTransactionAnnulee());
  EXPECT_EQ(paiements, QList<Money>{M("30.00")});
  EXPECT_EQ(mouvements(), avant);
  EXPECT_EQ(numeroRecu(), numero);
  EXPECT_EQ(nombre(U("select count(*) from PAIEMENT_CB_ATTENTE")), 0);
  EXPECT_TRUE(finances().IsEditing());
}

TEST_F(EncaissementTest, ARefundInCardModeChargesNobody) {
  carteActivee = true;
  // Set before the entry is opened. A 3 makes it a refund, for which the card mode must not lead
  // to a charge even with the terminal active.
  c->TypeEnreg = 3;
  const int id = nouveau(M("30.00"), Mode::CarteBancaire, {{TicketChloe, M("30.00")}});
  ASSERT_TRUE(c->Valider());
  EXPECT_TRUE(paiements.isEmpty());
  EXPECT_EQ(nombre(U("select TYPE_ENREG from FINANCES where ID = ?"), {id}), 3);
}

// An accepted charge leaves a row in PAIEMENT_CB_ATTENTE. Its FINANCES column links it to the
// receipt once that is stored, and a linked payment is no longer listed by PaiementsCarteSansRecu.
TEST_F(EncaissementTest, AnAcceptedCardLinksItsPaymentToTheReceipt) {
  carteActivee = true;
  const int id = nouveau(M("30.00"), Mode::CarteBancaire, {{TicketChloe, M("30.00")}});
  ASSERT_TRUE(c->Valider());
  EXPECT_EQ(paiements, QList<Money>{M("30.00")});
  EXPECT_EQ(scalar(U("select REFERENCE from FINANCES where ID = ?"), {id}).toString(), U("<CARTE BANCAIRE>"));
  EXPECT_EQ(nombre(U("select count(*) from PAIEMENT_CB_ATTENTE")), 1);
  EXPECT_EQ(nombre(U("select FINANCES from PAIEMENT_CB_ATTENTE")), id);
  EXPECT_TRUE(c->PaiementsCarteSansRecu().isEmpty());
}

TEST_F(EncaissementTest, AnAcceptedCardWhoseReceiptFailsIsStoredLaterWithoutASecondCharge) {
  carteActivee = true;
  refus(1);
  const int avant = mouvements();
  const int id = nouveau(M("37.77"), Mode::CarteBancaire, {{TicketChloe, M("30.00")}, {ProduitsChloe, M("7.77")}});
  EXPECT_THROW(c->Valider(), Error);
  EXPECT_EQ(mouvements(), avant);
  // The row of the payment outlives the failure that undid the receipt: it must not belong to the
  // same transaction, or the only trace of the charge would vanish with it. A null FINANCES marks
  // it as still waiting for its receipt.
  EXPECT_EQ(nombre(U("select count(*) from PAIEMENT_CB_ATTENTE where FINANCES is null")), 1) << "the money was taken";
  EXPECT_EQ(c->PaiementsCarteSansRecu().size(), 1);
  // While the charge waits, the entry is locked to the amount paid and already carries the card
  // reference. The next Valider finds the payment made, skips the terminal and links the waiting
  // row to the receipt.
  EXPECT_TRUE(c->MontantVerrouille());
  EXPECT_EQ(finances().FieldByName(U("REFERENCE")).AsString(), U("<CARTE BANCAIRE>"));
  refus(0);
  ASSERT_TRUE(c->Valider());
  EXPECT_EQ(paiements.size(), 1) << "charged once";
  EXPECT_EQ(nombre(U("select FINANCES from PAIEMENT_CB_ATTENTE")), id);
  EXPECT_FALSE(c->MontantVerrouille());
  EXPECT_TRUE(c->PaiementsCarteSansRecu().isEmpty());
}

TEST_F(EncaissementTest, ACardPaymentASaleOfDisposableBadgesStoredIsNotAnnounced) {
  exec(U("insert into BADGE_JETABLE (ID, DEBUT, FIN, MONTANT) values (77, 70, 71, 2.50)"));
  exec(U("insert into PAIEMENT_CB_ATTENTE (ID, DATE_HEURE, MONTANT, REPONSE) values (501, '2025-03-20 10:00', 5, 'Accepté')"));
  EXPECT_EQ(c->PaiementsCarteSansRecu().size(), 1) << "neither a receipt nor a sale yet";
  // A payment can be settled by a sale of badges as well as by a receipt. FINANCES stays null
  // here; the link to the sale alone takes the payment off the list.
  exec(U("update PAIEMENT_CB_ATTENTE set BADGE_JETABLE = 77 where ID = 501"));
  EXPECT_TRUE(c->PaiementsCarteSansRecu().isEmpty());
}

// A charge accepted for a receipt the database then refused.
class PaiementEnAttenteTest : public EncaissementTest {
protected:
  // Brings the test to the awkward state: 37.77 charged, the receipt refused by the database, the
  // entry still open and locked. The refusal is switched off before returning, so what follows
  // fails or succeeds on its own account. Returns the id of the unsaved receipt.
  int paye() {
    carteActivee = true;
    refus(1);
    const int id = nouveau(M("37.77"), Mode::CarteBancaire, {{TicketChloe, M("30.00")}, {ProduitsChloe, M("7.77")}});
    EXPECT_THROW(c->Valider(), Error);
    refus(0);
    EXPECT_TRUE(c->MontantVerrouille());
    return id;
  }
  // Payments whose receipt has not been stored, including those whose entry was given up.
  int enAttente() { return nombre(U("select count(*) from PAIEMENT_CB_ATTENTE where FINANCES is null")); }
};

struct CasReceiptSuivant {
  const char* nom;
  int mode;
};
class ReceiptSuivantTest : public PaiementEnAttenteTest, public ::testing::WithParamInterface<CasReceiptSuivant> {};

// Giving up a charged entry does not give the money back. The payment must stay in the list with
// its 37.77, and the next receipt must neither take it over nor escape its own charge. Both a cash
// and a card receipt are tried, as only the latter makes a payment of its own.
TEST_P(ReceiptSuivantTest, ACancelledEntryLeavesItsPaymentToTheListNotToTheNextReceipt) {
  paye();
  prompts.answers = {MsgButton::Non};
  EXPECT_FALSE(c->Annuler()) << "answered no: the entry stays";
  EXPECT_EQ(c->Saisie, 1);
  // Replaces the answers, so the second Annuler is accepted. Its question names the 37.77 already
  // taken, to tell the user what he leaves behind.
  prompts.answers = {MsgButton::Oui};
  ASSERT_TRUE(c->Annuler());
  EXPECT_EQ(prompts.questions().last(), TEncaissementControleur::MessagePaiementEnAttente(M("37.77")));
  EXPECT_FALSE(c->MontantVerrouille());
  const int id = nouveau(M("20.00"), GetParam().mode, {{TicketChloe, M("20.00")}});
  ASSERT_TRUE(c->Valider());
  EXPECT_EQ(enAttente(), 1) << "the 37.77 stays without a receipt";
  EXPECT_EQ(c->PaiementsCarteSansRecu().size(), 1);
  // The link is counted for the new receipt alone: 1 by card, its own 20.00, and 0 in cash, where
  // a 1 would mean that it had been given the waiting 37.77.
  EXPECT_EQ(nombre(U("select count(*) from PAIEMENT_CB_ATTENTE where FINANCES = ?"), {id}),
            GetParam().mode == Mode::CarteBancaire ? 1 : 0);
  if (GetParam().mode == Mode::CarteBancaire) {
    EXPECT_EQ(paiements, (QList<Money>{M("37.77"), M("20.00")})) << "the new receipt is charged";
    EXPECT_EQ(scalar(U("select MONTANT from PAIEMENT_CB_ATTENTE where FINANCES = ?"), {id}).value<Money>(), M("20.00"));
    EXPECT_EQ(scalar(U("select REFERENCE from FINANCES where ID = ?"), {id}).toString(), U("<CARTE BANCAIRE>"));
  } else {
    EXPECT_EQ(paiements.size(), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, ReceiptSuivantTest,
                         ::testing::Values(CasReceiptSuivant{"Especes", Mode::Especes},
                                           CasReceiptSuivant{"Carte", Mode::CarteBancaire}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(PaiementEnAttenteTest, WhatWasChargedCannotChangeBeforeItIsStored) {
  const int id = paye();
  struct Changement {
    const char* champ;
    QVariant valeur;
    QString message;
  };
  const Changement changements[] = {
      {"MONTANT", V("10.00"), TEncaissementControleur::MessageMontantPaye(M("37.77"))},
      {"INDIVIDU", Individu::DupontChloe + 1, TEncaissementControleur::MessageIndividuPaye(M("37.77"))},
      {"MODE", Mode::Especes, TEncaissementControleur::MessageModePaye(M("37.77"))},
  };
  const int avant = mouvements();
  // One field is changed at a time and put back before the next, so each message answers one
  // change. The messages quote the 37.77 charged, even when the amount typed has become 10.00.
  for (const Changement& ch : changements) {
    const QVariant garde = finances().FieldByName(QString::fromLatin1(ch.champ)).Value();
    ecrire(ch.champ, ch.valeur);
    EXPECT_EQ(MessageErreur([&] { c->Valider(); }), ch.message) << ch.champ;
    EXPECT_EQ(mouvements(), avant) << ch.champ;
    ecrire(ch.champ, garde);
  }
  ventilation->lignes.clear();  // the lines typed wait in the dataset since the first try
  // With the three fields restored the entry matches the charge again and is stored without asking
  // the terminal a second time.
  ASSERT_TRUE(c->Valider());
  EXPECT_EQ(montantMouvement(id), M("37.77"));
  EXPECT_EQ(nombre(U("select FINANCES from PAIEMENT_CB_ATTENTE")), id);
  EXPECT_EQ(paiements.size(), 1);
}


// A cheque read while the card dialog waits validates the window again
// from within the running validation.
TEST_F(EncaissementTest, AValidationAskedWhileTheCardDialogWaitsIsRefused) {
  carteActivee = true;
  QString imbriquee;
  // This test needs a card service that calls the controller back, so it builds its own set. The
  // lambda refers to locals of the test and must not be called once the test body has ended.
  ServicesEncaissement s;
  s.CarteActivee = [] { return true; };
  s.PayerParCarte = [&](Money m) {
    paiements << m;
    // Asked of the class and not of an object: the mark of a running validation is shared, so code
    // without access to this controller can consult it.
    EXPECT_TRUE(TEncaissementControleur::UneValidationEnCours());
    // Both calls come from inside the outer Valider. Each must be refused with a message rather
    // than run: a nested validation could charge and store the same entry twice, and a
    // cancellation would remove the entry that the outer call is about to store. The outer one
    // then goes on to its normal end.
    imbriquee = MessageErreur([&] { c->Valider(); });
    EXPECT_EQ(MessageErreur([&] { c->Annuler(); }), TEncaissementControleur::MessageValidationEnCours());
    return true;
  };
  s.DemanderImpression = [](int) { return false; };
  c = std::make_unique<TEncaissementControleur>(*cdm2, *ventilation, s);
  const int avant = mouvements();
  const int id = nouveau(M("30.00"), Mode::CarteBancaire, {{TicketChloe, M("30.00")}});
  ASSERT_TRUE(c->Valider());
  EXPECT_EQ(imbriquee, TEncaissementControleur::MessageValidationEnCours());
  EXPECT_FALSE(TEncaissementControleur::UneValidationEnCours());
  EXPECT_EQ(mouvements(), avant + 1);
  EXPECT_EQ(nombre(U("select FINANCES from PAIEMENT_CB_ATTENTE")), id);
  EXPECT_EQ(scalar(U("select REFERENCE from FINANCES where ID = ?"), {id}).toString(), U("<CARTE BANCAIRE>"));
  EXPECT_EQ(paiements.size(), 1);
}

// A validation inside a transaction its caller started leaves it to him.
TEST_F(EncaissementTest, AFailedValidationLeavesTheCallersTransactionOpen) {
  SqlConnection* connexion = cdm2->FinancesCDS.BoundSQLConnection();
  ASSERT_NE(connexion, nullptr);
  refus(1);
  nouveau(M("37.77"), Mode::Especes, {{TicketChloe, M("30.00")}, {ProduitsChloe, M("7.77")}});
  // Opened by the test before the validation, on the connection the dataset uses, so Valider finds
  // a transaction it did not start.
  connexion->StartTransaction();
  EXPECT_THROW(c->Valider(), Error);
  // After its failure the validation must not have rolled back or committed here: that would end
  // work of the caller it knows nothing about. The test then closes its own transaction.
  EXPECT_TRUE(connexion->InTransaction());
  connexion->Rollback();
}

// PaiementCarte charges for a receipt already stored. As this one seems to be paid, a question
// comes first, and the Yes leads to a new charge of the receipt's 20.00. For a refund the button
// is hidden and the call itself also returns false without a charge.
TEST_F(EncaissementTest, TheCardButtonIsForStoredCardReceiptsOnly) {
  carteActivee = true;
  ASSERT_TRUE(surLeMouvement(Finances::CarteSimon));
  EXPECT_TRUE(c->CarteVisible());
  prompts.answers = {MsgButton::Oui};
  ASSERT_TRUE(c->PaiementCarte());
  // The first 60 characters are enough to recognise the question; the rest of its text is left
  // free.
  EXPECT_EQ(prompts.questions().value(0).left(60),
            U("Une transaction par carte bancaire semble avoir déjà été faite pour cet encaissement").left(60));
  EXPECT_EQ(paiements, QList<Money>{M("20.00")});
  c->TypeEnreg = 3;
  EXPECT_FALSE(c->CarteVisible());
  EXPECT_FALSE(c->PaiementCarte());
  EXPECT_EQ(paiements.size(), 1);
  c->TypeEnreg = 1;
  ASSERT_TRUE(surLeMouvement(Finances::EspecesDupont));
  EXPECT_FALSE(c->CarteVisible());
}

// ------------------------------------------------------------------ rejected direct debits

TEST_F(EncaissementTest, EachLineKeepsItsOwnRejectedAmountOutsideAnEntry) {
  cdm2->PrelevRejeteActif = true;
  ASSERT_TRUE(surLeMouvement(Debit));
  EXPECT_TRUE(c->PrelevementRejeteVisible());
  EXPECT_FALSE(c->PrelevementRejete());
  // With no entry open the change is written at once, as the reads from the database show. Each
  // line moves its own amount across, 30.00 and 20.00, and the receipt its 50.00, leaving 0 in
  // MONTANT. Because the split is kept, unticking can restore both lines exactly.
  c->AppliquerPrelevementRejete(true);
  EXPECT_EQ(montantLigne(13400), M("0"));
  EXPECT_EQ(montantLigne(13401), M("0"));
  EXPECT_EQ(montantLigne(13400, "MONTANT_PRELEV_REJETER"), M("30.00"));
  EXPECT_EQ(montantLigne(13401, "MONTANT_PRELEV_REJETER"), M("20.00"));
  EXPECT_EQ(montantMouvement(Debit), M("0"));
  EXPECT_EQ(montantMouvement(Debit, "MONTANT_PRELEV_REJETER"), M("50.00"));
  EXPECT_TRUE(c->PrelevementRejete());
  c->AppliquerPrelevementRejete(false);
  EXPECT_EQ(montantLigne(13400), M("30.00"));
  EXPECT_EQ(montantLigne(13401), M("20.00"));
  EXPECT_EQ(montantMouvement(Debit), M("50.00"));
  EXPECT_EQ(montantMouvement(Debit, "MONTANT_PRELEV_REJETER"), M("0"));
  ASSERT_TRUE(surLeMouvement(Finances::EspecesDupont));
  EXPECT_FALSE(c->PrelevementRejeteVisible()) << "cash";
}

TEST_F(EncaissementTest, EachLineKeepsItsOwnRejectedAmountWithinAnEntry) {
  cdm2->PrelevRejeteActif = true;
  ASSERT_TRUE(surLeMouvement(Debit));
  ASSERT_TRUE(c->Modifier());
  c->AppliquerPrelevementRejete(true);
  // Within an entry the box changes the datasets alone. The database still has 50.00 until
  // Valider, which asks the question about a changed receipt and needs the Yes prepared below.
  EXPECT_EQ(montantMouvement(Debit), M("50.00")) << "written with the entry";
  prompts.answers = {MsgButton::Oui};
  ASSERT_TRUE(c->Valider());
  EXPECT_EQ(montantLigne(13400, "MONTANT_PRELEV_REJETER"), M("30.00"));
  EXPECT_EQ(montantLigne(13401, "MONTANT_PRELEV_REJETER"), M("20.00"));
  EXPECT_EQ(montantMouvement(Debit, "MONTANT_PRELEV_REJETER"), M("50.00"));
  ASSERT_TRUE(surLeMouvement(Debit));
  ASSERT_TRUE(c->Modifier());
  c->AppliquerPrelevementRejete(false);
  prompts.answers = {MsgButton::Oui};
  ASSERT_TRUE(c->Valider());
  EXPECT_EQ(montantLigne(13400), M("30.00"));
  EXPECT_EQ(montantLigne(13401), M("20.00"));
  EXPECT_EQ(montantMouvement(Debit), M("50.00"));
}

TEST_F(EncaissementTest, ADebitRejectedBeforeTheLinesKeptTheirAmounts) {
  cdm2->PrelevRejeteActif = true;
  // One line: it takes the whole amount back.
  ASSERT_TRUE(surLeMouvement(RejeteUneLigne));
  EXPECT_TRUE(c->PrelevementRejete());
  c->AppliquerPrelevementRejete(false);
  EXPECT_EQ(montantLigne(13402), M("25.00"));
  EXPECT_EQ(montantMouvement(RejeteUneLigne), M("25.00"));
  // Two lines: the split is not known, nothing changes, outside or within an entry.
  ASSERT_TRUE(surLeMouvement(RejeteDeuxLignes));
  // Giving the 40.00 back would mean inventing a split between two wallets. The controller refuses
  // with a message and leaves the receipt and its lines as they were, so the debit still counts as
  // rejected.
  EXPECT_EQ(MessageErreur([&] { c->AppliquerPrelevementRejete(false); }), TEncaissementControleur::MessageRejetInconnu());
  EXPECT_EQ(montantMouvement(RejeteDeuxLignes, "MONTANT_PRELEV_REJETER"), M("40.00"));
  EXPECT_EQ(montantLigne(13403), M("0"));
  ASSERT_TRUE(surLeMouvement(RejeteDeuxLignes));
  EXPECT_TRUE(c->PrelevementRejete()) << "the box stays ticked";
  ASSERT_TRUE(c->Modifier());
  EXPECT_EQ(MessageErreur([&] { c->AppliquerPrelevementRejete(false); }), TEncaissementControleur::MessageRejetInconnu());
  EXPECT_TRUE(c->PrelevementRejete());
}

// ------------------------------------------------------------------ payer

TEST_F(EncaissementTest, ThePayerComesFromTheGuardian) {
  c->Ajouter();
  ASSERT_TRUE(c->ChargerPayeur(Individu::DupontChloe));
  EXPECT_EQ(finances().FieldByName(U("INDIVIDU")).AsInteger(), Individu::DupontChloe);
  // The badge and the name are the individual's own; the mode, the bank, the clearing and the
  // drawer come from the guardian's record.
  EXPECT_EQ(finances().FieldByName(U("BADGE")).AsInteger(), 1003);
  EXPECT_EQ(finances().FieldByName(U("MODE")).AsInteger(), Mode::Cheque);
  EXPECT_EQ(finances().FieldByName(U("ORGANISME")).AsInteger(), 2);
  EXPECT_EQ(finances().FieldByName(U("COMPENSATION")).AsInteger(), 1);
  EXPECT_EQ(finances().FieldByName(U("TIRE")).AsString(), U("DUPONT MARC"));
  EXPECT_EQ(finances().FieldByName(U("NOM_PRENOM")).AsString(), U("DUPONT Chloé"));
  EXPECT_EQ(finances().FieldByName(U("DATE_ENCAISSEMENT")).AsDateTime(), DateTime::today());
  EXPECT_TRUE(finances().FieldByName(U("RIB")).IsNull()) << "a receipt takes no RIB";
  EXPECT_TRUE(ventilation->appels.contains(U("SetIndividu 3")));
  c->Annuler();
  // Changed between two entries. The guardian's RIB is then filled in, since a refund needs an
  // account to pay into, while the receipt above left the field null.
  c->TypeEnreg = 3;
  c->Ajouter();
  ASSERT_TRUE(c->ChargerPayeur(Individu::DupontChloe));
  EXPECT_EQ(finances().FieldByName(U("RIB")).AsString(), U("18206000010987654321098")) << "a refund pays the guardian";
}

struct CasBadge {
  const char* nom;
  const char* badge;
  // The 0 also serves as the expected value of INDIVIDU, since a null field reads as 0 through
  // AsInteger.
  int individu;  // 0: nobody
};

class BadgeTest : public EncaissementTest, public ::testing::WithParamInterface<CasBadge> {};

TEST_P(BadgeTest, ABadgeFindsItsIndividualOrNobody) {
  c->Ajouter();
  // A value left over from before the badge is read. When nobody is found it must go, or the entry
  // would show one person's drawer with no individual, or with the next one's.
  ecrire("TIRE", U("AVANT"));
  EXPECT_EQ(c->ChargerPayeurBadge(QString::fromLatin1(GetParam().badge)), GetParam().individu != 0);
  EXPECT_EQ(finances().FieldByName(U("INDIVIDU")).AsInteger(), GetParam().individu);
  if (GetParam().individu == 0) EXPECT_TRUE(finances().FieldByName(U("TIRE")).IsNull()) << "emptied";
}

// Blanks around the number are accepted. Letters, a quote and an unknown number have the same
// outcome: nobody found, false returned and no database error.
INSTANTIATE_TEST_SUITE_P(Cas, BadgeTest,
                         ::testing::Values(CasBadge{"Number", "1003", Individu::DupontChloe},
                                           CasBadge{"Blanks", " 1003 ", Individu::DupontChloe},
                                           CasBadge{"Letters", "12a", 0},
                                           CasBadge{"Quote", "1003' or '1'='1", 0},
                                           CasBadge{"Unknown", "987654", 0}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(EncaissementTest, LongNamesAreCutToTheirColumnsAndStored) {
  // Nine letters five times make 45; with a blank and the 20 characters of the first name the full
  // name has 66 and must be cut to 60. The beneficiary, 12 letters four times, has 48 and is cut
  // to 30.
  const QString nom = QString(U("LONGUENOM")).repeated(5);
  exec(U("update INDIVIDU set NOM = ?, PRENOM = ? where ID = 3"), {nom, U("Chloé-Marie-Hortense")});
  exec(U("update RESPONSABLE set TIRE_BENEFICIAIRE = ? where ID = 2"), {QString(U("BENEFICIAIRE")).repeated(4)});
  const int id = nouveau(M("30.00"), Mode::Especes, {{TicketChloe, M("30.00")}});
  EXPECT_EQ(finances().FieldByName(U("NOM_PRENOM")).AsString().size(), 60);
  EXPECT_EQ(finances().FieldByName(U("TIRE")).AsString().size(), 30);
  ASSERT_TRUE(c->Valider());
  EXPECT_EQ(scalar(U("select NOM_PRENOM from FINANCES where ID = ?"), {id}).toString(),
            (nom + U(" Chloé-Marie-Hortense")).left(60));
  EXPECT_EQ(scalar(U("select TIRE from FINANCES where ID = ?"), {id}).toString(), QString(U("BENEFICIAIRE")).repeated(3).left(30));
}

TEST_F(EncaissementTest, AGuardiansModeMissingFromTheListIsNotTaken) {
  // The guardian still refers to this mode. It is left out because the entry would otherwise hold
  // a mode that the list cannot show.
  exec(U("delete from MODE_REGLEMENT where ID = 1"));
  c->Ajouter();
  ASSERT_TRUE(c->ChargerPayeur(Individu::DupontChloe));
  EXPECT_TRUE(finances().FieldByName(U("MODE")).IsNull());
}

TEST_F(EncaissementTest, TheLastAmountIsProposedToTheNextReceipt) {
  c->ProposerDernierMontant = true;
  nouveau(M("30.00"), Mode::Especes, {{TicketChloe, M("30.00")}});
  ASSERT_TRUE(c->Valider());
  c->Ajouter();
  // The first receipt has left its own calls in the log. Emptying it makes sure that the
  // "SetMontant 30.00" found below comes from the proposal, which has to reach the frame as well
  // as the MONTANT field.
  ventilation->appels.clear();
  ASSERT_TRUE(c->ChargerPayeur(Individu::DupontChloe));
  EXPECT_EQ(finances().FieldByName(U("MONTANT")).AsMoney(), M("30.00"));
  EXPECT_TRUE(ventilation->appels.contains(U("SetMontant 30.00")));
  c->ProposerDernierMontant = false;
  c->Annuler();
  c->Ajouter();
  ASSERT_TRUE(c->ChargerPayeur(Individu::DupontChloe));
  EXPECT_TRUE(finances().FieldByName(U("MONTANT")).IsNull());
}

TEST_F(EncaissementTest, AddingTheSameCopiesAReceiptOnly) {
  ASSERT_TRUE(surLeMouvement(Finances::EspecesDupont));
  ASSERT_TRUE(c->AjouterIdentique());
  // The mark that the entry began as a copy. It keeps ChargerPayeur from emptying the lines and
  // the amount, as it may do on an ordinary new receipt.
  EXPECT_TRUE(c->Copie);
  EXPECT_EQ(finances().FieldByName(U("MONTANT")).AsMoney(), M("50.00"));
  EXPECT_TRUE(ventilation->appels.contains(U("CopierDetail 2")));
  // The copied lines are kept when the individual is chosen.
  ventilation->appels.clear();
  ASSERT_TRUE(c->ChargerPayeur(Individu::DupontChloe));
  EXPECT_FALSE(ventilation->appels.contains(U("Vider")));
  EXPECT_EQ(finances().FieldByName(U("MONTANT")).AsMoney(), M("50.00"));
  c->Annuler();
  exec(U("update FINANCES set TYPE_ENREG = 3 where ID = ?"), {Finances::EspecesDupont});
  ASSERT_TRUE(surLeMouvement(Finances::EspecesDupont));
  EXPECT_FALSE(c->AjouterIdentique());
  EXPECT_FALSE(c->Copie);
}

TEST_F(EncaissementTest, ThePayerFillsOnlyWhatTheGuardianLacks) {
  // The guardian loses his mode and his drawer but keeps his ORGANISME of 2. The receipt brings
  // all three, and only the two gaps may be filled: the 1 typed for ORGANISME must not replace the
  // 2.
  exec(U("update RESPONSABLE set MODE = null, TIRE_BENEFICIAIRE = null where ID = 2"));
  nouveau(M("30.00"), Mode::Especes, {{TicketChloe, M("30.00")}});
  ecrire("TIRE", U("NOUVEAU TIREUR"));
  ecrire("ORGANISME", 1);
  // Tells the validation that the payer's details were changed by hand and are to be carried over
  // to the guardian.
  c->PayeurModifie = true;
  ASSERT_TRUE(c->Valider());
  EXPECT_EQ(nombre(U("select MODE from RESPONSABLE where ID = 2")), Mode::Especes);
  EXPECT_EQ(nombre(U("select ORGANISME from RESPONSABLE where ID = 2")), 2) << "kept";
  EXPECT_EQ(scalar(U("select TIRE_BENEFICIAIRE from RESPONSABLE where ID = 2")).toString(), U("NOUVEAU TIREUR"));
  EXPECT_EQ(scalar(U("select RESPONSABLE from RESPONSABLE where ID = 2")).toString(), U("DUPONT Marc"));
}

TEST_F(EncaissementTest, AnIndividualWithoutGuardianGetsOne) {
  // With no guardian to complete, the validation has to create one, name it after the drawer typed
  // on the receipt and link it to the individual. The checks follow that link from INDIVIDU to the
  // new row.
  exec(U("update INDIVIDU set RESPONSABLE = null where ID = 3"));
  nouveau(M("30.00"), Mode::Especes, {{TicketChloe, M("30.00")}});
  ecrire("TIRE", U("DUPONT MARC"));
  c->PayeurModifie = true;
  ASSERT_TRUE(c->Valider());
  const QVariant responsable = scalar(U("select RESPONSABLE from INDIVIDU where ID = 3"));
  ASSERT_FALSE(responsable.isNull());
  EXPECT_EQ(nombre(U("select MODE from RESPONSABLE where ID = ?"), {responsable}), Mode::Especes);
  EXPECT_EQ(scalar(U("select RESPONSABLE from RESPONSABLE where ID = ?"), {responsable}).toString(), U("DUPONT MARC"));
}

// ------------------------------------------------------------------ deletion

TEST_F(EncaissementTest, DeletionOffersTheIndividualsOwnProductsOnly) {
  ASSERT_TRUE(surLeMouvement(AvecProduits));
  // The first answer is for the deletion of the receipt, the second for the product of 5.00. The
  // division's 120.00 must bring no third question, as other pupils depend on that product.
  prompts.answers = {MsgButton::Oui, MsgButton::Oui};
  EXPECT_TRUE(c->Supprimer());
  const QStringList questions = prompts.questions();
  // Fatal, because the next line reads the second question by its index.
  ASSERT_EQ(questions.size(), 2) << questions.join(U(" | ")).toStdString();
  EXPECT_EQ(questions[1],
            U("Voulez vous supprimer le produit Carte de self d'un montant de 5 euros associé au mouvement supprimé ?"));
  EXPECT_EQ(nombre(U("select count(*) from FINANCES where ID = ?"), {AvecProduits}), 0);
  EXPECT_EQ(nombre(U("select count(*) from FRAIS_LIEN where ID = 2")), 0);
  EXPECT_EQ(nombre(U("select count(*) from FRAIS_LIEN where ID = 1")), 1) << "the division's product stays";
  // The detail row that the line of 5.00 pointed to is kept, with its link to the deleted product
  // set to null.
  EXPECT_TRUE(scalar(U("select FRAIS_LIEN from PM_FRAIS_DETAIL where ID = 1")).isNull()) << "its line unassigned";
}

// The product's line taken off the movement before (it moves no money): the
// movement no longer pays the product, whose deletion is not offered.
TEST_F(EncaissementTest, DeletionDoesNotOfferAProductWhoseLineWasTakenOff) {
  exec(U("update VENTILATION set SUPPRESSION = 1 where ENCAISSEMENT = ? and PM_FRAIS_DETAIL is not null"), {AvecProduits});
  ASSERT_TRUE(surLeMouvement(AvecProduits));
  // The second Yes is a spare. If the product were offered after all, it would be accepted, and
  // both the count of questions and the product's presence would give it away.
  prompts.answers = {MsgButton::Oui, MsgButton::Oui};
  EXPECT_TRUE(c->Supprimer());
  EXPECT_EQ(prompts.questions().size(), 1) << prompts.questions().join(U(" | ")).toStdString();
  EXPECT_EQ(nombre(U("select count(*) from FRAIS_LIEN where ID = 2")), 1);
}

TEST_F(EncaissementTest, AProductKeptWhenAnsweredNo) {
  ASSERT_TRUE(surLeMouvement(AvecProduits));
  // The two answers are independent: the No keeps the product, while the receipt's deletion still
  // succeeds and Supprimer returns true.
  prompts.answers = {MsgButton::Oui, MsgButton::Non};
  EXPECT_TRUE(c->Supprimer());
  EXPECT_EQ(nombre(U("select count(*) from FRAIS_LIEN where ID = 2")), 1);
}

TEST_F(EncaissementTest, ARefusedDeletionIsNotReportedDone) {
  // Here the database refuses after the user has said yes. Supprimer must return false, show the
  // database's own message and bring the row back into the dataset; otherwise the screen would
  // hide a receipt that still exists.
  refus(2);
  ASSERT_TRUE(surLeMouvement(Finances::EspecesDupont));
  prompts.answers = {MsgButton::Oui};
  EXPECT_FALSE(c->Supprimer());
  EXPECT_EQ(nombre(U("select count(*) from FINANCES where ID = 2")), 1);
  EXPECT_TRUE(prompts.texts().join(U(" ")).contains(U("ligne refusée par le test")));
  EXPECT_EQ(finances().FieldByName(U("ID")).AsInteger(), Finances::EspecesDupont) << "the row is back";
  prompts.answers = {MsgButton::Non};
  EXPECT_FALSE(c->Supprimer());
}

}  // namespace
