/*
 * Builds a tab widget holding four tick lists and turns what is ticked into SQL conditions and
 * printable labels. The constructor creates the lists with the database columns given by the
 * caller. Remplir then loads three of them, and the getters read whatever is ticked at the moment
 * they are called.
 */
#include "reports/finance/onglets_individus.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "platform/base/texte_utf8.h"
#include "reports/dm.h"
#include "reports/frame_list_box_division.h"
#include "reports/framework/modele_etat_form.h"
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>
#include <functional>

namespace {
// Putting contenu in the layout makes the new page its parent. The page is also the context object
// of both connections, so they end with it. Each lambda keeps its own copy of cocher.
QWidget* page(QWidget* contenu, const std::function<void(bool)>& cocher) {
  auto* w = new QWidget;
  auto* l = new QVBoxLayout(w);
  l->addWidget(contenu, 1);
  auto* b = new QHBoxLayout;
  auto* tout = new QPushButton(S("Tout sélectionner"));
  auto* rien = new QPushButton(S("Ne rien sélectionner"));
  QObject::connect(tout, &QPushButton::clicked, w, [cocher] { cocher(true); });
  QObject::connect(rien, &QPushButton::clicked, w, [cocher] { cocher(false); });
  b->addWidget(tout);
  b->addWidget(rien);
  b->addStretch(1);
  l->addLayout(b);
  return w;
}

// A null libelle leaves the list's field label unset.
TZylDatasetCheckListBox* liste(const char* nom, const char* champ, const char* libelle) {
  auto* l = new TZylDatasetCheckListBox;
  l->setObjectName(S(nom));
  l->SetFieldname(S(champ));
  if (libelle) l->SetFieldLabel(S(libelle));
  return l;
}
}  // namespace

TOngletsIndividus::TOngletsIndividus(QWidget* parent, const char* champEtab, const char* champRegime,
                                     const char* champStatut) {
  PageControl = new QTabWidget(parent);
  PageControl->setObjectName(S("PageControl"));
  ListBox1 = liste("ListBox1", champEtab, "Etablissements");
  listbox2 = new TFrameListBox_Division;
  listbox2->setObjectName(S("listbox2"));
  ListBox3 = liste("ListBox3", champRegime, "Régimes");
  ListBox4 = liste("ListBox4", champStatut, "Statut");
  const auto cocher = [](TZylDatasetCheckListBox* l) { return [l](bool c) { c ? l->CheckAll() : l->UnCheckAll(); }; };
  QWidget* etab = page(ListBox1, cocher(ListBox1));
  etab->setObjectName(S("TabSheet1"));
  PageControl->addTab(etab, S("Etablissements"));
  // The divisions frame is added directly, without page(), so the two buttons built there do not
  // appear on this tab.
  PageControl->addTab(listbox2, S("Divisions"));
  PageControl->addTab(page(ListBox3, cocher(ListBox3)), S("Régimes"));
  PageControl->addTab(page(ListBox4, cocher(ListBox4)), S("Statuts"));
}

void TOngletsIndividus::Remplir(TFModelEtat& form) {
  // Without a data module the lists are left as they are.
  if (DM() == nullptr) return;
  form.RemplirListeEtablissements(*ListBox1);
  TFModelEtat::RemplirListeRegimes(*ListBox3);
  TFModelEtat::RemplirListeStatuts(*ListBox4);
}

QString TOngletsIndividus::Conditions() const {
  QString c, etab;
  TFModelEtat::AjouterFiltreEtablissement(etab, ListBox1->Rules());
  // The filter comes back without a leading "and", so one is added here, and only when there is a
  // filter: an empty one would leave a dangling "and" in the SQL.
  if (!etab.isEmpty()) c += S(" and ") + etab;
  c += listbox2->GetWhere(true);
  c += ListBox3->GetSQLCondition(true);
  c += ListBox4->GetSQLCondition(true);
  return c;
}

QString TOngletsIndividus::SelectionsSansStatuts() const {
  // The labels are separated by CRLF, and ListBox4 is left out; Libelles includes it and lets the
  // caller choose the separator.
  const QString fin = QStringLiteral("\r\n");
  return QStringLiteral("Sélections") + fin + ListBox1->GetSelectionLabel(fin) + listbox2->GetSelectionLabel(fin) +
         ListBox3->GetSelectionLabel(fin);
}

QString TOngletsIndividus::Libelles(const QString& fin) const {
  return ListBox1->GetSelectionLabel(fin) + listbox2->GetSelectionLabel(fin) + ListBox3->GetSelectionLabel(fin) +
         ListBox4->GetSelectionLabel(fin);
}
