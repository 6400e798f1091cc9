/*
 * Builds the week frame and the small window around it. Choisir is the way in: it loads the mask
 * into the boxes, runs the window through exec() or the Montrer hook, then reads the boxes back as
 * the result. The frame keeps no mask of its own, so the state of the boxes is the data. Sizes are
 * settled twice, at construction and again on showing, once the skin is applied.
 */
#include "access/resa_tarif_form.h"
#include "foundation/ui/skin_unit.h"
#include "platform/base/texte_utf8.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

std::function<int(TFResaTarif&)> TFResaTarif::Montrer;

// The boxes are made in mask order, so cases_[0] is Monday as in TJoursSemaine. The object names
// count from 1, CheckBox1 to CheckBox7.
TFrameResa::TFrameResa(QWidget* parent) : QFrame(parent) {
  setObjectName(S("TFrameResa"));
  resize(137, 216);
  setMinimumSize(133, 216);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  GroupBox1 = new QGroupBox(S("Sélection"), this);
  GroupBox1->setObjectName(S("GroupBox1"));
  l->addWidget(GroupBox1);
  auto* g = new QVBoxLayout(GroupBox1);
  g->setSpacing(4);
  const char* jours[] = {"Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi", "Dimanche"};
  for (int i = 0; i < 7; ++i) {
    auto* c = new QCheckBox(S(jours[i]), GroupBox1);
    c->setObjectName(S("CheckBox") + QString::number(i + 1));
    c->setMinimumHeight(20);
    g->addWidget(c);
    cases_[i] = c;
  }
  g->addStretch();
  // The named members are aliases of the same seven boxes, which Qt's parent chain owns.
  CheckBox1 = cases_[0];
  CheckBox2 = cases_[1];
  CheckBox3 = cases_[2];
  CheckBox4 = cases_[3];
  CheckBox5 = cases_[4];
  CheckBox6 = cases_[5];
  CheckBox7 = cases_[6];
}

TFrameResa::~TFrameResa() = default;

void TFrameResa::SetJours(const TJoursSemaine& jours) {
  for (int i = 0; i < 7; ++i) cases_[i]->setChecked(jours[i]);
}

TJoursSemaine TFrameResa::GetJours() const {
  TJoursSemaine jours{};
  for (int i = 0; i < 7; ++i) jours[i] = cases_[i]->isChecked();
  return jours;
}

// Frameless, so there is no title bar to close it by: "Fermer" and Escape are the user's ways out.
TFResaTarif::TFResaTarif(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(S("FResaTarif"));
  setModal(true);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(2, 2, 2, 2);
  Fdays = new TFrameResa(this);
  Fdays->setObjectName(S("Fdays"));
  Fdays->GroupBox1->setTitle(S("Réservation bloquante"));
  l->addWidget(Fdays, 1);
  Button1 = new QPushButton(S("Fermer"), this);
  Button1->setObjectName(S("Button1"));
  l->addWidget(Button1);
  connect(Button1, &QPushButton::clicked, this, [this] { done(1); });
  // At least 133 by 245, more if the layout asks for it, and not resizable by the user.
  setFixedSize(std::max(133, sizeHint().width()), std::max(245, sizeHint().height()));
}

TFResaTarif::~TFResaTarif() = default;

// The skin comes first because it changes the size hint; the size is then fixed, and the centring
// last, since it uses the final rectangle.
void TFResaTarif::showEvent(QShowEvent* event) {
  ApplySkinRecursive(this, 0);
  ApplySkinElement(Fdays, S("PanelCarréNoTitreBeige"));
  // The skin's bold title may need more than the size set at construction.
  setFixedSize(std::max(width(), sizeHint().width()), std::max(height(), sizeHint().height()));
  // Centred on the window that opened it.
  if (QWidget* p = parentWidget() ? parentWidget()->window() : nullptr)
    move(p->geometry().center() - rect().center());
  QDialog::showEvent(event);
}

TJoursSemaine TFResaTarif::Choisir(QWidget* parent, const TJoursSemaine& jours, bool edition) {
  TFResaTarif f(parent);
  f.Fdays->SetJours(jours);
  // Disables the week frame alone. Button1 lies outside it, so a window opened for reading can
  // still be closed.
  f.Fdays->setEnabled(edition);
  if (Montrer) Montrer(f);
  else f.exec();
  // The title bar has no close button but Escape or a lost focus end it too:
  // the boxes are read whatever ended it.
  return f.Fdays->GetJours();
}
