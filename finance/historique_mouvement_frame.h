#pragma once
// TFrameHistoriqueMouvement: an individual's movement history (every
// ventilation line on his wallets, newest first) in the individual's file,
// where a service choice filters it, and in the deletion tool. A double
// click opens the movement in its own window; the deletion tool deletes it
// through SupprimerMouvement.
//
//   frame->Load(individu, C_TousServices);
//   if (frame->ContientMouvements() && frame->SupprimerMouvement()) frame->Load(individu, C_TousServices);
#include <QtWidgets/QFrame>
#include <functional>

class QLabel;
class QToolButton;
class TGridZyl;

class TFrameHistoriqueMouvement : public QFrame {
  Q_OBJECT
public:
  explicit TFrameHistoriqueMouvement(QWidget* parent = nullptr);

  // Grid columns; the last one, hidden, holds the additional information.
  enum Colonne { ColDate, ColNature, ColService, ColCompte, ColMontant, ColPiece, ColType, ColInfo, NbColonnes };
  static constexpr int LignesAuDepart = 13;

  // Empties every row (rows are never removed), fills one row per line of
  // the individual on the service (6: all) and selects row 1.
  void Load(int individu, int service);
  // The grid's double click: the host's handler when it set one, else
  // OuvrirMouvement.
  std::function<void()> OnMouvementGridDblClick;
  void MouvementGridDblClick();
  // Opens the selected movement in the window of its kind; an empty row
  // opens nothing.
  void OuvrirMouvement();
  // Shows the selected movement modally so that it can be deleted; true
  // when it was.
  bool SupprimerMouvement();
  // True when a row holds a movement number.
  bool ContientMouvements() const;
  // The grid's cells, for the hosts that read or mark a row.
  QString Cells(int col, int row) const;
  void SetCells(int col, int row, const QString& text);
  void ImageShowInfoClick();
  void ButtonCloseInfoClick();

  QWidget* PanelShowInfo;
  QToolButton* ImageShowInfo;
  QToolButton* ImageCloseInfos;
  QLabel* PanelInfo;
  TGridZyl* MouvementGrid;

private:
  void afficherInfo();
  int piece(int row) const;
};
