/*
 * Runs the window that lists individuals, in its several modes. The constructor builds the
 * controls and hides the optional ones, SetMode sets the flags of one mode, and FormShow fills
 * pages and sorts from those flags, so the mode must be set before the window is shown. Variante
 * gathers the flags and boxes, and GetRequestWhere the conditions. VisualiserClick joins them into
 * one statement for the report, while the badge windows put the same conditions into statements of
 * their own.
 */
#include "reports/individuals/liste_individus_forms.h"
#include "aids/bourse_dm.h"
#include "app/data/cdm.h"
#include "app/data/listes_references.h"
#include "app/window_classes.h"
#include "foundation/data/global_connection.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/report_run.h"
#include "foundation/ui/result_table.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/zyl_radio_group.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/report/report.h"
#include "reports/dm.h"
#include "reports/frame_list_box_division.h"
#include "reports/framework/disposition_etats.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace LI = ListeIndividus;
using namespace DispositionEtats;

// Shared by all windows of the class and read once in the constructor, so it must be set before a
// window is built. Unset counts as no terminals in use.
std::function<bool()> TFEtatGeneralIndividus::MorphoActif;
// Called at each showing when the terminals are in use; it may stay unset.
std::function<void()> TFEtatGeneralIndividus::RafraichirMorpho;
// Displays the badge results and can be replaced. It is called without a test, so it must not be
// made empty: an empty std::function throws when called.
std::function<void(const ResultTable&, const QString&)> TFEtatGeneralIndividus::AfficherResultat =
    [](const ResultTable& table, const QString& caption) { TFRichEditInfo::AfficherDataset(table, caption, QString()); };

namespace {
const QString kFin = QStringLiteral("\r\n");

// A count behind an optional control; a missing table or column counts 0.
int compter(TZylClientDataSet& ds, const QString& sql) {
  try {
    return ds.GetSQLInteger(sql);
  } catch (const std::exception&) {
    return 0;
  }
}

// Gives the controls one parent, so hiding the panel hides them together. VisualiserClick relies
// on this when it asks whether a box's parent is hidden.
QWidget* panneau(const char* nom, std::initializer_list<QWidget*> controles) {
  auto* w = nomme(new QWidget, nom);
  auto* l = new QVBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  for (QWidget* c : controles) l->addWidget(c);
  return w;
}
}  // namespace

// Builds the ordinary list; the modes alter it afterwards. Onglets comes with its own tab widget,
// to which two optional pages are added.
TFEtatGeneralIndividus::TFEtatGeneralIndividus(QWidget* parent) : TFModelEtat(parent), Onglets(this) {
  setObjectName(S("FEtatGeneralIndividus"));
  setWindowTitle(S("Liste générale"));
  BindToGlobalConnection(dataSDS);

  QTabWidget* pages = Onglets.PageControl;
  ListBoxTranches = Liste("ListBoxTranches", "INDIVIDU.QUOTIENT_FAMILIAL", "Tranches");
  ListBoxTranches->SetNoneSelectionDesignation(S("Non défini"));
  TabSheetTranches = nomme(PageListe(ListBoxTranches), "TabSheetTranches");
  // addTab returns the index that setTabVisible needs. The page stays hidden until FormShow finds
  // the tranches in use.
  pages->setTabVisible(pages->addTab(TabSheetTranches, S("Tranches")), false);
  ListBoxGroupe = Liste("ListBoxGroupe", "INDIVIDU.GROUPE", "Groupes");
  TabSheetGroupe = nomme(PageListe(ListBoxGroupe), "TabSheetGroupe");
  // Hidden until the group box is checked, which also loads the list.
  pages->setTabVisible(pages->addTab(TabSheetGroupe, S("Groupe")), false);

  DateBetweenPanel = PanneauPeriode("INDIVIDU.date_create");
  GroupBoxPeriode = nomme(CadrePeriode(DateBetweenPanel), "GroupBoxPeriode");

  CheckBoxListeDetaillee = nomme(new QCheckBox(S("Liste détaillée")), "CheckBoxListeDetaillee");
  CheckBoxSautDePage = nomme(new QCheckBox(S("Saut de page au changement de rubrique")), "CheckBoxSautDePage");
  PanelOptions = panneau("PanelOptions", {CheckBoxListeDetaillee, CheckBoxSautDePage});
  CheckBoxDisplayGroupe = nomme(new QCheckBox(S("Afficher le groupe")), "CheckBoxDisplayGroupe");
  CheckBoxWithHand = nomme(new QCheckBox(S("Seulement les individus avec empreinte")), "CheckBoxWithHand");
  CheckBoxWithoutHand = nomme(new QCheckBox(S("Seulement les individus sans empreinte")), "CheckBoxWithoutHand");
  PanelEmpreinte = panneau("PanelEmpreinte", {CheckBoxWithHand, CheckBoxWithoutHand});
  CheckBoxAvecLogin = nomme(new QCheckBox(S("Avec login")), "CheckBoxAvecLogin");
  CheckBoxSansLogin = nomme(new QCheckBox(S("Sans login")), "CheckBoxSansLogin");
  PanelLogin = panneau("PanelLogin", {CheckBoxAvecLogin, CheckBoxSansLogin});
  CheckBoxPreleves = nomme(new QCheckBox(S("Fiches \"prélevées\" uniquement")), "CheckBoxPreleves");
  Buttonbadgetempo = nomme(
      new QPushButton(S("Afficher le badge \"tempo\" de l'individu (que les individus avec badge_tempo)")),
      "Buttonbadgetempo");
  ButtonTableBadge = nomme(new QPushButton(S("Afficher le badge enregistré (table badge)")), "ButtonTableBadge");
  // Provisional sorts for the plain list; FormShow rebuilds them once the mode is known.
  RadioGroup = Tri(LI::Tris(false, false));
  Visualiser = nomme(new QPushButton(S("Visualiser")), "Visualiser");

  auto* options = new QVBoxLayout;
  options->addWidget(GroupBoxPeriode);
  options->addWidget(PanelOptions);
  options->addWidget(CheckBoxDisplayGroupe);
  options->addWidget(PanelEmpreinte);
  options->addWidget(PanelLogin);
  options->addWidget(CheckBoxPreleves);
  options->addWidget(RadioGroup);
  options->addWidget(Buttonbadgetempo);
  options->addWidget(ButtonTableBadge);
  Disposer(this, pages, options, Visualiser);
  resize(940, 560);

  // SetLogins, SetRUM and FormShow bring back the ones that their mode or the readers call for.
  for (QWidget* w : std::initializer_list<QWidget*>{PanelEmpreinte, PanelLogin, CheckBoxPreleves}) w->setVisible(false);
  // The optional controls, by what the database holds.
  TZylClientDataSet comptes;
  BindToGlobalConnection(comptes);
  // These controls appear from a count of 2 upwards; 0, 1 or a failed count leaves them hidden.
  Buttonbadgetempo->setVisible(compter(comptes, LI::kCompteBadgesTempo) > 1);
  ButtonTableBadge->setVisible(compter(comptes, LI::kCompteTableBadge) > 1);
  CheckBoxDisplayGroupe->setVisible(compter(comptes, LI::kCompteGroupes) > 1);
  // A null data module or a failing check counts as no hand-key readers, so the window still
  // opens.
  try {
    AvecHandKey = cdm() != nullptr && cdm()->HandKeyActif();
  } catch (const std::exception&) {
    AvecHandKey = false;
  }
  AvecMorpho = MorphoActif && MorphoActif();

  // The badge as printed: " #" after an enrolled one.
  dataSDS.AddField(S("BADGE"), FieldType::String, 15, FieldKind::Calculated);
  // The two reader flags are looked up when a row is calculated, so a mode that clears AvecHandKey
  // after construction is taken into account.
  dataSDS.OnCalcFields = [this](DataSet& ds) {
    const Field* hk = ds.FindField(S("HK"));
    // HK is null when the left join found no enrolment, and counts as 0 then, as it does when the
    // field is absent.
    ds.FieldByName(S("BADGE"))
        .SetAsString(LI::BadgeAffiche(ds.FieldByName(S("BDG")).AsString(), hk && !hk->IsNull() ? hk->AsLargeInt() : 0,
                                      AvecHandKey || AvecMorpho));
  };

  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
  connect(CheckBoxWithHand, &QCheckBox::clicked, this, GuardedClick([this] { CheckBoxWithHandClick(); }));
  connect(CheckBoxWithoutHand, &QCheckBox::clicked, this, GuardedClick([this] { CheckBoxWithoutHandClick(); }));
  connect(CheckBoxDisplayGroupe, &QCheckBox::clicked, this, GuardedClick([this] { CheckBoxDisplayGroupeClick(); }));
  connect(Buttonbadgetempo, &QPushButton::clicked, this, GuardedClick([this] { ButtonbadgetempoClick(); }));
  connect(ButtonTableBadge, &QPushButton::clicked, this, GuardedClick([this] { ButtonTableBadgeClick(); }));
}

TFEtatGeneralIndividus::~TFEtatGeneralIndividus() = default;

// The comparison ignores case, and an unknown or empty mode leaves the ordinary list. A second
// call does not undo the flags set by the first, so a window takes one mode.
void TFEtatGeneralIndividus::SetMode(const QString& mode) {
  mode_ = mode;
  if (mode.compare(S("login"), Qt::CaseInsensitive) == 0)
    SetLogins();
  else if (mode.compare(S("rum"), Qt::CaseInsensitive) == 0)
    SetRUM();
  else if (mode.compare(S("supprimesRestaurables"), Qt::CaseInsensitive) == 0)
    SetFichesSupprimees();
  else if (mode.compare(S("deductionExcedent"), Qt::CaseInsensitive) == 0)
    ExcedentBourse = true;
}

// Turns the window into the list of deleted records, with a period shown and filled in.
void TFEtatGeneralIndividus::SetFichesSupprimees() {
  Supprimes = true;
  // The prefix still holds because Requete gives SUP_INDIVIDU the alias INDIVIDU.
  DateBetweenPanel->Fieldname = S("individu.date_deleted");
  DateBetweenPanel->FieldLabel = S("Date de suppression");
  ExcedentBourse = false;
  AvecHandKey = false;
  dateBetweenEnabled_ = true;
  const QDate aujourdhui = QDate::currentDate();
  // The period starts 90 days back: on 31 March 2026 it runs from 31 December 2025.
  DateBetweenPanel->EditDebut()->SetDate(DateTime::fromQDate(aujourdhui.addDays(-90)));
  DateBetweenPanel->EditFin()->SetDate(DateTime::fromQDate(aujourdhui));
  GroupBoxPeriode->setTitle(S("Date de suppression"));
  QFont gras = GroupBoxPeriode->font();
  gras.setBold(true);
  GroupBoxPeriode->setFont(gras);
  setWindowTitle(S("Fiches supprimées"));
  // Must follow the change of Supprimes, which decides the caption of the date sort.
  remplirTris();
  // The boxes are set before their panel is hidden because VisualiserClick still passes their
  // state to the report.
  CheckBoxListeDetaillee->setChecked(true);
  CheckBoxSautDePage->setChecked(false);
  PanelOptions->setVisible(false);
  // The badge windows read the individuals in use, not the deleted ones.
  Buttonbadgetempo->setVisible(false);
  ButtonTableBadge->setVisible(false);
}

void TFEtatGeneralIndividus::SetLogins() {
  AvecLogin = true;
  PanelLogin->setVisible(true);
  // Clearing the flag takes the hand-key join, its boxes and the " #" mark out of this mode.
  AvecHandKey = false;
}

// The detailed list is imposed and its box hidden, whereas the direct-debit box is only preset and
// the user may clear it.
void TFEtatGeneralIndividus::SetRUM() {
  AvecRUM = true;
  AvecHandKey = false;
  CheckBoxListeDetaillee->setChecked(true);
  CheckBoxListeDetaillee->setVisible(false);
  CheckBoxPreleves->setVisible(true);
  CheckBoxPreleves->setChecked(true);
  setWindowTitle(S("Liste générale RUM"));
}

// One test for the page, the sort, the column and the condition, so they agree. Without the data
// module the answer is no.
bool TFEtatGeneralIndividus::tranches() const { return !Supprimes && DM() != nullptr && DM()->UtiliserQuotientFamilial; }

// Keeps the user's sort by its index. If the new list is shorter, the first one is taken: index 6
// among 7 sorts becomes 0 when 6 remain.
void TFEtatGeneralIndividus::remplirTris() {
  const int index = RadioGroup->ItemIndex();
  RadioGroup->ClearTris();
  for (const auto& [libelle, champs] : LI::Tris(Supprimes, tranches())) RadioGroup->AjouterTri(libelle, champs);
  RadioGroup->SetItemIndex(index >= 0 && index < RadioGroup->Items().size() ? index : 0);
}

// Applies the flags left by the constructor and SetMode. The base and the common pages come first,
// then the optional parts.
void TFEtatGeneralIndividus::FormShow() {
  TFModelEtat::FormShow();
  if (AvecMorpho && RafraichirMorpho) RafraichirMorpho();
  Onglets.Remplir(*this);
  GroupBoxPeriode->setVisible(dateBetweenEnabled_);
  PanelEmpreinte->setVisible(AvecHandKey || AvecMorpho);
  QTabWidget* pages = Onglets.PageControl;
  const bool qf = tranches();
  // The page is found by its widget, so its place among the other tabs does not matter.
  pages->setTabVisible(pages->indexOf(TabSheetTranches), qf);
  if (qf) {
    TZylClientDataSet& ds = OuvrirRequete(RequeteListeTranchesQuotient());
    ListBoxTranches->LoadOpenDataset(ds, true);
    ds.Close();
  }
  remplirTris();
  pages->setCurrentIndex(0);
}

// clicked is not emitted by setChecked, so clearing the other box does not set off its handler.
// Both may be unchecked, which means no restriction.
void TFEtatGeneralIndividus::CheckBoxWithHandClick() {
  if (CheckBoxWithHand->isChecked()) CheckBoxWithoutHand->setChecked(false);
}

void TFEtatGeneralIndividus::CheckBoxWithoutHandClick() {
  if (CheckBoxWithoutHand->isChecked()) CheckBoxWithHand->setChecked(false);
}

// Loads the groups when the box is checked, and again at each new check. Unchecking hides the
// page, and GetRequestWhere then leaves its condition out.
void TFEtatGeneralIndividus::CheckBoxDisplayGroupeClick() {
  QTabWidget* pages = Onglets.PageControl;
  const bool oui = CheckBoxDisplayGroupe->isChecked();
  pages->setTabVisible(pages->indexOf(TabSheetGroupe), oui);
  if (oui) {
    TZylClientDataSet& ds = OuvrirRequete(LI::RequeteGroupes());
    ListBoxGroupe->LoadOpenDataset(ds, false);
    ds.Close();
  }
}

// BI must stay the alias that Requete gives to BOURSE_INDIV. The module lives just for this call.
QString TFEtatGeneralIndividus::conditionEchelon() {
  TBourseDM module(nullptr, nullptr, false);
  return module.GetConditionEchelon(S("BI"));
}

// A snapshot of flags and boxes. ConditionEchelon keeps its neutral default; VisualiserClick fills
// it when the scholarship excess is asked for.
LI::TVariante TFEtatGeneralIndividus::Variante() const {
  LI::TVariante v;
  v.Supprimes = Supprimes;
  v.AvecLogin = AvecLogin;
  v.AvecRUM = AvecRUM;
  v.ExcedentBourse = ExcedentBourse;
  v.AvecHandKey = AvecHandKey;
  v.AvecMorpho = AvecMorpho;
  v.Tranches = tranches();
  v.Groupe = CheckBoxDisplayGroupe->isChecked();
  // The box counts in the RUM mode alone, the one that shows it.
  v.Preleves = AvecRUM && CheckBoxPreleves->isChecked();
  return v;
}

// Unlike the history windows, the conditions are asked for without a leading " and " (false),
// since Where puts it between them and skips the empty ones.
QString TFEtatGeneralIndividus::GetRequestWhere() const {
  const LI::TVariante v = Variante();
  QStringList c = {Onglets.Conditions()};
  if (v.Tranches) c << ListBoxTranches->GetSQLCondition(false);
  // The condition depends on the same flag as the page, so a choice on a hidden page does not
  // restrict the list.
  if (v.Groupe) c << ListBoxGroupe->GetSQLCondition(false);
  c << LI::ConditionEmpreinte(v, CheckBoxWithHand->isChecked(), CheckBoxWithoutHand->isChecked());
  if (AvecLogin) c << LI::ConditionLogin(CheckBoxAvecLogin->isChecked(), CheckBoxSansLogin->isChecked());
  // The current year and quarter come from the data module; without it the restriction is left
  // out.
  if (v.Preleves && DM() != nullptr)
    c << LI::ConditionPreleves(DM()->GetAnneeCourante().toInt(), DM()->GetTrimestreCourant().toInt());
  if (dateBetweenEnabled_) c << DateBetweenPanel->GetSQLCondition(false);
  return LI::Where(c);
}

// One TVariante serves the statement, the template and the variables, so they describe the same
// list.
void TFEtatGeneralIndividus::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  LI::TVariante v = Variante();
  if (v.ExcedentBourse) v.ConditionEchelon = conditionEchelon();
  dataSDS.Close();
  // The text is set here without an explicit opening, unlike OpenSQL in the badge windows.
  dataSDS.SetCommandText(LI::Requete(v, GetRequestWhere(), RadioGroup->GetOrderByFields()));

  Report& etat = ChargerEtat(LI::Modele(v));
  etat.setVariableIfDeclared(S("Title"), windowTitle());
  etat.setVariableIfDeclared(S("QF"), v.Tranches ? 1 : 0);
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  etat.setVariableIfDeclared(S("ListeDetaillee"), CheckBoxListeDetaillee->isChecked());
  etat.setVariableIfDeclared(S("SautDePage"), CheckBoxSautDePage->isChecked());
  etat.setVariableIfDeclared(S("groupe"), v.Groupe ? 1 : 0);
  etat.setVariableIfDeclared(S("TitreDate"), Supprimes ? S("Suppression") : S("Création"));
  // Repeats the conditions of GetRequestWhere as text for the print; a condition added there needs
  // its label here.
  QString selections = S("Sélections") + kFin + Onglets.Libelles(kFin);
  if (v.Groupe) selections += ListBoxGroupe->GetSelectionLabel(kFin);
  if (v.Tranches) selections += ListBoxTranches->GetSelectionLabel(kFin);
  if (dateBetweenEnabled_) selections += DateBetweenPanel->GetSelectionLabel(kFin);
  // The boxes that restrict: of each pair, the first checked.
  for (const auto& [premiere, seconde] : {std::pair{CheckBoxWithHand, CheckBoxWithoutHand},
                                          std::pair{CheckBoxAvecLogin, CheckBoxSansLogin}}) {
    // isHidden reads the panel's own state. isVisible would also be false whenever the window
    // itself is not on screen, and the labels would be lost.
    if (premiere->parentWidget()->isHidden()) continue;
    if (premiere->isChecked())
      selections += premiere->text() + kFin;
    else if (seconde->isChecked())
      selections += seconde->text() + kFin;
  }
  if (v.Preleves) selections += CheckBoxPreleves->text() + kFin;
  // Explains the " #" and is printed under the same test that OnCalcFields uses to add it.
  if (AvecHandKey || AvecMorpho) selections += LI::kNoteEmpreinte;
  etat.setVariableIfDeclared(S("Selections"), selections);
  etat.bindDataset(S("main"), &dataSDS);
  // Report and export read the same data set, calculated BADGE included.
  SetExportDataSet(&dataSDS);
  if (MontrerEtat)
    MontrerEtat(etat);
  else
    RunReport(this, dataSDS, etat);
}

// Uses a data set of its own, so dataSDS and the last report are left alone. The rows are turned
// into a table for display while ds is still open.
void TFEtatGeneralIndividus::AfficherBadgeTempo() {
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  // GetRequestWhere returns at least " where 1 = 1 ", which this statement needs before its own "
  // and ". The sort is translated inside the builder.
  ds.OpenSQL(LI::RequeteBadgeTempo(GetRequestWhere(), RadioGroup->GetOrderByFields()));
  AfficherResultat(ResultTableFromDataSet(ds), S("Badge tempo et table badge"));
}

// Same path as AfficherBadgeTempo, on the statement that joins BADGE once and does not require a
// temporary badge.
void TFEtatGeneralIndividus::AfficherTableBadge() {
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.OpenSQL(LI::RequeteTableBadge(GetRequestWhere(), RadioGroup->GetOrderByFields()));
  AfficherResultat(ResultTableFromDataSet(ds), S("Table badge"));
}

// One registration covers all the modes, since SetMode tells them apart on the window once built.
void EnregistrerFenetresListeIndividus() { EnregistrerDialogue<TFEtatGeneralIndividus>("TFEtatGeneralIndividus"); }
