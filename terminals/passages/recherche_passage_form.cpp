/*
 * Loads the passages of one day into a dataset, sorts them on a clicked title, searches that
 * column by its beginning and keeps the ID of the row current at closing. The dataset's current
 * record is the state all of this shares: the grid selection moves it, the search stops on it and
 * the final ID is read from it. Rafraichir binds the model and its columns, so it has to run
 * before a column can be chosen, which showEvent sees to. The second widget keeps a sorted list of
 * distinct dates, and its rows match dates_ index for index.
 */
#include "terminals/passages/recherche_passage_form.h"
#include "app/data/cdm2.h"
#include "app/window_classes.h"
#include "foundation/common/messages.h"
#include "foundation/data/dataset_utils.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/skin_unit.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/index_def.h"
#include "platform/ui/dataset_model.h"
#include <QtCore/QLocale>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTableView>
#include <algorithm>

namespace {
// The low byte is the red one, the reverse of the usual RGB order: CouleurRecherche, 15793151 or
// 0xF0FBFF, gives red 255, green 251, blue 240.
QColor couleurBGR(int c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The columns of the list, by field: those the central list has.
const char* const Colonnes[][2] = {
    {"NomPrenom", "Nom"},        {"HEURE", "Heure"},          {"DesService", "Service"},
    {"DesPrestation", "Prestation"}, {"MONTANT", "Montant"},  {"DesRefus", "Refus"},
    {"DesTypeBadge", "Badge"},   {"DesTypePassage", "Type"},  {"MESSAGES", "Message"},
    {"ID", "ID"},
};
// The search column drawn in the search colour.
class DelegueColonne : public QStyledItemDelegate {
public:
  // The delegate keeps the address of the dialog's column number, not its value, so a new search
  // column needs a repaint and no new delegate. The number must stay alive as long as cells are
  // painted.
  DelegueColonne(QObject* parent, const int* colonne) : QStyledItemDelegate(parent), colonne_(colonne) {}

protected:
  // The base call comes first because it fills the whole option from the model, background
  // included; a brush set before it would be overwritten.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.column() == *colonne_) option->backgroundBrush = couleurBGR(TFRecherchePassage::CouleurRecherche);
  }

private:
  const int* colonne_;
};
}  // namespace

TFRecherchePassage::TFRecherchePassage(QWidget* parent, bool ouvrirFiche, DataSet* liste,
                                       std::function<void(DateTime)> ouvrir)
    : QDialog(parent), liste_(liste), ouvrir_(std::move(ouvrir)), ouvrirFiche_(ouvrirFiche) {
  setObjectName(S("FRecherchePassage"));
  setWindowTitle(S("Liste des passages"));
  // Without a list, both the list and the opening function are replaced, so an `ouvrir` given
  // alone is not used. With a list and no `ouvrir`, Rafraichir loads nothing and shows the list as
  // it stands.
  if (!liste_) {
    liste_ = &CDM2()->PassageCDS;
    ouvrir_ = [](DateTime jour) { CDM2()->OuvrirPassagesJour(jour); };
  }
  move(15, 50);
  resize(760, 460);
  EditDatePassage = new QDateEdit(QDate::currentDate(), this);
  EditDatePassage->setObjectName(S("EditDatePassage"));
  EditDatePassage->setCalendarPopup(true);
  EditDatePassage->setDisplayFormat(S("dd/MM/yyyy"));
  EditDatePassage->setGeometry(10, 10, 120, 24);
  ButtonRafraichir = new QPushButton(S("Rafraichir"), this);
  ButtonRafraichir->setObjectName(S("ButtonRafraichir"));
  ButtonRafraichir->setGeometry(140, 9, 90, 26);
  LabelColonne = new QLabel(this);
  LabelColonne->setObjectName(S("LabelColonne"));
  LabelColonne->setGeometry(250, 13, 120, 18);
  LabelColonne->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(S("Edit1"));
  Edit1->setGeometry(380, 10, 200, 24);
  QPalette p = Edit1->palette();
  p.setColor(QPalette::Base, couleurBGR(CouleurRecherche));
  Edit1->setPalette(p);
  Grille = new QTableView(this);
  Grille->setObjectName(S("Grille"));
  Grille->setGeometry(10, 44, 740, 370);
  Grille->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grille->setSelectionMode(QAbstractItemView::SingleSelection);
  Grille->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grille->verticalHeader()->setVisible(false);
  modele_ = new DataSetModel(this);
  Grille->setModel(modele_);
  Grille->setItemDelegate(new DelegueColonne(this, &colonne_));
  ButtonValider = new QPushButton(S("Valider"), this);
  ButtonValider->setObjectName(S("ButtonValider"));
  ButtonValider->setGeometry(560, 424, 90, 28);
  ButtonAnnuler = new QPushButton(S("Annuler"), this);
  ButtonAnnuler->setObjectName(S("ButtonAnnuler"));
  ButtonAnnuler->setGeometry(660, 424, 90, 28);

  connect(Grille->horizontalHeader(), &QHeaderView::sectionClicked, this,
          GuardedSlot([this](int c) { ChoisirColonne(c); }));
  connect(Grille, &QTableView::doubleClicked, this, GuardedSlot([this] { Ouvrir(); }));
  // From grid to dataset: view rows count from 0 and records from 1, so clicking row 4 moves to
  // record 5. The tests keep a row the dataset does not hold from being asked of it.
  connect(Grille->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& i) {
            if (liste_ && i.isValid() && liste_->Active() && i.row() < liste_->RecordCount()) liste_->SetRecNo(i.row() + 1);
          });
  // The other direction, from dataset to grid. The two do not chase each other: selecting the row
  // that is already current makes Qt emit no further row change.
  connect(modele_, &DataSetModel::currentRowChanged, this, [this](int row) {
    if (row >= 0) Grille->selectRow(row);
  });
  // textEdited is emitted for typing only, so the clear() in ChoisirColonne does not start a
  // search.
  connect(Edit1, &QLineEdit::textEdited, this, GuardedSlot([this](const QString& t) { Rechercher(t); }));
  connect(Edit1, &QLineEdit::returnPressed, this, GuardedSlot([this] { Ouvrir(); }));
  connect(ButtonValider, &QPushButton::clicked, this, GuardedSlot([this] { Ouvrir(); }));
  connect(ButtonAnnuler, &QPushButton::clicked, this, &QDialog::reject);
  // The button also drops the sort before it reloads, whereas a change of date calls Rafraichir
  // alone.
  connect(ButtonRafraichir, &QPushButton::clicked, this, GuardedSlot([this] {
    liste_->IndexDefs().Clear();
    liste_->SetIndexName(QString());
    Rafraichir();
  }));
  // editingFinished comes on Enter or when the field loses focus, so a date half typed does not
  // load a day.
  connect(EditDatePassage, &QDateEdit::editingFinished, this, GuardedSlot([this] { Rafraichir(); }));
}

TFRecherchePassage::~TFRecherchePassage() = default;

void TFRecherchePassage::SetJour(const QDate& jour) {
  EditDatePassage->setDate(jour.isValid() ? jour : QDate::currentDate());
}

// Override cursors are stacked, so the wait cursor has to be popped on the failing path too;
// otherwise it would stay on the whole application. The exception then goes on to the caller, and
// the grid is not rebound.
void TFRecherchePassage::Rafraichir() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    if (ouvrir_) ouvrir_(DateTime::fromQDate(EditDatePassage->date()));
  } catch (...) {
    QApplication::restoreOverrideCursor();
    throw;
  }
  QApplication::restoreOverrideCursor();
  liste_->SetFilter(QString());
  liste_->SetFiltered(false);
  modele_->SetDataSet(liste_);
  QList<DataSetModel::Column> colonnes;
  // Fields absent from the dataset are skipped, so a grid column number is not an index into
  // Colonnes: without NomPrenom, column 0 is HEURE. This is why field names are read back through
  // ColumnAt.
  for (const auto& c : Colonnes)
    if (liste_->FindField(S(c[0]))) colonnes << DataSetModel::Column{S(c[0]), S(c[1]), 0, true, false};
  modele_->SetColumns(colonnes);
  Grille->resizeColumnsToContents();
  peindreColonnes();
}

// Rafraichir comes before the search column is set because it gives the model the columns that
// ColumnAt(0) reads. Each show starts again on the first column, or on no search field if there is
// none.
void TFRecherchePassage::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Rafraichir();
  ApplySkinToForm(this, S("FormParent"));
  colonne_ = 0;
  champRecherche_ = modele_->columnCount() > 0 ? modele_->ColumnAt(0).fieldName : QString();
  peindreColonnes();
  Edit1->setFocus();
}

// The delegate reads the column number while painting, so the viewport must be repainted for the
// colour to move to the new column.
void TFRecherchePassage::peindreColonnes() {
  LabelColonne->setText(champRecherche_);
  Grille->viewport()->update();
}

void TFRecherchePassage::ChoisirColonne(int colonne) {
  if (colonne < 0 || colonne >= modele_->columnCount()) return;
  const QString champ = modele_->ColumnAt(colonne).fieldName;
  // A refused sort removes the index and tells the user, but the column still becomes the search
  // column, since Rechercher scans the rows and does not need them sorted.
  if (!ToggleDataSetSort(*liste_, champ)) {
    liste_->IndexDefs().Clear();
    liste_->SetIndexName(QString());
    AfficheMessage(S("Il est impossible d'effectuer un tri sur cette colonne"));
  }
  colonne_ = colonne;
  champRecherche_ = champ;
  Edit1->clear();
  Edit1->setFocus();
  peindreColonnes();
}

// The scan moves the dataset itself, so returning inside the loop leaves the match as the current
// record. Typing 12 stops at the first row whose text begins so, such as 125, in the order of the
// current sort.
void TFRecherchePassage::Rechercher(const QString& texte) {
  if (champRecherche_.isEmpty() || texte.isEmpty() || !liste_->Active()) return;
  // Locate compares the field's value; a column of numbers or times is
  // searched on its text, row by row.
  const int avant = liste_->RecNo();
  for (liste_->First(); !liste_->Eof(); liste_->Next())
    if (liste_->FieldByName(champRecherche_).AsString().startsWith(texte, Qt::CaseInsensitive)) return;
  // Without a match the loop has run to the end, so the record current before the search is
  // restored; a number of 0 means there was none to return to.
  if (avant > 0) liste_->SetRecNo(avant);
}

// Returns 0 for every case without a usable row: dataset closed or empty, no ID field, or a null
// ID. Ouvrir relies on this to do nothing.
int TFRecherchePassage::idCourant() const {
  if (!liste_ || !liste_->Active() || liste_->RecordCount() == 0 || (liste_->Eof() && liste_->Bof())) return 0;
  const Field* f = liste_->FindField(S("ID"));
  return f && !f->IsNull() ? f->AsInteger() : 0;
}

// Without a current row the dialog stays open. The passage window is opened before accept(), so if
// that raises the dialog is not closed; with ouvrirFiche_ false the dialog only picks a row and
// the caller reads IdChoisi.
void TFRecherchePassage::Ouvrir() {
  const int id = idCourant();
  if (id == 0) return;
  if (ouvrirFiche_) OuvrirFenetreSurEnregistrement(S("TFPassageManuel"), S("Régularisation passage"), 0, id);
  accept();
}

// Both accept() and reject() end here, so IdChoisi is also filled after a cancel and the caller
// must look at the dialog's result. The ID is read before the index is removed, while the user's
// row is still the current one.
void TFRecherchePassage::done(int resultat) {
  idChoisi_ = idCourant();
  if (liste_) {
    liste_->IndexDefs().Clear();
    liste_->SetIndexName(QString());
  }
  QDialog::done(resultat);
}

// ---------------------------------------------------------------- multi-date frame

TFrameMultiDatePassage::TFrameMultiDatePassage(QWidget* parent) : QFrame(parent) {
  setObjectName(S("FrameMultiDatePassage"));
  setFrameShape(QFrame::StyledPanel);
  DateEdit = new QDateEdit(QDate::currentDate(), this);
  DateEdit->setObjectName(S("DateEdit"));
  DateEdit->setCalendarPopup(true);
  DateEdit->setDisplayFormat(S("dd/MM/yyyy"));
  DateEdit->setToolTip(S("Choisir une date"));
  DateEdit->setGeometry(4, 4, 104, 24);
  ButtonAdd = new QPushButton(S("+"), this);
  ButtonAdd->setObjectName(S("ButtonAdd"));
  ButtonAdd->setGeometry(112, 4, 28, 24);
  ButtonDel = new QPushButton(S("-"), this);
  ButtonDel->setObjectName(S("ButtonDel"));
  ButtonDel->setGeometry(144, 4, 28, 24);
  Grille = new QListWidget(this);
  Grille->setObjectName(S("Grille"));
  Grille->setGeometry(4, 32, 168, 98);
  connect(ButtonAdd, &QPushButton::clicked, this, GuardedSlot([this] { ButtonAddClick(); }));
  connect(ButtonDel, &QPushButton::clicked, this, GuardedSlot([this] { ButtonDelClick(); }));
}

QString TFrameMultiDatePassage::Texte(const QDate& d) {
  return QLocale(QLocale::French).toString(d, S("ddd dd MMM yy "));
}

// Invalid dates and duplicates are ignored. The row to select is looked up after the sort: adding
// the 3rd to a list holding the 1st and the 5th selects row 1.
void TFrameMultiDatePassage::AjouterDate(const QDate& date) {
  if (!date.isValid() || dates_.contains(date)) return;
  dates_ << date;
  std::sort(dates_.begin(), dates_.end());
  DateEdit->setDate(date);
  afficher(int(dates_.indexOf(date)));
}

// The picker moves on even when the date was already listed, so repeated clicks record consecutive
// days: 30 April, then 1 May.
void TFrameMultiDatePassage::ButtonAddClick() {
  const QDate d = DateEdit->date();
  AjouterDate(d);
  DateEdit->setDate(d.addDays(1));
}

void TFrameMultiDatePassage::ButtonDelClick() {
  const int i = Grille->currentRow();
  if (i < 0 || i >= dates_.size()) return;
  dates_.removeAt(i);
  // The selection stays at the same place, or moves to the new last row: with three dates,
  // removing row 2 selects row 1. Removing the only date gives -1, no selection.
  afficher(std::min(i, int(dates_.size()) - 1));
}

void TFrameMultiDatePassage::Vider() {
  dates_.clear();
  afficher(-1);
}

// The list is rebuilt in the order of dates_, which ButtonDelClick needs because it uses the row
// number as an index into dates_.
void TFrameMultiDatePassage::afficher(int courante) {
  Grille->clear();
  for (const QDate& d : dates_) Grille->addItem(Texte(d));
  Grille->setCurrentRow(courante);
}
