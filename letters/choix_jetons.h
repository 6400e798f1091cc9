#pragma once
// The token picker of the Word models: the letter vocabulary as a tree of
// its label paths (WordTokenNames); a double click or "Copier" puts the
// token, "[" + its Word name + "]", on the clipboard, to be pasted into the
// template in the word processor. TInsererTokensControler opens it (one at
// a time, not modal) and tells its owner when it is closed.
//
//   TInsererTokensControler c;
//   c.OnFin = [] { rechargerLeModele(); };
//   c.Lancer();          // shows the picker, or brings it forward
//   c.Arreter();         // closes it (OnFin is called)
#include <QtWidgets/QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TFormChoixJetons : public QWidget {
  Q_OBJECT
public:
  explicit TFormChoixJetons(QWidget* parent = nullptr);
  ~TFormChoixJetons() override;

  QLabel* LabelAide = nullptr;
  QTreeWidget* Arbre = nullptr;
  QPushButton* BoutonCopier = nullptr;
  QPushButton* BoutonFermer = nullptr;

  // "[" + the Word name of the current token + "]"; empty on a branch.
  QString JetonCourant() const;
  // Puts the current token on the clipboard; false on a branch.
  bool Copier();
  // The item of a label path ("CLASSIFICATION.Responsable.Ville").
  QTreeWidgetItem* Element(const QString& chemin) const;

Q_SIGNALS:
  void Ferme();

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  bool habille_ = false;
};

class TInsererTokensControler : public QObject {
  Q_OBJECT
public:
  explicit TInsererTokensControler(QObject* owner = nullptr);
  ~TInsererTokensControler() override;

  // Opens the picker; when it is open, brings it forward.
  void Lancer();
  // Closes the picker when it is open.
  void Arreter();
  bool EnCours() const { return fenetre_ != nullptr; }
  TFormChoixJetons* Fenetre() const { return fenetre_; }
  // The end event: the picker was closed.
  std::function<void()> OnFin;

private:
  TFormChoixJetons* fenetre_ = nullptr;
};
