/*
 * Shows the list of divisions with its select buttons and the two TEMPO controls. ListBox does the
 * display and regles_, built on the Rules() of that same list, decides what it holds and which
 * controls are visible. Each change follows one path: the rules are updated, RefreshTreeNode()
 * redraws the list, and montrer() copies the rules' state to the controls when that state may have
 * changed. The constructor runs this path once, so a new frame is already filled.
 */
#include "reports/frame_list_box_division.h"
#include "foundation/ui/zyl_check_list_box_tree_view.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

// ListBox is declared before regles_ in the class, so it exists when regles_ is initialised from
// it. Keep that order.
TFrameListBox_Division::TFrameListBox_Division(QWidget* parent)
    : QWidget(parent), ListBox(new TZylCheckListBoxTreeView(this)), regles_(ListBox->Rules()) {
  setObjectName(QStringLiteral("FrameListBox_Division"));
  ListBox->setObjectName(QStringLiteral("ListBox"));
  ListBox->SetColumns(2);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(ListBox, 1);
  auto* bas = new QHBoxLayout;
  Button1 = new QPushButton(QStringLiteral("Tout sélectionner"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button4 = new QPushButton(QStringLiteral("Ne rien sélectionner"), this);
  Button4->setObjectName(QStringLiteral("Button4"));
  Checkbox_displayTempo = new QCheckBox(QStringLiteral("Afficher les divisions TEMPO"), this);
  Checkbox_displayTempo->setObjectName(QStringLiteral("Checkbox_displayTempo"));
  ButtonETAT_NO_DISPLAY_TEMPO = new QPushButton(QStringLiteral("..."), this);
  ButtonETAT_NO_DISPLAY_TEMPO->setObjectName(QStringLiteral("ButtonETAT_NO_DISPLAY_TEMPO"));
  ButtonETAT_NO_DISPLAY_TEMPO->setToolTip(QStringLiteral("Afficher les divisions TEMPO dans tous les états "));
  ButtonETAT_NO_DISPLAY_TEMPO->setFixedWidth(30);
  bas->addWidget(Button1);
  bas->addWidget(Button4);
  bas->addWidget(Checkbox_displayTempo);
  bas->addWidget(ButtonETAT_NO_DISPLAY_TEMPO);
  bas->addStretch(1);
  l->addLayout(bas);

  connect(Button1, &QPushButton::clicked, this, [this] { CheckAll(); });
  connect(Button4, &QPushButton::clicked, this, [this] { UnCheckAll(); });
  // A click on the box (not a change made by the program) reloads the list.
  connect(Checkbox_displayTempo, &QCheckBox::clicked, this, [this](bool coche) {
    // The rules must know the new state before recharger(), because Charger() works from them.
    regles_.CaseTempoCochee = coche;
    recharger();
  });
  connect(ButtonETAT_NO_DISPLAY_TEMPO, &QPushButton::clicked, this, [this] { ChoisirAffichageTempo(); });

  regles_.Creer();
  ListBox->RefreshTreeNode();
  montrer();
}

TFrameListBox_Division::~TFrameListBox_Division() = default;

void TFrameListBox_Division::montrer() {
  Checkbox_displayTempo->setVisible(regles_.CaseTempoVisible);
  Checkbox_displayTempo->setChecked(regles_.CaseTempoCochee);
  ButtonETAT_NO_DISPLAY_TEMPO->setVisible(regles_.BoutonChoixVisible);
}

void TFrameListBox_Division::recharger() {
  regles_.Charger();
  ListBox->RefreshTreeNode();
}

void TFrameListBox_Division::CheckAll() { ListBox->CheckAll(); }

void TFrameListBox_Division::UnCheckAll() { ListBox->UnCheckAll(); }

void TFrameListBox_Division::ChoisirAffichageTempo() {
  // On false the method leaves without touching a member: the frame may have been destroyed while
  // the question was showing.
  if (!regles_.ChoisirAffichage(this)) return;
  ListBox->RefreshTreeNode();
  montrer();
}
