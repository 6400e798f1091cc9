/*
 * Ties two window-class names to what builds their windows: a dialog type for the services, a
 * factory taking mode and id for the prestations editor.
 */
#include "access/fenetres_prestations.h"
#include "access/gestion_prestation_form.h"
#include "access/gestion_service_form.h"
#include "app/window_classes.h"

void EnregistrerFenetresPrestations() {
  EnregistrerDialogue<TFGestionService>("TFGestionService");
  FabriqueFenetre f;
  f.Genre = GenreFenetre::Editeur;
  f.Creer = [](int mode, int id) -> QWidget* {
    return TFrmModele::CreateAvecId<TFGestionPrestation>(quint8(mode), id);
  };
  EnregistrerClasseFenetre(QStringLiteral("TFGestionPrestation"), std::move(f));
}
