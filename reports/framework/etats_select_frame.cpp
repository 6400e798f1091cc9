/*
 * Builds the tabbed criteria of a report form and turns what is checked in them into an SQL
 * condition and a readable text. Adding a page runs its query through one dataset shared by the
 * pages, fills the page's check list and links that list to the common summary tree. Conditions
 * are gathered page by page in tab order through virtual calls, so the establishment page can put
 * the workstation's filter in place of an empty selection. The conditions carry no "where"; a
 * leading " and " is added only on request and only to a condition that is not empty.
 */
#include "reports/framework/etats_select_frame.h"
#include "app/session/etab_selected.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/zyl_check_list_box_tree_view.h"
#include "reports/framework/modele_etat_regles.h"
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

// ------------------------------------------------------------ TListBoxFrame

TListBoxFrame::TListBoxFrame(QWidget* parent) : QFrame(parent) {
  ListBox = new TZylCheckListBoxTreeView(this);
  ListBox->setObjectName(QStringLiteral("ListBox"));
  ListBox->setUniformItemSizes(false);  // each caption whole, in its column
  ButtonSelectAll = new QPushButton(QStringLiteral("Tout sélectionner"), this);
  ButtonSelectAll->setObjectName(QStringLiteral("ButtonSelectAll"));
  ButtonUnselectAll = new QPushButton(QStringLiteral("Ne rien sélectionner"), this);
  ButtonUnselectAll->setObjectName(QStringLiteral("ButtonUnselectAll"));
  auto* bas = new QHBoxLayout;
  bas->addWidget(ButtonSelectAll);
  bas->addWidget(ButtonUnselectAll);
  bas->addStretch(1);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(2, 2, 2, 2);
  l->addWidget(ListBox, 1);
  l->addLayout(bas);
  connect(ButtonSelectAll, &QPushButton::clicked, this, [this] { ListBox->CheckAll(); });
  connect(ButtonUnselectAll, &QPushButton::clicked, this, [this] { ListBox->UnCheckAll(); });
}

TListBoxFrame::~TListBoxFrame() = default;

QString TListBoxFrame::GetSQLCondition(bool withAnd) const { return ListBox->GetSQLCondition(withAnd); }
void TListBoxFrame::AppendSQLCondition(QString& where) const { ListBox->AppendSQLCondition(where); }
void TListBoxFrame::LoadDataset(DataSet& dataSet, bool withNone) { ListBox->LoadDataset(dataSet, withNone); }
QString TListBoxFrame::GetSelectionLabel(const QString& suffix) const { return ListBox->GetSelectionLabel(suffix); }

// ------------------------------------------------------------ TListBoxFrameEtab

TListBoxFrameEtab::TListBoxFrameEtab(QWidget* parent)
    : TListBoxFrame(parent), etabs_(std::make_unique<TZylClientDataSet>()) {
  BindToGlobalConnection(*etabs_);
}

// Defined here, where TZylClientDataSet is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
TListBoxFrameEtab::~TListBoxFrameEtab() = default;

// Ignores both arguments and runs its own query, limited to the workstation's establishments when
// their filter is active. Without an EtabSelected object all establishments are listed.
void TListBoxFrameEtab::LoadDataset(DataSet&, bool) {
  const bool filtre = EtabSelected != nullptr && EtabSelected->FiltreActif();
  etabs_->Close();
  etabs_->OpenSQL(filtre ? QStringLiteral("SELECT id, designation FROM ETABLISSEMENT where ") +
                               EtabSelected->GetFiltreEtab(QStringLiteral("id")) + QStringLiteral(" order by designation")
                         : QStringLiteral("SELECT id, designation FROM ETABLISSEMENT order by designation"));
  // Whether the list offers an entry for "none" depends here on the workstation's selection, not
  // on the caller's withNone.
  ListBox->LoadDataset(*etabs_, EtabSelected != nullptr && EtabSelected->SansEtabSelected());
  etabs_->Close();
}

// An empty condition from the list does not mean "no restriction" here. If the workstation shows
// establishments 1 and 2 of three and both are checked, the list gives nothing, and the
// workstation's filter on the same field name is returned instead.
QString TListBoxFrameEtab::GetSQLCondition(bool withAnd) const {
  // Asked for without " and ", so that the emptiness test works and the prefix is added once, at
  // the end.
  QString condition = ListBox->GetSQLCondition(false);
  if (condition.isEmpty() && EtabSelected != nullptr && EtabSelected->FiltreActif())
    condition = EtabSelected->GetFiltreEtab(ListBox->Fieldname());
  if (withAnd && !condition.isEmpty()) condition = QStringLiteral(" and ") + condition;
  return condition;
}

// Overridden because the inherited version asks the list box directly and would lose the
// workstation's filter. With "A" in where and "B" as condition the result is "A and B"; with an
// empty where it is "B", and an empty condition leaves where untouched.
void TListBoxFrameEtab::AppendSQLCondition(QString& where) const {
  const QString condition = GetSQLCondition(false);
  if (condition.isEmpty()) return;
  where = where.isEmpty() ? condition : where + QStringLiteral(" and ") + condition;
}

// ------------------------------------------------------------ TEtatsSelectFrame

TEtatsSelectFrame::TEtatsSelectFrame(QWidget* parent) : QFrame(parent), liste_(std::make_unique<TZylClientDataSet>()) {
  setObjectName(QStringLiteral("EtatsSelectFrame1"));
  BindToGlobalConnection(*liste_);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  PanelDroit = new QFrame(this);
  PanelDroit->setObjectName(QStringLiteral("PanelDroit"));
  LabelSelections = new QLabel(QStringLiteral("Sélections"), PanelDroit);
  ListeFinale = new QTreeWidget(PanelDroit);
  ListeFinale->setObjectName(QStringLiteral("ListeFinale"));
  ListeFinale->setHeaderHidden(true);
  auto* droite = new QVBoxLayout(PanelDroit);
  droite->setContentsMargins(2, 2, 2, 2);
  droite->addWidget(LabelSelections);
  droite->addWidget(ListeFinale, 1);
  PanelDroit->setFixedWidth(200);
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(PageControl1, 1);
  l->addWidget(PanelDroit);
}

TEtatsSelectFrame::~TEtatsSelectFrame() = default;

// The table must have id and designation columns, since the query built here reads both and sorts
// by the second.
TListBoxFrame* TEtatsSelectFrame::AjouterOngletTable(const QString& fieldName, const QString& caption, bool withNone,
                                                     const QString& table) {
  return AjouterOngletSQL(fieldName, caption, withNone,
                          QStringLiteral("select id, designation from ") + table + QStringLiteral(" order by designation"));
}

// Adds a page in a fixed order: query, widgets, list settings, load, then the column count. The
// returned frame belongs to its page through Qt's parent link, so the caller must not delete it.
TListBoxFrame* TEtatsSelectFrame::AjouterOngletSQL(const QString& fieldName, const QString& caption, bool withNone,
                                                   const QString& sql) {
  liste_->Close();
  liste_->OpenSQL(sql);
  auto* page = new TTTabSheetEtat;
  // The number is taken before addTab, so the first page is TabSheet1 and its frame listBoxFrame1.
  // Moved after addTab, both names would shift by one.
  page->setObjectName(QStringLiteral("TabSheet") + QString::number(PageControl1->count() + 1));
  // The whole field name is compared, ignoring case: "Etablissement" gets the frame with the
  // workstation's filter, while "DIVISION.ETABLISSEMENT" or "d.id" gets the plain one.
  TListBoxFrame* frame = fieldName.toLower() == QStringLiteral("etablissement") ? new TListBoxFrameEtab(page)
                                                                                : new TListBoxFrame(page);
  frame->setObjectName(QStringLiteral("listBoxFrame") + QString::number(PageControl1->count() + 1));
  page->Frame = frame;
  auto* l = new QVBoxLayout(page);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(frame);
  PageControl1->addTab(page, caption);
  frame->ListBox->SetColumns(1);
  frame->ListBox->SetFieldname(fieldName);
  frame->ListBox->SetFieldLabel(caption);
  // The field, the label and the tree are set before the load, so that the items arrive in a list
  // already tied to its summary.
  frame->ListBox->SetTreeView(ListeFinale);
  frame->LoadDataset(*liste_, withNone);
  // The list keeps its items once loaded, which frees the shared dataset for the next page.
  liste_->Close();
  // The column count can only be chosen after the load, from the number of items: 4 items give one
  // column, 7 give two and 11 give three.
  frame->Colonnes = ModeleEtat::ColonnesListe(frame->ListBox->Count());
  frame->ListBox->SetColumns(frame->Colonnes);
  // Folds the whole tree, so nodes of pages added earlier are closed again as well.
  ListeFinale->collapseAll();
  return frame;
}

// Gives null for an index out of range, and also for a tab whose widget is not a TTTabSheetEtat;
// the loops below skip such pages.
TTTabSheetEtat* TEtatsSelectFrame::Onglet(int index) const { return qobject_cast<TTTabSheetEtat*>(PageControl1->widget(index)); }
int TEtatsSelectFrame::NombreOnglets() const { return PageControl1->count(); }

// The same string passes through the pages in turn, each adding its part after what is already
// there, including any text the caller had put in it.
void TEtatsSelectFrame::AppendSQLCondition(QString& where) const {
  for (int i = 0; i < PageControl1->count(); ++i)
    if (TTTabSheetEtat* page = Onglet(i); page != nullptr && page->Frame != nullptr) page->Frame->AppendSQLCondition(where);
}

QString TEtatsSelectFrame::GetSQLCondition(bool withAnd) const {
  QString condition;
  AppendSQLCondition(condition);
  if (withAnd && !condition.isEmpty()) condition = QStringLiteral(" and ") + condition;
  return condition;
}

// Pages with no text are skipped, so the joined result has no blank lines and is empty when no
// page has anything to say.
QString TEtatsSelectFrame::GetSelectionLabel(const QString& suffix) const {
  QStringList textes;
  for (int i = 0; i < PageControl1->count(); ++i) {
    TTTabSheetEtat* page = Onglet(i);
    if (page == nullptr || page->Frame == nullptr) continue;
    const QString t = page->Frame->GetSelectionLabel(suffix);
    if (!t.isEmpty()) textes << t;
  }
  return textes.join(QStringLiteral("\r\n"));
}
