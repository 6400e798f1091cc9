/*
 * Lays out one row of four right check boxes with two shortcut buttons, and converts between the
 * boxes and the coded integer through TDMLogin. The boxes themselves are the only state: nothing
 * else stores the value. Whatever toggles a box, by click, button or code, ends in the Change
 * signal.
 */
#include "app/session/frame_allows.h"
#include "app/session/dm_login.h"
#include "platform/ui/push_button.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

TFrameAllows::TFrameAllows(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrameAllows"));
  LabelDesignation = new QLabel(this);
  LabelDesignation->setObjectName(QStringLiteral("LabelDesignation"));
  LabelDesignation->setMinimumWidth(130);
  auto boite = [this](const char* nom) {
    auto* c = new QCheckBox(this);
    c->setObjectName(QLatin1String(nom));
    // toggled fires only when the state really changes, so setting a box to the value it already
    // has emits no Change.
    connect(c, &QCheckBox::toggled, this, &TFrameAllows::Change);
    return c;
  };
  CheckBoxVisu = boite("CheckBoxVisu");
  CheckBoxAjout = boite("CheckBoxAjout");
  CheckBoxModif = boite("CheckBoxModif");
  CheckBoxDelete = boite("CheckBoxDelete");
  BtnTous = NamedPushButton(this, "BtnTous", QStringLiteral("Tous"));
  BtnAucun = NamedPushButton(this, "BtnAucun", QStringLiteral("Aucun"));
  // As wide as their caption needs in the look the window takes (the skin's
  // bold text and padding): no fixed width.
  for (QPushButton* b : {BtnTous, BtnAucun}) b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(BtnTous, &QPushButton::clicked, this, [this] { cocher(true); });
  connect(BtnAucun, &QPushButton::clicked, this, [this] { cocher(false); });

  auto* grille = new QGridLayout(this);
  grille->setContentsMargins(2, 0, 2, 0);
  grille->setVerticalSpacing(0);
  const QStringList titres{QStringLiteral("Visualiser"), QStringLiteral("Ajouter"), QStringLiteral("Modifier"),
                           QStringLiteral("Supprimer")};
  // Column 0 is kept for the designation, so titles go in columns 1 to 4. Their order must match
  // the list of boxes placed below, or a box would stand under the wrong title.
  for (int i = 0; i < titres.size(); ++i) {
    auto* t = new QLabel(titres[i], this);
    t->setAlignment(Qt::AlignCenter);
    grille->addWidget(t, 0, i + 1);
  }
  grille->addWidget(LabelDesignation, 1, 0);
  int colonne = 1;
  for (QCheckBox* c : {CheckBoxVisu, CheckBoxAjout, CheckBoxModif, CheckBoxDelete})
    grille->addWidget(c, 1, colonne++, Qt::AlignCenter);
  grille->addWidget(BtnTous, 1, 5);
  grille->addWidget(BtnAucun, 1, 6);
}

void TFrameAllows::cocher(bool tous) {
  // Change is emitted once per box that flips: with only CheckBoxVisu ticked, "Tous" emits it
  // three times.
  for (QCheckBox* c : {CheckBoxVisu, CheckBoxAjout, CheckBoxModif, CheckBoxDelete}) c->setChecked(tous);
}

void TFrameAllows::AfficherDroits(int valeur, const QString& libelle) {
  const TDroits d = TDMLogin::DecoderDroits(valeur);
  // The boxes are set one after the other, and a listener that calls LireDroits on Change can see
  // a mixture. Going from 1 to 10, it first reads 0, then 10.
  CheckBoxVisu->setChecked(d.Visualiser);
  CheckBoxAjout->setChecked(d.Ajouter);
  CheckBoxModif->setChecked(d.Modifier);
  CheckBoxDelete->setChecked(d.Supprimer);
  // An empty caption keeps the current one, so the rights can be refreshed alone.
  if (!libelle.isEmpty()) LabelDesignation->setText(libelle);
}

int TFrameAllows::LireDroits() const {
  TDroits d;
  d.Visualiser = CheckBoxVisu->isChecked();
  d.Ajouter = CheckBoxAjout->isChecked();
  d.Modifier = CheckBoxModif->isChecked();
  d.Supprimer = CheckBoxDelete->isChecked();
  // Inverse of AfficherDroits: with view and modify ticked, the value is 1 + 100 = 101.
  return TDMLogin::CoderDroits(d);
}

bool TFrameAllows::TousCoches() const {
  return CheckBoxVisu->isChecked() && CheckBoxAjout->isChecked() && CheckBoxModif->isChecked() &&
         CheckBoxDelete->isChecked();
}
