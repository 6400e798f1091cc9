#include "app/client_main.h"
#include "app/gestion_form.h"
#include "app/window_classes.h"
#include "foundation/data/logger.h"
#include "platform/base/program_state.h"
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtGui/QAction>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

namespace {

QHash<QString, TFClientMain::Commande>& commandes() {
  static QHash<QString, TFClientMain::Commande> c;
  return c;
}

const bool reinitialisation = [] {
  RegisterProgramStateReset([] { commandes().clear(); });
  return true;
}();

// The MDI area with the background picture stretched behind the windows.
class ZoneMdi : public QMdiArea {
public:
  using QMdiArea::QMdiArea;
  void SetImage(const QPixmap& image) {
    image_ = image;
    viewport()->update();
  }

protected:
  void paintEvent(QPaintEvent* event) override {
    QMdiArea::paintEvent(event);
    if (image_.isNull()) return;
    QPainter p(viewport());
    p.drawPixmap(viewport()->rect(), image_);
  }

private:
  QPixmap image_;
};

}  // namespace

void TFClientMain::EnregistrerCommande(const QString& handler, Commande commande) {
  (void)reinitialisation;
  commandes().insert(handler, std::move(commande));
}

void TFClientMain::OublierCommandes() { commandes().clear(); }

TFClientMain::TFClientMain(const ContexteMenus& contexte, const QString& dossierProgramme,
                           const QString& dossierReglages, ServicesFenetrePrincipale services, QWidget* parent)
    : QMainWindow(parent), contexte_(contexte), services_(std::move(services)), dossierProgramme_(dossierProgramme) {
  setObjectName(QStringLiteral("FClientMain"));
  setWindowTitle(QStringLiteral("VarnokeCS"));
  resize(1102, 777);

  auto* zone = new ZoneMdi(this);
  zone->setObjectName(QStringLiteral("Image1"));
  mdi_ = zone;
  setCentralWidget(mdi_);

  labelConsultation_ = new QLabel(QStringLiteral("Consultation"), mdi_->viewport());
  labelConsultation_->setObjectName(QStringLiteral("LabelConsulation"));
  QFont police = labelConsultation_->font();
  police.setItalic(true);
  police.setPixelSize(32);
  labelConsultation_->setFont(police);
  labelConsultation_->move(16, 16);
  labelConsultation_->adjustSize();
  labelConsultation_->hide();

  panelDebug_ = new QLabel(QStringLiteral("debug en cours"), this);
  panelDebug_->setObjectName(QStringLiteral("Paneldebug"));
  panelDebug_->setStyleSheet(QStringLiteral("background: red; color: white; padding: 2px;"));
  panelDebug_->hide();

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
    const char* menu;
  };
  for (const Bouton& b : {Bouton{"ToolButton1", "&Clients", "FicheIndividuelle1"},
                          Bouton{"ToolButtonPassage", "P&assages", "MenuPassagemanuel"},
                          Bouton{"ToolButtonEncaissement", "&Encaissements", "Encaissement1"}}) {
    QAction* a = barreAccesRapide_->addAction(QString::fromUtf8(b.texte));
    a->setObjectName(QString::fromLatin1(b.nom));
    const QString menu = QString::fromLatin1(b.menu);
    connect(a, &QAction::triggered, this, [this, menu] { ExecuterMenu(menu); });
  }
  addToolBar(Qt::TopToolBarArea, barreAccesRapide_);

  const int largeurs[] = {450, 180, 180, 50};
  for (int i = 0; i < 4; ++i) {
    auto* panneau = new QLabel(this);
    panneau->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    panneau->setMinimumWidth(largeurs[i]);
    statusBar()->addWidget(panneau, i == 3 ? 1 : 0);
    panneaux_.append(panneau);
  }
  statusBar()->setObjectName(QStringLiteral("StatusBar1"));

  menuFenetres_ = new QMenu(QStringLiteral("Fenêtres"), this);
  gestion_ = std::make_unique<TgestionForm>(menuFenetres_);
  SetGestionForm(gestion_.get());
  // The application log, once per run (Alt+F10 keeps it).
  if (!ApplicationLog()) {
    auto* log = new TLogger(nullptr, QDir(dossierReglages).filePath(QStringLiteral("LogClient.txt")), 6);
    log->DateMode = true;
    SetApplicationLog(log);
  }
  Reappliquer(contexte_);

  timerStart_ = new QTimer(this);
  timerStart_->setObjectName(QStringLiteral("TimerStart"));
  timerStart_->setSingleShot(true);
  timerStart_->setInterval(200);
  connect(timerStart_, &QTimer::timeout, this, &TFClientMain::TimerStart);
  timerStart_->start();
  timerRelance_ = new QTimer(this);
  timerRelance_->setObjectName(QStringLiteral("Timerrelance"));
  timerRelance_->setSingleShot(true);
  timerRelance_->setInterval(800);
  connect(timerRelance_, &QTimer::timeout, this, &TFClientMain::TimerRelance);
}

TFClientMain::~TFClientMain() {
  // Child windows unregister while the registry still exists.
  for (QMdiSubWindow* w : mdi_->subWindowList()) delete w;
  if (GestionForm() == gestion_.get()) SetGestionForm(nullptr);
  // The logs are flushed; errors here are of no use to anyone.
  if (TLogger* log = ApplicationLog()) {
    SetApplicationLog(nullptr);
    log->Flush();
    delete log;
  }
  if (TLogger* diagnostic = DiagnosticLog()) diagnostic->Flush();
}

void TFClientMain::TimerStart() {
  timerStart_->stop();
  if (contexte_.ConsultationEtats) return;
  auto afficher = [this](const QString& m) {
    if (services_.AfficherMessage) services_.AfficherMessage(m);
  };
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
      if (!pass.isEmpty() && !services_.DemanderMotPasse(pass)) {
        afficher(QStringLiteral("Mot de passe invalide, l'application va être arrêtée"));
        if (services_.Quitter) services_.Quitter();
        return;
      }
    }
    if (services_.VerifierParametres) {
      try {
        services_.VerifierParametres();
      } catch (const std::exception& e) {
        afficher(QString::fromUtf8(e.what()));
        ExecuterMenu(QStringLiteral("Paramtresgnraux1"));
      }
    }
    if (services_.CompleterValeursNulles) services_.CompleterValeursNulles();
  } catch (const std::exception& e) {
    afficher(QString::fromUtf8(e.what()));
  }
}

void TFClientMain::TimerRelance() {
  timerRelance_->stop();
  if (!services_.MenuRelance.isEmpty()) ExecuterMenu(services_.MenuRelance);
}

void TFClientMain::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const bool alt = event->modifiers() & Qt::AltModifier;
  if (key == Qt::Key_F1 && services_.Aide) services_.Aide(1);
  else if (key == Qt::Key_F3) ExecuterMenu(QStringLiteral("Choisirunindividu1"));
  else if (key == Qt::Key_F4) ExecuterMenu(QStringLiteral("Nouvelleimagedefond1"));
  else if (key == Qt::Key_F10 && alt) {
    ContexteMenus c = contexte_;
    c.Debug = !c.Debug;
    Reappliquer(c);
  } else if (key == Qt::Key_F11 && services_.CommandeTest) services_.CommandeTest();
  else if (!event->text().isEmpty() && event->text().at(0).isDigit() && services_.ChiffreBadge)
    services_.ChiffreBadge(event->text().at(0));
  else {
    QMainWindow::keyPressEvent(event);
    return;
  }
  event->accept();
}

void TFClientMain::Reappliquer(const ContexteMenus& contexte) {
  contexte_ = contexte;
  menus_ = MenuModel();
  choix_ = AppliquerReglesCreation(contexte_, menus_);
  AppliquerReglesAffichage(contexte_, menus_, choix_);
  construireMenus();
  appliquerChoix();
}

void TFClientMain::construireMenus() {
  menuBar()->clear();
  actions_.clear();
  const QVector<MenuItem>& items = menus_.Items();
  std::function<void(int, QMenu*)> ajouter = [&](int i, QMenu* parent) {
    const MenuItem& item = items[i];
    QAction* action = nullptr;
    if (item.Name == QLatin1String("Fenetres1")) {
      menuFenetres_->setTitle(item.Caption);
      action = parent ? parent->addMenu(menuFenetres_) : menuBar()->addMenu(menuFenetres_);
    } else if (!item.Children.isEmpty()) {
      auto* sous = new QMenu(item.Caption, parent ? static_cast<QWidget*>(parent) : menuBar());
      sous->setObjectName(item.Name);
      action = parent ? parent->addMenu(sous) : menuBar()->addMenu(sous);
      for (int c : item.Children) ajouter(c, sous);
    } else {
      action = parent ? parent->addAction(item.Caption) : menuBar()->addAction(item.Caption);
      const QString nom = item.Name;
      connect(action, &QAction::triggered, this, [this, nom] { ExecuterMenu(nom); });
    }
    action->setObjectName(item.Name);
    action->setVisible(item.Visible);
    if (!item.Name.isEmpty()) actions_.insert(item.Name, action);
  };
  for (int i : menus_.Roots(choix_.JeuMenus)) ajouter(i, nullptr);
}

void TFClientMain::appliquerChoix() {
  auto* zone = static_cast<ZoneMdi*>(mdi_);
  QPixmap image;
  if (choix_.ImageFond && !choix_.FichierImageFond.isEmpty()) {
    const QString chemin = QFileInfo(choix_.FichierImageFond).isAbsolute()
                               ? choix_.FichierImageFond
                               : QDir(dossierProgramme_).filePath(choix_.FichierImageFond);
    image.load(chemin);  // a picture that cannot be loaded is ignored
  }
  zone->SetImage(image);
  if (choix_.Couleur) {
    const quint32 c = *choix_.Couleur;
    mdi_->setBackground(QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF));
  }
  labelConsultation_->setVisible(choix_.LabelConsultation);
  panelDebug_->setVisible(choix_.PanelDebug);
  barreAccesRapide_->setVisible(choix_.BarreAccesRapide);
  if (QAction* a = barreAccesRapide_->findChild<QAction*>(QStringLiteral("ToolButtonEncaissement")))
    a->setVisible(choix_.BoutonEncaissements);
  for (int i = 0; i < panneaux_.size(); ++i) {
    panneaux_[i]->setText(i < choix_.Panneaux.size() ? choix_.Panneaux[i] : QString());
    panneaux_[i]->setVisible(!choix_.PanneauUnique || i == 0);
  }
  panneaux_[1]->setStyleSheet(choix_.PoliceStatutRouge ? QStringLiteral("color: red;") : QString());
}

void TFClientMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  buttonNothing_->setFocus();
  if (!services_.MenuRelance.isEmpty()) timerRelance_->start();
}

QAction* TFClientMain::Action(const QString& nom) const { return actions_.value(nom); }

QLabel* TFClientMain::Panneau(int i) const { return panneaux_.value(i); }

void TFClientMain::ExecuterMenu(const QString& nom) {
  const MenuItem* item = menus_.Find(nom);
  if (!item) return;
  const auto it = commandes().constFind(item->Handler);
  if (it != commandes().constEnd()) {
    it.value()(*this, item->Caption);
    return;
  }
  // Not built yet: the placeholder, one per command.
  OpenMdiForm(QStringLiteral("T") + (item->Handler.isEmpty() ? item->Name : item->Handler), item->Caption);
}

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

QWidget* TFClientMain::OpenMdiForm(const QString& classe, const QString& libelle) {
  return OpenMdiFormOnRecord(classe, libelle, 0, -1);
}

QWidget* TFClientMain::OpenMdiFormOnRecord(const QString& classe, const QString& libelle, int mode, int id) {
  if (gestion_->EstOuverte(classe)) {
    gestion_->Activer(classe, false, id);
    return gestion_->GetFenetre(classe);
  }
  if (const FabriqueFenetre* f = TrouverClasseFenetre(classe))
    return ajouterFenetre(f->Creer(mode, id), f->Genre == GenreFenetre::Editeur);
  return ajouterFenetre(CreerFenetreAttente(classe, libelle, GenreFenetre::Editeur), true);
}
