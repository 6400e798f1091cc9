/*
 * Drives an editing window for one reference table: a navigation frame with its buttons, and a
 * panel of fields bound to a dataset, both shaped by a description. A button click checks the
 * rights, lets the frame act on the dataset, then opens or shuts the fields, calls a hook and
 * refreshes the display. The frame's Etat is the state the handlers share: 0 while browsing, 1
 * while adding, 2 while modifying. FormCreate makes the links that FormShow relies on when it
 * opens, sorts and positions the dataset.
 */
#include "admin/editeur_reference.h"
#include "admin/references.h"
#include "app/data/nav_frame.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/form_helpers.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/data_link.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include <QtWidgets/QLabel>

// The description is moved into desc_ first, so the body must read desc_ and not the emptied
// parameter.
TFEditeurReference::TFEditeurReference(const Creation& creation, DataSet* donnees, Description description)
    : TFrmModele(creation), donnees_(donnees), desc_(std::move(description)) {
  setObjectName(desc_.Nom);
  setWindowTitle(desc_.Titre);
  resize(645, 170);
  NavFrame1 = new TNavFrame(this);
  NavFrame1->setObjectName(QStringLiteral("NavFrame1"));
  NavFrame1->SupprimesAvec = desc_.SupprimesAvec;
  NavFrame1->move(8, 8);
  PanelIdentite = new QWidget(this);
  PanelIdentite->setObjectName(QStringLiteral("PanelIdentite"));
  PanelIdentite->setGeometry(8, 95, 629, 66);
  PanelIdentite->setAutoFillBackground(true);
  EditDesignation = AjouterChamp(S("Désignation"), QStringLiteral("DESIGNATION"), 10, 10, 90, 300);
  // AjouterChamp returns only the edit; its label is found again as the panel's first, which holds
  // because this is the first field added.
  LabelDesignation = PanelIdentite->findChildren<QLabel*>().value(0);
}

namespace {

// Hears the dataset enter or leave editing.
class SuiviEdition : public DataLink {
public:
  explicit SuiviEdition(std::function<void()> suivre) : suivre_(std::move(suivre)) {}
  void EditingChanged() override { suivre_(); }

private:
  std::function<void()> suivre_;
};

}  // namespace

TFEditeurReference::~TFEditeurReference() = default;

// The edit starts where the label ends: x 10 with a label width of 90 puts it at 100. No dataset
// is set here; FormCreate does that for the edits present in the panel, so a field added later
// must be linked by its creator.
TDBEdit* TFEditeurReference::AjouterChamp(const QString& libelle, const QString& champ, int x, int y,
                                          int largeurLibelle, int largeur) {
  auto* label = new QLabel(libelle, PanelIdentite);
  label->setObjectName(QStringLiteral("Label") + champ);
  label->setGeometry(x, y, largeurLibelle, 22);
  auto* edit = new TDBEdit(PanelIdentite);
  edit->setObjectName(QStringLiteral("Edit") + champ);
  edit->setGeometry(x + largeurLibelle, y, largeur, 22);
  edit->SetDataField(champ);
  return edit;
}

// Zero stands for "no record": no dataset, a closed one, or a null or absent ID.
int TFEditeurReference::IdCourant() const {
  if (!donnees_ || !donnees_->Active()) return 0;
  // A first record being inserted may not be counted yet, so an empty dataset is refused only when
  // it is not editing.
  if (donnees_->RecordCount() == 0 && !donnees_->IsEditing()) return 0;
  const Field* id = donnees_->FindField(QStringLiteral("ID"));
  return id && !id->IsNull() ? id->AsInteger() : 0;
}

void TFEditeurReference::FormCreate() {
  TFrmModele::FormCreate();
  BindToGlobalConnection(requete_);
  if (donnees_) {
    NavFrame1->DBLookupComboBox1->SetListSource(donnees_);
    NavFrame1->DBLookupComboBox1->SetListField(desc_.ListeNavigateur);
  }
  SetMasterDataSet(donnees_);
  if (desc_.ChampsToujoursActifs && donnees_) {
    // With fields that are always enabled, typing can put the dataset in edit without a click on
    // Modifier; this link lets the frame follow.
    suiviSaisie_ = std::make_unique<SuiviEdition>([this] { SuivreSaisie(); });
    suiviSaisie_->SetDataSet(donnees_);
  }
  NavFrame1->AutoApply = desc_.AutoApply;
  NavFrame1->PremierControle = EditDesignation;
  // Takes in every edit found in the panel at this moment, including those added after the
  // designation.
  for (TDBEdit* e : PanelIdentite->findChildren<TDBEdit*>()) e->SetDataSet(donnees_);
  // A record being created leaves "Ajouter" usable: the next one validates it first.
  NavFrame1->OnChangeEtat = [this](QObject*, bool) {
    if (NavFrame1->Etat == 1) NavFrame1->Ajouter->setEnabled(true);
  };
  NavFrame1->RelierBouton(NavFrame1->Ajouter, GuardedClick([this] { NavFrame1AjouterClick(); }));
  NavFrame1->RelierBouton(NavFrame1->Modifier, GuardedClick([this] { NavFrame1ModifierClick(); }));
  NavFrame1->RelierBouton(NavFrame1->Valider, GuardedClick([this] { NavFrame1ValiderClick(); }));
  NavFrame1->RelierBouton(NavFrame1->Annuler, GuardedClick([this] { NavFrame1AnnulerClick(); }));
  NavFrame1->RelierBouton(NavFrame1->Supprimer, GuardedClick([this] { NavFrame1SupprimerClick(); }));
  if (!desc_.Suppression) NavFrame1->Supprimer->Refuser();
}

void TFEditeurReference::FormShow() {
  TFrmModele::FormShow();
  // A negative Domaine or Fonction means that no such right applies, here as in ExigerDroits.
  if (desc_.Domaine >= 0) AppliquerDroits(quint8(desc_.Domaine));
  if (desc_.Fonction >= 0 && !FonctionAccordee(quint8(desc_.Fonction)))
    for (TBoutonNav* b : {NavFrame1->Ajouter, NavFrame1->Modifier, NavFrame1->Supprimer}) b->Refuser();
  // Shown again during an addition or a modification, the window stops here: the First below would
  // leave the record in hand.
  if (NavFrame1->Etat != 0) return;
  if (donnees_) {
    if (!donnees_->Active()) {
      // The order in place is noted before the sort on DESIGNATION replaces it, because FormClose
      // puts it back.
      ordreModule_ = donnees_->IndexFieldNames();
      donnees_->Open();
      if (desc_.TriDesignation) donnees_->SetIndexFieldNames(QStringLiteral("DESIGNATION"));
    } else if (desc_.TriDesignation && donnees_->IndexFieldNames().isEmpty()) {
      ordreModule_ = donnees_->IndexFieldNames();
      donnees_->SetIndexFieldNames(QStringLiteral("DESIGNATION"));
    }
    donnees_->First();
  }
  SetEdition(desc_.ChampsToujoursActifs);
  NavFrame1->SynchroniserComboListe();
  NavFrame1->MajBoutons();
  AfficherCourant();
}

void TFEditeurReference::FormClose(bool& fermer) {
  TFrmModele::FormClose(fermer);
  // The base class may refuse the closing through fermer; the dataset must then stay open and
  // sorted.
  if (!fermer || !donnees_) return;
  if (desc_.FermerDataSet) donnees_->Close();
  if (desc_.TriDesignation) donnees_->SetIndexFieldNames(ordreModule_);
}

// Callers may pass false after a validation or a cancel; the description still wins and keeps such
// fields enabled.
void TFEditeurReference::SetEdition(bool edition) {
  ::ActiverControles(PanelIdentite, edition || desc_.ChampsToujoursActifs);
}

void TFEditeurReference::MasterCDSChange(DataSet& dataSet) {
  TFrmModele::MasterCDSChange(dataSet);
  // Nothing is refreshed during closing or editing; the click handlers call AfficherCourant
  // themselves once the edit is over.
  if (Fermeture || dataSet.IsEditing()) return;
  AfficherCourant();
}

// Copies text still waiting in an edit into its field, so that the checks and the write work on
// what the screen shows. Unmodified edits are skipped and their fields are not assigned again.
void TFEditeurReference::PrendreSaisies() {
  for (TDBEdit* e : PanelIdentite->findChildren<TDBEdit*>())
    if (e->IsModified() && e->GetField()) e->GetField()->SetAsString(e->text());
}

void TFEditeurReference::NavFrame1AjouterClick() {
  ExigerDroits(ActionDroit::Ajouter);
  // Ajouter pressed during an addition saves the current record first. If that stops, for instance
  // on a missing designation, Etat is still 1 and no second record is begun.
  if (NavFrame1->Etat == 1) {
    NavFrame1ValiderClick();
    if (NavFrame1->Etat != 0) return;
  }
  NavFrame1->AjouterClick();
  NavFrame1->Ajouter->setEnabled(true);
  SetEdition(true);
  ApresAjout();
  EditDesignation->setFocus();
}

void TFEditeurReference::NavFrame1ModifierClick() {
  ExigerDroits(ActionDroit::Modifier);
  // While browsing, there must be a record to modify.
  if (!IdCourant() && NavFrame1->Etat == 0) return;
  NavFrame1->ModifierClick();
  SetEdition(true);
  ApresModification();
}

void TFEditeurReference::SuivreSaisie() {
  // Reacts only while browsing and only to Edit, so a dataset in insert state does not turn into a
  // modification.
  if (NavFrame1->Etat == 0 && donnees_ && donnees_->State() == DataSetState::Edit) NavFrame1->ModifierClick();
}

void TFEditeurReference::NavFrame1ValiderClick() {
  if (!donnees_ || (NavFrame1->Etat != 1 && NavFrame1->Etat != 2)) return;
  // Needed here as well as on Modifier: an edit begun by typing reaches the frame through
  // SuivreSaisie, without passing that handler's check.
  ExigerDroits(NavFrame1->Etat == 1 ? ActionDroit::Ajouter : ActionDroit::Modifier);
  PrendreSaisies();
  // Blanks alone count as missing. Returning here leaves Etat unchanged, so the user goes on with
  // the same record.
  if (desc_.DesignationRequise && EditDesignation->text().trimmed().isEmpty()) {
    AfficheMessage(S("Absence de désignation"));
    EditDesignation->setFocus();
    return;
  }
  // Runs after PrendreSaisies so that the fields are up to date, and before Valider so that an
  // exception keeps the record from being validated.
  Verifier();
  EcrireControles();
  Valider();
  // Valider may already have brought the frame back to browsing; this covers the case where it has
  // not.
  if (NavFrame1->Etat != 0) NavFrame1->RetourNavigation();
  SetEdition(false);
  ApresValidation();
  NavFrame1->SynchroniserComboListe();
  AfficherCourant();
}

void TFEditeurReference::Valider() {
  NavFrame1->ValiderClick();
}

bool TFEditeurReference::Appliquer() {
  auto* cds = dynamic_cast<ClientDataSet*>(donnees_.data());
  if (!cds || cds->ChangeCount() == 0) return true;
  // Zero allows no error, and the result is the number of errors met, so true means that
  // everything was applied. A dataset of another kind, or one without changes, also gives true
  // above.
  return cds->ApplyUpdates(0) == 0;
}

void TFEditeurReference::NavFrame1AnnulerClick() {
  NavFrame1->AnnulerClick();
  SetEdition(false);
  ApresAnnulation();
  AfficherCourant();
}

void TFEditeurReference::NavFrame1SupprimerClick() {
  if (!desc_.Suppression || NavFrame1->Etat != 0) return;
  ExigerDroits(ActionDroit::Supprimer);
  const int id = IdCourant();
  if (!id || !SuppressionPermise()) return;
  // Searched before anything is deleted; a single use found elsewhere is enough to stop.
  const QList<TReferenceUtilisee> refs = ReferencesUtilisees(requete_, desc_.Table, id, desc_.SupprimesAvec);
  if (!refs.isEmpty()) {
    // Without a DESIGNATION field the message names the record by its ID; only the first use found
    // is reported.
    const Field* d = donnees_->FindField(QStringLiteral("DESIGNATION"));
    AfficheMessage(MessageSuppressionImpossible(d ? d->AsString() : QString::number(id), refs.first()));
    return;
  }
  Supprimer();
}

void TFEditeurReference::Supprimer() {
  NavFrame1->SupprimerClick();
  // When the frame reports the deletion as refused, nothing is applied and the hook is not called.
  if (NavFrame1->SuppressionRefusee) return;
  Appliquer();
  ApresSuppression();
  NavFrame1->SynchroniserComboListe();
  AfficherCourant();
}

// Returns nothing, so a refusal can stop the calling handler only by an exception; handlers
// therefore call it before they change anything.
void TFEditeurReference::ExigerDroits(ActionDroit action) const {
  if (desc_.Fonction >= 0) ExigerDroitFonction(quint8(desc_.Fonction));
  if (desc_.Domaine >= 0) ExigerDroit(quint8(desc_.Domaine), action);
}
