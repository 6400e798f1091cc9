/*
 * Shows one individual's products in a grid, with edits for the current row above it and totals
 * below. The rows live in produits_: a gesture changes it at ligne_, montrer() then rewrites the
 * grid and totals, and montrerLigne() refills the edits and opens those the row allows. Both hold
 * affichage_ up while they write, so that signals raised by the refill are not taken for the
 * user's input. Edits open only while EditionEnCours is set, and the host calls Enregistrer inside
 * its own transaction.
 */
#include "finance/frais_indiv_frame.h"
#include "finance/aides_produits_fenetre.h"
#include "finance/frais_frame.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/constants.h"
#include "foundation/common/date_routines.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/currency_edit.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/grid_zyl.h"
#include "foundation/ui/zyl_date_edit.h"
#include "platform/base/texte_utf8.h"
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyledItemDelegate>

namespace {
// Stands for "no date" in DateDE: it is also that edit's minimum, the one value for which Qt shows
// the special text, so a row without a date looks blank.
const QDate DateVide(1899, 12, 30);
// The division's and regime's products: the olive of the family's programs.
const QColor Olive(128, 128, 0);

// Paints the inherited rows, those above PremiereLignePropre, in olive and leaves the others to
// the grid's own painting. It reads produits_ at each paint, so a changed number of inherited rows
// needs a repaint but no new delegate.
class CelluleFrais : public QStyledItemDelegate {
public:
  CelluleFrais(TGridZyl& grille, const TFraisIndiv& produits)
      : QStyledItemDelegate(&grille), grille_(grille), produits_(produits) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool selection = option.state & QStyle::State_Selected;
    p->save();
    // The model counts rows without the title row, so index.row() is directly a row of produits_,
    // while the grid's own calls need FixedRows() added. With PremiereLignePropre at 2, model rows
    // 0 and 1 turn olive. A selected inherited row goes through PaintCell to keep the usual
    // highlight.
    if (selection || index.row() >= produits_.PremiereLignePropre()) {
      grille_.PaintCell(*p, option.rect, index.column(), index.row() + grille_.FixedRows(), selection);
    } else {
      p->fillRect(option.rect, grille_.palette().color(QPalette::Base));
      p->setPen(grille_.palette().color(QPalette::Mid));
      // PaintCell is bypassed on this path, so the cell's bottom and right grid lines must be
      // drawn here.
      p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
      p->drawLine(option.rect.topRight(), option.rect.bottomRight());
      p->setPen(Olive);
      const int col = index.column();
      const int alignement = grille_.ColAlignment(col) == 2 ? Qt::AlignRight : Qt::AlignLeft;
      p->drawText(option.rect.adjusted(3, 0, -3, 0), alignement | Qt::AlignVCenter,
                  grille_.Cells(col, index.row() + grille_.FixedRows()));
    }
    p->restore();
  }

private:
  TGridZyl& grille_;
  const TFraisIndiv& produits_;
};

QLineEdit* total(QWidget* parent, const char* nom) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(S(nom));
  e->setReadOnly(true);
  e->setAlignment(Qt::AlignRight);
  e->setFixedWidth(80);
  return e;
}
}  // namespace

// produits_ keeps a reference to catalogue_, so a reloaded catalogue is seen by the rows at once;
// catalogue_ must stay declared before produits_ in the class.
TFramefraisIndiv::TFramefraisIndiv(QWidget* parent) : QFrame(parent), produits_(catalogue_) {
  setObjectName(S("FramefraisIndiv"));
  FraisGrid = new TGridZyl(this);
  FraisGrid->setObjectName(S("FraisGrid"));
  FraisGrid->SetColCount(10);
  FraisGrid->SetRowCount(TFraisIndiv::LignesMinimum + 1);
  FraisGrid->SetTitle({S("Actif"), S("Date"), S("Désignation"), S("Montant"), S("Payé"), S("Aides"), S("Solde"),
                       S("Origine"), S("FLID"), S("PMFID")});
  const int largeurs[] = {40, 80, 200, 80, 80, 80, 80, 70, 0, 0};
  for (int c = 0; c < 10; ++c) FraisGrid->SetColWidth(c, largeurs[c]);
  // Relies on the four amount columns being contiguous in the Colonne enum; 2 is the value the
  // delegate tests for right alignment.
  for (int c = ColMontant; c <= ColSolde; ++c) FraisGrid->SetColAlignment(c, 2);
  FraisGrid->setColumnHidden(ColFLID, true);
  FraisGrid->setColumnHidden(ColPMFID, true);
  FraisGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  FraisGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  FraisGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FraisGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  FraisGrid->setToolTip(S("Touche \"Suppr\" en mode \"Modification\" pour supprimer le produit sélectionné"));
  FraisGrid->setItemDelegate(new CelluleFrais(*FraisGrid, produits_));
  // 710 is the sum of the visible column widths: 40 + 80 + 200 + 4 x 80 + 70. Change it along with
  // largeurs, since the horizontal scroll bar is off and a hidden column could not be reached.
  FraisGrid->setMinimumSize(710 + 2 * FraisGrid->frameWidth() + 20, 12 * FraisGrid->RowHeight(1));
  FraisGrid->installEventFilter(this);
  PopupMenu = new QMenu(this);
  PopupMenu->addAction(S("Supprimer le produit sélectionné"), this, [this] { SupprimerProduit(); });
  FraisGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  // For a scroll area Qt gives this position in viewport coordinates, hence the mapping through
  // viewport() and not through the grid.
  connect(FraisGrid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu->popup(FraisGrid->viewport()->mapToGlobal(p)); });

  DateDE = new TZyldateEdit(this);
  DateDE->setObjectName(S("DateDE"));
  DateDE->setMinimumDate(DateVide);
  // A space and not an empty text: Qt ignores an empty special text and would show the 1899 date.
  DateDE->setSpecialValueText(S(" "));
  FraisLCB = new QComboBox(this);
  FraisLCB->setObjectName(S("FraisLCB"));
  FraisLCB->setMinimumWidth(200);
  MontantE = new TZylCurrencyEdit(this);
  MontantE->SetAuCentime(true);
  MontantE->setObjectName(S("MontantE"));
  MontantE->setMaximumWidth(100);
  MontantE->setEnabled(false);
  CheckBoxActif = new QCheckBox(S("Actif"), this);
  CheckBoxActif->setObjectName(S("CheckBoxActif"));
  CheckBoxActif->setChecked(true);
  EditTotalMontant = total(this, "EditTotalMontant");
  EditTotalPaye = total(this, "EditTotalPaye");
  EditTotalAides = total(this, "EditTotalAides");
  EditTotalSolde = total(this, "EditTotalSolde");
  EditNoAffected = total(this, "EditNoAffected");
  EditAidesNotAffected = total(this, "EditAidesNotAffected");
  ButtonAidesProduit = new QPushButton(S("Gérer aides"), this);
  ButtonAidesProduit->setObjectName(S("ButtonAidesProduit"));

  auto* l = new QGridLayout(this);
  auto* edits = new QHBoxLayout;
  edits->addWidget(new QLabel(S("Date"), this));
  edits->addWidget(DateDE);
  edits->addWidget(new QLabel(S("Produit"), this));
  edits->addWidget(FraisLCB);
  edits->addWidget(new QLabel(S("Montant"), this));
  edits->addWidget(MontantE);
  edits->addWidget(CheckBoxActif);
  edits->addStretch(1);
  l->addLayout(edits, 0, 0);
  l->addWidget(FraisGrid, 1, 0, Qt::AlignLeft);
  auto* totaux = new QHBoxLayout;
  totaux->addWidget(new QLabel(S("Total par colonne"), this));
  for (QLineEdit* e : {EditTotalMontant, EditTotalPaye, EditTotalAides, EditTotalSolde}) totaux->addWidget(e);
  totaux->addSpacing(20);
  totaux->addWidget(new QLabel(S("Payé non ventilé"), this));
  totaux->addWidget(EditNoAffected);
  totaux->addWidget(new QLabel(S("Aides non affectés"), this));
  totaux->addWidget(EditAidesNotAffected);
  totaux->addStretch(1);
  totaux->addWidget(ButtonAidesProduit);
  l->addLayout(totaux, 2, 0);

  // montrer() and SelectionnerLigne() move the current cell themselves; without the affichage_
  // test each such move would come back here as a selection by the user.
  connect(FraisGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& i) { if (!affichage_ && i.isValid()) SelectionnerLigne(i.row()); });
  // activated is emitted for a user's choice only, not for setCurrentIndex, so montrerLigne() can
  // refill the combo without choosing a product.
  connect(FraisLCB, qOverload<int>(&QComboBox::activated), this,
          [this](int i) { ChoisirProduit(FraisLCB->itemData(i).toInt()); });
  // Each key shows the row's amount as it stands; the amount is read once
  // the edit is left (and again at the save): a text that is no amount is
  // refused there, never taken for "no amount".
  connect(MontantE, &QLineEdit::textEdited, this, [this](const QString& t) { SaisirMontant(t); });
  connect(MontantE, &QLineEdit::editingFinished, this, [this] {
    // The message takes the focus: the edit left again says nothing more.
    if (lectureMontant_) return;
    lectureMontant_ = true;
    // LireMontant throws on an unreadable text, and an exception must not travel through Qt's
    // event loop. The flag is lowered only once this call returns.
    GuardedSlot([this] { LireMontant(); })();
    lectureMontant_ = false;
  });
  // dateChanged also follows a setDate made by the code, so both the display flag and the focus
  // are tested before the date is written to the row.
  connect(DateDE, &QDateEdit::dateChanged, this, [this] { if (!affichage_ && DateDE->hasFocus()) SaisirDate(); });
  connect(CheckBoxActif, &QCheckBox::clicked, this, [this](bool c) { CocherActif(c); });
  connect(ButtonAidesProduit, &QPushButton::clicked, this, [this] { GererAides(); });
  // A catalogue that cannot be read here does not stop the frame from being built; the two load
  // methods read it again and let the error reach their caller.
  try {
    chargerCatalogue();
  } catch (const std::exception&) {
  }
  SetEdition(false);
  montrer();
}

void TFramefraisIndiv::chargerCatalogue() {
  ChargerCatalogueFrais(catalogue_, *FraisLCB, affichage_);
}

// Rewrites the whole grid from produits_, row i going to grid row i + 1 below the titles. It
// leaves the edits alone, so it can run while the user is typing in one.
void TFramefraisIndiv::montrer() {
  affichage_ = true;
  FraisGrid->SetRowCount(produits_.NbLignes() + 1);
  for (int i = 0; i < produits_.NbLignes(); ++i) {
    const TLigneFraisIndiv& l = produits_.Ligne(i);
    const int r = i + 1;
    if (l.Vide()) {
      // This grid row may still hold a product deleted since, or one of the previous individual.
      for (int c = 0; c < 10; ++c) FraisGrid->SetCells(c, r, QString());
      continue;
    }
    FraisGrid->SetCells(ColActif, r, l.Actif ? S("X") : QString());
    FraisGrid->SetCells(ColDate, r, l.Date ? DateToStrVide(*l.Date) : QString());
    FraisGrid->SetCells(ColDesignation, r, l.Designation);
    // An amount not given shows as blank, which keeps it apart from a real 0.
    FraisGrid->SetCells(ColMontant, r, l.MontantRenseigne ? MontantToStr(l.Montant) : QString());
    FraisGrid->SetCells(ColPaye, r, MontantToStr(l.Paye));
    FraisGrid->SetCells(ColAides, r, MontantToStr(l.Aides));
    FraisGrid->SetCells(ColSolde, r, MontantToStr(l.Solde()));
    FraisGrid->SetCells(ColOrigine, r, l.OrigineTexte());
    FraisGrid->SetCells(ColFLID, r, l.FLID ? QString::number(l.FLID) : QString());
    FraisGrid->SetCells(ColPMFID, r, l.PMFID ? QString::number(l.PMFID) : QString());
  }
  EditTotalMontant->setText(MontantToStr(produits_.TotalMontant()));
  EditTotalPaye->setText(MontantToStr(produits_.TotalPaye()));
  EditTotalAides->setText(MontantToStr(produits_.TotalAides()));
  EditTotalSolde->setText(MontantToStr(produits_.TotalSolde()));
  EditNoAffected->setText(MontantToStr(produits_.NonAffecte()));
  EditAidesNotAffected->setText(MontantToStr(produits_.AidesNonAffectees()));
  // The rows may have become fewer: ligne_ at 35 falls back to 28 when 29 rows are left.
  // std::clamp requires at least one row here.
  ligne_ = std::clamp(ligne_, 0, produits_.NbLignes() - 1);
  FraisGrid->SetCurrentCell(ColDate, ligne_ + 1);
  affichage_ = false;
  FraisGrid->viewport()->update();
}

void TFramefraisIndiv::montrerLigne() {
  affichage_ = true;
  const TLigneFraisIndiv& l = produits_.Ligne(ligne_);
  const bool propre = produits_.Propre(ligne_);
  if (l.Vide()) {
    DateDE->setDate(DateVide);
    FraisLCB->setCurrentIndex(0);
    MontantE->SetValeur(Money());
    CheckBoxActif->setChecked(true);
  } else {
    if (l.Date) DateDE->SetDate(*l.Date); else DateDE->setDate(DateVide);
    const TProduitCatalogue* p = catalogue_.ParDesignation(l.Designation);
    // The row carries no catalogue id, so the product is found by its designation. Without a match
    // findData may return -1, which max turns into the first entry.
    FraisLCB->setCurrentIndex(std::max(0, FraisLCB->findData(p ? p->Id : 0)));
    MontantE->SetValeur(l.Montant);
    CheckBoxActif->setChecked(l.Actif);
  }
  // Product and date belong to own rows, and the amount follows its own rule, but the active box
  // stays open on inherited rows too: that is the one thing an individual can change there.
  FraisLCB->setEnabled(EditionEnCours && propre);
  DateDE->setEnabled(EditionEnCours && propre);
  MontantE->setEnabled(EditionEnCours && produits_.MontantModifiable(ligne_));
  CheckBoxActif->setEnabled(EditionEnCours);
  affichage_ = false;
}

// The catalogue comes first because montrerLigne() looks the row's product up in it and in the
// combo.
void TFramefraisIndiv::Charger(int individu) {
  chargerCatalogue();
  produits_.Charger(individu);
  ligne_ = 0;
  montrer();
  montrerLigne();
}

void TFramefraisIndiv::ChargerIndividu(int individu, int regime, int division) {
  chargerCatalogue();
  produits_.ChargerIndividu(individu, regime, division);
  ligne_ = 0;
  montrer();
  montrerLigne();
}

// ligne_ keeps its index, not its product. If the inherited rows go from 1 to 2, row 1 is no
// longer an own row, and montrerLigne() must close its edits.
void TFramefraisIndiv::SetRegime(int regime) {
  produits_.SetRegime(regime);
  montrer();
  montrerLigne();
}

void TFramefraisIndiv::SetDivision(int division) {
  produits_.SetDivision(division);
  montrer();
  montrerLigne();
}

void TFramefraisIndiv::Clear() {
  produits_.Vider();
  ligne_ = 0;
  montrer();
  // Must follow montrer(), which has just written formatted amounts into these boxes.
  for (QLineEdit* e : {EditTotalMontant, EditTotalPaye, EditTotalAides, EditTotalSolde, EditNoAffected,
                       EditAidesNotAffected})
    e->clear();
  montrerLigne();
}

void TFramefraisIndiv::SetEdition(bool edition) {
  EditionEnCours = edition;
  // EditionEnCours is already set, so the edits open on the first own row instead of an inherited
  // one, where little can be changed. The aids button closes meanwhile, because managing aids ends
  // in a reload that would drop unsaved rows.
  if (edition && ligne_ < produits_.PremiereLignePropre()) SelectionnerLigne(produits_.PremiereLignePropre());
  ButtonAidesProduit->setEnabled(!edition);
  montrerLigne();
}

void TFramefraisIndiv::Enregistrer(int individu) {
  // The amount edit may still have the focus, its text not yet checked; an invalid one throws here
  // before anything is written.
  LireMontant();
  // An id already held is kept; only a frame loaded without an individual takes the new one.
  if (individu && !produits_.Individu()) produits_.SetIndividu(individu);
  produits_.Enregistrer();
  montrer();
}

void TFramefraisIndiv::SelectionnerLigne(int l) {
  ligne_ = std::clamp(l, 0, produits_.NbLignes() - 1);
  // When the call comes from the grid's own signal the cell is already current and is not moved
  // again.
  if (FraisGrid->Row() != ligne_ + 1) {
    affichage_ = true;
    FraisGrid->SetCurrentCell(ColDate, ligne_ + 1);
    affichage_ = false;
  }
  montrerLigne();
}

void TFramefraisIndiv::ChoisirProduit(int frais) {
  if (!produits_.ChoisirProduit(ligne_, frais, DateTime::today())) return;
  montrer();
  montrerLigne();
}

void TFramefraisIndiv::SaisirMontant(const QString& texte) {
  const std::optional<Money> montant = MontantE->Valeur();
  // Not an amount (yet): the row keeps its amount until the edit is left.
  if (!texte.trimmed().isEmpty() && !montant) return;
  if (!produits_.SetMontant(ligne_, texte.trimmed().isEmpty() ? std::nullopt : montant)) {
    AfficheMessage(S("Le montant doit être positif !"));
    MontantE->SetValeur(Money());
  }
  montrer();
}

void TFramefraisIndiv::LireMontant() {
  // A closed edit may show an inherited amount, which must not be written back to the row.
  if (affichage_ || !EditionEnCours || !MontantE->isEnabled()) return;
  const QString texte = MontantE->text().trimmed();
  if (!texte.isEmpty() && !MontantE->Valeur()) throw TSaisieException(MontantE, S("Montant invalide : ") + texte);
  SaisirMontant(texte);
}

void TFramefraisIndiv::SaisirDate() {
  const DateTime d = DateDE->Date();
  produits_.SetDate(ligne_, d.isNull() ? std::nullopt : std::optional<DateTime>(d));
  montrer();
}

void TFramefraisIndiv::CocherActif(bool actif) {
  // Only an empty row refuses, and such a row shows the box checked; setChecked does not emit
  // clicked, so this does not loop.
  if (!produits_.SetActif(ligne_, actif)) CheckBoxActif->setChecked(true);
  montrer();
}

void TFramefraisIndiv::SupprimerProduit() {
  // The Delete key and the menu stay available outside edition, so the mode is tested here.
  if (!EditionEnCours) {
    AfficheMessage(S("passer en mode modification pour supprimer le produit"));
    return;
  }
  if (!produits_.Propre(ligne_) || produits_.Ligne(ligne_).Vide()) return;
  if (AfficheMessageDlg(S("Confirmer la suppression du produit sélectionné ?"), MessageKind::Question,
                        MsgButton::Oui | MsgButton::Non) != ModalResult::mrYes)
    return;
  bool supprimerAides = false;
  // Only answer 0, the first choice, deletes the aids; any other result keeps them as unassigned.
  if (produits_.AidesAffectees(ligne_))
    supprimerAides = ChoixParmiListe(S("Des aides sont affectées à ce produit !"),
                                     {S("Supprimer les aides affectées au produit "),
                                      S("Conserver les aides en tant qu'aides non ventilées")}) == 0;
  produits_.Supprimer(ligne_, supprimerAides);
  montrer();
  montrerLigne();
}

void TFramefraisIndiv::GererAides() {
  OuvrirAidesProduits(this, produits_.Individu());
  // A host that sets this callback takes over the reload; otherwise the frame would go on showing
  // the old aids.
  if (OnAidesModifiees) OnAidesModifiees();
  else Charger(produits_.Individu());
}

bool TFramefraisIndiv::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FraisGrid && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    SupprimerProduit();
    // The key is consumed even when nothing was deleted, so the grid does not handle it as well.
    return true;
  }
  return QFrame::eventFilter(watched, event);
}
