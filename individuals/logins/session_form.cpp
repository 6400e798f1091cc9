/*
 * Builds the login window in code and ties its widgets to donnees_, the TSessionLogins object that
 * holds the list, the mail template and the site address and does the work on them. The
 * constructor makes the widgets first, then hands donnees_ its two callbacks, opens it and fills
 * the fields from it. From then on a menu entry or button goes through brancher to donnees_,
 * directly or by a method that first asks for a password or opens another window. The mail address
 * and the template live in plain edit fields, so they reach donnees_ only when a command or the
 * closing copies them there.
 */
#include "individuals/logins/session_form.h"
#include "app/session/droits_actions.h"
#include "app/session/form_pass.h"
#include "app/session/login_gestion_form.h"
#include "app/window_classes.h"
#include "foundation/common/messages.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/get_valeur_form.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "foundation/ui/skin_unit.h"
#include "foundation/ui/zyl_db_grid.h"
#include "foundation/ui/zyl_radio_group.h"
#include "individuals/selection/selection_frames.h"
#include "letters/mail_config_courrier.h"
#include "platform/data/field.h"
#include "platform/ui/push_button.h"
#include <QtGui/QCloseEvent>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// Adds an entry to the menu, which owns it, and names it so that it can be found by object name.
// The name is read as Latin-1, so keep it to plain ASCII.
QAction* action(QMenu* menu, const char* nom, const QString& texte) {
  QAction* a = menu->addAction(texte);
  a->setObjectName(QLatin1String(nom));
  return a;
}

}  // namespace

// The order of the steps matters: the widgets must exist before they are filled, and the callbacks
// are in place before the data is opened.
TSessionForm::TSessionForm(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SessionForm"));
  setWindowTitle(QStringLiteral("Login des individus"));
  // close() deletes the window, so one that will be closed must be made with new. A window on the
  // stack must be left to its destructor, which does not go through closeEvent.
  setAttribute(Qt::WA_DeleteOnClose);
  // The same string under which EnregistrerFenetresLogins registers the window; keep the two
  // alike.
  TgestionForm::SetNomClasse(this, QStringLiteral("TSessionForm"));
  construire();

  // donnees_ asks for a set of individuals through this callback and so needs no dialog of its
  // own. An empty optional means that the user gave up, which is not the same as a condition that
  // selects nobody. The tests put their own function here to skip the dialog.
  donnees_.ChoisirSelection = [this]() -> std::optional<QString> {
    TFormSelectIndivEtabDivRegime dialogue(this, true);
    dialogue.setWindowTitle(QStringLiteral("Sélectionner les individus"));
    if (dialogue.exec() != ModalResult::mrOk) return std::nullopt;
    return dialogue.GetSQLCondition(false);
  };
  donnees_.SaisirValeur = [](const QString& caption, const QString& label) {
    return TGetValeurForm::SaisirTexte(caption, label);
  };

  // Everything below reads what donnees_ holds once opened: the list, the address, the template
  // and the two flags for the optional columns. None of it may move above this call.
  donnees_.Ouvrir();
  DBGrid1->SetDataSet(&donnees_.Liste);
  colonnes();
  // The already-connected box and the activity controls depend on columns that a database may
  // lack. Their controls are hidden and not destroyed, so AppliquerFiltre can still read them at
  // their default state.
  CheckDejaConnecte->setVisible(donnees_.AvecDejaConnecte);
  RadioGroupActifs->setVisible(donnees_.AvecInactif);
  ActionActiver->setVisible(donnees_.AvecInactif);
  ActionDesactiver->setVisible(donnees_.AvecInactif);
  ActionActiverInactifs->setVisible(donnees_.AvecInactif);
  EditMailEtab->setText(donnees_.MailContact);
  afficherSite();
  EditSujet->setText(donnees_.SujetMail);
  MemoMail->setPlainText(donnees_.ModeleMail.join(QLatin1Char('\n')));
  // The boxes got their first state before their signals were connected, so no filter has run yet.
  // This call brings the list in line with what the boxes show.
  AppliquerFiltre();
  // The logins are the individual's file: without its change right the
  // window only shows them (the commands check the right again).
  if (!DroitAccorde(DomaineFicheIndiv, ActionDroit::Modifier)) {
    // A new command that changes logins has to be added to these lists by hand. The filters, the
    // searches, printing and refreshing stay available to a user who may only look.
    for (QAction* a : {ActionCreerLogin, ActionCreerPasse, ActionSupprimerLogin, ActionEnvoyerSite, ActionCreerLogins,
                       ActionCreerPasses, ActionSupprimerTous, ActionActiver, ActionDesactiver, ActionActiverInactifs})
      a->setEnabled(false);
    for (QPushButton* b : {BtnCreerLogin, BtnCreerPasse, BtnEnvoyerSite, BtnCreerLogins, BtnSupprimerTous, BtnValider})
      b->setEnabled(false);
    DBGrid1->SetReadOnly(true);
    EditMailEtab->setReadOnly(true);
  }
  // Registration comes last on purpose: if an earlier step throws, the destructor does not run,
  // and an entry made before it would stay behind pointing to a window that no longer exists. The
  // manager itself may be absent, hence the test.
  if (GestionForm()) GestionForm()->Ajouter(this);
}

// Undoes the constructor's registration, whichever way the window goes: closed, or destroyed by
// its owner.
TSessionForm::~TSessionForm() {
  if (GestionForm()) GestionForm()->Retirer(this);
}

// Calls the builders, then lays their results out from top to bottom. The widget pointers have no
// initial value, so each builder must run before its widgets are placed, and brancher comes last
// because it connects nearly all of them.
void TSessionForm::construire() {
  construireMenus();
  QFormLayout* etab = construireEtablissement();
  QHBoxLayout* filtres = construireFiltres();
  construireGrille();
  QVBoxLayout* commandes = construireCommandes();
  construirePanneauMail();

  auto* centre = new QHBoxLayout;
  // Grid and mail panel share the width 3 to 2 while the panel is shown. Hidden, the panel takes
  // no room and the grid gets the space.
  centre->addWidget(DBGrid1, 3);
  centre->addWidget(PanelMail, 2);
  centre->addLayout(commandes);
  // These four buttons are made by construireCommandes with the others, but they sit in the bottom
  // row and not in the column on the right.
  auto* bas = new QHBoxLayout;
  bas->addWidget(BtnImprimer);
  bas->addWidget(BtnRafraichir);
  bas->addStretch(1);
  bas->addWidget(BtnValider);
  bas->addWidget(BtnFermer);
  auto* layout = new QVBoxLayout(this);
  layout->setMenuBar(MenuBar);
  layout->addLayout(etab);
  layout->addLayout(filtres);
  layout->addLayout(centre, 1);
  layout->addLayout(bas);
  resize(1180, 620);

  ApplySkinToForm(this, QStringLiteral("FormScanning"));
  ApplySkinElement(BtnFermer, QStringLiteral("ButtonBeige"));
  brancher();
}

// The menus: the individual, the runs over several, the mails and the options.
void TSessionForm::construireMenus() {
  MenuBar = new QMenuBar(this);
  MenuBar->setObjectName(QStringLiteral("MainMenu1"));
  QMenu* individu = MenuBar->addMenu(QStringLiteral("Individu"));
  ActionCreerLogin = action(individu, "MenuCreerLogin", QStringLiteral("Créer un login / mot de passe"));
  ActionCreerPasse = action(individu, "MenuCreerPasse", QStringLiteral("Crer un mot de passe"));
  ActionSupprimerLogin = action(individu, "MenuSupprimerLogin", QStringLiteral("Supprimer le login / passe"));
  ActionEnvoyerSite = action(individu, "MenuEnvoyerSite", QStringLiteral("Envoyer l'individu au site WEB"));
  ActionMailResponsable =
      action(individu, "MenuMailResponsable", QStringLiteral("Envoyer un mail de login au responsable"));
  QMenu* traitements = MenuBar->addMenu(QStringLiteral("Traitements"));
  ActionCreerLogins = action(traitements, "MenuCreerLogins",
                             QStringLiteral("Créer des \"LOGINS et MOTS DE PASSE\" pour les individus (à selectionner) "
                                            "qui n'en ont pas"));
  ActionCreerPasses = action(traitements, "MenuCreerPasses",
                             QStringLiteral("Créer des \"MOTS DE PASSE\" pour les individus (à selectionner) qui n'en "
                                            "ont pas, et qui ont un login"));
  ActionSupprimerTous =
      action(traitements, "MenuSupprimerTous", QStringLiteral("Supprimer les \"logins/passe\" de tous les individus"));
  traitements->addSeparator();
  ActionActiver = action(traitements, "MenuActiver", QStringLiteral("Activer les individus (à selectionner)"));
  ActionDesactiver = action(traitements, "MenuDesactiver", QStringLiteral("Désactiver les individus (à selectionner)"));
  ActionActiverInactifs = action(traitements, "MenuActiverInactifs", QStringLiteral("Activer les individus inactifs"));
  QMenu* mails = MenuBar->addMenu(QStringLiteral("Mails"));
  ActionMailTous = action(mails, "MenuMailTous",
                          QStringLiteral("Envoyer un mail pour tous les individus (qui ont un login et un mail)"));
  ActionMessageMail = action(mails, "MenuMessageMail", QStringLiteral("Message à ajouter au mail"));
  ActionSMTP = action(mails, "MenuSMTP", QStringLiteral("Configurer SMTP"));
  ActionCourriers = action(mails, "MenuCourriers", QStringLiteral("Ouvrir la fenêtre des \"courriers\""));
  QMenu* options = MenuBar->addMenu(QStringLiteral("- Options"));
  // Ticking this entry starts nothing. Its state is read by the creerLogins command in brancher at
  // the moment the logins are made.
  ActionPrenomNom = action(options, "MenuPrenomNom", QStringLiteral("login = 1ierPrenom.nom  (30 caractères maxi)"));
  ActionPrenomNom->setCheckable(true);
}

// Establishment and portal.
QFormLayout* TSessionForm::construireEtablissement() {
  EditMailEtab = new QLineEdit(this);
  EditMailEtab->setObjectName(QStringLiteral("EditMailEtab"));
  EditMailEtab->setMaxLength(200);
  LabelSite = new QLabel(this);
  LabelSite->setObjectName(QStringLiteral("LabelSite"));
  LabelSite->setTextFormat(Qt::RichText);
  LabelSite->setTextInteractionFlags(Qt::TextBrowserInteraction);
  // With external links left off, the label emits linkActivated and does not open the address
  // itself; the connection below then does it.
  LabelSite->setOpenExternalLinks(false);
  connect(LabelSite, &QLabel::linkActivated, this, [](const QString& lien) { QDesktopServices::openUrl(QUrl(lien)); });
  auto* etab = new QFormLayout;
  etab->addRow(QStringLiteral("Mail de l'établissement "), EditMailEtab);
  etab->addRow(QStringLiteral("Site WEB"), LabelSite);
  return etab;
}

// Filters and search.
QHBoxLayout* TSessionForm::construireFiltres() {
  CheckSansLogin = new QCheckBox(QStringLiteral("Sans login"), this);
  CheckSansLogin->setObjectName(QStringLiteral("CheckSansLogin"));
  CheckAvecLogin = new QCheckBox(QStringLiteral("Avec login"), this);
  CheckAvecLogin->setObjectName(QStringLiteral("CheckAvecLogin"));
  CheckDejaConnecte = new QCheckBox(QStringLiteral("Déjà connecté seul"), this);
  CheckDejaConnecte->setObjectName(QStringLiteral("CheckDejaConnecte"));
  CheckTempo = new QCheckBox(QStringLiteral("Afficher division TEMPO"), this);
  CheckTempo->setObjectName(QStringLiteral("CheckTempo"));
  // The defaults are set before the connections below. Set after them, they would run
  // AppliquerFiltre while the constructor is still building, before donnees_ is opened.
  CheckSansLogin->setChecked(true);
  CheckAvecLogin->setChecked(true);
  CheckTempo->setChecked(true);
  RadioGroupActifs = new TZylRadioGroup(this);
  RadioGroupActifs->setObjectName(QStringLiteral("RadioGroupActifs"));
  // The order of the three items is a contract: AppliquerFiltre casts the item's index, 0 to 2,
  // straight to the Actifs enumeration.
  RadioGroupActifs->AjouterItem(QStringLiteral("Actifs seul"));
  RadioGroupActifs->AjouterItem(QStringLiteral("Inactifs seul"));
  RadioGroupActifs->AjouterItem(QStringLiteral("Actif et inactif"));
  RadioGroupActifs->SetItemIndex(2);
  for (QCheckBox* c : {CheckSansLogin, CheckAvecLogin, CheckDejaConnecte, CheckTempo})
    connect(c, &QCheckBox::toggled, this, GuardedSlot([this] { AppliquerFiltre(); }));
  // A change of choice toggles two buttons, the one left and the one taken. Only the one that
  // becomes checked applies the filter, so the list is filtered once per change.
  for (QRadioButton* r : RadioGroupActifs->findChildren<QRadioButton*>())
    connect(r, &QRadioButton::toggled, this, GuardedSlot([this](bool coche) {
              if (coche) AppliquerFiltre();
            }));
  EditBadge = new QLineEdit(this);
  EditBadge->setObjectName(QStringLiteral("EditBadge"));
  EditNom = new QLineEdit(this);
  EditNom->setObjectName(QStringLiteral("EditNom"));
  // A search by badge and a search by name exclude each other: typing in one field empties the
  // other, so the text on screen is the criterion last used. The search runs at each keystroke.
  connect(EditBadge, &QLineEdit::textEdited, this, GuardedSlot([this](const QString& texte) {
            if (recherche_) return;
            recherche_ = true;
            EditNom->clear();
            recherche_ = false;
            donnees_.ChercherBadge(texte);
          }));
  connect(EditNom, &QLineEdit::textEdited, this, GuardedSlot([this](const QString& texte) {
            if (recherche_) return;
            recherche_ = true;
            EditBadge->clear();
            // Only the display is put in capitals; the search below gets the text as it was before
            // this step. Typing r, i, c shows "RIC", while ChercherNom receives "r", then "Ri",
            // then "RIc".
            EditNom->setText(texte.toUpper());
            recherche_ = false;
            donnees_.ChercherNom(texte);
          }));
  auto* filtres = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{CheckSansLogin, CheckAvecLogin, CheckDejaConnecte, CheckTempo})
    filtres->addWidget(w);
  filtres->addWidget(RadioGroupActifs);
  auto* recherche = new QFormLayout;
  recherche->addRow(QStringLiteral("Badge"), EditBadge);
  recherche->addRow(QStringLiteral("Nom"), EditNom);
  filtres->addLayout(recherche);
  filtres->addStretch(1);
  return filtres;
}

// The individuals' grid, sorted by the column clicked.
void TSessionForm::construireGrille() {
  DBGrid1 = new TZyldbGrid(this);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  // "Actif" shows its box ticked for an active login (VRKWEB_INACTIF 0).
  const QList<QPixmap> cases = TZyldbGrid::ImagesCaseACocher();
  // The column's value serves as the index into this list, so the two pictures are swapped: 0
  // takes cases[1] and 1 takes cases[0]. The size test keeps the indexes valid if fewer pictures
  // are supplied.
  if (cases.size() >= 2) DBGrid1->ImageList1 = {cases[1], cases[0]};
  // The section number is an index into Colonnes(), so section 2 sorts by PRENOM. A second click
  // on the same title reverses the order.
  connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, GuardedSlot([this](int section) {
            if (section >= 0 && section < DBGrid1->Colonnes().size())
              donnees_.Liste.ToggleSort(DBGrid1->Colonnes()[section].FieldName);
          }));
}

// The commands on the current individual and the others.
QVBoxLayout* TSessionForm::construireCommandes() {
  // Makes all the window's buttons except the two of the mail panel, but puts only eight of them
  // in the column it returns; construire places the other four.
  BtnCreerLogin = NamedPushButton(this, "BtnCreerLogin", QStringLiteral("Créer un login pour l'individu sélectionné"));
  BtnCreerPasse =
      NamedPushButton(this, "BtnCreerPasse", QStringLiteral("Créer un mot de passe pour l'individu sélectionné"));
  BtnEnvoyerSite = NamedPushButton(this, "BtnEnvoyerSite", QStringLiteral("Envoyer l'individu au site WEB"));
  BtnMailResponsable =
      NamedPushButton(this, "BtnMailResponsable", QStringLiteral("Envoyer un mail de login au responsable"));
  BtnCreerLogins = NamedPushButton(
      this, "BtnCreerLogins",
      QStringLiteral("Créer des logins/ mot de passe pour les individus (à selectionner) qui n'en ont pas"));
  BtnSupprimerTous = NamedPushButton(this, "BtnSupprimerTous", QStringLiteral("Supprimer tous les logins"));
  BtnMessageMail = NamedPushButton(this, "BtnMessageMail", QStringLiteral("Message à ajouter au mail"));
  BtnSMTP = NamedPushButton(this, "BtnSMTP", QStringLiteral("Configurer SMTP"));
  BtnImprimer = NamedPushButton(this, "BtnImprimer", QStringLiteral("Imprimer"));
  BtnRafraichir = NamedPushButton(this, "BtnRafraichir", QStringLiteral("Rafraichir"));
  BtnValider = NamedPushButton(this, "BtnValider", QStringLiteral("Valider"));
  BtnFermer = NamedPushButton(this, "BtnFermer", QStringLiteral("Fermer"));
  auto* commandes = new QVBoxLayout;
  for (QPushButton* b : {BtnCreerLogin, BtnCreerPasse, BtnEnvoyerSite, BtnMailResponsable, BtnCreerLogins,
                         BtnSupprimerTous, BtnMessageMail, BtnSMTP})
    commandes->addWidget(b);
  commandes->addStretch(1);
  return commandes;
}

// The mail template editor, shown on request.
void TSessionForm::construirePanneauMail() {
  PanelMail = new QGroupBox(QStringLiteral("Message à ajouter au mail"), this);
  PanelMail->setObjectName(QStringLiteral("PanelMail"));
  EditSujet = new QLineEdit(PanelMail);
  EditSujet->setObjectName(QStringLiteral("EditSujet"));
  MemoMail = new QPlainTextEdit(PanelMail);
  MemoMail->setObjectName(QStringLiteral("MemoMail"));
  BtnValiderMail = NamedPushButton(PanelMail, "BtnValiderMail", QStringLiteral("Valider"));
  BtnFermerMail = NamedPushButton(PanelMail, "BtnFermerMail", QStringLiteral("Fermer"));
  auto* mail = new QVBoxLayout(PanelMail);
  auto* sujet = new QFormLayout;
  sujet->addRow(QStringLiteral("Sujet"), EditSujet);
  mail->addLayout(sujet);
  mail->addWidget(MemoMail, 1);
  auto* boutonsMail = new QHBoxLayout;
  boutonsMail->addStretch(1);
  boutonsMail->addWidget(BtnValiderMail);
  boutonsMail->addWidget(BtnFermerMail);
  mail->addLayout(boutonsMail);
  // Hidden from the start, so the panel appears only when AfficherPanneauMail shows it.
  PanelMail->hide();
}

// The menus' and the buttons' commands. Every one writes or opens a dialog: one run at a time.
void TSessionForm::brancher() {
  // One generic lambda serves both actions and buttons, since only the signal differs. A command
  // offered in a menu and on a button is connected twice to the same work; change both lines
  // together.
  auto relier = [this](auto* source, auto signal, auto f) { connect(source, signal, this, GuardedClick(f)); };
  relier(ActionCreerLogin, &QAction::triggered, [this] { donnees_.CreerLoginIndividu(); });
  relier(BtnCreerLogin, &QPushButton::clicked, [this] { donnees_.CreerLoginIndividu(); });
  relier(ActionCreerPasse, &QAction::triggered, [this] { donnees_.CreerMotPasseIndividu(); });
  relier(BtnCreerPasse, &QPushButton::clicked, [this] { donnees_.CreerMotPasseIndividu(); });
  relier(ActionSupprimerLogin, &QAction::triggered, [this] { donnees_.SupprimerLoginIndividu(); });
  relier(ActionEnvoyerSite, &QAction::triggered, [this] { donnees_.EnvoyerIndividuSite(); });
  relier(BtnEnvoyerSite, &QPushButton::clicked, [this] { donnees_.EnvoyerIndividuSite(); });
  // The address is taken from the field just before sending, so a correction typed a moment ago is
  // used without being saved first. Blanks around it are dropped.
  auto mailResponsable = [this] {
    donnees_.MailContact = EditMailEtab->text().trimmed();
    donnees_.EnvoyerMailLogin();
  };
  relier(ActionMailResponsable, &QAction::triggered, mailResponsable);
  relier(BtnMailResponsable, &QPushButton::clicked, mailResponsable);
  // The option for the form of the login is passed on at each run. The run that makes passwords
  // only, further down, does not need it, since it creates no login.
  auto creerLogins = [this] {
    donnees_.LoginPrenomNom = ActionPrenomNom->isChecked();
    donnees_.CreerLogins(TSessionLogins::ModeCreation::LoginEtMotPasse);
  };
  relier(ActionCreerLogins, &QAction::triggered, creerLogins);
  relier(BtnCreerLogins, &QPushButton::clicked, creerLogins);
  relier(ActionCreerPasses, &QAction::triggered,
         [this] { donnees_.CreerLogins(TSessionLogins::ModeCreation::MotPasse); });
  relier(ActionSupprimerTous, &QAction::triggered, [this] { SupprimerTousLogins(); });
  relier(BtnSupprimerTous, &QPushButton::clicked, [this] { SupprimerTousLogins(); });
  relier(ActionActiver, &QAction::triggered, [this] { donnees_.ActiverSelection(true); });
  relier(ActionDesactiver, &QAction::triggered, [this] { donnees_.ActiverSelection(false); });
  relier(ActionActiverInactifs, &QAction::triggered, [this] { donnees_.ActiverInactifs(); });
  relier(ActionMailTous, &QAction::triggered, [this] { EnvoyerMailTous(); });
  relier(ActionMessageMail, &QAction::triggered, [this] { AfficherPanneauMail(); });
  relier(BtnMessageMail, &QPushButton::clicked, [this] { AfficherPanneauMail(); });
  relier(ActionSMTP, &QAction::triggered, [this] { ConfigurerSMTP(); });
  relier(BtnSMTP, &QPushButton::clicked, [this] { ConfigurerSMTP(); });
  relier(ActionCourriers, &QAction::triggered, [this] { OuvrirCourriers(); });
  relier(BtnImprimer, &QPushButton::clicked, [this] { Imprimer(); });
  relier(BtnRafraichir, &QPushButton::clicked, [this] { Rafraichir(); });
  relier(BtnValider, &QPushButton::clicked, [this] { donnees_.Valider(); });
  relier(BtnValiderMail, &QPushButton::clicked, [this] { ValiderMessageMail(); });
  // Hiding the panel and closing the window are connected directly, without the one-at-a-time
  // guard of the commands above. Hiding saves nothing.
  connect(BtnFermerMail, &QPushButton::clicked, PanelMail, &QWidget::hide);
  connect(BtnFermer, &QPushButton::clicked, this, &QWidget::close);
}

// Chooses the grid's columns from the two flags, so it must run after Ouvrir. Optional columns go
// at the end, which leaves the places of the first seven unchanged whatever the database has.
void TSessionForm::colonnes() {
  QList<TColonneGrille> c{{QStringLiteral("BADGE"), QStringLiteral("Badge"), 70, true},
                          {QStringLiteral("NOM"), QStringLiteral("Nom"), 150, true},
                          {QStringLiteral("PRENOM"), QStringLiteral("Prénom"), 120, true},
                          {QStringLiteral("DIVISION"), QStringLiteral("Division"), 90, true},
                          {QStringLiteral("SESSION"), QStringLiteral("Login"), 150},
                          {QStringLiteral("MOT_PASSE"), QStringLiteral("Mot passe"), 80},
                          {QStringLiteral("MAIL"), QStringLiteral("Mail"), 180}};
  if (donnees_.AvecInactif)
    c.append({QStringLiteral("VRKWEB_INACTIF"), QStringLiteral("Actif"), 45, false, TZyldbGrid::CouleurCaseACocher});
  if (donnees_.AvecDejaConnecte)
    c.append({QStringLiteral("LAST_VRKWEB_CONNECT"), QStringLiteral("Déjà connecté"), 120, true});
  DBGrid1->SetColonnes(c);
}

// The address goes into both the href and the visible text, as one arg call replaces both %1. It
// is escaped first, because an & or a quote in it would otherwise break the markup.
void TSessionForm::afficherSite() {
  const QString adresse = donnees_.AdresseSite.toHtmlEscaped();
  LabelSite->setText(QStringLiteral("<a href=\"%1\" style=\"color:blue\">%1</a>").arg(adresse));
}

void TSessionForm::PositionnerIndividu(int id) { donnees_.PositionnerIndividu(id); }

// Reads all the filter controls afresh on each call and passes them on as one value, so it can be
// called at any time once the data is open.
void TSessionForm::AppliquerFiltre() {
  TSessionLogins::Filtre f;
  f.SansLogin = CheckSansLogin->isChecked();
  f.AvecLogin = CheckAvecLogin->isChecked();
  f.DejaConnecteSeul = CheckDejaConnecte->isChecked();
  f.AfficherTempo = CheckTempo->isChecked();
  // qBound keeps the cast inside the enumeration: an index below 0, as with no item chosen,
  // becomes 0, the first item.
  f.Activite = TSessionLogins::Filtre::Actifs(qBound(0, RadioGroupActifs->ItemIndex(), 2));
  donnees_.AppliquerFiltre(f);
}

// The object made first lives until the end of the method, so the password prompt and the deletion
// both run under it. A refused or cancelled prompt returns before any login is touched.
void TSessionForm::SupprimerTousLogins() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);  // before the administrator password
  if (!DemanderMotPasseMessage(QStringLiteral("Renseigner le mot de passe administrateur pour confirmer la suppression"),
                               QString()))
    return;
  donnees_.SupprimerTousLogins();
}

// A password is asked for first; without it the settings window does not open.
void TSessionForm::ConfigurerSMTP() {
  if (!DemanderMotPasse(QString())) return;
  ShowMailConfigCourrier();
}

void TSessionForm::OuvrirCourriers() { OuvrirFenetreCourriers(); }

// Works on the same list as the grid, with the window's title as heading.
void TSessionForm::Imprimer() {
  AfficherResultatDataset(donnees_.Liste, windowTitle(), windowTitle());
}

void TSessionForm::Rafraichir() { donnees_.Rafraichir(); }

// Fills the editor from the saved template each time. Text that was typed and then left with the
// panel's Fermer button is therefore lost at the next opening.
void TSessionForm::AfficherPanneauMail() {
  EditSujet->setText(donnees_.SujetMail);
  MemoMail->setPlainText(donnees_.ModeleMail.join(QLatin1Char('\n')));
  PanelMail->show();
  MemoMail->setFocus();
}

// Splits the text at the line ends that AfficherPanneauMail put in: "Bonjour,\nVotre login :
// [login]" becomes two lines. An empty text gives one empty line, not an empty list. If saving
// throws, the panel is not hidden and the text stays on screen.
void TSessionForm::ValiderMessageMail() {
  donnees_.EnregistrerModele(MemoMail->toPlainText().split(QLatin1Char('\n')), EditSujet->text());
  PanelMail->hide();
}

// Takes the address from the field as for a single mail. The result window opens only if the run
// returned lines to show.
void TSessionForm::EnvoyerMailTous() {
  donnees_.MailContact = EditMailEtab->text().trimmed();
  const QStringList journal = donnees_.EnvoyerMailTous();
  if (!journal.isEmpty()) AfficherResultatLignes(journal, QStringLiteral("Mail envoyés"), QStringLiteral("Liste des mails envoyés"));
}

// The address must be copied before Fermer, which saves it. An exception is caught here because it
// must not pass through Qt's event handling, and the event is accepted in both cases so that a
// failed save cannot keep the window open.
void TSessionForm::closeEvent(QCloseEvent* event) {
  donnees_.MailContact = EditMailEtab->text().trimmed();
  try {
    donnees_.Fermer();
  } catch (...) {
    // Shown; the window closes all the same.
    ExceptionBoundary::afficher(std::current_exception());
  }
  event->accept();
}

// Registers one factory per window, keyed by class name. Call it before any lookup by these names.
void EnregistrerFenetresLogins() {
  FabriqueFenetre session;
  session.Genre = GenreFenetre::Editeur;
  // The first argument is not used. An id above 0 places the list on that individual; 0 or less
  // opens the window without choosing one.
  session.Creer = [](int, int id) -> QWidget* {
    auto* f = new TSessionForm;
    if (id > 0) f->PositionnerIndividu(id);
    return f;
  };
  EnregistrerClasseFenetre(QStringLiteral("TSessionForm"), std::move(session));
  FabriqueFenetre gestion;
  gestion.Genre = GenreFenetre::Dialogue;
  gestion.Creer = [](int, int) -> QWidget* { return new TLoginGestionForm; };
  EnregistrerClasseFenetre(QStringLiteral("TLoginGestionForm"), std::move(gestion));
}
