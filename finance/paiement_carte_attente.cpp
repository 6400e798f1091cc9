/*
 * Stores an accepted card payment in its own transaction and supplies the SQL condition that finds
 * payments still attached to nothing. A row matches that condition while both its link columns are
 * null, which is how the insert leaves them by naming neither.
 */
#include "finance/paiement_carte_attente.h"
#include "app/data/cdm2.h"
#include "platform/base/date_time.h"
#include "platform/data/sql_connection.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtCore/QSysInfo>

int EnregistrerPaiementCarteAttente(SqlConnection& connexion, Money montant, const QVariant& individu) {
  Transaction tr(connexion.attachment());
  // Drawing the id before the insert lets the same number serve as key and return value, without
  // reading the row back.
  Statement lecture(tr, QStringLiteral("select gen_id(PAIEMENT_CB_ATTENTE, 1) from RDB$DATABASE"));
  lecture.execute();
  const int id = lecture.value(0).toInt();
  Statement ecriture(tr, QStringLiteral("insert into PAIEMENT_CB_ATTENTE (ID, DATE_HEURE, MONTANT, INDIVIDU, USER_LOGIN, "
                                        "POSTE, REPONSE) values (?, ?, ?, ?, ?, ?, ?)"));
  ecriture.setParam(0, id);
  ecriture.setParam(1, QVariant::fromValue(DateTime::now()));
  ecriture.setParam(2, QVariant::fromValue(montant));
  ecriture.setParam(3, individu);
  ecriture.setParam(4, TCDM2::GetLoginUtilisateur());
  ecriture.setParam(5, QSysInfo::machineHostName());
  ecriture.setParam(6, QStringLiteral("Accepté"));
  ecriture.execute();
  tr.commit();
  return id;
}

QString ConditionPaiementsCarteNonEnregistres() {
  return QStringLiteral("FINANCES is null and BADGE_JETABLE is null");
}
