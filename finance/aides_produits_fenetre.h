#pragma once
// "Gérer aides" of the products frames: the aids given to the individual's
// products ("Aides attribuées", class TFAideIndivProduit of the aids'
// windows, registered at start-up), shown modally on the individual.
class QWidget;

// Through the window registry; a class not registered opens its
// placeholder, as every window the registry lacks.
void OuvrirAidesProduits(QWidget* parent, int individu);
