/*
 * Shows the suspensions of one owner, named by a grouping and a value, in the grid and saves them
 * with their edits. RemplirServices comes first, because service names are looked up in the combo
 * before the tables. Charger copies a dataset into the rows held in Lignes, from which Cellules
 * produces the grid's text. Enregistrer writes those rows, then reads the dataset again and goes
 * back through Charger, so that new identifiers appear.
 */
#include "access/suspension_frame.h"
#include "app/data/cdm.h"
#include "finance/cdm_monnaie.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/data/dataset_utils.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include "platform/db/statement.h"
#include <QtWidgets/QComboBox>
#include <QtWidgets/QTableWidget>

namespace {
// Raises when there is no server module or connection, so callers can use the result without a
// test.
TServeurRDM& serveur() {
  TServeurRDM* s = ServeurRDM();
  if (!s || !s->Database()) throw Error(S("Module serveur non créé"));
  return *s;
}

// Supplies identifiers for new rows by table name. The server is looked up at each call, not when
// the function is made.
TLignesSuspension::NouvelId nouvelId() {
  return [](const QString& table) { return serveur().GetNewId(table).toInt(); };
}
}  // namespace

TFSuspension::TFSuspension(QWidget* parent)
    : TSuspensionGrille({S("Service"), S("Motif"), S("Date début"), S("Date fin"), S("H. déb"), S("H. fin"), S("ID")},
                        0, parent) {
  setObjectName(S("FSuspension"));
  SuspensionGrid->setColumnWidth(0, 110);
  SuspensionGrid->setColumnWidth(1, 220);
  for (int c = 2; c <= 3; ++c) SuspensionGrid->setColumnWidth(c, 80);
  for (int c = 4; c <= 5; ++c) SuspensionGrid->setColumnWidth(c, 50);
  Afficher(0);
}

TFSuspension::~TFSuspension() = default;

void TFSuspension::RemplirServices() {
  SuspensionGrid->setHorizontalScrollBarPolicy(IsDebugMode() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
  // Cleared first, so a second call rebuilds the list without doubling it.
  ServiceCB->clear();
  if (Tcdm* c = cdm()) {
    TZylClientDataSet& services = c->ServicesPrestationCDS;
    if (!services.Active()) services.Open();
    for (services.First(); !services.Eof(); services.Next())
      ServiceCB->addItem(services.FieldByName(S("DESIGNATION")).AsString(), services.FieldByName(S("ID")).AsInteger());
  }
  TCDMMonnaie* m = CDMMonnaie();
  if (m && m->IsServiceUtilise(C_Restauration)) ServiceCB->addItem(TexteTousServices, TLignesSuspension::TousServices);
  // The grid's service texts come from the combo, so the rows are drawn again once it is filled,
  // on the same current row.
  Afficher(LigneCourante());
}

// Looks in the combo first, then in the SERVICE table, which also names a service no longer
// offered for choice, and last among the built-in names. 0 gives an empty text.
QString TFSuspension::TexteService(int service) const {
  if (service == 0) return QString();
  // Every service whatever SERVICE holds: the decision reads 6 (or null) so.
  if (service == TLignesSuspension::TousServices) return TexteTousServices;
  const int i = ServiceCB->findData(service);
  if (i >= 0) return ServiceCB->itemText(i);
  if (Tcdm* c = cdm()) {
    const QString d = GetFieldValueById(c->ServiceCDS, service, S("DESIGNATION"));
    if (!d.isEmpty()) return d;
  }
  return GetServiceDesignation(TServices(service));
}

QStringList TFSuspension::Cellules(int ligne) const {
  // The grid can have more lines than there are rows; those, and emptied rows, show blank.
  if (ligne >= Lignes.Count() || Lignes.Ligne(ligne).Vide()) return {};
  const TLigneSuspension& l = Lignes.Ligne(ligne);
  return {TexteService(l.Service),
          l.Cause,
          TLignesSuspension::TexteDate(l.Debut),
          TLignesSuspension::TexteDate(l.Fin),
          TLignesSuspension::TexteHeure(l.HeureDebut),
          TLignesSuspension::TexteHeure(l.HeureFin),
          l.Id ? QString::number(l.Id) : QString()};
}

void TFSuspension::Charger(DataSet& suspensions) {
  // The grid is emptied before the rows are replaced, so nothing of the previous owner stays on
  // screen.
  ViderGrille();
  Lignes.Charger(suspensions);
  Afficher(0);
}

void TFSuspension::Enregistrer(TZylClientDataSet& suspensions, int regroupement, int valeur) {
  SqlConnection& connexion = *serveur().Database();
  // Read before the guard is created, which may itself open a transaction; afterwards the two
  // cases could no longer be told apart.
  const bool joint = connexion.InTransaction();
  try {
    WriteGuard guard(connexion);
    Lignes.Enregistrer(guard.transaction(), regroupement, valeur, nouvelId());
    guard.commit();
  } catch (const std::exception&) {
    // In the host's transaction the error goes up at once: no message is shown, the reload below
    // is skipped and the typed rows stay in the grid.
    if (joint) throw;
    AfficheMessage(TexteEchec);
  }
  // Reached after a success and after a failure already announced. In the second case the reload
  // replaces the refused entries with the stored rows.
  suspensions.Close();
  suspensions.SetText(S("select * from SUSPENSION where regroupement = ") + QString::number(regroupement) +
                      S(" and valeur = ") + QString::number(valeur));
  suspensions.Open();
  Charger(suspensions);
}

void TFSuspension::SupprimerSuspensions(int regroupement, int valeur) {
  // Its switch-offs for the members go with it.
  WriteGuard guard(*serveur().Database());
  // The switch-offs go first: they are found through the SUSPENSION rows, which the next statement
  // deletes.
  executeSql(guard.transaction(),
             S("delete from SUSPENSION_INACTIF where SUSPENSION in (select ID from SUSPENSION where regroupement = ? "
               "and valeur = ?)"),
             {regroupement, valeur});
  executeSql(guard.transaction(), S("delete from SUSPENSION where regroupement = ? and valeur = ?"),
             {regroupement, valeur});
  guard.commit();
}
