#include "foundation/ui/recherche_grid_form.h"
#include "foundation/common/messages.h"
#include "foundation/data/dataset_utils.h"
#include "foundation/ui/grid_search_support.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/base/errors.h"
#include "platform/data/client_dataset.h"
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

const QColor TFRechercheGrid::CouleurRecherche(255, 251, 240);

TFRechercheGrid::TFRechercheGrid(QWidget* parent) : TFormModale(parent) {
  setObjectName(QStringLiteral("FRechercheGrid"));
  setWindowTitle(QStringLiteral("Recherche d'un enregistrement"));
  setMinimumWidth(400);
  resize(400, 360);

  DBGrid1 = new TZyldbGrid(this);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->SetReadOnly(true);
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  DBGrid1->horizontalHeader()->setSectionsClickable(true);

  const GridSearch::BarreRecherche barre = GridSearch::CreerBarreRecherche(this);
  PanelBas = barre.PanelBas;
  SkinLabel1 = barre.SkinLabel1;
  Edit1 = barre.Edit1;
  Valider = barre.Valider;
  Annuler = barre.Annuler;
  Valider->setDefault(true);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(DBGrid1, 1);
  layout->addWidget(PanelBas);

  connect(Valider, &QPushButton::clicked, this, [this] { Choisir(); });
  connect(Annuler, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
  // The grid follows the dataset on the first click, which may rebuild its
  // rows before the double click: the window reads the click itself.
  DBGrid1->viewport()->installEventFilter(this);
  connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { titreClick(c); });
  connect(Edit1, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (dataset_) GridSearch::ChercherPrefixe(*dataset_, GridSearch::ChampDeColonne(*DBGrid1, colonneRecherche_), text);
  });
}

TFRechercheGrid::~TFRechercheGrid() {
  DBGrid1->SetDataSet(nullptr);
  restaurerTri();
}

void TFRechercheGrid::restaurerTri() {
  if (!dataset_) return;
  // The caller's own index definitions come back with its order.
  dataset_->IndexDefs() = indexDefs_;
  if (!indexName_.isEmpty())
    dataset_->SetIndexName(indexName_);
  else
    dataset_->SetIndexFieldNames(indexFieldNames_);
}

int TFRechercheGrid::AfficherDataset(ClientDataSet* dataset, bool modal) {
  dataset_ = dataset;
  if (dataset && !dataset->Active()) dataset->Open();
  if (dataset) {
    indexDefs_ = dataset->IndexDefs();
    indexName_ = dataset->IndexName();
    indexFieldNames_ = dataset->IndexFieldNames();
  }
  DBGrid1->SetDataSet(dataset);
  const int total = GridSearch::LimiterColonnes(*DBGrid1);
  resize(qMax(minimumWidth(), total + 50), height());
  SetColonneRecherche(0);
  if (modal) return exec();
  show();
  return ModalResult::mrNone;
}

void TFRechercheGrid::SetColonneRecherche(int column) {
  colonneRecherche_ = column;
  GridSearch::ColorerColonneRecherche(*DBGrid1, column, CouleurRecherche);
  SkinLabel1->setText(GridSearch::ChampDeColonne(*DBGrid1, column));
}

void TFRechercheGrid::titreClick(int column) {
  const QString field = GridSearch::ChampDeColonne(*DBGrid1, column);
  if (!dataset_ || field.isEmpty()) return;
  ToggleDataSetSort(*dataset_, field);
  SetColonneRecherche(column);
  Edit1->clear();
  Edit1->setFocus();
}

void TFRechercheGrid::Choisir() {
  if (!dataset_ || !dataset_->Active() || dataset_->IsEmpty()) return;
  const Field* id = dataset_->FindField(QStringLiteral("ID"));
  if (!id || id->IsNull()) return;
  idChoisi_ = id->AsInteger();
  SetModalResult(ModalResult::mrOk);
}

bool TFRechercheGrid::eventFilter(QObject* watched, QEvent* event) {
  if (watched == DBGrid1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QModelIndex index = DBGrid1->indexAt(mouse->position().toPoint());
    if (index.isValid()) {
      // The row double-clicked is the one chosen.
      DBGrid1->setCurrentIndex(index);
      Choisir();
      return true;
    }
  }
  return TFormModale::eventFilter(watched, event);
}

void TFRechercheGrid::showEvent(QShowEvent* event) {
  TFormModale::showEvent(event);
  if (dataset_ && !dataset_->Active()) dataset_->Open();
  QPalette palette = Edit1->palette();
  palette.setColor(QPalette::Base, CouleurRecherche);
  Edit1->setPalette(palette);
  Edit1->setFocus();
}

void TFRechercheGrid::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Pause && event->modifiers().testFlag(Qt::ControlModifier)) {
    SetModalResult(ModalResult::mrCancel);
    return;
  }
  TFormModale::keyPressEvent(event);
}
