/*
 * Computes account totals and changes from the saved versions of receipts, and builds the SQL text
 * for the other history lists. Only the account calculation runs statements itself, in one
 * transaction; the query builders return text and touch no database. Where texts are built first
 * and handed to the matching query builder, so the table aliases must agree between the two.
 * Conditions are glued together as strings, which makes each fragment's leading "and" or "where"
 * part of its contract. Small functions at the end turn a passage's raw values into the texts and
 * amount to show.
 */
#include "reports/finance/historiques.h"
#include "platform/base/date_time.h"
#include "platform/base/sql_quote.h"
#include "platform/base/texte_utf8.h"
#include "platform/db/attachment.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtCore/QHash>

namespace {
QString orderBy(const QString& champs) { return champs.isEmpty() ? QString() : S(" ORDER BY ") + champs; }
// Month first, in quotes: 7 April 2025 gives '04-07-2025'.
QString dateMDY(QDate d) { return QuotedStr(d.toString(QStringLiteral("MM-dd-yyyy"))); }
// A blank condition must add nothing, since a lone "and" would break the statement.
QString avecAnd(const QString& condition) {
  return condition.trimmed().isEmpty() ? QString() : S(" AND ") + condition + S(" ");
}
// A null amount counts as zero, so sums need no test of their own.
Money money(const QVariant& v) { return v.isNull() ? Money() : v.value<Money>(); }

// The lines of one receipt's versions (its id bound, then their condition).
const char* kSelectModif =
    " select  hv.compte, hf.type_modif, hf.id as hfid, hf.id_modif, hf.montant as hfmontant, hv.montant as hvmontant,  "
    "hf.date_modif, hiv.nom, hiv.prenom, hiv.badge, hv.service_ventile SERVICE, hf.num_FQE   from  h_ventilation hv  "
    "join H_FINANCE hf on  hv.H_FINANCE = hf.id and hv.H_FINANCE_MODIF = hf.ID_MODIF  inner join h_individu hiv on "
    "hiv.id = hv.h_individu  where hf.id = ?";

// Reads by position, so the order here must follow the select list of kSelectModif: 0 is the
// account, 11 the sheet number. The account and sheet number stay variants, so that null remains
// distinct from 0.
Historiques::LigneModif ligne(const Statement& s) {
  Historiques::LigneModif l;
  l.compte = s.value(0);
  l.typeModif = s.value(1).toInt();
  l.hfid = s.value(2).toInt();
  l.idModif = s.value(3).toInt();
  l.hfmontant = money(s.value(4));
  l.hvmontant = money(s.value(5));
  // Timestamps come as DateTime, which QVariant does not turn into a QDateTime.
  if (!s.isNull(6)) l.dateModif = s.value(6).value<DateTime>().toQDateTime();
  l.nom = s.value(7).toString();
  l.prenom = s.value(8).toString();
  l.badge = s.value(9).toString();
  l.service = s.value(10).toString();
  l.numFqe = s.value(11);
  return l;
}
}  // namespace

namespace Historiques {

// ============================================================ "Modifications FQE"

QString FiltreFQE(const QString& champ, int numero, bool validationActive) {
  // A sheet number wins over the validation flag, so the "is not null" test applies only when
  // numero is 0 or less.
  if (numero > 0) return S(" and ") + champ + S(" = ") + QString::number(numero) + S(" ");
  if (validationActive) return S(" and ") + champ + S(" is not null ");
  return QString();
}

// Sums today's lines into montant and the changes into deltaMontant, then derives the old amount.
// A receipt of 100 changed to 90 and then 80 has montant 80 and delta -100 + 80 = -20, hence 100
// before; the 90 in between is never used. A deleted receipt of 100 has montant 0 and delta -100,
// hence also 100 before.
ModificationsFQE CalculerComptes(Attachment& att, const Periode& periode, int numero, bool validationActive) {
  ModificationsFQE r;
  Transaction tr(att, Isolation::ReadOnly);
  // This row has a null id and is not entered in rang, so no line is ever added to it.
  r.comptes.append(CompteFQE{QVariant(), S("0"), S("Aucun"), 0, 0, {}, {}, {}});
  QHash<int, int> rang;  // account id -> row
  {
    Statement s(tr, S("select c.id compteID, c.designation, c.numero, c.service, c.sous_service from compte c   "
                      "order by numero"));
    s.open();
    while (s.next()) {
      // The size is taken before the append, so it is the index the new row is about to get; the
      // first account gets 1, after "Aucun".
      rang.insert(s.value(0).toInt(), int(r.comptes.size()));
      r.comptes.append(CompteFQE{s.value(0), s.value(2).toString(), s.value(1).toString(), s.value(3).toInt(),
                                 s.value(4).toInt(), {}, {}, {}});
    }
  }
  // The current lines of a receipt, added to their accounts (a line without
  // an account listed adds to none).
  const auto ajouterLignes = [&](int finance) {
    // A null SUPPRESSION counts as 0, so such lines are still summed.
    Statement s(tr, S("select v.montant, v.compte from ventilation v where v.encaissement = ? and coalesce(v.SUPPRESSION, 0) = 0"));
    s.setParam(0, finance);
    s.open();
    while (s.next()) {
      // A null id would convert to 0 and be looked up as a real account.
      if (s.value(1).isNull()) continue;
      const auto it = rang.constFind(s.value(1).toInt());
      if (it != rang.constEnd()) r.comptes[*it].montant += money(s.value(0));
    }
  };
  // The pointer goes into r.comptes, so it holds only while no row is appended; the list is
  // complete by now.
  const auto compte = [&](const QVariant& id) -> CompteFQE* {
    if (id.isNull()) return nullptr;
    const auto it = rang.constFind(id.toInt());
    return it == rang.constEnd() ? nullptr : &r.comptes[*it];
  };

  // Receipts never changed.
  {
    // The left join with "hf.id is null" keeps just the receipts without any saved version. The
    // second pass starts from h_finance, so no receipt is summed by both.
    Statement s(tr, S("select distinct f.id   from finances f  left join h_finance hf on hf.id = f.id  where hf.id is "
                      "null ") +
                        avecAnd(periode(S("f.DATE_ENCAISSEMENT"))) + FiltreFQE(S("f.num_fqe"), numero, validationActive));
    s.open();
    QList<int> ids;
    while (s.next()) ids << s.value(0).toInt();
    for (int id : ids) ajouterLignes(id);
  }
  // Receipts with a history: today's lines, the earlier versions taken off,
  // the last version added.
  QString filtre;
  // A receipt qualifies through its current sheet or through the sheet of a saved version, so one
  // moved between sheets is found from either.
  if (numero > 0)
    filtre = S(" and (f.num_fqe = ") + QString::number(numero) + S(" or hf.NUM_FQE = ") + QString::number(numero) + S(")");
  else if (validationActive)
    filtre = S(" and (f.num_fqe is not null or hf.NUM_FQE is not null)  ");
  // Starting from h_finance with a left join still finds receipts that are gone from finances. The
  // parentheses keep the sheet filter applied to both dates, and periode must return a non-blank
  // condition because it stands on each side of the "or".
  Statement s(tr, S("select distinct hf.id   from h_finance hf  left join finances f   on hf.id = f.id  where   (") +
                      periode(S("f.DATE_ENCAISSEMENT")) + S(" or ") + periode(S("hf.DATE_MODIF")) + S(")") + filtre);
  s.open();
  QList<int> ids;
  while (s.next()) ids << s.value(0).toInt();
  // Here the filter is on the version's own sheet, as kSelectModif does not join finances.
  const QString filtreHF = FiltreFQE(S("hf.num_fqe"), numero, validationActive);
  for (int id : ids) {
    ajouterLignes(id);
    {
      Statement h(tr, S(kSelectModif) + S(" and type_modif in (0,2) ") + filtreHF +
                          S(" order by  type_modif, date_modif"));
      h.setParam(0, id);
      h.open();
      while (h.next()) {
        LigneModif l = ligne(h);
        // Subtract first, then flip the sign for the detail list; the other way round the amount
        // would be added to the delta.
        if (CompteFQE* c = compte(l.compte)) c->deltaMontant -= l.hvmontant;
        l.hvmontant = -l.hvmontant;
        r.modifications.append(l);
      }
    }
    // Newest version first, so the loop can stop as soon as id_modif changes.
    Statement h(tr, S(kSelectModif) + S(" and type_modif = 1 ") + filtreHF + S(" order by  id_modif desc"));
    h.setParam(0, id);
    h.open();
    int derniere = -1;
    while (h.next()) {
      const LigneModif l = ligne(h);
      // The first row fixes the last version's number. A version can have several lines: with rows
      // 3, 3, 2 both lines of version 3 are added and the loop ends at 2.
      if (derniere < 0) derniere = l.idModif;
      if (l.idModif != derniere) break;
      if (CompteFQE* c = compte(l.compte)) c->deltaMontant += l.hvmontant;
      r.modifications.append(l);
    }
  }
  // Must come after both passes, once each delta is complete.
  for (CompteFQE& c : r.comptes) c.montantOld = c.montant - c.deltaMontant;
  tr.rollback();
  return r;
}

// Lines are matched to their version by receipt id and id_modif together; the id alone would pair
// each line with every version. The inner joins leave out a line with no account or individual.
// The period directly follows "where", so it may not be blank.
QString RequeteDetailModifications(const Periode& periode, int numero, bool validationActive) {
  return S("select hif.badge BADGE_FINANCE, hif.nom NOM_FINANCE, hif.prenom PRENOM_FINANCE, hiv.badge "
           "BADGE_VENTILATION, hiv.nom NOM_VENTILATION, hiv.prenom PRENOM_VENTILATION, hf.date_encaissement "
           "DATE_ENCAISSEMENT, hf.date_modif DATE_MODIF, hf.type_finance TYPE_FINANCE, hf.mode MODE, hf.id PIECE, "
           "hf.id_modif MODIF, hf.montant MONTANT_FINANCE, h_ventilation.service_ventile SERVICE, h_ventilation.montant "
           "MONTANT_VENTILATION, c.numero compte, hf.type_modif, hf.num_fqe from h_ventilation inner join h_finance hf "
           "on hf.id=h_ventilation.h_finance and hf.id_modif=h_ventilation.h_finance_modif inner join h_individu hiv "
           "on hiv.id=h_ventilation.h_individu inner join h_individu hif on hif.id=hf.h_individu inner join compte c "
           "on c.id = h_ventilation.compte  where ") +
         periode(S("HF.DATE_MODIF")) + FiltreFQE(S("hf.num_fqe"), numero, validationActive) +
         S(" order by hf.id, hf.id_modif,  hf.date_modif");
}

// ============================================================ "Modification mouvements"

QString WhereModificationMouvements(bool suppression, const QString& conditions, QDate debut, QDate fin) {
  // The end bound is the day after fin, exclusive, so times during the last day are included. For
  // 8 April alone, a receipt with versions 1 and 2 saved before that day and 3 on it gives 2 and
  // 3: version 2 is the highest id_modif before the start, and the "exists" test requires a change
  // within the period. That highest number is taken over versions of every type, and the type test
  // then applies to the row found.
  const QString d = dateMDY(debut);
  return S(" where type_modif") + (suppression ? S("=") : S("<>")) + S("2") + conditions + S(" and (") + S("HF.DATE_MODIF >= ") +
         d + S(" and HF.DATE_MODIF < ") + dateMDY(fin.addDays(1)) +
         S(" or (hf.id_modif=(select max(id_modif) from h_finance where id=hf.id and date_modif<") + d + S(")") +
         S(" and exists (select id from h_finance where id=hf.id and date_modif>=") + d + S(" and date_modif<") +
         dateMDY(fin.addDays(1)) + S(")") + S(")") + S(") ");
}

// The where text carries its own "where" and relies on the aliases hf, hiv and hif. Sort lists may
// use column positions, such as "11,12" for PIECE and MODIF, so new columns belong at the end. The
// login column is present either way, null when not wanted.
QString RequeteModificationMouvements(bool afficherLogin, const QString& where, const QString& tri) {
  return S("select hif.badge BADGE_FINANCE, hif.nom NOM_FINANCE, hif.prenom PRENOM_FINANCE, hiv.badge "
           "BADGE_VENTILATION, hiv.nom NOM_VENTILATION, hiv.prenom PRENOM_VENTILATION, hf.date_encaissement "
           "DATE_ENCAISSEMENT, hf.date_modif DATE_MODIF, hf.type_finance TYPE_FINANCE, hf.mode MODE, hf.id PIECE, "
           "hf.id_modif MODIF, hf.montant MONTANT_FINANCE, h_ventilation.service_ventile SERVICE, h_ventilation.montant "
           "MONTANT_VENTILATION, hf.type_modif, hf.num_fqe, ") +
         (afficherLogin ? S("hf.User_login ") : S("null as user_login ")) + S(" from h_ventilation ") +
         S("inner join h_finance hf on hf.id=h_ventilation.h_finance and hf.id_modif=h_ventilation.h_finance_modif ") +
         S("inner join h_individu hiv on hiv.id=h_ventilation.h_individu ") +
         S("inner join h_individu hif on hif.id=hf.h_individu ") + where + S(" ") + orderBy(tri);
}

// The same value serves as key and label. Both names enter the text unchanged, so they must be
// valid SQL identifiers.
QString RequeteValeursHistorique(const QString& table, const QString& colonne) {
  return S("select distinct ") + colonne + S(" ID, ") + colonne + S(" DESIGNATION from ") + table + S(" where ") +
         colonne + S(" is not null");
}

// ============================================================ "Historique fiche"

QString WhereHistoriqueFiche(int individu, bool prelevementSeulement, const QString& conditions) {
  QString w;
  // A chosen individual overrides everything else: with id 4, the result is "where individu.id=4"
  // whatever the flag and conditions.
  if (individu > 0) {
    w = S("individu.id=") + QString::number(individu);
  } else {
    // This uses the alias pm, which RequeteIndividusHistorique joins only when given the same
    // flag; pass both the same value.
    if (prelevementSeulement)
      w = S(" pm.service=1 and pm.PRELEVEMENT=1 and pm.annee=(select ANNEECOURANTE from PARAMETRES_GENERAUX)  and "
            "pm.trimestre=(select TRIMESTRECOURANT from PARAMETRES_GENERAUX) ");
    QString c = conditions.trimmed();
    // The lists' conditions begin with "and ", which cannot follow "where" directly, so those four
    // characters are cut. " and INDIVIDU.REGIME in (1)" becomes "INDIVIDU.REGIME in (1)", and
    // "and" is put back only if the direct debit condition comes before it.
    if (c.startsWith(S("and "), Qt::CaseInsensitive)) c = c.mid(4);
    if (!c.isEmpty()) w += (w.trimmed().isEmpty() ? QString() : S(" and ")) + c;
  }
  // With no condition at all the text is empty, and the query lists all individuals.
  return w.trimmed().isEmpty() ? QString() : S("where ") + w;
}

// "distinct" matters with the pm join, where an individual with several matching wallets would
// otherwise appear once per wallet.
QString RequeteIndividusHistorique(bool ogil, bool prelevementSeulement, const QString& where, const QString& tri) {
  return S("SELECT distinct INDIVIDU.id INDIVIDU, INDIVIDU.badge BADGE, INDIVIDU.nom NOM, INDIVIDU.prenom PRENOM, "
           "ETABLISSEMENT.code as ETABLISSEMENT, DIVISION.designation DIVISION, REGIME.designation REGIME, "
           "STATUT.designation STATUT ") +
         (ogil ? S(",INDIVIDU.QUOTIENT_FAMILIAL, REGIME.regime_ogil ") : QString()) + S("FROM INDIVIDU ") +
         S("left join ETABLISSEMENT on ETABLISSEMENT.id = INDIVIDU.etablissement "
           "left join DIVISION on DIVISION.id = INDIVIDU.division left join REGIME on REGIME.id = INDIVIDU.regime "
           "left join STATUT on STATUT.id = INDIVIDU.statut ") +
         (prelevementSeulement ? S(" left join PORTE_MONNAIE pm on pm.individu=INDIVIDU.id ") : QString()) + where +
         S(" ") + orderBy(tri);
}

// Quotient and aid are replaced by constants when not in use, so the result has the same columns
// in each case. Aid is read only when ogil is also true.
QString RequetePassages(int individu, bool avecPresences, bool ogil, bool avecAide, const QString& periode,
                        const QString& services) {
  // The passages are aliased p throughout: the server refuses a table's own
  // name once it has an alias.
  const QString select =
      S("select p.jour JOUR, p.heure HEURE, REPAS.designation REPAS, pr.designation PRESTATION, p.montant as "
        "montant_passage, LECTEUR.designation LECTEURDES, p.badge BADGE, p.type_passage, p.service ") +
      (ogil ? S(",p.QUOTIENT_FAMILIAL ") : S(", 0 as QUOTIENT_FAMILIAL ")) +
      (avecAide && ogil ? S(",p.AIDE ") : S(", 0.00 as AIDE ")) +
      S("from PASSAGE p left join REPAS on REPAS.id=p.idrepas left join LECTEUR on LECTEUR.id=p.lecteur "
        "left join PRESTATION pr on p.prestation=pr.id ");
  // The statement still runs and supplies its columns, but selects on id 0 to bring no passage.
  if (!avecPresences) return select + S(" where p.id = 0");
  // The period must name its fields through the alias p, as in "p.jour between ...". The
  // parentheses around the refused or forced test keep its "or" from undoing the conditions before
  // it.
  return select + S("where p.individu=") + QString::number(individu) + avecAnd(periode) + services +
         S(" and (p.refus=0 or p.forced = 1)  order by p.jour, p.heure");
}

QString RequeteMouvements(int individu, bool avecMouvements, const QString& periode, const QString& services) {
  const QString select =
      S("select distinct FINANCES.date_encaissement DATE_ENCAISSEMENT, cast(TF.designation as varchar(30)) NATURE, "
        "FINANCES.montant MONTANT, cast('' as varchar(80)) DETAIL, FINANCES.id PIECE, 1-2*VENTILATION.prelevement "
        "SIGNE from ventilation inner join FINANCES on FINANCES.id=VENTILATION.encaissement left join TYPE_FINANCE "
        "TF on TF.id = FINANCES.TYPE_ENREG inner join PORTE_MONNAIE on PORTE_MONNAIE.id=VENTILATION.porte_monnaie ");
  if (!avecMouvements) return select + S("where FINANCES.individu=0");
  const QString i = QString::number(individu);
  // Neither part lists a line taken off a receipt (SUPPRESSION 1). The
  // receipts are made distinct by their own part; each line of a receipt is
  // listed, two alike lines (same amount, same wallet) both.
  return select + S("where FINANCES.individu=") + i + S(" and coalesce(VENTILATION.SUPPRESSION, 0) = 0") +
         avecAnd(periode) + services + S(" union all select ") +
         S("FINANCES.date_encaissement DATE_ENCAISSEMENT, cast('Ventilation' as varchar(30)) NATURE, "
           "VENTILATION.montant MONTANT, VENTILATION.service_ventile DETAIL, FINANCES.id PIECE, "
           "1-2*VENTILATION.prelevement SIGNE from VENTILATION inner join FINANCES on "
           "FINANCES.id=VENTILATION.encaissement inner join PORTE_MONNAIE on "
           "PORTE_MONNAIE.id=VENTILATION.porte_monnaie where PORTE_MONNAIE.individu=") +
         i + S(" and coalesce(VENTILATION.SUPPRESSION, 0) = 0") + avecAnd(periode) + services + S(" order by 1,5");
}

QString LibellePrestation(int service, const QString& prestation) {
  return service == 4 ? S("Réservation ") + prestation : prestation;
}

// For types 1 and 2 the reader's name is ignored, even when there is one.
QString LibelleLecteur(int typePassage, const QString& lecteur) {
  if (typePassage == 1) return S("Régularisé");
  if (typePassage == 2) return S("Secours");
  return lecteur;
}

// Aid above the price gives zero, never a negative amount: 3.00 less 4.00 is 0, while 3.40 less
// 1.00 is 2.40.
Money MontantPassage(const Money& montant, const Money& aide) {
  const Money m = montant - aide;
  return m < Money() ? Money() : m;
}

// The tests compare this text character for character, so a change here must be made there too.
QString MessageSansPartie() {
  return S("Vous devez séléctionner \"Présences\" ou/et \"Mouvements\"");
}

}  // namespace Historiques
