/*
 * Builds the main window once, then shows, hides and captions its parts from rules applied to a
 * context. Clicks on menu entries other than the edit actions go through ExecuterMenu by entry
 * name, those on buttons and images through ExecuterCommande by handler name. Both meet in lancer,
 * which offers the click to the favourites and then runs the command registered for the handler.
 * Reappliquer is the way to change the context later: it recomputes the menu model and the choices
 * and pushes them onto the existing widgets. The command table is shared by the whole process and
 * has to be filled before a click needs it.
 */
#include "app/client_main.h"
#include "app/favoris.h"
#include "app/gestion_form.h"
#include "app/window_classes.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/data/help.h"
#include "foundation/data/logger.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/etat_affichage_module.h"
#include "foundation/ui/skin_data.h"
#include "foundation/ui/skin_engine.h"
#include "foundation/ui/skin_unit.h"
#include "platform/base/message_exception.h"
#include "platform/base/program_state.h"
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// With OffertAuxFavoris set, lancer lets the favourites take the click before the command runs; a
// command registered with false runs without that detour.
struct CommandeEnregistree {
  TFClientMain::Commande Executer;
  bool OffertAuxFavoris = true;
};

// The table is built on the first call, so a registration made during static initialisation of
// another source file still finds it constructed.
QHash<QString, CommandeEnregistree>& commandes() {
  static QHash<QString, CommandeEnregistree> c;
  return c;
}

// The constant exists for its initialiser, which hooks the emptying of the table to the program
// state reset. After such a reset the commands have to be registered again before clicks can reach
// them.
const bool reinitialisation = [] {
  RegisterProgramStateReset([] { commandes().clear(); });
  return true;
}();

// The MDI area with the background picture stretched behind the windows.
class ZoneMdi : public QMdiArea {
public:
  using QMdiArea::QMdiArea;
  // A null pixmap takes the picture away. The viewport is what gets repainted, because paintEvent
  // draws there and not on the frame of the area.
  void SetImage(const QPixmap& image) {
    image_ = image;
    viewport()->update();
  }

protected:
  void paintEvent(QPaintEvent* event) override {
    // The base class paints the background colour first; the picture then covers it, so the colour
    // shows when there is no picture or where the picture is transparent.
    QMdiArea::paintEvent(event);
    if (image_.isNull()) return;
    QPainter p(viewport());
    // The target is the whole viewport, so the picture is stretched without keeping its
    // proportions.
    p.drawPixmap(viewport()->rect(), image_);
  }

private:
  QPixmap image_;
};

// The entries followed by a separator line that the rules show and hide with them.
const char* const EntreesAvecSeparateur[] = {"Choisirunindividu1", "MenuHandkey", "MenuPronote"};

// The standard edit actions, run on the control that has the focus.
const QHash<QString, const char*>& actionsEdition() {
  // The keys are handler names as the menu model holds them; the values are slot names that editer
  // calls by name, so they must match the spelling of the Qt slots.
  static const QHash<QString, const char*> a = {
      {QStringLiteral("action:EditCopy"), "copy"},
      {QStringLiteral("action:EditCut"), "cut"},
      {QStringLiteral("action:EditPaste"), "paste"},
      {QStringLiteral("action:EditSelectAll"), "selectAll"},
  };
  return a;
}

// Works on whichever widget offers the slot, without knowing its class. The lookup wants the full
// signature, "copy()", while the call takes the bare name, "copy". Testing first keeps Qt from
// warning about a widget without that slot; such a widget, or no focus at all, makes the action do
// nothing.
void editer(const char* methode) {
  QWidget* w = QApplication::focusWidget();
  if (!w) return;
  const QByteArray signature = QByteArray(methode) + "()";
  if (w->metaObject()->indexOfMethod(signature.constData()) >= 0) QMetaObject::invokeMethod(w, methode);
}

// construireEntree calls this with handlers found in actionsEdition, so the last return stands for
// the one key not tested above it, action:EditSelectAll.
QKeySequence raccourciEdition(const QString& handler) {
  if (handler == QLatin1String("action:EditCopy")) return QKeySequence::Copy;
  if (handler == QLatin1String("action:EditCut")) return QKeySequence::Cut;
  if (handler == QLatin1String("action:EditPaste")) return QKeySequence::Paste;
  return QKeySequence::SelectAll;
}

}  // namespace

// Each name is at once the key of a set in the menu model, the object name of its bar and the key
// in barres_; choix_.JeuMenus has to give one of them for choisirBarre to switch.
const QStringList TFClientMain::JeuxMenus = {
    QStringLiteral("MainMenu1"), QStringLiteral("MainMenuCafeteria"), QStringLiteral("MainMenuVersionSpecial"),
    QStringLiteral("MainMenuAcces"), QStringLiteral("MainMenuVRKPrintMonitor")};
// These sets become context menus: their root entries go straight into the popup, which is filed
// in sousMenus_ under the name given here.
const QStringList TFClientMain::MenusPopup = {QStringLiteral("PopupMenu1"), QStringLiteral("FavorisPopupMenu"),
                                              QStringLiteral("FavorisVoirPopupMenu")};

void TFClientMain::EnregistrerCommande(const QString& handler, Commande commande, bool offertAuxFavoris) {
  (void)reinitialisation;
  // Registering the same handler again replaces the earlier command and its favourites setting.
  commandes().insert(handler, {std::move(commande), offertAuxFavoris});
}

bool TFClientMain::CommandeEnregistree(const QString& handler) { return commandes().contains(handler); }

// The keys come out of a hash, so their order is not fixed; sort them where order matters.
QStringList TFClientMain::HandlersEnregistres() { return commandes().keys(); }

void TFClientMain::OublierCommandes() { commandes().clear(); }

// The order of construction matters. The widgets come first because Reappliquer touches them
// through appliquerChoix; the menus come before the favourites, which are given a bar and a menu
// made by construireMenus; the saved favourites are loaded last, once the rules have said whether
// their bar is wanted.
TFClientMain::TFClientMain(const ContexteMenus& contexte, const QString& dossierProgramme,
                           const QString& dossierReglages, ServicesFenetrePrincipale services, QWidget* parent)
    : QMainWindow(parent), contexte_(contexte), services_(std::move(services)), dossierProgramme_(dossierProgramme) {
  setObjectName(QStringLiteral("FClientMain"));
  setWindowTitle(QStringLiteral("VarnokeCS"));
  resize(1102, 777);
  // Lets code without access to this window open forms in it. The function holds this, which is
  // why the destructor takes it back before anything else.
  SetOuvreurFenetre([this](const QString& classe, const QString& libelle, int mode, int id) {
    return OpenMdiFormOnRecord(classe, libelle, mode, id);
  });
  SetOuvreurEncaissement([this](int genre, int drapeau, int valeur) { return OuvrirEncaissement(genre, drapeau, valeur); });

  auto* centre = new QWidget(this);
  auto* colonne = new QVBoxLayout(centre);
  // Without margins or spacing, the hidden panels above leave no gap and the MDI area, the one
  // widget added with stretch 1, fills the column.
  colonne->setContentsMargins(0, 0, 0, 0);
  colonne->setSpacing(0);

  // The favourites edit panel, at the top while an edit mode is on.
  panelFavorisMode_ = new QFrame(centre);
  panelFavorisMode_->setObjectName(QStringLiteral("PanelFavorisMode"));
  panelFavorisMode_->setFrameShape(QFrame::StyledPanel);
  auto* ligneFavoris = new QHBoxLayout(panelFavorisMode_);
  labelFavorisTitre_ = new QLabel(QStringLiteral("Mode ajout de favoris"), panelFavorisMode_);
  labelFavorisTitre_->setObjectName(QStringLiteral("LabelFavorisMessageTitre"));
  QFont gras = labelFavorisTitre_->font();
  gras.setBold(true);
  labelFavorisTitre_->setFont(gras);
  labelFavorisInfos_ = new QLabel(QStringLiteral("Cliquer sur un menu pour l'ajouter aux favoris "), panelFavorisMode_);
  labelFavorisInfos_->setObjectName(QStringLiteral("LabelFavorisMessageInfos"));
  auto* sortie = new QLabel(QStringLiteral("Sortir du mode d'édition de favoris >"), panelFavorisMode_);
  sortie->setObjectName(QStringLiteral("LabelFavorisSortir"));
  auto* fermer = new QPushButton(QStringLiteral("X"), panelFavorisMode_);
  fermer->setObjectName(QStringLiteral("ButtonCloseFavorisEdition"));
  fermer->setFixedWidth(28);
  connect(fermer, &QPushButton::clicked, this,
          [this, fermer] { ExecuterCommande(QStringLiteral("Sortirdumodeditiondefavoris1Click"), fermer); });
  ligneFavoris->addWidget(labelFavorisTitre_);
  ligneFavoris->addWidget(labelFavorisInfos_, 1);
  ligneFavoris->addWidget(sortie);
  ligneFavoris->addWidget(fermer);
  panelFavorisMode_->hide();
  colonne->addWidget(panelFavorisMode_);

  panelDebug_ = new QLabel(QStringLiteral("debug en cours"), centre);
  panelDebug_->setObjectName(QStringLiteral("Paneldebug"));
  panelDebug_->setStyleSheet(QStringLiteral("background: red; color: white; padding: 2px;"));
  panelDebug_->hide();
  colonne->addWidget(panelDebug_);

  // Developer controls, under a debugger only.
  controlesDeveloppeur_ = new QWidget(centre);
  auto* ligneTest = new QHBoxLayout(controlesDeveloppeur_);
  ligneTest->setContentsMargins(4, 2, 4, 2);
  auto* boutonTest = new QPushButton(QStringLiteral("Test"), controlesDeveloppeur_);
  boutonTest->setObjectName(QStringLiteral("ButtonTest"));
  editTest_ = new QLineEdit(controlesDeveloppeur_);
  editTest_->setObjectName(QStringLiteral("EditTest"));
  auto* resultat = new QLineEdit(controlesDeveloppeur_);
  resultat->setObjectName(QStringLiteral("edittestResult"));
  ligneTest->addWidget(boutonTest);
  ligneTest->addWidget(editTest_);
  ligneTest->addWidget(resultat);
  ligneTest->addStretch(1);
  connect(boutonTest, &QPushButton::clicked, this,
          [this, boutonTest] { ExecuterCommande(QStringLiteral("ButtonTestClick"), boutonTest); });
  controlesDeveloppeur_->hide();
  colonne->addWidget(controlesDeveloppeur_);

  auto* zone = new ZoneMdi(centre);
  zone->setObjectName(QStringLiteral("Image1"));
  SetTag(zone, 99);  // the skin leaves the picture alone
  // A window larger than the area (the individual's file at the first size
  // of this window) is scrolled to, never cut off out of reach.
  zone->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  zone->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // mdi_ keeps the area under its base type, but appliquerChoix casts it back to ZoneMdi without a
  // check; the object stored here must stay a ZoneMdi.
  mdi_ = zone;
  colonne->addWidget(mdi_, 1);
  setCentralWidget(centre);

  // A child of the viewport outside any layout, so it floats over the background and has to be
  // placed and sized by hand below.
  labelConsultation_ = new QLabel(QStringLiteral("Consultation"), mdi_->viewport());
  labelConsultation_->setObjectName(QStringLiteral("LabelConsulation"));
  QFont police = labelConsultation_->font();
  police.setItalic(true);
  police.setPixelSize(32);
  labelConsultation_->setFont(police);
  labelConsultation_->move(16, 16);
  labelConsultation_->adjustSize();
  labelConsultation_->hide();

  // The quick-access images on the background.
  struct Image {
    const char* nom;
    const char* bulle;
    QStyle::StandardPixmap icone;
    const char* handler;
  };
  // Tops are fixed at 12, 72, 132 and 192: each button is 52 high and the step of 60 leaves 8
  // pixels between them. A hidden button leaves its place empty.
  int y = 12;
  for (const Image& i : {Image{"ImageIndividus", "Cliquer pour choisir un individu", QStyle::SP_FileDialogContentsView,
                               "Choisirunindividu1Click"},
                         Image{"ImageMouvementSearch", "Cliquer pour ajouter un encaissement",
                               QStyle::SP_DialogApplyButton, "ImageMouvementSearchClick"},
                         Image{"ImagePassagesManuel", "Cliquer pour régulariser un passage", QStyle::SP_BrowserReload,
                               "MenuPassagemanuelClick"},
                         Image{"FavorisImage", "Menu favoris", QStyle::SP_DirHomeIcon, "FavorisImageClick"}}) {
    auto* b = new QToolButton(mdi_->viewport());
    b->setObjectName(QString::fromLatin1(i.nom));
    b->setToolTip(QString::fromUtf8(i.bulle));
    b->setIcon(style()->standardIcon(i.icone));
    b->setIconSize(QSize(40, 40));
    b->setAutoRaise(true);
    b->setGeometry(12, y, 52, 52);
    y += 60;
    // Copied into a QString of its own so that the lambda keeps the name after the loop has ended.
    const QString handler = QString::fromLatin1(i.handler);
    connect(b, &QToolButton::clicked, this, [this, b, handler] { ExecuterCommande(handler, b); });
    b->hide();
    // appliquerChoix fetches these buttons by name and uses the result directly, so a name changed
    // in the table above must be changed there too.
    images_.insert(b->objectName(), b);
  }

  // A 1 x 1 button that takes the focus while a badge is typed.
  buttonNothing_ = new QPushButton(this);
  buttonNothing_->setObjectName(QStringLiteral("ButtonNothing"));
  buttonNothing_->setGeometry(0, 0, 1, 1);
  buttonNothing_->setFlat(true);

  barreAccesRapide_ = new QToolBar(this);
  barreAccesRapide_->setObjectName(QStringLiteral("ToolBarBoutonAccesRapide"));
  struct Bouton {
    const char* nom;
    const char* texte;
    const char* handler;
  };
  for (const Bouton& b : {Bouton{"ToolButton1", "&Clients", "Choisirunindividu1Click"},
                          Bouton{"ToolButtonPassage", "P&assages", "MenuPassagemanuelClick"},
                          Bouton{"ToolButtonEncaissement", "&Encaissements", "Encaissement1Click"}}) {
    QAction* a = barreAccesRapide_->addAction(QString::fromUtf8(b.texte));
    // appliquerChoix finds the passage and receipt buttons by these object names. Their actions
    // are children of the tool bar, which is where it searches.
    a->setObjectName(QString::fromLatin1(b.nom));
    const QString handler = QString::fromLatin1(b.handler);
    connect(a, &QAction::triggered, this, [this, a, handler] { ExecuterCommande(handler, a); });
  }
  addToolBar(Qt::TopToolBarArea, barreAccesRapide_);

  barreFavoris_ = new QToolBar(QStringLiteral("Favoris"), this);
  barreFavoris_->setObjectName(QStringLiteral("ToolBarFavoris"));
  addToolBar(Qt::BottomToolBarArea, barreFavoris_);
  barreFavoris_->hide();

  // Minimum widths of the four status panels. The last one, index 3, gets stretch 1 and takes the
  // remaining room; the other three get stretch 0.
  const int largeurs[] = {450, 180, 180, 50};
  for (int i = 0; i < 4; ++i) {
    auto* panneau = new QLabel(this);
    panneau->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    panneau->setMinimumWidth(largeurs[i]);
    statusBar()->addWidget(panneau, i == 3 ? 1 : 0);
    panneaux_.append(panneau);
  }
  statusBar()->setObjectName(QStringLiteral("StatusBar1"));

  skin1_ = new TSkinEngine(this);
  skin1_->setObjectName(QStringLiteral("Skin1"));
  skinDataVCL_ = new TSkinData(this);
  skinDataVCL_->setObjectName(QStringLiteral("SkinDataVCL"));

  // Created before construireMenus, which hangs this very menu in the bar for the entry Fenetres1
  // rather than building a new one, and before the window registry, which is constructed on it.
  menuFenetres_ = new QMenu(QStringLiteral("Fenêtres"), this);
  menuFenetres_->setObjectName(QStringLiteral("Fenetres1"));
  gestion_ = std::make_unique<TgestionForm>(menuFenetres_);
  SetGestionForm(gestion_.get());
  // The application log, once per run (Alt+F10 keeps it).
  if (!ApplicationLog()) {
    auto* log = new TLogger(nullptr, QDir(dossierReglages).filePath(QStringLiteral("LogClient.txt")), 6);
    log->DateMode = true;
    // From here the log is reached through ApplicationLog(); the destructor of this window flushes
    // and deletes it.
    SetApplicationLog(log);
  }
  // Needs menuFenetres_ and must come before the favourites, which look up MainMenu1 and
  // MenuFavorisAutres in the maps it fills.
  construireMenus();
  favoris_ = new TFavoris(barres_.value(QStringLiteral("MainMenu1")), Menu(QStringLiteral("MenuFavorisAutres")),
                          nullptr, this);
  // A click on a favourite replays its source entry through ExecuterMenu, so it gets the same
  // handler, caption and tag as the entry itself.
  favoris_->Executer = [this](QObject* emetteur, const QString& source) { ExecuterMenu(source, emetteur); };
  // First pass of the rules: the panels, images and bars created hidden above appear here if the
  // choices ask for them.
  Reappliquer(contexte_);
  installerFavoris();

  timerStart_ = new QTimer(this);
  timerStart_->setObjectName(QStringLiteral("TimerStart"));
  // Single shot, because TimerStart may show dialogs and must not be entered again meanwhile; it
  // restarts the timer itself when it has to wait.
  timerStart_->setSingleShot(true);
  timerStart_->setInterval(200);
  connect(timerStart_, &QTimer::timeout, this, &TFClientMain::TimerStart);
  timerStart_->start();
  timerRelance_ = new QTimer(this);
  timerRelance_->setObjectName(QStringLiteral("Timerrelance"));
  // Started by showEvent rather than here, when there is a menu to resume. Its 800 ms against the
  // 200 of TimerStart let the start checks go first when the connection is open.
  timerRelance_->setSingleShot(true);
  timerRelance_->setInterval(800);
  connect(timerRelance_, &QTimer::timeout, this, &TFClientMain::TimerRelance);
}

// Takes down what points into this window before its members and child widgets go: first the
// opening hooks, then the child windows, then the registry, favourites, skins and log. Moving a
// step later would leave others holding pointers to objects already destroyed.
TFClientMain::~TFClientMain() {
  SetOuvreurFenetre(nullptr);
  SetOuvreurEncaissement(nullptr);
  // Child windows unregister while the registry still exists.
  for (QMdiSubWindow* w : mdi_->subWindowList()) delete w;
  // Cleared when it is still this window's registry; one set by someone else since then is left in
  // place.
  if (GestionForm() == gestion_.get()) SetGestionForm(nullptr);
  // Deleted by hand while the menus and tool bars it works on still exist, instead of leaving it
  // to the child clean-up of the base class.
  delete favoris_;  // writes the favourites when they changed
  favoris_ = nullptr;
  // The two skin objects are children of this window and die with it, so the program-wide skins
  // are reset if either of them is in use.
  if (SkinEngine() == skin1_ || SkinData() == skinDataVCL_) ResetSkins();
  // The logs are flushed; errors here are of no use to anyone.
  if (TLogger* log = ApplicationLog()) {
    // Unhooked before the flush and the delete, so that nothing can reach the log through
    // ApplicationLog() while it goes away.
    SetApplicationLog(nullptr);
    log->Flush();
    delete log;
  }
  // The diagnostic log is flushed but neither unhooked nor deleted: it does not belong to this
  // window.
  if (TLogger* diagnostic = DiagnosticLog()) diagnostic->Flush();
}

// Runs the start steps in order: version, password, parameters, null values. A failed version
// record is logged and a failed parameter check is reported, and the next step still runs; a wrong
// password ends the sequence. The services are optional, and a step whose service is not set is
// skipped.
void TFClientMain::TimerStart() {
  timerStart_->stop();
  // A window opened to consult reports does none of the start checks, the password included.
  if (contexte_.ConsultationEtats) return;
  // A command opened at once (a restore) may have closed the connection:
  // the checks wait until it is open again instead of reading a closed one.
  if (services_.Connecte && !services_.Connecte()) {
    // Tries again after another 200 ms, for as long as the connection stays closed.
    timerStart_->start();
    return;
  }
  auto afficher = [this](const QString& m) {
    if (services_.AfficherMessage) services_.AfficherMessage(m);
  };
  // This is called by a timer, and an exception must not escape into the Qt event loop; what the
  // inner blocks do not catch ends as a message.
  try {
    if (services_.EnregistrerVersion) {
      try {
        services_.EnregistrerVersion();
      } catch (const std::exception& e) {
        LogError(QStringLiteral("Enregistrement de la version"), e);
      }
    }
    // The start password, unless restarted for a pending task.
    if (services_.MenuRelance.isEmpty() && services_.MotPasseDemarrage && services_.DemanderMotPasse) {
      QString pass;
      try {
        pass = services_.MotPasseDemarrage();
      } catch (const std::exception&) {
        pass.clear();  // unreadable counts as none
      }
      // An empty password means that none is set and nothing is asked.
      if (!pass.isEmpty() && !services_.DemanderMotPasse(pass)) {
        afficher(QStringLiteral("Mot de passe invalide, l'application va être arrêtée"));
        if (services_.Quitter) services_.Quitter();
        // Quitter may return before the application has ended, so the remaining checks are left
        // out here.
        return;
      }
    }
    // The check reports a problem by throwing. The user sees the message, then the general
    // parameters entry is run so that the values can be corrected.
    if (services_.VerifierParametres) {
      try {
        services_.VerifierParametres();
      } catch (const std::exception& e) {
        afficher(MessageException(e));
        ExecuterMenu(QStringLiteral("Paramtresgnraux1"));
      }
    }
    // Reached after a failed parameter check too, since that exception is caught just above.
    if (services_.CompleterValeursNulles) services_.CompleterValeursNulles();
  } catch (const std::exception& e) {
    afficher(MessageException(e));
  }
}

// Resumes the menu entry left pending by a restart. It calls lancer directly, so the menu
// configuration mode cannot intercept it, and the null sender also keeps the favourites from
// taking it. A name the model does not know is ignored.
void TFClientMain::TimerRelance() {
  timerRelance_->stop();
  // Run without sender: the closings then skip the count of other connections.
  if (!services_.MenuRelance.isEmpty()) {
    const MenuItem* item = menus_.Find(services_.MenuRelance);
    if (item) lancer(item->Handler, Clic{nullptr, item->Name, item->Caption, item->Tag});
  }
}

// Handles the window-wide keys. Qt brings a key here when the focused widget has not accepted it,
// so digits typed in an edit field stay there, while those typed with the focus on buttonNothing_
// arrive and go to the badge service. A key whose service is missing falls through to the later
// tests and in the end to the base class.
void TFClientMain::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const bool alt = event->modifiers() & Qt::AltModifier;
  if (key == Qt::Key_F1 && services_.Aide) services_.Aide(1);
  else if (key == Qt::Key_F3) ExecuterMenu(QStringLiteral("Choisirunindividu1"));
  else if (key == Qt::Key_F4) ExecuterMenu(QStringLiteral("LoadImageFondFromBase"));
  else if (key == Qt::Key_F10 && alt) {
    // Works on a copy: Reappliquer takes a whole context and derives the menus and choices from
    // it, so flipping the flag in contexte_ alone would change nothing on screen.
    ContexteMenus c = contexte_;
    c.Debug = !c.Debug;
    if (services_.ChangerDebug) services_.ChangerDebug(c.Debug);
    Reappliquer(c);
  } else if (key == Qt::Key_F11) {
    if (services_.CommandeTest) services_.CommandeTest();
    else ExecuterCommande(QStringLiteral("ButtonTestClick"), nullptr);
  }
  else if (!event->text().isEmpty() && event->text().at(0).isDigit() && services_.ChiffreBadge)
    services_.ChiffreBadge(event->text().at(0));
  else {
    QMainWindow::keyPressEvent(event);
    return;
  }
  event->accept();
}

// Recomputes everything from the context. The model is renewed first because the rules modify it
// in place; without that, an entry hidden for the previous context could stay hidden. The creation
// rules come before the display rules, which receive their choices, and the widgets are updated
// last.
void TFClientMain::Reappliquer(const ContexteMenus& contexte) {
  contexte_ = contexte;
  menus_ = MenuModel();
  choix_ = AppliquerReglesCreation(contexte_, menus_);
  AppliquerReglesAffichage(contexte_, menus_, choix_);
  appliquerMenus();
  appliquerChoix();
}

// Every set is built once; the rules then only show, hide and caption the
// entries, so that the favourites added to "Favoris" stay.
void TFClientMain::construireMenus() {
  for (const QString& jeu : JeuxMenus) {
    auto* barre = new QMenuBar(this);
    barre->setObjectName(jeu);
    // Keeps the bar inside the window on desktops with a global menu bar; choisirBarre relies on
    // it being a widget of the layout.
    barre->setNativeMenuBar(false);
    // The bars stay hidden until choisirBarre installs one, otherwise they would show as stray
    // child widgets.
    barre->hide();
    barres_.insert(jeu, barre);
    for (int i : menus_.Roots(jeu)) construireEntree(i, barre);
  }
  for (const QString& nom : MenusPopup) {
    auto* popup = new QMenu(this);
    popup->setObjectName(nom);
    sousMenus_.insert(nom, popup);
    for (int i : menus_.Roots(nom)) construireEntree(i, popup);
  }
  // The favourites menu keeps five fixed entries at its bottom.
  if (QMenu* favoris = Menu(QStringLiteral("MenuFavorisAutres"))) {
    // The list is taken before inserting, so first and last still mean the original entries. With
    // A B C D E the menu becomes NFavoris1, A, B, C, D, NFavoris2, E.
    const QList<QAction*> fixes = favoris->actions();
    if (!fixes.isEmpty()) {
      auto* premier = new QAction(favoris);
      premier->setSeparator(true);
      premier->setObjectName(QStringLiteral("NFavoris1"));
      favoris->insertAction(fixes.first(), premier);
      auto* second = new QAction(favoris);
      second->setSeparator(true);
      second->setObjectName(QStringLiteral("NFavoris2"));
      favoris->insertAction(fixes.last(), second);
    }
  }
  // A starting bar; appliquerMenus replaces it when the choices name another set.
  choisirBarre(QStringLiteral("MainMenu1"));
}

// Adds entry i of the model under a menu or a menu bar and calls itself for the children. The
// parent has to be one of these two types: ajouterMenu takes it for a bar when it is not a menu.
// Whatever kind was built, its action is filed in actions_, where appliquerMenus finds it again.
void TFClientMain::construireEntree(int i, QWidget* parent) {
  const MenuItem& item = menus_.Items()[i];
  auto* menuParent = qobject_cast<QMenu*>(parent);
  auto* barre = qobject_cast<QMenuBar*>(parent);
  auto ajouterMenu = [&](QMenu* sous) { return menuParent ? menuParent->addMenu(sous) : barre->addMenu(sous); };
  QAction* action = nullptr;
  // An entry is a submenu when it has children, or when it is a root of a bar without a handler,
  // such as a heading that is filled later. The same childless root in a popup becomes an ordinary
  // action.
  const bool entete = !item.Children.isEmpty() || (item.Parent < 0 && item.Handler.isEmpty() && barre);
  // Tested before the heading case so that the menu shared with the window registry is used, and
  // not a new empty one.
  if (item.Name == QLatin1String("Fenetres1")) {
    menuFenetres_->setTitle(item.Caption);
    action = ajouterMenu(menuFenetres_);
    sousMenus_.insert(item.Name, menuFenetres_);
  } else if (entete) {
    auto* sous = new QMenu(item.Caption, parent);
    sous->setObjectName(item.Name);
    SetTag(sous, item.Tag);
    action = ajouterMenu(sous);
    sousMenus_.insert(item.Name, sous);
    for (int c : item.Children) construireEntree(c, sous);
  } else {
    action = new QAction(item.Caption, parent);
    parent->addAction(action);
    // The lambda keeps the name and not the entry, because Reappliquer replaces the whole model.
    // ExecuterMenu looks the entry up again at the click and so uses its current caption and tag.
    const QString nom = item.Name;
    if (const char* methode = actionsEdition().value(item.Handler)) {
      // The shortcut goes on the entries of one set: Qt treats the same key on two active actions
      // of a window as ambiguous and triggers neither.
      if (item.Set == QLatin1String("MainMenu1")) {
        action->setShortcut(raccourciEdition(item.Handler));
        action->setShortcutContext(Qt::WindowShortcut);
      }
      // Edit actions act on the focused control directly, so neither the favourites nor the
      // configuration mode sees these clicks.
      connect(action, &QAction::triggered, this, [methode] { editer(methode); });
    } else {
      connect(action, &QAction::triggered, this, [this, nom, action] { ExecuterMenu(nom, action); });
    }
  }
  action->setObjectName(item.Name);
  SetTag(action, item.Tag);
  action->setVisible(item.Visible);
  // Filed by name alone, whatever the set, so names have to be unique across the sets; a second
  // entry would take the place of the first and the rules would no longer reach the earlier
  // action.
  actions_.insert(item.Name, action);
  for (const char* n : EntreesAvecSeparateur) {
    if (item.Name != QLatin1String(n)) continue;
    auto* separateur = new QAction(parent);
    separateur->setSeparator(true);
    separateur->setObjectName(item.Name + QStringLiteral("Separateur"));
    parent->addAction(separateur);
    separateurs_.insert(item.Name, separateur);
  }
}

void TFClientMain::appliquerMenus() {
  for (const MenuItem& item : menus_.Items()) {
    QAction* action = actions_.value(item.Name);
    if (!action) continue;
    action->setVisible(item.Visible);
    // The edit actions keep the caption they were built with.
    if (!actionsEdition().contains(item.Handler)) action->setText(item.Caption);
    if (QAction* s = separateurs_.value(item.Name)) s->setVisible(item.Visible);
  }
  // The loop has just put back the caption from the model, so the one for the configuration mode
  // has to be set again.
  if (configurationMenus_)
    if (QAction* a = actions_.value(QStringLiteral("Configuration2"))) a->setText(QStringLiteral("Revenir au menu normal"));
  choisirBarre(choix_.JeuMenus);
  // A favourite is hidden while its source entry (or a menu above it) is.
  if (favoris_)
    favoris_->SuivreVisibilite([this](const QString& source) {
      // Climbs from the entry to its root and stops at the first hidden one. For an entry 12 under
      // a root 3, it tests 12, then 3, then ends on the negative parent. An unknown source gives a
      // negative index at once, skips the loop and counts as hidden.
      for (int i = menus_.IndexOf(source); i >= 0; i = menus_.Items()[i].Parent)
        if (!menus_.Items()[i].Visible) return false;
      return menus_.IndexOf(source) >= 0;
    });
}

// setMenuBar deletes the bar it replaces: the current one is taken off first
// so that the five bars live as long as the window.
void TFClientMain::choisirBarre(const QString& jeu) {
  QMenuBar* barre = barres_.value(jeu);
  // An unknown set leaves the current bar in place.
  if (!barre) return;
  QWidget* actuelle = layout()->menuBar();
  if (actuelle == barre) return;
  if (actuelle) {
    // Setting the layout's bar to null detaches the old one without deleting it; setMenuBar then
    // has nothing to replace.
    layout()->setMenuBar(nullptr);
    actuelle->hide();
  }
  setMenuBar(barre);
  barre->show();
}

// Called once, from the constructor. Without the favourites bar in the choices, nothing is loaded,
// and a later Reappliquer does not make up for it.
void TFClientMain::installerFavoris() {
  if (!choix_.BarreFavoris) return;
  favoris_->SetBarres(barreFavoris_, nullptr);
  favoris_->ChargerFavoris();
  favoris_->SetPopup(Menu(QStringLiteral("FavorisVoirPopupMenu")));
  // The status bar gives way while the favourites show their buttons.
  statusBar()->setVisible(!favoris_->BoutonsVisibles);
  appliquerMenus();  // the loaded favourites follow their sources
}

// Pushes the choices onto the widgets. It must also undo what an earlier context set, so the
// visibility, texts and picture are written for both outcomes and not just when switched on.
void TFClientMain::appliquerChoix() {
  auto* zone = static_cast<ZoneMdi*>(mdi_);
  QPixmap image;
  if (choix_.ImageFond && !choix_.FichierImageFond.isEmpty()) {
    // An absolute path is taken as it is; a relative one starts from the program folder and not
    // from the current directory.
    const QString chemin = QFileInfo(choix_.FichierImageFond).isAbsolute()
                               ? choix_.FichierImageFond
                               : QDir(dossierProgramme_).filePath(choix_.FichierImageFond);
    image.load(chemin);  // a picture that cannot be loaded is ignored
  }
  // The pixmap is still null when no picture is wanted or the load failed, which removes the
  // previous one.
  zone->SetImage(image);
  // The palette of the look, read by the record forms opened later; the
  // window's own colour is the palette's unless the rules gave one.
  SetCouleursApplication(contexte_.Version3);
  if (choix_.Couleur) {
    const quint32 c = *choix_.Couleur;
    // The value is packed as red, green, blue from the high byte down: 0x336699 gives 51, 102,
    // 153.
    mdi_->setBackground(QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF));
  } else {
    mdi_->setBackground(QColor(CouleurFondPrincipal.r, CouleurFondPrincipal.g, CouleurFondPrincipal.b));
  }
  THelp::SetAideActive(choix_.PagesAide);
  labelConsultation_->setVisible(choix_.LabelConsultation);
  panelDebug_->setVisible(choix_.PanelDebug);
  controlesDeveloppeur_->setVisible(choix_.ControlesDeveloppeur);
  barreAccesRapide_->setVisible(choix_.BarreAccesRapide);
  // The action is hidden and not the button, since a tool bar shows its buttons according to their
  // actions.
  if (QAction* a = barreAccesRapide_->findChild<QAction*>(QStringLiteral("ToolButtonEncaissement")))
    a->setVisible(choix_.BoutonEncaissements);
  if (QAction* a = barreAccesRapide_->findChild<QAction*>(QStringLiteral("ToolButtonPassage")))
    a->setVisible(choix_.BoutonPassages);
  images_.value(QStringLiteral("ImageIndividus"))->setVisible(choix_.ImagesAccesRapide);
  images_.value(QStringLiteral("ImagePassagesManuel"))->setVisible(choix_.ImagesAccesRapide && choix_.ImagePassagesManuel);
  images_.value(QStringLiteral("ImageMouvementSearch"))
      ->setVisible(choix_.ImagesAccesRapide && choix_.ImageMouvementSearch);
  images_.value(QStringLiteral("FavorisImage"))->setVisible(choix_.FavorisImage);
  for (int i = 0; i < panneaux_.size(); ++i) {
    // Panels beyond the supplied texts are blanked, so no text of an earlier context remains. With
    // PanneauUnique, panel 0 alone stays visible.
    panneaux_[i]->setText(i < choix_.Panneaux.size() ? choix_.Panneaux[i] : QString());
    panneaux_[i]->setVisible(!choix_.PanneauUnique || i == 0);
  }
  panneaux_[1]->setStyleSheet(choix_.PoliceStatutRouge ? QStringLiteral("color: red;") : QString());
  // The skin: the automatic component with its file, or the engine with the
  // skin file of the look's version.
  if (choix_.SkinVCL) {
    // Same path rule as for the picture: relative names start from the program folder.
    const QString fichier = QFileInfo(choix_.FichierSkin).isAbsolute()
                                ? choix_.FichierSkin
                                : QDir(dossierProgramme_).filePath(choix_.FichierSkin);
    InitSkinData(skinDataVCL_, fichier);
  } else if (choix_.SkinParVersion) {
    InitSkinFile(skin1_, GetSkinFileNameByVersion(choix_.VersionLook));
  }
}

// Lets the child windows object to closing. They are asked to close, and one still visible
// afterwards has refused, so the main window stays open as well. Visibility is the test because a
// closed window can remain in the list until its deferred deletion. FermetureForcee skips the
// question.
void TFClientMain::closeEvent(QCloseEvent* event) {
  if (!FermetureForcee) {
    mdi_->closeAllSubWindows();
    for (QMdiSubWindow* w : mdi_->subWindowList())
      if (w->isVisible()) {
        event->ignore();
        return;
      }
  }
  QMainWindow::closeEvent(event);
}

void TFClientMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (choix_.SkinFormParent) ApplySkinToForm(this, QStringLiteral("FormParent"));
  // A push button does not use digits, so with the focus here they travel up to keyPressEvent of
  // this window and on to the badge service.
  buttonNothing_->setFocus();
  if (!services_.MenuRelance.isEmpty()) timerRelance_->start();
  if (services_.MiseAJourSEPA) services_.MiseAJourSEPA();
}

// An unknown name gives a null pointer, as with Menu and Barre below; callers have to test it.
QAction* TFClientMain::Action(const QString& nom) const { return actions_.value(nom); }

QMenu* TFClientMain::Menu(const QString& nom) const { return sousMenus_.value(nom); }

QMenuBar* TFClientMain::Barre(const QString& jeu) const { return barres_.value(jeu); }

// An index out of range gives null instead of failing.
QLabel* TFClientMain::Panneau(int i) const { return panneaux_.value(i); }

// Switches what a click on a menu leaf means in ExecuterMenu: record its display state instead of
// running it. The caption of Configuration2 tells the user which way the next click on it goes.
void TFClientMain::SetModeConfigurationMenus(bool actif) {
  configurationMenus_ = actif;
  if (QAction* a = actions_.value(QStringLiteral("Configuration2")))
    a->setText(actif ? QStringLiteral("Revenir au menu normal") : QStringLiteral("Configurer les menus"));
}

void TFClientMain::afficherErreur(const QString& message) {
  if (services_.AfficherMessage) services_.AfficherMessage(message);
  else AfficheMessage(message);
}

void TFClientMain::ExecuterMenu(const QString& nom, QObject* emetteur) {
  // A favourite passes its own name; NomSource turns it into that of the entry it was made from,
  // which is the one the model knows.
  const QString source = TFavoris::NomSource(nom);
  const MenuItem* item = menus_.Find(source);
  if (!item) return;
  // Configuration2 is exempt, or the user could not leave the mode through the menu.
  if (configurationMenus_ && item->Children.isEmpty() && item->Name != QLatin1String("Configuration2")) {
    SetAffichageMenu(item->Name, TDMEtatAffichage::AffichageFrequent);
    return;
  }
  lancer(item->Handler, Clic{emetteur, item->Name, item->Caption, item->Tag});
}

// For clicks that belong to no menu entry: the command receives empty name and caption, and the
// tag of the sender, or 0 without one. The configuration mode does not apply on this path.
void TFClientMain::ExecuterCommande(const QString& handler, QObject* emetteur) {
  lancer(handler, Clic{emetteur, QString(), QString(), emetteur ? Tag(emetteur) : 0});
}

// The common end of the click paths. The favourites go first, so that in their edit mode a click
// can be taken instead of run; TraiterClic answers true when it has used it. A handler that is not
// registered is offered to them as well, and a click without sender is not.
void TFClientMain::lancer(const QString& handler, const Clic& clic) {
  try {
    const auto it = commandes().constFind(handler);
    const bool offert = it == commandes().constEnd() || it->OffertAuxFavoris;
    if (offert && favoris_ && clic.Emetteur && favoris_->TraiterClic(clic.Emetteur)) return;
    if (it != commandes().constEnd()) {
      it->Executer(*this, clic);
      return;
    }
    if (handler.isEmpty()) return;  // an entry without command does nothing
    // Not built yet: the placeholder, one per command.
    OpenMdiForm(QStringLiteral("T") + handler, clic.Libelle);
  } catch (const std::exception& e) {
    // The callers are mostly slots, and an exception must not cross the Qt event loop, so a
    // failing command ends here as a message.
    afficherErreur(MessageException(e));
  }
}

// Shows a new window and returns it; null passes through, so a factory may decline. An editor goes
// into the MDI area, where the delete-on-close flag is put on the frame, which takes the form with
// it. Other kinds become separate windows carrying the flag themselves. Either way the returned
// pointer is good until the window closes.
QWidget* TFClientMain::ajouterFenetre(QWidget* fenetre, bool editeur) {
  if (!fenetre) return nullptr;
  if (editeur) {
    QMdiSubWindow* cadre = mdi_->addSubWindow(fenetre);
    cadre->setAttribute(Qt::WA_DeleteOnClose);
    cadre->show();
  } else {
    fenetre->setAttribute(Qt::WA_DeleteOnClose);
    fenetre->show();
  }
  return fenetre;
}

QWidget* TFClientMain::OuvrirEncaissement(int genre, int drapeau, int valeur) {
  const QString classe = QStringLiteral("TFEncaissement");
  // A receipt window already open is brought forward as it is; the kind, flag and value of this
  // call are not applied to it.
  if (gestion_->EstOuverte(classe)) {
    gestion_->Activer(classe, false, -1);
    return gestion_->GetFenetre(classe);
  }
  // The kind is not an opening mode: a refund (3) is not a pre-receipt.
  QWidget* fenetre = nullptr;
  if (const FabriqueFenetre* f = TrouverClasseFenetre(classe); f && f->CreerGenre) {
    // Neighbours are closed before the new form is created; if one refuses, nothing is opened and
    // the caller gets null.
    if (!FermerVoisines(classe, QStringLiteral("Encaissements"))) return nullptr;
    fenetre = ajouterFenetre(f->CreerGenre(genre, valeur), f->Genre == GenreFenetre::Editeur);
  } else
    fenetre = OpenMdiFormOnRecord(classe, QStringLiteral("Encaissements"), genre, valeur);
  // The flag travels as a dynamic property because the factories have no parameter for it; it is
  // set after the window has been shown.
  if (fenetre) fenetre->setProperty("Drapeau", drapeau);
  return fenetre;
}

void TFClientMain::RafraichirIndividus() {
  if (services_.RafraichirIndividus) services_.RafraichirIndividus();
}

QWidget* TFClientMain::OpenMdiForm(const QString& classe, const QString& libelle) {
  // Mode 0 and id -1 stand for opening without a given record.
  return OpenMdiFormOnRecord(classe, libelle, 0, -1);
}

// Opens one window per class name. If it is open, it is activated with the new id and the mode is
// not used; otherwise the registered factory creates it. The result is null when a neighbour
// refuses to close or when no window was created.
QWidget* TFClientMain::OpenMdiFormOnRecord(const QString& classe, const QString& libelle, int mode, int id) {
  if (gestion_->EstOuverte(classe)) {
    gestion_->Activer(classe, false, id);
    return gestion_->GetFenetre(classe);
  }
  if (const FabriqueFenetre* f = TrouverClasseFenetre(classe)) {
    // A window that shares its rows with another stays closed while that
    // one has a record being typed.
    if (!FermerVoisines(classe, libelle)) return nullptr;
    return ajouterFenetre(f->Creer(mode, id), f->Genre == GenreFenetre::Editeur);
  }
  return ajouterFenetre(CreerFenetreAttente(classe, libelle, GenreFenetre::Editeur), true);
}
