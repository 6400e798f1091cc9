/*
 * Adds a page of user logins to a report's tab control and turns the ticked logins into a SQL
 * condition, a criteria text and the decision to show a login column. Callers need not keep the
 * frame: the static operations find it again by the page's caption. Whether logins are enforced is
 * read from the global DMLogin at each call, so the answer follows the module's current state.
 */
#include "reports/framework/frame_etat_select_user_login.h"
#include "app/session/dm_login.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/zyl_check_list_box_tree_view.h"
#include "reports/dm.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace {
// Serves as the tab's caption, as the key TrouverFrame searches for and as the list's label: a tab
// renamed elsewhere would no longer be found.
const QString kPage = QStringLiteral("Utilisateurs");
bool loginsActifs() { return DMLogin != nullptr && DMLogin->LoginActif(); }
}  // namespace

TFrameEtatSelectuserLogin::TFrameEtatSelectuserLogin(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("FrameEtatSelectuserLogin"));
  ListBoxLogin = new TZylCheckListBoxTreeView(this);
  ListBoxLogin->setObjectName(QStringLiteral("ListBoxLogin"));
  ListBoxLogin->SetColumns(2);
  ListBoxLogin->setUniformItemSizes(false);  // each login whole, in its column
  SetTag(ListBoxLogin, 6);
  ListBoxLogin->SetFieldname(QStringLiteral("USER_LOGIN"));
  ListBoxLogin->SetFieldLabel(kPage);
  // The identifiers are the login texts themselves, as the query below returns login as id.
  ListBoxLogin->SetStringIdentifiers(true);
  ButtonSelectAll = new QPushButton(QStringLiteral("Tout sélectionner"), this);
  ButtonSelectAll->setObjectName(QStringLiteral("ButtonSelectAll"));
  ButtonUnselectAll = new QPushButton(QStringLiteral("Ne rien sélectionner"), this);
  ButtonUnselectAll->setObjectName(QStringLiteral("ButtonUnselectAll"));
  CheckBoxDisplayLogin = new QCheckBox(QStringLiteral("Afficher le champ \"Login\" dans l'état"), this);
  CheckBoxDisplayLogin->setObjectName(QStringLiteral("CheckBoxDisplayLogin"));
  CheckBoxDisplayLogin->setVisible(false);
  auto* bas = new QHBoxLayout;
  bas->addWidget(ButtonSelectAll);
  bas->addWidget(ButtonUnselectAll);
  bas->addStretch(1);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(2, 2, 2, 2);
  l->addWidget(ListBoxLogin, 1);
  l->addWidget(CheckBoxDisplayLogin);
  l->addLayout(bas);
  connect(ButtonSelectAll, &QPushButton::clicked, this, [this] { ListBoxLogin->CheckAll(); });
  connect(ButtonUnselectAll, &QPushButton::clicked, this, [this] { ListBoxLogin->UnCheckAll(); });
  if (TDM* dm = DM()) {
    // The login is both id and designation, so what is ticked is the text compared with
    // USER_LOGIN. CDSSelect is shared by the data module, hence the close right after the load.
    dm->CDSSelect.OpenSQL(QStringLiteral("select login as id, login as designation from USERS order by login"));
    ListBoxLogin->LoadDataset(dm->CDSSelect, true);
    dm->CDSSelect.Close();
  }
}

TFrameEtatSelectuserLogin::~TFrameEtatSelectuserLogin() = default;

// The frame belongs to the page and the page to the tab control, so the returned pointer is valid
// only as long as they are. Call it once per tab control: TrouverFrame stops at the first page
// with the caption.
TFrameEtatSelectuserLogin* TFrameEtatSelectuserLogin::AjouterOnglet(QTabWidget* pages, bool showLoginBox) {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("TabSheetUtilisateurs"));
  auto* l = new QVBoxLayout(page);
  l->setContentsMargins(0, 0, 0, 0);
  auto* frame = new TFrameEtatSelectuserLogin(page);
  l->addWidget(frame);
  frame->CheckBoxDisplayLogin->setVisible(showLoginBox);
  pages->addTab(page, kPage);
  return frame;
}

TFrameEtatSelectuserLogin* TFrameEtatSelectuserLogin::TrouverFrame(QWidget* pages) {
  // A null pointer or a widget that is not a tab control gives nullptr here, which the callers
  // treat like a missing page.
  auto* onglets = qobject_cast<QTabWidget*>(pages);
  if (onglets == nullptr) return nullptr;
  for (int i = 0; i < onglets->count(); ++i)
    if (onglets->tabText(i) == kPage)
      return onglets->widget(i)->findChild<TFrameEtatSelectuserLogin*>();
  return nullptr;
}

void TFrameEtatSelectuserLogin::AjouterWhere(QWidget* pages, QString& where) {
  if (auto* f = TrouverFrame(pages)) f->ListBoxLogin->AppendSQLCondition(where);
}

void TFrameEtatSelectuserLogin::GetSelectionLabel(QWidget* pages, const QString& suffix, QString& texte) {
  auto* f = TrouverFrame(pages);
  // The text is replaced, unlike the condition in AjouterWhere, which is joined to what the caller
  // already has.
  texte = f != nullptr ? f->ListBoxLogin->GetSelectionLabel(suffix) : QString();
}

QString TFrameEtatSelectuserLogin::GetChampLogin(bool actifs) {
  // Both texts give a column named LOGIN, so the query keeps the same columns either way. The
  // leading comma needs a column before it, and the first text needs FINANCES in the query.
  return actifs ? QStringLiteral(", FINANCES.USER_LOGIN as LOGIN ") : QStringLiteral(" , null as LOGIN ");
}

void TFrameEtatSelectuserLogin::GetChampLogin(QString& texte) { texte = GetChampLogin(loginsActifs()); }

bool TFrameEtatSelectuserLogin::AfficherLogin(QWidget* pages) {
  auto* f = TrouverFrame(pages);
  if (!loginsActifs() || f == nullptr) return false;
  // isVisibleTo ignores whether the page is the current tab, where isVisible would be false on a
  // tab behind another. A hidden box gives true, a shown and ticked one true, a shown and unticked
  // one false.
  return !(f->CheckBoxDisplayLogin->isVisibleTo(f) && !f->CheckBoxDisplayLogin->isChecked());
}

bool TFrameEtatSelectuserLogin::LoginsActifs() { return loginsActifs(); }

QCheckBox* TFrameEtatSelectuserLogin::GetCaseAfficherLogin(QWidget* pages) {
  auto* f = TrouverFrame(pages);
  return f != nullptr ? f->CheckBoxDisplayLogin : nullptr;
}
