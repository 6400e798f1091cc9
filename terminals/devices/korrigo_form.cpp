/*
 * Drives the window where a card is read, looked up, given to an individual, activated or deleted.
 * Keys caught by the event filter and chunks from the serial reader feed one shared reading, shown
 * in the card field and passed to the lookup. A known card fills the fields; an unknown one leads
 * through a question and the choice of an individual to the enrolment. A busy flag keeps new
 * readings out while that sequence has dialogs open. Reader settings are loaded on construction
 * and written back when the dialog ends.
 */
#include "terminals/devices/korrigo_form.h"
#include <QtCore/QScopedValueRollback>
#include "app/data/cdm.h"
#include "app/session/form_pass.h"
#include "app/window_classes.h"
#include "foundation/common/messages.h"
#include "foundation/common/user_settings.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/form_db_grid.h"
#include "foundation/ui/zyl_db_grid.h"
#include "individuals/recherche/recherche_forms.h"
#include "individuals/recherche/recherche_individu.h"
#include "platform/base/message_exception.h"
#include "platform/data/field.h"
#include "platform/ui/push_button.h"
#include "terminals/badges/enregistrement_cartes.h"
#include "terminals/badges/requetes_liees.h"
#include <QtGui/QColor>
#include <QtGui/QPalette>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#define S QStringLiteral

// The serial reader delivers its chunks to Recevoir through the captured pointer, and the port
// opener is passed in so that a caller can supply another kind of port.
TKorrigoEnregistreBadge::TKorrigoEnregistreBadge(QWidget* parent, TLecteurSerieCartes::OuvreurPort ouvrirPort)
    : TModeleFormModal(parent), lecteur_([this](const QString& m) { Recevoir(m); }, std::move(ouvrirPort)) {
  setObjectName(S("KorrigoEnregistreBadge"));
  setWindowTitle(S("Enregistrement badge Korrigo"));
  // The password prompt, the choice of an individual and the value display are held as replaceable
  // functions, so the form's logic can run without their dialogs.
  DemanderMotPasseMemorise = [] { return ::DemanderMotPasseMemorise(QString()); };
  ChoisirIndividu = [](TIndivInfo& info) { RechercherIndividu(false, info); };
  AfficherValeur = [this](const QString& titre, const QString& libelle, const QString& valeur) {
    // An input dialog is used as a display: the value can be selected and copied, and what it
    // returns is dropped.
    QInputDialog::getText(this, titre, libelle, QLineEdit::Normal, valeur);
  };

  PageControl = new QTabWidget(this);
  PageControl->setObjectName(S("PageControl1"));

  // ---- reading and enrolment
  TabLire = new QWidget;
  TabLire->setObjectName(S("TabLire"));
  EditCarteNum = new QLineEdit(TabLire);
  EditCarteNum->setObjectName(S("EditCarteNum"));
  EditCarteExistante = new QLineEdit(TabLire);
  EditCarteExistante->setObjectName(S("EditCarteExistante"));
  EditCarteExistante->setReadOnly(true);
  EditIndividu = new QLineEdit(TabLire);
  EditIndividu->setObjectName(S("EditIndividu"));
  EditIndividu->setReadOnly(true);
  CheckBoxKorrigo = new QCheckBox(S("C'est une Carte Korrigo"), TabLire);
  CheckBoxKorrigo->setObjectName(S("CheckBoxKorrigo"));
  // Shows what the lookup found and cannot be changed by hand. The kind that gets enrolled comes
  // from the reading, not from this box.
  CheckBoxKorrigo->setEnabled(false);
  PanelInactif = new QLabel(TabLire);
  PanelInactif->setObjectName(S("PanelInactif"));
  PanelInactif->setAlignment(Qt::AlignCenter);
  // Needed for the red background of an inactive card: without it the label would not paint its
  // Window colour.
  PanelInactif->setAutoFillBackground(true);
  PanelInactif->setMinimumWidth(120);
  ButtonNouveau = NamedPushButton(TabLire, "ButtonNouveau", S("Lire un nouveau badge"));
  ButtonChercherIndividu = NamedPushButton(TabLire, "ButtonChercherIndividu", S("Chercher"));
  ButtonChercherIndividu->setToolTip(S("Chercher l'individu associé à la carte lue"));
  ButtonChercherBadge = NamedPushButton(TabLire, "ButtonChercherBadge", S("Chercher"));
  ButtonChercherBadge->setToolTip(S("Chercher le badge associée à la carte lue"));
  ButtonChoisirIndividu = NamedPushButton(TabLire, "ButtonChoisirIndividu", S("..."));
  ButtonChoisirIndividu->setMaximumWidth(40);
  ButtonEnregistrer = NamedPushButton(TabLire, "ButtonEnregistrer", S("3/  Enregistrer le badge"));
  // Enabled once an unknown card has been accepted for enrolment, and disabled again by Effacer.
  ButtonEnregistrer->setEnabled(false);
  ButtonSupprimer = NamedPushButton(TabLire, "ButtonSupprimer", S("Supprimer cette carte"));
  ButtonActiver = NamedPushButton(TabLire, "ButtonActiver", S("Activer / désactiver"));
  ButtonFiche = NamedPushButton(TabLire, "ButtonFiche", S("Aller sur la fiche de l'individu"));
  ButtonListe = NamedPushButton(TabLire, "ButtonListe", S("Liste des badges"));

  auto* etape1 = new QLabel(S("1/ Passer le badge devant le lecteur"), TabLire);
  auto* etape2 = new QLabel(S("2/ Pour enregistrer la carte, sélectionner un individu"), TabLire);
  auto* etape3 = new QLabel(S("3/ et Cliquer sur \"Enregistrer\""), TabLire);
  auto* lLire = new QVBoxLayout(TabLire);
  lLire->addWidget(etape1);
  auto* f = new QFormLayout;
  auto* ligneCarte = new QHBoxLayout;
  ligneCarte->addWidget(EditCarteNum, 1);
  ligneCarte->addWidget(ButtonChercherBadge);
  ligneCarte->addWidget(ButtonNouveau);
  f->addRow(S("Carte lue"), ligneCarte);
  auto* ligneExistante = new QHBoxLayout;
  ligneExistante->addWidget(EditCarteExistante, 1);
  ligneExistante->addWidget(ButtonChercherIndividu);
  f->addRow(S("Carte lue actuelle"), ligneExistante);
  auto* ligneEtat = new QHBoxLayout;
  ligneEtat->addWidget(CheckBoxKorrigo);
  ligneEtat->addStretch(1);
  ligneEtat->addWidget(PanelInactif);
  ligneEtat->addWidget(ButtonActiver);
  f->addRow(QString(), ligneEtat);
  lLire->addLayout(f);
  lLire->addWidget(etape2);
  auto* f2 = new QFormLayout;
  auto* ligneIndividu = new QHBoxLayout;
  ligneIndividu->addWidget(EditIndividu, 1);
  ligneIndividu->addWidget(ButtonChoisirIndividu);
  f2->addRow(S("Individu"), ligneIndividu);
  lLire->addLayout(f2);
  lLire->addWidget(etape3);
  auto* ligneActions = new QHBoxLayout;
  ligneActions->addWidget(ButtonEnregistrer);
  ligneActions->addWidget(ButtonSupprimer);
  ligneActions->addStretch(1);
  ligneActions->addWidget(ButtonFiche);
  ligneActions->addWidget(ButtonListe);
  lLire->addLayout(ligneActions);
  lLire->addStretch(1);
  PageControl->addTab(TabLire, S("Lire un badge de proximité"));

  // ---- the cards found
  TabIndividu = new QWidget;
  TabIndividu->setObjectName(S("TabIndividu"));
  GrilleBadges = new TZyldbGrid(TabIndividu);
  GrilleBadges->setObjectName(S("GrilleBadges"));
  // The grid is tied to the lookup dataset itself, so a search by card or by individual changes
  // its rows without further code.
  GrilleBadges->SetDataSet(&cartes_.Cartes());
  auto* lIndividu = new QVBoxLayout(TabIndividu);
  lIndividu->addWidget(GrilleBadges);
  PageControl->addTab(TabIndividu, S("Badge individu"));

  // ---- settings
  TabConfig = new QWidget;
  TabConfig->setObjectName(S("TabConfig"));
  ButtonOuvrirConfig = NamedPushButton(TabConfig, "ButtonOuvrirConfig", S("Ouvrir configuration"));
  GroupConfig = new QGroupBox(S("Configuration du lecteur"), TabConfig);
  GroupConfig->setObjectName(S("GroupConfig"));
  ComboLecteur = new QComboBox(GroupConfig);
  ComboLecteur->setObjectName(S("ComboLecteur"));
  ComboLecteur->addItems({S("Lecteur IDCapt sur port USB"), S("Lecteur IDCapt sur port série")});
  GroupSerie = new QGroupBox(S("Port série"), GroupConfig);
  GroupSerie->setObjectName(S("GroupSerie"));
  EditPortCom = new QSpinBox(GroupSerie);
  EditPortCom->setObjectName(S("EditPortCom"));
  // Zero stands for no port and prevents the automatic connection when the window opens.
  EditPortCom->setRange(0, 255);
  SpinEditBaud = new QSpinBox(GroupSerie);
  SpinEditBaud->setObjectName(S("SpinEditBaud"));
  SpinEditBaud->setRange(0, 115200);
  SpinEditBaud->setSingleStep(100);
  CheckBoxConnectAuto = new QCheckBox(S("Connecter le lecteur à l'ouverture de la fenêtre"), GroupSerie);
  CheckBoxConnectAuto->setObjectName(S("CheckBoxConnectAuto"));
  ButtonConnecter = NamedPushButton(GroupSerie, "ButtonConnecter", S("Connecter / déconnecter"));
  auto* fSerie = new QFormLayout(GroupSerie);
  fSerie->addRow(S("Port COM (0 = aucun)"), EditPortCom);
  fSerie->addRow(S("Vitesse (bauds)"), SpinEditBaud);
  fSerie->addRow(CheckBoxConnectAuto);
  fSerie->addRow(ButtonConnecter);
  auto* fConfig = new QFormLayout(GroupConfig);
  fConfig->addRow(S("Type de lecteur"), ComboLecteur);
  fConfig->addRow(GroupSerie);
  // Stays hidden until the password prompt behind ButtonOuvrirConfig succeeds.
  GroupConfig->setVisible(false);
  auto* lConfig = new QVBoxLayout(TabConfig);
  auto* ligneOuvrir = new QHBoxLayout;
  ligneOuvrir->addWidget(ButtonOuvrirConfig);
  ligneOuvrir->addStretch(1);
  lConfig->addLayout(ligneOuvrir);
  lConfig->addWidget(GroupConfig);
  lConfig->addStretch(1);
  PageControl->addTab(TabConfig, S("Configuration"));

  LabelEtat = new QLabel(this);
  LabelEtat->setObjectName(S("LabelEtat"));
  ButtonFermer = NamedPushButton(this, "ButtonFermer", S("Fermer"));
  auto* bas = new QHBoxLayout;
  bas->addWidget(LabelEtat, 1);
  bas->addWidget(ButtonFermer);
  auto* l = new QVBoxLayout(this);
  l->addWidget(PageControl, 1);
  l->addLayout(bas);
  resize(680, 420);

  // Without the INACTIF column a card has no state to show or change, so the panel and its button
  // disappear together.
  PanelInactif->setVisible(cartes_.AvecInactif());
  ButtonActiver->setVisible(cartes_.AvecInactif());
  afficherEtat(false);
  // Both fields answer F3 and F4, but the filter collects card keys from EditCarteNum alone.
  EditCarteNum->installEventFilter(this);
  EditCarteExistante->installEventFilter(this);

  connect(ButtonNouveau, &QPushButton::clicked, this, [this] { Effacer(); });
  connect(ButtonChercherBadge, &QPushButton::clicked, this, GuardedSlot([this] { RechercherCarte(EditCarteNum->text()); }));
  connect(ButtonChercherIndividu, &QPushButton::clicked, this,
          GuardedSlot([this] { RechercherCarte(EditCarteNum->text()); }));
  connect(ButtonChoisirIndividu, &QPushButton::clicked, this, GuardedClick([this] { ChoisirIndividuClick(); }));
  connect(ButtonEnregistrer, &QPushButton::clicked, this, GuardedClick([this] { EnregistrerClick(); }));
  connect(ButtonActiver, &QPushButton::clicked, this, GuardedClick([this] { ActiverClick(); }));
  connect(ButtonSupprimer, &QPushButton::clicked, this, GuardedClick([this] { SupprimerClick(); }));
  connect(ButtonFiche, &QPushButton::clicked, this, GuardedSlot([this] { allerFiche(); }));
  connect(ButtonListe, &QPushButton::clicked, this, GuardedSlot([this] { listeBadges(); }));
  connect(ButtonOuvrirConfig, &QPushButton::clicked, this, [this] {
    if (DemanderMotPasseMemorise && DemanderMotPasseMemorise()) GroupConfig->setVisible(true);
  });
  // Index 1 is the serial reader, the one choice that needs port settings.
  connect(ComboLecteur, &QComboBox::currentIndexChanged, this, [this](int i) { GroupSerie->setVisible(i == 1); });
  connect(ButtonConnecter, &QPushButton::clicked, this, [this] { ConnecterLecteur(); });
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrOk); });

  // Comes last because it fills widgets created above.
  lireReglages();
}

TKorrigoEnregistreBadge::~TKorrigoEnregistreBadge() = default;

// ---------------------------------------------------------------- settings

void TKorrigoEnregistreBadge::lireReglages() {
  // Two fallbacks are at work: defaut is handed to the settings reader, and controle replaces a
  // stored text that is not a number. A speed saved as "abc" thus becomes 19200.
  const auto entier = [](const char* nom, const char* defaut, int controle) {
    bool ok = false;
    const int v = LireRegistreProgramme(true, QString::fromLatin1(nom), QString::fromLatin1(defaut)).trimmed().toInt(&ok);
    return ok ? v : controle;
  };
  // QSpinBox limits the value to its range, so a stored 300 would show as 255.
  EditPortCom->setValue(entier("BadgeNumReaderComNum", "0", 0));
  SpinEditBaud->setValue(entier("BadgeNumReaderComBaud", "19200", 19200));
  CheckBoxConnectAuto->setChecked(entier("ConnectAuto", "1", 1) == 1);
  const int type = entier("lecteurKorrigo", "0", 0);
  // Any stored type other than 1 selects the first entry, so the index can never fall outside the
  // list.
  ComboLecteur->setCurrentIndex(type == 1 ? 1 : 0);
  // Set explicitly because currentIndexChanged is not emitted when the index stays at 0, and the
  // serial group would then remain visible.
  GroupSerie->setVisible(ComboLecteur->currentIndex() == 1);
}

// Uses the same keys as lireReglages. The check box is stored as "1" or "0", since reading treats
// 1 alone as checked.
void TKorrigoEnregistreBadge::ecrireReglages() {
  EcrireRegistreProgramme(true, S("BadgeNumReaderComNum"), QString::number(EditPortCom->value()));
  EcrireRegistreProgramme(true, S("BadgeNumReaderComBaud"), QString::number(SpinEditBaud->value()));
  EcrireRegistreProgramme(true, S("ConnectAuto"), CheckBoxConnectAuto->isChecked() ? S("1") : S("0"));
  EcrireRegistreProgramme(true, S("lecteurKorrigo"), QString::number(ComboLecteur->currentIndex()));
}

// ---------------------------------------------------------------- show and close

void TKorrigoEnregistreBadge::showEvent(QShowEvent* event) {
  TModeleFormModal::showEvent(event);
  // A spontaneous event comes from the window system, for instance when a minimised window is
  // restored. Going on would reset the page and repeat the lookup while the user is working.
  if (event->spontaneous()) return;
  PageControl->setCurrentIndex(0);
  // ConnecterLecteur also serves the button that connects or disconnects, so it is called here
  // only when no connection is open.
  if (CheckBoxConnectAuto->isChecked() && EditPortCom->value() != 0 && !lecteur_.Connecte()) ConnecterLecteur();
  EditCarteNum->setFocus();
  // Set by PreparerIndividu before the window is shown. The search fills the grid and leaves
  // individu_ alone, so an enrolment still requires choosing someone.
  if (individuDemande_ > 0) {
    try {
      if (cartes_.RechercherIndividu(individuDemande_)) PageControl->setCurrentWidget(TabIndividu);
    } catch (const std::exception& e) {
      // Reported here so that the exception does not travel out of a Qt event handler.
      AfficheMessage(MessageException(e));
    }
  }
}

// The state text is read after the call, so the label shows the outcome of the attempt.
void TKorrigoEnregistreBadge::ConnecterLecteur() {
  lecteur_.Basculer(EditPortCom->value(), SpinEditBaud->value());
  LabelEtat->setText(lecteur_.Etat());
}

// Releases the port and saves the settings before the base class ends the dialog, whatever the
// result code.
void TKorrigoEnregistreBadge::done(int result) {
  lecteur_.Deconnecter();
  ecrireReglages();
  TModeleFormModal::done(result);
}

// ---------------------------------------------------------------- reading

bool TKorrigoEnregistreBadge::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == EditCarteNum || watched == EditCarteExistante) && event->type() == QEvent::KeyPress) {
    auto* touche = static_cast<QKeyEvent*>(event);
    auto* champ = static_cast<QLineEdit*>(watched);
    if (touche->key() == Qt::Key_F3 || touche->key() == Qt::Key_F4) {
      const bool hexa = touche->key() == Qt::Key_F3;
      GuardedSlot([this, champ, hexa] {
        const QString t = champ->text();
        if (hexa)
          AfficherValeur(S("Hexa"), S("Valeur Hexa de ") + t, DecimalVersHexa(t));
        else
          AfficherValeur(S("deci"), S("Valeur déci de ") + t, HexaVersDecimal(t));
      })();
      return true;
    }
    if (watched == EditCarteNum) {
      const int cle = touche->key();
      const bool pave = touche->modifiers().testFlag(Qt::KeypadModifier);
      // The guarded function is called at once, so the field already shows the new reading when
      // the test below decides whether to swallow the key.
      GuardedSlot([this, cle, pave] { Touche(cle, pave); })();
      // Printable keys are the reader's: the field shows the text collected.
      if (!touche->text().isEmpty() && touche->text()[0].isPrint()) return true;
    }
  }
  return TModeleFormModal::eventFilter(watched, event);
}

// Keys are ignored while a lookup or a choice is in progress, so the reading cannot change under
// an open question.
void TKorrigoEnregistreBadge::Touche(int touche, bool pave) {
  if (carteEnCours_) return;
  const auto carte = lecture_.Touche(touche, pave);
  // The start key belongs to a new card, so the number of the card found earlier must not stay on
  // display, where activation and deletion would take it.
  if (lecture_.Recommence) {
    EditCarteNum->clear();
    EditCarteExistante->clear();
  }
  // Mirrors the reading rather than the keys: on the eighth key of a school card the field changes
  // from "0000ABC" to "43981".
  EditCarteNum->setText(lecture_.Texte);
  if (carte) RechercherCarte(*carte);
}

// Serial data can arrive while a dialog runs its own event loop. Such a chunk is dropped, not
// queued, which keeps the card in question unchanged. Otherwise the whole accumulated text is
// looked up, not just the new chunk.
void TKorrigoEnregistreBadge::Recevoir(const QString& morceau) {
  if (carteEnCours_) return;
  const QString carte = lecture_.Recevoir(morceau);
  EditCarteNum->setText(carte);
  RechercherCarte(carte);
}

void TKorrigoEnregistreBadge::RechercherCarte(const QString& carte) {
  if (carteEnCours_) return;
  // The rollback restores the flag on all paths out, including an exception; a flag left at true
  // would make the form ignore later readings.
  const QScopedValueRollback<bool> enCours(carteEnCours_, true);
  if (cartes_.Rechercher(carte)) {
    afficherTrouve();
    return;
  }
  // The kind comes from the reading, since a card absent from the table has no row to tell it.
  const QString question = S("Voulez vous attribuez la carte ") + (lecture_.Korrigo ? S("KORRIGO") : S("LYCEEN")) +
                           S(" ") + carte + S(" à un individu");
  if (!ConfirmerOuiNon(question, true)) return;
  // Enabled for a later click; a save made from the picking clears it again.
  ButtonEnregistrer->setEnabled(true);
  ChoisirIndividuClick();
}

// Call it only after a successful lookup, as it reads the current row without checking. The
// individual found becomes the selected one, which the button to the individual's file then uses.
void TKorrigoEnregistreBadge::afficherTrouve() {
  EditCarteExistante->setText(cartes_.Cartes().FieldByName(S("BADGE_NUM")).AsString());
  individu_ = cartes_.IndividuTrouve();
  afficherIndividu();
  CheckBoxKorrigo->setChecked(cartes_.KorrigoTrouve());
  afficherEtat(cartes_.InactifTrouve());
}

// Shows, for instance, "DUPONT Nathan (1004)", or nothing when Id is 0.
void TKorrigoEnregistreBadge::afficherIndividu() {
  EditIndividu->setText(individu_.Id > 0 ? S("%1 %2 (%3)").arg(individu_.Nom, individu_.Prenom).arg(individu_.Badge)
                                         : QString());
}

void TKorrigoEnregistreBadge::afficherEtat(bool inactif) {
  if (!cartes_.AvecInactif()) return;
  PanelInactif->setText(inactif ? S("badge inactif") : S("badge actif"));
  QPalette p = PanelInactif->palette();
  // The normal colour is taken from the form's palette, not the panel's, so the red of a previous
  // card does not persist.
  p.setColor(QPalette::Window, inactif ? QColor(Qt::red) : palette().color(QPalette::Button));
  PanelInactif->setPalette(p);
  // Keeps the state readable on the widget without comparing its text or colour.
  PanelInactif->setProperty("inactif", inactif);
}

// ---------------------------------------------------------------- enrolment

void TKorrigoEnregistreBadge::ChoisirIndividuClick() {
  // Reached from RechercherCarte the flag is already true, and the rollback restores that value;
  // reached from the button, it goes back to false.
  const QScopedValueRollback<bool> enCours(carteEnCours_, true);
  // Cleared before the choice, so that cancelling leaves nobody selected and EnregistrerClick has
  // nothing to save.
  individu_ = IndividuCarte{};
  afficherIndividu();
  TIndivInfo info;
  if (ChoisirIndividu) ChoisirIndividu(info);
  if (info.id <= 0) return;
  individu_ = IndividuCarte{info.id, info.nom, info.prenom, info.badge};
  afficherIndividu();
  // With no card read, the choice merely selects the individual and no enrolment is offered.
  if (lecture_.Texte.isEmpty() && EditCarteNum->text().isEmpty()) return;
  if (ConfirmerOuiNon(S("Voulez enregistrer cette carte ") + GenreCarte(lecture_.Korrigo) + S(" pour cet individu"), true))
    EnregistrerClick();
}

// Takes the number from the field but the kind from the reading. Enregistrer throws on a refusal,
// in which case Effacer is not reached and the card and individual stay in place for another
// choice.
void TKorrigoEnregistreBadge::EnregistrerClick() {
  const QString carte = EditCarteNum->text().trimmed();
  if (carte.isEmpty() || individu_.Id <= 0) return;
  const QString message = cartes_.Enregistrer(carte, lecture_.Korrigo, individu_);
  AfficheMessageTempo(message, 650);
  Effacer();
}

// Acts on the card found by the lookup, not on the one being typed. The new state is the opposite
// of the loaded row's: a card with INACTIF 1 is written back as 0.
void TKorrigoEnregistreBadge::ActiverClick() {
  if (!cartes_.AvecInactif()) return;
  const QString carte = EditCarteExistante->text();
  if (carte.isEmpty()) return;
  const bool inactif = cartes_.InactifTrouve();
  if (!Confirmer(S("Voulez ") + (inactif ? S("réactiver") : S("désactiver")) + S(" ce badge ?"))) return;
  cartes_.Activer(carte, !inactif);
  // The loaded row still holds the old state, so it is read again to bring the panel and the grid
  // up to date.
  RechercherCarte(carte);
}

// Works on the number of the card found, so with no successful lookup behind it the button does
// nothing.
void TKorrigoEnregistreBadge::SupprimerClick() {
  const QString carte = EditCarteExistante->text();
  if (carte.isEmpty()) return;
  if (AfficheMessageDlg(S("Confirmez vous la suppression de numéro de carte ?"), MessageKind::Question,
                        MsgButton::Oui | MsgButton::Non) == ModalResult::mrNo)
    return;
  cartes_.Supprimer(carte);
  // The deleted number must leave the fields, or the next action would still refer to it.
  Effacer();
}

// Resets the reading together with the fields that mirror it; if it kept its text, the next key
// would be appended to the old card. Korrigo returns to false, so eight digits are expected again
// until a start key.
void TKorrigoEnregistreBadge::Effacer() {
  lecture_.Effacer();
  EditCarteNum->clear();
  EditCarteExistante->clear();
  individu_ = IndividuCarte{};
  EditIndividu->clear();
  CheckBoxKorrigo->setChecked(false);
  ButtonEnregistrer->setEnabled(false);
  afficherEtat(false);
  // Keyboard reading works through this field's event filter, so the next card needs the focus
  // here.
  EditCarteNum->setFocus();
}

void TKorrigoEnregistreBadge::allerFiche() {
  Tcdm* c = cdm();
  // Nothing happens unless the individual is present in the application's open list; otherwise the
  // file window could not be placed on that record.
  if (individu_.Id <= 0 || !c || !c->ListIndividuCDS.Active() || !c->ListIndividuCDS.Locate(S("ID"), individu_.Id)) return;
  OuvrirFenetreSurEnregistrement(S("TFGestionIndividu"), S("Fiches individuelles"), 0, individu_.Id);
  // The modal dialog ends so that the window just opened can be used.
  SetModalResult(ModalResult::mrOk);
}

// Uses the separate list dataset, so the cards found and their grid are not replaced.
void TKorrigoEnregistreBadge::listeBadges() {
  AfficheDataSetGrille(&cartes_.ListeKorrigo(), S("Liste des individus avec un badge Korrigo"));
}

// ---------------------------------------------------------------- the individual's file

void TKorrigoEnregistreBadge::PreparerIndividu(int individu) {
  PageControl->setTabVisible(PageControl->indexOf(TabConfig), false);
  ButtonFiche->setVisible(false);
  individuDemande_ = individu;
}

// The form lives on the stack for the length of exec, so it is prepared first and freed when the
// call returns.
void TKorrigoEnregistreBadge::ShowForIndividual(int individu) {
  TKorrigoEnregistreBadge f;
  f.PreparerIndividu(individu);
  f.exec();
}
