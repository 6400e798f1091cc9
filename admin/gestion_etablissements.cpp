/*
 * Edits the establishments, each with two bank accounts: the treasury's and the DFT account
 * holder's. Most controls are bound to the dataset, but the account identifiers are not:
 * AfficherCourant loads them from the record and EcrireControles copies them back. Between the
 * two, leaving an identifier or its RIB checks it, works out the other form and proposes the BIC.
 * ModeIBAN() decides whether the RIB and BIC controls are used at all. Verifier has to pass before
 * anything is written, and Valider goes on to the main establishment only once the record is
 * saved.
 */
#include "admin/gestion_etablissements.h"
#include "admin/editeurs_regles.h"
#include "app/data/cdm2.h"
#include "app/data/nav_frame.h"
#include "app/session/etab_selected.h"
#include "app/window_classes.h"
#include "banking/bic_data_module.h"
#include "foundation/common/bank_settings.h"
#include "foundation/common/bic.h"
#include "foundation/common/constants.h"
#include "foundation/common/iban.h"
#include "foundation/common/rib.h"
#include "foundation/common/rib_iban.h"
#include "foundation/common/text_routines.h"
#include "foundation/ui/bank_edits.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/help_bic_frame.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_edit.h"
#include <QtCore/QTimer>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

// Builds the controls by hand. Those in the group boxes only get their field names here and
// receive their dataset in FormCreate. Without the CDM2 module the window is built on a null
// dataset, which is why later methods test donnees_.
TFGestionEtablissements::TFGestionEtablissements(const Creation& creation)
    : TFEditeurReference(creation, CDM2() ? &CDM2()->EtablissementCDS : nullptr,
                         {QStringLiteral("FGestionEtablissements"), QStringLiteral("Etablissements"),
                          QStringLiteral("ETABLISSEMENT"), QStringLiteral("DESIGNATION"), false}) {
  desc_.Fonction = FonctionParametres;  // under "Configuration", as the general parameters
  resize(760, 560);
  PanelIdentite->setGeometry(8, 95, 744, 456);
  EditDesignation->setGeometry(100, 10, 360, 22);
  EditCode = AjouterChamp(QStringLiteral("Code"), QStringLiteral("CODE"), 480, 10, 50, 60);
  AjouterChamp(S("Numéro National"), QStringLiteral("NUMERO"), 10, 38, 120, 120);
  AjouterChamp(S("Agent comptable"), QStringLiteral("AGENT_COMPTABLE"), 10, 66, 120, 220);
  AjouterChamp(S("Chef d'établissement"), QStringLiteral("CHEF_ETABLISSEMENT"), 370, 66, 140, 220);
  AjouterChamp(QStringLiteral("Adresse"), QStringLiteral("ADRESSE1"), 10, 94, 120, 460);
  AjouterChamp(QString(), QStringLiteral("ADRESSE2"), 10, 122, 120, 460);
  EditCodePostal = AjouterChamp(QString(), QStringLiteral("CODE_POSTAL"), 10, 150, 120, 70);
  AjouterChamp(QString(), QStringLiteral("VILLE"), 210, 150, 0, 260);
  AjouterChamp(S("Téléphone"), QStringLiteral("TELEPHONE"), 10, 178, 120, 130);
  AjouterChamp(S("Télécopie"), QStringLiteral("TELECOPIE"), 280, 178, 80, 130);
  AjouterChamp(S("ICS : Identifiant Créancier SEPA"), QStringLiteral("ICS"), 10, 206, 220, 200);

  GroupTresor = new QGroupBox(S("Compte trésor"), PanelIdentite);
  GroupTresor->setObjectName(QStringLiteral("GroupTresor"));
  GroupTresor->setGeometry(10, 236, 724, 110);
  auto* labelOrg = new QLabel(QStringLiteral("Organisme"), GroupTresor);
  labelOrg->setGeometry(8, 22, 90, 22);
  auto* org = new TDBEdit(GroupTresor);
  org->setObjectName(QStringLiteral("EditORGANISME_BANCAIRE"));
  org->setGeometry(100, 22, 250, 22);
  org->SetDataField(QStringLiteral("ORGANISME_BANCAIRE"));
  auto* labelDom = new QLabel(QStringLiteral("Domiciliation"), GroupTresor);
  labelDom->setGeometry(370, 22, 90, 22);
  auto* dom = new TDBEdit(GroupTresor);
  dom->setObjectName(QStringLiteral("EditDOMICILIATION"));
  dom->setGeometry(460, 22, 250, 22);
  dom->SetDataField(QStringLiteral("DOMICILIATION"));
  construireCompte(Tresor, GroupTresor, 50, QStringLiteral("CLE_RIB"), QStringLiteral("BIC"));

  GroupDft = new QGroupBox(S("Teneur de compte DFT"), PanelIdentite);
  GroupDft->setObjectName(QStringLiteral("GroupDft"));
  GroupDft->setGeometry(10, 350, 724, 100);
  auto* labelNom = new QLabel(QStringLiteral("Nom"), GroupDft);
  labelNom->setGeometry(8, 22, 90, 22);
  auto* nom = new TDBEdit(GroupDft);
  nom->setObjectName(QStringLiteral("EditORGANISME_BANCAIRE2"));
  nom->setGeometry(100, 22, 250, 22);
  nom->SetDataField(QStringLiteral("ORGANISME_BANCAIRE2"));
  construireCompte(Dft, GroupDft, 50, QStringLiteral("CLE_RIB2"), QStringLiteral("BIC2"));

  GroupGrille = new QGroupBox(S("Grille de tarification d’aide"), PanelIdentite);
  GroupGrille->setObjectName(QStringLiteral("GroupGrille"));
  GroupGrille->setGeometry(560, 150, 174, 80);
  RadioGrille = new TDBRadioGroup(GroupGrille);
  RadioGrille->setObjectName(QStringLiteral("RadioGrille"));
  RadioGrille->SetItems({S("Lycée"), S("Collège")}, {QStringLiteral("0"), QStringLiteral("1")});
  RadioGrille->SetDataField(QStringLiteral("OGIL_LYCEE0_COLLEGE1"));
  RadioGrille->setGeometry(6, 18, 160, 56);

  // textEdited is emitted for the user's typing only, so the setText() in CodePostalChange doesn't
  // call it again.
  connect(EditCodePostal, &QLineEdit::textEdited, this, GuardedSlot([this](const QString& t) { CodePostalChange(t); }));
}

TFGestionEtablissements::~TFGestionEtablissements() = default;

// Builds one account's controls in its box: the identifier and its RIB at height y, the BIC 28
// lower, so at 50 and 78 for both accounts. Object names end with the field's name, which keeps
// the two accounts apart, as in IdentifiantCLE_RIB and IdentifiantCLE_RIB2.
void TFGestionEtablissements::construireCompte(Compte& compte, QGroupBox* groupe, int y, const QString& champId,
                                               const QString& champBic) {
  compte.ChampIdentifiant = champId;
  compte.ChampBIC = champBic;
  compte.LabelIdentifiant = new QLabel(TRIB_IBAN::Libelle(), groupe);
  compte.LabelIdentifiant->setGeometry(8, y, 90, 22);
  compte.Identifiant = new TZyl_IBAN_RIB_Edit(groupe);
  compte.Identifiant->setObjectName(QStringLiteral("Identifiant") + champId);
  compte.Identifiant->setIsIBAN(ModeIBAN());
  compte.Identifiant->setGeometry(100, y, 290, 22);
  compte.AffichageRIB = new QLineEdit(groupe);
  compte.AffichageRIB->setObjectName(QStringLiteral("AffichageRIB") + champId);
  compte.AffichageRIB->setGeometry(396, y, 200, 22);
  compte.LabelBIC = new QLabel(QStringLiteral("BIC"), groupe);
  compte.LabelBIC->setGeometry(8, y + 28, 90, 22);
  compte.EditBIC = new TDBEdit(groupe);
  compte.EditBIC->setObjectName(QStringLiteral("Edit") + champBic);
  compte.EditBIC->setGeometry(100, y + 28, 120, 22);
  compte.EditBIC->SetDataField(champBic);
  compte.AideBIC = new TFrameHelpBIC(groupe);
  compte.AideBIC->move(226, y + 26);
  // Points at Tresor or Dft, members of the window. The window is also the context of both
  // connections, so the slots can't run after the account is gone.
  Compte* c = &compte;
  connect(compte.Identifiant, &QLineEdit::editingFinished, this, GuardedSlot([this, c] { IdentifiantExit(*c); }));
  connect(compte.AffichageRIB, &QLineEdit::editingFinished, this, GuardedSlot([this, c] { AffichageRIBExit(*c); }));
}

void TFGestionEtablissements::FormCreate() {
  TFEditeurReference::FormCreate();
  bic_ = std::make_unique<TBIC_DataModule>();
  for (Compte* c : {&Tresor, &Dft}) c->EditBIC->SetDataSet(donnees_);
  // These edits were created directly in the constructor; until they get a dataset here, their
  // field names refer to nothing.
  for (QGroupBox* g : {GroupTresor, GroupDft})
    for (TDBEdit* e : g->findChildren<TDBEdit*>()) e->SetDataSet(donnees_);
  const bool iban = ModeIBAN();
  for (Compte* c : {&Tresor, &Dft}) {
    // Outside IBAN mode the identifier is itself the RIB, so neither its conversion nor the BIC is
    // shown.
    c->AffichageRIB->setVisible(iban);
    c->LabelBIC->setVisible(iban);
    c->EditBIC->setVisible(iban);
    c->AideBIC->setVisible(iban);
  }
  // The aid-grid choice: with the college scheme of the family quotient, on a database that has the column.
  bool grille = false;
  // A database without the parameter's column makes the query throw. That counts as "no grid", and
  // the window still opens.
  try {
    grille = requete_.GetSQLInteger(S("select OGIL_USE_COLLEGE from PARAMETRES_GENERAUX")) == 1 && donnees_ &&
             donnees_->FindField(QStringLiteral("OGIL_LYCEE0_COLLEGE1"));
  } catch (const std::exception&) {
    grille = false;
  }
  GroupGrille->setVisible(grille);
  // Bound only when shown, since the column is then known to exist.
  if (grille) RadioGrille->SetDataSet(donnees_);
}

// Shows the current record's identifiers, or empty ones when there is no record. IsEditing() is
// accepted beside the record count so that a first record being added to an empty table counts as
// one.
void TFGestionEtablissements::AfficherCourant() {
  const bool ligne = donnees_ && donnees_->Active() && (donnees_->RecordCount() > 0 || donnees_->IsEditing());
  for (Compte* c : {&Tresor, &Dft}) {
    const QString valeur = ligne ? donnees_->FieldByName(c->ChampIdentifiant).AsString() : QString();
    c->Identifiant->Charger(valeur);
    QString rib;
    if (ModeIBAN() && !valeur.isEmpty()) {
      // If the conversion throws with the flag set, it is tried again with the flag off, so that a
      // stored value refused the first time doesn't stop the display of the record.
      try {
        rib = TIBAN::IBANToRIB(valeur, true);
      } catch (const std::exception&) {
        rib = TIBAN::IBANToRIB(valeur, false);
      }
    }
    c->AffichageRIB->setText(rib);
  }
}

// The selection waits for the next turn of the event loop: this filter runs before the edit
// handles the event, and the edit's own handling of the focus or click would undo a selection made
// now. The event is then passed on as usual.
bool TFGestionEtablissements::eventFilter(QObject* watched, QEvent* event) {
  // The code, one character, is selected whole on entry and on a click: the letter typed replaces it.
  if (watched == EditCode && (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonRelease))
    QTimer::singleShot(0, EditCode, &QLineEdit::selectAll);
  return TFEditeurReference::eventFilter(watched, event);
}

void TFGestionEtablissements::ApresAjout() {
  // The accounts' edits show the new record's, empty: not those of the one browsed before.
  AfficherCourant();
}

// An empty identifier is accepted, as an account is optional. The exception carries the control at
// fault along with the message.
void TFGestionEtablissements::verifierIdentifiant(Compte& compte) {
  if (compte.Identifiant->text().trimmed().isEmpty() || compte.Identifiant->IsValid()) return;
  throw TSaisieException(compte.Identifiant, compte.Identifiant->GetLibelleType(true) + S(" est invalide"));
}

// Sets the BIC that goes with the identifier. An emptied identifier empties the BIC, a bank found
// replaces it, and a bank not found leaves the one typed by the user. The value goes to the field,
// and only while the dataset is in edit.
void TFGestionEtablissements::proposerBIC(Compte& compte) {
  if (!ModeIBAN()) return;
  const QString identifiant = compte.Identifiant->ValeurAEnregistrer();
  QString bic;
  if (!identifiant.isEmpty()) {
    bic = bic_ ? bic_->GetBIC(identifiant) : QString();
    if (bic.isEmpty()) return;
  }
  if (!donnees_->IsEditing()) return;
  donnees_->FieldByName(compte.ChampBIC).SetAsString(bic);
}

// Runs when the identifier is left or Enter is pressed, which also happens while browsing: state 0
// is ignored. An emptied identifier clears the RIB and the BIC. An invalid one throws before
// either is touched, so they keep their former values.
void TFGestionEtablissements::IdentifiantExit(Compte& compte) {
  if (NavFrame1->Etat == 0) return;
  const QString texte = compte.Identifiant->text();
  if (texte.trimmed().isEmpty()) {
    compte.AffichageRIB->clear();
    proposerBIC(compte);
    return;
  }
  if (texte != texte.toUpper()) compte.Identifiant->SetTexteFormate(texte.toUpper());
  verifierIdentifiant(compte);
  if (!ModeIBAN()) return;
  try {
    compte.AffichageRIB->setText(TIBAN::IBANToRIB(compte.Identifiant->ValeurAEnregistrer(), true));
  } catch (const std::exception&) {
    compte.AffichageRIB->setText(TIBAN::IBANToRIB(compte.Identifiant->ValeurAEnregistrer(), false));
  }
  proposerBIC(compte);
}

// The reverse path: a RIB typed by the user gives a French IBAN. An emptied RIB changes nothing,
// whereas emptying the identifier clears the whole account.
void TFGestionEtablissements::AffichageRIBExit(Compte& compte) {
  if (NavFrame1->Etat == 0 || !ModeIBAN()) return;
  const QString texte = compte.AffichageRIB->text().toUpper();
  if (texte.trimmed().isEmpty()) return;
  compte.AffichageRIB->setText(texte);
  QString iban;
  try {
    iban = TIBAN::RIBToIBAN(texte, true, QStringLiteral("FR"));
  } catch (const std::exception&) {
    throw TSaisieException(compte.AffichageRIB, S("le RIB est invalide"));
  }
  // Setting the text from code doesn't emit editingFinished, so IdentifiantExit won't run and the
  // BIC has to be proposed here.
  compte.Identifiant->SetTexteFormate(iban);
  proposerBIC(compte);
}

// Keeps only the digits and leaves the cursor where the user was typing. With "75a001" and the
// cursor at 3, the text before it loses one character, so "75001" is shown with the cursor at 2.
void TFGestionEtablissements::CodePostalChange(const QString& texte) {
  const QString chiffres = ChiffresSeuls(texte);
  if (chiffres == texte) return;
  const int curseur = EditCodePostal->cursorPosition();
  const int retires = int(texte.left(curseur).size() - ChiffresSeuls(texte.left(curseur)).size());
  if (Field* f = EditCodePostal->GetField(); f && donnees_->IsEditing()) f->SetAsString(chiffres);
  EditCodePostal->setText(chiffres);
  // Comes last, because setText() moves the cursor to the end.
  EditCodePostal->setCursorPosition(curseur - retires);
}

void TFGestionEtablissements::Verifier() {
  // 1. The identifiers, 2. the BICs, 3. the designation: in this order, before anything is written.
  for (Compte* c : {&Tresor, &Dft}) verifierIdentifiant(*c);
  // A separate loop, so that both identifiers are checked before either BIC. An empty BIC is
  // accepted, and the first error found stops the validation.
  for (Compte* c : {&Tresor, &Dft}) {
    const QString bic = donnees_->FieldByName(c->ChampBIC).AsString().trimmed();
    if (bic.isEmpty()) continue;
    const QString erreur = TBIC::Erreur(bic);
    if (!erreur.isEmpty()) throw TSaisieException(c->EditBIC, erreur);
  }
  if (EditDesignation->text().trimmed().isEmpty()) throw TSaisieException(EditDesignation, S("Absence de désignation"));
}

// Copies the identifiers, in the form to be stored and not as displayed, into the record. Equal
// values are skipped so that an untouched account doesn't mark the record as changed.
void TFGestionEtablissements::EcrireControles() {
  for (Compte* c : {&Tresor, &Dft}) {
    Field& f = donnees_->FieldByName(c->ChampIdentifiant);
    const QString valeur = c->Identifiant->ValeurAEnregistrer();
    if (f.AsString() != valeur) f.SetAsString(valeur);
  }
}

void TFGestionEtablissements::Valider() {
  NavFrame1->ValiderClick();
  auto* cds = dynamic_cast<ClientDataSet*>(donnees_.data());
  // Changes still pending after the save mean that it was refused. The main establishment must not
  // then be updated from a record that isn't in the database.
  if (cds && cds->ChangeCount() > 0) return;  // refused: the module's handler told why
  DevenirEtablissementPrincipal(requete_, IdCourant());
}

// The base class decides whether the window may close; if it refuses, the selection is left alone.
// Giving EtabSelected its own list again is what makes it take account of the edited
// establishments.
void TFGestionEtablissements::FormClose(bool& fermer) {
  TFEditeurReference::FormClose(fermer);
  // The establishments shown on this workstation take in the new ones and lose the deleted.
  if (fermer && EtabSelected) EtabSelected->SetNonSelectionnes(EtabListToCommaText(EtabSelected->ListeNonSelectionnes));
}

// Makes the window available under its class name, as an editor. It has to be called before a
// window is asked for by that name; the mode and the record's id are handed on to the new window.
void EnregistrerFGestionEtablissements() {
  FabriqueFenetre f;
  f.Genre = GenreFenetre::Editeur;
  f.Creer = [](int mode, int id) -> QWidget* {
    return TFrmModele::CreateAvecId<TFGestionEtablissements>(quint8(mode), id);
  };
  EnregistrerClasseFenetre(QStringLiteral("TFGestionEtablissements"), std::move(f));
}
