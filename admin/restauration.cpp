/*
 * Names a restored database for a connection; a server of blanks counts as none.
 */
#include "admin/restauration.h"
#include "foundation/data/varnoke_ini.h"

QString BaseRestauree(const QString& serveurConfigure, const QString& fichier) {
  const QString serveur = serveurConfigure.trimmed();
  if (serveur.isEmpty()) return fichier;
  return serveur + QLatin1Char(':') + fichier;
}

QString IRestauration::BaseRestauree() const {
  const TVarnokeCSv2Ini* ini = GlobalIni();
  // The `::` is needed: here the member hides the free function.
  return ::BaseRestauree(ini ? ini->BaseServer : QString(), destination_);
}
