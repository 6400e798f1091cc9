/*
 * Runs the start-up as one straight sequence of hook calls, handing the objects created along the
 * way to an owner that frees them last to first. A step that refuses returns 0 from the middle and
 * leaves the clean-up to the destructors of the locals. A std::exception raised inside the try
 * block is reported and turns the exit code into 1.
 */
#include "app/startup.h"
#include "app/single_instance.h"
#include "platform/base/message_exception.h"
#include <exception>

QString QuestionAutreBase() {
  return QStringLiteral(
      "Voulez-vous vous connecter à une autre base ou à une base archivée ?\r\rUtilisateurs avancés seulement ");
}

namespace {

const QString Ouverture = QStringLiteral("Ouverture de VarnokeCS en cours ...");

// Frees what it holds in reverse creation order.
class Proprietaire {
public:
  ~Proprietaire() { Liberer(); }
  void Garder(ObjetDemarrage objet) {
    // A null handle is dropped, so a factory can answer null for an object that is not wanted.
    if (objet) objets_.push_back(std::move(objet));
  }
  // Popped one by one because the standard does not fix the order in which clear() destroys
  // elements. A second call finds the vector empty and does nothing.
  void Liberer() {
    while (!objets_.empty()) objets_.pop_back();
  }

private:
  std::vector<ObjetDemarrage> objets_;
};

}  // namespace

int Demarrer(const StartOptions& options, HooksDemarrage& h) {
  Proprietaire proprietaire;
  // 1 to 3. One copy per user.
  ObjetDemarrage verrou;
  if (!h.PlusieursInstances()) {
    verrou = h.PrendreVerrou();
    if (!verrou) {
      h.MessageSysteme(InstanceUnique::Message(), InstanceUnique::Titre());
      return 0;
    }
  }
  int code = 0;
  try {
    // 5 to 8.
    h.Progression(Ouverture);
    proprietaire.Garder(h.CreerReglages());
    // Tests whether the switch was given, not its value: "nodebug" holds false and still reaches
    // the hook.
    if (options.Debug) h.AppliquerDebug(*options.Debug);
    proprietaire.Garder(h.CreerJournalDiagnostic());
    if (options.NotVrkPrint) h.SansVRKPrint();
    // 9. The chooser before any connection.
    if (options.Old) {
      h.Progression(QString());
      const ChoixBaseDemarrage choix = h.ChoisirBase(false);
      if (!choix.Ok) return 0;
      h.ConsultationChoisie(!choix.EtatsSeulement, choix.EtatsSeulement);
    }
    // 11, 12. The connection, another database when it fails.
    proprietaire.Garder(h.CreerServeur());
    // This hook may be left unset; calling an empty std::function would throw
    // std::bad_function_call.
    if (h.ConnexionAbandonnee && h.ConnexionAbandonnee()) return 0;
    h.Progression(Ouverture);
    if (!h.ServeurConnecte()) {
      h.Progression(QString());
      if (!h.DemanderOuiNon(QuestionAutreBase())) return 0;
      const ChoixBaseDemarrage choix = h.ChoisirBase(true);
      // A cancelled chooser skips Reconnecter, and a failed attempt ends the start without asking
      // the question again.
      if (!choix.Ok || !h.Reconnecter()) return 0;
    }
    if (!h.MettreSchemaAJour()) return 0;
    // 13. Login.
    h.Progression(QString());
    proprietaire.Garder(h.CreerLogin());
    if (h.LoginActif() && !h.Identifier()) return 0;
    // 14 to 16.
    h.Progression(QStringLiteral("Varnoke.pdr Ouverture de VarnokeCS en cours ..."));
    for (auto& [nom, fabrique] : h.ModulesSession) proprietaire.Garder(fabrique());
    for (auto& [nom, fabrique] : h.ModulesDonnees) proprietaire.Garder(fabrique());
    if (!options.Old) h.ConnecterBaseEtats();
    // 17 to 20.
    proprietaire.Garder(h.CreerFenetrePrincipale());
    h.Progression(QString());
    proprietaire.Garder(h.CreerCalculSoldes());
    proprietaire.Garder(h.CreerBIC());
    h.Boucle();
  } catch (const std::exception& e) {
    h.Progression(QString());
    h.SignalerErreur(MessageException(e));
    code = 1;
  }
  // Without this call the locals would go in reverse order of declaration, verrou before the
  // objects still held here.
  proprietaire.Liberer();
  return code;
}
