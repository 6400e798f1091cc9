#include "admin/data_module_grant.h"

#include "platform/base/errors.h"

QStringList TDataModuleGRANT::AccorderDroits(const QString& connexion) {
  (void)connexion;
  throw Error(QStringLiteral("Les droits de la base ne sont pas encore disponibles."));
}
