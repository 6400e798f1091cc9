/*
 * Runs the window that lists the sales of disposable badges and lets the user add, change, delete,
 * find, print and charge them. saisie_ drives it: 0 while browsing, 1 for a new sale, 2 for a
 * change, and etats derives from it what is enabled. A sale goes from ventes_ or a proposal
 * through afficher into the fields, and comes back through lire when amounts are computed or the
 * entry is validated. TBadgesJetables does the checks and the writing, after which remplirListe
 * reloads the list. Settings, terminal, printing and dialogs are reached through services_, and a
 * button's errors end as a message in action.
 */
#include "terminals/passages/badges_jetables_encaissement_form.h"
#include "app/data/cdm.h"
#include "app/session/droits_actions.h"
#include "finance/carte_bancaire.h"
#include "finance/carte_bancaire_form.h"
#include "finance/print_recu_form.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/messages.h"
#include "foundation/common/montant_saisi.h"
#include "foundation/common/text_routines.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/search_form.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "terminals/badges/requetes_liees.h"
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

#define S QStringLiteral

namespace {
bool droit(ActionDroit a) { return DroitAccorde(DomaineBadgesJetables, a); }

// Shows two decimals with a comma: 12.5 becomes "12,50".
QString texteMontant(Money m) { return m.toString(2).replace(QLatin1Char('.'), QLatin1Char(',')); }
// The first entry of each list has id 0 and means no choice; it is returned as an invalid
// QVariant, which is stored as null.
QVariant idChoisi(const QComboBox* c) {
  const QVariant v = c->currentData();
  return v.isValid() && v.toInt() != 0 ? v : QVariant();
}
// Null and 0 both select the empty first entry, and so does an id that is not in the list.
void choisir(QComboBox* c, const QVariant& id) {
  const int i = c->findData(id.isValid() && !id.isNull() ? id.toInt() : 0);
  c->setCurrentIndex(i < 0 ? 0 : i);
}
}  // namespace

// Builds the services each window uses, called once by the constructor. It is a replaceable
// function, so other services can be put in before a window is created. The lambdas that capture
// `f` use the window as parent of their dialogs and must not outlive it.
std::function<ServicesBadgesJetables(TFBadgeJetableEncaissement&)> TFBadgeJetableEncaissement::Services =
    [](TFBadgeJetableEncaissement& f) {
      ServicesBadgesJetables s;
      // Without loaded settings the ticket mode is off.
      s.ModeTicket = [] { return GlobalIni() && GlobalIni()->BJTicket; };
      s.CarteActivee = [] { return IsCarteBancaireActivated(); };
      s.PayerParCarte = [&f](Money montant) { return PayByCard(montant, &f); };
      s.DemanderImpression = [](int mode) { return cdm() && cdm()->DemanderImpressionRecu(mode, true); };
      s.ProchainNumeroRecu = [] { return ServeurRDM()->GetNextReceiptNumber(); };
      s.ImprimerRecu = [&f](const Trecu& recu) { ::ImprimerRecu(recu, &f); };
      s.Confirmer = [](const QString& question) { return ::Confirmer(question); };
      s.SaisieRecherche = [](const QString& label) { return ::SaisieRecherche(label); };
      s.Message = [](const QString& message) { AfficheMessage(message); };
      return s;
    };

// Qt does not support exceptions leaving a slot, so the button handlers run through here. saisie_
// stays as it was when the error was raised: a refused validation leaves the entry open with its
// fields.
template <class F>
void TFBadgeJetableEncaissement::action(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    services_.Message(MessageException(e));
  }
}

// The order counts: services first, then the settings of donnees_, the widgets, the signals, and
// the first load last.
TFBadgeJetableEncaissement::TFBadgeJetableEncaissement(int id, QWidget* parent)
    : TFormModale(parent), id_(id), donnees_(std::make_unique<TBadgesJetables>()) {
  setObjectName(S("FBadgeJetableEncaissement"));
  setWindowTitle(S("Encaissement des badges jetables"));
  services_ = Services(*this);
  // Read once here; a setting changed while the window is open has no effect on it.
  donnees_->CarteActive = services_.CarteActivee && services_.CarteActivee();
  donnees_->PayerParCarte = services_.PayerParCarte;
  donnees_->ModeTicket = services_.ModeTicket && services_.ModeTicket();

  Liste = new QTableWidget(0, 7, this);
  Liste->setObjectName(S("Liste"));
  Liste->setHorizontalHeaderLabels({S("Premier badge"), S("Dernier badge"), S("Quantité"), S("Prix unitaire"),
                                    S("Montant dû"), S("Date"), S("Reçu")});
  Liste->setSelectionBehavior(QAbstractItemView::SelectRows);
  Liste->setSelectionMode(QAbstractItemView::SingleSelection);
  Liste->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Liste->verticalHeader()->hide();
  Liste->horizontalHeader()->setStretchLastSection(true);
  Liste->setMinimumHeight(160);

  auto nombre = [this](const char* nom) {
    auto* e = new QSpinBox(this);
    e->setObjectName(QString::fromLatin1(nom));
    // 0 can be entered and is refused later by Verifier. The signal is connected after the range,
    // and montants reads the other fields too, so the value must not change until they all exist.
    e->setRange(0, 999999);
    connect(e, &QSpinBox::valueChanged, this, [this] { montants(); });
    return e;
  };
  auto texte = [this](const char* nom, bool lectureSeule = false) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(nom));
    e->setReadOnly(lectureSeule);
    return e;
  };
  auto combo = [this](const char* nom, TBadgesJetables::Liste liste, const QString& vide) {
    auto* c = new QComboBox(this);
    c->setObjectName(QString::fromLatin1(nom));
    // choisir and idChoisi rely on this entry being first with id 0. If the list cannot be read,
    // the window still opens with this entry alone.
    c->addItem(vide, 0);
    try {
      for (const auto& [id, designation] : donnees_->Choix(liste)) c->addItem(designation, id);
    } catch (const std::exception&) {
    }
    c->setMinimumWidth(180);
    return c;
  };
  EditDebut = nombre("EditDebut");
  EditFin = nombre("EditFin");
  EditMontant = texte("EditMontant");
  EditQuantite = texte("EditQuantite", true);
  EditMontantDu = texte("EditMontantDu", true);
  ModeCombo = combo("ModeCombo", TBadgesJetables::Liste::Modes, S("<Aucun>"));
  OrganismeCombo = combo("OrganismeCombo", TBadgesJetables::Liste::Organismes, QString());
  CompensationCombo = combo("CompensationCombo", TBadgesJetables::Liste::Villes, S("<Aucune>"));
  CompteCombo = combo("CompteCombo", TBadgesJetables::Liste::Comptes, QString());
  EditDate = new QDateEdit(this);
  EditDate->setObjectName(S("EditDate"));
  EditDate->setCalendarPopup(true);
  EditDate->setDisplayFormat(S("dd/MM/yyyy"));
  EditTire = texte("EditTire");
  EditReference = texte("EditReference");
  EditRecu = texte("EditRecu");

  auto* g = new QGridLayout;
  auto etiquette = [this](const QString& t) { return new QLabel(t, this); };
  g->addWidget(etiquette(S("Premier badge")), 0, 0);
  g->addWidget(EditDebut, 0, 1);
  g->addWidget(etiquette(S("Dernier badge")), 0, 2);
  g->addWidget(EditFin, 0, 3);
  g->addWidget(etiquette(S("Quantité")), 0, 4);
  g->addWidget(EditQuantite, 0, 5);
  g->addWidget(etiquette(S("Prix unitaire")), 1, 0);
  g->addWidget(EditMontant, 1, 1);
  g->addWidget(etiquette(S("Montant dû")), 1, 2);
  g->addWidget(EditMontantDu, 1, 3);
  g->addWidget(etiquette(S("Date")), 1, 4);
  g->addWidget(EditDate, 1, 5);
  g->addWidget(etiquette(S("Mode")), 2, 0);
  g->addWidget(ModeCombo, 2, 1);
  g->addWidget(etiquette(S("Organisme")), 2, 2);
  g->addWidget(OrganismeCombo, 2, 3);
  g->addWidget(etiquette(S("Compensation")), 2, 4);
  g->addWidget(CompensationCombo, 2, 5);
  g->addWidget(etiquette(S("Tiré")), 3, 0);
  g->addWidget(EditTire, 3, 1);
  g->addWidget(etiquette(S("Référence")), 3, 2);
  g->addWidget(EditReference, 3, 3);
  g->addWidget(etiquette(S("Reçu")), 3, 4);
  g->addWidget(EditRecu, 3, 5);
  LabelCompte = etiquette(S("Compte"));
  g->addWidget(LabelCompte, 4, 0);
  g->addWidget(CompteCombo, 4, 1);

  GroupAide = new QGroupBox(S("Aide"), this);
  GroupAide->setObjectName(S("GroupAide"));
  AideCombo = combo("AideCombo", TBadgesJetables::Liste::Aides, S("<Aucune>"));
  // Owned by the group so that hiding the group hides it as well.
  AideCombo->setParent(GroupAide);
  EditAideMontant = texte("EditAideMontant");
  EditAideMontant->setParent(GroupAide);
  EditMontantEncaisse = texte("EditMontantEncaisse", true);
  EditMontantEncaisse->setParent(GroupAide);
  auto* ga = new QHBoxLayout(GroupAide);
  ga->addWidget(new QLabel(S("Aide"), GroupAide));
  ga->addWidget(AideCombo);
  ga->addWidget(new QLabel(S("Montant de l'aide"), GroupAide));
  ga->addWidget(EditAideMontant);
  ga->addWidget(new QLabel(S("Montant encaissé"), GroupAide));
  ga->addWidget(EditMontantEncaisse);

  auto bouton = [this](const QString& t, const char* nom) {
    auto* b = new QPushButton(t, this);
    b->setObjectName(QString::fromLatin1(nom));
    return b;
  };
  ButtonAjouter = bouton(S("Ajouter"), "ButtonAjouter");
  ButtonTicket = bouton(S("      Générer un ticket"), "ButtonTicket");
  ButtonModifier = bouton(S("Modifier"), "ButtonModifier");
  ButtonSupprimer = bouton(S("Supprimer"), "ButtonSupprimer");
  ButtonValider = bouton(S("Valider"), "ButtonValider");
  ButtonAnnuler = bouton(S("Annuler"), "ButtonAnnuler");
  ButtonRechercher = bouton(S("Rechercher"), "ButtonRechercher");
  ButtonRecu = bouton(S("Reçu"), "ButtonRecu");
  ButtonCB = bouton(S("CB"), "ButtonCB");
  ButtonFermer = bouton(S("Fermer"), "ButtonFermer");
  auto* boutons = new QHBoxLayout;
  for (QPushButton* b : {ButtonAjouter, ButtonTicket, ButtonModifier, ButtonSupprimer, ButtonValider, ButtonAnnuler,
                         ButtonRechercher})
    boutons->addWidget(b);
  boutons->addStretch();
  for (QPushButton* b : {ButtonRecu, ButtonCB, ButtonFermer}) boutons->addWidget(b);

  auto* l = new QVBoxLayout(this);
  l->addWidget(Liste, 1);
  l->addLayout(g);
  l->addWidget(GroupAide);
  l->addLayout(boutons);

  // The optional columns and settings.
  LabelCompte->setVisible(donnees_->ColonneCompte());
  CompteCombo->setVisible(donnees_->ColonneCompte());
  // The aid needs its two columns as well as the setting; with one missing, the whole group stays
  // hidden.
  GroupAide->setVisible(donnees_->ColonneAide() && donnees_->ColonneAideMontant() && donnees_->AideActive());
  ButtonTicket->setVisible(donnees_->ModeTicket);

  // A "." typed in the price or the receipt becomes ",".
  for (QLineEdit* e : {EditMontant, EditAideMontant, EditRecu})
    connect(e, &QLineEdit::textEdited, this, [this, e](const QString& t) {
      // textEdited is sent for typing only, so the setText below does not call this again. One
      // character replaces one, which lets the cursor return to the same place.
      if (t.contains(QLatin1Char('.'))) {
        const int p = e->cursorPosition();
        e->setText(QString(t).replace(QLatin1Char('.'), QLatin1Char(',')));
        e->setCursorPosition(p);
      }
      montants();
    });
  // Once left, a typed amount shows the cent it is held at.
  for (QLineEdit* e : {EditMontant, EditAideMontant})
    connect(e, &QLineEdit::editingFinished, this, [e] {
      // Text that is not a valid amount is left as typed for the user to correct; "12" becomes
      // "12,00".
      if (const auto m = MontantSaisiVerifie(e->text())) e->setText(texteMontant(*m));
    });
  connect(AideCombo, &QComboBox::currentIndexChanged, this, [this] { montants(); });
  // The mode decides whether the CB button shows and whether the reference can be edited.
  connect(ModeCombo, &QComboBox::currentIndexChanged, this, [this] { etats(); });
  connect(Liste, &QTableWidget::currentCellChanged, this, [this](int ligne) {
    // During an entry the fields hold unsaved input, so a change of row must not overwrite them.
    if (saisie_ == 0 && ligne >= 0 && ligne < ventes_.size()) afficher(ventes_[ligne]);
    etats();
  });
  connect(ButtonAjouter, &QPushButton::clicked, this, [this] { action([this] { Ajouter(); }); });
  connect(ButtonTicket, &QPushButton::clicked, this, [this] { action([this] { GenererTicket(); }); });
  connect(ButtonModifier, &QPushButton::clicked, this, [this] { action([this] { Modifier(); }); });
  connect(ButtonSupprimer, &QPushButton::clicked, this, [this] { action([this] { Supprimer(); }); });
  connect(ButtonValider, &QPushButton::clicked, this, [this] { action([this] { Valider(); }); });
  connect(ButtonAnnuler, &QPushButton::clicked, this, [this] { action([this] { Annuler(); }); });
  connect(ButtonRechercher, &QPushButton::clicked, this, [this] { action([this] { Rechercher(); }); });
  connect(ButtonRecu, &QPushButton::clicked, this, [this] { action([this] { ImprimerRecu(); }); });
  connect(ButtonCB, &QPushButton::clicked, this, [this] { action([this] { PaiementCarte(); }); });
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrOk); });
  resize(900, 560);
  // Comes last because it fills the widgets and sets their states. Through action, a failed load
  // shows a message and the window still gets built.
  action([this] { Ouvrir(); });
}

TFBadgeJetableEncaissement::~TFBadgeJetableEncaissement() = default;

// Row i of the list is ventes_[i]. The pointer goes into ventes_ and is no longer valid once
// remplirListe replaces it, so callers that reload copy the sale first.
const VenteBadgesJetables* TFBadgeJetableEncaissement::Courante() const {
  const int ligne = Liste->currentRow();
  return ligne >= 0 && ligne < ventes_.size() ? &ventes_[ligne] : nullptr;
}

void TFBadgeJetableEncaissement::Ouvrir() {
  saisie_ = 0;
  remplirListe(0);
}

// Reloads the sales and selects `idCourant`, or the first row when that id is 0 or gone. It
// overwrites the fields, so callers set saisie_ to 0 before it.
void TFBadgeJetableEncaissement::remplirListe(int idCourant) {
  ventes_ = donnees_->Ventes(id_);
  // Blocked until the end of the method: rebuilding the rows would otherwise fire
  // currentCellChanged part-way. That is why afficher and etats are called directly below.
  const QSignalBlocker bloque(Liste);
  Liste->setRowCount(int(ventes_.size()));
  int courante = 0;
  for (int i = 0; i < ventes_.size(); ++i) {
    const VenteBadgesJetables& v = ventes_[i];
    const QStringList cellules{QString::number(v.Debut), QString::number(v.Fin), QString::number(v.Quantite()),
                               texteMontant(v.Montant), texteMontant(v.MontantDu()),
                               v.DateEnc.toString(S("dd/MM/yyyy")), QString::number(v.Recu)};
    for (int c = 0; c < cellules.size(); ++c) Liste->setItem(i, c, new QTableWidgetItem(cellules[c]));
    if (v.Id == idCourant) courante = i;
  }
  Liste->resizeColumnsToContents();
  if (!ventes_.isEmpty()) {
    Liste->setCurrentCell(courante, 0);
    afficher(ventes_[courante]);
  } else {
    // Shows a blank sale so that the fields do not keep the values of one that is gone.
    afficher(VenteBadgesJetables{});
  }
  etats();
}

void TFBadgeJetableEncaissement::afficher(const VenteBadgesJetables& v) {
  // Each field set below can trigger montants, which would read a mix of the old and new sale. The
  // flag holds it back, and one call at the end computes the amounts.
  affichage_ = true;
  // Keeps what has no field, above all the Id, for lire and Annuler.
  enCours_ = v;
  EditDebut->setValue(v.Debut);
  EditFin->setValue(v.Fin);
  EditMontant->setText(texteMontant(v.Montant));
  choisir(ModeCombo, v.Mode);
  choisir(OrganismeCombo, v.Organisme);
  choisir(CompensationCombo, v.Compensation);
  choisir(CompteCombo, v.Compte);
  choisir(AideCombo, v.Aide);
  // No aid shows as an empty field, not "0,00".
  EditAideMontant->setText(v.AideMontant == Money() ? QString() : texteMontant(v.AideMontant));
  // A sale without a date shows today's, which is then what lire returns.
  EditDate->setDate(v.DateEnc.isValid() ? v.DateEnc : QDate::currentDate());
  EditTire->setText(v.Tire);
  EditReference->setText(v.Reference);
  EditRecu->setText(QString::number(v.Recu));
  affichage_ = false;
  montants();
}

VenteBadgesJetables TFBadgeJetableEncaissement::lire() const {
  // Starts from the displayed sale so that the Id, and the account or aid whose column is absent,
  // pass through unchanged.
  VenteBadgesJetables v = enCours_;
  v.Debut = EditDebut->value();
  v.Fin = EditFin->value();
  v.Montant = MontantSaisi(EditMontant->text());
  v.Mode = ModeCombo->currentData().toInt();
  v.Organisme = idChoisi(OrganismeCombo);
  v.Compensation = idChoisi(CompensationCombo);
  if (donnees_->ColonneCompte()) v.Compte = idChoisi(CompteCombo);
  if (donnees_->ColonneAide()) v.Aide = idChoisi(AideCombo);
  v.AideMontant = MontantSaisiVerifie(EditAideMontant->text()).value_or(Money());
  v.DateEnc = EditDate->date();
  v.Tire = EditTire->text();
  v.Reference = EditReference->text();
  // Unreadable text gives 0 here; Valider tests the text itself before it calls lire.
  v.Recu = EditRecu->text().trimmed().toInt();
  return v;
}

// Recomputes the read-only amounts from the fields. Badges 101 to 110 at 2,50 with an aid of 5,00
// show a quantity of 10, 25,00 due and 20,00 collected.
void TFBadgeJetableEncaissement::montants() {
  if (affichage_) return;
  const VenteBadgesJetables v = lire();
  EditQuantite->setText(QString::number(v.Quantite()));
  EditMontantDu->setText(texteMontant(v.MontantDu()));
  EditMontantEncaisse->setText(texteMontant(v.MontantEncaisse()));
}

bool TFBadgeJetableEncaissement::modeCarte() const {
  // The card mode is known by its designation, the same text Enregistrer compares, so renaming
  // that mode would turn off the card handling in both places.
  return ModeCombo->currentData().toInt() != 0 && ModeCombo->currentText() == TBadgesJetables::CarteBancaire();
}

// To be called after each change of saisie_, of the current row or of the mode. It reads the mode
// from ModeCombo, so afficher must have filled the fields first.
void TFBadgeJetableEncaissement::etats() {
  const bool parcours = saisie_ == 0;
  const bool courante = Courante() != nullptr;
  // A window opened on one sale (id_ above 0) takes no new ones. The button stays active during an
  // entry because Ajouter can validate a pending new sale itself.
  ButtonAjouter->setEnabled(id_ <= 0 && droit(ActionDroit::Ajouter));
  ButtonTicket->setEnabled(id_ <= 0 && droit(ActionDroit::Ajouter));
  ButtonModifier->setEnabled(parcours && courante && droit(ActionDroit::Modifier));
  ButtonSupprimer->setEnabled(parcours && courante && droit(ActionDroit::Supprimer));
  ButtonValider->setEnabled(!parcours);
  ButtonAnnuler->setEnabled(!parcours);
  ButtonRechercher->setEnabled(parcours);
  ButtonRecu->setEnabled(parcours && courante);
  // Only for a stored sale in card mode; a new one is charged when it is validated.
  ButtonCB->setVisible(parcours && courante && donnees_->CarteActive && modeCarte() && droit(ActionDroit::Modifier));
  Liste->setEnabled(parcours);
  // The numbers of a stored sale stay; the amounts due are computed.
  EditDebut->setReadOnly(saisie_ != 1);
  EditFin->setReadOnly(saisie_ != 1);
  for (QWidget* w : std::initializer_list<QWidget*>{EditMontant, ModeCombo, OrganismeCombo, CompensationCombo,
                                                    CompteCombo, EditDate, EditTire, EditRecu, AideCombo,
                                                    EditAideMontant})
    w->setEnabled(!parcours);
  // In card mode the reference is written by Enregistrer, so typing one would be pointless.
  EditReference->setEnabled(!parcours && !modeCarte());
}

void TFBadgeJetableEncaissement::Ajouter() {
  const ActionEnCours action(DomaineBadgesJetables, ActionDroit::Ajouter);
  // Lets sales be entered one after another: the pending one is stored first, and if that fails
  // the error stops here with its fields kept. A change in progress is refused instead.
  if (saisie_ == 1) Valider();
  if (saisie_ == 2) throw Error(S("Veuillez valider ou annuler l'opération courante"));
  saisie_ = 1;
  afficher(donnees_->Proposer(QDate::currentDate()));
  etats();
  // After etats, which enables the field: a disabled widget cannot take the focus.
  EditMontant->setFocus();
  EditMontant->selectAll();
}

void TFBadgeJetableEncaissement::GenererTicket() {
  const ActionEnCours action(DomaineBadgesJetables, ActionDroit::Ajouter);
  if (saisie_ != 0) {
    services_.Message(S("Veuillez valider ou annuler l'opération courante"));
    return;
  }
  // Drawn before saisie_ changes, so when no number is free the window simply stays in browsing.
  const VenteBadgesJetables v = donnees_->ProposerTicket(QDate::currentDate());
  saisie_ = 1;
  afficher(v);
  etats();
}

void TFBadgeJetableEncaissement::Modifier() {
  const ActionEnCours action(DomaineBadgesJetables, ActionDroit::Modifier);
  const VenteBadgesJetables* c = Courante();
  if (!c) return;
  // Read again so that the change starts from what is stored now, not from a list that may be old.
  // If the sale has been deleted meanwhile, the window stays in browsing.
  const QList<VenteBadgesJetables> relue = donnees_->Ventes(c->Id);
  if (relue.isEmpty()) throw Error(S("Cet encaissement n'existe plus"));
  saisie_ = 2;
  afficher(relue.first());
  etats();
}

void TFBadgeJetableEncaissement::Valider() {
  if (saisie_ == 0) return;
  const bool nouveau = saisie_ == 1;
  const ActionEnCours action(DomaineBadgesJetables, nouveau ? ActionDroit::Ajouter : ActionDroit::Modifier);
  // A receipt number that is not one is refused, not stored as 0 (never printed).
  bool recuLisible = false;
  // "12a", "-3" and an empty field are refused; "0" passes and means that no receipt has been
  // numbered yet.
  if (EditRecu->text().trimmed().toInt(&recuLisible) < 0 || !recuLisible) {
    EditRecu->setFocus();
    throw Error(S("Numéro de reçu invalide : \"%1\"").arg(EditRecu->text()));
  }
  VenteBadgesJetables v = lire();
  // If this throws, saisie_ and the fields stay, so the user can correct and validate again. A
  // card payment already accepted waits in donnees_ and is not charged a second time.
  donnees_->Enregistrer(v, nouveau);
  // Before remplirListe, whose call to etats would otherwise leave the window in entry state.
  saisie_ = 0;
  remplirListe(v.Id);
  // Offered for new sales only. remplirListe has just made the sale current, which is how
  // ImprimerRecu finds it.
  if (nouveau && services_.DemanderImpression && services_.DemanderImpression(v.Mode)) {
    try {
      // The sale is already stored, so a printing error gets its own message and does not look
      // like a failed validation.
      ImprimerRecu();
    } catch (const std::exception&) {
      services_.Message(S("Impossible d'imprimer un reçu"));
    }
  }
}

// Nothing is written. A cancelled change returns to its own row; a new sale has Id 0 and so
// returns to the first. A card payment pending in donnees_ is not dropped, and the next validation
// must still match it.
void TFBadgeJetableEncaissement::Annuler() {
  saisie_ = 0;
  remplirListe(enCours_.Id);
}

void TFBadgeJetableEncaissement::Supprimer() {
  const ActionEnCours action(DomaineBadgesJetables, ActionDroit::Supprimer);
  const VenteBadgesJetables* c = Courante();
  if (!c || saisie_ != 0) return;
  if (!services_.Confirmer(S("Supprimer l'encaissement des badges %1 à %2 ?").arg(c->Debut).arg(c->Fin))) return;
  // Raises when a badge of the sale has been used; the list is then not reloaded and the row stays
  // selected.
  donnees_->Supprimer(c->Id);
  remplirListe(0);
}

void TFBadgeJetableEncaissement::Rechercher() {
  const QString texte = services_.SaisieRecherche(S("badge"));
  bool ok = false;
  const int badge = texte.trimmed().toInt(&ok);
  // A cancelled or non-numeric search does nothing.
  if (!ok) return;
  try {
    // Selecting the row fires currentCellChanged, which fills the fields. Only the loaded sales
    // are searched, so a sale outside the list leaves the selection where it is, as does a failed
    // query.
    if (const auto id = donnees_->VenteDuBadge(badge))
      for (int i = 0; i < ventes_.size(); ++i)
        if (ventes_[i].Id == *id) Liste->setCurrentCell(i, 0);
  } catch (const std::exception&) {
  }
}

void TFBadgeJetableEncaissement::ImprimerRecu() {
  const VenteBadgesJetables* c = Courante();
  if (!c) return;
  // A copy, because the reload below replaces ventes_ and would leave `c` dangling.
  VenteBadgesJetables v = *c;
  // 0 means not numbered yet; a receipt printed again keeps its number.
  if (v.Recu == 0) {
    // Numbering the receipt changes the sale.
    const ActionEnCours action(DomaineBadgesJetables, ActionDroit::Modifier);
    v.Recu = services_.ProchainNumeroRecu();
    // Stored before printing, so if the printer fails the next attempt uses the same number
    // instead of taking another.
    donnees_->EcrireRecu(v.Id, v.Recu);
    remplirListe(v.Id);
  }
  Trecu recu;
  recu.NumRecu = v.Recu;
  recu.Reference = v.Reference;
  // The full amount due, before the aid is taken off.
  recu.Montant = v.MontantDu();
  recu.Mode = donnees_->DesignationMode(v.Mode);
  recu.Tire = v.Tire;
  recu.DateRecu = DateTime::fromQDate(v.DateEnc);
  services_.ImprimerRecu(recu);
}

void TFBadgeJetableEncaissement::PaiementCarte() {
  const ActionEnCours action(DomaineBadgesJetables, ActionDroit::Modifier);
  const VenteBadgesJetables* c = Courante();
  if (!c || saisie_ != 0) return;
  // A copy, since PaiementCarte writes the reference into it and `c` points into the list.
  VenteBadgesJetables v = *c;
  const QString question =
      v.Reference == TBadgesJetables::CarteBancaire()
          ? S("Une transaction par carte bancaire semble avoir déjà été faite pour cet encaissement\r Confirmer une "
              "nouvelle transaction par carte bancaire ? ")
          : S("Confirmer l'encaissement par carte bancaire ? ");
  if (!services_.Confirmer(question)) return;
  // False means the payment was not accepted and the stored sale is unchanged, so there is nothing
  // to reload.
  if (!donnees_->PaiementCarte(v)) {
    services_.Message(S("Transaction annulée ! "));
    return;
  }
  remplirListe(v.Id);
}
