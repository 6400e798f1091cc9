/*
 * Lists the free badge numbers between two bounds and hands back the selected one.
 * ChoisirBadgeDisponible drives it: Initialiser takes the bounds from the rules object and fills
 * the list through Calculer, the modal loop runs, then BadgeChoisi reads the selected line.
 * Changing either bound runs Calculer again, so the list follows the spin boxes as long as the
 * first bound is below the second.
 */
#include "terminals/badges/badges_disponibles_form.h"
#include "foundation/common/event_loops.h"
#include "foundation/common/messages.h"
#include "foundation/ui/exception_boundary.h"
#include "platform/ui/push_button.h"
#include "terminals/badges/numeros_badges.h"
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>
#include <limits>

namespace {
constexpr int Colonnes = 3;
}

TFormBadgesDisponibles::TFormBadgesDisponibles(QWidget* parent)
    : TFormModale(parent), regles_(std::make_unique<TBadgesLibres>()) {
  setObjectName(QStringLiteral("FormBadgesDisponibles"));
  setWindowTitle(QStringLiteral("Badges disponibles"));
  LabelPlusGrand = new QLabel(this);
  LabelPlusGrand->setObjectName(QStringLiteral("LabelPlusGrand"));
  EditDe = new QSpinBox(this);
  EditDe->setObjectName(QStringLiteral("EditDe"));
  EditA = new QSpinBox(this);
  EditA->setObjectName(QStringLiteral("EditA"));
  // A QSpinBox stops at 99 by default and would clamp real badge numbers, so the range is widened
  // before any setValue.
  for (QSpinBox* s : {EditDe, EditA}) s->setRange(0, std::numeric_limits<int>::max());
  PanelChargement = new QLabel(QStringLiteral("Chargement en cours ..."), this);
  PanelChargement->setObjectName(QStringLiteral("PanelChargement"));
  PanelChargement->setAlignment(Qt::AlignCenter);
  PanelChargement->hide();
  ListeBadges = new QListWidget(this);
  ListeBadges->setObjectName(QStringLiteral("ListeBadges"));
  // Three columns, filled top to bottom.
  ListeBadges->setFlow(QListView::TopToBottom);
  ListeBadges->setWrapping(true);
  ListeBadges->setResizeMode(QListView::Adjust);
  ListeBadges->setUniformItemSizes(true);
  ButtonValider = NamedPushButton(this, "ButtonValider", QStringLiteral("Valider"));
  ButtonAnnuler = NamedPushButton(this, "ButtonAnnuler", QStringLiteral("Annuler"));

  auto* plage = new QHBoxLayout;
  plage->addWidget(new QLabel(QStringLiteral("de"), this));
  plage->addWidget(EditDe, 1);
  plage->addWidget(new QLabel(QStringLiteral("à"), this));
  plage->addWidget(EditA, 1);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  boutons->addWidget(ButtonValider);
  boutons->addWidget(ButtonAnnuler);
  auto* l = new QVBoxLayout(this);
  l->addWidget(LabelPlusGrand);
  l->addLayout(plage);
  l->addWidget(PanelChargement);
  l->addWidget(ListeBadges, 1);
  l->addLayout(boutons);
  resize(330, 320);
  // Each cell is (330 - 40) / 3 = 96 pixels wide, so three take 288 of the dialog's 330 and the
  // rest is left for margins and frame.
  ListeBadges->setGridSize(QSize((330 - 40) / Colonnes, 20));

  connect(EditDe, &QSpinBox::valueChanged, this, GuardedSlot([this] { Calculer(); }));
  connect(EditA, &QSpinBox::valueChanged, this, GuardedSlot([this] { Calculer(); }));
  connect(ListeBadges, &QListWidget::itemDoubleClicked, this, [this] { SetModalResult(ModalResult::mrOk); });
  connect(ButtonValider, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrOk); });
  connect(ButtonAnnuler, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
}

TFormBadgesDisponibles::~TFormBadgesDisponibles() = default;

void TFormBadgesDisponibles::Initialiser() {
  const int prochain = regles_->ProchainBadge();
  LabelPlusGrand->setText(TBadgesLibres::LibellePlusGrand(prochain));
  // Both setValue calls fire valueChanged. The flag mutes them, so the list is calculated once, by
  // the explicit call below, with both bounds in place.
  initialisation_ = true;
  EditDe->setValue(prochain);
  // Both ends count: a next number of 500 gives 500 to 510, eleven candidates.
  EditA->setValue(prochain + 10);
  initialisation_ = false;
  Calculer();
}

void TFormBadgesDisponibles::Calculer() {
  if (initialisation_) return;
  // With 510 to 510, or a first bound above the second, the method stops here and the previous
  // lines stay in the list.
  if (EditDe->value() >= EditA->value()) return;
  PanelChargement->show();
  // Lister blocks the event loop, so the loading label has to be painted before it starts.
  RunPendingEvents();
  ListeBadges->clear();
  for (int n : regles_->Lister(EditDe->value(), EditA->value())) ListeBadges->addItem(QString::number(n));
  PanelChargement->hide();
}

int TFormBadgesDisponibles::BadgeChoisi() const {
  const QListWidgetItem* ligne = ListeBadges->currentItem();
  // Qt can hold a current item that is not selected, so both are tested. toInt is enough because
  // Calculer writes plain decimal numbers.
  return ligne && ligne->isSelected() ? ligne->text().toInt() : 0;
}

int TFormBadgesDisponibles::ChoisirBadgeDisponible() {
  TFormBadgesDisponibles f;
  f.Initialiser();
  return f.exec() == ModalResult::mrOk ? f.BadgeChoisi() : 0;
}
