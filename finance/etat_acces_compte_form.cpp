/*
 * Lays out a report window with a period, a sort choice and one button, then turns those choices
 * into a printed list. The constructor creates the controls and prepares both datasets once. Each
 * click reads the controls, refills the display dataset from the source dataset, and passes that
 * same display dataset to the template, to the export and to the run, so all three work on the
 * same rows.
 */
#include "finance/etat_acces_compte_form.h"
#include "reports/framework/disposition_etats.h"
#include "finance/acces_comptes.h"
#include "foundation/data/global_connection.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/zyl_radio_group.h"
#include "foundation/ui/report_run.h"
#include "platform/base/texte_utf8.h"
#include "platform/report/report.h"
#include "reports/dm.h"
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

QString CheminModeleAccesCompte() { return S("General\\AccesCompte"); }

TFEtatAccesCompte::TFEtatAccesCompte(QWidget* parent) : TFModelEtat(parent) {
  setObjectName(S("FEtatAccesCompte"));
  setWindowTitle(S("Accès aux comptes"));
  // The archive frame sits at the top right, above the selections.
  auto* racine = DispositionEtats::Racine(this);
  auto* cadrePeriode = new QGroupBox(S("Période"), this);
  auto* lPeriode = new QVBoxLayout(cadrePeriode);
  Periode = new TZylDateBetweenPanel(cadrePeriode);
  Periode->setObjectName(S("Periode"));
  Periode->Fieldname = S("DATE_MODIF");
  Periode->FieldLabel = S("Période");
  lPeriode->addWidget(Periode);
  racine->addWidget(cadrePeriode);
  RadioGroupTri = new TZylRadioGroup(this);
  RadioGroupTri->setObjectName(S("RadioGroupTri"));
  RadioGroupTri->setTitle(S("Tri d'impression"));
  // Buttons are added in the order of TrisAccesCompte(), and the click handler passes on the
  // chosen position, not the caption. Reordering that list therefore changes what each index means
  // to RemplirLignesAccesCompte.
  for (const auto& [titre, champs] : TrisAccesCompte()) RadioGroupTri->AjouterTri(titre, champs);
  // Selected after the loop, once the choices exist, so the first sort is the default.
  RadioGroupTri->SetItemIndex(0);
  racine->addWidget(RadioGroupTri);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  Visualiser = new QPushButton(S("Visualiser"), this);
  Visualiser->setObjectName(S("Visualiser"));
  boutons->addWidget(Visualiser);
  racine->addLayout(boutons);
  racine->addStretch(1);
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));

  BindToGlobalConnection(SourceCDS);
  CreerLignesAccesCompte(AffichageCDS);
}

TFEtatAccesCompte::~TFEtatAccesCompte() = default;

void TFEtatAccesCompte::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  Lignes = RemplirLignesAccesCompte(SourceCDS, AffichageCDS, Periode->EditDebut()->Date(), Periode->EditFin()->Date(),
                                    RadioGroupTri->ItemIndex());
  Report& etat = ChargerEtat(CheminModeleAccesCompte());
  etat.setVariableIfDeclared(S("Title"), windowTitle());
  etat.setVariableIfDeclared(S("Tri"), RadioGroupTri->GetSelectedCaption());
  etat.setVariableIfDeclared(S("Selections"), TexteSelections({Periode->GetSelectionLabel(QString())}));
  // The report and the export receive the address of a member, which outlives this method; a local
  // dataset would be gone once the handler returned.
  etat.bindDataset(S("main"), &AffichageCDS);
  SetExportDataSet(&AffichageCDS);
  RunReport(this, AffichageCDS, etat);
}
