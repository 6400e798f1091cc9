/*
 * Keeps the LECTEUR row with id 0 in one client dataset, where edits wait until ApplyUpdates sends
 * them. Charger must run before the row is edited; Enregistrer then posts and applies, while
 * Annuler drops both the open edit and the posted changes. A refusal by the database becomes an
 * exception in appliquer, which its callers pass on, show or reword.
 */
#include "admin/lecteur_defaut.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"

const QString TLecteurDefaut::Designation = QStringLiteral("lecteur défaut");

TLecteurDefaut::TLecteurDefaut() {
  BindToGlobalConnection(lecteur_);
  lecteur_.SetIdKeyOnly(true);
}

// ApplyUpdates returns the number of rows refused, so a count above 0 is raised with the dataset's
// last reconcile error. With nothing changed, the database is not called.
void TLecteurDefaut::appliquer() {
  if (lecteur_.ChangeCount() > 0 && lecteur_.ApplyUpdates(0) > 0) throw Error(lecteur_.LastReconcileError());
}

void TLecteurDefaut::Charger() {
  lecteur_.OpenSQL(QStringLiteral("select * from LECTEUR where id=0"));
  repasSeul_ = lecteur_.FindField(QStringLiteral("DISPLAYSOLDE_NREPASSEUL")) != nullptr;
  if (lecteur_.IsEmpty()) {
    lecteur_.Append();
    lecteur_.FieldByName(QStringLiteral("ID")).SetAsInteger(0);
    lecteur_.FieldByName(QStringLiteral("DESIGNATION")).SetAsString(Designation);
    lecteur_.FieldByName(QStringLiteral("ENTREE")).SetAsInteger(1);
    lecteur_.Post();
    try {
      appliquer();
    } catch (...) {
      // Otherwise the refused insert would stay pending and be sent again by the next appliquer.
      lecteur_.CancelUpdates();
      throw;
    }
    // The row as the database made it, its defaults included.
    lecteur_.OpenSQL(QStringLiteral("select * from LECTEUR where id=0"));
    return;
  }
  if (!lecteur_.FieldByName(QStringLiteral("DESIGNATION")).AsString().trimmed().isEmpty()) return;
  try {
    lecteur_.Edit();
    lecteur_.FieldByName(QStringLiteral("DESIGNATION")).SetAsString(Designation);
    Field& entree = lecteur_.FieldByName(QStringLiteral("ENTREE"));
    // Only a null becomes 1; an ENTREE of 0 is a value and stays.
    if (entree.IsNull()) entree.SetAsInteger(1);
    lecteur_.Post();
    appliquer();
  } catch (const std::exception& e) {
    // The row stays usable for the balance options; only its name is lost.
    lecteur_.CancelUpdates();
    AfficheMessage(QStringLiteral("Erreur de changement du nom du \"lecteur défaut\" : ") +
                   MessageException(e));
  }
}

void TLecteurDefaut::Enregistrer() {
  try {
    if (lecteur_.IsEditing()) {
      Field& entree = lecteur_.FieldByName(QStringLiteral("ENTREE"));
      if (entree.IsNull()) entree.SetAsInteger(1);
      lecteur_.Post();
    }
    appliquer();
  } catch (const std::exception& e) {
    throw Error(QStringLiteral("Erreur d'enregistrement des propriétés communes : ") + MessageException(e));
  }
}

void TLecteurDefaut::Annuler() {
  // Before Charger there is no open row to restore.
  if (!lecteur_.Active()) return;
  if (lecteur_.IsEditing()) lecteur_.Cancel();
  lecteur_.CancelUpdates();
}
