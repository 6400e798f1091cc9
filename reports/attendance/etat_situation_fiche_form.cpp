/*
 * Lets the user tick services, then fills a dataset for one individual and shows it through a
 * report template. The constructor prepares the widgets and the dataset's structure, the first
 * display fills the service list, and each click reads the ticked ids back to refill the dataset
 * and load a new report. The report is bound to the form's own dataset by address, so both are
 * members of the form.
 */
#include "reports/attendance/etat_situation_fiche_form.h"
#include "finance/cdm_monnaie.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/report_run.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "platform/base/texte_utf8.h"
#include "reports/attendance/situation_fiche.h"
#include "reports/framework/modele_etat_form.h"
#include "reports/repertoire_etats.h"
#include "reports/dm.h"
#include "platform/report/report_path.h"
#include "platform/report/report.h"
#include <QtCore/QSet>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <memory>


TEtatSituationFicheForm::TEtatSituationFicheForm(QWidget* parent, int individu) : TFormModale(parent), Individu(individu) {
  setObjectName(S("EtatSituationFicheForm"));
  setWindowTitle(S("Situation fiche"));
  auto* groupe = new QGroupBox(S("Services"), this);
  auto* lg = new QVBoxLayout(groupe);
  Services = new TZylCheckListBox(groupe);
  Services->setObjectName(S("Services"));
  lg->addWidget(Services);
  Visualiser = new QPushButton(S("Visualiser"), this);
  Visualiser->setObjectName(S("Visualiser"));
  auto* racine = new QVBoxLayout(this);
  racine->addWidget(groupe, 1);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  boutons->addWidget(Visualiser);
  racine->addLayout(boutons);
  resize(320, 260);
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
  TSituationFiche::CreerBlocs(PMCDS);
}

// Defined here, where Report is a complete type, because the header only declares it and
// unique_ptr needs the full type to delete it.
TEtatSituationFicheForm::~TEtatSituationFicheForm() = default;


// Qt sends this event again after a hide; the flag limits the filling to the first one, so the
// user's ticks survive.
void TEtatSituationFicheForm::showEvent(QShowEvent* event) {
  TFormModale::showEvent(event);
  if (!montre_) {
    montre_ = true;
    FormShow();
  }
}

void TEtatSituationFicheForm::FormShow() {
  Services->Clear();
  // The services in use, as the wallet module reads them.
  TCDMMonnaie monnaie(nullptr, nullptr, nullptr, false);
  // Ids are stored as text: service 1 becomes a ticked "1", service 3 an unticked "3".
  for (const auto& [id, texte] : TSituationFiche::Services(monnaie)) {
    if (id == 1)
      Services->AjouterItemCoche(QString::number(id), texte);
    else
      Services->AjouterItem(QString::number(id), texte);
  }
}

void TEtatSituationFicheForm::VisualiserClick() {
  QSet<int> services;
  for (const QString& id : Services->GetCheckedIDs()) services.insert(id.toInt());
  TSituationFiche::Remplir(Individu, services, PMCDS);
  // The assignment destroys the previous report, so a pointer obtained earlier from Rapport() is
  // no longer valid after this.
  etat_ = std::make_unique<Report>(
      TFModelEtat::ChargerFichierEtat(ReportPath::resolve(GetRepertoireEtats(), S("General\\SituationFiche"))));
  Report& etat = *etat_;
  etat.setVariableIfDeclared(S("nomprenom"), TSituationFiche::NomPrenom(Individu));
  // The shared header prints the header establishment.
  if (DM() != nullptr) etat.bindDataset(S("header"), &DM()->CDSCoordEtab);
  etat.bindDataset(S("main"), &PMCDS);
  if (MontrerEtat)
    MontrerEtat(etat);
  else
    RunReport(this, PMCDS, etat);
}
