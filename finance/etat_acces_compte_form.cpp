#include "finance/etat_acces_compte_form.h"
#include "finance/acces_comptes.h"
#include "foundation/common/files_folders.h"
#include "foundation/data/global_connection.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/zyl_radio_group.h"
#include "platform/base/sql_quote.h"
#include "reports/model_etat_form.h"
#include "reports/repertoire_etats.h"
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {
QString S(const char* t) { return QString::fromUtf8(t); }

// The report's own preview: the list of its rows.
class TEtatAccesCompte : public TFApercuPeint {
public:
  explicit TEtatAccesCompte(QWidget* parent) : TFApercuPeint(parent) {
    setObjectName(S("FEtatAccesCompteApercu"));
    setWindowTitle(S("Accès aux comptes"));
  }
};
}  // namespace

QString CheminModeleAccesCompte() { return ConcatChemin(GetRepertoireEtats(), S("General/AccesCompte.frf")); }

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
  Etat = std::make_unique<TEtatAccesCompte>(this);
  const QList<QPair<QString, QString>> titres{{S("Badge"), S("Badge")},           {S("NomPrenom"), S("Nom Prénom")},
                                              {S("Service"), S("Service")},       {S("ValeurModif"), S("Valeur modifiée")},
                                              {S("OldValue"), S("Ancienne")},     {S("NewValue"), S("Nouvelle")},
                                              {S("Date"), S("Date")},             {S("login"), S("Login")}};
  for (const auto& [champ, titre] : titres) Etat->SetTitreColonne(champ, titre);
}

TFEtatAccesCompte::~TFEtatAccesCompte() = default;

int TFEtatAccesCompte::VisualiserClick(bool montrer) {
  const int n = RemplirLignesAccesCompte(SourceCDS, AffichageCDS, Periode->EditDebut()->Date(),
                                         Periode->EditFin()->Date(), RadioGroupTri->ItemIndex());
  Etat->SetModele(CheminModeleAccesCompte());
  Etat->ViderVariables();
  Etat->SetVariable(S("Tri"), QuotedStr(RadioGroupTri->GetSelectedCaption()));
  Etat->SetVariable(S("Selections"), QuotedStr(S("Sélections\r\n") + Periode->GetSelectionLabel(S("\r\n"))));
  Etat->SetDataSet(&AffichageCDS);
  Etat->Preparer();
  if (montrer) Etat->exec();
  return n;
}
