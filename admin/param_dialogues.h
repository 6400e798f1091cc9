#pragma once
// The small dialogs of the settings:
// - TFChangePasse ("Mot de passe"): a new password of 4 to 8 letters or
//   digits (or none) after proof of the current one;
// - TFormSelectEtab ("Etablissements"): the establishments this
//   workstation shows, on the session's selection frame;
// - TFormSelectValues ("Sélectionner des valeurs"): a subset of the rows
//   of a dataset, by their ids.
//
//   QString pass = dm.MotPasseDemarrage(true);
//   if (DemanderNouveauMotPasse(pass, true)) dm.SetMotPasseDemarrage(true, pass);
#include "foundation/ui/form_modale.h"

class DataSet;
class QLabel;
class QLineEdit;
class QPushButton;
class TEtabSelected;
class TFrameSelectEtab;
class TZylDatasetCheckListBox;

class TFChangePasse : public TFormModale {
  Q_OBJECT
public:
  // `actuel`: the password to prove first (empty: none); `masque`: the
  // edits show '*' for each character.
  TFChangePasse(const QString& actuel, bool masque, QWidget* parent = nullptr);
  ~TFChangePasse() override;

  QLineEdit* EditActuel;
  QLineEdit* EditNouveau;
  QLineEdit* EditConfirmation;
  QPushButton* Valider;
  QPushButton* Annuler;

  // The accepted password, once the dialog ended with OK.
  const QString& NouveauMotPasse() const { return nouveau_; }
  void ValiderClick();

protected:
  void FormCreate() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void actuelChange();
  void nouveauChange();
  void confirmationChange();
  // Leaving an edit: the rule of that edit, unless the focus went to
  // "Annuler"; false (focus kept) when it fails.
  void quitter(QLineEdit* edit);
  bool regleNouveau();

  QString actuel_, nouveau_;
  bool verification_ = false;
};

// Shows TFChangePasse on `motPasse`; true when it ended with "Valider",
// the new password then in `motPasse` (possibly empty).
bool DemanderNouveauMotPasse(QString& motPasse, bool masque);

class TFormSelectEtab : public TFormModale {
  Q_OBJECT
public:
  explicit TFormSelectEtab(TEtabSelected& etab, QWidget* parent = nullptr);
  ~TFormSelectEtab() override;

  TFrameSelectEtab* FrameSelectEtab;
  QPushButton* Valider;
  QPushButton* Annuler;
  // The frame stores the selection, the user is told to restart.
  void ValiderClick();
};

class TFormSelectValues : public TFormModale {
  Q_OBJECT
public:
  explicit TFormSelectValues(QWidget* parent = nullptr);
  ~TFormSelectValues() override;

  QLabel* LabelMessage;
  TZylDatasetCheckListBox* ListeValeurs;
  QPushButton* Tous;
  QPushButton* Aucun;
  QPushButton* Valider;
  QPushButton* Annuler;

  // The message, the rows of the dataset (ID, DESIGNATION), those whose
  // ids are in the comma text checked.
  void Initialiser(DataSet& dataset, const QString& message, const QString& idsCoches);
  // The ids of the checked rows, as comma text.
  QString ValeursCochees() const;
  // No row or every row checked: the caller stores "all".
  bool ToutOuRien() const;

protected:
  void FormCreate() override;
};
