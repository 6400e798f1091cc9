/*
 * Builds the prestation window and carries a record between the database and its controls. A move
 * in PrestationsCDS leads to charger, which reads the record into fiche_ and Acces and fills the
 * controls through afficher; Fiche goes the other way, laying the controls over a copy of fiche_
 * for the checks and the save. NavFrame1->Etat decides what a click may do, and Pret is held low
 * while a record is typed or written, so that a move in the list does not reload it. The
 * constructor only builds controls, FormCreate wires datasets and buttons, and FormShow first
 * raises Pret.
 */
#include "access/gestion_prestation_form.h"
#include "admin/references.h"
#include "foundation/data/dataset_attachment.h"
#include "foundation/data/global_connection.h"
#include <algorithm>
#include "app/data/cdm.h"
#include "app/data/list_frame.h"
#include "app/data/nav_frame.h"
#include "app/session/dm_login.h"
#include "app/window_classes.h"
#include "finance/cdm_monnaie.h"
#include "foundation/common/constants.h"
#include "foundation/common/input_helpers.h"
#include "foundation/common/messages.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui/skin_unit.h"
#include "foundation/ui/valid_sup_form.h"
#include "platform/base/texte_utf8.h"
#include "platform/base/errors.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include "platform/db/colonne_existe.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "terminals/devices/cafeteria_frame.h"
#include <QtGui/QIntValidator>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>

namespace GP = GestionPrestation;

namespace {
QLabel* etiquette(const QString& texte, QWidget* parent, int x, int y, int largeur) {
  auto* l = new QLabel(texte, parent);
  l->setGeometry(x, y, largeur, 20);
  return l;
}

QCheckBox* caseACocher(const QString& texte, const char* nom, QWidget* parent, int x, int y, int largeur) {
  auto* c = new QCheckBox(texte, parent);
  c->setObjectName(QString::fromLatin1(nom));
  c->setGeometry(x, y, largeur, 20);
  return c;
}

// The validator is a child of the edit and goes with it. It bounds what is typed to 0 to 999999,
// and the field may also be left empty, which nombre reads as no value.
QLineEdit* editNombre(const char* nom, QWidget* parent, int x, int y) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(nom));
  e->setGeometry(x, y, 70, 22);
  e->setValidator(new QIntValidator(0, 999999, e));
  return e;
}

// An empty field gives an invalid QVariant, not 0: "12" becomes 12 and "" becomes null, so a count
// that was never set stays distinct from a count of zero.
QVariant nombre(const QLineEdit* e) {
  bool ok = false;
  const int n = e->text().trimmed().toInt(&ok);
  return ok ? QVariant(n) : QVariant();
}

// The reverse of nombre: null shows as an empty field, while a stored 0 shows as "0".
QString texteNombre(const QVariant& v) { return v.isValid() && !v.isNull() ? QString::number(v.toInt()) : QString(); }

// Monday comes first, the order of CheckJours and of the Jours array in TFichePrestation, which
// are walked with the same index. The labels also make the boxes' object names.
const char* const LibellesJours[7] = {"Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi", "Dimanche"};
}  // namespace

// The child widgets belong to their Qt parents. The object names matter beyond styling:
// VerifierSaisie finds the control to blame by its name.
TFGestionPrestation::TFGestionPrestation(const Creation& creation) : TFrmModele(creation) {
  setObjectName(S("FGestionPrestation"));
  setWindowTitle(S("Prestations"));
  HelpContext = 8;
  resize(760, 470);

  NavFrame1 = new TNavFrame(this);
  NavFrame1->setObjectName(S("NavFrame1"));
  NavFrame1->move(8, 8);

  PanelDesignation = new QWidget(this);
  PanelDesignation->setObjectName(S("PanelDesignation"));
  PanelDesignation->setGeometry(8, 96, 744, 34);
  LabelDesignation = etiquette(S("Désignation"), PanelDesignation, 4, 6, 80);
  DBEdit1 = new QLineEdit(PanelDesignation);
  DBEdit1->setObjectName(S("DBEdit1"));
  DBEdit1->setGeometry(88, 5, 300, 22);
  DBEdit1->setMaxLength(50);
  // An upper-case edit: what is typed is shown and stored in capitals.
  connect(DBEdit1, &QLineEdit::textEdited, this, [this](const QString& texte) {
    // textEdited comes from typing and not from setText, so this correction does not call itself,
    // and afficher can show a name stored in small letters unchanged.
    const QString majuscules = texte.toUpper();
    if (majuscules == texte) return;
    // setText sends the cursor to the end, so its place is read first; without that, typing in the
    // middle of a name would jump after each small letter.
    const int curseur = DBEdit1->cursorPosition();
    // Capitals can take more room than what was typed ("ß" becomes "SS"), hence the cut to the 50
    // characters allowed and the cursor kept within the new text.
    DBEdit1->setText(majuscules.left(DBEdit1->maxLength()));
    DBEdit1->setCursorPosition(std::min(curseur, int(DBEdit1->text().size())));
  });
  LabelService = etiquette(S("Service"), PanelDesignation, 410, 6, 60);
  ComboService = new QComboBox(PanelDesignation);
  ComboService->setObjectName(S("ComboService"));
  ComboService->setGeometry(470, 5, 220, 22);

  GroupBoxAcces = new QGroupBox(S("Accès"), this);
  GroupBoxAcces->setObjectName(S("GroupBoxAcces"));
  GroupBoxAcces->setGeometry(8, 136, 360, 192);
  GroupBoxJours = new QGroupBox(S("Jours"), GroupBoxAcces);
  GroupBoxJours->setObjectName(S("GroupBoxJours"));
  GroupBoxJours->setGeometry(8, 20, 160, 164);
  for (int j = 0; j < 7; ++j) {
    CheckJours[std::size_t(j)] = caseACocher(S(LibellesJours[j]), LibellesJours[j], GroupBoxJours, 10, 20 + j * 19, 140);
    // Replaces the bare label given as name just before: the first box ends up as "CheckLundi".
    CheckJours[std::size_t(j)]->setObjectName(S("Check") + S(LibellesJours[j]));
  }
  CheckFerie = caseACocher(S("Férié"), "CheckFerie", GroupBoxJours, 90, 20, 64);
  GroupBoxHeures = new QGroupBox(S("Heures"), GroupBoxAcces);
  GroupBoxHeures->setObjectName(S("GroupBoxHeures"));
  GroupBoxHeures->setGeometry(176, 20, 176, 164);
  etiquette(S("Début"), GroupBoxHeures, 20, 20, 60);
  etiquette(S("Fin"), GroupBoxHeures, 100, 20, 60);
  for (int i = 0; i < 3; ++i) {
    const QByteArray n = QByteArray::number(i + 1);
    // Names count from 1 while the arrays count from 0: slot index 1 is "Hdeb2" and "Hfin2". The
    // rules report a wrong hour under these names.
    Hdeb[std::size_t(i)] = editHeure(GroupBoxHeures, ("Hdeb" + n).constData(), 16, 44 + i * 34);
    Hfin[std::size_t(i)] = editHeure(GroupBoxHeures, ("Hfin" + n).constData(), 96, 44 + i * 34);
  }

  GroupBoxLecteurs = new QGroupBox(S("Lecteurs"), this);
  GroupBoxLecteurs->setObjectName(S("GroupBoxLecteurs"));
  GroupBoxLecteurs->setGeometry(8, 334, 360, 128);
  CadreList1 = new TCadreList(GroupBoxLecteurs);
  CadreList1->setObjectName(S("CadreList1"));
  CadreList1->setFixedSize(348, 104);
  CadreList1->move(6, 18);
  // The frame's list takes the group's width; "..." opens the readers' window.
  CadreList1->GroupBox1->setGeometry(0, 0, 348, 104);
  CadreList1->ComboBox1->setGeometry(6, 18, 300, 22);
  CadreList1->DeleteBtn->setGeometry(312, 18, 22, 22);
  CadreList1->listBox1->setGeometry(6, 44, 300, 54);
  CadreList1->Button1->setGeometry(312, 44, 22, 22);
  CadreList1->Button1->show();

  Notebook1 = new QStackedWidget(this);
  Notebook1->setObjectName(S("Notebook1"));
  Notebook1->setGeometry(376, 136, 376, 326);
  // The pages are made without a parent because addWidget takes them over. Their order is fixed:
  // PageService answers with these indexes, and the code below fills pages 1 to 3 by number.
  for (int p = 0; p < 5; ++p) {
    auto* page = new QWidget;
    page->setObjectName(S("Page%1").arg(p));
    Notebook1->addWidget(page);
  }
  QWidget* resto = Notebook1->widget(1);
  CheckRemise = caseACocher(S("Remise de principe possible "), "CheckRemise", resto, 8, 10, 300);
  etiquette(S("Nombre de réservation maximale "), resto, 8, 40, 250);
  EditNbReservationResto = editNombre("EditNbReservationResto", resto, 270, 39);
  LabelNbPlaceResto = etiquette(S("Nombre de passages maximal par jour"), resto, 8, 70, 250);
  EditNbPlaceResto = editNombre("EditNbPlaceResto", resto, 270, 69);

  QWidget* acces = Notebook1->widget(2);
  etiquette(S("Nombre de places maximum"), acces, 8, 10, 250);
  // The restaurant and access pages edit the same two fields, NB_PLACE and NB_RESERVATION, under
  // different captions. afficher fills both pages, and Fiche reads back only the page of the
  // chosen service.
  EditNbPlaceAcces = editNombre("EditNbPlaceAcces", acces, 270, 9);
  etiquette(S("Nombre de places occupées"), acces, 8, 40, 250);
  EditNbReservationAcces = editNombre("EditNbReservationAcces", acces, 270, 39);
  CheckControleParite = caseACocher(S("Contrôle parité entrées/sorties"), "CheckControleParite", acces, 8, 72, 300);
  CheckArchivage = caseACocher(S("Archivage des passages"), "CheckArchivage", acces, 8, 98, 300);
  CheckNoControl = caseACocher(S("Prestation sans contrôle"), "CheckNoControl", acces, 8, 124, 300);

  QWidget* cafet = Notebook1->widget(3);
  CafeteriaFrame1 = new TCafeteriaFrame(cafet);
  CafeteriaFrame1->setObjectName(S("CafeteriaFrame1"));
  CafeteriaFrame1->move(4, 4);
  // The window's keyboard button takes the place of the frame's own: it
  // opens the keyboard read-only while the prestation is only looked at.
  if (auto* propre = CafeteriaFrame1->findChild<QPushButton*>(S("ID_CAFETERIAARTICLETOUCHEG"))) propre->hide();
  ButtonShowClavierCafet = new QPushButton(S("Clavier…"), cafet);
  ButtonShowClavierCafet->setObjectName(S("ButtonShowClavierCafet"));
  ButtonShowClavierCafet->setGeometry(237, 203, 100, 24);
  // Hidden until choisirService meets a service that has articles.
  ButtonShowClavierCafet->hide();
}

TFGestionPrestation::~TFGestionPrestation() = default;

QLineEdit* TFGestionPrestation::editHeure(QWidget* parent, const char* nom, int x, int y) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(nom));
  e->setGeometry(x, y, 60, 22);
  // With this mask text() drops the blanks while displayText keeps each digit at its place, so
  // emptiness is tested on text() and the hour itself is read from displayText().
  e->setInputMask(S("99:99;_"));
  connect(e, &QLineEdit::editingFinished, this, GuardedSlot([this, e] { Hdeb1Exit(e); }));
  return e;
}

void TFGestionPrestation::FormCreate() {
  TFrmModele::FormCreate();
  PrestationsCDS.setObjectName(S("PrestationsCDS"));
  BindToGlobalConnection(PrestationsCDS);
  NavFrame1->DBLookupComboBox1->SetListSource(&PrestationsCDS);
  NavFrame1->DBLookupComboBox1->SetListField(S("DESIGNATION"));
  SetMasterDataSet(&PrestationsCDS);
  // The window writes through GestionPrestation: the navigator only moves.
  NavFrame1->GereDataSet = false;
  NavFrame1->SansConfirmation = true;
  NavFrame1->PremierControle = DBEdit1;
  // In state 1 the add button is enabled again so that a second click can save the record being
  // typed and start the next one; NavFrame1AjouterClick relies on it.
  NavFrame1->OnChangeEtat = [this](QObject*, bool consultation) {
    PanelDesignation->setEnabled(!consultation);
    if (NavFrame1->Etat == 1) NavFrame1->Ajouter->setEnabled(true);
  };
  // The add, modify and cancel handlers call the navigator's own method themselves, so that Pret
  // and the controls change in a known order around it.
  NavFrame1->RelierBouton(NavFrame1->Ajouter, GuardedClick([this] { NavFrame1AjouterClick(); }));
  NavFrame1->RelierBouton(NavFrame1->Modifier, GuardedClick([this] { NavFrame1ModifierClick(); }));
  NavFrame1->RelierBouton(NavFrame1->Valider, GuardedClick([this] { NavFrame1ValiderClick(); }));
  NavFrame1->RelierBouton(NavFrame1->Annuler, GuardedClick([this] { NavFrame1AnnulerClick(); }));
  NavFrame1->RelierBouton(NavFrame1->Supprimer, GuardedClick([this] { NavFrame1SupprimerClick(); }));
  connect(ComboService, QOverload<int>::of(&QComboBox::activated), this, GuardedSlot([this](int) { ComboServiceClick(); }));
  connect(ButtonShowClavierCafet, &QPushButton::clicked, this, GuardedClick([this] { ButtonShowClavierCafetClick(); }));

  // The readers' window, or until it is built the window saying it is not available.
  CadreList1->SetFormeGestion(
      [] {
        if (const FabriqueFenetre* f = TrouverClasseFenetre(S("TFGestionLecteur"))) return f->Creer(0, -1);
        return CreerFenetreAttente(S("TFGestionLecteur"), S("Lecteurs"), GenreFenetre::Dialogue);
      },
      S("TFGestionLecteur"));
  // The public-holiday box needs both the setting and the column ACCES.FERIE, which a given
  // database may lack.
  ferieVisible_ =
      GP::FerieVisible() && cdm() && ColonneExiste(BoundAttachment(cdm()->CDSBaseInfos), S("ACCES"), S("FERIE"));
  // Even when hidden the box takes the loaded value in afficher and gives it back in Fiche, so a
  // save does not turn it off.
  CheckFerie->setVisible(ferieVisible_);
  // Kept as a member because Fiche must know whether the field was shown: a hidden count is not
  // read back.
  maxPassagesResto_ = GP::MaxPassagesRestaurantVisible();
  LabelNbPlaceResto->setVisible(maxPassagesResto_);
  EditNbPlaceResto->setVisible(maxPassagesResto_);
}

// Offers the services in use among 1, 3, 5, 7 and 9, or all five when there is no CDMMonnaie. Each
// entry carries its service id as item data, which afficher searches and ServiceChoisi returns.
// Without cdm the choice stays empty.
void TFGestionPrestation::remplirServices() {
  ComboService->clear();
  TCDMMonnaie* monnaie = CDMMonnaie();
  const QString dans = monnaie ? monnaie->GetServicesUtilisesSQL({1, 3, 5, 7, 9}) : S("(1,3,5,7,9)");
  if (!cdm()) return;
  TZylSimpleDataSet& q = cdm()->OuvrirSQL(S("select Id, designation from SERVICE where id in ") + dans +
                                          S(" order by id"));
  for (q.First(); !q.Eof(); q.Next()) ComboService->addItem(q.Fields(1).AsString(), q.Fields(0).AsInteger());
  q.Close();
  // Filling an empty combo box selects its first entry; going back to -1 makes "nothing chosen"
  // read as service 0, which the checks refuse.
  ComboService->setCurrentIndex(-1);
}

void TFGestionPrestation::FormShow() {
  TFrmModele::FormShow();
  // Showing the window again during an add or a change must not reload over what is typed.
  if (NavFrame1->Etat != 0) return;
  Pret = true;
  remplirServices();
  relireListe(0);
  CadreList1->AllListCDS.Close();
  // The service column is not displayed but is needed by the filter choisirService puts on this
  // list.
  CadreList1->AllListCDS.SetText(S("select ID, designation, service  from LECTEUR"));
  CadreList1->AllListCDS.Open();
  // General parameters (function right 4) are needed to change prestations.
  if (DMLogin && !DMLogin->GetDroitFonction(4))
    for (TBoutonNav* b : {NavFrame1->Ajouter, NavFrame1->Modifier, NavFrame1->Valider, NavFrame1->Annuler,
                          NavFrame1->Supprimer})
      b->Refuser();
  // Closes the fields before the first record is loaded, so that the window opens in browsing.
  retourNavigation();
  charger();
}

void TFGestionPrestation::FormClose(bool& fermer) {
  TFrmModele::FormClose(fermer);
  // This dataset belongs to the central module, not to the window, so it is closed here, and only
  // when the closing is accepted.
  if (fermer && cdm()) cdm()->LecteurPrestCDS.Close();
}

void TFGestionPrestation::AppliquerSkin() {
  TFrmModele::AppliquerSkin();
  ApplySkinToForm(CadreList1, S("PanelInvisible"));
}

void TFGestionPrestation::ActiverControles(bool actif) {
  ::ActiverControles(PanelDesignation, actif);
  ::ActiverControles(GroupBoxAcces, actif);
  ::ActiverControles(Notebook1->widget(1), actif);
  ::ActiverControles(Notebook1->widget(2), actif);
  for (int i = 0; i < 3; ++i) {
    Hdeb[std::size_t(i)]->setEnabled(actif);
    Hfin[std::size_t(i)]->setEnabled(actif);
  }
  // The articles can be looked at while browsing; they change only in edit.
  CafeteriaFrame1->setEnabled(true);
  CafeteriaFrame1->SetSaisie(actif);
  // Stays usable while browsing; the click handler then opens the keyboard without a button to
  // edit from.
  ButtonShowClavierCafet->setEnabled(true);
}

// The one switch between looking and typing: the fields, the access group and the reader list
// change together, so a handler that used ActiverControles alone would leave the readers behind.
void TFGestionPrestation::ouvrirSaisie(bool actif) {
  ActiverControles(actif);
  GroupBoxAcces->setEnabled(actif);
  CadreList1->ActiverSaisie(actif);
}

// Common way back to browsing after a save, a deletion, a refusal or a failure. It does not reload
// anything, so callers follow it with charger.
void TFGestionPrestation::retourNavigation() {
  NavFrame1->RetourNavigation();
  ouvrirSaisie(false);
}

// ---------------------------------------------------------------- showing

void TFGestionPrestation::MasterCDSChange(DataSet& dataSet) {
  TFrmModele::MasterCDSChange(dataSet);
  // Three cases must not load: a load or write that holds Pret low, a record being typed, which
  // would be overwritten, and a move made while the navigator synchronises its combo, something
  // charger itself starts.
  if (!Pret || NavFrame1->Etat != 0 || NavFrame1->SynchroEnCours) return;
  charger();
}

int TFGestionPrestation::idCourant() const {
  // 0 stands for no current row, whether the list is closed or empty; the deletion stops on it.
  return PrestationsCDS.Active() && !PrestationsCDS.IsEmpty() ? PrestationsCDS.FieldByName(S("ID")).AsInteger() : 0;
}

void TFGestionPrestation::relireListe(int id) {
  PrestationsCDS.Close();
  // The services in use may have changed since the program started
  // ("Services"): the list follows them as the service choice does.
  QString services;
  if (TCDMMonnaie* monnaie = CDMMonnaie()) services = monnaie->GetTousServicesUtilisesSQL();
  else if (Tcdm* m = cdm()) services = m->PrestationCDS.CommandText().section(S(" in "), 1).section(S(" order"), 0, 0);
  // Without CDMMonnaie the list is cut out of the central query: "... where service in (1,3) order
  // by x" gives "(1,3)", the part after " in " and before " order". An empty result would make the
  // next query invalid, hence the fixed list.
  if (services.isEmpty()) services = S("(1,2,3,5,7,9)");
  PrestationsCDS.SetCommandText(S("select * from PRESTATION where service in ") + services + S(" order by designation"));
  PrestationsCDS.Open();
  // Reopening loses the row, so it is found again by ID. With 0 the list stays where opening put
  // it.
  if (id != 0) PrestationsCDS.Locate(S("ID"), id);
}

void TFGestionPrestation::relireListeCentrale() {
  Tcdm* m = cdm();
  // A central list that is closed is left closed.
  if (!m || !m->PrestationCDS.Active()) return;
  // The row is remembered by ID before Close, since its position can change when a prestation is
  // added, renamed or deleted.
  const int id = m->PrestationCDS.IsEmpty() ? 0 : m->PrestationCDS.FieldByName(S("ID")).AsInteger();
  m->PrestationCDS.Close();
  m->PrestationCDS.Open();
  if (id != 0) m->PrestationCDS.Locate(S("ID"), id);
}

void TFGestionPrestation::charger() {
  const int id = idCourant();
  // Fills Acces along with the record. This has to come before afficher, whose hours are taken
  // from Acces and not from the record passed to it.
  fiche_ = GP::Charger(id, Acces);
  afficher(fiche_);
  if (cdm()) {
    TZylClientDataSet& lecteurs = cdm()->LecteurPrestCDS;
    // The join on LECTEUR brings the designation shown in the list, while the LECTEUR column gives
    // the id that Fiche collects later.
    lecteurs.OpenSQL(S("select p.ID, p.LECTEUR, l.designation from PRESTATION_LECTEUR p, LECTEUR l, PRESTATION pr "
                       "where p.lecteur = l.ID and p.prestation = pr.id and pr.ID = ") +
                     QString::number(id) + S(" order by l.designation"));
    CadreList1->AfficherListDesignation(&lecteurs, S("LECTEUR"));
  }
  NavFrame1->SynchroniserComboListe();
}

void TFGestionPrestation::afficher(const TFichePrestation& f) {
  // The former value is put back rather than true: during an add the caller holds Pret low, and it
  // must still be low when this returns.
  const bool pret = Pret;
  Pret = false;
  DBEdit1->setText(f.DESIGNATION);
  // A service that is not offered is not found, which selects nothing; ServiceChoisi then answers
  // 0 and a save asks for a service.
  ComboService->setCurrentIndex(ComboService->findData(f.SERVICE));
  CheckRemise->setChecked(f.REMISE_PRINCIPE);
  EditNbReservationResto->setText(texteNombre(f.NB_RESERVATION));
  EditNbReservationAcces->setText(texteNombre(f.NB_RESERVATION));
  EditNbPlaceResto->setText(texteNombre(f.NB_PLACE));
  EditNbPlaceAcces->setText(texteNombre(f.NB_PLACE));
  CheckControleParite->setChecked(f.CONTROLE_PARITE);
  CheckArchivage->setChecked(f.ARCHIVAGE_PASSAGE);
  CheckNoControl->setChecked(f.NO_CONTROL);
  for (int j = 0; j < 7; ++j) CheckJours[std::size_t(j)]->setChecked(f.Jours[std::size_t(j)]);
  CheckFerie->setChecked(f.FERIE);
  Pret = pret;
  HeureChange();
  // Uses the record's service and not the combo box, so the right page shows even when the service
  // is missing from the choice.
  choisirService(f.SERVICE);
}

// Lets GP::AfficherHeures turn Acces into text in a temporary record, of which only the three
// pairs of hours are used. Does nothing while Pret is low, so an add has to clear the slots
// itself.
void TFGestionPrestation::HeureChange() {
  if (!Pret) return;
  TFichePrestation f;
  GP::AfficherHeures(Acces, f);
  for (int i = 0; i < 3; ++i) {
    Hdeb[std::size_t(i)]->setText(f.Debuts[std::size_t(i)]);
    Hfin[std::size_t(i)]->setText(f.Fins[std::size_t(i)]);
  }
}

void TFGestionPrestation::Hdeb1Exit(QLineEdit* edit) {
  // An empty slot is left empty instead of being turned into an hour.
  if (!edit || GP::HeureVideTexte(edit->text())) return;
  edit->setText(NormaliseHeure(edit->displayText()));
}

int TFGestionPrestation::ServiceChoisi() const {
  const QVariant v = ComboService->currentData();
  return v.isValid() ? v.toInt() : 0;
}

void TFGestionPrestation::ComboServiceClick() { choisirService(ServiceChoisi()); }

void TFGestionPrestation::choisirService(int service) {
  // A service without a page of its own keeps the current page: 1 gives page 1, 3 gives page 2,
  // but 2 stays where it was.
  Notebook1->setCurrentIndex(GP::PageService(service, Notebook1->currentIndex()));
  const bool articles = GP::ServiceAvecArticles(service);
  // Reads the id from fiche_, not from the controls, so fiche_ must be set before afficher is
  // called; a new prestation has id 0 here.
  if (articles) CafeteriaFrame1->LoadPrestation(fiche_.ID);
  ButtonShowClavierCafet->setVisible(articles);
  // The readers offered are those of the prestation's service.
  CadreList1->AllListCDS.SetFilter(S("service = ") + QString::number(service));
  CadreList1->AllListCDS.SetFiltered(true);
  CadreList1->RafraichirListeTout();
}

// Starts from the loaded record so that what no control shows (ID, opening row) survives the save,
// as do the counts when the service is neither 1 nor 3. Changes nothing in the window, so the
// checks and the save can each call it.
TFichePrestation TFGestionPrestation::Fiche() const {
  TFichePrestation f = fiche_;
  // A name typed is stored in capitals; the stored name, left as shown, is kept as it is.
  f.DESIGNATION = DBEdit1->text() == fiche_.DESIGNATION ? fiche_.DESIGNATION : DBEdit1->text().trimmed().toUpper();
  f.SERVICE = ServiceChoisi();
  f.REMISE_PRINCIPE = CheckRemise->isChecked();
  // Each page edits the counts under its own captions; the page shown is the one saved.
  if (f.SERVICE == 3) {
    f.NB_PLACE = nombre(EditNbPlaceAcces);
    f.NB_RESERVATION = nombre(EditNbReservationAcces);
  } else if (f.SERVICE == 1) {
    f.NB_RESERVATION = nombre(EditNbReservationResto);
    // When the field is hidden, NB_PLACE keeps the loaded value instead of being taken from a
    // field the user cannot see.
    if (maxPassagesResto_) f.NB_PLACE = nombre(EditNbPlaceResto);
  }
  f.CONTROLE_PARITE = CheckControleParite->isChecked();
  f.ARCHIVAGE_PASSAGE = CheckArchivage->isChecked();
  f.NO_CONTROL = CheckNoControl->isChecked();
  for (int j = 0; j < 7; ++j) f.Jours[std::size_t(j)] = CheckJours[std::size_t(j)]->isChecked();
  f.FERIE = CheckFerie->isChecked();
  for (int i = 0; i < 3; ++i) {
    f.Debuts[std::size_t(i)] = Hdeb[std::size_t(i)]->displayText();
    f.Fins[std::size_t(i)] = Hfin[std::size_t(i)]->displayText();
  }
  // The copy brought the loaded readers along; without the clear they would be added to those now
  // listed.
  f.Lecteurs.clear();
  for (int id : CadreList1->IdsListes())
    if (id > 0) f.Lecteurs << id;
  return f;
}

// ---------------------------------------------------------------- the navigator

void TFGestionPrestation::NavFrame1AjouterClick() {
  // A prestation being typed is saved before the next one starts.
  if (NavFrame1->Etat == 1) {
    NavFrame1ValiderClick();
    // Still editing means the check refused the record: the user stays on it and no new one is
    // started.
    if (NavFrame1->Etat != 0) return;
  }
  // Pret stays low after this method ends, for the whole time of typing; saving, cancelling or a
  // failure raises it.
  Pret = false;
  try {
    NavFrame1->AjouterClick();
    fiche_ = GP::Nouvelle();
    // Drops the previous prestation's slots, which Nouvelle does not touch.
    Acces.Heures.clear();
    afficher(fiche_);
    // afficher left the hours alone because Pret is low, so those of the previous prestation would
    // remain on screen and be saved with the new one.
    for (int i = 0; i < 3; ++i) {
      Hdeb[std::size_t(i)]->clear();
      Hfin[std::size_t(i)]->clear();
    }
    CadreList1->ViderListe();
    ouvrirSaisie(true);
    NavFrame1->FocusPremierControle();
  } catch (...) {
    Pret = true;
    throw;
  }
}

void TFGestionPrestation::NavFrame1ModifierClick() {
  Pret = false;
  try {
    NavFrame1->ModifierClick();
    ouvrirSaisie(true);
    NavFrame1->FocusPremierControle();
  } catch (...) {
    // Raised before charger, because afficher puts back the value it finds and HeureChange shows
    // no hours while it is low.
    Pret = true;
    retourNavigation();
    charger();
    throw;
  }
}

void TFGestionPrestation::VerifierSaisie() {
  // The articles are checked before anything is written: a refusal leaves
  // them as typed (the saving's failure shows the prestation as stored).
  if (Notebook1->currentIndex() == 3 && GP::ServiceAvecArticles(Fiche().SERVICE)) CafeteriaFrame1->VerifierArticles();
  try {
    // The rule only knows a control's name. When a control here bears it, the error is raised
    // again with the widget itself; otherwise it goes on unchanged.
    GP::VerifierSaisie(Fiche());
  } catch (const TSaisieException& e) {
    // The control named by the rule is this window's.
    if (QWidget* w = findChild<QWidget*>(e.NomControle())) throw TSaisieException(w, e.message());
    throw;
  }
}

void TFGestionPrestation::NavFrame1ValiderClick() {
  // In state 0 there is nothing to save.
  if (NavFrame1->Etat != 1 && NavFrame1->Etat != 2) return;
  // A refused check leaves the state, the controls and Pret as they were, so the user goes on
  // typing.
  if (!ValiderSaisie([this] { VerifierSaisie(); })) return;
  Pret = false;
  TFichePrestation f = Fiche();
  // The articles are saved only if their page is the one shown and the chosen service has
  // articles, the same condition as in VerifierSaisie, so nothing unchecked is written.
  const bool articles = Notebook1->currentIndex() == 3 && GP::ServiceAvecArticles(f.SERVICE);
  int id = 0;
  try {
    // The articles are written from inside Enregistrer, which hands over the prestation's id: a
    // new prestation has none before, and a failure there makes the whole save fail.
    id = GP::Enregistrer(f, [&](int prestation) {
      if (articles) CafeteriaFrame1->EnregistrerPrestation(prestation);
    });
  } catch (...) {
    // Nothing was written: the prestation is shown again as stored.
    Pret = true;
    retourNavigation();
    charger();
    throw;
  }
  fiche_ = f;
  Pret = true;
  retourNavigation();
  // Reopened and not just refreshed: the list is sorted by designation, so a new name may move the
  // row, which is then found by id.
  relireListe(id);
  relireListeCentrale();
  charger();
}

void TFGestionPrestation::NavFrame1AnnulerClick() {
  // Raised first so that charger shows the stored hours again. After a cancelled add, the record
  // shown is the one the list still stands on.
  Pret = true;
  NavFrame1->AnnulerClick();
  ouvrirSaisie(false);
  charger();
}

namespace {
// The tables whose rows naming a prestation its deletion takes with it.
QStringList PrestationSupprimeAvec() {
  return {S("ACCES"), S("PRESTATION_LECTEUR"), S("PHOTOCOPIEUR_INDIV"), S("TARIF"), S("RESA_JOURS"), S("CONTROLE_PARITE"),
          S("TARIFS_CAFETERIA"), S("ABSENCES")};
}
}  // namespace

// Deletes after three gates: no foreign reference, a yes to the question, then OUI typed in full,
// which debug mode skips. Each refusal leaves the record stored; the last two also load it again.
void TFGestionPrestation::NavFrame1SupprimerClick() {
  const int id = idCourant();
  if (id == 0) return;
  const QString designation = PrestationsCDS.FieldByName(S("DESIGNATION")).AsString();
  // Nothing but the rows its deletion takes with it may still name it (its
  // passages keep its number, as the confirmation says).
  {
    TZylClientDataSet requete;
    BindToGlobalConnection(requete);
    if (const QList<TReferenceUtilisee> refs = ReferencesUtilisees(requete, S("PRESTATION"), id, PrestationSupprimeAvec());
        !refs.isEmpty()) {
      // Names only the first reference found; once that one is removed, a new attempt may name
      // another.
      AfficheMessage(MessageSuppressionImpossible(designation, refs.first()));
      return;
    }
  }
  if (AfficheMessageDlg(GP::QuestionSuppression(designation), MessageKind::Question, MsgButton::Oui | MsgButton::Non) !=
      ModalResult::mrYes) {
    retourNavigation();
    charger();
    return;
  }
  if (!IsDebugMode() && !TFormValidSup::ConfirmerParOUI(GP::TexteConfirmationSuppression(designation))) {
    AfficheMessageTempo(S("La suppresion est annulée"), 650);
    retourNavigation();
    charger();
    return;
  }
  Pret = false;
  try {
    SqlConnection* connexion = GlobalSQLConnection();
    if (!connexion) throw Error(S("Connexion à la base de données fermée"));
    // Covers both the deletion and the check after it: when either throws, commit is not reached.
    WriteGuard guard(*connexion);
    GP::Supprimer(id);
    // What its triggers left naming it keeps it: nothing is deleted.
    TZylClientDataSet requete;
    BindToGlobalConnection(requete);
    // Looks again after the deletion, this time without the list of tables deleted along with it,
    // since those rows should be gone by now.
    RefuserSiReferencee(requete, S("PRESTATION"), id, designation);
    guard.commit();
  } catch (...) {
    Pret = true;
    retourNavigation();
    charger();
    throw;
  }
  Pret = true;
  retourNavigation();
  // The deleted row cannot be found again, so the list starts afresh.
  relireListe(0);
  relireListeCentrale();
  charger();
}

void TFGestionPrestation::ButtonShowClavierCafetClick() {
  // Read-only while browsing: the keys are saved with the prestation.
  CafeteriaFrame1->ID_CAFETERIAARTICLETOUCHEGClick(NavFrame1->Etat != 0 ? ButtonShowClavierCafet : nullptr);
}
