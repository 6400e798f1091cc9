#pragma once
// The passages' windows under their class names in the window registry:
// "Régularisation passage", "Liste des passages", "Taux de TVA", "Alarme
// crédits repas", "Planning acces férié", "Contrôle d'accès", "Création de passages",
// "Ajouter des repas" and "Détail des passages".
void EnregistrerFenetresPassages();
