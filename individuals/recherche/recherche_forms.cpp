/*
 * Lets the user find an individual by badge, name, mail or filters, in two dialogs that share one
 * base. Typing goes to the search logic, which keeps its own texts; montrerEditions then copies
 * these back into the edits. The filter combos rebuild the list's filter, and ValiderRecherche
 * decides whether the dialog may end. TFRecherche works on the program's list and follows every
 * key for the badge reader, while TFRechercheIndiv can take a caller's list and collect several
 * individuals in a side list. The entry routines at the end show a dialog modally and copy its
 * result out; the shared instances live in QPointers until a reset or a request to recreate them.
 */
#include "individuals/recherche/recherche_forms.h"
#include "app/data/cdm.h"
#include "app/data/cdm2.h"
#include "app/session/droits_actions.h"
#include "platform/base/program_state.h"
#include "app/session/etab_selected.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/clavier_virtuel_form.h"
#include "foundation/ui/get_valeur_form.h"
#include "foundation/ui/list_box_items.h"
#include "foundation/ui/saisie_majuscules.h"
#include "foundation/ui/zyl_combo_box.h"
#include "foundation/ui/zyl_db_grid.h"
#include "foundation/ui/zyl_list_box.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// The field name serves twice: it names the filtered column, and TFRechercheIndiv looks it up in
// its list to decide whether the combo is enabled.
TZylDatasetComboBox* combo(QWidget* parent, const char* champ) {
  auto* c = new TZylDatasetComboBox(parent);
  c->SetFieldname(QString::fromLatin1(champ));
  c->SetNoChoiceAllowed(true);
  c->SetWithNoneSelection(true);
  return c;
}

QString selectionneOuVide(const TZylComboBox& c) { return c.Text(); }

}  // namespace

// ---------------------------------------------------------------- both dialogs

TFRechercheBase::TFRechercheBase(GenreRecherche genre, QWidget* parent)
    : TFormModale(parent), RechercheIndividu(genre) {
  // Builds what both dialogs share and loads no data. The derived constructors attach the list,
  // fill the combos and call Filtrer once everything is in place.
  auto* principal = new QVBoxLayout(this);
  auto* haut = new QHBoxLayout;
  principal->addLayout(haut);

  GroupeRecherche = new QGroupBox(QStringLiteral("Recherche"), this);
  auto* formRecherche = new QFormLayout(GroupeRecherche);
  EditBadge = new QLineEdit(GroupeRecherche);
  EditBadge->setObjectName(QStringLiteral("EditBadge"));
  // Digits only: the keypad's "+" and "-" belong to the side list.
  EditBadge->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), EditBadge));
  EditNom = new QLineEdit(GroupeRecherche);
  EditNom->setObjectName(QStringLiteral("EditNom"));
  SaisieMajuscules(EditNom);
  formRecherche->addRow(QStringLiteral("Badge"), EditBadge);
  formRecherche->addRow(QStringLiteral("Nom"), EditNom);
  PanelBadge2 = new QWidget(GroupeRecherche);
  auto* panel2 = new QFormLayout(PanelBadge2);
  panel2->setContentsMargins(0, 0, 0, 0);
  EditBadge2 = new QLineEdit(PanelBadge2);
  EditBadge2->setObjectName(QStringLiteral("EditBadge2"));
  EditBadge2->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), EditBadge2));
  panel2->addRow(QStringLiteral("Badge 2"), EditBadge2);
  formRecherche->addRow(PanelBadge2);
  // Hidden until a derived constructor has found that second badges are in use and that the list
  // has their column.
  PanelBadge2->hide();
  haut->addWidget(GroupeRecherche);

  GroupeFiltre = new QGroupBox(QStringLiteral("Filtre"), this);
  auto* formFiltre = new QFormLayout(GroupeFiltre);
  ComboBoxDivision = combo(GroupeFiltre, "division");
  ComboBoxRegime = combo(GroupeFiltre, "regime");
  ComboBoxStatut = combo(GroupeFiltre, "statut");
  ComboBoxEtablissement = combo(GroupeFiltre, "etablissement");
  formFiltre->addRow(QStringLiteral("Division"), ComboBoxDivision);
  formFiltre->addRow(QStringLiteral("Régime"), ComboBoxRegime);
  formFiltre->addRow(QStringLiteral("Statut"), ComboBoxStatut);
  formFiltre->addRow(QStringLiteral("Etabliss."), ComboBoxEtablissement);
  haut->addWidget(GroupeFiltre);

  centre_ = new QWidget(this);
  // Must stay a QHBoxLayout: TFRechercheIndiv casts it to that type to put its side list beside
  // the grid.
  auto* centre = new QHBoxLayout(centre_);
  centre->setContentsMargins(0, 0, 0, 0);
  Grille = new TZyldbGrid(centre_);
  Grille->SetReadOnly(true);
  Grille->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grille->setSelectionMode(QAbstractItemView::SingleSelection);
  centre->addWidget(Grille, 1);
  principal->addWidget(centre_, 1);

  boutons_ = new QHBoxLayout;
  BtnAjouter = new QPushButton(QStringLiteral("Ajouter"), this);
  BtnAnnuler = new QPushButton(QStringLiteral("Annuler"), this);
  BtnValider = new QPushButton(QStringLiteral("Valider"), this);
  // The position matters: TFRecherche inserts its Mail button at index 1, between this button and
  // the stretch.
  boutons_->addWidget(BtnAjouter);
  boutons_->addStretch(1);
  boutons_->addWidget(BtnAnnuler);
  boutons_->addWidget(BtnValider);
  principal->addLayout(boutons_);

  // textEdited reports typing only, so the setText calls in montrerEditions do not come back here
  // and start the search again.
  connect(EditNom, &QLineEdit::textEdited, this, [this](const QString& t) {
    NomChange(t);
    montrerEditions();
  });
  connect(EditBadge, &QLineEdit::textEdited, this, [this](const QString& t) {
    // The first argument tells the two badge edits apart: 0 for the main one, TagBadge2 for the
    // second.
    BadgeChange(0, t);
    montrerEditions();
  });
  connect(EditBadge2, &QLineEdit::textEdited, this, [this](const QString& t) {
    BadgeChange(TagBadge2, t);
    montrerEditions();
  });
  for (TZylDatasetComboBox* c : {ComboBoxDivision, ComboBoxRegime, ComboBoxStatut, ComboBoxEtablissement}) {
    // activated is emitted for a user's choice only. Code that changes a combo itself, as
    // eventFilter does, must call Filtrer afterwards.
    connect(c, &QComboBox::activated, this, [this] { Filtrer(); });
    c->installEventFilter(this);
  }
  // Ends with OK without going through ValiderRecherche, so neither its checks nor OnValider run
  // on this path.
  connect(BtnAjouter, &QPushButton::clicked, this, [this] {
    Ajouter();
    SetModalResult(ModalResult::mrOk);
  });
  connect(BtnAnnuler, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
  connect(BtnValider, &QPushButton::clicked, this, [this] { ValiderRecherche(); });
  connect(Grille, &QAbstractItemView::doubleClicked, this, [this] { doubleClic(); });
  connect(Grille->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
    // The clicked section is an index into the grid's columns: section 0 sorts on the first one,
    // BADGE in both dialogs. The bounds test covers a click outside the configured columns.
    if (section >= 0 && section < Grille->Colonnes().size()) TrierColonne(Grille->Colonnes()[section].FieldName);
  });

  // Read once and kept, so the filters installed here, the test in eventFilter and the cleanup in
  // the destructor agree even if the setting changes meanwhile.
  clavierVirtuel_ = GlobalIni() && GlobalIni()->utiliserClavierVirtuel;
  if (clavierVirtuel_) {
    EditBadge->installEventFilter(this);
    EditNom->installEventFilter(this);
  }
}

TFRechercheBase::~TFRechercheBase() {
  // The on-screen keyboard is a window of its own, so it is deleted along with the dialog that
  // used it.
  if (clavierVirtuel_) delete TFormClavierVirtuel::Instance();
}


void TFRechercheBase::chargerCombos(DataSet& divisions, DataSet& regimes, DataSet& statuts, DataSet& etablissements) {
  ComboBoxDivision->LoadDataset(divisions);
  ComboBoxRegime->LoadDataset(regimes);
  ComboBoxStatut->LoadDataset(statuts);
  ComboBoxEtablissement->LoadDataset(etablissements);
}

// Reads all four combos afresh, whichever one changed. The order passed is division,
// establishment, status, regime, which is not the order on screen. The Valider button is
// recomputed afterwards because the filter can change which rows remain.
void TFRechercheBase::Filtrer() {
  AppliquerFiltre({ComboBoxDivision->GetSQLCondition(false), ComboBoxEtablissement->GetSQLCondition(false),
                   ComboBoxStatut->GetSQLCondition(false), ComboBoxRegime->GetSQLCondition(false)});
  MajValider();
}

// Keeps the button in step with the search. ValiderRecherche uses this enabled state as its own
// gate, so a change to the list, filter or sort should be followed by this call.
void TFRechercheBase::MajValider() { BtnValider->setEnabled(ValidationPossible(listeLateraleVisible())); }

void TFRechercheBase::montrerEditions() {
  // Written back without a change event: these texts are the search's own.
  for (auto [edit, texte] : {std::pair{EditBadge, &TexteBadge}, std::pair{EditBadge2, &TexteBadge2},
                             std::pair{EditNom, &TexteNom}}) {
    // Equal texts are left alone because setText moves the cursor to the end and clears the undo
    // history, which would disturb someone typing in the middle of a name.
    if (edit->text() != *texte) edit->setText(*texte);
  }
}

void TFRechercheBase::ValiderRecherche() {
  // Enter and a double click arrive here without passing through the button, so its disabled state
  // has to be tested.
  if (!BtnValider->isEnabled()) return;
  ChoixFiltres choix;
  auto lire = [](const TZylComboBox& c) { return ChoixFiltre{selectionneOuVide(c), c.GetSelectedIntID()}; };
  choix.division = lire(*ComboBoxDivision);
  choix.regime = lire(*ComboBoxRegime);
  choix.statut = lire(*ComboBoxStatut);
  choix.etablissement = lire(*ComboBoxEtablissement);
  // -1 means there is no side list, which differs from 0, a visible but empty one. Three collected
  // individuals give 3.
  const Validation v = Valider(choix, listeLateraleVisible() ? entreesListeLaterale() : -1);
  // A refused badge keeps the dialog open with the focus on the edit to correct.
  if (v == Validation::BadgeInconnu) EditBadge->setFocus();
  if (v == Validation::Badge2Inconnu) EditBadge2->setFocus();
  if (v != Validation::Acceptee) return;
  // An opener that shows the dialog as a plain window sets OnValider and
  // keeps the window open; a modal showing closes with OK.
  if (OnValider) {
    // Only the result is set, so OnValider can read OK from the window while it stays open.
    setResult(ModalResult::mrOk);
    OnValider();
  } else {
    SetModalResult(ModalResult::mrOk);
  }
}

void TFRechercheBase::doubleClic() { ValiderRecherche(); }

// Montrer comes before montrerEditions so that texts it may change reach the edits, and the button
// is computed last. ModeFiche is read at each showing, so it must be set before the dialog is
// shown. Derived classes call this first, then adjust the buttons.
void TFRechercheBase::showEvent(QShowEvent* event) {
  TFormModale::showEvent(event);
  BtnAjouter->setVisible(ModeFiche);
  BtnAjouter->setEnabled(ModeFiche);
  BtnValider->setText(ModeFiche ? QStringLiteral("Ouvrir") : QStringLiteral("Valider"));
  Montrer();
  montrerEditions();
  MajValider();
}

// Closing the window and ending with a result both run Fermer before the base class acts. One
// closing may pass through both.
void TFRechercheBase::closeEvent(QCloseEvent* event) {
  Fermer();
  TFormModale::closeEvent(event);
}

void TFRechercheBase::done(int result) {
  Fermer();
  TFormModale::done(result);
}

void TFRechercheBase::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
    // Returns without calling the base class, whose default handling of Enter could click a button
    // instead.
    ValiderRecherche();
    return;
  case Qt::Key_F5:
    EffacerTri();
    MajValider();
    return;
  default:
    TFormModale::keyPressEvent(event);
  }
}

bool TFRechercheBase::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* combo = qobject_cast<TZylDatasetComboBox*>(watched);
    if (combo && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
      // Delete goes back to the combo's first entry. A change made by code emits no activated
      // signal, hence the explicit Filtrer, and returning true keeps the key from the combo.
      combo->setCurrentIndex(0);
      Filtrer();
      return true;
    }
  }
  // The edits are named because derived classes install this filter on every child widget. The
  // event is not consumed, so the edit still takes the focus normally.
  if (clavierVirtuel_ && event->type() == QEvent::FocusIn && (watched == EditBadge || watched == EditNom)) {
    TFormClavierVirtuel::Afficher(static_cast<QWidget*>(watched), -1, 300);
    TFormClavierVirtuel::PositionnerFormulaire(this, 300);
  }
  return TFormModale::eventFilter(watched, event);
}

// ---------------------------------------------------------------- TFRecherche

TFRecherche::TFRecherche(QWidget* parent) : TFRechercheBase(GenreRecherche::Recherche, parent) {
  setWindowTitle(QStringLiteral("Recherche"));
  setMinimumSize(585, 230);
  BtnMail = new QPushButton(QStringLiteral("Mail"), this);
  BtnMail->setFixedWidth(LargeurMailNormale);
  boutons_->insertWidget(1, BtnMail);
  connect(BtnMail, &QPushButton::clicked, this, [this] { RechercherParMail(); });
  // Another pupil highlighted in the list, by a key as by a click: the badge
  // typed no longer names the one chosen.
  connect(Grille, &TZyldbGrid::LigneChoisie, this, [this] {
    TexteBadge.clear();
    montrerEditions();
  });

  Tcdm* m = cdm();
  bool badge2 = false;
  if (m) {
    try {
      const Field* actif = m->ParamAppliSDS.Active() ? m->ParamAppliSDS.FindField(QStringLiteral("BADGE_TEMPO_ACTIF")) : nullptr;
      // The second badge needs three things: the settings are open, BADGE_TEMPO_ACTIF is 1, and
      // the list has a badge_tempo field. Any of them missing, or an exception while reading,
      // hides the edit and its column.
      badge2 = actif && actif->AsInteger() == 1 && m->ListIndividuCDS.FindField(QStringLiteral("badge_tempo"));
    } catch (const std::exception&) {
      badge2 = false;
    }
  }
  PanelBadge2->setVisible(badge2);
  QList<TColonneGrille> colonnes{{QStringLiteral("BADGE"), QStringLiteral("Badge"), 70}};
  if (badge2) colonnes << TColonneGrille{QStringLiteral("BADGE_TEMPO"), QStringLiteral("Badge2"), 70};
  colonnes << TColonneGrille{QStringLiteral("NomPrenom"), QStringLiteral("Nom"), 220}
           << TColonneGrille{QStringLiteral("DLDivision"), QStringLiteral("Division"), 90}
           << TColonneGrille{QStringLiteral("DLRegime"), QStringLiteral("Regime"), 90};
  BtnMail->setVisible(m && m->MailsResponsables);
  // Without the data module the dialog exists but has no list, columns or filters.
  if (!m) return;
  SetListe(&m->ListIndividuCDS);
  m->ListIndividuCDS.AfterScroll = nullptr;
  if (!m->ListIndividuCDS.Active()) m->ListIndividuCDS.Open();
  Grille->SetDataSet(&m->ListIndividuCDS);
  Grille->SetColonnes(colonnes);
  DataSet* statuts = nullptr;
  if (TCDM2* m2 = CDM2()) {
    statuts = &m2->StatutCDS;
  } else {
    // Used when the second data module does not exist. The dataset is held by a member, so it
    // outlives the constructor.
    statuts_ = std::make_unique<TZylClientDataSet>();
    BindToGlobalConnection(*statuts_);
    OuvrirStatutsRecherche(*statuts_);
    statuts = statuts_.get();
  }
  chargerCombos(m->DivisionCDS, m->RegimeCDS, *statuts, m->EtablissementCDS);
  // The dialog itself is included because it counts as the target when no child has the focus. The
  // loop covers only the widgets that exist now, so it has to follow their creation.
  installEventFilter(this);
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
  Filtrer();
}

TFRecherche::~TFRecherche() = default;

void TFRecherche::showEvent(QShowEvent* event) {
  TFRechercheBase::showEvent(event);
  // Replaces the visibility set by the base: besides ModeFiche, adding needs the right to add
  // individuals.
  BtnAjouter->setVisible(ModeFiche && DroitAccorde(DomaineFicheIndiv, ActionDroit::Ajouter));
  BtnMail->setFixedWidth(LargeurMail);
  BtnMail->setText(LegendeMail);
}

void TFRecherche::RechercherParMail() {
  // The mail search is reset before the prompt, so an empty answer leaves no earlier mail search
  // active. Width and caption are read again after RechercherMail, which may have changed them.
  ReinitialiserMail();
  BtnMail->setFixedWidth(LargeurMail);
  BtnMail->setText(QStringLiteral("mail"));
  const QString mail = SaisirTexte(QStringLiteral("Renseigner le mail"), QStringLiteral("Renseigner le mail"));
  if (mail.isEmpty()) return;
  RechercherMail(mail);
  BtnMail->setFixedWidth(LargeurMail);
  BtnMail->setText(LegendeMail);
  MajValider();
}

void TFRecherche::keyPressEvent(QKeyEvent* event) { TFRechercheBase::keyPressEvent(event); }

bool TFRecherche::eventFilter(QObject* watched, QEvent* event) {
  // Every key of the dialog, whichever control has the focus, feeds the
  // reader's buffer; it is counted where it arrives, the focused control,
  // not again when a control leaves it to its parents.
  if (event->type() == QEvent::KeyPress) {
    QWidget* cible = focusWidget() ? focusWidget() : this;
    auto* key = static_cast<QKeyEvent*>(event);
    // Keys without text, such as Shift or the arrows, are skipped. The event goes on to the base
    // class, so a digit reaches both the reader's buffer and the focused edit.
    if (watched == cible && !key->text().isEmpty()) ToucheClavier(key->text().at(0));
  }
  return TFRechercheBase::eventFilter(watched, event);
}

// ---------------------------------------------------------------- TFRechercheIndiv

TFRechercheIndiv::TFRechercheIndiv(DataSet* liste, QWidget* parent)
    : TFRechercheBase(GenreRecherche::RechercheIndiv, parent) {
  setWindowTitle(QStringLiteral("d"));
  setMinimumSize(493, 230);
  BtnAjouter->hide();

  PanelListe = new QWidget(centre_);
  auto* panel = new QVBoxLayout(PanelListe);
  panel->setContentsMargins(0, 0, 0, 0);
  auto* plusMoins = new QHBoxLayout;
  BtnPlus = new QPushButton(QStringLiteral("+"), PanelListe);
  BtnPlus->setToolTip(QStringLiteral("Ou appuyer sur touche + du clavier"));
  BtnMoins = new QPushButton(QStringLiteral("-"), PanelListe);
  BtnMoins->setToolTip(QStringLiteral("Ou appuyer sur touche -  du clavier"));
  plusMoins->addWidget(BtnPlus);
  plusMoins->addWidget(BtnMoins);
  panel->addLayout(plusMoins);
  ListBoxIndividus = new TZylDatasetListBox(PanelListe);
  ListBoxIndividus->setSelectionMode(QAbstractItemView::ExtendedSelection);
  panel->addWidget(ListBoxIndividus, 1);
  static_cast<QHBoxLayout*>(centre_->layout())->addWidget(PanelListe);
  // Starts hidden, for choosing a single individual; AfficherListe(true) turns the dialog into a
  // multiple choice.
  PanelListe->hide();
  connect(BtnPlus, &QPushButton::clicked, this, [this] { Plus(); });
  connect(BtnMoins, &QPushButton::clicked, this, [this] { Moins(); });

  const bool badge2 = BadgeTempoActifParam();

  const RequetesRechercheIndiv r = ConstruireRequetesRechercheIndiv(EtabSelected, badge2);
  // Each dataset needs its connection before OpenSQL. ListeCDS is bound as well but opened only
  // when the caller gave no list.
  for (TZylClientDataSet* ds : {&DivisionsCDS, &RegimesCDS, &EtablissementsCDS, &StatutsCDS, &ListeCDS})
    BindToGlobalConnection(*ds);
  DivisionsCDS.OpenSQL(r.divisions);
  RegimesCDS.OpenSQL(r.regimes);
  EtablissementsCDS.OpenSQL(r.etablissements);
  StatutsCDS.OpenSQL(r.statuts);
  if (liste) {
    // The caller's list is used through its pointer, not copied, so it must outlive the dialog.
    SetListe(liste);
  } else {
    ListeCDS.OpenSQL(r.liste);
    SetListe(&ListeCDS);
  }
  // A caller's list may lack a column the dialog searches or filters on:
  // that edit or filter is not offered (a filter on a column the list has
  // not would be refused, and every later one with it).
  const bool badge2Liste = badge2 && Liste()->FindField(QStringLiteral("badge_tempo"));
  PanelBadge2->setVisible(badge2Liste);
  for (TZylDatasetComboBox* c : {ComboBoxDivision, ComboBoxRegime, ComboBoxStatut, ComboBoxEtablissement})
    c->setEnabled(Liste()->FindField(c->Fieldname()) != nullptr);
  QList<TColonneGrille> colonnes{{QStringLiteral("BADGE"), QStringLiteral("Badge"), 70}};
  if (badge2Liste)
    colonnes << TColonneGrille{QStringLiteral("badge_tempo"), QStringLiteral("Badge2"), 70};
  colonnes << TColonneGrille{QStringLiteral("NOM"), QStringLiteral("Nom"), 120}
           << TColonneGrille{QStringLiteral("PRENOM"), QStringLiteral("Prenom"), 100}
           << TColonneGrille{QStringLiteral("DLDivision"), QStringLiteral("Division"), 80}
           << TColonneGrille{QStringLiteral("DLRegime"), QStringLiteral("Regime"), 80};
  Grille->SetDataSet(Liste());
  Grille->SetColonnes(colonnes);
  chargerCombos(DivisionsCDS, RegimesCDS, StatutsCDS, EtablissementsCDS);
  // The keypad's "+" and "-" reach the side list from whichever control has
  // the focus: an edit or the grid would take them as typed text.
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
  Filtrer();
}

TFRechercheIndiv::~TFRechercheIndiv() = default;

bool TFRechercheIndiv::eventFilter(QObject* watched, QEvent* event) {
  // Only keypad keys count, and only while the side list shows: the "+" of the main keyboard stays
  // ordinary text. Returning true keeps the character out of the focused edit.
  if (event->type() == QEvent::KeyPress && listeLateraleVisible()) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & Qt::KeypadModifier) {
      if (key->key() == Qt::Key_Plus) {
        Plus();
        return true;
      }
      if (key->key() == Qt::Key_Minus) {
        Moins();
        return true;
      }
    }
  }
  return TFRechercheBase::eventFilter(watched, event);
}

void TFRechercheIndiv::AfficherListe(bool visible) {
  PanelListe->setVisible(visible);
  MajValider();
}

// Tests isHidden rather than isVisible, which is false for every child until the dialog itself
// shows. AfficherListe is called before exec and needs the right answer at once.
bool TFRechercheIndiv::listeLateraleVisible() const { return !PanelListe->isHidden(); }

// The count is used by Valider alone. The button's state depends on whether the side list is
// visible, not on its length, so Plus and Moins need not refresh it.
int TFRechercheIndiv::entreesListeLaterale() const { return ListBoxIndividus->Items().Count(); }

void TFRechercheIndiv::Plus() { AjouterALaListe(ListBoxIndividus->Items()); }

void TFRechercheIndiv::Moins() {
  const QModelIndex courant = ListBoxIndividus->currentIndex();
  // With no current row, as in an empty list, nothing is removed.
  if (courant.isValid()) ListBoxIndividus->Items().Remove(courant.row());
}

// While individuals are being collected a double click adds the row instead of ending the dialog.
// The base's connection reaches this override through the virtual call.
void TFRechercheIndiv::doubleClic() {
  if (listeLateraleVisible()) Plus();
  else ValiderRecherche();
}

void TFRechercheIndiv::showEvent(QShowEvent* event) {
  TFRechercheBase::showEvent(event);
  // Hidden again at each showing because the base has just set its visibility from ModeFiche.
  BtnAjouter->hide();
  EditBadge->setFocus();
}

void TFRechercheIndiv::keyPressEvent(QKeyEvent* event) {
  // Handles keypad keys that reach the dialog itself, since the event filter is installed on its
  // children only.
  if ((event->modifiers() & Qt::KeypadModifier) && listeLateraleVisible()) {
    if (event->key() == Qt::Key_Plus) return Plus();
    if (event->key() == Qt::Key_Minus) return Moins();
  }
  TFRechercheBase::keyPressEvent(event);
}

void TFRechercheIndiv::ChoisirIndividuRecree(TIndivInfo& info) { ChoisirUnIndividu(true, info); }

// ---------------------------------------------------------------- entry routines

namespace {
// QPointers turn null when their dialog is deleted elsewhere, so the accessors then create a new
// one instead of using a dead pointer.
QPointer<TFRecherche> g_recherche;
QPointer<TFRechercheIndiv> g_rechercheIndiv;

template <class F>
void liberer(QPointer<F>& f) {
  delete f.data();
  f.clear();
}

// The search windows read the lists of the program's data modules: a new
// start of the program (a test's next case) makes them afresh.
const bool reinitialisation = [] {
  RegisterProgramStateReset([] {
    liberer(g_recherche);
    liberer(g_rechercheIndiv);
  });
  return true;
}();

// Shows the dialog modally and fills the record from its current row, or clears it.
void choisir(TFRechercheBase& f, TIndivInfo& info) {
  // Refusing means choosing nobody: the caller's record is cleared, not left as it was. The
  // caption says so and stays on a shared dialog, which is why the multiple-choice routines set it
  // back.
  f.BtnAnnuler->setText(QStringLiteral("Aucun"));
  if (f.exec() == ModalResult::mrOk) info = f.InfoCourante();
  else ViderIndivInfo(info);
}
}  // namespace

TFRecherche* FRecherche() {
  (void)reinitialisation;
  // Created on first use and then shared. The pointer returned is not the caller's to delete, and
  // it dies when an entry routine is asked to recreate the dialog.
  if (!g_recherche) g_recherche = new TFRecherche;
  return g_recherche;
}

TFRechercheIndiv* FRechercheIndiv() {
  (void)reinitialisation;
  if (!g_rechercheIndiv) g_rechercheIndiv = new TFRechercheIndiv;
  return g_rechercheIndiv;
}

void RechercherIndividu(bool recreer, TIndivInfo& info) {
  if (recreer) liberer(g_recherche);
  TFRecherche* f = FRecherche();
  // The search's texts and the edits are cleared separately, because clearing an edit by code
  // emits no textEdited and so would not reach the search.
  f->TexteBadge.clear();
  f->TexteNom.clear();
  f->EditBadge->clear();
  f->EditNom->clear();
  f->ConserverFiltre = false;
  choisir(*f, info);
  // The record has already been filled from the dialog, so it can be deleted here.
  if (recreer) liberer(g_recherche);
}

void ChoisirIndividu(DataSet& liste, TIndivInfo& info) {
  // A local dialog, so the caller's list is borrowed for this call only and the shared dialog
  // keeps its own. The side list is still hidden, as the constructor left it.
  TFRechercheIndiv f(&liste);
  f.resize(493, f.height());
  choisir(f, info);
}

void ChoisirUnIndividu(bool recreer, TIndivInfo& info) {
  if (recreer) liberer(g_rechercheIndiv);
  TFRechercheIndiv* f = FRechercheIndiv();
  // The shared dialog may still show the side list from an earlier multiple choice.
  f->AfficherListe(false);
  f->resize(493, f->height());
  choisir(*f, info);
  if (recreer) liberer(g_rechercheIndiv);
}

std::optional<QStringList> ChoisirIndividus(bool recreer) {
  if (recreer) liberer(g_rechercheIndiv);
  TFRechercheIndiv* f = FRechercheIndiv();
  f->AfficherListe(true);
  f->BtnAnnuler->setText(QStringLiteral("Annuler"));
  // Stays without a value when the user cancels, which lets callers tell that from an accepted
  // list. The IDs are taken before the dialog can be deleted.
  std::optional<QStringList> ids;
  if (f->exec() == ModalResult::mrOk) ids = f->ListBoxIndividus->Items().GetIDs();
  if (recreer) liberer(g_rechercheIndiv);
  return ids;
}

void ChoisirIndividusListBox(TZylDatasetListBox& liste, bool recreer) {
  if (recreer) liberer(g_rechercheIndiv);
  TFRechercheIndiv* f = FRechercheIndiv();
  f->AfficherListe(true);
  f->BtnAnnuler->setText(QStringLiteral("Annuler"));
  // The side list starts with the caller's entries, IDs and captions in the same order, so the
  // user edits the existing choice. The caller's list is rewritten only on OK; a cancel leaves it
  // untouched.
  f->ListBoxIndividus->Items().Assign(liste.Items().GetIDs(), liste.Items().GetCaptions());
  // The list's window may be closed while the search shows.
  const QPointer<TZylDatasetListBox> vivante(&liste);
  if (f->exec() == ModalResult::mrOk && vivante)
    liste.Items().Assign(f->ListBoxIndividus->Items().GetIDs(), f->ListBoxIndividus->Items().GetCaptions());
  if (recreer) liberer(g_rechercheIndiv);
}
