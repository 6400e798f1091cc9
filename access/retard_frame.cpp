/*
 * Shows and edits one individual's late arrivals for a chosen term and school year. Charger opens
 * the rows in the dataset held by Retards; until then a change of period reads nothing. The grid
 * displays that dataset through a model, and its delegate writes each typed date or time back and
 * posts it, which refreshes the row count. Posted rows still wait for Enregistrer, so a change of
 * period is turned down while any are pending. Editing is off until SetEdition(true), which also
 * lets the grid's keyboard shortcuts through.
 */
#include "access/retard_frame.h"
#include "access/retards.h"
#include "foundation/common/messages.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/ligne_courante.h"
#include "foundation/ui/zyl_combo_box.h"
#include "platform/base/date_time.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include <QtCore/QDate>
#include <QtCore/QSignalBlocker>
#include <QtCore/QTime>
#include <QtGui/QIntValidator>
#include <QtWidgets/QSpinBox>
#include "platform/ui/dataset_model.h"
#include <QtGui/QKeyEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include "platform/ui/dataset_delegate.h"
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTableView>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {
// Rows the fixed height of the grid leaves room for; further ones are reached by scrolling.
constexpr int kLignesVisibles = 5;

// The date ("!99/99/00;1;_") and the time ("!90:00;1;_") are typed in masks;
// a text no longer than its field (DataSetDelegate).
class SaisieMasquee : public DataSetDelegate {
public:
  SaisieMasquee(DataSet& ds, QObject* parent) : DataSetDelegate(parent), ds_(ds) {}
  // Columns are known by position: 0 is the date, 2 the time, 3 the minutes, in the order the
  // frame's constructor gives to SetColumns. Changing that order means changing the numbers
  // throughout this class.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    auto* e = new QLineEdit(parent);
    if (index.column() == 0) e->setInputMask(S("99/99/00;_"));
    else if (index.column() == 2) e->setInputMask(S("90:00;_"));
    else {
      // Deleted at once because it is already a child of the grid's viewport and would otherwise
      // stay there unused.
      delete e;
      // Minutes late: a count, typed without a sign.
      QWidget* editeur = DataSetDelegate::createEditor(parent, option, index);
      // The base class may supply a line edit or a spin box, so the range 0 to 9999 is set on
      // whichever came.
      if (index.column() == 3) {
        if (auto* ligne = qobject_cast<QLineEdit*>(editeur)) ligne->setValidator(new QIntValidator(0, 9999, ligne));
        if (auto* spin = qobject_cast<QSpinBox*>(editeur)) spin->setRange(0, 9999);
      }
      return editeur;
    }
    return e;
  }
  // Fills the editor from the model's value alone. Other columns go straight to Qt's own delegate,
  // passing over DataSetDelegate.
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    auto* e = qobject_cast<QLineEdit*>(editor);
    if (!e || (index.column() != 0 && index.column() != 2)) return QStyledItemDelegate::setEditorData(editor, index);
    // Reading must not move the dataset: a row being entered would be lost.
    const QVariant v = index.data(Qt::EditRole);
    const DateTime d = v.isNull() ? DateTime() : v.canConvert<QDateTime>() ? DateTime::fromQDateTime(v.toDateTime())
                                                                              : DateTime();
    e->setText(v.isNull() ? QString() : d.toString(index.column() == 0 ? S("dd/MM/yy") : S("HH:mm")));
  }

protected:
  void EcrireCellule(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    auto* e = qobject_cast<QLineEdit*>(editor);
    if (!e || (index.column() != 0 && index.column() != 2))
      return DataSetDelegate::EcrireCellule(editor, model, index);
    // A mask only partly filled is dropped without a message, and the record keeps its old value.
    if (!e->hasAcceptableInput()) return;
    DateTime valeur;
    if (index.column() == 0) {
      const QDate d = QDate::fromString(e->text(), S("dd/MM/yy"));
      if (!d.isValid()) return;
      // A two-digit year is read as 19xx, so years before 1950 move up a century: 04/02/25 is read
      // as 1925 and becomes 2025, while 75 stays 1975.
      valeur = DateTime::fromQDate(d.year() < 1950 ? d.addYears(100) : d);
    } else {
      // The mask's blanks are absent from the text, so an hour of one digit arrives as "9:05",
      // which the single H accepts.
      const QTime t = QTime::fromString(e->text().trimmed(), S("H:mm"));
      if (!t.isValid()) return;
      valeur = DateTime::fromQTime(t);
    }
    // The dataset moves to the edited row only when no edit is open; otherwise the value goes into
    // the record already being edited. Grid rows count from 0 and record numbers from 1, so row 2
    // is record 3.
    if (!ds_.IsEditing()) {
      ds_.SetRecNo(index.row() + 1);
      ds_.Edit();
    }
    ds_.FieldByName(index.column() == 0 ? S("JOUR") : S("HEURE")).SetAsDateTime(valeur);
    // Posting ends the edit after each cell and fires AfterPost, which refreshes the count.
    ds_.Post();
  }

private:
  // Borrowed from the frame's TRetards, so it must live as long as the delegate is used.
  DataSet& ds_;
};

QToolButton* bouton(const QString& nom, const QString& texte, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setObjectName(nom);
  b->setText(texte);
  b->setMinimumWidth(28);
  return b;
}
}  // namespace

// Builds the frame in an order that matters: Retards first, because the lists take their years
// from it, then the current period, and only then the signal connections, so that choosing the
// starting period doesn't call Reload.
TFrameRetard::TFrameRetard(QWidget* parent) : QFrame(parent) {
  setObjectName(S("FrameRetard"));
  Retards = new TRetards(this);
  ComboTrimestre = new QComboBox(this);
  ComboTrimestre->setObjectName(S("ComboTrimestre"));
  ComboTrimestre->addItems({S("1"), S("2"), S("3")});
  ComboAnnee = new TZylComboBox(this);
  ComboAnnee->setObjectName(S("ComboAnnee"));
  for (const auto& [annee, libelle] : TRetards::AnneesScolaires(Retards->AnneeCourante()))
    ComboAnnee->AjouterItem(QString::number(annee), libelle);
  if (Retards->Actif()) {
    ComboTrimestre->setCurrentIndex(ComboTrimestre->findText(QString::number(Retards->TrimestreCourant())));
    ComboAnnee->SelectID(QString::number(Retards->AnneeCourante()));
  }

  modele_ = new DataSetModel(this);
  modele_->SetDataSet(&Retards->CDS);
  modele_->SetColumns({{S("JOUR"), S("Date"), 10}, {S("MOTIF"), S("Motif"), 30}, {S("HEURE"), S("Heure"), 6},
                       {S("RETARD_MINUTES"), S("Retard (min)"), 10}});
  DBCtrlGrid = new QTableView(this);
  DBCtrlGrid->setObjectName(S("DBCtrlGrid"));
  DBCtrlGrid->setModel(modele_);
  DBCtrlGrid->setItemDelegate(new SaisieMasquee(Retards->CDS, DBCtrlGrid));
  DBCtrlGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBCtrlGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  DBCtrlGrid->verticalHeader()->hide();
  DBCtrlGrid->horizontalHeader()->setStretchLastSection(false);
  DBCtrlGrid->setColumnWidth(0, 90);
  DBCtrlGrid->setColumnWidth(1, 300);
  DBCtrlGrid->setColumnWidth(2, 70);
  DBCtrlGrid->setColumnWidth(3, 90);
  const int ligne = DBCtrlGrid->verticalHeader()->defaultSectionSize();
  DBCtrlGrid->setFixedHeight(DBCtrlGrid->horizontalHeader()->sizeHint().height() + kLignesVisibles * ligne + 4);
  DBCtrlGrid->setMinimumWidth(90 + 300 + 70 + 90 + 20);
  // SetEdition returns early when Retards isn't active, so the grid has to be disabled here to
  // stay so in that case.
  DBCtrlGrid->setEnabled(false);
  DBCtrlGrid->installEventFilter(this);

  BtnInserer = bouton(S("BtnInserer"), S("+"), this);
  BtnSupprimer = bouton(S("BtnSupprimer"), S("-"), this);
  BtnPrecedent = bouton(S("BtnPrecedent"), S("<"), this);
  BtnSuivant = bouton(S("BtnSuivant"), S(">"), this);
  LabelNombre = new QLabel(this);
  LabelNombre->setObjectName(S("LabelNombre"));
  LabelNombre->setMinimumWidth(40);

  auto* haut = new QHBoxLayout;
  haut->addWidget(new QLabel(S("Trimestre"), this));
  haut->addWidget(ComboTrimestre);
  haut->addSpacing(12);
  haut->addWidget(new QLabel(S("Année"), this));
  haut->addWidget(ComboAnnee);
  haut->addStretch(1);
  auto* bas = new QHBoxLayout;
  bas->addWidget(BtnInserer);
  bas->addWidget(BtnSupprimer);
  bas->addSpacing(12);
  bas->addWidget(BtnPrecedent);
  bas->addWidget(BtnSuivant);
  bas->addStretch(1);
  bas->addWidget(new QLabel(S("Nombre"), this));
  bas->addWidget(LabelNombre);
  auto* v = new QVBoxLayout(this);
  v->addLayout(haut);
  v->addWidget(DBCtrlGrid);
  v->addLayout(bas);
  v->addStretch(1);

  // The period and the moves choose what is shown, edited or not.
  for (QWidget* w : std::initializer_list<QWidget*>{ComboTrimestre, ComboAnnee, BtnPrecedent, BtnSuivant}) SetTag(w, -9);
  connect(ComboTrimestre, &QComboBox::currentIndexChanged, this, GuardedSlot([this] { Reload(); }));
  connect(ComboAnnee, &QComboBox::currentIndexChanged, this, GuardedSlot([this] { Reload(); }));
  connect(BtnInserer, &QToolButton::clicked, this, GuardedSlot([this] {
            Retards->Nouveau();
            // Counted here as well because a new row has not been posted yet, so AfterPost has not
            // run for it.
            majNombre();
          }));
  connect(BtnSupprimer, &QToolButton::clicked, this, GuardedSlot([this] {
            // Delete needs a current record, so a click on a closed or empty dataset does nothing.
            if (Retards->CDS.Active() && !Retards->CDS.IsEmpty()) Retards->CDS.Delete();
            majNombre();
          }));
  connect(BtnPrecedent, &QToolButton::clicked, this, [this] {
    if (Retards->CDS.Active()) Retards->CDS.Prior();
  });
  connect(BtnSuivant, &QToolButton::clicked, this, [this] {
    if (Retards->CDS.Active()) Retards->CDS.Next();
  });
  // The row highlighted is the record "-" and Delete remove, reached by a key as by a click.
  SuivreLigneCourante(*DBCtrlGrid, *modele_);
  // "Nombre" counts the rows as they are posted or deleted.
  Retards->CDS.AfterPost = [this](DataSet&) { majNombre(); };
  Retards->CDS.AfterDelete = [this](DataSet&) { majNombre(); };
  SetEdition(false);
}

TFrameRetard::~TFrameRetard() = default;

bool TFrameRetard::Actif() const { return Retards->Actif(); }

// A closed dataset shows an empty label, which keeps "nothing loaded" apart from a count of 0.
void TFrameRetard::majNombre() {
  LabelNombre->setText(Retards->CDS.Active() ? QString::number(Retards->CDS.RecordCount()) : QString());
}

// Reads the period from the two lists at the moment of the call, so a choice made before loading
// is honoured here.
void TFrameRetard::Charger(int individu) {
  if (!Actif()) return;
  Retards->Charger(individu, ComboTrimestre->currentText().toInt(), ComboAnnee->GetSelectedIntID());
  majNombre();
}

// Reads the chosen period again for the individual already loaded, whom Retards keeps from
// Charger.
void TFrameRetard::Reload() {
  if (!Actif() || !Retards->CDS.Active()) return;
  // Reading another period would drop the rows typed and not yet saved:
  // the lists go back to the period shown.
  if (Retards->ModificationsEnCours()) {
    {
      // Without the blockers, putting the lists back would emit currentIndexChanged and enter
      // Reload again while changes are still pending. The inner block ends before the message is
      // shown, so the lists signal again by then.
      const QSignalBlocker t(ComboTrimestre), a(ComboAnnee);
      ComboTrimestre->setCurrentText(QString::number(Retards->Trimestre()));
      ComboAnnee->SelectID(QString::number(Retards->Annee()));
    }
    AfficheMessage(S("Les retards saisis ne sont pas enregistrés : validez ou annulez la fiche avant de changer "
                     "de période."));
    return;
  }
  Retards->Reload(ComboTrimestre->currentText().toInt(), ComboAnnee->GetSelectedIntID());
  majNombre();
}

void TFrameRetard::Enregistrer() { Retards->Enregistrer(); }

// Switches the buttons, the grid, its edit triggers and its highlight together. The flag is kept
// for eventFilter, which ignores the shortcuts outside editing.
void TFrameRetard::SetEdition(bool edition) {
  if (!Actif()) return;
  edition_ = edition;
  BtnInserer->setEnabled(edition);
  BtnSupprimer->setEnabled(edition);
  DBCtrlGrid->setEnabled(edition);
  DBCtrlGrid->setEditTriggers(edition ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                             QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                                       : QAbstractItemView::NoEditTriggers);
  // The row being edited stands out in the colour of inactive caption
  // gradients (clGradientInactiveCaption); outside editing, no highlight.
  QPalette p = DBCtrlGrid->palette();
  // Outside editing the highlight takes the background colour, so the current row is still
  // selected but looks like the others.
  const QColor fond = edition ? QColor(0xD7, 0xE4, 0xF2) : p.color(QPalette::Base);
  // The three groups are set because the grid is drawn with Disabled outside editing and with
  // Inactive when its window isn't the active one.
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    p.setColor(g, QPalette::Highlight, fond);
    p.setColor(g, QPalette::HighlightedText, p.color(QPalette::Text));
  }
  DBCtrlGrid->setPalette(p);
}

bool TFrameRetard::eventFilter(QObject* watched, QEvent* event) {
  if (watched == DBCtrlGrid && event->type() == QEvent::KeyPress && edition_) {
    auto* k = static_cast<QKeyEvent*>(event);
    // Only the keypad's plus inserts a row; the ordinary plus stays a character that can start
    // typing in a cell.
    const bool plusPave = k->key() == Qt::Key_Plus && (k->modifiers() & Qt::KeypadModifier);
    if (k->key() == Qt::Key_Insert || plusPave) {
      // Going through the button runs the same guarded slot as a mouse click. Returning true keeps
      // the key from the grid, where it could otherwise open an editor.
      BtnInserer->click();
      return true;
    }
    if (k->key() == Qt::Key_Delete) {
      BtnSupprimer->click();
      return true;
    }
  }
  return QFrame::eventFilter(watched, event);
}
