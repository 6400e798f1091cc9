/*
 * Builds the SQL of the daily receipts sheet and fills in-memory datasets with its totals by mode,
 * wallet service, account and family quotient, and with its detail. The query builders return text
 * and positional values together in a Requete; ouvrir binds them and copier moves the rows by
 * column name. Selection supplies the filters, and GetRequestWhere reads the alias i that the
 * joins must provide. Remplir empties the datasets, loads the receipts, then reads the default
 * account and adds the disposable-badge sales. LireEmpreinte condenses the same selection into
 * sorted ids and a total.
 */
#include "banking/fiche_quotidienne.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/field_value.h"
#include "platform/db/attachment.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <algorithm>
#include <optional>
#include <type_traits>

namespace FQE {
namespace {
// The value of a one-value select in a read-only transaction of its own;
// nothing when the statement fails (a column an older database lacks).
std::optional<QVariant> lire(Attachment& att, const QString& sql) {
  try {
    Transaction tr(att, Isolation::ReadOnly);
    const QVariant v = selectValue(tr, sql);
    tr.commit();
    return v;
  } catch (const std::exception&) {
    // As each read has its own transaction, a failure here does not keep LireReglages from going
    // on to its next setting.
    return std::nullopt;
  }
}
// A failed read, an invalid value and any number other than 1 all count as "off".
bool vaut1(const std::optional<QVariant>& v) { return v && v->isValid() && v->toInt() == 1; }

// "field in (?, ?, ...)" with the values, joined with " and "; the id -1
// of a list's "Aucun" item takes the rows without value.
template <class T>
void ajouterIn(Requete& where, const QString& champ, const QList<T>& valeurs) {
  // An empty list means no filter, not an empty result. With the field rbq.NO_COMPTE, the list -1,
  // 4, 7 gives "(rbq.NO_COMPTE is null or rbq.NO_COMPTE in (?, ?))" with the values 4 and 7, while
  // -1 alone gives "rbq.NO_COMPTE is null".
  if (valeurs.isEmpty()) return;
  if (!where.texte.isEmpty()) where.texte += S(" and ");
  bool aucun = false;
  QStringList marques;
  for (const T& v : valeurs) {
    // The comparison with -1 is compiled for int lists only. The -1 adds neither a mark nor a
    // value, so that the number of "?" stays equal to the number of values bound.
    if constexpr (std::is_same_v<T, int>) {
      if (v == -1) {
        aucun = true;
        continue;
      }
    }
    marques << S("?");
    where.valeurs << QVariant(v);
  }
  // Stays empty when -1 was the only item, since "in ()" is not valid SQL.
  const QString in = marques.isEmpty() ? QString() : champ + S(" in (") + marques.join(S(", ")) + S(")");
  if (!aucun) where.texte += in;
  else if (in.isEmpty()) where.texte += champ + S(" is null");
  else where.texte += S("(") + champ + S(" is null or ") + in + S(")");
}
// Takes the period as start included and day after the end excluded, so that times during the last
// day count: 1 to 31 March gives ">= 1 March and < 1 April", which keeps a receipt of 31 March at
// 18:30. It always adds a condition, so a where clause built with it is never empty.
void ajouterPeriode(Requete& where, const QString& champ, const Selection& sel) {
  if (!where.texte.isEmpty()) where.texte += S(" and ");
  where.texte += S("(") + champ + S(" >= ? and ") + champ + S(" < ?)");
  where.valeurs << QVariant(sel.debut) << QVariant(sel.fin.addDays(1));
}

// A typed zero for amounts a query has no source for, so that its result still carries the same
// amount columns as the badge sales.
const QString kZero = S("cast(0 as decimal(8,2))");

// Assembles a query on the bilan in the order of its "?" marks: those of the source first, then
// those of the conditions. With the per-period source and two modes picked, the values are start,
// end, mode 1, mode 2, start, end + 1 day. The select, jointures and fin texts come without
// values, so a "?" written in one of them would shift the binding.
Requete selectSur(const QString& select, bool parPeriode, const Selection& sel, const QString& jointures,
                  const QString& fin) {
  Requete r{select, {}};
  r += GetFromBilan(parPeriode, sel);
  r.texte += jointures;
  const Requete where = GetRequestWhere(sel);
  r.texte += S(" where ");
  r += where;
  r.texte += fin;
  return r;
}

// The left join keeps receipts whose account is not found in COMPTE; they come out with a null
// NO_COMPTE.
Requete requeteTotaux(bool parPeriode, const Selection& sel) {
  return selectSur(S(" select rbq.MODE, rbq.SERVICE as SERVICE, c.NUMERO as NO_COMPTE, rbq.COMPTE, "
                     "sum(rbq.MONTANT) as MONTANT, ") +
                       kZero + S(" as MONTANT_ENCAISSE, ") + kZero + S(" as AIDE_MONTANT "),
                   parPeriode, sel, S(" left join COMPTE c on c.ID = rbq.NO_COMPTE ") + JointureStatut(sel),
                   S(" group by rbq.MODE, rbq.SERVICE, c.NUMERO, rbq.COMPTE order by rbq.MODE, rbq.SERVICE, rbq.COMPTE"));
}
// The inner joins go from the receipt's ventilation to its wallet, whose SERVICE number becomes
// the sort key SERVICE_TRI. The label shown still comes from the bilan.
Requete requeteServices(bool parPeriode, const Selection& sel) {
  return selectSur(S("select pm.SERVICE as SERVICE_TRI, rbq.SERVICE as SERVICE, sum(rbq.MONTANT) as MONTANT, ") + kZero +
                       S(" as MONTANT_ENCAISSE, ") + kZero + S(" as AIDE_MONTANT "),
                   parPeriode, sel,
                   S(" inner join VENTILATION v on v.ID = rbq.VENTILATION "
                     " inner join PORTE_MONNAIE pm on pm.ID = v.PORTE_MONNAIE ") +
                       JointureStatut(sel),
                   S(" group by pm.SERVICE, rbq.SERVICE order by 1, 2"));
}
// Groups on the account number and the bilan's own label together, so one number carrying two
// labels gives two rows.
Requete requeteComptes(bool parPeriode, const Selection& sel) {
  return selectSur(S(" select c.NUMERO as NO_COMPTE, rbq.COMPTE, sum(rbq.MONTANT) as MONTANT, ") + kZero +
                       S(" as MONTANT_ENCAISSE, ") + kZero + S(" as AIDE_MONTANT "),
                   parPeriode, sel, S(" left join COMPTE c on c.ID = rbq.NO_COMPTE ") + JointureStatut(sel),
                   S(" group by c.NUMERO, rbq.COMPTE order by rbq.COMPTE"));
}
// The current-year test sits in the join condition rather than in the where clause: an individual
// without a quotient for that year stays in the sum, under a null QF. JointureStatut must not be
// added here, as it would declare the alias i a second time.
Requete requeteQF(bool parPeriode, const Selection& sel) {
  // INDIVIDU i is joined here whatever the status list: its condition reads i.
  return selectSur(S(" select qf.DESIGNATION as QF, sum(rbq.MONTANT) as MONTANT, ") + kZero +
                       S(" as MONTANT_ENCAISSE, ") + kZero + S(" as AIDE_MONTANT "),
                   parPeriode, sel,
                   S(" inner join INDIVIDU i on rbq.INDIVIDU = i.ID "
                     " left join QUOTIENT_FAMILIAL qf on qf.ID = i.QUOTIENT_FAMILIAL "
                     "and qf.ANNEE = (select pg.ANNEECOURANTE from PARAMETRES_GENERAUX pg)"),
                   S(" group by qf.DESIGNATION order by 1"));
}
// Gives one row per bilan row, without grouping. INDIVIDU is always joined as i for the badge and
// the names, which also serves the status condition, so JointureStatut is not used. The BJ_
// aliases match field names of Detail, as copier needs.
Requete requeteDetail(bool parPeriode, const Selection& sel) {
  return selectSur(S(" select c.NUMERO as NO_COMPTE, rbq.COMPTE, rbq.MONTANT as MONTANT, rbq.SERVICE as SERVICE, "
                     "rbq.MODE, i.BADGE, i.NOM, i.PRENOM, rbq.DATE_ENCAISSEMENT, ") +
                       kZero + S(" as BJ_MONTANT_ENCAISSE, ") + kZero + S(" as BJ_AIDE "),
                   parPeriode, sel,
                   S(" left join COMPTE c on c.ID = rbq.NO_COMPTE "
                     " left join INDIVIDU i on rbq.INDIVIDU = i.ID "),
                   S(" order by rbq.MODE, rbq.SERVICE, rbq.COMPTE, rbq.VENTILATION"));
}

// The badge sales' period and modes (and accounts, for the per-account query).
Requete whereBadges(const Selection& sel, bool avecComptes) {
  // The selection's establishments and statuses give no condition on badge sales.
  Requete w;
  ajouterPeriode(w, S("BJ.DATE_ENC"), sel);
  ajouterIn(w, S("M.DESIGNATION"), sel.modes);
  if (avecComptes) ajouterIn(w, S("BJ.COMPTE"), sel.comptes);
  return w;
}
// Picks the summed amounts of the badge sales. Without the aid option the text does not name
// BJ.AIDE_MONTANT at all and returns a zero under the same alias. Both forms must keep
// MONTANT_ENCAISSE and AIDE_MONTANT, because ajouterBadges reads them by name.
QString montantsBadges(bool useAideBJ) {
  return useAideBJ ? S(" sum(BJ.MONTANT_ENCAISSE) as MONTANT, sum(BJ.MONTANT_ENCAISSE) as MONTANT_ENCAISSE, "
                       "sum(BJ.AIDE_MONTANT) as AIDE_MONTANT ")
                   : S(" sum(BJ.MONTANT_DU) as MONTANT, sum(BJ.MONTANT_ENCAISSE) as MONTANT_ENCAISSE, ") + kZero +
                         S(" as AIDE_MONTANT ");
}
Requete requeteBadgesModes(const Selection& sel, bool useAideBJ) {
  Requete r{S("select M.DESIGNATION as MODE, c.NUMERO as NUMCOMPTE, c.DESIGNATION as COMPTE, ") +
                montantsBadges(useAideBJ) +
                S(" from BADGE_JETABLE BJ left join MODE_REGLEMENT M on BJ.MODE = M.ID "
                  " left join COMPTE c on c.ID = BJ.COMPTE where "),
            {}};
  r += whereBadges(sel, false);
  r.texte += S(" group by M.DESIGNATION, c.NUMERO, c.DESIGNATION order by M.DESIGNATION");
  return r;
}
Requete requeteBadgesComptes(const Selection& sel, bool useAideBJ) {
  Requete r{S("select c.NUMERO as NUMCOMPTE, c.DESIGNATION as COMPTE, ") + montantsBadges(useAideBJ) +
                S(" from BADGE_JETABLE BJ left join COMPTE c on BJ.COMPTE = c.ID "
                  " left join MODE_REGLEMENT M on BJ.MODE = M.ID where "),
            {}};
  r += whereBadges(sel, true);
  r.texte += S(" group by c.NUMERO, c.DESIGNATION order by c.DESIGNATION");
  return r;
}
// The two useAideBJ choices go together: a.DESIGNATION in the select list needs the join on AIDES
// added further down. When the option is off, neither the table nor the aid columns appear, and
// typed blanks keep the column list the same.
Requete requeteBadgesDetail(const Selection& sel, bool useAideBJ) {
  Requete r{S("select BJ.DEBUT, BJ.FIN, BJ.DATE_ENC as DATE_ENCAISSEMENT, BJ.MONTANT_DU as MONTANT, BJ.TIRE, "
              "M.DESIGNATION as MODE, c.NUMERO as NO_COMPTE, c.DESIGNATION as COMPTE, ") +
                (useAideBJ ? S("BJ.AIDE_MONTANT, a.DESIGNATION as AIDE, BJ.MONTANT_ENCAISSE ")
                           : kZero + S(" as AIDE_MONTANT, cast('' as varchar(1)) as AIDE, BJ.MONTANT_ENCAISSE ")) +
                S("from BADGE_JETABLE BJ left join MODE_REGLEMENT M on M.ID = BJ.MODE "
                  " left join COMPTE c on c.ID = BJ.COMPTE ") +
                (useAideBJ ? S(" left join AIDES a on a.ID = BJ.AIDE ") : QString()) + S(" where "),
            {}};
  r += whereBadges(sel, false);
  r.texte += S(" order by BJ.DATE_ENC, BJ.ID");
  return r;
}

// Binds by position from 0, so the values must stand in the order of the "?" marks in the text.
void ouvrir(Statement& s, const Requete& r) {
  for (int i = 0; i < r.valeurs.size(); ++i) s.setParam(i, r.valeurs[i]);
  s.open();
}
// An invalid value becomes a zero amount here, and an empty text in the function below, so that
// sums and labels need no null test.
Money montant(const QVariant& v) { return v.isValid() ? FieldValue::toMoney(v) : Money(); }
QString texte(const QVariant& v) { return v.isValid() ? v.toString() : QString(); }

// Copies every row of the statement into the dataset, by column name.
void copier(Transaction& tr, const Requete& r, ClientDataSet& ds) {
  // Rows are added to what the dataset already holds; Remplir therefore calls vider first. A
  // column whose alias has no field in the dataset is skipped.
  Statement s(tr, r.texte);
  ouvrir(s, r);
  while (s.next()) {
    ds.Append();
    for (int c = 0; c < s.columnCount(); ++c) {
      Field* f = ds.FindField(s.columns()[c].alias);
      if (f != nullptr) f->SetValue(s.value(c));
    }
    ds.Post();
  }
}

// Rebuilds a dataset from nothing, dropping its rows and old fields. Text fields get a size of 250
// and the other types 0.
void definir(ClientDataSet& ds, const QList<std::pair<const char*, FieldType>>& champs) {
  ds.Close();
  ds.FieldDefs().Clear();
  for (const auto& [nom, type] : champs)
    ds.FieldDefs().Add(S(nom), type, type == FieldType::String ? 250 : 0);
  ds.CreateDataSet();
}
}  // namespace

Reglages LireReglages(Attachment& att) {
  Reglages r;
  // One read answers two questions. If it fails, the per-period source is not used and validation
  // is off; if it returns 0, BilanParPeriode is true and ValidationActive false.
  const auto valider = lire(att, S("select FQE_VALIDER from PARAM_APPLI"));
  r.BilanParPeriode = valider.has_value();
  r.ValidationActive = vaut1(valider);
  r.QuotientFamilial = vaut1(lire(att, S("select USE_QUOTIENT_FAMILIAL from PARAMETRES_GENERAUX")));
  r.AideBadgeJetableActif = vaut1(lire(att, S("select AIDE_BADGE_JETABLE_ACTIF from PARAM_BOURSES")));
  return r;
}

// Both sources take the alias rbq, so the rest of the query does not depend on the choice. The
// per-period one receives the plain end date, whereas the where clause adds a day to it.
Requete GetFromBilan(bool parPeriode, const Selection& sel) {
  if (parPeriode) return {S(" from R_BILAN_QUOTIDIENNE_DATE(?, ?) rbq "), {QVariant(sel.debut), QVariant(sel.fin)}};
  return {S(" from R_BILAN_QUOTIDIENNE rbq "), {}};
}

// Any query using these conditions must declare rbq, and also INDIVIDU as i once a status is
// picked. The period comes last and is always present, so the text after "where" is never empty.
Requete GetRequestWhere(const Selection& sel) {
  Requete w;
  ajouterIn(w, S("rbq.ETABLISSEMENT"), sel.etablissements);
  ajouterIn(w, S("rbq.MODE"), sel.modes);
  ajouterIn(w, S("rbq.NO_COMPTE"), sel.comptes);
  ajouterIn(w, S("i.STATUT"), sel.statuts);
  ajouterPeriode(w, S("rbq.DATE_ENCAISSEMENT"), sel);
  return w;
}

// Mirrors the status condition of GetRequestWhere: the join is added exactly when that condition
// reads i. Being an inner join, it also drops receipts without an individual, hence its absence
// when no status is asked for.
QString JointureStatut(const Selection& sel) {
  return sel.statuts.isEmpty() ? QString() : S(" join INDIVIDU i on rbq.INDIVIDU = i.ID ");
}

// Uses the same source and conditions as the sheet's queries. INDIVIDU is joined in every case, so
// that a status condition finds its alias; no order is requested, as LireEmpreinte sorts the ids
// itself.
Requete RequeteEmpreinte(bool parPeriode, const Selection& sel) {
  return selectSur(S("select rbq.VENTILATION as VENTILATION, v.ENCAISSEMENT as ENCAISSEMENT, rbq.MONTANT "), parPeriode,
                   sel,
                   S(" left join INDIVIDU i on rbq.INDIVIDU = i.ID "
                     " join VENTILATION v on v.ID = rbq.VENTILATION "),
                   QString());
}

// Sums up the selected receipts in a form that does not depend on the order of the rows. Rows (12,
// 5, 10.00) and (9, 5, 2.50) give ventilations 9 and 12, finances 5 and a total of 12.50. The
// caller owns the transaction.
Empreinte LireEmpreinte(Transaction& tr, bool parPeriode, const Selection& sel) {
  const Requete r = RequeteEmpreinte(parPeriode, sel);
  Statement s(tr, r.texte);
  ouvrir(s, r);
  Empreinte e;
  while (s.next()) {
    if (!s.isNull(0)) e.ventilations << s.value(0).toInt();
    if (!s.isNull(1)) e.finances << s.value(1).toInt();
    e.total += montant(s.value(2));
  }
  std::sort(e.ventilations.begin(), e.ventilations.end());
  std::sort(e.finances.begin(), e.finances.end());
  // unique removes only neighbouring duplicates, so it relies on the sort above. The ventilations
  // keep their duplicates.
  e.finances.erase(std::unique(e.finances.begin(), e.finances.end()), e.finances.end());
  return e;
}

// Finds the account shown for badge sales that have none: first the setting in PARAMS, otherwise
// the account of the latest sale that carries one. An error gives a blank account instead of
// stopping the sheet.
CompteDefaut LireCompteDefaut(Attachment& att) {
  CompteDefaut d;
  try {
    Transaction tr(att, Isolation::ReadOnly);
    QVariant id = selectValue(tr, S("select first 1 p.VALEUR from PARAMS p where upper(p.\"SECTION\") = 'ETATS' "
                                    "and upper(p.DESIGNATION) = 'COMPTE_BADGE_JETABLE'"));
    // The sales are consulted only when the setting gives no valid value. max() makes the query
    // return one row even if no sale has an account, the value then being null.
    if (!id.isValid())
      id = selectValue(tr, S("select max(b.COMPTE) from BADGE_JETABLE b where b.ID = "
                             "(select max(b2.ID) from BADGE_JETABLE b2 where b2.COMPTE is not null)"));
    bool ok = false;
    // The id is read through text: " 12 " gives 12, while "0", "abc" or an empty text leave the
    // account blank.
    const int compte = id.toString().trimmed().toInt(&ok);
    if (ok && compte > 0) {
      Statement s(tr, S("select c.NUMERO, c.DESIGNATION from COMPTE c where c.ID = ?"));
      s.setParam(0, compte);
      s.open();
      if (s.next()) {
        d.numero = texte(s.value(0));
        d.designation = texte(s.value(1));
      }
    }
    tr.commit();
  } catch (const std::exception&) {
    return CompteDefaut();
  }
  return d;
}

// Creates the datasets at once, so that they have their fields and can be read as empty before the
// first Remplir.
Donnees::Donnees() { vider(); }

// The field names are a contract with the queries: copier finds each field by the column alias,
// and ajouterBadges writes by name. Renaming one side alone would leave a column empty or make a
// lookup fail.
void Donnees::vider() {
  definir(Totaux, {{"MODE", FieldType::String}, {"SERVICE", FieldType::String}, {"NO_COMPTE", FieldType::String},
                   {"COMPTE", FieldType::String}, {"MONTANT", FieldType::Money}, {"MONTANT_ENCAISSE", FieldType::Money},
                   {"AIDE_MONTANT", FieldType::Money}});
  definir(Services, {{"SERVICE_TRI", FieldType::Integer}, {"SERVICE", FieldType::String}, {"MONTANT", FieldType::Money},
                     {"MONTANT_ENCAISSE", FieldType::Money}, {"AIDE_MONTANT", FieldType::Money}});
  definir(Detail, {{"NO_COMPTE", FieldType::String}, {"COMPTE", FieldType::String}, {"MONTANT", FieldType::Money},
                   {"SERVICE", FieldType::String}, {"MODE", FieldType::String}, {"BADGE", FieldType::LargeInt},
                   {"NOM", FieldType::String}, {"PRENOM", FieldType::String}, {"DATE_ENCAISSEMENT", FieldType::DateTime},
                   {"BJ_MONTANT_ENCAISSE", FieldType::Money}, {"BJ_AIDE", FieldType::Money}});
  definir(Comptes, {{"NO_COMPTE", FieldType::String}, {"COMPTE", FieldType::String}, {"MONTANT", FieldType::Money},
                    {"MONTANT_ENCAISSE", FieldType::Money}, {"AIDE_MONTANT", FieldType::Money}});
  definir(QF, {{"QF", FieldType::String}, {"MONTANT", FieldType::Money}, {"MONTANT_ENCAISSE", FieldType::Money},
               {"AIDE_MONTANT", FieldType::Money}});
}

// Builds nine statements without running them, including those that Remplir leaves out when the
// quotient, detail or badges option is off.
QList<Requete> Donnees::Requetes(const Selection& sel, const Options& o) {
  QList<Requete> r{requeteTotaux(o.parPeriode, sel), requeteServices(o.parPeriode, sel),
                   requeteComptes(o.parPeriode, sel), requeteQF(o.parPeriode, sel),
                   requeteDetail(o.parPeriode, sel), RequeteEmpreinte(o.parPeriode, sel)};
  r << requeteBadgesModes(sel, o.useAideBJ) << requeteBadgesComptes(sel, o.useAideBJ)
    << requeteBadgesDetail(sel, o.useAideBJ);
  return r;
}

// Loads the sheet in a fixed order and reports progress after each step, even when an option skips
// its query; the callback may be empty. Errors from the queries are not caught here and reach the
// caller.
void Donnees::Remplir(Attachment& att, const Selection& sel, const Options& o,
                      const std::function<void(int)>& avancement) {
  auto avancer = [&](int position) {
    if (avancement) avancement(position);
  };
  vider();
  Defaut = CompteDefaut();
  Transaction tr(att, Isolation::ReadOnly);
  copier(tr, requeteTotaux(o.parPeriode, sel), Totaux);
  avancer(25);
  copier(tr, requeteServices(o.parPeriode, sel), Services);
  avancer(50);
  copier(tr, requeteComptes(o.parPeriode, sel), Comptes);
  avancer(75);
  if (o.quotient) copier(tr, requeteQF(o.parPeriode, sel), QF);
  avancer(85);
  if (o.detail) copier(tr, requeteDetail(o.parPeriode, sel), Detail);
  avancer(100);
  tr.commit();
  // The badge rows come after the receipts, in a transaction opened once the first is committed.
  // Defaut must be read before ajouterBadges, which uses it for sales without an account. This
  // part runs after progress has reached 100.
  if (o.badges) {
    Defaut = LireCompteDefaut(att);
    Transaction trb(att, Isolation::ReadOnly);
    ajouterBadges(trb, sel, o);
    trb.commit();
  }
}

// Adds the badge sales below the receipts already loaded, under the service label ServiceBadges.
// The quotient totals receive none.
void Donnees::ajouterBadges(Transaction& tr, const Selection& sel, const Options& o) {
  const bool useAide = o.useAideBJ;
  // Blank text counts as missing, but a value that is present is returned with its spaces
  // untouched.
  auto valeurOuDefaut = [](const QVariant& v, const QString& defaut) {
    const QString t = texte(v).trimmed();
    return t.isEmpty() ? defaut : texte(v);
  };
  // Per mode, into the mode/service/account totals.
  Money encaisse, aide;
  {
    const Requete r = requeteBadgesModes(sel, useAide);
    Statement s(tr, r.texte);
    ouvrir(s, r);
    while (s.next()) {
      const Money e = montant(s.value(S("MONTANT_ENCAISSE")));
      const Money a = montant(s.value(S("AIDE_MONTANT")));
      Totaux.Append();
      Totaux.FieldByName(S("MODE")).SetAsString(texte(s.value(S("MODE"))));
      Totaux.FieldByName(S("SERVICE")).SetAsString(ServiceBadges);
      // The amount collected goes into both columns; the query's own MONTANT is not read.
      Totaux.FieldByName(S("MONTANT")).SetAsMoney(e);
      Totaux.FieldByName(S("MONTANT_ENCAISSE")).SetAsMoney(e);
      Totaux.FieldByName(S("AIDE_MONTANT")).SetAsMoney(a);
      Totaux.FieldByName(S("COMPTE")).SetAsString(valeurOuDefaut(s.value(S("COMPTE")), Defaut.designation));
      Totaux.FieldByName(S("NO_COMPTE")).SetAsString(valeurOuDefaut(s.value(S("NUMCOMPTE")), Defaut.numero));
      Totaux.Post();
      encaisse += e;
      aide += a;
    }
  }
  // One row of the wallet-service totals.
  Services.Append();
  Services.FieldByName(S("SERVICE_TRI")).SetAsInteger(100);
  Services.FieldByName(S("SERVICE")).SetAsString(ServiceBadges);
  Services.FieldByName(S("MONTANT")).SetAsMoney(encaisse);
  Services.FieldByName(S("MONTANT_ENCAISSE")).SetAsMoney(encaisse);
  Services.FieldByName(S("AIDE_MONTANT")).SetAsMoney(aide);
  Services.Post();
  // Per account: a sale without account goes under the default account, as
  // in the per-mode rows, so that one account never shows under two labels.
  {
    const Requete r = requeteBadgesComptes(sel, useAide);
    Statement s(tr, r.texte);
    ouvrir(s, r);
    while (s.next()) {
      const QString numero = texte(s.value(S("NUMCOMPTE"))).trimmed();
      // Number and label are replaced together, so that a row never pairs the default number with
      // another account's label. An account numbered "0" counts as none.
      const bool sansCompte = numero.isEmpty() || numero == S("0");
      const Money e = montant(s.value(S("MONTANT_ENCAISSE")));
      Comptes.Append();
      Comptes.FieldByName(S("NO_COMPTE")).SetAsString(sansCompte ? Defaut.numero : texte(s.value(S("NUMCOMPTE"))));
      Comptes.FieldByName(S("COMPTE")).SetAsString(sansCompte ? Defaut.designation : texte(s.value(S("COMPTE"))));
      Comptes.FieldByName(S("MONTANT")).SetAsMoney(e);
      Comptes.FieldByName(S("MONTANT_ENCAISSE")).SetAsMoney(e);
      Comptes.FieldByName(S("AIDE_MONTANT")).SetAsMoney(montant(s.value(S("AIDE_MONTANT"))));
      Comptes.Post();
    }
  }
  // Detail rows are added only on request; the totals above are complete without them.
  if (!o.detail) return;
  const Requete r = requeteBadgesDetail(sel, useAide);
  Statement s(tr, r.texte);
  ouvrir(s, r);
  while (s.next()) {
    const Money e = montant(s.value(S("MONTANT_ENCAISSE")));
    Detail.Append();
    Detail.FieldByName(S("NO_COMPTE")).SetAsString(valeurOuDefaut(s.value(S("NO_COMPTE")), Defaut.numero));
    Detail.FieldByName(S("COMPTE")).SetAsString(valeurOuDefaut(s.value(S("COMPTE")), Defaut.designation));
    Detail.FieldByName(S("MONTANT")).SetAsMoney(e);
    Detail.FieldByName(S("BJ_MONTANT_ENCAISSE")).SetAsMoney(e);
    Detail.FieldByName(S("BJ_AIDE")).SetAsMoney(montant(s.value(S("AIDE_MONTANT"))));
    Detail.FieldByName(S("SERVICE")).SetAsString(ServiceBadges);
    Detail.FieldByName(S("MODE")).SetAsString(texte(s.value(S("MODE"))));
    // Passed on as a value, not as text, to keep the date's type.
    Detail.FieldByName(S("DATE_ENCAISSEMENT")).SetValue(s.value(S("DATE_ENCAISSEMENT")));
    // A sale has no individual, so the name column shows the badge range, for instance "Badge 101
    // à 120" for DEBUT 101 and FIN 120. The BADGE field is left unset.
    Detail.FieldByName(S("NOM")).SetAsString(S("Badge ") + texte(s.value(S("DEBUT"))) + S(" à ") +
                                             texte(s.value(S("FIN"))));
    Detail.FieldByName(S("PRENOM")).SetAsString(texte(s.value(S("TIRE"))));
    Detail.Post();
  }
}

}  // namespace FQE
