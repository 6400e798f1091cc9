/*
 * Builds an aids grid with its row of editors underneath and hands back the widgets in a
 * GrilleAides. The caller's ColonnesGrilleAides decides titles, row count, hidden columns and
 * widths. Qt parents own every widget, so the returned pointers last as long as the window; the
 * panel is not put in a layout of the window here.
 */
#include "aids/grille_aides.h"
#include "foundation/ui/zyl_date_edit.h"
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

GrilleAides CreerGrilleAides(QWidget* fenetre, QObject* filtre, const ColonnesGrilleAides& colonnes) {
  GrilleAides g;
  g.panel = new QWidget(fenetre);
  g.panel->setObjectName(QStringLiteral("PanelGrille"));
  auto* grille = new QVBoxLayout(g.panel);
  grille->setContentsMargins(0, 0, 0, 0);
  g.grille = new QTableWidget(colonnes.lignes, int(colonnes.titres.size()), g.panel);
  g.grille->setObjectName(QStringLiteral("AideGrid"));
  g.grille->setHorizontalHeaderLabels(colonnes.titres);
  g.grille->setSelectionBehavior(QAbstractItemView::SelectRows);
  g.grille->setSelectionMode(QAbstractItemView::SingleSelection);
  g.grille->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g.grille->verticalHeader()->hide();
  g.grille->verticalHeader()->setDefaultSectionSize(20);
  // Hidden columns keep their index, so cell access and the widths below count them too.
  for (int c : colonnes.cachees) g.grille->setColumnHidden(c, true);
  for (const auto& [colonne, largeur] : colonnes.largeurs) g.grille->setColumnWidth(colonne, largeur);
  // Stretching overrides any width given above for the last visible column.
  g.grille->horizontalHeader()->setStretchLastSection(true);
  // The filter sees the table's own events, such as keys; mouse events on cells go to its viewport
  // instead.
  g.grille->installEventFilter(filtre);
  grille->addWidget(g.grille);

  g.panelEditeurs = new QWidget(g.panel);
  g.panelEditeurs->setObjectName(QStringLiteral("PanelEditeurs"));
  g.editeurs = new QHBoxLayout(g.panelEditeurs);
  g.editeurs->setContentsMargins(0, 0, 0, 0);
  g.date = new TZyldateEdit(g.panelEditeurs);
  g.date->setObjectName(QStringLiteral("DateEdit"));
  g.date->SetDate(DateTime::today());
  g.designation = new QComboBox(g.panelEditeurs);
  g.designation->setObjectName(QStringLiteral("DesignationSelect"));
  g.designation->setMinimumWidth(colonnes.largeurDesignation);
  g.editeurs->addWidget(g.date);
  g.editeurs->addWidget(g.designation, 1);
  grille->addWidget(g.panelEditeurs);
  return g;
}
