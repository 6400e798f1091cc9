/*
 * Creates the widgets that the passage report forms share and reads periods and hours back from
 * them as optional bounds. No state is kept between calls: a builder returns a raw pointer to a
 * new widget or layout, whose lifetime then follows Qt's parent links. The readers accept the same
 * panel types as the builders return, so a form keeps the pointer and queries it when it needs the
 * criteria.
 */
#include "reports/attendance/controles_passages.h"
#include "foundation/ui/dataset_list_box.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "individuals/selection/selection_frames.h"
#include "platform/base/texte_utf8.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace ControlesPassages {

std::optional<QDate> DateDe(const TZyldateEdit* e) {
  const QDate d = e->Date().toQDate();
  return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

// The two ends are read independently, so a period may be bounded on one side only.
EtatsPassages::Periode PeriodeDe(const TZylDateBetweenPanel* p) { return {DateDe(p->EditDebut()), DateDe(p->EditFin())}; }

// An hour left empty keeps the default of its member in `h`; only hours actually entered overwrite
// it.
EtatsPassages::Heures HeuresDe(const TZylTimeBetweenPanel* p) {
  EtatsPassages::Heures h;
  if (auto d = p->HeureDebut()) h.debut = d->toQTime();
  if (auto f = p->HeureFin()) h.fin = f->toQTime();
  return h;
}

// findData gives -1 for an unknown id; passing that on would clear the combo, so the current
// choice is left alone.
void ChoisirDonnee(QComboBox* combo, int id) {
  const int i = combo->findData(id);
  if (i >= 0) combo->setCurrentIndex(i);
}

// Created without a parent: the caller must put it in a page or layout, which then owns it.
TZylDatasetCheckListBox* ListeCochee(const char* nom, const char* champ, const char* libelle) {
  auto* l = new TZylDatasetCheckListBox;
  l->setObjectName(QString::fromLatin1(nom));
  l->SetFieldname(QString::fromLatin1(champ));
  l->SetFieldLabel(S(libelle));
  l->SetColumns(2);
  return l;
}

QWidget* PageListe(QWidget* contenu, const std::function<void()>& tout, const std::function<void()>& rien, QWidget* avant,
                   QWidget* apres) {
  auto* page = new QWidget;
  auto* l = new QVBoxLayout(page);
  if (avant) l->addWidget(avant);
  l->addWidget(contenu, 1);
  if (apres) l->addWidget(apres);
  auto* b = new QHBoxLayout;
  auto* bTout = new QPushButton(S("Tout sélectionner"), page);
  bTout->setObjectName(S("ButtonTout"));
  auto* bRien = new QPushButton(S("Ne rien sélectionner"), page);
  bRien->setObjectName(S("ButtonRien"));
  b->addWidget(bTout);
  b->addWidget(bRien);
  b->addStretch(1);
  l->addLayout(b);
  // `page` is the context object, so both connections end with it; whatever the callbacks capture
  // must live as long as the page.
  QObject::connect(bTout, &QPushButton::clicked, page, tout);
  QObject::connect(bRien, &QPushButton::clicked, page, rien);
  return page;
}

TZylDateBetweenPanel* PanneauDates(QWidget* parent, const char* champ, const char* libelle, const char* nom) {
  auto* p = new TZylDateBetweenPanel(parent);
  p->setObjectName(S(nom));
  p->Fieldname = S(champ);
  p->FieldLabel = S(libelle);
  return p;
}

TZylTimeBetweenPanel* PanneauHeures(QWidget* parent, const char* champ, const char* libelle, const char* nom) {
  auto* p = new TZylTimeBetweenPanel(parent);
  p->setObjectName(S(nom));
  p->Fieldname = S(champ);
  p->FieldLabel = S(libelle);
  return p;
}

QCheckBox* Case(QWidget* parent, const char* texte, const char* nom, bool coche) {
  auto* c = new QCheckBox(S(texte), parent);
  c->setObjectName(S(nom));
  c->setChecked(coche);
  return c;
}

// The row is installed as the layout of `divers`, which must not have one already.
QHBoxLayout* LigneDivers(QWidget* divers) {
  auto* l = new QHBoxLayout(divers);
  l->setContentsMargins(0, 0, 0, 0);
  return l;
}

// The caller keeps ownership of `individus`, while the tab widget takes the frame.
TSelectMultipleIndividuFrame* PageIndividus(QTabWidget* pages, DatasetListBox& individus) {
  individus.Fieldname = S("INDIVIDU.id");
  auto* f = new TSelectMultipleIndividuFrame(individus);
  f->setObjectName(S("SelectMultipleIndividuFrame1"));
  pages->addTab(f, S("Individus"));
  return f;
}

}  // namespace ControlesPassages
