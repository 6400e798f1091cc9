/*
 * Registers a factory for each passage window under its class name, so that the rest of the
 * program can open them by name without including their headers. Windows that need the mode or the
 * id, or that are of the editor kind, get a factory written out here; most others go through
 * EnregistrerDialogue. It also connects the detail window to the search for an individual. It has
 * to run before one of these names is asked for.
 */
#include "terminals/passages/fenetres_passages.h"
#include "app/window_classes.h"
#include "terminals/passages/badges_jetables_encaissement_form.h"
#include "terminals/passages/badges_jetables_forms.h"
#include "terminals/passages/editeurs_passages_forms.h"
#include "terminals/passages/passage_manuel_form.h"
#include "terminals/passages/rattrapage_stylo_form.h"
#include "terminals/passages/recherche_passage_form.h"
#include "individuals/recherche/recherche_forms.h"
#include "terminals/passages/detail_cafet_form.h"
#include "terminals/passages/passages_multiples_forms.h"
#include "terminals/passages/test_acces_form.h"

void EnregistrerFenetresPassages() {
  FabriqueFenetre passage;
  passage.Genre = GenreFenetre::Editeur;
  passage.Creer = [](int mode, int id) -> QWidget* {
    // A negative mode is taken as 0 before the cast: as a quint8, -1 would become 255.
    return TFrmModele::CreateAvecId<TFPassageManuel>(quint8(mode < 0 ? 0 : mode), id);
  };
  EnregistrerClasseFenetre(QStringLiteral("TFPassageManuel"), std::move(passage));
  FabriqueFenetre liste;
  liste.Genre = GenreFenetre::Dialogue;
  // The list opens the same way whatever mode and id it is given.
  liste.Creer = [](int, int) -> QWidget* { return new TFRecherchePassage; };
  EnregistrerClasseFenetre(QStringLiteral("TFRecherchePassage"), std::move(liste));
  FabriqueFenetre tva;
  tva.Genre = GenreFenetre::Editeur;
  tva.Creer = [](int mode, int id) -> QWidget* {
    // Same rule as for the manual passage: a negative mode becomes 0.
    return TFrmModele::CreateAvecId<TFtauxTVA>(quint8(mode < 0 ? 0 : mode), id);
  };
  EnregistrerClasseFenetre(QStringLiteral("TFtauxTVA"), std::move(tva));
  EnregistrerDialogue<TFormAlarmCreditRepas>("TFormAlarmCreditRepas");
  EnregistrerDialogue<TFormPlanningAccesFerie>("TFormPlanningAccesFerie");
  // The catch-up import: its mode is the "Source" the menu command sets.
  EnregistrerDialogue<TFRattrapageStylo>("TFRattrapageStylo");
  EnregistrerDialogue<TFTestAcces>("TFTestAcces");
  EnregistrerDialogue<TFormPassagesManuels_MultiIndividus>("TFormPassagesManuels_MultiIndividus");
  EnregistrerDialogue<TFormAjouterPassages>("TFormAjouterPassages");
  EnregistrerDialogue<TFormDetailCafet>("TFormDetailCafet");
  // The detail's individual comes from the search window, which it cannot see.
  TFormDetailCafet::ChoisirIndividu = [](QString& nom) {
    TIndivInfo info;
    RechercherIndividu(false, info);
    nom = info.nom + QStringLiteral(" ") + info.prenom;
    return int(info.id);
  };
  FabriqueFenetre activation;
  activation.Genre = GenreFenetre::Editeur;
  activation.Creer = [](int, int) -> QWidget* { return new TFBadgeJetableGestion; };
  EnregistrerClasseFenetre(QStringLiteral("TFBadgeJetableGestion"), std::move(activation));
  // The sale window, on one sale when opened with its id.
  FabriqueFenetre vente;
  vente.Genre = GenreFenetre::Editeur;
  // An id of zero or less is passed on as 0, so a negative value does not reach the window as a
  // sale.
  vente.Creer = [](int, int id) -> QWidget* { return new TFBadgeJetableEncaissement(id > 0 ? id : 0); };
  EnregistrerClasseFenetre(QStringLiteral("TFBadgeJetableEncaissement"), std::move(vente));
  EnregistrerDialogue<TFEtatBadgesJetablesGenerale>("TFEtatBadgesJetablesGenerale");
}
