#pragma once
// The aids' windows registered under their classes: collective aids and
// endowments (over a selection of individuals), the aid catalogue, the
// aids on an individual's products and "Ajouter une aide".
void EnregistrerFenetresAidesLots();
