/*
 * Measures and paints column titles. LargeurTitreColonne finds the width a title needs, and
 * TitresEntiers widens the sections to it and raises the minimum width of the surrounding view.
 * TGridTitleHeader draws flat cells in its own font and colours, or leaves the drawing to
 * PaintTitle. Its TitleFont is part of the measure because its default painting uses that font.
 */
#include "foundation/ui/grid_title_header.h"
#include "foundation/common/constants.h"
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionHeader>

QColor CouleurGrilleQt() { return QColor(CouleurGrille.r, CouleurGrille.g, CouleurGrille.b); }

int LargeurTitreColonne(const QHeaderView& entete, int section) {
  const QAbstractItemModel* modele = entete.model();
  if (!modele) return 0;
  const QString texte = modele->headerData(section, entete.orientation(), Qt::DisplayRole).toString();
  if (texte.isEmpty()) return 0;
  // Collects the fonts the title may be drawn with, a font from the model replacing the header's
  // own; the widest result is kept.
  QList<QFont> polices{entete.font()};
  const QVariant police = modele->headerData(section, entete.orientation(), Qt::FontRole);
  if (police.typeId() == QMetaType::QFont) polices = {qvariant_cast<QFont>(police)};
  if (auto* titres = qobject_cast<const TGridTitleHeader*>(&entete)) polices.append(titres->TitleFont);
  int largeur = 0;
  for (const QFont& f : polices) {
    QStyleOptionHeader opt;
    opt.initFrom(&entete);
    opt.section = section;
    opt.text = texte;
    opt.orientation = entete.orientation();
    opt.textAlignment = entete.defaultAlignment();
    opt.fontMetrics = QFontMetrics(f);
    const QVariant icone = modele->headerData(section, entete.orientation(), Qt::DecorationRole);
    if (icone.canConvert<QIcon>()) opt.icon = qvariant_cast<QIcon>(icone);
    if (entete.isSortIndicatorShown() && entete.sortIndicatorSection() == section)
      opt.sortIndicator = entete.sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                           : QStyleOptionHeader::SortUp;
    largeur = qMax(largeur, entete.style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), &entete).width());
  }
  return largeur;
}

void TitresEntiers(QHeaderView& entete) {
  int total = 0;
  for (int c = 0; c < entete.count(); ++c) {
    if (entete.isSectionHidden(c)) continue;
    const int titre = LargeurTitreColonne(entete, c);
    // A stretched section gets its size from the view, so it is not resized, but its title still
    // counts towards the minimum.
    if (entete.sectionResizeMode(c) == QHeaderView::Stretch) {
      total += titre;
    } else {
      if (entete.sectionSize(c) < titre) entete.resizeSection(c, titre);
      total += entete.sectionSize(c);
    }
  }
  auto* vue = qobject_cast<QAbstractScrollArea*>(entete.parentWidget());
  if (!vue) return;
  // Titles totalling 500, a frame of 1 and a scroll bar of 17 ask for 500 + 2 + 17 = 519.
  const int cadre = 2 * vue->frameWidth() + vue->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, vue);
  // The minimum is only ever raised, so a larger one set elsewhere is kept.
  vue->setMinimumWidth(qMax(vue->minimumWidth(), total + cadre));
}

TGridTitleHeader::TGridTitleHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  TitleFont = font();
  FixedColor = CouleurGrilleQt();
  setHighlightSections(false);
  setSectionsClickable(true);
}

TGridTitleHeader::~TGridTitleHeader() = default;

void TGridTitleHeader::SetHauteur(int hauteur) {
  hauteur_ = hauteur;
  // Uses Hauteur() and not the argument, so that 0 gives the automatic height.
  setFixedHeight(Hauteur());
  updateGeometry();
  viewport()->update();
}

int TGridTitleHeader::Hauteur() const {
  // Zero or less means automatic: a font 14 pixels high gives 20.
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
  // The callback replaces the whole default drawing; the save and restore around it undo its
  // changes to the painter state.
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
    // Leaves 4 pixels free on each side, so a cell 100 wide has 92 for its text.
    painter->drawText(rect.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
  }
  painter->restore();
}
