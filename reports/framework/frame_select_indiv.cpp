#include "reports/framework/frame_select_indiv.h"
#include "individuals/recherche/recherche_forms.h"
#include <QtCore/QPointer>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

TFrameSelectIndiv::TFrameSelectIndiv(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("FrameSelectIndiv"));
  Rechercher = [](TIndivInfo& info) { RechercherIndividu(false, info); };
  GroupBox1 = new QGroupBox(QStringLiteral("Choisir un seul individu"), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  EditBadge = new QLineEdit(GroupBox1);
  EditBadge->setObjectName(QStringLiteral("EditBadge"));
  EditBadge->setReadOnly(true);
  EditNom = new QLineEdit(GroupBox1);
  EditNom->setObjectName(QStringLiteral("EditNom"));
  EditNom->setReadOnly(true);
  BtnSearchIndividu = new QPushButton(QStringLiteral("Choisir"), GroupBox1);
  BtnSearchIndividu->setObjectName(QStringLiteral("BtnSearchIndividu"));
  ButtonAucun = new QPushButton(QStringLiteral("Aucun"), GroupBox1);
  ButtonAucun->setObjectName(QStringLiteral("ButtonAucun"));
  auto* g = new QGridLayout(GroupBox1);
  g->addWidget(new QLabel(QStringLiteral("Badge"), GroupBox1), 0, 0);
  g->addWidget(EditBadge, 0, 1);
  g->addWidget(BtnSearchIndividu, 0, 2);
  g->addWidget(new QLabel(QStringLiteral("Nom"), GroupBox1), 1, 0);
  g->addWidget(EditNom, 1, 1);
  g->addWidget(ButtonAucun, 1, 2);
  g->setColumnStretch(1, 1);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(GroupBox1);
  connect(BtnSearchIndividu, &QPushButton::clicked, this, [this] { BtnSearchIndividuClick(); });
  connect(ButtonAucun, &QPushButton::clicked, this, [this] { ButtonAucunClick(); });
}

TFrameSelectIndiv::~TFrameSelectIndiv() = default;

void TFrameSelectIndiv::BtnSearchIndividuClick() {
  if (Rechercher) {
    // Its window may be closed while the search shows: the search and the
    // answer are taken apart, and the answer kept only by a frame still there.
    const QPointer<TFrameSelectIndiv> vivant(this);
    const auto rechercher = Rechercher;
    TIndivInfo choisi = info_;
    rechercher(choisi);
    if (!vivant) return;
    info_ = choisi;
  }
  afficher();
}

void TFrameSelectIndiv::ButtonAucunClick() {
  ViderIndivInfo(info_);
  afficher();
}

void TFrameSelectIndiv::afficher() {
  EditBadge->setText(info_.badge == 0 ? QString() : QString::number(info_.badge));
  EditNom->setText(info_.id == 0 ? QString() : info_.nom + QLatin1Char(' ') + info_.prenom);
}
