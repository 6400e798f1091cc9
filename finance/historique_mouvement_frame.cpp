/*
 * Shows an individual's movement lines in a grid, with an optional text panel for the selected
 * row. Load blanks the grid and refills it; after that the cells are the frame's store, and
 * opening, deleting and the information text read the movement number, kind and text back from the
 * current row. afficherInfo refreshes the panel on a row change, at the end of Load and when the
 * panel is opened. Opening and deleting are passed on by kind to the routines of
 * finance/ouvrir_mouvement.h.
 */
#include "finance/historique_mouvement_frame.h"
#include "finance/historique_mouvement.h"
#include "finance/ouvrir_mouvement.h"
#include "foundation/common/amount_routines.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/grid_zyl.h"
#include <QtCore/QItemSelectionModel>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

TFrameHistoriqueMouvement::TFrameHistoriqueMouvement(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("FrameHistoriqueMouvement"));

  PanelShowInfo = new QWidget(this);
  PanelShowInfo->setObjectName(QStringLiteral("PanelShowInfo"));
  auto* barre = new QHBoxLayout(PanelShowInfo);
  barre->setContentsMargins(2, 2, 2, 2);
  auto* titreInfo = new QLabel(QStringLiteral("Informations complémentaires"), PanelShowInfo);
  titreInfo->setObjectName(QStringLiteral("LabelShowInfo"));
  ImageShowInfo = new QToolButton(PanelShowInfo);
  ImageShowInfo->setObjectName(QStringLiteral("ImageShowInfo"));
  ImageShowInfo->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
  ImageShowInfo->setToolTip(QStringLiteral("Afficher les informations complémentaires"));
  ImageShowInfo->setAutoRaise(true);
  ImageCloseInfos = new QToolButton(PanelShowInfo);
  ImageCloseInfos->setObjectName(QStringLiteral("ImageCloseInfos"));
  ImageCloseInfos->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  ImageCloseInfos->setToolTip(QStringLiteral("Masquer les informations complémentaires"));
  ImageCloseInfos->setAutoRaise(true);
  ImageCloseInfos->hide();
  barre->addStretch(1);
  barre->addWidget(titreInfo);
  barre->addWidget(ImageShowInfo);
  barre->addWidget(ImageCloseInfos);
  PanelShowInfo->hide();

  PanelInfo = new QLabel(this);
  PanelInfo->setObjectName(QStringLiteral("PanelInfo"));
  PanelInfo->setFrameShape(QFrame::StyledPanel);
  PanelInfo->setWordWrap(true);
  PanelInfo->setMinimumHeight(32);
  PanelInfo->setContentsMargins(6, 4, 6, 4);
  PanelInfo->hide();

  MouvementGrid = new TGridZyl(this);
  MouvementGrid->setObjectName(QStringLiteral("MouvementGrid"));
  MouvementGrid->SetColCount(NbColonnes);
  MouvementGrid->SetRowCount(LignesAuDepart);
  MouvementGrid->SetTitle({QStringLiteral("Date"), QStringLiteral("Nature"), QStringLiteral("Service"),
                           QStringLiteral("Compte"), QStringLiteral("Montant"), QStringLiteral("N°Enreg."),
                           QStringLiteral("infos"), QString()});
  MouvementGrid->SetColAlignment(ColMontant, 2);
  // Widths follow the order of the Colonne enum, as do the titles and the texts Load writes; a new
  // column must be added in all of them.
  const int largeurs[NbColonnes] = {80, 240, 260, 60, 80, 70, 40, 0};
  for (int c = 0; c < NbColonnes; ++c) MouvementGrid->SetColWidth(c, largeurs[c]);
  MouvementGrid->setColumnHidden(ColInfo, true);
  MouvementGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  MouvementGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  MouvementGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

  auto* colonne = new QVBoxLayout(this);
  colonne->setContentsMargins(0, 0, 0, 0);
  colonne->setSpacing(2);
  colonne->addWidget(PanelShowInfo);
  colonne->addWidget(PanelInfo);
  colonne->addWidget(MouvementGrid, 1);

  connect(ImageShowInfo, &QToolButton::clicked, this, GuardedSlot([this] { ImageShowInfoClick(); }));
  connect(ImageCloseInfos, &QToolButton::clicked, this, GuardedSlot([this] { ButtonCloseInfoClick(); }));
  connect(MouvementGrid, &QAbstractItemView::doubleClicked, this, GuardedSlot([this] { MouvementGridDblClick(); }));
  // isVisibleTo(this) tells whether the panel is open even while the frame itself is not on
  // screen, where isVisible would say no.
  connect(MouvementGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { if (PanelInfo->isVisibleTo(this)) afficherInfo(); });
}

void TFrameHistoriqueMouvement::Load(int individu, int service) {
  MouvementGrid->ViderLignes(1, 0);
  PanelShowInfo->setVisible(HistoriqueInformationsComplementaires());
  const QList<LigneHistoriqueMouvement> lignes = ChargerHistoriqueMouvement(individu, service);
  int row = 1;
  for (const LigneHistoriqueMouvement& l : lignes) {
    // The grid keeps one empty row below the last line.
    if (row >= MouvementGrid->RowCount() - 2) MouvementGrid->SetRowCount(row + 3);
    // The number is blank for a line without movement while the kind is written as 0, so the
    // number column tells whether a row has a movement.
    MouvementGrid->SetRows(row, {l.Date.isNull() ? QString() : l.Date.toString(QStringLiteral("dd/MM/yyyy")),
                                 l.Nature, l.Service, l.Compte, MontantToStr(l.Montant),
                                 l.Piece == 0 ? QString() : QString::number(l.Piece), QString::number(l.TypeEnreg),
                                 l.Information});
    ++row;
  }
  MouvementGrid->SetCurrentCell(ColDate, 1);
  // Row 1 may already be current, in which case currentRowChanged does not fire and the panel
  // would keep the text of the previous history.
  if (PanelInfo->isVisibleTo(this)) afficherInfo();
}

void TFrameHistoriqueMouvement::MouvementGridDblClick() {
  if (OnMouvementGridDblClick) OnMouvementGridDblClick();
  else OuvrirMouvement();
}

int TFrameHistoriqueMouvement::piece(int row) const {
  // Zero stands for nothing to act on: the title row, no selection, or a blank cell, since toInt
  // gives 0 on an empty text.
  return row < 1 ? 0 : MouvementGrid->Cells(ColPiece, row).toInt();
}

void TFrameHistoriqueMouvement::OuvrirMouvement() {
  const int row = MouvementGrid->Row();
  const int id = piece(row);
  if (id == 0) return;
  OuvrirMouvementParType(MouvementGrid->Cells(ColType, row).toInt(), id);
}

// The grid is not reloaded here: after true, the caller must call Load again or the deleted
// movement stays listed.
bool TFrameHistoriqueMouvement::SupprimerMouvement() {
  const int row = MouvementGrid->Row();
  const int id = piece(row);
  if (id == 0) return false;
  return SupprimerMouvementParType(MouvementGrid->Cells(ColType, row).toInt(), id);
}

bool TFrameHistoriqueMouvement::ContientMouvements() const {
  // Row 0 is skipped because its title in this column, "N°Enreg.", is not empty.
  for (int row = 1; row < MouvementGrid->RowCount(); ++row)
    if (!MouvementGrid->Cells(ColPiece, row).isEmpty()) return true;
  return false;
}

QString TFrameHistoriqueMouvement::Cells(int col, int row) const { return MouvementGrid->Cells(col, row); }

// A host that marks a row must leave ColPiece and ColType alone, since opening and deleting read
// them.
void TFrameHistoriqueMouvement::SetCells(int col, int row, const QString& text) { MouvementGrid->SetCells(col, row, text); }

void TFrameHistoriqueMouvement::ImageShowInfoClick() {
  // Row changes do not update the text while the panel is closed, so it is refreshed before
  // showing.
  afficherInfo();
  PanelInfo->show();
  ImageShowInfo->hide();
  ImageCloseInfos->show();
}

void TFrameHistoriqueMouvement::ButtonCloseInfoClick() {
  PanelInfo->hide();
  ImageCloseInfos->hide();
  ImageShowInfo->show();
}

void TFrameHistoriqueMouvement::afficherInfo() {
  const int row = MouvementGrid->Row();
  PanelInfo->setText(row < 1 ? QString() : MouvementGrid->Cells(ColInfo, row));
}
