#pragma once
// "MAJ PM produits": lists the products wallets of the year that hold
// payments with nothing due (TProduitsMAJPorteMonnaie; nothing is written).
#include "finance/produits_maj_pm.h"
#include "foundation/ui/form_modale.h"
#include <memory>

class QLabel;
class QListWidget;
class QPushButton;

class TFProduitsMAJPorteMonnaie : public TFormModale {
  Q_OBJECT
public:
  explicit TFProduitsMAJPorteMonnaie(QWidget* parent = nullptr,
                                     std::unique_ptr<TProduitsMAJPorteMonnaie> verification = nullptr);
  ~TFProduitsMAJPorteMonnaie() override;

  TProduitsMAJPorteMonnaie& Verification() const { return *verification_; }
  void ExporterClick();
  void Executer();

  QLabel* LabelExplication = nullptr;
  QListWidget* ListBox = nullptr;
  QPushButton *Exporter = nullptr, *ButtonFermer = nullptr;

private:
  std::unique_ptr<TProduitsMAJPorteMonnaie> verification_;
};

void EnregistrerFProduitsMAJPorteMonnaie();
