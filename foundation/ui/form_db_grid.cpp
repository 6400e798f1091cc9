/*
 * Shows a dataset in a searchable grid window and, on OK, writes the edits before closing.
 * AfficherColonnes sets the columns and then joins AfficherDataset, which attaches the dataset,
 * sizes the window and shows it. ValiderClick posts the row being edited, applies a client
 * dataset's changes and gathers a refusal into one text; with a dataset attached, the window
 * closes only if that text is empty.
 */
#include "foundation/ui/form_db_grid.h"
#include "foundation/common/messages.h"
#include "foundation/data/dataset_utils.h"
#include "foundation/ui/grid_search_support.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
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

TFormDBGrid::TFormDBGrid(QWidget* parent) : TFormGrilleRecherche(parent, CouleurRecherche) {
  setObjectName(QStringLiteral("FormDBGrid"));
  // A screen with 1920 available pixels allows 1820; below 500 the floor of 400 applies.
  if (QScreen* s = screen()) setMaximumWidth(qMax(400, s->availableGeometry().width() - 100));

  PanelTrier = new QLabel(QStringLiteral("Nota : Cliquer sur le titre d'une colonne pour trier sur la colonne"), this);
  PanelTrier->setObjectName(QStringLiteral("PanelTrier"));
  PanelTrier->hide();
  Disposition->insertWidget(0, PanelTrier);
  // Enter belongs to the grid's editor: only a click validates.
  Valider->setAutoDefault(false);

  connect(Valider, &QPushButton::clicked, this, [this] { ValiderClick(); });
  connect(Annuler, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
}

TFormDBGrid::~TFormDBGrid() = default;

int TFormDBGrid::AfficherDataset(DataSet* dataset, bool modal) {
  // Attached first, because the total column width it returns sizes the window: columns totalling
  // 600 ask for 650, kept between the minimum and maximum widths.
  const int total = AttacherDataset(dataset);
  resize(qBound(minimumWidth(), total + 50, maximumWidth()), height());
  PanelTrier->setVisible(dynamic_cast<ClientDataSet*>(dataset) != nullptr);
  if (modal) return exec();
  // Without modal the call returns mrNone at once, before the user has answered.
  show();
  return ModalResult::mrNone;
}

int TFormDBGrid::AfficherColonnes(DataSet* dataset, const QStringList& fieldNames, bool modal,
                                  const QList<bool>& readOnly, const QStringList& titles) {
  // value() covers lists shorter than the names: with three names and one title, the second and
  // third columns get an empty title and, without flags, stay editable. An empty name list leaves
  // the grid's columns untouched.
  if (!fieldNames.isEmpty()) {
    QList<TColonneGrille> colonnes;
    for (int i = 0; i < fieldNames.size(); ++i)
      colonnes.append({fieldNames[i], titles.value(i), 0, readOnly.value(i, false)});
    DBGrid1->SetColonnes(colonnes);
  }
  return AfficherDataset(dataset, modal);
}

void TFormDBGrid::ValiderClick() {
  DataSet* dataset = Dataset();
  if (!dataset) {
    SetModalResult(ModalResult::mrOk);
    return;
  }
  auto* client = dynamic_cast<ClientDataSet*>(dataset);
  QString refus;
  try {
    // Posted before the apply so that the row being edited is part of what is written.
    if (dataset->IsEditing()) dataset->Post();
    if (client) {
      // The first refusal is the one shown; the caller's own handler still decides.
      const ClientDataSet::ReconcileErrorEvent previous = client->OnReconcileError;
      // Two refusals \"A\" then \"B\" leave \"A\" in refus. Without a caller's handler, a refused
      // row is answered with Skip.
      client->OnReconcileError = [&refus, &previous](ClientDataSet& ds, const UpdateError& e) {
        if (refus.isEmpty()) refus = e.message;
        return previous ? previous(ds, e) : ReconcileAction::Skip;
      };
      int refused = 0;
      // The temporary handler refers to locals of this block, so it must also be removed when
      // ApplyUpdates throws; the rethrown exception then becomes the refusal text below.
      try {
        refused = client->ApplyUpdates(0);
      } catch (...) {
        client->OnReconcileError = previous;
        throw;
      }
      client->OnReconcileError = previous;
      // A refusal that came without text must still keep the window open, and only a non-empty
      // refus does that.
      if (refused > 0 && refus.isEmpty()) refus = QStringLiteral("Modifications refusées par la base de données");
    }
  } catch (const Error& e) {
    refus = e.message();
  } catch (const std::exception& e) {
    refus = MessageException(e);
  }
  if (!refus.isEmpty()) {
    // The edits stay in the grid so that the user can correct them or cancel.
    UserInteraction::get().systemMessage(refus, windowTitle(), MessageKind::Error);
    return;
  }
  SetModalResult(ModalResult::mrOk);
}

// The form lives on the stack, so it has to be shown modally: a non-modal one would be destroyed
// as soon as this function returned.
void ShowFormDBGrid(DataSet* dataset, const QString& caption) {
  TFormDBGrid form;
  if (!caption.isEmpty()) form.setWindowTitle(caption);
  form.AfficherDataset(dataset, true);
}

void AfficheDataSetGrille(DataSet* dataset, const QString& caption) { ShowFormDBGrid(dataset, caption); }
