/*
 * Loads an individual's yearly wallet row into plain fields, then writes its three flags back in a
 * single update. Charger and Enregistrer share the service number and the wallet module, which
 * monnaie() looks up at each call. What Charger filled in, with the caller's changes, is what
 * Enregistrer stores. Enregistrer returns at once unless Modifie is set, and Charger leaves
 * Modifie as it finds it.
 */
#include "finance/porte_monnaie_cafet_model.h"
#include "access/acces_class.h"
#include "app/data/cdm.h"
#include "finance/cdm_monnaie.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/params.h"

namespace {
// A NULL amount reads as zero, so the sign tests in Charger need no case of their own.
Money montant(const DataSet& d, const char* nom) {
  const Field& f = d.FieldByName(QLatin1String(nom));
  return f.IsNull() ? Money() : f.AsMoney();
}
bool drapeau(const DataSet& d, const char* nom) {
  const Field& f = d.FieldByName(QLatin1String(nom));
  return !f.IsNull() && f.AsInteger() != 0;
}
}  // namespace

PorteMonnaieCafetModel::PorteMonnaieCafetModel(int service, TCDMMonnaie* monnaie, TZylClientDataSet* execution)
    : service_(service), monnaie_(monnaie), execution_(execution) {}

// The default module is looked up on use rather than in the constructor, so a model can be built
// before that module exists.
TCDMMonnaie& PorteMonnaieCafetModel::monnaie() const {
  TCDMMonnaie* m = monnaie_ ? monnaie_ : CDMMonnaie();
  if (!m) throw Error(S("Module porte-monnaie non créé"));
  return *m;
}

void PorteMonnaieCafetModel::Charger(int individu) {
  TCDMMonnaie& m = monnaie();
  TZylClientDataSet& ds = m.Select2CDS();
  ds.Close();
  ds.SetText(S("select SOLDE_ANTERIEUR,CONSOMME,PAYE,RESPECT_REGIME,PREPAIEMENT,SOLDECLOTURER,prelevement  from "
               "PORTE_MONNAIE where individu= :INDIVIDU and service= :SERVICE and annee= :ANNEE"));
  ds.Params().ParamByName(S("INDIVIDU")).SetAsInteger(individu);
  ds.Params().ParamByName(S("SERVICE")).SetAsInteger(service_);
  ds.Params().ParamByName(S("ANNEE")).SetAsInteger(m.GetAnneeCourante());
  ds.Open();
  Existe = !ds.IsEmpty();
  if (Existe) {
    SoldeAnterieur = montant(ds, "SOLDE_ANTERIEUR");
    Consomme = montant(ds, "CONSOMME");
    Paye = montant(ds, "PAYE");
    Solde = montant(ds, "SOLDECLOTURER");
    RespectRegime = drapeau(ds, "RESPECT_REGIME");
    Prepaiement = drapeau(ds, "PREPAIEMENT");
    Prelevement = drapeau(ds, "PRELEVEMENT");
  } else {
    // Reset explicitly, because the model may still hold the figures of an individual loaded
    // earlier.
    SoldeAnterieur = Consomme = Paye = Solde = Money();
    RespectRegime = true;
    Prepaiement = false;
    Prelevement = false;
  }
  ds.Close();
  SoldeNegatif = Solde.sign() < 0;
  // A debt does not count as use here: with SOLDECLOTURER at -5 and the other two at 0, the tariff
  // test below decides.
  Utilise = SoldeAnterieur.sign() > 0 || Consomme.sign() > 0 || Solde.sign() > 0;
  // The regime's tariff is asked of the cafeteria for both wallets: the
  // "Foyer" is sold under the cafeteria's prestations.
  if (!Utilise) Utilise = TTarif::ExisteTarifIndividu(m.SelectCDS(), individu, 0, 5);
}

void PorteMonnaieCafetModel::Enregistrer(int individu) {
  if (!Modifie) return;
  TCDMMonnaie& m = monnaie();
  const int id = m.GetIDPorteMonnaie(individu, service_);
  TZylClientDataSet* exec = execution_;
  if (!exec) {
    // Order of choice: the dataset given to the constructor, the central module's, then the wallet
    // module's own.
    Tcdm* central = cdm();
    exec = central ? &central->SelectCDS : &m.SelectCDS();
  }
  exec->Close();
  exec->SetText(S("update PORTE_MONNAIE set RESPECT_REGIME= :RESPECT_REGIME, PREPAIEMENT= :PREPAIEMENT,"
                  "PRELEVEMENT = :PRELEVEMENT where id= :ID"));
  exec->Params().ParamByName(S("RESPECT_REGIME")).SetAsInteger(RespectRegime ? 1 : 0);
  exec->Params().ParamByName(S("PREPAIEMENT")).SetAsInteger(Prepaiement ? 1 : 0);
  exec->Params().ParamByName(S("PRELEVEMENT")).SetAsInteger(Prelevement ? 1 : 0);
  exec->Params().ParamByName(S("ID")).SetAsInteger(id);
  exec->Execute();
}
