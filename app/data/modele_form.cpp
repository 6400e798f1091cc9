#include "app/data/modele_form.h"
#include "app/data/nav_frame.h"
#include "app/data/scroll_handler.h"
#include "app/session/dm_login.h"
#include "app/session/droits_actions.h"
#include "app/data/nav_droits.h"
#include "foundation/common/messages.h"
#include "foundation/data/dataset_utils.h"
#include "foundation/data/help.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui/skin_unit.h"
#include "platform/data/client_dataset.h"
#include <QtCore/QEventLoop>
#include <optional>
#include <QtGui/QAction>
#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

TFrmModele::TFrmModele(const Creation& creation, QWidget* parent) : QWidget(parent) {
  if (creation.NonMDI) {
    // A normal window, hidden until its opener shows it modally.
    CreationNonMDI = true;
    NonMDI = true;
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    IdEnregistrement = creation.Id;
  } else {
    Mode = creation.Mode;
    Consultation = Mode == 0;
    if (Mode == 0) IdEnregistrement = creation.Id;
    setAttribute(Qt::WA_DeleteOnClose);
  }
  setWindowTitle(QStringLiteral("Model_Form"));

  PanelNotAllowed = new QLabel(QStringLiteral("Vous n'avez pas accés à cette fenêtre"), this);
  PanelNotAllowed->setObjectName(QStringLiteral("PanelNotAllowed"));
  PanelNotAllowed->setAlignment(Qt::AlignCenter);
  PanelNotAllowed->setWordWrap(true);
  PanelNotAllowed->setAutoFillBackground(true);
  QPalette p = PanelNotAllowed->palette();
  p.setColor(QPalette::Window, QColor(0, 255, 0));
  PanelNotAllowed->setPalette(p);
  QFont f = PanelNotAllowed->font();
  f.setBold(true);
  f.setPixelSize(16);
  PanelNotAllowed->setFont(f);
  PanelNotAllowed->hide();

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  auto action = [this](const char* nom, const QString& texte, QKeySequence touches, int quoi) {
    auto* a = new QAction(texte, this);
    a->setObjectName(QLatin1String(nom));
    a->setShortcut(touches);
    // Active while the focus is in this form only: two open forms never
    // claim the same keys at once.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(a, &QAction::triggered, this, [this, quoi] { actionEdition(quoi); });
    addAction(a);
    PopupMenu1->addAction(a);
    return a;
  };
  Copier1 = action("Copier1", QStringLiteral("&Copier"), QKeySequence(Qt::CTRL | Qt::Key_C), 0);
  Coller1 = action("Coller1", QStringLiteral("Cou&per"), QKeySequence(Qt::CTRL | Qt::Key_X), 1);
  Coller2 = action("Coller2", QStringLiteral("Co&ller"), QKeySequence(Qt::CTRL | Qt::Key_V), 2);
  PopUpEspace1 = PopupMenu1->addSeparator();
  PopUpEspace1->setObjectName(QStringLiteral("PopUpEspace1"));
  Toutselectionner1 = action("Toutselectionner1", QStringLiteral("&Tout sélectionner"), QKeySequence(Qt::CTRL | Qt::Key_A), 3);
}

TFrmModele::~TFrmModele() {
  // The data modules outlive the form: its handler must not stay on their dataset.
  RetirerGestionnaireDefilement(MasterCDS, this);
  if (GestionForm()) GestionForm()->Retirer(this);
}

// ------------------------------------------------------------ creation, showing

void TFrmModele::FormCreate() {
  // The size the descendant gave is the form's for good.
  setFixedSize(size());
  if (GestionForm()) GestionForm()->Ajouter(this);
  Consultation = true;
  TNavFrame* trouve = nullptr;
  for (TNavFrame* frame : findChildren<TNavFrame*>())
    if (frame->objectName().compare(QLatin1String("navframe1"), Qt::CaseInsensitive) == 0) {
      trouve = frame;
      break;
    }
  SetNavFrame(trouve);
  ecouterClavier(this);
}

void TFrmModele::SetNavFrame(TNavFrame* frame) {
  NavFrame = frame;
  if (!frame) return;
  if (DataSet* ds = frame->Navigateur->GetDataSet()) {
    RetirerGestionnaireDefilement(MasterCDS, this);
    MasterCDS = ds;
    installerDefilement(ds);
  }
  frame->SetCouleurEtat(0);
}

void TFrmModele::SetMasterDataSet(DataSet* dataSet) {
  if (MasterCDS != dataSet) RetirerGestionnaireDefilement(MasterCDS, this);
  MasterCDS = dataSet;
  if (!dataSet) return;
  installerDefilement(dataSet);
  if (NavFrame) NavFrame->SetDataSet(dataSet);
}

void TFrmModele::installerDefilement(DataSet* ds) {
  InstallerGestionnaireDefilement(*ds, this, [this](DataSet& d) { MasterCDSChange(d); });
}

void TFrmModele::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!tailleAjustee_) {
    // Shown the first time, with the controls its creation kept: never
    // smaller than they need (a smaller size would squeeze them over one another).
    tailleAjustee_ = true;
    if (QLayout* l = layout()) {
      l->activate();
      const QSize taille = size().expandedTo(minimumSizeHint());
      if (taille != size()) setFixedSize(taille);
    }
  }
  if (QMdiSubWindow* cadre = CadreMdi(); cadre && !cadreAjuste_) {
    // The sub-window takes the form's fixed size and keeps it: its least
    // size around the form (a size hint would be the layout's wish, larger
    // than the form, which would then float in the middle of its frame).
    cadreAjuste_ = true;
    if (QLayout* l = cadre->layout()) l->activate();
    cadre->setFixedSize(cadre->minimumSizeHint());
  }
  FormShow();
}

void TFrmModele::FormShow() {
  if (CreationNonMDI) return;
  Fermeture = false;
  AppliquerSkin();
}

QMdiSubWindow* TFrmModele::CadreMdi() const { return qobject_cast<QMdiSubWindow*>(parentWidget()); }

bool TFrmModele::ShowModal() {
  MontrerModal(this);
  return ResultatModal;
}

void MontrerModal(QWidget* fenetre) {
  if (!fenetre) return;
  if (auto* dialogue = qobject_cast<QDialog*>(fenetre)) {
    dialogue->exec();
    return;
  }
  QPointer<QWidget> garde(fenetre);
  QEventLoop boucle;
  // Hidden (closed) or deleted: the modal showing ends. A close the window
  // refuses (a record being typed) leaves it shown and modal.
  struct Fin : QObject {
    QEventLoop* boucle;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Hide) boucle->quit();
      return false;
    }
  } fin;
  fin.boucle = &boucle;
  fenetre->installEventFilter(&fin);
  QObject::connect(fenetre, &QObject::destroyed, &boucle, &QEventLoop::quit);
  const Qt::WindowModality avant = fenetre->windowModality();
  fenetre->setWindowModality(Qt::ApplicationModal);
  fenetre->show();
  if (fenetre->isVisible()) boucle.exec(QEventLoop::DialogExec);
  if (garde) {
    garde->removeEventFilter(&fin);
    garde->setWindowModality(avant);
  }
}

// ------------------------------------------------------------ closing

void TFrmModele::closeEvent(QCloseEvent* event) {
  bool fermer = true;
  FormClose(fermer);
  if (!fermer) {
    event->ignore();
    return;
  }
  event->accept();
  // Closed from the form itself (Escape, the registry): its frame goes too.
  if (QMdiSubWindow* cadre = CadreMdi()) cadre->close();
}

void TFrmModele::FormClose(bool& fermer) {
  Fermeture = true;
  if (NavFrame && NavFrame->Etat != 0) {
    AfficheMessage(QStringLiteral("La fiche est en cours de saisie. Valider ou annuler puis fermer. ! "));
    fermer = false;
  }
}

// ------------------------------------------------------------ keys

void TFrmModele::ecouterClavier(QObject* objet) {
  objet->installEventFilter(this);
  for (QObject* enfant : objet->children())
    if (enfant->isWidgetType()) ecouterClavier(enfant);
}

bool TFrmModele::eventFilter(QObject* watched, QEvent* event) {
  if (watched == this && event->type() == QEvent::ParentChange) {
    // Put into the MDI area's sub-window: a title and a close button only.
    if (QMdiSubWindow* cadre = CadreMdi())
      cadre->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowCloseButtonHint);
  } else if (event->type() == QEvent::ChildAdded) {
    QObject* enfant = static_cast<QChildEvent*>(event)->child();
    if (enfant->isWidgetType()) ecouterClavier(enfant);
  } else if (event->type() == QEvent::KeyPress) {
    // Keys of this form only: a popup or a window of its own that a control
    // opened keeps its keys.
    for (auto* w = qobject_cast<QWidget*>(watched); w && w != this; w = w->parentWidget())
      if (w->isWindow()) return QWidget::eventFilter(watched, event);
    if (ToucheFiche(static_cast<QKeyEvent*>(event)->key())) return true;
    if (touche(static_cast<QKeyEvent*>(event))) return true;
  }
  return QWidget::eventFilter(watched, event);
}

bool TFrmModele::ToucheFiche(int) { return false; }

bool TFrmModele::touche(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      close();
      return true;
    case Qt::Key_F1:
      if (HelpContext >= 1) THelp::AfficherAideID(HelpContext, true);
      else THelp::AfficherAideNom(GetCleAide(), true);
      return true;
    case Qt::Key_F3:
      // As its button, greyed while a record is typed: a search would move
      // the record being typed, and its next save would land elsewhere.
      if (!NavFrame || NavFrame->Etat == 0) NavFrame1RechercheClick();
      return true;
    case Qt::Key_F5:
      RafraichirMaster();
      return true;
    default:
      return false;
  }
}

void TFrmModele::contextMenuEvent(QContextMenuEvent* event) {
  // A child that opens its own menu on the press (the photo frame) has it
  // showing when the event reaches the form: the form's menu would cover it.
  if (QApplication::activePopupWidget()) {
    event->accept();
    return;
  }
  PopupMenu1->popup(event->globalPos());
}

void TFrmModele::actionEdition(int quoi) {
  QWidget* w = QApplication::focusWidget();
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    if (quoi == 0) e->copy();
    else if (quoi == 1) e->cut();
    else if (quoi == 2) e->paste();
    else e->selectAll();
  } else if (auto* t = qobject_cast<QPlainTextEdit*>(w)) {
    if (quoi == 0) t->copy();
    else if (quoi == 1) t->cut();
    else if (quoi == 2) t->paste();
    else t->selectAll();
  } else if (auto* r = qobject_cast<QTextEdit*>(w)) {
    if (quoi == 0) r->copy();
    else if (quoi == 1) r->cut();
    else if (quoi == 2) r->paste();
    else r->selectAll();
  } else if (auto* s = qobject_cast<QAbstractSpinBox*>(w); s && quoi == 3) {
    s->selectAll();
  }
}

void TFrmModele::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (NonAutorise) PanelNotAllowed->setGeometry(rect());
}

// ------------------------------------------------------------ operations

void TFrmModele::NavFrame1AnnulerClick() {
  if (NavFrame) NavFrame->AnnulerClick();
}

void TFrmModele::NavFrame1ValiderClick() {
  if (NavFrame) NavFrame->ValiderClick();
}

void TFrmModele::NavFrame1RechercheClick() {
  if (NavFrame) NavFrame->RechercheClick();
}

void TFrmModele::MasterCDSChange(DataSet&) {
  if (!Fermeture && NavFrame) NavFrame->SynchroniserComboListe();
}

void TFrmModele::FermerAutresFenetres() {
  if (GestionForm()) GestionForm()->FermerAutresFenetres(objectName());
}

void TFrmModele::RafraichirMaster() {
  if (!MasterCDS || !MasterCDS->Active()) return;
  if (MasterCDS->IsEditing() || MasterCDS->ChangeCount() > 0) {
    AfficheMessage(MessageRafraichissementImpossible());
    return;
  }
  if (auto* cds = dynamic_cast<ClientDataSet*>(MasterCDS.data())) ReopenKeepingId(*cds);
}

QString TFrmModele::MessageRafraichissementImpossible() {
  return QStringLiteral("Validez ou annulez la saisie en cours avant de rafraîchir la fenêtre.");
}

void TFrmModele::ActiverControles(bool actif) { ::ActiverControles(this, actif); }

void TFrmModele::AppliquerSkin() {
  ApplySkinToForm(this, QStringLiteral("FormEnfant"));
  if (NavFrame) NavFrame->AppliquerSkin();
}

void TFrmModele::SetIdEnregistrement(int id) { IdEnregistrement = id; }

void TFrmModele::SetEtatFenetre(Qt::WindowStates etat) {
  if (!(etat & Qt::WindowMinimized)) AppliquerSkin();
  QWidget* cadre = CadreMdi() ? static_cast<QWidget*>(CadreMdi()) : this;
  cadre->setWindowState(etat);
}

QString TFrmModele::GetCleAide() const { return CleAide.isEmpty() ? windowTitle() : CleAide; }

void TFrmModele::AppliquerDroits(quint8 domaine) {
  // 1. Without logins every right is granted.
  if (!DMLogin || !DMLogin->LoginActif()) return;
  setProperty("domaineDroits", int(domaine));
  if (NavFrame) {
    // The action a button makes: its own, or for "Valider" the add or the
    // change it ends; "Annuler" ends an add whose row may be stored already.
    const auto actionBouton = [this](QAbstractButton* b, bool annulation) -> std::optional<ActionDroit> {
      if (!NavFrame) return std::nullopt;
      if (b == NavFrame->Ajouter) return ActionDroit::Ajouter;
      if (b == NavFrame->Modifier) return ActionDroit::Modifier;
      if (b == NavFrame->Supprimer) return ActionDroit::Supprimer;
      if (b == NavFrame->Valider || (annulation && b == NavFrame->Annuler)) {
        if (NavFrame->Etat == 1) return ActionDroit::Ajouter;
        if (NavFrame->Etat == 2) return ActionDroit::Modifier;
      }
      return std::nullopt;
    };
    const auto domaineFenetre = [this]() -> std::optional<quint8> {
      bool ok = false;
      const int d = property("domaineDroits").toInt(&ok);
      return ok && d >= 0 ? std::optional<quint8>(quint8(d)) : std::nullopt;
    };
    DefinirAutorisationBoutons(*NavFrame, [actionBouton, domaineFenetre](QAbstractButton* b) {
      const std::optional<ActionDroit> action = actionBouton(b, false);
      const std::optional<quint8> d = domaineFenetre();
      if (!action || !d || DroitAccorde(*d, *action)) return true;
      AfficheMessage(MessageDroitRefuse(*action));
      return false;
    });
    // Its handler runs inside that action: the data layer judges the
    // writes to the domain's tables by its right, whatever their kind.
    DefinirExecutionBoutons(*NavFrame, [actionBouton, domaineFenetre](QAbstractButton* b,
                                                                        const std::function<void()>& handler) {
      const std::optional<ActionDroit> action = actionBouton(b, true);
      const std::optional<quint8> d = domaineFenetre();
      if (!action || !d) return handler();
      const ActionEnregistrement portee(*d, ActionEnCours::Genre(*action));
      handler();
    });
  }
  // 2.
  const TDroits d = DMLogin->GetDroitsDomaine(domaine);
  // 3.
  if (d.Aucun) {
    NonAutorise = true;
    PanelNotAllowed->setGeometry(rect());
    PanelNotAllowed->show();
    PanelNotAllowed->raise();
  }
  // 4.
  if (d.Tout) return;
  // 5. Shrunk rather than hidden: no later update brings them back.
  if (!NavFrame) return;
  if (!d.Ajouter) NavFrame->Ajouter->Refuser();
  if (!d.Modifier) NavFrame->Modifier->Refuser();
  if (!d.Supprimer) NavFrame->Supprimer->Refuser();
}
