#pragma once
// "Impression d'un reçu": the receipt described by its record, on the
// template "recu\RecuEncaissement" of the templates folder (the shared
// header prints the header establishment), previewed.
#include "finance/recu.h"
#include "reports/framework/modele_etat_form.h"

class TFPrintRecu : public TFModelEtat {
  Q_OBJECT
public:
  explicit TFPrintRecu(QWidget* parent = nullptr);

  Trecu recu;

  // The header establishment reopened, the template loaded (a missing one
  // raises the loader's error), the receipt's variables set as they are,
  // the report prepared and previewed modally.
  void Imprimer();
};

// Prints the receipt: the preview, freed when closed.
void ImprimerRecu(const Trecu& recu, QWidget* parent = nullptr);
// The print button of a receipt form: the current movement's receipt
// prepared (numbered once) and shown.
void ImprimerRecuMouvement(const SourcesRecu& sources, QWidget* parent = nullptr);
