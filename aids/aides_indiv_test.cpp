// One individual's aids, headless: loading writes nothing, each edit's
// rule, the check and the validation (one transaction, rows by their ids).
#include "aids/aides_indiv.h"
#include "aids/aides_test_support.h"
#include "aids/etat_aides_attribuees.h"
#include "platform/data/field.h"
#include <gtest/gtest.h>

namespace {

// Reads the tables back as text, so that a whole state can be compared before and after an action.
// Nulls are printed as the word null, which keeps a missing amount apart from a zero.
class AidesIndivTest : public AidesTest {
protected:
  // What this window may write: the aid rows and the wallets' aids (the
  // balances engine makes a missing wallet of the quarter, as at every
  // computation).
  QString aides() {
    // The bound on ID leaves wallets with higher ids out, so one the engine adds there does not
    // pass for a change made by the window.
    return lignes("AIDE_INDIV", "ID || ':' || AIDE || ':' || INDIVIDU || ':' || coalesce(MONTANT, 'null') || ':' || "
                                "TRIMESTRE || ':' || coalesce(PORTE_MONNAIE, 'null')") +
           U("\n") +
           scalar(U("select list(L, ' | ') from (select ID || ':' || coalesce(AIDES, 'null') as L from PORTE_MONNAIE "
                    "where ID <= 15012 order by ID)"))
               .toString();
  }
  // The row of that AIDE_INDIV id (-1 when not shown).
  int ligne(const TAidesIndividu& a, int id) {
    // Positions move when rows are added, deleted or reloaded, so the tests look a row up by its
    // id each time they need it.
    for (int i = 0; i < a.Lignes().size(); ++i)
      if (a.Lignes()[i].Id == id) return i;
    return -1;
  }
  // Aid, amount, quarter and wallet in that order, as in 15002:30.00:2:null. A row that no longer
  // exists gives an empty string.
  QString rangee(int id) {
    return scalar(U("select AIDE || ':' || coalesce(MONTANT, 'null') || ':' || TRIMESTRE || ':' || "
                    "coalesce(PORTE_MONNAIE, 'null') from AIDE_INDIV where ID = ?"),
                  {id})
        .toString();
  }
  int aidesDe(int individu) { return scalar(U("select count(*) from AIDE_INDIV where INDIVIDU = ?"), {individu}).toInt(); }
};

TEST_F(AidesIndivTest, LoadingShowsEveryKindAndWritesNothing) {
  // With the wallet's aids emptied beforehand, a load that stored the computed aids would alter
  // the text compared below.
  exec(U("update PORTE_MONNAIE set AIDES = null where ID = ?"), {Ecole::Aides::AliceTicketT2});
  const QString avant = aides();
  TAidesIndividu a(calcul.get());
  a.Charger(Ecole::Aides::Alice);
  EXPECT_EQ(aides(), avant);
  EXPECT_FALSE(a.Modifie());
  ASSERT_EQ(a.Lignes().size(), 6);
  // Past quarters first, then the current one by date.
  QList<int> ids;
  for (const TLigneAide& l : a.Lignes()) ids << l.Id;
  // 15003 and 15005 belong to quarter 1 and come first, whatever their ids; the other four are of
  // the current quarter 2.
  EXPECT_EQ(ids, (QList<int>{15003, 15005, 15000, 15001, 15002, 15004}));
  const TLigneAide& plafonnee = a.Lignes()[ligne(a, 15001)];
  EXPECT_EQ(plafonnee.DesignationAffichee(), U("AIDE PLAFOND 30 (max : 30,00 €)"));
  EXPECT_EQ(DesignationSansPlafond(plafonnee.DesignationAffichee()), U("AIDE PLAFOND 30"));
  // This row has no wallet, so the value can only come from the catalogue entry.
  EXPECT_EQ(a.Lignes()[ligne(a, 15002)].ForfaitTicket, U("Ticket"));  // the family quotient's sub-service
  EXPECT_TRUE(a.Lignes()[ligne(a, 15002)].Quotient);
  EXPECT_EQ(a.Lignes()[ligne(a, 15005)].ForfaitTicket, U("Forfait"));  // its wallet's sub-service
  EXPECT_EQ(a.Lignes()[ligne(a, 15003)].Montant, M("8.00"));
  // The aid is recognised by its id, since its designation is shared with another one.
  EXPECT_EQ(a.Lignes()[ligne(a, 15004)].Aide, Ecole::Aides::DoubleB);
}

TEST_F(AidesIndivTest, TicketAidIsSavedWithItsWalletAndNoAmount) {
  TAidesIndividu a(calcul.get());
  a.Charger(Ecole::Aides::Bruno);
  // Bruno starts without rows, so index 0 is already the one after the last and the choice creates
  // the row.
  ASSERT_TRUE(a.ChoisirDesignation(0, Ecole::Aides::Ticket));
  // The quarter and the distribution come with the aid; neither was chosen by hand.
  EXPECT_EQ(a.Lignes()[0].Trimestre, 2);
  EXPECT_EQ(a.Lignes()[0].ForfaitTicket, U("Ticket"));
  EXPECT_FALSE(a.Editeurs(0).Montant);
  EXPECT_FALSE(a.Editeurs(0).Trimestre);
  // Shown as the quarter's meals times the amount per meal (the engine made his ticket wallet).
  const int ticket = scalar(U("select ID from PORTE_MONNAIE where INDIVIDU = ? and SERVICE = 1 and SOUS_SERVICE = 2 "
                              "and TRIMESTRE = 2 and ANNEE = 2024"),
                            {Ecole::Aides::Bruno})
                         .toInt();
  ASSERT_NE(ticket, 0);
  // 6 meals giving 9.00 below means 1.50 per meal.
  exec(U("update PORTE_MONNAIE set REPAS_CONSOMMES = 6 where ID = ?"), {ticket});
  // Choosing the same quarter again is what makes the row ask for its amount after the meals
  // changed.
  ASSERT_TRUE(a.ChoisirTrimestre(0, 2));
  EXPECT_EQ(a.Lignes()[0].Montant, M("9.00"));
  ASSERT_TRUE(a.Valider()) << ui.texts().join(U("\n")).toStdString();
  // The 9.00 shown is not stored: the amount stays null and only the wallet is recorded.
  EXPECT_EQ(scalar(U("select AIDE || ':' || coalesce(MONTANT, 'null') || ':' || PORTE_MONNAIE from AIDE_INDIV "
                     "where INDIVIDU = ?"),
                   {Ecole::Aides::Bruno})
                .toString(),
            U("15004:null:%1").arg(ticket));
  EXPECT_TRUE(ui.texts().isEmpty());
}

TEST_F(AidesIndivTest, CappedAidRefusesAPastQuarterAndIsSavedByItsId) {
  TAidesIndividu a(calcul.get());
  a.Charger(Ecole::Aides::Bruno);
  // Choosing a capped aid sets the current quarter by itself, which is why 2 is still there after
  // the refusal below.
  ASSERT_TRUE(a.ChoisirDesignation(0, Ecole::Aides::Plafond40));
  EXPECT_FALSE(a.Editeurs(0).Montant);
  EXPECT_EQ(a.Lignes()[0].DesignationAffichee(), U("AIDE PLAFOND 40 (max : 40,00 €)"));
  EXPECT_FALSE(a.ChoisirTrimestre(0, 1));
  EXPECT_EQ(ui.texts(), QStringList{U("Vous ne pouvez attribuer une aide de type \"montant max\" à un trimestre passé")});
  EXPECT_EQ(a.Lignes()[0].Trimestre, 2);
  ASSERT_TRUE(a.Valider());
  // The wallet is null because a current-quarter row other than a meal-ticket one is not tied to
  // any.
  EXPECT_EQ(scalar(U("select AIDE || ':' || TRIMESTRE || ':' || coalesce(PORTE_MONNAIE, 'null') from AIDE_INDIV "
                     "where INDIVIDU = ?"),
                   {Ecole::Aides::Bruno})
                .toString(),
            U("15003:2:null"));
}

TEST_F(AidesIndivTest, PercentageAidRefusesAPastQuarter) {
  TAidesIndividu a(calcul.get());
  a.Charger(Ecole::Aides::Bruno);
  ASSERT_TRUE(a.ChoisirDesignation(0, Ecole::Aides::Pourcent));
  EXPECT_FALSE(a.ChoisirTrimestre(0, 1));
  EXPECT_EQ(ui.lastText(), U("Vous ne pouvez attribuer une aide en % à un trimestre passé"));
  // A percentage aid does not set a quarter when chosen, so the refused choice leaves 0, meaning
  // none.
  EXPECT_EQ(a.Lignes()[0].Trimestre, 0);
}

TEST_F(AidesIndivTest, PastQuarterRowNeedsForfaitOrTicketUntilSavedThenIsFrozen) {
  TAidesIndividu a(calcul.get());
  a.Charger(Ecole::Aides::Bruno);
  ASSERT_TRUE(a.ChoisirDesignation(0, Ecole::Aides::Montant));
  a.SaisirMontant(0, M("5"));
  // -1 stands for closing the list, which leaves forfait/ticket empty while the quarter itself is
  // accepted.
  ui.answers = {-1};  // the choice "Ventilation sur forfait ou ticket ?" closed
  ASSERT_TRUE(a.ChoisirTrimestre(0, 1));
  EXPECT_TRUE(a.ForfaitTicketActif(0));
  // The new row has a past quarter and no distribution, so the check refuses it before anything is
  // written.
  EXPECT_FALSE(a.Valider());
  EXPECT_EQ(ui.lastText(), U("Ligne 1 : La propriété \"Forfait/ticket\" doit être renseignée pour un trimestre passé"));
  EXPECT_EQ(aidesDe(Ecole::Aides::Bruno), 0);
  // The edits must stay pending, otherwise the second validation below would return at once and
  // save nothing.
  EXPECT_TRUE(a.Modifie());

  // Chosen: saved on the flat-rate wallet of quarter 1 (created).
  ASSERT_TRUE(a.ChoisirForfaitTicket(0, U("Forfait")));
  ASSERT_TRUE(a.Valider()) << ui.texts().join(U("\n")).toStdString();
  // The wallet is read through the join: service 1, sub-service 1 for Forfait, quarter 1 of 2024.
  EXPECT_EQ(scalar(U("select PM.SERVICE || ':' || PM.SOUS_SERVICE || ':' || PM.TRIMESTRE || ':' || PM.ANNEE from "
                     "AIDE_INDIV AI join PORTE_MONNAIE PM on PM.ID = AI.PORTE_MONNAIE where AI.INDIVIDU = ?"),
                   {Ecole::Aides::Bruno})
                .toString(),
            U("1:1:1:2024"));

  // Alice's quarter-1 aid without wallet can be neither changed nor deleted.
  TAidesIndividu alice(calcul.get());
  alice.Charger(Ecole::Aides::Alice);
  // Row 15003 is saved, of quarter 1 and without wallet, the combination PeutModifierLigne
  // freezes.
  const int figee = ligne(alice, 15003);
  EXPECT_FALSE(alice.Editeurs(figee).Panneau);
  EXPECT_FALSE(alice.Supprimer(figee));
  EXPECT_EQ(ui.lastText(),
            U("Il n'est pas possible de modifier ou supprimer une aide ventilée dynamiquement sur un trimestre passé"));
  // The refused deletion leaves the row in the list at the same position.
  EXPECT_EQ(ligne(alice, 15003), figee);
}

// One choice of forfait/ticket with its expected outcome. For a saved row the quarter comes from
// the base and the field below is not used; for a refused choice the expected value is not used
// either.
struct CasForfaitTicket {
  const char* nom;
  int id;          // the row's AIDE_INDIV id; 0: a new amount aid of quarter `trimestre`
  int trimestre;
  const char* choix;
  bool accepte;
  const char* message;  // "" none
  const char* valeur;   // the row's value after
};

// Joins the fixture's data and helpers with the table of cases, so each case starts from its own
// load.
class ForfaitTicket : public AidesIndivTest, public ::testing::WithParamInterface<CasForfaitTicket> {};

TEST_P(ForfaitTicket, FollowsItsFiveRules) {
  const CasForfaitTicket& c = GetParam();
  TAidesIndividu a(calcul.get());
  a.Charger(Ecole::Aides::Alice);
  // A saved row is found by its id; a new one takes the index after the last.
  int n = c.id != 0 ? ligne(a, c.id) : int(a.Lignes().size());
  if (c.id == 0) {
    ASSERT_TRUE(a.ChoisirDesignation(n, Ecole::Aides::Montant));
    // Answer 0 picks Forfait when a past quarter asks for it, so the new-row case starts from
    // Forfait and really changes to Ticket.
    ui.answers = {0};
    // The case without quarter types an amount instead, leaving the quarter at 0.
    if (c.trimestre != 0) ASSERT_TRUE(a.ChoisirTrimestre(n, c.trimestre));
    else a.SaisirMontant(n, M("1"));
  }
  // Messages from the preparation are dropped, so the text checked below comes from the choice
  // alone.
  ui.shown.clear();
  const QString avant = a.Lignes()[n].ForfaitTicket;
  EXPECT_EQ(a.ChoisirForfaitTicket(n, U(c.choix)), c.accepte);
  EXPECT_EQ(ui.lastText(), U(c.message));
  // A refusal has to leave the earlier value in place: clearing row 15005 still shows Forfait
  // afterwards.
  EXPECT_EQ(a.Lignes()[n].ForfaitTicket, c.accepte ? U(c.valeur) : avant);
}

// The refusals follow the order of the guards in ChoisirForfaitTicket: no quarter, a quarter not
// past, a saved row without value, a value cleared. The last two cases are accepted, one on a
// saved row with a wallet and one on a new row.
INSTANTIATE_TEST_SUITE_P(
    Cas, ForfaitTicket,
    ::testing::Values(
        CasForfaitTicket{"SansTrimestre", 0, 0, "Forfait", false, "Choisir d'abord le trimestre", ""},
        CasForfaitTicket{"TrimestreCourant", 15000, 0, "Forfait", false,
                         "La ventilation sur le forfait ou le ticket n'est pas renseignée pour les trimestres courants "
                         "ou futurs",
                         ""},
        CasForfaitTicket{"EnregistreeSansValeur", 15003, 0, "Ticket", false,
                         "La propriété \"Forfait/ticket\" d'une aide déjà ventilé d'un trimestre précédent ne peut "
                         "être renseignée !",
                         ""},
        CasForfaitTicket{"ValeurEffacee", 15005, 0, "", false,
                         "La propriété \"Forfait/ticket\" d'une aide affectée statiquement doit être renseignée ", ""},
        CasForfaitTicket{"Changee", 15005, 0, "Ticket", true, "", "Ticket"},
        CasForfaitTicket{"NouvellePassee", 0, 1, "Ticket", true, "", "Ticket"}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(AidesIndivTest, DeletingANewRowTouchesNoStoredAid) {
  const QString avant = lignes("AIDE_INDIV", "ID || ':' || AIDE");
  TAidesIndividu a(calcul.get());
  a.Charger(Ecole::Aides::Alice);
  const int n = a.Lignes().size();
  ASSERT_TRUE(a.ChoisirDesignation(n, Ecole::Aides::Montant));
  a.SaisirMontant(n, M("3"));
  // The new row has no id, so nothing is queued for deletion.
  ASSERT_TRUE(a.Supprimer(n));
  EXPECT_EQ(a.Lignes().size(), n);
  // Adding and deleting the row left the window modified, so this validation really runs even
  // though the list is back to its loaded rows.
  ASSERT_TRUE(a.Valider());
  EXPECT_EQ(lignes("AIDE_INDIV", "ID || ':' || AIDE"), avant);
  // The capped aid's spread amount reached the base with the validation.
  EXPECT_EQ(rangee(15001), U("15002:30.00:2:null"));
}

// A capped aid of quarter 1 (no wallet: the computation of its quarter
// spread it) keeps what was stored: this quarter's capped deduction goes to
// this quarter's capped rows only, and a validation writes only the rows
// that changed, never a frozen one, so what another workstation wrote
// meanwhile on an untouched row stays. The aids-granted report of
// quarter 1 prints the stored amount.
TEST_F(AidesIndivTest, APastQuartersCappedAidKeepsWhatWasStored) {
  // Adds a frozen capped row, so that the spreading has one of each quarter to tell apart.
  exec(U("insert into AIDE_INDIV (ID, AIDE, INDIVIDU, MONTANT, TRIMESTRE, ANNEE, DATE_ATTRIBUTION, PORTE_MONNAIE) "
         "values (670000, ?, ?, 12.00, 1, 2024, '2024-09-20', null)"),
       {Ecole::Aides::Plafond40, Ecole::Aides::Alice});
  TAidesIndividu a(calcul.get());
  a.Charger(Ecole::Aides::Alice);
  ASSERT_GE(ligne(a, 670000), 0);
  // Taking this row into the spreading would change its 12.00; only 15001, of quarter 2, receives
  // the deduction.
  EXPECT_EQ(a.Lignes()[ligne(a, 670000)].Montant, M("12.00"));
  EXPECT_EQ(a.Lignes()[ligne(a, 15001)].Montant, M("30.00"));  // this quarter's capped deduction
  EXPECT_FALSE(a.Editeurs(ligne(a, 670000)).Panneau);

  // Both updates come after loading, so the window still holds the older amounts. Writing either
  // row back would undo them.
  exec(U("update AIDE_INDIV set MONTANT = 9.00 where ID = 15003"));   // quarter 1, frozen
  exec(U("update AIDE_INDIV set MONTANT = 21.00 where ID = 15000"));  // this quarter, untouched here
  const int n = a.Lignes().size();
  // An edit elsewhere is needed, since without one the validation would write nothing and prove
  // nothing.
  ASSERT_TRUE(a.ChoisirDesignation(n, Ecole::Aides::Montant));
  ASSERT_TRUE(a.ChoisirTrimestre(n, 2));
  a.SaisirMontant(n, M("4"));
  ASSERT_TRUE(a.Valider()) << ui.texts().join(U("\n")).toStdString();
  EXPECT_EQ(rangee(670000), U("15003:12.00:1:null"));
  // 9.00 and 21.00 survive because both rows still equal their pictures from loading and are
  // skipped.
  EXPECT_EQ(rangee(15003), U("15000:9.00:1:null"));
  EXPECT_EQ(rangee(15000), U("15000:21.00:2:null"));
  EXPECT_EQ(rangee(15001), U("15002:30.00:2:null"));
  // The 6 rows of the fixture, the one inserted above and the one just added make 8.
  EXPECT_EQ(aidesDe(Ecole::Aides::Alice), 8);

  TEtatAidesAttribuees etat(1);
  etat.LireSwitches();
  TSelectionAidesAttribuees s;
  s.Etablissements = U("INDIVIDU.ID = %1").arg(Ecole::Aides::Alice);
  s.TrimestresOuProduits = U("ai.trimestre in (1)");
  etat.Calculer(s, U("3,4,2,8"));
  QStringList imprimees;
  for (etat.Detail.First(); !etat.Detail.Eof(); etat.Detail.Next())
    imprimees << etat.Detail.FieldByName(U("AIDESINDIV_ID")).AsString() + U(":") +
                     etat.Detail.FieldByName(U("montant")).AsMoney().toFixed(2);
  // Sorting as text makes the comparison independent of the order in which the report lists its
  // rows.
  imprimees.sort();
  // Quarter 1 holds three rows. The report reads the base, so 15003 comes out with the 9.00
  // written after loading.
  EXPECT_EQ(imprimees, (QStringList{U("15003:9.00"), U("15005:6.00"), U("670000:12.00")}));
}

TEST_F(AidesIndivTest, DeletingASavedRowDeletesItAtValidation) {
  TAidesIndividu a(calcul.get());
  a.Charger(Ecole::Aides::Alice);
  // The deletion is accepted because the row belongs to the current quarter, where a missing
  // wallet does not freeze it.
  ASSERT_TRUE(a.Supprimer(ligne(a, 15000)));
  EXPECT_EQ(rangee(15000), U("15000:20.00:2:null"));  // not before the validation
  ASSERT_TRUE(a.Valider());
  EXPECT_TRUE(rangee(15000).isEmpty());
  // The validation reloads, so the row has to be gone from the list as well as from the base.
  EXPECT_EQ(ligne(a, 15000), -1);
}

TEST_F(AidesIndivTest, FamilyQuotientRowIsShownNeverSavedNorDeleted) {
  // Sets a known amount for loading; 7.00 reappearing at the end would mean the window had written
  // its own older copy.
  exec(U("update AIDE_INDIV set MONTANT = 7.00 where ID = 15002"));
  TAidesIndividu a(calcul.get());
  a.Charger(Ecole::Aides::Alice);
  const int qf = ligne(a, 15002);
  ASSERT_GE(qf, 0);
  // The family-quotient computation changes its row meanwhile.
  exec(U("update AIDE_INDIV set MONTANT = 9.00 where ID = 15002"));
  EXPECT_FALSE(a.Supprimer(qf));
  EXPECT_EQ(ui.lastText(), U("Il n'est pas possible de modifier ou supprimer une aide de type quotient familial"));
  // Editing another row makes the validation go through the list, so the quotient row is passed
  // over there and not merely left out by an early return.
  a.SaisirMontant(ligne(a, 15000), M("21"));
  ASSERT_TRUE(a.Valider());
  EXPECT_EQ(rangee(15002), U("15005:9.00:2:null"));
  EXPECT_EQ(rangee(15000), U("15000:21.00:2:null"));
}

// A family-quotient aid is granted by its computation: chosen for a new
// row it would be shown, then never saved by the validation.
TEST_F(AidesIndivTest, AFamilyQuotientAidIsNotGrantedByHand) {
  TAidesIndividu a(calcul.get());
  a.Charger(Ecole::Aides::Alice);
  const int n = a.Lignes().size();
  // The refusal comes before the row is created, hence the unchanged size and the window still
  // unmodified.
  EXPECT_FALSE(a.ChoisirDesignation(n, Ecole::Aides::Quotient));
  EXPECT_EQ(a.Lignes().size(), n);
  EXPECT_FALSE(a.Modifie());
  // Nor on a new row chosen with another aid first.
  ASSERT_TRUE(a.ChoisirDesignation(n, Ecole::Aides::Montant));
  // Here the row already exists, and it must keep the aid chosen before.
  EXPECT_FALSE(a.ChoisirDesignation(n, Ecole::Aides::Quotient));
  EXPECT_EQ(a.Lignes()[n].Aide, Ecole::Aides::Montant);
  a.SaisirMontant(n, M("5"));
  ASSERT_TRUE(a.ChoisirTrimestre(n, a.TrimestreCourant()));
  ASSERT_TRUE(a.Valider()) << ui.lastText().toStdString();
  ASSERT_EQ(a.Lignes().size(), n + 1);
  int montants = 0;
  // The row is counted by aid, amount and a stored id, because its position after the reload
  // depends on quarter and date.
  for (const TLigneAide& l : a.Lignes()) montants += l.Aide == Ecole::Aides::Montant && l.Montant == M("5") && l.Id != 0;
  EXPECT_EQ(montants, 1);
}

TEST_F(AidesIndivTest, NullAmountAnsweredNoSavesNothing) {
  const QString avant = aides();
  TAidesIndividu a(calcul.get());
  a.Charger(Ecole::Aides::Alice);
  const int n = a.Lignes().size();
  ASSERT_TRUE(a.ChoisirDesignation(n, Ecole::Aides::Montant));
  // The amount was never typed, so the check asks its question; Non stops the validation before
  // anything is written.
  ui.answers = {MsgButton::Non};
  EXPECT_FALSE(a.Valider());
  EXPECT_EQ(ui.lastText(), U("Le montant de l'aide AIDE MONTANT est nulle, confirmez vous tout de même cette aide ?"));
  EXPECT_EQ(aides(), avant);
  EXPECT_TRUE(a.Modifie());
  // "Oui" keeps it without amount.
  ui.answers = {MsgButton::Oui};
  ASSERT_TRUE(a.Valider());
  // The 6 loaded rows and the confirmed one.
  EXPECT_EQ(aidesDe(Ecole::Aides::Alice), 7);
}

TEST_F(AidesIndivTest, DuplicateDesignationsAreSavedToTheirOwnAids) {
  TAidesIndividu a(calcul.get());
  a.Charger(Ecole::Aides::Alice);
  const int n = a.Lignes().size();
  // DoubleA and DoubleB share one designation; a lookup by that text could not tell which was
  // meant.
  ASSERT_TRUE(a.ChoisirDesignation(n, Ecole::Aides::DoubleA));
  ASSERT_TRUE(a.ChoisirTrimestre(n, 2));
  a.SaisirMontant(n, M("3"));
  // The existing row of the twin aid changes in the same validation, so a mix-up in either
  // direction would show.
  a.SaisirMontant(ligne(a, 15004), M("12"));
  ASSERT_TRUE(a.Valider());
  EXPECT_EQ(rangee(15004), U("15007:12.00:2:null"));
  // Alice's loaded rows end at id 15005, so this condition leaves only the new one.
  EXPECT_EQ(scalar(U("select AIDE || ':' || MONTANT from AIDE_INDIV where INDIVIDU = ? and ID > 15005"),
                   {Ecole::Aides::Alice})
                .toString(),
            U("15006:3.00"));
}

TEST_F(AidesIndivTest, FortyFiveRowsAreAllSaved) {
  TAidesIndividu a(calcul.get());
  a.Charger(Ecole::Aides::Bruno);
  for (int i = 0; i < 45; ++i) {
    // At each turn i equals the number of rows, so each choice appends one.
    ASSERT_TRUE(a.ChoisirDesignation(i, Ecole::Aides::Montant));
    a.SaisirMontant(i, Money::fromInt(i + 1));
    ASSERT_TRUE(a.ChoisirTrimestre(i, 2));
  }
  ASSERT_TRUE(a.Valider());
  EXPECT_EQ(aidesDe(Ecole::Aides::Bruno), 45);
  // The amounts run from 1 to 45 and add up to 45 x 46 / 2 = 1035, so a lost or doubled row would
  // change the sum.
  EXPECT_EQ(scalar(U("select cast(sum(MONTANT) as varchar(20)) from AIDE_INDIV where INDIVIDU = ?"), {Ecole::Aides::Bruno}).toString(),
            U("1035.00"));
  EXPECT_EQ(a.Lignes().size(), 45);
}

TEST_F(AidesIndivTest, ARefusedRowSavesNothing) {
  // The constraint makes the server itself fail in the middle of the writing, after the window's
  // own check has passed.
  exec(U("alter table AIDE_INDIV add constraint CHK_AIDES_TEST check (MONTANT is null or MONTANT <> 999.99)"));
  TAidesIndividu a(calcul.get());
  a.Charger(Ecole::Aides::Alice);
  // Taken after loading, so that what the engine does while computing is not counted against the
  // validation.
  const QString avant = aides();
  // This row comes before 15004 in the list and is written first, so its change must be undone
  // when the later one fails.
  a.SaisirMontant(ligne(a, 15000), M("25"));
  a.SaisirMontant(ligne(a, 15004), M("999.99"));  // the server refuses this row
  const int n = a.Lignes().size();
  ASSERT_TRUE(a.ChoisirDesignation(n, Ecole::Aides::Montant));
  ASSERT_TRUE(a.ChoisirTrimestre(n, 2));
  a.SaisirMontant(n, M("4"));
  EXPECT_FALSE(a.Valider());
  EXPECT_EQ(aides(), avant);
  // The edits stay pending, so the user can correct the amount and validate again.
  EXPECT_TRUE(a.Modifie());
}

TEST_F(AidesIndivTest, AnAidRemovedFromTheCatalogueIsReportedAndTheOthersSaved) {
  TAidesIndividu a(calcul.get());
  a.Charger(Ecole::Aides::Bruno);
  for (int aide : {Ecole::Aides::Montant, Ecole::Aides::DoubleA}) {
    const int n = a.Lignes().size();
    ASSERT_TRUE(a.ChoisirDesignation(n, aide));
    // Quarter 3 is in the future: no forfait or ticket is asked for and none is required by the
    // check.
    ASSERT_TRUE(a.ChoisirTrimestre(n, 3));
    a.SaisirMontant(n, M("4"));
  }
  // Removed only after being chosen, so the catalogue in memory still knows the aid and the check
  // passes; the saving is what finds it gone.
  exec(U("delete from AIDES where ID = ?"), {Ecole::Aides::DoubleA});
  // A row passed over this way is no failure: the validation still succeeds and stores the other
  // one.
  ASSERT_TRUE(a.Valider());
  EXPECT_TRUE(ui.texts().contains(U("Erreur : L'aide AIDE DOUBLE n'existe pas")));
  EXPECT_EQ(aidesDe(Ecole::Aides::Bruno), 1);
}

}  // namespace
