/*
 * Builds the SQL text of four lists (guardians, pupils on direct debit, refunds, transfers between
 * wallets) and rewrites bank details without their dots. For the first two, a Where function turns
 * the windows' conditions into a WHERE clause, which the matching Requete function places after
 * its columns and joins; the last two take the raw conditions after a WHERE of their own. The
 * pieces are joined by plain concatenation, so the spaces at their ends and the table aliases are
 * a contract between the functions. RIBupdate alone writes to the database, in its own
 * transaction.
 */
#include "reports/finance/listes_finances.h"
#include "platform/base/sql_quote.h"
#include "platform/base/texte_utf8.h"
#include "platform/db/attachment.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace {
const QString kVide = QuotedStr(u"");

// An empty sort drops the clause altogether, since ORDER BY with nothing after it is not valid
// SQL; "2,3" gives " ORDER BY 2,3".
QString orderBy(const QString& champs) { return champs.isEmpty() ? QString() : S(" ORDER BY ") + champs; }

// The list must hold at least one value, as an empty one would give "in ()", a syntax error;
// ConditionSousService tests for that before calling. The values 0 and 2 give
// "PORTE_MONNAIE.PRELEV_MT_FIXE in (0,2)".
QString dansListe(const QList<int>& valeurs) {
  QStringList l;
  for (int v : valeurs) l << QString::number(v);
  return S("PORTE_MONNAIE.PRELEV_MT_FIXE in (") + l.join(QLatin1Char(',')) + S(")");
}
}  // namespace

namespace ListesFinances {

// ------------------------------------------------------------ "Responsables"

QString SelectResponsable(const QString& a, const OptionsResponsables& o) {
  // The column list keeps the same length and order whatever the options: without RIB2 or mail a
  // constant takes the column's place. The window sorts by column position (4 is RESPONSABLE) and
  // the union needs matching halves, so a column added or moved here shifts the sorts that come
  // after it.
  QString sql = S("SELECT INDIVIDU.badge as BADGE, INDIVIDU.nom as NOM, INDIVIDU.prenom as PRENOM, ") + a +
                S(".responsable as RESPONSABLE, ") + a + S(".tire_beneficiaire as TIRE, ") +
                S("type_regt.designation as TYPE_REGLEMENT, ") + S("mode_reglement.designation as MODE_REGLEMENT, ") +
                S("organisme_bancaire.designation as ORGANISME_BANCAIRE, ") + S("ville.designation as DOMICILIATION, ") +
                a + S(".rib as RIB, ") + (o.ribEnPlusIban ? a + S(".rib as RIB2, ") : S(" null as RIB2,")) + a +
                S(".BIC as BIC, ") + a + S(".adresse1 ADRESSE1, ") + a + S(".adresse2 ADRESSE2, ") + a +
                S(".code_postal CODE_POSTAL, ") + a + S(".ville VILLE, ") + a + S(".telephone TELEPHONE, ") + a +
                S(".telecopie TELECOPIE, ") + (o.avecMail ? a + S(".mail as mail,") : QuotedStr(u" ") + S(" as mail,")) +
                S("INDIVIDU.id as INDIVIDU ") + S("from INDIVIDU ");
  // Left joins, so an individual with no establishment, division or regime stays in the list. No
  // column of these three tables is selected; they are there for the clauses the callers append.
  sql += S(" left join ETABLISSEMENT on ETABLISSEMENT.id = INDIVIDU.etablissement ") +
         S("left join DIVISION on DIVISION.id = INDIVIDU.division ") + S("left join REGIME on REGIME.id = INDIVIDU.regime ");
  return sql;
}

namespace {
// The text must follow the join that introduces alias `a`, and MODE_REGLEMENT must come before
// TYPE_REGT, which is reached through it. The tables keep their own names because the window's
// lists filter on MODE_REGLEMENT.id, ORGANISME_BANCAIRE.id and VILLE.id, whichever guardian is
// joined.
QString joinsModes(const QString& a) {
  return S("left join MODE_REGLEMENT on mode_reglement.id=") + a + S(".mode ") +
         S("left join TYPE_REGT on type_regt.id=mode_reglement.type_regt ") +
         S("left join ORGANISME_BANCAIRE on organisme_bancaire.id=") + a + S(".organisme ") +
         S("left join VILLE on ville.id=") + a + S(".domiciliation ");
}
}  // namespace

QString WhereResponsables(const QString& conditionsListes, const OptionsResponsables& o, int annee, int trimestre) {
  // Only the first "and " goes, four characters: " and A=1 and B=2" becomes "A=1 and B=2". A text
  // that starts otherwise is kept whole.
  QString where = conditionsListes.trimmed().startsWith(S("and ")) ? conditionsListes.trimmed().mid(4) : conditionsListes.trimmed();
  if (o.onlyPreleve) {
    // A test of existence, not a join: an individual with several wallets
    // on direct debit this quarter (the restaurant's flat rate and tickets)
    // is listed once.
    if (!where.isEmpty()) where += S(" and ");
    where += S(" exists (select 1 from PORTE_MONNAIE pm where pm.individu=INDIVIDU.id and pm.PRELEVEMENT=1 and pm.annee=") +
             QString::number(annee) + S(" and pm.trimestre=") + QString::number(trimestre) + S(")");
  }
  // With no condition at all the result is empty rather than a bare " where "; RequeteResponsables
  // tests for that before adding its own condition.
  return where.isEmpty() ? QString() : S(" where ") + where;
}

QString RequeteResponsables(const OptionsResponsables& o, const QString& where, const QString& tri) {
  // The scholarship kind wins over the payer option: it reads one guardian, from
  // responsable_bourse, and never takes the union below.
  if (!o.responsablePrelevement || o.bourses) {
    const QString champ = o.bourses ? S("responsable_bourse") : S("responsable");
    return SelectResponsable(S("resp"), o) + S("left join RESPONSABLE resp on resp.id=INDIVIDU.") + champ + S(" ") +
           joinsModes(S("resp")) + where + S(" ") + orderBy(tri);
  }
  // Each individual shows his direct-debit guardian when that one has a
  // RIB, else his guardian.
  const QString joins = S("left join RESPONSABLE resp on resp.id=INDIVIDU.responsable ") +
                        S(" left join RESPONSABLE resp_prelev on  INDIVIDU.responsable_prelev = resp_prelev.id ");
  // Each half of the union adds a condition of its own, so the clause has to end ready for one: "
  // where " when there was none, else the given clause followed by " and ".
  const QString suite = where.trimmed().isEmpty() ? S(" where ") : where + S(" and ");
  // The two RIB tests are exact opposites, null included, so an individual falls in one half only.
  // Both halves join both guardians because both test resp_prelev, but the columns and the payment
  // joins follow the guardian shown, which makes a filter on the mode apply to that one. The sort
  // comes once, after the second half, and orders the whole union; that is why it is given as
  // column positions.
  return SelectResponsable(S("resp"), o) + joins + joinsModes(S("resp")) + suite +
         S(" (resp_prelev.rib is null or resp_prelev.rib = ") + kVide + S(") ") + S(" union ") +
         SelectResponsable(S("resp_prelev"), o) + joins + joinsModes(S("resp_prelev")) + suite +
         S(" ( resp_prelev.rib is not null and resp_prelev.rib <> ") + kVide + S(") ") + orderBy(tri);
}

// The comparison is strict, so a balance of exactly zero hides the row: flat rate 12, tickets -5
// and fees -7 add up to 0 and give 1. For scholarships the filter does not switch the test on or
// off, it changes the amount tested, from the total to the part in boursesVersees.
int Cacher(const OptionsResponsables& o, bool filtreFinance, const SoldesLigne& s) {
  if (o.bourses) return (filtreFinance ? s.boursesVersees : s.totalBourses) > Money() ? 0 : 1;
  if (!filtreFinance) return -1;
  return s.soldeForfait + s.soldeTicket + s.soldeFrais > Money() ? 0 : 1;
}

QString RequeteResponsablePrelev() { return S("select RESPONSABLE_PRELEV from PARAMETRES_GENERAUX"); }
QString RequeteNombreMails() {
  return S("select count(*) as N from responsable where mail is not null and mail<>") + kVide;
}

// ------------------------------------------------------------ "Fiches prélevées"

QString RequeteServicesPrelevement() {
  // The ids are relied on elsewhere by number: the window ticks 1 when it opens and chooses the
  // balance to show by comparing with 1 and 2.
  return S("select id, designation from SERVICE where actif = 1 and id in (1,2,7,5) order by id");
}

// Sub-service 1 is the flat rate and 2 the tickets, each with its own list of types. With flat
// rate {0} and all tickets checked, the result is sub-service 2, or sub-service 1 with
// PRELEV_MT_FIXE in (0). That "or" has no outer parentheses, so the caller must wrap the text
// before joining it to other conditions.
QString ConditionSousService(const TypesPrelevement& t) {
  if (t.forfaitTout && t.ticketTout) return QString();
  if (t.forfait.isEmpty() && t.ticket.isEmpty()) return S(" PORTE_MONNAIE.sous_service not in (1,2) ");
  // A fully checked list needs no test on the values, and an empty one must not reach dansListe.
  // An empty list also removes its whole sub-service, in the two returns below.
  const QString ticket = t.ticketTout || t.ticket.isEmpty() ? QString() : S(" and ") + dansListe(t.ticket);
  const QString forfait = t.forfaitTout || t.forfait.isEmpty() ? QString() : S(" and ") + dansListe(t.forfait);
  if (t.forfait.isEmpty()) return S(" (PORTE_MONNAIE.sous_service = 2 ") + ticket + S(") ");
  if (t.ticket.isEmpty()) return S(" (PORTE_MONNAIE.sous_service = 1 ") + forfait + S(") ");
  return S(" (PORTE_MONNAIE.sous_service = 2 ") + ticket + S(") ") + S(" or  (PORTE_MONNAIE.sous_service = 1 ") +
         forfait + S(") ");
}

QString WherePrelevements(const QString& conditionsListes, const TypesPrelevement& t) {
  QString where = conditionsListes.trimmed().startsWith(S("and ")) ? conditionsListes.trimmed().mid(4) : conditionsListes.trimmed();
  const QString sousService = ConditionSousService(t);
  // The parentheses hold the "or" of the sub-services together, so that it cannot undo the other
  // conditions. The null test keeps wallets that have no sub-service, whatever is checked in the
  // two type lists.
  if (!sousService.isEmpty())
    where += (where.isEmpty() ? S("(") : S(" and (")) + sousService + S(" or PORTE_MONNAIE.sous_service is null)");
  // The clause is never empty, because RequetePrelevements appends " and (...)" to it in the
  // second half of its union.
  return where.isEmpty() ? S(" where 1 = 1 ") : S(" where ") + where;
}

QString RequetePrelevements(const QString& where, bool responsablePrelevement, const QString& tri) {
  // One SELECT, with the guardian's join and a last condition left open; the join must name its
  // guardian `r`, which the columns and later joins use. Wallets are those of the current year,
  // but the current quarter is required for service 1 only. The quarter is not among the columns,
  // so DISTINCT merges wallets of another service that differ only by quarter.
  const auto partie = [&](const QString& jointure, const QString& condition) {
    return S("SELECT distinct INDIVIDU.badge as BADGE, INDIVIDU.nom as NOM, INDIVIDU.prenom as PRENOM, "
             "ETABLISSEMENT.code as ETABLISSEMENT, DIVISION.designation as DIVISION, REGIME.designation as REGIME, "
             "r.tire_beneficiaire as TIRE, r.BIC as BIC, r.rib as RIB, service.designation as SERVICE, "
             "PORTE_MONNAIE.service as serviceID, PORTE_MONNAIE.sous_service, PORTE_MONNAIE.PRELEV_MT_FIXE, "
             "INDIVIDU.id as INDIVIDU from INDIVIDU "
             "inner join PORTE_MONNAIE on PORTE_MONNAIE.individu=INDIVIDU.id and PORTE_MONNAIE.prelevement=1 "
             "inner join parametres_generaux on parametres_generaux.anneecourante=PORTE_MONNAIE.annee and "
             "(parametres_generaux.trimestrecourant=PORTE_MONNAIE.trimestre or PORTE_MONNAIE.service <> 1) "
             "inner join service on PORTE_MONNAIE.service = service.id "
             "left join ETABLISSEMENT on ETABLISSEMENT.id = INDIVIDU.etablissement "
             "left join DIVISION on DIVISION.id = INDIVIDU.division left join REGIME on REGIME.id = INDIVIDU.regime ") +
           jointure + S("left join MODE_REGLEMENT on mode_reglement.id  = r.mode ") +
           S("left join TYPE_REGT on type_regt.id = mode_reglement.type_regt ") +
           S("left join ORGANISME_BANCAIRE on organisme_bancaire.id = r.organisme ") +
           S("left join VILLE on ville.id = r.domiciliation ") + where + condition;
  };
  if (!responsablePrelevement)
    return partie(S("left join RESPONSABLE r on r.id = INDIVIDU.responsable "), QString()) + orderBy(tri);
  // The first half takes the payers with a RIB through an inner join, which drops everybody else.
  // The second takes the others with their usual guardian: its test on `rp` has to stand in the
  // WHERE, since in the ON of a left join it would remove nobody, and it also holds when there is
  // no payer at all. The test on r.RESPONSABLE, in the ON, blanks the guardian's columns but keeps
  // the individual.
  return partie(S("join responsable r on r.id = INDIVIDU.RESPONSABLE_PRELEV and (r.rib is not null and r.rib <> ") +
                    kVide + S(") "),
                QString()) +
         S(" union ") +
         partie(S(" left join responsable r on r.id = INDIVIDU.responsable and r.RESPONSABLE is not null  "
                  "left join responsable rp on rp.ID = INDIVIDU.RESPONSABLE_PRELEV "),
                S(" and (rp.rib is null or rp.rib = ") + kVide + S(")  ")) +
         orderBy(tri);
}

// The same number means different things in the two sub-services: (1,1) is "Rest. Forfait Solde"
// while (2,1) is "Rest. Ticket Mt fixe". A pair without a text, such as (1,2), falls through to
// the service's own name.
QString ServicePrelev(int sousService, int prelevMtFixe, const QString& service) {
  if (sousService == 1) {
    if (prelevMtFixe == 0) return S("Rest. Forfait Mt fixe");
    if (prelevMtFixe == 1) return S("Rest. Forfait Solde");
  }
  if (sousService == 2) {
    if (prelevMtFixe == 0) return S("Rest. Ticket Conso");
    if (prelevMtFixe == 1) return S("Rest. Ticket Mt fixe");
    if (prelevMtFixe == 2) return S("Rest. Ticket Solde");
  }
  return service;
}

// ------------------------------------------------------------ refunds and transfers

QString RequeteRemboursements(const QString& champLogin, const QString& conditions, const QString& tri) {
  // `champLogin` follows the last column directly, so it must bring its own comma or be empty. The
  // fixed test on type_enreg gives the conditions a WHERE to continue, each with its leading " and
  // ". The city is joined through FINANCES.compensation, the column the window's list of cities
  // filters.
  return S("select INDIVIDU.badge BADGE, INDIVIDU.nom NOM, INDIVIDU.prenom PRENOM, etablissement.code as ETABLISSEMENT, "
           "division.designation DIVISION, regime.designation REGIME, statut.designation STATUT, "
           "finances.date_encaissement DATE_ENCAISSEMENT, finances.montant MONTANT, mode_reglement.designation MODE, "
           "organisme_bancaire.designation ORGANISME, ville.designation DOMICILIATION, finances.tire BENEFICIAIRE, "
           "finances.rib RIB, finances.id PIECE ") +
         champLogin + S(" from finances ") + S("inner join INDIVIDU on INDIVIDU.id=finances.individu ") +
         S("left join ETABLISSEMENT on ETABLISSEMENT.id = INDIVIDU.etablissement ") +
         S("left join DIVISION on DIVISION.id = INDIVIDU.division ") + S("left join REGIME on REGIME.id = INDIVIDU.regime ") +
         S("left join STATUT on STATUT.id = INDIVIDU.statut ") +
         S("left join MODE_REGLEMENT on MODE_REGLEMENT.id = FINANCES.mode ") +
         S("left join ORGANISME_BANCAIRE on ORGANISME_BANCAIRE.id = FINANCES.organisme ") +
         S("left join VILLE on VILLE.id = FINANCES.compensation ") + S("where FINANCES.type_enreg=3 ") + conditions +
         S(" ") + orderBy(tri);
}

// A row is one pair of a debit line (v1, prelevement=1) and a credit line (v2, prelevement=0) of
// the same payment, so one debit with two credits gives two rows and repeats the debited amount. A
// null SUPPRESSION counts as 0, hence as a live line. The conditions follow the 4 with no space
// between, so a non-empty text must start with one.
QString RequeteVirements(const QString& champLogin, const QString& conditions, const QString& tri) {
  // The lists' conditions filter the debited individual, joined as INDIVIDU;
  // the credited one is i2.
  return S("select INDIVIDU.badge BADGE, INDIVIDU.nom NOM, INDIVIDU.prenom PRENOM, e1.code ETABLISSEMENT, "
           "d1.designation DIVISION, r1.designation REGIME, st1.designation STATUT, v1.service_ventile SERVICE, "
           "v1.montant MONTANT, i2.badge BADGE2, i2.nom NOM2, i2.prenom PRENOM2, e2.code ETABLISSEMENT2, "
           "d2.designation DIVISION2, r2.designation REGIME2, st2.designation STATUT2, v2.service_ventile SERVICE2, "
           "v2.montant MONTANT2, finances.id PIECE, finances.date_encaissement DATE_ENCAISSEMENT ") +
         champLogin + S(" from finances ") +
         S("inner join ventilation v1 on finances.id=v1.encaissement and v1.prelevement=1 "
           "and coalesce(v1.SUPPRESSION, 0) = 0 ") +
         S("inner join ventilation v2 on finances.id=v2.encaissement and v2.prelevement=0 "
           "and coalesce(v2.SUPPRESSION, 0) = 0 ") +
         S("inner join porte_monnaie pm1 on pm1.id=v1.porte_monnaie ") +
         S("inner join porte_monnaie pm2 on pm2.id=v2.porte_monnaie ") +
         S("inner join INDIVIDU on INDIVIDU.id=pm1.individu ") + S("inner join individu i2 on i2.id=pm2.individu ") +
         S("left join ETABLISSEMENT e1 on e1.id = INDIVIDU.etablissement left join ETABLISSEMENT e2 on e2.id = i2.etablissement ") +
         S("left join DIVISION d1 on d1.id = INDIVIDU.division left join DIVISION d2 on d2.id = i2.division ") +
         S("left join REGIME r1 on r1.id = INDIVIDU.regime left join REGIME r2 on r2.id = i2.regime ") +
         S("left join STATUT st1 on st1.id = INDIVIDU.statut left join STATUT st2 on st2.id = i2.statut ") +
         S("where FINANCES.type_enreg=4") + conditions + S(" ") + orderBy(tri);
}

int RIBupdate(Attachment& att, const QString& table, const QString& colonne) {
  // Names come from ColonnesRIB (never from the user).
  Transaction tr(att);
  // The rows are read in full, and the reading statement is closed at the end of its block, before
  // the first update, so the table is not changed under an open cursor. The id stays a QVariant
  // and is bound back as it was read.
  QList<std::pair<QVariant, QString>> lignes;
  {
    // Table and column names cannot be bound as parameters, hence the concatenation. A null value
    // does not satisfy "containing", so it is not selected.
    Statement lire(tr, S("select id, ") + colonne + S(" from ") + table + S(" where ") + colonne + S(" containing '.'"));
    lire.open();
    while (lire.next()) lignes.append({lire.value(0), lire.value(1).toString()});
  }
  // Prepared once and executed for each row with new values: "12.34.56" is written back as
  // "123456".
  Statement ecrire(tr, S("update ") + table + S(" set ") + colonne + S(" = ? where id = ?"));
  for (const auto& [id, valeur] : lignes) {
    QString sansPoints = valeur;
    sansPoints.remove(QLatin1Char('.'));
    ecrire.setParam(0, sansPoints);
    ecrire.setParam(1, id);
    ecrire.execute();
  }
  tr.commit();
  return int(lignes.size());
}

QList<std::pair<QString, QString>> ColonnesRIB() {
  return {{S("RESPONSABLE"), S("RIB")}, {S("ETABLISSEMENT"), S("CLE_RIB")}, {S("ETABLISSEMENT"), S("CLE_RIB2")},
          {S("FINANCES"), S("RIB")}};
}

}  // namespace ListesFinances
