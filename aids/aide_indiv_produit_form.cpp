/*
 * Edits the aids of one individual that are set against products, in a modal window that can be
 * created by class name through the registered factory. Handlers pass each edit to aides_ and
 * redraw from it, with ligne_ as the current row and affichage_ raised while code fills the
 * widgets. The lists must be filled before the grid is drawn, because the editors select their
 * entries in them. Saving goes through enregistrer(), reached from ValiderClick and from done(),
 * whose result decides whether the window may close. The modified flag of aides_ links the closing
 * paths: Annuler clears it, and done() asks about saving only while it is set.
 */
#include "aids/aide_indiv_produit_form.h"
#include "app/session/droits_actions.h"
#include "aids/aide_produit_add_form.h"
#include "aids/grille_aides.h"
#include "app/window_classes.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/date_routines.h"
#include "foundation/common/montant_saisi.h"
#include "foundation/common/messages.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/help_browser_window.h"
#include "foundation/ui/zyl_date_edit.h"
#include "platform/base/texte_utf8.h"
#include "platform/ui/push_button.h"
#include <QtGui/QFont>
#include <QtGui/QKeyEvent>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>
#include <optional>

namespace {
// Least number of grid rows; from 11 aids on, the grid grows so as to keep one free row, giving 12
// rows for 11 aids.
constexpr int LignesMinimum = 11;
// Must stay in the order of the titles in the constructor. The last three columns are hidden and
// carry identifiers.
enum Colonne { ColDate, ColDesignation, ColMontant, ColProduit, ColSolde, ColId, ColFlid, ColFraisId };
}  // namespace

TFAideIndivProduit::TFAideIndivProduit(QWidget* parent) : TFormModale(parent) {
  setObjectName(S("FAideIndivProduit"));
  setWindowTitle(S("Aides attribuées"));

  ColonnesGrilleAides colonnes;
  colonnes.lignes = LignesMinimum;
  colonnes.titres = {S("Date"), S("Désignation"), S("Montant"), S("Produit"), S("Solde"), S("ID"), S("FLID"), S("FRAISID")};
  colonnes.cachees = {ColId, ColFlid, ColFraisId};
  colonnes.largeurs = {{ColDate, 85}, {ColDesignation, 200}, {ColMontant, 80}, {ColProduit, 200}};
  colonnes.largeurDesignation = 180;
  const GrilleAides g = CreerGrilleAides(this, this, colonnes);
  PanelGrille = g.panel;
  AideGrid = g.grille;
  PanelEditeurs = g.panelEditeurs;
  DateEdit = g.date;
  DateEdit->AutoriserVide();  // an empty row shows no date
  DesignationSelect = g.designation;
  ButtonAddAide = NamedPushButton(PanelEditeurs, "ButtonAddAide", S("+"));
  ButtonAddAide->setFixedWidth(36);
  ButtonAddAide->setToolTip(S("Ajouter une aide"));
  EditMontant = new QLineEdit(PanelEditeurs);
  EditMontant->setObjectName(S("EditMontant"));
  EditMontant->setAlignment(Qt::AlignRight);
  EditMontant->setFixedWidth(80);
  FraisCB = new QComboBox(PanelEditeurs);
  FraisCB->setObjectName(S("FraisCB"));
  FraisCB->setMinimumWidth(200);
  FraisCB->view()->setMinimumWidth(250);
  g.editeurs->addWidget(ButtonAddAide);
  g.editeurs->addWidget(EditMontant);
  g.editeurs->addWidget(FraisCB, 1);

  Valider = NamedPushButton(this, "Valider", S("Valider"));
  Annuler = NamedPushButton(this, "Annuler", S("Annuler"));
  Fermer = NamedPushButton(this, "Fermer", S("Fermer"));
  ButtonAide = NamedPushButton(this, "ButtonAide", S("?"));
  // A Qt push button with autoDefault takes Enter for itself when it has the focus. Without it the
  // key goes on to keyPressEvent, which treats Enter as Valider.
  for (QPushButton* b : {Valider, Annuler, Fermer, ButtonAide}) b->setAutoDefault(false);
  auto* boutons = new QHBoxLayout;
  boutons->addWidget(ButtonAide);
  boutons->addStretch(1);
  boutons->addWidget(Valider);
  boutons->addWidget(Annuler);
  boutons->addWidget(Fermer);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PanelGrille, 1);
  layout->addLayout(boutons);
  resize(760, 400);

  // Read-only mode: Fermer and the help button stay active so the window can be consulted and
  // closed.
  if (GlobalIni() && GlobalIni()->ConsultationSeule) {
    PanelGrille->setEnabled(false);
    Valider->setEnabled(false);
    Annuler->setEnabled(false);
  }

  // activated and textEdited fire on user input only, whereas currentCellChanged and dateChanged
  // also fire on changes made by code, which the handlers filter out with affichage_.
  connect(AideGrid, &QTableWidget::currentCellChanged, this,
          GuardedSlot([this](int ligne, int, int, int) { AideGridSelectCell(ligne); }));
  connect(DesignationSelect, &QComboBox::activated, this, GuardedSlot([this](int) { DesignationSelectClick(); }));
  connect(DateEdit, &QDateEdit::dateChanged, this, GuardedSlot([this](QDate) { DateEditChange(); }));
  connect(EditMontant, &QLineEdit::textEdited, this, GuardedSlot([this](const QString&) { EditMontantKeyUp(); }));
  connect(FraisCB, &QComboBox::activated, this, GuardedSlot([this](int) { FraisCBClick(); }));
  connect(ButtonAddAide, &QPushButton::clicked, this, GuardedSlot([this] { ButtonAddAideClick(); }));
  connect(Valider, &QPushButton::clicked, this, GuardedSlot([this] { ValiderClick(); }));
  connect(Annuler, &QPushButton::clicked, this, GuardedSlot([this] { AnnulerClick(); }));
  connect(Fermer, &QPushButton::clicked, this, GuardedSlot([this] { FermerClick(); }));
  connect(ButtonAide, &QPushButton::clicked, this, GuardedSlot([] {
            TFHelpBroswer::AfficherFichier(S("Aides_Produits.htm"), false, QString(), QString());
          }));
}

TFAideIndivProduit::~TFAideIndivProduit() = default;

// Registers the window class, and is not to be confused with enregistrer(), which saves the rows.
void TFAideIndivProduit::Enregistrer() {
  FabriqueFenetre f;
  f.Genre = GenreFenetre::Dialogue;
  // The factory ignores its first argument and takes the second as the individual. The window is
  // loaded before being returned and has no parent, so the caller has to manage its lifetime.
  f.Creer = [](int, int individu) -> QWidget* {
    auto* fenetre = new TFAideIndivProduit;
    fenetre->ChargerIndividu(individu);
    return fenetre;
  };
  EnregistrerClasseFenetre(S("TFAideIndivProduit"), std::move(f));
}

void TFAideIndivProduit::ChargerIndividu(int individu) {
  aides_.ChargerIndividu(individu);
  // Both lists come from the data just loaded, and must be ready before afficherGrille, which ends
  // by selecting the row's aid and product in them.
  remplirDesignations();
  remplirProduits();
  ligne_ = 0;
  afficherGrille();
}

// Leaves the list with no selection; the caller has to restore it, either through afficherGrille
// or by hand as ButtonAddAideClick does.
void TFAideIndivProduit::remplirDesignations() {
  affichage_ = true;
  DesignationSelect->clear();
  for (const TAideCatalogue& a : aides_.Catalogue().Aides()) DesignationSelect->addItem(a.Designation, a.Id);
  DesignationSelect->setCurrentIndex(-1);
  affichage_ = false;
}

// Each choice is added in the order of ChoixProduits(), headings included, because the position in
// the list is the only link between the two. Index 2 in FraisCB is choice 2 in aides_, both in
// FraisCBClick and in AfficherLigne, so an entry skipped or sorted here would select the wrong
// product.
void TFAideIndivProduit::remplirProduits() {
  affichage_ = true;
  FraisCB->clear();
  // The cast gives null if the list uses another kind of model; the entries are then still added,
  // only without bold headings.
  auto* modele = qobject_cast<QStandardItemModel*>(FraisCB->model());
  for (const TChoixProduit& c : aides_.ChoixProduits()) {
    FraisCB->addItem(c.Texte);
    if (c.Type == TChoixProduit::Entete && modele) {
      QFont f = FraisCB->font();
      f.setBold(true);
      modele->item(FraisCB->count() - 1)->setFont(f);
    }
  }
  // The list at least 250 pixels wide, and as wide as its longest entry.
  FraisCB->view()->setMinimumWidth(qMax(250, FraisCB->view()->sizeHintForColumn(0) + 24));
  FraisCB->setCurrentIndex(-1);
  affichage_ = false;
}

// ------------------------------------------------------------------ grid

void TFAideIndivProduit::afficherLigneGrille(int ligne) {
  // The table owns the items it receives and deletes the ones they replace.
  const auto cellule = [&](int colonne, const QString& texte, bool droite = false) {
    auto* item = new QTableWidgetItem(texte);
    if (droite) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AideGrid->setItem(ligne, colonne, item);
  };
  // Blanks the rows after the last aid, which may still show an aid that has since been removed.
  if (ligne >= aides_.Lignes().size()) {
    for (int c = 0; c < AideGrid->columnCount(); ++c) cellule(c, QString());
    return;
  }
  const TLigneAideProduit& l = aides_.Lignes()[ligne];
  cellule(ColDate, DateToStrVide(l.Date));
  cellule(ColDesignation, l.Designation);
  cellule(ColMontant, l.Montant ? MontantToStr(*l.Montant) : QString(), true);
  cellule(ColProduit, l.Produit);
  cellule(ColSolde, l.Solde ? MontantToStr(*l.Solde) : QString(), true);
  cellule(ColId, l.Id != 0 ? QString::number(l.Id) : QString());
  // Three cases: a link shows its number, a row whose product is NonVentile() shows 0, and a row
  // with no link and any other product text stays blank. The 0 thus sets an explicit choice apart
  // from a product not yet chosen.
  cellule(ColFlid, l.FraisLien != 0 ? QString::number(l.FraisLien) : l.Produit == TAidesProduitsIndividu::NonVentile() ? S("0") : QString());
  cellule(ColFraisId, l.Frais != 0 ? QString::number(l.Frais) : QString());
}

void TFAideIndivProduit::afficherGrille() {
  affichage_ = true;
  // One free row always follows the last aid.
  AideGrid->setRowCount(qMax(LignesMinimum, int(aides_.Lignes().size()) + 1));
  for (int i = 0; i < AideGrid->rowCount(); ++i) afficherLigneGrille(i);
  // Keeps the current row inside a grid that may have become shorter, for example from 13 to 12
  // rows, where 12 becomes 11.
  ligne_ = qBound(0, ligne_, AideGrid->rowCount() - 1);
  // Fires currentCellChanged, ignored while affichage_ is up; the editors are loaded once, by the
  // AfficherLigne call below.
  AideGrid->setCurrentCell(ligne_, ColDesignation);
  affichage_ = false;
  AfficherLigne();
}

void TFAideIndivProduit::AideGridSelectCell(int ligne) {
  // Row -1 means the table no longer has a current cell.
  if (affichage_ || ligne < 0) return;
  ligne_ = ligne;
  AfficherLigne();
}

// Copies the current row into the editors without touching aides_. It ends with affichage_
// lowered, so it should come last in any longer refresh.
void TFAideIndivProduit::AfficherLigne() {
  affichage_ = true;
  const bool existe = ligne_ < aides_.Lignes().size() && !aides_.Lignes()[ligne_].Designation.isEmpty();
  if (!existe) {
    // A row without designation: every editor emptied.
    DateEdit->SetDate(DateTime());
    DesignationSelect->setCurrentIndex(-1);
    EditMontant->clear();
    FraisCB->setCurrentIndex(-1);
    // The previous row may have locked the amount, so it has to be unlocked again for a new entry.
    EditMontant->setEnabled(true);
  } else {
    const TLigneAideProduit& l = aides_.Lignes()[ligne_];
    // An aid absent from the catalogue list gives -1, shown as no selection.
    DesignationSelect->setCurrentIndex(DesignationSelect->findData(l.Aide));
    EditMontant->setText(l.Montant ? MontantToStr(*l.Montant) : QString());
    DateEdit->SetDate(l.Date);  // an empty date shows empty
    FraisCB->setCurrentIndex(aides_.IndexChoixLigne(ligne_));
    EditMontant->setEnabled(aides_.MontantModifiable(ligne_));
  }
  affichage_ = false;
}

bool TFAideIndivProduit::eventFilter(QObject* watched, QEvent* event) {
  // Checking for a key press first is what makes the cast to QKeyEvent valid.
  if (watched == AideGrid && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    GuardedSlot([this] { SupprimerLigne(); })();
    return true;
  }
  return TFormModale::eventFilter(watched, event);
}

void TFAideIndivProduit::keyPressEvent(QKeyEvent* event) {
  // Escape and Ctrl+Pause go through AnnulerClick, so the changes are dropped with no question
  // asked.
  if (event->key() == Qt::Key_Escape || (event->key() == Qt::Key_Pause && (event->modifiers() & Qt::ControlModifier))) {
    GuardedSlot([this] { AnnulerClick(); })();
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Enter is consumed even when Valider is disabled, so the base class does not get to act on
    // it.
    if (Valider->isEnabled()) GuardedSlot([this] { ValiderClick(); })();
    return;
  }
  TFormModale::keyPressEvent(event);
}

// ------------------------------------------------------------------ edits

void TFAideIndivProduit::SupprimerLigne() {
  // Delete arrives from the keyboard and not from a button that could be greyed out, so the
  // read-only state is tested here.
  if (!PanelGrille->isEnabled()) return;
  aides_.Supprimer(ligne_);
  afficherGrille();
}

void TFAideIndivProduit::DesignationSelectClick() {
  if (affichage_ || DesignationSelect->currentIndex() < 0) return;
  // Returns the row that received the choice, which may differ from ligne_, or a negative number
  // if there is none. The grid is redrawn in both cases, which puts the editors back in line with
  // the rows.
  const int ligne = aides_.ChoisirDesignation(ligne_, DesignationSelect->currentData().toInt());
  if (ligne >= 0) ligne_ = ligne;
  afficherGrille();
}

void TFAideIndivProduit::DateEditChange() {
  // Without the focus test, a date set by code could be recorded as typed by the user.
  if (affichage_ || !DateEdit->hasFocus()) return;
  aides_.SaisirDate(ligne_, DateEdit->Date());
  afficherLigneGrille(ligne_);
}

void TFAideIndivProduit::EditMontantKeyUp() {
  if (affichage_) return;
  // A text that is no amount leaves the row as it was: the saving refuses
  // it on the editor, it is never read as 0 or as its first digits.
  const QString texte = EditMontant->text();
  // Blank text passes, so that an amount can be erased. The text itself is handed to aides_,
  // unlike a parsed amount.
  if (!texte.trimmed().isEmpty() && !MontantSaisiVerifie(texte)) return;
  aides_.SaisirMontant(ligne_, texte);
  // Redraws this row only, as a full redraw would rewrite the editor while the user is typing.
  afficherLigneGrille(ligne_);
}

void TFAideIndivProduit::FraisCBClick() {
  if (affichage_ || FraisCB->currentIndex() < 0) return;
  // The position in the list is passed as is, which relies on the order kept by remplirProduits.
  const int ligne = aides_.ChoisirProduit(ligne_, FraisCB->currentIndex());
  if (ligne >= 0) ligne_ = ligne;
  afficherGrille();
}

void TFAideIndivProduit::ButtonAddAideClick() {
  // The aid catalogue's own right to add an aid.
  const ActionEnCours action(DomaineBourses, ActionDroit::Ajouter);
  TAideProduitAddForm ajout(this);
  // Any result other than 1 leaves the catalogue and the list as they were.
  if (ajout.exec() != 1) return;
  // The catalogue read again: the new designation is offered at once, the
  // rows being typed stay.
  const QVariant courante = DesignationSelect->currentData();
  aides_.RechargerCatalogue();
  remplirDesignations();
  // remplirDesignations has lowered the flag and cleared the selection. The aid is found again by
  // its Id, since a new entry may have shifted the positions.
  affichage_ = true;
  DesignationSelect->setCurrentIndex(DesignationSelect->findData(courante));
  affichage_ = false;
}

// ------------------------------------------------------------------ closing

bool TFAideIndivProduit::enregistrer() {
  // True means that the window may close, which includes the case where there is nothing to write.
  if (!aides_.Modifie()) return true;
  // The amount editor holds an amount or nothing; otherwise it is said on
  // the editor and nothing is written.
  bool lisible = false;
  // An unreadable amount raises an exception before lisible is set, and GuardedSlot keeps it from
  // going further. The flag then tells the two outcomes apart, so enregistrer() can return false
  // to done() instead of throwing through it.
  GuardedSlot([&] {
    if (EditMontant->isEnabled()) MontantSaisiControle(EditMontant, EditMontant->text());
    lisible = true;
  })();
  if (!lisible) return false;
  if (!aides_.Enregistrer()) {
    afficherGrille();
    return false;
  }
  // Refilling the lists clears their selection, so afficherGrille comes last to select the current
  // row's entries again.
  remplirDesignations();
  remplirProduits();
  afficherGrille();
  return true;
}

void TFAideIndivProduit::ValiderClick() {
  // Nothing to write: closes for any profile.
  std::optional<ActionEnCours> action;
  // The optional lets the action outlive this if and cover the write below; declared inside the
  // if, it would end at once.
  if (aides_.Modifie()) action.emplace(DomaineFicheIndiv, ActionDroit::Modifier);
  if (!enregistrer()) return;
  SetModalResult(1);
}

void TFAideIndivProduit::AnnulerClick() {
  // Cleared before closing, otherwise done() would offer to save the changes being abandoned.
  aides_.SetModifie(false);
  SetModalResult(2);
}

// Asks nothing itself: unsaved rows are dealt with in done().
void TFAideIndivProduit::FermerClick() { SetModalResult(2); }

// Last step before closing. Returning without calling the base class keeps the window open, which
// is how a failed save lets the user correct the rows.
void TFAideIndivProduit::done(int resultat) {
  // Nothing is offered for saving to a profile that may not change the file.
  if (aides_.Modifie() && !DroitAccorde(DomaineFicheIndiv, ActionDroit::Modifier)) aides_.SetModifie(false);
  // Tested again because the line above may just have cleared the flag.
  if (aides_.Modifie()) {
    if (DemandeOuiNon(S("Voulez vous enregistrer les modifications  ?"), true)) {
      if (!enregistrer()) return;  // a refused check or write keeps the window and its rows
    } else {
      // The refusal is remembered, so a further call to done() does not ask again.
      aides_.SetModifie(false);
    }
  }
  TFormModale::done(resultat);
}
