/*
 * Loads the rows of one of two tables into a client dataset for editing. Changes stay in memory
 * until Valider sends them to the database or Annuler drops them. ModificationsEnAttente counts
 * both the row still being edited and the changes already posted.
 */
#include "exchange/sconet_file_dm.h"
#include "foundation/data/global_connection.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include "platform/data/update_delta.h"

TSconetFileDM::TSconetFileDM(QObject* connexion) { ouvrir(QStringLiteral("select * from SCONET_FILE "), connexion); }

TSconetFileDM::TSconetFileDM(Import, QObject* connexion) {
  ouvrir(QStringLiteral("select * from IMPORT_COLONNE where IMPORT_NOM = 'APLON' order by fieldName "), connexion);
}

void TSconetFileDM::ouvrir(const QString& selection, QObject* connexion) {
  BindToConnectionOrGlobal(titres_, connexion);
  titres_.OpenSQL(selection);
  titres_.FieldByName(QStringLiteral("IS_THE_COL")).OnGetText = [](const Field& f, int ligne) {
    return f.ValueAt(ligne).toInt() == 1 ? QStringLiteral("oui") : QStringLiteral("non");
  };
}

bool TSconetFileDM::ModificationsEnAttente() const { return titres_.IsEditing() || titres_.ChangeCount() > 0; }

void TSconetFileDM::Valider() {
  // The row still being edited must be posted first, or its values would not be among the changes
  // applied.
  if (titres_.IsEditing()) titres_.Post();
  QString message;
  titres_.OnReconcileError = [&message](ClientDataSet&, const UpdateError& e) {
    // Later refusals do not overwrite the first message.
    if (message.isEmpty()) message = e.message;
    return ReconcileAction::Abort;
  };
  const int refuses = titres_.ApplyUpdates(0);
  titres_.OnReconcileError = nullptr;
  if (refuses > 0) throw Error(message);
}

void TSconetFileDM::Annuler() {
  if (titres_.IsEditing()) titres_.Cancel();
  titres_.CancelUpdates();
}
