/*
 * Switches one individual's weekly plan between the bars of the base frame and a list of rules.
 * The constructor lays the list frame over the plan and puts this class's handlers on the
 * inherited buttons and combo. A change of prestation runs the base's handling, then
 * apresVisibilite, which chooses the view from CheckBoxCumul and model_.GroupHasRules. A new rule
 * and a rule opened from the list both end in EditAccess, the first without a rule, the second
 * with the one just loaded.
 */
#include "access/planning_acces_individu_frame.h"
#include "access/acces_frame.h"
#include "access/details_acces.h"
#include "foundation/common/messages.h"
#include "foundation/data/help.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/zyl_combo_box.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>

TFPlanningAccesIndividu::TFPlanningAccesIndividu(QWidget* parent)
    : TFPlanningAcces(parent, PlanningVariant::Individu) {
  setObjectName(QStringLiteral("FPlanningAccesIndividu"));
  ButtonShowAcces->show();
  CheckBoxCumul->move(414, 3);
  ButtonNewAcces->setGeometry(502, 2, 84, 22);
  ButtonShowAcces->setGeometry(588, 2, 70, 22);
  FrameAcces1 = new TFrameAcces(this);
  FrameAcces1->setObjectName(QStringLiteral("FrameAcces1"));
  FrameAcces1->setGeometry(0, 26, width(), height() - 26);
  FrameAcces1->setAutoFillBackground(true);
  FrameAcces1->ZyldbGrid1->resize(width() - 5, FrameAcces1->ZyldbGrid1->height());
  FrameAcces1->ButtonAdd->hide();
  FrameAcces1->Buttondel->show();
  FrameAcces1->hide();
  FrameAcces1->OnAfficherAcces = [this] { FrameAcces1MenuDisplayAccesClick(); };
  // The list deletes only while the file is modified: read-only (browsing,
  // or a profile without the right), neither its button nor its pop-up does.
  FrameAcces1->SuppressionPermise = [this] { return !model_.AccessReadOnly; };
  // Drops the connections these senders already have to this frame, so that one click or choice
  // runs the handlers connected below and not an earlier one as well. It must come before the new
  // connects, which it would otherwise remove too.
  static_cast<void>(disconnect(ButtonNewAcces, nullptr, this, nullptr));
  static_cast<void>(disconnect(ButtonShowAcces, nullptr, this, nullptr));
  static_cast<void>(disconnect(ComboPrestations, nullptr, this, nullptr));
  connect(ButtonNewAcces, &QPushButton::clicked, this, GuardedSlot([this] { ButtonNewAccesClick(); }));
  connect(ButtonShowAcces, &QPushButton::clicked, this, GuardedSlot([this] { ButtonShowAccesClick(); }));
  connect(ComboPrestations, qOverload<int>(&QComboBox::activated), this, GuardedSlot([this] { prestcbChange(); }));
  disconnect(ButtonAide, nullptr, this, nullptr);
  connect(ButtonAide, &QPushButton::clicked, this, GuardedSlot([this] { ButtonAideClick(); }));
}

void TFPlanningAccesIndividu::SetOwnerFilter(const QString& individu, const QString& regime, const QString& division,
                                             const QString& groupe, const QStringList* prestations, int flag) {
  TFPlanningAcces::SetOwnerFilter(individu, regime, division, groupe, prestations, flag);
}

void TFPlanningAccesIndividu::prestcbChange() {
  TFPlanningAcces::prestcbChange();
  apresVisibilite();
}

void TFPlanningAccesIndividu::apresVisibilite() {
  if (CheckBoxCumul->isChecked() || !model_.GroupHasRules) {
    FrameAcces1->hide();
    Image1->show();
    return;
  }
  // Both sets of bars are hidden here, since the list is about to cover their place.
  for (QFrame* b : Barres()) b->hide();
  for (QFrame* b : BarresCumul()) b->hide();
  // The list takes the grid's place: under the program's skin its panel is
  // transparent, and the grid's hour scale would show through its title.
  Image1->hide();
  FrameAcces1->show();
  FrameAcces1->raise();
  FrameAcces1->Buttondel->setEnabled(!model_.AccessReadOnly);
  // The filter is set before the load, so the list is filled for the service and prestation now
  // chosen.
  FrameAcces1->SetFiltre(GetSelectedService(), GetSelectedPrestation());
  FrameAcces1->ChargerIndividu(model_.Individu.toInt());
}

void TFPlanningAccesIndividu::ButtonNewAccesClick() {
  if (model_.AccessReadOnly) {
    AfficheMessage(QStringLiteral("Veuillez passer en mode modification"));
    return;
  }
  // The first entry is "Toutes", not a prestation, so a list of one entry offers nothing to attach
  // a rule to.
  if (model_.Prestations.size() < 2) {
    AfficheMessage(QStringLiteral("Aucune prestation n'est accessible"));
    return;
  }
  EditAccess(QString());
}

void TFPlanningAccesIndividu::FrameAcces1MenuDisplayAccesClick() {
  const int id = FrameAcces1->IdCourant();
  if (id == 0) return;
  TDetailsAcces regle;
  regle.Charger(id);
  // Charger leaves AccessId at 0 when the row no longer exists, for example when it was deleted
  // after the list was filled.
  if (regle.AccessId == 0) return;
  EditAccess(QString(), &regle);
}

void TFPlanningAccesIndividu::ButtonShowAccesClick() {
  TFormAcces::AfficherAccesIndividu(model_.Individu.toInt(), GetSelectedService(), false, GetSelectedPrestation());
}

void TFPlanningAccesIndividu::ButtonAideClick() { THelp::AfficherAideFichier(QStringLiteral("accès.htm"), true); }
