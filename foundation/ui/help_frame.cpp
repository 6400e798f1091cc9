/*
 * Builds the small "?" button and the frame that carries it. A click goes through ButtonHelpClick
 * to THelp, which shows the page in its viewer. The constructor makes sure that viewer is
 * installed, so it is there before the first click.
 */
#include "foundation/ui/help_frame.h"

#include "foundation/data/help.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/help_browser_window.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QToolButton>

QToolButton* CreerBoutonAide(QWidget* parent, int size) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QStringLiteral("ButtonHelp"));
  // Left alone by the skins.
  SetTag(button, -1);
  button->setFixedSize(size, size);
  // A drawn question mark: the styles' help icons differ too much to be recognised.
  button->setText(QStringLiteral("?"));
  QFont font = button->font();
  font.setBold(true);
  // Three fifths of the button in whole pixels: 16 for a button of 27, 13 for one of 22.
  font.setPixelSize(size * 3 / 5);
  button->setFont(font);
  button->setToolTip(QStringLiteral("Aide"));
  return button;
}

TFrameHelp::TFrameHelp(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("FrameHelp"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  ButtonHelp = CreerBoutonAide(this, 27);
  layout->addWidget(ButtonHelp);
  setFixedSize(27, 27);
  InstallerNavigateurAide();
  connect(ButtonHelp, &QToolButton::clicked, this, GuardedSlot([this] { ButtonHelpClick(); }));
}

void TFrameHelp::ButtonHelpClick() {
  if (!fileName_.isEmpty()) THelp::AfficherAideFichier(fileName_, false);
  // 0 stands for no number, here and in the test below.
  const int contexte = HelpContext(ButtonHelp) != 0 ? HelpContext(ButtonHelp) : HelpContext(this);
  if (contexte != 0) THelp::AfficherAideID(contexte, false);
}
