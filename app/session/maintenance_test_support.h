#pragma once
// The maintenance scheme's constants the session tests share: values a
// support tool would never use, chosen so that every term of both formulas
// counts.
#include "app/session/installation_settings.h"

inline ConstantesMaintenance constantesEssai() {
  ConstantesMaintenance c;
  c.PoidsAnnee = 1000;
  c.PoidsMois = 31000;
  c.PoidsJour = 1000;
  c.PoidsHeure = 60;
  c.PoidsMinute = 1;
  c.PoidsSeconde = 7;
  c.Seuil = 5;
  c.Facteur = 7919;
  c.FacteurR = 3.5;
  c.DiviseurAnnee = 7;
  c.FacteurJour = 13;
  c.Facteur1 = 17.25;
  c.Facteur2 = 11;
  return c;
}
