#pragma once
// The absence and theoretical attendance report forms: "Absences" of the
// database (meal absences), "Absences" computed by the access decision
// engine, "Absences longues" (computed, and the older one over the
// database's runs), "Bilan théorique" and "Liste théorique". Statements and
// rules are in absences.h, the computation in calcul_absences.h; the menu
// sets `Service` before showing them.
#include "platform/data/client_dataset.h"
#include "reports/attendance/absences.h"
#include "reports/attendance/calcul_absences.h"
#include "reports/attendance/etats_passages_forms.h"
#include <QtCore/QDate>

class QLineEdit;
class QRadioButton;
class TFrameSelectIndiv;

// "Absences" at meals, read from the database (R_ABSENCE_REPAS).
class TFEtatPassagesAbsences : public TFEtatPassagesListes {
  Q_OBJECT
  Q_PROPERTY(int Service READ GetService WRITE SetService)
public:
  explicit TFEtatPassagesAbsences(QWidget* parent = nullptr);
  int GetService() const { return service_; }
  void SetService(int service);
  TZylDateBetweenPanel* DatePanel;
  QLabel* LabelRepas;
  QComboBox* ComboBoxRepas;
  QCheckBox *CheckBoxDetail, *CheckBoxCumul;
  Absences::Requete RequeteCourante() const;
  void FormShow() override;
  void CheckBoxesClick();
  void VisualiserClick() override;

private:
  int service_ = 1;
};

// "Absences" computed by the access decision engine.
class TFEtatPassagesAbsences2 : public TFEtatPassagesListes {
  Q_OBJECT
  Q_PROPERTY(int Service READ GetService WRITE SetService)
  Q_PROPERTY(bool Pronote READ GetPronote WRITE SetPronote)
  Q_PROPERTY(QDate DateDebut READ GetDateDebut WRITE SetDateDebut)
  Q_PROPERTY(QDate DateFin READ GetDateFin WRITE SetDateFin)
public:
  explicit TFEtatPassagesAbsences2(QWidget* parent = nullptr);
  ~TFEtatPassagesAbsences2() override;
  int GetService() const { return service_; }
  void SetService(int service);
  bool GetPronote() const;
  void SetPronote(bool pronote);
  QDate GetDateDebut() const;
  void SetDateDebut(const QDate& d);
  QDate GetDateFin() const;
  void SetDateFin(const QDate& d);

  TZylDateBetweenPanel* DatePanel;
  QLabel *LabelRepas, *LabelNAbsences;
  QComboBox *ComboBoxRepas, *ComboPrestation;
  QCheckBox *CheckBoxPrestation, *CheckBoxDetail, *CheckBoxCumul, *CheckBoxPronote;
  QLineEdit* EditNAbsences;
  TFrameSelectIndiv* FrameSelectOneIndividuLittle1;
  ClientDataSet Lignes;
  // The computation of the last preview (tests replace its decision through
  // PreparerCalcul).
  std::unique_ptr<TCalculAbsences> Calcul;
  std::function<void(TCalculAbsences&)> PreparerCalcul;
  // Whether the purge of a preview ran (false: none yet, another workstation
  // computing, or a profile that may not delete decisions).
  bool PurgeFaite = false;

  int GetIndividuSelectionne() override;
  TCalculAbsences::Parametres Parametres() const;
  void FormShow() override;
  void CheckBoxesClick();
  void CheckBoxCumulClick();
  void CheckBoxPrestationClick();
  void VisualiserClick() override;

private:
  void chargerPrestations();
  void purgerDecisions();
  int service_ = 1;
};

// "Absences longues" computed by the access decision engine.
class TFEtatPassagesAbsencesLongues2 : public TFEtatPassagesListes {
  Q_OBJECT
public:
  explicit TFEtatPassagesAbsencesLongues2(QWidget* parent = nullptr);
  ~TFEtatPassagesAbsencesLongues2() override;
  TZylDateBetweenPanel* DatePanel;
  QComboBox* ComboBoxRepas;
  QLineEdit* EditMaxAbsences;
  ClientDataSet Lignes;
  std::unique_ptr<TCalculAbsences> Calcul;
  std::function<void(TCalculAbsences&)> PreparerCalcul;
  TCalculAbsences::Parametres Parametres() const;
  void FormShow() override;
  void VisualiserClick() override;
};

// The older "Absences longues", over the database's runs (R_ABSENCE_LONGUE).
class TFEtatPassagesAbsencesLongues : public TFEtatPassagesListes {
  Q_OBJECT
  Q_PROPERTY(int Service READ GetService WRITE SetService)
public:
  explicit TFEtatPassagesAbsencesLongues(QWidget* parent = nullptr);
  int GetService() const { return service_; }
  void SetService(int service) { service_ = service; }
  TZylDateBetweenPanel* DatePanel;
  QComboBox* ComboBoxRepas;
  Absences::Requete RequeteCourante() const;
  void FormShow() override;
  void VisualiserClick() override;

private:
  int service_ = 0;
};

// What "Bilan théorique" and "Liste théorique" share: the weekday, the date
// and the meal.
class TFEtatTheorique : public TFEtatPassagesListes {
  Q_OBJECT
  Q_PROPERTY(int Service READ GetService WRITE SetService)
public:
  TFEtatTheorique(bool bilan, QWidget* parent);
  int GetService() const { return service_; }
  void SetService(int service);
  QRadioButton *RadioButtonJour, *RadioButtonDate, *RadioButtonPeriode = nullptr;
  QComboBox *ComboJour, *ComboRepas;
  TZyldateEdit* DMIdateEdit;
  TZylDateBetweenPanel* DatePanel = nullptr;
  QCheckBox* CheckBoxRegime = nullptr;
  Absences::ChoixTheorique Choix() const;
  void FormShow() override;
  void RadioButtonJourClick();
  void RadioButtonDateClick();
  void RadioButtonPeriodeClick();
  void DMIdateEditChange();
  // "Période : " + the range, "Jour " + the weekday or "Date " + the long date.
  QString LibelleJour() const;

protected:
  void displayType();
  const bool bilan_;
  QString base_;
  int service_ = 1;
};

class TFEtatPassagesBilanTheorique : public TFEtatTheorique {
  Q_OBJECT
public:
  explicit TFEtatPassagesBilanTheorique(QWidget* parent = nullptr);
  // The summary's rows with their day names (joursem).
  ClientDataSet Lignes;
  // The rows of the current choice; false when the period holds no weekday.
  bool Charger();
  void VisualiserClick() override;
};

class TFEtatPassagesListeTheorique : public TFEtatTheorique {
  Q_OBJECT
public:
  explicit TFEtatPassagesListeTheorique(QWidget* parent = nullptr);
  void VisualiserClick() override;
};

namespace ModelesAbsences {
inline const QString Absences = QStringLiteral("Passages\\Absences");
inline const QString AbsencesLongues = QStringLiteral("Passages\\AbsencesLongues");
inline const QString BilanTheorique = QStringLiteral("Passages\\BilanTheorique");
inline const QString ListeTheorique = QStringLiteral("Passages\\ListeTheorique");
}  // namespace ModelesAbsences

// Puts the absence and theoretical attendance forms in the window-class registry.
void EnregistrerFenetresEtatsAbsences();
