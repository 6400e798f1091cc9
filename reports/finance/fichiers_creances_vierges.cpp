// The blank claims templates: their fields, and the files the build writes
// beside the program with them (also compiled into the tool that does it,
// fichiers_creances_vierges_main.cpp).
#include "reports/finance/fichier_creances.h"
#include "platform/base/texte_utf8.h"
#include <QtCore/QDir>

QList<DefinitionChampDbf> TFichierCreances::StructureFME() {
  return {{S("FMEETA"), 'C', 10},     {S("FMECL4"), 'C', 6},    {S("FMEMONT"), 'C', 15},  {S("FMETRIM"), 'N', 1},
          {S("FMEANEX"), 'N', 2},     {S("FMENOET"), 'C', 5},   {S("FMEDIV"), 'C', 5},    {S("FMEREF"), 'C', 60},
          {S("FMERESP"), 'C', 60},    {S("FMEADR1"), 'C', 50},  {S("FMEADR2"), 'C', 50},  {S("FMECOM"), 'C', 40},
          {S("FMECLD"), 'C', 10},     {S("FMEETASCOL"), 'C', 10}, {S("FMEANSCOL"), 'C', 4}, {S("FMEDATELIM"), 'C', 10},
          {S("FMENOCT"), 'C', 3},     {S("FMEVOYA"), 'C', 10},  {S("FMEPAY"), 'C', 20},   {S("FMETYPE"), 'C', 1}};
}

QList<DefinitionChampDbf> TFichierCreances::StructureFMEDK() {
  return {{S("FMEETA"), 'C', 10}, {S("FMEDEJA"), 'C', 1}, {S("FMENOTR"), 'C', 5}};
}

void TFichierCreances::EcrireFichiersVierges(const QString& dossier) {
  QDir().mkpath(dossier);
  EcritureTableDbf(StructureFME()).Enregistrer(QDir(dossier).filePath(NomFMEVierge));
  EcritureTableDbf(StructureFMEDK()).Enregistrer(QDir(dossier).filePath(NomFMEDKVierge));
}
