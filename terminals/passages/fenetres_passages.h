#pragma once
// The passages' windows under their class names in the window registry:
// "Régularisation passage", "Liste des passages", "Taux de TVA", "Alarme
// crédits repas", "Planning acces férié", and the disposable badges'
// activation ("Badges jetables") and report.
void EnregistrerFenetresPassages();
