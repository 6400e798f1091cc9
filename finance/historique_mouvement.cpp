/*
 * Reads the ventilation lines on an individual's wallets with one joined query and turns each row
 * into display texts. ChargerHistoriqueMouvement walks the result and calls the two public text
 * functions for the nature and the information, while the wallet label depends on the service and
 * on whether the central module exists. Lines on the product service need further queries, run on
 * a second dataset so that the main cursor stays open. Nulls from the outer joins become empty
 * texts or zeros on the way.
 */
#include "finance/historique_mouvement.h"
#include "app/data/cdm.h"
#include "finance/mouvements.h"
#include "foundation/common/constants.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/params.h"

namespace {

QString texte(DataSet& ds, const char* champ) {
  const Field& f = ds.FieldByName(QString::fromLatin1(champ));
  return f.IsNull() ? QString() : f.AsString();
}

// A line without movement gets 0 for TYPE_ENREG and PIECE this way, and the history frame shows
// that PIECE as a blank number.
int entier(DataSet& ds, const char* champ) {
  const Field& f = ds.FieldByName(QString::fromLatin1(champ));
  return f.IsNull() ? 0 : f.AsInteger();
}

// The designation of the product a products line went to; "<Non ventilé>"
// for a line on no product.
QString produitDeLigne(TZylClientDataSet& ds, int pmFraisDetail) {
  int fraisLien = 0;
  ds.Close();
  ds.SetText(S("select frais_lien from PM_FRAIS_DETAIL where id = :ID"));
  ds.Params().ParamByName(S("ID")).SetAsInteger(pmFraisDetail);
  ds.Open();
  if (!ds.IsEmpty() && !ds.Fields(0).IsNull()) fraisLien = ds.Fields(0).AsInteger();
  ds.Close();
  // A missing row, a null link and a stored 0 all end here, without a second query.
  if (fraisLien == 0) return S("<Non ventilé>");
  ds.SetText(S("select F.designation from FRAIS_LIEN fl join FRAIS f on FL.frais=f.id where FL.id = :ID"));
  ds.Params().ParamByName(S("ID")).SetAsInteger(fraisLien);
  ds.Open();
  // A link whose product is not found gives an empty text, so the caller's label then ends with "
  // - ".
  const QString designation = ds.IsEmpty() || ds.Fields(0).IsNull() ? QString() : ds.Fields(0).AsString();
  ds.Close();
  return designation;
}

}  // namespace

QString NatureHistoriqueMouvement(int typeEnreg, int prelevement) {
  QString nature = DesignationTypeEnreg(typeEnreg);
  switch (typeEnreg) {
    case 1:
    case 2:
    case 8: nature += S(" : Ventilation reçue"); break;
    case 3: nature += S(" : Ventilation émise"); break;
    case 4: nature += prelevement == 1 ? S(" : Ventilation émise") : S(" : Ventilation reçue"); break;
    // Other kinds keep the bare name, with no direction.
    default: break;
  }
  return nature;
}

QString InformationHistoriqueMouvement(int typeEnreg, const QString& reference, const QString& mode,
                                       const QString& tire) {
  QString info;
  if ((typeEnreg == 2 || typeEnreg == 3) && !reference.isEmpty()) info = S("Motif : ") + reference;
  // The separator comes with the mode, even with nothing before it: type 1 with the mode "Espèces"
  // gives " - Mode : Espèces", and its reference is not shown.
  if (!mode.isEmpty()) info += S(" - Mode : ") + mode;
  if (!tire.isEmpty()) info += S("  - Tiré : ") + tire;
  return info;
}

bool HistoriqueInformationsComplementaires() {
  try {
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    ds.OpenSQL(S("select first 1 HISTOMOUVEMENTINFOCOMP from MODULE_OPTIONS"));
    return !ds.IsEmpty() && !ds.Fields(0).IsNull() && ds.Fields(0).AsInteger() == 1;
  } catch (const std::exception&) {
    // A failed query, for instance on a database without this column, reads as the option being
    // off, so the history can still load.
    return false;
  }
}

QList<LigneHistoriqueMouvement> ChargerHistoriqueMouvement(int individu, int service) {
  // "No choice" in the file's service combo is every service too: a
  // condition on service 0 would show an empty history.
  const bool tousServices = service == C_TousServices || service == 0;
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  // The inner join on PORTE_MONNAIE ties a line to the individual; the left joins keep lines with
  // no movement, account or payment mode. Movements of the same date come in ascending id.
  ds.SetText(S("SELECT  p.service, p.sous_service, p.trimestre,p.annee, v.MONTANT montant, C.numero as compte, "
               "v.PM_FRAIS_DETAIL, v.VENTIL_ON, v.PRELEVEMENT,v.ENCAISSEMENT, v.SERVICE_VENTILE,  "
               "f.DATE_ENCAISSEMENT, f.TYPE_ENREG, f.id as piece, f.TIRE,  MODE_REGLEMENT.designation MODE, "
               "f.REFERENCE  FROM VENTILATION v JOIN PORTE_MONNAIE p ON v.porte_monnaie= p.id  "
               "left join FINANCES f on v.ENCAISSEMENT = f.id  left join COMPTE c on v.compte=c.id  "
               "left join MODE_REGLEMENT on MODE_REGLEMENT.id = f.MODE  WHERE  p.INDIVIDU= :INDIVIDU"
               // A line taken off its movement (SUPPRESSION 1) moved nothing.
               " and coalesce(v.SUPPRESSION, 0) = 0") +
             (tousServices ? QString() : S(" and p.service= :SERVICE")) +
             S(" ORDER BY f.DATE_ENCAISSEMENT desc,f.id "));
  ds.Params().ParamByName(S("INDIVIDU")).SetAsInteger(individu);
  // The parameter exists only when the condition was added, so both must follow the same test.
  if (!tousServices) ds.Params().ParamByName(S("SERVICE")).SetAsInteger(service);
  ds.Open();

  Tcdm* central = cdm();
  const bool serviceUnique = central && central->FinanceServiceUnique;
  QList<LigneHistoriqueMouvement> lignes;
  TZylClientDataSet produits;
  BindToGlobalConnection(produits);
  for (ds.First(); !ds.Eof(); ds.Next()) {
    LigneHistoriqueMouvement l;
    const Field& date = ds.FieldByName(S("DATE_ENCAISSEMENT"));
    if (!date.IsNull()) l.Date = date.AsDateTime();
    l.TypeEnreg = entier(ds, "TYPE_ENREG");
    l.Piece = entier(ds, "PIECE");
    l.Nature = NatureHistoriqueMouvement(l.TypeEnreg, entier(ds, "PRELEVEMENT"));
    const int serviceLigne = entier(ds, "SERVICE");
    // The product service is tested first, so its lines name a product even when
    // FinanceServiceUnique is set.
    if (serviceLigne == C_Frais) {
      const QString libelle = central ? central->GetLibelleService(serviceLigne) : GetServiceDesignation(C_Frais);
      l.Service = libelle + S(" - ") + produitDeLigne(produits, entier(ds, "PM_FRAIS_DETAIL"));
    } else if (serviceUnique) {
      l.Service = texte(ds, "SERVICE_VENTILE");
    } else if (central) {
      l.Service = central->GetLibellePorteMonnaie(serviceLigne, entier(ds, "SOUS_SERVICE"), entier(ds, "TRIMESTRE"),
                                                 entier(ds, "ANNEE"));
    } else {
      l.Service = GetServiceDesignation(static_cast<TServices>(serviceLigne));
    }
    l.Compte = texte(ds, "COMPTE");
    const Field& montant = ds.FieldByName(S("MONTANT"));
    l.Montant = montant.IsNull() ? Money() : montant.AsMoney();
    l.Information = InformationHistoriqueMouvement(l.TypeEnreg, texte(ds, "REFERENCE"), texte(ds, "MODE"),
                                                   texte(ds, "TIRE"));
    lignes << l;
  }
  ds.Close();
  return lignes;
}
