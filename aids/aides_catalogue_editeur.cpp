/*
 * Decides what the aid editor may show, save and delete, without touching any widget.
 * PreparerEditeurAides reads the switches and the table's columns once, and VisibiliteAide turns
 * that result into visible controls for each aid. The two checks each open their own dataset:
 * ControlerAide refuses by raising, while RefusSuppressionAide returns the reason as text.
 */
#include "aids/aides_catalogue_editeur.h"
#include "admin/references.h"
#include "aids/requete_aides.h"
#include "foundation/common/constants.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/db/garde_ecriture.h"

namespace {
// A PARAM_BOURSES switch: on when it reads 1; a missing table, column or
// row reads as off.
bool interrupteur(TZylClientDataSet& ds, const char* colonne) {
  // The column name is pasted into the SQL, not bound, so pass only a literal from the code. A
  // value such as 2 reads as off.
  try {
    return RequeteAides::Valeur(ds, S("select ") + S(colonne) + S(" from PARAM_BOURSES")).toInt() == 1;
  } catch (const std::exception&) {
    return false;
  }
}
}  // namespace

TOptionsEditeurAides PreparerEditeurAides() {
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  TOptionsEditeurAides o;
  try {
    // A null repaired as the editor opens, whoever opens it (docs/sessions.md).
    const EcritureHorsEnregistrement defaut(MotifHorsEnregistrement::ReglagesParDefaut);
    RequeteAides::Executer(ds, S("update AIDES set TICKET_REPAS = 0 where TICKET_REPAS is null"));
  } catch (const std::exception&) {
  }
  o.Pourcent = interrupteur(ds, "USE_AIDES_POURCENT");
  o.TicketRepas = interrupteur(ds, "USE_AIDE_TICKET_REPAS");
  // The condition is false for every row, yet the opened dataset still has its fields, and that is
  // all the three tests need. If the query fails, the flags keep their default of false.
  try {
    // The columns of the table as the editor's dataset sees them (no row read).
    RequeteAides::Ouvrir(ds, S("select * from AIDES where 1 = 0"));
    o.ColonneTicketRepas = ds.FindField(S("TICKET_REPAS")) != nullptr;
    o.ColonneMontantTicketRepas = ds.FindField(S("MONTANT_TICKET_REPAS")) != nullptr;
    o.ColonneMontantMax = ds.FindField(S("MONTANT_MAX")) != nullptr;
    ds.Close();
  } catch (const std::exception&) {
  }
  return o;
}

TVisibiliteAide VisibiliteAide(const TOptionsEditeurAides& options, bool quotient) {
  TVisibiliteAide v;
  if (quotient) return v;
  v.Plafond = options.ColonneMontantMax;
  v.Reaffectation = true;
  v.Pourcent = options.Pourcent;
  // Needs the switch and at least one of the two ticket columns: with the switch on and both
  // columns gone, the group stays hidden.
  v.TicketRepas = options.TicketRepas && (options.ColonneTicketRepas || options.ColonneMontantTicketRepas);
  return v;
}

void ControlerAide(const QString& designation, int id, const QString& controle) {
  const QString d = designation.trimmed();
  if (d.isEmpty()) throw TSaisieException(controle, S("Absence de désignation"));
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  // An aid that keeps its designation is not refused for an older twin.
  if (id != 0) {
    // Compared trimmed and without case, so retyping "AIDE MONTANT" as " aide montant" counts as
    // unchanged and returns before the search for twins.
    const QVariant avant = RequeteAides::Valeur(ds, S("select DESIGNATION from AIDES where ID = :ID"), {{"ID", id}});
    if (avant.isValid() && avant.toString().trimmed().compare(d, Qt::CaseInsensitive) == 0) return;
  }
  // The aid's own row is left out of the count; with id 0 nothing needs leaving out, as a new aid
  // has no row yet.
  const int autres = RequeteAides::Valeur(ds,
                                          S("select count(*) from AIDES where upper(trim(DESIGNATION)) = upper(:D) "
                                            "and ID <> :ID"),
                                          {{"D", d}, {"ID", id}})
                         .toInt();
  if (autres > 0) throw TSaisieException(controle, S("Cette désignation existe déjà"));
}

QString RefusSuppressionAide(int id, const QString& designation) {
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  // Several tables may refer to the aid, but the message names only the first one found.
  const QList<TReferenceUtilisee> refs = ReferencesUtilisees(ds, S("AIDES"), id);
  return refs.isEmpty() ? QString() : MessageSuppressionImpossible(designation, refs.first());
}
