#pragma once
// The passages' windows under their class names in the window registry:
// "Régularisation passage", "Liste des passages", "Taux de TVA", "Alarme
// crédits repas" and "Planning acces férié".
void EnregistrerFenetresPassages();
