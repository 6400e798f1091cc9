/*
 * Shows one person's cafeteria or "Foyer" wallet and lets the payment options be edited. The model
 * holds the data: loading fills it and then refreshes the widgets, clicks write the options
 * straight back into it and mark it changed, and saving hands it the person's id. The service
 * comes from a hidden radio group, which is read again before each load and save so that the model
 * follows it.
 */
#include "finance/porte_monnaie_cafet_frame.h"
#include "foundation/common/amount_routines.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui/zyl_radio_group.h"
#include "platform/base/texte_utf8.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

// Any service other than 9 is treated as 5, both in the model and in the radio group, so the two
// start in agreement.
TFramePorteMonnaieCafet::TFramePorteMonnaieCafet(int service, QWidget* parent)
    : QFrame(parent), model_(service == 9 ? 9 : 5) {
  setObjectName(S("FramePorteMonnaieCafet"));
  // A frame of its own: what it holds follows the host's edit state, not the frame.
  SetTag(this, -9);
  auto* g = new QGridLayout(this);
  // Builds one labelled amount row and returns its field, so that the member can be kept for
  // montrer to fill.
  const auto montant = [&](const char* nom, const char* libelle, int ligne) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(nom));
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(110);
    SetTag(e, -9);  // read-only figures, always readable
    g->addWidget(new QLabel(S(libelle), this), ligne, 0);
    g->addWidget(e, ligne, 1);
    return e;
  };
  CafetSA = montant("CafetSA", "Solde antérieur", 0);
  CafetCO = montant("CafetCO", "Consommé", 1);
  EditPayerCafet = montant("EditPayerCafet", "Payé", 2);
  CafetSolde = new QLabel(S("0,00"), this);
  CafetSolde->setObjectName(S("CafetSolde"));
  CafetSolde->setFrameShape(QFrame::Panel);
  CafetSolde->setFrameShadow(QFrame::Sunken);
  CafetSolde->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  CafetSolde->setMaximumWidth(110);
  CafetSolde->setEnabled(false);
  SetTag(CafetSolde, -8);
  g->addWidget(new QLabel(S("Solde"), this), 3, 0);
  g->addWidget(CafetSolde, 3, 1);

  GroupBoxTypePaiement = new QGroupBox(S("Type paiement"), this);
  GroupBoxTypePaiement->setObjectName(S("GroupBoxTypePaiement"));
  RespectRegimeCafetCB = new QCheckBox(S("Respect régime"), GroupBoxTypePaiement);
  RespectRegimeCafetCB->setObjectName(S("RespectRegimeCafetCB"));
  PrepaiementCafetCB = new QCheckBox(S("Prépaiement"), GroupBoxTypePaiement);
  PrepaiementCafetCB->setObjectName(S("PrepaiementCafetCB"));
  auto* tp = new QVBoxLayout(GroupBoxTypePaiement);
  tp->addWidget(RespectRegimeCafetCB);
  tp->addWidget(PrepaiementCafetCB);
  g->addWidget(GroupBoxTypePaiement, 0, 2, 3, 1);
  CheckBoxPrelevement = new QCheckBox(S("Prélèvement"), this);
  CheckBoxPrelevement->setObjectName(S("CheckBoxPrelevement"));
  g->addWidget(CheckBoxPrelevement, 3, 2);

  RadioGroupService = new TZylRadioGroup(this);
  RadioGroupService->setObjectName(S("RadioGroupService"));
  RadioGroupService->AjouterItem(S("Cafétéria"));
  RadioGroupService->AjouterItem(S("Foyer"));
  RadioGroupService->SetItemIndex(service == 9 ? 1 : 0);
  // Hidden but still in use: its selected item is what Service() reads.
  RadioGroupService->hide();
  g->setColumnStretch(3, 1);
  g->setRowStretch(4, 1);

  // Only the user's clicks count as a change: loading ticks the boxes too.
  connect(RespectRegimeCafetCB, &QCheckBox::clicked, this, GuardedSlot([this](bool coche) {
            model_.RespectRegime = coche;
            model_.Modifie = true;
            // Whether the prepayment box applies depends on the regime choice, so its visibility
            // is worked out again after the model has taken the new value.
            PrepaiementCafetCB->setVisible(model_.PrepaiementVisible());
          }));
  connect(PrepaiementCafetCB, &QCheckBox::clicked, this, GuardedSlot([this](bool coche) {
            model_.Prepaiement = coche;
            model_.Modifie = true;
          }));
  connect(CheckBoxPrelevement, &QCheckBox::clicked, this, GuardedSlot([this](bool coche) {
            model_.Prelevement = coche;
            model_.Modifie = true;
          }));
  // The widgets show the model's initial values until a person is loaded.
  montrer();
}

int TFramePorteMonnaieCafet::Service() const { return RadioGroupService->ItemIndex() == 0 ? 5 : 9; }

void TFramePorteMonnaieCafet::Charger(int individu) {
  // The service must be set before loading, since the model reads the wallet of the service it
  // holds.
  model_.SetService(Service());
  model_.Charger(individu);
  montrer();
}

// Copies the model to the widgets and nothing back. setChecked does not emit clicked, so
// refreshing the boxes leaves Modifie as it was.
void TFramePorteMonnaieCafet::montrer() {
  CafetSA->setText(MontantToStr(model_.SoldeAnterieur));
  CafetCO->setText(MontantToStr(model_.Consomme));
  EditPayerCafet->setText(MontantToStr(model_.Paye));
  CafetSolde->setText(MontantToStr(model_.Solde));
  CafetSolde->setStyleSheet(model_.SoldeNegatif ? S("color: red") : S("color: black"));
  RespectRegimeCafetCB->setChecked(model_.RespectRegime);
  PrepaiementCafetCB->setChecked(model_.Prepaiement);
  PrepaiementCafetCB->setVisible(model_.PrepaiementVisible());
  CheckBoxPrelevement->setChecked(model_.Prelevement);
}

void TFramePorteMonnaieCafet::Enregistrer(int individu) {
  // Set again here because the radio selection may have changed since the last load.
  model_.SetService(Service());
  model_.Enregistrer(individu);
}

void TFramePorteMonnaieCafet::SetEdition(bool edition) {
  ActiverControleSelonTag(GroupBoxTypePaiement, edition);
  // The balance is display only, so its label stays disabled whichever edit state is asked for.
  CafetSolde->setEnabled(false);
}
