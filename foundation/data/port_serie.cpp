/*
 * Turns a port number into a device path, using the numbered default without loaded settings and
 * also when COM<n> is blank.
 */
#include "foundation/data/port_serie.h"
#include "foundation/data/varnoke_ini.h"

QString CheminPortSerie(int numero) {
  const QString defaut = QStringLiteral("/dev/ttyS") + QString::number(numero - 1);
  TVarnokeCSv2Ini* ini = GlobalIni();
  if (!ini) return defaut;
  const QString chemin = ini->ReadString(QStringLiteral("PortsSerie"), QStringLiteral("COM") + QString::number(numero), defaut).trimmed();
  return chemin.isEmpty() ? defaut : chemin;
}
