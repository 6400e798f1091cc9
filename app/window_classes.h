#pragma once
// The window classes the menu commands open, by class name: an editor (a
// child of the main window's MDI area) or a dialog (modal). A class not
// built yet is opened as a placeholder that says so, registered under the
// class it stands for, so that the openers treat both alike.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <utility>

class QWidget;

enum class GenreFenetre { Editeur, Dialogue };

struct FabriqueFenetre {
  GenreFenetre Genre = GenreFenetre::Editeur;
  // mode and record id are those of the record-form constructor (-1: none).
  std::function<QWidget*(int mode, int id)> Creer;
  // Optional: the record `id` opened as a record of that kind (the receipts
  // window: 1 receipts, 3 refunds), in mode 0.
  std::function<QWidget*(int genre, int id)> CreerGenre;
  // The windows this one is not opened beside (they hold the rows it
  // writes): closed by its openers before it is made. `Voisines` names
  // their classes; `ToutesVoisines`: every other registered window.
  QStringList Voisines;
  bool ToutesVoisines = false;
};

void EnregistrerClasseFenetre(const QString& classe, FabriqueFenetre fabrique);
// A modal dialog made by its default constructor, registered under its class.
// `fermeLesAutres`: every other window closes before it opens.
template <class T>
void EnregistrerDialogue(const char* classe, bool fermeLesAutres = false) {
  FabriqueFenetre f;
  f.Genre = GenreFenetre::Dialogue;
  f.Creer = [](int, int) -> QWidget* { return new T; };
  f.ToutesVoisines = fermeLesAutres;
  EnregistrerClasseFenetre(QString::fromLatin1(classe), std::move(f));
}
// Null when the class has no factory.
const FabriqueFenetre* TrouverClasseFenetre(const QString& classe);
// Closes the windows `classe` is not opened beside (its factory's
// `Voisines`). False when one of them stays open (a record still typed
// there, which it said): the user is told which window to finish first and
// the opener must not make `classe`. `libelle` names the window refused in
// that message (empty: the message names the other window alone).
bool FermerVoisines(const QString& classe, const QString& libelle = QString());
// The message of that refusal: `voisine` the title of the window that
// stayed open, `fenetre` the caption of the one not opened (may be empty).
QString MessageVoisineEnSaisie(const QString& voisine, const QString& fenetre);
// The classes registered, in name order.
QStringList ClassesFenetresEnregistrees();
// Forgets the factories and the deletions registered.
void OublierClassesFenetres();

// The placeholder of a class: titled with the command's caption, object
// named after the class without its "T", answering to `classe`.
QWidget* CreerFenetreAttente(const QString& classe, const QString& titre, GenreFenetre genre);
QString TexteFenetreAttente();

// The main window's opener of record windows (OpenMdiFormOnRecord), for the
// windows that open others on a record; the main window sets it while it
// lives (nullptr removes it) and the previous one is returned.
using OuvreurFenetre = std::function<QWidget*(const QString& classe, const QString& libelle, int mode, int id)>;
OuvreurFenetre SetOuvreurFenetre(OuvreurFenetre ouvreur);
// True while a main window's opener is set.
bool OuvreurFenetreDefini();
// Through the main window's opener; nullptr when there is none, or when it
// did not open the window (FermerVoisines refused it).
QWidget* OuvrirFenetreSurEnregistrement(const QString& classe, const QString& libelle, int mode, int id);

// The deletion of a record through its own window: the window shows the
// record modally (a receipt, a transfer, a remittance order) so that the
// user may delete it, and says whether it did. The receipt and transfer
// forms register their hidden non-MDI creation here.
using SuppressionFenetre = std::function<bool(int id)>;
void EnregistrerSuppressionFenetre(const QString& classe, SuppressionFenetre suppression);
// True when the window of `classe` deleted the record; a class with no
// deletion registered deletes nothing and answers false.
bool SupprimerParFenetre(const QString& classe, int id);

// The main window's receipts opener (OuvrirEncaissement: kind, flag,
// value), for the windows that open a refund by its id; the main window
// sets it while it lives and the previous one is returned.
using OuvreurEncaissement = std::function<QWidget*(int genre, int drapeau, int valeur)>;
OuvreurEncaissement SetOuvreurEncaissement(OuvreurEncaissement ouvreur);
// Through the main window's opener; nullptr when there is none.
QWidget* OuvrirEncaissementFenetrePrincipale(int genre, int drapeau, int valeur);
