/*
 * Fills the empty ventilation labels that the receipt reports print. The static updates work
 * inside the caller's transaction, while the const methods open one through enTransaction, so
 * MajServicesVentiles can commit both updates together or neither. All access goes through the
 * global connection, which must be open.
 */
#include "reports/script_sql.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/logger.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/db/attachment.h"
#include "platform/db/garde_ecriture.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace {
const QString kVue = S("PM_SERVICE_RESTO_VENTILE");

Attachment& connexion() {
  Attachment* att = GetGlobalConnection();
  if (att == nullptr) throw Error(S("Connexion à la base de données fermée"));
  return *att;
}

// The labels still empty are filled before the report reads them, whoever
// prints it (docs/sessions.md).
template <class F>
void enTransaction(F&& f) {
  // The guard is set up before the transaction and outlives it, so it covers the commit as well.
  // If f throws, the commit is skipped.
  const EcritureHorsEnregistrement libelles(MotifHorsEnregistrement::ReglagesParDefaut);
  Transaction tr(connexion());
  f(tr);
  tr.commit();
}
}  // namespace

bool TDateModuleScriptSQL::ExisteRelation(const QString& nom) const {
  Transaction tr(connexion(), Isolation::ReadOnly);
  const bool existe =
      selectValue(tr, S("select count(*) from RDB$RELATIONS r where upper(trim(r.RDB$RELATION_NAME)) = ?"),
                  {nom.trimmed().toUpper()})
          .toInt() > 0;
  tr.commit();
  return existe;
}

// Creates nothing: it only reports whether the view is there.
bool TDateModuleScriptSQL::CreerVueServiceRestoVentile() const {
  if (ExisteRelation(kVue)) return true;
  LogMessage(S("La vue ") + kVue + S(" est absente : la base n'est pas à jour"), true);
  return false;
}

// A wallet missing from the view gives null, so its lines stay empty and are tried again at the
// next run.
void TDateModuleScriptSQL::MajServiceVentileResto(Transaction& tr) {
  executeSql(tr, S("update VENTILATION v set v.SERVICE_VENTILE = "
                   "(select sv.SERVICE_VENTILE from PM_SERVICE_RESTO_VENTILE sv where sv.PMID = v.PORTE_MONNAIE) "
                   "where v.SERVICE_VENTILE is null "
                   "and v.PORTE_MONNAIE in (select pm.ID from PORTE_MONNAIE pm where pm.SERVICE = 1)"));
}

// The coalesce keeps a missing fee name from turning the whole label null; the label is then
// "Produits - " alone.
void TDateModuleScriptSQL::MajServiceVentileProduits(Transaction& tr) {
  executeSql(tr, S("update VENTILATION v set v.SERVICE_VENTILE = "
                   "(select 'Produits - ' || coalesce(f.DESIGNATION, '') from PM_FRAIS_DETAIL pmf "
                   "left join FRAIS_LIEN fl on fl.ID = pmf.FRAIS_LIEN left join FRAIS f on f.ID = fl.FRAIS "
                   "where pmf.ID = v.PM_FRAIS_DETAIL) "
                   "where v.SERVICE_VENTILE is null "
                   "and v.PORTE_MONNAIE in (select pm.ID from PORTE_MONNAIE pm where pm.SERVICE = 2) "
                   "and v.PM_FRAIS_DETAIL is not null"));
}

void TDateModuleScriptSQL::MajServiceVentileResto() const {
  CreerVueServiceRestoVentile();
  // The argument picks the static overload, which is why the lambda captures nothing.
  enTransaction([](Transaction& tr) { MajServiceVentileResto(tr); });
}

void TDateModuleScriptSQL::MajServiceVentileProduits() const {
  enTransaction([](Transaction& tr) { MajServiceVentileProduits(tr); });
}

// The view is checked before any update, so when it is missing the product labels aren't filled
// either.
bool TDateModuleScriptSQL::MajServicesVentiles() const {
  try {
    if (!CreerVueServiceRestoVentile()) return false;
    enTransaction([](Transaction& tr) {
      MajServiceVentileResto(tr);
      MajServiceVentileProduits(tr);
    });
    return true;
  } catch (const std::exception& e) {
    LogError(S("Libellés des ventilations"), e);
    return false;
  }
}
