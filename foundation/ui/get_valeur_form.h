#pragma once
// TGetValeurForm: the small modal window that asks for one value: a text, a
// date, an integer, an amount, an item of a list or of a dataset, a radio
// choice, or a printer. Each entry shows only the editor it needs.
//   const int nombre = TGetValeurForm::SaisirEntier("Copies", "Nombre d'exemplaires", 1);  // raises "Saisie annulée"
//   if (auto id = TGetValeurForm::SaisirDatasetID(cdsTarifs, "Tarif", "Choisissez le tarif", 0)) ...
#include "foundation/ui/form_modale.h"
#include "platform/base/date_time.h"
#include "platform/base/money.h"
#include <QtCore/QStringList>
#include <optional>

class DataSet;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;
class TZylCurrencyEdit;
class TZylDatasetComboBox;
class TZylRadioGroup;
class TZyldateEdit;

class TGetValeurForm : public TFormModale {
  Q_OBJECT
public:
  explicit TGetValeurForm(QWidget* parent = nullptr);
  ~TGetValeurForm() override;

  // Cancel gives the empty text.
  static QString SaisirTexte(const QString& caption, const QString& label, const QString& defaut = QString());
  // Raises "Action abandonnée" on cancel.
  static DateTime SaisirDate(const QString& caption, const QString& label = QString());
  // Any integer (no limits); raises "Saisie annulée" on cancel.
  static int SaisirEntier(const QString& caption, const QString& label, int defaut = 0);
  // Raises "Saisie annulée" on cancel.
  static Money SaisirMontant(const QString& caption = QString(), const QString& label = QString(),
                             Money defaut = Money());
  // The items ("designation", "ID") of the dataset, `preselection` selected.
  // The chosen identifier (the dataset moves to its row), nullopt when none
  // was chosen; raises "Saisie annulée" on cancel.
  static std::optional<int> SaisirDatasetID(DataSet& dataset, const QString& caption, const QString& label,
                                            int preselection);
  // The index chosen (-1: none); raises "Saisie annulée" on cancel.
  static int SaisirChoixListe(const QStringList& items, const QString& caption, const QString& label,
                              int preselection = -1);
  static int SaisirChoixTableau(const QStringList& items, const QString& caption, const QString& label,
                                int preselection = -1) {
    return SaisirChoixListe(items, caption, label, preselection);
  }
  // The index chosen; -1 on cancel.
  static int SaisirChoixRadio(const QStringList& items, const QString& titre, int preselection = -1);
  // The printer chosen (made the current printer with `rendreCourante`);
  // the empty text on cancel.
  static QString ChoisirImprimante(bool rendreCourante, const QString& label = QString());
  // The same with "Imprimer vers un fichier PDF": the printer chosen always
  // becomes current and `pdf` takes the box's state (unchanged on cancel).
  // `accepte`, when given, tells an "OK" without a printer (a workstation
  // without any, the PDF box ticked) from a cancel: both give an empty name.
  static QString ChoisirImprimantePDF(bool& pdf, const QString& label = QString(), bool* accepte = nullptr);

  // What the validation kept.
  const QString& TexteValide() const { return texteValide_; }
  int EntierValide() const { return entierValide_; }

  QWidget* Panel1;
  QLabel* Label1;
  QLineEdit* Edit;
  TZylDatasetComboBox* Combo;
  QSpinBox* SpinEdit;
  TZyldateEdit* DateEdit;
  TZylCurrencyEdit* CurrencyEdit1;
  QCheckBox* CheckBoxOption;
  TZylRadioGroup* RadioGroup;
  QPushButton* Valider;
  QPushButton* Annuler;

  // The caption and label (empty ones keep the window's own) and which editor shows.
  void Preparer(const QString& caption, const QString& label, QWidget* editor);
  // The printer combo with the current printer selected.
  void PreparerImprimantes(const QString& label);

protected:
  void FormCreate() override;
  void showEvent(QShowEvent* event) override;

private:
  void validerClick();
  QString texteValide_;
  int entierValide_ = 0;
};

QString SaisirTexte(const QString& caption, const QString& label, const QString& defaut = QString());
int SaisirEntier(const QString& caption, const QString& label, int defaut = 0);
