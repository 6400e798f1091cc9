/*
 * Gathers the registration of the administration windows in one call. Modules with their own
 * registration function are called directly, while the restore chooser and the parameters dialog
 * are supplied here as lambdas.
 */
#include "admin/fenetres_admin.h"
#include "admin/editeurs_reference.h"
#include "admin/fenetre_outils.h"
#include "admin/fenetres_infos.h"
#include "admin/form_suppression.h"
#include "admin/gestion_statut.h"
#include "admin/param_configuration.h"
#include "admin/param_generaux_form.h"
#include "admin/restauration_form.h"
#include "admin/save_restore_form.h"
#include "app/session/droits_actions.h"
#include "app/session/old_db_connect_list_form.h"
#include "app/window_classes.h"
#include "foundation/common/messages.h"
#include "foundation/ui/parameters_form.h"
#include "foundation/ui/zyl_db_grid.h"
#include <QtWidgets/QPushButton>

void EnregistrerFenetresAdmin() {
  EnregistrerFGestionStatut();
  EnregistrerEditeursReference();
  // An empty optional means the dialog closed with anything but mrOk. The form is destroyed on
  // both return paths, so the restored base is read while it still exists.
  SetRestaurationChooser([](const QString& fichier) -> std::optional<QString> {
    std::unique_ptr<IRestauration> restauration = CreerRestauration();
    restauration->SetDestination(fichier);
    restauration->SetModeChooser(true);
    if (restauration->ShowModal() != ModalResult::mrOk) return std::nullopt;
    return restauration->BaseRestauree();
  });
  EnregistrerFParamGeneraux();
  EnregistrerFormSuppression();
  EnregistrerConfigurationAppli();
  EnregistrerFenetreOutilsConsole();
  EnregistrerFenetresInfosProgrammes();
  EnregistrerFenetresSauvegarde();
  // "Configuration › Paramètres": the settings table of every computer,
  // changed by the profiles the general parameters are given to; the others
  // (a menu set the profile rules do not thin) only read it.
  FabriqueFenetre parametres;
  parametres.Genre = GenreFenetre::Dialogue;
  // Both integers are ignored, and the widget is handed back as a raw pointer without a parent.
  parametres.Creer = [](int, int) -> QWidget* {
    auto* f = new TFParameters;
    // The right is tested at each creation, not at registration. When granted, the form keeps its
    // own initial state.
    if (!FonctionAccordee(FonctionParametres)) {
      f->DBGrid->SetReadOnly(true);
      for (QPushButton* b : {f->Valider, f->ButtonDefaut}) b->setEnabled(false);
    }
    return f;
  };
  // Genre and Creer must be set before this move.
  EnregistrerClasseFenetre(QStringLiteral("TFParameters"), std::move(parametres));
}
