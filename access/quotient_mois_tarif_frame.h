#pragma once
// The real days per month of a family-quotient tariff in the monthly mode:
// the twelve-month editor, its dialog, and the strip the regime form shows
// with the current month's count and the button that opens the dialog.
// Statements run on the server module's connection.
//   TQuotientMoisCourantTarifFrame* f = new TQuotientMoisCourantTarifFrame(page);
//   f->OnConfiguration = [this] { copierJours(f->GetNJour()); };
//   f->Charger(idTarif);
#include <QtWidgets/QDialog>
#include <QtWidgets/QFrame>
#include <functional>

class QDoubleSpinBox;
class QLabel;
class QPushButton;

class TQuotientMoisTarifFrame : public QFrame {
  Q_OBJECT
public:
  explicit TQuotientMoisTarifFrame(QWidget* parent = nullptr);
  ~TQuotientMoisTarifFrame() override;

  QPushButton* ButtonValiderTarifMois;
  // "Edit1", "edit2", "Edit3" ... "Edit12", whatever the case.
  QDoubleSpinBox* EditMois(int mois) const;
  int Tarif() const { return tarif_; }

  // Keeps the tariff and shows its stored months; the others keep their value.
  void Charger(int tarif);
  // The twelve months of the tariff (none without a tariff).
  void Enregistrer();

private:
  int tarif_ = 0;
};

class TQuotientMoisTarifForm : public QDialog {
  Q_OBJECT
public:
  explicit TQuotientMoisTarifForm(QWidget* parent = nullptr);
  ~TQuotientMoisTarifForm() override;

  TQuotientMoisTarifFrame* QuotientMoisTarifFrame1;
};

class TQuotientMoisCourantTarifFrame : public QFrame {
  Q_OBJECT
public:
  static inline const QString TexteRegimeNonValide =
      QStringLiteral("Vous devez d'abord valider le régime avant de modifier les tarifs au mois");

  explicit TQuotientMoisCourantTarifFrame(QWidget* parent = nullptr);
  ~TQuotientMoisCourantTarifFrame() override;

  QLabel* labelMoisCourant;
  QLabel* EditNJour;
  QPushButton* ButtonQuotientsMois;
  // Fired after the dialog, however it closed.
  std::function<void()> OnConfiguration;
  // Tests replace the modal run of the dialog (nullptr: exec()).
  static std::function<int(TQuotientMoisTarifForm&)> Montrer;

  // -1 keeps the tariff shown.
  void Charger(int tarif);
  int GetNJour() const;
  int Tarif() const { return tarif_; }
  void ButtonQuotientsMoisClick();

private:
  int tarif_ = 0;
};
