/*
 * Lets a report be restricted to one individual, shown in two read-only fields beside a search and
 * a clear button. Both buttons change info_ and then call afficher, which rewrites the fields from
 * it, so the stored record and not the text decides what GetIdIndividu returns. The search is a
 * replaceable function, by default the shared individual search.
 */
#include "reports/framework/frame_select_indiv.h"
#include "individuals/recherche/recherche_forms.h"
#include <QtCore/QPointer>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

// Fills the caller's pointers; the widgets belong to the group and the group to the frame. The
// frame must not have a layout yet, as this one is installed on it.
QGridLayout* CreerChoixIndividu(QFrame* frame, QGroupBox*& groupe, QLineEdit*& badge, QLineEdit*& nom,
                                QPushButton*& choisir, QPushButton*& aucun) {
  groupe = new QGroupBox(QStringLiteral("Choisir un seul individu"), frame);
  groupe->setObjectName(QStringLiteral("GroupBox1"));
  badge = new QLineEdit(groupe);
  badge->setObjectName(QStringLiteral("EditBadge"));
  badge->setReadOnly(true);
  nom = new QLineEdit(groupe);
  nom->setObjectName(QStringLiteral("EditNom"));
  nom->setReadOnly(true);
  choisir = new QPushButton(QStringLiteral("Choisir"), groupe);
  choisir->setObjectName(QStringLiteral("BtnSearchIndividu"));
  aucun = new QPushButton(QStringLiteral("Aucun"), groupe);
  aucun->setObjectName(QStringLiteral("ButtonAucun"));
  auto* g = new QGridLayout(groupe);
  g->addWidget(new QLabel(QStringLiteral("Badge"), groupe), 0, 0);
  g->addWidget(badge, 0, 1);
  g->addWidget(choisir, 0, 2);
  g->addWidget(new QLabel(QStringLiteral("Nom"), groupe), 1, 0);
  g->addWidget(nom, 1, 1);
  g->addWidget(aucun, 1, 2);
  g->setColumnStretch(1, 1);
  auto* l = new QVBoxLayout(frame);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(groupe);
  return g;
}

TFrameSelectIndiv::TFrameSelectIndiv(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("FrameSelectIndiv"));
  Rechercher = [](TIndivInfo& info) { RechercherIndividu(false, info); };
  CreerChoixIndividu(this, GroupBox1, EditBadge, EditNom, BtnSearchIndividu, ButtonAucun);
  connect(BtnSearchIndividu, &QPushButton::clicked, this, [this] { BtnSearchIndividuClick(); });
  connect(ButtonAucun, &QPushButton::clicked, this, [this] { ButtonAucunClick(); });
}

TFrameSelectIndiv::~TFrameSelectIndiv() = default;

void TFrameSelectIndiv::BtnSearchIndividuClick() {
  if (Rechercher) {
    // Its window may be closed while the search shows: the search and the
    // answer are taken apart, and the answer kept only by a frame still there.
    const QPointer<TFrameSelectIndiv> vivant(this);
    // Deleting the frame destroys its Rechercher member, even while that function runs; the local
    // copy keeps the function and its captures alive until it returns.
    const auto rechercher = Rechercher;
    // Starts from the current choice, so a search that leaves the record untouched keeps the
    // previous individual.
    TIndivInfo choisi = info_;
    rechercher(choisi);
    // Nothing of the object may be used past this point once it is gone, the fields written by
    // afficher included.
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
  // 0 means no badge and shows as an empty field. The name depends on the id instead, so an
  // individual with id 12 and badge 0 shows a name beside an empty badge.
  EditBadge->setText(info_.badge == 0 ? QString() : QString::number(info_.badge));
  EditNom->setText(info_.id == 0 ? QString() : info_.nom + QLatin1Char(' ') + info_.prenom);
}
