/*
 * Shows and edits the aids granted to one individual, in a grid paired with a set of editors for
 * the current row. An edit goes to aides_, which holds the rows, and the row or the whole grid is
 * then redrawn from it. ligne_ is the row the editors stand for, and affichage_ is raised while
 * code fills the widgets so that their signals are not taken for input. ChargerIndividu has to run
 * before the window is shown, since it fills the lists, the grid and the totals and applies the
 * rights. Valider, or Fermer once confirmed, checks the amount left in the editor before calling
 * aides_.Valider().
 */
#include "aids/aide_indiv_form.h"
#include "aids/grille_aides.h"
#include "app/session/droits_actions.h"
#include "finance/calcul_soldes.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/montant_saisi.h"
#include "foundation/common/date_routines.h"
#include "foundation/common/messages.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/help_browser_window.h"
#include "foundation/ui/zyl_date_edit.h"
#include "platform/base/texte_utf8.h"
#include "platform/ui/push_button.h"
#include <QtGui/QKeyEvent>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

namespace {
// Least number of grid rows: 10 aids still give 39 rows, while 39 aids give 40 because of the free
// row at the end.
constexpr int LignesMinimum = 39;
// The order must match the titles given in the constructor, as these values serve as column
// indexes for hiding, sizing and filling the cells.
enum Colonne { ColDate, ColDesignation, ColMontant, ColTrimestre, ColForfTick, ColId, ColTicket, ColMax };
}  // namespace

TFAideIndiv::TFAideIndiv(QWidget* parent) : TFormModale(parent), aides_(CalculSoldes()) {
  setObjectName(S("FAideIndiv"));
  setWindowTitle(S("Aides attribuées"));

  ColonnesGrilleAides colonnes;
  colonnes.lignes = LignesMinimum;
  colonnes.titres = {S("Date"), S("Désignation"), S("Montant"), S("Trimestre"), S("Forf/Tick"), S("ID"), S("TICKET_REPAS"),
                     S("montant_max")};
  colonnes.cachees = {ColId, ColTicket, ColMax};
  colonnes.largeurs = {{ColDate, 90}, {ColDesignation, 260}, {ColMontant, 90}, {ColTrimestre, 70}};
  colonnes.largeurDesignation = 250;
  const GrilleAides g = CreerGrilleAides(this, this, colonnes);
  PanelGrille = g.panel;
  AideGrid = g.grille;
  PanelEditeurs = g.panelEditeurs;
  DateEdit = g.date;
  DesignationSelect = g.designation;
  MontantSelect = new QLineEdit(PanelEditeurs);
  MontantSelect->setObjectName(S("MontantSelect"));
  MontantSelect->setAlignment(Qt::AlignRight);
  MontantSelect->setFixedWidth(90);
  ComboTrimestre = new QComboBox(PanelEditeurs);
  ComboTrimestre->setObjectName(S("ComboTrimestre"));
  // The quarter is the index plus one, so the entries must stay in this order without a blank one
  // in front.
  ComboTrimestre->addItems({S("1"), S("2"), S("3")});
  ComboFT = new QComboBox(PanelEditeurs);
  ComboFT->setObjectName(S("ComboFT"));
  // The blank entry at index 0 stands for no choice; AfficherLigne falls back on it.
  ComboFT->addItems({QString(), S("Forfait"), S("Ticket")});
  g.editeurs->addWidget(MontantSelect);
  g.editeurs->addWidget(ComboTrimestre);
  g.editeurs->addWidget(ComboFT);

  Panel1 = new QWidget(this);
  Panel1->setObjectName(S("Panel1"));
  auto* totaux = new QFormLayout(Panel1);
  const auto total = [&](const char* nom, const QString& libelle) {
    auto* e = new QLineEdit(Panel1);
    e->setObjectName(S(nom));
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    e->setFixedWidth(110);
    totaux->addRow(libelle, e);
    return e;
  };
  EditTotalAidesDeduites = total("EditTotalAidesDeduites", S("Total des aides déduites sur le trimestre courant"));
  MontantForfaitE = total("MontantForfaitE", S("Ventilation forfait"));
  MontantTicketE = total("MontantTicketE", S("Ventilation ticket"));
  EditMontantTotal = total("EditMontantTotal", S("Total des aides sur le trimestre courant"));

  Valider = NamedPushButton(this, "Valider", S("Valider"));
  Annuler = NamedPushButton(this, "Annuler", S("Annuler"));
  Fermer = NamedPushButton(this, "Fermer", S("Fermer"));
  ButtonAide = NamedPushButton(this, "ButtonAide", S("?"));
  auto* boutons = new QHBoxLayout;
  boutons->addWidget(ButtonAide);
  boutons->addStretch(1);
  boutons->addWidget(Valider);
  boutons->addWidget(Annuler);
  boutons->addWidget(Fermer);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PanelGrille, 1);
  layout->addWidget(Panel1);
  layout->addLayout(boutons);
  resize(720, 640);

  // Read-only mode leaves Fermer and the help button usable, so the window can still be left.
  if (GlobalIni() && GlobalIni()->ConsultationSeule) {
    PanelGrille->setEnabled(false);
    Panel1->setEnabled(false);
    Valider->setEnabled(false);
    Annuler->setEnabled(false);
  }

  // Connected last, so building the widgets triggers no handler. activated and textEdited come
  // from the user only, but currentCellChanged and dateChanged also fire when code sets the value,
  // hence the affichage_ tests.
  connect(AideGrid, &QTableWidget::currentCellChanged, this,
          GuardedSlot([this](int ligne, int, int, int) { AideGridSelectCell(ligne); }));
  connect(DesignationSelect, &QComboBox::activated, this, GuardedSlot([this](int) { DesignationSelectClick(); }));
  connect(DateEdit, &QDateEdit::dateChanged, this, GuardedSlot([this](QDate) { DateEditChange(); }));
  connect(MontantSelect, &QLineEdit::textEdited, this, GuardedSlot([this](const QString&) { MontantSelectKeyUp(); }));
  connect(ComboTrimestre, &QComboBox::activated, this, GuardedSlot([this](int) { ComboTrimestreClick(); }));
  connect(ComboFT, &QComboBox::activated, this, GuardedSlot([this](int) { ComboFTClick(); }));
  connect(Valider, &QPushButton::clicked, this, GuardedSlot([this] { ValiderClick(); }));
  connect(Annuler, &QPushButton::clicked, this, GuardedSlot([this] { AnnulerClick(); }));
  connect(Fermer, &QPushButton::clicked, this, GuardedSlot([this] { FermerClick(); }));
  connect(ButtonAide, &QPushButton::clicked, this, GuardedSlot([] {
            TFHelpBroswer::AfficherFichier(S("Aides Individuelles.htm"), false, QString(), QString());
          }));
}

TFAideIndiv::~TFAideIndiv() = default;

void TFAideIndiv::Executer(int individu) {
  TFAideIndiv f;
  // Loading comes before exec, which blocks until the window closes; the rows live in the window
  // and disappear with it.
  f.ChargerIndividu(individu);
  f.exec();
}

void TFAideIndiv::ChargerIndividu(int individu) {
  aides_.Charger(individu);
  // Charger has to come first, since the list is filled from the catalogue held by aides_. Each
  // entry carries the aid's Id as data, which the handlers read back instead of the position.
  affichage_ = true;
  DesignationSelect->clear();
  for (const TAideCatalogue& a : aides_.Catalogue().Aides()) {
    DesignationSelect->addItem(a.Designation, a.Id);
    // Shown on its rows, never chosen: the family-quotient computation grants it.
    if (a.EstQuotient())
      if (auto* modele = qobject_cast<QStandardItemModel*>(DesignationSelect->model()))
        modele->item(DesignationSelect->count() - 1)->setEnabled(false);
  }
  // Qt selects the first entry by itself when items are added to an empty list; this undoes it so
  // that no aid looks chosen.
  DesignationSelect->setCurrentIndex(-1);
  ComboTrimestre->setCurrentIndex(aides_.TrimestreCourant() - 1);
  affichage_ = false;
  ligne_ = 0;
  afficherGrille();
  AfficherTotaux();
  appliquerDroits();
}

// Only takes access away and never gives it back, so it adds to the read-only mode set in the
// constructor without cancelling it.
void TFAideIndiv::appliquerDroits() {
  if (!DroitAccorde(DomaineFicheIndiv, ActionDroit::Modifier)) {
    PanelGrille->setEnabled(false);
    Panel1->setEnabled(false);
    Valider->hide();
    Annuler->hide();
  }
}

// ------------------------------------------------------------------ grid

void TFAideIndiv::afficherLigneGrille(int ligne) {
  // setItem hands the item to the table, which deletes the one it replaces, so redrawing a row
  // does not pile up items.
  const auto cellule = [&](int colonne, const QString& texte, bool droite = false) {
    auto* item = new QTableWidgetItem(texte);
    if (droite) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AideGrid->setItem(ligne, colonne, item);
  };
  // Rows past the last aid are blanked explicitly, otherwise a removed aid would leave its text
  // behind. With 3 aids, rows 3 to 38 are cleared here.
  if (ligne >= aides_.Lignes().size()) {
    for (int c = 0; c < AideGrid->columnCount(); ++c) cellule(c, QString());
    return;
  }
  const TLigneAide& l = aides_.Lignes()[ligne];
  cellule(ColDate, DateToStrVide(l.Date));
  cellule(ColDesignation, l.DesignationAffichee());
  // A missing amount gives an empty cell, which keeps it distinct from an amount of zero.
  cellule(ColMontant, l.Montant ? MontantToStr(*l.Montant) : QString(), true);
  cellule(ColTrimestre, l.Trimestre != 0 ? QString::number(l.Trimestre) : QString());
  cellule(ColForfTick, l.ForfaitTicket);
  cellule(ColId, l.Id != 0 ? QString::number(l.Id) : QString());
  cellule(ColTicket, l.TicketRepas ? S("1") : S("0"));
  cellule(ColMax, l.MontantMax > Money() ? MontantToStr(l.MontantMax) : QString());
}

void TFAideIndiv::afficherGrille() {
  affichage_ = true;
  // The grid grows with the rows: one empty row always follows the last aid.
  AideGrid->setRowCount(qMax(LignesMinimum, int(aides_.Lignes().size()) + 1));
  for (int i = 0; i < AideGrid->rowCount(); ++i) afficherLigneGrille(i);
  // The grid may have shrunk since ligne_ was set: going from 46 to 45 rows brings a ligne_ of 45
  // back to 44.
  ligne_ = qBound(0, ligne_, AideGrid->rowCount() - 1);
  // Moving the current cell fires currentCellChanged, which AideGridSelectCell ignores while
  // affichage_ is up. AfficherLigne is therefore called explicitly once the grid is complete.
  AideGrid->setCurrentCell(ligne_, ColDesignation);
  affichage_ = false;
  AfficherLigne();
}

void TFAideIndiv::AideGridSelectCell(int ligne) {
  // Qt reports row -1 when the table has no current cell.
  if (affichage_ || ligne < 0) return;
  ligne_ = ligne;
  AfficherLigne();
}

// Loads the editors from the current row and enables them as aides_ allows. It lowers affichage_
// on leaving, so a caller that still has widgets to fill must raise the flag again.
void TFAideIndiv::AfficherLigne() {
  affichage_ = true;
  // A row within range but without designation is treated like a free row.
  const bool existe = ligne_ < aides_.Lignes().size() && !aides_.Lignes()[ligne_].Designation.isEmpty();
  const TAidesIndividu::TEditeurs e = aides_.Editeurs(ligne_);
  if (!existe) {
    // A free row proposes today and the current quarter; these are only displayed, nothing is
    // written to aides_ here.
    DateEdit->SetDate(DateTime::today());
    DesignationSelect->setCurrentIndex(-1);
    MontantSelect->clear();
    ComboTrimestre->setCurrentIndex(aides_.TrimestreCourant() - 1);
    ComboFT->setCurrentIndex(0);
  } else {
    const TLigneAide& l = aides_.Lignes()[ligne_];
    // findData gives -1 for an aid that is not in the list, which shows the list with nothing
    // selected.
    DesignationSelect->setCurrentIndex(DesignationSelect->findData(l.Aide));
    MontantSelect->setText(l.Montant ? MontantToStr(*l.Montant) : QString());
    // Quarter 2 selects index 1, and a quarter of 0, meaning none, gives -1 and an empty
    // selection.
    ComboTrimestre->setCurrentIndex(l.Trimestre - 1);
    if (!l.Date.isNull()) DateEdit->SetDate(l.Date);
    ComboFT->setCurrentIndex(qMax(0, ComboFT->findText(l.ForfaitTicket)));
  }
  MontantSelect->setEnabled(e.Montant);
  ComboTrimestre->setEnabled(e.Trimestre);
  DesignationSelect->setEnabled(e.Designation);
  ComboFT->setEnabled(e.ForfaitTicket);
  PanelEditeurs->setEnabled(e.Panneau);
  affichage_ = false;
}

// Called on loading and after ValiderClick only, so the totals on screen do not follow each edit.
void TFAideIndiv::AfficherTotaux() {
  const TAidesIndividu::TTotaux t = aides_.Totaux();
  EditTotalAidesDeduites->setText(MontantToStr(t.Deduites));
  MontantForfaitE->setText(MontantToStr(t.Forfait));
  MontantTicketE->setText(MontantToStr(t.Ticket));
  EditMontantTotal->setText(MontantToStr(t.Total));
}

bool TFAideIndiv::eventFilter(QObject* watched, QEvent* event) {
  // The event type is tested before the cast, which is valid only for a key event. Returning true
  // keeps Delete from reaching the grid as well.
  if (watched == AideGrid && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    GuardedSlot([this] { SupprimerLigne(); })();
    return true;
  }
  return TFormModale::eventFilter(watched, event);
}

// ------------------------------------------------------------------ edits

void TFAideIndiv::SupprimerLigne() {
  if (aides_.Supprimer(ligne_)) afficherGrille();
}

void TFAideIndiv::DesignationSelectClick() {
  if (affichage_ || DesignationSelect->currentIndex() < 0) return;
  // A choice made far down the blank rows goes to the first free one: with 4 aids and ligne_ at
  // 20, row 4 is used, so no gap appears. ligne_ itself moves only if the choice is accepted.
  const int ligne = qMin(ligne_, int(aides_.Lignes().size()));
  if (!aides_.ChoisirDesignation(ligne, DesignationSelect->currentData().toInt())) {
    AfficherLigne();  // the editors show the row as it stays
    return;
  }
  ligne_ = ligne;
  afficherGrille();
}

void TFAideIndiv::DateEditChange() {
  // The focus test keeps only dates entered by the user. The row test lets the first free row
  // through: with 4 aids, row 4 passes and row 5 is ignored.
  if (affichage_ || !DateEdit->hasFocus() || ligne_ > aides_.Lignes().size()) return;
  aides_.SaisirDate(ligne_, DateEdit->Date());
  // Only this row is redrawn; afficherGrille would reload the editors through AfficherLigne and
  // disturb the one being typed in.
  afficherLigneGrille(ligne_);
}

void TFAideIndiv::MontantSelectKeyUp() {
  if (affichage_ || ligne_ > aides_.Lignes().size()) return;
  const QString texte = MontantSelect->text().trimmed();
  // A text that is no amount leaves the row as it was: the validation
  // refuses it on the editor, it is never read as 0 or as its first digits.
  const std::optional<Money> montant = MontantSaisiVerifie(texte);
  // An empty text is let through, so that an amount can be erased.
  if (!texte.isEmpty() && !montant) return;
  aides_.SaisirMontant(ligne_, montant);
  afficherLigneGrille(ligne_);
}

// Makes up for MontantSelectKeyUp, which skips unreadable text silently: without this check the
// last readable amount would be saved while the editor shows something else. A disabled editor is
// not checked, as the user cannot correct it.
void TFAideIndiv::controlerMontant() {
  if (MontantSelect->isEnabled()) MontantSaisiControle(MontantSelect, MontantSelect->text());
}

void TFAideIndiv::ComboTrimestreClick() {
  if (affichage_ || ligne_ > aides_.Lignes().size()) return;
  aides_.ChoisirTrimestre(ligne_, ComboTrimestre->currentIndex() + 1);
  afficherGrille();
}

void TFAideIndiv::ComboFTClick() {
  if (affichage_) return;
  aides_.ChoisirForfaitTicket(ligne_, ComboFT->currentText());
  afficherGrille();
}

// ------------------------------------------------------------------ closing

void TFAideIndiv::ValiderClick() {
  // Held until the handler returns, so the check, the write and the redraw all take place under
  // this action.
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  // An exception here leaves the handler before anything is written.
  controlerMontant();
  aides_.Valider();
  afficherGrille();
  AfficherTotaux();
}

// Closes without asking or writing, whatever has been changed in aides_.
void TFAideIndiv::AnnulerClick() { SetModalResult(2); }

void TFAideIndiv::FermerClick() {
  // The question is asked only if something changed. Declining it still closes with result 1, but
  // skips the write.
  if (aides_.Modifie() && Confirmer(S("Voulez-vous appliquer les modifications effectuées ? "))) {
    controlerMontant();
    // A refused write keeps the window open with its rows.
    if (!aides_.Valider()) return;
  }
  SetModalResult(1);
}
