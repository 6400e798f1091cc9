#include "admin/restauration_form.h"
#include "foundation/common/messages.h"
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

TFRestauration::TFRestauration(QWidget* parent) : TFormModale(parent) {
  setObjectName(QStringLiteral("FRestauration"));
  setWindowTitle(QStringLiteral("Restauration"));
  resize(460, 160);

  LabelMessage = new QLabel(QStringLiteral("La restauration d'une sauvegarde n'est pas encore disponible."), this);
  LabelMessage->setObjectName(QStringLiteral("LabelMessage"));
  LabelMessage->setWordWrap(true);
  QFont bold = LabelMessage->font();
  bold.setBold(true);
  LabelMessage->setFont(bold);
  LabelDestination = new QLabel(this);
  LabelDestination->setObjectName(QStringLiteral("LabelDestination"));
  LabelDestination->setWordWrap(true);
  BoutonFermer = new QPushButton(QStringLiteral("Fermer"), this);
  BoutonFermer->setObjectName(QStringLiteral("BoutonFermer"));
  BoutonFermer->setDefault(true);
  // Nothing was restored: the caller must not use the destination.
  connect(BoutonFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BoutonFermer);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(LabelMessage);
  layout->addWidget(LabelDestination);
  layout->addStretch();
  layout->addLayout(buttons);
}

TFRestauration::~TFRestauration() = default;

void TFRestauration::showEvent(QShowEvent* event) {
  // The destination is set between creation and showing.
  LabelDestination->setText(Destination().isEmpty() ? QString()
                                                    : QStringLiteral("Base de destination : ") + Destination());
  TFormModale::showEvent(event);
}

int TFRestauration::ShowModal() { return exec(); }

namespace {
RestaurationFactory& factorySlot() {
  static RestaurationFactory slot;
  return slot;
}
}  // namespace

std::unique_ptr<IRestauration> CreerRestauration() {
  if (const RestaurationFactory& factory = factorySlot()) return factory();
  return std::make_unique<TFRestauration>();
}

RestaurationFactory SetRestaurationFactory(RestaurationFactory factory) {
  return std::exchange(factorySlot(), std::move(factory));
}
