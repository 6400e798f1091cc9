#pragma once
// "Paiement Carte Bancaire": runs one card payment while the customer uses
// the terminal, and closes with its outcome (OK accepted, Cancel refused or
// cancelled from the program, Abort on an error).
#include "finance/carte_bancaire.h"
#include <QtWidgets/QDialog>

class QLabel;
class QPushButton;

class TCarteBancaireForm : public QDialog {
  Q_OBJECT
public:
  static constexpr int ResultatAbandon = 3;  // the error outcome (mrAbort)

  explicit TCarteBancaireForm(QWidget* parent = nullptr, TCarteBancaire::OuvreurPort ouvrirPort = {});
  ~TCarteBancaireForm() override;

  Money Montant;
  // How long each outcome stays before the dialog closes (ms).
  struct Delais {
    int Acceptee = 1500;
    int Refusee = 1000;
    int Erreur = 2000;
  };
  static Delais& DelaisIssue();

  static QString TexteEnCours();
  static QString TexteErreur();
  static QString QuestionAnnulation();

  TCarteBancaire* Lien = nullptr;
  QLabel* LabelMessage = nullptr;
  QLabel* LabelAnnuler = nullptr;
  QPushButton* BitBtnAnnuler = nullptr;

  // The text as the label shows it (the family's texts break lines with CR).
  static QString PourAffichage(const QString& texte);

protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;

private:
  void surFin(TCBTransaction& transaction);
  void issue(const QString& texte, int delai, int resultat);
  void annuler();

  bool demarre_ = false;
  bool fini_ = false;
};

// Shows the dialog for the amount; true only when the payment was accepted.
bool PayByCard(Money montant, QWidget* parent = nullptr, TCarteBancaire::OuvreurPort ouvrirPort = {});
