/*
 * Composes the remittance slip's statement from the form's choices, and reads or stores the slip's
 * settings. RequeteBordereau joins the select list, the joins, the conditions and the sort; the
 * condition builders return text and append the period's values to the same Requete, so the text
 * and its values must stay together. The settings are read through lire, where a failed statement
 * becomes nullopt and each reader picks its own fallback. Titles, template paths and row groups
 * are worked out without the database.
 */
#include "reports/finance/bordereau_remise.h"
#include "app/session/droits_actions.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/db/attachment.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace Bordereau {
namespace {
// One value read in a read-only transaction; nullopt when the statement fails
// (a column an older database lacks).
std::optional<QVariant> lire(Attachment& att, const QString& sql) {
  try {
    Transaction tr(att, Isolation::ReadOnly);
    QVariant v = selectValue(tr, sql);
    tr.commit();
    return v;
  } catch (const std::exception&) {
    // Any std::exception ends here as nullopt, whereas a null column comes back as a present but
    // null QVariant. ProchainNumero relies on that difference: null starts the numbering, a
    // failure leaves the slip unnumbered.
    return std::nullopt;
  }
}

// {1, 2, 3} gives "1,2,3". An empty list gives an empty text, and "in ()" is not valid SQL, so
// callers rule that case out first.
QString ids(const QList<int>& liste) {
  QStringList t;
  for (int id : liste) t << QString::number(id);
  return t.join(QLatin1Char(','));
}

// " and <champ> in (ids)" when the list filters, else nothing.
QString conditionListe(const QString& champ, const Liste& l) {
  // Nothing checked and everything checked both mean no filter. Rows whose column is null then
  // stay in, which an "in" list of every id would drop.
  if (l.ToutOuRien()) return QString();
  return S(" and ") + champ + S(" in (") + ids(l.coches) + S(") ");
}

// The modes: with BORDEREAU_MODES set, the checked ids are listed even when
// every mode is (nothing when none is); otherwise the list's own condition.
QString conditionModes(const QString& champ, const Choix& c) {
  // Only the presence of the setting counts here, not the ids it holds; a setting made of blanks
  // counts as absent. With four modes all checked the text is "in (1,2,3,4)", which leaves out
  // receipts without a mode.
  if (!c.modesBordereau.trimmed().isEmpty()) {
    if (c.modes.coches.isEmpty()) return QString();
    return S(" and ") + champ + S(" in (") + ids(c.modes.coches) + S(") ");
  }
  return conditionListe(champ, c.modes);
}

// The period on `champ`, its last day included, bound under `prefixe`.
QString conditionPeriode(const QString& champ, const Periode& p, const QString& prefixe, Requete& r) {
  // Each end of the period is optional and adds its value only when its text is added. The prefix
  // keeps the names apart when two periods share one statement: "BJ_" gives :BJ_DEBUT beside the
  // receipts' :DEBUT.
  QString t;
  if (p.debut) {
    t += S(" and ") + champ + S(" >= :") + prefixe + S("DEBUT");
    r.valeurs.append({prefixe + S("DEBUT"), QDateTime(*p.debut, QTime(0, 0))});
  }
  // The bound is the next day at midnight, excluded: a last day of 12 March gives "< 13 March
  // 00:00", so a receipt taken at 23:59 on the 12th is kept.
  if (p.fin) {
    t += S(" and ") + champ + S(" < :") + prefixe + S("FIN");
    r.valeurs.append({prefixe + S("FIN"), QDateTime(p.fin->addDays(1), QTime(0, 0))});
  }
  return t;
}

QString conditionEncaissements(const Choix& c, Requete& r) {
  // A withdrawn receipt is no money handed to the bank.
  QString w = S(" FINANCES.TYPE_ENREG = 1 and coalesce(FINANCES.SUPPRESSION, 0) = 0");
  // The fixed conditions come first so that every later fragment can begin with " and ". As the
  // joins start from INDIVIDU, the test on TYPE_ENREG also removes the individuals who have no
  // receipt.
  w += conditionPeriode(S("FINANCES.DATE_ENCAISSEMENT"), c.periode, QString(), r);
  for (const QString& x : c.conditionsIndividu) w += x;
  w += conditionModes(S("FINANCES.MODE"), c);
  w += conditionListe(S("FINANCES.ORGANISME"), c.organismes);
  w += conditionListe(S("FINANCES.COMPENSATION"), c.compensations);
  w += conditionListe(S("v.COMPTE"), c.comptes);
  w += c.conditionLogins;
  return w;
}

// The badge sales take the period, modes, banks, towns and accounts of the receipts, but neither
// conditionsIndividu nor conditionLogins: those texts name INDIVIDU and FINANCES columns, which
// this half of the union does not join.
QString conditionBadges(const Choix& c, Requete& r) {
  // Always true, so the fragments can keep their leading " and " even when no filter applies.
  QString w = S(" 1 = 1");
  w += conditionPeriode(S("BADGE_JETABLE.DATE_ENC"), c.periode, S("BJ_"), r);
  w += conditionModes(S("BADGE_JETABLE.MODE"), c);
  w += conditionListe(S("BADGE_JETABLE.ORGANISME"), c.organismes);
  w += conditionListe(S("BADGE_JETABLE.COMPENSATION"), c.compensations);
  w += conditionListe(S("BADGE_JETABLE.COMPTE"), c.comptes);
  return w;
}

// The LOGIN column is there in both cases, so the result keeps the same seventeen columns.
QString champLogin(bool logins) {
  return logins ? S(", FINANCES.USER_LOGIN as LOGIN ") : S(" , null as LOGIN ");
}

// A receipt spread over two accounts comes out of the VENTILATION join twice, and the "select
// distinct" of the caller brings it back to one row. The test on v.SUPPRESSION belongs in the
// join: in the WHERE it would lose a receipt whose lines are all withdrawn.
QString jointuresEncaissements() {
  return S("FROM INDIVIDU "
           "left join FINANCES on INDIVIDU.id = FINANCES.individu "
           "left join VENTILATION v on FINANCES.id = v.encaissement and coalesce(v.SUPPRESSION, 0) = 0 "
           "left join DIVISION on DIVISION.id = INDIVIDU.division "
           "left join ETABLISSEMENT on ETABLISSEMENT.id = INDIVIDU.etablissement "
           "left join REGIME on REGIME.id = INDIVIDU.regime "
           "left join STATUT on STATUT.id = INDIVIDU.statut "
           "left join VILLE on VILLE.id = FINANCES.compensation "
           "left join ORGANISME_BANCAIRE on ORGANISME_BANCAIRE.id = FINANCES.organisme "
           "left join MODE_REGLEMENT on MODE_REGLEMENT.id = FINANCES.mode ");
}

QString ordre(int tri) {
  const QList<Tri>& t = Tris();
  // An index outside the list falls back to the default sort. Positions rather than names let the
  // same text order both the single select and the union.
  return S("order by ") + t.value(tri >= 0 && tri < t.size() ? tri : TriParDefaut()).second;
}
}  // namespace

// Reads without reserving: until EnregistrerNumero is called, a second call gives the same number.
// A stored 50 gives 51, null gives 1, and -1 gives nullopt.
std::optional<int> ProchainNumero(Attachment& att) {
  const std::optional<QVariant> v = lire(att, S("select pa.NUM_BORDEREAU_CHEQUE from PARAM_APPLI pa"));
  if (!v) return std::nullopt;
  const int dernier = v->isNull() ? 0 : v->toInt();
  if (dernier < 0) return std::nullopt;
  return dernier + 1;
}

bool PeutNumeroter() { return DroitAccorde(DomaineEncaissements, ActionDroit::Modifier); }

void EnregistrerNumero(Attachment& att, int numero) {
  // Comes before the transaction, so a refusal for lack of the right happens with no update begun.
  const ActionEnCours action(DomaineEncaissements, ActionDroit::Modifier);
  Transaction tr(att);
  executeSql(tr, S("update PARAM_APPLI set NUM_BORDEREAU_CHEQUE = ?"), {numero});
  tr.commit();
}

int MaxEncaissementsParGroupe(Attachment& att) {
  const std::optional<QVariant> v = lire(att, S("select pg.ETAT_MAXNBRENCAISS from PARAMETRES_GENERAUX pg"));
  // The fallback of 0 makes NumeroGroupe return nullopt, so the rows are not grouped.
  return v && !v->isNull() ? v->toInt() : 0;
}

QString ModesBordereau(Attachment& att) {
  const std::optional<QVariant> v = lire(att, S("select pa.BORDEREAU_MODES from PARAM_APPLI pa"));
  return v ? v->toString().trimmed() : QString();
}

QString AgentComptable(Attachment& att) {
  const std::optional<QVariant> v =
      lire(att, S("select e.AGENT_COMPTABLE from PARAMETRES_GENERAUX pg "
                  "inner join ETABLISSEMENT e on pg.MAIN_ETABLISSEMENT = e.ID"));
  return v ? v->toString() : QString();
}

// The numbers are column positions in the select lists of RequeteBordereau: 8 is the receipt date,
// 13 the drawer, 15 the piece. "5,13,8" thus sorts by division, then drawer, then date. Inserting
// or moving a selected column means renumbering these.
const QList<Tri>& Tris() {
  static const QList<Tri> t{{S("Tiré"), S("13,8")},        {S("Nom/Prénom"), S("2,3,8")},
                            {S("Badge"), S("1,8")},        {S("Division"), S("5,13,8")},
                            {S("Régime"), S("6,13,8")},    {S("Date"), S("8,15")},
                            {S("Saisie"), S("15")},        {S("Mode"), S("10,13,8")},
                            {S("Organisme"), S("11,13,8")}, {S("Compensation"), S("12,13,8")}};
  return t;
}

// Tied to the order of Tris, and repeated as the initial value of Choix::tri: the three change
// together.
int TriParDefaut() { return 5; }

const QStringList& Formats() {
  static const QStringList f{S("Portrait"), S("Paysage")};
  return f;
}

QString CheminModele(int format) {
  // Any format other than 0 or 1 falls back to the portrait template.
  return S("Finances\\BordereauRemiseCheques") + Formats().value(format >= 0 && format < 2 ? format : 0);
}

// The local Requete is dropped with its values, so the returned text still holds :DEBUT and :FIN
// for the caller to bind.
QString ConditionEncaissements(const Choix& choix) {
  Requete r;
  return conditionEncaissements(choix, r);
}

QString ConditionBadges(const Choix& choix) {
  Requete r;
  return conditionBadges(choix, r);
}

Requete RequeteBordereau(const Choix& c) {
  Requete r;
  const QString login = champLogin(c.logins);
  if (!c.badges) {
    r.sql = S("SELECT distinct INDIVIDU.badge BADGE, INDIVIDU.nom NOM, INDIVIDU.prenom PRENOM, "
              "ETABLISSEMENT.code ETABLISSEMENT, DIVISION.designation DIVISION, REGIME.designation REGIME, "
              "STATUT.designation STATUT, FINANCES.date_encaissement DATE_ENCAISSEMENT, FINANCES.montant MONTANT, "
              "MODE_REGLEMENT.designation MODE, ORGANISME_BANCAIRE.designation ORGANISME, "
              "VILLE.designation as COMPENSATION, FINANCES.tire TIRE, FINANCES.reference REFERENCE, "
              "FINANCES.id PIECE, null as letype ") +
            login + jointuresEncaissements() + S("WHERE ") + conditionEncaissements(c, r) + S(" ") + ordre(c.tri);
    return r;
  }
  // Both halves must give the same columns in the same order, hence the casts on the drawer, the
  // reference, the amount and letype. UNION ALL keeps a receipt and a badge sale that look alike,
  // while each half removes its own duplicates. The badges' individual columns come from the join
  // on i.id = 0, and a single sort closes the whole.
  r.sql = S("SELECT distinct INDIVIDU.badge BADGE, INDIVIDU.nom NOM, INDIVIDU.prenom PRENOM, "
            "ETABLISSEMENT.code ETABLISSEMENT, DIVISION.designation DIVISION, REGIME.designation REGIME, "
            "STATUT.designation STATUT, FINANCES.date_encaissement DATE_ENCAISSEMENT, FINANCES.montant MONTANT, "
            "MODE_REGLEMENT.designation MODE, ORGANISME_BANCAIRE.designation ORGANISME, "
            "VILLE.designation as COMPENSATION, cast(FINANCES.tire as varchar(40))TIRE, FINANCES.reference REFERENCE, "
            "FINANCES.id PIECE, cast(null as varchar(2)) as letype ") +
          login + jointuresEncaissements() + S("WHERE  ") + conditionEncaissements(c, r) +
          S(" UNION ALL  select distinct "
            "i.badge BADGE, i.nom NOM, i.prenom PRENOM, ETABLISSEMENT.code ETABLISSEMENT, "
            "DIVISION.designation DIVISION, REGIME.designation REGIME, STATUT.designation STATUT, "
            " BADGE_JETABLE.date_enc DATE_ENCAISSEMENT, "
            " cast(BADGE_JETABLE.montant_encaisse as numeric(8,2)) MONTANT, "
            " MODE_REGLEMENT.designation MODE, "
            " ORGANISME_BANCAIRE.designation ORGANISME,"
            " VILLE.designation COMPENSATION, "
            " BADGE_JETABLE.tire TIRE,"
            " cast(BADGE_JETABLE.reference as varchar(32)) REFERENCE, "
            " BADGE_JETABLE.id PIECE, "
            " cast('BJ' as VARCHAR(2)) as letype ") +
          (c.logins ? S(", cast(null as varchar(50)) as LOGIN ") : S(" , null as LOGIN ")) +
          S(" from BADGE_JETABLE "
            " left join MODE_REGLEMENT on MODE_REGLEMENT.id = BADGE_JETABLE.mode "
            " left join ORGANISME_BANCAIRE on ORGANISME_BANCAIRE.id = BADGE_JETABLE.organisme  "
            " left join VILLE on VILLE.id =  BADGE_JETABLE.compensation "
            " left join COMPTE on BADGE_JETABLE.COMPTE =  compte.id  "
            "left join individu i on i.id = 0 "
            "left join DIVISION on DIVISION.id = i.division "
            "left join ETABLISSEMENT on ETABLISSEMENT.id = i.etablissement "
            "left join REGIME on REGIME.id = i.regime "
            "left join STATUT on STATUT.id = i.statut "
            " where ") +
          conditionBadges(c, r) + S(" ") + ordre(c.tri);
  return r;
}

QString Titre(bool bordereauRemise, const QStringList& modesCoches) {
  if (!bordereauRemise) return kTitreCheques;
  if (modesCoches.size() == 1) return kTitreRemise + S(" : ") + modesCoches.first();
  return kTitreRemise;
}

std::optional<int> NumeroGroupe(int recNo, int parGroupe) {
  // Row 10 by tens gives 9 / 10 = 0 and row 11 gives 10 / 10 = 1. Without the test on recNo, row 0
  // would fall into group 0, since -1 / 10 truncates to 0.
  if (parGroupe <= 0 || recNo < 1) return std::nullopt;
  return (recNo - 1) / parGroupe;
}

}  // namespace Bordereau
