#pragma once
// "Impression d'un reçu": the receipt described by its record, shown in
// the report preview with the establishment's header.
#include "finance/recu.h"
#include "reports/model_etat_form.h"

class TFPrintRecu : public TFApercuPeint {
  Q_OBJECT
public:
  explicit TFPrintRecu(QWidget* parent = nullptr);

  Trecu recu;
  // The template's path as last computed, and whether it was there.
  QString Modele;
  bool ModeleExiste = false;

  // The header reopened, the template looked for, the variables set, the
  // page prepared; with `montrer` the preview is shown modally.
  void Imprimer(bool montrer = true);

protected:
  void PeindrePage(QPainter& peintre, const QRectF& page) override;
};

// Prints the receipt: the preview, freed when closed.
void ImprimerRecu(const Trecu& recu, QWidget* parent = nullptr);
// The print button of a receipt form: the current movement's receipt
// prepared (numbered once) and shown.
void ImprimerRecuMouvement(const SourcesRecu& sources, QWidget* parent = nullptr);
