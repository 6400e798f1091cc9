/*
 * Keeps process-wide tables that map a window's class name to its factory and to a function that
 * deletes a record, plus two replaceable callbacks that open windows. Callers register entries
 * first and look them up by name later. FermerVoisines uses the factory's exclusion settings to
 * close the windows that may not stay open beside a given class, and deletion goes through the
 * same check. A placeholder window can be built for a class, as an editor or as a dialog.
 */
#include "app/window_classes.h"
#include "app/gestion_form.h"
#include "foundation/common/messages.h"
#include "platform/base/program_state.h"
#include <QtCore/QHash>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// A function-local static is built on first use, so a registration made during static
// initialisation elsewhere finds the table ready whatever the order of initialisation.
QHash<QString, FabriqueFenetre>& classes() {
  static QHash<QString, FabriqueFenetre> c;
  return c;
}

OuvreurFenetre& ouvreur() {
  static OuvreurFenetre o;
  return o;
}

QHash<QString, SuppressionFenetre>& suppressions() {
  static QHash<QString, SuppressionFenetre> s;
  return s;
}

OuvreurEncaissement& ouvreurEncaissement() {
  static OuvreurEncaissement o;
  return o;
}

// Evaluated during static initialisation to hand over a reset covering both tables and both
// openers. New shared state in these functions needs a line here, or it would survive the reset.
const bool reinitialisation = [] {
  RegisterProgramStateReset([] {
    classes().clear();
    ouvreur() = nullptr;
    suppressions().clear();
    ouvreurEncaissement() = nullptr;
  });
  return true;
}();

// An editor placeholder: a plain child window that registers itself while
// it lives, as record forms do.
class FenetreAttente : public QWidget {
public:
  FenetreAttente(const QString& classe, const QString& titre) {
    // Closing the window also deletes it, and the destructor then takes it out of the registry.
    setAttribute(Qt::WA_DeleteOnClose);
    construire(this, classe, titre);
    // Without a registry the window simply stays unlisted; the destructor repeats the test.
    if (GestionForm()) GestionForm()->Ajouter(this);
  }
  ~FenetreAttente() override {
    if (GestionForm()) GestionForm()->Retirer(this);
  }
  static void construire(QWidget* w, const QString& classe, const QString& titre) {
    // The object name loses a leading T, "TFClientMain" becoming "FClientMain", while SetNomClasse
    // below receives the full name.
    w->setObjectName(classe.startsWith(QLatin1Char('T')) ? classe.mid(1) : classe);
    w->setWindowTitle(titre);
    TgestionForm::SetNomClasse(w, classe);
    auto* layout = new QVBoxLayout(w);
    auto* texte = new QLabel(TexteFenetreAttente(), w);
    texte->setObjectName(QStringLiteral("LabelAttente"));
    texte->setAlignment(Qt::AlignCenter);
    layout->addWidget(texte);
    w->resize(420, 160);
  }
};

}  // namespace

void EnregistrerClasseFenetre(const QString& classe, FabriqueFenetre fabrique) {
  (void)reinitialisation;
  // insert() replaces an existing entry, so the last registration of a class wins.
  classes().insert(classe, std::move(fabrique));
}

// The pointer leads into the hash itself: use it at once, since a later registration or a clear
// can invalidate it. Null means the class is unknown.
const FabriqueFenetre* TrouverClasseFenetre(const QString& classe) {
  auto it = classes().constFind(classe);
  return it == classes().constEnd() ? nullptr : &it.value();
}

QString MessageVoisineEnSaisie(const QString& voisine, const QString& fenetre) {
  QString nom = fenetre;
  // '&' marks the shortcut letter in a Qt label: "&Clients" is shown as "Clients". A label that is
  // blank after trimming gets the general wording.
  nom.remove(QLatin1Char('&'));
  const QString debut = nom.trimmed().isEmpty()
                            ? QStringLiteral("Cette fenêtre ne peut pas s'ouvrir")
                            : QStringLiteral("La fenêtre « %1 » ne peut pas s'ouvrir").arg(nom.trimmed());
  // arg() applies to this literal before the +, so a "%1" inside the name already placed in debut
  // is not replaced.
  return debut + QStringLiteral(" tant que la fenêtre « %1 » a une saisie en cours : validez ou annulez d'abord cette "
                                "saisie, puis recommencez.")
                     .arg(voisine);
}

bool FermerVoisines(const QString& classe, const QString& libelle) {
  const FabriqueFenetre* f = TrouverClasseFenetre(classe);
  TgestionForm* registre = GestionForm();
  // An unknown class, no registry or no exclusion leaves nothing to close, which counts as
  // success.
  if (!f || !registre || (f->Voisines.isEmpty() && !f->ToutesVoisines)) return true;
  QString refusee;
  // A refusal does not stop the loop: the remaining excluded windows are still asked to close, and
  // the message names only the first that refused.
  for (QWidget* w : registre->Fenetres()) {
    const QString autre = TgestionForm::NomClasse(w);
    // Windows of the same class are passed over, even when ToutesVoisines is set.
    if (autre == classe || (!f->ToutesVoisines && !f->Voisines.contains(autre))) continue;
    // A child of the MDI area closes with its frame.
    QWidget* cadre = w->parentWidget() && w->parentWidget()->inherits("QMdiSubWindow") ? w->parentWidget() : w;
    // Read before close(), after which w may no longer be usable.
    const QString titre = w->windowTitle();
    if (!cadre->close() && refusee.isEmpty()) refusee = titre;
  }
  if (refusee.isEmpty()) return true;
  AfficheMessage(MessageVoisineEnSaisie(refusee, libelle));
  return false;
}

QStringList ClassesFenetresEnregistrees() {
  QStringList noms = classes().keys();
  noms.sort();
  return noms;
}

// Empties the two tables but leaves both openers in place, unlike the program state reset.
void OublierClassesFenetres() {
  classes().clear();
  suppressions().clear();
}

QString TexteFenetreAttente() { return QStringLiteral("Cette fonction n'est pas encore disponible."); }

// The editor form registers itself and is deleted on closing. The dialog has neither behaviour and
// is returned without a parent, so the caller has to delete it.
QWidget* CreerFenetreAttente(const QString& classe, const QString& titre, GenreFenetre genre) {
  if (genre == GenreFenetre::Editeur) return new FenetreAttente(classe, titre);
  auto* dialogue = new QDialog;
  FenetreAttente::construire(dialogue, classe, titre);
  auto* boutons = new QDialogButtonBox(QDialogButtonBox::Ok, dialogue);
  boutons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
  QObject::connect(boutons, &QDialogButtonBox::accepted, dialogue, &QDialog::accept);
  dialogue->layout()->addWidget(boutons);
  return dialogue;
}

OuvreurFenetre SetOuvreurFenetre(OuvreurFenetre o) {
  (void)reinitialisation;
  // The previous opener is handed back so that a caller can restore it later. The moved-from
  // function is overwritten at once.
  OuvreurFenetre precedent = std::move(ouvreur());
  ouvreur() = std::move(o);
  return precedent;
}

bool OuvreurFenetreDefini() { return static_cast<bool>(ouvreur()); }

QWidget* OuvrirFenetreSurEnregistrement(const QString& classe, const QString& libelle, int mode, int id) {
  return ouvreur() ? ouvreur()(classe, libelle, mode, id) : nullptr;
}

void EnregistrerSuppressionFenetre(const QString& classe, SuppressionFenetre suppression) {
  (void)reinitialisation;
  suppressions().insert(classe, std::move(suppression));
}

// False covers three outcomes: no usable function for the class, a neighbour that refused to
// close, or a deletion that itself answered false.
bool SupprimerParFenetre(const QString& classe, int id) {
  auto it = suppressions().constFind(classe);
  if (it == suppressions().constEnd() || !it.value()) return false;
  // A copy: the window may register or forget classes while it is shown.
  const SuppressionFenetre suppression = it.value();
  // The window that deletes is not opened beside those it excludes either.
  if (!FermerVoisines(classe)) return false;
  return suppression(id);
}

OuvreurEncaissement SetOuvreurEncaissement(OuvreurEncaissement o) {
  (void)reinitialisation;
  OuvreurEncaissement precedent = std::move(ouvreurEncaissement());
  ouvreurEncaissement() = std::move(o);
  return precedent;
}

QWidget* OuvrirEncaissementFenetrePrincipale(int genre, int drapeau, int valeur) {
  // Null when no opener is set, so callers must test the result.
  return ouvreurEncaissement() ? ouvreurEncaissement()(genre, drapeau, valeur) : nullptr;
}
