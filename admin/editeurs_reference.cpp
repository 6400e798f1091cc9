/*
 * Builds the concrete reference-table editors as small sets of overrides on a common base that
 * runs the cycle of browsing, adding, changing and deleting. A constructor hands the base a
 * dataset and a positional Description, then sets the right to check and adds its own controls.
 * Most editors work on a dataset shared through a central module, while the other scholarships own
 * theirs and therefore post, apply and re-read it themselves. The navigator's Etat (0 browsing, 1
 * adding, 2 changing) decides what several overrides do. The function at the end ties class names
 * to factories and must run before a window is opened by name.
 */
#include "admin/editeurs_reference.h"
#include "access/planning_acces_frame.h"
#include "admin/code_banque_form.h"
#include "admin/editeurs_regles.h"
#include "admin/gestion_division.h"
#include "admin/gestion_etablissements.h"
#include "admin/gestion_lecteur.h"
#include "aids/bourse_dm.h"
#include "app/data/cdm.h"
#include "app/data/cdm2.h"
#include "app/data/nav_frame.h"
#include "app/window_classes.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/data/dataset_utils.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/identifiers.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/exception_boundary.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_edit.h"
#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace {
// Asked anew at each call, so an editor gets the dataset of the module present when it is
// constructed; without a module, de2 passes null to the base.
TCDM2* module2() { return CDM2(); }

// The central module's dataset, or null when the module is not there.
DataSet* de2(TZylClientDataSet TCDM2::*membre) { return module2() ? &(module2()->*membre) : nullptr; }

// A typed point becomes a comma (the decimal separator of the amounts).
bool pointEnVirgule(QObject* watched, QEvent* event) {
  // The comma sent below comes back through this same filter. Its text is not a point, so it goes
  // on to the edit instead of being replaced again without end.
  if (event->type() != QEvent::KeyPress) return false;
  auto* k = static_cast<QKeyEvent*>(event);
  if (k->text() != QLatin1String(".")) return false;
  // sendEvent delivers before it returns, so an event on the stack is enough. Returning true then
  // drops the point: typing 12.5 leaves 12,5 in the edit.
  QKeyEvent virgule(QEvent::KeyPress, Qt::Key_Comma, k->modifiers(), QStringLiteral(","));
  QCoreApplication::sendEvent(watched, &virgule);
  return true;
}

// T is bound at compile time, so the stored function needs no capture; the mode is narrowed to
// quint8 and so must lie between 0 and 255.
template <class T>
void enregistrer(const char* classe) {
  FabriqueFenetre f;
  f.Genre = GenreFenetre::Editeur;
  f.Creer = [](int mode, int id) -> QWidget* { return TFrmModele::CreateAvecId<T>(quint8(mode), id); };
  EnregistrerClasseFenetre(QString::fromLatin1(classe), std::move(f));
}
}  // namespace

// ---------------------------------------------------------------- towns

TFGestionVille::TFGestionVille(const Creation& creation)
    : TFEditeurReference(creation, de2(&TCDM2::Ville1CDS),
                         {QStringLiteral("FGestionVille"), S("Domiciliations"), QStringLiteral("VILLE"),
                          QStringLiteral("DESIGNATION"), true, false}) {
  // Set on the base's own copy once its constructor has run, so that constructor still sees -1.
  // The initializer above stops at Suppression = false and leaves the later flags at their
  // defaults.
  desc_.Domaine = DomaineEncaissements;  // under "Règlements"
}

// ---------------------------------------------------------------- bank organisations

TFgestionOrgaBanque::TFgestionOrgaBanque(const Creation& creation)
    : TFEditeurReference(creation, de2(&TCDM2::OrgBancCDS),
                         {QStringLiteral("FgestionOrgaBanque"), S("Organismes bancaires"),
                          QStringLiteral("ORGANISME_BANCAIRE")}) {
  desc_.Domaine = DomaineEncaissements;  // under "Règlements"
  EditCodeBanque = AjouterChamp(S("Code banque (facultatif)"), QStringLiteral("CODE_BANQUE"), 10, 38, 160, 70);
  // Usable while browsing too: a code chosen then is written at once.
  BoutonCodeBanque = new QPushButton(QStringLiteral("..."), this);
  BoutonCodeBanque->setObjectName(QStringLiteral("BoutonCodeBanque"));
  // The button is a child of the window, not of the panel, so disabling the panel leaves it
  // usable. Its position therefore adds the panel's origin: 8 + 245 = 253 across and 95 + 38 = 133
  // down.
  BoutonCodeBanque->setGeometry(8 + 245, 95 + 38, 26, 22);
  connect(BoutonCodeBanque, &QPushButton::clicked, this, GuardedClick([this] { BoutonCodeBanqueClick(); }));
  Chercher = [](const QString& texte) { return ChercherCodeBanque(texte); };
}

// Works in two ways. On a record in edit the code is only put in its field and waits for
// "Valider"; on a browsed row the method does its own Edit, Post and apply.
void TFgestionOrgaBanque::BoutonCodeBanqueClick() {
  if (!donnees_ || !donnees_->Active()) return;
  // Chosen while browsing, the code is written at once.
  if (!donnees_->IsEditing()) ExigerDroits(ActionDroit::Modifier);
  // The search reads the designation from the dataset, not from the edit, so a name just typed has
  // to reach its field first.
  PrendreSaisies();
  const QString designation = donnees_->FieldByName(QStringLiteral("DESIGNATION")).AsString();
  // The first three characters are the search key: a name starting with BANQUE gives BAN. A
  // shorter designation is passed whole.
  const int code = Chercher(designation.left(3));
  Field& champ = donnees_->FieldByName(QStringLiteral("CODE_BANQUE"));
  // Both early returns come before the dataset is touched by the new code. An empty field takes
  // the code found without a question; with 30004 stored and 10278 found, the user is asked.
  switch (ChoisirCodeBanque(champ.AsString(), code)) {
    case ChoixCodeBanque::Rien: return;
    case ChoixCodeBanque::Demander:
      if (!Confirmer(S("Le code banque est déjà renseigné, êtes vous certain de vouloir le changer ?"))) return;
      break;
    case ChoixCodeBanque::Prendre: break;
  }
  // Remembered before Edit changes the state; asked again afterwards, IsEditing would be true and
  // the code would never be posted.
  const bool navigation = !donnees_->IsEditing();
  if (navigation) donnees_->Edit();
  champ.SetAsString(CodeBanqueTexte(code));
  if (navigation) {
    donnees_->Post();
    Appliquer();
  }
}

// ---------------------------------------------------------------- groups

TFGestionGroupe::TFGestionGroupe(const Creation& creation)
    : TFEditeurReference(creation, cdm() ? &cdm()->GroupeCDS : nullptr,
                         {QStringLiteral("FGestionGroupe"), S("Groupes"), QStringLiteral("GROUPE")}) {
  desc_.Domaine = DomaineGroupes;
  // Room for the planning under the panel: the panel ends at 95 + 40 = 135, the planning runs from
  // 140 to 140 + 372 = 512, inside the height of 520.
  resize(760, 520);
  PanelIdentite->setGeometry(8, 95, 744, 40);
  PlanningAcces = new TFPlanningAcces(this);
  PlanningAcces->setObjectName(QStringLiteral("PlanningAcces"));
  PlanningAcces->setGeometry(8, 140, 744, 372);
}

// Defined here because plan_ is a unique_ptr to a type the header only forward-declares, and
// destroying it needs the complete type.
TFGestionGroupe::~TFGestionGroupe() = default;

void TFGestionGroupe::FormCreate() {
  TFEditeurReference::FormCreate();
  const TVarnokeCSv2Ini* ini = GlobalIni();
  // Outside a school-life workstation the parameter is not read and AccesInterdit stays false, so
  // the planning then depends on the edit state alone.
  if (ini && ini->VieScolaire()) {
    try {
      AccesInterdit = requete_.GetSQLInteger(S("select first 1 NOT_ACCES from PARAM_VIE_SCOLAIRE")) == 1;
    } catch (const std::exception&) {
      AccesInterdit = false;
    }
  }
}

// Points the planning at the current group and sets whether it can be written. The id is read at
// the call, so this must follow the move or the start of the new record. AccesInterdit wins over
// edition: chargerPlan(true) still gives a read-only planning when it is set.
void TFGestionGroupe::chargerPlan(bool edition) {
  const int id = IdCourant();
  PlanningAcces->SetOwnerFilter(QString(), QString(), QString(), QString::number(id));
  PlanningAcces->SetAccessReadOnly(!edition || AccesInterdit);
}

void TFGestionGroupe::AfficherCourant() {
  // While a group is added or changed, ApresAjout or ApresModification has opened the planning for
  // writing; a redisplay of the row must not lock it again.
  if (NavFrame1->Etat == 0) chargerPlan(false);
}

void TFGestionGroupe::ApresAjout() { chargerPlan(true); }

void TFGestionGroupe::ApresModification() { chargerPlan(true); }

void TFGestionGroupe::ApresAnnulation() { chargerPlan(false); }

void TFGestionGroupe::Valider() {
  // A refused row (the central module's handler tells why) leaves nothing pending.
  NavFrame1->ValiderClick();
  auto* cds = dynamic_cast<ClientDataSet*>(donnees_.data());
  // Success is judged by what remains in the change log: zero means the row was applied. Otherwise
  // the open edit is cancelled first, the log is emptied next, and the navigator is brought back
  // to browsing so that it agrees with the dataset.
  if (cds && cds->ChangeCount() > 0) {
    if (donnees_->IsEditing()) donnees_->Cancel();
    cds->CancelUpdates();
    NavFrame1->RetourNavigation();
  }
}

// ---------------------------------------------------------------- owner kinds

TFGestionRegroupement::TFGestionRegroupement(const Creation& creation)
    : TFEditeurReference(creation, de2(&TCDM2::RegroupementCDS),
                         {QStringLiteral("FGestionRegroupement"), S("Regroupement"), QStringLiteral("REGROUPEMENT"),
                          QStringLiteral("DESIGNATION"), false, false, true, true, false, true}) {
  // The flags above are positional, in Description's order: designation may be empty, no deletion,
  // applied at once, panel always enabled, not sorted by designation, dataset closed with the
  // window. A member inserted into Description would shift them.
  desc_.Fonction = FonctionParametres;  // under "Configuration"
  EditId = AjouterChamp(QStringLiteral("ID"), QStringLiteral("ID"), 10, 38, 90, 80);
  // The panel stays enabled while browsing, so the edit itself has to protect the fixed code.
  EditId->setReadOnly(true);
}

// Description has a flag against deletion but none against adding, hence the refusal placed on the
// button itself.
void TFGestionRegroupement::FormCreate() {
  TFEditeurReference::FormCreate();
  // The kinds are fixed codes: none is added nor deleted.
  NavFrame1->Ajouter->Refuser();
}

// ---------------------------------------------------------------- access types

TFGestionTypeAcces::TFGestionTypeAcces(const Creation& creation)
    : TFEditeurReference(creation, de2(&TCDM2::TypeAccesCDS),
                         {QStringLiteral("FGestionTypeAcces"), S("Type d'acces"), QStringLiteral("TYPE_ACCES"),
                          QStringLiteral("DESIGNATION"), false, true, true, true, false, true}) {
  desc_.Fonction = FonctionParametres;  // under "Configuration"
  EditId = AjouterChamp(QStringLiteral("ID"), QStringLiteral("ID"), 10, 38, 90, 80);
}

// ---------------------------------------------------------------- fee products

TFGestionFrais::TFGestionFrais(const Creation& creation)
    : TFEditeurReference(creation, de2(&TCDM2::FraisCDS),
                         {QStringLiteral("FGestionFrais"), S("Produits annexes"), QStringLiteral("FRAIS"),
                          QStringLiteral("DESIGNATION;MONTANT"), false}) {
  desc_.Domaine = DomaineFicheIndiv;  // the products of the files: their change right shows it
  EditMontant = AjouterChamp(QStringLiteral("Montant"), QStringLiteral("MONTANT"), 10, 38, 90, 100);
  EditMontant->installEventFilter(this);
}

// The point is replaced in the amount only; a designation may contain one.
bool TFGestionFrais::eventFilter(QObject* watched, QEvent* event) {
  if (watched == EditMontant && pointEnVirgule(watched, event)) return true;
  return TFEditeurReference::eventFilter(watched, event);
}

// Keeps the amount as it was when the change began. Valider compares against it, and only in state
// 2, so a value left from an earlier change does not matter during an addition.
void TFGestionFrais::ApresModification() {
  MontantMemorise = donnees_->FieldByName(QStringLiteral("MONTANT")).AsMoney();
}

void TFGestionFrais::Verifier() {
  // A designation typed is held to 40 characters; a longer one stored before
  // is kept as it is while left untouched.
  const QString texte = EditDesignation->text();
  // Compared with OldValue because the field itself may already hold the typed text. A stored name
  // of 45 characters passes untouched, but cut to 44 it differs and is refused; 40 passes.
  if (texte.length() > LongueurMaxDesignationFrais &&
      texte != donnees_->FieldByName(QStringLiteral("DESIGNATION")).OldValue().toString())
    throw TSaisieException(EditDesignation, S("La désignation du produit ne doit pas faire plus de 40 caractères"));
}

void TFGestionFrais::Valider() {
  // The id, the amount and the answer are gathered before the validation, which ends state 2 and
  // so would make the test below fail. The question comes last in the condition, so it is asked
  // only for a change that really alters the amount.
  const int id = IdCourant();
  const Money montant = donnees_->FieldByName(QStringLiteral("MONTANT")).AsMoney();
  const bool reporter =
      NavFrame1->Etat == 2 && montant != MontantMemorise &&
      Confirmer(S("Souhaitez vous mettre à jour le montant de ce produit annexe pour les individus concernés ? "));
  NavFrame1->ValiderClick();
  // The individuals' lines follow only a product the database took.
  auto* cds = dynamic_cast<ClientDataSet*>(donnees_.data());
  if (reporter && (!cds || cds->ChangeCount() == 0)) MettreAJourMontantFraisLien(requete_, id, montant);
}

// ---------------------------------------------------------------- other scholarships

TFAutreBourse::TFAutreBourse(const Creation& creation)
    : TFEditeurReference(creation, nullptr,
                         {QStringLiteral("FAutreBourse"), S("Autres bourses"), QStringLiteral("BOURSES_DEF"),
                          QStringLiteral("DESIGNATION;MONTANT"), true, true, false, false, false}) {
  // In the flags above, AutoApply is false, which is why Valider and Supprimer apply the changes
  // here, and TriDesignation is false because the query already orders by designation.
  desc_.Domaine = DomaineBourses;
  resize(645, 200);
  PanelIdentite->setGeometry(8, 95, 629, 96);
  EditMontant = AjouterChamp(QStringLiteral("Montant"), QStringLiteral("MONTANT"), 10, 38, 90, 100);
  EditMontant->installEventFilter(this);
  // These boxes are not bound to fields: AfficherCourant fills them from the row and
  // EcrireControles writes them back, so the two must keep the same mapping.
  CheckReaffect = new QCheckBox(S("Réaffectation automatique à la clôture trimestrielle"), PanelIdentite);
  CheckReaffect->setObjectName(QStringLiteral("CheckReaffect"));
  CheckReaffect->setGeometry(10, 66, 380, 22);
  CheckDeductible = new QCheckBox(S("Déductible"), PanelIdentite);
  CheckDeductible->setObjectName(QStringLiteral("CheckDeductible"));
  CheckDeductible->setGeometry(400, 66, 150, 22);
  // The dataset is a member, made after the base: given to it now.
  donnees_ = &Bourses;
  BindToGlobalConnection(Bourses);
  // The filter on AUTRE_BOURSE matches the 1 that Valider writes into a new row; without it the
  // row would vanish at the next re-read.
  Bourses.SetText(S("select * from BOURSES_DEF where AUTRE_BOURSE = 1 and id > 0 order by DESIGNATION"));
}

// This body is the last point where Bourses still exists: members are destroyed after it, and the
// base, which points to the dataset, only after them.
TFAutreBourse::~TFAutreBourse() {
  // The navigator and the links let go of the dataset before it goes.
  SetMasterDataSet(nullptr);
}

void TFAutreBourse::AfficherCourant() {
  // A first record being added can exist while RecordCount is still 0, so the edit state is tested
  // too before the boxes are cleared.
  if (!Bourses.Active() || (Bourses.RecordCount() == 0 && !Bourses.IsEditing())) {
    CheckReaffect->setChecked(false);
    CheckDeductible->setChecked(false);
    return;
  }
  CheckReaffect->setChecked(Bourses.FieldByName(QStringLiteral("REAFFECT_AUTO")).AsInteger() == 1);
  // The sense is inverted: PAYE 0 ticks "Déductible", PAYE 1 leaves it clear.
  CheckDeductible->setChecked(Bourses.FieldByName(QStringLiteral("PAYE")).AsInteger() == 0);
}

// The fields are set before the display, which reads them: 0 and 1 leave both boxes unticked.
void TFAutreBourse::ApresAjout() {
  Bourses.FieldByName(QStringLiteral("REAFFECT_AUTO")).SetAsInteger(0);
  Bourses.FieldByName(QStringLiteral("PAYE")).SetAsInteger(1);
  AfficherCourant();
}

void TFAutreBourse::EcrireControles() {
  if (!Bourses.IsEditing()) return;
  Bourses.FieldByName(QStringLiteral("REAFFECT_AUTO")).SetAsInteger(CheckReaffect->isChecked() ? 1 : 0);
  Bourses.FieldByName(QStringLiteral("PAYE")).SetAsInteger(CheckDeductible->isChecked() ? 0 : 1);
}

// Reopening lets the database sort again, so a new or renamed row takes its place in the list;
// Locate then returns to it. An id of 0, used after a deletion, stays on the first row. The
// scholarship module, when present, reloads its definitions too.
void TFAutreBourse::relireListes(int id) {
  Bourses.Close();
  Bourses.Open();
  if (id) Bourses.Locate(QStringLiteral("ID"), id);
  if (TBourseDM* b = BourseDM()) b->ChargerDefinitions();
}

void TFAutreBourse::Valider() {
  try {
    // The ID is drawn at validation, so an addition that is cancelled uses no number.
    if (Bourses.State() == DataSetState::Insert) {
      Bourses.FieldByName(QStringLiteral("ID")).SetValue(Identifiers::GetNewId(requete_, QStringLiteral("BOURSES_DEF")));
      Bourses.FieldByName(QStringLiteral("AUTRE_BOURSE")).SetAsInteger(1);
      Bourses.FieldByName(QStringLiteral("TRIMESTRIELLE")).SetAsInteger(0);
    }
    // Taken once the new ID is set and before relireListes closes the dataset, which loses the
    // current row.
    const int id = IdCourant();
    if (Bourses.IsEditing()) Bourses.Post();
    if (Bourses.ChangeCount() > 0) {
      if (Bourses.ApplyUpdates(0) > 0) throw Error(Bourses.LastReconcileError());
      relireListes(id);
    }
  } catch (const TSaisieException&) {
    // A refused input leaves the record in edit to be corrected. Other failures drop the edit and
    // the pending changes, return to browsing and pass the error on.
    throw;
  } catch (const std::exception&) {
    if (Bourses.IsEditing()) Bourses.Cancel();
    Bourses.CancelUpdates();
    NavFrame1->RetourNavigation();
    throw;
  }
  NavFrame1->RetourNavigation();
}

void TFAutreBourse::ApresAnnulation() {
  Bourses.CancelUpdates();
}

// The navigator's deletion is still only pending in the dataset, so it is applied here; if that
// fails, CancelUpdates brings the row back. The combo and the boxes are refreshed last because the
// re-read moved the current row.
void TFAutreBourse::Supprimer() {
  NavFrame1->SupprimerClick();
  if (NavFrame1->SuppressionRefusee) return;
  try {
    if (Bourses.ApplyUpdates(0) > 0) throw Error(Bourses.LastReconcileError());
    relireListes(0);
  } catch (const std::exception&) {
    Bourses.CancelUpdates();
    throw;
  }
  NavFrame1->SynchroniserComboListe();
  AfficherCourant();
}

// ---------------------------------------------------------------- payment modes

TFModeReglement::TFModeReglement(const Creation& creation)
    : TFEditeurReference(creation, de2(&TCDM2::ModeReglementCDS),
                         {QStringLiteral("FModeReglement"), S("Modes de règlement"),
                          QStringLiteral("MODE_REGLEMENT"), QStringLiteral("DESIGNATION"), false}) {
  desc_.Domaine = DomaineEncaissements;  // under "Règlements"
  resize(645, 250);
  PanelIdentite->setGeometry(8, 95, 629, 146);
  // The position of a choice is the value stored, here and in the type group: never printing both
  // receipts and paying by "Virement" gives 2, 2 and 0. Reordering the items would change the
  // meaning of existing rows.
  const QStringList recus = {S("Toujours imprimer"), S("Imprimer sur confirmation"), S("Ne jamais imprimer")};
  const auto groupe = [this](const char* nom, const QString& titre, const QString& champ, const QStringList& items,
                             int x, int largeur) {
    auto* g = new TDBRadioGroup(PanelIdentite);
    g->setObjectName(QString::fromLatin1(nom));
    g->setTitle(titre);
    g->SetItems(items);
    g->SetDataField(champ);
    g->setGeometry(x, 38, largeur, 100);
    return g;
  };
  RadioRecu = groupe("RadioRecu", S("Reçu"), QStringLiteral("RECU"), recus, 10, 200);
  RadioRecuBadge = groupe("RadioRecuBadge", S("Reçu badge jetable"), QStringLiteral("RECU_BADGE"), recus, 218, 200);
  RadioType = groupe("RadioType", QStringLiteral("Type"), QStringLiteral("TYPE_REGT"),
                     {QStringLiteral("Virement"), S("Espèces"), QStringLiteral("Mandat"), QStringLiteral("Autre")}, 426,
                     190);
  EditDesignation->installEventFilter(this);
  // textChanged also fires when the program sets the text, so the slot runs when a row is
  // displayed as well as when the user types.
  connect(EditDesignation, &QLineEdit::textChanged, this,
          GuardedSlot([this](const QString& t) { designationChangee(t); }));
}

void TFModeReglement::FormCreate() {
  TFEditeurReference::FormCreate();
  for (TDBRadioGroup* g : {RadioRecu, RadioRecuBadge, RadioType}) g->SetDataSet(donnees_);
}

// The reserved name can arrive in three ways: shown while browsing, shown while its own record is
// changed, or typed into another record. The first two lock the edit, the third is refused. Other
// texts do not unlock it; ApresAjout and ApresModification do that.
void TFModeReglement::designationChangee(const QString& texte) {
  if (!EstModePrelevement(texte)) return;
  if (NavFrame1->Etat == 0) {
    // Showing the direct-debit mode: its designation cannot be changed.
    EditDesignation->setEnabled(false);
    return;
  }
  const Field* d = donnees_ ? donnees_->FindField(QStringLiteral("DESIGNATION")) : nullptr;
  // OldValue tells whether the record being changed was already the direct-debit mode, whatever
  // has been typed since.
  if (NavFrame1->Etat == 2 && d && EstModePrelevement(d->OldValue().toString())) {
    EditDesignation->setEnabled(false);
    return;
  }
  // Typed into another mode: refused at once.
  AfficheMessage(S("Le nouveau mode ne peut pas être désigné par <PRELEVEMENT>"));
  EditDesignation->clear();
  EditDesignation->setFocus();
}

// A filter runs before the edit handles the key, so the text tested is the one already there;
// returning true discards the key along with it.
bool TFModeReglement::eventFilter(QObject* watched, QEvent* event) {
  if (watched == EditDesignation && event->type() == QEvent::KeyPress &&
      EstModePrelevement(EditDesignation->text()) && NavFrame1->Etat != 0) {
    AfficheMessage(S("Le nouveau mode ne peut pas être désigné par <PRELEVEMENT>"));
    EditDesignation->clear();
    EditDesignation->setFocus();
    return true;
  }
  return TFEditeurReference::eventFilter(watched, event);
}

// Browsing past the direct-debit mode may have left the edit disabled.
void TFModeReglement::ApresAjout() { EditDesignation->setEnabled(true); }

void TFModeReglement::ApresModification() {
  EditDesignation->setEnabled(!EstModePrelevement(EditDesignation->text()));
}

bool TFModeReglement::SuppressionPermise() {
  if (!EstModePrelevement(donnees_->FieldByName(QStringLiteral("DESIGNATION")).AsString())) return true;
  AfficheMessage(S("Ce mode ne peut être supprimé"));
  return false;
}

// ---------------------------------------------------------------- zones

TFormZones::TFormZones(const Creation& creation)
    : TFEditeurReference(creation, de2(&TCDM2::ZonesCDS),
                         {QStringLiteral("FormZones"), QStringLiteral("Zones"), QStringLiteral("ZONE")}) {}

// The number is drawn as soon as the addition starts, so a cancelled zone leaves a gap in the
// numbering.
void TFormZones::ApresAjout() {
  // The zones' dataset gives no id of its own: the generator ZONE does.
  donnees_->FieldByName(QStringLiteral("ID")).SetValue(Identifiers::GetNewId(requete_, QStringLiteral("ZONE")));
}

// These strings are the lookup keys and must match the openers' spelling, such as the small g in
// "TFgestionOrgaBanque". TFormZones has no entry, being opened modal from the readers editor.
void EnregistrerEditeursReference() {
  enregistrer<TFGestionVille>("TFGestionVille");
  enregistrer<TFgestionOrgaBanque>("TFgestionOrgaBanque");
  enregistrer<TFGestionGroupe>("TFGestionGroupe");
  enregistrer<TFGestionRegroupement>("TFGestionRegroupement");
  enregistrer<TFGestionTypeAcces>("TFGestionTypeAcces");
  enregistrer<TFGestionFrais>("TFGestionFrais");
  enregistrer<TFAutreBourse>("TFAutreBourse");
  enregistrer<TFModeReglement>("TFModeReglement");
  EnregistrerDialogue<TCodeBanqueForm>("TCodeBanqueForm");
  EnregistrerFGestionLecteur();
  EnregistrerFGestionEtablissements();
  EnregistrerFGestionDivision();
}
