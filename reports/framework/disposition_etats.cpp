/*
 * Builds the parts of a report form and fits them together. Most functions return a new object
 * without a parent; it gets one, and with it an owner that deletes it, when the caller places it
 * in a page, a group box or a layout. Both Disposer overloads end in disposer, which calls Racine
 * itself, so a form uses Disposer or Racine but not both: a widget holds only one layout.
 */
#include "reports/framework/disposition_etats.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/zyl_radio_group.h"
#include <QtCore/QDate>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace DispositionEtats {

TZylDatasetCheckListBox* Liste(const char* nom, const char* champ, const char* libelle) {
  auto* l = nomme(new TZylDatasetCheckListBox, nom);
  l->SetFieldname(QString::fromUtf8(champ));
  l->SetFieldLabel(QString::fromUtf8(libelle));
  return l;
}

QWidget* PageListe(TZylDatasetCheckListBox* liste) {
  auto* w = new QWidget;
  auto* v = new QVBoxLayout(w);
  v->addWidget(liste, 1);
  auto* b = new QHBoxLayout;
  auto* tout = new QPushButton(QStringLiteral("Tout sélectionner"), w);
  auto* rien = new QPushButton(QStringLiteral("Ne rien sélectionner"), w);
  // The list is the connection's context object, so the connection ends with the list and the
  // lambda cannot run on a deleted one.
  QObject::connect(tout, &QPushButton::clicked, liste, [liste] { liste->CheckAll(); });
  QObject::connect(rien, &QPushButton::clicked, liste, [liste] { liste->UnCheckAll(); });
  b->addWidget(tout);
  b->addWidget(rien);
  b->addStretch(1);
  v->addLayout(b);
  return w;
}

TZylRadioGroup* Tri(const QList<std::pair<QString, QString>>& items, const char* nom) {
  auto* g = nomme(new TZylRadioGroup, nom);
  g->setTitle(QStringLiteral("Tri d'impression"));
  for (const auto& [texte, champs] : items) g->AjouterTri(texte, champs);
  // Selected after the loop, once the items exist.
  g->SetItemIndex(0);
  return g;
}

TZylDateBetweenPanel* PanneauPeriode(const char* champ) {
  auto* p = nomme(new TZylDateBetweenPanel, "DateBetweenPanel");
  p->Fieldname = QString::fromUtf8(champ);
  p->FieldLabel = QStringLiteral("Période");
  // The date is read once, so both ends agree even if midnight passes in between.
  const DateTime aujourdhui = DateTime::fromQDate(QDate::currentDate());
  p->EditDebut()->SetDate(aujourdhui);
  p->EditFin()->SetDate(aujourdhui);
  return p;
}

QGroupBox* CadrePeriode(TZylDateBetweenPanel* panneau) {
  auto* cadre = new QGroupBox(QStringLiteral("Période"));
  auto* l = new QHBoxLayout(cadre);
  l->addWidget(panneau);
  l->addStretch(1);
  return cadre;
}

QVBoxLayout* Racine(QWidget* form) {
  auto* racine = new QVBoxLayout(form);
  racine->setContentsMargins(9, 40, 9, 9);
  return racine;
}

namespace {
// The options are a layout or a control.
void disposer(QWidget* form, QWidget* pages, QLayout* optionsGroupees, QWidget* options, QPushButton* visualiser,
              int partPages, int partOptions) {
  // The caller fills one of optionsGroupees and options and leaves the other null; the layout wins
  // when it is present.
  auto* droite = new QVBoxLayout;
  if (optionsGroupees != nullptr)
    droite->addLayout(optionsGroupees);
  else
    droite->addWidget(options);
  // Takes up the spare height, which keeps the options at the top and the button row at the
  // bottom.
  droite->addStretch(1);
  auto* bas = new QHBoxLayout;
  bas->addSpacing(44);  // the base's CSV button
  bas->addWidget(visualiser, 1);
  droite->addLayout(bas);
  auto* corps = new QHBoxLayout;
  // The stretch factors share the width: 3 and 2 give the pages about 600 of 1000 pixels and the
  // right side 400.
  corps->addWidget(pages, partPages);
  corps->addLayout(droite, partOptions);
  Racine(form)->addLayout(corps);
}
}  // namespace

void Disposer(QWidget* form, QWidget* pages, QLayout* options, QPushButton* visualiser, int partPages, int partOptions) {
  // The unused slot is passed as null, which is how disposer tells a layout from a single control.
  disposer(form, pages, options, nullptr, visualiser, partPages, partOptions);
}

void Disposer(QWidget* form, QWidget* pages, QWidget* options, QPushButton* visualiser, int partPages, int partOptions) {
  disposer(form, pages, nullptr, options, visualiser, partPages, partOptions);
}

}  // namespace DispositionEtats
