/*
 * Shows the lines of a movement in a grid with one row of entry controls below it, and turns each
 * gesture of the user into a call on modele_. The model answers through OnChange, which runs
 * afficher() to rewrite the grid and the controls from its state. While that happens remplissage_
 * is up, so the signals raised by the filling do not come back as acts of the user. The panel of
 * unpaid quarters follows the current individual through majPanneau(). Initialiser() has to come
 * first, because it fills the lists in which the redraw looks up its positions.
 */
#include "finance/ventilation_frame.h"
#include "finance/porte_monnaie_non_solder_frame.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/constants.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui/grid_zyl.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/ui/nomme.h"
#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

TFrameVentil::TFrameVentil(QWidget* parent) : QWidget(parent) {
  setObjectName(S("FrameVentil"));
  auto* racine = new QHBoxLayout(this);
  racine->setContentsMargins(2, 2, 2, 2);
  auto* gauche = new QVBoxLayout;
  racine->addLayout(gauche, 1);

  auto* titre = new QHBoxLayout;
  VentilationsL = nomme(new QLabel(S("Ventilations"), this), "VentilationsL");
  ButtonDisplaySolde = nomme(new QPushButton(S("Trimestres non soldés"), this), "ButtonDisplaySolde");
  titre->addWidget(VentilationsL);
  titre->addStretch(1);
  titre->addWidget(ButtonDisplaySolde);
  gauche->addLayout(titre);

  Grid = nomme(new TGridZyl(this), "Grid");
  Grid->SetColCount(VentilationModel::NombreColonnes);
  // Row 0 holds the titles and the model's lines start at 1, so a grid row and its line carry the
  // same number.
  Grid->SetRowCount(VentilationModel::NombreLignes + 1);
  Grid->SetTitle(VentilationModel::Titres());
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid->SetColAlignment(VentilationModel::ColCompte, 2);
  Grid->SetColAlignment(VentilationModel::ColMontant, 2);
  Grid->SetColAlignment(VentilationModel::ColSolde, 2);
  // One width per column: a column added to the model needs its entry here, or the loop below
  // reads past the end of the array.
  const int largeurs[] = {70, 170, 260, 60, 70, 80, 70, 60, 60, 45, 55};
  for (int c = 0; c < VentilationModel::NombreColonnes; ++c) Grid->SetColWidth(c, largeurs[c]);
  // The ids are for whoever checks a line; the user works on the others.
  if (!IsDebugMode())
    for (int c = VentilationModel::ColVentilID; c <= VentilationModel::ColFraisID; ++c) Grid->setColumnHidden(c, true);
  if (IsDebugMode()) {
    Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  }
  Grid->installEventFilter(this);
  gauche->addWidget(Grid, 1);

  PanelSaisie = nomme(new QWidget(this), "PanelSaisie");
  auto* saisie = new QGridLayout(PanelSaisie);
  saisie->setContentsMargins(0, 0, 0, 0);
  // The names matter beyond the layout: Verifier() finds the control at fault by its object name.
  BadgeVt = nomme(new QLineEdit(PanelSaisie), "BadgeVt");
  NomPrenomVtLCB = nomme(new QComboBox(PanelSaisie), "NomPrenomVtLCB");
  ComboService = nomme(new QComboBox(PanelSaisie), "ComboService");
  TrimestreVt = nomme(new QComboBox(PanelSaisie), "TrimestreVt");
  FraisCB = nomme(new QComboBox(PanelSaisie), "FraisCB");
  FTVt = nomme(new QComboBox(PanelSaisie), "FTVt");
  CompteVt = nomme(new QComboBox(PanelSaisie), "CompteVt");
  MontantVt = nomme(new QLineEdit(PanelSaisie), "MontantVt");
  TotalDetail = nomme(new QLabel(PanelSaisie), "TotalDetail");
  MontantVt->setAlignment(Qt::AlignRight);
  TotalDetail->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  FTVt->addItems({S("Forfait"), S("Ticket")});
  FraisCB->view()->setMinimumWidth(400);
  BadgeVt->setMaximumWidth(90);
  MontantVt->setMaximumWidth(100);
  const char* titres[] = {"Badge", "Individu", "Service", "Affectation", "F/T", "Compte", "Montant"};
  for (int i = 0; i < 7; ++i) saisie->addWidget(new QLabel(S(titres[i]), PanelSaisie), 0, i);
  saisie->addWidget(BadgeVt, 1, 0);
  saisie->addWidget(NomPrenomVtLCB, 1, 1);
  saisie->addWidget(ComboService, 1, 2);
  // The quarter list and the product list share this cell; afficher() sets the visibility of each
  // from the current line.
  saisie->addWidget(TrimestreVt, 1, 3);
  saisie->addWidget(FraisCB, 1, 3);
  saisie->addWidget(FTVt, 1, 4);
  saisie->addWidget(CompteVt, 1, 5);
  saisie->addWidget(MontantVt, 1, 6);
  saisie->addWidget(new QLabel(S("Total ventilé"), PanelSaisie), 2, 5, Qt::AlignRight);
  saisie->addWidget(TotalDetail, 2, 6);
  saisie->setColumnStretch(1, 2);
  saisie->setColumnStretch(3, 3);
  gauche->addWidget(PanelSaisie);

  PanelTrimestres = nomme(new QWidget(this), "PanelTrimestres");
  auto* panneau = new QVBoxLayout(PanelTrimestres);
  panneau->setContentsMargins(0, 0, 0, 0);
  PorteMonnaieNonSolderFrame1 = nomme(new TPorteMonnaieNonSolderFrame(PanelTrimestres), "PorteMonnaieNonSolderFrame1");
  PorteMonnaieNonSolderFrame1->setFixedWidth(440);
  panneau->addWidget(PorteMonnaieNonSolderFrame1);
  panneau->addStretch(1);
  PanelTrimestres->setVisible(false);
  racine->addWidget(PanelTrimestres);
  PorteMonnaieNonSolderFrame1->OnOuvrir = [this] { PorteMonnaieNonSolderFrame1ImageOpenClick(); };
  // Hands the panel's proposal to the model. Quarters given nothing are left out: with 40.00 on
  // one quarter and 0.00 on the next, one entry is passed.
  PorteMonnaieNonSolderFrame1->OnVentiler = [this] {
    QList<TTrimestreVentile> trimestres;
    for (const TLigneNonSoldee& l : PorteMonnaieNonSolderFrame1->Modele().Lignes())
      if (l.VentilationMt > Money()) trimestres.append({l.Trimestre, l.Annee, l.SousService, l.VentilationMt});
    modele_.VentilerTrimestres(trimestres);
  };
  ButtonDisplaySolde->setVisible(false);

  modele_.OnChange = [this] { afficher(); };
  // The host's callback is tested when the event comes, so the host may set it after the frame is
  // built.
  modele_.OnTotalChange = [this] {
    if (OnTotalChange) OnTotalChange(this);
  };

  connect(Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          GuardedSlot([this](const QModelIndex& courant, const QModelIndex&) {
            if (courant.isValid()) acte([&] { GridSelectCell(courant.row() + Grid->FixedRows()); });
          }));
  // Position 0 is "<Aucun>" and gives individual 0; position 3 gives individus_[2]. The activated
  // signal comes from a choice of the user, not from setCurrentIndex().
  connect(NomPrenomVtLCB, QOverload<int>::of(&QComboBox::activated), this, GuardedSlot([this](int i) {
            acte([&] { modele_.ChoisirIndividu(i > 0 && i <= individus_.size() ? individus_[i - 1] : 0); });
          }));
  connect(ComboService, QOverload<int>::of(&QComboBox::activated), this, GuardedSlot([this](int i) {
            acte([&] { modele_.ChoisirService(ComboService->itemData(i).toInt()); });
          }));
  connect(TrimestreVt, QOverload<int>::of(&QComboBox::activated), this,
          GuardedSlot([this](int i) { acte([&] { modele_.ChoisirTrimestre(i); }); }));
  connect(FTVt, QOverload<int>::of(&QComboBox::activated), this,
          GuardedSlot([this](int i) { acte([&] { modele_.ChoisirFT(i); }); }));
  connect(CompteVt, QOverload<int>::of(&QComboBox::activated), this, GuardedSlot([this](int i) {
            acte([&] { modele_.ChoisirCompte(CompteVt->itemData(i).toInt()); });
          }));
  // This one does not go through acte(), so FraisCBClick() tests remplissage_ itself.
  connect(FraisCB, QOverload<int>::of(&QComboBox::activated), this, GuardedSlot([this](int) { FraisCBClick(); }));
  connect(MontantVt, &QLineEdit::textEdited, this, GuardedSlot([this](const QString& t) {
            acte([&] {
              // The model's answer redraws the frame while the user is still typing; the flag
              // keeps afficher() from rewriting the edit under the cursor. It is lowered on
              // failure too, or the amount would stop following the selected line.
              saisieMontant_ = true;
              try {
                modele_.SaisirMontant(t);
              } catch (...) {
                saisieMontant_ = false;
                throw;
              }
              saisieMontant_ = false;
            });
          }));
  // Once left, the edit shows the line's amount as it will be stored.
  connect(MontantVt, &QLineEdit::editingFinished, this, [this] {
    if (modele_.LectureSeule() || modele_.LigneCourante() < 1) return;
    const TLigneVentil& l = modele_.Ligne(modele_.LigneCourante());
    // A line without an amount, or an edit left blank, is not touched, so an empty entry does not
    // turn into a number.
    if (l.Montant && !MontantVt->text().trimmed().isEmpty()) MontantVt->setText(MontantToStr(*l.Montant));
  });
  connect(BadgeVt, &QLineEdit::textEdited, this,
          GuardedSlot([this](const QString& t) { acte([&] { modele_.SaisirBadge(t); }); }));
  connect(ButtonDisplaySolde, &QPushButton::clicked, this, GuardedSlot([this] { ButtonDisplaySoldeClick(); }));
  MontantVt->installEventFilter(this);
  ComboService->installEventFilter(this);

  // Entry stays closed until SetEdition() opens it.
  ActiverControles(PanelSaisie, false);
}

// The callback draws on the frame's controls. It is cut first so that nothing the model does while
// being destroyed can reach afficher().
TFrameVentil::~TFrameVentil() { modele_.OnChange = nullptr; }

// Common path for the user's acts. The individual is compared before and after because several
// acts can change it, and the panel is reloaded only in that case. If the act throws, the panel is
// left as it was.
void TFrameVentil::acte(const std::function<void()>& f) {
  if (remplissage_) return;
  const int individu = modele_.IndividuCourant();
  f();
  if (modele_.IndividuCourant() != individu) majPanneau();
}

bool TFrameVentil::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Grid && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    // Qt calls this filter directly, and an exception must not travel through its event loop,
    // hence the guard around each call to the model.
    GuardedSlot([this] { acte([&] { modele_.SupprimerLigne(); }); })();
    // The key is consumed, so the grid does not handle Delete a second time. Focus events, in
    // contrast, go on to their control.
    return true;
  }
  if (event->type() == QEvent::FocusIn && !remplissage_) {
    if (watched == MontantVt) GuardedSlot([this] { modele_.EntrerMontant(); })();
    else if (watched == ComboService) GuardedSlot([this] { modele_.EntrerService(); })();
  }
  return QWidget::eventFilter(watched, event);
}

// ------------------------------------------------------------------ drawing

void TFrameVentil::remplirListes() {
  ComboService->clear();
  for (const auto& s : modele_.Services()) ComboService->addItem(s.Nom, s.Id);
  CompteVt->clear();
  CompteVt->addItem(S("<Aucun>"), 0);
  for (const auto& [id, numero] : modele_.Comptes()) CompteVt->addItem(numero, id);
  NomPrenomVtLCB->clear();
  individus_.clear();
  NomPrenomVtLCB->addItem(S("<Aucun>"));
  // individus_ is filled in step with the combo, one place behind because of "<Aucun>". Both must
  // be rebuilt together, or a choice would give the wrong individual.
  for (const auto& [id, libelle] : VentilationModel::Individus()) {
    individus_ << id;
    NomPrenomVtLCB->addItem(libelle);
  }
  // The five positions of the quarter list, relative to the current quarter.
  TrimestreVt->clear();
  libellesTrimestres_.clear();
  TTrimestreAn t(nullptr, modele_.Selecteur().AnneeCourante, modele_.Selecteur().TrimestreCourant);
  for (int i = 0; i < 5; ++i) {
    t.SetIndex(i);
    // The captions are kept aside because afficher() replaces those of positions 0 and 4 and has
    // to be able to restore them.
    libellesTrimestres_ << t.GetLibelle();
    TrimestreVt->addItem(t.GetLibelle());
  }
  // With a single service there is no flat rate or ticket to choose, so the list is emptied and
  // stays without a selection.
  if (modele_.ServiceUnique()) FTVt->clear();
}

void TFrameVentil::remplirProduits() {
  FraisCB->clear();
  for (const TEntreeProduit& e : modele_.ListeProduits()) FraisCB->addItem(e.Texte);
}

void TFrameVentil::afficher() {
  // The former value is put back at the end instead of false: a redraw caused by the model during
  // Initialiser() must not lower the flag while the lists are still being filled.
  const bool avant = remplissage_;
  remplissage_ = true;
  for (int r = 1; r <= VentilationModel::NombreLignes; ++r)
    for (int c = 0; c < VentilationModel::NombreColonnes; ++c) {
      const QString t = modele_.Cellule(c, r);
      // Cells that already show the right text are not written again, which spares the grid
      // needless updates.
      if (Grid->Cells(c, r) != t) Grid->SetCells(c, r, t);
    }
  // Moving the cursor raises currentRowChanged; with the flag up, acte() drops it and the model is
  // not asked to select the line it has just announced.
  if (Grid->Row() != modele_.LigneCourante()) Grid->SetCurrentCell(0, modele_.LigneCourante());
  const VentilationModel::TControles& k = modele_.Controles();
  if (BadgeVt->text() != k.Badge) BadgeVt->setText(k.Badge);
  // An individual missing from the list gives indexOf() = -1, hence position 0, "<Aucun>".
  NomPrenomVtLCB->setCurrentIndex(k.Individu ? individus_.indexOf(k.Individu) + 1 : 0);
  // No service, or one that is not in the list, leaves the combo blank.
  ComboService->setCurrentIndex(k.Service ? ComboService->findData(k.Service) : -1);
  // The other years' positions stand for any of their quarters: on a row of
  // another year, its own quarter is named.
  const TLigneVentil& ligne = modele_.Ligne(modele_.LigneCourante());
  for (int i : {0, 4}) {
    // Starts from the default caption, so a position renamed for one line gets its own name back
    // on the next. Before the lists are filled, value() returns an empty text and the count test
    // below prevents the write.
    QString texte = libellesTrimestres_.value(i);
    if (k.PositionTrimestre == i && ligne.Trimestre)
      texte = modele_.Selecteur().GetLibelleTrimestreAnnee(ligne.Trimestre, ligne.Annee);
    if (i < TrimestreVt->count() && TrimestreVt->itemText(i) != texte) TrimestreVt->setItemText(i, texte);
  }
  TrimestreVt->setCurrentIndex(k.PositionTrimestre);
  FTVt->setCurrentIndex(k.FT);
  CompteVt->setCurrentIndex(k.Compte ? CompteVt->findData(k.Compte) : 0);
  // The products depend on the model's current state, so the list is rebuilt at each redraw, and
  // before its position is set: clearing it afterwards would lose the selection.
  remplirProduits();
  FraisCB->setCurrentIndex(k.Produit);
  // With no service chosen yet, the quarter list stays in view, and so does the flat rate or
  // ticket list unless there is a single service.
  TrimestreVt->setVisible(k.TrimestreVisible || k.Service == 0);
  FraisCB->setVisible(k.ProduitsVisible);
  FTVt->setVisible(k.FTVisible || (k.Service == 0 && !modele_.ServiceUnique()));
  // What the user is typing stays as typed.
  if (!saisieMontant_ && MontantVt->text() != k.Montant) MontantVt->setText(k.Montant);
  TotalDetail->setText(modele_.TexteTotal());
  ButtonDisplaySolde->setVisible(modele_.PanneauTrimestresActif());
  remplissage_ = avant;
}

// ------------------------------------------------------------------ host operations

void TFrameVentil::Initialiser(int typeEnreg, TZylClientDataSet* lignes) {
  // Covers both the model's reset and the filling of the lists. A failure lowers the flag before
  // it goes on; otherwise the frame would ignore the user from then on.
  remplissage_ = true;
  try {
    modele_.Initialiser(typeEnreg, lignes);
    remplirListes();
  } catch (...) {
    remplissage_ = false;
    throw;
  }
  remplissage_ = false;
  afficher();
}

void TFrameVentil::SetEdition(bool edition, bool nouveau) {
  modele_.SetEdition(edition, nouveau);
  ActiverControles(PanelSaisie, edition);
  // A panel the user closed on the previous movement is offered again on the next one.
  panneauMasque_ = false;
  majPanneau();
}

void TFrameVentil::majPanneau() {
  bool visible = false;
  if (modele_.PanneauTrimestresVisible()) {
    // The load comes first because Solde() is asked about the individual just loaded. The panel
    // then shows if something is left to settle and the user has not closed it.
    PorteMonnaieNonSolderFrame1->Charger(modele_.IndividuCourant(), true);
    visible = !PorteMonnaieNonSolderFrame1->Solde() && !panneauMasque_;
  }
  PanelTrimestres->setVisible(visible);
}

void TFrameVentil::PorteMonnaieNonSolderFrame1ImageOpenClick() {
  PorteMonnaieNonSolderFrame1->Deplier(true, modele_.MontantAVentiler);
}

// These calls do not redraw by themselves: the display follows when the model reports a change.
void TFrameVentil::Vider() { modele_.Vider(); }
void TFrameVentil::AfficheDetail(int mouvement) { modele_.AfficheDetail(mouvement); }
void TFrameVentil::CopierDetail(int mouvement) { modele_.CopierDetail(mouvement); }

// Unlike acte(), this reloads the panel even when the individual is the same.
void TFrameVentil::SetIndividu(int individu) {
  modele_.SetIndividu(individu);
  majPanneau();
}

void TFrameVentil::SetMontant(Money montant) {
  modele_.SetMontant(montant);
  // The new amount is spread again over the quarters only while the panel is shown and unfolded;
  // the model has already received it in any case.
  if (PanelTrimestres->isVisible() && PorteMonnaieNonSolderFrame1->EstDeplie()) {
    try {
      PorteMonnaieNonSolderFrame1->SetMontant(montant);
    } catch (const std::exception&) {
      // The panel's spreading is a proposal: the receipt goes on without it.
    }
  }
}
void TFrameVentil::SetMontantService(int service, int ft, Money montant) {
  modele_.SetMontantService(service, ft, montant);
}
void TFrameVentil::SetTrimestreAnnee(int trimestre, int annee) { modele_.SetTrimestreAnnee(trimestre, annee); }

void TFrameVentil::Verifier() {
  try {
    modele_.Verifier();
  } catch (const TSaisieException& e) {
    // The model knows its controls by name only. An empty name, or one that no child bears, leaves
    // nothing to point at, and the original exception goes on unchanged.
    QWidget* controle = e.NomControle().isEmpty() ? nullptr : findChild<QWidget*>(e.NomControle());
    if (controle) throw TSaisieException(controle, MessageException(e));
    throw;
  }
}

void TFrameVentil::Enregistrer() { modele_.Enregistrer(); }

// ------------------------------------------------------------------ handlers

void TFrameVentil::GridSelectCell(int row) {
  // Row 0 holds the titles and is not a line of the model.
  if (row == 0) return;
  modele_.SelectionnerLigne(row);
}

void TFrameVentil::FraisCBClick() {
  if (remplissage_) return;
  // The position can be passed as it is, because remplirProduits() adds the products in the
  // model's own order.
  modele_.ChoisirProduit(FraisCB->currentIndex());
}

void TFrameVentil::ButtonDisplaySoldeClick() {
  if (!modele_.PanneauTrimestresActif()) return;
  // Works as a toggle: a visible panel is marked as closed and majPanneau() hides it; a hidden one
  // loses the mark and comes back if the individual still has something to settle.
  panneauMasque_ = PanelTrimestres->isVisible();
  majPanneau();
}
