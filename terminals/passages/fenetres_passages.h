#pragma once
// The passages' windows under their class names in the window registry:
// "Régularisation passage", "Liste des passages", "Taux de TVA", "Alarme
// crédits repas", "Planning acces férié", "Lecteur de secours" (the catch-up
// import of passage files), "Contrôle d'accès", "Création de passages",
// "Ajouter des repas", "Détail des passages", and the disposable badges'
// activation ("Badges jetables") and report.
void EnregistrerFenetresPassages();
