#include "foundation/ui/grid_title_header.h"
#include "foundation/common/constants.h"
#include <QtGui/QPainter>

QColor CouleurGrilleQt() { return QColor(CouleurGrille.r, CouleurGrille.g, CouleurGrille.b); }

TGridTitleHeader::TGridTitleHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  TitleFont = font();
  FixedColor = CouleurGrilleQt();
  setHighlightSections(false);
  setSectionsClickable(true);
}

TGridTitleHeader::~TGridTitleHeader() = default;

void TGridTitleHeader::SetHauteur(int hauteur) {
  hauteur_ = hauteur;
  setFixedHeight(Hauteur());
  updateGeometry();
  viewport()->update();
}

int TGridTitleHeader::Hauteur() const {
  return hauteur_ > 0 ? hauteur_ : QFontMetrics(TitleFont).height() + 6;
}

QSize TGridTitleHeader::sizeHint() const {
  QSize size = QHeaderView::sizeHint();
  size.setHeight(Hauteur());
  return size;
}

void TGridTitleHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  if (!rect.isValid()) return;
  painter->save();
  if (PaintTitle) {
    PaintTitle(*painter, rect, logicalIndex);
  } else {
    painter->fillRect(rect, FixedColor);
    painter->setPen(FixedColor.darker(130));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->setFont(TitleFont);
    painter->setPen(TitleColor);
    const QString text = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    painter->drawText(rect.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
  }
  painter->restore();
}
