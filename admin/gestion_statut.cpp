#include "admin/gestion_statut.h"
#include "admin/references.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/exception_boundary.h"
#include "platform/data/field.h"
#include "app/data/cdm2.h"
#include "app/data/nav_frame.h"
#include "app/session/droits_actions.h"
#include "app/window_classes.h"
#include "platform/data/dataset.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include <QtWidgets/QLabel>

TFGestionStatut::TFGestionStatut(const Creation& creation)
    : TFrmModele(creation), statuts_(CDM2() ? &CDM2()->StatutCDS : nullptr) {
  setObjectName(QStringLiteral("FGestionStatut"));
  setWindowTitle(QStringLiteral("Statut"));
  resize(645, 170);
  NavFrame1 = new TNavFrame(this);
  NavFrame1->move(8, 8);
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setGeometry(8, 95, 629, 66);
  Label1 = new QLabel(QStringLiteral("Désignation"), Panel1);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(10, 10, 90, 22);
  DBEdit1 = new TDBEdit(Panel1);
  DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
  DBEdit1->setGeometry(100, 10, 300, 22);
  Label2 = new QLabel(QStringLiteral("ID"), Panel1);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setGeometry(10, 38, 90, 22);
  DBEdit2 = new TDBEdit(Panel1);
  DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
  DBEdit2->setGeometry(100, 38, 80, 22);
}

TFGestionStatut::~TFGestionStatut() = default;

void TFGestionStatut::FormCreate() {
  TFrmModele::FormCreate();
  NavFrame1->DBLookupComboBox1->SetListSource(statuts_);
  NavFrame1->DBLookupComboBox1->SetListField(QStringLiteral("DESIGNATION"));
  SetMasterDataSet(statuts_);
  NavFrame1->AutoApply = true;
  NavFrame1->PremierControle = DBEdit1;
  DBEdit1->SetDataSet(statuts_);
  DBEdit1->SetDataField(QStringLiteral("DESIGNATION"));
  DBEdit2->SetDataSet(statuts_);
  DBEdit2->SetDataField(QStringLiteral("ID"));
  // The statuses are the installation's parameters: their right adds,
  // changes and deletes them, checked before the navigator moves.
  NavFrame1->RelierBouton(NavFrame1->Ajouter, GuardedClick([this] {
    ExigerDroitFonction(FonctionParametres);
    NavFrame1->AjouterClick();
  }));
  NavFrame1->RelierBouton(NavFrame1->Modifier, GuardedClick([this] {
    ExigerDroitFonction(FonctionParametres);
    NavFrame1->ModifierClick();
  }));
  NavFrame1->RelierBouton(NavFrame1->Valider, GuardedClick([this] {
    if (NavFrame1->Etat == 1 || NavFrame1->Etat == 2) ExigerDroitFonction(FonctionParametres);
    NavFrame1->ValiderClick();
  }));
  // A status still given to individuals or accounts stays.
  NavFrame1->RelierBouton(NavFrame1->Supprimer, GuardedClick([this] {
    ExigerDroitFonction(FonctionParametres);
    if (statuts_ && statuts_->Active() && statuts_->RecordCount() > 0) {
      TZylClientDataSet requete;
      BindToGlobalConnection(requete);
      const QList<TReferenceUtilisee> refs =
          ReferencesUtilisees(requete, QStringLiteral("STATUT"), statuts_->FieldByName(QStringLiteral("ID")).AsInteger());
      if (!refs.isEmpty()) {
        AfficheMessage(
            MessageSuppressionImpossible(statuts_->FieldByName(QStringLiteral("DESIGNATION")).AsString(), refs.first()));
        return;
      }
    }
    NavFrame1->SupprimerClick();
  }));
}

void TFGestionStatut::FormShow() {
  TFrmModele::FormShow();
  if (!FonctionAccordee(FonctionParametres)) {
    for (TBoutonNav* b : {NavFrame1->Ajouter, NavFrame1->Modifier, NavFrame1->Supprimer}) b->Refuser();
    // Disabled, not read-only: the edits set their own read-only state from
    // the dataset at each record shown, and a value typed would be posted
    // by the navigator's next move.
    Panel1->setEnabled(false);
  }
  if (statuts_ && !statuts_->Active()) {
    // The module's provider reads STATUT unsorted and takes no text of ours:
    // the editor lists by designation in memory, and leaves the module's
    // order as it found it when it closes.
    ordreModule_ = statuts_->IndexFieldNames();
    statuts_->Open();
    statuts_->SetIndexFieldNames(QStringLiteral("DESIGNATION"));
    statuts_->First();
  }
  NavFrame1->SynchroniserComboListe();
  NavFrame1->MajBoutons();
}

void TFGestionStatut::FormClose(bool& fermer) {
  TFrmModele::FormClose(fermer);
  if (fermer && statuts_) {
    statuts_->Close();
    statuts_->SetIndexFieldNames(ordreModule_);
  }
}

void EnregistrerFGestionStatut() {
  FabriqueFenetre f;
  f.Genre = GenreFenetre::Editeur;
  f.Creer = [](int mode, int id) -> QWidget* { return TFrmModele::CreateAvecId<TFGestionStatut>(quint8(mode), id); };
  EnregistrerClasseFenetre(QStringLiteral("TFGestionStatut"), std::move(f));
}
