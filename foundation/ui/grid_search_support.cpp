/*
 * Provides the stateless helpers behind a searchable grid: column widths, search colour, field
 * lookup, prefix search and the bottom bar. The functions that change columns edit a copy of the
 * grid's column list and hand it back whole. LimiterColonnes has to run before
 * ColorerColonneRecherche, which colours only the columns already in that list.
 */
#include "foundation/ui/grid_search_support.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/base/errors.h"
#include "platform/data/dataset.h"
#include "platform/ui/dataset_model.h"
#include <QtWidgets/QPushButton>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QLabel>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>

namespace GridSearch {

int LimiterColonnes(TZyldbGrid& grid) {
  DataSetModel* model = grid.Modele();
  QList<TColonneGrille> colonnes = grid.Colonnes();
  // A list that does not match the model is rebuilt from it. The width 0 is a placeholder that the
  // loop below replaces.
  if (colonnes.size() != model->columnCount()) {
    colonnes.clear();
    for (int c = 0; c < model->columnCount(); ++c) {
      const DataSetModel::Column& column = model->ColumnAt(c);
      colonnes.append({column.fieldName, column.title, 0, column.readOnly});
    }
  }
  int total = 0;
  QHeaderView* entete = grid.horizontalHeader();
  for (int c = 0; c < colonnes.size(); ++c) {
    // Never narrower than its title, within the limit.
    QStyleOptionHeader titre;
    titre.initFrom(entete);
    titre.section = c;
    titre.text = model->headerData(c, Qt::Horizontal).toString();
    titre.orientation = Qt::Horizontal;
    const int largeurTitre = entete->style()->sizeFromContents(QStyle::CT_HeaderSection, &titre, QSize(), entete).width();
    // The limit wins over the title: a section of 80 with a title of 95 gives 95, while a title of
    // 150 is cut to 120.
    colonnes[c].Width = qMin(qMax(entete->sectionSize(c), largeurTitre), LargeurMaxColonne);
    total += colonnes[c].Width;
  }
  grid.SetColonnes(colonnes);
  return total;
}

void ColorerColonneRecherche(TZyldbGrid& grid, int column, const QColor& highlight) {
  QList<TColonneGrille> colonnes = grid.Colonnes();
  for (int c = 0; c < colonnes.size(); ++c) {
    colonnes[c].Color = c == column ? highlight : QColor();
    // Takes the width now on screen, so that handing the list back does not bring an older stored
    // width with it.
    colonnes[c].Width = grid.horizontalHeader()->sectionSize(c);
  }
  grid.SetColonnes(colonnes);
}

QString ChampDeColonne(const TZyldbGrid& grid, int column) {
  DataSetModel* model = grid.Modele();
  return column >= 0 && column < model->columnCount() ? model->ColumnAt(column).fieldName : QString();
}

void ChercherPrefixe(DataSet& dataset, const QString& field, const QString& text) {
  // An empty text is a prefix of any value, so there is nothing to look for.
  if (text.isEmpty() || field.isEmpty() || !dataset.Active()) return;
  try {
    dataset.Locate(field, text, LocateOption::CaseInsensitive | LocateOption::PartialKey);
  } catch (const Error&) {
    // A search that fails leaves the user on the row they were on.
  }
}

// Qt ownership runs from the parent to PanelBas to the other widgets; the returned struct holds
// plain pointers and deletes nothing.
BarreRecherche CreerBarreRecherche(QWidget* parent) {
  BarreRecherche b;
  b.PanelBas = new QWidget(parent);
  b.PanelBas->setObjectName(QStringLiteral("PanelBas"));
  b.PanelBas->setAutoFillBackground(true);
  QPalette palette = b.PanelBas->palette();
  palette.setColor(QPalette::Window, QColor(44, 164, 199));
  b.PanelBas->setPalette(palette);
  b.SkinLabel1 = new QLabel(b.PanelBas);
  b.SkinLabel1->setObjectName(QStringLiteral("SkinLabel1"));
  b.Edit1 = new QLineEdit(b.PanelBas);
  b.Edit1->setObjectName(QStringLiteral("Edit1"));
  b.Valider = new QPushButton(QStringLiteral("OK"), b.PanelBas);
  b.Valider->setObjectName(QStringLiteral("Valider"));
  b.Annuler = new QPushButton(QStringLiteral("Annuler"), b.PanelBas);
  b.Annuler->setObjectName(QStringLiteral("Annuler"));
  // Keeps this button from becoming the dialog's default, so that Return typed in the edit does
  // not cancel.
  b.Annuler->setAutoDefault(false);
  auto* bottom = new QHBoxLayout(b.PanelBas);
  bottom->addWidget(b.SkinLabel1);
  bottom->addWidget(b.Edit1, 1);
  bottom->addWidget(b.Valider);
  bottom->addWidget(b.Annuler);
  return b;
}

}  // namespace GridSearch
