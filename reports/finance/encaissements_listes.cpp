/*
 * Builds the SQL text of the receipt lists by joining fixed pieces with fragments given by the
 * caller, and adds up an opened detail dataset per bracket in memory. No statement is run here:
 * the caller opens the returned text. Fragments are pasted in unchanged, so their leading " and "
 * or comma, and the table names they use, must fit the statement they go into. The bracket totals
 * then read the columns TRANCHE and MONTANT, which both detail statements return under those names
 * whatever their options.
 */
#include "reports/finance/encaissements_listes.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/base/money.h"

namespace {
// An empty sort leaves the whole clause out, since ORDER BY without a column is a syntax error.
QString orderBy(const QString& champs) { return champs.isEmpty() ? QString() : S(" ORDER BY ") + champs; }
// The period joins the ON condition of the inner join to finances, where it filters like a WHERE.
// The join text before it ends without a space, so even the empty case returns one.
QString periodeJointure(const QString& periode) {
  return periode.trimmed().isEmpty() ? S(" ") : S(" AND ") + periode + S(" ");
}
// The wallets' year/quarter and service/sub-service views the lists filter on.
QString joinsVues() {
  // In SQL null never equals null, so the null quarters and sub-services are paired explicitly.
  // Without that, these inner joins would drop every yearly wallet from the lists.
  return S("inner join R_PM_ANNEE_TRIMESTRE on R_PM_ANNEE_TRIMESTRE.annee=PORTE_MONNAIE.annee "
           "and (R_PM_ANNEE_TRIMESTRE.trimestre=PORTE_MONNAIE.trimestre "
           "or  (R_PM_ANNEE_TRIMESTRE.trimestre is null and PORTE_MONNAIE.trimestre is null)) "
           "inner join R_SERVICE_SOUS_SERVICE on R_SERVICE_SOUS_SERVICE.service=PORTE_MONNAIE.service "
           " and (R_SERVICE_SOUS_SERVICE.sous_service=PORTE_MONNAIE.sous_service or "
           "(R_SERVICE_SOUS_SERVICE.sous_service is null and PORTE_MONNAIE.sous_service is null)) ");
}
QString joinTranche() {
  // The year is tested in the ON, not in the WHERE: an individual whose bracket belongs to another
  // year keeps his row, with an empty TRANCHE.
  return S(" left join QUOTIENT_FAMILIAL QF on qf.id = INDIVIDU.QUOTIENT_FAMILIAL  and qf.annee = "
           "(select anneecourante from parametres_generaux) ");
}
// The lines of the receipts (or refunds), without those taken off a receipt in
// the movement's editor (SUPPRESSION 1: they moved no money).
QString typeEnreg(bool remboursements) {
  // This opens the WHERE, so it must follow the last join and any later condition starts with "
  // and". A null SUPPRESSION counts as 0 and keeps the line.
  return S(" where FINANCES.type_enreg=") + (remboursements ? S("3") : S("1")) +
         S(" and coalesce(VENTILATION.SUPPRESSION, 0) = 0");
}
}  // namespace

namespace EncaissementsListes {

QString RequeteVentilations(const OptionsVentilations& o, const QString& periode, const QString& where,
                            const QString& tri) {
  // The line's id is among the columns, so distinct never merges two lines of equal amount; it
  // only removes copies made by the joins.
  QString sql =
      S("select distinct ventilation.id as vid, individu.badge BADGE, individu.nom NOM, individu.prenom PRENOM, "
        "etablissement.code ETABLISSEMENT, division.designation DIVISION, regime.designation REGIME, "
        "statut.designation STATUT, ventilation.service_ventile SERVICE, ventilation.montant MONTANT, "
        "finances.date_encaissement DATE_ENCAISSEMENT, mode_reglement.designation MODE, "
        "organisme_bancaire.designation ORGANISME, ville.designation COMPENSATION, compte.numero NO_COMPTE, "
        "compte.designation COMPTE, finances.tire BENEFICIAIRE, finances.rib RIB, finances.id PIECE, "
        "finances.nom_prenom  ");
  // Switched-off columns are still returned, as null or 0, so the result has the same fields for
  // all options and a sort on TRANCHE stays valid.
  sql += o.quotient ? S(", QF.designation as TRANCHE ") : S(", null as TRANCHE ");
  sql += o.bornes ? S(" , finances.ID_BORNE as ID_BORNE ") : S(", 0 as ID_BORNE ");
  // The login text is inserted as it is, so it has to bring its own leading comma.
  sql += o.champLogin.isEmpty() ? S(" , null as LOGIN ") : o.champLogin;
  sql += S("from ventilation ") + S(" inner join finances on finances.id=ventilation.encaissement") +
         periodeJointure(periode) + S("inner join porte_monnaie on porte_monnaie.id=ventilation.porte_monnaie ") +
         S("inner join individu on individu.id=porte_monnaie.individu ");
  // Must come after the join to individu, whose QUOTIENT_FAMILIAL it reads.
  if (o.quotient) sql += joinTranche();
  // Left joins, so a line without a division, bank or account is listed with an empty cell instead
  // of being lost.
  sql += S("left join ETABLISSEMENT on ETABLISSEMENT.id = INDIVIDU.etablissement "
           "left join DIVISION on DIVISION.id = INDIVIDU.division "
           "left join REGIME on REGIME.id = INDIVIDU.regime "
           "left join STATUT on STATUT.id = INDIVIDU.statut "
           "left join MODE_REGLEMENT on MODE_REGLEMENT.id = FINANCES.mode "
           "left join ORGANISME_BANCAIRE on ORGANISME_BANCAIRE.id = FINANCES.organisme "
           "left join VILLE on VILLE.id = FINANCES.compensation "
           "left join COMPTE on COMPTE.id = VENTILATION.compte ");
  sql += joinsVues() + typeEnreg(o.remboursements) + S(" ") + where + S(" ") + orderBy(tri);
  return sql;
}

// Uses the joins and conditions of RequeteVentilations so that the same period and filters give
// matching totals. individu is joined just for `where`, which may not name the lookup tables
// absent here. There is no distinct: the sums rely on a wallet matching one row in each view.
QString RequeteTotauxServices(bool remboursements, const QString& periode, const QString& where) {
  return S("select porte_monnaie.service SERVICE_TRI, ventilation.service_ventile SERVICE, sum(ventilation.montant) "
           "MONTANT, count(ventilation.id) NOMBRE from ventilation inner join porte_monnaie on "
           "porte_monnaie.id=ventilation.porte_monnaie inner join finances on finances.id=ventilation.encaissement") +
         periodeJointure(periode) + S("inner join individu on individu.id=porte_monnaie.individu ") + joinsVues() +
         typeEnreg(remboursements) + S(" ") + where +
         S(" group by porte_monnaie.service, ventilation.service_ventile order by 1, ventilation.service_ventile");
}

QString RequeteNombreBornes() {
  return S("select count(distinct ID_BORNE) as N from FINANCES where ID_BORNE is not null");
}
QString RequeteBornes() {
  return S("select distinct ID_BORNE as id, ID_BORNE as designation from FINANCES where ID_BORNE is not null");
}
QString RequeteComptes() {
  // Joining text with null gives null, so coalesce keeps an account without designation visible by
  // its number. The sort is on text: "10" comes before "9".
  return S("select ID, NUMERO || ' ' || coalesce(DESIGNATION, '') as DESIGNATION from COMPTE order by 2");
}
QString RequeteServices() {
  return S("select id, designation from r_service_sous_service where service in (1,2,5,7,9) order by 2");
}
QString RequeteAnneesTrimestres() {
  return S("select annee_trimestre ID, annee_trimestre DESIGNATION from R_PM_ANNEE_TRIMESTRE order by 2");
}

// ------------------------------------------------------------ "Encaissements"

QString ConditionRejet(const OptionsEncaissements& o) {
  // Tested first, so it applies whatever avecColonneRejet says. Null amounts fail `<> 0` and are
  // left out like zeros.
  if (o.prelevementsRejetes) return S(" and FINANCES.MONTANT_PRELEV_REJETER <> 0 ");
  if (o.avecColonneRejet)
    return S(" and (FINANCES.MONTANT_PRELEV_REJETER = 0 or FINANCES.MONTANT_PRELEV_REJETER is null) ");
  // Without the column nothing may name it, so rejected debits stay among the other receipts.
  return QString();
}

// ConditionRejet is not called here: the caller appends it to `where`, and must pass both the same
// options.
QString RequeteEncaissements(const OptionsEncaissements& o, const QString& where, const QString& tri) {
  // No ventilation column is selected; those lines are joined so that `where` can test v.COMPTE.
  // Distinct brings a receipt split over two lines back to one row.
  QString sql = S("SELECT distinct INDIVIDU.badge BADGE, INDIVIDU.nom NOM, INDIVIDU.prenom PRENOM, "
                  "ETABLISSEMENT.code ETABLISSEMENT, DIVISION.designation DIVISION, REGIME.designation REGIME, "
                  "STATUT.designation STATUT, FINANCES.date_encaissement DATE_ENCAISSEMENT, ");
  sql += o.prelevementsRejetes ? S("FINANCES.MONTANT_PRELEV_REJETER MONTANT, ") : S("FINANCES.montant MONTANT, ");
  sql += S("MODE_REGLEMENT.designation MODE, ORGANISME_BANCAIRE.designation ORGANISME, "
           "VILLE.designation as COMPENSATION, FINANCES.tire TIRE, FINANCES.reference , FINANCES.id as PIECE, "
           "FINANCES.RECU as RECU ");
  sql += o.quotient ? S(", QF.designation as TRANCHE ") : S(", null as TRANCHE ");
  sql += o.champLogin.isEmpty() ? S(" , null as LOGIN ") : o.champLogin;
  // SUPPRESSION is tested in the ON: a receipt whose lines were all taken off is still listed,
  // unless `where` filters on v.
  sql += S(" FROM INDIVIDU left join FINANCES on INDIVIDU.id = FINANCES.individu "
           "left join VENTILATION v on FINANCES.id=v.encaissement and coalesce(v.SUPPRESSION, 0) = 0 "
           "left join DIVISION on DIVISION.id = INDIVIDU.division "
           "left join ETABLISSEMENT on ETABLISSEMENT.id = INDIVIDU.etablissement "
           "left join REGIME on REGIME.id = INDIVIDU.regime "
           "left join STATUT on STATUT.id = INDIVIDU.statut "
           "left join VILLE on VILLE.id = FINANCES.compensation "
           "left join ORGANISME_BANCAIRE on ORGANISME_BANCAIRE.id = FINANCES.organisme "
           "left join MODE_REGLEMENT on MODE_REGLEMENT.id = FINANCES.mode ");
  if (o.quotient) sql += joinTranche();
  // Also removes the individuals without any receipt, whom the left join brings in with null
  // FINANCES columns.
  sql += S(" WHERE  FINANCES.TYPE_ENREG = 1");
  if (o.listeRecus) sql += S(" and FINANCES.RECU is not null ");
  sql += where + S(" ") + orderBy(tri);
  return sql;
}

QString ModeleEncaissements(bool listeRecus, bool paysage, bool simple) {
  if (listeRecus) return S("Finances\\recu");
  return S("Finances\\Encaissements") + (paysage ? S("Paysage") : S("Portrait")) + (simple ? S("Simple") : QString());
}

// ------------------------------------------------------------ "Bilan d'encaissements"

QString RequeteBilan(int service, const QString& where, bool produitsParService) {
  const QString s = QString::number(service);
  // `where` follows " and " directly, so here it starts without one. Its establishment condition
  // should name R_BILAN_QUOTIDIENNE, the single table of this variant.
  if (produitsParService)
    return S("SELECT  SERVICE, sum(MONTANT) as MONTANT from R_BILAN_QUOTIDIENNE where id_service=") + s + S(" and ") +
           where + S(" Group by SERVICE order by SERVICE");
  return S("SELECT ETABLISSEMENT.designation as ETABLISSEMENT, MODE, SERVICE, sum(MONTANT) as MONTANT from "
           "R_BILAN_QUOTIDIENNE left join ETABLISSEMENT on ETABLISSEMENT.id=R_BILAN_QUOTIDIENNE.etablissement "
           "where id_service=") +
         s + S(" and ") + where + S(" Group by ETABLISSEMENT.designation, MODE, SERVICE order by 1,2,3");
}

// ------------------------------------------------------------ shared

void ViderTranches(ClientDataSet& tranches) {
  tranches.Close();
  // Clearing first lets the same dataset be refilled without defining its three fields twice.
  tranches.FieldDefs().Clear();
  tranches.FieldDefs().Add(S("TRANCHE"), FieldType::String, 50);
  tranches.FieldDefs().Add(S("NOMBRE"), FieldType::Integer);
  tranches.FieldDefs().Add(S("MONTANT"), FieldType::Money);
  tranches.CreateDataSet();
}

void RemplirTranches(DataSet& detail, ClientDataSet& tranches) {
  ViderTranches(tranches);
  for (detail.First(); !detail.Eof(); detail.Next()) {
    const QString tranche = detail.FieldByName(S("TRANCHE")).AsString();
    // Locate also moves to the row it finds, so Edit changes that bracket. The detail may
    // therefore come in any order.
    if (tranches.Locate(S("TRANCHE"), tranche)) {
      tranches.Edit();
    } else {
      tranches.Append();
      tranches.FieldByName(S("TRANCHE")).SetAsString(tranche);
      // Zeros give the additions below a value to start from: two lines of one bracket take NOMBRE
      // from 0 to 1, then 2.
      tranches.FieldByName(S("NOMBRE")).SetAsInteger(0);
      tranches.FieldByName(S("MONTANT")).SetAsMoney(Money());
    }
    tranches.FieldByName(S("NOMBRE")).SetAsInteger(tranches.FieldByName(S("NOMBRE")).AsInteger() + 1);
    tranches.FieldByName(S("MONTANT"))
        .SetAsMoney(tranches.FieldByName(S("MONTANT")).AsMoney() + detail.FieldByName(S("MONTANT")).AsMoney());
    tranches.Post();
  }
  tranches.SetIndexFieldNames(S("TRANCHE"));
  // Lines without bracket were gathered under the empty text, and are renamed once all are
  // counted.
  if (tranches.Locate(S("TRANCHE"), QString())) {
    tranches.Edit();
    tranches.FieldByName(S("TRANCHE")).SetAsString(S("sans"));
    tranches.Post();
  }
  tranches.First();
  detail.First();
}

QString Origine(const QString& nomPrenom, const QString& nom, const QString& prenom) {
  // The name alone needs its own test: with an empty first name the joined text is "MARTIN " with
  // a trailing space, which differs from "MARTIN".
  if (nomPrenom != nom + S(" ") + prenom && nomPrenom != nom) return nomPrenom;
  return QString();
}

}  // namespace EncaissementsListes
