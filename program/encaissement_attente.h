#pragma once
// What the cheque handling asks of the receipts window, and the window that
// stands for it until the receipts form is built: a record window named
// "FEncaissement", registered under "TFEncaissement", over the receipts
// dataset, with its navigator and its individual lookup. It records what it
// is asked, keeps the REFERENCE and ID_CHEQUE of its new row, writes nothing
// to the database and says that receipts are not available yet.
#include "app/data/modele_form.h"
#include <QtCore/QStringList>

class DataSet;
class QComboBox;
class QLabel;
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

class TFEncaissement : public TFrmModele, public IFenetreEncaissement {
  Q_OBJECT
public:
  TFEncaissement(const Creation& creation, DataSet* finances);

  TNavFrame* NavFrame1;
  QComboBox* NomPrenomLCB;
  QLabel* LabelIndisponible;
  QLabel* LabelCheque;

  void FormCreate() override;
  TNavFrame* Navigateur() override { return NavFrame1; }
  void NavFrame1ValiderClick() override;
  void NavFrame1AjouterClick() override;
  void ChoisirIndividu(int individu) override;
  // The payer of the chosen individual (the new receipt's INDIVIDU here).
  void NomPrenomLCBClick();

  // What it was asked, in order ("Valider", "Ajouter", "NomPrenomLCBClick 3").
  QStringList Appels;
  QString Reference() const;
  QString IdCheque() const;
  void MajCheque();

private:
  DataSet* finances_;
};

// Registers the stand-in under "TFEncaissement" over the receipts dataset.
void EnregistrerEncaissementAttente(DataSet* finances);
