// The deletion tool's rules on the school: the kinds and their lists, the
// buttons the rights show, an individual's deletion with his backup, a
// regime or division with its individuals chosen by balance, the regimes
// and divisions without individuals, and the generic kinds refused while
// still named.
#include "admin/outil_suppression.h"
#include "admin/outils_test_support.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"

namespace {

// Each list query is run against the database, so a wrong table or column name fails here and not
// when the window opens that list. Movements and individuals are left out because the window shows
// the individuals grid for them instead of an items list. DESIGNATION is the column checked
// because TFormSuppression reads it by name, whatever the kind.
TEST_F(OutilsTest, EveryKindsListOpensWithItsDesignation) {
  for (const TGenreItem& g : GenresItems()) {
    if (g.Type == TTypeItem::mouvement || g.Type == TTypeItem::individu) continue;
    requete.OpenSQL(SQLListeItems(g.Type));
    EXPECT_NE(requete.FindField(U("DESIGNATION")), nullptr) << g.Nom.toStdString();
    requete.Close();
  }
  // The query itself composes this designation from the badge range, the amount and the date. Day
  // and month carry no leading zero: the 8th of January 2025 comes out as 8/1/2025.
  requete.OpenSQL(SQLListeItems(TTypeItem::BADGE_JETABLE));
  ASSERT_TRUE(requete.Locate(U("ID"), O::BadgesJetables));
  EXPECT_EQ(requete.FieldByName(U("DESIGNATION")).AsString(), S("100 au badge 110 - montant : 30.00€ - le 8/1/2025"));
  requete.Close();
  // The largest badges and amount are listed whole.
  exec("insert into BADGE_JETABLE (ID, DEBUT, FIN, MONTANT_ENCAISSE, DATE_ENC) values (?, 2147483600, 2147483647, "
       "-9999999999999.99, '2025-01-09')",
       {O::BadgesJetables + 1000});
  // These values need the most room: 2147483647 is the largest signed 32-bit integer, and the
  // negative amount takes 17 characters with its sign and decimal point. A conversion to a shorter
  // text inside the query would cut the designation or raise.
  requete.OpenSQL(SQLListeItems(TTypeItem::BADGE_JETABLE));
  ASSERT_TRUE(requete.Locate(U("ID"), O::BadgesJetables + 1000));
  EXPECT_EQ(requete.FieldByName(U("DESIGNATION")).AsString(),
            S("2147483600 au badge 2147483647 - montant : -9999999999999.99€ - le 9/1/2025"));
  requete.Close();
  exec("delete from BADGE_JETABLE where ID = ?", {O::BadgesJetables + 1000});
  // The condition is plain text appended to the list query, so it has to bring its own " where".
  // The fields are read right after opening, hence from the first row: the check also rests on the
  // order of the list, which puts OUTIL Crédit before the two others.
  requete.OpenSQL(SQLListeIndividus(ConditionIndividusItem(TTypeItem::division, O::Division)));
  EXPECT_EQ(requete.RecordCount(), 3);
  EXPECT_EQ(requete.FieldByName(U("NOMPRENOM")).AsString(), S("OUTIL Crédit"));
  EXPECT_EQ(requete.FieldByName(U("DLREGIME")).AsString(), S("REGIME OUTIL"));
  requete.Close();
  // A table name does not always follow from its kind: both scholarship kinds share one table. The
  // wording shown is separate again, since frais appears as "Produits".
  EXPECT_EQ(TableItem(TTypeItem::BOURSES_DEF_REDUC), U("BOURSES_DEF"));
  EXPECT_EQ(TableItem(TTypeItem::mode_reglement), U("MODE_REGLEMENT"));
  EXPECT_EQ(GenreItem(TTypeItem::frais).Affichage, U("Produits"));
}

// The rights come in as two callbacks, so this runs without a session or a database.
TEST(OutilSuppressionDroits, ButtonsFollowTheDomainsAndFunctions) {
  const QSet<TTypeItem> tous = [] {
    QSet<TTypeItem> t;
    for (const TGenreItem& g : GenresItems()) t.insert(g.Type);
    return t;
  }();
  TDroitsSuppression d;
  // Neither callback is set yet, and calling an empty std::function throws. With logins off the
  // answer must therefore come before any right is asked.
  EXPECT_EQ(GenresVisibles(d), tous) << "logins off";
  d.LoginActif = true;
  // Fonction is still empty here: the right on domain 0 has to settle the matter without the
  // function rights being needed.
  d.Supprimer = [](int domaine) { return domaine == 0; };
  EXPECT_EQ(GenresVisibles(d), tous) << "the delete right of tout";
  struct Cas {
    int domaine;  // the one delete right granted (-1 none)
    bool param;   // the param_generaux function
    QSet<TTypeItem> visibles;
  };
  // Each row grants a single right and names the full set of buttons it opens. Comparing whole
  // sets catches a button shown in excess as well as a missing one. The last row grants no domain
  // at all, so its five kinds depend on function 4 alone.
  const Cas cas[] = {
      {-1, false, {}},
      {3, false, {TTypeItem::individu}},
      {4, false, {TTypeItem::division}},
      {5, false, {TTypeItem::regime}},
      {1, false,
       {TTypeItem::mouvement, TTypeItem::ORGANISME_BANCAIRE, TTypeItem::compte, TTypeItem::ville,
        TTypeItem::mode_reglement}},
      {6, false, {TTypeItem::aides, TTypeItem::BOURSES_DEF, TTypeItem::BOURSES_DEF_REDUC}},
      {7, false, {TTypeItem::BADGE_JETABLE}},
      {-1, true,
       {TTypeItem::etablissement, TTypeItem::frais, TTypeItem::prestation, TTypeItem::LECTEUR, TTypeItem::lettres}},
  };
  for (const Cas& c : cas) {
    // Both callbacks are replaced at each turn because they hold a reference to the current case.
    d.Supprimer = [&](int domaine) { return domaine == c.domaine; };
    d.Fonction = [&](int fonction) { return c.param && fonction == 4; };
    EXPECT_EQ(GenresVisibles(d), c.visibles) << c.domaine << " " << c.param;
  }
}

TEST(OutilSuppressionSoldes, ChoicesFilterOnTheSignAndTheTextsFollowThem) {
  // A default Money is zero. The sign tests are strict for a credit: a balance of 0 is kept by
  // Zero and refused by Crediteur, so individuals who owe nothing and are owed nothing do not go
  // with the creditors.
  const Money zero, credit = Money::fromString(u"20"), debit = Money::fromString(u"-15");
  EXPECT_TRUE(SoldeRetenu(TChoixSolde::Tous, debit));
  EXPECT_TRUE(SoldeRetenu(TChoixSolde::Zero, zero));
  EXPECT_FALSE(SoldeRetenu(TChoixSolde::Zero, credit));
  EXPECT_TRUE(SoldeRetenu(TChoixSolde::Crediteur, credit));
  EXPECT_FALSE(SoldeRetenu(TChoixSolde::Crediteur, zero));
  EXPECT_TRUE(SoldeRetenu(TChoixSolde::Debiteur, debit));
  EXPECT_FALSE(SoldeRetenu(TChoixSolde::Debiteur, credit));
  EXPECT_EQ(TexteConfirmationOUI(TTypeItem::division, TChoixSolde::Crediteur, U("DIV")),
            S("Attention, vous avez choisi de supprimer les individus associés  à la division dont le solde est "
              "créditeurDIV\rVeuillez le confirmer en renseignant \"OUI\" dans le champ ci dessous"));
  EXPECT_EQ(TexteConfirmationOUI(TTypeItem::regime, TChoixSolde::Crediteur, U("REG")),
            S("Attention, vous avez choisi de supprimer les individus associés  au régime REG\rVeuillez le confirmer "
              "en renseignant \"OUI\" dans le champ ci dessous"));
}

// ------------------------------------------------------------ individual

TEST_F(OutilsTest, IndividualGoesWithHisBackupAndOnlyHisOrphanReceipts) {
  // One scripted Oui is enough, as a backup without errors asks nothing more. The two receipts
  // that go differ: the first has no line from the start, while the second loses its line with the
  // wallet, so it only becomes deletable through this very deletion. The third, already without
  // owner, was not left so by him and has to survive.
  TOutilSuppression outil;
  int retire = 0;
  outil.RetirerListeCentrale = [&](int id) { retire = id; };
  reponses.answers = {MsgButton::Oui};
  ASSERT_TRUE(outil.SupprimerIndividu(O::Credit, U("OUTIL Crédit")));
  EXPECT_EQ(reponses.journal.first(), S("question: Confirmez la suppression  de l'individu : OUTIL Crédit "));
  EXPECT_FALSE(existe("INDIVIDU", O::Credit));
  EXPECT_FALSE(existe("PORTE_MONNAIE", 611001));
  EXPECT_FALSE(existe("PASSAGE", 611001));
  EXPECT_FALSE(existe("FINANCES", O::RecuCredit)) << "his receipt without line";
  EXPECT_FALSE(existe("FINANCES", O::RecuVentileCredit)) << "his receipt whose line was on his wallet";
  EXPECT_TRUE(existe("FINANCES", O::RecuOrphelin)) << "another's receipt without owner stays";
  EXPECT_EQ(nombre(U("select count(*) from SUP_INDIVIDU where ID = 611001")), 1);
  // The callback gets the id of the individual who has just gone, so that an open list can drop
  // him.
  EXPECT_EQ(retire, O::Credit);
  EXPECT_TRUE(existe("INDIVIDU", O::Debit));
}

TEST_F(OutilsTest, IndividualRefusedOrFailingAfterHisPassagesStaysWhole) {
  TOutilSuppression outil;
  // First way to stay: the question is answered no, and nothing has been touched.
  reponses.answers = {MsgButton::Non};
  EXPECT_FALSE(outil.SupprimerIndividu(O::Credit, U("OUTIL Crédit")));
  EXPECT_TRUE(existe("INDIVIDU", O::Credit));
  // Second way to stay: the error comes once his passages are already deleted inside the
  // transaction. Finding the PASSAGE row again afterwards proves that the transaction was rolled
  // back, and not just that the deletion stopped early.
  outil.ApresPassages = [](int) { throw Error(U("panne")); };
  reponses.answers = {MsgButton::Oui};
  EXPECT_THROW(outil.SupprimerIndividu(O::Credit, U("OUTIL Crédit")), Error);
  EXPECT_TRUE(existe("INDIVIDU", O::Credit));
  EXPECT_TRUE(existe("PORTE_MONNAIE", 611001));
  EXPECT_TRUE(existe("PASSAGE", 611001));
  EXPECT_TRUE(existe("FINANCES", O::RecuCredit));
  EXPECT_TRUE(existe("FINANCES", O::RecuVentileCredit));
  // The copy made before the transaction must go too, otherwise SUP_INDIVIDU would list as deleted
  // someone who is still there.
  EXPECT_EQ(nombre(U("select count(*) from SUP_INDIVIDU where ID = 611001")), 0) << "his backup dropped";
}

class OutilsSauvegardeTest : public OutilsTest {
protected:
  // With one of the backup's tables missing, the backup of an individual meets errors while his
  // own rows stay intact.
  void preparer() override { exec(U("drop table SUP_CFDETAIL")); }
};

TEST_F(OutilsSauvegardeTest, BackupErrorsAskAndNoKeepsHimWithoutPartialCopy) {
  TOutilSuppression outil;
  // Debug makes the tool hand the errors to AfficherErreurs before it asks whether to go on.
  outil.Debug = true;
  QStringList erreurs;
  outil.AfficherErreurs = [&](const QStringList& l, const QString& caption, const QString& titre) {
    erreurs = l;
    EXPECT_EQ(caption, U("Erreur"));
    EXPECT_EQ(titre, U("Liste des erreurs"));
  };
  // Two questions are answered in order: the deletion itself, then whether to go on despite the
  // backup's errors. The Non to the second keeps him, and the part of the copy that did succeed is
  // removed again.
  reponses.answers = {MsgButton::Oui, MsgButton::Non};
  EXPECT_FALSE(outil.SupprimerIndividu(O::Credit, U("OUTIL Crédit")));
  EXPECT_FALSE(erreurs.isEmpty()) << "listed in debug mode";
  EXPECT_EQ(reponses.journal.last(),
            S("question: Il ya eu des erreurs lors de la sauvegarde de l'individu avant suppression, Confirmez-vous "
              "la suppression de l'individu ?"));
  EXPECT_TRUE(existe("INDIVIDU", O::Credit));
  EXPECT_EQ(nombre(U("select count(*) from SUP_INDIVIDU where ID = 611001")), 0);
  // The table is still missing, so the same errors come back. This time the second answer lets him
  // go with an incomplete backup.
  reponses.answers = {MsgButton::Oui, MsgButton::Oui};
  EXPECT_TRUE(outil.SupprimerIndividu(O::Credit, U("OUTIL Crédit")));
  EXPECT_FALSE(existe("INDIVIDU", O::Credit));
}

// ------------------------------------------------------------ regime, division

TEST_F(OutilsTest, BalancesAreComputedOncePerItemAndFilterTheList) {
  TOutilSuppression outil;
  // The last argument asks for the balances; without it only ids and names are wanted. The results
  // are then put in a map by id, so that the checks do not depend on the order of the list.
  const QList<TIndividuListe> individus = outil.IndividusItem(TTypeItem::division, O::Division, true);
  ASSERT_EQ(individus.size(), 3);
  QMap<int, Money> soldes;
  for (const TIndividuListe& i : individus) soldes[i.Id] = i.Solde;
  EXPECT_EQ(soldes[O::Zero], Money());
  EXPECT_GT(soldes[O::Credit], Money());
  EXPECT_LT(soldes[O::Debit], Money());
  EXPECT_TRUE(reponses.progressLog.join(U("|")).contains(U("Calcul des soldes en cours ....")));
  EXPECT_EQ(TOutilSuppression::Filtrer(individus, TChoixSolde::Crediteur).size(), 1);
  EXPECT_EQ(TOutilSuppression::Filtrer(individus, TChoixSolde::Tous).size(), 3);
}

// One balance choice with its expected outcome: the ids that must go, and whether the division
// goes after them.
struct CasSolde {
  TChoixSolde choix;
  QList<int> partis;
  bool divisionSupprimee;
};

class OutilsDivisionTest : public OutilsTest, public ::testing::WithParamInterface<CasSolde> {};

// Only the chosen individuals go with their wallets and passages; the
// division goes with the last of them, and stays while others remain.
TEST_P(OutilsDivisionTest, DivisionWithABalanceChoice) {
  const CasSolde& c = GetParam();
  TOutilSuppression outil;
  // The list is filtered before the call, as the window does it: the tool deletes those it is
  // given, and the choice passed beside it serves the question's wording.
  QList<TIndividuListe> liste =
      TOutilSuppression::Filtrer(outil.IndividusItem(TTypeItem::division, O::Division, true), c.choix);
  // The typed "OUI" and the yes or no about the backup are scripted in separate queues.
  reponses.ouis = {true};
  reponses.ouiNon = {true};  // the backup
  bool supprimee = false;
  QString erreur;
  // A division that keeps individuals ends in an error and not in a plain false, although the
  // chosen ones are gone by then. With Crediteur, one of three is deleted, two remain, and the
  // refusal is raised. The catch lets the checks below read both outcomes in the same way.
  try {
    supprimee = outil.SupprimerRegimeDivision(TTypeItem::division, O::Division, U("DIV OUTIL"),
                                              TChoixIndividus::Supprimer, c.choix, liste);
  } catch (const Error& e) {
    erreur = e.message();
  }
  EXPECT_EQ(supprimee, c.divisionSupprimee);
  EXPECT_EQ(existe("DIVISION", O::Division), !c.divisionSupprimee);
  if (c.divisionSupprimee) {
    EXPECT_EQ(reponses.lastText(), S("Suppression terminée"));
  } else {
    EXPECT_EQ(erreur, S("Il reste des individus dans cette division / ce régime. La division/le régime n'a donc pas "
                        "été supprimé"));
  }
  EXPECT_TRUE(liste.isEmpty()) << "the deleted leave the list";
  // The three individuals are checked in both directions, so that one deleted by mistake shows as
  // clearly as one forgotten. Whoever left has exactly one backup row and whoever stayed has none.
  for (int id : {O::Zero, O::Credit, O::Debit}) {
    const bool parti = c.partis.contains(id);
    EXPECT_EQ(existe("INDIVIDU", id), !parti) << id;
    EXPECT_EQ(existe("PASSAGE", id), !parti) << id;
    EXPECT_EQ(nombre(U("select count(*) from SUP_INDIVIDU where ID = :ID"), {id}), parti ? 1 : 0) << id;
  }
  EXPECT_EQ(existe("PORTE_MONNAIE", 611001), !c.partis.contains(O::Credit));
  // The question is looked for anywhere in the journal, because the backup question and the final
  // message come after it.
  EXPECT_TRUE(reponses.journal.contains(S("OUI: ") + TexteConfirmationOUI(TTypeItem::division, c.choix, U("DIV OUTIL"))));
}

// Tous alone empties the division, so it is the single case where the division itself is expected
// to go.
INSTANTIATE_TEST_SUITE_P(Soldes, OutilsDivisionTest,
                         ::testing::Values(CasSolde{TChoixSolde::Zero, {O::Zero}, false},
                                           CasSolde{TChoixSolde::Crediteur, {O::Credit}, false},
                                           CasSolde{TChoixSolde::Debiteur, {O::Debit}, false},
                                           CasSolde{TChoixSolde::Tous, {O::Zero, O::Credit, O::Debit}, true}));

TEST_F(OutilsTest, RegimeDeletionRefusalsAndConfirmations) {
  TOutilSuppression outil;
  QList<TIndividuListe> liste = outil.IndividusItem(TTypeItem::regime, O::Regime, false);
  // The list is shared by reference between the calls, so a deletion that went through by mistake
  // would show in the following steps.
  const auto supprimer = [&](TChoixIndividus individus, TChoixSolde solde) {
    return outil.SupprimerRegimeDivision(TTypeItem::regime, O::Regime, U("REGIME OUTIL"), individus, solde, liste);
  };
  // Gives the text of the refusal, or an empty string when nothing was raised, so a refusal that
  // fails to come shows as a text mismatch.
  const auto message = [&](TChoixIndividus individus, TChoixSolde solde) {
    try {
      supprimer(individus, solde);
    } catch (const Error& e) {
      return e.message();
    }
    return QString();
  };
  // The missing choices are refused in order: what becomes of the individuals first, then the
  // balance, which matters only when they are to be deleted.
  EXPECT_EQ(message(TChoixIndividus::Aucun, TChoixSolde::Aucun),
            S("Vous devez choisir si les individus associés seront supprimés "));
  EXPECT_EQ(message(TChoixIndividus::Supprimer, TChoixSolde::Aucun),
            S("Vous devez choisir les individus à supprimer par rapport à leur solde"));
  // Kept individuals: the regime's own are counted.
  reponses.answers = {MsgButton::Oui};
  EXPECT_EQ(message(TChoixIndividus::NePasSupprimer, TChoixSolde::Aucun),
            S("Il reste des individus dans cette division. vous ne pouvez pas la supprimer"));
  // The question is in the journal although the call was refused: the confirmation comes before
  // the individuals are counted.
  EXPECT_TRUE(reponses.journal.contains(S("question: Confirmez la suppression de  : Régime : REGIME OUTIL ")));
  // "OUI" refused, then the backup refused after its errors: nobody goes.
  reponses.ouis = {false};
  // Anything but a typed "OUI" ends in false with a short timed message, and no error is raised.
  EXPECT_FALSE(supprimer(TChoixIndividus::Supprimer, TChoixSolde::Tous));
  EXPECT_EQ(reponses.journal.last(), S("message: La suppression est annulée (650 ms)"));
  EXPECT_EQ(nombre(U("select count(*) from INDIVIDU where REGIME = 611000")), 3);
  // Without individuals: the empty regime goes, with its access rule.
  exec(U("insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI, MERCREDI, JEUDI, VENDREDI, "
         "SAMEDI, DIMANCHE, DEBUT, FIN) values (611018, 1, 1, 3, ?, 1, 1, 1, 1, 1, 0, 0, '1899-12-30 11:00:00', "
         "'1899-12-30 14:00:00')"),
       {O::RegimeVide});
  // The access rule inserted above names its regime by REGROUPEMENT 3 with the id in VALEUR, and a
  // division's rule further down uses REGROUPEMENT 2. VALEUR alone therefore does not say what a
  // rule belongs to: a deletion must test both columns. The tariff names the regime directly.
  exec(U("insert into TARIF (ID, PRESTATION, REGIME, TARIF1) values (611018, 1, ?, 3.50)"), {O::RegimeVide});
  QList<TIndividuListe> vide;
  // The same call is made twice with opposite answers, so that the first shows the dependent rows
  // stay with the regime and the second that they leave with it.
  reponses.answers = {MsgButton::Non};
  EXPECT_FALSE(outil.SupprimerRegimeDivision(TTypeItem::regime, O::RegimeVide, U("REGIME VIDE OUTIL"),
                                             TChoixIndividus::NePasSupprimer, TChoixSolde::Aucun, vide))
      << "answered no";
  EXPECT_TRUE(existe("REGIME", O::RegimeVide));
  EXPECT_TRUE(existe("TARIF", 611018));
  reponses.answers = {MsgButton::Oui};
  EXPECT_TRUE(outil.SupprimerRegimeDivision(TTypeItem::regime, O::RegimeVide, U("REGIME VIDE OUTIL"),
                                            TChoixIndividus::NePasSupprimer, TChoixSolde::Aucun, vide));
  EXPECT_FALSE(existe("REGIME", O::RegimeVide));
  EXPECT_FALSE(existe("ACCES", 611018)) << "its access rule went with it";
  EXPECT_FALSE(existe("TARIF", 611018)) << "its tariff went with it, as in its window";
  // The empty division goes with its access rule, as in its window.
  exec(U("insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI, MERCREDI, JEUDI, VENDREDI, "
         "SAMEDI, DIMANCHE, DEBUT, FIN) values (611019, 1, 1, 2, ?, 1, 1, 1, 1, 1, 0, 0, '1899-12-30 11:00:00', "
         "'1899-12-30 14:00:00')"),
       {O::DivisionVide});
  reponses.answers = {MsgButton::Oui};
  EXPECT_TRUE(outil.SupprimerRegimeDivision(TTypeItem::division, O::DivisionVide, U("DIV VIDE OUTIL"),
                                            TChoixIndividus::NePasSupprimer, TChoixSolde::Aucun, vide));
  EXPECT_FALSE(existe("DIVISION", O::DivisionVide));
  EXPECT_FALSE(existe("ACCES", 611019)) << "its access rule went with it";
}

class OutilsSauvegardeRefuseeTest : public OutilsTest {
protected:
  // The same missing backup table as above, this time met while a whole division is being deleted.
  void preparer() override { exec(U("drop table SUP_CFDETAIL")); }
};

TEST_F(OutilsSauvegardeRefuseeTest, DivisionBackupRefusedAfterErrorsDeletesNobody) {
  TOutilSuppression outil;
  QList<TIndividuListe> liste = outil.IndividusItem(TTypeItem::division, O::Division, false);
  // Three different prompts are answered here: the typed "OUI", the offer to make a backup, and
  // the question after its errors. Only the last stops the deletion, and it must do so before the
  // first individual goes.
  reponses.ouis = {true};
  reponses.ouiNon = {true};
  reponses.answers = {MsgButton::Non};  // go on after the backup's errors?
  EXPECT_FALSE(outil.SupprimerRegimeDivision(TTypeItem::division, O::Division, U("DIV OUTIL"),
                                             TChoixIndividus::Supprimer, TChoixSolde::Tous, liste));
  EXPECT_EQ(nombre(U("select count(*) from INDIVIDU where DIVISION = 611000")), 3);
  EXPECT_TRUE(existe("DIVISION", O::Division));
}

// A row the database will not let go holds one individual: whoever stays
// keeps no backup listing him among the deleted.
class OutilsIndividuRetenuTest : public OutilsTest, public ::testing::WithParamInterface<TChoixSolde> {
protected:
  // The foreign key has no cascade, so the database refuses to delete the INDIVIDU row of
  // O::Credit. The failure thus comes from the database itself, without the ApresPassages hook.
  void preparer() override {
    exec(U("create table T_RETIENT (ID integer not null primary key, INDIVIDU integer references INDIVIDU (ID))"));
    exec(U("insert into T_RETIENT (ID, INDIVIDU) values (1, ?)"), {O::Credit});
  }
};

TEST_P(OutilsIndividuRetenuTest, WhoStaysKeepsNoBackup) {
  TOutilSuppression outil;
  QList<TIndividuListe> liste =
      TOutilSuppression::Filtrer(outil.IndividusItem(TTypeItem::division, O::Division, true), GetParam());
  ASSERT_FALSE(liste.isEmpty());
  reponses.ouis = {true};
  reponses.ouiNon = {true};  // the backup
  // Any std::exception will do, as the error may come straight from the database layer.
  EXPECT_THROW(outil.SupprimerRegimeDivision(TTypeItem::division, O::Division, U("DIV OUTIL"),
                                             TChoixIndividus::Supprimer, GetParam(), liste),
               std::exception);
  EXPECT_TRUE(existe("DIVISION", O::Division));
  int restes = 0;
  for (int id : {O::Zero, O::Credit, O::Debit}) {
    // Whoever really left is entitled to his backup row, so only those still present are checked
    // for having none.
    if (!existe("INDIVIDU", id)) continue;
    ++restes;
    EXPECT_EQ(nombre(U("select count(*) from SUP_INDIVIDU where ID = :ID"), {id}), 0) << id;
  }
  // With Crediteur the list holds the retained individual alone. With Tous the three are deleted
  // together, so his refusal brings the two others back as well: both cases leave three.
  EXPECT_EQ(restes, 3) << "the only chosen one, or the whole division in one go, stays";
}

INSTANTIATE_TEST_SUITE_P(Soldes, OutilsIndividuRetenuTest,
                         ::testing::Values(TChoixSolde::Crediteur, TChoixSolde::Tous));

// One individual without division used to hide every empty division.
TEST_F(OutilsTest, EmptyDivisionsAndRegimesGoDespiteAnIndividualWithoutEither) {
  // This individual is the trap. In SQL, "ID not in (select DIVISION ...)" is never true once the
  // inner list holds a null, and he would bring that null.
  ASSERT_TRUE(existe("INDIVIDU", O::SansDivision));
  // The empty division's access rule (with its reader) goes with it, as
  // with a division deleted in its window.
  exec(U("insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI, MERCREDI, JEUDI, VENDREDI, "
         "SAMEDI, DIMANCHE, DEBUT, FIN) values (611019, 1, 1, 2, ?, 1, 1, 1, 1, 1, 0, 0, '1899-12-30 11:00:00', "
         "'1899-12-30 14:00:00')"),
       {O::DivisionVide});
  // A row one level deeper: it names the access rule and not the division, so deleting by division
  // alone would leave it behind.
  exec(U("insert into ACCES_LECTEURS (ID, ACCES, LECTEUR) values (611019, 611019, 1)"));
  TOutilSuppression outil;
  // The preview is checked against the deletion: the empty division is announced and the occupied
  // one is not, and below the first goes while the second stays.
  EXPECT_TRUE(outil.ItemsSansIndividus(TTypeItem::division).contains(U("DIV VIDE OUTIL")));
  EXPECT_FALSE(outil.ItemsSansIndividus(TTypeItem::division).contains(U("DIV OUTIL")));
  outil.SupprimerItemsSansIndividus(TTypeItem::division);
  EXPECT_EQ(reponses.journal.last(), S("message: Les divisions sans individus ont été supprimées (650 ms)"));
  EXPECT_FALSE(existe("DIVISION", O::DivisionVide));
  EXPECT_EQ(nombre(U("select count(*) from ACCES where REGROUPEMENT = 2 and VALEUR = ") + QString::number(O::DivisionVide)), 0)
      << "its access rule went with it";
  EXPECT_EQ(nombre(U("select count(*) from ACCES_LECTEURS where ACCES = 611019")), 0);
  EXPECT_TRUE(existe("DIVISION", O::Division));
  EXPECT_TRUE(outil.ItemsSansIndividus(TTypeItem::regime).contains(U("REGIME VIDE OUTIL")));
  outil.SupprimerItemsSansIndividus(TTypeItem::regime);
  EXPECT_FALSE(existe("REGIME", O::RegimeVide));
  EXPECT_TRUE(existe("REGIME", O::Regime));
  EXPECT_EQ(reponses.journal.last(), S("message: Les régimes sans individus ont été supprimés (650 ms)"));
}

// ------------------------------------------------------------ other kinds

TEST_F(OutilsTest, GenericKindRefusedWhileNamedWithTheListUnchanged) {
  TOutilSuppression outil;
  // The question comes first and the refusal after it, so even a kind that cannot be deleted uses
  // up one answer.
  reponses.answers = {MsgButton::Oui};
  EXPECT_FALSE(outil.SupprimerItem(TTypeItem::ville, O::VilleUtilisee, U("VILLE OUTIL")));
  EXPECT_EQ(reponses.journal.first(), S("question: Confirmez la suppression : Ville : VILLE OUTIL "));
  EXPECT_TRUE(reponses.lastText().startsWith(S("Suppression impossible : VILLE OUTIL est utilisé par 1 ")))
      << reponses.lastText().toStdString();
  EXPECT_TRUE(existe("VILLE", O::VilleUtilisee));
  reponses.answers = {MsgButton::Non};
  EXPECT_FALSE(outil.SupprimerItem(TTypeItem::ville, O::VilleLibre, U("VILLE LIBRE OUTIL"))) << "answered no";
  EXPECT_TRUE(existe("VILLE", O::VilleLibre));
  // One answer for each of the two calls: the establishment is refused since it is in use, then
  // the free town is deleted.
  reponses.answers = {MsgButton::Oui, MsgButton::Oui};
  EXPECT_FALSE(outil.SupprimerItem(TTypeItem::etablissement, 2, U("Collège Les Tilleuls")));
  EXPECT_TRUE(existe("ETABLISSEMENT", 2));
  EXPECT_TRUE(outil.SupprimerItem(TTypeItem::ville, O::VilleLibre, U("VILLE LIBRE OUTIL")));
  EXPECT_FALSE(existe("VILLE", O::VilleLibre));
  reponses.answers = {MsgButton::Non};
  EXPECT_FALSE(outil.SupprimerBadgesJetables(O::BadgesJetables, U("100 au badge 110")));
  EXPECT_TRUE(existe("BADGE_JETABLE", O::BadgesJetables));
  reponses.answers = {MsgButton::Oui};
  // Disposable badges have their own method, but their question is built like that of the other
  // kinds, with the kind's display name before the designation.
  EXPECT_TRUE(outil.SupprimerBadgesJetables(O::BadgesJetables, U("100 au badge 110")));
  EXPECT_EQ(reponses.journal.last(), S("question: Confirmez la suppression : Badges jetables : 100 au badge 110 "));
  EXPECT_FALSE(existe("BADGE_JETABLE", O::BadgesJetables));
  // Id 0 is the blank row the window puts in its lists. It is turned down by a plain false, so
  // pressing delete with nothing chosen does no harm.
  EXPECT_FALSE(outil.SupprimerItem(TTypeItem::ville, 0, QString())) << "the placeholder row";
}

}  // namespace
