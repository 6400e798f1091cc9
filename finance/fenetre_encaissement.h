#pragma once
// What the cheque readers and the main window's outside input ask of the
// receipts window: a new receipt, its individual, its validation.
class TNavFrame;

class IFenetreEncaissement {
public:
  virtual ~IFenetreEncaissement() = default;
  virtual TNavFrame* Navigateur() = 0;
  // The record form's validate operation.
  virtual void NavFrame1ValiderClick() = 0;
  // "Ajouter": a new receipt.
  virtual void NavFrame1AjouterClick() = 0;
  // Selects the individual in the lookup and runs its selection handler.
  virtual void ChoisirIndividu(int individu) = 0;
};
