/*
 * Keeps the user's favourites: copies of main menu entries held in two menus, mirrored as tool bar
 * buttons and, for the first menu, in a popup. A copy is tied to its source by object name: "X"
 * becomes "X_new" in a menu and "X_new_popup" in the popup, and NomSource goes back to "X" for the
 * Executer callback. The two menus are the reference from which bars and popup are rebuilt.
 * Loading needs the main menu already filled, since saved names are looked up there, and it does
 * not refill the popup: SetPopup or a handled click does.
 */
#include "app/favoris.h"
#include "foundation/common/messages.h"
#include "foundation/common/user_settings.h"
#include "foundation/ui/control_tag.h"
#include "platform/base/errors.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QTextStream>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolBar>

namespace {

TFavoris* g_favoris = nullptr;

const QString SuffixeFavori = QStringLiteral("_new");
const QString SuffixePopup = QStringLiteral("_popup");
const QString ValeurBoutons = QStringLiteral("favorisButtons");

// Depth first: an entry is tested before its submenu, and the submenu before the next entry, so
// the first match in menu order wins when two entries share a name.
QAction* chercher(const QList<QAction*>& actions, const QString& nom) {
  for (QAction* a : actions) {
    if (a->objectName() == nom) return a;
    if (a->menu())
      if (QAction* trouve = chercher(a->menu()->actions(), nom)) return trouve;
  }
  return nullptr;
}

}  // namespace

TFavoris* Favoris() { return g_favoris; }

TFavoris::TFavoris(QWidget* menuPrincipal, QMenu* menu1, QMenu* menu2, QObject* owner)
    : QObject(owner), MenuPrincipal(menuPrincipal), MenuFavoris1(menu1), MenuFavoris2(menu2) {
  setObjectName(QStringLiteral("Favoris"));
  BoutonsVisibles = LireRegistreProgramme(true, ValeurBoutons, QStringLiteral("1")) == QLatin1String("1");
  g_favoris = this;
}

TFavoris::~TFavoris() {
  // A later instance may have replaced this one as the global; its pointer must then stay.
  if (g_favoris == this) g_favoris = nullptr;
  if (Modifie) {
    // An exception leaving a destructor would end the program, so a failed save is dropped here.
    try {
      EnregistrerFavoris();
    } catch (...) {
      // Nothing can be told at this point.
    }
  }
}

// The popup suffix is added last, so it is cut first: "X_new_popup" gives "X_new", then "X". A
// name without either suffix comes back unchanged.
QString TFavoris::NomSource(const QString& nom) {
  QString n = nom;
  if (n.endsWith(SuffixePopup)) n.chop(SuffixePopup.size());
  if (n.endsWith(SuffixeFavori)) n.chop(SuffixeFavori.size());
  return n;
}

// A bar button carries its menu entry in the "favori" property set by reconstruireBarre. Any other
// sender is the entry itself if it is an action, otherwise the result is null.
QAction* TFavoris::EntreeDe(QObject* emetteur) {
  if (auto* bouton = qobject_cast<TFavoriToolButton*>(emetteur))
    return qobject_cast<QAction*>(bouton->property("favori").value<QObject*>());
  return qobject_cast<QAction*>(emetteur);
}

// Returns true when the add or delete mode used up the click, false when it did not. A refusal
// throws before the one-shot mode is cleared, so the mode is still on for the next click.
bool TFavoris::TraiterClic(QObject* sender) {
  QString texte;
  if (MenuAjout) {
    if (qobject_cast<TFavoriMenuItem*>(sender)) throw Error(QStringLiteral("Ce menu est déjà un favori"));
    QAction* entree = qobject_cast<QAction*>(sender);
    if (!entree) return false;
    AjouterFavori(entree, true);
    if (UnCoup) MenuAjout = nullptr;
    texte = QStringLiteral("Le favori a été créé");
  } else if (MenuSuppression) {
    if (qobject_cast<TFavoriToolButton*>(sender))
      throw Error(QStringLiteral("Supprimez les favoris depuis le menu favoris"));
    auto* favori = qobject_cast<TFavoriMenuItem*>(sender);
    if (!favori) throw Error(QStringLiteral("Ce menu n'est pas un favori"));
    SupprimerFavori(favori);
    if (UnCoup) MenuSuppression = nullptr;
    texte = QStringLiteral("Le favori a été supprimé");
  } else {
    return false;
  }
  // Reached only after a favourite was really added or removed; the destructor saves on this flag.
  Modifie = true;
  AfficheMessageTempo(texte, 650);
  remplirPopup();
  return true;
}

// The two modes exclude each other: setting one clears the other, and a null menu leaves both off.
void TFavoris::SetModeAjout(QMenu* menu, bool unCoup) {
  UnCoup = unCoup;
  MenuAjout = menu;
  MenuSuppression = nullptr;
}

void TFavoris::SetModeSuppression(QMenu* menu, bool unCoup) {
  UnCoup = unCoup;
  MenuSuppression = menu;
  MenuAjout = nullptr;
}

void TFavoris::QuitterModes() {
  UnCoup = true;
  MenuAjout = nullptr;
  MenuSuppression = nullptr;
}

// The name may carry one or both suffixes; the bare source name is captured by value for the
// callback. The last filter given to SuivreVisibilite also applies to entries created after it.
TFavoriMenuItem* TFavoris::creerFavori(QAction* source, const QString& nom, QObject* parent) {
  auto* favori = new TFavoriMenuItem(source->text(), parent);
  favori->setObjectName(nom);
  SetTag(favori, Tag(source));
  const QString nomSource = NomSource(nom);
  connect(favori, &QAction::triggered, this, [this, favori, nomSource] {
    if (Executer) Executer(favori, nomSource);
  });
  if (visible_) favori->setVisible(visible_(nomSource));
  return favori;
}

void TFavoris::AjouterFavori(QAction* entree, bool leverErreur) {
  if (!MenuAjout || !entree) return;
  const QString nom = NomSource(entree->objectName()) + SuffixeFavori;
  // Both menus are searched, so an entry can be a favourite in only one of them.
  if (FavoriExiste(nom)) {
    if (leverErreur) throw Error(QStringLiteral("Le favori existe déjà"));
    return;
  }
  QAction* favori = creerFavori(entree, nom, MenuAjout);
  const QList<QAction*> actions = MenuAjout->actions();
  // The new entry goes before the last five actions, which stay at the end: with 7 actions the
  // index is 2, with 8 it is 3, so successive favourites keep the order in which they were added.
  // Below five actions it goes first, and in an empty menu the null position appends it.
  const int index = actions.size() < 5 ? 0 : static_cast<int>(actions.size()) - 5;
  MenuAjout->insertAction(actions.value(index, nullptr), favori);
  if (MenuAjout == MenuFavoris1) reconstruireBarre(Barre1, MenuFavoris1);
  else if (MenuAjout == MenuFavoris2) reconstruireBarre(Barre2, MenuFavoris2);
}

void TFavoris::SupprimerFavori(QAction* entree) {
  if (!MenuSuppression) return;
  QAction* cible = MenuSuppression->actions().contains(entree) ? entree : nullptr;
  if (!cible) {
    // The entry may be the popup's copy, which is not in this menu: "X_new_popup" is cut to
    // "X_new" and matched by name.
    const QString nom = entree->objectName().section(SuffixePopup, 0, 0);
    for (QAction* a : MenuSuppression->actions())
      if (a->objectName() == nom) cible = a;
  }
  if (!cible) throw Error(QStringLiteral("Ce menu n'est pas un favori"));
  MenuSuppression->removeAction(cible);
  cible->deleteLater();  // it may be the action being triggered
  if (UnCoup) MenuSuppression = nullptr;
  // The buttons point to their menu entry, so they are rebuilt before the deferred deletion takes
  // place.
  reconstruireBarres();
}

bool TFavoris::FavoriExiste(const QString& nom) const {
  for (const QMenu* menu : {MenuFavoris1.data(), MenuFavoris2.data()})
    if (menu)
      for (const QAction* a : menu->actions())
        if (a->objectName() == nom) return true;
  return false;
}

QAction* TFavoris::TrouverMenuParNom(const QString& ligne) const {
  if (!MenuPrincipal) return nullptr;
  // Drops the four characters of "_new": "X_new" is looked up as "X". An empty line gives an empty
  // name and finds nothing.
  const QString nom = ligne.left(ligne.size() - 4);
  if (nom.isEmpty()) return nullptr;
  return chercher(MenuPrincipal->actions(), nom);
}

QString TFavoris::fichier(int numero) const {
  const QString nom = QStringLiteral("favoris%1.txt").arg(numero);
  const QString dossier = DossierFichiers.isEmpty()
                              ? QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
                              : DossierFichiers;
  return QDir(dossier).filePath(nom);
}

void TFavoris::chargerMenu(QMenu* menu, int numero) {
  if (!menu) return;
  QString chemin = fichier(numero);
  // A user without favourites of his own yet takes those of the current folder.
  if (!QFile::exists(chemin)) chemin = QDir::current().filePath(QStringLiteral("favoris%1.txt").arg(numero));
  QFile f(chemin);
  QStringList lignes;
  if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
    QTextStream in(&f);
    while (!in.atEnd()) lignes << in.readLine().trimmed();
  }
  // AjouterFavori inserts into the menu of the add mode, so that mode is borrowed here and ended
  // by ChargerFavoris. Names no longer in the main menu and duplicates are passed over silently.
  MenuAjout = menu;
  for (const QString& ligne : lignes)
    if (QAction* source = TrouverMenuParNom(ligne)) AjouterFavori(source, false);
}

void TFavoris::ChargerFavoris() {
  chargerMenu(MenuFavoris1, 1);
  chargerMenu(MenuFavoris2, 2);
  MenuAjout = nullptr;
}

void TFavoris::EnregistrerFavoris() {
  const QMenu* menus[] = {MenuFavoris1, MenuFavoris2};
  for (int i = 0; i < 2; ++i) {
    if (!menus[i]) continue;
    const QString chemin = fichier(i + 1);
    QDir().mkpath(QFileInfo(chemin).absolutePath());
    // QSaveFile replaces the previous file only at commit, so a failed write leaves the old
    // favourites in place. A failure on the first menu throws before the second is written.
    QSaveFile f(chemin);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
      throw Error(QStringLiteral("Impossible d'écrire ") + chemin);
    QTextStream out(&f);
    for (const QAction* a : menus[i]->actions()) out << a->objectName() << '\n';
    out.flush();
    if (!f.commit()) throw Error(QStringLiteral("Impossible d'écrire ") + chemin);
  }
}

void TFavoris::SetBarres(QToolBar* barre1, QToolBar* barre2) {
  Barre1 = barre1;
  Barre2 = barre2;
  for (QToolBar* b : {barre1, barre2})
    if (b) b->setVisible(BoutonsVisibles);
  reconstruireBarres();
}

void TFavoris::AfficherBoutons(bool visibles, bool memoriser) {
  if (memoriser) {
    BoutonsVisibles = visibles;
    EcrireRegistreProgramme(true, ValeurBoutons, visibles ? QStringLiteral("1") : QStringLiteral("0"));
  }
  for (QToolBar* b : {Barre1.data(), Barre2.data()})
    if (b) b->setVisible(visibles);
  if (visibles) reconstruireBarres();
}

void TFavoris::reconstruireBarres() {
  reconstruireBarre(Barre1, MenuFavoris1);
  reconstruireBarre(Barre2, MenuFavoris2);
}

void TFavoris::reconstruireBarre(QToolBar* barre, QMenu* menu) {
  if (!barre || !menu) return;
  for (TFavoriToolButton* b : barre->findChildren<TFavoriToolButton*>()) {
    // The bar holds a button through the action returned by addWidget, so that action is found and
    // removed as well. Deletion is deferred because the button may be the one whose click is being
    // handled.
    for (QAction* a : barre->actions())
      if (barre->widgetForAction(a) == b) barre->removeAction(a);
    b->deleteLater();
  }
  if (!BoutonsVisibles) return;
  for (QAction* a : menu->actions()) {
    if (!a->objectName().contains(SuffixeFavori)) continue;
    auto* bouton = new TFavoriToolButton(barre);
    bouton->setObjectName(a->objectName() + QStringLiteral("_bouton"));
    bouton->setText(a->text());
    bouton->setProperty("favori", QVariant::fromValue<QObject*>(a));
    bouton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction* place = barre->addWidget(bouton);
    // Inside a tool bar a widget is shown or hidden through its action, not by its own setVisible.
    place->setVisible(a->isVisible());
    // The button is the sender of its clicks.
    const QString nomSource = NomSource(a->objectName());
    connect(bouton, &QToolButton::clicked, this, [this, bouton, nomSource] {
      if (Executer) Executer(bouton, nomSource);
    });
  }
}

void TFavoris::SetPopup(QMenu* popup) {
  PopupFavoris = popup;
  remplirPopup();
}

// Rebuilds the popup from the first menu only. Old copies are deleted later, as one of them may
// have started the call, and only if the popup owns them.
void TFavoris::remplirPopup() {
  if (!PopupFavoris || !MenuFavoris1) return;
  for (QAction* a : PopupFavoris->actions()) {
    PopupFavoris->removeAction(a);
    if (a->parent() == PopupFavoris) a->deleteLater();
  }
  for (QAction* a : MenuFavoris1->actions()) {
    const QString nom = a->objectName() + SuffixePopup;
    QAction* copie = nullptr;
    if (a->isSeparator()) {
      copie = new QAction(PopupFavoris);
      copie->setSeparator(true);
    } else if (qobject_cast<TFavoriMenuItem*>(a)) {
      copie = creerFavori(a, nom, PopupFavoris);
      copie->setVisible(a->isVisible());
    } else {
      copie = new QAction(a->text(), PopupFavoris);
      SetTag(copie, Tag(a));
      connect(copie, &QAction::triggered, this, [this, copie, nom] {
        if (Executer) Executer(copie, NomSource(nom));
      });
    }
    copie->setObjectName(nom);
    PopupFavoris->addAction(copie);
  }
}

// The filter is kept for entries created later and applied at once to the existing ones. The bars
// are rebuilt last because a button takes its visibility from its entry when it is built.
void TFavoris::SuivreVisibilite(const std::function<bool(const QString& source)>& visible) {
  visible_ = visible;
  for (QMenu* menu : {MenuFavoris1.data(), MenuFavoris2.data(), PopupFavoris.data()})
    if (menu)
      for (QAction* a : menu->actions())
        if (qobject_cast<TFavoriMenuItem*>(a)) a->setVisible(visible(NomSource(a->objectName())));
  reconstruireBarres();
}
