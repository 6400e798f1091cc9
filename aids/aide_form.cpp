/*
 * Edits one aid at a time through controls bound straight to a shared dataset, with the
 * navigator's Etat telling what is in progress: 0 browsing, 1 adding, 2 modifying. The constructor
 * only lays out widgets and creates the lock; FormCreate then reads the options, opens the
 * dataset, binds the fields and wires the buttons, so it must run before any click. Each handler
 * makes its own checks and handles the lock around the navigator's action of the same name. A
 * change of current row comes back through MasterCDSChange, which recomputes the rows shown.
 */
#include "aids/aide_form.h"
#include "foundation/common/montant_saisi.h"
#include "foundation/common/pourcentage_saisi.h"
#include "app/session/droits_actions.h"
#include "app/data/cdm2.h"
#include "app/data/nav_frame.h"
#include "app/window_classes.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/identifiers.h"
#include "foundation/data/named_lock.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui/saisie_majuscules.h"
#include "foundation/ui/zyl_db_check_box.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/nomme.h"
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>

namespace {
QLabel* label(const QString& texte, QWidget* parent, const char* nom, int x, int y, int w, int h = 22) {
  auto* l = nomme(new QLabel(texte, parent), nom);
  l->setGeometry(x, y, w, h);
  return l;
}

// A number typed right-aligned.
TDBEdit* nombre(QWidget* parent, const char* nom, int x, int y, int w) {
  auto* e = nomme(new TDBEdit(parent), nom);
  e->setGeometry(x, y, w, 22);
  e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return e;
}

TZylDBCheckBox* caseACocher(const QString& texte, QWidget* parent, const char* nom, int x, int y, int w) {
  auto* c = nomme(new TZylDBCheckBox(parent), nom);
  c->setText(texte);
  c->setGeometry(x, y, w, 22);
  return c;
}
}  // namespace

// Without a dataset and without a second central module, aides_ stays null; the handlers that read
// or write the dataset test for it.
TFAide::TFAide(const Creation& creation, TZylClientDataSet* aides)
    : TFrmModele(creation), aides_(aides ? aides : (CDM2() ? &CDM2()->AideCDS : nullptr)) {
  setObjectName(QStringLiteral("FAide"));
  setWindowTitle(S("Aides"));
  resize(660, 330);
  NavFrame1 = new TNavFrame(this);
  NavFrame1->move(8, 8);
  NavFrame1->DBLookupComboBox1->resize(300, NavFrame1->DBLookupComboBox1->height());

  PanelIdent = nomme(new QWidget(this), "PanelIdent");
  PanelIdent->setGeometry(8, 95, 644, 228);
  // A plain child widget doesn't paint its own background, so without this the colour set in
  // FormShow wouldn't show.
  PanelIdent->setAutoFillBackground(true);
  LabelDesignation = label(S("Désignation"), PanelIdent, "LabelDesignation", 10, 10, 100);
  DesignationDB = nomme(new TDBEdit(PanelIdent), "DesignationDB");
  DesignationDB->setGeometry(120, 10, 320, 22);
  DesignationDB->setMaxLength(100);
  SaisieMajuscules(DesignationDB);
  ReaffectationAuto = caseACocher(S("Réaffectation Automatique"), PanelIdent, "ReaffectationAuto", 450, 10, 190);
  LabelPourcent = label(S("% si aide proportionnelle"), PanelIdent, "LabelPourcent", 10, 40, 170);
  DBEditPourcent = nombre(PanelIdent, "DBEditPourcent", 190, 40, 80);

  GroupBoxTicketRepas = nomme(new QGroupBox(PanelIdent), "GroupBoxTicketRepas");
  GroupBoxTicketRepas->setGeometry(10, 70, 624, 54);
  DBCheckBoxTicketRepas =
      caseACocher(S("Aide sur ticket repas"), GroupBoxTicketRepas, "DBCheckBoxTicketRepas", 10, 16, 180);
  LabelMontant = label(S("Montant de l'aide pour un repas"), GroupBoxTicketRepas, "LabelMontant", 220, 16, 210);
  DBEditMontant = nombre(GroupBoxTicketRepas, "DBEditMontant", 440, 16, 90);

  PanelMontantMax = nomme(new QWidget(PanelIdent), "PanelMontantMax");
  PanelMontantMax->setGeometry(10, 130, 624, 92);
  LabelMontantMax = label(S("Montant maximum de déduction"), PanelMontantMax, "LabelMontantMax", 0, 4, 210);
  DBEditMontantMax = nombre(PanelMontantMax, "DBEditMontantMax", 220, 4, 90);
  LabelExplication =
      label(S("Le montant maximum sera renseigné lorsque le montant de l'aide sera limité à la valeur du solde "
              "débiteur.\nPour une attribution totale de l'aide, renseigner le montant lors de l'affectation de "
              "l'aide sur la fiche"),
            PanelMontantMax, "LabelExplication", 0, 32, 624, 56);
  LabelExplication->setWordWrap(true);
  LabelExplication->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  // Created on the global connection as it stands now, with no row yet: verrouiller names the row
  // each time.
  lock_ = std::make_unique<TLock>(S("Aides"), GlobalSQLConnection(), this);
}

TFAide::~TFAide() {
  // Covers a window destroyed without an accepted close; after FormClose this is a second Release.
  if (lock_) lock_->Release();
  // The data-aware controls let go of the module's dataset while the form still stands.
  for (TZylDBCheckBox* c : {ReaffectationAuto, DBCheckBoxTicketRepas}) c->SetDataSet(nullptr);
  for (TDBEdit* e : {DesignationDB, DBEditPourcent, DBEditMontant, DBEditMontantMax}) e->SetDataSet(nullptr);
}

void TFAide::FormCreate() {
  TFrmModele::FormCreate();
  // Read before the bindings and before appliquerVisibilite, which both depend on these options.
  options_ = PreparerEditeurAides();
  if (aides_) {
    aides_->Close();
    aides_->Open();
    formaterMontants();
  }
  NavFrame1->DBLookupComboBox1->SetListSource(aides_);
  NavFrame1->DBLookupComboBox1->SetListField(QStringLiteral("DESIGNATION"));
  SetMasterDataSet(aides_);
  // No handler of this form sends its changes to the table; that is left to the navigator.
  NavFrame1->AutoApply = true;
  NavFrame1->PremierControle = DesignationDB;

  DesignationDB->SetDataSet(aides_);
  DesignationDB->SetDataField(QStringLiteral("DESIGNATION"));
  ReaffectationAuto->SetDataSet(aides_);
  ReaffectationAuto->SetDataField(QStringLiteral("REPORTAUTOMATIQUE"));
  ReaffectationAuto->SetValueChecked(QStringLiteral("1"));
  ReaffectationAuto->SetValueUnchecked(QStringLiteral("0"));
  DBEditPourcent->SetDataSet(aides_);
  DBEditPourcent->SetDataField(QStringLiteral("POURCENT"));
  // The optional columns: their controls are bound only when the table has them.
  if (options_.ColonneTicketRepas) {
    DBCheckBoxTicketRepas->SetDataSet(aides_);
    DBCheckBoxTicketRepas->SetDataField(QStringLiteral("TICKET_REPAS"));
    DBCheckBoxTicketRepas->SetValueChecked(QStringLiteral("1"));
    DBCheckBoxTicketRepas->SetValueUnchecked(QStringLiteral("0"));
  }
  // This flag and the amount's are independent: a table with TICKET_REPAS alone shows the box
  // without its amount. The whole group is hidden or shown by appliquerVisibilite.
  DBCheckBoxTicketRepas->setVisible(options_.ColonneTicketRepas);
  if (options_.ColonneMontantTicketRepas) {
    DBEditMontant->SetDataSet(aides_);
    DBEditMontant->SetDataField(QStringLiteral("MONTANT_TICKET_REPAS"));
    // Typed text goes through this conversion before it reaches the field, so "1,255" is stored as
    // 1.25.
    DBEditMontant->TextToValue = ValeurChampMontant;
  }
  LabelMontant->setVisible(options_.ColonneMontantTicketRepas);
  DBEditMontant->setVisible(options_.ColonneMontantTicketRepas);
  if (options_.ColonneMontantMax) {
    DBEditMontantMax->SetDataSet(aides_);
    DBEditMontantMax->SetDataField(QStringLiteral("MONTANT_MAX"));
    DBEditMontantMax->TextToValue = ValeurChampMontant;
  }

  // The handlers refuse by raising; the guard around each click turns that into a message and
  // leaves the window as it was, typing included.
  NavFrame1->RelierBouton(NavFrame1->Ajouter, GuardedClick([this] { NavFrame1AjouterClick(); }));
  NavFrame1->RelierBouton(NavFrame1->Modifier, GuardedClick([this] { NavFrame1ModifierClick(); }));
  NavFrame1->RelierBouton(NavFrame1->Valider, GuardedClick([this] { NavFrame1ValiderClick(); }));
  NavFrame1->RelierBouton(NavFrame1->Annuler, GuardedClick([this] { NavFrame1AnnulerClick(); }));
  NavFrame1->RelierBouton(NavFrame1->Supprimer, GuardedClick([this] { NavFrame1SupprimerClick(); }));
  activerSaisie(false);
  appliquerVisibilite();
}

void TFAide::FormShow() {
  TFrmModele::FormShow();
  // Showing the window again during an entry must not reopen the dataset, which would lose what is
  // being typed.
  if (NavFrame1->Etat != 0) return;
  activerSaisie(false);
  const QPalette::ColorRole role = QPalette::Window;
  QPalette p = PanelIdent->palette();
  p.setColor(role, QColor(CouleurPanelIdent.r, CouleurPanelIdent.g, CouleurPanelIdent.b));
  PanelIdent->setPalette(p);
  if (aides_) {
    // Closing loses the position, so the ID is kept to come back to the same aid. If that row has
    // gone meanwhile, or there was none, the first one is shown.
    const int id = idCourant();
    aides_->Close();
    aides_->Open();
    if (id == 0 || !aides_->Locate(QStringLiteral("ID"), id)) aides_->First();
    formaterMontants();
  }
  appliquerVisibilite();
  NavFrame1->SynchroniserComboListe();
  NavFrame1->MajBoutons();
}

void TFAide::FormClose(bool& fermer) {
  TFrmModele::FormClose(fermer);
  // The base class may refuse the close, for instance during a change; the lock must then stay
  // with the entry that goes on.
  if (fermer && lock_) lock_->Release();
}

void TFAide::MasterCDSChange(DataSet& dataSet) {
  TFrmModele::MasterCDSChange(dataSet);
  appliquerVisibilite();
}

// Returns 0 when there is no dataset, no row or no ID yet, so callers can take 0 as "no stored
// aid".
int TFAide::idCourant() const {
  if (!aides_ || !aides_->Active() || aides_->IsEmpty()) return 0;
  const Field& f = aides_->FieldByName(QStringLiteral("ID"));
  return f.IsNull() ? 0 : f.AsInteger();
}

void TFAide::appliquerVisibilite() {
  bool quotient = false;
  if (aides_ && aides_->Active() && !aides_->IsEmpty()) {
    // FindField, unlike FieldByName, lets the column be absent; an absent, null or zero value
    // counts as an aid without family quotient.
    const Field* f = aides_->FindField(QStringLiteral("PRESTATION_QUOTIENT_F"));
    quotient = f && !f->IsNull() && f->AsInteger() != 0;
  }
  const TVisibiliteAide v = VisibiliteAide(options_, quotient);
  PanelMontantMax->setVisible(v.Plafond);
  ReaffectationAuto->setVisible(v.Reaffectation);
  LabelPourcent->setVisible(v.Pourcent);
  DBEditPourcent->setVisible(v.Pourcent);
  GroupBoxTicketRepas->setVisible(v.TicketRepas);
  // The shown rows follow one another under the designation.
  int y = 40;
  if (v.Pourcent) {
    LabelPourcent->move(LabelPourcent->x(), y);
    DBEditPourcent->move(DBEditPourcent->x(), y);
    y += 30;
  }
  if (v.TicketRepas) {
    GroupBoxTicketRepas->move(GroupBoxTicketRepas->x(), y);
    y += GroupBoxTicketRepas->height() + 6;
  }
  // With both rows shown, y goes 40, 70, then 70 + 54 + 6 = 130, the panel's place in the
  // constructor. With neither it stays at 40, and with the percentage alone it is 70.
  PanelMontantMax->move(PanelMontantMax->x(), y);
}

// The caller makes sure aides_ is set. A column missing from the table is skipped, and the format
// is applied again after each reopening.
void TFAide::formaterMontants() {
  for (const char* nom : {"MONTANT_TICKET_REPAS", "MONTANT_MAX"})
    if (Field* f = aides_->FindField(QLatin1String(nom))) f->DisplayFormat = QStringLiteral("#,##0.00");
}

// Acts on the identification panel alone, so the navigator's buttons stay usable while browsing.
void TFAide::activerSaisie(bool actif) { ::ActiverControles(PanelIdent, actif); }

// Needs a current row. Earlier rows are cleared first, otherwise the lock would still ask for the
// aid edited before. On success the caller has to release it.
bool TFAide::verrouiller() {
  lock_->ClearLockRows();
  lock_->AddLockRow(QStringLiteral("AIDES"), QString::number(idCourant()));
  if (lock_->Acquire()) return true;
  AfficheMessage(S("Données vérouillées"));
  return false;
}

void TFAide::NavFrame1AjouterClick() {
  const ActionEnCours action(DomaineBourses, ActionDroit::Ajouter);
  if (!aides_) return;
  // The aid being typed is saved first.
  if (NavFrame1->Etat == 1) {
    NavFrame1ValiderClick();
    // A validation that didn't end in browsing stops here, so the new row doesn't replace the
    // unfinished one.
    if (NavFrame1->Etat != 0) return;
  }
  NavFrame1->AjouterClick();
  // Must follow the navigator's AjouterClick, which opens the new row. Writing 0 keeps an unticked
  // box from being stored as null. No lock is taken, since no other workstation can see this row
  // yet.
  aides_->FieldByName(QStringLiteral("REPORTAUTOMATIQUE")).SetAsInteger(0);
  if (Field* t = aides_->FindField(QStringLiteral("TICKET_REPAS"))) t->SetAsInteger(0);
  activerSaisie(true);
  appliquerVisibilite();
  DesignationDB->setFocus();
}

void TFAide::NavFrame1ModifierClick() {
  const ActionEnCours action(DomaineBourses, ActionDroit::Modifier);
  if (!aides_ || !aides_->Active() || aides_->IsEmpty()) return;
  // Taken before the dataset enters edit: on refusal it stays in browse and the controls stay
  // disabled. Once taken, the lock is kept until validation, cancel or close.
  if (!verrouiller()) return;
  NavFrame1->ModifierClick();
  activerSaisie(true);
  DesignationDB->setFocus();
}

// Both checks come before anything is written, so a refusal leaves Etat, the typing and the lock
// untouched for a correction.
void TFAide::NavFrame1ValiderClick() {
  if (!aides_ || (NavFrame1->Etat != 1 && NavFrame1->Etat != 2)) return;
  // An aid in percent takes that share of what is owed: from 0 to 100.
  PourcentageSaisiControle(DBEditPourcent, DBEditPourcent->text());
  // A new aid passes 0 even if an earlier attempt already filled its ID field.
  ControlerAide(DesignationDB->text(), aides_->State() == DataSetState::Insert ? 0 : idCourant());
  if (aides_->State() == DataSetState::Insert) {
    // The identifier is drawn after the checks, so a refused entry uses none up, and through a
    // separate dataset so that the row being inserted isn't disturbed.
    TZylClientDataSet scratch;
    BindToGlobalConnection(scratch);
    aides_->FieldByName(QStringLiteral("ID")).SetAsInteger(Identifiers::GetNewId(scratch, QStringLiteral("AIDES")).toInt());
  }
  NavFrame1->ValiderClick();
  activerSaisie(false);
  // Comes after the write: if that raises, the entry stays open and still locked. After an
  // addition there is no lock to give back.
  lock_->Release();
}

void TFAide::NavFrame1AnnulerClick() {
  NavFrame1->AnnulerClick();
  activerSaisie(false);
  lock_->Release();
  // Cancelling an addition returns to another row, which may show different settings.
  appliquerVisibilite();
}

void TFAide::NavFrame1SupprimerClick() {
  const ActionEnCours action(DomaineBourses, ActionDroit::Supprimer);
  if (!aides_ || !aides_->Active() || aides_->IsEmpty()) return;
  if (!verrouiller()) return;
  // Asked under the lock and before the navigator's confirmation, so the user isn't questioned
  // about a deletion that can't be done. An empty text means the deletion may go on.
  const QString refus = RefusSuppressionAide(idCourant(), aides_->FieldByName(QStringLiteral("DESIGNATION")).AsString());
  if (!refus.isEmpty()) {
    // Released before the message, so a message left on screen doesn't keep the aid locked for the
    // others.
    lock_->Release();
    AfficheMessage(refus);
    return;
  }
  try {
    NavFrame1->SupprimerClick();
  } catch (...) {
    // The error still goes up to the click's guard, but without leaving the row locked. Answering
    // "Non" raises nothing and reaches the Release below.
    lock_->Release();
    throw;
  }
  lock_->Release();
  NavFrame1->SynchroniserComboListe();
  appliquerVisibilite();
}

void EnregistrerFAide() {
  FabriqueFenetre f;
  f.Genre = GenreFenetre::Editeur;
  // A negative mode becomes 0 before the narrowing; cast directly, -1 would give 255.
  f.Creer = [](int mode, int id) -> QWidget* { return TFrmModele::CreateAvecId<TFAide>(quint8(mode < 0 ? 0 : mode), id); };
  EnregistrerClasseFenetre(QStringLiteral("TFAide"), std::move(f));
}
