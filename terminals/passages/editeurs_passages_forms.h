#pragma once
// "Taux de TVA", "Alarme crédits repas" and the holiday plan window.
#include "app/data/modele_form.h"
#include "foundation/ui/form_modale.h"
#include "terminals/passages/editeurs_passages.h"
#include <QtWidgets/QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class SqlConnection;
class TFPlanningAccesFerie;

// The VAT rates: a grid with insert and delete, "Valider" and "Annuler".
class TFtauxTVA : public TFrmModele {
  Q_OBJECT
public:
  explicit TFtauxTVA(const Creation& creation, SqlConnection* connexion = nullptr);
  ~TFtauxTVA() override;

  QTableWidget* Grille;
  QPushButton *ButtonInserer, *ButtonSupprimer, *ButtonValider, *ButtonAnnuler;

  void FormShow() override;
  void Inserer();
  void SupprimerLigne();
  // Writes the rows of the grid (an unreadable rate stops it, focused).
  void Valider();
  void Annuler();

private:
  void afficher();
  SqlConnection& connexion_;
  TTauxTVAListe liste_;
};

// The meal-credit alarm threshold of each regime.
class TFormAlarmCreditRepas : public TFormModale {
  Q_OBJECT
public:
  explicit TFormAlarmCreditRepas(QWidget* parent = nullptr, SqlConnection* connexion = nullptr);
  ~TFormAlarmCreditRepas() override;

  QLabel* LabelRegle;
  QTableWidget* Grille;
  QSpinBox* SpinSeuil;
  QPushButton *ButtonTous, *ButtonValider, *ButtonAnnuler;
  TSeuilsAlarme& Seuils() { return seuils_; }

  void ToutRegler();
  void Valider();
  void Annuler();

protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

private:
  void afficher();
  SqlConnection& connexion_;
  TSeuilsAlarme seuils_;
  bool remplissage_ = false;
};

// The holiday plan of one regime.
class TFormPlanningAccesFerie : public QDialog {
  Q_OBJECT
public:
  explicit TFormPlanningAccesFerie(QWidget* parent = nullptr, SqlConnection* connexion = nullptr);
  ~TFormPlanningAccesFerie() override;

  QComboBox* ComboRegime;
  QPushButton* ButtonCharger;
  TFPlanningAccesFerie* Planning;

  // The chosen regime's holiday plan.
  void Charger();

protected:
  void showEvent(QShowEvent* event) override;

private:
  SqlConnection& connexion_;
};
