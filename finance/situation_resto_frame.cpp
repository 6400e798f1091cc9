/*
 * Shows the cell texts held by a TSituationRestoGrille in a grid widget. The constructor sets up
 * the widget, its delegate and its size; after that each public action changes grille_ first and
 * then calls montrer, which copies the cells into the widget. The delegate reads the figures back
 * from the widget, so a change to grille_ shows only once montrer has run.
 */
#include "finance/situation_resto_frame.h"
#include "foundation/ui/grid_zyl.h"
#include <QtGui/QPainter>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QVBoxLayout>

namespace {
// Figures in black on the highlight-text colour, the balance in bold;
// the titles as every grid draws them.
class CelluleSituation : public QStyledItemDelegate {
public:
  // The grid is the QObject parent and so deletes the delegate; setItemDelegate takes no
  // ownership.
  explicit CelluleSituation(TGridZyl& grille) : QStyledItemDelegate(&grille), grille_(grille) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int col = index.column();
    // Model rows leave out the fixed ones, while Cells and the Ligne numbers count from the top:
    // with one fixed row, model row 7 is row 8, Solde.
    const int row = index.row() + grille_.FixedRows();
    p->save();
    if (col < grille_.FixedCols()) {
      grille_.PaintCell(*p, option.rect, col, row, false);
    } else {
      p->fillRect(option.rect, grille_.palette().color(QPalette::HighlightedText));
      p->setPen(grille_.palette().color(QPalette::Mid));
      // drawRect paints one pixel beyond the width and height, so the rectangle is shortened to
      // keep its right and bottom edges inside the cell.
      p->drawRect(option.rect.adjusted(0, 0, -1, -1));
      QFont f = grille_.font();
      f.setBold(row == TSituationRestoGrille::Solde);
      p->setFont(f);
      p->setPen(Qt::black);
      const QRect zone = option.rect.adjusted(2, 0, -4, 0);
      const int alignement = grille_.ColAlignment(col) == 2 ? Qt::AlignRight : Qt::AlignLeft;
      p->drawText(zone, alignement | Qt::AlignVCenter, grille_.Cells(col, row));
    }
    p->restore();
  }

private:
  TGridZyl& grille_;
};
}  // namespace

TSituationResto::TSituationResto(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("SituationResto"));
  GridSituation = new TGridZyl(this);
  GridSituation->setObjectName(QStringLiteral("GridSituation"));
  GridSituation->SetColCount(TSituationRestoGrille::Colonnes);
  GridSituation->SetRowCount(TSituationRestoGrille::Lignes);
  GridSituation->SetFixedCols(1);
  // montrer starts at row 1, so the header texts are set here.
  GridSituation->SetTitle(TSituationRestoGrille::TitresColonnes());
  for (int c = 0; c < TSituationRestoGrille::Colonnes; ++c) GridSituation->SetColWidth(c, 120);
  for (int c = 1; c < TSituationRestoGrille::Colonnes; ++c) GridSituation->SetColAlignment(c, 2);
  GridSituation->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  GridSituation->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  GridSituation->setSelectionMode(QAbstractItemView::NoSelection);
  GridSituation->setItemDelegate(new CelluleSituation(*GridSituation));
  // With both scroll bars off, the minimum size must hold all the rows plus the frame on both
  // sides; the width is 4 * 120 = 480 plus the frame.
  int hauteur = 2 * GridSituation->frameWidth();
  for (int r = 0; r < TSituationRestoGrille::Lignes; ++r) hauteur += GridSituation->RowHeight(r);
  GridSituation->setMinimumSize(TSituationRestoGrille::Colonnes * 120 + 2 * GridSituation->frameWidth(), hauteur);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(GridSituation);
  l->addStretch(1);
  InitGrille();
}

void TSituationResto::montrer() {
  for (int r = 1; r < TSituationRestoGrille::Lignes; ++r)
    for (int c = 0; c < TSituationRestoGrille::Colonnes; ++c) GridSituation->SetCells(c, r, grille_.Cellule(c, r));
  GridSituation->viewport()->update();
}

void TSituationResto::InitGrille() {
  grille_.InitGrille();
  montrer();
}

void TSituationResto::ClearGrid() {
  grille_.ClearGrid();
  montrer();
}

void TSituationResto::Afficher(DataSet& d, bool courant) {
  grille_.Afficher(d, courant);
  montrer();
}

void TSituationResto::AfficherUnService(DataSet& d, int trimestre, int annee) {
  grille_.AfficherUnService(d, trimestre, annee);
  montrer();
}

void TSituationResto::MasquerPayeSolde() {
  grille_.MasquerPayeSolde();
  montrer();
}
