#pragma once
// "Plage horaire": one access rule shown, created or changed (kind, times,
// days, readers, and a régime rule's tariff). The plans fill it, show it and
// write from what it holds; the dialog only checks the entry.
#include <QtWidgets/QDialog>
#include <QtCore/QStringList>
#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TZylComboBox;

// The two-list selection of readers ("Selection des lecteurs").
class TDualListDialog : public QDialog {
public:
  explicit TDualListDialog(QWidget* parent = nullptr);
  QListWidget* Disponibles;
  QListWidget* Selectionnes;
  void Ajouter(const QString& designation, bool choisi);
  QStringList Choisis() const;
  void Vider();

private:
  void deplacer(QListWidget* de, QListWidget* vers);
};

class TFDetailsAcces : public QDialog {
public:
  explicit TFDetailsAcces(QWidget* parent = nullptr, bool ferie = false);

  int Kind = 0;
  bool Changed = false;
  QString PrestationId;
  int ServiceNumber = 0;
  int AccessId = 0;

  QLabel* LabelPrestation;
  TZylComboBox* ComboAccesFrom;
  QFrame* ColorBar;
  QFrame* Panel1;
  QLineEdit* DebEdit;
  QLineEdit* FinEdit;
  QList<QCheckBox*> Jours;  // Lundi ... Dimanche (and ferie)
  QListWidget* ListBox1;
  QStringList ListBoxId;
  QPushButton* Lecteurs;
  TDualListDialog* DL;
  QLabel* LabelTarif;
  TZylComboBox* ComboTarif;
  QPushButton* Supprimer;
  QPushButton* Annuler;
  QPushButton* Valider;

  void SetTypeAcces(int kind);
  void FillTarifs(int regime, int prestation);
  // Selects the rule's tariff; one the list does not offer is added, so
  // that validating keeps it unless another item is chosen.
  void SelectionnerTarif(int id);
  void SetColour(quint32 couleur);
  void SetLecteurs(const QList<QPair<int, QString>>& lecteurs);
  int TarifChoisi() const;
  QList<bool> JoursCoches() const;
  // The dialog's state before it is shown (FormShow's filling).
  void Preparer();

  void LecteursClick();
  void ValiderClick();
  void typecbChange();
  // Shows DL; replaced in tests.
  std::function<void(TDualListDialog&)> MontrerDL;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  void afficherListeVide();
  bool ferie_;
  QList<QPair<int, QString>> lecteursPrestation_;
};
