/*
 * Binds the handler names of the menu entries to the code that runs on a click, and opens the
 * windows those commands need. InstallerCommandesMenus stores the services given by the program,
 * registers the commands described by the window table, then the special ones written out by hand.
 * Both kinds pass through gardee, which puts the administrator code in front of the "Test" menu.
 * On a click, a table command turns its definition into property values (ValeursCommande), and
 * OuvrirFenetreCommande builds the window, sets the values, shows it modally and deletes it. Two
 * shared objects tie this together: the services, read at click time, and the map of windows that
 * other code finds by class name through ReferenceGlobale.
 */
#include "program/menu_commandes.h"
#include "app/session/dm_login.h"
#include "app/session/droits_actions.h"
#include "admin/form_suppression.h"
#include "platform/base/message_exception.h"
#include "program/entrees_exterieures.h"
#include "finance/lecteur_cheque_visionx.h"
#include "app/favoris.h"
#include "aids/data_module_ogil.h"
#include "foundation/ui/get_valeur_form.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "foundation/ui/select_one_value_form.h"
#include "platform/data/dataset.h"
#include "exchange/export_resa.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/data/global_connection.h"
#include "foundation/common/files_folders.h"
#include "foundation/data/logger.h"
#include "foundation/ui/result_table.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "terminals/devices/morpho_users.h"
#include "terminals/devices/lecteur_etat_form.h"
#include "terminals/devices/scanning_control_form.h"
#include "app/gestion_form.h"
#include "app/data/modele_form.h"
#include "foundation/common/messages.h"
#include "foundation/common/classeur.h"
#include "foundation/ui/control_tag.h"
#include "platform/base/errors.h"
#include "platform/base/program_state.h"
#include <QtCore/QDir>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtGui/QCursor>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolBar>

namespace {

// The map holds QPointers, so an entry turns null by itself when its window is destroyed. A reader
// may therefore get null for a class that is still a key, but not a dangling pointer.
QHash<QString, QPointer<QWidget>>& references() {
  static QHash<QString, QPointer<QWidget>> r;
  return r;
}

// Until InstallerCommandesMenus fills it, this object holds empty functions, and an empty
// std::function throws when called. That is why the commands test a service before they use it.
ServicesCommandes& services() {
  static ServicesCommandes s;
  return s;
}

// The value itself means nothing: its initializer runs at static initialisation and registers the
// callback that empties the window map when the program state is reset.
const bool reinitialisation = [] {
  RegisterProgramStateReset([] { references().clear(); });
  return true;
}();

// Shared by the commands that close the individual's file and those that open it on a record, so
// that they all look for the same class.
const QString ClasseFicheIndividu = QStringLiteral("TFGestionIndividu");

// Shows a window modally until it closes; a QDialog through exec(). A close
// the window refuses (a record still being typed) leaves it shown.
int montrerModal(QWidget* w) {
  // A dialog gives its own result; another kind of window gives 0, which equals QDialog::Rejected.
  // A caller that waits for Accepted thus takes no action after a plain window.
  if (auto* d = qobject_cast<QDialog*>(w)) return d->exec();
  // The caller still holds the pointer and deletes the window itself, so the window must not free
  // itself on closing.
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  MontrerModal(w);
  return 0;
}

// Closes the window of that class when open. False when it stays open (a
// record still being typed, which said why): the user is told to finish it
// before the window of `libelle` opens, and the command that wanted it
// closed does nothing more.
bool fermerSiOuverte(const QString& classe, const QString& libelle) {
  // With no window manager there is nothing open to close, so the answer is true and the command
  // goes on.
  TgestionForm* g = GestionForm();
  QWidget* w = g ? g->GetFenetre(classe) : nullptr;
  if (!w) return true;
  const QString titre = w->windowTitle();
  if (!w->close()) {
    AfficheMessage(MessageVoisineEnSaisie(titre, libelle));
    return false;
  }
  // A window that deletes itself on close is only queued for deletion at this point. Delivering
  // the queued deletions now makes it really gone before the next window opens. The null receiver
  // means that other objects waiting for deletion go too, so no pointer to one of them may be kept
  // across this call.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return true;
}

// A placeholder is recognised by its child label of this name. A null window gives false, so
// callers need their own test when null matters to them.
bool estAttente(const QWidget* w) { return w && w->findChild<QLabel*>(QStringLiteral("LabelAttente")); }

// "tag0:5": the Tag, 5 when 0; "tag+:5": the Tag, 5 when not positive.
QVariant valeur(const QString& texte, const Clic& clic) {
  if (texte == QLatin1String("tag")) return clic.Tag;
  // The prefix is five characters long, hence mid(5). With "tag0:5" a Tag of 0 gives 5 and a Tag
  // of -1 stays -1, while "tag+:5" turns both into 5.
  if (texte.startsWith(QLatin1String("tag0:"))) return clic.Tag == 0 ? texte.mid(5).toInt() : clic.Tag;
  if (texte.startsWith(QLatin1String("tag+:"))) return clic.Tag <= 0 ? texte.mid(5).toInt() : clic.Tag;
  if (texte == QLatin1String("true")) return true;
  if (texte == QLatin1String("false")) return false;
  // Text that is a whole number becomes an int, so the window property gets a number: "3" gives 3,
  // but "3a" or an empty text stays a string.
  bool nombre = false;
  const int n = texte.toInt(&nombre);
  if (nombre) return n;
  return texte;
}

// Replaces the value already held under that name, or appends a new pair. This lets a value worked
// out from the click override the one written in the command table without the name appearing
// twice.
void poser(QList<QPair<QByteArray, QVariant>>& v, const QByteArray& nom, const QVariant& x) {
  for (auto& p : v)
    if (p.first == nom) {
      p.second = x;
      return;
    }
  v.append({nom, x});
}

// "Passages supprimés" reports on the first service in use among the
// restaurant, access, cafeteria, common room and photocopier (in that
// order); the restaurant when none is.
int PremierServiceActif(const std::set<int>& actifs) {
  // The list is in order of priority, not of number: 9 comes before 7, so a set {7, 9} gives 9. A
  // set holding just a number outside the list, such as {4}, falls through to 1.
  for (int service : {1, 3, 5, 9, 7})
    if (actifs.count(service)) return service;
  return 1;
}

// A question that the program did not supply counts as answered no, so the command behind it does
// not run.
bool demander(const std::function<bool()>& prompt) { return prompt ? prompt() : false; }

// Under a debugger the developer's "Test" menu shows to any profile: its
// entries (a favourite of one included) run only once the administrator
// code is typed; then each goes through the rights and questions of its
// own command.
bool entreeMenuTest(const MenuModel& menus, const QString& nom) {
  // Climbs from the entry to its parents by index until a negative one ends the chain. The entry
  // itself is tested first, and a name not found in the menus gives false because the loop does
  // not start.
  for (int i = menus.IndexOf(nom); i >= 0; i = menus.Items()[i].Parent)
    if (menus.Items()[i].Name == QLatin1String("MenuTest")) return true;
  return false;
}

// Wraps a command so that the test is made at each click, against the menus the window has at that
// moment. A refused code ends the click silently, before the command has done anything.
TFClientMain::Commande gardee(TFClientMain::Commande c) {
  return [c = std::move(c)](TFClientMain& f, const Clic& clic) {
    if (entreeMenuTest(f.Menus(), clic.Nom) && !demander(services().DemanderMotPasseMemorise)) return;
    c(f, clic);
  };
}

// Registers a hand-written command through the same guard as the table commands. `offert` tells
// whether it may be offered as a favourite, the role OffertAuxFavoris has for the table.
void commande(const char* handler, TFClientMain::Commande c, bool offert = true) {
  TFClientMain::EnregistrerCommande(QString::fromLatin1(handler), gardee(std::move(c)), offert);
}

// Short form for a dialog that needs no values and whose result does not matter. A command that
// acts on Accepted calls OuvrirFenetreCommande directly.
void dialogue(TFClientMain& f, const char* classe, const Clic& clic, bool referenceGlobale = false,
              bool erreursIgnorees = false) {
  OuvrirFenetreCommande(f, QString::fromLatin1(classe), GenreFenetre::Dialogue, clic.Libelle, {}, referenceGlobale,
                        erreursIgnorees);
}

void modeFavoris(TFClientMain& f, const Clic& clic, bool ajout) {
  TFavoris* favoris = f.FavorisFenetre();
  if (!favoris) return;
  QMenu* menu = nullptr;
  // The menu to edit is the favourites menu that contains the clicked action. When the sender is
  // not an action, or sits in no menu whose name starts with "MenuFavoris", the general favourites
  // menu is taken below.
  if (QAction* a = qobject_cast<QAction*>(clic.Emetteur))
    for (QMenu* m : f.findChildren<QMenu*>())
      if (m->actions().contains(a) && m->objectName().startsWith(QLatin1String("MenuFavoris"))) menu = m;
  if (!menu) menu = f.Menu(QStringLiteral("MenuFavorisAutres"));
  const bool etats = menu->objectName() == QLatin1String("MenuFavorisEtat");
  if (ajout) {
    favoris->SetModeAjout(menu, false);
    f.LabelFavorisInfos()->setText(QStringLiteral("Cliquer sur un menu pour l'ajouter aux favoris "));
    f.LabelFavorisTitre()->setText(etats ? QStringLiteral("Mode ajout de FAVORIS ETATS")
                                         : QStringLiteral("Mode ajout de FAVORIS"));
    f.LabelFavorisTitre()->setStyleSheet(QStringLiteral("color: green;"));
  } else {
    // The buttons go while removing, without remembering it.
    favoris->AfficherBoutons(false, false);
    // The buttons hidden just above come back in quitterModeFavoris, which relies on
    // BoutonsVisibles to know whether the user had them shown.
    favoris->SetModeSuppression(menu, false);
    f.LabelFavorisInfos()->setText(
        QStringLiteral("Cliquer sur un favori dans le menu des favoris pour le supprimer des favoris "));
    f.LabelFavorisTitre()->setText(menu->objectName() == QLatin1String("MenuFavorisAutres")
                                       ? QStringLiteral("Mode suppression de FAVORIS")
                                       : QStringLiteral("Mode suppression de FAVORIS ETATS"));
    f.LabelFavorisTitre()->setStyleSheet(QStringLiteral("color: red;"));
  }
  // The visible panel also serves as the sign that an edit mode is on: FavorisPopupAffciherClick
  // tests it to decide whether to leave the mode first.
  f.PanelFavorisMode()->show();
}

// Ends either edit mode. The favourites are saved here, once the mode is left, and the buttons
// return without the choice being stored again, since the second argument is false.
void quitterModeFavoris(TFClientMain& f) {
  TFavoris* favoris = f.FavorisFenetre();
  if (!favoris) return;
  favoris->QuitterModes();
  favoris->EnregistrerFavoris();
  if (favoris->BoutonsVisibles) favoris->AfficherBoutons(true, false);
  f.PanelFavorisMode()->hide();
}

// The receipts need their right; an open transfer window closes first
// (false: it stays open on a transfer being typed).
bool droitEncaissements(const QString& libelle) {
  // A refused right is thrown, so the whole command stops with that message. A false result means
  // something else: the transfer window stayed open and the user has already been told, so the
  // caller must just return.
  if (services().DroitEncaissements && !services().DroitEncaissements())
    throw Error(QStringLiteral("Vous n'avez pas accés à cette fonction"));
  return fermerSiOuverte(QStringLiteral("TFVirement"), libelle);
}

// The outside entries of the main window (other programs and readers).
TEntreesExterieures& entrees(TFClientMain& f) {
  // The class has no meta-object of its own: a findChild by its type would
  // answer with any child of the window.
  for (QObject* o : f.children())
    if (auto* e = dynamic_cast<TEntreesExterieures*>(o)) return *e;
  // Throwing here lets the callers use the returned reference at once, with no null test of their
  // own.
  throw Error(QStringLiteral("Fonction indisponible sur ce poste"));
}

// The workbook conversion (a developer's check): every sheet, then the
// first one alone. The retired name binds the same command.
void excel(TFClientMain& f, const Clic&) {
  // The service, when given, replaces the file dialog. An empty path, which is what the dialog
  // returns on cancel, ends the command before any conversion.
  const QString classeur =
      services().ChoisirClasseur
          ? services().ChoisirClasseur()
          : QFileDialog::getOpenFileName(&f, QString(), QString(),
                                         QStringLiteral("Classeurs Excel (*.xls *.xlsx *.xlsm);;Tous les fichiers (*)"));
  if (classeur.isEmpty()) return;
  AfficheMessage(QStringLiteral("XLStoCSV_allWorksheets : \r") + ExcelToCsvMulti(classeur).join(QStringLiteral("\r\n")));
  AfficheMessage(QStringLiteral("xlstocsv : \r") + ExcelToCsv(classeur));
}

// A command run by a service the program gives (ServicesCommandes).
void crochet(const char* handler, std::function<void()> ServicesCommandes::*membre, bool offert) {
  // The lambda keeps the member pointer, not the function, and looks it up at each click. A
  // service replaced by a later InstallerCommandesMenus is therefore the one that runs, with no
  // need to register the command again.
  commande(handler, [membre](TFClientMain&, const Clic&) {
    const std::function<void()>& f = services().*membre;
    if (!f) throw Error(QStringLiteral("Cette fonction n'est pas encore disponible."));
    f();
  }, offert);
}

// The diagnostic log "debuglog.txt", created on first use.
TLogger* creerLog(TFClientMain& f) {
  // The first call creates the log and later ones return the same object, so a command can switch
  // a mode on a log that is already in use.
  if (!DiagnosticLog()) SetDiagnosticLog(new TLogger(&f, QStringLiteral("debuglog.txt"), 6));
  return DiagnosticLog();
}

void voirLog(TFClientMain& f, const Clic& clic) {
  if (!DiagnosticLog()) {
    AfficheMessage(QStringLiteral("Objet log non créé !"));
    return;
  }
  // The viewer stays open beside the main window (not modal) and frees
  // itself when closed; the placeholder is shown modally.
  if (const FabriqueFenetre* fabrique = TrouverClasseFenetre(QStringLiteral("TFLogger")); fabrique && fabrique->Creer) {
    if (QWidget* w = fabrique->Creer(-1, -1)) {
      // The Window flag keeps the viewer a separate window although the main window is its parent
      // and will free it at the latest with itself. setParent hides a widget, so show() has to
      // come after it.
      w->setParent(&f, Qt::Window);
      w->setAttribute(Qt::WA_DeleteOnClose);
      w->show();
      return;
    }
  }
  // Reached when the class has no usable factory or its factory gave no window. The log's file
  // name goes along as a property.
  OuvrirFenetreCommande(f, QStringLiteral("TFLogger"), GenreFenetre::Dialogue, clic.Libelle,
                        {{"Fichier", DiagnosticLog()->FileName()}});
}

// Receipts.
void installerEncaissements() {
  commande("Encaissement1Click", [](TFClientMain& f, const Clic& clic) {
    if (droitEncaissements(clic.Libelle)) f.OpenMdiForm(QStringLiteral("TFEncaissement"), clic.Libelle);
  });
  commande(
      "ImageMouvementSearchClick",
      [](TFClientMain& f, const Clic&) {
        if (droitEncaissements(QStringLiteral("Encaissements")))
          f.OpenMdiFormOnRecord(QStringLiteral("TFEncaissement"), QStringLiteral("Encaissements"), 1, -1);
      },
      false);
  commande("Remboursement1Click", [](TFClientMain& f, const Clic&) { f.OuvrirEncaissement(3, 0, 0); });
}

// The individual's file, the search, the passages.
void installerFicheIndividu() {
  commande("Rechercherunefiche1Click", [](TFClientMain& f, const Clic& clic) {
    // The windows are closed in turn and the first refusal stops the command: a regime window that
    // stays open leaves the division window untouched and the individual's file unopened.
    if (!fermerSiOuverte(QStringLiteral("TFGestionRegime"), clic.Libelle) ||
        !fermerSiOuverte(QStringLiteral("TFGestionDivision"), clic.Libelle))
      return;
    // Override cursors are stacked, so this call needs exactly one restore on whichever path is
    // taken. The catch block does it before rethrowing; otherwise the hourglass would stay after
    // an error.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
      f.OpenMdiForm(ClasseFicheIndividu, clic.Libelle);
    } catch (...) {
      QApplication::restoreOverrideCursor();
      throw;
    }
    QApplication::restoreOverrideCursor();
  });
  // "Choisir un individu", and "Recherche" (an entry the menus hide): the
  // search in file mode, then the file of the individual chosen.
  const auto choisirIndividu = [](TFClientMain& f, const Clic&) {
    // Both services are tested before the search opens, so the user does not choose an individual
    // whose file could not then be shown.
    if (!services().CreerRechercheFiche || !services().OuvrirFicheRecherche)
      throw Error(QStringLiteral("Cette fonction n'est pas encore disponible."));
    const QString classe = QStringLiteral("TFRecherche");
    // The dialog lives until the end of the command, because OuvrirFicheRecherche still reads the
    // choice from it after exec() has returned.
    std::unique_ptr<QDialog> recherche(services().CreerRechercheFiche());
    // While the search is open, other code can find it through ReferenceGlobale. The entry is
    // removed on both ways out, normal and by exception.
    references()[classe] = recherche.get();
    int resultat = QDialog::Rejected;
    try {
      resultat = recherche->exec();
    } catch (...) {
      references().remove(classe);
      throw;
    }
    references().remove(classe);
    if (resultat == QDialog::Accepted)
      services().OuvrirFicheRecherche(*recherche, [&f](int mode, int id) {
        return f.OpenMdiFormOnRecord(ClasseFicheIndividu, QStringLiteral("Fiches Individuelles"), mode, id);
      });
  };
  commande("Choisirunindividu1Click", choisirIndividu);
  commande("Recherche1Click", choisirIndividu);
  commande("Listedespassages1Click", [](TFClientMain& f, const Clic& clic) {
    const QString classe = QStringLiteral("TFRecherchePassage");
    QPointer<QWidget>& ref = references()[classe];
    // One window at a time, not modal: while it exists a new click just raises it, and once it has
    // been destroyed the QPointer is null and a new one is made.
    if (!ref) {
      const FabriqueFenetre* fab = TrouverClasseFenetre(classe);
      ref = fab ? fab->Creer(0, -1) : CreerFenetreAttente(classe, clic.Libelle, GenreFenetre::Dialogue);
      // Needed for the test above: deleting the window on close is what empties the reference.
      ref->setAttribute(Qt::WA_DeleteOnClose);
    }
    ref->show();
    ref->raise();
    (void)f;
  });
  commande("MenuPassagemanuelClick", [](TFClientMain& f, const Clic& clic) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QWidget* w = nullptr;
    try {
      w = f.OpenMdiForm(QStringLiteral("TFPassageManuel"), clic.Libelle);
    } catch (...) {
      // After an error no window will appear to give the cursor back, so it is restored here
      // before the error goes on.
      QApplication::restoreOverrideCursor();
      throw;
    }
    // The passage window gives the cursor back when it shows; a placeholder does it here.
    if (!w || estAttente(w)) QApplication::restoreOverrideCursor();
  });
}

// Program.
void installerProgramme() {
  commande("Quitter1Click", [](TFClientMain& f, const Clic&) { f.close(); }, false);
  // The refresh the active record window offers (its F5).
  commande("RafraichirClick", [](TFClientMain& f, const Clic&) {
    // Does nothing when no window is active inside the main one, or when the active one is not a
    // TFrmModele.
    if (QMdiSubWindow* w = f.MdiArea()->activeSubWindow())
      if (auto* fenetre = qobject_cast<TFrmModele*>(w->widget())) fenetre->RafraichirMaster();
  }, false);
  // The last argument makes an exception from this window end the command quietly instead of
  // reaching the caller.
  commande("Sauvegarde1Click", [](TFClientMain& f, const Clic& clic) { dialogue(f, "TFSauvegarde", clic, false, true); });
  commande("Restauration1Click", [](TFClientMain& f, const Clic& clic) {
    // Accepted ends the application through the service. A cancelled dialog, or a window that is
    // no dialog and so returns 0, leaves the program running.
    if (OuvrirFenetreCommande(f, QStringLiteral("TFRestauration"), GenreFenetre::Dialogue, clic.Libelle) ==
            QDialog::Accepted &&
        services().TerminerApplication)
      services().TerminerApplication();
  }, false);
  commande("MenuAnciennesbases1Click", [](TFClientMain& f, const Clic&) {
    // A record still being typed keeps this program open: no second one.
    if (!f.close()) return;
    if (services().RelancerProgramme) services().RelancerProgramme({QStringLiteral("old")});
  }, false);
}

// Closings.
void installerClotures() {
  commande("Clturetrimestrielle1Click", [](TFClientMain& f, const Clic& clic) {
    // The value 3 is the last quarter, as the message says, and it sends the user to the yearly
    // closing. Another value goes on to the dialog, as does a program that gives no
    // TrimestreCourant.
    if (services().TrimestreCourant && services().TrimestreCourant() == 3) {
      AfficheMessage(QStringLiteral("Le trimestre est le dernier trimestre de l'année, veuillez effectuer la "
                                    "clôture annuelle"));
      return;
    }
    // The dialog itself refuses while other programs are attached.
    dialogue(f, "TFClotureT", clic, true);
  }, false);
  commande("Clotreannuelle1Click", [](TFClientMain& f, const Clic& clic) {
    // The dialog can be found through ReferenceGlobale while it is open. Anything but Accepted
    // leaves the main window as it was.
    if (OuvrirFenetreCommande(f, QStringLiteral("TFClotureAnnu"), GenreFenetre::Dialogue, clic.Libelle, {}, true) ==
        QDialog::Accepted) {
      // The year is closed: nothing typed before it is saved after it.
      f.FermetureForcee = true;
      f.close();
    }
  }, false);
}

}  // namespace

// Shown by menuRequeteSelectClick when the profile lacks the tools function and the administrator
// code was refused or cancelled.
QString MessageRequeteRefusee() {
  return QStringLiteral("La fenêtre « Requête » s'ouvre pour les profils qui ont accès aux utilitaires ; "
                        "pour tout autre profil, elle demande le code administrateur.");
}

namespace {

// The tools, the maintenance commands and the readers' settings.
void installerOutils() {
  // Behind the administrator password, in debug mode too (debug changes
  // what is shown, never a question).
  commande("MenuOutilsClick", [](TFClientMain& f, const Clic& clic) {
    if (!demander(services().DemanderMotPasseAdministrateur)) return;
    dialogue(f, "TFOutils", clic);
  });
  // The purge of the history tables deletes rows: the administrator
  // password first, debug or not (the "Configuration" menu shows in debug
  // mode, a switch of the user's own settings).
  // The SQL console runs any statement: the administrator password first,
  // debug or not, as "Outils".
  commande("MenuRequeteClick", [](TFClientMain& f, const Clic& clic) {
    if (!demander(services().DemanderMotPasseAdministrateur)) return;
    dialogue(f, "TFormSQL", clic);
  });
  // "Etats › Requête" reads any table (logins, bank details), read-only: at
  // once for a logged-in profile with the tools function (the right that
  // shows "Utilitaires"), behind the administrator code for anyone else.
  commande("menuRequeteSelectClick", [](TFClientMain& f, const Clic& clic) {
    // The tests run from left to right, so a missing login module is caught before it is used.
    // With no active login the result is false, whatever the functions granted, and the code is
    // asked for.
    const bool outils = DMLogin && DMLogin->LoginActif() && FonctionAccordee(FonctionOutils);
    // The code is asked for only when `outils` is false, because the && stops at the first false
    // operand.
    if (!outils && !demander(services().DemanderMotPasseAdministrateur)) {
      AfficheMessage(MessageRequeteRefusee());
      return;
    }
    dialogue(f, "TFormSelectSQL", clic);
  });
  commande("MenuDeleteHAccesClick", [](TFClientMain& f, const Clic& clic) {
    if (!demander(services().DemanderMotPasseAdministrateur)) return;
    dialogue(f, "TFViderTableHistorique", clic);
  });
  commande("menuRenumBadgeClick", [](TFClientMain& f, const Clic& clic) {
    // The two flags make the dialog findable while it is open and swallow an exception it throws.
    if (demander(services().DemanderMotPasseAdministrateur)) dialogue(f, "TFRenumBadge", clic, true, true);
  });
  commande("Lecteur2Click", [](TFClientMain& f, const Clic& clic) {
    if (demander(services().DemanderMotPasseAdministrateur)) f.OpenMdiForm(QStringLiteral("TFGestionLecteur"), clic.Libelle);
  }, false);
  commande("menuTouchPanelClick", [](TFClientMain& f, const Clic& clic) {
    if (demander(services().DemanderMotPasseAdministrateur)) dialogue(f, "TTouchPanelForm", clic);
  });
  commande("MenuScanningControlClick", [](TFClientMain& f, const Clic& clic) {
    // Modeless and one for the main window: it watches the stations while the user works.
    if (demander(services().DemanderMotPasseAdministrateur)) ShowScanningControl(&f);
  }, false);
  commande("MenuEtatsLecteursClick", [](TFClientMain& f, const Clic&) {
    // One modeless window for the main window, shown again when asked again.
    TLecteurEtatFormShow* show = TLecteurEtatFormShow::Global();
    if (!show) {
      show = new TLecteurEtatFormShow(&f);
      TLecteurEtatFormShow::SetGlobal(show);
    }
    show->Afficher();
  });
  commande("MenuSuppressionTestClick", [](TFClientMain& f, const Clic& clic) {
    // The windows are tried in this order, and the first that stays open stops the command before
    // the code is asked for. Those closed before it remain closed.
    for (const char* c : {"TFGestionIndividu", "TFGestionRegime", "TFGestionDivision", "TFEncaissement"})
      if (!fermerSiOuverte(QString::fromLatin1(c), clic.Libelle)) return;
    if (!demander(services().DemanderMotPasseMemorise)) return;
    dialogue(f, "TFormSuppression", clic);
  });
  commande("MenuBadge2Click", [](TFClientMain& f, const Clic& clic) {
    if (demander(services().DemanderMotPasseMemorise)) dialogue(f, "TFormBadge2", clic);
  });
  commande("MenuEnregistrementBadgesProxOldClick", [](TFClientMain& f, const Clic& clic) {
    // The form depends on whether the Korrigo column is reported present. Without that service the
    // answer is false and the other form opens.
    const bool korrigo = services().ColonneKorrigo && services().ColonneKorrigo();
    dialogue(f, korrigo ? "TKorrigoEnregistreBadge" : "TEnregistrementBadge_NumFormOld", clic);
  });
  commande("Enregistrementbadgeprox1Click", [](TFClientMain&, const Clic&) {
    throw Error(QStringLiteral("Cette fonction n'existe plus. Veuillez contacter Zyl Zidovove"));
  }, false);
  commande("Connectionbase1Click", [](TFClientMain& f, const Clic&) {
    if (!services().ConnexionBase) return;
    const QString connexion = services().ConnexionBase();
    // In debug mode the status bar names the database now used.
    ContexteMenus c = f.Contexte();
    // The context is a copy: it is changed, then handed back with Reappliquer. Outside debug mode
    // nothing is reapplied.
    if (!c.Debug) return;
    c.CheminBase = connexion;
    f.Reappliquer(c);
  }, false);
}

// Other programs and readers, through the outside entries of the window.
void installerEntreesExterieures() {
  // These commands reach the outside entries through entrees(f), which throws when the window has
  // none, so the click then ends with that message.
  commande("MenuPorvexAdminClick", [](TFClientMain& f, const Clic&) { entrees(f).AccesPortes(); }, false);
  commande("menuVisionXStartClick", [](TFClientMain& f, const Clic&) { entrees(f).DemarrerLecteurVisionX(); }, false);
  commande("menuVisionXStopClick", [](TFClientMain& f, const Clic&) { entrees(f).ArreterLecteurVisionX(); }, false);
  commande("menuLireChequeUSBClick", [](TFClientMain& f, const Clic&) { entrees(f).LireUnCheque(); }, false);
}

// Reports needing more than a value.
void installerEtats() {
  commande("MenuEtatConfigurationClick", [](TFClientMain& f, const Clic& clic) {
    QWidget* w = f.OpenMdiFormOnRecord(QStringLiteral("TFParamGeneraux"), clic.Libelle, 3, -1);
    // The map's QPointer clears itself when this window is destroyed. That is why this entry has
    // no matching remove, unlike the dialogs opened by OuvrirFenetreCommande.
    references()[QStringLiteral("TFParamGeneraux")] = w;
  });
  commande("menuQuotientFamilialTarifClick", [](TFClientMain& f, const Clic& clic) {
    // The entries sharing this handler differ by their label alone: exactly "Quotient familial
    // collège" gives College = true, another label gives false. Changing that menu text changes
    // the report that opens.
    OuvrirFenetreCommande(f, QStringLiteral("TQuotientFamilialeForm"), GenreFenetre::Dialogue, clic.Libelle,
                          {{"College", clic.Libelle == QStringLiteral("Quotient familial collège")}});
  });
  commande("EtatPassagesBadgesJetablesClick",
           [](TFClientMain& f, const Clic&) { f.ExecuterCommande(QStringLiteral("EtatBadgesJetablesPresencesClick"), nullptr); });
}

// Menu configuration mode.
void installerModeConfiguration() {
  commande("Configuration2Click", [](TFClientMain& f, const Clic&) {
    f.SetModeConfigurationMenus(!f.ModeConfigurationMenus());
  });
}

// Favourites.
void installerFavoris() {
  commande("MenuFavorisModeAjoutClick", [](TFClientMain& f, const Clic& clic) { modeFavoris(f, clic, true); }, false);
  commande("FavorisPopupAjouterClick", [](TFClientMain& f, const Clic&) {
    Clic ajout;
    // modeFavoris finds its menu from the sender, so the popup passes the action of the ordinary
    // menu entry in place of its own.
    ajout.Emetteur = f.Action(QStringLiteral("MenuFavorisModeAjout"));
    modeFavoris(f, ajout, true);
  }, false);
  commande("MenuFavorisModeSupprimerClick", [](TFClientMain& f, const Clic& clic) { modeFavoris(f, clic, false); }, false);
  commande("Sortirdumodeditiondefavoris1Click", [](TFClientMain& f, const Clic&) { quitterModeFavoris(f); }, false);
  commande("MenuFavorisMasquerBoutonsClick", [](TFClientMain& f, const Clic&) {
    TFavoris* favoris = f.FavorisFenetre();
    if (!favoris) return;
    // The choice is stored this time, since the second argument is true. BoutonsVisibles is read
    // again after the call, so that the status bar shows when the buttons are hidden and the
    // reverse.
    favoris->AfficherBoutons(!favoris->BoutonsVisibles, true);
    f.statusBar()->setVisible(!favoris->BoutonsVisibles);
  }, false);
  commande("FavorisImageClick", [](TFClientMain& f, const Clic& clic) {
    auto* image = qobject_cast<QWidget*>(clic.Emetteur);
    const QPoint point = image ? QPoint(image->x() + 10, image->y() + 50) : QPoint(10, 50);
    f.Menu(QStringLiteral("FavorisPopupMenu"))->popup(point);
  }, false);
  commande("FavorisPopupAffciherClick", [](TFClientMain& f, const Clic&) {
    // An edit mode still on is left first, which also saves the favourites, so the menu opens in
    // normal use.
    if (f.PanelFavorisMode()->isVisible()) quitterModeFavoris(f);
    f.Menu(QStringLiteral("FavorisVoirPopupMenu"))->popup(QPoint(100, 200));
  }, false);
}

// Developer commands.
void installerDeveloppeur() {
  commande("ButtonTestClick", [](TFClientMain& f, const Clic&) {
    bool ok = false;
    const qlonglong n = f.EditTest()->text().trimmed().toLongLong(&ok);
    // Rewrites a decimal number in upper-case hexadecimal: 255 becomes FF and 26 becomes 1A. Text
    // that is not a whole number is left as typed.
    if (ok) f.EditTest()->setText(QString::number(n, 16).toUpper());
  }, false);
  commande("menu_testClick", [](TFClientMain& f, const Clic&) { f.ExecuterCommande(QStringLiteral("ButtonTestClick"), nullptr); }, false);
  commande("Excelltocsv1Click", excel, false);
}

// The individual-file exchanges, one window set up for each.
void installerEchangesFiches() {
  // One row per menu entry that opens the exchange window. `mode` tells the window what to do, a
  // null `titre` keeps its own title, and `offert` is passed on as in commande().
  struct Echange {
    const char* handler;
    const char* mode;
    const char* titre;
    bool offert;
  };
  for (const Echange& e : {Echange{"MenuImportMailClick", "mailResponsables", nullptr, false},
                           Echange{"MenuImportLoginPassClick", "loginPass", nullptr, false},
                           Echange{"menuImportImmatriculationClick", "immatriculations", nullptr, false},
                           Echange{"menuImportAidesIndivClick", "aidesIndividus", nullptr, false},
                           Echange{"MenuExportationfichesClick", "export", "Exportations fiches", true},
                           Echange{"MenuImportationFichesClick", "import", "Importations fiches", true},
                           Echange{"MenuCrerunfichierSIECLE1Click", "siecle", "Exportations SIECLE", true}}) {
    // The texts are copied into strings that the lambda captures by value, since the rows of the
    // list are gone when a click comes.
    const QString mode = QString::fromLatin1(e.mode);
    const QString titre = e.titre ? QString::fromUtf8(e.titre) : QString();
    commande(e.handler, [mode, titre](TFClientMain& f, const Clic& clic) {
      // The list grows with the row: "loginPass" sends just Mode, "export" adds Caption, and
      // "siecle" sends Mode, Caption and a proposed file name.
      QList<QPair<QByteArray, QVariant>> v = {{"Mode", mode}};
      if (!titre.isEmpty()) v.append({"Caption", titre});
      if (mode == QLatin1String("siecle")) v.append({"Fichier", QStringLiteral("ExportSiecle.csv")});
      OuvrirFenetreCommande(f, QStringLiteral("TFormExportationFiche"), GenreFenetre::Dialogue, clic.Libelle, v);
    }, e.offert);
  }
  commande("MenuSCONETClick", [](TFClientMain& f, const Clic& clic) {
    // The refresh below runs whatever the result of the window. An exception from the window
    // itself is outside the try block, so it goes to the caller and skips the refresh.
    OuvrirFenetreCommande(f, QStringLiteral("TImportSconetForm"), GenreFenetre::Dialogue, clic.Libelle,
                          {{"Mode", QStringLiteral("siecle")}});
    try {
      if (services().RafraichirApresSconet) services().RafraichirApresSconet();
    } catch (const std::exception&) {
      // The lists are refreshed when possible; the import itself is done.
    }
  });
  commande("ExportUnitecnicDialog9001Click", [](TFClientMain& f, const Clic& clic) {
    OuvrirFenetreCommande(f, QStringLiteral("TFormExportationUnitecnic"), GenreFenetre::Dialogue, clic.Libelle,
                          {{"Mode", 1}, {"Caption", QStringLiteral("Exportations fiches vers Dialog 900")}});
  });
  commande("EtatGeneralCourrierInactifClick", [](TFClientMain& f, const Clic& clic) {
    // The general report window becomes this report through its values: the title, the condition
    // on the rows and the model to print.
    OuvrirFenetreCommande(f, QStringLiteral("TFormModelEtatIndividus"), GenreFenetre::Dialogue, clic.Libelle,
                          {{"Caption", QStringLiteral("Impression courriers désactivée")},
                           {"Condition", QStringLiteral("NO_COURRIER = 1")},
                           {"Modele", QStringLiteral("General\\IndividusBase")}});
  });
  commande("ImportationGep2Click", [](TFClientMain& f, const Clic& clic) {
    try {
      // Errors are not ignored in this call, so OuvrirFenetreCommande deletes the window and
      // rethrows, and the handler below turns the error into a message saying that the import did
      // not finish.
      dialogue(f, "TFImportGep", clic, true);
    } catch (const std::exception& e) {
      AfficheMessage(MessageException(e) + QStringLiteral(". Importation GEP non terminée"));
    }
  }, false);
  commande("testAcces1Click", [](TFClientMain& f, const Clic& clic) { dialogue(f, "TFTestAcces", clic, true); }, false);
  commande("MenuConfigurerAppliClick", [](TFClientMain& f, const Clic& clic) { dialogue(f, "TFormParametresROZa3", clic); }, false);
  commande("MenuPreEncaissementClick", [](TFClientMain& f, const Clic& clic) {
    f.OpenMdiForm(QStringLiteral("TPreEncaissementForm"), clic.Libelle);
  });
  commande("menuSearchMouvementClick", [](TFClientMain& f, const Clic& clic) {
    // Gives the movement type for each position of the list shown: choosing "Virement", position
    // 1, gives 4, and "Remise d'ordre", position 3, gives 2. The labels and this array must keep
    // the same order.
    const int types[] = {1, 4, 3, 2};
    const int choix = TFSelectOneValue::SelectValueList({QStringLiteral("Règlement"), QStringLiteral("Virement"),
                                                         QStringLiteral("Remboursement"), QStringLiteral("Remise d'ordre")},
                                                        QStringLiteral("Sélectionner un type de mouvement"), QString(), 0);
    // Protects the array index: a result outside 0 to 3, such as a negative one, opens nothing.
    if (choix < 0 || choix > 3) return;
    OuvrirFenetreCommande(f, QStringLiteral("TFSearchFinances"), GenreFenetre::Dialogue, clic.Libelle,
                          {{"TypeMouvement", types[choix]}});
  });
  commande("menuRechercherPaiementWEBClick", [](TFClientMain&, const Clic&) {
    if (services().RechercherPaiementWeb) services().RechercherPaiementWeb();
  }, false);
  commande("Accsgestion1Click", [](TFClientMain& f, const Clic& clic) {
    // The wallet access code is the installation's; without it nothing opens.
    if (!services().DemanderCodeAccesComptes) {
      AfficheMessage(QStringLiteral("Le code d'accès aux comptes n'est pas configuré sur ce poste."));
      return;
    }
    QString login;
    // A false answer ends the command. Otherwise the login that the service may have filled in
    // goes to the window as a property.
    if (!services().DemanderCodeAccesComptes(login)) return;
    OuvrirFenetreCommande(f, QStringLiteral("TFModifPorteMonnaies"), GenreFenetre::Dialogue, clic.Libelle,
                          {{"Login", login}});
  });
}

// Other programs of the family.
void installerAutresProgrammes() {
  commande("Exportationdesindividus1Click", [](TFClientMain&, const Clic&) {
    if (services().LancerProgrammeFamille) services().LancerProgrammeFamille(QStringLiteral("exportPDA.exe"), true);
  });
  commande("MenuHandKeyExportExcelClick", [](TFClientMain&, const Clic&) {
    // The same message covers a launcher that is not supplied and one that answers false.
    if (!services().LancerProgrammeFamille || !services().LancerProgrammeFamille(QStringLiteral("HandkeyExport.exe"), false))
      AfficheMessage(QStringLiteral("Le programme \"HandkeyExport.exe\" n'est pas installé sur votre poste "));
  }, false);
  commande("ExportResaClick", [](TFClientMain&, const Clic&) {
    const QString dossier = QDir::current().filePath(QStringLiteral("EXPORT_RESA"));
    // mkpath also succeeds when the folder is already there, so a repeated export goes on into the
    // same folder.
    if (!QDir().mkpath(dossier)) {
      AfficheMessage(QStringLiteral("Impossible de créer le dossier ") + dossier);
      return;
    }
    // Declared before the export manager, which receives its address, so that it is destroyed
    // after it.
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    TExportResaManager export_(nullptr, QString(), dossier);
    export_.DataSet = &ds;
    export_.Executer();
    // An error comes first, then an information message, and both end the command there. Only the
    // last case reports a finished export, lists the individuals left out if there are some, and
    // opens the folder.
    if (!export_.Erreur.isEmpty()) {
      AfficheMessage(QStringLiteral("Une exception s'est produite. message d'erreur : ") + export_.Erreur);
    } else if (!export_.Information.isEmpty()) {
      AfficheMessage(export_.Information);
    } else {
      AfficheMessage(QStringLiteral("Exportation générée dans le dossier : ") + export_.Dossier +
                     (export_.Refus.isEmpty() ? QString()
                                              : QStringLiteral("\r\rIndividus non exportés :\r") +
                                                    export_.Refus.join(QStringLiteral("\r"))));
      ExplorerDossier(export_.Dossier);
    }
  });
}

// Commands acting on other modules of the program.
void installerModulesProgramme() {
  crochet("MenuTelemaintenanceClick", &ServicesCommandes::Telemaintenance, true);
  commande("MenuRestaurerIndividuClick", [](TFClientMain& f, const Clic&) {
    if (!services().RestaurerIndividu) throw Error(QStringLiteral("Cette fonction n'est pas encore disponible."));
    // Zero or a negative number means that there is no file to open; a positive one is the
    // individual shown at once.
    if (const int id = services().RestaurerIndividu(); id > 0) entrees(f).OpenIndividualById(id);
  });
  crochet("CreateUser1Click", &ServicesCommandes::CreerUtilisateur, false);
  crochet("MenuExecuteProcedureClick", &ServicesCommandes::ExecuterProcedure, false);
  crochet("MenuReindexationClick", &ServicesCommandes::Reindexation, false);
  crochet("MenuTaillePhotoClick", &ServicesCommandes::TaillePhoto, false);
  crochet("menuWebCamClick", &ServicesCommandes::WebCam, false);
  crochet("MenuTestDeleteIndividuClick", &ServicesCommandes::SupprimerIndividuTest, false);
  crochet("MenuTestDisableEditMouvementsClick", &ServicesCommandes::InterdireModifMouvements, false);
  crochet("MenuOGIL_ListeTrancheClick", &ServicesCommandes::ListeTranchesOgil, false);
  commande("CheckPass1Click", [](TFClientMain&, const Clic&) {
    // "KO" also appears when no check is supplied, so it does not by itself prove that a check ran
    // and failed.
    AfficheMessage(services().VerifierMaintenance && services().VerifierMaintenance() ? QStringLiteral("OK")
                                                                                      : QStringLiteral("KO"));
  }, false);
  commande("Menu_helpClick", [](TFClientMain&, const Clic&) {
    // The second help name is tried only when the first call answers false.
    if (services().AideNommee && !services().AideNommee(QStringLiteral("VarnokeCS")))
      services().AideNommee(QStringLiteral("VarnokeCSv3"));
  }, false);
  commande("MenuImagedefond1Click", [](TFClientMain& f, const Clic&) {
    if (!services().ChoisirImageFond) return;
    const QString image = services().ChoisirImageFond();
    if (image.isEmpty()) return;
    if (services().SetImageFond) services().SetImageFond(image);
    // The choice is stored first, then put into a copy of the context and reapplied, so the new
    // picture does not wait for the next start. An empty choice has already returned and leaves
    // the stored picture alone.
    ContexteMenus c = f.Contexte();
    c.ImageFondPoste = image;
    f.Reappliquer(c);
  });
  commande("MenuDefautImageFondClick", [](TFClientMain&, const Clic&) {
    // An empty name stands for the default picture. The display is not reapplied here, hence the
    // message asking for a restart.
    if (services().SetImageFond) services().SetImageFond(QString());
    AfficheMessage(QStringLiteral("Relancer l'application pour que l'image par defaut s'affiche "));
  }, false);
}

// The OGIL utilities and the enrolments, on their modules.
void installerOgil() {
  // Gives the module its way to ask the user for a text. It is set at installation, so it is in
  // place before one of the commands below can be clicked.
  TDataModuleOGIL::SetSaisieTexte(&TGetValeurForm::SaisirTexte);
  commande("MenuOGILSetTranchesClick", [](TFClientMain&, const Clic&) { TDataModuleOGIL::Instance().AttribuerTypesJustificatif(); }, false);
  commande("MenuOGILNomUserClick", [](TFClientMain&, const Clic&) {
    // The closing message depends on a true result, so a false one ends without a word.
    if (TDataModuleOGIL::Instance().SaisirUtilisateurOGIL()) AfficheMessage(QStringLiteral("Traitement terminé"));
  }, false);
  commande("Mmettre1Click", [](TFClientMain&, const Clic&) {
    DataSet& changes = TDataModuleOGIL::Instance().GetIndividusTrancheAMettreAJour();
    // The two lists pair up by position: five columns, five headings. QFPASBON is shown as the
    // former bracket and QFBON as the new one, so a column added to one list needs its heading at
    // the same place in the other.
    AfficherResultatDatasetColonnes(changes,
                                    {QStringLiteral("NOM"), QStringLiteral("PRENOM"), QStringLiteral("BADGE"),
                                     QStringLiteral("QFPASBON"), QStringLiteral("QFBON")},
                                    {QStringLiteral("Nom"), QStringLiteral("Prénom"), QStringLiteral("Badge"),
                                     QStringLiteral("Ancienne tranche"), QStringLiteral("Nouvelle tranche")},
                                    QStringLiteral("Tranches mises à jour"),
                                    QStringLiteral("Individus dont la tranche a été mise à jour"));
    AfficheMessage(QStringLiteral("Traitement terminé"));
  }, false);
  commande("menuMorpholoadClick", [](TFClientMain&, const Clic&) {
    TMorphoUsers::Rafraichir();
    AfficheMessage(QStringLiteral("Enrôlements rechargés"));
  });
}

// Windows of their own.
void installerFenetresPropres() {
  commande("MenuStopProgrammesClick", [](TFClientMain& f, const Clic& clic) { dialogue(f, "TFStopProgrammes", clic); });
  commande("StopAll1Click", [](TFClientMain& f, const Clic& clic) { dialogue(f, "TFStopProgrammes", clic); }, false);
  commande("MenuGetIBANTestClick", [](TFClientMain& f, const Clic& clic) { dialogue(f, "TFormGetRIB", clic); }, false);
  commande("AffichedataSet1Click", [](TFClientMain& f, const Clic& clic) { dialogue(f, "TFAfficheDataSet", clic, true); }, false);
  commande("P1Click", [](TFClientMain&, const Clic&) {}, false);  // "Profil" runs nothing
}

// The diagnostic log "debuglog.txt".
void installerJournal() {
  commande("Crerlog1Click", [](TFClientMain& f, const Clic&) { creerLog(f); }, false);
  // Creates the log if needed, then sets the mode on it. A log already open keeps running and just
  // changes mode.
  commande("Crerlog1ChronoClick", [](TFClientMain& f, const Clic&) { creerLog(f)->ElapsedMode = true; }, false);
  commande("Enregistrelog1Click", [](TFClientMain&, const Clic&) {
    if (DiagnosticLog()) DiagnosticLog()->Flush();
  }, false);
  commande("Voirlog1Click", [](TFClientMain& f, const Clic& clic) {
    // Creating the log first means that voirLog finds one. VoirLogClick binds voirLog directly and
    // so can answer that no log exists.
    creerLog(f);
    voirLog(f, clic);
  }, false);
  commande("VoirLogClick", voirLog, false);
  commande("Excelltvrkv1Click", excel, false);
}

// The commands that are not a window of the menus' table, one function per
// group of menu entries, installed in this order.
void installerSpeciales() {
  installerEncaissements();
  installerFicheIndividu();
  installerProgramme();
  installerClotures();
  installerOutils();
  installerEntreesExterieures();
  installerEtats();
  installerModeConfiguration();
  installerFavoris();
  installerDeveloppeur();
  installerEchangesFiches();
  installerAutresProgrammes();
  installerModulesProgramme();
  installerOgil();
  installerFenetresPropres();
  installerJournal();
}

}  // namespace

// Reads the "name=value" pairs of the definition, separated by semicolons, then adjusts them to
// the clicked entry. For instance "Service=tag0:1;Totaux=true" with a Tag of 0 gives Service = 1
// and Totaux = true. An empty definition starts from an empty list, to which the adjustments may
// still add.
QList<QPair<QByteArray, QVariant>> ValeursCommande(const DefinitionCommande& d, const Clic& clic) {
  QList<QPair<QByteArray, QVariant>> v;
  for (const QString& paire : QString::fromUtf8(d.Valeurs).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    // The first equals sign splits the pair, so a value may contain another one. A semicolon
    // cannot be part of a value, because the text was cut there before.
    const int egal = paire.indexOf(QLatin1Char('='));
    v.append({paire.left(egal).toLatin1(), valeur(paire.mid(egal + 1), clic)});
  }
  // The entries sharing one command are told apart by the clicked entry.
  const QString h = QString::fromLatin1(d.Handler);
  const QString& nom = clic.Nom;
  if (h == QLatin1String("EtatPassagesRestaurationBilanPresencesClick")) {
    // The longer name is tested first because it also contains the shorter one; in the other order
    // the "quotientRegime" entry would open as "quotient".
    if (nom.contains(QLatin1String("EtatPassagesRestaurationBilanPresencesQuotientRegime")))
      poser(v, "Mode", QStringLiteral("quotientRegime"));
    else if (nom.contains(QLatin1String("EtatPassagesRestaurationBilanPresencesQuotient")))
      poser(v, "Mode", QStringLiteral("quotient"));
  } else if (h == QLatin1String("EtatBoursesGeneraleClick")) {
    // Set to true or false on each click of this command, whereas the label tests further down add
    // a Mode only when they match and otherwise leave the table's value.
    poser(v, "Totaux", clic.Libelle == QLatin1String("Total bourses"));
  } else if (h == QLatin1String("EtatFinancesEncaissementsClick")) {
    if (clic.Libelle == QStringLiteral("Prélèvements rejetés")) poser(v, "Mode", QStringLiteral("prelevementsRejetes"));
  } else if (h == QLatin1String("EtatGeneralListeGeneraleClick")) {
    if (clic.Libelle == QLatin1String("Login / Mot de passe")) poser(v, "Mode", QStringLiteral("login"));
    else if (clic.Libelle == QLatin1String("RUM")) poser(v, "Mode", QStringLiteral("rum"));
  } else if (h == QLatin1String("MenuPassagesDeletedRestoClick")) {
    // The name is compared without regard to case: MenuResasDeleted gives service 4, another entry
    // gives 1, and either replaces a Service written in the table.
    poser(v, "Service", nom.compare(QLatin1String("MenuResasDeleted"), Qt::CaseInsensitive) == 0 ? 4 : 1);
  }
  return v;
}

// Lists the payments recorded under one web reference. The ticket is bound as a parameter, so its
// text is not read as SQL, and DATE is quoted because it is a reserved word. The rows are copied
// into the table while the transaction is open, so the result can be used after it ends. An
// unknown ticket gives the headings with no rows.
ResultTable PaiementsWeb(Attachment& base, const QString& ticket) {
  Transaction tr(base);
  Statement st(tr, QStringLiteral("select NOMPRENOM, \"DATE\", MONTANT from FINANCE where REF_WEB = ?"));
  st.setParam(0, ticket);
  st.open();
  ResultTable table({QStringLiteral("NOMPRENOM"), QStringLiteral("DATE"), QStringLiteral("MONTANT")});
  while (st.next()) table.addRow({st.value(0), st.value(1), st.value(2)});
  return table;
}

// Gives null when no window was recorded under that class or when it has since been destroyed, so
// the caller must test the result.
QWidget* ReferenceGlobale(const QString& classe) { return references().value(classe); }

// Opens one window for a command and returns the dialog's result. A return of 0 covers several
// cases: an editor window, a neighbour that stayed open, no window made, an ignored error, or a
// plain refusal, since QDialog::Rejected is 0 too. The window belongs to this function and no
// longer exists on return, so its values must be taken before.
int OuvrirFenetreCommande(TFClientMain& fenetre, const QString& classe, GenreFenetre genre, const QString& libelle,
                          const QList<QPair<QByteArray, QVariant>>& valeurs, bool referenceGlobale,
                          bool erreursIgnorees) {
  (void)reinitialisation;
  // An editor opens inside the main window and stays open after the return. The values and the two
  // flags concern dialogs and play no part here.
  if (genre == GenreFenetre::Editeur) {
    fenetre.OpenMdiForm(classe, libelle);
    return 0;
  }
  // A dialog that shares its rows with another window stays closed while
  // that one has a record being typed.
  if (!FermerVoisines(classe, libelle)) return 0;
  QWidget* w = nullptr;
  int resultat = 0;
  try {
    // A registered class is built by its factory; a class without one gets a placeholder, so the
    // command still shows something.
    const FabriqueFenetre* fab = TrouverClasseFenetre(classe);
    w = fab ? fab->Creer(0, -1) : CreerFenetreAttente(classe, libelle, GenreFenetre::Dialogue);
    if (!w) return 0;
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    // The values are set before the window is shown, so it can use them when it opens. "Caption"
    // is the exception: it becomes the window title instead of a property.
    for (const auto& [nom, x] : valeurs) {
      if (nom == "Caption") w->setWindowTitle(x.toString());
      else w->setProperty(nom.constData(), x);
    }
    // Recorded before showing, because the modal loop runs below: code called while the dialog is
    // open can then find it by its class.
    if (referenceGlobale) references()[classe] = w;
    // A placeholder gives back the hourglass its command may have set.
    if (estAttente(w) && QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    resultat = montrerModal(w);
  } catch (const std::exception&) {
    // The same clean-up as on the normal way out. If the factory itself threw, `w` is still null,
    // and deleting null does nothing.
    if (referenceGlobale) references().remove(classe);
    delete w;
    // The caller sees 0, as after a cancelled dialog, so a command waiting for Accepted does not
    // go on.
    if (erreursIgnorees) return 0;
    throw;
  }
  if (referenceGlobale) references().remove(classe);
  delete w;
  return resultat;
}

// Must run before the menu commands are used. The services are stored first, then the table
// commands and the special ones are registered. A later call replaces the services, and commands
// already registered see the new ones because they read them at click time.
void InstallerCommandesMenus(ServicesCommandes s) {
  services() = std::move(s);
  // The test keeps a second call, or a registration made elsewhere, from registering the class
  // twice.
  if (!TrouverClasseFenetre(QStringLiteral("TFormSuppression"))) EnregistrerFormSuppression();
  for (const DefinitionCommande& d : CommandesFenetres()) {
    // The lambda keeps this pointer for as long as the command exists, so the table that
    // CommandesFenetres() returns must stay in place and unchanged after installation.
    const DefinitionCommande* def = &d;
    TFClientMain::EnregistrerCommande(
        QString::fromLatin1(d.Handler),
        gardee([def](TFClientMain& f, const Clic& clic) {
          // An individual's file that refuses to close stops the command here, before the values
          // are worked out.
          if (def->FermerFicheIndividu && !fermerSiOuverte(ClasseFicheIndividu, clic.Libelle)) return;
          QList<QPair<QByteArray, QVariant>> valeurs = ValeursCommande(*def, clic);
          // The active services belong to the window's context, which ValeursCommande does not
          // receive, so this value is added here. With services {5, 9} in use it is 5.
          if (QLatin1String(def->Handler) == QLatin1String("MenuPassagesDeletedClick"))
            poser(valeurs, "Service", PremierServiceActif(f.Contexte().ServicesActifs));
          OuvrirFenetreCommande(f, QString::fromLatin1(def->Classe), def->Genre, clic.Libelle, valeurs,
                                def->ReferenceGlobale, def->ErreursIgnorees);
        }),
        d.OffertAuxFavoris);
  }
  installerSpeciales();
}
