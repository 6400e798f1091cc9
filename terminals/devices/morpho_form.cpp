/*
 * Shows the selected individuals beside the badge number held by the MorphoWave terminals, and
 * starts the updates and deletions on those terminals. The selection frame gives an SQL condition,
 * ChargerIndividusMorpho turns it into the in-memory individus_, and the grid displays that
 * dataset. Synchroniser sends the same rows, whereas the two deletions ignore the selection and
 * work on the terminals' users as a whole. After a change the list is loaded again, because
 * individus_ is a copy that does not follow the terminals' database.
 */
#include "terminals/devices/morpho_form.h"
#include "foundation/common/messages.h"
#include "foundation/ui/exception_boundary.h"
#include "individuals/selection/selection_frames.h"
#include "platform/ui/push_button.h"
#include "terminals/devices/devices_grid.h"
#include "terminals/devices/morpho_mysql.h"
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

TMorphoForm::TMorphoForm(QWidget* parent) : TFormModale(parent) {
  setObjectName(QStringLiteral("MorphoForm"));
  setWindowTitle(QStringLiteral("MorphoForm"));
  GroupSelection = new QGroupBox(QStringLiteral("Sélectionner des individus"), this);
  FrameSelection = new TFrameSelectIndivListBoxEtabDivisionRegime(GroupSelection);
  (new QVBoxLayout(GroupSelection))->addWidget(FrameSelection);
  GroupActions = new QGroupBox(QStringLiteral("Actions"), this);
  ButtonAfficher = NamedPushButton(GroupActions, "ButtonAfficher", QStringLiteral("Afficher"));
  ButtonSynchroniser = NamedPushButton(GroupActions, "ButtonSynchroniser", QStringLiteral("Synchroniser "));
  ButtonToutSupprimer = NamedPushButton(GroupActions, "ButtonToutSupprimer", QStringLiteral("Tout supprimer"));
  ButtonSupprimerSansBadge =
      NamedPushButton(GroupActions, "ButtonSupprimerSansBadge", QStringLiteral("Supprimer sans badge Varnoke"));
  ButtonSupprimerSansBadge->setToolTip(
      QStringLiteral("Supprime les enregistrements sans individu Varnoke ou sans badge Varnoke"));
  auto* actions = new QVBoxLayout(GroupActions);
  for (QPushButton* b : {ButtonAfficher, ButtonSynchroniser, ButtonToutSupprimer, ButtonSupprimerSansBadge})
    actions->addWidget(b);
  actions->addStretch(1);
  GroupIndividus = new QGroupBox(QStringLiteral("Individus sélectionnés (avec un badge)  et leur badge Morpho  "), this);
  Grille = new TGrilleDevices(GroupIndividus);
  Grille->setObjectName(QStringLiteral("DBGrid1"));
  (new QVBoxLayout(GroupIndividus))->addWidget(Grille);

  auto* haut = new QHBoxLayout;
  haut->addWidget(GroupSelection, 1);
  haut->addWidget(GroupActions);
  auto* l = new QVBoxLayout(this);
  l->addLayout(haut);
  l->addWidget(GroupIndividus, 1);
  resize(900, 720);

  connect(ButtonAfficher, &QPushButton::clicked, this, GuardedSlot([this] { Afficher(); }));
  connect(ButtonSynchroniser, &QPushButton::clicked, this, GuardedSlot([this] { Synchroniser(); }));
  connect(ButtonToutSupprimer, &QPushButton::clicked, this, GuardedSlot([this] { ToutSupprimer(); }));
  connect(ButtonSupprimerSansBadge, &QPushButton::clicked, this, GuardedSlot([this] { SupprimerSansBadge(); }));
}

TMorphoForm::~TMorphoForm() = default;

// Rebuilds individus_ from the current selection at each call, then hands it to the grid again
// with its columns. The other actions use it as their refresh.
void TMorphoForm::Afficher() {
  ChargerIndividusMorpho(individus_, FrameSelection->GetSQLCondition(true));
  Grille->Afficher(&individus_, {{QStringLiteral("ID"), QStringLiteral("id")},
                                 {QStringLiteral("BADGE"), QStringLiteral("badge")},
                                 {QStringLiteral("BADGE_MORPHO"), QStringLiteral("badge_morpho")},
                                 {QStringLiteral("NOM"), QStringLiteral("nom")},
                                 {QStringLiteral("PRENOM"), QStringLiteral("prenom")}});
}

void TMorphoForm::Synchroniser() {
  // Loaded again before the question, so that the count announced and the rows sent match the
  // selection as it stands now, not an earlier display.
  Afficher();
  if (!ConfirmerOuiNon(QStringLiteral("Voulez vous synchroniser les ") + QString::number(individus_.RecordCount()) +
                           QStringLiteral(" individus affichés"),
                       true))
    return;
  // Declared outside the block below because the result is still needed once the progress window
  // is gone.
  TResultatSynchroMorpho r;
  {
    // The block ends the life of the progress object before the list is reloaded and the message
    // is shown. It receives the row count because the synchronisation reports its position row by
    // row.
    ProgressionEnCours progression(QStringLiteral("Synchronisation en cours ..."), individus_.RecordCount(), true);
    r = SynchroniserIndividusMorpho(individus_, &progression);
  }
  // Reads the terminals again, so the grid behind the message already shows the new BADGE_MORPHO
  // values.
  Afficher();
  AfficheMessage(r.Message());
}

void TMorphoForm::ToutSupprimer() {
  // One click used to empty the terminals: the user confirms it now.
  if (!ConfirmerOuiNon(
          QStringLiteral("Confirmer la suppression de tous les utilisateurs des terminaux biométriques ?"), false))
    return;
  // Removes every terminal user, including those of individuals outside the displayed selection.
  ViderMorpho();
  // Refreshes only a list that was already loaded: otherwise a deletion would run a selection the
  // user has not asked to see.
  if (individus_.Active()) Afficher();
}

void TMorphoForm::SupprimerSansBadge() {
  // The comparison covers the whole individu table, not the rows in the grid. The count is 0, and
  // the message still appears, when the terminals' database is not in use or not connected.
  const int n = SupprimerMorphoSansBadgeVarnoke();
  AfficheMessage(QString::number(n) +
                 QStringLiteral(" enregistrements supprimés de Morpho : Individus Varnoke qui n'existe plus ou sans badge"));
  if (individus_.Active()) Afficher();
}
