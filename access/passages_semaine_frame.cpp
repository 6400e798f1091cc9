/*
 * Lets the user edit one number of a regime in a spin box, read and written through ReglagesRegime
 * on the server module's connection. Nothing is saved until the owner of the frame calls
 * Enregistrer.
 */
#include "access/passages_semaine_frame.h"
#include "access/reglages_regime.h"
#include "foundation/data/server_rdm.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>

namespace {
// Throws when the server module or its database is absent, so callers can use the reference
// without a test.
SqlConnection& connexion() {
  TServeurRDM* serveur = ServeurRDM();
  if (!serveur || !serveur->Database()) throw Error(S("Module serveur non créé"));
  return *serveur->Database();
}
}  // namespace

TFrameNPassagesSemMidiSoir::TFrameNPassagesSemMidiSoir(QWidget* parent) : QFrame(parent) {
  setObjectName(S("FrameNPassagesSemMidiSoir"));
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(2, 2, 2, 2);
  Label1 = new QLabel(S("Nbr passages sem. midi et soir"), this);
  Label1->setObjectName(S("Label1"));
  EditNPassagesSemMidiSoir = new QSpinBox(this);
  EditNPassagesSemMidiSoir->setObjectName(S("EditNPassagesSemMidiSoir"));
  // Fourteen is two passages on each of seven days; the spin box also brings a loaded value back
  // into this range.
  EditNPassagesSemMidiSoir->setRange(0, 14);
  Label1->setBuddy(EditNPassagesSemMidiSoir);
  l->addWidget(Label1);
  l->addWidget(EditNPassagesSemMidiSoir);
  l->addStretch();
}

TFrameNPassagesSemMidiSoir::~TFrameNPassagesSemMidiSoir() = default;

void TFrameNPassagesSemMidiSoir::Charger(int regime) {
  // Regime 0 is settled before connexion() is called, so it needs no server module.
  EditNPassagesSemMidiSoir->setValue(regime == 0 ? 0 : ReglagesRegime::PassagesSemaineMidiSoir(connexion(), regime));
}

void TFrameNPassagesSemMidiSoir::Enregistrer(int regime) {
  ReglagesRegime::EnregistrerPassagesSemaineMidiSoir(connexion(), regime, EditNPassagesSemMidiSoir->value());
}
