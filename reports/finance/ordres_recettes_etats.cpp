/*
 * Builds the SQL, template names and computed figures behind the revenue order, family quotient,
 * annex product, disposable badge and photocopy reports. Most functions are pure text builders:
 * they take condition and sort fragments and return a statement for the caller to run. The others
 * read the database through the Transaction they are given, or take balances from a TCalculSoldes
 * engine. TTotauxOrdreRecettes keeps prepared statements between individuals, so one instance
 * serves a whole list. The quotient reports combine partial queries, and the day counts are
 * gathered in LignePivot rows that RemplirPivot copies into a dataset.
 */
#include "reports/finance/ordres_recettes_etats.h"
#include "aids/bourse_dm.h"
#include "aids/quotient_familial_aide.h"
#include "aids/quotient_familial_params.h"
#include "finance/calcul_soldes.h"
#include "finance/porte_monnaie.h"
#include "platform/base/date_time.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/unites_payables.h"
#include "foundation/common/text_routines.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/data/field_value.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "reports/framework/modele_etat_regles.h"
#include <QtCore/QSet>

namespace OrdresRecettesEtats {

namespace {
// A null or invalid value reads as zero, as in entier below, so sums over no rows need no test by
// the caller.
Money montant(const QVariant& v) { return v.isValid() && !v.isNull() ? FieldValue::toMoney(v) : Money(); }
int entier(const QVariant& v) { return v.isValid() && !v.isNull() ? v.toInt() : 0; }
// An empty sort gives an empty string, so callers can append the result unconditionally.
QString ordre(const QString& orderBy) { return orderBy.isEmpty() ? QString() : S(" ORDER BY ") + orderBy; }
// The list conditions joined: each begins with " and "; the first one's is dropped.
QString sansPremierAnd(const QString& conditions) {
  const QString t = conditions.trimmed();
  // For example " and a=1 and b=2" becomes " a=1 and b=2 ": only the leading "and " (four
  // characters) goes, whatever its case. Text that does not begin with it is returned untouched,
  // outer spaces included.
  if (t.startsWith(S("and "), Qt::CaseInsensitive)) return S(" ") + t.mid(4) + S(" ");
  return conditions;
}
// Embedded as a subquery, so the database works out the current year when the statement runs and
// no parameter has to be bound for it.
const QString kAnneeCourante = S("(select anneecourante from parametres_generaux)");
}  // namespace

// ================================================================ settings and lists

namespace {
// No row, a null value and a failing query all give 0. An option whose column cannot be read
// therefore counts as switched off instead of stopping the report.
int lireEntier(Transaction& tr, const char* sql) {
  try {
    Statement s(tr, S(sql));
    s.open();
    return s.next() ? entier(s.value(0)) : 0;
  } catch (const std::exception&) {
    return 0;
  }
}
}  // namespace

Parametres LireParametres(Transaction& tr) {
  Parametres p;
  // The switches are on only for the exact value 1; 0, null or any other number means off.
  p.cafetLiee = lireEntier(tr, "select CAFET_LIEE from PARAMETRES_GENERAUX") == 1;
  p.quotientFamilial = lireEntier(tr, "select USE_QUOTIENT_FAMILIAL from PARAMETRES_GENERAUX") == 1;
  p.fraisInactifs = lireEntier(tr, "select FRAISINACTIFS_USE from PARAMETRES_GENERAUX") == 1;
  p.aideBadgesJetables = lireEntier(tr, "select AIDE_BADGE_JETABLE_ACTIF from PARAM_BOURSES") == 1;
  // A single detail line with a positive aid is enough to turn this on.
  p.aidesFrais = lireEntier(tr, "select count(*) from PM_FRAIS_DETAIL where AIDES is not null and AIDES>0") > 0;
  p.anneeCourante = lireEntier(tr, "select ANNEECOURANTE from PARAMETRES_GENERAUX");
  p.trimestreCourant = lireEntier(tr, "select TRIMESTRECOURANT from PARAMETRES_GENERAUX");
  return p;
}

// An unknown service gives an empty string. Unlike lireEntier, nothing is caught here, so a
// database error reaches the caller.
QString LibelleService(Transaction& tr, int service) {
  Statement s(tr, S("select DESIGNATION from SERVICE where ID = ?"));
  s.setParam(0, service);
  s.open();
  return s.next() ? s.value(0).toString() : QString();
}

QString RequeteLecteursRestauration() {
  return S("select id, designation from LECTEUR where service=1 and id<>0 order by designation");
}
QString RequeteFrais(bool triees) {
  return triees ? S("SELECT id, designation FROM FRAIS order by designation") : S("select id, designation from FRAIS ");
}
QString RequeteTarifsBadges() {
  // The amount itself, as text, serves as the identifier, so badges sold at the same price form
  // one entry of the list.
  return S("select distinct cast(MONTANT as varchar(20)) ID,MONTANT||' euros' DESIGNATION from BADGE_JETABLE");
}
QString RequeteTrimestres() { return S("select id,designation from trimestre where id >0 and id < 4 order by 1"); }
QString RequetePrestationsPhotocopie() {
  return S("select id, designation from prestation where service=7 order by designation");
}

// ================================================================ revenue orders

QString RequeteIndividus(int service, bool quotient, int anneeCourante, const QString& where, const QString& orderBy) {
  // The where fragment has to bring its own "where" keyword, because it is appended directly after
  // the joins. orderBy comes without "ORDER BY", which ordre() adds.
  QString sql = S("SELECT INDIVIDU.id INDIVIDU, INDIVIDU.badge, INDIVIDU.nom, INDIVIDU.prenom, ETABLISSEMENT.code ETABLISSEMENT, "
                  "DIVISION.designation division, REGIME.designation regime, STATUT.designation statut ");
  // The QF column is present in both cases, null when the quotient is not used, so the report
  // finds the same fields either way.
  sql += quotient ? S(", QF.designation as QF ") : S(", null as QF ");
  sql += S("FROM INDIVIDU "
           "left join ETABLISSEMENT on ETABLISSEMENT.id = INDIVIDU.etablissement "
           "left join DIVISION on DIVISION.id = INDIVIDU.division "
           "left join REGIME on REGIME.id = INDIVIDU.regime "
           "left join STATUT on STATUT.id = INDIVIDU.statut ");
  // The year belongs in the join condition: in the where clause it would drop the individuals who
  // have no bracket for the current year.
  if (quotient)
    sql += S("left join QUOTIENT_FAMILIAL QF on INDIVIDU.quotient_familial = qf.id and qf.annee = ") + kAnneeCourante + S(" ");
  // For services other than 1 and 7, only individuals with a wallet of that service in the current
  // year, and with something consumed or paid on it, are listed.
  if (service != 1 && service != 7) {
    sql += S(" join PORTE_MONNAIE pm on pm.individu=INDIVIDU.id ");
    // The wallet condition that follows starts with " and", so a where clause must already exist;
    // " where 1=1 " supplies one when the caller gave none.
    sql += where.trimmed().isEmpty() ? S(" where 1=1 ") : where;
    // arg() works on this literal alone, before it is joined to the rest, so a percent sign in the
    // caller's where is not taken for a placeholder. Service 5 and year 2023 give "PM.service=5
    // and pm.annee=2023".
    sql += S(" and (PM.service=%1 and pm.annee=%2 and (Pm.consomme<>0 or pm.paye <> 0)) ").arg(service).arg(anneeCourante);
    return sql + S(" ") + ordre(orderBy);
  }
  return sql + where + S(" ") + ordre(orderBy);
}

QString RequeteIndividusOneService(const QString& where, const QString& orderBy) {
  // Same columns as RequeteIndividus, with QF set to null and no filter on wallets, so individuals
  // without any activity are listed too unless where excludes them.
  return S("SELECT INDIVIDU.id INDIVIDU, INDIVIDU.badge, INDIVIDU.nom, INDIVIDU.prenom, ETABLISSEMENT.code ETABLISSEMENT, "
           "DIVISION.designation division, REGIME.designation regime, STATUT.designation statut, null as QF FROM INDIVIDU "
           "left join ETABLISSEMENT on ETABLISSEMENT.id = INDIVIDU.etablissement "
           "left join DIVISION on DIVISION.id = INDIVIDU.division "
           "left join REGIME on REGIME.id = INDIVIDU.regime "
           "left join STATUT on STATUT.id = INDIVIDU.statut ") +
         where + S(" ") + ordre(orderBy);
}

QString ModeleOrdreRecettes(const ChoixModele& c) {
  const QString dossier = c.service == 7 ? S("Recettes\\photocopie\\") : S("Recettes\\");
  // The tests run in order of priority and the first match wins: with both bourses and mouvements
  // set, the bourses template is chosen. consoOnly counts only if consoOnlyActif is set as well,
  // and format is used only when nothing else matched.
  if (c.consoOnlyActif && c.consoOnly) return dossier + S("OrdreRecettesConsoOnlyPortrait");
  if (c.bourses) return dossier + S("OrdreRecettesConsommesPaysageBourses");
  if (c.mouvements) return dossier + S("OrdreRecettesMouvements");
  if (c.lecteurs) return dossier + S("OrdreRecettesConsommesLecteurPaysage");
  return dossier + S("OrdreRecettesConsommes") + c.format;
}

QString ModeleOrdreRecettesOneService(bool bourses, bool mouvements, bool lecteurs, const QString& format) {
  // The fields not set here keep the defaults of ChoixModele, and the choice itself stays in
  // ModeleOrdreRecettes so that both reports follow the same priorities.
  ChoixModele c;
  c.bourses = bourses;
  c.mouvements = mouvements;
  c.lecteurs = lecteurs;
  c.format = format;
  return ModeleOrdreRecettes(c);
}

namespace {
// The enumerators are indexes into requetes_, and the last one gives its size, so a new statement
// has to be added before NbRequetesTotaux.
enum RequeteTotaux { ProcService, ProcCafet, ProcResto, ProcPhoto, Cafet, Lecteurs, NbRequetesTotaux };
// The parameters are the individual, the service and the start date, in that order.
const char* const kProcedure = "select EMIS,RECU,ENCAISSE,NBPASSAGE,CONSOMME from OR_EMIS_RECU_ENCAISSE_CONSOMME(?, ?, ?)";
// This one takes no service. Its first five columns are in the order of kProcedure, which lets
// procedure() read both results with the same code; the two copy counts follow them.
const char* const kPhotocopie =
    "select EMIS,RECU,ENCAISSE,NBPASSAGE,CONSOMME,NPAYANTCONSO,NGRATUITCONSO from ORT_EMI_RECU_ENC_CONSO_PHOTOCOP(?, ?)";
// Counts the passages of service 5 that were charged to a wallet of service 1. Refused passages
// are left out unless forced. The individual is bound first and the date second.
const char* const kCafet =
    "select count(p.ID), coalesce(sum(p.MONTANT), 0) from PASSAGE p join PORTE_MONNAIE pm on pm.ID = p.PORTE_MONNAIE "
    "where p.INDIVIDU = ? and p.SERVICE = 5 and p.MONTANT > 0 and (p.REFUS = 0 or p.REFUS is null or p.FORCED = 1) "
    "and pm.SERVICE = 1 and (pm.SOUS_SERVICE = 2 or pm.SOUS_SERVICE is null) and p.JOUR >= ?";
}  // namespace

TTotauxOrdreRecettes::TTotauxOrdreRecettes(int service, bool cafetLiee, bool lecteurs, const QString& conditionLecteurs)
    : service_(service), cafetLiee_(cafetLiee), lecteurs_(lecteurs), conditionLecteurs_(conditionLecteurs) {
  // The slots start empty; each statement is created by requete() when it is first needed, or
  // ahead of time by PreparerRequetes.
  requetes_.resize(NbRequetesTotaux);
}
TTotauxOrdreRecettes::~TTotauxOrdreRecettes() = default;

namespace {
// The number of parameters depends on the service: one date for service 6, two for the others, and
// the individual last. CalculerLecteurs binds them in the same way, so both must change together.
// The condition is appended at the very end and has to begin with its own "and".
QString texteLecteurs(int service, const QString& condition) {
  QString sql = S("SELECT COUNT(PASSAGE.id) as nbreRepas, SUM(PASSAGE.montant) as consomme  FROM PASSAGE "
                  "left join PORTE_MONNAIE on PASSAGE.porte_monnaie = PORTE_MONNAIE.id  "
                  "WHERE (PASSAGE.refus = 0 or PASSAGE.refus is null or PASSAGE.forced = 1)  and PORTE_MONNAIE.service = %1"
                  " and (PORTE_MONNAIE.sous_service = 2 or PORTE_MONNAIE.sous_service is null) ")
                    .arg(service);
  // Outside service 6, a passage of service 1 is dated by its day, but one of service 4 by the
  // date of the reserved meal. The same start date is therefore bound twice.
  if (service == 6)
    sql += S(" and PASSAGE.jour >= ? ");
  else
    sql += S(" and ((passage.SERVICE = 1 and PASSAGE.jour >= ?) or (PASSAGE.SERVICE = 4  and passage.date_repas_resa >= ?))");
  return sql + S(" and PASSAGE.individu=?") + condition;
}
}  // namespace

// Gives the texts without preparing anything. The cases must stay in step with PreparerRequetes
// and Calculer, or the texts listed here will differ from those that are run.
QStringList TTotauxOrdreRecettes::TextesRequetes() const {
  QStringList t;
  if (service_ == 6) {
    t << S(kPhotocopie) << S(kProcedure);
  } else if (service_ == 7) {
    t << S(kPhotocopie);
  } else {
    t << S(kProcedure);
    if (service_ == 1 && cafetLiee_) t << S(kCafet);
  }
  if (lecteurs_) t << texteLecteurs(service_, conditionLecteurs_);
  return t;
}

// Returns the cached statement of one slot, closed and ready for new parameters. The reference
// holds until the slots are reset, which happens when another transaction is passed or
// PreparerRequetes is called.
Statement& TTotauxOrdreRecettes::requete(Transaction& tr, int indice) {
  // A statement belongs to the transaction it was created with, so a change of transaction
  // discards every slot, not just the one asked for.
  if (tr_ != &tr) {
    for (auto& r : requetes_) r.reset();
    tr_ = &tr;
  }
  auto& r = requetes_[indice];
  if (!r) {
    QString texte;
    switch (indice) {
      case ProcPhoto: texte = S(kPhotocopie); break;
      case Cafet: texte = S(kCafet); break;
      case Lecteurs: texte = texteLecteurs(service_, conditionLecteurs_); break;
      default: texte = S(kProcedure); break;
    }
    r = std::make_unique<Statement>(tr, texte);
  }
  // A previous use may have left the cursor open, for instance after an exception between open()
  // and close(); it is closed before the parameters are bound again.
  r->close();
  return *r;
}

void TTotauxOrdreRecettes::PreparerRequetes(Transaction& tr) {
  // The slots are emptied even if tr is the transaction already in use, so the texts are prepared
  // afresh. Only the statements that Calculer and CalculerLecteurs use for this service are then
  // created.
  for (auto& r : requetes_) r.reset();
  tr_ = &tr;
  if (service_ == 6 || service_ == 7) requete(tr, ProcPhoto);
  if (service_ != 7) requete(tr, ProcService);
  if (service_ == 1 && cafetLiee_) requete(tr, Cafet);
  if (lecteurs_) requete(tr, Lecteurs);
}

// Runs one of the two procedures for an individual and rounds each amount as it is read. The
// callers therefore add up rounded figures. With no row, the totals come back as constructed.
Totaux TTotauxOrdreRecettes::procedure(Transaction& tr, int indice, int individu, int service, const QDate& depuis) {
  Statement& s = requete(tr, indice);
  s.setParam(0, individu);
  // The photocopy procedure has only two parameters, so the date takes position 1 and the service
  // argument is not used.
  if (indice == ProcPhoto) {
    s.setParam(1, depuis);
  } else {
    s.setParam(1, service);
    s.setParam(2, depuis);
  }
  s.open();
  Totaux t;
  if (s.next()) {
    t.emis = ArrondiMonetaire(montant(s.value(0)));
    t.recu = ArrondiMonetaire(montant(s.value(1)));
    t.encaisse = ArrondiMonetaire(montant(s.value(2)));
    t.nbRepas = entier(s.value(3));
    t.consomme = ArrondiMonetaire(montant(s.value(4)));
    // Columns 5 and 6 exist only in the photocopy result; reading them from the other procedure
    // would go past its five columns.
    if (indice == ProcPhoto) {
      t.nbPayant = entier(s.value(5));
      t.nbGratuit = entier(s.value(6));
    }
  }
  s.close();
  return t;
}

Totaux TTotauxOrdreRecettes::Calculer(Transaction& tr, int individu, const QDate& depuis) {
  if (service_ == 7) return procedure(tr, ProcPhoto, individu, 7, depuis);
  if (service_ == 6) {
    // The photocopier, then the cafeteria, then the restaurant; the copies
    // are the photocopier's alone.
    Totaux t = procedure(tr, ProcPhoto, individu, 7, depuis);
    // Both turns use the same ProcService slot, which works because procedure() copies the row
    // into a Totaux and closes the cursor before the next service is bound.
    for (int service : {5, 1}) {
      const Totaux u = procedure(tr, ProcService, individu, service, depuis);
      t.emis += u.emis;
      t.recu += u.recu;
      t.encaisse += u.encaisse;
      t.consomme += u.consomme;
      t.nbRepas += u.nbRepas;
    }
    return t;
  }
  Totaux t = procedure(tr, ProcService, individu, service_, depuis);
  // When the cafeteria is linked, its passages add to the number and the amount consumed, while
  // the issued, received and cashed amounts stay those of the procedure. With 20 meals and 3
  // cafeteria passages, nbRepas becomes 23.
  if (service_ == 1 && cafetLiee_) {
    Statement& s = requete(tr, Cafet);
    s.setParam(0, individu);
    s.setParam(1, depuis);
    s.open();
    if (s.next()) {
      t.nbRepas += entier(s.value(0));
      t.consomme += ArrondiMonetaire(montant(s.value(1)));
    }
    s.close();
  }
  return t;
}

TotauxLecteurs TTotauxOrdreRecettes::CalculerLecteurs(Transaction& tr, int individu, const QDate& depuis) {
  TotauxLecteurs t;
  // No reader statement is prepared in this case, so the totals are returned as constructed,
  // without touching the database.
  if (!lecteurs_) return t;
  Statement& s = requete(tr, Lecteurs);
  int i = 0;
  s.setParam(i++, depuis);
  // Follows the parameters of texteLecteurs. For service 1 the dates are at 0 and 1 and the
  // individual at 2; for service 6 the date is at 0 and the individual at 1.
  if (service_ != 6) s.setParam(i++, depuis);
  s.setParam(i, individu);
  s.open();
  if (s.next()) {
    t.nbRepas = entier(s.value(0));
    t.consomme = ArrondiMonetaire(montant(s.value(1)));
  }
  s.close();
  return t;
}

SoldesIndividu SoldesOrdreRecettes(TCalculSoldes& moteur, TQuotientFamilialAide& quotient, int individu, int service,
                                   bool bourses, bool quotientFamilial, const QDate& debut, const QDate& fin) {
  SoldesIndividu r;
  // GetPorteMonnaieTicket names no individual, so this call, which does, has to come before the
  // wallet is read.
  r.soldeCourant = ArrondiMonetaire(moteur.CalculSoldeService(individu, service, 2));
  if (!bourses) return r;
  TPorteMonnaieTicket* w = moteur.GetPorteMonnaieTicket();
  if (w == nullptr) return r;
  // The meal ticket and quotient shares are taken out of the total, then replaced by their amounts
  // for the period. With a total of 50, shares of 10 and 5, and period amounts of 4 and 2, the
  // result is 50 - 10 - 5 + 4 + 2 = 41.
  r.aides = w->AidesCalcul - w->AidesTicketRepas - w->AideQuotientTicket;
  // The period amount is looked up only if the wallet has such a share. Without a BourseDM nothing
  // is put back for it.
  if (w->AidesTicketRepas != Money() && moteur.BourseDM() != nullptr)
    r.aides += moteur.BourseDM()->GetAideTicketRepasPeriode(individu, debut, fin);
  // The same applies to the quotient share, which is put back only when the caller asks for the
  // family quotient.
  if (quotientFamilial && w->AideQuotientTicket != Money())
    r.aides += quotient.GetAideTicketPeriode(individu, DateTime::fromQDate(debut), DateTime::fromQDate(fin));
  r.bourses = w->BoursesCalcul;
  return r;
}

SoldesIndividu SoldesOneService(TCalculSoldes& moteur, int individu, bool bourses) {
  SoldesIndividu r;
  // As in SoldesOrdreRecettes, the balance is computed first and the wallet read afterwards.
  // Without a wallet, or without bourses, only soldeCourant is filled.
  r.soldeCourant = ArrondiMonetaire(moteur.CalculSoldeService(individu, 6, 0));
  if (!bourses) return r;
  if (TPorteMonnaieOneServiceFinance* w = moteur.GetPorteMonnaieOneService()) {
    r.aides = w->GetAidesTotal();
    r.bourses = w->GetBoursesTotal();
  }
  return r;
}

// ---------------------------------------------------------------- by family quotient

QString ConditionIndividusQuotient(const QString& picker, const QString& listes, const QString& regimesIndividu,
                                   const QString& regimesPassage) {
  QString c = S(" ");
  // An individual picked by hand replaces all the other criteria. The "and" is added here, so
  // picker comes without one, while listes and both regime fragments bring their own.
  if (!picker.trimmed().isEmpty()) return c + S(" and ") + picker + S(" ");
  c += S(" and 1=1 ") + listes;
  // The individual's regime counts only for passages that have none of their own. With " and
  // i.regime in (2)" and " and p.regime in (2)", this keeps passages with a null regime whose
  // individual is in 2, or passages marked 2 themselves. If regimesIndividu is blank,
  // regimesPassage is not used either.
  if (!regimesIndividu.trimmed().isEmpty())
    c += S(" and ( (p.regime is null ") + regimesIndividu + S(") ") + S("      or (1=1 ") + regimesPassage + S("))");
  return c + S(" ");
}

QString RequetePassagesQuotient(PartieQuotient partie, const SelectionQuotient& s) {
  // The three parts differ in where the bracket and the regime come from. Passage takes both from
  // the passage, Individu both from the individual, and TranchePassageRegimeIndividu the bracket
  // from the passage and the regime from the individual. The null tests further down keep a
  // passage from falling into two parts, which would count it twice.
  const bool tranchePassage = partie != PartieQuotient::Individu;
  const bool regimePassage = partie == PartieQuotient::Passage;
  QString sql = S("select  i.nom, i.prenom, i.badge,  qf.designation as qf,  r.DESIGNATION regime, d.designation division, "
                  "e.code etablissement,  count(p.id) NOMBRE, sum(coalesce(p.montant,0)) as montant, "
                  "sum(qf.MONTANT_TICKET) as montant_ticket, i.id as individu  FROM PASSAGE p  join INDIVIDU i on "
                  "i.id = p.individu ");
  // The inner join drops passages whose own bracket is missing or not of the current year. The
  // left join used for the individual's bracket keeps the passage and leaves qf null.
  sql += tranchePassage ? S(" join QUOTIENT_FAMILIAL qf on p.QUOTIENT_FAMILIAL = qf.id and qf.annee = ") + kAnneeCourante + S(" ")
                        : S(" left join QUOTIENT_FAMILIAL qf on qf.id = i.quotient_familial and qf.annee = ") + kAnneeCourante + S(" ");
  // The establishment and the division named by their aliases.
  sql += S(" left join ETABLISSEMENT e on e.id = i.etablissement  left join DIVISION d on d.id = i.division ");
  sql += regimePassage ? S(" left join REGIME r on r.id = p.regime ") : S(" left join REGIME r on r.id = i.regime ");
  sql += S(" where ((p.refus = 0) or (p.forced = 1)) and p.service in (1,4)  and p.montant > 0 and p.montant is not null "
           " and p.TYPEBADGE not in (1,2) ");
  if (!s.periode.trimmed().isEmpty()) sql += S(" AND ") + s.periode;
  sql += s.individus;
  // A null regime never satisfies this test, so despite the left join on REGIME, passages for
  // which no regime is found are dropped.
  sql += S(" and r.id in (select t.regime from tarif t where t.USE_QUOTIENT_FAMILIAL=1 and t.annee = ") + kAnneeCourante +
         S(")  and IDREPAS in (2,4) ");
  // A passage with its own bracket belongs to the other two parts. The matching test on p.REGIME
  // below does the same for the regime.
  if (!tranchePassage) sql += S(" and p.QUOTIENT_FAMILIAL is null ");
  // Each filter has to look at the column its part really uses, so the bracket and regime
  // fragments switch with the joins above.
  sql += tranchePassage ? s.tranchesPassage : s.tranchesIndividu;
  sql += regimePassage ? s.regimesPassage : s.regimesIndividu;
  if (!regimePassage) sql += S(" and p.REGIME is null ");
  // Grouped per individual too: two pupils of one name and first name (and
  // no badge) are two lines.
  return sql + S(" group by i.id, i.nom, i.prenom, i.badge, qf.designation, r.DESIGNATION , d.designation , e.code ");
}

QString TableQuotient(const SelectionQuotient& s) {
  // UNION ALL is required: a plain UNION would merge identical lines coming from two parts and
  // lose their counts. The column list names the result by position, so its order must follow the
  // select of RequetePassagesQuotient.
  return S("(") + RequetePassagesQuotient(PartieQuotient::Passage, s) + S(" UNION ALL ") +
         RequetePassagesQuotient(PartieQuotient::Individu, s) + S(" UNION ALL ") +
         RequetePassagesQuotient(PartieQuotient::TranchePassageRegimeIndividu, s) +
         S(") ORTQuotient (nom, prenom, badge,  qf, regime,division,etablissement, NOMBRE,montant, montant_ticket, "
           "individu) ");
}

QString RequeteOrdreQuotient(const SelectionQuotient& s) {
  // An individual's lines from several parts are added together: 3 passages in one and 2 in
  // another, with the same bracket and regime, give 5. Grouping on individu, though it is not
  // selected, keeps namesakes apart.
  return S("select  nom, prenom, badge,  qf, regime,division,etablissement,  sum(NOMBRE) as nombre , sum(montant) as montant , "
           "sum(montant_ticket) as montant_ticket  from ") +
         TableQuotient(s) + S(" group by individu, nom, prenom, badge,  qf, regime,division,etablissement");
}

QString RequeteNombreParTranche(const SelectionQuotient& s) {
  // The qf and nombre columns are those that CompleterNombreORT reads by name.
  return S("select qf , sum(NOMBRE) as nombre from ") + TableQuotient(s) + S(" group by qf");
}

// Sums the reservations (service 4) that no passage refers to through RESERVATION: the left join
// on p2 with "p2.id is null" keeps just those. NombreORT is returned as 0 and filled in afterwards
// by CompleterNombreORT.
QString RequeteResas(const SelectionQuotient& s, bool ulterieures, const QDate& fin) {
  // Called once for reservations with their own bracket and once for those without. The null test
  // on p.QUOTIENT_FAMILIAL keeps a reservation out of both.
  auto partie = [&](bool tranchePassage) {
    QString sql = S("select  qf.designation as qf,  count(p.id) NOMBRE,  sum(coalesce(p.montant,0)) as montant,  "
                    "sum(qf.MONTANT_TICKET) as montant_ticket,  0 as NombreORT  FROM PASSAGE p  "
                    "left join passage p2 on p2.RESERVATION = p.id  join INDIVIDU i on i.id = p.individu ");
    sql += tranchePassage ? S(" join QUOTIENT_FAMILIAL qf on p.QUOTIENT_FAMILIAL = qf.id and qf.annee = ") + kAnneeCourante + S(" ")
                          : S(" left join QUOTIENT_FAMILIAL qf on qf.id = i.quotient_familial and qf.annee = ") + kAnneeCourante + S(" ");
    sql += S(" left join ETABLISSEMENT e on e.id = i.etablissement  left join DIVISION d on d.id = i.division "
             " left join REGIME r on r.id = p.regime  where  ((p.refus = 0) or (p.forced = 1))  and p.service in (4) "
             " and p.montant > 0 and p.montant is not null  and p.TYPEBADGE not in (1,2)  and p2.id is null ");
    // Later reservations are those made up to fin for a meal after it, and periodeResas is then
    // ignored. The date is written month first: 31 March 2024 gives '03-31-2024'.
    if (ulterieures) {
      const QString f = S("'") + fin.toString(S("MM-dd-yyyy")) + S("'");
      sql += S(" AND (p.DATE_REPAS_RESA > ") + f + S(" AND p.JOUR <= ") + f + S(" )");
    } else if (!s.periodeResas.trimmed().isEmpty()) {
      sql += S(" AND ") + s.periodeResas;
    }
    sql += s.individus;
    // The tariff test goes through the individual's current regime, not the regime recorded on the
    // reservation.
    sql += S(" and i.id in (select i2.id from INDIVIDU i2 join tarif t on t.regime = i2.regime and t.USE_QUOTIENT_FAMILIAL=1 "
             "and t.annee = ") + kAnneeCourante + S(")  and p.IDREPAS in (2,4) ");
    if (!tranchePassage) sql += S(" and p.QUOTIENT_FAMILIAL is null ");
    sql += tranchePassage ? s.tranchesPassage : s.tranchesIndividu;
    return sql + S(" group by  qf.designation  ");
  };
  // One row per bracket, whichever part found it (the reservation's own
  // bracket, the individual's): a bracket of both parts was printed on two
  // lines, each with its own aid.
  return S("select qf, sum(NOMBRE) as NOMBRE, sum(montant) as montant, sum(montant_ticket) as montant_ticket, "
           "0 as NombreORT from (") +
         partie(true) + S(" UNION ALL ") + partie(false) + S(") group by qf order by 1");
}

Money AideResa(Money montant, Money montantTicket) {
  const Money a = montant - montantTicket;
  // A ticket worth more than the amount gives no negative aid: 4.50 less 3.00 gives 1.50, but 2.00
  // less 3.00 gives 0.
  return a < Money() ? Money() : a;
}

// Writes the number of passages of each bracket into the reservation rows and returns how many
// brackets were handled. Both cursors move: resas ends on its first row and parTranche past its
// last.
int CompleterNombreORT(DataSet& resas, DataSet& parTranche) {
  int n = 0;
  for (parTranche.First(); !parTranche.Eof(); parTranche.Next()) {
    const QString qf = parTranche.FieldByName(S("qf")).AsString();
    const int nombre = parTranche.FieldByName(S("nombre")).AsInteger();
    bool trouvee = false;
    for (resas.First(); !resas.Eof(); resas.Next())
      if (resas.FieldByName(S("qf")).AsString() == qf) {
        trouvee = true;
        // Leaving the loop here keeps the cursor on the matching row, which is the one Edit() then
        // changes.
        break;
      }
    if (trouvee) {
      resas.Edit();
    } else {
      // A bracket with passages but no reservation still needs a row. If bracket A has 12 passages
      // and no reservation, it is added with NOMBRE 0 and NombreORT 12.
      resas.Append();
      resas.FieldByName(S("qf")).SetAsString(qf);
      resas.FieldByName(S("NOMBRE")).SetAsInteger(0);
    }
    resas.FieldByName(S("NombreORT")).SetAsInteger(nombre);
    resas.Post();
    ++n;
  }
  resas.First();
  return n;
}

// An unknown or empty sort choice falls back to name and first name. The accented label has to
// match the choice exactly.
QString IndexQuotient(const QString& tri) {
  if (tri == S("Tranche")) return S("qf;nom");
  if (tri == S("Badge")) return S("badge;nom");
  if (tri == S("Division")) return S("division;nom");
  if (tri == S("Régime")) return S("regime;nom");
  return S("nom;prenom");
}

// ---------------------------------------------------------------- annex products

QString RequeteFraisLignes(const QString& where, const QString& orderBy) {
  // The where fragment is inserted as it stands and must contain the keyword itself. Passing the
  // same one to RequeteFraisTotaux makes the totals cover the same lines.
  return S("select BADGE, NOM, PRENOM, DESC_ETABLISSEMENT ETABLISSEMENT, DESC_DIVISION DIVISION, DESC_REGIME REGIME, "
           "DESC_STATUT STATUT, DESC_FRAIS FRAIS, DATE_FRAIS, MONTANT, ORIGINE from R_FRAIS_ORDRE_RECETTES ") +
         where + S(" ") + ordre(orderBy);
}

QString RequeteFraisTotaux(const QString& where) {
  // count(MONTANT) skips lines with a null amount, so COUNT_FRAIS can be lower than the number of
  // lines printed.
  return S("select DESC_FRAIS FRAIS, sum(MONTANT) MONTANT, count(MONTANT) COUNT_FRAIS  from R_FRAIS_ORDRE_RECETTES ") + where +
         S(" group by DESC_FRAIS order by 1");
}

// ================================================================ finance situations

QString TitreBadgesJetables(TypeBadgesJetables t) {
  // Values without a case of their own take the revenue order title, and ModeleBadgesJetables
  // falls back in the same way, so title and template stay matched.
  switch (t) {
    case TypeBadgesJetables::Encaissements: return S("Encaissements badges jetables");
    case TypeBadgesJetables::BordereauRemiseCheques: return S("Remise de chèques badges jetables");
    default: return S("Ordre de recettes badges jetables");
  }
}

QString ModeleBadgesJetables(TypeBadgesJetables t) {
  switch (t) {
    case TypeBadgesJetables::Encaissements: return S("BadgesJetables\\Encaissements");
    case TypeBadgesJetables::BordereauRemiseCheques: return S("BadgesJetables\\BordereauRemiseCheques");
    default: return S("BadgesJetables\\OrdreRecettes");
  }
}

QString ConditionBadgesJetables(const QString& badge1, const QString& badge2, const QString& autres) {
  // Converting to a number and back means only digits, with a possible sign, enter the SQL; text
  // that is not a number becomes 0. The two badges may be given in either order, since the lower
  // and higher are worked out here.
  const QString bas = QString::number(MinStrEntier(badge1, badge2).trimmed().toLongLong());
  const QString haut = QString::number(MaxStrEntier(badge1, badge2).trimmed().toLongLong());
  // A batch is kept if its first or its last number lies within the bounds, both included. The
  // outer parentheses hold the "or" together, so that the conditions in autres, which begin with
  // "and", apply to both halves.
  return S("where ((BADGE_JETABLE.debut between ") + bas + S(" and ") + haut + S(")") + S("or (BADGE_JETABLE.fin between ") + bas +
         S(" and ") + haut + S("))") + autres;
}

QString RequeteBadgesJetables(bool aide, const QString& condition, const QString& orderBy) {
  QString sql = S("select BADGE_JETABLE.debut DEBUT, BADGE_JETABLE.fin FIN, BADGE_JETABLE.date_enc DATE_ENCAISSEMENT, "
                  "BADGE_JETABLE.montant MONTANT, BADGE_JETABLE.recu RECU, BADGE_JETABLE.reference REFERENCE, "
                  "BADGE_JETABLE.tire TIRE, BADGE_JETABLE.id PIECE, MODE_REGLEMENT.designation MODE, "
                  "ORGANISME_BANCAIRE.designation ORGANISME, VILLE.designation COMPENSATION, COMPTE.numero COMPTE, ");
  // Without aids the same columns are supplied as a zero amount and a null name, so the template
  // finds the same fields. The AIDES table is joined only when its name is selected.
  sql += aide ? S("BADGE_JETABLE.AIDE_MONTANT, AIDES.DESIGNATION as AIDE, BADGE_JETABLE.MONTANT_ENCAISSE ")
              : S(" cast(0 as decimal(8,2)) as AIDE_MONTANT, null as AIDE, BADGE_JETABLE.MONTANT_ENCAISSE ");
  sql += S("from BADGE_JETABLE "
           "left join MODE_REGLEMENT on MODE_REGLEMENT.id = BADGE_JETABLE.mode "
           "left join ORGANISME_BANCAIRE on ORGANISME_BANCAIRE.id = BADGE_JETABLE.organisme "
           "left join VILLE on VILLE.id =  BADGE_JETABLE.compensation "
           "left join COMPTE on BADGE_JETABLE.COMPTE =  compte.id ");
  if (aide) sql += S("left join AIDES on AIDES.id = BADGE_JETABLE.AIDE ");
  return sql + condition + S(" ") + ordre(orderBy);
}

QString RequeteNombreComptesBadges() { return S("select count(distinct(compte)) as N from BADGE_JETABLE  "); }
QString RequeteComptesBadges() {
  // Concatenating a null would make the whole label null, hence the coalesce on the designation.
  return S("Select ID,(numero||' '||coalesce(designation,'')) as designation from COMPTE order by 2");
}
bool PageCompteBadges(TypeBadgesJetables t, int nombreComptes) {
  // Choosing an account makes sense only if the badges use more than one.
  return t == TypeBadgesJetables::Encaissements && nombreComptes > 1;
}

QString RequeteRemisesOrdre(bool quotient, const QString& champLogin, const QString& where, const QString& orderBy) {
  // champLogin is inserted between the last column and "FROM", so when it is not empty it must
  // bring its own leading comma and trailing space. The where text follows "TYPE_ENREG = 2"
  // directly and must begin with a space and "and".
  QString sql = S("SELECT INDIVIDU.badge BADGE, INDIVIDU.nom NOM, INDIVIDU.prenom PRENOM, ETABLISSEMENT.code ETABLISSEMENT, "
                  "DIVISION.designation DIVISION, REGIME.designation REGIME, STATUT.designation STATUT, "
                  "FINANCES.montant_theo MONTANT_THEO, FINANCES.trimestre TRIMESTRE, FINANCES.nb_jours NB_JOURS, "
                  "FINANCES.date_encaissement DATE_ENCAISSEMENT, FINANCES.montant MONTANT, FINANCES.reference REFERENCE, "
                  "FINANCES.id PIECE ") +
                champLogin + S("FROM INDIVIDU ");
  if (quotient) sql += S("left join QUOTIENT_FAMILIAL_DISPLAY QF on INDIVIDU.quotient_familial = qf.id ");
  // The regime shown is the one recorded on the FINANCES line, not the individual's present one,
  // whereas the division, establishment and status are read from the individual.
  sql += S(" inner join FINANCES on INDIVIDU.id = FINANCES.individu "
           " left join DIVISION on DIVISION.id = INDIVIDU.division "
           " left join ETABLISSEMENT on ETABLISSEMENT.id = INDIVIDU.etablissement "
           " left join REGIME on REGIME.id = FINANCES.regime "
           " left join STATUT on STATUT.id = INDIVIDU.statut "
           " WHERE  FINANCES.TYPE_ENREG = 2");
  return sql + where + S(" ") + ordre(orderBy);
}

QString RequeteSituationFrais(const QString& where, const QString& orderBy) {
  // The conditions go through ModeleEtat::ClauseWhere instead of being appended as they stand,
  // unlike in RequeteRemisesOrdre.
  return S("SELECT INDIVIDU.id INDIVIDU, INDIVIDU.badge BADGE, INDIVIDU.nom NOM, INDIVIDU.prenom PRENOM, "
           "ETABLISSEMENT.code as ETABLISSEMENT, DIVISION.designation as DIVISION, REGIME.designation as REGIME, "
           "STATUT.designation as STATUT FROM INDIVIDU "
           "left join ETABLISSEMENT on ETABLISSEMENT.id = INDIVIDU.etablissement "
           "left join DIVISION on DIVISION.id = INDIVIDU.division "
           "left join REGIME on REGIME.id = INDIVIDU.regime "
           "left join STATUT on STATUT.id = INDIVIDU.statut ") +
         ModeleEtat::ClauseWhere({}, {where}) + S(" ") + ordre(orderBy);
}

FiguresFrais FiguresSituationFrais(TCalculSoldes& moteur, int individu) {
  // The computation has to run before the wallet is fetched, because GetPorteMonnaieFrais does not
  // say for whom. If there is no wallet, the figures are returned as constructed.
  moteur.CalculSoldeIndividu(individu, false);
  FiguresFrais f;
  if (TPorteMonnaieFrais* w = moteur.GetPorteMonnaieFrais()) {
    f.bourses = w->GetBoursesTotal();
    f.montant = w->GetMontant();
    f.anterieur = w->SoldeAnterieur;
    f.paye = w->Paye;
    f.nonVentile = w->PayeNonAffecte;
    f.solde = w->GetSolde();
    f.aides = w->GetAides();
  }
  return f;
}

QString ModeleSituationFrais(bool aides) {
  return aides ? S("Recettes\\Frais\\SituationFicheAides") : S("Recettes\\Frais\\SituationFiche");
}

QString ExpressionSoldeFrais(bool aides) {
  // The aliases FL and PMF2 are those of RequeteAffectationFiche, so the expression is valid only
  // inside a query that defines them. The charge goes in with a minus sign, next to what was paid
  // and, on request, the aids.
  return aides ? S("cast((select R from addval((select R from addval(-FL.MONTANT_REEL,pmf2.PAYE)),PMF2.AIDES)) as numeric(8,2))")
               : S("cast((select R from addval(-FL.MONTANT_REEL,pmf2.PAYE)) as numeric(8,2))");
}

QString ConditionActiviteFrais(bool panneau, bool afficherInactifs, bool seulementInactifs) {
  // The detail line's ID named by its alias: PORTE_MONNAIE has an ID too.
  const QString sous = S("(SELECT PMF.ID FROM PM_FRAIS_DETAIL PMF, PORTE_MONNAIE PM WHERE ACTIF=0 AND FL.ID=PMF.FRAIS_LIEN "
                         "AND PMF.PORTE_MONNAIE=PM.ID AND PM.INDIVIDU=INDIVIDU.ID ) ");
  // There are three outcomes: no restriction, only active charges, or only inactive ones. A
  // condition is returned even when nothing is restricted, so the caller can always write " AND "
  // after it. seulementInactifs has no effect unless afficherInactifs is set.
  if (!panneau) return S(" 1 = 1 ");
  if (!afficherInactifs) return S("NOT EXISTS ") + sous;
  if (seulementInactifs) return S(" EXISTS ") + sous;
  return S(" 1 = 1 ");
}

// Lists the charges that reach each individual, whether assigned to him directly (REGROUPEMENT 5),
// to his division (2) or to his regime (3). The wallet and detail joins are left joins, so a
// charge without any payment line still appears.
QString RequeteAffectationFiche(const OptionsAffectation& o, const QString& conditions, const QString& orderBy) {
  const QString solde = ExpressionSoldeFrais(o.aides);
  QString sql = S("SELECT INDIVIDU.nom, INDIVIDU.prenom, INDIVIDU.badge, ETABLISSEMENT.code as ETABLISSEMENT, DIVISION.designation as division, "
                  "REGIME.designation as regime, STATUT.designation as statut, F.designation as Frais, "
                  "FL.MONTANT_REEL as montant, pmf2.PAYE, ") +
                solde + S(" as solde ,") + S("FL.DATE_FRAIS as dateFrais ");
  if (o.aides) sql += S(",pmf2.AIDES ");
  sql += S(",pmf2.ACTIF ");
  // INDIVIDU without alias: the lists' conditions name it.
  sql += S(" FROM INDIVIDU  left join PORTE_MONNAIE PM on pm.individu = INDIVIDU.id and pm.service = 2 and pm.annee =") +
         QString::number(o.anneeCourante) +
         S(" inner join FRAIS_LIEN fl on    (fl.REGROUPEMENT = 5 AND fl.VALEUR = INDIVIDU.id) "
           "or (fl.REGROUPEMENT = 2 AND fl.VALEUR = INDIVIDU.division) "
           "or (fl.REGROUPEMENT = 3 AND fl.VALEUR = INDIVIDU.regime) "
           "inner join FRAIS F on fl.frais = f.id "
           "left join PM_FRAIS_DETAIL pmf2 on pmf2.FRAIS_LIEN = fl.id and pmf2.porte_monnaie = pm.id  and pm.individu = INDIVIDU.id "
           "left join ETABLISSEMENT on ETABLISSEMENT.id = INDIVIDU.etablissement "
           "left join DIVISION on DIVISION.id = INDIVIDU.division "
           "left join REGIME on REGIME.id = INDIVIDU.regime "
           "left join STATUT on STATUT.id = INDIVIDU.statut "
           "WHERE ");
  sql += ConditionActiviteFrais(o.panneau, o.afficherInactifs, o.seulementInactifs);
  // The whole expression is repeated because a where clause cannot refer to the column alias
  // solde.
  if (o.nonSoldes) sql += S(" AND ") + solde + S(" <> 0");
  // The fragment's own leading "and" is removed before this one is added: " and INDIVIDU.regime in
  // (2)" must not produce two in a row.
  if (!conditions.trimmed().isEmpty()) sql += S(" AND ") + sansPremierAnd(conditions);
  return sql + S(" ") + ordre(orderBy);
}

QString ModeleAffectationFiche(bool aides) {
  return aides ? S("Recettes\\frais\\AffectationFicheAides") : S("Recettes\\frais\\AffectationFiche");
}
QString TitreAffectation(bool seulementInactifs) {
  return seulementInactifs ? S("Produits annexes inactifs") : S("Affectation des produits annexes");
}

QString ConditionPhotocopie(const QString& listes, bool consommateursSeulement) {
  // When the restriction is off, an empty string takes its place in the list given to ClauseWhere.
  return ModeleEtat::ClauseWhere({}, {listes, consommateursSeulement ? S(" (GRATUITCONSO>0 or PAYANTCONSO>0) ") : QString()});
}

// Gives one row per line of R2_PHOTOCOPIEUR_INDIV. The wallet amounts are therefore repeated on
// each row of the same individual and must not be added up across them. The inner joins leave out
// individuals who have no wallet of service 7 for the current year.
QString RequetePhotocopieSituation(const QString& where, const QString& orderBy) {
  // INDIVIDU without alias: the lists' conditions name it.
  return S("SELECT INDIVIDU.id INDIVIDU, INDIVIDU.badge BADGE, INDIVIDU.nom NOM, INDIVIDU.prenom PRENOM, ETABLISSEMENT.code as ETABLISSEMENT, "
           "DIVISION.designation as DIVISION, REGIME.designation as REGIME, STATUT.designation as STATUT, "
           "P.designation PRESTATION, R2.MONTANTCONSO, R2.TARIFUNITAIRE, R2.GRATUITTARIF, R2.GRATUITTOTAL, R2.GRATUITCONSO, "
           "R2.GRATUITRESTANT, R2.PAYANTCONSO, PM.solde_anterieur,pm.paye,pm.consomme,pm.soldecloturer FROM INDIVIDU "
           "left join ETABLISSEMENT on ETABLISSEMENT.id = INDIVIDU.etablissement "
           "left join DIVISION on DIVISION.id = INDIVIDU.division "
           "left join REGIME on REGIME.id = INDIVIDU.regime "
           "left join STATUT on STATUT.id = INDIVIDU.statut "
           "join R2_PHOTOCOPIEUR_INDIV  R2 on R2.individu=INDIVIDU.id join prestation P on R2.prestation=P.id "
           "join PORTE_MONNAIE pm on pm.individu=INDIVIDU.id and pm.service=7 "
           "and pm.annee = (select ANNEECOURANTE from PARAMETRES_GENERAUX) ") +
         where + S(" ") + ordre(orderBy);
}

int PayantRestant(Money soldeCloture, Money tarifUnitaire) { return UnitesPayables(soldeCloture, tarifUnitaire); }
int PayantTotal(int payantConso, Money soldeCloture, Money tarifUnitaire) {
  // Copies already paid for plus those the closing balance can still cover: 12 consumed and 30
  // payable make 42.
  return payantConso + PayantRestant(soldeCloture, tarifUnitaire);
}

// ================================================================ days by family quotient

QString ColonneTranche(const QString& designation) {
  const QString c = TQuotientFamilialOGIL::GetTrancheFromLibelle(designation.trimmed()).trimmed();
  // Whatever is not one of the known letters goes to "Aucun", including the empty text of an
  // individual without a bracket. No days are lost from the totals this way.
  return Lettres.contains(c) ? c : S("Aucun");
}

// Each call updates the column and its total together, so total stays the sum of the columns. A
// column met for the first time starts from 0.
void LignePivot::Ajouter(const QString& colonne, int n, int nRO) {
  jours[colonne] += n;
  total += n;
  joursRO[colonne] += nRO;
  totalRO += nRO;
}

QList<std::pair<int, QString>> TrimestresRemisesOrdre(int annee, int anneeCourante, int trimestreCourant) {
  QList<std::pair<int, QString>> r;
  if (annee <= 0) return r;
  // For the current year the list stops at the current quarter, followed by the next one if there
  // is one; for other years it has all three. In quarter 2 this gives 1, 2 and "Trimestre suivant"
  // with the value 3; in quarter 3 nothing is added.
  const int dernier = annee == anneeCourante ? trimestreCourant : 3;
  for (int t = 1; t <= dernier; ++t) r.append({t, S("Trimestre %1").arg(t)});
  if (annee == anneeCourante && trimestreCourant < 3) r.append({trimestreCourant + 1, S("Trimestre suivant")});
  return r;
}

bool TrimestreSuivantRefuse(const QString& choix, int trimestreCourant) {
  // There is no quarter after the third. The text compared is the label produced by
  // TrimestresRemisesOrdre, in lower case, so the two must stay the same.
  return choix.toLower() == S("trimestre suivant") && trimestreCourant == 3;
}

QList<std::pair<int, QString>> TrimestresForfait(int trimestreCourant) {
  QList<std::pair<int, QString>> r{{1, S("Trimestre 1")}};
  if (trimestreCourant > 1) r.append({2, S("Trimestre 2")});
  if (trimestreCourant == 3) r.append({3, S("Trimestre 3")});
  return r;
}

QString RequeteAnneesRemisesOrdre() {
  // The year 2023 is shown as 2023/2024, and the list holds only years that have at least one
  // wallet.
  return S("select distinct annee as id, annee||'/'||(annee+1) as designation from porte_monnaie order by 2");
}

QString ConditionRemisesOrdreQF(const QString& listes) {
  // The aliases f and individu are those of RequeteJoursRO, whose "where 1 = 1" allows listes to
  // start with "and".
  return listes +
         S(" and individu.id in (select i2.id from INDIVIDU i2 join tarif t on t.regime = i2.regime and "
           "t.USE_QUOTIENT_FAMILIAL=1 and t.annee = (select anneecourante from parametres_generaux)) ") +
         S(" and f.nb_jours <> 0 and f.nb_jours is not null ");
}

QString RequeteJoursRO(const QString& where) {
  // The derived table is given the name PORTE_MONNAIE so that conditions on its year and quarter
  // can be written as if on the real table. CalculerJoursRO depends on the sort by regime: without
  // it one regime would be split over several lines.
  return S("select qf.designation as qf, r.designation as regime, r.id as regime_id, e.designation as etablissement, "
           "sum(f.nb_jours) as NOMBRE from FINANCES f "
           // Each order once per wallet year and quarter of its individual,
           // however many lines it has; a line taken off it counts for nothing.
           "join (select distinct v.ENCAISSEMENT, pm.INDIVIDU, pm.ANNEE, pm.TRIMESTRE from VENTILATION v "
           "join PORTE_MONNAIE pm on pm.id = v.PORTE_MONNAIE where coalesce(v.SUPPRESSION, 0) = 0) PORTE_MONNAIE "
           "on PORTE_MONNAIE.ENCAISSEMENT = f.id "
           "join INDIVIDU on INDIVIDU.id = PORTE_MONNAIE.individu "
           "left join QUOTIENT_FAMILIAL qf on qf.id = INDIVIDU.quotient_familial and qf.annee = ") +
         kAnneeCourante +
         S(" left join REGIME r on r.id = f.regime "
           " left join ETABLISSEMENT e on e.id = INDIVIDU.etablissement "
           "where 1 = 1 ") +
         where + S(" group by qf.designation, r.designation, r.id, e.designation order by 2, 1");
}

QString ForfaitTicket(Transaction& tr, int regime) {
  Statement s(tr, S("select distinct t.FORFAIT_TICKET from tarif t join PRESTATION p on p.id = t.PRESTATION and p.SERVICE = 1 "
                    "where t.regime = ?"));
  s.setParam(0, regime);
  s.open();
  QList<QVariant> valeurs;
  while (s.next()) valeurs << s.value(0);
  // The answer is given only if all the tariffs of the regime agree. Values of 1 alone give
  // "Forfait", a single other value gives "Ticket", and a mix of 0 and 1, or no tariff at all,
  // gives an empty string.
  if (valeurs.size() != 1) return QString();
  return entier(valeurs.first()) == 1 ? S("Forfait") : S("Ticket");
}

// Turns the sorted rows into one line per regime, starting a new line each time the regime
// changes. The rows of different establishments within a regime are added into the same line.
QList<LignePivot> CalculerJoursRO(Transaction& tr, const QString& where) {
  QList<LignePivot> lignes;
  Statement s(tr, RequeteJoursRO(where));
  s.open();
  bool premier = true;
  QString precedent;
  while (s.next()) {
    const QString regime = s.value(1).toString();
    // The premier flag is needed because a null regime reads as an empty string, which equals the
    // initial value of precedent; without it the first row would have no line to go to.
    if (premier || regime != precedent) {
      LignePivot l;
      l.regime = regime;
      l.regimeID = entier(s.value(2));
      // Rows without a regime keep FT empty, as there is no tariff to look up.
      if (!s.value(2).isNull()) l.FT = ForfaitTicket(tr, l.regimeID);
      lignes.append(l);
      precedent = regime;
      premier = false;
    }
    lignes.last().Ajouter(ColonneTranche(s.value(0).toString()), entier(s.value(4)), 0);
  }
  return lignes;
}

QString ConditionForfaitQF(const QString& listes) {
  // Unlike ConditionRemisesOrdreQF, this fragment brings the "where" itself, because
  // CalculerJoursForfait appends it straight after its joins.
  return S(" where 1 = 1 ") + listes +
         S(" and individu.id in (select i2.id from INDIVIDU i2 join tarif t on t.regime = i2.regime ") +
         S(" and t.USE_QUOTIENT_FAMILIAL=1 and t.annee = (select anneecourante from parametres_generaux) ") +
         S(" and t.FORFAIT_TICKET=1) ");
}

int GetJoursRORegime(Transaction& tr, int individu, int regime, int q) {
  // Each order once, however many lines it has; a line taken off it counts for nothing.
  Statement s(tr, S("select sum(f.nb_jours) from FINANCES f "
                    "where f.regime = ? and f.nb_jours is not null and f.nb_jours <> 0 and exists (select 1 "
                    "from VENTILATION v join PORTE_MONNAIE pm on pm.id = v.PORTE_MONNAIE where v.ENCAISSEMENT = f.id "
                    "and coalesce(v.SUPPRESSION, 0) = 0 and pm.individu = ? "
                    "and pm.sous_service = 1 and pm.annee = (select anneecourante from parametres_generaux) "
                    "and pm.trimestre = ?)"));
  s.setParam(0, regime);
  s.setParam(1, individu);
  s.setParam(2, q);
  s.open();
  // A sum over no orders returns one row holding null, which entier turns into 0.
  return s.next() ? entier(s.value(0)) : 0;
}

// Compares, by regime and bracket, the flat rate days of quarter q with the days already ordered.
// The regime lines are created first, so a regime without any individual still appears with zeros.
QList<LignePivot> CalculerJoursForfait(Transaction& tr, const QString& where, int q) {
  QList<LignePivot> lignes;
  {
    // One row per regime, however many of its tariffs (lunch, dinner) are
    // family-quotient flat rates.
    Statement s(tr, S("select r.designation, r.id from REGIME r where exists (select 1 from TARIF t where t.regime = r.id "
                      "and t.annee = (select anneecourante from parametres_generaux) and t.forfait_ticket = 1 "
                      "and t.USE_QUOTIENT_FAMILIAL = 1) order by r.designation, r.id"));
    s.open();
    while (s.next()) {
      LignePivot l;
      l.regime = s.value(0).toString();
      l.regimeID = entier(s.value(1));
      lignes.append(l);
    }
  }
  QSet<int> regimesQF;
  for (const LignePivot& l : lignes) regimesQF.insert(l.regimeID);
  // Days for a regime that has no line are dropped silently: only the regimes selected above are
  // reported.
  auto ajouter = [&](int regime, const QString& colonne, int jours, int joursRO) {
    for (LignePivot& l : lignes)
      if (l.regimeID == regime) {
        l.Ajouter(colonne, jours, joursRO);
        return;
      }
  };
  // The quarter is part of a column name (JOUR1 for quarter 1), which cannot be a bound parameter,
  // so it is written into the text.
  const QString n = QString::number(q);
  // Each individual once: his regime's days of the quarter are those of its
  // longest family-quotient flat tariff (as the receivables count them), not
  // the days of every tariff added up.
  Statement s(tr, S("select INDIVIDU.id, qf.designation as qf, INDIVIDU.regime, t.NJOUR") +
                      S(" as NJourTarif, rc.id, rc.jour1, rc.jour2, rc.jour3, rc.REGIME1, rc.REGIME2, rc.REGIME3 "
                        "from INDIVIDU join (select REGIME, max(JOUR") + n +
                      S(") as NJOUR from TARIF where annee = (select anneecourante from parametres_generaux)"
                        " and FORFAIT_TICKET = 1 and USE_QUOTIENT_FAMILIAL = 1 group by REGIME) t"
                        " on t.regime = INDIVIDU.regime "
                        "left join QUOTIENT_FAMILIAL qf on qf.id = INDIVIDU.quotient_familial and qf.annee = "
                        "(select anneecourante from parametres_generaux) "
                        "left join RECONSTATATION rc on rc.individu = INDIVIDU.id and rc.annee = "
                        "(select anneecourante from parametres_generaux) and rc.trimestre = ") +
                      n +
                      S(" left join REGIME on REGIME.id = INDIVIDU.regime "
                        "left join ETABLISSEMENT on ETABLISSEMENT.id = INDIVIDU.etablissement "
                        "left join DIVISION on DIVISION.id = INDIVIDU.division ") +
                      where);
  s.open();
  while (s.next()) {
    const int individu = entier(s.value(0));
    const QString colonne = ColonneTranche(s.value(1).toString());
    // A reconstatation counts only if it exists (column 4) and names at least one regime (columns
    // 8 to 10). Otherwise the individual is treated like anyone without one.
    const bool reconstate = !s.value(4).isNull() && (!s.value(8).isNull() || !s.value(9).isNull() || !s.value(10).isNull());
    if (reconstate) {
      for (int periode = 3; periode >= 1; --periode) {
        // The days are in columns 5 to 7 and the regimes in 8 to 10, so period 3 reads columns 7
        // and 10. Any change to the select list must keep these offsets right.
        const int jours = entier(s.value(4 + periode));
        const QVariant regime = s.value(7 + periode);
        // Periods without a regime, without days, or spent in a regime outside the family quotient
        // flat rate are skipped; the other periods of the same individual still count.
        if (regime.isNull() || !regimesQF.contains(regime.toInt()) || jours == 0) continue;
        ajouter(regime.toInt(), colonne, jours, GetJoursRORegime(tr, individu, regime.toInt(), q));
      }
    } else {
      // Without a reconstatation, all the tariff days of the quarter go to the individual's own
      // regime.
      const int regime = entier(s.value(2));
      ajouter(regime, colonne, entier(s.value(3)), GetJoursRORegime(tr, individu, regime, q));
    }
  }
  return lignes;
}

// An aid of 1.50 is printed as 1.30, since 0.20 is taken off before formatting.
QString MontantLettre(Money aideForfait) { return MontantToStr(aideForfait - Money::fromString(S("0.20"))); }

QMap<QString, QString> VariablesLettres(Transaction& tr) {
  QMap<QString, QString> r;
  Statement s(tr, S("select * from QUOTIENT_FAMILIAL_DISPLAY_AIDE "));
  s.open();
  while (s.next()) {
    // Columns are read by position from a "select *", so the result depends on the column order of
    // the view: the letter must be second and the amount fifth. Rows with another designation are
    // ignored.
    const QString d = s.value(1).toString();
    if (Lettres.contains(d)) r.insert(d, MontantLettre(montant(s.value(4))));
  }
  return r;
}

// Rebuilds the dataset from nothing. The fields depend on forfait, so they are cleared and
// declared again before CreateDataSet, and the filling loop has to use the same distinction.
void RemplirPivot(const QList<LignePivot>& lignes, bool forfait, ClientDataSet& ds) {
  ds.Close();
  ds.FieldDefs().Clear();
  ds.FieldDefs().Add(S("regime"), FieldType::String, 50);
  if (forfait) ds.FieldDefs().Add(S("regimeID"), FieldType::Integer);
  if (!forfait) {
    ds.FieldDefs().Add(S("forfait_ticket"), FieldType::Integer);
    ds.FieldDefs().Add(S("FT"), FieldType::String, 20);
  }
  const QStringList colonnes = Lettres + QStringList{S("Aucun"), S("total")};
  for (const QString& c : colonnes) ds.FieldDefs().Add(c, FieldType::Integer);
  // In flat rate mode each column has a twin for the ordered days, such as "Aucun_RO" next to
  // "Aucun".
  if (forfait)
    for (const QString& c : colonnes) ds.FieldDefs().Add(c + S("_RO"), FieldType::Integer);
  ds.CreateDataSet();
  for (const LignePivot& l : lignes) {
    ds.Append();
    ds.FieldByName(S("regime")).SetAsString(l.regime);
    if (forfait) ds.FieldByName(S("regimeID")).SetAsInteger(l.regimeID);
    else ds.FieldByName(S("FT")).SetAsString(l.FT);
    // The total is not a key of the maps, so it is left out of this loop and written from its own
    // member. value() returns 0 for a column that received no days, so no field stays null here.
    for (const QString& c : Lettres + QStringList{S("Aucun")}) {
      ds.FieldByName(c).SetAsInteger(l.jours.value(c));
      if (forfait) ds.FieldByName(c + S("_RO")).SetAsInteger(l.joursRO.value(c));
    }
    ds.FieldByName(S("total")).SetAsInteger(l.total);
    if (forfait) ds.FieldByName(S("total_RO")).SetAsInteger(l.totalRO);
    ds.Post();
  }
  ds.First();
}

}  // namespace OrdresRecettesEtats
