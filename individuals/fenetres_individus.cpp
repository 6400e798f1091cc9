#include "individuals/fenetres_individus.h"
#include "aids/quotient/forms_ogil.h"
#include "individuals/fiche/gestion_individu_form.h"
#include "individuals/recherche/recherche_forms.h"
#include "individuals/logins/session_form.h"
#include "individuals/photos/photo_windows.h"
#include "individuals/suppression/fenetres_suppression.h"
#include "access/calendrier_frame.h"
#include "individuals/selection/selection_frames.h"

void EnregistrerFenetresIndividus() {
  EnregistrerFenetresLogins();
  EnregistrerFGestionIndividu();
  // The family-quotient registration of any individual (menu "Saisie individus").
  EnregistrerFenetresQuotientFamilial();
  // Its "Sélectionner un individu" is the shared picker, on the window's list.
  TFormOgil_AllIndividus::ChoisirIndividu = [](DataSet& liste) {
    TIndivInfo info;
    ChoisirIndividu(liste, info);
    return int(info.id);
  };
  InstallerFenetresPhotos();
  InstallerFenetresSuppression();
  // The access calendar copies onto the individuals of the selection dialog.
  TFrameCalendrier::ChoisirIndividus = [](QWidget* parent, QString& jointures, QString& condition) {
    TFormSelectIndivEtabDivRegime dialogue(parent, true);
    if (dialogue.exec() != QDialog::Accepted) return false;
    jointures = dialogue.GetSQLJoins();
    condition = dialogue.GetSQLCondition(true);
    return true;
  };
}
