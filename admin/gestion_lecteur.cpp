/*
 * Edits the readers: identity, service, and the options that depend on the service. The
 * constructor lays out the controls unbound; FormCreate then opens the lookup lists and binds to
 * the shared reader dataset only what its columns and the active options allow. ServiceChange
 * shows the groups that suit the current service, both on a click in the service list and whenever
 * AfficherCourant displays a record. Two checkboxes are not data-bound, so AfficherCourant reads
 * them from the record and EcrireControles writes them back. Valider posts, applies, and then asks
 * for the reader's configuration to be reloaded.
 */
#include "admin/gestion_lecteur.h"
#include "admin/editeurs_reference.h"
#include "admin/editeurs_regles.h"
#include "app/data/cdm.h"
#include "app/data/cdm2.h"
#include "app/data/nav_frame.h"
#include "app/window_classes.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/identifiers.h"
#include "foundation/ui/exception_boundary.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_edit.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace {
QLabel* libelle(const QString& texte, QWidget* parent, int x, int y, int largeur) {
  auto* l = new QLabel(texte, parent);
  l->setGeometry(x, y, largeur, 22);
  return l;
}

TDBLookupCombo* combo(const char* nom, QWidget* parent, int x, int y, int largeur) {
  auto* c = new TDBLookupCombo(parent);
  c->setObjectName(QString::fromLatin1(nom));
  c->setGeometry(x, y, largeur, 24);
  return c;
}
}  // namespace

// The dataset belongs to the CDM2 module, not to this form, and is null when that module does not
// exist; that is why later methods test donnees_ before using it.
TFGestionLecteur::TFGestionLecteur(const Creation& creation)
    : TFEditeurReference(creation, CDM2() ? &CDM2()->LecteurCDS : nullptr,
                         {QStringLiteral("FGestionLecteur"), QStringLiteral("Lecteurs"), QStringLiteral("LECTEUR"),
                          QStringLiteral("DESIGNATION"), false}) {
  desc_.Fonction = FonctionParametres;  // under "Configuration", as the services
  resize(645, 420);
  PanelIdentite->setGeometry(8, 95, 629, 316);
  libelle(QStringLiteral("Service"), PanelIdentite, 10, 38, 90);
  ComboService = combo("ComboService", PanelIdentite, 100, 38, 220);
  EditId = AjouterChamp(QStringLiteral("ID"), QStringLiteral("ID"), 340, 38, 30, 70);
  EditId->setReadOnly(true);
  EditIp = AjouterChamp(QStringLiteral("IP"), QStringLiteral("IP"), 450, 38, 30, 140);
  // Looked up by object name, so it can be null; FormCreate checks it before use.
  LabelIp = PanelIdentite->findChild<QLabel*>(QStringLiteral("LabelIP"));

  GroupAcces = new QGroupBox(S("Service accès"), PanelIdentite);
  GroupAcces->setObjectName(QStringLiteral("GroupAcces"));
  GroupAcces->setGeometry(10, 70, 609, 130);
  RadioEntree = new TDBRadioGroup(GroupAcces);
  RadioEntree->setObjectName(QStringLiteral("RadioEntree"));
  // The captions and stored values are paired by position: Entrée writes 1 to ENTREE, Sortie
  // writes 0.
  RadioEntree->SetItems({S("Entrée"), QStringLiteral("Sortie")}, {QStringLiteral("1"), QStringLiteral("0")});
  RadioEntree->SetDataField(QStringLiteral("ENTREE"));
  RadioEntree->setGeometry(8, 20, 120, 70);
  // A plain checkbox without a data field: a new one of this kind needs a line in both
  // AfficherCourant and EcrireControles.
  CheckNoRecord = new QCheckBox(S("Ne pas enregistrer les passages (aussi défini dans Prestation)"), GroupAcces);
  CheckNoRecord->setObjectName(QStringLiteral("CheckNoRecord"));
  CheckNoRecord->setGeometry(140, 20, 460, 22);
  LabelZone = libelle(QStringLiteral("Zones"), GroupAcces, 140, 48, 60);
  ComboZone = combo("ComboZone", GroupAcces, 200, 48, 200);
  BoutonZones = new QPushButton(QStringLiteral("..."), GroupAcces);
  BoutonZones->setObjectName(QStringLiteral("BoutonZones"));
  BoutonZones->setGeometry(405, 48, 26, 24);
  LabelAntiPass = libelle(S("Délai (sec) \"anti pass time\" (0 = non activé)"), GroupAcces, 140, 96, 300);
  EditAntiPass = new TDBEdit(GroupAcces);
  EditAntiPass->setObjectName(QStringLiteral("EditAntiPass"));
  EditAntiPass->setGeometry(445, 96, 60, 22);
  EditAntiPass->SetDataField(QStringLiteral("ANTI_PASS_BACK_SEC"));

  GroupReservation = new QGroupBox(S("Réservation"), PanelIdentite);
  GroupReservation->setObjectName(QStringLiteral("GroupReservation"));
  // Starts at the same point as GroupAcces, and CheckBoisson lies in the same area. ServiceChange
  // decides which of them are visible, so a new service rule must not show them together.
  GroupReservation->setGeometry(10, 70, 609, 100);
  libelle(QStringLiteral("Repas"), GroupReservation, 8, 22, 60);
  ComboRepas = combo("ComboRepas", GroupReservation, 70, 22, 200);
  libelle(S("\"Midi\" si non renseigné"), GroupReservation, 280, 22, 200);
  LabelHorsResa = libelle(S("Service quand la réservation est fermée"), GroupReservation, 8, 56, 260);
  ComboHorsResa = combo("ComboHorsResa", GroupReservation, 270, 56, 200);

  GroupPrestation = new QGroupBox(S("Réservation et cafétéria (facultatif)"), PanelIdentite);
  GroupPrestation->setObjectName(QStringLiteral("GroupPrestation"));
  GroupPrestation->setGeometry(10, 210, 609, 60);
  libelle(QStringLiteral("Prestation"), GroupPrestation, 8, 24, 80);
  ComboPrestation = combo("ComboPrestation", GroupPrestation, 90, 24, 260);

  CheckBoisson = new QCheckBox(S("Imprimer un ticket \"boisson\""), PanelIdentite);
  CheckBoisson->setObjectName(QStringLiteral("CheckBoisson"));
  CheckBoisson->setGeometry(10, 74, 300, 22);

  // The three lookup datasets need their connection before FormCreate opens them with SQL.
  for (TZylClientDataSet* ds : {&services_, &repas_, &prestations_}) BindToGlobalConnection(*ds);
  ComboService->OnClick = [this] { ServiceChange(); };
  connect(BoutonZones, &QPushButton::clicked, this, GuardedClick([this] { BoutonZonesClick(); }));
}

// The combos are child widgets, deleted by the base destructor after the member datasets are
// already gone. Detaching them here keeps them from following the record dataset, which outlives
// the form, during that interval.
TFGestionLecteur::~TFGestionLecteur() {
  for (TDBLookupCombo* c : {ComboService, ComboZone, ComboRepas, ComboHorsResa, ComboPrestation}) c->SetDataSet(nullptr);
}

// True only for a field that exists in the dataset and is stored; false without a dataset. Callers
// use it to hide, unbind or skip whatever depends on an absent column.
bool TFGestionLecteur::aColonne(const char* nom) const {
  const Field* f = donnees_ ? donnees_->FindField(QString::fromLatin1(nom)) : nullptr;
  return f && f->IsStored();
}

void TFGestionLecteur::FormCreate() {
  TFEditeurReference::FormCreate();
  // Opened ahead of the aColonne tests below, which look at this dataset's fields.
  if (donnees_ && !donnees_->Active()) donnees_->Open();
  // One list feeds both ComboService and ComboHorsResa, so service 2 can be chosen in neither.
  services_.OpenSQL(S(" select * from SERVICE where ID<>2"));
  repas_.OpenSQL(S("select * from REPAS order by ID"));
  prestations_.OpenSQL(S("select * from PRESTATION order by DESIGNATION"));
  // Both options are read once here and kept, so ServiceChange does not query the modules again.
  // ZonesActives is false without CDM2, which is what makes the direct use of CDM2()->ZonesCDS
  // below valid.
  ZonesActives = CDM2() && CDM2()->ZonesActives();
  BoissonActif = cdm() && cdm()->BoissonAddActif();
  ComboService->SetListSource(&services_, QStringLiteral("ID"), QStringLiteral("DESIGNATION"), QString());
  ComboHorsResa->SetListSource(&services_, QStringLiteral("ID"), QStringLiteral("DESIGNATION"), QString());
  ComboRepas->SetListSource(&repas_, QStringLiteral("ID"), QStringLiteral("DESIGNATION"), QString());
  ComboPrestation->SetListSource(&prestations_, QStringLiteral("ID"), QStringLiteral("DESIGNATION"), QString());
  if (ZonesActives) ComboZone->SetListSource(&CDM2()->ZonesCDS, QStringLiteral("ID"), QStringLiteral("DESIGNATION"), QString());
  const std::pair<TDBLookupCombo*, const char*> liens[] = {{ComboService, "SERVICE"},
                                                           {ComboRepas, "REPAS"},
                                                           {ComboPrestation, "PRESTATION"}};
  for (const auto& [c, champ] : liens) {
    c->SetDataSet(donnees_);
    c->SetDataField(QString::fromLatin1(champ));
  }
  // Bound only if the column exists; ServiceChange hides the combo and its label by the same test,
  // and the two must stay in step.
  if (aColonne("SERVICE_HORS_RESA")) {
    ComboHorsResa->SetDataSet(donnees_);
    ComboHorsResa->SetDataField(QStringLiteral("SERVICE_HORS_RESA"));
  }
  if (ZonesActives) {
    ComboZone->SetDataSet(donnees_);
    ComboZone->SetDataField(QStringLiteral("ZONE"));
  }
  RadioEntree->SetDataSet(donnees_);
  EditAntiPass->SetDataSet(aColonne("ANTI_PASS_BACK_SEC") ? donnees_.data() : nullptr);
  const bool ip = aColonne("IP");
  EditIp->setVisible(ip);
  if (LabelIp) LabelIp->setVisible(ip);
  // AjouterChamp was given the IP field in the constructor, so hiding the edit is not enough: it
  // is also detached from a dataset without that column.
  if (!ip) EditIp->SetDataSet(nullptr);
}

// Returns 0 when no service is selected, so VisibiliteLecteur must accept 0 as a service.
int TFGestionLecteur::serviceCourant() const {
  const QVariant v = ComboService->KeyValue();
  return v.isValid() && !v.isNull() ? v.toInt() : 0;
}

// Combines two kinds of rule: the service decides on the whole groups and CheckBoisson, while
// columns and options decide on single controls inside the groups. A control made visible here
// still stays hidden as long as its group is.
void TFGestionLecteur::ServiceChange() {
  const TVisibiliteLecteur v = VisibiliteLecteur(serviceCourant(), BoissonActif);
  GroupAcces->setVisible(v.Acces);
  CheckNoRecord->setVisible(aColonne("NO_RECORD_PASSAGE"));
  for (QWidget* w : std::initializer_list<QWidget*>{LabelZone, ComboZone, BoutonZones}) w->setVisible(ZonesActives);
  LabelAntiPass->setVisible(aColonne("ANTI_PASS_BACK_SEC"));
  EditAntiPass->setVisible(aColonne("ANTI_PASS_BACK_SEC"));
  GroupReservation->setVisible(v.Reservation);
  LabelHorsResa->setVisible(aColonne("SERVICE_HORS_RESA"));
  ComboHorsResa->setVisible(aColonne("SERVICE_HORS_RESA"));
  GroupPrestation->setVisible(v.Prestation);
  CheckBoisson->setVisible(v.Boisson);
}

void TFGestionLecteur::AfficherCourant() {
  // IsEditing is tested as well as the count, so a row being added to an empty table still counts
  // as a record.
  const bool ligne = donnees_ && donnees_->Active() && (donnees_->RecordCount() > 0 || donnees_->IsEditing());
  // Ticked only for the value 1; without a row or without the column the box is cleared.
  const auto lire = [&](const char* nom) { return ligne && aColonne(nom) && donnees_->FieldByName(QString::fromLatin1(nom)).AsInteger() == 1; };
  CheckNoRecord->setChecked(lire("NO_RECORD_PASSAGE"));
  CheckBoisson->setChecked(lire("BOISSONADD"));
  // Moving to another record changes the service without a click in the combo, so visibility is
  // worked out again here.
  ServiceChange();
}

void TFGestionLecteur::EcrireControles() {
  if (!donnees_->IsEditing()) return;
  if (aColonne("NO_RECORD_PASSAGE"))
    donnees_->FieldByName(QStringLiteral("NO_RECORD_PASSAGE")).SetAsInteger(CheckNoRecord->isChecked() ? 1 : 0);
  // Written only while the box is shown, so saving a reader whose service hides it keeps the
  // stored value. NO_RECORD_PASSAGE above has no such condition and is written for every service.
  if (aColonne("BOISSONADD") && CheckBoisson->isVisible())
    donnees_->FieldByName(QStringLiteral("BOISSONADD")).SetAsInteger(CheckBoisson->isChecked() ? 1 : 0);
}

// Gives the new row its identifier, then refreshes the unbound checkboxes, which would otherwise
// keep the state of the reader displayed before.
void TFGestionLecteur::ApresAjout() {
  donnees_->FieldByName(QStringLiteral("ID")).SetValue(Identifiers::GetNewId(requete_, QStringLiteral("LECTEUR")));
  AfficherCourant();
}

void TFGestionLecteur::Valider() {
  // Taken before posting and applying, so the request below concerns the reader that was edited
  // even if the current row changes meanwhile. An identifier of 0 sends no request.
  const int id = IdCourant();
  NavFrame1->ValiderClick();
  Appliquer();
  // The reader's touch panel reads its settings again; a panel-less reader has no row.
  if (id) DemanderMajConfigLecteur(requete_, id);
}

void TFGestionLecteur::FormClose(bool& fermer) {
  auto* cds = dynamic_cast<ClientDataSet*>(donnees_.data());
  // Asks only in state 0, when no edit is under way but changes still wait in the dataset's log. A
  // null dataset fails the cast and skips the question.
  if (cds && NavFrame1->Etat == 0 && cds->ChangeCount() > 0) {
    if (Confirmer(S("Voulez vous enregistrer les modifications ?"))) Appliquer();
    else cds->CancelUpdates();
  }
  TFEditeurReference::FormClose(fermer);
}

void TFGestionLecteur::BoutonZonesClick() {
  std::unique_ptr<TFormZones> zones(TFrmModele::CreateNonMDI<TFormZones>(0));
  zones->ShowModal();
  // The zones form is destroyed first, then the list is reloaded so that the combo reflects what
  // was changed there.
  zones.reset();
  ComboZone->ReloadList();
}

// Registers a factory under the class name. No form is built at this point: one is created each
// time Creer is called, with the mode narrowed to quint8.
void EnregistrerFGestionLecteur() {
  FabriqueFenetre f;
  f.Genre = GenreFenetre::Editeur;
  f.Creer = [](int mode, int id) -> QWidget* { return TFrmModele::CreateAvecId<TFGestionLecteur>(quint8(mode), id); };
  EnregistrerClasseFenetre(QStringLiteral("TFGestionLecteur"), std::move(f));
}
