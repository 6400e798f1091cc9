#include "finance/etat_acces_compte_form.h"
#include "finance/acces_comptes.h"
#include "foundation/data/global_connection.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/zyl_radio_group.h"
#include "foundation/ui/report_run.h"
#include "platform/report/report.h"
#include "platform/report/report_path.h"
#include "reports/dm.h"
#include "reports/framework/modele_etat_form.h"
#include "reports/repertoire_etats.h"
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {
QString S(const char* t) { return QString::fromUtf8(t); }
}  // namespace

QString CheminModeleAccesCompte() { return S("General\\AccesCompte"); }

TFEtatAccesCompte::TFEtatAccesCompte(QWidget* parent) : QDialog(parent) {
  setObjectName(S("FEtatAccesCompte"));
  setWindowTitle(S("Accès aux comptes"));
  auto* racine = new QVBoxLayout(this);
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
  for (const auto& [titre, champs] : TrisAccesCompte()) RadioGroupTri->AjouterTri(titre, champs);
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

int TFEtatAccesCompte::VisualiserClick() {
  const int n = RemplirLignesAccesCompte(SourceCDS, AffichageCDS, Periode->EditDebut()->Date(),
                                         Periode->EditFin()->Date(), RadioGroupTri->ItemIndex());
  Etat = std::make_unique<Report>(
      TFModelEtat::ChargerFichierEtat(ReportPath::resolve(GetRepertoireEtats(), CheminModeleAccesCompte())));
  Etat->setVariableIfDeclared(S("Title"), windowTitle());
  Etat->setVariableIfDeclared(S("Tri"), RadioGroupTri->GetSelectedCaption());
  Etat->setVariableIfDeclared(S("Selections"), TFModelEtat::TexteSelections({Periode->GetSelectionLabel(QString())}));
  // The shared header prints the header establishment.
  if (DM() != nullptr) Etat->bindDataset(S("header"), &DM()->CDSCoordEtab);
  Etat->bindDataset(S("main"), &AffichageCDS);
  RunReport(this, AffichageCDS, *Etat);
  return n;
}
