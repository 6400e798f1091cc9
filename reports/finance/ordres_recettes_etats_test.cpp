// The revenue-order and finance situation reports' rules on a copy of the
// school with their pupils (platform/testing/school_ordres_recettes.h): the
// totals from the period's first day and from the day after its last, the
// linked cafeteria and the readers, the templates' precedence, the grouping
// by family-quotient bracket, the fees, the disposable badges, the
// remittance orders, the photocopier counters and the pivots of days; every
// statement variant prepared by the server.
#include "reports/finance/ordres_recettes_etats.h"
#include "foundation/common/amount_routines.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/data/field_value.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/preparer_requetes.h"
#include "platform/testing/school_db.h"
#include "platform/testing/school_ordres_recettes.h"
#include <algorithm>
#include <gtest/gtest.h>

// GoogleTest finds PrintTo through the argument's type, so these overloads stay at global scope
// instead of in the anonymous namespace below. A failed comparison then shows the amount itself
// and not the object's bytes.
static void PrintTo(const Money& m, std::ostream* os) { *os << m.toString().toStdString(); }
// The quotes make an empty text or a stray space visible in a failure message.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {
namespace OR = OrdresRecettesEtats;
namespace E = Ecole::OrdresRecettes;
Money M(const char* t) { return Money::fromString(QString::fromLatin1(t)); }

// The helpers of the fixture each open a read-only transaction of their own, so a call made after
// an exec() sees the rows just written. Tests that pass a Transaction to the tested functions open
// it after their writes for the same reason.
class OrdresRecettesEtatsTest : public SchoolDbTest {
protected:
  // The base class goes first: Ajouter works on the database through db, which must be there
  // before the revenue-order rows are added to it.
  void SetUp() override {
    SchoolDbTest::SetUp();
    E::Ajouter(*db);
  }
  // Each row of a statement as "v1|v2|…".
  QStringList lignes(const QString& sql) {
    // Values are turned into text by type, so that one expected string describes a whole row
    // whatever its columns hold. The typed cases must come before the general toString(), which
    // would not give amounts two decimals or cut the time off a timestamp.
    Transaction tr(*db, Isolation::ReadOnly);
    Statement s(tr, sql);
    s.open();
    QStringList r;
    while (s.next()) {
      QStringList v;
      for (int i = 0; i < s.columnCount(); ++i) {
        const QVariant x = s.value(i);
        // A null becomes an empty text, so "a||b" in an expected row does not tell a null column
        // from an empty one.
        if (x.isNull()) v << QString();
        else if (x.typeId() == QMetaType::QDate) v << x.toDate().toString(Qt::ISODate);
        else if (x.typeId() == QMetaType::QDateTime) v << x.toDateTime().date().toString(Qt::ISODate);
        else if (x.typeId() == qMetaTypeId<DateTime>()) v << x.value<DateTime>().toQDateTime().date().toString(Qt::ISODate);
        else if (x.typeId() == QMetaType::Double) v << QString::number(x.toDouble(), 'f', 2);
        else if (x.typeId() == qMetaTypeId<Money>()) v << x.value<Money>().toFixed(2);
        else v << x.toString();
      }
      // Columns keep the order of the select, which is why the expected rows can be read by
      // position and a trailing "|" means that the last column is empty.
      r << v.join(QLatin1Char('|'));
    }
    return r;
  }
  // The requests are prepared on the same transaction that Calculer then reads with. The linked
  // cafeteria is chosen at construction, the pupil and the first day at each calculation; there is
  // no last day.
  OR::Totaux totaux(int service, int individu, const QDate& depuis, bool cafet = false) {
    OR::TTotauxOrdreRecettes t(service, cafet, false);
    Transaction tr(*db, Isolation::ReadOnly);
    t.PreparerRequetes(tr);
    return t.Calculer(tr, individu, depuis);
  }
  // The third constructor argument is on here and the reader condition goes with it, for use by
  // CalculerLecteurs. The condition is a piece of SQL appended as it is, so it starts with " and",
  // or is empty for every reader. The pupil is fixed to Anna.
  OR::TotauxLecteurs lecteurs(int service, const QString& condition, const QDate& depuis) {
    OR::TTotauxOrdreRecettes t(service, false, true, condition);
    Transaction tr(*db, Isolation::ReadOnly);
    t.PreparerRequetes(tr);
    return t.CalculerLecteurs(tr, E::Anna, depuis);
  }
  // Builds the expected totals from decimal text, so no binary rounding enters the comparison. The
  // paid and free copies default to 0, which is what the services other than the photocopier are
  // expected to return.
  static OR::Totaux T(const char* emis, const char* recu, const char* encaisse, int nb, const char* consomme, int payant = 0,
                      int gratuit = 0) {
    OR::Totaux t;
    t.emis = M(emis);
    t.recu = M(recu);
    t.encaisse = M(encaisse);
    t.nbRepas = nb;
    t.consomme = M(consomme);
    t.nbPayant = payant;
    t.nbGratuit = gratuit;
    return t;
  }
  // February is written twice because a passage is dated by its day and a reservation by the day
  // of its meal. The conditions name the aliases p and i, so the caller's own condition has to use
  // them too.
  OR::SelectionQuotient selection(const char* individus) {
    OR::SelectionQuotient s;
    s.periode = S("p.jour between '2025-02-01' and '2025-02-28'");
    s.periodeResas = S("p.DATE_REPAS_RESA between '2025-02-01' and '2025-02-28'");
    s.individus = OR::ConditionIndividusQuotient(S(individus), QString(), QString(), QString());
    return s;
  }
  // A total has only a first day, so a period is what remains between two of them. Anna's tickets
  // give 46 cashed from D and 16 from F1, hence 30 within the period, and 6 - 2 = 4 meals.
  const QDate D = E::Debut, F1 = E::Fin.addDays(1);
};

// ---------------------------------------------------------------- revenue orders

TEST_F(OrdresRecettesEtatsTest, EachColumnOfTheProceduresFromTheFirstDayAndFromTheDayAfterTheLast) {
  // The last field only names the row in a failure message, since all the rows run through one and
  // the same assertion.
  struct Cas {
    int service, individu;
    QDate depuis;
    bool cafet;
    OR::Totaux attendu;
    const char* ligne;
  };
  // The "all services" rows can be checked by addition: Anna's tickets (46 cashed, 6 meals, 25.20)
  // and her cafeteria (10, 1, 2.00) give 56, 7 and 27.20. The linked cafeteria instead adds one
  // consumption of 3.50, from 25.20 to 28.70, and leaves the cash at 46.
  const Cas cas[] = {
      // Debit 30 (cashed too), refund -6 and type 4 +4 and transfer +15 received,
      // cash of March; meals of the 1st, 5th (regularised), 28th, March and two
      // reservations by the day of their meal; the refusal left out.
      {1, E::Anna, D, false, T("30", "13", "46", 6, "25.20"), "tickets from D"},
      {1, E::Anna, F1, false, T("0", "0", "16", 2, "8.40"), "tickets from F + 1: the transfer of the 28th at 18:00 is before"},
      {1, E::Anna, D, true, T("30", "13", "46", 7, "28.70"), "linked cafeteria added to the meals from D"},
      {1, E::Anna, F1, true, T("0", "0", "16", 2, "8.40"), "linked cafeteria, none after the period"},
      {5, E::Anna, D, false, T("0", "0", "10", 1, "2.00"), "cafeteria wallets (any sub-service)"},
      {7, E::Emma, D, false, T("0", "0", "3", 2, "1.40", 14, 2), "photocopier with its paid and free copies"},
      {7, E::Emma, F1, false, T("0", "0", "0", 1, "0.40", 4, 0), "photocopier from F + 1"},
      {6, E::Anna, D, false, T("30", "13", "56", 7, "27.20"), "all services: photocopier + cafeteria + restaurant"},
      {6, E::Emma, D, false, T("0", "0", "3", 2, "1.40", 14, 2), "all services: the copies are the photocopier's"},
      {1, E::Basile, D, false, T("0", "8.40", "0", 3, "9.40"), "a remittance order is received; the reservation under the price counts"},
  };
  for (const Cas& c : cas) EXPECT_EQ(totaux(c.service, c.individu, c.depuis, c.cafet), c.attendu) << c.ligne;
}

// A line taken off a receipt in the movement's editor stays in VENTILATION,
// marked SUPPRESSION 1: its wallet got nothing, and no total counts it.
TEST_F(OrdresRecettesEtatsTest, ALineTakenOffAReceiptIsInNoTotal) {
  // Both totals are read before the inserts, so the test states only what the new receipt changes
  // and does not depend on the sums of the shared pupils.
  const OR::Totaux avant = totaux(1, E::Anna, D);
  const OR::Totaux avantTous = totaux(6, E::Anna, D);
  exec(S("insert into FINANCES (ID, INDIVIDU, MONTANT, DATE_ENCAISSEMENT, MODE, TYPE_ENREG, SUPPRESSION) "
         "values (516990, %1, 10.00, '2025-02-10 09:00:00', 2, 1, 0)").arg(E::Anna));
  // The line that stays: its 10.00 is the whole amount of the receipt, and it is the only one of
  // the lines with SUPPRESSION 0.
  exec(S("insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, PRELEVEMENT, SUPPRESSION, VENTIL_ON) "
         "values (516990, 516990, %1, 10.00, 0, 0, 0)").arg(E::PorteMonnaieTicketsAnna));
  // Taken off: a line of 12.50, of a debit of 7.00 and of another kind of 3.00.
  exec(S("insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, PRELEVEMENT, SUPPRESSION, VENTIL_ON, "
         "DATE_DELETE) values (516991, 516990, %1, 12.50, 0, 1, 0, '2025-02-10')").arg(E::PorteMonnaieTicketsAnna));
  // This removed line has PRELEVEMENT 1 where the one before has 0, so that the mark of removal is
  // tested on both values of that flag.
  exec(S("insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, PRELEVEMENT, SUPPRESSION, VENTIL_ON, "
         "DATE_DELETE) values (516992, 516990, %1, 7.00, 1, 1, 0, '2025-02-10')").arg(E::PorteMonnaieTicketsAnna));
  // Only the cash may move, by the 10.00 of the remaining line: 46 becomes 56 for the tickets and
  // 56 becomes 66 for all services. Counting the removed 12.50 as well would give 68.50 for the
  // tickets.
  OR::Totaux attendu = avant;
  attendu.encaisse += M("10");
  EXPECT_EQ(totaux(1, E::Anna, D), attendu);
  attendu = avantTous;
  attendu.encaisse += M("10");
  EXPECT_EQ(totaux(6, E::Anna, D), attendu);
}

TEST_F(OrdresRecettesEtatsTest, ReaderTotalsIncludeTheLastDayAndNeverTheCafeteria) {
  struct Cas {
    const char* condition;
    QDate depuis;
    int nb;
    const char* consomme;
    const char* ligne;
  };
  // The reader conditions split the whole between them: 1 meal at reader 2, 2 at reader 1 and 3
  // without reader make the 6 of the first row, and 4.20 + 8.40 + 12.60 = 25.20. A passage without
  // reader matches no "in" list, hence its own "is null" condition.
  const Cas cas[] = {
      {"", D, 6, "25.20", "every reader (the cafeteria sale of the ticket wallet left out)"},
      {" and PASSAGE.lecteur in (2)", D, 1, "4.20", "the exit reader: the meal of the last day"},
      {" and PASSAGE.lecteur in (2)", F1, 0, "0", "… not from F + 1: the period counts it"},
      {" and PASSAGE.lecteur in (1)", D, 2, "8.40", "the entrance reader"},
      {" and (PASSAGE.lecteur is null)", D, 3, "12.60", "\"Passages régularisés\": the passages without reader"},
  };
  for (const Cas& c : cas) {
    const OR::TotauxLecteurs t = lecteurs(1, S(c.condition), c.depuis);
    EXPECT_EQ(t.nbRepas, c.nb) << c.ligne;
    EXPECT_EQ(t.consomme, M(c.consomme)) << c.ligne;
  }
}

TEST_F(OrdresRecettesEtatsTest, IndividualsListedPerWalletOfTheServiceAndYearWithConsumptionOrPayments) {
  // The sort "3,4" used below is by column number, name then first name, which puts Anna before
  // Basile and makes the expected order certain.
  const QString where = S(" where INDIVIDU.id in (516000, 516001)");
  // Anna's cafeteria wallet of the year (last year's is not this order's); Basile has none.
  EXPECT_EQ(lignes(OR::RequeteIndividus(5, false, 2024, where, S("3,4"))),
            (QStringList{S("516000|516000|PERRIN|Anna|L|1ERE B|TICKET QF|Elèves|")}));
  // The other year selects Anna's other wallet, so she is found again, still on one line. Only the
  // number of rows is checked.
  EXPECT_EQ(lignes(OR::RequeteIndividus(5, false, 2023, where, S("3,4"))).size(), 1);
  // With the quotient asked for, the last column holds the bracket. It is there in the other
  // variant too, but empty, so the rows keep one shape. Basile stays listed although he has no
  // bracket.
  EXPECT_EQ(lignes(OR::RequeteIndividus(1, true, 2024, where, S("3,4"))),
            (QStringList{S("516000|516000|PERRIN|Anna|L|1ERE B|TICKET QF|Elèves|TRANCHE_A"),
                         S("516001|516001|PERRIN|Basile|L|1ERE B|TICKET QF|Elèves|")}));
  // No sort is given, so only the number of rows is compared and not their order.
  EXPECT_EQ(lignes(OR::RequeteIndividus(7, false, 2024, where, QString())).size(), 2);
}

TEST_F(OrdresRecettesEtatsTest, TemplatePrecedenceAndThePhotocopiersFolder) {
  struct Cas {
    int service;
    bool actif, conso, bourses, mouvements, lecteurs;
    const char* format;
    const char* attendu;
  };
  // Each row leaves lower choices on to show which one wins. Consumption only needs both of the
  // first two flags: row two has the second alone and falls through to the grants. Movements then
  // win over readers, and the page format counts only when nothing else is chosen. Service 7
  // changes the folder, not the precedence.
  const Cas cas[] = {
      {1, true, true, true, true, true, "Portrait", "Recettes\\OrdreRecettesConsoOnlyPortrait"},
      {1, false, true, true, true, true, "Portrait", "Recettes\\OrdreRecettesConsommesPaysageBourses"},
      {1, true, false, false, true, true, "Portrait", "Recettes\\OrdreRecettesMouvements"},
      {1, false, false, false, false, true, "Portrait", "Recettes\\OrdreRecettesConsommesLecteurPaysage"},
      {1, false, false, false, false, false, "Portrait", "Recettes\\OrdreRecettesConsommesPortrait"},
      {5, false, false, false, false, false, "Paysage", "Recettes\\OrdreRecettesConsommesPaysage"},
      {7, false, false, false, true, false, "Paysage", "Recettes\\photocopie\\OrdreRecettesMouvements"},
      {7, true, true, false, false, false, "Paysage", "Recettes\\photocopie\\OrdreRecettesConsoOnlyPortrait"},
  };
  for (const Cas& c : cas) {
    OR::ChoixModele m{c.service, c.actif, c.conso, c.bourses, c.mouvements, c.lecteurs, S(c.format)};
    EXPECT_EQ(OR::ModeleOrdreRecettes(m), S(c.attendu));
  }
  // As in the table's third row, the movements template takes no suffix from the page format.
  EXPECT_EQ(OR::ModeleOrdreRecettesOneService(false, true, true, S("Paysage")), S("Recettes\\OrdreRecettesMouvements"));
}

TEST_F(OrdresRecettesEtatsTest, QuotientOrderGroupsThreePartsAndLeavesAPassageWithRegimeButNoBracket) {
  // Anna's two parts end up on one line because they share her bracket: 5 passages at 4.20 make
  // 21.00, and 5 times 1.00 makes the last column. Basile keeps two lines, as one of his has no
  // bracket.
  const OR::SelectionQuotient s = selection("i.id in (516000, 516001)");
  // Anna: a passage with bracket and regime (part 1) and four of hers (part 2);
  // Basile: his passage with neither (part 2, no bracket), his reservation
  // with a bracket (part 3); his passage with a regime and no bracket: none.
  EXPECT_EQ(lignes(OR::RequeteOrdreQuotient(s) + S(" order by 1, 2, 4")),
            (QStringList{S("PERRIN|Anna|516000|TRANCHE_A|TICKET QF|1ERE B|L|5|21.00|5.00"),
                         S("PERRIN|Basile|516001||TICKET QF|1ERE B|L|1|4.20|"),
                         S("PERRIN|Basile|516001|TRANCHE_B|TICKET QF|1ERE B|L|1|1.00|2.00")}));
  // The same seven passages counted by bracket alone, without the pupils. The counts must agree
  // with the order above: 1 without bracket, 5 and 1.
  EXPECT_EQ(lignes(OR::RequeteNombreParTranche(s) + S(" order by 1")),
            (QStringList{S("|1"), S("TRANCHE_A|5"), S("TRANCHE_B|1")}));
}

// Two pupils of one name and first name, in one division and regime, at
// one bracket and without badge: each his own line, one meal and two.
TEST_F(OrdresRecettesEtatsTest, QuotientOrderKeepsHomonymsApart) {
  // The badge is null on purpose: it is the third column of the order, so with it empty the two
  // pupils differ in no descriptive column. Grouping by what is displayed would merge them into
  // one line of 3 meals for 12.60.
  for (int id : {516950, 516951})
    exec(S("insert into INDIVIDU (ID, NOM, PRENOM, BADGE, MODELEBADGE, DIVISION, REGIME, STATUT, ETABLISSEMENT, SEXE, "
           "QUOTIENT_FAMILIAL) values (%1, 'HOMONYME', 'Léa', null, 0, 2, 516000, 1, 1, 2, 1)").arg(id));
  // One passage for the first pupil and two for the second, with consecutive identifiers. They
  // carry no regime and no bracket, so TRANCHE_A can only come from the pupil's own record.
  int passage = 516950;
  for (int id : {516950, 516951, 516951})
    exec(S("insert into PASSAGE (ID, JOUR, HEURE, SERVICE, PRESTATION, MONTANT, INDIVIDU, REFUS, FORCED, REGIME, "
           "TYPE_PASSAGE, IDREPAS, TYPEBADGE) values (%1, '2025-02-12', '1899-12-30 12:00:00', 1, 1, 4.20, %2, 0, 0, "
           "null, 0, 2, 0)").arg(passage++).arg(id));
  const OR::SelectionQuotient s = selection("i.id in (516950, 516951)");
  // Column 8 is the number of meals, the first column in which the two lines differ; sorting by
  // name would leave their order open.
  EXPECT_EQ(lignes(OR::RequeteOrdreQuotient(s) + S(" order by 8")),
            (QStringList{S("HOMONYME|Léa||TRANCHE_A|TICKET QF|1ERE B|L|1|4.20|1.00"),
                         S("HOMONYME|Léa||TRANCHE_A|TICKET QF|1ERE B|L|2|8.40|2.00")}));
  EXPECT_EQ(lignes(OR::RequeteNombreParTranche(s)), QStringList{S("TRANCHE_A|3")});
}

TEST_F(OrdresRecettesEtatsTest, ReservationsNotTakenAndLaterOnesWithTheirAidNeverBelowZero) {
  const OR::SelectionQuotient s = selection("i.id in (516000, 516001)");
  // The flag asks for the reservations not taken when false and for the later ones when true; the
  // date is the last day of the period.
  EXPECT_EQ(lignes(OR::RequeteResas(s, false, E::Fin)),
            (QStringList{S("TRANCHE_A|1|4.20|1.00|0"), S("TRANCHE_B|1|1.00|2.00|0")}));
  EXPECT_EQ(lignes(OR::RequeteResas(s, true, E::Fin)), QStringList{S("TRANCHE_A|1|4.20|1.00|0")});
  struct Cas {
    const char *montant, *ticket, *aide;
  };
  // The aid is the price less what the family pays, held at zero: 4.20 - 1.00 = 3.20, while 1.00 -
  // 2.00 would be -1.00 and gives 0. Equal amounts give 0 as well.
  for (const Cas& c : {Cas{"4.20", "1.00", "3.20"}, Cas{"1.00", "2.00", "0"}, Cas{"2.00", "2.00", "0"}})
    EXPECT_EQ(OR::AideResa(M(c.montant), M(c.ticket)), M(c.aide)) << c.montant;
}

// Anna's reservation of the 24th carries TRANCHE_A itself, her reservation
// of the 20th gets it from her: one line of TRANCHE_A with both, not one
// line per way the bracket was found.
TEST_F(OrdresRecettesEtatsTest, ReservationsNotTakenGiveOneLinePerBracket) {
  // The reservation was recorded on the 17th for a meal on the 24th, and it is the day of the meal
  // that the reservation period is compared with. Its price differs from the other one's so that a
  // grouping by price would show as well.
  exec(S("insert into PASSAGE (ID, JOUR, HEURE, SERVICE, PRESTATION, MONTANT, INDIVIDU, REFUS, FORCED, PORTE_MONNAIE, "
         "REGIME, DATE_REPAS_RESA, QUOTIENT_FAMILIAL, IDREPAS, TYPEBADGE) values (516960, '2025-02-17', "
         "'1899-12-30 08:00:00', 4, 901, 3.80, 516000, 0, 0, 516000, null, '2025-02-24', 1, 2, 0)"));
  const OR::SelectionQuotient s = selection("i.id in (516000, 516001)");
  // One line for both reservations of TRANCHE_A: 4.20 + 3.80 = 8.00, and twice 1.00 = 2.00.
  EXPECT_EQ(lignes(OR::RequeteResas(s, false, E::Fin)),
            (QStringList{S("TRANCHE_A|2|8.00|2.00|0"), S("TRANCHE_B|1|1.00|2.00|0")}));
}

TEST_F(OrdresRecettesEtatsTest, FeesReachAnIndividualThroughHimselfHisDivisionAndHisRegime) {
  const QString where = S(" where R_FRAIS_ORDRE_RECETTES.INDIVIDU = 516000");
  // Sorted by fee, then by the last column, which says how the fee reached the pupil. This is why
  // the trip's division line comes before her individual one.
  EXPECT_EQ(lignes(OR::RequeteFraisLignes(where, S("8,11"))),
            (QStringList{S("516000|PERRIN|Anna|L|1ERE B|TICKET QF|Elèves|Cotisation FSE|2025-02-12|12.50|Régime"),
                         S("516000|PERRIN|Anna|L|1ERE B|TICKET QF|Elèves|Voyage Londres|2025-02-10|80.00|Division"),
                         S("516000|PERRIN|Anna|L|1ERE B|TICKET QF|Elèves|Voyage Londres|2025-02-11|75.00|Individu")}));
  // Totals by fee, whatever the way it reached her: the trip's 80.00 and 75.00 make 155.00 on 2
  // lines.
  EXPECT_EQ(lignes(OR::RequeteFraisTotaux(where)),
            (QStringList{S("Cotisation FSE|12.50|1"), S("Voyage Londres|155.00|2")}));
}

// ---------------------------------------------------------------- finance situations

TEST_F(OrdresRecettesEtatsTest, DisposableBadgesInEitherOrderAndTheAccountPage) {
  const QString sql = S("select count(*) from BADGE_JETABLE ");
  // The two texts themselves are compared, so the bounds have to be put in order before the
  // condition is written. A reversed "between" would match nothing.
  EXPECT_EQ(OR::ConditionBadgesJetables(S("309"), S("100"), QString()), OR::ConditionBadgesJetables(S("100"), S("309"), QString()));
  EXPECT_EQ(lignes(sql + OR::ConditionBadgesJetables(S("309"), S("100"), QString())), QStringList{S("2")});
  EXPECT_EQ(lignes(sql + OR::ConditionBadgesJetables(S("150"), S("105"), QString())), QStringList{S("1")});
  // The extra condition is added to the range and does not replace it: the one badge found just
  // above is not on account 2.
  EXPECT_EQ(lignes(sql + OR::ConditionBadgesJetables(S("150"), S("105"), S(" and BADGE_JETABLE.COMPTE in (2)"))), QStringList{S("0")});
  // The second character is the letter O. A bound that is not a number stops here with an Error,
  // before there is any condition to put in a statement.
  EXPECT_THROW(OR::ConditionBadgesJetables(S("1O"), S("100"), QString()), Error);
  EXPECT_EQ(lignes(OR::RequeteNombreComptesBadges()), QStringList{S("2")});
  // The page by account needs both the receipts report and more than one account. The three
  // refusals below each break one of the two.
  EXPECT_TRUE(OR::PageCompteBadges(OR::TypeBadgesJetables::Encaissements, 2));
  EXPECT_FALSE(OR::PageCompteBadges(OR::TypeBadgesJetables::Encaissements, 1));
  EXPECT_FALSE(OR::PageCompteBadges(OR::TypeBadgesJetables::OrdreRecettes, 2));
  EXPECT_FALSE(OR::PageCompteBadges(OR::TypeBadgesJetables::BordereauRemiseCheques, 2));
}

TEST_F(OrdresRecettesEtatsTest, RemittanceOrdersOnlyType2WithTheRegimeStoredOnThem) {
  // Denis is on QUOTIENT but his order stores no regime; Carla's cash is no order.
  EXPECT_EQ(lignes(S("select NOM, PRENOM, REGIME, NB_JOURS, PIECE from (") +
                   OR::RequeteRemisesOrdre(true, QString(), S(" and INDIVIDU.id in (516001, 516002, 516003)"), QString()) +
                   S(") order by PIECE")),
            (QStringList{S("PERRIN|Carla|QUOTIENT|5|516010"), S("PERRIN|Denis||3|516011"),
                         S("PERRIN|Basile|TICKET QF|2|516013")}));
}

TEST_F(OrdresRecettesEtatsTest, FeesAssignmentWithTheInactiveProductsPanelsThreeStates) {
  struct Cas {
    bool panneau, afficher, seulement;
    QStringList attendu;
    const char* ligne;
  };
  // The three possible lines of Anna's fees. The division's trip has no amount and no payment, and
  // its balance is 0.00, not null.
  const QString voyageDivision = S("Voyage Londres|||0.00|2025-02-10");
  // The balance is paid less due, so a debt is negative: 20.00 - 75.00 = -55.00.
  const QString voyageAnna = S("Voyage Londres|75.00|20.00|-55.00|2025-02-11");
  // Nothing has been paid and the column is empty, yet the balance is -12.50: a missing payment
  // counts as zero.
  const QString cotisation = S("Cotisation FSE|12.50||-12.50|2025-02-12");
  // The first two rows differ only in the panel. Hidden, it filters nothing even with both boxes
  // off; shown, the same two boxes off remove the inactive line.
  const Cas cas[] = {
      {false, false, false, {cotisation, voyageDivision, voyageAnna}, "panel hidden: every fee, the trip twice"},
      {true, false, false, {cotisation, voyageDivision}, "inactive products not shown: the inactive line left out"},
      {true, true, true, {voyageAnna}, "only the inactive ones"},
      {true, true, false, {cotisation, voyageDivision, voyageAnna}, "inactive products shown too"},
  };
  for (const Cas& c : cas) {
    OR::OptionsAffectation o;
    o.panneau = c.panneau;
    o.afficherInactifs = c.afficher;
    o.seulementInactifs = c.seulement;
    o.anneeCourante = 2024;
    // Sorting by fee and then by date separates the two lines of the trip, which have the same
    // name: the 10th, then the 11th.
    EXPECT_EQ(lignes(S("select Frais, montant, PAYE, solde, dateFrais from (") +
                     OR::RequeteAffectationFiche(o, S(" and INDIVIDU.id = 516000"), QString()) + S(") order by 1, 5")),
              c.attendu)
        << c.ligne;
  }
  OR::OptionsAffectation o;
  o.nonSoldes = true;
  o.aides = true;
  o.anneeCourante = 2024;
  // Not settled: the fee without a detail line and the trip partly paid.
  EXPECT_EQ(lignes(S("select count(*) from (") + OR::RequeteAffectationFiche(o, S(" and INDIVIDU.id = 516000"), QString()) + S(")")),
            QStringList{S("2")});
  // The database's own routine takes a null as zero, where a plain SQL addition would give null.
  EXPECT_EQ(lignes(S("select R from addval(null, 2.50)")), QStringList{S("2.50")});
}

TEST_F(OrdresRecettesEtatsTest, PhotocopierCountersAndTheCopiesStillPayable) {
  // Emma's first line holds together as 6 free copies less 5 used = 1 left, and 30 paid copies at
  // 0.10 = 3.00; the colour line as 2 at 0.50 = 1.00. The balance of 1.00 is that of her wallet,
  // repeated on both lines, so it must not be added up.
  EXPECT_EQ(lignes(S("select NOM, PRENOM, PRESTATION, MONTANTCONSO, TARIFUNITAIRE, GRATUITTARIF, GRATUITTOTAL, GRATUITCONSO, "
                     "GRATUITRESTANT, PAYANTCONSO, SOLDECLOTURER from (") +
                   OR::RequetePhotocopieSituation(OR::ConditionPhotocopie(S(" and INDIVIDU.id in (516004, 516005)"), false), S("3,4,9")) +
                   S(")")),
            (QStringList{S("PERRIN|Emma|Photocopieur|3.00|0.10|4|6|5|1|30|1.00"),
                         S("PERRIN|Emma|Photocopieur couleur|1.00|0.50|0|0|0|0|2|1.00"),
                         S("PERRIN|Félix|Photocopieur|0.00|0.10|4|4|0|4|0|0.00")}));
  // Last year's wallet is not this year's: the same rows with this year's balance.
  exec("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, TRIMESTRE, ANNEE, SOLDE_ANTERIEUR, PAYE, CONSOMME, SOLDECLOTURER)"
       " values (516099, 516004, 7, 0, 2023, 0, 5.00, 1.00, 4.00)");
  // The wallet gives 2.00 + 3.00 - 4.00 = 1.00. Were the year not part of the join, Emma's lines
  // would come twice, the second time with the 4.00 of the other wallet.
  EXPECT_EQ(lignes(S("select NOM, PRENOM, PRESTATION, SOLDE_ANTERIEUR, PAYE, CONSOMME, SOLDECLOTURER from (") +
                   OR::RequetePhotocopieSituation(OR::ConditionPhotocopie(S(" and INDIVIDU.id in (516004, 516005)"), false), S("3,4,9")) +
                   S(")")),
            (QStringList{S("PERRIN|Emma|Photocopieur|2.00|3.00|4.00|1.00"),
                         S("PERRIN|Emma|Photocopieur couleur|2.00|3.00|4.00|1.00"),
                         S("PERRIN|Félix|Photocopieur|0.00|0.00|0.00|0.00")}));
  exec("delete from PORTE_MONNAIE where ID = 516099");
  // Only those who copied.
  EXPECT_EQ(lignes(S("select count(*) from (") +
                   OR::RequetePhotocopieSituation(OR::ConditionPhotocopie(S(" and INDIVIDU.id in (516004, 516005)"), true), QString()) +
                   S(")")),
            QStringList{S("2")});
  struct Cas {
    const char *solde, *tarif;
    int payantConso;
    int restant, total;
  };
  // Whole copies, as the photocopier's own account counts them: a balance
  // that is not a multiple of the tariff pays the copies below it.
  for (const Cas& c : {Cas{"1.00", "0.10", 30, 10, 40}, Cas{"1.00", "0.50", 2, 2, 4}, Cas{"0", "0.10", 0, 0, 0},
                       Cas{"-2.00", "0.10", 3, 0, 3}, Cas{"1.00", "0", 5, 0, 5}, Cas{"2.99", "0.15", 1, 19, 20},
                       Cas{"1.00", "0.30", 0, 3, 3}}) {
    // The balance divided by the tariff and cut to whole copies: 2.99 / 0.15 gives 19, and 1.00 /
    // 0.30 gives 3. A negative balance gives 0, and so does a tariff of zero, which must not be
    // divided by.
    EXPECT_EQ(OR::PayantRestant(M(c.solde), M(c.tarif)), c.restant) << c.solde << " " << c.tarif;
    // The total adds the copies already paid for to those the balance still covers: 1 + 19 = 20.
    // Where nothing can be covered it stays at the copies made, as with 3 on a balance of -2.00.
    EXPECT_EQ(OR::PayantTotal(c.payantConso, M(c.solde), M(c.tarif)), c.total) << c.solde << " " << c.tarif;
  }
}

// ---------------------------------------------------------------- days by family quotient

TEST_F(OrdresRecettesEtatsTest, RemittanceOrderDaysPerRegimeAndBracket) {
  Transaction tr(*db, Isolation::ReadOnly);
  const QList<OR::LignePivot> p = OR::CalculerJoursRO(
      tr, OR::ConditionRemisesOrdreQF(S(" and PORTE_MONNAIE.annee = 2024 and PORTE_MONNAIE.trimestre = 2 "
                                        "and INDIVIDU.id in (516001, 516002, 516003)")));
  // An ASSERT and not an EXPECT: the lines below index the list, which would be read out of range
  // if rows were missing. The order is by regime name, the empty one first.
  ASSERT_EQ(p.size(), 3);
  // No regime on Denis's order: one row with an empty name.
  EXPECT_EQ(p[0].regime, QString());
  EXPECT_EQ(p[0].jours.value(S("E")), 3);
  EXPECT_EQ(p[0].total, 3);
  EXPECT_EQ(p[0].FT, QString());
  EXPECT_EQ(p[1].regime, S("QUOTIENT"));
  EXPECT_EQ(p[1].jours.value(S("B")), 5);
  // The kind of regime follows from the regime itself, so Denis's row, which has none, keeps this
  // text empty.
  EXPECT_EQ(p[1].FT, S("Forfait"));
  // Basile has no bracket: Aucun and the total only.
  EXPECT_EQ(p[2].regime, S("TICKET QF"));
  EXPECT_EQ(p[2].jours.value(S("Aucun")), 2);
  EXPECT_EQ(p[2].total, 2);
  EXPECT_EQ(p[2].FT, S("Ticket"));
  ClientDataSet ds;
  // Each line of the pivot becomes a record and each bracket letter a field. The 3 read under "E"
  // is Denis's, from the first line, so the data set has to be left on its first record.
  OR::RemplirPivot(p, false, ds);
  EXPECT_EQ(ds.RecordCount(), 3);
  EXPECT_EQ(ds.FieldByName(S("E")).AsInteger(), 3);
}

TEST_F(OrdresRecettesEtatsTest, FlatRateDaysFollowTheReconstatedPeriodsAndTheirRegimes) {
  Transaction tr(*db, Isolation::ReadOnly);
  const QList<OR::LignePivot> p = OR::CalculerJoursForfait(tr, OR::ConditionForfaitQF(S(" and INDIVIDU.id in (516002, 516003)")), 2);
  // The row is looked up by the regime's identifier because the test does not rely on how many
  // other regimes come back or in what order.
  const auto quotient = std::find_if(p.begin(), p.end(), [](const OR::LignePivot& l) { return l.regimeID == 901; });
  // Must stop the test when the regime is missing, since the iterator is dereferenced right after.
  ASSERT_NE(quotient, p.end());
  // Carla: period 1 on QUOTIENT (10 days, her order's 5 to deduct); period
  // 2 on TICKET, no family-quotient flat rate: skipped.
  EXPECT_EQ(quotient->jours.value(S("B")), 10);
  EXPECT_EQ(quotient->joursRO.value(S("B")), 5);
  EXPECT_EQ(quotient->total, 10);
  EXPECT_EQ(quotient->totalRO, 5);
  // Denis: the tariff's days of the quarter (none given), no regime on his order.
  EXPECT_EQ(quotient->jours.value(S("E")), 0);
  EXPECT_EQ(quotient->joursRO.value(S("E")), 0);
  EXPECT_EQ(OR::GetJoursRORegime(tr, E::Carla, 901, 2), 5);
  // The order belongs to quarter 2, so the same pupil and regime have no days to deduct in quarter
  // 1.
  EXPECT_EQ(OR::GetJoursRORegime(tr, E::Carla, 901, 1), 0);
}

// A remittance order's days count once, however many lines it was ventilated
// on, and never through a line taken off it in the movement's editor.
TEST_F(OrdresRecettesEtatsTest, AnOrdersDaysCountOnceWhateverItsLines) {
  // Carla's order of 5 days: its 10.00 now on two lines of her wallet, a
  // third line taken off.
  exec("update VENTILATION set MONTANT = 6.00 where ID = 516010");
  exec("insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, COMPTE, PRELEVEMENT, SUPPRESSION, VENTIL_ON) "
       "values (516990, 516010, 516005, 4.00, 1, 0, 0, 0)");
  // The removed line is on the same wallet and the same order. Summing the days over the joined
  // lines would give 10 with the two live ones and 15 with this one.
  exec("insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, COMPTE, PRELEVEMENT, SUPPRESSION, VENTIL_ON, "
       "DATE_DELETE) values (516991, 516010, 516005, 10.00, 1, 0, 1, 0, '2025-02-07')");
  Transaction tr(*db, Isolation::ReadOnly);
  const QList<OR::LignePivot> p = OR::CalculerJoursRO(
      tr, OR::ConditionRemisesOrdreQF(S(" and PORTE_MONNAIE.annee = 2024 and PORTE_MONNAIE.trimestre = 2 "
                                        "and INDIVIDU.id in (516001, 516002, 516003)")));
  ASSERT_EQ(p.size(), 3);
  EXPECT_EQ(p[1].regime, S("QUOTIENT"));
  EXPECT_EQ(p[1].jours.value(S("B")), 5);
  EXPECT_EQ(p[1].total, 5);
  // The days to deduct are reached by two other paths as well, this function and the flat-rate
  // pivot below; all three have to give 5.
  EXPECT_EQ(OR::GetJoursRORegime(tr, E::Carla, 901, 2), 5);
  const QList<OR::LignePivot> f =
      OR::CalculerJoursForfait(tr, OR::ConditionForfaitQF(S(" and INDIVIDU.id in (516002, 516003)")), 2);
  const auto quotient = std::find_if(f.begin(), f.end(), [](const OR::LignePivot& l) { return l.regimeID == 901; });
  ASSERT_NE(quotient, f.end());
  EXPECT_EQ(quotient->totalRO, 5);
}

// A family-quotient flat regime priced for lunch and for dinner (two flat
// tariffs): one row of the regime, and each pupil's days and remittance
// orders' days counted once (his regime's longest tariff for the days of
// the quarter), never once per tariff.
TEST_F(OrdresRecettesEtatsTest, ARegimeOfTwoFlatTariffsCountsEachPupilOnce) {
  // The two tariffs are given different days for quarter 2, 10 here and 12 on the new one, so the
  // result shows which of them was used.
  exec("update TARIF set JOUR2 = 10 where ID = 907");
  exec("insert into TARIF (ID, PRESTATION, REGIME, TARIF1, TARIF2, TARIF3, JOUR2, FORFAIT_TICKET, PREPAIEMENT, "
       "USE_QUOTIENT_FAMILIAL, ANNEE) values (516900, 2, 901, 30, 30, 30, 12, 1, 1, 1, 2024)");
  Transaction tr(*db, Isolation::ReadOnly);
  const QList<OR::LignePivot> p =
      OR::CalculerJoursForfait(tr, OR::ConditionForfaitQF(S(" and INDIVIDU.id in (516002, 516003)")), 2);
  // find_if alone would stop at the first row and hide a second one for the same regime.
  EXPECT_EQ(std::count_if(p.begin(), p.end(), [](const OR::LignePivot& l) { return l.regimeID == 901; }), 1);
  const auto quotient = std::find_if(p.begin(), p.end(), [](const OR::LignePivot& l) { return l.regimeID == 901; });
  ASSERT_NE(quotient, p.end());
  // Carla's reconstated period on QUOTIENT: 10 days, her order's 5.
  EXPECT_EQ(quotient->jours.value(S("B")), 10);
  EXPECT_EQ(quotient->joursRO.value(S("B")), 5);
  // Denis: the days of the longer tariff.
  EXPECT_EQ(quotient->jours.value(S("E")), 12);
  // Carla's 10 and Denis's 12. Adding Denis's days for each tariff would give him 10 + 12 = 22 on
  // his own, and the order's 5 days would likewise become 10.
  EXPECT_EQ(quotient->total, 22);
  EXPECT_EQ(quotient->totalRO, 5);
}

TEST_F(OrdresRecettesEtatsTest, BracketColumnsLettersAndQuarters) {
  struct Col {
    const char *designation, *colonne;
  };
  // Surrounding spaces are ignored and one letter must remain, alone or after "TRANCHE_".
  // "TRANCHE_12" has two characters left and "BASE" merely ends in a letter that is also a column,
  // so both go to Aucun.
  for (const Col& c : {Col{"TRANCHE_A", "A"}, Col{" TRANCHE_J ", "J"}, Col{"E", "E"}, Col{"TRANCHE_12", "Aucun"},
                       Col{"", "Aucun"}, Col{"BASE", "Aucun"}})
    EXPECT_EQ(OR::ColonneTranche(S(c.designation)), S(c.colonne)) << c.designation;
  // The letter's amount is the price less 0.20, already formatted as text: 3.20 gives 3.00.
  EXPECT_EQ(OR::MontantLettre(M("3.20")), MontantToStr(M("3.00")));
  {
    Transaction tr(*db, Isolation::ReadOnly);
    // Whole maps are compared, so the test also fails if a letter other than E appears.
    const QMap<QString, QString> v = OR::VariablesLettres(tr);
    // "E": 3.10 against the collège base, less 0.20.
    EXPECT_EQ(v, (QMap<QString, QString>{{S("E"), MontantToStr(M("2.90"))}}));
  }
  using L = QList<std::pair<int, QString>>;
  EXPECT_EQ(OR::TrimestresRemisesOrdre(2024, 2024, 2),
            (L{{1, S("Trimestre 1")}, {2, S("Trimestre 2")}, {3, S("Trimestre suivant")}}));
  // The current year and quarter decide the third entry. In quarter 2 of the current year it is
  // the next quarter; for a past year, or once quarter 3 is reached, it is quarter 3 by its
  // number. Year 0 gives an empty list.
  EXPECT_EQ(OR::TrimestresRemisesOrdre(2023, 2024, 2), (L{{1, S("Trimestre 1")}, {2, S("Trimestre 2")}, {3, S("Trimestre 3")}}));
  EXPECT_EQ(OR::TrimestresRemisesOrdre(2024, 2024, 3), (L{{1, S("Trimestre 1")}, {2, S("Trimestre 2")}, {3, S("Trimestre 3")}}));
  EXPECT_EQ(OR::TrimestresRemisesOrdre(0, 2024, 2), L{});
  EXPECT_EQ(OR::TrimestresForfait(1), (L{{1, S("Trimestre 1")}}));
  EXPECT_EQ(OR::TrimestresForfait(3), (L{{1, S("Trimestre 1")}, {2, S("Trimestre 2")}, {3, S("Trimestre 3")}}));
  // The label is compared without regard to case, and it is refused only in quarter 3, which has
  // no next quarter in the year. In quarter 2 the same choice is accepted.
  EXPECT_TRUE(OR::TrimestreSuivantRefuse(S("Trimestre Suivant"), 3));
  EXPECT_FALSE(OR::TrimestreSuivantRefuse(S("Trimestre suivant"), 2));
  EXPECT_FALSE(OR::TrimestreSuivantRefuse(S("Trimestre 3"), 3));
}

TEST_F(OrdresRecettesEtatsTest, EveryStatementVariantIsPreparedByTheServer) {
  // The statements are only collected here and prepared together at the end. Preparing makes the
  // server check syntax, tables and columns without needing any rows, so the filters may name
  // identifiers that do not exist.
  QStringList textes;
  for (int service : {1, 5, 9, 7})
    for (bool qf : {false, true})
      textes << OR::RequeteIndividus(service, qf, 2024, S(" where INDIVIDU.division in (2)"), S("3,4"))
             << OR::RequeteIndividus(service, qf, 2024, QString(), qf ? S("QF.designation") : S("8,3,4"));
  textes << OR::RequeteIndividusOneService(S(" where INDIVIDU.regime in (3)"), S("7,3,4"));
  for (int service : {1, 5, 9, 7, 6})
    for (bool cafet : {false, true})
      textes << OR::TTotauxOrdreRecettes(service, cafet, true, S(" and (PASSAGE.lecteur in (1) or PASSAGE.lecteur is null)"))
                    .TextesRequetes();
  // Every optional filter is filled in so that all the pieces of SQL appear in the texts. Those on
  // the passage use the alias p and those on the pupil i, as a bracket or regime can come from
  // either.
  OR::SelectionQuotient s = selection("");
  s.individus = OR::ConditionIndividusQuotient(QString(), S(" and i.division in (2) and i.statut in (1)"),
                                               S(" and i.regime in (516000)"), S(" and p.regime in (516000)"));
  s.tranchesPassage = S(" and p.Quotient_familial in (1, 2)");
  s.tranchesIndividu = S(" and I.Quotient_familial in (1, 2)");
  s.regimesPassage = S(" and p.regime in (516000)");
  s.regimesIndividu = S(" and i.regime in (516000)");
  textes << OR::RequeteOrdreQuotient(s) << OR::RequeteNombreParTranche(s) << OR::RequeteResas(s, false, E::Fin)
         << OR::RequeteResas(s, true, E::Fin) << OR::RequeteFraisLignes(S(" where R_FRAIS_ORDRE_RECETTES.FRAIS in (1)"), S("9,2,3,1,8"))
         << OR::RequeteFraisTotaux(QString());
  for (bool aide : {false, true})
    textes << OR::RequeteBadgesJetables(aide, OR::ConditionBadgesJetables(S("0"), S("999999"), S(" and BADGE_JETABLE.MODE in (1)")),
                                        S("MODE,DEBUT"));
  textes << OR::RequeteNombreComptesBadges() << OR::RequeteComptesBadges();
  for (bool qf : {false, true})
    textes << OR::RequeteRemisesOrdre(qf, S(", FINANCES.USER_LOGIN as LOGIN "),
                                      S(" and FINANCES.TRIMESTRE in (1) and INDIVIDU.QUOTIENT_FAMILIAL in (1)"), S("11,14"));
  textes << OR::RequeteSituationFrais(S(" and INDIVIDU.division in (2)"), S("3,4,2"));
  for (bool aides : {false, true})
    for (bool panneau : {false, true})
      for (bool seul : {false, true}) {
        // Filled by position, so a change in the order of the structure's fields would silently
        // change which options are covered. The same flag drives two neighbouring fields, and
        // aides drives two others.
        OR::OptionsAffectation o{aides, panneau, seul, seul, aides, 2024};
        textes << OR::RequeteAffectationFiche(o, S(" fl.date_Frais between '2025-01-01' and '2025-12-31' and INDIVIDU.division in (2)"),
                                              S("FRAIS,NOM,PRENOM,DATEFRAIS"));
      }
  textes << OR::RequetePhotocopieSituation(OR::ConditionPhotocopie(S(" and P.ID in (903)"), true), S("2,3,4,1"))
         << OR::RequeteAnneesRemisesOrdre()
         << OR::RequeteJoursRO(OR::ConditionRemisesOrdreQF(S(" and INDIVIDU.ETABLISSEMENT in (1) and porte_monnaie.annee = 2024")));
  // The whole list is compared with an empty one, so a failure prints what came back and not just
  // a count.
  EXPECT_EQ(PreparerRequetes(*db, textes), QStringList());
}

}  // namespace
