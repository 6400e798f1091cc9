#pragma once
// The blocking reservation days of a tariff: the week frame (seven boxes,
// Monday first) and the small borderless window the regime form opens on a
// tariff row. The window hands back the ticked days however it was closed.
//   TJoursSemaine j = TFResaTarif::Choisir(this, jours, enEdition);
#include "access/rc_types.h"
#include <QtWidgets/QDialog>
#include <QtWidgets/QFrame>
#include <array>
#include <functional>

class QCheckBox;
class QGroupBox;
class QPushButton;

class TFrameResa : public QFrame {
  Q_OBJECT
public:
  explicit TFrameResa(QWidget* parent = nullptr);
  ~TFrameResa() override;

  QGroupBox* GroupBox1;
  // "Lundi" to "Dimanche".
  QCheckBox *CheckBox1, *CheckBox2, *CheckBox3, *CheckBox4, *CheckBox5, *CheckBox6, *CheckBox7;

  void SetJours(const TJoursSemaine& jours);
  TJoursSemaine GetJours() const;

private:
  std::array<QCheckBox*, 7> cases_;
};

class TFResaTarif : public QDialog {
  Q_OBJECT
public:
  explicit TFResaTarif(QWidget* parent = nullptr);
  ~TFResaTarif() override;

  TFrameResa* Fdays;
  QPushButton* Button1;  // "Fermer", modal result 1

  // Loads the days, lets them change only when `edition`, shows the window
  // modally and returns the days ticked when it closed.
  static TJoursSemaine Choisir(QWidget* parent, const TJoursSemaine& jours, bool edition);
  // Tests replace the modal run (nullptr: exec()).
  static std::function<int(TFResaTarif&)> Montrer;

protected:
  void showEvent(QShowEvent* event) override;
};
