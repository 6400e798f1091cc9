/*
 * Reads the list in one pass for the switches accepted at any position, then looks at index 1
 * alone for those that count only as the first argument.
 */
#include "app/start_options.h"

StartOptions StartOptions::Parse(const QStringList& arguments) {
  StartOptions o;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& a = arguments.at(i);
    if (a == QLatin1String("siecle")) o.Siecle = true;
    // Index 0 is the program's path: "siecle" is tested on it, the switches below are not.
    if (i == 0) continue;
    if (a == QLatin1String("repas")) o.Repas = true;
    if (a == QLatin1String("eleves")) o.Eleves = true;
    if (a == QLatin1String("debug")) o.Debug = true;
    else if (a == QLatin1String("nodebug")) o.Debug = false;
  }
  if (arguments.size() > 1) {
    const QString& premier = arguments.at(1);
    o.NotVrkPrint = premier.toUpper() == QLatin1String("NOT_VRKPRINT");
    o.Old = premier == QLatin1String("old") || premier == QLatin1String("oldconsult");
    o.Tele = premier.toLower() == QLatin1String("tele");
  }
  return o;
}
