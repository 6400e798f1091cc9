/*
 * Lets the user browse, type, save, delete and search accounts on the account dataset of the
 * second central module. The number, designation and product controls are bound to that dataset;
 * the other allotment lists are not, so AfficherAffectation fills them from the current record and
 * AffectationChoisie reads them back at save time. NavFrame1 holds the state that the click
 * handlers test: 0 while browsing, 1 for a new record, 2 for a change. FormCreate wires the
 * controls once, and FormShow opens the data, reads which columns exist and loads the lists. A
 * save runs the checks, completes the record, then lets the navigator post it.
 */
#include "finance/compte_form.h"
#include "app/session/droits_actions.h"
#include "app/data/cdm2.h"
#include "app/data/listes_references.h"
#include "app/data/nav_frame.h"
#include "app/window_classes.h"
#include "finance/cdm_monnaie.h"
#include "foundation/common/constants.h"
#include "foundation/data/global_connection.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui/search_form.h"
#include "foundation/ui/zyl_combo_box.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include <QtGui/QKeyEvent>
#include "platform/ui/nomme.h"
#include <QtGui/QValidator>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>

namespace {
// Designations are kept in capitals, as they are typed.
class Majuscules : public QValidator {
public:
  using QValidator::QValidator;
  // The text is rewritten in place and never refused, so typing, pasting and a value set by code
  // are accepted whatever they hold.
  State validate(QString& texte, int&) const override {
    texte = texte.toUpper();
    return Acceptable;
  }
};

// Selects the entry of the value; Null selects the empty first entry. A
// value the list does not offer (a service not in use, a row since
// deleted) gets an entry of its own, so that the record shows what it
// holds and a save keeps it.
void selectionner(TZylComboBox* combo, const Field* champ, const std::function<QString(int)>& libelle) {
  if (!champ || champ->IsNull()) {
    // Index 0 is the empty entry; a list without entries gets -1, Qt's "no selection".
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
    return;
  }
  const QString id = QString::number(champ->AsInteger());
  if (combo->SelectID(id)) return;
  // The selection held before the new entry is added is put back, so that only SelectID below
  // moves it.
  const int courant = combo->currentIndex();
  combo->AjouterItem(id, libelle(champ->AsInteger()));
  combo->setCurrentIndex(courant);
  combo->SelectID(id);
}

QString libelleNombre(int id) { return QString::number(id); }

// The captions of the service list; a service it does not offer shows under its usual name.
QString libelleService(int service) {
  switch (service) {
    case ServiceCompte::Restauration: return S("Restauration");
    case ServiceCompte::Produit: return S("Produit");
    case ServiceCompte::Cafeteria: return S("Cafétéria");
    case ServiceCompte::Photocopie: return S("Photocopie");
    default:
      // Only numbers from 1 up to the last index of the table are looked up; 0, negatives and
      // larger ones show as plain digits, so the index never leaves the table.
      return service > 0 && service < int(DesignationsServices.size()) ? DesignationsServices[size_t(service)]
                                                                         : QString::number(service);
  }
}

// The rows (id, designation) of a list after its empty first entry; a
// query that fails leaves the empty entry alone.
void chargerListe(TZylComboBox* combo, const QString& sql) {
  combo->Clear();
  combo->AjouterItem(QString(), QString());
  try {
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    ds.OpenSQL(sql);
    for (ds.First(); !ds.Eof(); ds.Next())
      combo->AjouterItem(ds.Fields(0).AsString(), ds.Fields(1).AsString());
    ds.Close();
  } catch (const std::exception&) {
  }
  // The empty entry went in before the query, so index 0 exists even when no row could be read.
  combo->setCurrentIndex(0);
}
}  // namespace

// Builds the controls and the fixed lists only; no data is read from the accounts here. Without
// the second central module comptes_ is null, and the handlers that use it test for that. As a
// QPointer it also turns null if the dataset is destroyed before the window.
TFCompte::TFCompte(const Creation& creation)
    : TFrmModele(creation), comptes_(CDM2() ? &CDM2()->CompteCDS : nullptr) {
  setObjectName(QStringLiteral("FCompte"));
  setWindowTitle(QStringLiteral("Comptes"));
  resize(645, 310);
  NavFrame1 = new TNavFrame(this);
  NavFrame1->move(8, 8);
  NavFrame1->DBLookupComboBox1->resize(250, NavFrame1->DBLookupComboBox1->height());

  Panel1 = nomme(new QWidget(this), "Panel1");
  Panel1->setGeometry(8, 95, 629, 66);
  LabelNumero = nomme(new QLabel(S("Numéro"), Panel1), "LabelNumero");
  LabelNumero->setGeometry(10, 10, 90, 22);
  NumeroDB = nomme(new TDBEdit(Panel1), "NumeroDB");
  NumeroDB->setGeometry(110, 10, 140, 22);
  LabelDesignation = nomme(new QLabel(S("Désignation"), Panel1), "LabelDesignation");
  LabelDesignation->setGeometry(10, 38, 90, 22);
  DesignationDB = nomme(new TDBEdit(Panel1), "DesignationDB");
  DesignationDB->setGeometry(110, 38, 505, 22);
  // The edit is the validator's parent and deletes it with itself.
  DesignationDB->setValidator(new Majuscules(DesignationDB));

  GroupAffectation = nomme(new QGroupBox(S("Affectation du compte (facultatif)"), this), "GroupAffectation");
  GroupAffectation->setGeometry(8, 165, 629, 137);
  // Places a caption and, 100 pixels to its right, its list. A left list at x 10 with width 200
  // spans 110 to 310, clear of the right column that starts at 320; a right list ends at 320 + 100
  // + 195 = 615, as does the wide product list at 110 + 505.
  const auto ligne = [this](const char* nomLabel, const QString& texte, QWidget* liste, const char* nomListe, int x,
                            int y, int largeur) {
    auto* l = nomme(new QLabel(texte, GroupAffectation), nomLabel);
    l->setGeometry(x, y, 95, 24);
    liste->setObjectName(QLatin1String(nomListe));
    liste->setGeometry(x + 100, y, largeur, 24);
    return l;
  };
  ComboService = new TZylComboBox(GroupAffectation);
  LabelService = ligne("LabelService", S("Service"), ComboService, "ComboService", 10, 28, 200);
  ComboStatut = new TZylComboBox(GroupAffectation);
  LabelStatut = ligne("LabelStatut", S("Statut"), ComboStatut, "ComboStatut", 320, 28, 195);
  ComboSous_service = new TZylComboBox(GroupAffectation);
  LabelSousService = ligne("LabelSousService", S("Sous service"), ComboSous_service, "ComboSous_service", 10, 62, 200);
  ComboTrimestre = new TZylComboBox(GroupAffectation);
  LabelTrimestre = ligne("LabelTrimestre", S("Trimestre"), ComboTrimestre, "ComboTrimestre", 320, 62, 195);
  // The product takes the place of the sub-service and the quarter: never shown with them.
  ComboFrais = new TDBLookupCombo(GroupAffectation);
  LabelFrais = ligne("LabelFrais", S("Produit"), ComboFrais, "ComboFrais", 10, 62, 505);
  ComboEtab = new TZylComboBox(GroupAffectation);
  LabelEtab = ligne("LabelEtab", S("Etablissement"), ComboEtab, "ComboEtab", 10, 96, 200);
  comboRegime = new TZylComboBox(GroupAffectation);
  LabelRegime = ligne("LabelRegime", S("Régime"), comboRegime, "comboRegime", 320, 96, 195);

  // The empty entries of these lists carry the identifier 0, which AffectationCompte::Positif
  // turns into Null when the choice is read back.
  ComboSous_service->AjouterItem(QStringLiteral("0"), QString());
  ComboSous_service->AjouterItem(QStringLiteral("1"), S("Forfait"));
  ComboSous_service->AjouterItem(QStringLiteral("2"), S("Ticket"));
  ComboStatut->AjouterItem(QStringLiteral("0"), QString());
  ComboStatut->AjouterItem(QStringLiteral("1"), S("Elèves"));
  ComboStatut->AjouterItem(QStringLiteral("2"), S("Commensaux"));
  remplirServices();
}

TFCompte::~TFCompte() = default;

// Rebuilds the service list from nothing. This also drops an entry that selectionner added for a
// record whose service is not offered, so that it does not stay available for the next record.
void TFCompte::remplirServices() {
  ComboService->Clear();
  ComboService->AjouterItem(QStringLiteral("0"), QString());
  const TCDMMonnaie* monnaie = CDMMonnaie();
  for (int s : {ServiceCompte::Restauration, ServiceCompte::Produit, ServiceCompte::Cafeteria, ServiceCompte::Photocopie})
    if (s < ServiceCompte::Cafeteria || (monnaie && monnaie->IsServiceUtilise(s)))
      ComboService->AjouterItem(QString::number(s), libelleService(s));
}

// Wiring done once, before the first FormShow: what depends on the columns of the database is left
// to FormShow, because the dataset may not be open yet.
void TFCompte::FormCreate() {
  TFrmModele::FormCreate();
  BindToGlobalConnection(fraisListe_);
  NavFrame1->DBLookupComboBox1->SetListSource(comptes_);
  NavFrame1->DBLookupComboBox1->SetListField(QStringLiteral("numero;DESIGNATION"));
  SetMasterDataSet(comptes_);
  NavFrame1->AutoApply = true;
  NavFrame1->PremierControle = NumeroDB;
  // "Ajouter" stays offered while a new account is typed, whatever updates the buttons.
  NavFrame1->OnChangeEtat = [this](QObject*, bool) {
    if (NavFrame1->Etat == 1) NavFrame1->Ajouter->setEnabled(true);
  };
  NumeroDB->SetDataSet(comptes_);
  NumeroDB->SetDataField(QStringLiteral("NUMERO"));
  DesignationDB->SetDataSet(comptes_);
  DesignationDB->SetDataField(QStringLiteral("DESIGNATION"));

  NavFrame1->RelierBouton(NavFrame1->Ajouter, GuardedClick([this] { NavFrame1AjouterClick(); }));
  NavFrame1->RelierBouton(NavFrame1->Modifier, GuardedClick([this] { NavFrame1ModifierClick(); }));
  NavFrame1->RelierBouton(NavFrame1->Valider, GuardedClick([this] { NavFrame1ValiderClick(); }));
  NavFrame1->RelierBouton(NavFrame1->Annuler, GuardedClick([this] { NavFrame1AnnulerClick(); }));
  NavFrame1->RelierBouton(NavFrame1->Supprimer, GuardedClick([this] { NavFrame1SupprimerClick(); }));
  NavFrame1->RelierBouton(NavFrame1->Recherche, GuardedClick([this] { NavFrame1RechercheClick(); }));
  // Qt emits activated only when the user picks an entry, not when code changes the index. Filling
  // the lists from a record therefore does not come through here, and AfficherAffectation applies
  // the visibility itself.
  connect(ComboService, QOverload<int>::of(&QComboBox::activated), this, GuardedSlot([this](int) { ComboServiceClick(); }));
}

void TFCompte::chargerListes() {
  try {
    fraisListe_.OpenSQL(TComptes::RequeteFrais());
  } catch (const std::exception&) {
    // Without its table the product list stays closed and empty, and the lists loaded after it are
    // not affected.
    fraisListe_.Close();
  }
  ComboFrais->SetListSource(&fraisListe_, QStringLiteral("ID"), QStringLiteral("DESIGNATION"), QString());
  chargerListe(ComboTrimestre, TComptes::RequeteTrimestres());
  chargerListe(ComboEtab, RequeteListeEtablissements());
  chargerListe(comboRegime, RequeteListeRegimes());
}

// The order matters: open the dataset, read its columns, load the lists, bind the product, set
// what is visible, and only then show the first record's allotment, which needs all of these.
void TFCompte::FormShow() {
  TFrmModele::FormShow();
  // Shown again (restored, brought forward) while a record is being typed: it stays.
  if (NavFrame1->Etat != 0) return;
  activerSaisie(false);
  if (comptes_) {
    // A dataset that is already open and holds changes not yet applied is left as it stands;
    // otherwise it is opened afresh, so the window starts from current rows.
    if (!comptes_->Active() || comptes_->ChangeCount() == 0) {
      if (auto* cds = dynamic_cast<TZylClientDataSet*>(comptes_.data())) cds->Reopen();
      else comptes_->Open();
    }
    // The quick list by number; the module's own order comes back when the window closes.
    if (!ordreMemorise_) {
      ordreModule_ = comptes_->IndexFieldNames();
      ordreMemorise_ = true;
    }
    comptes_->SetIndexFieldNames(QStringLiteral("NUMERO;DESIGNATION"));
    // Read after the opening, when the fields can be looked up; each decision about a missing
    // column in this window comes from this copy.
    colonnes_ = ColonnesCompte::De(*comptes_);
  }
  chargerListes();
  // With no FRAIS column the product list is unbound from the dataset instead of naming a field
  // that does not exist.
  ComboFrais->SetDataSet(colonnes_.Frais ? comptes_.data() : nullptr);
  ComboFrais->SetDataField(colonnes_.Frais ? QStringLiteral("FRAIS") : QString());
  remplirServices();
  const std::pair<QWidget*, bool> presents[] = {
      {LabelService, colonnes_.Service},       {ComboService, colonnes_.Service},
      {LabelStatut, colonnes_.Statut},         {ComboStatut, colonnes_.Statut},
      {LabelEtab, colonnes_.Etablissement},    {ComboEtab, colonnes_.Etablissement},
      {LabelRegime, colonnes_.Regime},         {comboRegime, colonnes_.Regime}};
  for (const auto& [w, present] : presents) w->setVisible(present);
  // The sub-service, quarter and product are not tested here because they show only under a
  // service, so they cannot be the sole reason to keep the group.
  GroupAffectation->setVisible(colonnes_.Service || colonnes_.Statut || colonnes_.Etablissement || colonnes_.Regime);
  if (comptes_ && comptes_->Active()) comptes_->First();
  NavFrame1->SynchroniserComboListe();
  NavFrame1->MajBoutons();
  AfficherAffectation();
}

void TFCompte::FormClose(bool& fermer) {
  TFrmModele::FormClose(fermer);
  // The base class runs first and receives the flag by reference, so the order is given back only
  // if the window really closes.
  if (fermer && comptes_ && ordreMemorise_) comptes_->SetIndexFieldNames(ordreModule_);
}

void TFCompte::activerSaisie(bool actif) {
  ::ActiverControles(Panel1, actif);
  ::ActiverControles(GroupAffectation, actif);
}

// Makes the lists match the current record, or all empty when there is none. Whatever was picked
// in them and not yet saved is replaced, so this is called after a save, not before the choices
// have been read.
void TFCompte::AfficherAffectation() {
  // A record being inserted is added to the count: in an empty list, 0 + 1 still gives a record to
  // show, while 0 + 0 when browsing gives none and every list falls back to its empty entry.
  const DataSet* ds = comptes_ && comptes_->Active() && comptes_->RecordCount() + (comptes_->IsEditing() ? 1 : 0) > 0
                          ? comptes_.data()
                          : nullptr;
  const auto champ = [&](const char* nom) { return ds ? ds->FindField(QLatin1String(nom)) : nullptr; };
  // Goes before the selections: rebuilding the list after them would lose the service chosen for
  // this record.
  remplirServices();
  selectionner(ComboService, champ("SERVICE"), libelleService);
  selectionner(ComboSous_service, champ("SOUS_SERVICE"), libelleNombre);
  selectionner(ComboStatut, champ("STATUT"), libelleNombre);
  selectionner(ComboTrimestre, champ("TRIMESTRE_COMPTE"), libelleNombre);
  selectionner(ComboEtab, champ("ETABLISSEMENT"), libelleNombre);
  selectionner(comboRegime, champ("REGIME"), libelleNombre);
  appliquerVisibilite(ComboService->GetSelectedIntID());
}

// Only shows or hides; the hidden lists keep their choice. Going from Restauration to Produit and
// back brings the sub-service back as it was, and TComptes::EcrireAffectation leaves out what does
// not belong to the service finally saved.
void TFCompte::appliquerVisibilite(int service) {
  const bool restauration = colonnes_.Service && service == ServiceCompte::Restauration;
  const bool produit = colonnes_.Service && service == ServiceCompte::Produit;
  LabelSousService->setVisible(restauration && colonnes_.SousService);
  ComboSous_service->setVisible(restauration && colonnes_.SousService);
  LabelTrimestre->setVisible(restauration && colonnes_.TrimestreCompte);
  ComboTrimestre->setVisible(restauration && colonnes_.TrimestreCompte);
  LabelFrais->setVisible(produit && colonnes_.Frais);
  ComboFrais->setVisible(produit && colonnes_.Frais);
}

void TFCompte::ComboServiceClick() { appliquerVisibilite(ComboService->GetSelectedIntID()); }

// A column the database lacks leaves its member an invalid QVariant, which is treated as Null when
// written.
AffectationCompte TFCompte::AffectationChoisie() const {
  AffectationCompte a;
  if (colonnes_.Service) a.Service = AffectationCompte::Positif(ComboService->GetSelectedIntID());
  if (colonnes_.SousService) a.SousService = AffectationCompte::Positif(ComboSous_service->GetSelectedIntID());
  if (colonnes_.Statut) a.Statut = AffectationCompte::Positif(ComboStatut->GetSelectedIntID());
  if (colonnes_.Frais) a.Frais = ComboFrais->KeyValue();
  // Identifier 0 is a real quarter: Choisi keeps 0 as 0, where Positif, used for the service,
  // would make it Null.
  if (colonnes_.TrimestreCompte) a.TrimestreCompte = AffectationCompte::Choisi(ComboTrimestre->GetSelectedIntID());
  if (colonnes_.Etablissement) a.Etablissement = AffectationCompte::Choisi(ComboEtab->GetSelectedIntID());
  if (colonnes_.Regime) a.Regime = AffectationCompte::Choisi(comboRegime->GetSelectedIntID());
  return a;
}

void TFCompte::MasterCDSChange(DataSet& dataSet) {
  TFrmModele::MasterCDSChange(dataSet);
  // Moving to another record refreshes the lists through here; once the window is closing they are
  // left alone.
  if (!Fermeture) AfficherAffectation();
}

void TFCompte::focusChamp(ChampCompte champ) {
  if (champ == ChampCompte::Designation) DesignationDB->setFocus();
  else if (champ == ChampCompte::Numero) NumeroDB->setFocus();
}

void TFCompte::NavFrame1AjouterClick() {
  const ActionEnCours action(DomaineEncaissements, ActionDroit::Ajouter);
  // Accounts are typed one after another: the one being typed is saved first,
  // and a refused one stays on screen.
  if (NavFrame1->Etat == 1) {
    // The save reports its result only through Etat. If it is still not 0 below, a check or the
    // navigator held the record back, and no second insertion may start over it.
    NavFrame1ValiderClick();
    if (NavFrame1->Etat != 0) return;
  }
  NavFrame1->AjouterClick();
  // The controls are enabled before the focus is set, since Qt gives no keyboard focus to a
  // disabled widget.
  activerSaisie(true);
  AfficherAffectation();
  NumeroDB->setFocus();
}

void TFCompte::NavFrame1ModifierClick() {
  const ActionEnCours action(DomaineEncaissements, ActionDroit::Modifier);
  NavFrame1->ModifierClick();
  // Still 0 means the navigator did not enter the editing state, so the entry stays disabled.
  if (NavFrame1->Etat == 0) return;
  activerSaisie(true);
  NumeroDB->setFocus();
}

// Checks, completes, then posts. A refused check returns before anything is written to the record,
// with the typed text still on screen and Etat unchanged, so the user can correct it and save
// again.
void TFCompte::NavFrame1ValiderClick() {
  if (!comptes_ || (NavFrame1->Etat != 1 && NavFrame1->Etat != 2)) return;
  const Field* id = comptes_->FindField(QStringLiteral("ID"));
  // A record without an ID gives a null value, which makes the duplicate check count all accounts
  // instead of excluding one.
  const QVariant idCourant = id && !id->IsNull() ? id->Value() : QVariant();
  // The texts come from the edits and not from the record, because a key such as a shortcut can
  // trigger the save while an edit still holds text it has not passed on.
  const ChampCompte refus = regles_.Verifier(DesignationDB->text(), NumeroDB->text(), idCourant,
                                             colonnes_.Service && ComboService->GetSelectedIntID() > 0);
  if (refus != ChampCompte::Aucun) {
    focusChamp(refus);
    return;
  }
  // What is typed is in the record before the rules complete it.
  for (TDBEdit* edit : {NumeroDB, DesignationDB})
    if (edit->IsModified() && edit->GetField()) edit->GetField()->SetAsString(edit->text());
  // The choices are copied out of the lists into a value before Preparer writes its first column.
  // Etat 1 marks an insertion, the only case in which an ID may be drawn.
  regles_.Preparer(*comptes_, AffectationChoisie(), NavFrame1->Etat == 1);
  NavFrame1->ValiderClick();
  // Entry is closed only when the navigator is back to browsing; after a save that did not go
  // through, the controls stay enabled for another try.
  if (NavFrame1->Etat == 0) activerSaisie(false);
  AfficherAffectation();
}

void TFCompte::NavFrame1AnnulerClick() {
  NavFrame1->AnnulerClick();
  activerSaisie(false);
  // The lists are not bound to the dataset, so cancelling the record does not reset them: they are
  // read again from what is stored.
  AfficherAffectation();
}

void TFCompte::NavFrame1SupprimerClick() {
  const ActionEnCours action(DomaineEncaissements, ActionDroit::Supprimer);
  NavFrame1->SupprimerClick();
  AfficherAffectation();
}

void TFCompte::NavFrame1RechercheClick() {
  // Searching moves the current record, so it is allowed only while browsing an open list.
  if (!comptes_ || !comptes_->Active() || NavFrame1->Etat != 0) return;
  QString champ;
  const QString texte = SaisieRechercheMulti({QStringLiteral("ID"), QStringLiteral("designation")}, champ);
  if (texte.isEmpty()) return;
  // Any column other than ID, compared without case, is taken as the designation, so Locate
  // receives one of two known field names.
  const QString nom = champ.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0 ? QStringLiteral("ID")
                                                                                   : QStringLiteral("DESIGNATION");
  // A partial key matches from the beginning in any case: "pro" finds PRODUITS. When nothing
  // matches, the combo is not touched.
  if (comptes_->Locate(nom, texte, LocateOptions(LocateOption::CaseInsensitive) | LocateOption::PartialKey))
    NavFrame1->SynchroniserCombo(comptes_->FieldByName(QStringLiteral("ID")).Value());
}

bool TFCompte::eventFilter(QObject* watched, QEvent* event) {
  // Enter in the number goes on to the designation (NumeroDBKeyDown).
  if (watched == NumeroDB && event->type() == QEvent::KeyPress) {
    const int touche = static_cast<QKeyEvent*>(event)->key();
    if (touche == Qt::Key_Return || touche == Qt::Key_Enter) {
      DesignationDB->setFocus();
      // Returning true ends the handling of the key here, so Enter does not also reach the edit or
      // a default button.
      return true;
    }
  }
  return TFrmModele::eventFilter(watched, event);
}

// Must run before the window is asked for by the name "TFCompte"; the stored function creates it
// with the mode and identifier the opener passes.
void EnregistrerFCompte() {
  FabriqueFenetre f;
  f.Genre = GenreFenetre::Editeur;
  f.Creer = [](int mode, int id) -> QWidget* { return TFrmModele::CreateAvecId<TFCompte>(quint8(mode), id); };
  EnregistrerClasseFenetre(QStringLiteral("TFCompte"), std::move(f));
}
