/*
 * Lists pre-encaissements in a grid to validate, delete, sort and print them, with a second dialog
 * that edits the number of passages allowed per régime. The main window works on dm_->CDS, where a
 * null FINANCES marks a row still to be validated; its slots act on that dataset or call the
 * module, then the caption and total are worked out again. FormCreate must come first, since it
 * opens the list and hooks dm_->OnChange, then FormShow, which sets the filter ValiderTout relies
 * on. The threshold dialog holds its edits in its own CDS until Valider applies them, which
 * closing also triggers.
 */
#include "finance/pre_encaissement_form.h"
#include "app/session/droits_actions.h"
#include "app/session/form_pass.h"
#include "app/window_classes.h"
#include "finance/pre_encaissement_dm.h"
#include "foundation/common/input_helpers.h"
#include "foundation/common/messages.h"
#include "foundation/data/dataset_utils.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/logger.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "foundation/ui/skin_unit.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/ui/dataset_model.h"
#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>
#include <set>

namespace {

// The parent owns the button and deletes it. nom is read as Latin-1, so keep it plain ASCII,
// unlike the accented caption.
QPushButton* bouton(const QString& texte, const char* nom, QWidget* parent) {
  auto* b = new QPushButton(texte, parent);
  b->setObjectName(QString::fromLatin1(nom));
  return b;
}

// The IDs of the rows the grid shows selected, in the grid's order.
QList<int> idsSelectionnes(TZyldbGrid* grille) {
  // An inactive dataset, or a grid without a selection model, gives an empty list, which the
  // caller takes as nothing to do.
  QList<int> ids;
  DataSet* ds = grille->GetDataSet();
  if (!ds || !ds->Active() || !grille->selectionModel()) return ids;
  // Qt gives selectedRows in no promised order; the set sorts the row numbers, so a selection made
  // as 5, 2, 3 is read as 2, 3, 5.
  std::set<int> lignes;
  for (const QModelIndex& i : grille->selectionModel()->selectedRows()) lignes.insert(i.row());
  // Grid rows serve directly as record indexes, counted from 0. ValueAt reads them without moving
  // the current row, and the range test drops a row number beyond the records now present.
  const Field& id = ds->FieldByName(S("ID"));
  for (int ligne : lignes)
    if (ligne >= 0 && ligne < ds->RecordCount()) ids << ds->ValueAt(ligne, id).toInt();
  return ids;
}
}  // namespace

// Held in a replaceable function so that the password question can be swapped without touching
// Configuration, which takes an empty function as a refusal.
std::function<bool()> TPreEncaissementForm::DemanderMotPasse = [] { return DemanderMotPasseMemorise(QString()); };

QString TPreEncaissementForm::Caption(int nombre) {
  return QStringLiteral("Pré-encaissement à valider : ") + QString::number(nombre);
}

// Only builds widgets and connections; no data is read before FormCreate. dm_ is obtained from
// GetPreEncaissementDM and not deleted here, so the form merely borrows it.
TPreEncaissementForm::TPreEncaissementForm(const Creation& creation)
    : TFrmModele(creation), dm_(GetPreEncaissementDM()) {
  setObjectName(QStringLiteral("PreEncaissementForm"));
  setWindowTitle(Caption(0));
  CleAide = QStringLiteral("Pre-encaissements.htm");

  auto* racine = new QVBoxLayout(this);
  auto* haut = new QHBoxLayout;
  CheckBoxValides = new QCheckBox(QStringLiteral("Afficher aussi les pré-encaissements validés après le"), this);
  CheckBoxValides->setObjectName(QStringLiteral("CheckBoxValides"));
  LabelDate = new QLabel(this);
  LabelDate->setObjectName(QStringLiteral("LabelDate"));
  DateDebut = new TZyldateEdit(this);
  DateDebut->setObjectName(QStringLiteral("DateDebut"));
  DateDebut->AjusterLargeur();
  haut->addWidget(CheckBoxValides);
  haut->addWidget(DateDebut);
  haut->addStretch(1);
  racine->addLayout(haut);

  Grille = new TZyldbGrid(this);
  Grille->setObjectName(QStringLiteral("Grille"));
  Grille->SetReadOnly(true);
  Grille->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grille->setSelectionMode(QAbstractItemView::ExtendedSelection);
  Grille->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grille->setMinimumSize(990, 320);
  racine->addWidget(Grille, 1);

  LabelTotal = new QLabel(this);
  LabelTotal->setObjectName(QStringLiteral("LabelTotal"));
  LabelTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  racine->addWidget(LabelTotal);

  auto* boutons = new QGridLayout;
  BtnValider = bouton(QStringLiteral("Valider le pré-encaissement sélectionné"), "BtnValider", this);
  BtnValiderTout = bouton(QStringLiteral("Valider tous les pré-encaissements"), "BtnValiderTout", this);
  BtnSupprimer = bouton(QStringLiteral("Supprimer le pré-encaissement sélectionné"), "BtnSupprimer", this);
  BtnSupprimerSelection =
      bouton(QStringLiteral("Supprimer les pré-encaissements sélectionnés"), "BtnSupprimerSelection", this);
  BtnRafraichir = bouton(QStringLiteral("Rafraichir (F5)"), "BtnRafraichir", this);
  BtnImprimer = bouton(QStringLiteral("Imprimer la liste"), "BtnImprimer", this);
  BtnConfiguration = bouton(QStringLiteral("Seuil par régime"), "BtnConfiguration", this);
  BtnFermer = bouton(QStringLiteral("Fermer"), "BtnFermer", this);
  boutons->addWidget(BtnValider, 0, 0);
  boutons->addWidget(BtnValiderTout, 0, 1);
  boutons->addWidget(BtnRafraichir, 0, 2);
  boutons->addWidget(BtnConfiguration, 0, 3);
  boutons->addWidget(BtnSupprimer, 1, 0);
  boutons->addWidget(BtnSupprimerSelection, 1, 1);
  boutons->addWidget(BtnImprimer, 1, 2);
  boutons->addWidget(BtnFermer, 1, 3);
  racine->addLayout(boutons);

  // GuardedSlot wraps the handlers that touch data, so what they throw, as ValiderTout does when
  // it rethrows, is dealt with there rather than escaping into Qt's event loop.
  connect(BtnValider, &QPushButton::clicked, this, GuardedSlot([this] { ValiderSelection(); }));
  connect(Grille, &QAbstractItemView::doubleClicked, this, GuardedSlot([this] { ValiderSelection(); }));
  connect(BtnValiderTout, &QPushButton::clicked, this, GuardedSlot([this] { ValiderTout(); }));
  connect(BtnSupprimer, &QPushButton::clicked, this, GuardedSlot([this] { SupprimerSelection(); }));
  connect(BtnSupprimerSelection, &QPushButton::clicked, this,
          GuardedSlot([this] { SupprimerLignesSelectionnees(); }));
  connect(BtnRafraichir, &QPushButton::clicked, this, GuardedSlot([this] { RafraichirMaster(); }));
  connect(BtnImprimer, &QPushButton::clicked, this, GuardedSlot([this] { ImprimerListe(); }));
  connect(BtnConfiguration, &QPushButton::clicked, this, GuardedSlot([this] { Configuration(); }));
  connect(BtnFermer, &QPushButton::clicked, this, [this] { close(); });
  // clicked reacts to the user alone, not to setChecked. FormShow and ValiderTout depend on this:
  // they change the box in code and call AppliquerFiltre themselves at the moment they choose.
  connect(CheckBoxValides, &QCheckBox::clicked, this, GuardedSlot([this] { AppliquerFiltre(); }));
  connect(DateDebut, &QDateEdit::dateChanged, this, GuardedSlot([this] { DateDebutChange(); }));
  Grille->horizontalHeader()->setSectionsClickable(true);
  // The clicked section is turned into a field through the grid's model, so the sort follows the
  // column shown there; a section with no field behind it is ignored.
  connect(Grille->horizontalHeader(), &QHeaderView::sectionClicked, this, GuardedSlot([this](int section) {
            DataSet& ds = dm_->CDS;
            if (!ds.Active() || !Grille->Modele()) return;
            if (Field* f = Grille->Modele()->FieldAt(section)) ToggleDataSetSort(ds, f->FieldName());
          }));
}

// Enter on the grid does the same as a double click. Returning true keeps the key from the grid
// itself; other keys and other widgets go on to the base class.
bool TPreEncaissementForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && watched == Grille) {
    const int touche = static_cast<QKeyEvent*>(event)->key();
    if (touche == Qt::Key_Return || touche == Qt::Key_Enter) {
      // Called on the spot through GuardedSlot so that an exception is handled as it is for the
      // connected buttons; Qt does not support exceptions leaving an event handler.
      GuardedSlot([this] { ValiderSelection(); })();
      return true;
    }
  }
  return TFrmModele::eventFilter(watched, event);
}

// Gives the module back the listener saved by FormCreate. The one installed there captures this,
// and calling it once the form is gone would use a destroyed object.
TPreEncaissementForm::~TPreEncaissementForm() {
  if (dm_) dm_->OnChange = std::move(ecouteAvant_);
}

void TPreEncaissementForm::FormCreate() {
  TFrmModele::FormCreate();
  {
    // Without the blocker, setting the date would emit dateChanged and run DateDebutChange,
    // reading the list once there and again just below.
    const QSignalBlocker sansSignal(DateDebut);
    DateDebut->SetDate(dm_->DateDebut);
  }
  dm_->OuvrirPreEncaissements();
  Grille->SetDataSet(&dm_->CDS);
  Grille->SetColonnes({{S("NomPrenom"), QStringLiteral("Individu"), 180},
                       {S("badge"), QStringLiteral("Badge"), 60},
                       {S("DATE_PRE"), QStringLiteral("Date pré-enc"), 145},
                       {S("serviceStr"), QStringLiteral("Ventilation"), 140},
                       {S("MONTANT"), QStringLiteral("Montant"), 80},
                       {S("DATE_TRAITEMENT"), QStringLiteral("Date traitement"), 145},
                       {S("FINANCES"), QStringLiteral("Id encais."), 70},
                       {S("NPASSAGE"), QStringLiteral("N passages"), 80},
                       {S("NPassageMax"), QStringLiteral("Seuil"), 50}});
  // The earlier listener is kept and called after our own, so another user of the module still
  // hears of changes. The destructor relies on this saved copy.
  ecouteAvant_ = dm_->OnChange;
  dm_->OnChange = [this] {
    MajCaption();
    if (ecouteAvant_) ecouteAvant_();
  };
  MajCaption();
}

void TPreEncaissementForm::FormShow() {
  TFrmModele::FormShow();
  // Each showing starts with the pending rows only, whatever the box held before.
  CheckBoxValides->setChecked(false);
  AppliquerFiltre();
}

void TPreEncaissementForm::AppliquerSkin() { ApplySkinToForm(this, QStringLiteral("FormParent")); }

// Safe to call at any time: with the dataset closed the count is 0 and the total is left blank.
void TPreEncaissementForm::MajCaption() {
  DataSet& ds = dm_->CDS;
  int pending = 0;
  if (ds.Active()) {
    // The caption counts the pending ones whatever the box shows.
    const Field& finances = ds.FieldByName(S("FINANCES"));
    // With the filter on, the visible rows are exactly the pending ones, so their number is
    // enough. With it off they are counted one by one: 10 rows of which 4 have a FINANCES value
    // give 6. This holds only while AppliquerFiltre keeps its condition on FINANCES.
    const bool filtre = ds.Filtered();
    if (!filtre) {
      for (int i = 0; i < ds.RecordCount(); ++i) {
        const QVariant v = ds.ValueAt(i, finances);
        if (!v.isValid() || v.isNull()) ++pending;
      }
    } else {
      pending = ds.RecordCount();
    }
  }
  setWindowTitle(Caption(pending));
  const Field* total = ds.Active() ? ds.FindField(S("total_montant")) : nullptr;
  LabelTotal->setText(QStringLiteral("Montant total : ") + (total ? total->DisplayText() : QString()));
}

void TPreEncaissementForm::AppliquerFiltre() {
  DataSet& ds = dm_->CDS;
  if (!ds.Active()) return;
  // The condition is set even when the box is ticked and the filter stays off, because ValiderTout
  // later switches it on without giving the text again.
  ds.SetFilter(S(" FINANCES is null "));
  ds.SetFiltered(!CheckBoxValides->isChecked());
  MajCaption();
}

void TPreEncaissementForm::DateDebutChange() {
  // The date goes into the module before the reopening, which takes no argument. The filter is
  // then applied again to the rows just read.
  dm_->DateDebut = DateDebut->Date();
  dm_->OuvrirPreEncaissements();
  AppliquerFiltre();
}

void TPreEncaissementForm::RafraichirMaster() {
  dm_->OuvrirPreEncaissements();
  AppliquerFiltre();
}

void TPreEncaissementForm::ValiderSelection() {
  // Covers the whole method: the action is declared against its domain and right before anything
  // else runs, as in the other methods that add or delete.
  const ActionEnCours action(DomaineEncaissements, ActionDroit::Ajouter);
  try {
    DataSet& ds = dm_->CDS;
    ds.CheckActive();
    if (ds.IsEmpty()) throw Error(QStringLiteral("aucune ligne"));
    const int id = ds.FieldByName(S("ID")).AsInteger();
    // An ID below 1 is not a stored row, so nothing opens and no message appears.
    if (id < 1) return;
    const Field& finances = ds.FieldByName(S("FINANCES"));
    // Opened over this row: the receipts window in pre-receipt mode reads
    // the module's current row.
    if (!finances.IsNull())
      OuvrirFenetreSurEnregistrement(QStringLiteral("TFEncaissement"), QStringLiteral("Encaissements"), 0,
                                     finances.AsInteger());
    else
      OuvrirFenetreSurEnregistrement(QStringLiteral("TFEncaissement"), QStringLiteral("Encaissements"), 3, id);
  } catch (const std::exception&) {
    AfficheMessage(QStringLiteral("sélectionner une ligne"));
  }
}

void TPreEncaissementForm::ValiderTout() {
  const ActionEnCours action(DomaineEncaissements, ActionDroit::Ajouter);
  if (!ConfirmerMessage(QStringLiteral("Confirmez vous la validation de tous les pré-encaissements ?"))) return;
  DataSet& ds = dm_->CDS;
  ds.CheckActive();
  // The IDs are copied before any validation, since the loop below cannot walk a list that is read
  // again at each turn. The filter is switched on just for this copy, then put back as it was.
  QList<int> enAttente;
  {
    const bool filtre = ds.Filtered();
    ds.SetFiltered(true);
    const Field& id = ds.FieldByName(S("ID"));
    for (int i = 0; i < ds.RecordCount(); ++i) enAttente << ds.ValueAt(i, id).toInt();
    ds.SetFiltered(filtre);
  }
  // Ticked so that the rows, once validated, stay visible when apres applies the filter;
  // setChecked alone does not refilter.
  CheckBoxValides->setChecked(true);
  // Ties EnableControls to the end of the scope, so the controls come back on whether the loop
  // finishes or throws.
  struct Suspendu {
    DataSet& ds;
    explicit Suspendu(DataSet& d) : ds(d) { ds.DisableControls(); }
    ~Suspendu() { ds.EnableControls(); }
  };
  auto apres = [this] {
    AppliquerFiltre();
    MajCaption();
  };
  try {
    // Lives inside the try block, so it is destroyed before apres runs on either path, and the
    // filter is reapplied with the controls enabled.
    Suspendu suspendu(ds);
    // Each validation reads the list again: the row is found again by its ID.
    for (int id : enAttente) {
      // The filter goes back on so that the search is among pending rows. An ID no longer found
      // there is passed over: with 12, 15 and 18 copied, if 15 has gone by its turn, 18 still
      // follows.
      ds.SetFiltered(true);
      if (!ds.Locate(S("ID"), id)) continue;
      dm_->ValiderPreEncaissement();
    }
  } catch (...) {
    // Rows validated before the failure remain so; the display is brought up to date first, then
    // the exception goes on to GuardedSlot.
    apres();
    throw;
  }
  apres();
}

// Acts on the dataset's current row through the module, not on the grid's multiple selection,
// which SupprimerLignesSelectionnees handles.
void TPreEncaissementForm::SupprimerSelection() {
  const ActionEnCours action(DomaineEncaissements, ActionDroit::Supprimer);
  DataSet& ds = dm_->CDS;
  if (!ds.Active() || ds.IsEmpty()) return;
  if (!ConfirmerMessage(QStringLiteral("Confirmez vous la suppression du pré-encaissement sélectionné ?"))) return;
  dm_->SupprimerPreEncaissement();
  MajCaption();
}

void TPreEncaissementForm::SupprimerLignesSelectionnees() {
  const ActionEnCours action(DomaineEncaissements, ActionDroit::Supprimer);
  DataSet& ds = dm_->CDS;
  if (!ds.Active() || ds.IsEmpty()) return;
  // Rows are remembered by ID, not by number, because each deletion shifts those below: with rows
  // 2 and 5 selected, deleting 2 turns 5 into 4.
  const QList<int> ids = idsSelectionnes(Grille);
  if (ids.isEmpty()) return;
  if (!ConfirmerMessage(QStringLiteral("Confirmez vous la suppression des pré-encaissements sélectionnés ?"))) return;
  try {
    for (int id : ids)
      if (ds.Locate(S("ID"), id)) ds.Delete();
    // One apply: the refused rows come back into the list.
    if (dm_->CDS.ApplyUpdates(0) > 0) throw Error(QString());
  } catch (const std::exception&) {
    // Drops the deletions still held locally, so the list does not hide rows that were not
    // removed. The empty Error above needs no text, as the message here is fixed.
    if (dm_->CDS.ChangeCount() > 0) dm_->CDS.CancelUpdates();
    AfficheMessage(QStringLiteral("Impossible de supprimer les pré-encaissement"));
  }
  // These deletions do not pass through SupprimerPreEncaissement, so the module's listeners are
  // told here, after a failure as well.
  if (dm_->OnChange) dm_->OnChange();
  MajCaption();
}

void TPreEncaissementForm::ImprimerListe() {
  DataSet& ds = dm_->CDS;
  ds.CheckActive();
  // The current row is noted and restored after the report. RecNo counts from 1, hence the test
  // that skips 0, and a position past the end is ignored too.
  const int position = ds.RecNo();
  AfficherResultatDatasetColonnes(
      ds,
      {S("nomprenom"), S("badge"), S("DATE_PRE"), S("serviceStr"), S("montant"),
       S("Date_traitement"), S("Finances"), S("NPASSAGE"), S("NPassageMax")},
      {QStringLiteral("Individu"), QStringLiteral("Badge"), QStringLiteral("Date pré-enc"),
       QStringLiteral("Ventilation"), QStringLiteral("Montant"), QStringLiteral("Date_traitement"),
       QStringLiteral("Id encais."), QStringLiteral("N passages"), QStringLiteral("Seuil")},
      QStringLiteral("Liste des pré-encaissement"),
      QStringLiteral("Date : ") + DateTime::now().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
  if (position > 0 && position <= ds.RecordCount()) ds.SetRecNo(position);
}

void TPreEncaissementForm::Configuration() {
  if (!DemanderMotPasse || !DemanderMotPasse()) return;
  TPreEncaissementNPassagesForm seuil(this);
  // The result of exec is not examined, because the dialog can save its changes however it is
  // closed.
  seuil.exec();
  // The list shows the thresholds just set.
  RafraichirMaster();
}

// ------------------------------------------------------------------ threshold

TPreEncaissementNPassagesForm::TPreEncaissementNPassagesForm(QWidget* parent) : TFormModale(parent) {
  setObjectName(QStringLiteral("PreEncaissementNPassagesForm"));
  setWindowTitle(QStringLiteral("Pré-encaissement seuil"));
  BindToGlobalServer(CDS);
  CDS.SetText(TPreEncaissementDM::RequeteSeuils());
  CDS.Open();
  // Field settings come after Open, once the query has its fields. ID stays in the dataset but
  // hidden, and the régime name cannot be edited.
  CDS.FieldByName(S("ID")).Visible = false;
  CDS.FieldByName(S("DESIGNATION")).ReadOnly = true;
  // A number of passages typed in the grid: never below zero, as the spin edit.
  CDS.BeforePost = [](DataSet& ds) {
    const Field& nombre = ds.FieldByName(S("N_PRE_ENCAISSEMENT"));
    if (!nombre.IsNull() && nombre.AsInteger() < 0)
      throw Error(QStringLiteral("Le nombre de passages ne peut pas être négatif"));
  };

  auto* racine = new QVBoxLayout(this);
  LabelNote = new QLabel(QStringLiteral("Nombre de passages en droits épuisés autorisés pour un pré-encaissement "
                                        "en attente de validation"),
                         this);
  LabelNote->setObjectName(QStringLiteral("LabelNote"));
  LabelNote->setWordWrap(true);
  racine->addWidget(LabelNote);
  Grille = new TZyldbGrid(this);
  Grille->setObjectName(QStringLiteral("Grille"));
  Grille->SetDataSet(&CDS);
  Grille->SetColonnes({{S("DESIGNATION"), QStringLiteral("Régime"), 220, true},
                       {S("N_PRE_ENCAISSEMENT"), QStringLiteral("Nombre"), 70}});
  Grille->setMinimumSize(340, 260);
  racine->addWidget(Grille, 1);
  auto* tous = new QHBoxLayout;
  SpinNombre = new QSpinBox(this);
  SpinNombre->setObjectName(QStringLiteral("SpinNombre"));
  SpinNombre->setRange(0, 99);
  BtnTous = bouton(QStringLiteral("->"), "BtnTous", this);
  BtnTous->setToolTip(QStringLiteral("Appliquer ce nombre à tous les régimes"));
  tous->addWidget(SpinNombre);
  tous->addWidget(BtnTous);
  tous->addStretch(1);
  racine->addLayout(tous);
  auto* bas = new QHBoxLayout;
  BtnValider = bouton(QStringLiteral("Valider"), "BtnValider", this);
  BtnAnnuler = bouton(QStringLiteral("Annuler"), "BtnAnnuler", this);
  bas->addStretch(1);
  bas->addWidget(BtnValider);
  bas->addWidget(BtnAnnuler);
  racine->addLayout(bas);
  connect(BtnTous, &QPushButton::clicked, this, GuardedSlot([this] { AppliquerATous(); }));
  connect(BtnValider, &QPushButton::clicked, this, GuardedSlot([this] { Valider(); }));
  connect(BtnAnnuler, &QPushButton::clicked, this, GuardedSlot([this] { Annuler(); }));
}

TPreEncaissementNPassagesForm::~TPreEncaissementNPassagesForm() = default;

// Writes the spin box's number to each row, as local changes only; nothing is sent until Valider
// or the closing of the dialog. Each Post goes through the BeforePost check.
void TPreEncaissementNPassagesForm::AppliquerATous() {
  // Ends any edit under way in the grid before the loop starts moving from row to row.
  CDS.CheckBrowseMode();
  const int nombre = SpinNombre->value();
  const int position = CDS.RecNo();
  CDS.DisableControls();
  try {
    for (CDS.First(); !CDS.Eof(); CDS.Next()) {
      CDS.Edit();
      CDS.FieldByName(S("N_PRE_ENCAISSEMENT")).SetAsInteger(nombre);
      CDS.Post();
    }
  } catch (...) {
    // The controls are enabled again before rethrowing, otherwise the grid would stay frozen after
    // a refused row.
    CDS.EnableControls();
    throw;
  }
  CDS.EnableControls();
  if (position > 0) CDS.SetRecNo(position);
}

// Settles the row being edited, then sends the changes together. Any refusal becomes an exception,
// which GuardedSlot receives after a click and done writes to the log on closing.
void TPreEncaissementNPassagesForm::Valider() {
  CDS.CheckBrowseMode();
  QString refus;
  // Only the first refusal message is kept for the exception; Skip is answered for each refused
  // row.
  CDS.OnReconcileError = [&refus](ClientDataSet&, const UpdateError& e) {
    if (refus.isEmpty()) refus = e.message;
    return ReconcileAction::Skip;
  };
  const int refuses = CDS.ApplyUpdates(0);
  CDS.OnReconcileError = nullptr;
  if (refuses > 0) throw Error(refus);
}

// Two steps are needed: Cancel drops the row still being typed, CancelUpdates the rows already
// posted but not sent.
void TPreEncaissementNPassagesForm::Annuler() {
  if (CDS.IsEditing()) CDS.Cancel();
  CDS.CancelUpdates();
}

// Qt's accept and reject both end in done, and result is not tested before saving, so either way
// of closing sends the pending changes. To give them up, Annuler must have run first.
void TPreEncaissementNPassagesForm::done(int result) {
  // Closing keeps what was typed; a refusal only reaches the log.
  try {
    if (CDS.Active()) {
      // Settles a value still being typed first, so that ChangeCount takes it into account.
      CDS.CheckBrowseMode();
      if (CDS.ChangeCount() > 0) Valider();
    }
  } catch (const std::exception& e) {
    LogMessage(QStringLiteral("Pré-encaissement seuil : ") + MessageException(e), true, 1);
  }
  // Reached even after a logged failure, so a refused update does not keep the dialog open.
  TFormModale::done(result);
}

// Registers the window under its class name, with a function that builds it on demand from a mode
// and an id. It must run before anything asks for the window by that name.
void EnregistrerPreEncaissementForm() {
  FabriqueFenetre f;
  f.Genre = GenreFenetre::Editeur;
  f.Creer = [](int mode, int id) -> QWidget* {
    return TFrmModele::CreateAvecId<TPreEncaissementForm>(quint8(mode), id);
  };
  EnregistrerClasseFenetre(QStringLiteral("TPreEncaissementForm"), std::move(f));
}
