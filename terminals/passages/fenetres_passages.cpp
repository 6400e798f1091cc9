#include "terminals/passages/fenetres_passages.h"
#include "app/window_classes.h"
#include "terminals/passages/editeurs_passages_forms.h"
#include "terminals/passages/passage_manuel_form.h"
#include "terminals/passages/recherche_passage_form.h"

void EnregistrerFenetresPassages() {
  FabriqueFenetre passage;
  passage.Genre = GenreFenetre::Editeur;
  passage.Creer = [](int mode, int id) -> QWidget* {
    return TFrmModele::CreateAvecId<TFPassageManuel>(quint8(mode < 0 ? 0 : mode), id);
  };
  EnregistrerClasseFenetre(QStringLiteral("TFPassageManuel"), std::move(passage));
  FabriqueFenetre liste;
  liste.Genre = GenreFenetre::Dialogue;
  liste.Creer = [](int, int) -> QWidget* { return new TFRecherchePassage; };
  EnregistrerClasseFenetre(QStringLiteral("TFRecherchePassage"), std::move(liste));
  FabriqueFenetre tva;
  tva.Genre = GenreFenetre::Editeur;
  tva.Creer = [](int mode, int id) -> QWidget* {
    return TFrmModele::CreateAvecId<TFtauxTVA>(quint8(mode < 0 ? 0 : mode), id);
  };
  EnregistrerClasseFenetre(QStringLiteral("TFtauxTVA"), std::move(tva));
  EnregistrerDialogue<TFormAlarmCreditRepas>("TFormAlarmCreditRepas");
  EnregistrerDialogue<TFormPlanningAccesFerie>("TFormPlanningAccesFerie");
}
