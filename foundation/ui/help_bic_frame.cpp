/*
 * Shows a small fixed-size help button and opens the shared help window, without blocking, when it
 * is clicked.
 */
#include "foundation/ui/help_bic_frame.h"

#include "foundation/data/help.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/help_browser_window.h"
#include "foundation/ui/help_frame.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QToolButton>

TFrameHelpBIC::TFrameHelpBIC(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("FrameHelpBIC"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  ButtonHelp = CreerBoutonAide(this, 22);
  layout->addWidget(ButtonHelp);
  setFixedSize(22, 22);
  // Registers the help window as viewer unless one is already set, so every frame can call it.
  InstallerNavigateurAide();
  connect(ButtonHelp, &QToolButton::clicked, this, GuardedSlot([this] { ButtonHelpClick(); }));
}

void TFrameHelpBIC::ButtonHelpClick() {
  fileName_ = QStringLiteral("BIC_IBAN.htm");
  // The context number is read at each click, so it may be set after construction; 0 means none.
  if (const int contexte = HelpContext(ButtonHelp); contexte != 0)
    TFHelpBroswer::AfficherAideID(contexte, QString(), false);
  else
    TFHelpBroswer::AfficherFichierAncre(fileName_, QString(), false, QString(), QString());
}
