/*
 * Builds a modal window that shows a dataset in a grid above a search bar and keeps one column as
 * the target of the search. AttacherDataset binds the data and targets column 0, a title click
 * sorts and then changes the target, and each change of the typed text looks for a prefix in the
 * target column. The target index, its colour and its label change together in
 * SetColonneRecherche.
 */
#include "foundation/ui/grid_search_form.h"
#include "foundation/data/dataset_utils.h"
#include "foundation/ui/grid_search_support.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/data/client_dataset.h"
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

TFormGrilleRecherche::TFormGrilleRecherche(QWidget* parent, const QColor& couleurRecherche)
    : TFormModale(parent), couleurRecherche_(couleurRecherche) {
  setWindowTitle(QStringLiteral("Recherche d'un enregistrement"));
  setMinimumWidth(400);
  resize(400, 360);

  DBGrid1 = new TZyldbGrid(this);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->horizontalHeader()->setSectionsClickable(true);
  const GridSearch::BarreRecherche barre = GridSearch::CreerBarreRecherche(this);
  PanelBas = barre.PanelBas;
  SkinLabel1 = barre.SkinLabel1;
  Edit1 = barre.Edit1;
  Valider = barre.Valider;
  Annuler = barre.Annuler;
  QPalette palette = Edit1->palette();
  palette.setColor(QPalette::Base, couleurRecherche_);
  Edit1->setPalette(palette);

  Disposition = new QVBoxLayout(this);
  Disposition->setContentsMargins(0, 0, 0, 0);
  Disposition->setSpacing(0);
  Disposition->addWidget(DBGrid1, 1);
  Disposition->addWidget(PanelBas);

  connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { TitreClick(c); });
  connect(Edit1, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (dataset_) GridSearch::ChercherPrefixe(*dataset_, GridSearch::ChampDeColonne(*DBGrid1, colonneRecherche_), text);
  });
}

// Detaches the grid while it still exists: Qt deletes the child widgets only after this body has
// run.
TFormGrilleRecherche::~TFormGrilleRecherche() { DBGrid1->SetDataSet(nullptr); }

DataSet* TFormGrilleRecherche::Dataset() const { return dataset_.data(); }

int TFormGrilleRecherche::AttacherDataset(DataSet* dataset) {
  dataset_ = dataset;
  if (dataset && !dataset->Active()) dataset->Open();
  DBGrid1->SetDataSet(dataset);
  // Comes before the search column is set, because colouring works on the column list that this
  // call completes.
  const int total = GridSearch::LimiterColonnes(*DBGrid1);
  SetColonneRecherche(0);
  return total;
}

void TFormGrilleRecherche::SetColonneRecherche(int column) {
  colonneRecherche_ = column;
  GridSearch::ColorerColonneRecherche(*DBGrid1, column, couleurRecherche_);
  SkinLabel1->setText(GridSearch::ChampDeColonne(*DBGrid1, column));
}

void TFormGrilleRecherche::TitreClick(int column) {
  const QString field = GridSearch::ChampDeColonne(*DBGrid1, column);
  // The pointer turns null if the dataset is destroyed first, and the field is empty when the
  // column is out of range.
  if (!dataset_ || field.isEmpty()) return;
  // Only a client dataset sorts in memory; another one is searched as it comes.
  if (dynamic_cast<ClientDataSet*>(dataset_.data())) ToggleDataSetSort(*dataset_, field);
  SetColonneRecherche(column);
  // Clearing fires textChanged with an empty text, which ChercherPrefixe ignores, so the current
  // row stays.
  Edit1->clear();
  Edit1->setFocus();
}

void TFormGrilleRecherche::showEvent(QShowEvent* event) {
  TFormModale::showEvent(event);
  // After the skin, which would give the edit its own colours.
  QPalette palette = Edit1->palette();
  palette.setColor(QPalette::Base, couleurRecherche_);
  Edit1->setPalette(palette);
  Edit1->setFocus();
}
