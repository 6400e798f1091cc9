/*
 * Shows the dialog that collects the values of a bulk creation and passes them to
 * TCreationFichesAuto, which does the checking and the writing. The constructor builds the
 * widgets, fills the three lists and proposes a first badge. A click on ButtonExecuter copies the
 * fields into ParametresCreationFiches, runs the creation and shows the returned journal. The
 * dialog is also registered under its class name, so that it can be opened without its type being
 * known.
 */
#include "individuals/creation/creation_fiches_form.h"
#include "app/session/droits_actions.h"
#include "app/window_classes.h"
#include "foundation/common/messages.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "foundation/ui/zyl_combo_box.h"
#include "individuals/creation/creation_fiches.h"
#include "platform/ui/push_button.h"
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>
#include <limits>

namespace {

// The Qt parent owns the combo; the caller must not delete it.
TZylDatasetComboBox* combo(QWidget* parent, const char* name) {
  auto* c = new TZylDatasetComboBox(parent);
  c->setObjectName(QLatin1String(name));
  // A blank first entry, then "Aucun": neither writes the column.
  c->SetNoChoiceAllowed(true);
  c->SetWithNoneSelection(true);
  return c;
}

QSpinBox* spin(QWidget* parent, const char* name) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(QLatin1String(name));
  // QSpinBox stops at 99 by default and would clamp a badge such as 2000124. The lower bound keeps
  // negative badges out.
  s->setRange(0, std::numeric_limits<int>::max());
  return s;
}

// Folds any id of 0 or less into 0, the value for which Executer leaves the column unset.
int choix(const TZylDatasetComboBox* c) {
  const int id = c->GetSelectedIntID();
  return id > 0 ? id : 0;
}

}  // namespace

TCIV_creation_fiche_auto_form::TCIV_creation_fiche_auto_form(QWidget* parent)
    : TFormModale(parent), creation_(std::make_unique<TCreationFichesAuto>()) {
  setObjectName(QStringLiteral("CIV_creation_fiche_auto_form"));
  setWindowTitle(QStringLiteral("Création fiches"));
  LabelTitre = new QLabel(QStringLiteral("Création automatique de fiches individuelles"), this);
  LabelTitre->setObjectName(QStringLiteral("LabelTitre"));
  QFont f = LabelTitre->font();
  f.setBold(true);
  f.setPointSize(f.pointSize() + 2);
  LabelTitre->setFont(f);

  ComboEtablissement = combo(this, "ComboEtablissement");
  ComboRegime = combo(this, "ComboRegime");
  ComboDivision = combo(this, "ComboDivision");
  EditNom = new QLineEdit(this);
  EditNom->setObjectName(QStringLiteral("EditNom"));
  EditPrenom = new QLineEdit(this);
  EditPrenom->setObjectName(QStringLiteral("EditPrenom"));
  auto* note = new QLabel(QStringLiteral("Le numéro du badge sera ajouté au prénom"), this);
  note->setObjectName(QStringLiteral("LabelNote"));
  SpinBadge = spin(this, "SpinBadge");
  SpinNombre = spin(this, "SpinNombre");
  ButtonExecuter = NamedPushButton(this, "ButtonExecuter", QStringLiteral("Exécuter"));
  ButtonFermer = NamedPushButton(this, "ButtonFermer", QStringLiteral("Fermer"));
  MemoLog = new QPlainTextEdit(this);
  MemoLog->setObjectName(QStringLiteral("MemoLog"));
  MemoLog->setReadOnly(true);

  auto* champs = new QFormLayout;
  champs->addRow(QStringLiteral("Etablissement"), ComboEtablissement);
  champs->addRow(QStringLiteral("Régime"), ComboRegime);
  champs->addRow(QStringLiteral("Division"), ComboDivision);
  champs->addRow(QStringLiteral("Nom"), EditNom);
  champs->addRow(QStringLiteral("Prenom"), EditPrenom);
  champs->addRow(QString(), note);
  champs->addRow(QStringLiteral("Badge de début"), SpinBadge);
  champs->addRow(QStringLiteral("Nombre de badges à créer"), SpinNombre);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  boutons->addWidget(ButtonExecuter);
  boutons->addWidget(ButtonFermer);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(LabelTitre);
  layout->addLayout(champs);
  layout->addLayout(boutons);
  // The stretch factor gives the log the spare height when the window grows.
  layout->addWidget(MemoLog, 1);
  resize(460, 480);

  // The lists have to be open before the combos load from them.
  creation_->ChargerListes();
  ComboEtablissement->LoadDataset(creation_->Etablissements());
  ComboRegime->LoadDataset(creation_->Regimes());
  ComboDivision->LoadDataset(creation_->Divisions());
  // Only a starting point: a lower number may be typed to fill gaps, and Executer skips those in
  // use.
  SpinBadge->setValue(creation_->BadgeDebutPropose());

  // This only greys the button. ExecuterClick is public and can be called without it, so it
  // demands the right again.
  ButtonExecuter->setEnabled(FonctionAccordee(FonctionOutils));
  // The wrapper keeps an exception of the run from leaving the slot, as Qt does not support
  // exceptions thrown through its signal handling. The user sees the message instead.
  connect(ButtonExecuter, &QPushButton::clicked, this, GuardedClick([this] { ExecuterClick(); }));
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
}

// Out of the header because TCreationFichesAuto is only declared there.
TCIV_creation_fiche_auto_form::~TCIV_creation_fiche_auto_form() = default;

void TCIV_creation_fiche_auto_form::ExecuterClick() {
  // A window of the "Utilitaires": their right, before anything.
  ExigerDroitFonction(FonctionOutils);
  ParametresCreationFiches p;
  p.Nom = EditNom->text();
  p.Prenom = EditPrenom->text();
  p.Etablissement = choix(ComboEtablissement);
  p.Regime = choix(ComboRegime);
  p.Division = choix(ComboDivision);
  p.BadgeDebut = SpinBadge->value();
  p.Nombre = SpinNombre->value();
  // If this throws, nothing below runs: the dialog stays open with its fields as typed, ready to
  // be corrected.
  const QStringList journal = creation_->Executer(p);
  MemoLog->setPlainText(journal.join(QLatin1Char('\n')));
  AfficherResultatLignes(journal, QStringLiteral("Fiches générées"), QStringLiteral("Les fiches ont étés générées"));
  SetModalResult(ModalResult::mrOk);
}

void EnregistrerCreationFichesAuto() {
  FabriqueFenetre f;
  f.Genre = GenreFenetre::Dialogue;
  // The two integers passed by the registry are not used here. The dialog has no parent, so
  // whoever calls Creer must delete it.
  f.Creer = [](int, int) -> QWidget* { return new TCIV_creation_fiche_auto_form; };
  EnregistrerClasseFenetre(QStringLiteral("TCIV_creation_fiche_auto_form"), std::move(f));
}
