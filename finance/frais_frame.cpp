/*
 * Shows the products attached to a division or a regime in a grid and lets the user change the
 * selected row through a date edit, a product list and an amount edit. The rows live in grille_: a
 * gesture writes there first, then montrerGrille and montrerLigne copy it back to the controls.
 * affichage_ is raised during those copies so that the signals they set off are not taken for
 * gestures. Verifier has to run before Enregistrer, which does not read a pending amount itself.
 */
#include "finance/frais_frame.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/constants.h"
#include "foundation/common/date_routines.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/identifiers.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/currency_edit.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui/grid_zyl.h"
#include "foundation/ui/zyl_date_edit.h"
#include "platform/base/texte_utf8.h"
#include <QtGui/QKeyEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>

namespace {
constexpr int ColonneId = 3;
// The date edit's lowest date stands for "no date" and shows blank.
const QDate DateVide(1899, 12, 30);
}  // namespace

TFraisFrame::TFraisFrame(QWidget* parent) : QFrame(parent), grille_(catalogue_) {
  setObjectName(S("FraisFrame"));
  FraisGrid = new TGridZyl(this);
  FraisGrid->setObjectName(S("FraisGrid"));
  FraisGrid->SetColCount(4);
  FraisGrid->SetRowCount(TFraisGrille::LignesMinimum + 1);
  FraisGrid->SetTitle({S("Date"), S("Désignation du produit annexe"), S("Montant"), S("ID")});
  FraisGrid->SetColWidth(0, 80);
  FraisGrid->SetColWidth(1, 260);
  FraisGrid->SetColWidth(2, 90);
  FraisGrid->SetColAlignment(2, 2);
  FraisGrid->setColumnHidden(ColonneId, true);
  FraisGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  FraisGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  FraisGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FraisGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  int hauteur = 2 * FraisGrid->frameWidth();
  for (int r = 0; r <= TFraisGrille::LignesMinimum; ++r) hauteur += FraisGrid->RowHeight(r);
  FraisGrid->setMinimumSize(80 + 260 + 90 + 2 * FraisGrid->frameWidth() + 20, hauteur);
  FraisGrid->setMaximumWidth(FraisGrid->minimumWidth());
  FraisGrid->installEventFilter(this);

  DateDE = new TZyldateEdit(this);
  DateDE->setObjectName(S("DateDE"));
  DateDE->setMinimumDate(DateVide);
  DateDE->setSpecialValueText(S(" "));
  FraisLCB = new QComboBox(this);
  FraisLCB->setObjectName(S("FraisLCB"));
  FraisLCB->setMinimumWidth(220);
  MontantE = new TZylCurrencyEdit(this);
  MontantE->SetAuCentime(true);
  MontantE->setObjectName(S("MontantE"));
  MontantE->setEnabled(false);
  MontantE->setMaximumWidth(110);

  auto* l = new QGridLayout(this);
  l->addWidget(FraisGrid, 0, 0, 1, 6, Qt::AlignLeft);
  l->addWidget(new QLabel(S("Date"), this), 1, 0);
  l->addWidget(DateDE, 1, 1);
  l->addWidget(new QLabel(S("Produit"), this), 1, 2);
  l->addWidget(FraisLCB, 1, 3);
  l->addWidget(new QLabel(S("Montant"), this), 1, 4);
  l->addWidget(MontantE, 1, 5);
  l->setRowStretch(2, 1);
  l->setColumnStretch(6, 1);

  // The model's rows do not count the title, so i.row() is already an index into grille_, while
  // Row() and SetCurrentCell are one higher.
  connect(FraisGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& i) { if (!affichage_ && i.isValid()) SelectionnerLigne(i.row()); });
  // activated comes from the user's choice and not from setCurrentIndex, so montrerLigne can set
  // the list without choosing a product again.
  connect(FraisLCB, qOverload<int>(&QComboBox::activated), this,
          [this](int i) { ChoisirProduit(FraisLCB->itemData(i).toInt()); });
  // Each key shows the row's amount as it stands; the amount is read once
  // the edit is left (and again before the save): a text that is no amount
  // is refused there, never taken for "no amount".
  connect(MontantE, &QLineEdit::textEdited, this, [this](const QString& t) { SaisirMontant(t); });
  connect(MontantE, &QLineEdit::editingFinished, this, [this] {
    // The message takes the focus: the edit left again says nothing more.
    if (lectureMontant_) return;
    // GuardedSlot turns the exception of LireMontant into a message, so the flag is lowered after
    // a refusal too.
    lectureMontant_ = true;
    GuardedSlot([this] { LireMontant(); })();
    lectureMontant_ = false;
  });
  connect(DateDE, &QDateEdit::dateChanged, this, [this] { if (!affichage_ && DateDE->hasFocus()) SaisirDate(); });
  // Built before any database is open (a form's construction): the
  // catalogue then comes with the first load.
  try {
    chargerCatalogue();
  } catch (const std::exception&) {
  }
  Clear();
}

void ChargerCatalogueFrais(TCatalogueFrais& catalogue, QComboBox& liste, bool& remplissage) {
  // The read comes before the clearing and the flag: if it throws, the list keeps its entries and
  // the flag is not left raised. An entry's data is the product's id, 0 for no product.
  catalogue.Lire();
  remplissage = true;
  liste.clear();
  liste.addItem(S("<Aucun>"), 0);
  for (const TProduitCatalogue& p : catalogue.Produits()) liste.addItem(p.Designation, p.Id);
  remplissage = false;
}

void TFraisFrame::chargerCatalogue() {
  ChargerCatalogueFrais(catalogue_, *FraisLCB, affichage_);
}

int TFraisFrame::ligne() const { return ligne_; }

void TFraisFrame::montrerGrille() {
  affichage_ = true;
  FraisGrid->SetRowCount(grille_.NbLignes() + 1);
  for (int i = 0; i < grille_.NbLignes(); ++i) {
    const TLigneFraisLien& l = grille_.Ligne(i);
    FraisGrid->SetCells(0, i + 1, l.Date ? DateToStrVide(*l.Date) : QString());
    FraisGrid->SetCells(1, i + 1, l.Designation);
    FraisGrid->SetCells(2, i + 1, l.Montant ? MontantToStr(*l.Montant) : QString());
    FraisGrid->SetCells(ColonneId, i + 1, l.Id ? QString::number(l.Id) : QString());
  }
  FraisGrid->SetCurrentCell(0, ligne_ + 1);
  affichage_ = false;
}

void TFraisFrame::montrerLigne() {
  affichage_ = true;
  const TLigneFraisLien& l = grille_.Ligne(ligne());
  if (l.Designation.isEmpty()) {
    DateDE->setDate(DateVide);
    FraisLCB->setCurrentIndex(0);
    MontantE->SetValeur(Money());
    MontantE->setEnabled(false);
  MontantE->setMaximumWidth(110);
  } else {
    if (l.Date) DateDE->SetDate(*l.Date); else DateDE->setDate(DateVide);
    // The row names its product by designation. One the catalogue does not know gives id 0, hence
    // the first entry; the max also turns findData's -1 into that entry.
    const TProduitCatalogue* p = catalogue_.ParDesignation(l.Designation);
    FraisLCB->setCurrentIndex(std::max(0, FraisLCB->findData(p ? p->Id : 0)));
    MontantE->SetValeur(l.Montant.value_or(Money()));
    MontantE->setEnabled(EditionEnCours && grille_.MontantModifiable(ligne()));
  }
  affichage_ = false;
}

// The catalogue is read first because montrerLigne looks the product up in it. ligne_ returns to 0
// before anything is shown, as the former index may lie beyond the new rows.
void TFraisFrame::Load(DataSet& liens) {
  chargerCatalogue();
  grille_.Charger(liens);
  ligne_ = 0;
  montrerGrille();
  montrerLigne();
}

void TFraisFrame::Clear() {
  grille_.Vider();
  ligne_ = 0;
  montrerGrille();
  montrerLigne();
}

// With 9 rows, 12 becomes 8 and -1 becomes 0; std::clamp needs NbLignes() to be at least 1. When
// the call comes from the grid, its cell is already current and the move is skipped.
void TFraisFrame::SelectionnerLigne(int l) {
  ligne_ = std::clamp(l, 0, grille_.NbLignes() - 1);
  if (FraisGrid->Row() != ligne_ + 1) {
    affichage_ = true;
    FraisGrid->SetCurrentCell(0, ligne_ + 1);
    affichage_ = false;
  }
  montrerLigne();
}

void TFraisFrame::ChoisirProduit(int frais) {
  grille_.ChoisirProduit(ligne(), frais, DateTime::today());
  montrerGrille();
  montrerLigne();
}

// An empty text stores no amount, "12,5O" leaves the row as it was, and a negative amount is
// refused by SetMontant, after which the edit goes back to zero. Otherwise only the grid is
// redrawn, so the text being typed is not replaced.
void TFraisFrame::SaisirMontant(const QString& texte) {
  const std::optional<Money> montant = MontantE->Valeur();
  // Not an amount (yet): the row keeps its amount until the edit is left.
  if (!texte.trimmed().isEmpty() && !montant) return;
  if (!grille_.SetMontant(ligne(), texte.trimmed().isEmpty() ? std::nullopt : montant)) {
    AfficheMessage(S("Le montant doit être positif !"));
    MontantE->SetValeur(Money());
  }
  montrerGrille();
}

void TFraisFrame::LireMontant() {
  if (affichage_ || !EditionEnCours || !MontantE->isEnabled()) return;
  const QString texte = MontantE->text().trimmed();
  if (!texte.isEmpty() && !MontantE->Valeur()) throw TSaisieException(MontantE, S("Montant invalide : ") + texte);
  SaisirMontant(texte);
}

void TFraisFrame::SaisirDate() {
  const DateTime d = DateDE->Date();
  grille_.SetDate(ligne(), d.isNull() ? std::nullopt : std::optional<DateTime>(d));
  montrerGrille();
}

// A row without an id is removed with no question asked. l refers into grille_, so it must not be
// used after Supprimer.
void TFraisFrame::SupprimerLigne() {
  if (!EditionEnCours) return;
  const TLigneFraisLien& l = grille_.Ligne(ligne());
  if (l.Id && AfficheMessageDlg(S("Confirmez vous la suppression du produit annexe ") + l.Designation + S(" ?"),
                                MessageKind::Question, MsgButton::Oui | MsgButton::Non) != ModalResult::mrYes)
    return;
  grille_.Supprimer(ligne());
  montrerGrille();
  montrerLigne();
}

// Delete is consumed even outside edit mode, where SupprimerLigne does nothing, so the grid does
// not handle the key itself.
bool TFraisFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FraisGrid && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    SupprimerLigne();
    return true;
  }
  return QFrame::eventFilter(watched, event);
}

// The pending amount goes to its row first, so the check sees what the edit shows. A faulty row is
// selected before the same exception goes on to the caller.
void TFraisFrame::Verifier() {
  LireMontant();
  try {
    grille_.Verifier();
  } catch (...) {
    if (grille_.LigneEnErreur() >= 0) SelectionnerLigne(grille_.LigneEnErreur());
    throw;
  }
}

// New ids are drawn through a dataset of their own, apart from liens. The lambda holds ids by
// reference, so it must not outlive this call.
void TFraisFrame::Enregistrer(TZylClientDataSet& liens, int regroupement, int valeur) {
  TZylClientDataSet ids;
  BindToGlobalConnection(ids);
  grille_.Enregistrer(liens, regroupement, valeur,
                      [&ids] { return Identifiers::GetNewId(ids, S("FRAIS_LIEN")).toInt(); });
  montrerGrille();
}

// Works on the database and leaves the rows shown as they are. The :: is needed because this
// member hides the free function of the same name.
void TFraisFrame::SupprimerFraisLien(int regroupement, int valeur) {
  TZylClientDataSet scratch;
  BindToGlobalConnection(scratch);
  ::SupprimerFraisLien(scratch, regroupement, valeur);
}

// EditionEnCours is set first because montrerLigne reads it. The grid is enabled again so that
// rows can be browsed outside edit mode, and montrerLigne comes last to give MontantE the state
// its own row calls for.
void TFraisFrame::SetEdition(bool edition) {
  EditionEnCours = edition;
  ActiverControles(this, edition);
  FraisGrid->setEnabled(true);
  montrerLigne();
}
