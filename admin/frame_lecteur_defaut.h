#pragma once
// TFrameLecteurDefaut: the balance-display boxes of the default reader
// (rules: TLecteurDefaut), embedded in the touch-panel and general settings.
// The window that holds it loads it, saves it when it closes, or cancels.
#include "admin/lecteur_defaut.h"
#include <QtWidgets/QGroupBox>

class TZylDBCheckBox;

class TFrameLecteurDefaut : public QGroupBox {
  Q_OBJECT
public:
  explicit TFrameLecteurDefaut(QWidget* parent = nullptr);
  ~TFrameLecteurDefaut() override;

  // Errors of the opening reach the caller (which hides the frame).
  void Charger();
  void Enregistrer();
  void Annuler();

  TLecteurDefaut& Regles() { return regles_; }

  TZylDBCheckBox* CheckSolde;
  TZylDBCheckBox* CheckSoldeEleves;
  TZylDBCheckBox* CheckSoldePostpaiement;
  TZylDBCheckBox* CheckRepasSeul;

private:
  TLecteurDefaut regles_;
};
