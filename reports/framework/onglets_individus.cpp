/*
 * Builds the tabs from which a report's individuals are selected, then reads the choices back as
 * SQL conditions and as criteria texts. The constructor creates the lists, Remplir loads the
 * reference lists once the data module exists, and the remaining methods only read the current
 * state. ListBox4 exists only when a status field was given, so code that uses it tests it for
 * null first.
 */
#include "reports/framework/onglets_individus.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "platform/base/texte_utf8.h"
#include "reports/dm.h"
#include "reports/frame_list_box_division.h"
#include "reports/framework/disposition_etats.h"
#include "reports/framework/modele_etat_form.h"
#include <QtWidgets/QTabWidget>

using namespace DispositionEtats;

TOngletsIndividus::TOngletsIndividus(QWidget* parent, const char* champEtab, const char* champRegime,
                                     const char* champStatut) {
  PageControl = new QTabWidget(parent);
  PageControl->setObjectName(S("PageControl"));
  ListBox1 = Liste("ListBox1", champEtab, "Etablissements");
  // The frame is created without a parent; addTab below makes it a page owned by the tab widget.
  listbox2 = nomme(new TFrameListBox_Division, "listbox2");
  ListBox3 = Liste("ListBox3", champRegime, "Régimes");
  QWidget* etab = PageListe(ListBox1);
  etab->setObjectName(S("TabSheet1"));
  PageControl->addTab(etab, S("Etablissements"));
  PageControl->addTab(listbox2, S("Divisions"));
  PageControl->addTab(PageListe(ListBox3), S("Régimes"));
  if (champStatut != nullptr) {
    ListBox4 = Liste("ListBox4", champStatut, "Statut");
    PageControl->addTab(PageListe(ListBox4), S("Statuts"));
  }
}

void TOngletsIndividus::Remplir(TFModelEtat& form) {
  // Without the data module the lists stay as they are. The divisions frame is not loaded here in
  // either case.
  if (DM() == nullptr) return;
  form.RemplirListeEtablissements(*ListBox1);
  TFModelEtat::RemplirListeRegimes(*ListBox3);
  if (ListBox4 != nullptr) TFModelEtat::RemplirListeStatuts(*ListBox4);
}

QString TOngletsIndividus::Conditions() const {
  QString c, etab;
  // The establishment filter is collected apart because its " and " is added here, and only when
  // there is a filter; the other lists are asked for theirs through the true argument.
  TFModelEtat::AjouterFiltreEtablissement(etab, ListBox1->Rules());
  if (!etab.isEmpty()) c += S(" and ") + etab;
  c += listbox2->GetWhere(true);
  c += ListBox3->GetSQLCondition(true);
  if (ListBox4 != nullptr) c += ListBox4->GetSQLCondition(true);
  return c;
}

// The status choice is left out even when its page exists; Libelles includes it, but has no
// heading.
QString TOngletsIndividus::SelectionsSansStatuts() const {
  const QString fin = QStringLiteral("\r\n");
  return QStringLiteral("Sélections") + fin + ListBox1->GetSelectionLabel(fin) + listbox2->GetSelectionLabel(fin) +
         ListBox3->GetSelectionLabel(fin);
}

QString TOngletsIndividus::Libelles(const QString& fin) const {
  return ListBox1->GetSelectionLabel(fin) + listbox2->GetSelectionLabel(fin) + ListBox3->GetSelectionLabel(fin) +
         (ListBox4 != nullptr ? ListBox4->GetSelectionLabel(fin) : QString());
}
