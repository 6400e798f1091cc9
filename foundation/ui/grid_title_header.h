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

// The grid colour of the palette (CouleurGrille) as a Qt colour.
QColor CouleurGrilleQt();
