/*
 * Builds the widgets for choosing individuals and connects their clicks to the selection rules,
 * which turn ticks and picks into SQL conditions and texts. The large tabbed frame puts its views
 * directly over the items of one SelectionIndividus, so a tick reaches the rules without being
 * copied; only the free SQL text has to be read from its edit before use. The one-line frames keep
 * a modal TFormSelection of their own and refresh their text once it closes. A window may be
 * destroyed while a modal dialog runs inside one of its methods, so those methods check a QPointer
 * before touching any member again.
 */
#include "individuals/selection/selection_frames.h"
#include "individuals/recherche/recherche_forms.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/memo_info_form.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_list_box.h"
#include "platform/data/dataset.h"
#include "reports/frame_list_box_division.h"
#include <QtCore/QPointer>
#include <QtGui/QFont>
#include <QtGui/QPalette>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {
// A check list shown over items the selection rules own.
class VueCheckList : public TZylCheckListBox {
public:
  VueCheckList(CheckListItems& items, QWidget* parent) : TZylCheckListBox(items, parent) { SetColumns(2); }
};
}  // namespace

// ---------------------------------------------------------------- picked individuals

TSelectMultipleIndividuFrame::TSelectMultipleIndividuFrame(DatasetListBox& individus, QWidget* parent)
    : QWidget(parent), individus_(individus) {
  auto* l = new QHBoxLayout(this);
  ListBox = new TZylDatasetListBox(this);
  ListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The view shows the caller's own list, so whatever Plus and Moins change in individus_ appears
  // without a separate refresh.
  ListBox->setModel(&individus_.Items());
  auto* boutons = new QVBoxLayout;
  BtnPlus = new QPushButton(QStringLiteral("+"), this);
  BtnMoins = new QPushButton(QStringLiteral("-"), this);
  boutons->addWidget(BtnPlus);
  boutons->addWidget(BtnMoins);
  boutons->addStretch(1);
  l->addWidget(ListBox, 1);
  l->addLayout(boutons);
  connect(BtnPlus, &QPushButton::clicked, this, [this] { Plus(); });
  connect(BtnMoins, &QPushButton::clicked, this, [this] { Moins(); });
}

// Runs the search on a working list: the present picks are copied to ListBox->Items(), the search
// edits them there, and the result is copied back to individus_. Nothing reaches individus_ before
// the search has returned.
void TSelectMultipleIndividuFrame::Plus() {
  ListBox->Items().Assign(individus_.Items().GetIDs(), individus_.Items().GetCaptions());
  // Its window may be closed while the search shows: the list it would fill
  // is gone with it.
  const QPointer<TSelectMultipleIndividuFrame> vivant(this);
  ChoisirIndividusListBox(*ListBox, true);
  // Must stay ahead of the copy back, which goes through two members of this frame. When the frame
  // is gone, individus_ keeps the picks it had before the search.
  if (!vivant) return;
  individus_.Items().Assign(ListBox->Items().GetIDs(), ListBox->Items().GetCaptions());
}

void TSelectMultipleIndividuFrame::Moins() {
  // Row numbers are gathered before anything is removed, because removing rows changes the
  // selection being walked. With rows 1 and 3 selected, both numbers go to RemoveRows in one call,
  // in the order the selection gives them, which need not be ascending.
  QList<int> rows;
  for (const QModelIndex& i : ListBox->selectionModel()->selectedIndexes()) rows << i.row();
  individus_.Items().RemoveRows(rows);
}

// ---------------------------------------------------------------- main frame

TFrameSelectIndivListBoxEtabDivisionRegime::TFrameSelectIndivListBoxEtabDivisionRegime(QWidget* parent)
    : QWidget(parent) {
  auto* l = new QVBoxLayout(this);
  Pages = new QTabWidget(this);
  // The division frame loads its list when created; the selection reads it.
  FrameDivisions = new TFrameListBox_Division(Pages);
  // The division rules are not a copy: the selection points at those inside FrameDivisions, so
  // that frame has to exist first. On destruction the member selection_ goes before the child
  // widgets, so the pointer holds for as long as the selection lives.
  selection_ = std::make_unique<SelectionIndividus>(&FrameDivisions->Regles());
  selection_->Individus.FieldLabel = QString();
  // This list, like those of the regimes and statuses below, is a view over items held by
  // selection_, which must therefore be created before them.
  ListeEtablissements = new VueCheckList(selection_->Etablissements.Items(), Pages);
  Pages->addTab(ListeEtablissements, QStringLiteral("Etablissements"));
  Pages->addTab(FrameDivisions, QStringLiteral("Divisions"));
  ListeRegimes = new VueCheckList(selection_->Regimes.Items(), Pages);
  Pages->addTab(ListeRegimes, QStringLiteral("Régimes"));
  ListeStatuts = new VueCheckList(selection_->Statuts.Items(), Pages);
  Pages->addTab(ListeStatuts, QStringLiteral("Statuts"));
  FrameIndividus = new TSelectMultipleIndividuFrame(selection_->Individus, Pages);
  Pages->addTab(FrameIndividus, QStringLiteral("Individu"));
  // Built at once although it is not yet a tab, so EditClauseSQL and EditExemple exist whether or
  // not AfficherClauseSQL is ever called.
  PageAutres = new QWidget(Pages);
  // Not a page until a caller shows it.
  PageAutres->hide();
  auto* la = new QVBoxLayout(PageAutres);
  la->addWidget(new QLabel(QStringLiteral("Clause supplémentaire du \"where\""), PageAutres));
  EditClauseSQL = new QPlainTextEdit(PageAutres);
  la->addWidget(EditClauseSQL, 1);
  la->addWidget(new QLabel(QStringLiteral("Exemple de clause (à copier ci au dessus)"), PageAutres));
  EditExemple = new QLineEdit(PageAutres);
  EditExemple->setReadOnly(true);
  la->addWidget(EditExemple);
  // Not a page until AfficherClauseSQL adds it: hidden, it would otherwise
  // lie over the tabs.
  PageAutres->hide();
  l->addWidget(Pages, 1);

  auto* bas = new QHBoxLayout;
  BtnToutSelectionner = new QPushButton(QStringLiteral("Tout sélectionner"), this);
  BtnRienSelectionner = new QPushButton(QStringLiteral("Ne rien sélectionner"), this);
  BtnVoirSelections = new QToolButton(this);
  BtnVoirSelections->setText(QStringLiteral("?"));
  BtnVoirSelections->setToolTip(QStringLiteral("Voir les sélections"));
  bas->addWidget(BtnToutSelectionner);
  bas->addWidget(BtnRienSelectionner);
  bas->addStretch(1);
  bas->addWidget(BtnVoirSelections);
  l->addLayout(bas);
  connect(BtnToutSelectionner, &QPushButton::clicked, this, [this] { CocherPage(true); });
  connect(BtnRienSelectionner, &QPushButton::clicked, this, [this] { CocherPage(false); });
  connect(BtnVoirSelections, &QToolButton::clicked, this, [this] { VoirSelections(); });

  // Comes last, so that the lists are loaded with their views already attached to the same items.
  selection_->Charger();
}

TFrameSelectIndivListBoxEtabDivisionRegime::~TFrameSelectIndivListBoxEtabDivisionRegime() = default;

// Brings the free clause in the rules up to date with the edit; nothing else copies it, so methods
// that need the clause call this first. It can be const because it changes the object behind
// selection_, not the pointer. While the clause is not shown the rules get an empty string, and
// otherwise the text without its outer blanks: "  INDIVIDU.SEXE = 2 " becomes "INDIVIDU.SEXE = 2".
void TFrameSelectIndivListBoxEtabDivisionRegime::lireEdition() const {
  selection_->ClauseSQL = selection_->ClauseSQLVisible ? EditClauseSQL->toPlainText().trimmed() : QString();
}

QString TFrameSelectIndivListBoxEtabDivisionRegime::GetSQLCondition(bool withAnd) const {
  lireEdition();
  return selection_->GetSQLCondition(withAnd);
}

// The edit is not read here because the free clause takes no part in the appended condition. A
// caller that needs the clause has to use GetSQLCondition.
void TFrameSelectIndivListBoxEtabDivisionRegime::AppendSQLCondition(QString& where) const {
  selection_->AppendSQLCondition(where);
}

QString TFrameSelectIndivListBoxEtabDivisionRegime::GetSelectionLabel(const QString& suffix) const {
  return selection_->GetSelectionLabel(suffix);
}

DataSet& TFrameSelectIndivListBoxEtabDivisionRegime::OuvrirSelection() {
  // Same order as in GetSQLCondition: the edit first, then the rules, or they would work with the
  // clause from an earlier call.
  lireEdition();
  return selection_->OuvrirSelection();
}

DataSet& TFrameSelectIndivListBoxEtabDivisionRegime::OuvrirSelectionFiltre(const QString& sql, const QString& condition) {
  lireEdition();
  return selection_->OuvrirSelectionFiltre(sql, condition);
}

void TFrameSelectIndivListBoxEtabDivisionRegime::MasquerStatuts() {
  selection_->MasquerStatuts();
  // The tab is hidden rather than removed, so the pages after it keep their indexes: "Individu"
  // stays at 4.
  Pages->setTabVisible(Pages->indexOf(ListeStatuts), false);
}

void TFrameSelectIndivListBoxEtabDivisionRegime::SetUtiliserEtabSelected(bool utiliser) {
  selection_->SetUtiliserEtabSelected(utiliser);
}

// May be called again: indexOf gives -1 only until the page has been added, so a second call
// changes the example but adds no second "Autres" tab. The first call takes the tabs from five to
// six.
void TFrameSelectIndivListBoxEtabDivisionRegime::AfficherClauseSQL(const QString& exemple) {
  selection_->AfficherClauseSQL(exemple);
  if (Pages->indexOf(PageAutres) < 0) Pages->addTab(PageAutres, QStringLiteral("Autres"));
  EditExemple->setText(exemple);
}

void TFrameSelectIndivListBoxEtabDivisionRegime::SelectionnerDepuisCondition(const QString& condition) {
  selection_->SelectionnerDepuisCondition(condition);
}

// Goes to the selection as a whole, whatever page is showing, unlike CocherPage, which depends on
// the current tab.
void TFrameSelectIndivListBoxEtabDivisionRegime::ToutDecocher() { selection_->ToutDecocher(); }

// Finds the list to change by comparing the current page widget with the known ones, not by tab
// index, so hiding or adding a tab cannot send the click to the wrong list.
void TFrameSelectIndivListBoxEtabDivisionRegime::CocherPage(bool coche) {
  QWidget* page = Pages->currentWidget();
  DatasetCheckList* liste = nullptr;
  if (page == ListeEtablissements) liste = &selection_->Etablissements;
  else if (page == FrameDivisions) {
    // The division page is a frame of its own and not a bare check list, so it is asked to tick or
    // untick its list itself.
    if (coche) FrameDivisions->CheckAll();
    else FrameDivisions->UnCheckAll();
    return;
  }
  else if (page == ListeRegimes) liste = &selection_->Regimes;
  else if (page == ListeStatuts) liste = &selection_->Statuts;
  // The "Individu" and "Autres" pages have no ticks; on them both buttons do nothing.
  if (!liste) return;
  if (coche) liste->Items().CheckAll();
  else liste->Items().UnCheckAll();
}

void TFrameSelectIndivListBoxEtabDivisionRegime::VoirSelections() {
  const QString texte = GetSelectionLabel(QStringLiteral("\r"));
  // An empty text means that the rules have no restriction to describe, so the user is told that
  // everyone is selected instead of being shown a blank message.
  AfficheMessage(texte.isEmpty() ? QStringLiteral("Tous les individus sont sélectionnés") : texte);
}

TFormSelectIndivEtabDivRegime::TFormSelectIndivEtabDivRegime(QWidget* owner, bool modal)
    : TFormModale(owner), modal_(modal) {
  setWindowTitle(QStringLiteral("Sélection d'individus"));
  auto* l = new QVBoxLayout(this);
  Frame = new TFrameSelectIndivListBoxEtabDivisionRegime(this);
  l->addWidget(Frame, 1);
  auto* bas = new QHBoxLayout;
  BtnAfficher = new QPushButton(QStringLiteral("Afficher les sélections"), this);
  BtnAnnuler = new QPushButton(QStringLiteral("Annuler"), this);
  BtnValider = new QPushButton(QStringLiteral("Valider"), this);
  bas->addWidget(BtnAfficher);
  bas->addStretch(1);
  bas->addWidget(BtnAnnuler);
  bas->addWidget(BtnValider);
  l->addLayout(bas);
  connect(BtnAfficher, &QPushButton::clicked, this, [this] { AfficherSelections(); });
  // Only a modal window ends with a result. In a window opened with modal false this click sets
  // nothing and leaves the window open; BtnValider is public, so the owner can connect its own
  // action to it.
  connect(BtnValider, &QPushButton::clicked, this, [this] {
    if (modal_) SetModalResult(ModalResult::mrOk);
  });
  connect(BtnAnnuler, &QPushButton::clicked, this, [this] {
    // Without a modal loop there is no result to give back, so cancelling simply closes the
    // window.
    if (modal_) SetModalResult(ModalResult::mrCancel);
    else close();
  });
}

void TFormSelectIndivEtabDivRegime::AfficherSelections() {
  TFMemoInfo::ShowMemoInfo(Frame->GetSelectionLabelLines(QStringLiteral("\r\r")), QStringLiteral("Sélection"));
}

// ---------------------------------------------------------------- one-line frames

TFormSelection::TFormSelection(QWidget* parent)
    : TFormModale(parent), liste_(new TZylDatasetCheckListBox(this)), regles_(liste_->Rules()) {
  setWindowTitle(QStringLiteral("Sélection"));
  resize(367, 369);
  liste_->SetColumns(2);
  auto* l = new QVBoxLayout(this);
  l->addWidget(liste_, 1);
  auto* haut = new QHBoxLayout;
  BtnTout = new QPushButton(QStringLiteral("Tout sélectionner"), this);
  BtnRien = new QPushButton(QStringLiteral("Ne rien sélectionner"), this);
  haut->addWidget(BtnTout);
  haut->addWidget(BtnRien);
  l->addLayout(haut);
  auto* bas = new QHBoxLayout;
  BtnAnnuler = new QPushButton(QStringLiteral("Annuler"), this);
  BtnValider = new QPushButton(QStringLiteral("Valider"), this);
  bas->addStretch(1);
  bas->addWidget(BtnAnnuler);
  bas->addWidget(BtnValider);
  l->addLayout(bas);
  connect(BtnTout, &QPushButton::clicked, this, [this] { liste_->CheckAll(); });
  connect(BtnRien, &QPushButton::clicked, this, [this] { liste_->UnCheckAll(); });
  // Fermer(true) settles the ticks before the dialog ends, so Choisir's caller reads the final
  // state. Accepting with nothing ticked ends with everything ticked, since an empty choice counts
  // as no restriction.
  connect(BtnValider, &QPushButton::clicked, this, [this] {
    regles_.Fermer(true);
    SetModalResult(ModalResult::mrOk);
  });
  // Puts back the ticks that Ouvrir kept. Choisir calls Fermer(false) once more when exec returns
  // without mrOk, so that call has to bear being repeated.
  connect(BtnAnnuler, &QPushButton::clicked, this, [this] {
    regles_.Fermer(false);
    SetModalResult(ModalResult::mrCancel);
  });
}

// Runs the dialog between Ouvrir, which keeps the present ticks, and Fermer, which settles or
// restores them. Returns mrOk only after "Valider"; a cancelled, already open or destroyed dialog
// gives mrCancel.
int TFormSelection::Choisir() {
  // Asked again while it shows (a click on the frame's button that reached
  // it meanwhile): it stays as it is, and what it opened with is kept for
  // its "Annuler".
  if (isVisible()) return ModalResult::mrCancel;
  // Has to come after the visibility test: a second Ouvrir while the dialog shows would keep the
  // half-edited ticks, and "Annuler" would then restore those.
  regles_.Ouvrir();
  // Its frame's window may be closed, and the dialog with it, while it
  // shows: nothing of it is touched then.
  const QPointer<TFormSelection> vivante(this);
  const int r = exec();
  // Tested before regles_ is used, as that member went with the dialog. The result of exec is
  // dropped too, so the caller never takes a destroyed dialog for an accepted one.
  if (!vivante) return ModalResult::mrCancel;
  // Esc or the close box: as "Annuler".
  if (r != ModalResult::mrOk) regles_.Fermer(false);
  return r;
}

TFrameSelect::TFrameSelect(QWidget* parent) : QWidget(parent) {
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(2, 2, 2, 2);
  LabelCaption = new QLabel(this);
  LabelEtat = new QLabel(QStringLiteral("Tous"), this);
  BtnSelectionner = new QPushButton(QStringLiteral("Sélectionner"), this);
  l->addWidget(LabelCaption);
  l->addWidget(LabelEtat, 1);
  l->addWidget(BtnSelectionner);
  // Selectionner is virtual, so in a derived frame the click runs the derived version although the
  // connection is made here.
  connect(BtnSelectionner, &QPushButton::clicked, this, [this] { Selectionner(); });
}

TFrameSelect::~TFrameSelect() = default;

// Creates the dialog on first use and then returns the same one, so its ticks last from one
// opening to the next. The dialog is both a child of the frame and held by dialogue_; the member
// is destroyed first and takes the dialog out of the frame's children, so it is not deleted twice.
TFormSelection* TFrameSelect::Dialogue() {
  if (!dialogue_) dialogue_ = std::make_unique<TFormSelection>(this);
  return dialogue_.get();
}

void TFrameSelect::Initialiser(DataSet& dataset, const QString& champ, const QString& libelle) {
  LabelCaption->setText(libelle);
  TZylDatasetCheckListBox* liste = Dialogue()->GetCheckListBox();
  liste->LoadDataset(dataset, true);
  // Everything starts ticked, which agrees with the "Tous" the constructor wrote in LabelEtat. The
  // tick state belongs to the loaded rows, so this follows LoadDataset.
  liste->CheckAll();
  liste->SetFieldname(champ);
  liste->SetFieldLabel(libelle);
  Dialogue()->setWindowTitle(libelle);
}

// Shows the dialog, then redraws the state text from the list. The result of Choisir is not
// needed: after a cancel the old ticks are back, so reading the list is right in both cases. A
// restricting list shows in bold red, a full one in normal black.
void TFrameSelect::Selectionner() {
  const QPointer<TFrameSelect> vivant(this);
  Dialogue()->Choisir();
  if (!vivant) return;  // its window closed meanwhile
  const bool tous = Dialogue()->GetCheckListBox()->IsAllChecked();
  LabelEtat->setText(SelectionSimple::LibelleEtat(tous));
  QFont f = LabelEtat->font();
  f.setBold(!tous);
  LabelEtat->setFont(f);
  QPalette p = LabelEtat->palette();
  p.setColor(QPalette::WindowText, tous ? Qt::black : Qt::red);
  LabelEtat->setPalette(p);
}

// A frame whose dialog was never created has no list and so restricts nothing: the answer is
// empty, as it is in the three getters that also test dialogue_ below.
QString TFrameSelect::GetSQLCondition(bool withAnd) const {
  return dialogue_ ? dialogue_->GetCheckListBox()->GetSQLCondition(withAnd) : QString();
}

// The condition is asked for without its "and" because AjouterCondition supplies the joining word
// itself: "a=1" becomes "a=1 AND " followed by the list's condition.
void TFrameSelect::AppendSQLCondition(QString& where) const {
  SelectionSimple::AjouterCondition(where, GetSQLCondition(false));
}

QString TFrameSelect::GetSelectionLabel(const QString& suffix) const {
  return dialogue_ ? dialogue_->GetCheckListBox()->GetSelectionLabel(suffix) : QString();
}

QStringList TFrameSelect::GetCheckedIDs() const {
  return dialogue_ ? dialogue_->GetCheckListBox()->GetCheckedIDs() : QStringList();
}

QStringList TFrameSelect::GetUncheckedIDs() const {
  return dialogue_ ? dialogue_->GetCheckListBox()->GetUncheckedIDs() : QStringList();
}

TFrameSelectIndivEtab::TFrameSelectIndivEtab(QWidget* parent) : TFrameSelect(parent) {}

// Takes no arguments because the query, field and labels are fixed for establishments. It hides
// the three-argument version of the base class for callers that hold this type.
void TFrameSelectIndivEtab::Initialiser() {
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.SetCommandText(RequeteEtablissementsIndividu());
  LabelCaption->setText(QStringLiteral("Etablissement"));
  TZylDatasetCheckListBox* liste = Dialogue()->GetCheckListBox();
  // The dataset is local and ends with this method, so the list has to take its rows during this
  // call.
  liste->LoadDataset(ds, true);
  liste->CheckAll();
  liste->SetFieldname(QStringLiteral("INDIVIDU.ETABLISSEMENT"));
  liste->SetFieldLabel(QStringLiteral("Etablissement"));
  Dialogue()->setWindowTitle(QStringLiteral("Etablissement"));
}

// Replaces the base version to show plain "Tous" or "Sélection", without bold or colour. The check
// on vivant is repeated here because the base method is not called.
void TFrameSelectIndivEtab::Selectionner() {
  const QPointer<TFrameSelectIndivEtab> vivant(this);
  Dialogue()->Choisir();
  if (!vivant) return;  // its window closed meanwhile
  LabelEtat->setText(Dialogue()->GetCheckListBox()->IsAllChecked() ? QStringLiteral("Tous") : QStringLiteral("Sélection"));
}

// The condition comes from ConditionEtablissementsIndividu and not from the list alone, so it may
// be non-empty even with everything ticked. " and " is put in front only of a real condition; an
// empty one stays empty, so the caller's SQL never ends in a lone "and".
QString TFrameSelectIndivEtab::GetSQLCondition(bool withAnd) const {
  const QString c = dialogue_ ? ConditionEtablissementsIndividu(dialogue_->GetCheckListBox()->Rules()) : QString();
  return withAnd && !c.isEmpty() ? QStringLiteral(" and ") + c : c;
}

void TFrameSelectIndivEtab::AppendSQLCondition(QString& where) const {
  SelectionSimple::AjouterCondition(where, GetSQLCondition(false));
}

TFrameSelectOneIndividuLittle::TFrameSelectOneIndividuLittle(QWidget* parent) : QWidget(parent) {
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(2, 2, 2, 2);
  LabelIndividu = new QLabel(QStringLiteral("individu"), this);
  BtnChoisir = new QPushButton(QStringLiteral("..."), this);
  EditIndividu = new QLineEdit(this);
  EditIndividu->setReadOnly(true);
  BtnEffacer = new QPushButton(QStringLiteral("-"), this);
  l->addWidget(LabelIndividu);
  l->addWidget(BtnChoisir);
  l->addWidget(EditIndividu, 1);
  l->addWidget(BtnEffacer);
  // Gives info_ its "nobody" state before any click, so GetIndividuId returns 0 from the start.
  ViderIndivInfo(info_);
  connect(BtnChoisir, &QPushButton::clicked, this, [this] { Choisir(); });
  connect(BtnEffacer, &QPushButton::clicked, this, [this] { Effacer(); });
}

void TFrameSelectOneIndividuLittle::Choisir() {
  // Its window may be closed while the search shows: the answer is taken
  // apart, and kept only by a frame still there.
  const QPointer<TFrameSelectOneIndividuLittle> vivant(this);
  // Starts from the present individual, so a search that leaves its argument alone changes nothing
  // here.
  TIndivInfo choisi = info_;
  ChoisirUnIndividu(true, choisi);
  if (!vivant) return;
  info_ = choisi;
  // An id of 0 stands for nobody and empties the edit. Otherwise the name and first name are
  // joined by a blank: "BERNARD" and "Emma" give "BERNARD Emma".
  EditIndividu->setText(info_.id ? info_.nom + QLatin1Char(' ') + info_.prenom : QString());
}

// The stored individual and the text are cleared together; clearing only the edit would leave
// GetIndividuId returning the old id.
void TFrameSelectOneIndividuLittle::Effacer() {
  ViderIndivInfo(info_);
  EditIndividu->clear();
}
