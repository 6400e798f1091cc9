#pragma once
// The small builders the pages of the individual's file share
// (gestion_individu_pages.h): a data edit, a data check box, a page of a
// notebook, a page filled by one frame, a red balance strip, a button bound
// to a handler of the file.
#include "foundation/ui/control_tag.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/zyl_db_check_box.h"
#include "platform/base/texte_utf8.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/nomme.h"
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace ControlesFiche {

inline TDBEdit* edit(QWidget* parent, const char* nom, DataSet* ds, const char* champ, bool lectureSeule = false) {
  auto* e = nomme(new TDBEdit(parent), nom);
  e->SetDataSet(ds);
  e->SetDataField(QString::fromLatin1(champ));
  if (lectureSeule) SetTag(e, -8);
  return e;
}

inline TZylDBCheckBox* caseDB(QWidget* parent, const char* nom, const QString& texte, DataSet* ds, const char* champ) {
  auto* c = nomme(new TZylDBCheckBox(parent), nom);
  c->setText(texte);
  c->SetValueChecked(S("1"));
  c->SetValueUnchecked(S("0"));
  c->SetDataSet(ds);
  c->SetDataField(QString::fromLatin1(champ));
  return c;
}

// A page of a tab control, kept in the control's list.
inline QWidget* ajouterPage(QTabWidget* onglets, QList<QWidget*>& pages, const char* nom, const char* titre) {
  auto* p = nomme(new QWidget(onglets), nom);
  onglets->addTab(p, S(titre));
  pages << p;
  return p;
}

// A page filled by one frame.
template <class Cadre>
Cadre* remplir(QWidget* page, Cadre* frame) {
  auto* l = new QVBoxLayout(page);
  l->addWidget(frame);
  return frame;
}

inline QWidget* bandeRouge(QWidget* parent, const char* nom) {
  auto* w = nomme(new QWidget(parent), nom);
  w->setStyleSheet(S("background: red"));
  w->setFixedSize(60, 4);
  w->hide();
  return w;
}

// The button's click runs the file's handler; a second click while it runs does nothing.
template <class Fenetre>
void relierClic(QAbstractButton* bouton, Fenetre& fenetre, void (Fenetre::*handler)()) {
  QObject::connect(bouton, &QAbstractButton::clicked, &fenetre,
                   GuardedClick([&fenetre, handler] { (fenetre.*handler)(); }));
}

}  // namespace ControlesFiche
