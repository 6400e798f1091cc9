/*
 * Offers the establishments for the report header in a combo box and reloads the header's
 * coordinates when the choice changes. The constructor fills the list from the shared data module;
 * later changes go through ComboEtabChange back to that module. Without a data module the list is
 * not loaded and a change does nothing.
 */
#include "reports/framework/frame_choose_etab.h"
#include "foundation/common/messages.h"
#include "foundation/ui/zyl_combo_box.h"
#include "platform/base/errors.h"
#include "reports/dm.h"
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QLabel>

TFrameChooseEtab::TFrameChooseEtab(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("FrameChooseEtab"));
  Label1 = new QLabel(QStringLiteral("Etablissement à afficher en en tête de l'état "), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  ComboEtab = new TZylDatasetComboBox(this);
  ComboEtab->setObjectName(QStringLiteral("ComboEtab"));
  ComboEtab->SetFieldname(QStringLiteral("id"));
  ComboEtab->SetNoChoiceAllowed(true);
  ComboEtab->SetWithNoneSelection(false);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(4, 2, 4, 2);
  l->setSpacing(2);
  l->addWidget(Label1);
  l->addWidget(ComboEtab);
  if (TDM* dm = DM()) {
    ComboEtab->SetNoChoiceDesignation(QStringLiteral("Etablissement principal : ") + dm->DesignationEtabPrincipal);
    // The dataset belongs to the data module and may already be open, so it is opened only when
    // closed, and left open.
    if (!dm->CDSEtabHeader.Active()) dm->CDSEtabHeader.Open();
    ComboEtab->LoadDataset(dm->CDSEtabHeader);
  }
  // Connected after the load, so that filling the list does not already call OuvrirCoordEtab.
  connect(ComboEtab, &QComboBox::currentIndexChanged, this, [this] { ComboEtabChange(); });
}

TFrameChooseEtab::~TFrameChooseEtab() = default;

void TFrameChooseEtab::ComboEtabChange() {
  try {
    // An Error stops here, since an exception must not leave a slot through Qt's event loop.
    if (TDM* dm = DM()) dm->OuvrirCoordEtab(ComboEtab->GetSelectedIntID());
  } catch (const Error& e) {
    AfficheMessage(e.message());
  }
}
