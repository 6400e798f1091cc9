#pragma once
// The access rules that apply to an individual (his own, his division's,
// his régime's and his group's) or to a group, as a read-only list, with
// the deletion of the individual's own rules; the window that shows it; the
// prestation chooser.
#include <QtWidgets/QDialog>
#include <QtWidgets/QFrame>
#include <functional>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QTableWidget;

class TFrameAcces : public QFrame {
  Q_OBJECT

public:
  explicit TFrameAcces(QWidget* parent = nullptr);

  QTableWidget* ZyldbGrid1;
  QLabel* labelPrestation;
  QPushButton* Buttondel;
  QPushButton* ButtonAdd;
  QMenu* Popup;
  QAction* MenuDelete;
  QAction* MenuDisplayAcces;
  QAction* MenuAdd;
  QAction* MenuModify;

  int Individu = 0;
  int Regroupement = 0;
  int Groupe = 0;
  int ServiceFiltre = 0;
  int PrestationFiltre = 0;

  void SetFiltre(int service, int prestation);
  void ChargerIndividu(int individu);
  void ChargerGroupe(int individu, int groupe);
  void ButtondelClick();
  // The ACCES id of the current row; 0 on an empty list.
  int IdCourant() const;
  // Double click and "Afficher accés": bound by the host.
  std::function<void()> OnAfficherAcces;
  // Whether the host lets the list delete (none: it does). Refused, the
  // button and the pop-up's "Supprimer l'accés" remove nothing and the
  // pop-up item is disabled.
  std::function<bool()> SuppressionPermise;
  bool PeutSupprimer() const { return !SuppressionPermise || SuppressionPermise(); }

private:
  void ouvrir(const QString& sql, int idAGarder = 0);
};

class TFormAcces : public QDialog {
public:
  explicit TFormAcces(QWidget* parent = nullptr);
  TFrameAcces* FrameAcces1;
  QPushButton* Fermer;
  static void AfficherAccesIndividu(int individu, int service, bool boutons, int prestation);
  static void AfficherAccesGroupe(int individu, int service, bool boutons, int groupe, int prestation);
  // Shows the window modally; replaced in tests.
  static std::function<void(TFormAcces&)> Montrer;
};

class TFChoixPrestation : public QDialog {
public:
  explicit TFChoixPrestation(QWidget* parent = nullptr);
  ~TFChoixPrestation() override;
  QListWidget* PrestationCB;
  QLabel* LabelChoixPrestation;
  QLabel* SkinLabel1;
  QLabel* LabelDateheure;
  QPushButton* OK;
  // Shows the window modally and returns its result; replaced in tests.
  static std::function<int(TFChoixPrestation&)> Montrer;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  QString filtreAvant_;
  bool filtreActifAvant_ = false;
};

// The chooser over the given prestation ids (every prestation when empty):
// the chosen id, 0 when cancelled.
int ChoisirPrestation(const QStringList& ids);
