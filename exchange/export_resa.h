#pragma once
// Stands in for the export of the day's reservations until the imports and
// exports subsystem brings it: the export answers that it is not available
// yet, and writes nothing.
#include <QtCore/QString>

class TExportResaManager {
public:
  explicit TExportResaManager(const QString& dossier) : Dossier(dossier) {}
  // The export's own message (shown unchanged); empty when it succeeded.
  QString Exporter() { return QStringLiteral("L'exportation des réservations n'est pas encore disponible."); }
  const QString Dossier;
};
