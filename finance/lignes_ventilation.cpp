/*
 * Reads and writes the lines that split a receipt or a withdrawal between wallets and accounts,
 * with the lookups this needs: services offered, accounts, products and an individual's balance.
 * The reading functions borrow the caller's dataset, replace its query and close it again, so
 * whatever it held before is lost. Ids use 0 for "none": null columns are read as 0, and the
 * optional ones are written back as null. AjouterLigneVentilation stores the columns that
 * LireLignesStockees later filters on.
 */
#include "finance/lignes_ventilation.h"
#include "app/data/cdm.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "finance/porte_monnaie.h"
#include "foundation/common/constants.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/dataset_provider.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/data/sql_query.h"

namespace {


// A missing column and a null one both give 0, so a caller cannot tell them from a stored 0.
int entier(const DataSet& ds, const char* nom) {
  const Field* f = ds.FindField(S(nom));
  return f && !f->IsNull() ? f->AsInteger() : 0;
}

void lier(TZylClientDataSet& ds, const char* nom, const QVariant& valeur) {
  ds.Params().ParamByName(S(nom)).SetValue(valeur);
}

}  // namespace

// ------------------------------------------------------------------ services

QString LibelleServiceOffert(int service) {
  // The data module's label comes first when that module exists. Without it the built-in
  // designation serves, and the bound keeps an id outside TServices from being cast: such an id
  // gives an empty label.
  if (service <= 0) return QString();
  if (Tcdm* c = cdm()) return c->GetLibelleService(service);
  return service < c_serviceEnd ? GetServiceDesignation(static_cast<TServices>(service)) : QString();
}

// Lists the active services in id order, limited to 1 and 2 when serviceUnique is set. The labels
// come from LibelleServiceOffert, so they match those given elsewhere for the same id.
QList<TServiceOffert> LireServicesOfferts(TZylClientDataSet& ds, bool serviceUnique) {
  QList<TServiceOffert> services;
  ds.OpenSQL(serviceUnique
                 ? S(" select id,designation as nom,actif from SERVICE where ID in (1,2) and actif<>0 order by ID")
                 : S(" select id,designation as nom,actif from SERVICE where ID in (1,2,5,7,9) and actif<>0 "
                         "order by ID"));
  for (ds.First(); !ds.Eof(); ds.Next()) {
    const int id = entier(ds, "ID");
    services.append({id, LibelleServiceOffert(id)});
  }
  ds.Close();
  return services;
}

// ------------------------------------------------------------------ accounts

void TComptesVentilation::Lire(TZylClientDataSet& ds, Ordre ordre) {
  // Both lists are emptied first, so the object can be loaded again. Unless ParId is asked for,
  // the accounts keep whatever order the server returns, and the searches below return the first
  // match in that order.
  comptes_.clear();
  colonnes_.clear();
  ds.OpenSQL(ordre == ParId ? S("select * from COMPTE order by ID") : S("select * from COMPTE"));
  // Column names are kept in lower case here and in Valeurs, so lookups must use lower-case names
  // such as "service".
  for (const QString& n : ds.FieldNames()) colonnes_.insert(n.toLower());
  for (ds.First(); !ds.Eof(); ds.Next()) {
    TCompte c;
    c.Id = entier(ds, "ID");
    c.Numero = ds.FieldByName(S("NUMERO")).AsString();
    for (int i = 0; i < ds.FieldCount(); ++i) {
      const Field& f = ds.Fields(i);
      // Nulls are stored as null variants rather than 0, because Egal treats the two as different.
      c.Valeurs.insert(f.FieldName().toLower(), f.IsNull() ? QVariant() : f.Value());
    }
    comptes_.append(c);
  }
  ds.Close();
  // Worked out last, since it needs both the columns and the accounts just loaded.
  parService_ = ColonneRenseignee(S("service"));
}

// True only if the column exists and at least one account has a value in it; with no accounts it
// is false.
bool TComptesVentilation::ColonneRenseignee(const QString& colonne) const {
  if (!colonnes_.contains(colonne)) return false;
  for (const TCompte& c : comptes_)
    if (!c.Valeurs.value(colonne).isNull()) return true;
  return false;
}

QStringList TComptesVentilation::Numeros() const {
  QStringList out;
  for (const TCompte& c : comptes_) out << c.Numero;
  return out;
}

QList<QPair<int, QString>> TComptesVentilation::IdsNumeros() const {
  QList<QPair<int, QString>> out;
  for (const TCompte& c : comptes_) out.append({c.Id, c.Numero});
  return out;
}

// Blank and unknown numbers both give 0. Case is ignored, and the first account loaded wins if two
// share a number.
int TComptesVentilation::Id(const QString& numero) const {
  if (numero.trimmed().isEmpty()) return 0;
  for (const TCompte& c : comptes_)
    if (c.Numero.compare(numero, Qt::CaseInsensitive) == 0) return c.Id;
  return 0;
}

// Null equals only null, never 0. Other values are compared as whole numbers, so the text "7" and
// the integer 7 are equal.
bool TComptesVentilation::Egal(const QVariant& a, const QVariant& b) {
  if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
  return a.toLongLong() == b.toLongLong();
}

// The keys go from most to least preferred: a key is tried on the whole list before the next one,
// so with (service 5, sous_service 2) then (service 5), an exact account late in the list beats a
// general one at its head. With colonnesPresentes, a key naming a column COMPTE lacks is skipped;
// otherwise that column reads as null and can match a null value.
const TComptesVentilation::TCompte* TComptesVentilation::Chercher(const QList<Cle>& cles,
                                                                  const QList<const TCompte*>& liste,
                                                                  bool colonnesPresentes) const {
  for (const Cle& cle : cles) {
    if (colonnesPresentes) {
      bool possible = true;
      for (const auto& [col, v] : cle) possible = possible && colonnes_.contains(col);
      if (!possible) continue;
    }
    for (const TCompte* c : liste) {
      bool ok = true;
      for (const auto& [col, v] : cle) ok = ok && Egal(c->Valeurs.value(col), v);
      if (ok) return c;
    }
  }
  return nullptr;
}

// ------------------------------------------------------------------ stored lines

QHash<int, TLigneStockee> LireLignesStockees(TZylClientDataSet& ds, int mouvement, int sens) {
  // Keyed by VENTILATION id. The hash does not keep the query's order, so callers must not count
  // on it.
  QHash<int, TLigneStockee> lignes;
  // The inner join leaves out lines whose wallet does not exist, while the left join keeps those
  // without an account.
  ds.Close();
  ds.SetText(S(
      "select v.id, v.porte_monnaie,v.montant,c.numero as compte,v.PM_FRAIS_DETAIL,  p.service, p.sous_service, "
      "p.trimestre,p.annee, p.individu  from VENTILATION v JOIN PORTE_MONNAIE p ON v.porte_monnaie= p.id  left join "
      "COMPTE c on c.id = v.compte  WHERE v.prelevement = :SENS and v.encaissement = :ID order by v.id"));
  lier(ds, "SENS", sens);
  lier(ds, "ID", mouvement);
  ds.Open();
  for (ds.First(); !ds.Eof(); ds.Next()) {
    TLigneStockee a;
    a.PorteMonnaie = entier(ds, "PORTE_MONNAIE");
    a.PMFraisDetail = entier(ds, "PM_FRAIS_DETAIL");
    a.Service = entier(ds, "SERVICE");
    a.SousService = entier(ds, "SOUS_SERVICE");
    a.Trimestre = entier(ds, "TRIMESTRE");
    a.Annee = entier(ds, "ANNEE");
    a.Individu = entier(ds, "INDIVIDU");
    // This is the account's number, not its id; TComptesVentilation::Id turns it back into an id.
    a.Compte = ds.FieldByName(S("COMPTE")).AsString();
    a.Montant = ds.FieldByName(S("MONTANT")).AsMoney();
    lignes.insert(entier(ds, "ID"), a);
  }
  ds.Close();
  return lignes;
}

// Only 1 and 2 are kept, so 3 becomes 0; with a single service the result is 0 whatever was
// passed.
int SousServiceStocke(int sousService, bool serviceUnique) {
  return serviceUnique ? 0 : (sousService == 1 || sousService == 2 ? sousService : 0);
}

// Goes from the wallet's fee detail to its link, then from the link to the product. Lien can be
// set while Trouve is false, when the link leads to no product; a detail of 0 runs no query at
// all.
TProduitStocke LireProduitStocke(TZylClientDataSet& ds, int pmFraisDetail) {
  TProduitStocke p;
  if (pmFraisDetail) {
    ds.Close();
    ds.SetText(S("select frais_lien from PM_FRAIS_DETAIL where id = :ID"));
    lier(ds, "ID", pmFraisDetail);
    ds.Open();
    p.Lien = ds.IsEmpty() ? 0 : entier(ds, "FRAIS_LIEN");
    ds.Close();
  }
  if (p.Lien) {
    ds.Close();
    ds.SetText(S("select f.id, f.designation from FRAIS_LIEN fl, FRAIS f  where fl.id = :ID and fl.frais = f.id"));
    lier(ds, "ID", p.Lien);
    ds.Open();
    if (!ds.IsEmpty()) {
      p.Trouve = true;
      p.Frais = entier(ds, "ID");
      p.Designation = ds.FieldByName(S("DESIGNATION")).AsString();
    }
    ds.Close();
  }
  return p;
}

// ------------------------------------------------------------------ readings and writing

SqlConnection* ConnexionDesLignes(TZylClientDataSet& ds) {
  // The dataset's own connection comes first, then that of its provider's query. The result is
  // null when neither exists or the query's connection is of another type, so callers must test
  // it.
  if (SqlConnection* c = ds.BoundSQLConnection()) return c;
  if (DataSetProvider* p = ds.Provider())
    if (SqlQuery* q = p->Query()) return dynamic_cast<SqlConnection*>(q->Connection());
  return nullptr;
}

// Returns a reference, so callers need no null test: an absent module is reported by the
// exception.
TCDMMonnaie& ModuleMonnaie() {
  TCDMMonnaie* m = CDMMonnaie();
  if (!m) throw Error(QStringLiteral("Module monnaie non créé"));
  return *m;
}

// Runs the reading in a transaction that is rolled back even on success, so anything it writes on
// the way is undone. Without a connection, or inside a transaction already open, it runs directly,
// and its writes then share the fate of that outer transaction.
void LectureSansTrace(const std::function<void()>& lecture) {
  SqlConnection* c = GlobalSQLConnection();
  if (!c || c->InTransaction()) {
    lecture();
    return;
  }
  c->StartTransaction();
  try {
    lecture();
  } catch (...) {
    c->Rollback();
    // The caller still gets the original exception, after the transaction has been closed.
    throw;
  }
  c->Rollback();
}

std::optional<Money> SoldeForfaitIndividu(int individu) {
  // The balance strip computed him with the shared engine just before; else
  // he is computed apart, so that the shared engine keeps no wallet of a
  // rolled-back reading.
  TCalculSoldes* calcul = CalculSoldes();
  TPorteMonnaieForfait* pm = calcul ? calcul->GetPorteMonnaieForfait() : nullptr;
  // The shared wallet is used only if it belongs to this individual; the engine may have last
  // computed someone else.
  if (pm && pm->Individu == individu) return pm->GetSolde();
  std::optional<Money> solde;
  LectureSansTrace([&] {
    // Lives only inside the reading; the balance is copied out before the engine goes. The result
    // stays empty if the individual has no such wallet.
    TCalculSoldes propre;
    propre.CalculSoldeIndividu(individu);
    if (TPorteMonnaieForfait* f = propre.GetPorteMonnaieForfait()) solde = f->GetSolde();
  });
  return solde;
}

void MajLigneStockee(DataSet& ds, Money montant, int compte) {
  // The dataset must already be on the line to change. Equal values leave the record unposted; a
  // null account reads as 0 and so equals a `compte` of 0.
  if (ds.FieldByName(S("MONTANT")).AsMoney() == montant && entier(ds, "COMPTE") == compte) return;
  ds.Edit();
  ds.FieldByName(S("MONTANT")).SetAsMoney(montant);
  // No account is stored as null, not as id 0, which the join on COMPTE would look for in vain.
  if (compte) ds.FieldByName(S("COMPTE")).SetAsInteger(compte);
  else ds.FieldByName(S("COMPTE")).Clear();
  ds.Post();
}

int AjouterLigneVentilation(DataSet& ds, TCDMMonnaie& pm, const TNouvelleVentilation& ligne) {
  TServeurRDM* serveur = ServeurRDM();
  // The id is taken from the server module when there is one, otherwise from the money module, and
  // is returned so the caller can find the line again.
  const int id = serveur ? serveur->GetNewId(S("VENTILATION")).toInt() : pm.GetID(S("VENTILATION"));
  ds.Append();
  ds.FieldByName(S("ID")).SetAsInteger(id);
  // Mouvement and Sens are the pair by which LireLignesStockees finds the line again.
  ds.FieldByName(S("ENCAISSEMENT")).SetAsInteger(ligne.Mouvement);
  ds.FieldByName(S("VENTIL_ON")).SetAsInteger(0);
  ds.FieldByName(S("PRELEVEMENT")).SetAsInteger(ligne.Sens);
  ds.FieldByName(S("SUPPRESSION")).SetAsInteger(0);
  if (ligne.Compte) ds.FieldByName(S("COMPTE")).SetAsInteger(ligne.Compte);
  ds.FieldByName(S("MONTANT")).SetAsMoney(ligne.Montant);
  ds.FieldByName(S("SERVICE_VENTILE")).SetAsString(ligne.Libelle);
  // Must be an existing wallet: the inner join of LireLignesStockees would otherwise leave the
  // line out.
  ds.FieldByName(S("PORTE_MONNAIE")).SetAsInteger(ligne.PorteMonnaie);
  if (ligne.DetailProduit) ds.FieldByName(S("PM_FRAIS_DETAIL")).SetAsInteger(ligne.DetailProduit);
  ds.Post();
  return id;
}
