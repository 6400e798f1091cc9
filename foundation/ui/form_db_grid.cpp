#include "foundation/ui/form_db_grid.h"
#include "foundation/common/messages.h"
#include "foundation/data/dataset_utils.h"
#include "foundation/ui/grid_search_support.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/base/errors.h"
#include "platform/base/user_interaction.h"
#include "platform/data/client_dataset.h"
#include <QtGui/QScreen>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

const QColor TFormDBGrid::CouleurRecherche(214, 218, 176);

TFormDBGrid::TFormDBGrid(QWidget* parent) : TFormModale(parent) {
  setObjectName(QStringLiteral("FormDBGrid"));
  setWindowTitle(QStringLiteral("Recherche d'un enregistrement"));
  setMinimumWidth(400);
  if (QScreen* s = screen()) setMaximumWidth(qMax(400, s->availableGeometry().width() - 100));
  resize(400, 360);

  PanelTrier = new QLabel(QStringLiteral("Nota : Cliquer sur le titre d'une colonne pour trier sur la colonne"), this);
  PanelTrier->setObjectName(QStringLiteral("PanelTrier"));
  PanelTrier->hide();
  DBGrid1 = new TZyldbGrid(this);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->horizontalHeader()->setSectionsClickable(true);

  const GridSearch::BarreRecherche barre = GridSearch::CreerBarreRecherche(this);
  PanelBas = barre.PanelBas;
  SkinLabel1 = barre.SkinLabel1;
  Edit1 = barre.Edit1;
  Valider = barre.Valider;
  Annuler = barre.Annuler;
  QPalette editPalette = Edit1->palette();
  editPalette.setColor(QPalette::Base, CouleurRecherche);
  Edit1->setPalette(editPalette);
  // Enter belongs to the grid's editor: only a click validates.
  Valider->setAutoDefault(false);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(PanelTrier);
  layout->addWidget(DBGrid1, 1);
  layout->addWidget(PanelBas);

  connect(Valider, &QPushButton::clicked, this, [this] { ValiderClick(); });
  connect(Annuler, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
  connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { titreClick(c); });
  connect(Edit1, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (dataset_) GridSearch::ChercherPrefixe(*dataset_, GridSearch::ChampDeColonne(*DBGrid1, colonneRecherche_), text);
  });
}

TFormDBGrid::~TFormDBGrid() { DBGrid1->SetDataSet(nullptr); }

int TFormDBGrid::AfficherDataset(DataSet* dataset, bool modal) {
  dataset_ = dataset;
  if (dataset && !dataset->Active()) dataset->Open();
  DBGrid1->SetDataSet(dataset);
  const int total = GridSearch::LimiterColonnes(*DBGrid1);
  resize(qBound(minimumWidth(), total + 50, maximumWidth()), height());
  SetColonneRecherche(0);
  PanelTrier->setVisible(dynamic_cast<ClientDataSet*>(dataset) != nullptr);
  if (modal) return exec();
  show();
  return ModalResult::mrNone;
}

int TFormDBGrid::AfficherColonnes(DataSet* dataset, const QStringList& fieldNames, bool modal,
                                  const QList<bool>& readOnly, const QStringList& titles) {
  if (!fieldNames.isEmpty()) {
    QList<TColonneGrille> colonnes;
    for (int i = 0; i < fieldNames.size(); ++i)
      colonnes.append({fieldNames[i], titles.value(i), 0, readOnly.value(i, false)});
    DBGrid1->SetColonnes(colonnes);
  }
  return AfficherDataset(dataset, modal);
}

void TFormDBGrid::SetColonneRecherche(int column) {
  colonneRecherche_ = column;
  GridSearch::ColorerColonneRecherche(*DBGrid1, column, CouleurRecherche);
  SkinLabel1->setText(GridSearch::ChampDeColonne(*DBGrid1, column));
}

void TFormDBGrid::titreClick(int column) {
  const QString field = GridSearch::ChampDeColonne(*DBGrid1, column);
  if (!dataset_ || field.isEmpty()) return;
  if (dynamic_cast<ClientDataSet*>(dataset_.data())) ToggleDataSetSort(*dataset_, field);
  SetColonneRecherche(column);
  Edit1->clear();
  Edit1->setFocus();
}

void TFormDBGrid::ValiderClick() {
  if (!dataset_) {
    SetModalResult(ModalResult::mrOk);
    return;
  }
  auto* client = dynamic_cast<ClientDataSet*>(dataset_.data());
  QString refus;
  try {
    if (dataset_->IsEditing()) dataset_->Post();
    if (client) {
      // The first refusal is the one shown; the caller's own handler still decides.
      const ClientDataSet::ReconcileErrorEvent previous = client->OnReconcileError;
      client->OnReconcileError = [&refus, &previous](ClientDataSet& ds, const UpdateError& e) {
        if (refus.isEmpty()) refus = e.message;
        return previous ? previous(ds, e) : ReconcileAction::Skip;
      };
      int refused = 0;
      try {
        refused = client->ApplyUpdates(0);
      } catch (...) {
        client->OnReconcileError = previous;
        throw;
      }
      client->OnReconcileError = previous;
      if (refused > 0 && refus.isEmpty()) refus = QStringLiteral("Modifications refusées par la base de données");
    }
  } catch (const Error& e) {
    refus = e.message();
  } catch (const std::exception& e) {
    refus = QString::fromUtf8(e.what());
  }
  if (!refus.isEmpty()) {
    // The edits stay in the grid so that the user can correct them or cancel.
    UserInteraction::get().systemMessage(refus, windowTitle(), MessageKind::Error);
    return;
  }
  SetModalResult(ModalResult::mrOk);
}

void TFormDBGrid::showEvent(QShowEvent* event) {
  TFormModale::showEvent(event);
  Edit1->setFocus();
}

void ShowFormDBGrid(DataSet* dataset, const QString& caption) {
  TFormDBGrid form;
  if (!caption.isEmpty()) form.setWindowTitle(caption);
  form.AfficherDataset(dataset, true);
}

void AfficheDataSetGrille(DataSet* dataset, const QString& caption) { ShowFormDBGrid(dataset, caption); }
