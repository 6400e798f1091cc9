/*
 * Shows and edits one passage entry, leaving the decisions to regles_, the TPassageManuel the form
 * owns. Handlers that change the entry follow one path: lireSaisie copies the widgets into the
 * rules object, one rule operation runs, then Afficher rewrites the widgets from the resulting
 * state. A rule run before lireSaisie would work on stale values, and an Afficher without it would
 * overwrite what was typed. regles_->Edition decides whether the widgets are read back and which
 * buttons are enabled, while affichage_ marks the moments when the code itself writes the widgets.
 * Opening loads a passage or prepares the layout, and closing is refused during an entry.
 */
#include "terminals/passages/passage_manuel_form.h"
#include "app/data/cdm.h"
#include "access/passage_libelle.h"
#include "app/session/dm_login.h"
#include "finance/calcul_soldes.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/common/montant_saisi.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/clavier_virtuel_form.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/skin_unit.h"
#include "individuals/photos/frame_photo_display.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "terminals/passages/jeux_decision.h"
#include "terminals/passages/recherche_passage_form.h"
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>

namespace {

// The label starts 3 pixels below the y given, so passing the y of a 22-pixel edit centres it on
// that edit: y 60 gives a label from 63 to 81 beside an edit from 60 to 82.
QLabel* etiquette(QWidget* parent, const char* texte, int x, int y, int w = 75) {
  auto* l = new QLabel(S(texte), parent);
  l->setGeometry(x, y + 3, w, 18);
  return l;
}

// Returns its argument with its own type, so a widget is created, named, positioned and stored in
// a typed member in one expression. Ownership stays with the Qt parent given at construction.
template <class T>
T* place(T* w, const char* nom, int x, int y, int largeur, int hauteur = 22) {
  w->setObjectName(S(nom));
  w->setGeometry(x, y, largeur, hauteur);
  return w;
}

QPushButton* bouton(QWidget* parent, const char* nom, const char* texte, int x, int largeur) {
  auto* b = place(new QPushButton(S(texte), parent), nom, x, 8, largeur, 25);
  return b;
}

// A child widget does not paint its Window colour unless autoFillBackground is on, so the palette
// alone would show nothing.
void couleurFond(QWidget* w, const TCouleur& c) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, QColor(c.r, c.g, c.b));
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

bool estService(int s, std::initializer_list<int> l) { return std::find(l.begin(), l.end(), s) != l.end(); }

}  // namespace

// The order of construction matters: the context first because regles_ is built on it, then the
// widgets, then the lists regles_ supplies, and the signals last so that filling the widgets runs
// no handler.
TFPassageManuel::TFPassageManuel(const Creation& creation, TContextePassageManuel contexte)
    : TFrmModele(creation) {
  setObjectName(S("FPassageManuel"));
  setWindowTitle(S("Régularisation passage"));
  move(20, 50);
  const TVarnokeCSv2Ini* ini = GlobalIni();
  // A caller that supplies DataSet must supply the whole context: the right, the balances and the
  // INI options are then used exactly as given.
  if (!contexte.DataSet) {
    // The decision's datasets are the form's own (TJeuxDecision).
    if (DMLogin) contexte.DroitPassagesManuels = DMLogin->GetDroitFonction(6);
    contexte.CalculSoldes = CalculSoldes();
    // The context keeps raw pointers into jeux_, so jeux_ must outlive regles_.
    jeux_ = std::make_unique<TJeuxDecision>();
    contexte.DataSet = &jeux_->DataSet;
    contexte.DataSetAux = &jeux_->DataSetAux;
    contexte.PassageDataSet = &jeux_->PassageDataSet;
    // Without an INI the context's defaults stand: no admission fee option and printer 0, which
    // hides the Ticket button below.
    if (ini) {
      contexte.ForfaitAdmission = ini->PassageReguleForfaitAdmission;
      contexte.IdImprimante = ini->IDImprimantePassageRegularise;
    }
  }
  clavierVirtuel_ = ini && ini->utiliserClavierVirtuel;
  regles_ = std::make_unique<TPassageManuel>(contexte);
  // The passage is not loaded here but in FormShow; 0 means that none was asked for.
  idOuverture_ = creation.Id > 0 ? creation.Id : 0;

  // ------------------------------------------------------------ buttons
  PanelBoutons = place(new QFrame(this), "PanelBoutons", 0, 0, 640, 42);
  PanelBoutons->setFrameShape(QFrame::StyledPanel);
  BtnAjouter = bouton(PanelBoutons, "BtnAjouter", "Ajouter", 5, 75);
  BtnRechercher = bouton(PanelBoutons, "BtnRechercher", "&Rechercher", 85, 80);
  BtnSupprimer = bouton(PanelBoutons, "BtnSupprimer", "Supprimer", 170, 75);
  BtnValider = bouton(PanelBoutons, "BtnValider", "Valider", 250, 75);
  BtnAnnuler = bouton(PanelBoutons, "BtnAnnuler", "Annuler", 330, 75);
  BtnCheckAcces = bouton(PanelBoutons, "BtnCheckAcces", "Contrôler l'accès ", 415, 115);
  ButtonPrintRecu = bouton(PanelBoutons, "ButtonPrintRecu", "Ticket", 540, 90);
  ButtonPrintRecu->setVisible(contexte.IdImprimante != 0);

  // ------------------------------------------------------------ the entry
  PanelSaisie = place(new QFrame(this), "PanelSaisie", 0, 44, 640, 396);
  TypeBadgeRG = place(new QGroupBox(S("Type de badge"), PanelSaisie), "TypeBadgeRG", 10, 4, 300, 46);
  TypeBadgeGroupe = new QButtonGroup(this);
  const char* types[] = {"Client", "Jetable", "Technique"};
  for (int i = 0; i < 3; ++i) {
    auto* r = place(new QRadioButton(S(types[i]), TypeBadgeRG), "", 10 + i * 95, 20, 90);
    // The loop index becomes the button id and is the TYPEBADGE value itself: checkedId gives 1
    // for "Jetable", and -1 when nothing is chosen, as the entry expects.
    TypeBadgeGroupe->addButton(r, i);
  }
  TypePassageRG = place(new QGroupBox(S("Type de passage"), PanelSaisie), "TypePassageRG", 320, 4, 310, 46);
  const char* passages[] = {"Réel", "Manuel", "Stylo"};
  for (int i = 0; i < 3; ++i) {
    TypesPassage[i] = place(new QRadioButton(S(passages[i]), TypePassageRG), "", 10 + i * 95, 20, 90);
    // Display only: Afficher checks the button matching TYPE_PASSAGE and lireSaisie does not read
    // it back.
    TypesPassage[i]->setEnabled(false);
  }
  etiquette(PanelSaisie, "Badge", 10, 60);
  BadgeDB = place(new QLineEdit(PanelSaisie), "BadgeDB", 90, 60, 100);
  etiquette(PanelSaisie, "Nom", 200, 60, 40);
  DBLNom = place(new QComboBox(PanelSaisie), "DBLNom", 240, 60, 390);
  // Shares the rectangle of DBLNom; ActiverClavierVirtuel swaps the two, so they are not meant to
  // be visible together.
  EditNom = place(new QLineEdit(PanelSaisie), "EditNom", 240, 60, 390);
  EditNom->setVisible(false);
  etiquette(PanelSaisie, "Service", 10, 90);
  DBLService = place(new QComboBox(PanelSaisie), "DBLService", 90, 90, 180);
  etiquette(PanelSaisie, "Prestation", 280, 90, 70);
  DBLPrestation = place(new QComboBox(PanelSaisie), "DBLPrestation", 350, 90, 280);
  LabelDate = etiquette(PanelSaisie, "Date", 6, 120, 84);
  EditJour = place(new QDateEdit(PanelSaisie), "EditJour", 90, 120, 110);
  // Occupies the same place as EditJour. Afficher shows this one for service 4, where the date is
  // the reserved day, and EditJour otherwise.
  EditDateRepasResa = place(new QDateEdit(PanelSaisie), "EditDateRepasResa", 90, 120, 110);
  for (QDateEdit* d : {EditJour, EditDateRepasResa}) {
    d->setCalendarPopup(true);
    d->setDisplayFormat(S("dd/MM/yyyy"));
  }
  LabelHeure = etiquette(PanelSaisie, "Heure", 210, 120, 45);
  DBHeure = place(new QLineEdit(PanelSaisie), "DBHeure", 255, 120, 60);
  // The mask keeps the colon in place, so a complete hour such as 12:30 has five characters, the
  // fifth being the last digit that SaisirHeure waits for.
  DBHeure->setInputMask(S("90:00;_"));
  LabelRepas = etiquette(PanelSaisie, "Repas", 325, 120, 60);
  DBLRepas = place(new QComboBox(PanelSaisie), "DBLRepas", 385, 120, 245);
  // Starts at the same x as DBLRepas: Afficher shows the number for service 7 and the meals for
  // services 1 and 4.
  EditNombre = place(new QSpinBox(PanelSaisie), "EditNombre", 385, 120, 80);
  EditNombre->setRange(0, 9999);
  LabelMontant = etiquette(PanelSaisie, "Montant", 10, 150);
  EditMontant = place(new QLineEdit(PanelSaisie), "EditMontant", 90, 150, 90);
  LabelHT = etiquette(PanelSaisie, "HT", 190, 150, 25);
  EditMontantHT = place(new QLineEdit(PanelSaisie), "EditMontantHT", 215, 150, 80);
  LabelTVA = place(new QLabel(PanelSaisie), "LabelTVA", 305, 153, 140, 18);
  GroupAdmission = place(new QGroupBox(S("dont admission"), PanelSaisie), "GroupAdmission", 470, 138, 160, 48);
  EditForfaitAdmission = place(new QLineEdit(GroupAdmission), "EditForfaitAdmission", 10, 20, 100);
  etiquette(PanelSaisie, "Message", 10, 192);
  DBEditMessage = place(new QLineEdit(PanelSaisie), "DBEditMessage", 90, 192, 250);
  DBEditMessage->setMaxLength(30);
  etiquette(PanelSaisie, "Nb passages", 350, 192, 80);
  EditNPassage = place(new QLineEdit(S("1"), PanelSaisie), "EditNPassage", 430, 192, 40);
  ButtonNdays = place(new QPushButton(S("Plusieurs jours ->"), PanelSaisie), "ButtonNdays", 480, 190, 150, 26);
  EditMessageControle = place(new QLineEdit(PanelSaisie), "EditMessageControle", 10, 226, 500, 24);
  EditMessageControle->setReadOnly(true);
  PanelSolde = place(new QFrame(PanelSaisie), "PanelSolde", 10, 258, 310, 62);
  PanelSolde->setFrameShape(QFrame::StyledPanel);
  LabelSolde = etiquette(PanelSolde, "Solde", 8, 6, 90);
  EditSolde = place(new QLineEdit(PanelSolde), "EditSolde", 100, 6, 110);
  LabelFinDroits = etiquette(PanelSolde, "Fin de droits", 8, 34, 90);
  FinDroits = place(new QLineEdit(PanelSolde), "FinDroits", 100, 34, 110);
  for (QLineEdit* e : {EditSolde, FinDroits}) e->setReadOnly(true);
  FramePhotoDisplay1 = place(new TFramePhotoDisplay(PanelSaisie), "FramePhotoDisplay1", 520, 226, 110, 130);
  // Asked once; when false the frame stays hidden and Afficher loads no photo.
  photos_ = DataModPhotosConnecte();
  FramePhotoDisplay1->setVisible(photos_);
  FrameMultiDate = place(new TFrameMultiDatePassage(PanelSaisie), "FrameMultiDate", 330, 256, 180, 136);
  FrameMultiDate->setVisible(false);
  resize(640, 442);

  // ------------------------------------------------------------ the lists
  remplirCombo(DBLService, regles_->ListeServices(), 0);
  remplirCombo(DBLRepas, regles_->ListeRepas(), 0);
  // The list is kept because the EditNom handler searches it by name, while the combo gives the id
  // of the chosen row.
  individus_ = regles_->ListeIndividus();
  DBLNom->blockSignals(true);
  for (const auto& i : individus_) DBLNom->addItem(i.NomPrenom, i.Id);
  // Adding the first item to an empty combo selects it; without this reset the first individual
  // would be read as chosen.
  DBLNom->setCurrentIndex(-1);
  DBLNom->blockSignals(false);

  // ------------------------------------------------------------ settings
  if (ini && ini->VieScolaire()) {
    BtnSupprimer->setVisible(false);
    // A hidden button can still be enabled, which is why ToucheFiche tests isVisible before
    // letting the + key add an entry.
    if (regles_->VieScolaireSansAjout()) BtnAjouter->setVisible(false);
  }
  // The bar itself is disabled rather than its buttons, because setEdition enables buttons one by
  // one and a child of a disabled panel stays disabled. ToucheFiche tests isEnabled, so its own
  // shortcuts stop too.
  if (ini && ini->ConsultationSeule) PanelBoutons->setEnabled(false);

  // ------------------------------------------------------------ events
  connect(BtnAjouter, &QPushButton::clicked, this, GuardedClick([this] { AjouterClick(); }));
  // The handlers throw on refused input and Qt does not support an exception leaving a slot, so a
  // connection added here needs a Guarded wrapper as well.
  connect(BtnValider, &QPushButton::clicked, this, GuardedClick([this] { ValiderClick(); }));
  connect(BtnAnnuler, &QPushButton::clicked, this, GuardedSlot([this] { AnnulerClick(); }));
  connect(BtnSupprimer, &QPushButton::clicked, this, GuardedClick([this] { SupprimerClick(); }));
  connect(BtnRechercher, &QPushButton::clicked, this, GuardedSlot([this] { RechercherClick(); }));
  connect(BtnCheckAcces, &QPushButton::clicked, this, GuardedClick([this] { CheckAccesClick(); }));
  connect(ButtonNdays, &QPushButton::clicked, this, GuardedSlot([this] { PlusieursJoursClick(); }));
  connect(ButtonPrintRecu, &QPushButton::clicked, this, GuardedSlot([this] { ImprimerClick(); }));
  // activated comes from a choice by the user, not from setCurrentIndex, so the selections made by
  // Afficher do not come back here.
  connect(DBLService, &QComboBox::activated, this, GuardedSlot([this](int) {
    lireSaisie();
    regles_->ChangerService(idDe(DBLService));
    Afficher();
  }));
  connect(DBLPrestation, &QComboBox::activated, this, GuardedSlot([this](int) {
    if (!regles_->Edition) return;
    lireSaisie();
    regles_->ChangerPrestation(idDe(DBLPrestation));
    Afficher();
  }));
  connect(DBLRepas, &QComboBox::activated, this, GuardedSlot([this](int) {
    lireSaisie();
    regles_->ChoisirRepas(idDe(DBLRepas));
    Afficher();
  }));
  connect(DBHeure, &QLineEdit::textEdited, this, GuardedSlot([this](const QString& t) {
    if (affichage_) return;
    lireSaisie();
    const int avant = regles_->Entree.PRESTATION;
    regles_->SaisirHeure(t);
    // Refreshes only when the hour brought another prestation. A partial hour such as 12:3 has
    // been read as null, so an Afficher at each key would wipe the digits being typed.
    if (regles_->Entree.PRESTATION != avant) Afficher();
  }));
  connect(BadgeDB, &QLineEdit::textEdited, this, GuardedSlot([this](const QString& t) {
    if (!regles_->Edition) return;
    lireSaisie();
    // Runs at each key. Text that is empty or not a number gives 0, the entry's value for no
    // badge.
    regles_->SaisirBadge(t.trimmed().toInt());
    Afficher();
  }));
  connect(DBLNom, &QComboBox::activated, this, GuardedSlot([this](int) {
    lireSaisie();
    regles_->ChoisirIndividu(idDe(DBLNom));
    Afficher();
  }));
  connect(EditNom, &QLineEdit::textEdited, this, GuardedSlot([this](const QString& t) {
    // Empty text must stop here: every name starts with it, so the first individual would be
    // chosen.
    if (!clavierVirtuel_ || !regles_->Edition || t.isEmpty()) return;
    // The first match in list order wins, whatever the case: with "DUPONT Anne" before "DUPONT
    // Marc", typing "dup" chooses Anne until more letters tell them apart.
    for (const auto& i : individus_)
      if (i.NomPrenom.startsWith(t, Qt::CaseInsensitive)) {
        lireSaisie();
        regles_->ChoisirIndividu(i.Id);
        Afficher();
        return;
      }
  }));
  // idClicked is emitted for a click, not for the setChecked of Afficher, so showing an entry does
  // not count as changing its badge type.
  connect(TypeBadgeGroupe, &QButtonGroup::idClicked, this, GuardedSlot([this](int id) {
    lireSaisie();
    regles_->ChangerTypeBadge(id);
    Afficher();
  }));
  // The amount with tax follows the amount before tax as it is typed, read
  // as it will be stored; a text that is no amount (yet) changes nothing
  // (the save refuses it). Once left, the edit shows the amount used.
  const auto saisirHT = [this](bool quitte) {
    const std::optional<Money> ht = MontantSaisiVerifie(EditMontantHT->text());
    if (!ht) return;
    regles_->SaisirMontantHT(*ht);
    affichage_ = true;
    // Rewriting this edit waits until it is left, since doing so at each key would reformat the
    // text under the cursor.
    if (quitte) EditMontantHT->setText(MontantToStr(*ht));
    EditMontant->setText(MontantToStr(regles_->Entree.MONTANT));
    affichage_ = false;
  };
  connect(EditMontantHT, &QLineEdit::textEdited, this, GuardedSlot([saisirHT] { saisirHT(false); }));
  connect(EditMontantHT, &QLineEdit::editingFinished, this, GuardedSlot([this, saisirHT] {
    // Focus can also be lost because an entry has just ended and setEdition disables the panel;
    // the test keeps the amount of the passage then shown from being recomputed.
    if (regles_->Edition) saisirHT(true);
  }));
  if (clavierVirtuel_) ActiverClavierVirtuel();
}

// C++ destroys the members, regles_ included, before the base class deletes the child widgets, so
// an editingFinished emitted in between would reach rules that no longer exist.
TFPassageManuel::~TFPassageManuel() {
  // The edit that has the focus is left as its window goes: its rules are gone by then.
  EditMontantHT->blockSignals(true);
}

// Each item carries its id as data, which selectionner and idDe rely on. Clearing loses the
// selection, so the caller passes the id to select again, or 0 for none.
void TFPassageManuel::remplirCombo(QComboBox* c, const TPassageManuel::Liste& l, int courant) {
  c->blockSignals(true);
  c->clear();
  for (const auto& [id, texte] : l) c->addItem(texte, id);
  c->blockSignals(false);
  selectionner(c, courant);
}

void TFPassageManuel::selectionner(QComboBox* c, int id) {
  c->blockSignals(true);
  // findData gives -1 for an id the list lacks, so such an id shows as no selection, just like 0.
  c->setCurrentIndex(id == 0 ? -1 : c->findData(id));
  c->blockSignals(false);
}

// The inverse of selectionner: no selection reads as 0, the entry's value for NULL.
int TFPassageManuel::idDe(QComboBox* c) const { return c->currentIndex() < 0 ? 0 : c->currentData().toInt(); }

// Does nothing outside an entry, so the widgets of a browsed passage cannot overwrite what was
// loaded. Fields without a widget, such as ID or LECTEUR, keep their values. With exigerMontants,
// a visible amount that cannot be read raises an error.
void TFPassageManuel::lireSaisie(bool exigerMontants) {
  if (!regles_->Edition) return;
  // Each amount is read once, at the cent as it will be stored; before a
  // check or a save, one that is not an amount is refused with nothing written.
  const auto montant = [exigerMontants](QLineEdit* edit) {
    const QString texte = edit->text();
    const std::optional<Money> lu = MontantSaisiVerifie(texte);
    // Hidden or empty amounts are not refused and read as zero. Visibility is tested relative to
    // the window, so the answer depends on the layout chosen by Afficher and not on whether the
    // window is on screen.
    if (!lu && exigerMontants && edit->isVisibleTo(edit->window()) && !texte.trimmed().isEmpty()) {
      edit->setFocus();
      throw Error(S("« %1 » n'est pas un montant").arg(texte.trimmed()));
    }
    return lu.value_or(Money());
  };
  TEntreePassage& e = regles_->Entree;
  e.BADGE = BadgeDB->text().trimmed().toInt();
  e.TYPEBADGE = TypeBadgeGroupe->checkedId();
  e.INDIVIDU = idDe(DBLNom);
  e.SERVICE = idDe(DBLService);
  e.PRESTATION = idDe(DBLPrestation);
  e.IDREPAS = idDe(DBLRepas);
  e.NOMBRE = EditNombre->value();
  e.JOUR = DateTime::fromQDate(EditJour->date());
  e.DATE_REPAS_RESA = DateTime::fromQDate(EditDateRepasResa->date());
  // An incomplete hour does not parse and is stored as a null DateTime, not as midnight: 12:30 is
  // kept, 12:3 becomes null.
  const QTime h = QTime::fromString(DBHeure->text(), S("hh:mm"));
  e.HEURE = h.isValid() ? DateTime::fromQTime(h) : DateTime();
  e.MONTANT = montant(EditMontant);
  // Browsing shows the passage's description, not what the operator typed.
  if (regles_->Edition) e.MESSAGES = DBEditMessage->text();
  regles_->MontantHT = montant(EditMontantHT);
  regles_->ForfaitAdmission = montant(EditForfaitAdmission);
  regles_->NombrePassages = EditNPassage->text();
}

// The two groups of buttons are opposites: Valider, Annuler and the access check need an entry,
// while adding, deleting, searching and printing need none. That keeps another passage from being
// loaded over the one being typed.
void TFPassageManuel::setEdition(bool edition) {
  PanelSaisie->setEnabled(edition);
  BtnValider->setEnabled(edition);
  BtnAnnuler->setEnabled(edition);
  BtnCheckAcces->setEnabled(edition);
  for (QPushButton* b : {BtnAjouter, BtnSupprimer, BtnRechercher, ButtonPrintRecu}) b->setEnabled(!edition);
  couleurFond(PanelBoutons, edition ? CouleurNavAjout : CouleurNavConsultation);
}

// Rewrites every widget from the rules object, so typed values not yet read by lireSaisie are
// lost. Call it after each rule operation.
void TFPassageManuel::Afficher() {
  affichage_ = true;
  TPassageManuel& r = *regles_;
  const TEntreePassage& e = r.Entree;
  const int s = e.SERVICE;
  setEdition(r.Edition);
  if (QAbstractButton* b = TypeBadgeGroupe->button(e.TYPEBADGE)) b->setChecked(true);
  for (int i = 0; i < 3; ++i) TypesPassage[i]->setChecked(e.TYPE_PASSAGE == i);
  BadgeDB->setText(e.BADGE == 0 ? QString() : QString::number(e.BADGE));
  // -1, no type chosen, counts as a client here, so the name list and the balance stay available.
  const bool client = e.TYPEBADGE <= 0;
  DBLNom->setVisible(client && !clavierVirtuel_);
  selectionner(DBLNom, e.INDIVIDU);
  // The edit keeps the letters typed instead of the name found, so that typing can go on; it is
  // emptied only when no individual is held.
  if (clavierVirtuel_ && e.INDIVIDU == 0) EditNom->clear();
  selectionner(DBLService, s);
  // An entry lists the prestations of its service. Browsing passes 0 to list them all, so that the
  // loaded passage's prestation is looked up whatever its service.
  remplirCombo(DBLPrestation, r.ListePrestations(r.Edition ? s : 0), e.PRESTATION);
  DBLRepas->setVisible(s == 1 || s == 4);
  // For service 1 the meal is shown but cannot be picked here; only a reservation lets the
  // operator choose it.
  DBLRepas->setEnabled(s == 4);
  selectionner(DBLRepas, e.IDREPAS);
  LabelRepas->setText(s == 7 ? S("Nombre") : (s == 1 || s == 4) ? S("Repas") : QString());
  EditNombre->setVisible(s == 7);
  EditNombre->setValue(e.NOMBRE);
  // A reservation is booked now for a date: no hour.
  LabelHeure->setText(s == 4 ? QString() : S("Heure"));
  DBHeure->setVisible(s != 4);
  DBHeure->setText(e.HEURE.isNull() ? QString() : e.HEURE.toString(S("hh:mm")));
  DBHeure->setEnabled(!clavierVirtuel_);
  LabelDate->setText(s == 4 ? S("Date réservée") : S("Date"));
  LabelDate->setVisible(!r.MultiDate);
  EditJour->setVisible(s != 4 && !r.MultiDate);
  EditDateRepasResa->setVisible(s == 4 && !r.MultiDate);
  // A date edit cannot be empty, so a null date shows as today, and during an entry the next
  // lireSaisie stores that day.
  EditJour->setDate(e.JOUR.isNull() ? QDate::currentDate() : e.JOUR.toQDate());
  EditDateRepasResa->setDate(e.DATE_REPAS_RESA.isNull() ? QDate::currentDate() : e.DATE_REPAS_RESA.toQDate());
  LabelMontant->setVisible(r.MontantVisible);
  EditMontant->setVisible(r.MontantVisible);
  EditMontant->setText(MontantToStr(e.MONTANT));
  // Typed directly only for services 5 and 9 without VAT. When the VAT fields show, the amount is
  // computed from EditMontantHT and must not be edited apart from it.
  EditMontant->setEnabled(estService(s, {5, 9}) && !r.TVAVisible);
  LabelHT->setVisible(r.TVAVisible);
  EditMontantHT->setVisible(r.TVAVisible);
  EditMontantHT->setText(MontantToStr(r.MontantHT));
  LabelTVA->setVisible(r.TVAVisible);
  LabelTVA->setText(r.LibelleTVA());
  GroupAdmission->setVisible(r.AdmissionVisible);
  EditForfaitAdmission->setText(MontantToStr(r.ForfaitAdmission));
  // ID 0 means no recorded passage is shown, so there is nothing to describe and the raw message
  // is used.
  DBEditMessage->setText(r.Edition || e.ID == 0 ? e.MESSAGES : LibellePassageEntree(e));
  EditNPassage->setText(r.NombrePassages);
  EditNPassage->setEnabled(!r.MultiDate);
  EditMessageControle->setText(r.MessageControle);
  PanelSolde->setVisible(s != 3 && client);
  LabelSolde->setText(S("Solde"));
  EditSolde->setText(r.SoldeTexte);
  FinDroits->setText(r.FinDroitsTexte);
  FrameMultiDate->setVisible(r.MultiDate);
  // Afficher runs at many keystrokes, so the photo is reloaded only when the individual changes.
  if (photos_ && FramePhotoDisplay1->IdIndividu != e.INDIVIDU) {
    if (e.INDIVIDU > 0) FramePhotoDisplay1->Afficher(e.INDIVIDU);
    else FramePhotoDisplay1->Vider();
  }
  affichage_ = false;
}

// Lets LibellePassage, which asks for columns by name, work on the entry instead of a dataset row.
// A name not listed here reads as a null value, so a column it comes to need must be added.
QString TFPassageManuel::LibellePassageEntree(const TEntreePassage& e) const {
  const auto colonne = [&e](const QString& nom) -> QVariant {
    if (nom == S("FORCED")) return e.FORCED;
    if (nom == S("REFUS")) return e.REFUS;
    if (nom == S("TYPE_PASSAGE")) return e.TYPE_PASSAGE;
    if (nom == S("MESSAGES")) return e.MESSAGES;
    if (nom == S("SERVICE")) return e.SERVICE;
    if (nom == S("IDREPAS")) return e.IDREPAS;
    if (nom == S("DATE_REPAS_RESA"))
      return e.DATE_REPAS_RESA.isNull() ? QVariant() : QVariant::fromValue(e.DATE_REPAS_RESA);
    return {};
  };
  return LibellePassage(colonne, [this](int idRepas) {
    // Meal names come from the combo filled at construction; an id it lacks gives an empty name.
    const int i = DBLRepas->findData(idRepas);
    return i < 0 ? QString() : DBLRepas->itemText(i);
  });
}

// ---------------------------------------------------------------- buttons

void TFPassageManuel::AjouterClick() {
  // An entry being typed is recorded first.
  lireSaisie(true);
  regles_->Ajouter();
  Afficher();
  BadgeDB->setFocus();
}

void TFPassageManuel::ValiderClick() {
  lireSaisie(true);
  // The rules hold their own copy of the dates, so it must be refreshed from the frame just before
  // recording.
  regles_->Dates = FrameMultiDate->Dates();
  try {
    regles_->Valider();
  } catch (...) {
    // Each date has its own transaction, so in multi-date mode some may be recorded before the
    // failure. The window is brought up to date with the rules before the exception goes on to the
    // wrapper.
    Afficher();
    EditMessageControle->setText(regles_->MessageControle);
    throw;
  }
  Afficher();
}

void TFPassageManuel::AnnulerClick() {
  // No lireSaisie first: the typed values are to be dropped, and Afficher replaces them with the
  // state the rules are left in.
  regles_->Annuler();
  Afficher();
}

void TFPassageManuel::SupprimerClick() {
  try {
    regles_->Supprimer();
  } catch (...) {
    // The refresh comes before the rethrow, so the window shows the state the rules are in when
    // the error is reported.
    Afficher();
    throw;
  }
  Afficher();
}

void TFPassageManuel::CheckAccesClick() {
  lireSaisie(true);
  try {
    regles_->CheckAcces();
  } catch (...) {
    // A refused check raises too; showing the entry first keeps the window in step with whatever
    // the rules had already set.
    Afficher();
    throw;
  }
  Afficher();
}

void TFPassageManuel::PlusieursJoursClick() {
  lireSaisie();
  // The same button enters and leaves the mode.
  regles_->MultiDate = !regles_->MultiDate;
  if (regles_->MultiDate) {
    // Several dates replace the passage count, so it goes back to 1, and Afficher disables its
    // edit while the mode lasts.
    regles_->NombrePassages = S("1");
    // The list starts with the entry's own day, which is the reserved date for service 4 and JOUR
    // otherwise, or today when that is null.
    FrameMultiDate->AjouterDate(regles_->Entree.DisplayDate().isNull() ? QDate::currentDate()
                                                                        : regles_->Entree.DisplayDate().toQDate());
  }
  Afficher();
}

void TFPassageManuel::RechercherClick() {
  QDate jour = EditJour->date();
  int id = 0;
  // When set, this function replaces the modal search window; either way an id of 0 means nothing
  // was chosen and the shown passage stays.
  if (ChoisirPassage) {
    id = ChoisirPassage(jour);
  } else {
    TFRecherchePassage liste(nullptr, false);
    liste.SetJour(jour);
    liste.exec();
    id = liste.IdChoisi();
  }
  if (id != 0) SetIdEnregistrement(id);
}

void TFPassageManuel::ImprimerClick() { regles_->ImprimerTicket(); }

void TFPassageManuel::SetIdEnregistrement(int id) {
  TFrmModele::SetIdEnregistrement(id);
  // During an entry only the base class receives the id; loading the passage would replace the
  // values being typed.
  if (regles_->Edition) return;
  regles_->ChargerPassage(id);
  Afficher();
}

void TFPassageManuel::FormShow() {
  TFrmModele::FormShow();
  // The menu's hourglass ends when the window shows.
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  // The id is used once and then reset, so showing the window again does not reload that passage
  // over a later one.
  if (idOuverture_ != 0) {
    regles_->ChargerPassage(idOuverture_);
    idOuverture_ = 0;
  } else {
    regles_->AdapterService();
  }
  Afficher();
}

// The refusal comes after the base class has run, so its own answer cannot undo it.
void TFPassageManuel::FormClose(bool& fermer) {
  TFrmModele::FormClose(fermer);
  if (regles_->Edition) {
    AfficheMessage(S("La fiche est en cours de saisie. Valider ou annuler puis fermer. ! "));
    fermer = false;
  }
}

// Returns true when the key was used here; other keys go on to the base class. The shortcuts
// follow their buttons' state and call the Guarded wrapper at once, so errors are handled as for a
// click.
bool TFPassageManuel::ToucheFiche(int key) {
  if (key == Qt::Key_F3 && BtnRechercher->isEnabled()) {
    GuardedSlot([this] { RechercherClick(); })();
    return true;
  }
  if (key == Qt::Key_Plus && BtnAjouter->isEnabled() && BtnAjouter->isVisible() && !regles_->Edition) {
    GuardedSlot([this] { AjouterClick(); })();
    return true;
  }
  return TFrmModele::ToucheFiche(key);
}

void TFPassageManuel::AppliquerSkin() {
  TFrmModele::AppliquerSkin();
  ApplySkinElement(PanelSolde, S("PanelCarréNoTitreBeige"));
  ApplySkinElement(TypeBadgeRG, S("PanelCarréTitreBeige"));
  // Comes last so that the bar's colour, which tells entry from browsing, is set after the skin
  // has been applied.
  setEdition(regles_->Edition);
}

// Needs the widgets to exist, so the constructor calls it at its end. Names are then typed in
// EditNom, but the hidden DBLNom still holds the chosen id, which lireSaisie reads.
void TFPassageManuel::ActiverClavierVirtuel() {
  clavierVirtuel_ = true;
  DBHeure->setEnabled(false);
  DBLNom->move(DBLNom->x(), 60);
  EditNom->setVisible(true);
  DBLNom->setVisible(false);
  TFormClavierVirtuel::PositionnerFormulaire(this, 300);
  TFormClavierVirtuel::LierEditions(this, [](QWidget* w) { TFormClavierVirtuel::Afficher(w, 0, 300); });
}
