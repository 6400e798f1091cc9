// Disposable badges: the free ticket number, the proposals, the checks in
// their order, a sale written whole with its card payment, the deletion of
// a sale, the activation of ranges and the report's rows.
#include "terminals/passages/badges_jetables.h"
#include "finance/paiement_carte_attente.h"
#include "platform/base/errors.h"
#include "platform/testing/school_badges_tickets.h"
#include "terminals/badges/badges_test_support.h"
#include "terminals/badges/requetes_liees.h"
#include <gtest/gtest.h>

namespace {

namespace T = Ecole::BadgesTickets;

class BadgesJetablesTest : public BadgesTest {
protected:
  void SetUp() override {
    BadgesTest::SetUp();
    T::Ajouter(*db);
  }
  // "BADGE:ACTIF:NOPIC" of the numbers of a range.
  QStringList gestion(int debut, int fin) {
    // In SQL a null operand makes the whole concatenation null, so coalesce puts '-' in its place
    // and the row stays readable.
    return colonne(U("select BADGE || ':' || coalesce(ACTIF, '-') || ':' || coalesce(NOPIC, '-') from "
                     "BADGE_JETABLE_GESTION where BADGE between %1 and %2 order by BADGE")
                       .arg(debut)
                       .arg(fin));
  }
  // The test data holds three sales, so 3 in the tests below means that none was added or removed.
  int ventes() { return entier(U("select count(*) from BADGE_JETABLE")); }
  // Returns the message of the Error thrown by f, or "<aucun>" when nothing is thrown. An
  // exception of another type is not caught here and fails the test.
  QString message(const std::function<void()>& f) {
    try {
      f();
    } catch (const Error& e) {
      return e.message();
    }
    return U("<aucun>");
  }
  // Builds a sale in memory only; nothing is written before Enregistrer. By default it is paid in
  // cash at 2.50 a badge, and the payer is in lower case so that the capitals stored by
  // Enregistrer show.
  VenteBadgesJetables vente(int debut, int fin, const char* prix = "2.50", int mode = Ecole::Mode::Especes) {
    VenteBadgesJetables v;
    v.Debut = debut;
    v.Fin = fin;
    v.Montant = Money::fromString(QString::fromLatin1(prix));
    v.Mode = mode;
    v.DateEnc = QDate(2025, 3, 20);
    v.Tire = U("visiteur");
    return v;
  }
};

}  // namespace

// ------------------------------------------------------------ free number

TEST_F(BadgesJetablesTest, TheFreeNumberIsDrawnOutsideEverySale) {
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  // A seeded draw: 0 counts as 1; the first candidate 23456 is sold, the second is free.
  QList<int> tirages{2, 3, 4, 5, 6, 0, 0, 8, 7, 6};
  auto chiffre = [&] { return tirages.takeFirst(); };
  EXPECT_EQ(TBadgeJetableTicket::NumeroLibre(ds, chiffre), 11876);
  // Two candidates of five digits use up the ten draws exactly: 2,3,4,5,6 gives 23456, then
  // 0,0,8,7,6 gives 11876.
  EXPECT_TRUE(tirages.isEmpty());
  // Unseeded draws: five digits of 1 to 8.
  for (int i = 0; i < 200; ++i) {
    const QString n = QString::number(TBadgeJetableTicket::NumeroLibre(ds));
    ASSERT_EQ(n.size(), 5);
    for (QChar c : n) ASSERT_TRUE(c >= u'1' && c <= u'8') << n.toStdString();
  }
  // Every candidate sold: the error after 10,000 draws.
  exec(U("insert into BADGE_JETABLE (ID, DEBUT, FIN, MONTANT) values (589100, 11111, 88888, 1)"));
  int n = 0;
  // Drawing 4 each time gives 44444, which lies inside the sale 11111-88888 just inserted, so no
  // candidate can succeed and the search has to give up.
  EXPECT_EQ(message([&] { TBadgeJetableTicket::NumeroLibre(ds, [&] { ++n; return 4; }); }),
            U("Impossible de trouver un numéro disponible. Veuillez reéssayer"));
  EXPECT_EQ(n, 50000) << "10,000 candidates of five digits";
}

// ------------------------------------------------------------ proposals

TEST_F(BadgesJetablesTest, TheNextRangeFollowsTheLastSale) {
  TBadgesJetables b;
  // The ticket 23456 is the last sale of all.
  VenteBadgesJetables v = b.Proposer(QDate(2025, 3, 20));
  // One past the end of the last sale; the proposal is a single badge, so start and end are equal.
  EXPECT_EQ(v.Debut, 23457);
  EXPECT_EQ(v.Fin, 23457);
  EXPECT_EQ(v.Montant, Money::fromString(U("3")));
  EXPECT_EQ(v.Compte.toInt(), 3);
  EXPECT_EQ(v.DateEnc, QDate(2025, 3, 20));
  // Ticket mode continues below 10,000: after 51-60.
  b.ModeTicket = true;
  v = b.Proposer(QDate(2025, 3, 20));
  // 23457 is ignored here: in ticket mode the large numbers do not count, so the range follows 60.
  // The price changes with it, from 3 to 2.50, as it is taken from the sale being continued.
  EXPECT_EQ(v.Debut, 61);
  EXPECT_EQ(v.Montant, Money::fromString(U("2.50")));
  exec(U("delete from BADGE_JETABLE_GESTION"));
  exec(U("delete from BADGE_JETABLE"));
  v = b.Proposer(QDate(2025, 3, 20));
  // With no sale left there is nothing to continue: the numbers start at 1 and the price is zero.
  EXPECT_EQ(v.Debut, 1);
  EXPECT_EQ(v.Fin, 1);
  EXPECT_EQ(v.Montant, Money());
}

// ------------------------------------------------------------ checks

struct CasVerification {
  // Also the suffix of the generated test's name, so it must be unique and made of letters, digits
  // or underscores.
  const char* nom;
  int debut, fin;
  const char* prix;
  const char* aide;  // aid amount
  // 0 leaves the sale without an aid.
  int idAide;
  // True checks the sale as a change to an existing one, for which numbers already sold are
  // accepted.
  bool modification;
  // The exact message expected, or "<aucun>" when the sale must pass.
  const char* message;
};
// GoogleTest finds this overload by the argument's type and prints the case's name instead of the
// raw bytes of the structure.
void PrintTo(const CasVerification& c, std::ostream* os) { *os << c.nom; }

// Takes the database and the helpers from the fixture above, so each case starts from freshly
// added test data.
class VerificationVenteTest : public BadgesJetablesTest, public ::testing::WithParamInterface<CasVerification> {};

TEST_P(VerificationVenteTest, FirstFailingCheck) {
  const CasVerification& c = GetParam();
  TBadgesJetables b;
  VenteBadgesJetables v = vente(c.debut, c.fin, c.prix);
  v.AideMontant = Money::fromString(QString::fromLatin1(c.aide));
  // Aide is set only for a non-zero id, so that AidWithoutAid reaches Verifier with an amount but
  // no aid.
  if (c.idAide) v.Aide = c.idAide;
  EXPECT_EQ(message([&] { b.Verifier(v, c.modification); }), QString::fromUtf8(c.message));
}

// Several rows break more than one rule, which fixes the order of the checks: NoFirst also lacks
// its end and its price, and Reversed has no price either, yet each reports the earlier fault. The
// aid is measured against the whole amount: 70 to 71 is two badges, 2 x 2.50 = 5.00, so 5.01 is
// one cent too much, while 5 passes in Free, where 7.50 is due.
INSTANTIATE_TEST_SUITE_P(
    Cas, VerificationVenteTest,
    ::testing::Values(
        CasVerification{"NoFirst", 0, 0, "0", "0", 0, false, "Badge de début non renseigné"},
        CasVerification{"NoLast", 70, 0, "0", "0", 0, false, "Badge de fin non renseigné"},
        CasVerification{"Reversed", 70, 65, "0", "0", 0, false, "Badge de début supérieur au badge de fin"},
        CasVerification{"NoPrice", 70, 75, "0", "0", 0, false, "Prix unitaire non renseigné"},
        // A sale below 0 would pay the visitor, an aid below 0 collect more than is due.
        CasVerification{"NegativePrice", 70, 72, "-2", "0", 0, false, "Le prix unitaire ne peut être négatif"},
        CasVerification{"NegativeAid", 70, 71, "2.50", "-1", 901, false, "Le montant de l'aide ne peut être négatif"},
        CasVerification{"AidAboveDue", 70, 71, "2.50", "5.01", 901, false,
                        "Le montant de l'aide ne peut être supérieur au montant dû"},
        CasVerification{"AidWithoutAid", 70, 71, "2.50", "1", 0, false, "Vous devez choisir une aide existante"},
        // 40-60 overlaps two sales: the smallest sold number is named.
        CasVerification{"AlreadySold", 40, 60, "2.50", "0", 0, false, "Badge 40 déjà encaissé"},
        CasVerification{"AlreadySoldInside", 61, 23500, "2.50", "0", 0, false, "Badge 23456 déjà encaissé"},
        CasVerification{"SoldWhenModifying", 40, 60, "2.50", "0", 0, true, "<aucun>"},
        CasVerification{"Free", 61, 63, "2.50", "5", 901, false, "<aucun>"}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(BadgesJetablesTest, TheSmallestSoldNumberComesFromOneQuery) {
  TBadgesJetables b;
  // The range crosses the sales 1-50 and 51-60. The answer is the first sold number within the
  // range, 45, not the start of the sale that contains it.
  EXPECT_EQ(b.PremierVendu(45, 52), 45);
  EXPECT_EQ(b.PremierVendu(61, 30000), 23456);
  // The range stops one short of 23456, and no value means that all its numbers are free.
  EXPECT_EQ(b.PremierVendu(61, 23455), std::nullopt);
  EXPECT_EQ(b.PremierVendu(50, 50), 50);
}

// ------------------------------------------------------------ sale

TEST_F(BadgesJetablesTest, ASaleActivatesItsNumbersInOneGo) {
  TBadgesJetables b;
  VenteBadgesJetables v = vente(61, 63);
  v.Reference = U("esp 12");
  // True creates a sale. Enregistrer fills in v.Id, which the checks below use to find the rows.
  b.Enregistrer(v, true);
  EXPECT_GT(v.Id, 589002);
  // 62 was known and inactive: reactivated; 61 and 63 created.
  const QString id = QString::number(v.Id);
  EXPECT_EQ(gestion(61, 63), (QStringList{U("61:1:") + id, U("62:1:") + id, U("63:1:") + id}));
  // The amount due is 3 x 2.50 = 7.50. The payer and the reference were typed in lower case and
  // are stored in capitals.
  EXPECT_EQ(colonne(U("select DEBUT || '-' || FIN || ' ' || MONTANT || ' ' || MONTANT_DU || ' ' || TIRE || ' ' || "
                      "REFERENCE || ' ' || RECU || ' ' || DATE_ENC from BADGE_JETABLE where ID = ") + id),
            QStringList{U("61-63 2.50 7.50 VISITEUR ESP 12 0 2025-03-20 00:00:00.0000")});
  // A refusal while activating leaves neither the sale nor any number.
  refuserSur(U("BADGE_JETABLE_GESTION"), U("before insert"), U("new.BADGE = 66"));
  VenteBadgesJetables w = vente(64, 67);
  // The trigger refuses only 66, in the middle of the range. The sale and the other numbers must
  // disappear with it, which holds only if they are all written in one transaction.
  EXPECT_TRUE(message([&] { b.Enregistrer(w, true); }).contains(U("refus du test")));
  EXPECT_TRUE(gestion(64, 67).isEmpty());
  EXPECT_EQ(entier(U("select count(*) from BADGE_JETABLE where DEBUT = 64")), 0);
}

TEST_F(BadgesJetablesTest, ModifyingKeepsTheRange) {
  TBadgesJetables b;
  VenteBadgesJetables v = vente(1, 50);
  // With the id of an existing sale and false passed to Enregistrer, the row is updated. Its own
  // numbers 1-50 count as sold, so the check for sold numbers must not apply here.
  v.Id = T::VenteCheque;
  v.Debut = 3;  // typed, not written
  v.Tire = U("martin");
  b.Enregistrer(v, false);
  // DEBUT is still 1 although 3 was typed, while the new payer is stored.
  EXPECT_EQ(colonne(U("select DEBUT || '-' || FIN || ' ' || TIRE from BADGE_JETABLE where ID = 589000")),
            QStringList{U("1-50 MARTIN")});
}

TEST_F(BadgesJetablesTest, ARefusedCardWritesNothing) {
  TBadgesJetables b;
  b.CarteActive = true;
  int demandes = 0;
  // Takes the place of the card terminal: it counts the requests and refuses each one.
  b.PayerParCarte = [&](Money) { ++demandes; return false; };
  VenteBadgesJetables v = vente(61, 62, "2.50", Ecole::Mode::CarteBancaire);
  EXPECT_EQ(message([&] { b.Enregistrer(v, true); }), TBadgesJetables::MessageTransactionAnnulee());
  EXPECT_EQ(demandes, 1);
  EXPECT_EQ(ventes(), 3);
  // 62 keeps its earlier inactive row and 61 has none, so the refused payment activated nothing.
  EXPECT_EQ(gestion(61, 62), QStringList{U("62:0:-")});
  EXPECT_EQ(entier(U("select count(*) from PAIEMENT_CB_ATTENTE")), 0);
  // A sale that fails its checks never reaches the card.
  VenteBadgesJetables vendu = vente(50, 52, "2.50", Ecole::Mode::CarteBancaire);
  // The count of requests stays at 1: the checks come before the payment, so a visitor is not
  // charged for a sale that cannot be made.
  EXPECT_EQ(message([&] { b.Enregistrer(vendu, true); }), U("Badge 50 déjà encaissé"));
  EXPECT_EQ(demandes, 1);
}

TEST_F(BadgesJetablesTest, AnAcceptedCardOutlivesAFailedSaleAndIsStoredOnce) {
  TBadgesJetables b;
  b.CarteActive = true;
  QList<Money> demandes;
  b.PayerParCarte = [&](Money m) { demandes << m; return true; };
  // The trigger blocks the insertion of the sale itself, after the card has been accepted. This is
  // the case where money has been taken and no sale exists.
  refuserSur(U("BADGE_JETABLE"), U("before insert"), U("new.DEBUT = 61"));
  VenteBadgesJetables v = vente(61, 62, "2.50", Ecole::Mode::CarteBancaire);
  EXPECT_TRUE(message([&] { b.Enregistrer(v, true); }).contains(U("refus du test")));
  ASSERT_EQ(demandes.size(), 1);
  // Two badges at 2.50.
  EXPECT_EQ(demandes[0], Money::fromString(U("5")));
  // The payment is kept, bound to nothing, and announced.
  ASSERT_TRUE(b.Paiement());
  // The payment row outlives the failed sale, so it cannot belong to the same transaction. Its
  // BADGE_JETABLE is null, shown as '-', until a sale is stored.
  EXPECT_EQ(colonne(U("select MONTANT || ' ' || coalesce(BADGE_JETABLE, '-') from PAIEMENT_CB_ATTENTE where ") +
                    ConditionPaiementsCarteNonEnregistres()),
            QStringList{U("5.00 -")});
  EXPECT_EQ(ventes(), 3);
  // Its amount and mode cannot change meanwhile.
  VenteBadgesJetables autre = vente(61, 63, "2.50", Ecole::Mode::CarteBancaire);
  // Three badges come to 7.50 while the card was charged 5.00, so the pending payment cannot cover
  // this sale.
  EXPECT_TRUE(message([&] { b.Enregistrer(autre, true); }).startsWith(U("Un paiement par carte bancaire de 5.00")));
  // The next "Valider": stored once, the card not charged again.
  exec(U("drop trigger T_REFUS_TEST"));
  b.Enregistrer(v, true);
  // Still one request: the pending payment is reused because the amount and the mode are
  // unchanged.
  EXPECT_EQ(demandes.size(), 1);
  EXPECT_FALSE(b.Paiement());
  EXPECT_EQ(v.Reference, U("<CARTE BANCAIRE>"));
  // A count of 1 shows that the existing payment row was bound to the sale, not a second one
  // added.
  EXPECT_EQ(colonne(U("select count(*) || ' ' || max(BADGE_JETABLE) from PAIEMENT_CB_ATTENTE")),
            QStringList{U("1 ") + QString::number(v.Id)});
  EXPECT_TRUE(colonne(U("select ID from PAIEMENT_CB_ATTENTE where ") + ConditionPaiementsCarteNonEnregistres()).isEmpty());
  EXPECT_EQ(colonne(U("select REFERENCE from BADGE_JETABLE where ID = ") + QString::number(v.Id)),
            QStringList{U("<CARTE BANCAIRE>")});
}

TEST_F(BadgesJetablesTest, TheCardButtonBindsItsPaymentToTheSale) {
  TBadgesJetables b;
  b.CarteActive = true;
  // Accepts 125 only, which is 50 x 2.50 for the first sale. The second, 10 x 2.50 = 25, is
  // therefore refused.
  b.PayerParCarte = [](Money m) { return m == Money::fromString(U("125")); };
  VenteBadgesJetables v = vente(1, 50);
  v.Id = T::VenteCheque;
  EXPECT_TRUE(b.PaiementCarte(v));
  EXPECT_EQ(colonne(U("select REFERENCE from BADGE_JETABLE where ID = 589000")), QStringList{U("<CARTE BANCAIRE>")});
  EXPECT_EQ(colonne(U("select MONTANT || ' ' || BADGE_JETABLE from PAIEMENT_CB_ATTENTE")), QStringList{U("125.00 589000")});
  VenteBadgesJetables w = vente(51, 60);
  w.Id = T::VenteUtilisee;
  EXPECT_FALSE(b.PaiementCarte(w)) << "refused by the terminal";
  // The refused request adds no row; the one counted belongs to the first sale.
  EXPECT_EQ(entier(U("select count(*) from PAIEMENT_CB_ATTENTE")), 1);
}

// ------------------------------------------------------------ deletion

TEST_F(BadgesJetablesTest, DeletingASaleDeactivatesItsNumbersUnlessOneWasUsed) {
  TBadgesJetables b;
  // Badge 55 of this sale has been used, and one used badge is enough to refuse the whole
  // deletion. The sale and its numbers must stay as they were.
  EXPECT_EQ(message([&] { b.Supprimer(T::VenteUtilisee); }),
            U("Suppression impossible : des badges de cette vente ont été utilisés"));
  EXPECT_EQ(ventes(), 3);
  EXPECT_EQ(gestion(51, 51), QStringList{U("51:1:589002")});
  b.Supprimer(T::VenteTicket);
  EXPECT_EQ(ventes(), 2);
  // The number keeps its row, but inactive and without its link to the sale.
  EXPECT_EQ(gestion(23456, 23456), QStringList{U("23456:0:-")}) << "no longer usable";
}

// ------------------------------------------------------------ activation

TEST_F(BadgesJetablesTest, ActivationSetsEveryNumberOfTheRange) {
  TBadgesJetables b;
  // The school's 990002 is the largest number known.
  EXPECT_EQ(b.PremierNumeroGestion(), 990003);
  EXPECT_EQ(message([&] { b.Activer(64, 61, true); }), U("Badge de début supérieur au badge de fin"));
  // The range mixes both cases: 62 exists and is inactive, 61 and 63 have no row yet. NOPIC stays
  // null because no sale is involved.
  b.Activer(61, 63, true);
  EXPECT_EQ(gestion(61, 63), (QStringList{U("61:1:-"), U("62:1:-"), U("63:1:-")}));
  b.Activer(59, 62, false);
  // Unlike a deletion, switching off keeps the link to the sale: 59 and 60 still carry 589002. 63
  // lies outside the range and stays active.
  EXPECT_EQ(gestion(59, 63),
            (QStringList{U("59:0:589002"), U("60:0:589002"), U("61:0:-"), U("62:0:-"), U("63:1:-")}));
}

// ------------------------------------------------------------ report

TEST_F(BadgesJetablesTest, TheReportListsTheRangeEitherWayRound) {
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  // Opens the report's query and gives one line per badge: number, status, used or not, meal. The
  // bounds are put in order here, before they are bound to MIN and MAX.
  auto lignes = [&](bool inutilises, int a, int b) {
    OuvrirLie(ds, TBadgesJetables::SqlEtat(inutilises), {{U("MIN"), std::min(a, b)}, {U("MAX"), std::max(a, b)}});
    QStringList l;
    for (ds.First(); !ds.Eof(); ds.Next())
      l << ds.FieldByName(U("BADGE")).AsString() + U(" ") + ds.FieldByName(U("STATUT")).AsString() + U(" ") +
               (ds.FieldByName(U("DATE_UTILISATION")).IsNull() ? U("-") : U("utilisé")) + U(" ") +
               ds.FieldByName(U("REPAS")).AsString();
    ds.Close();
    return l;
  };
  // Makes 54 inactive but unused, so that the two reports differ on it: the full list shows it
  // with status 0, the list of unused badges leaves it out.
  exec(U("update BADGE_JETABLE_GESTION set ACTIF = 0 where BADGE = 54"));
  const QStringList tous = lignes(false, 53, 56);
  EXPECT_EQ(tous, (QStringList{U("53 1 - "), U("54 0 - "), U("55 1 utilisé Midi"), U("56 1 - ")}));
  EXPECT_EQ(lignes(false, 56, 53), tous) << "the edits swapped";
  EXPECT_EQ(lignes(true, 53, 56), (QStringList{U("53 1 - "), U("56 1 - ")})) << "active and never used";
  // 51-60 less 54 and 55, 23456 and the school's 990001; not 62 (inactive) nor 990002 (used).
  EXPECT_EQ(lignes(true, 999999, 0).size(), 10);
}
