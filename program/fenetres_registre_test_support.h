#pragma once
// Test support: the windows of the window-class registry as the tests that
// drive them in the running program see them (the window sweep, the
// editors' round trip): each way to open one, the values a window accepts
// where a plain value is refused, the program's message window answered
// "Oui", and the opening of one through the harness of
// platform/testing/harnais_fenetres.h.
#include "app/window_classes.h"
#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <functional>
#include <map>
#include <utility>
#include <vector>

class DataSet;
class Field;
class QAbstractButton;
class QRegularExpression;
class TNavFrame;
class GardeModale;
class QWidget;
class TFClientMain;
class UtilisateurOui;

// One way to open a registered window: the menu command that opens it, with
// that command's values, or (a class no command opens) its factory alone.
struct FenetreRegistre {
  QString Classe;
  GenreFenetre Genre = GenreFenetre::Editeur;
  QString Handler;  // empty: no command
  QString Libelle;  // the caption the command gives
  QList<QPair<QByteArray, QVariant>> Valeurs;
  // "TClass" or "TClass [Name=value;…]".
  QString Nom() const;
};

// Every registered class, once per distinct set of values its commands give
// (the bank-file window for transfers and for debits); the classes no
// command opens, once. In class-name order. The registry is filled by the
// start-up: call it from the running program.
std::vector<FenetreRegistre> FenetresRegistre();

// The windows whose save refuses the plain values typed elsewhere, or that
// save otherwise: what a school's secretary types there for the save to be
// accepted. `valeurs` names a control by its objectName: a text typed, or
// for a list the text of the entry chosen; a control bound to the record is
// then typed that value instead of the plain one, a control the record does
// not hold (an amount the window spreads over its lines) is typed after the
// others, in this order. "aujourd'hui" is the program's date. The sweep
// types the same values in the same controls.
struct ValeursAcceptees {
  const char* avant = nullptr;  // the button pressed before typing
  std::vector<std::pair<const char*, const char*>> valeurs;
  const char* enregistrer = nullptr;  // its save button, when not named "Valider"/"Enregistrer"
  bool enregistreEnFermant = false;  // saves on closing only: the closing pass covers it
  const char* raison = nullptr;
};
const std::map<QString, ValeursAcceptees>& ValeursAccepteesParFenetre();
// Null when the window takes plain values.
const ValeursAcceptees* ValeursAccepteesDe(const QString& classe);
// The value listed for the control `nom` of the window; null when none is.
QString ValeurAcceptee(const QString& classe, const QString& nom);

// The field a data-aware control is bound to; null for any other control.
Field* ChampDe(QWidget* w);
// An amount typed with a third decimal, below the cent: what is stored,
// shown and used must be this amount taken to the cent by the
// installation's rule (MontantSaisi), or the save refused with a message.
inline constexpr const char* MontantTroisDecimales = "1,255";
// The plain text typed in a field of that type without a mask (`rang`
// makes the numbers and texts of one window differ): an amount is
// MontantTroisDecimales.
QString TexteSaisi(const Field& f, int rang);
// The keys typed in an edit with a mask: a character of the right kind per
// place (a date field: a date).
QString TexteMasque(const QString& masque, const Field* f);

// The program's message window (TShowMessageForm) answered as a user who
// says "Oui": "Oui" ticked or clicked, a list's choice kept (else its first
// one), a plain message acknowledged; a message that closes by itself is
// left to do so. What it said goes to `utilisateur` (its Dits, and its
// Questions for a question) when given. For ReponsesModales::Particuliers.
std::function<bool(QWidget*)> RepondreFenetreMessage(UtilisateurOui* utilisateur);

// Closes a window the sweep opened, as a user does: a dialog rejected, any
// other closed; one that refuses (a record being typed) has its navigator's
// "Annuler" pressed (or its own "Annuler" button) and is closed again,
// hidden with its frame as a last resort.
void FermerFenetreBalayee(QWidget* w);

// Closes the main window at the end of a test: empty when it closed, else
// the windows of its area that kept it open (the main window is then closed
// all the same, so that the program ends and the test reports them).
QString FermerPrincipale(TFClientMain& principale);

// Opens the registered window as its menu command does (a class no command
// opens: by its factory) and hands it to `agir` once it shows: an editor in
// the main window's area, a dialog when the guard meets it (the window the
// factory makes, whatever its C++ class). The window is closed afterwards
// when still shown (an editor still typing: its navigator's "Annuler"
// first). `erreur` gets what an opening raised. True when it showed.
bool OuvrirFenetreRegistre(TFClientMain& principale, GardeModale& garde, const FenetreRegistre& fenetre,
                           const std::function<void(QWidget*)>& agir, QString* erreur = nullptr);

// The window's record: its navigator's dataset when controls show it, else
// the dataset most of its data-aware controls show; null when none does.
DataSet* DonneesFenetre(QWidget* f);
// The navigator of the record, else the window's only one (a form whose
// navigator moves a list while its controls show the record).
TNavFrame* NavigateurFenetre(QWidget* f, DataSet* donnees);
// The window's own button, shown and enabled, whose name or caption matches
// (check boxes and radio buttons aside).
QAbstractButton* BoutonNomme(QWidget* f, const QRegularExpression& motif);
// The save of the record: its navigator's "Valider" when shown, else the
// window's "Valider…"/"Enregistrer…" button.
QAbstractButton* BoutonValider(QWidget* f, DataSet* donnees);
// Chooses the record `id` in the navigator's list with the arrow keys, as a
// user does in a window that shows one record at a time, chosen there.
// True when the record is then the one shown.
bool ChoisirDansListe(QWidget* f, DataSet* donnees, const QVariant& id);
