/*
 * Edits the card terminal settings and brings the rest of the program in line with them. The
 * dialog works on its own settings object and writes it only on Valider. The shared object is then
 * loaded again, and if the terminal is on, the card payment mode is made when missing. The open
 * payment-mode list is read again only when a mode was added.
 */
#include "admin/param_peripheriques.h"
#include "admin/param_actions.h"
#include "app/data/cdm2.h"
#include "foundation/common/messages.h"
#include "foundation/data/dataset_utils.h"
#include "foundation/ui/exception_boundary.h"
#include "platform/base/texte_utf8.h"
#include "platform/ui/ligne_boutons.h"
#include "platform/ui/push_button.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>
#include <climits>

TCarteBancaireConfigForm::TCarteBancaireConfigForm(QWidget* parent) : TFormModale(parent) {
  setObjectName(QStringLiteral("CarteBancaireConfigForm"));
  setWindowTitle(S("Terminal carte configuration"));
  Config.Load();
  auto* v = new QVBoxLayout(this);
  CheckActive = new QCheckBox(S("Utiliser un terminal connecté au port com "), this);
  CheckActive->setObjectName(QStringLiteral("CheckActive"));
  SpinPort = new QSpinBox(this);
  SpinPort->setObjectName(QStringLiteral("SpinPort"));
  // The form sets no bound.
  SpinPort->setRange(0, INT_MAX);
  auto* ligne = new QHBoxLayout;
  ligne->addWidget(CheckActive);
  ligne->addWidget(SpinPort);
  ligne->addStretch(1);
  v->addLayout(ligne);
  // Hidden, yet still filled and read back, so that Valider writes the stored answer unchanged.
  CheckReponse = new QCheckBox(S("Récupérer numéro carte ?"), this);
  CheckReponse->setObjectName(QStringLiteral("CheckReponse"));
  CheckReponse->hide();
  v->addWidget(CheckReponse);
  Valider = NamedPushButton(this, "Valider", S("Valider"));
  Annuler = NamedPushButton(this, "Annuler", S("Annuler"));
  v->addLayout(LigneBoutons({}, {Valider, Annuler}));
  SpinPort->setValue(Config.Com);
  CheckReponse->setChecked(Config.Reponse);
  CheckActive->setChecked(Config.Activated);
  connect(Valider, &QPushButton::clicked, this, GuardedClick([this] { ValiderClick(); }));
  connect(Annuler, &QPushButton::clicked, this, [this] { done(ModalResult::mrCancel); });
}

TCarteBancaireConfigForm::~TCarteBancaireConfigForm() = default;

void TCarteBancaireConfigForm::ValiderClick() {
  Config.Com = SpinPort->value();
  Config.Reponse = CheckReponse->isChecked();
  Config.Activated = CheckActive->isChecked();
  Config.Save();
  done(ModalResult::mrOk);
}

bool AppliquerConfigurationTerminal() {
  TCarteBancaireConfig& partage = TCarteBancaireConfig::Instance();
  // The dialog saved through another object, so the shared one is out of date until this load.
  partage.Load();
  if (!partage.Activated) return false;
  const bool cree = ParamActions::AssurerModeCarteBancaire();
  // Without the central module, or with its list closed, nothing needs reading again.
  if (cree)
    if (TCDM2* c = CDM2())
      if (c->ModeReglementCDS.Active()) ReopenKeepingId(c->ModeReglementCDS);
  return cree;
}

void ConfigurerTerminalCarte() {
  TCarteBancaireConfigForm f;
  f.exec();
  // Runs after Annuler too, since the dialog's result is not looked at.
  AppliquerConfigurationTerminal();
}
