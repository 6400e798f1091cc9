/*
 * Opens the program's windows one after the other, presses what a user could press in them and
 * records the results in a report. Balayer opens a window and visiter works it: actions lists what
 * can be pressed, declencher presses it. A modal window blocks its opener inside exec(), so a
 * repeating timer (surveiller) finds the active dialog or pop-up menu and passes it to traiter,
 * which may call visiter again while the first press is still on the stack. The current report,
 * path and depth are members shared by these nested calls, so visiter saves the path and depth and
 * puts them back.
 */
#include "program/balayage_fenetres.h"
#include "app/client_main.h"
#include "app/gestion_form.h"
#include "foundation/ui/file_dialogs.h"
#include "platform/base/message_exception.h"
#include "platform/base/user_interaction.h"
#include "platform/report_ui/report_preview.h"
#include "program/menu_commandes.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtGui/QDesktopServices>
#include <QtGui/QKeyEvent>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidgetAction>
#include <algorithm>

namespace {

// Captions are compared and reported without accelerator marks or uneven spacing: "&Fermer"
// becomes "Fermer", and "A && B" becomes "A B".
QString sansEsperluette(QString texte) { return texte.remove(QLatin1Char('&')).simplified(); }

// Two pairs Mode/1 and Id/2 give "Mode=1;Id=2"; a value with no text form leaves nothing after its
// "=".
QString valeursTexte(const QList<QPair<QByteArray, QVariant>>& valeurs) {
  QStringList l;
  for (const auto& [nom, v] : valeurs) l << QString::fromLatin1(nom) + QLatin1Char('=') + v.toString();
  return l.join(QLatin1Char(';'));
}

// `o` is in `w` itself, not in a window within it.
bool dansFenetre(const QWidget* o, const QWidget* w) {
  // The walk stops at `w` before testing isWindow() on it, since `w` is normally a window itself.
  // A different window met on the way up means that `o` belongs to a dialog parented to `w`, which
  // is swept separately.
  for (const QWidget* p = o; p && p != w; p = p->parentWidget())
    if (p->isWindow()) return false;
  return true;
}

// The controls Qt builds inside its own widgets (calendar, spin box, tab bar
// scrollers...): not actions of the window.
bool interne(const QObject* o) {
  if (o->objectName().startsWith(QLatin1String("qt_")) || o->objectName().startsWith(QLatin1String("_q_"))) return true;
  // Starts at the parent, so a combo box is not internal but the list view of its drop-down is.
  for (const QObject* p = o->parent(); p; p = p->parent())
    if (qobject_cast<const QTabBar*>(p) || qobject_cast<const QCalendarWidget*>(p) ||
        qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p) ||
        qobject_cast<const QScrollBar*>(p) || qobject_cast<const QLineEdit*>(p))
      return true;
  return false;
}

// The buttons that close their window: tried last.
bool fermeture(const QString& nom, const QString& texte) {
  // Matched anywhere and without regard to case, in the object name or the caption: "ButtonFermer"
  // is caught even if its caption is only an icon.
  static const QRegularExpression motif(QStringLiteral("fermer|quitter|annuler|sortir|close|cancel|abandon"),
                                        QRegularExpression::CaseInsensitiveOption);
  return motif.match(nom).hasMatch() || motif.match(texte).hasMatch();
}

// Snapshot taken before an action, for fermerAutour to compare with afterwards. The pointers are
// guarded because the action may destroy windows that are in the list. A window can appear twice,
// which does no harm to a membership test.
QList<QPointer<QWidget>> fenetresVisibles(TFClientMain& principale) {
  QList<QPointer<QWidget>> l;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) l << w;
  for (QWidget* w : principale.Gestion().Fenetres()) l << w;
  return l;
}

// sendEvent delivers at once, so whatever the key sets off, a whole dialog included, has finished
// when this returns.
void cle(QEvent::Type type, QWidget* w, int touche) {
  QKeyEvent e(type, touche, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

}  // namespace

// Also the key that tells two entries of the same class apart: class X opened with Mode=1 and with
// Mode=2 gives "X [Mode=1]" and "X [Mode=2]". The sweep uses it as the root of its paths.
QString FenetreRegistre::Nom() const {
  return Valeurs.isEmpty() ? Classe : Classe + QStringLiteral(" [") + valeursTexte(Valeurs) + QLatin1Char(']');
}

// Takes the windows opened by commands first, with the values their command gives, then the
// registered classes that no command opens.
std::vector<FenetreRegistre> FenetresRegistre() {
  std::vector<FenetreRegistre> r;
  QSet<QString> vues;
  QSet<QString> classesCommandes;
  for (const DefinitionCommande& d : CommandesFenetres()) {
    const QString classe = QString::fromLatin1(d.Classe);
    // A command whose class has no registered factory is passed over, as there would be nothing to
    // open.
    if (!TrouverClasseFenetre(classe)) continue;
    FenetreRegistre f;
    f.Classe = classe;
    f.Genre = d.Genre;
    f.Handler = QString::fromLatin1(d.Handler);
    f.Libelle = classe;
    f.Valeurs = ValeursCommande(d, Clic{});
    classesCommandes << classe;
    // Two commands opening the same class with the same values count as one window, and the first
    // one supplies the handler. With different values both are kept.
    if (vues.contains(f.Nom())) continue;
    vues << f.Nom();
    r.push_back(std::move(f));
  }
  for (const QString& classe : ClassesFenetresEnregistrees()) {
    if (classesCommandes.contains(classe)) continue;
    FenetreRegistre f;
    f.Classe = classe;
    f.Genre = TrouverClasseFenetre(classe)->Genre;
    f.Libelle = classe;
    r.push_back(std::move(f));
  }
  // Sorted by name, so that the order of the sweep does not follow the order of the commands or
  // registrations.
  std::stable_sort(r.begin(), r.end(), [](const FenetreRegistre& a, const FenetreRegistre& b) { return a.Nom() < b.Nom(); });
  return r;
}

// The user's answers: "Oui" (else OK) to every question, the proposed choice.
class BalayageFenetres::Interaction : public IUserInteraction {
public:
  explicit Interaction(BalayageFenetres& b) : b_(b), portee_(this) {}
  void showMessage(const QString& text, const QString&, MessageKind, int) override { b_.noter(QStringLiteral("message : ") + text); }
  int ask(const QString& text, const QString&, int buttons, int) override {
    b_.noter(QStringLiteral("question : ") + text);
    if (buttons & MsgButton::Oui) return MsgButton::Oui;
    if (buttons & MsgButton::OK) return MsgButton::OK;
    // Keeps the lowest set bit, so the answer is one button that was really offered: 12 (binary
    // 1100) gives 4. With no button at all it gives 0.
    return buttons & -buttons;
  }
  int choose(const QString& text, const QString&, const QStringList&, int current) override {
    b_.noter(QStringLiteral("choix : ") + text);
    // A negative index means that nothing was proposed; the first choice is taken then.
    return current < 0 ? 0 : current;
  }
  void systemMessage(const QString& text, const QString&, MessageKind) override { b_.noter(QStringLiteral("message : ") + text); }
  int systemQuestion(const QString& text, const QString&, int buttons) override {
    // Goes through ask() so that both kinds of question follow the same order of answers and leave
    // the same journal line.
    return ask(text, QString(), buttons, 0);
  }
  ReconcileAction reconcile(const ReconcileRequest& request) override {
    b_.noter(QStringLiteral("ligne refusée : ") + request.errorText);
    return ReconcileAction::Cancel;
  }
  void progressBegin(const QString&, const QString&, int, int, bool) override {}
  void progressStep(int, const QString&) override {}
  // Long operations are left to run to their end.
  bool progressCancelled() override { return false; }
  void progressEnd() override {}

private:
  BalayageFenetres& b_;
  // Declared after b_, so it is built once b_ is bound and destroyed before the rest of the
  // object.
  ScopedUserInteraction portee_;
};

// One thing to press in a window, found by actions() and carried out by declencher(). `touche` is
// used by Grille only and `entree` by Popup only.
struct BalayageFenetres::Action {
  enum Genre { Bouton, ActionQt, Popup, Grille };
  Genre genre = Bouton;
  QString cle;  // the same in each opening of the window
  QString nom;
  // Guarded, because an earlier action of the same list may have destroyed the object.
  QPointer<QObject> objet;
  int touche = 0;
  QString entree;  // the pop-up's entry
};

BalayageFenetres::BalayageFenetres(TFClientMain& fenetre, Options options)
    : fenetre_(fenetre), options_(std::move(options)), interaction_(std::make_unique<Interaction>(*this)) {
  // Answers the program's file requests without showing a dialog. Only the file name of the
  // proposal is kept, so that the result lies in DossierFichiers.
  FileDialogs::setChooser([this](QWidget*, const FileDialogs::Request& r) {
    noter(QStringLiteral("fichier : ") + r.caption);
    if (r.kind == FileDialogs::Request::Folder) return options_.DossierFichiers;
    QString nom = QFileInfo(r.proposed).fileName();
    if (nom.isEmpty()) nom = QStringLiteral("fichier");
    // The suffix is added only when the name has none: with "pdf" as default, "bilan" becomes
    // "bilan.pdf" and "bilan.txt" stays as it is.
    if (!r.defaultSuffix.isEmpty() && QFileInfo(nom).suffix().isEmpty()) nom += QLatin1Char('.') + r.defaultSuffix;
    return QDir(options_.DossierFichiers).filePath(nom);
  });
  // The timer keeps firing inside the nested event loop of an exec(), which is what lets the sweep
  // act while the call that opened a dialog is blocked.
  garde_.setInterval(30);
  QObject::connect(&garde_, &QTimer::timeout, [this] { surveiller(); });
  garde_.start();
}

BalayageFenetres::~BalayageFenetres() {
  garde_.stop();
  // The chooser captured `this` and must not outlive the object.
  FileDialogs::setChooser(nullptr);
}

void BalayageFenetres::noter(const QString& texte) {
  // Without a report, that is outside Balayer, the note is dropped.
  if (rapport_) rapport_->Journal << (cheminCourant_.isEmpty() ? texte : cheminCourant_ + QStringLiteral(" : ") + texte);
}

// The clock is invalid until the first call to Balayer, and no delay can have passed then.
// Afterwards it measures the time since the current window's sweep began, reopenings included.
bool BalayageFenetres::delaiDepasse() const { return horloge_.isValid() && horloge_.elapsed() > options_.DelaiFenetreMs; }

void BalayageFenetres::apres(const QString& chemin, const QString& action) {
  if (ApresAction) ApresAction(chemin, action);
}

// Sweeps one window, reopening it as long as one of its actions closes it before the rest are
// tried. An Editeur is visited directly from here; the others are visited from traiter, while the
// opening call below is blocked.
RapportFenetre BalayageFenetres::Balayer(const FenetreRegistre& fenetre) {
  RapportFenetre rapport;
  rapport_ = &rapport;
  courante_ = &fenetre;
  horloge_.restart();
  dialoguesVus_.clear();
  // Kept across reopenings, so that each one resumes where the last stopped: if the first action
  // closes the window, the second opening skips it and goes on with the next.
  QSet<QString> faites;
  const QString racine = fenetre.Nom();
  cheminCourant_ = racine;
  profondeur_ = 0;
  // The first opening is not a reopening: ReouverturesMax = 3 allows four openings.
  for (int ouverture = 0; ouverture <= options_.ReouverturesMax && !delaiDepasse(); ++ouverture) {
    const QList<QPointer<QWidget>> avant = fenetresVisibles(fenetre_);
    cible_ = nullptr;
    cibleVue_ = false;
    cibleFermee_ = false;
    faitesCible_ = &faites;
    if (fenetre.Genre == GenreFenetre::Editeur) {
      QWidget* w = nullptr;
      try {
        w = fenetre_.OpenMdiForm(fenetre.Classe, fenetre.Libelle);
      } catch (const std::exception& e) {
        noter(QStringLiteral("erreur à l'ouverture : ") + MessageException(e));
      }
      // Reported even when the opening failed, so that what happened before the failure is not put
      // down to a later action.
      if (ouverture == 0) apres(racine, QStringLiteral("ouverture"));
      if (!w || !w->isVisible()) break;
      rapport.Ouverte = true;
      QPointer<QWidget> pw = w;
      if (FenetreMontree) FenetreMontree(racine, w);
      bool fermee = false;
      visiter(w, racine, 0, faites, fermee);
      if (pw) {
        pw->close();
        // Carries out now the deletions that close() may have put off, so that their effects are
        // reported under "fermeture" and not under the next step.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!faites.contains(QStringLiteral("fermeture"))) {
          faites << QStringLiteral("fermeture");
          apres(racine, QStringLiteral("fermeture"));
        }
      }
      fermerAutour(avant, nullptr);
      // The window was still there when its actions ran out or the time was up, so reopening it
      // would bring nothing.
      if (!fermee) break;
    } else {
      // The window the factory makes is the one to sweep, whatever its C++ class.
      const FabriqueFenetre origine = *TrouverClasseFenetre(fenetre.Classe);
      // The factory is wrapped for the time of the opening to note in creee_ the widget it makes,
      // which traiter then recognizes. `creer` is copied into the lambda, and the original factory
      // is registered again after the call.
      FabriqueFenetre enveloppe = origine;
      enveloppe.Creer = [this, creer = origine.Creer](int mode, int id) {
        QWidget* w = creer(mode, id);
        creee_ = w;
        return w;
      };
      EnregistrerClasseFenetre(fenetre.Classe, enveloppe);
      cibleAttendue_ = true;
      try {
        // For a modal window this returns only once the window is closed: the visit happens inside
        // the call, started by the timer, and leaves its result in cibleVue_ and cibleFermee_.
        OuvrirFenetreCommande(fenetre_, fenetre.Classe, GenreFenetre::Dialogue, fenetre.Libelle, fenetre.Valeurs);
      } catch (const std::exception& e) {
        noter(QStringLiteral("erreur : ") + MessageException(e));
      }
      cibleAttendue_ = false;
      EnregistrerClasseFenetre(fenetre.Classe, origine);
      creee_ = nullptr;
      // When the window did show, traiter has already reported its opening; this covers one that
      // never appeared.
      if (ouverture == 0 && !rapport.Ouverte) apres(racine, QStringLiteral("ouverture"));
      if (!faites.contains(QStringLiteral("fermeture")) && rapport.Ouverte) {
        faites << QStringLiteral("fermeture");
        apres(racine, QStringLiteral("fermeture"));
      }
      fermerAutour(avant, nullptr);
      if (!cibleVue_ || !cibleFermee_) break;
    }
  }
  if (delaiDepasse()) rapport.DelaiDepasse = true;
  faitesCible_ = nullptr;
  courante_ = nullptr;
  // `rapport` is local: the member must not point to it after the return. From then on noter() is
  // silent and traiter closes the dialogs it meets without visiting them.
  rapport_ = nullptr;
  cheminCourant_.clear();
  return rapport;
}

// Lists what can be pressed in `w` at this moment: buttons, QActions, pop-up entries and grid
// keys, with the closing ones at the end. Listing pop-up entries really opens the menus for a
// moment.
std::vector<BalayageFenetres::Action> BalayageFenetres::actions(QWidget* w) {
  std::vector<Action> liste;
  std::vector<Action> dernieres;
  QHash<QString, int> rangs;
  auto ajouter = [&](Action a, bool derniere) {
    // Equal keys are numbered in the order found: "bouton OK", then "bouton OK#1". A key thus
    // designates the same control at a reopening only if the children come in the same order.
    const int rang = rangs[a.cle]++;
    if (rang) a.cle += QStringLiteral("#") + QString::number(rang);
    (derniere ? dernieres : liste).push_back(std::move(a));
  };
  QSet<QAction*> actionsBoutons;
  for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
    // Boxes and radio buttons hold a value rather than start an action.
    if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) continue;
    if (!b->isVisible() || !b->isEnabled() || !dansFenetre(b, w) || interne(b)) continue;
    // Such a button only triggers its QAction, which is left to the QAction pass below so that the
    // same command is not run twice.
    if (auto* t = qobject_cast<QToolButton*>(b); t && t->defaultAction()) {
      actionsBoutons << t->defaultAction();
      continue;
    }
    const QString texte = sansEsperluette(b->text());
    const QString designation = b->objectName().isEmpty() ? texte : b->objectName();
    // With no name, caption or tooltip, the report could not say which button was pressed.
    if (designation.isEmpty() && b->toolTip().isEmpty()) continue;
    Action a;
    a.genre = Action::Bouton;
    a.cle = QStringLiteral("bouton ") + (designation.isEmpty() ? b->toolTip() : designation);
    // Gives "bouton ButtonRecu « Imprimer le reçu »"; the caption is not repeated when it already
    // serves as the designation.
    a.nom = QStringLiteral("bouton ") + (designation.isEmpty() ? b->toolTip() : designation) +
            (texte.isEmpty() || texte == designation ? QString() : QStringLiteral(" « ") + texte + QStringLiteral(" »"));
    a.objet = b;
    ajouter(std::move(a), fermeture(b->objectName(), texte));
  }
  // Widgets with an actions context menu may show QActions owned by something outside `w`, which
  // findChildren misses; they are added here.
  QList<QAction*> qactions = w->findChildren<QAction*>();
  for (QWidget* c : w->findChildren<QWidget*>())
    if (c->contextMenuPolicy() == Qt::ActionsContextMenu && c->isVisible() && dansFenetre(c, w))
      for (QAction* a : c->actions())
        if (!qactions.contains(a)) qactions << a;
  for (QAction* q : qactions) {
    if (q->isSeparator() || !q->isEnabled() || !q->isVisible() || q->menu() || qobject_cast<QWidgetAction*>(q)) continue;
    if (interne(q)) continue;
    const QString texte = sansEsperluette(q->text());
    if (texte.isEmpty()) continue;
    Action a;
    a.genre = Action::ActionQt;
    a.cle = QStringLiteral("action ") + (q->objectName().isEmpty() ? texte : q->objectName());
    a.nom = QStringLiteral("entrée « ") + texte + QStringLiteral(" »");
    a.objet = q;
    ajouter(std::move(a), fermeture(q->objectName(), texte));
  }
  // The pop-up menus shown on request: their entries as they are now.
  for (QWidget* c : w->findChildren<QWidget*>()) {
    if (c->contextMenuPolicy() != Qt::CustomContextMenu || !c->isVisible() || !c->isEnabled() || !dansFenetre(c, w))
      continue;
    popupAttendu_ = true;
    // An empty entreePopup_ means "list the entries, choose none". A menu run with exec() blocks
    // the signal below, and traiter fills entreesVues_ and closes it from the timer. A menu shown
    // with popup() is still open when the signal returns, and is read just after.
    entreePopup_.clear();
    entreesVues_.clear();
    popupVu_ = false;
    try {
      emit c->customContextMenuRequested(QPoint(4, 4));
    } catch (const std::exception& e) {
      noter(QStringLiteral("erreur du menu : ") + MessageException(e));
    }
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      for (QAction* q : menu->actions())
        if (!q->isSeparator() && q->isEnabled() && q->isVisible() && !q->menu()) entreesVues_ << sansEsperluette(q->text());
      menu->close();
    }
    popupAttendu_ = false;
    const QString designation = c->objectName().isEmpty() ? QString::fromLatin1(c->metaObject()->className()) : c->objectName();
    for (const QString& entree : entreesVues_) {
      if (entree.isEmpty()) continue;
      Action a;
      a.genre = Action::Popup;
      a.cle = QStringLiteral("menu ") + designation + QStringLiteral(" : ") + entree;
      a.nom = QStringLiteral("menu de ") + designation + QStringLiteral(" « ") + entree + QStringLiteral(" »");
      a.objet = c;
      a.entree = entree;
      ajouter(std::move(a), false);
    }
  }
  // An empty view is left out, as the keys would have no row to act on. The others give two
  // actions each, Delete and Return.
  for (QAbstractItemView* v : w->findChildren<QAbstractItemView*>()) {
    if (!v->isVisible() || !v->isEnabled() || !dansFenetre(v, w) || interne(v) || !v->model() ||
        v->model()->rowCount() == 0)
      continue;
    const QString designation = v->objectName().isEmpty() ? QString::fromLatin1(v->metaObject()->className()) : v->objectName();
    for (const auto& [touche, nom] : {std::pair{int(Qt::Key_Delete), QStringLiteral("Suppr")},
                                      std::pair{int(Qt::Key_Return), QStringLiteral("Entrée")}}) {
      Action a;
      a.genre = Action::Grille;
      a.cle = QStringLiteral("grille ") + designation + QStringLiteral(" : ") + nom;
      a.nom = QStringLiteral("grille ") + designation + QStringLiteral(" : touche ") + nom;
      a.objet = v;
      a.touche = touche;
      ajouter(std::move(a), false);
    }
  }
  // Closing the window ends the visit, so these come after the rest.
  for (Action& a : dernieres) liste.push_back(std::move(a));
  return liste;
}

// Returns false when the action could no longer be done, and visiter then leaves it out of the
// report. The casts need no test: `genre` was set together with the type of `objet`.
bool BalayageFenetres::declencher(QWidget* w, const Action& a) {
  (void)w;
  if (!a.objet) return false;
  switch (a.genre) {
    case Action::Bouton: {
      auto* b = qobject_cast<QAbstractButton*>(a.objet.data());
      if (!b->isVisible() || !b->isEnabled()) return false;
      // If the click opens a modal dialog, this returns only after that dialog has been handled
      // and closed.
      b->click();
      return true;
    }
    case Action::ActionQt: {
      auto* q = qobject_cast<QAction*>(a.objet.data());
      if (!q->isEnabled()) return false;
      q->trigger();
      return true;
    }
    case Action::Popup: {
      auto* c = qobject_cast<QWidget*>(a.objet.data());
      if (!c->isVisible()) return false;
      popupAttendu_ = true;
      // The menu is requested again, this time with an entry to choose: traiter presses it, called
      // by the timer if the menu blocks or directly below if it does not.
      entreePopup_ = a.entree;
      popupVu_ = false;
      emit c->customContextMenuRequested(QPoint(4, 4));
      if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) traiter(menu);
      popupAttendu_ = false;
      entreePopup_.clear();
      return popupVu_;
    }
    case Action::Grille: {
      auto* v = qobject_cast<QAbstractItemView*>(a.objet.data());
      if (!v->isVisible() || !v->model() || v->model()->rowCount() == 0) return false;
      // The keys act on the current row, so there must be one.
      if (!v->currentIndex().isValid()) v->setCurrentIndex(v->model()->index(0, 0));
      v->setFocus();
      cle(QEvent::KeyPress, v, a.touche);
      if (v) cle(QEvent::KeyRelease, v, a.touche);
      return true;
    }
  }
  return false;
}

// Presses what `w` offers and has not yet been pressed according to `faites`. Sets `fermee` when
// the window went away with part of the list still ahead, which is Balayer's signal to reopen it.
void BalayageFenetres::visiter(QWidget* w, const QString& chemin, int profondeur, QSet<QString>& faites, bool& fermee) {
  QPointer<QWidget> pw = w;
  fermee = false;
  // The grids on their first row, as a user picks one before acting on it.
  for (QAbstractItemView* v : w->findChildren<QAbstractItemView*>())
    if (v->isVisible() && v->model() && v->model()->rowCount() > 0 && !v->currentIndex().isValid() && !interne(v))
      v->setCurrentIndex(v->model()->index(0, 0));
  // The second pass picks up what the first one made visible or enabled. It is skipped when the
  // first pressed nothing new.
  for (int passe = 0; passe < 2; ++passe) {
    bool nouvelle = false;
    // Saved because this may be a visit nested in another one, whose path and depth must be found
    // again when its own action returns.
    const QString cheminAvant = cheminCourant_;
    const int profondeurAvant = profondeur_;
    cheminCourant_ = chemin;
    profondeur_ = profondeur;
    std::vector<Action> liste = actions(w);
    for (const Action& a : liste) {
      // Tested before an action, not after: a window closed by the last action of the list leaves
      // `fermee` false.
      if (!pw || !pw->isVisible()) {
        fermee = true;
        break;
      }
      if (delaiDepasse()) {
        if (rapport_) rapport_->DelaiDepasse = true;
        break;
      }
      if (faites.contains(a.cle)) continue;
      // Marked before being pressed, so that an action that closes the window or throws is not
      // tried again at the next opening.
      faites << a.cle;
      if (options_.ActionLaissee && options_.ActionLaissee(chemin, a.nom)) {
        noter(a.nom + QStringLiteral(" : laissée"));
        continue;
      }
      nouvelle = true;
      const QList<QPointer<QWidget>> avant = fenetresVisibles(fenetre_);
      bool faite = false;
      try {
        faite = declencher(w, a);
      } catch (const std::exception& e) {
        // An action that threw still counts as done: what it did before the error must be reported
        // under its name.
        faite = true;
        noter(a.nom + QStringLiteral(" : erreur ") + MessageException(e));
      }
      cheminCourant_ = chemin;
      profondeur_ = profondeur;
      // Done before apres(), so that the effects of closing the windows this action opened are put
      // down to the same action.
      fermerAutour(avant, pw);
      if (!faite) continue;
      if (rapport_) rapport_->Actions << chemin + QStringLiteral(" : ") + a.nom;
      apres(chemin, a.nom);
    }
    cheminCourant_ = cheminAvant;
    profondeur_ = profondeurAvant;
    if (fermee || !nouvelle || !pw || !pw->isVisible() || delaiDepasse()) break;
  }
}

// Closes the windows that appeared since `avant` was taken, except `garder` and the main window. A
// destroyed window leaves a null entry there, so a new one made at the same address is not taken
// for it.
void BalayageFenetres::fermerAutour(const QList<QPointer<QWidget>>& avant, QWidget* garder) {
  auto connue = [&](QWidget* w) {
    for (const QPointer<QWidget>& p : avant)
      if (p == w) return true;
    return w == garder || w == &fenetre_;
  };
  for (QWidget* w : fenetre_.Gestion().Fenetres())
    if (w && !connue(w)) {
      noter(QStringLiteral("fenêtre fermée : ") + TgestionForm::NomClasse(w));
      w->close();
    }
  // Modal windows and menus are left to traiter, as code may be waiting for their answer.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && !connue(w) && !w->isModal() && !qobject_cast<QMenu*>(w) && w != QApplication::activeModalWidget()) {
      noter(QStringLiteral("fenêtre fermée : ") + TgestionForm::NomClasse(w));
      w->close();
    }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Finds the window that now has the user's attention and has it handled once. enTraitement_ holds
// those being worked: the timer goes on firing during a visit and would otherwise start the same
// one again.
void BalayageFenetres::surveiller() {
  enTraitement_.removeAll(QPointer<QWidget>());
  // A menu being worked (its entry opened a dialog) leaves the turn to
  // that dialog.
  QWidget* m = QApplication::activePopupWidget();
  if (!qobject_cast<QMenu*>(m) || enTraitement_.contains(m)) m = QApplication::activeModalWidget();
  if (!m || enTraitement_.contains(m)) return;
  enTraitement_ << m;
  // Put off to a call of its own, because a timer does not fire again while its slot is running,
  // and traiter may stay in nested loops for a long time. With `m` as context, the call is dropped
  // if `m` is destroyed first.
  QTimer::singleShot(0, m, [this, pm = QPointer<QWidget>(m)] {
    if (pm) traiter(pm);
    enTraitement_.removeAll(pm);
  });
}

void BalayageFenetres::fermerModal(QWidget* m) {
  if (auto* boite = qobject_cast<QMessageBox*>(m)) {
    repondreBoite(boite);
    return;
  }
  if (auto* d = qobject_cast<QDialog*>(m)) d->reject();
  else m->close();
  // A dialog may refuse to close. Hiding it ends its exec() all the same, without which the code
  // that opened it would stay blocked.
  if (m->isVisible()) m->hide();
}

void BalayageFenetres::repondreBoite(QWidget* m) {
  auto* boite = qobject_cast<QMessageBox*>(m);
  noter(QStringLiteral("boîte : ") + boite->text());
  // The first of these buttons that exists is clicked: Ok in an Ok/Cancel box. A Retry/Cancel box
  // has none of them and gets its escape button, Cancel.
  for (QMessageBox::StandardButton b : {QMessageBox::Yes, QMessageBox::Ok, QMessageBox::YesToAll})
    if (QAbstractButton* bouton = boite->button(b)) {
      bouton->click();
      return;
    }
  if (QAbstractButton* e = boite->escapeButton()) e->click();
  else boite->reject();
}

// Answers or visits one menu or modal window, then closes it so that the code waiting on it can go
// on. The order of the tests matters: the awaited window is recognized before the general kinds,
// and what none of them claims is treated as a dialog of the current window.
void BalayageFenetres::traiter(QWidget* m) {
  if (auto* menu = qobject_cast<QMenu*>(m)) {
    // Only a menu requested by actions() or declencher() is worked.
    if (!popupAttendu_) {
      menu->close();
      return;
    }
    popupVu_ = true;
    entreesVues_.clear();
    QAction* choisie = nullptr;
    for (QAction* q : menu->actions()) {
      if (q->isSeparator() || !q->isEnabled() || !q->isVisible() || q->menu()) continue;
      entreesVues_ << sansEsperluette(q->text());
      if (!entreePopup_.isEmpty() && sansEsperluette(q->text()) == entreePopup_) choisie = q;
    }
    if (!choisie) {
      menu->close();
      return;
    }
    // The entry is chosen with the keyboard rather than with trigger(), so that a menu run with
    // exec() also returns it to its caller.
    menu->setActiveAction(choisie);
    cle(QEvent::KeyPress, menu, Qt::Key_Return);
    if (menu->isVisible()) menu->close();
    return;
  }
  if (!m->isVisible()) return;
  // Once the time is up, the dialogs still open or yet to come are closed without a visit, which
  // lets the nested calls unwind back to Balayer.
  if (delaiDepasse() || !rapport_) {
    noter(QStringLiteral("fermée : ") + TgestionForm::NomClasse(m));
    fermerModal(m);
    return;
  }
  const QString nom = TgestionForm::NomClasse(m);
  // The awaited window is known by the widget the factory made, by its registered class name or by
  // its C++ class. Only the first match of an opening counts; a later one of the same class is
  // handled as a dialog within it.
  if (cibleAttendue_ && !cibleVue_ && courante_ &&
      (m == creee_ || nom == courante_->Classe || m->inherits(courante_->Classe.toLatin1().constData()))) {
    cible_ = m;
    cibleVue_ = true;
    const bool premiere = !rapport_->Ouverte;
    rapport_->Ouverte = true;
    // Reported before the visit, so that what the opening did is not put down to the first action.
    // Later reopenings do not report it again.
    if (premiere) apres(courante_->Nom(), QStringLiteral("ouverture"));
    if (FenetreMontree) FenetreMontree(courante_->Nom(), m);
    bool fermee = false;
    visiter(m, courante_->Nom(), 0, *faitesCible_, fermee);
    cibleFermee_ = fermee;
    if (m->isVisible()) fermerModal(m);
    return;
  }
  if (qobject_cast<QMessageBox*>(m)) {
    repondreBoite(m);
    return;
  }
  if (m->inherits("TFormMotPasse")) {
    noter(QStringLiteral("code demandé"));
    // The login is filled in only where it is shown; the code is filled in wherever its field
    // exists.
    if (auto* login = m->findChild<QLineEdit*>(QStringLiteral("EditLogin")); login && login->isVisible())
      login->setText(options_.Login);
    if (auto* passe = m->findChild<QLineEdit*>(QStringLiteral("EditPasse"))) passe->setText(options_.Code);
    if (auto* valider = m->findChild<QAbstractButton*>(QStringLiteral("BtnValider"))) valider->click();
    if (m->isVisible()) fermerModal(m);
    return;
  }
  if (auto* impression = qobject_cast<QPrintDialog*>(m)) {
    // Counts across all the windows swept in this run, so that one print does not overwrite
    // another: impression-1.pdf, then impression-2.pdf.
    static int numero = 0;
    noter(QStringLiteral("impression"));
    impression->printer()->setOutputFormat(QPrinter::PdfFormat);
    impression->printer()->setOutputFileName(
        QDir(options_.DossierFichiers).filePath(QStringLiteral("impression-%1.pdf").arg(++numero)));
    // Closed as accepted without its own accept(), which would set the
    // printer again from its widgets (a system printer, none here).
    impression->done(QDialog::Accepted);
    return;
  }
  if (auto* fichiers = qobject_cast<QFileDialog*>(m)) {
    noter(QStringLiteral("fichier : ") + fichiers->windowTitle());
    const QDir dossier(options_.DossierFichiers);
    fichiers->setDirectory(dossier.path());
    if (fichiers->fileMode() == QFileDialog::Directory) {
      fichiers->selectFile(dossier.path());
    } else {
      // A file to open exists (empty): what the window makes of it is its own concern.
      QFile fichier(dossier.filePath(QStringLiteral("fichier")));
      if (fichiers->acceptMode() == QFileDialog::AcceptOpen && !fichier.exists() && fichier.open(QIODevice::WriteOnly))
        fichier.close();
      fichiers->selectFile(fichier.fileName());
    }
    // accept() is protected in QFileDialog but public in QDialog; the call through the base still
    // reaches the override.
    static_cast<QDialog*>(fichiers)->accept();
    // Still open means that the dialog did not take the selection, so it is cancelled.
    if (fichiers->isVisible()) fichiers->reject();
    return;
  }
  // cheminCourant_ is the path of the window whose action is running, so the dialog is named under
  // the one that opened it: "A > B".
  const QString chemin = cheminCourant_ + QStringLiteral(" > ") + nom;
  // A preview is printed rather than visited, and the path is changed meanwhile so that notes made
  // during the print name the preview.
  if (auto* apercu = qobject_cast<ReportPreview*>(m)) {
    const QString cheminAvant = cheminCourant_;
    cheminCourant_ = chemin;
    try {
      apercu->print();
    } catch (const std::exception& e) {
      noter(QStringLiteral("erreur à l'impression : ") + MessageException(e));
    }
    cheminCourant_ = cheminAvant;
    if (rapport_) rapport_->Actions << chemin + QStringLiteral(" : imprimer");
    apres(chemin, QStringLiteral("imprimer"));
    if (apercu->isVisible()) apercu->reject();
    return;
  }
  // A dialog of the window: its own actions, once per class and window.
  if (profondeur_ < 1 && !dialoguesVus_.contains(nom)) {
    dialoguesVus_ << nom;
    if (FenetreMontree) FenetreMontree(chemin, m);
    QSet<QString> faites;
    bool fermee = false;
    visiter(m, chemin, profondeur_ + 1, faites, fermee);
  } else {
    noter(QStringLiteral("fermée : ") + nom);
  }
  // Still visible means that none of its actions closed it. What the closing does is then reported
  // separately from those actions.
  if (m->isVisible()) {
    fermerModal(m);
    apres(chemin, QStringLiteral("fermeture"));
  }
}
