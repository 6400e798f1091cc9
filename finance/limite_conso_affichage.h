#pragma once
// The consumption-limit view of the individual's file: the figures of a
// TLimiteConso as its labels show them, and the individual's own variation
// read as the user types it.
//
//   TLimiteConso limite(annee, individu, sds);
//   if (AppliquerVariationSaisie(limite, edit->text())) afficher(TextesLimiteConso(limite));
#include <QtCore/QString>

class TLimiteConso;

struct TLimiteConsoTextes {
  QString Regime, Division, Consomme, Reste, Limite;
};

TLimiteConsoTextes TextesLimiteConso(const TLimiteConso& limite);
// The typed text with its '.' written ',' (the decimal separator of the
// amounts the school types).
QString NormaliserSaisieVariation(const QString& texte);
// The variation := the typed amount. A text that is no amount changes
// nothing and gives false, so the previous figures stay shown.
bool AppliquerVariationSaisie(TLimiteConso& limite, const QString& texte);
