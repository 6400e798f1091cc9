/*
 * Shows one individual's monthly quotient rows in a read-only grid and leads from a row to its
 * receipt. Ouvrir fills the client dataset and then hands it to the model that feeds the view. A
 * click travels the other way, from view row to dataset record to receipt id, so view, model and
 * dataset must keep the same row order. The grid has no rows until Ouvrir has succeeded.
 */
#include "aids/quotient/qf_mois_individu_frame.h"
#include "aids/quotient/quotient_mois.h"
#include "app/window_classes.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/ui/ligne_courante.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/ui/dataset_model.h"
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableView>
#include <QtWidgets/QVBoxLayout>

TQFMoisIndividuFrame::TQFMoisIndividuFrame(QWidget* parent) : QFrame(parent) {
  setObjectName(S("QFMoisIndividuFrame"));
  BindToGlobalConnection(QFMoisIndivCDS);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  gridQFMoisIndiv = new QTableView(this);
  gridQFMoisIndiv->setObjectName(S("gridQFMoisIndiv"));
  gridQFMoisIndiv->verticalHeader()->setVisible(false);
  gridQFMoisIndiv->setEditTriggers(QAbstractItemView::NoEditTriggers);
  gridQFMoisIndiv->setSelectionBehavior(QAbstractItemView::SelectRows);
  l->addWidget(gridQFMoisIndiv);
  modele_ = new DataSetModel(this);
  modele_->SetColumns({{S("ANNEE_SCOLAIRE"), S("Année"), 6, true},
                       {S("MOIS"), S("Mois"), 4, true},
                       {S("MONTANT"), S("Montant"), 9, true},
                       {S("PAYE"), S("Payé"), 9, true},
                       {S("BOURSES"), S("Bourses"), 9, true},
                       {S("AIDES"), S("Aides"), 9, true},
                       {S("RO"), S("RO"), 9, true},
                       {S("N_REPAS"), S("Repas"), 5, true},
                       {S("DELTA_SA"), S("Transfert"), 9, true},
                       {S("ENCAISSE_MONTANT"), S("Encaissement"), 13, true},
                       {S("DATE_SOLDER"), S("Date"), 21, true}});
  // The model stays the grid's (set again, it is kept): the month
  // highlighted is the record, however it was reached.
  gridQFMoisIndiv->setModel(modele_);
  SuivreLigneCourante(*gridQFMoisIndiv, *modele_);
  connect(gridQFMoisIndiv, &QTableView::clicked, this,
          [this](const QModelIndex& i) { gridQFMoisIndivCellClick(i.row(), i.column()); });
  connect(gridQFMoisIndiv, &QTableView::doubleClicked, this,
          [this](const QModelIndex& i) { gridQFMoisIndivDblClick(i.row()); });
}

void TQFMoisIndividuFrame::Ouvrir(int individu) {
  individu_ = individu;
  // Detached before the query, so the rows of the individual shown before cannot stay under the
  // new id if loading fails.
  modele_->SetDataSet(nullptr);
  try {
    TQuotientFamilialProcedureMois::OuvrirMoisIndividu(QFMoisIndivCDS, individu);
  } catch (const std::exception& e) {
    AfficheMessageErreur(MessageException(e));
    return;
  }
  // The fields can be looked up once the dataset is open, and a column absent from the result is
  // skipped. The format is set before the model receives the dataset.
  for (const char* champ : {"MONTANT", "PAYE", "BOURSES", "AIDES", "RO", "DELTA_SA", "ENCAISSE_MONTANT"})
    if (Field* f = QFMoisIndivCDS.FindField(S(champ))) f->DisplayFormat = S("#,##0.00");
  modele_->SetDataSet(&QFMoisIndivCDS);
  gridQFMoisIndiv->setModel(modele_);
  // Widths come after setModel because the header needs its columns first. A ColumnWidth of 9
  // gives 9 * 7 + 12 = 75 pixels.
  for (int c = 0; c < modele_->columnCount(); ++c) gridQFMoisIndiv->setColumnWidth(c, modele_->ColumnWidth(c) * 7 + 12);
}

// Moves the dataset's current record as a side effect: view row 0 is record 1. A closed dataset, a
// row out of range, and a missing or null FINANCES give 0, which ouvrirRecu takes as nothing to
// open.
int TQFMoisIndividuFrame::Recu(int ligne) {
  if (!QFMoisIndivCDS.Active() || ligne < 0 || ligne >= modele_->rowCount()) return 0;
  QFMoisIndivCDS.SetRecNo(ligne + 1);
  const Field* f = QFMoisIndivCDS.FindField(S("FINANCES"));
  return f && !f->IsNull() ? f->AsInteger() : 0;
}

void TQFMoisIndividuFrame::ouvrirRecu(int ligne) {
  const int recu = Recu(ligne);
  if (recu > 0) OuvrirFenetreSurEnregistrement(S("TFEncaissement"), S("Encaissements"), 0, recu);
}

// The column is recognised by its field name, not its position, so the columns can be reordered in
// the constructor without touching this test.
void TQFMoisIndividuFrame::gridQFMoisIndivCellClick(int ligne, int colonne) {
  if (colonne >= 0 && colonne < modele_->columnCount() &&
      modele_->ColumnAt(colonne).fieldName.toLower() == S("encaisse_montant"))
    ouvrirRecu(ligne);
}

void TQFMoisIndividuFrame::gridQFMoisIndivDblClick(int ligne) { ouvrirRecu(ligne); }
