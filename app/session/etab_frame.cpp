/*
 * Shows the establishments as a check list and carries the ticks back to the shared selection. The
 * constructor loads the rows from the database and ticks those the selection currently shows.
 * Valider goes the other way: unticked rows become the excluded list, which is then saved. The
 * selection is held by reference and must outlive the frame; ticking alone changes nothing in it.
 */
#include "app/session/etab_frame.h"
#include "app/session/etab_selected.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "platform/data/ib_database.h"
#include "platform/data/sql_connection.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QVBoxLayout>

TFrameSelectEtab::TFrameSelectEtab(TEtabSelected& etab, QWidget* parent) : QWidget(parent), etab_(etab) {
  setObjectName(QStringLiteral("FrameSelectEtab"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  group_ = new QGroupBox(QStringLiteral("Etablissement : Individus à afficher"), this);
  outer->addWidget(group_);
  auto* layout = new QVBoxLayout(group_);

  ListBoxEtablissements = new TZylDatasetCheckListBox(group_);
  ListBoxEtablissements->setObjectName(QStringLiteral("ListBoxEtablissements"));
  ListBoxEtablissements->SetFieldname(QStringLiteral("ETABLISSEMENT"));
  ListBoxEtablissements->SetFieldLabel(QStringLiteral("Etablissement"));
  layout->addWidget(ListBoxEtablissements);

  CheckBoxCommensaux = new QCheckBox(QStringLiteral("Commensaux de tous les établissements"), group_);
  CheckBoxCommensaux->setObjectName(QStringLiteral("CheckBoxCommensaux"));
  layout->addWidget(CheckBoxCommensaux);

  // A dataset of the frame's own on the selection's connection: the list
  // keeps it, and the selection's dataset is reused by every rebuild.
  reference_ = new TZylClientDataSet(this);
  // The SQL connection wins when both are bound. With neither, the data set gets no connection
  // before the load below.
  if (etab.DataSet().BoundSQLConnection())
    reference_->SetConnection(static_cast<QObject*>(etab.DataSet().BoundSQLConnection()));
  else if (etab.DataSet().BoundIBDatabase())
    reference_->SetConnection(static_cast<QObject*>(etab.DataSet().BoundIBDatabase()));
  reference_->SetText(QStringLiteral("select id,designation from ETABLISSEMENT order by designation "));
  ListBoxEtablissements->LoadDataset(*reference_, true);

  CheckListItems& items = ListBoxEtablissements->Items();
  // Ticks are matched by identifier, not by row: this list is sorted by designation, the
  // selection's is not.
  for (int row = 0; row < items.Count(); ++row) items.SetChecked(row, etab.EstSelectionne(items.ID(row)));
  CheckBoxCommensaux->setChecked(etab.AfficheCommensaux);
}

TFrameSelectEtab::~TFrameSelectEtab() = default;

void TFrameSelectEtab::Valider() {
  const CheckListItems& items = ListBoxEtablissements->Items();
  QStringList unticked;
  for (int row = 0; row < items.Count(); ++row)
    if (!items.IsChecked(row)) unticked << items.ID(row);
  // This reruns a select that may throw, so it comes first: after a failure the commensals option
  // is unchanged and nothing is written. Unticking "-1" and "1" passes the text -1,1.
  etab_.SetNonSelectionnes(EtabListToCommaText(unticked));
  etab_.AfficheCommensaux = CheckBoxCommensaux->isChecked();
  etab_.EnregistrerSelection();
}
