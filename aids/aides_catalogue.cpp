/*
 * Loads the aid catalogue into memory, finds aids by id or designation, and adds new designations
 * to the table. Charger must run before the lookups, which search only the loaded list;
 * AjouterDesignationAide writes straight to the database, so a loaded catalogue shows the new aid
 * only after another Charger.
 */
#include "aids/aides_catalogue.h"
#include "foundation/common/amount_routines.h"
#include "aids/requete_aides.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/identifiers.h"
#include "platform/base/errors.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"

namespace {
// A column the table lacks and a null value both read as zero, which is what lets Charger run on a
// database without the optional columns.
Money montant(const DataSet& ds, const char* colonne) {
  const Field* f = ds.FindField(S(colonne));
  return f && !f->IsNull() ? f->AsMoney() : Money();
}
int entier(const DataSet& ds, const char* colonne) {
  const Field* f = ds.FindField(S(colonne));
  return f && !f->IsNull() ? f->AsInteger() : 0;
}
}  // namespace

void TCatalogueAides::Charger() {
  aides_.clear();
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.OpenSQL(S("select * from AIDES order by DESIGNATION, ID"));
  ColonneTicketRepas = ds.FindField(S("TICKET_REPAS")) != nullptr;
  ColonneMontantTicketRepas = ds.FindField(S("MONTANT_TICKET_REPAS")) != nullptr;
  ColonneMontantMax = ds.FindField(S("MONTANT_MAX")) != nullptr;
  for (ds.First(); !ds.Eof(); ds.Next()) {
    TAideCatalogue a;
    a.Id = entier(ds, "ID");
    a.Designation = ds.FieldByName(S("DESIGNATION")).AsString();
    a.ReportAutomatique = entier(ds, "REPORTAUTOMATIQUE") == 1;
    a.Pourcent = montant(ds, "POURCENT");
    a.TicketRepas = entier(ds, "TICKET_REPAS") == 1;
    a.MontantTicketRepas = montant(ds, "MONTANT_TICKET_REPAS");
    a.MontantMax = montant(ds, "MONTANT_MAX");
    a.PrestationQuotient = entier(ds, "PRESTATION_QUOTIENT_F");
    a.SousServiceQuotient = entier(ds, "SOUS_SERVICE_QUOTIENT_F");
    aides_ << a;
  }
}

// The pointer aims into the loaded list: the next Charger clears that list, so do not keep it
// across a reload.
const TAideCatalogue* TCatalogueAides::Trouver(int id) const {
  for (const TAideCatalogue& a : aides_)
    if (a.Id == id) return &a;
  return nullptr;
}

const TAideCatalogue* TCatalogueAides::TrouverDesignation(const QString& designation) const {
  // The cap suffix is cut first, so a text taken from a grid, such as "X (max : 30,00 €)", finds
  // the aid named "X".
  const QString cherchee = DesignationSansPlafond(designation).trimmed();
  for (const TAideCatalogue& a : aides_)
    if (a.Designation.trimmed().compare(cherchee, Qt::CaseInsensitive) == 0) return &a;
  return nullptr;
}

// Cuts at the first " (max", whatever follows it; a text without that marker comes back whole.
QString DesignationSansPlafond(const QString& texte) {
  const int i = texte.indexOf(S(" (max"));
  return i < 0 ? texte : texte.left(i);
}

QString DesignationAvecPlafond(const TAideCatalogue& aide) {
  if (!aide.EstPlafonnee()) return aide.Designation;
  return aide.Designation + S(" (max : ") + MontantToStr(aide.MontantMax) + S(" €)");
}

bool AjouterDesignationAide(const QString& texte) {
  const QString designation = texte.trimmed();
  if (designation.isEmpty()) return false;
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  // Checked before an id is drawn, so a refused designation consumes none.
  if (RequeteAides::Valeur(ds, S("select count(*) from AIDES where upper(DESIGNATION) = upper(:D)"), {{"D", designation}})
          .toInt() > 0)
    throw Error(S("Cette désignation existe déjà"));
  const int id = Identifiers::GetNewId(ds, S("AIDES")).toInt();
  RequeteAides::Executer(ds, S("insert into AIDES (ID, DESIGNATION) values (:ID, :D)"), {{"ID", id}, {"D", designation}});
  return true;
}
