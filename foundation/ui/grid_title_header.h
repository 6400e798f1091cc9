#pragma once
// The title row of the program's grids: cells in the grid colour with the
// title font (white text by default), drawn by the grid when it gives a
// painter of its own.
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QHeaderView>
#include <functional>

class TGridTitleHeader : public QHeaderView {
  Q_OBJECT
public:
  explicit TGridTitleHeader(QWidget* parent = nullptr);
  ~TGridTitleHeader() override;

  // Draws one title cell (section = column); none set: the grid colour and the title font.
  std::function<void(QPainter& painter, const QRect& rect, int section)> PaintTitle;
  QFont TitleFont;
  QColor TitleColor = Qt::white;
  QColor FixedColor;
  // The row's height; 0: from the title font.
  void SetHauteur(int hauteur);
  int Hauteur() const;

  QSize sizeHint() const override;

protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
  int hauteur_ = 0;
};

// The width a column needs to show its title whole: the style's header
// section around the title in the header's font (and, for the program's
// title row, in its title font when that one is wider). 0 for a column
// without a title.
int LargeurTitreColonne(const QHeaderView& entete, int section);

// Widens every column of a table shown narrower than its title; a stretched
// column gets its title's width as the least the table leaves it (the table's
// minimum width grows to hold every column whole).
void TitresEntiers(QHeaderView& entete);

// The grid colour of the palette (CouleurGrille) as a Qt colour.
QColor CouleurGrilleQt();
