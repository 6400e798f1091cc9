/*
 * Computes a balance line per person for an ORT order, stores the order with its lines, and lays
 * the lines out for the report. TCalculORT gathers the amounts from the balance engine and from
 * SQL, then CalculerLigne combines them without touching the database. A period is measured by two
 * totals, one since its first day and one since the day after its last, whose difference is the
 * period. PreparerRequetes has to run before Calculer for a linked order, because it alone loads
 * the parent's lines. Valider writes under a named lock and RemplirEtat builds the sorted rows.
 */
#include "banking/ordre_recettes_valider.h"
#include "aids/bourse_dm.h"
#include "aids/quotient_familial_aide.h"
#include "finance/calcul_soldes.h"
#include "finance/porte_monnaie.h"
#include "foundation/common/amount_routines.h"
#include "foundation/data/named_lock.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/base/date_time.h"
#include "platform/data/field_value.h"
#include "platform/data/sql_connection.h"
#include "platform/db/attachment.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <algorithm>

namespace ORT {

namespace {
// A sum over no rows is null in SQL; it counts as zero here, so the callers need no test of their
// own.
Money montant(const QVariant& v) { return v.isValid() && !v.isNull() ? FieldValue::toMoney(v) : Money(); }
const Money Zero;

// The statements of the computation, by their place in TCalculORT's list.
enum Requete { Procedure, Ventilations, Repas, Reservations, Cafet, TrimestrePrecedent, AidesResa, NbRequetes };

// Indexed by Requete, so texts and enumerators must keep the same order. The question marks are
// bound by position in the Totaux and LireSources methods; moving one here means changing the
// setParam calls there.
const char* const kTextes[NbRequetes] = {
    // Procedure
    "select p.EMIS, p.RECU, p.ENCAISSE, p.NBPASSAGE, p.CONSOMME, p.VIREMENT_BOURSES "
    "from OR_EMIS_RECU_ENC_CONSO_BOURS(?, ?, ?) p",
    // Ventilations
    "select f.TYPE_ENREG, v.PRELEVEMENT, v.MONTANT from VENTILATION v "
    "join PORTE_MONNAIE pm on v.PORTE_MONNAIE = pm.ID join FINANCES f on f.ID = v.ENCAISSEMENT "
    "where pm.INDIVIDU = ? and pm.SERVICE = 1 and (pm.SOUS_SERVICE = 2 or pm.SOUS_SERVICE is null) "
    "and f.DATE_ENCAISSEMENT >= ? and coalesce(v.SUPPRESSION, 0) = 0",
    // Repas: %1 the restaurant's services
    "select count(*), sum(coalesce(p.MONTANT, 0)) from PASSAGE p join PORTE_MONNAIE pm on pm.ID = p.PORTE_MONNAIE "
    "where p.INDIVIDU = ? and (coalesce(p.REFUS, 0) = 0 or p.FORCED = 1) and p.MONTANT <> 0 "
    "and pm.SERVICE = 1 and (pm.SOUS_SERVICE = 2 or pm.SOUS_SERVICE is null) "
    "and ((p.SERVICE in (%1) and p.JOUR >= ?) or (p.SERVICE = 4 and p.DATE_REPAS_RESA >= ?))",
    // Reservations
    "select sum(coalesce(p.MONTANT, 0)) from PASSAGE p join PORTE_MONNAIE pm on pm.ID = p.PORTE_MONNAIE "
    "where p.INDIVIDU = ? and (coalesce(p.REFUS, 0) = 0 or p.FORCED = 1) and p.MONTANT <> 0 "
    "and pm.SERVICE = 1 and (pm.SOUS_SERVICE = 2 or pm.SOUS_SERVICE is null) "
    "and p.SERVICE = 4 and p.DATE_REPAS_RESA >= ?",
    // Cafet
    "select count(*), sum(coalesce(p.MONTANT, 0)) from PASSAGE p join PORTE_MONNAIE pm on pm.ID = p.PORTE_MONNAIE "
    "where p.INDIVIDU = ? and p.SERVICE = 5 and p.MONTANT > 0 and (coalesce(p.REFUS, 0) = 0 or p.FORCED = 1) "
    "and pm.SERVICE = 1 and (pm.SOUS_SERVICE = 2 or pm.SOUS_SERVICE is null) and p.JOUR >= ?",
    // TrimestrePrecedent
    "select pm.BOURSES, pm.AIDES from PORTE_MONNAIE pm where pm.INDIVIDU = ? and pm.SERVICE = 1 "
    "and pm.SOUS_SERVICE = 2 and pm.TRIMESTRE = (select pg.TRIMESTRECOURANT - 1 from PARAMETRES_GENERAUX pg) "
    "and pm.ANNEE = (select pg.ANNEECOURANTE from PARAMETRES_GENERAUX pg)",
    // AidesResa
    "select sum(presa.MONTANT - qfa.MONTANT_TICKET) from PASSAGE presa "
    "join QUOTIENT_FAMILIAL qfa on qfa.ID = presa.QUOTIENT_FAMILIAL "
    "and qfa.ANNEE = (select pg.ANNEECOURANTE from PARAMETRES_GENERAUX pg) "
    "left join PASSAGE presto on presto.RESERVATION = presa.ID "
    "join PORTE_MONNAIE pm on pm.ID = presa.PORTE_MONNAIE "
    "and pm.ANNEE = (select pg.ANNEECOURANTE from PARAMETRES_GENERAUX pg) "
    "where presa.SERVICE = 4 and (presa.REFUS = 0 or presa.FORCED = 1) and presto.RESERVATION is null "
    "and presa.INDIVIDU = ? and presa.DATE_REPAS_RESA >= ? and presa.DATE_REPAS_RESA <= ?",
};
}  // namespace

// ---------------------------------------------------------------- the rules

Money BoursesDeduites(Money S, Money B, Money A, bool payeExcedant) {
  // S is the balance before deductions, B the bourses and A the aides still to deduct. A negative
  // B is returned as it is, which takes back what was deducted in excess.
  const Money negatifB = B < Zero ? B : Zero;
  if (B <= Zero && A <= Zero) return negatifB;
  // A balance that is not in debt needs nothing from the bourses when payeExcedant is set.
  if (S >= Zero && payeExcedant) return negatifB;
  if (-S >= B + A) return B;
  if (-S >= B) return B;
  if (!payeExcedant) return B;
  // Reached only when payeExcedant is set, S is negative and the debt is below B, so the result
  // lies between 0 and B. With S = -30, B = 50 and A = 10 it is 30, and the final balance is -30 +
  // 30 + 10 = 10. Without payeExcedant the line above returns the full 50 and the balance ends at
  // 30.
  return -S;
}

// Works on its arguments alone. debut holds the totals since the first day of the period, fin
// those since the day after its last; parent is a default value, with existe false, when the
// person has no line in the parent order.
Ligne CalculerLigne(const Options& o, const Sources& s, const Totaux& debut, const Totaux& fin,
                    const LigneParent& parent) {
  Ligne l;
  Money aidesTrimestre, boursesTrimestre, boursesDeja, aidesDeja, boursesReste, aidesReste;
  Money dejaNoOGIL, dejaOGIL, dejaResa, soldeFinParent;
  bool qfCalcule = false;
  if (o.boursesAides) {
    // The ticket aids of the whole term are replaced by those of the period. With 100 computed, of
    // which 40 are ticket aids, and 15 for the period, the result is 100 - 40 + 15 = 75.
    aidesTrimestre = s.aidesCalcul - s.aidesTicketRepas;
    if (o.quotientFamilial && s.aideQuotientTicket != Zero) {
      qfCalcule = true;
      // The same exchange for the quotient part: from 75, a term amount of 30 and a period amount
      // of 10 give 75 - 30 + 10 = 55.
      aidesTrimestre = aidesTrimestre - s.aideQuotientTicket + s.aideQFPeriode;
    }
    if (s.aidesTicketRepas != Zero) aidesTrimestre += s.aideTicketRepasPeriode;
    boursesTrimestre = s.boursesTotal;
    if (o.lie && parent.existe) {
      // The parent's line carries its own deduction and what came before it, so adding the two
      // covers the whole chain: 20 deducted by the parent and 30 before it make 50.
      boursesDeja = parent.boursesDeduit + parent.boursesDejaDeduit;
      aidesDeja = parent.aidesDeduit + parent.aidesDejaDeduit;
      // The chain's total may run across a change of term. When the parent belongs to another
      // term, the amounts of the previous term are taken off, leaving what counts against the
      // current one.
      if (!o.parentTrimestreCourant) {
        boursesDeja -= s.precedentBourses;
        aidesDeja -= s.precedentAides;
      }
      if (o.detailAides) {
        dejaNoOGIL = parent.aidesDeduitNoOGIL + parent.aidesDejaDeduitNoOGIL;
        dejaOGIL = parent.aidesDeduitOGIL + parent.aidesDejaDeduitOGIL;
        dejaResa = parent.aidesDeduitResaNoConso + parent.aidesDejaDeduitResaNoConso;
      }
      soldeFinParent = parent.soldeFin;
    }
    // Can be negative when more was deducted earlier than the term now grants: 40 granted and 50
    // deducted give -10, which BoursesDeduites passes on as a correction.
    boursesReste = boursesTrimestre - boursesDeja;
    aidesReste = aidesTrimestre - aidesDeja;
  }
  // The term's bourses and aides are taken out of today's balance first; the deductions are added
  // back further down, one by one.
  const Money sansDeduction = s.soldeActuel - boursesTrimestre - aidesTrimestre;
  l.soldeSansDeduction = sansDeduction;
  l.debut = debut;
  l.fin = fin;
  // Goes back from today to the start of the period by undoing every movement since then: money
  // received or collected is subtracted, money issued or consumed is added back. With 20 today, 50
  // received and 30 consumed since the first day, the balance was 20 - 50 + 30 = 0, before adding
  // what earlier orders deducted.
  l.soldeDebut = sansDeduction - debut.recu - debut.encaisse + debut.emis + debut.consomme + boursesDeja + aidesDeja;
  // The same calculation with the totals after the period, so movements later than the last day do
  // not weigh on the final balance.
  const Money S = sansDeduction - fin.recu - fin.encaisse + fin.emis + fin.consomme + boursesDeja + aidesDeja;
  Money boursesDeduit, aidesDeduit;
  if (o.boursesAides) {
    // The aides are taken in full. Only the bourses are limited by the debt, and their limit
    // depends on the aides as well.
    aidesDeduit = aidesReste;
    boursesDeduit = BoursesDeduites(S, boursesReste, aidesReste, s.payeExcedant);
    l.soldeFin = S + boursesDeduit + aidesDeduit;
  } else {
    l.soldeFin = S;
  }
  l.soldeDebutDelta = l.soldeDebut - soldeFinParent;
  if (o.boursesAides) {
    l.boursesDeduit = boursesDeduit;
    l.boursesDejaDeduit = boursesDeja;
    // What the term still has to give after this order: with 100 granted, 30 deducted now and 50
    // before, 20 remain.
    l.boursesDeduitReste = boursesTrimestre - boursesDeduit - boursesDeja;
    l.boursesDeduitTrimestre = boursesTrimestre;
    l.aidesDeduit = aidesDeduit;
    l.aidesDejaDeduit = aidesDeja;
    if (o.detailAides) {
      l.aidesDeduitNoOGIL = s.aidesTotal - s.aideQuotientTicket - dejaNoOGIL;
      // Zero stands in for the period amount when the quotient exchange above was not made, so the
      // line then holds only the reversal of what was deducted before.
      l.aidesDeduitOGIL = (qfCalcule ? s.aideQFPeriode : Zero) - dejaOGIL;
      l.aidesDeduitResaNoConso = s.aidesResaNonConsommees - dejaResa;
      l.aidesDejaDeduitNoOGIL = dejaNoOGIL;
      l.aidesDejaDeduitOGIL = dejaOGIL;
      l.aidesDejaDeduitResaNoConso = dejaResa;
    }
  }
  // Both totals run up to today, so their difference is the period: 40 meals since the first day
  // and 12 since the day after the last give 28. The amounts below follow the same rule.
  l.nrepas = debut.nbRepas - fin.nbRepas;
  l.conso = debut.consomme - fin.consomme;
  if (o.separeResa) {
    l.consoResa = debut.consommeResa - fin.consommeResa;
    // The reservations are already part of conso, so the rest is found by subtraction and the two
    // always add up to it.
    l.consoResto = l.conso - l.consoResa;
  }
  l.encaisse = debut.encaisse - fin.encaisse;
  l.emis = debut.emis - fin.emis;
  l.recu = debut.recu - fin.recu;
  // 0 is an order without a parent, 1 a person also present in the parent, 2 a person new since
  // the parent. RemplirEtat adds 3 for those who are only in the parent.
  if (!o.lie) {
    l.typeRecord = 0;
  } else if (parent.existe) {
    l.typeRecord = 1;
    l.ortParent = o.parent;
  } else {
    l.typeRecord = 2;
  }
  return l;
}

// ---------------------------------------------------------------- the computation

TCalculORT::TCalculORT(const Options& o)
    : o_(o), moteur_(std::make_unique<TCalculSoldes>()), quotient_(std::make_unique<TQuotientFamilialAide>()) {
  moteur_->CreerModules();
  // One empty slot per statement; requete and PreparerRequetes create the statements in them.
  requetes_.resize(NbRequetes);
}

// Defined here, where the classes held by the unique_ptr members are complete, as deleting them
// requires.
TCalculORT::~TCalculORT() = default;

// Lists the statements these options will run. Without separeResa the procedure gives the totals
// and the cafeteria is added by a statement of its own, for service 1 only. With it, three
// statements replace the procedure and the cafeteria is covered by the service list "1, 5" of the
// meals.
QStringList TCalculORT::TextesRequetes() const {
  QStringList t;
  if (!o_.separeResa) {
    t << S(kTextes[Procedure]);
    if (o_.cafetLiee && o_.service == 1) t << S(kTextes[Cafet]);
  } else {
    t << S(kTextes[Ventilations]) << S(kTextes[Repas]).arg(o_.cafetLiee ? S("1, 5") : S("1"))
      << S(kTextes[Reservations]);
  }
  if (o_.boursesAides && o_.lie && !o_.parentTrimestreCourant) t << S(kTextes[TrimestrePrecedent]);
  if (o_.boursesAides && o_.detailAides) t << S(kTextes[AidesResa]);
  return t;
}

// Returns the statement for this index, closed and ready for new parameters, creating it at first
// use. Statements belong to a transaction, so all of them are dropped when another one is passed.
Statement& TCalculORT::requete(Transaction& tr, int indice) {
  if (tr_ != &tr) {
    for (auto& r : requetes_) r.reset();
    tr_ = &tr;
  }
  auto& r = requetes_[indice];
  if (!r) {
    QString texte = S(kTextes[indice]);
    if (indice == Repas) texte = texte.arg(o_.cafetLiee ? S("1, 5") : S("1"));
    r = std::make_unique<Statement>(tr, texte);
  }
  // The previous person's result may still be open; it is closed before the parameters are bound
  // again.
  r->close();
  return *r;
}

// Creates in advance the statements the options need and loads the parent's lines. Call it once
// with the transaction that will serve the Calculer calls.
void TCalculORT::PreparerRequetes(Transaction& tr) {
  for (auto& r : requetes_) r.reset();
  tr_ = &tr;
  const QStringList textes = TextesRequetes();
  for (int i = 0; i < NbRequetes; ++i) {
    QString texte = S(kTextes[i]);
    if (i == Repas) texte = texte.arg(o_.cafetLiee ? S("1, 5") : S("1"));
    // The choice is made by comparing texts, so the %1 must be filled here exactly as in
    // TextesRequetes.
    if (textes.contains(texte)) requetes_[i] = std::make_unique<Statement>(tr, texte);
  }
  lignesParent_.clear();
  // Without a parent the hash stays empty, and Calculer then gives CalculerLigne a default parent
  // line.
  if (!o_.lie || o_.parent <= 0) return;
  // The values are read by position below; note that the OGIL amounts come before the NOOGIL ones
  // in this list.
  Statement s(tr, S("select o.INDIVIDU, o.BOURSES_DEDUIT, o.BOURSES_DEJA_DEDUIT, o.AIDES_DEDUIT, o.AIDES_DEJA_DEDUIT, "
                    "o.AIDES_DEDUIT_OGIL, o.AIDES_DEDUIT_NOOGIL, o.AIDES_DEDUIT_RESANOCONSO, o.AIDES_DEJADEDUIT_OGIL, "
                    "o.AIDES_DEJADEDUIT_NOOGIL, o.AIDES_DEJADEDUIT_RESANOCONSO, o.SOLDEFIN "
                    "from ORT_INDIVIDU o where o.ORT = ?"));
  s.setParam(0, o_.parent);
  s.open();
  while (s.next()) {
    LigneParent p;
    p.existe = true;
    p.boursesDeduit = montant(s.value(1));
    p.boursesDejaDeduit = montant(s.value(2));
    p.aidesDeduit = montant(s.value(3));
    p.aidesDejaDeduit = montant(s.value(4));
    p.aidesDeduitOGIL = montant(s.value(5));
    p.aidesDeduitNoOGIL = montant(s.value(6));
    p.aidesDeduitResaNoConso = montant(s.value(7));
    p.aidesDejaDeduitOGIL = montant(s.value(8));
    p.aidesDejaDeduitNoOGIL = montant(s.value(9));
    p.aidesDejaDeduitResaNoConso = montant(s.value(10));
    p.soldeFin = montant(s.value(11));
    // Kept by person, so the calculation of each line needs no query on the parent.
    lignesParent_.insert(s.value(0).toInt(), p);
  }
}

// Totals from the given day up to now, as the procedure returns them, rounded here. No row means
// zero everywhere. consommeResa is left at zero, since only TotauxRequetes separates the
// reservations.
Totaux TCalculORT::TotauxProcedure(Transaction& tr, int individu, const QDate& depuis) {
  Statement& s = requete(tr, Procedure);
  s.setParam(0, individu);
  s.setParam(1, o_.service);
  s.setParam(2, depuis);
  s.open();
  Totaux t;
  if (s.next()) {
    t.emis = ArrondiMonetaire(montant(s.value(0)));
    t.recu = ArrondiMonetaire(montant(s.value(1)));
    t.encaisse = ArrondiMonetaire(montant(s.value(2)));
    t.nbRepas = s.value(3).toInt();
    t.consomme = ArrondiMonetaire(montant(s.value(4)));
    t.boursesVirement = ArrondiMonetaire(montant(s.value(5)));
  }
  s.close();
  return t;
}

Totaux TCalculORT::TotauxRequetes(Transaction& tr, int individu, const QDate& depuis) {
  Totaux t;
  {
    Statement& s = requete(tr, Ventilations);
    s.setParam(0, individu);
    // DATE_ENCAISSEMENT is compared with midnight, so the whole first day is included.
    s.setParam(1, QDateTime(depuis, QTime(0, 0)));
    s.open();
    while (s.next()) {
      const QVariant type = s.value(0);
      const bool encaissement = !type.isNull() && type.toInt() == 1;
      const Money m = montant(s.value(2));
      if (encaissement) t.encaisse += m;
      // The tests are not exclusive of the one above: a type 1 line with PRELEVEMENT at 1 counts
      // as collected and as issued. After that, PRELEVEMENT wins over type 8, type 8 goes to the
      // bourses transfers, and what is left counts as received unless it is type 1.
      if (!s.value(1).isNull() && s.value(1).toInt() == 1) t.emis += m;
      else if (!type.isNull() && type.toInt() == 8) t.boursesVirement += m;
      else if (!encaissement) t.recu += m;
    }
    s.close();
  }
  {
    Statement& s = requete(tr, Repas);
    s.setParam(0, individu);
    // The day is bound twice because ordinary passages are dated by JOUR and reservations (service
    // 4) by the day of the meal.
    s.setParam(1, depuis);
    s.setParam(2, depuis);
    s.open();
    if (s.next()) {
      t.nbRepas = s.value(0).toInt();
      t.consomme = montant(s.value(1));
    }
    s.close();
  }
  {
    Statement& s = requete(tr, Reservations);
    s.setParam(0, individu);
    s.setParam(1, depuis);
    s.open();
    // A subset of the consumption read just above, whose query also accepts service 4 from the
    // same day.
    if (s.next()) t.consommeResa = montant(s.value(0));
    s.close();
  }
  return t;
}

// Adds the cafeteria to totals already filled by TotauxProcedure, so it has to come after it and
// once for each date.
void TCalculORT::AjouterCafetLiee(Transaction& tr, int individu, const QDate& depuis, Totaux& t) {
  Statement& s = requete(tr, Cafet);
  s.setParam(0, individu);
  s.setParam(1, depuis);
  s.open();
  if (s.next()) {
    t.nbRepas += s.value(0).toInt();
    t.consomme += ArrondiMonetaire(montant(s.value(1)));
  }
  s.close();
}

// Sums, over the reservations of the period that no passage refers to, the price less the ticket
// amount. A negative sum such as -3.50 is brought to 0, and so is the null of a person without
// reservations.
Money TCalculORT::AidesResaNonConsommees(Transaction& tr, int individu) {
  Statement& s = requete(tr, AidesResa);
  s.setParam(0, individu);
  s.setParam(1, o_.debut);
  s.setParam(2, o_.fin);
  s.open();
  Money r;
  if (s.next()) r = montant(s.value(0));
  s.close();
  return r < Zero ? Zero : r;
}

Sources TCalculORT::LireSources(Transaction& tr, int individu) {
  Sources s;
  // Has to come first: the bourse module and the ticket wallet below are read from the engine
  // without naming the person, so they reflect the person it has just computed.
  s.soldeActuel = ArrondiMonetaire(moteur_->CalculSoldeService(individu, o_.service, 2));
  TBourseDM* bourse = moteur_->BourseDM();
  // Without the module or without a bourse for the person, payeExcedant is false.
  s.payeExcedant = bourse != nullptr && bourse->BourseIndiv.Existe && bourse->BourseIndiv.PayeExcedant;
  // The amounts not read stay at zero, and CalculerLigne uses none of them when boursesAides is
  // off, apart from zero terms in the balance.
  if (!o_.boursesAides) return s;
  if (TPorteMonnaieTicket* w = moteur_->GetPorteMonnaieTicket()) {
    s.aidesCalcul = w->AidesCalcul;
    s.aidesTicketRepas = w->AidesTicketRepas;
    s.aideQuotientTicket = w->AideQuotientTicket;
    s.boursesTotal = w->GetBoursesTotal();
    s.aidesTotal = w->GetAidesTotal();
  }
  const DateTime du = DateTime::fromQDate(o_.debut), au = DateTime::fromQDate(o_.fin);
  // The period amount is computed only when the term has one, under the same condition as the
  // exchange in CalculerLigne.
  if (o_.quotientFamilial && s.aideQuotientTicket != Zero) s.aideQFPeriode = quotient_->GetAideTicketPeriode(individu, du, au);
  if (s.aidesTicketRepas != Zero && bourse != nullptr)
    s.aideTicketRepasPeriode = bourse->GetAideTicketRepasPeriode(individu, o_.debut, o_.fin);
  // Needed only where CalculerLigne subtracts the previous term: a linked order, a person in the
  // parent, and a parent outside the current term.
  if (o_.lie && lignesParent_.contains(individu) && !o_.parentTrimestreCourant) {
    Statement& q = requete(tr, TrimestrePrecedent);
    q.setParam(0, individu);
    q.open();
    if (q.next()) {
      s.precedentBourses = montant(q.value(0));
      s.precedentAides = montant(q.value(1));
    }
    q.close();
  }
  if (o_.detailAides) s.aidesResaNonConsommees = AidesResaNonConsommees(tr, individu);
  return s;
}

// Computes one person's line. PreparerRequetes must have been called for a linked order, otherwise
// each person looks new since the parent.
Ligne TCalculORT::Calculer(Transaction& tr, int individu) {
  const Sources s = LireSources(tr, individu);
  // The totals take the given day in, so starting them the day after the end keeps the last day
  // inside the period.
  const QDate lendemain = o_.fin.addDays(1);
  Totaux debut, fin;
  if (!o_.separeResa) {
    debut = TotauxProcedure(tr, individu, o_.debut);
    fin = TotauxProcedure(tr, individu, lendemain);
    if (o_.cafetLiee && o_.service == 1) {
      AjouterCafetLiee(tr, individu, o_.debut, debut);
      AjouterCafetLiee(tr, individu, lendemain, fin);
    }
  } else {
    debut = TotauxRequetes(tr, individu, o_.debut);
    fin = TotauxRequetes(tr, individu, lendemain);
  }
  // value() returns a default line for a person the parent does not have, with existe false; that
  // gives type 2.
  const LigneParent parent = o_.lie ? lignesParent_.value(individu) : LigneParent();
  Ligne l = CalculerLigne(o_, s, debut, fin, parent);
  l.individu = individu;
  return l;
}

// ---------------------------------------------------------------- numbers and parents

int CalculerNumORT(Transaction& tr) {
  // An empty table makes max null, which becomes number 1. The number is computed, not reserved:
  // Valider computes it again under its lock.
  const QVariant v = selectValue(tr, S("select (max(o.ID) + 1) as N from ORT o"));
  const int n = v.isNull() ? 0 : v.toInt();
  return n <= 0 ? 1 : n;
}

QString JoindreIds(const QList<int>& ids) {
  QStringList t;
  for (int id : ids) t << QString::number(id);
  return t.join(QLatin1Char(','));
}

// Reads back what JoindreIds wrote. Empty parts and parts that are not numbers are dropped: "3,
// x,,5" gives 3 and 5. An empty text, which is also what a null column yields, gives an empty
// list.
QList<int> SeparerIds(const QString& texte) {
  QList<int> ids;
  for (const QString& p : texte.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    bool ok = false;
    const int id = p.trimmed().toInt(&ok);
    if (ok) ids << id;
  }
  return ids;
}

// Returns nothing for a number of 0 or less and for an order that does not exist. The settings are
// joined in to compare the order's term with the current one in a single query.
std::optional<Parent> LireParent(Transaction& tr, int numero) {
  if (numero <= 0) return std::nullopt;
  Statement s(tr, S("select o.ID, o.DEBUT, o.FIN, o.BOURSES_AIDES, o.CONSO_ONLY, o.ANNEE, o.TRIMESTRE, o.REGIME, "
                    "o.STATUT, o.DIVISION, o.ETABLISSEMENT, pg.ANNEECOURANTE, pg.TRIMESTRECOURANT "
                    "from ORT o cross join PARAMETRES_GENERAUX pg where o.ID = ?"));
  s.setParam(0, numero);
  s.open();
  if (!s.next()) return std::nullopt;
  Parent p;
  p.numero = numero;
  p.debut = FieldValue::toDateTime(s.value(1)).toQDate();
  p.fin = FieldValue::toDateTime(s.value(2)).toQDate();
  p.boursesAides = s.value(3).toInt() == 1;
  p.consoOnly = s.value(4).toInt() == 1;
  p.annee = s.value(5).toInt();
  p.trimestre = s.value(6).toInt();
  p.regimes = SeparerIds(s.value(7).toString());
  p.statuts = SeparerIds(s.value(8).toString());
  p.divisions = SeparerIds(s.value(9).toString());
  p.etablissements = SeparerIds(s.value(10).toString());
  // Both year and term must match; the same term of another year is not the current one.
  p.trimestreCourant = p.annee == s.value(11).toInt() && p.trimestre == s.value(12).toInt();
  return p;
}

// Proposes the period that follows a parent. With a parent ending on 31 March: on 20 April it
// gives 1 to 20 April; on 15 March, before the parent has ended, 1 to 30 April.
Periode PeriodeApresParent(const QDate& finParent, const QDateTime& maintenant) {
  Periode p;
  p.debut = finParent.addDays(1);
  p.fin = maintenant >= QDateTime(finParent, QTime(0, 0)) ? maintenant.date() : finParent.addDays(30);
  // Covers the day the parent ends: on 31 March the end would be 31 March, before the start of 1
  // April, so it becomes 1 May.
  if (p.fin < p.debut) p.fin = p.debut.addDays(30);
  return p;
}

// ---------------------------------------------------------------- validation

namespace {
// An empty selection is stored as null, which SeparerIds turns back into an empty list.
QVariant texteOuNull(const QList<int>& ids) { return ids.isEmpty() ? QVariant() : QVariant(JoindreIds(ids)); }
QVariant m(Money v) { return QVariant::fromValue(v); }
}  // namespace

// Takes the lock, checks the number, writes the order and its lines in one transaction, and only
// then has the copy written. An exception before the commit leaves neither the order nor its
// lines. Returns the archive id reserved for the copy.
int Valider(SqlConnection& connexion, const Ordre& ordre, const CopieValidee& copie) {
  int archive = 0;
  {
    TLock verrou(NomVerrou, &connexion);
    verrou.AddLockRow(S("ORT"), S("0"));
    if (!verrou.Acquire()) throw Error(MessageVerrou);
    // Releases the lock on each way out, exceptions included. Being declared before the
    // transaction, it is destroyed after it, so the lock is still held while an unfinished
    // transaction is undone.
    struct Liberer {
      TLock& v;
      ~Liberer() { v.Release(); }
    } liberer{verrou};

    // Opened after the lock is taken: a snapshot shows the data as of its start, and an earlier
    // one could miss the order another workstation has just committed.
    Transaction tr(connexion.attachment(), Isolation::Snapshot);
    // The order was prepared with a number that may have been used since. The check comes before
    // the reservation and the first insert, so a refusal writes nothing.
    if (CalculerNumORT(tr) != ordre.numero) throw Error(MessageNumeroChange);
    // The id is needed now because the order's row stores it, although the copy itself is written
    // after the commit.
    archive = copie.reserver();
    // Year and term come from the settings through the select, so the row holds the values current
    // at validation.
    executeSql(tr,
               S("insert into ORT (ID, ID_PARENT, DATE_PRINT, DEBUT, FIN, BOURSES_AIDES, ANNEE, TRIMESTRE, REGIME, "
                 "STATUT, DIVISION, ETABLISSEMENT, ARCHIVE_ETATS, CONSO_ONLY) "
                 "select ?, ?, current_timestamp, ?, ?, ?, pg.ANNEECOURANTE, pg.TRIMESTRECOURANT, ?, ?, ?, ?, ?, ? "
                 "from PARAMETRES_GENERAUX pg"),
               {ordre.numero, ordre.parent > 0 ? QVariant(ordre.parent) : QVariant(), ordre.debut, ordre.fin,
                ordre.boursesAides ? 1 : 0, texteOuNull(ordre.regimes), texteOuNull(ordre.statuts),
                texteOuNull(ordre.divisions), texteOuNull(ordre.etablissements),
                archive > 0 ? QVariant(archive) : QVariant(), ordre.consoOnly ? 1 : 0});
    // Prepared once and run for each line. The columns and the list v below must stay in the same
    // order, as the parameters are set by position.
    Statement ins(tr, S("insert into ORT_INDIVIDU (ORT, TYPE_RECORD, ORT_PARENT, INDIVIDU, SOLDEDEBUT, SOLDEFIN, "
                        "SOLDEDEBUT_DELTA, NREPAS, CONSO, ENCAISSE, EMIS, RECU, BOURSES_DEDUIT, BOURSES_DEJA_DEDUIT, "
                        "BOURSES_DEDUIT_RESTE, BOURSES_DEDUIT_TRIMESTRE, AIDES_DEDUIT, AIDES_DEJA_DEDUIT, "
                        "AIDES_DEDUIT_OGIL, AIDES_DEDUIT_NOOGIL, AIDES_DEDUIT_RESANOCONSO, AIDES_DEJADEDUIT_OGIL, "
                        "AIDES_DEJADEDUIT_NOOGIL, AIDES_DEJADEDUIT_RESANOCONSO, CONSORESA, CONSORESTO) "
                        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const Ligne& l : ordre.lignes) {
      // Amounts of an option that is off are stored as null, not as zero. When the order later
      // serves as a parent, montant reads them back as zero.
      const QVariantList v{ordre.numero,
                           l.typeRecord,
                           l.typeRecord == 1 ? QVariant(l.ortParent) : QVariant(),
                           l.individu,
                           m(l.soldeDebut),
                           m(l.soldeFin),
                           m(l.soldeDebutDelta),
                           l.nrepas,
                           m(l.conso),
                           m(l.encaisse),
                           m(l.emis),
                           m(l.recu),
                           m(l.boursesDeduit),
                           m(l.boursesDejaDeduit),
                           m(l.boursesDeduitReste),
                           m(l.boursesDeduitTrimestre),
                           m(l.aidesDeduit),
                           m(l.aidesDejaDeduit),
                           ordre.detailAides ? m(l.aidesDeduitOGIL) : QVariant(),
                           ordre.detailAides ? m(l.aidesDeduitNoOGIL) : QVariant(),
                           ordre.detailAides ? m(l.aidesDeduitResaNoConso) : QVariant(),
                           ordre.detailAides ? m(l.aidesDejaDeduitOGIL) : QVariant(),
                           ordre.detailAides ? m(l.aidesDejaDeduitNoOGIL) : QVariant(),
                           ordre.detailAides ? m(l.aidesDejaDeduitResaNoConso) : QVariant(),
                           ordre.separeResa ? m(l.consoResa) : QVariant(),
                           ordre.separeResa ? m(l.consoResto) : QVariant()};
      for (int i = 0; i < v.size(); ++i) ins.setParam(i, v[i]);
      ins.execute();
    }
    tr.commit();
  }
  // The order is validated (and the lock let go): its copy follows.
  EcrireCopieValidee(copie, archive, ordre.numero);
  return archive;
}

// ---------------------------------------------------------------- the report's rows

QStringList LibellesTri() {
  // The position in this list is the tri value that RemplirEtat receives, so the order must match
  // its switch.
  return {S("Nom/Prénom"), S("Badge"), S("Division"), S("Régime"), S("Statut")};
}

namespace {
struct Colonnes {
  QVariant badge, nom, prenom, etablissement, division, regime, statut;
};

// The individual columns of the ids, by lots of bound ids.
QHash<int, Colonnes> lireColonnes(Transaction& tr, const QList<int>& ids) {
  // Reads the columns in lots of 200 to bound the number of parameters: 450 ids take three
  // statements, of 200, 200 and 50. An id without a row is absent from the result, and an empty
  // list runs no query.
  QHash<int, Colonnes> r;
  for (int i = 0; i < ids.size(); i += 200) {
    const QList<int> lot = ids.mid(i, 200);
    QStringList marques;
    QVariantList valeurs;
    for (int id : lot) {
      marques << S("?");
      valeurs << id;
    }
    // Left joins keep a person whose establishment, division or regime is missing; those columns
    // are then null.
    Statement s(tr, S("select i.ID, i.BADGE, i.NOM, i.PRENOM, e.CODE, d.DESIGNATION, r.DESIGNATION, i.STATUT "
                      "from INDIVIDU i left join ETABLISSEMENT e on e.ID = i.ETABLISSEMENT "
                      "left join DIVISION d on d.ID = i.DIVISION left join REGIME r on r.ID = i.REGIME "
                      "where i.ID in (") +
                        marques.join(S(", ")) + S(")"));
    for (int k = 0; k < valeurs.size(); ++k) s.setParam(k, valeurs[k]);
    s.open();
    while (s.next())
      r.insert(s.value(0).toInt(),
               Colonnes{s.value(1), s.value(2), s.value(3), s.value(4), s.value(5), s.value(6), s.value(7)});
  }
  return r;
}

// A row of the report before it is written: the order's line, the person's columns used for
// sorting, and the type under which it is shown.
struct Rang {
  int typeRecord = 0;
  Colonnes c;
  Ligne l;
};

// Firebird's ascending order: nulls first, then the values.
int comparer(const QVariant& a, const QVariant& b) {
  // Two nulls are equal; a null against a value comes first.
  if (a.isNull() || !a.isValid()) return (b.isNull() || !b.isValid()) ? 0 : -1;
  if (b.isNull() || !b.isValid()) return 1;
  // One string is enough to compare both as text, case included. Other values are compared as
  // whole numbers, which suits STATUT.
  if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
    return QString::compare(a.toString(), b.toString());
  const qlonglong x = a.toLongLong(), y = b.toLongLong();
  return x < y ? -1 : (x > y ? 1 : 0);
}
}  // namespace

// Gathers the order's lines and the people left over from the parent, reads their columns, sorts
// them and rebuilds ds from nothing. What ds held before, rows and structure, is lost.
void RemplirEtat(Transaction& tr, const Ordre& ordre, int tri, ClientDataSet& ds) {
  QList<int> ids;
  QSet<int> dansOrdre;
  for (const Ligne& l : ordre.lignes) {
    ids << l.individu;
    dansOrdre.insert(l.individu);
  }
  QList<Rang> rangs;
  if (ordre.parent > 0) {
    // People who ended the parent order with a balance but are absent from this one would
    // disappear from the report; they are added as type 3.
    Statement s(tr, S("select old.INDIVIDU, old.SOLDEFIN from ORT_INDIVIDU old where old.ORT = ? and old.SOLDEFIN <> 0"));
    s.setParam(0, ordre.parent);
    s.open();
    while (s.next()) {
      const int individu = s.value(0).toInt();
      if (dansOrdre.contains(individu)) continue;
      Rang r;
      r.typeRecord = 3;
      r.l.individu = individu;
      // The parent's final balance is carried as the starting one; the rest of such a line keeps
      // its defaults.
      r.l.soldeDebut = montant(s.value(1));
      rangs << r;
      ids << individu;
    }
  }
  const QHash<int, Colonnes> colonnes = lireColonnes(tr, ids);
  for (const Ligne& l : ordre.lignes) {
    Rang r;
    // Without a parent, all lines form a single group whatever type they carry.
    r.typeRecord = ordre.parent > 0 ? l.typeRecord : 0;
    r.l = l;
    // Puts the lines ahead of the type 3 rows and in reverse order of ordre.lignes. The sort is
    // stable, so people with equal keys keep that reversed order.
    rangs.prepend(r);
  }
  for (Rang& r : rangs) r.c = colonnes.value(r.l.individu);
  std::stable_sort(rangs.begin(), rangs.end(), [tri](const Rang& a, const Rang& b) {
    // The type comes before the chosen key, so the groups stay together and the sort works inside
    // each one.
    if (a.typeRecord != b.typeRecord) return a.typeRecord < b.typeRecord;
    QList<std::pair<const QVariant*, const QVariant*>> cles;
    switch (tri) {
      case 1: cles = {{&a.c.badge, &b.c.badge}}; break;
      case 2: cles = {{&a.c.division, &b.c.division}, {&a.c.nom, &b.c.nom}, {&a.c.prenom, &b.c.prenom}}; break;
      case 3: cles = {{&a.c.regime, &b.c.regime}, {&a.c.nom, &b.c.nom}, {&a.c.prenom, &b.c.prenom}}; break;
      case 4: cles = {{&a.c.statut, &b.c.statut}, {&a.c.nom, &b.c.nom}, {&a.c.prenom, &b.c.prenom}}; break;
      // Value 0, and any other not listed, sorts by last name then first name. Those two also
      // settle ties for the other keys except the badge.
      default: cles = {{&a.c.nom, &b.c.nom}, {&a.c.prenom, &b.c.prenom}}; break;
    }
    // The first key that differs decides. Rows equal on all keys must give false both ways, as the
    // sort requires a strict order.
    for (const auto& [x, y] : cles) {
      const int c = comparer(*x, *y);
      if (c != 0) return c < 0;
    }
    return false;
  });

  ds.Close();
  ds.FieldDefs().Clear();
  const QList<std::pair<const char*, FieldType>> champs = {
      {"INDIVIDU", FieldType::Integer},         {"BADGE", FieldType::String},
      {"NOM", FieldType::String},               {"PRENOM", FieldType::String},
      {"ETABLISSEMENT", FieldType::String},     {"DIVISION", FieldType::String},
      {"REGIME", FieldType::String},            {"STATUT", FieldType::Integer},
      {"TYPE_RECORD", FieldType::Integer},      {"SOLDEDEBUT", FieldType::Money},
      {"SOLDEDEBUT_DELTA", FieldType::Money},   {"SOLDEFIN", FieldType::Money},
      {"NREPAS", FieldType::Integer},           {"CONSO", FieldType::Money},
      {"ENCAISSE", FieldType::Money},           {"CONSORESA", FieldType::Money},
      {"CONSORESTO", FieldType::Money},         {"AIDES_DEDUIT_OGIL", FieldType::Money},
      {"AIDES_DEDUIT_NOOGIL", FieldType::Money}, {"AIDES_DEDUIT_RESANOCONSO", FieldType::Money},
      {"AIDES_DEJADEDUIT_OGIL", FieldType::Money}, {"AIDES_DEJADEDUIT_NOOGIL", FieldType::Money},
      {"AIDES_DEJADEDUIT_RESANOCONSO", FieldType::Money}, {"EMIS", FieldType::Money},
      {"RECU", FieldType::Money},               {"AIDES_DEDUIT", FieldType::Money},
      {"AIDES_DEJA_DEDUIT", FieldType::Money},  {"BOURSES_DEDUIT", FieldType::Money},
      {"BOURSES_DEJA_DEDUIT", FieldType::Money}, {"BOURSES_DEDUIT_RESTE", FieldType::Money},
      {"BOURSES_DEDUIT_TRIMESTRE", FieldType::Money}};
  // Strings get a width of 100; the other types take no size.
  for (const auto& [nom, type] : champs) ds.FieldDefs().Add(S(nom), type, type == FieldType::String ? 100 : 0);
  ds.CreateDataSet();
  for (const Rang& r : rangs) {
    const Ligne& l = r.l;
    // A type 3 row belongs to the parent only, so it shows a starting balance and zero for the
    // change, the final balance and the meals.
    const bool nouvelle = r.typeRecord != 3;
    ds.Append();
    auto set = [&](const char* nom, const QVariant& v) { ds.FieldByName(S(nom)).SetValue(v); };
    auto money = [&](const char* nom, Money v) { ds.FieldByName(S(nom)).SetAsMoney(v); };
    set("INDIVIDU", l.individu);
    set("BADGE", r.c.badge.isNull() ? QVariant() : QVariant(r.c.badge.toString()));
    set("NOM", r.c.nom);
    set("PRENOM", r.c.prenom);
    set("ETABLISSEMENT", r.c.etablissement);
    set("DIVISION", r.c.division);
    set("REGIME", r.c.regime);
    set("STATUT", r.c.statut);
    set("TYPE_RECORD", r.typeRecord);
    money("SOLDEDEBUT", l.soldeDebut);
    money("SOLDEDEBUT_DELTA", nouvelle ? l.soldeDebutDelta : Zero);
    money("SOLDEFIN", nouvelle ? l.soldeFin : Zero);
    set("NREPAS", nouvelle ? l.nrepas : 0);
    money("CONSO", l.conso);
    money("ENCAISSE", l.encaisse);
    // The split exists only when the order was computed with separeResa; otherwise both columns
    // show zero.
    money("CONSORESA", ordre.separeResa ? l.consoResa : Zero);
    money("CONSORESTO", ordre.separeResa ? l.consoResto : Zero);
    money("AIDES_DEDUIT_OGIL", l.aidesDeduitOGIL);
    money("AIDES_DEDUIT_NOOGIL", l.aidesDeduitNoOGIL);
    money("AIDES_DEDUIT_RESANOCONSO", l.aidesDeduitResaNoConso);
    money("AIDES_DEJADEDUIT_OGIL", l.aidesDejaDeduitOGIL);
    money("AIDES_DEJADEDUIT_NOOGIL", l.aidesDejaDeduitNoOGIL);
    money("AIDES_DEJADEDUIT_RESANOCONSO", l.aidesDejaDeduitResaNoConso);
    money("EMIS", l.emis);
    money("RECU", l.recu);
    money("AIDES_DEDUIT", l.aidesDeduit);
    money("AIDES_DEJA_DEDUIT", l.aidesDejaDeduit);
    money("BOURSES_DEDUIT", l.boursesDeduit);
    money("BOURSES_DEJA_DEDUIT", l.boursesDejaDeduit);
    money("BOURSES_DEDUIT_RESTE", l.boursesDeduitReste);
    money("BOURSES_DEDUIT_TRIMESTRE", l.boursesDeduitTrimestre);
    ds.Post();
  }
  // Leaves the cursor on the first row, ready for the report to read.
  ds.First();
}

// Returns nothing when the settings table is empty, which the caller can tell from settings that
// are off. A null column reads as off.
std::optional<Reglages> LireReglages(Transaction& tr) {
  Statement s(tr, S("select pg.CAFET_LIEE, pg.USE_QUOTIENT_FAMILIAL from PARAMETRES_GENERAUX pg"));
  s.open();
  std::optional<Reglages> r;
  if (s.next()) r = Reglages{s.value(0).toInt() == 1, s.value(1).toInt() == 1};
  s.close();
  return r;
}

// True only if the current year has at least one tariff with both the quotient and the reservation
// debit, and the application setting is on as well. A null setting counts as off.
bool OptionsAidesOffertes(Transaction& tr) {
  const int tarifs = selectValue(tr, S("select count(*) as n from TARIF t where t.ANNEE = (select pg.ANNEECOURANTE "
                                       "from PARAMETRES_GENERAUX pg) and t.USE_QUOTIENT_FAMILIAL = 1 and "
                                       "t.DEBIT_RESA = 1"))
                         .toInt();
  const int detail = selectValue(tr, S("select pa.ORT_DETAILAIDESCONSO from PARAM_APPLI pa")).toInt();
  return tarifs > 0 && detail > 0;
}

// Builds the statement without running it. With the cafeteria linked, the readers of services 1
// and 5 are listed, otherwise those of service 1; the row with id 0 is left out.
QString RequeteLecteurs(bool cafetLiee) {
  return S("select id, designation from LECTEUR where ") + (cafetLiee ? S(" SERVICE in (1,5)") : S(" SERVICE = 1")) +
         S(" and id<>0 order by designation");
}

// The condition is placed as it stands after the word where, so it must be complete and not empty.
// It can name the columns through INDIVIDU.
QList<int> IndividusSelectionnes(Transaction& tr, const QString& where) {
  QList<int> ids;
  Statement s(tr, S("SELECT INDIVIDU.id INDIVIDU FROM INDIVIDU where ") + where);
  s.open();
  while (s.next()) ids << s.value(0).toInt();
  return ids;
}

// The query sets no order, so a caller that needs the numbers sorted has to sort them.
QList<int> NumerosOrdres(Transaction& tr) {
  QList<int> numeros;
  Statement s(tr, S("select ORT.ID from ORT "));
  s.open();
  while (s.next()) numeros << s.value(0).toInt();
  return numeros;
}

// Runs in the caller's transaction and leaves the commit to it, so several orders go together.
// Numbers of 0 or less are skipped, and a number without a row deletes nothing.
void SupprimerOrdres(Transaction& tr, const QList<int>& numeros) {
  for (int num : numeros)
    if (num > 0) executeSql(tr, S("delete from ORT o where o.ID = ?"), {num});
}

}  // namespace ORT
