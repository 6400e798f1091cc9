#pragma once
// The access calendar of the individual's file: the year grid of his days
// ("Accès autorisé", "Pas d'accès", "Accès non défini"), edited with the
// mouse and the popup items while the file is being changed, and saved with
// the file or by "Enregistrer".
#include "access/calendrier_grille.h"
#include <QtWidgets/QFrame>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QScrollBar;
class TDataModCalendrierAcces;
class TFrameCalendrier;

// Windows colour values ($00BBGGRR, red in the low byte).
QColor CouleurWindows(quint32 bgr);

// The grid: column 0 and row 0 stay in place while the weeks scroll.
class TGrilleCalendrier : public QWidget {
  Q_OBJECT
public:
  static constexpr int LargeurColonne = 48;
  static constexpr int LargeurPremiere = 76;
  static constexpr int HauteurLigne = 21;
  TGrilleCalendrier(TFrameCalendrier* frame, QWidget* parent);
  // The first week column shown after column 0.
  int LeftCol() const;
  void SetLeftCol(int colonne);
  // The cell under a point of the grid: column 0 for the first strip.
  QPoint CelluleEn(QPoint position) const;
  QRect RectCellule(int colonne, int ligne) const;
  QScrollBar* Defilement;
  void MajDefilement();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

private:
  TFrameCalendrier* frame_;
};

class TFrameCalendrier : public QFrame {
  Q_OBJECT
public:
  // Without a module, the program's own (created at start) is used, else one of its own.
  explicit TFrameCalendrier(QWidget* parent = nullptr, TDataModCalendrierAcces* module = nullptr);
  ~TFrameCalendrier() override;

  // The selection of individuals the copy asks for: true when validated,
  // with the joins and the condition (starting with " and ") of the
  // selection. The individuals' windows set it at start.
  static std::function<bool(QWidget* parent, QString& jointures, QString& condition)> ChoisirIndividus;

  TGrilleCalendrier* grid;
  QLabel* labelAnnee;
  QLabel* PanelDisplayIndividu;
  QLabel* PanelAcces;
  QLabel* PanelPasAcces;
  QLabel* PanelNonDefini;
  QPushButton* BtnEnregistrer;
  QPushButton* BtnAnnuler;
  QMenu* PopupMenu1;
  QMenu* PopupMenuNoEditable;
  QAction* ActionCopierVersIndividus;
  QAction* ActionOptions;

  TCalendrierGrille& Modele() { return *modele_; }
  TDataModCalendrierAcces& Module() { return *module_; }
  int Individu() const { return individu_; }
  bool Editable() const { return editable_; }

  void LoadIndividu(int individu);
  void SetEditable(bool editable);
  // Saves a changed calendar of the individual shown, in the transaction
  // running on the connection (the file's validation) or its own.
  void Enregistrer();
  void Recharger();

  // What the grid's mouse does (column, row of the cell; Qt button).
  void GridMouseDown(Qt::MouseButton bouton, QPoint cellule, QPoint global);
  // The menu the grid's right click opens, prepared as before it shows.
  QMenu* PreparerPopup();
  void CopierVersIndividus();
  void Options();
  QColor CouleurCellule(int colonne, int ligne) const;

private:
  void executer(TCalendrierGrille::Item item);
  void rafraichir();

  std::unique_ptr<TDataModCalendrierAcces> propre_;
  TDataModCalendrierAcces* module_;
  std::unique_ptr<TCalendrierGrille> modele_;
  QList<std::pair<QAction*, TCalendrierGrille::Item>> items_;
  int individu_ = 0;
  bool editable_ = false;
};
