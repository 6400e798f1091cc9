/*
 * Shows the echelon amounts held by a data module in a grid, with two data-bound boxes above it.
 * Lier must be called once the frame is built: it attaches the grid to the module's dataset and
 * the boxes to the parameters row. From then on the hidden ECHELON box acts as a switch, its state
 * showing or hiding the rest. Saving is left to the module.
 */
#include "admin/frame_echelons.h"
#include "admin/param_generaux_dm.h"
#include "foundation/ui/zyl_db_check_box.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

TFrameEchelonsInternats::TFrameEchelonsInternats(TParamGenerauxDM& dm, QWidget* parent) : QWidget(parent), dm_(dm) {
  setObjectName(QStringLiteral("FrameEchelonsInternats"));
  CheckEchelon = new TZylDBCheckBox(this);
  CheckEchelon->setObjectName(QStringLiteral("CheckEchelon"));
  CheckEchelon->setText(QStringLiteral("Utiliser echelons"));
  // Hidden but still bound to its field: its checked state and its toggled signal drive
  // MajVisibilite.
  CheckEchelon->hide();
  CheckDeductible = new TZylDBCheckBox(this);
  CheckDeductible->setObjectName(QStringLiteral("CheckDeductible"));
  CheckDeductible->setText(QStringLiteral("Déductible"));
  // Deducted: 0 in ECHELONPAYE.
  CheckDeductible->SetValueChecked(QStringLiteral("0"));
  CheckDeductible->SetValueUnchecked(QStringLiteral("1"));
  GrilleEchelons = new TZyldbGrid(this);
  GrilleEchelons->setObjectName(QStringLiteral("GrilleEchelons"));
  GrilleEchelons->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* haut = new QHBoxLayout;
  haut->addWidget(CheckEchelon);
  haut->addWidget(CheckDeductible);
  haut->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(haut);
  layout->addWidget(GrilleEchelons, 1);
  connect(CheckEchelon, &QCheckBox::toggled, this, [this] { MajVisibilite(); });
}

// The dataset belongs to dm_, which must outlive this frame. A filter left on it would hide rows
// from whoever uses it next.
TFrameEchelonsInternats::~TFrameEchelonsInternats() {
  // The scale's filter is this frame's only.
  dm_.EchelonsCDS.SetFiltered(false);
  dm_.EchelonsCDS.SetFilter(QString());
}

void TFrameEchelonsInternats::Lier(DataSet* paramBourses) {
  // Comes first because its result decides whether the INTERNAT column is added below.
  internat_ = dm_.LierEchelons();
  QList<TColonneGrille> colonnes{{QStringLiteral("ID"), QStringLiteral("N°"), 40, true},
                                {QStringLiteral("MONTANT"), QStringLiteral("Montant"), 80},
                                {QStringLiteral("MERITE"), QStringLiteral("Mérite Mt"), 80}};
  if (internat_) colonnes << TColonneGrille{QStringLiteral("INTERNAT"), QStringLiteral("Internat"), 80};
  GrilleEchelons->SetDataSet(&dm_.EchelonsCDS);
  GrilleEchelons->SetColonnes(colonnes);
  CheckEchelon->SetDataField(QStringLiteral("ECHELON"));
  CheckEchelon->SetDataSet(paramBourses);
  CheckDeductible->SetDataField(QStringLiteral("ECHELONPAYE"));
  CheckDeductible->SetDataSet(paramBourses);
  // Called explicitly because toggled is emitted only on a change: a box that was unchecked and
  // stays so after binding would leave the grid visible.
  MajVisibilite();
}

void TFrameEchelonsInternats::Enregistrer() { dm_.EnregistrerEchelons(); }

void TFrameEchelonsInternats::MajVisibilite() {
  const bool echelon = CheckEchelon->isChecked();
  CheckDeductible->setVisible(echelon);
  GrilleEchelons->setVisible(echelon);
}
