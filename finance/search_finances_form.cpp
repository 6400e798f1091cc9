/*
 * Shows a dataset of money movements in a grid, lets the user reach one row by number, text or
 * period, and hands back the row chosen. The first show runs montrer, which attaches and filters
 * the dataset and enters the record number edit. Entering an edit makes its field ChampRecherche
 * and sorts on it; typing then moves the dataset's current row, and ValiderClick turns that row,
 * or a number typed, into IdChoisi and closes. Sorts added on the way are noted in trisCrees_,
 * because the dataset is not the form's own and closing must give it back without them.
 */
#include "finance/search_finances_form.h"
#include "app/data/cdm2.h"
#include "app/data/finances_selection.h"
#include "finance/mouvements.h"
#include "finance/ouvrir_mouvement.h"
#include "foundation/common/messages.h"
#include "foundation/data/dataset_utils.h"
#include "foundation/data/zyl_dataset.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/grid_search_support.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// The grid's columns: field and title.
const QList<TColonneGrille>& colonnes() {
  // The order matters: the constructor titles the five search edits with entries 0 to 4, and
  // TitreClick takes a grid section's number as an index here. Entries 5 and 6, the amount and the
  // date, have no edit and are sorted by their title alone.
  static const QList<TColonneGrille> c = {
      {S("ID"), S("N°Enregistrement"), 125}, {S("RECU"), S("N° Reçu"), 70},      {S("NOM_PRENOM"), S("Individu"), 180},
      {S("BADGE"), S("Badge"), 80},          {S("TIRE"), S("Tiré"), 150},         {S("MONTANT"), S("Montant"), 80},
      {S("DATE_ENCAISSEMENT"), S("Date"), 150}};
  return c;
}

// Gives -1 for a field the grid does not show; entrerEdit then labels the search with the raw
// field name.
int colonneDuChamp(const QString& champ) {
  for (int i = 0; i < colonnes().size(); ++i)
    if (colonnes()[i].FieldName.compare(champ, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QString dateLongue(DateTime d) { return QLocale().toString(d.toQDate(), S("dd MMM yyyy")); }

// The hourglass while the list is read again.
struct Sablier {
  // Tied to the scope, so the cursor comes back even when reading the list again throws.
  Sablier() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~Sablier() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

// Builds the controls and connects them without touching any dataset; the rows and dates come with
// SetDataSet and the first show. Slots that can throw are wrapped in GuardedSlot, which turns an
// error such as "valeur incorrecte" into a message.
TFSearchFinances::TFSearchFinances(QWidget* parent) : TFormModale(parent) {
  setObjectName(S("FSearchFinances"));
  setWindowTitle(S("Recherche d'un encaissement"));

  // The search edits: an edit's name after "Edit" is the field it searches.
  auto* recherche = new QGridLayout;
  labelSearch = new QLabel(this);
  labelSearch->setObjectName(S("labelSearch"));
  recherche->addWidget(labelSearch, 0, 0, 1, 5);
  // `colonne` is both the place in the layout and the index in colonnes(), and `nom` must be
  // "Edit" followed by the exact field name, since the field is cut out of it later.
  auto edit = [&](const char* nom, int colonne) {
    auto* titre = new QLabel(colonnes()[colonne].Title, this);
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(nom));
    // The filter sees the focus arrive, which is what makes this edit's field the one searched.
    e->installEventFilter(this);
    recherche->addWidget(titre, 1, colonne);
    recherche->addWidget(e, 2, colonne);
    // textEdited comes from the user's typing and not from setText() or clear(), so emptying the
    // other edits in colorer starts no search.
    connect(e, &QLineEdit::textEdited, this, [this, e](const QString& texte) {
      // mid(4) drops "Edit": "EditNOM_PRENOM" gives "NOM_PRENOM". Text emptied by the user leaves
      // the current row and Trouve as they were.
      if (!dataSet_ || e->objectName().mid(4) != ChampRecherche || texte.isEmpty()) return;
      try {
        // With a partial key and no regard to case, "dup" stops on "DUPONT". A lookup that throws
        // counts as nothing found, so typing is not interrupted by a message.
        Trouve = dataSet_->Locate(ChampRecherche, texte, LocateOption::CaseInsensitive | LocateOption::PartialKey);
      } catch (const std::exception&) {
        Trouve = false;
      }
    });
    return e;
  };
  EditID = edit("EditID", 0);
  EditRECU = edit("EditRECU", 1);
  EditNOM_PRENOM = edit("EditNOM_PRENOM", 2);
  EditBADGE = edit("EditBADGE", 3);
  EditTIRE = edit("EditTIRE", 4);
  auto bouton = [&](const char* nom, const QString& texte) {
    auto* b = new QPushButton(texte, this);
    b->setObjectName(QString::fromLatin1(nom));
    // Without autoDefault, Enter on a focused button is not a click: it goes up to keyPressEvent,
    // which validates.
    b->setAutoDefault(false);
    return b;
  };
  ButtonID = bouton("ButtonID", S("Trouver cet enregistrement"));
  ButtonRECU = bouton("ButtonRECU", S("Trouver cet enregistrement"));
  recherche->addWidget(ButtonID, 3, 0);
  recherche->addWidget(ButtonRECU, 3, 1);

  // The period.
  auto* periode = new QGroupBox(S("Sélectionner une période"), this);
  periode->setObjectName(S("GroupBoxPeriode"));
  DateBetweenPanel = new QWidget(periode);
  DateBetweenPanel->setObjectName(S("DateBetweenPanel"));
  DateDebut = new TZyldateEdit(DateBetweenPanel);
  DateDebut->setObjectName(S("DateDebut"));
  DateFin = new TZyldateEdit(DateBetweenPanel);
  DateFin->setObjectName(S("DateFin"));
  auto* entre = new QHBoxLayout(DateBetweenPanel);
  entre->setContentsMargins(0, 0, 0, 0);
  entre->addWidget(new QLabel(S("Date encaissement "), DateBetweenPanel));
  entre->addWidget(DateDebut);
  entre->addWidget(new QLabel(S("au"), DateBetweenPanel));
  entre->addWidget(DateFin);
  ButtonDateBetweenRefresh = bouton("ButtonDateBetweenRefresh", S("Actualiser"));
  ButtonCurrentYear = bouton("ButtonCurrentYear", S("Période par défaut"));
  DateSingle = new TZyldateEdit(periode);
  DateSingle->setObjectName(S("DateSingle"));
  ButtonSingleDateRefresh = bouton("ButtonSingleDateRefresh", S("Sélectionner cette date"));
  for (TZyldateEdit* d : {DateDebut, DateFin, DateSingle}) d->AjusterLargeur();
  auto* lignesPeriode = new QGridLayout(periode);
  lignesPeriode->addWidget(DateBetweenPanel, 0, 0);
  lignesPeriode->addWidget(ButtonDateBetweenRefresh, 0, 1);
  lignesPeriode->addWidget(ButtonCurrentYear, 0, 2);
  auto* jour = new QHBoxLayout;
  jour->addWidget(new QLabel(S("Le "), periode));
  jour->addWidget(DateSingle);
  jour->addStretch(1);
  lignesPeriode->addLayout(jour, 1, 0);
  lignesPeriode->addWidget(ButtonSingleDateRefresh, 1, 1);
  // The empty fourth column takes the spare width and keeps the buttons beside their dates.
  lignesPeriode->setColumnStretch(3, 1);
  LabelDate = new QLabel(this);
  LabelDate->setObjectName(S("LabelDate"));

  DBGrid1 = new TZyldbGrid(this);
  DBGrid1->setObjectName(S("DBGrid1"));
  DBGrid1->SetColonnes(colonnes());
  DBGrid1->SetReadOnly(true);
  DBGrid1->setToolTip(S("Cliquer sur le titre de la colonne pour trier sur cette colonne"));
  // The header emits sectionClicked only while its sections are clickable; TitreClick depends on
  // it.
  DBGrid1->horizontalHeader()->setSectionsClickable(true);

  Valider = new QPushButton(S("Valider"), this);
  Valider->setObjectName(S("Valider"));
  Annuler = new QPushButton(S("Annuler"), this);
  Annuler->setObjectName(S("Annuler"));
  Valider->setAutoDefault(false);
  Annuler->setAutoDefault(false);
  auto* bas = new QHBoxLayout;
  bas->addStretch(1);
  bas->addWidget(Valider);
  bas->addWidget(Annuler);

  auto* colonne = new QVBoxLayout(this);
  colonne->addLayout(recherche);
  colonne->addWidget(periode);
  colonne->addWidget(LabelDate);
  colonne->addWidget(DBGrid1, 1);
  colonne->addLayout(bas);
  resize(880, 560);

  connect(Valider, &QPushButton::clicked, this, GuardedSlot([this] { ValiderClick(); }));
  connect(Annuler, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
  // entrerEdit comes first because ValiderClick reads the number of the active edit alone. It
  // empties the other edits but keeps this one's text. With this edit blank, the current row is
  // taken.
  connect(ButtonID, &QPushButton::clicked, this, GuardedSlot([this] {
            entrerEdit(EditID);
            ValiderClick();
          }));
  connect(ButtonRECU, &QPushButton::clicked, this, GuardedSlot([this] {
            entrerEdit(EditRECU);
            ValiderClick();
          }));
  connect(DBGrid1, &QAbstractItemView::doubleClicked, this, GuardedSlot([this] { ValiderClick(); }));
  // The number received is the logical section, so it matches colonnes() whatever the order on
  // screen.
  connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
          GuardedSlot([this](int c) { TitreClick(c); }));
  connect(ButtonDateBetweenRefresh, &QPushButton::clicked, this, GuardedSlot([this] { PeriodeClick(); }));
  // editingFinished also comes when the focus leaves the edit, so tabbing out of a date applies
  // the period without the button.
  connect(DateDebut, &QDateEdit::editingFinished, this, GuardedSlot([this] { PeriodeClick(); }));
  connect(DateFin, &QDateEdit::editingFinished, this, GuardedSlot([this] { PeriodeClick(); }));
  connect(ButtonSingleDateRefresh, &QPushButton::clicked, this, GuardedSlot([this] { DateSingleClick(); }));
  connect(DateSingle, &QDateEdit::editingFinished, this, GuardedSlot([this] { DateSingleClick(); }));
  connect(ButtonCurrentYear, &QPushButton::clicked, this, GuardedSlot([this] { ButtonCurrentYearClick(); }));
}

// Covers a form destroyed without going through done; after done the list of sorts is empty and
// oublierTris returns at once. The grid is detached while it still exists.
TFSearchFinances::~TFSearchFinances() {
  oublierTris();
  DBGrid1->SetDataSet(nullptr);
}

// The central selection, provided the attached dataset is the very one it manages; null otherwise,
// so that searching another dataset does not change the central period or filter.
TFinancesSelection* TFSearchFinances::selection() const {
  TCDM2* c = CDM2();
  if (!c || !c->Selection || !dataSet_) return nullptr;
  return static_cast<DataSet*>(c->Selection->DataSet) == dataSet_.data() ? c->Selection : nullptr;
}

QList<QLineEdit*> TFSearchFinances::edits() const { return {EditID, EditRECU, EditNOM_PRENOM, EditBADGE, EditTIRE}; }

void TFSearchFinances::SetDataSet(DataSet* dataSet) {
  // Not owned: the QPointer becomes null if the dataset is destroyed first, hence the tests on
  // dataSet_ throughout.
  dataSet_ = dataSet;
  DBGrid1->SetDataSet(dataSet);
}

int TFSearchFinances::Afficher(DataSet* dataSet, bool modal) {
  SetDataSet(dataSet);
  if (modal) return exec();
  show();
  return 0;
}

int TFSearchFinances::Rechercher(DataSet* dataSet, const QString&, bool modal, int) { return Afficher(dataSet, modal); }

bool TFSearchFinances::RechercherMouvement(int typeEnreg) {
  TFSearchFinances form;
  // The property does two jobs: montrer reads it to attach and filter the central dataset, and
  // done reads it to open the movement's window. A search started without it just reports the
  // choice.
  form.setProperty("TypeMouvement", typeEnreg);
  return form.exec() == ModalResult::mrOk;
}

void TFSearchFinances::showEvent(QShowEvent* event) {
  TFormModale::showEvent(event);
  // A window can be shown several times; preparing it again would reset the period and the edit in
  // use.
  if (montre_) return;
  montre_ = true;
  montrer();
}

void TFSearchFinances::montrer() {
  const QVariant type = property("TypeMouvement");
  if (type.isValid() && CDM2()) {
    // Attached before selection() is called, since that gives null without a dataset.
    if (!dataSet_) SetDataSet(&CDM2()->FinancesCDS);
    if (TFinancesSelection* s = selection()) s->SetTypeEnreg(quint8(type.toInt()));
  }
  if (TFinancesSelection* s = selection()) {
    // A selection narrowed to one row, one receipt or one individual, or
    // closed, is the period's again.
    s->RetablirSelection();
    DateDebut->SetDate(s->DateDebut);
    DateFin->SetDate(s->DateFin);
    setWindowTitle(S("Recherche d'un ") + DesignationTypeEnreg(s->TypeEnregFiltre));
  } else if (dataSet_ && !dataSet_->Active()) {
    // A dataset outside the central selection must be open here, as entrerEdit sorts active
    // datasets only.
    dataSet_->Open();
  }
  DateSingle->SetDate(DateTime::now().datePart());
  afficherPeriode();
  // Emptied so that entrerEdit does not take the field as already active. The focus set afterwards
  // calls entrerEdit again, which then returns early instead of reversing the sort.
  ChampRecherche.clear();
  entrerEdit(EditID);
  EditID->setFocus();
}

bool TFSearchFinances::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn)
    if (auto* e = qobject_cast<QLineEdit*>(watched); e && edits().contains(e)) entrerEdit(e);
  return TFormModale::eventFilter(watched, event);
}

void TFSearchFinances::entrerEdit(QLineEdit* edit) {
  const QString champ = edit->objectName().mid(4);
  // Coming back to the same edit must change nothing: a second toggle would reverse the sort.
  if (champ == ChampRecherche) return;
  ChampRecherche = champ;
  if (dataSet_ && dataSet_->Active()) {
    // Asked before the toggle, which adds a definition named after the field. Only a definition
    // absent until now is ours to remove on closing.
    const bool nouveau = dataSet_->IndexDefs().Find(champ) == nullptr;
    if (ToggleDataSetSort(*dataSet_, champ) && nouveau) trisCrees_ << champ;
  }
  colorer(edit);
  const int colonne = colonneDuChamp(champ);
  GridSearch::ColorerColonneRecherche(*DBGrid1, colonne, palette().color(QPalette::Highlight).lighter(170));
  labelSearch->setText(S("Rechercher par : ") + (colonne >= 0 ? colonnes()[colonne].Title : champ));
}

void TFSearchFinances::colorer(QLineEdit* active) {
  for (QLineEdit* e : edits()) {
    QPalette p = e->palette();
    if (e == active) {
      p.setColor(QPalette::Base, palette().color(QPalette::Highlight).lighter(170));
    } else {
      p.setColor(QPalette::Base, palette().color(QPalette::Base));
      // One criterion at a time: the edits left behind lose their text.
      e->clear();
    }
    e->setPalette(p);
  }
}

// Sorting by a title leaves ChampRecherche alone, so the edits go on searching the same field.
void TFSearchFinances::TitreClick(int colonne) {
  if (!dataSet_ || colonne < 0 || colonne >= colonnes().size()) return;
  const QString champ = colonnes()[colonne].FieldName;
  const bool nouveau = dataSet_->IndexDefs().Find(champ) == nullptr;
  if (!dataSet_->Active() || !ToggleDataSetSort(*dataSet_, champ)) {
    AfficheMessage(S("Il est impossible d'effectuer un tri sur cette colonne"));
    return;
  }
  if (nouveau) trisCrees_ << champ;
}

// A number typed in the active ID or RECU edit is looked up first; for the other fields, or a
// blank number, the current row is the choice, typing having already moved to it.
void TFSearchFinances::ValiderClick() {
  TFinancesSelection* s = selection();
  if (ChampRecherche == QLatin1String("ID") && !EditID->text().trimmed().isEmpty()) {
    bool ok = false;
    const int id = EditID->text().trimmed().toInt(&ok);
    if (!ok) throw Error(S("valeur incorrecte"));
    // The selection can find a record outside the period shown and then holds that row alone; a
    // plain dataset is searched among its loaded rows.
    const bool trouve = s ? s->LocaliserId(id) : (dataSet_ && dataSet_->Locate(S("ID"), id));
    if (!trouve) {
      AfficheMessage(S("Aucun enregistrement ne correspond à ce numéro d'enregistrement"));
      // Brings the period's rows back after the failed lookup; returning without a modal result
      // keeps the search open.
      if (s) s->Recharger();
      EditID->setFocus();
      return;
    }
  } else if (ChampRecherche == QLatin1String("RECU") && !EditRECU->text().trimmed().isEmpty()) {
    bool ok = false;
    const int recu = EditRECU->text().trimmed().toInt(&ok);
    if (!ok) throw Error(S("valeur incorrecte"));
    const bool trouve = s ? s->LocaliserRecu(recu) : (dataSet_ && dataSet_->Locate(S("RECU"), recu));
    if (!trouve) {
      AfficheMessage(S("Aucun enregistrement ne correspond à ce numéro de Reçu"));
      if (s) s->Recharger();
      EditRECU->setFocus();
      return;
    }
  }
  if (!dataSet_) return;
  try {
    IdChoisi = dataSet_->FieldByName(S("ID")).AsInteger();
  } catch (const std::exception&) {
    // A dataset that cannot give an ID has no row to choose, so the search ends as cancelled.
    SetModalResult(ModalResult::mrCancel);
    return;
  }
  SetModalResult(ModalResult::mrOk);
}

// Reads the date edits, not the selection, so callers must update the edits first.
void TFSearchFinances::afficherPeriode() {
  const DateTime debut = DateDebut->Date(), fin = DateFin->Date();
  LabelDate->setText(S("Mouvements du : \"") + dateLongue(debut) + S("\"  au  \"") + dateLongue(fin) + S("\""));
}

void TFSearchFinances::PeriodeClick() {
  if (TFinancesSelection* s = selection()) s->SetPeriode(DateDebut->Date(), DateFin->Date());
  afficherPeriode();
}

void TFSearchFinances::DateSingleClick() {
  const DateTime jour = DateSingle->Date();
  DateDebut->SetDate(jour);
  DateFin->SetDate(jour);
  if (TFinancesSelection* s = selection()) s->SetPeriode(jour, jour);
  afficherPeriode();
}

void TFSearchFinances::ButtonCurrentYearClick() {
  if (TFinancesSelection* s = selection()) {
    s->PeriodeParDefaut();
    s->Recharger();
    // The default bounds are worked out by the selection, so the edits are filled from it
    // afterwards.
    DateDebut->SetDate(s->DateDebut);
    DateFin->SetDate(s->DateFin);
  }
  afficherPeriode();
}

void TFSearchFinances::Recharger() {
  if (!dataSet_) return;
  Sablier sablier;
  ReopenKeepingId(*dataSet_);
  // Reset drops the filter (the kind) and the sort: every kind, in the
  // order the query gives.
  if (auto* z = dynamic_cast<IZylDataset*>(dataSet_.data())) z->Reset();
  dataSet_->IndexDefs().Clear();
  dataSet_->SetIndexName(QString());
  // The definitions are all gone, so nothing is left for oublierTris to remove.
  trisCrees_.clear();
  dataSet_->Open();
  dataSet_->First();
  // Lets the next edit entered pass the early return in entrerEdit and sort afresh.
  ChampRecherche.clear();
}

// Rebuilds the definitions without those noted in trisCrees_, then settles the current sort:
// dropped if it was one of them, refreshed if it stays.
void TFSearchFinances::oublierTris() {
  if (!dataSet_ || trisCrees_.isEmpty()) return;
  IndexDefList& defs = dataSet_->IndexDefs();
  QList<IndexDef> gardes;
  for (int i = 0; i < defs.Count(); ++i)
    if (!trisCrees_.contains(defs[i].name, Qt::CaseInsensitive)) gardes << defs[i];
  // Read before the definitions are cleared, to know which sort was in force.
  const QString courant = dataSet_->IndexName();
  defs.Clear();
  // Add takes no descending fields, so they are copied onto the definition it returns.
  for (const IndexDef& d : gardes) defs.Add(d.name, d.fields, d.options).descFields = d.descFields;
  trisCrees_.clear();
  // A sort made here, or on a field the dataset no longer has, goes.
  const IndexDef* def = courant.isEmpty() ? nullptr : defs.Find(courant);
  // With "MONTANT" current and made here, Find gives null and the sort is dropped. A kept
  // definition on "A;B" stays current if both A and B still exist.
  bool champsPresents = def != nullptr;
  if (def)
    for (const QString& f : def->fields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
      if (!dataSet_->FindField(f)) champsPresents = false;
  if (!courant.isEmpty() && !champsPresents) dataSet_->SetIndexName(QString());
  else if (!courant.isEmpty()) dataSet_->RefreshIndex();
}

void TFSearchFinances::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    // Called at once through the guard, because an exception must not leave a Qt event handler.
    GuardedSlot([this] { ValiderClick(); })();
    return;
  }
  if (key == Qt::Key_F5) {
    GuardedSlot([this] { Recharger(); })();
    return;
  }
  if (key == Qt::Key_Pause && (event->modifiers() & Qt::ControlModifier)) {
    SetModalResult(ModalResult::mrCancel);
    return;
  }
  TFormModale::keyPressEvent(event);
}

void TFSearchFinances::done(int result) {
  oublierTris();
  int type = 0, id = 0;
  // Opening a window needs the kind given by the menu, a validated choice and a row to read.
  const bool ouvrir = result == ModalResult::mrOk && property("TypeMouvement").isValid() && dataSet_ &&
                      dataSet_->Active() && !dataSet_->IsEmpty();
  if (ouvrir) {
    try {
      type = dataSet_->FieldByName(S("TYPE_ENREG")).AsInteger();
      id = dataSet_->FieldByName(S("ID")).AsInteger();
    } catch (const std::exception&) {
      // Without a readable kind nothing is opened, though the search still closes as validated.
      type = 0;
    }
  }
  TFormModale::done(result);
  // The movement found opens in the window of its kind once the search is closed.
  if (ouvrir && type != 0) OuvrirMouvementParType(type, id);
}
