/*
 * Keeps an article list, the grid showing it and one set of editors in step. Typing goes through
 * editorChanged into the article at currentRow_, then showRow redraws its grid row; selecting goes
 * the other way, through cellSelected and fillEditors. Grid row 0 is the title, row r is article
 * r, and the row after the last article holds "+". updating_ marks changes the code makes itself,
 * so that their signals are not taken for the user's. It is a plain flag that does not nest:
 * fillEditors lowers it on leaving, so it is called after the guarded steps.
 */
#include "terminals/devices/cafeteria_frame.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "platform/base/message_exception.h"
#include "terminals/devices/cafeteria_keyboard_form.h"
#include "terminals/devices/extended_grid.h"
#include <QtGui/QIntValidator>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <algorithm>

namespace {
// Counted with the title row: 13 leaves rows 1 to 12 for the articles, the "+" and blank lines.
constexpr int LignesMin = 13;
const QString Plus = QStringLiteral("+");
}  // namespace

// The editors are created and filled before any signal is connected, so filling the family list
// cannot reach editorChanged.
TCafeteriaFrame::TCafeteriaFrame(QWidget* owner) : QFrame(owner) {
  setObjectName(QStringLiteral("CafeteriaFrame"));
  resize(333, 224);
  setMinimumSize(333, 224);

  auto* g = ID_CAFETERIALISTARTICLES = new TExtendedGrid(this);
  g->setObjectName(QStringLiteral("ID_CAFETERIALISTARTICLES"));
  g->setGeometry(0, 0, 333, 170);
  g->SetColCount(TCafeteriaArticles::ColCount);
  g->SetRowCount(LignesMin);
  g->SetTitle({QStringLiteral("Famille"), QStringLiteral("Désignation"), QStringLiteral("Prix"),
               QStringLiteral("Touche"), QStringLiteral("TVA"), QStringLiteral("OldTouche"), QStringLiteral("id")});
  // One width per value of Colonne, in the same order as the titles and the cells of RowTexts; a
  // new column has to be added to all of them.
  const int largeurs[TCafeteriaArticles::ColCount] = {81, 126, 47, 49, 0, 38, 32};
  for (int c = 0; c < TCafeteriaArticles::ColCount; ++c) g->SetColWidth(c, largeurs[c]);
  g->horizontalHeader()->setSectionHidden(TCafeteriaArticles::ColTVA, true);
  g->FixedColor = QColor(0x62, 0x8A, 0xD5);  // $D58A62
  g->TitleFontColor = Qt::white;
  QFont titre = g->font();
  titre.setBold(true);
  g->SetTitleFont(titre);
  for (int r = 0; r < g->RowCount(); ++r) g->SetRowHeight(r, 18);
  g->verticalHeader()->setDefaultSectionSize(18);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The grid takes the key presses when it has the focus; eventFilter sees Delete there first.
  g->installEventFilter(this);

  ID_CAFETERIAARTICLEFAMILLE = new QComboBox(this);
  ID_CAFETERIAARTICLEFAMILLE->setObjectName(QStringLiteral("ID_CAFETERIAARTICLEFAMILLE"));
  ID_CAFETERIAARTICLEFAMILLE->setGeometry(0, 174, 82, 22);
  ID_CAFETERIAARTICLEDESIGNATION = new QLineEdit(this);
  ID_CAFETERIAARTICLEDESIGNATION->setObjectName(QStringLiteral("ID_CAFETERIAARTICLEDESIGNATION"));
  ID_CAFETERIAARTICLEDESIGNATION->setGeometry(84, 174, 126, 22);
  ID_CAFETERIAARTICLEDESIGNATION->setMaxLength(25);
  ID_CAFETERIAARTICLEPRIX = new QLineEdit(this);
  ID_CAFETERIAARTICLEPRIX->setObjectName(QStringLiteral("ID_CAFETERIAARTICLEPRIX"));
  ID_CAFETERIAARTICLEPRIX->setGeometry(212, 174, 60, 22);
  ID_CAFETERIAARTICLEPRIX->setMaxLength(20);
  // A key is typed as its number; the first free keys of new articles go
  // up to 255, past the keys of a physical pad.
  ID_CAFETERIAARTICLETOUCHE = new QLineEdit(this);
  ID_CAFETERIAARTICLETOUCHE->setObjectName(QStringLiteral("ID_CAFETERIAARTICLETOUCHE"));
  ID_CAFETERIAARTICLETOUCHE->setGeometry(274, 174, 59, 22);
  ID_CAFETERIAARTICLETOUCHE->setMaxLength(3);
  // The validator lets unfinished text through, so an emptied field still reaches editorChanged
  // and gives the article an empty key, which the checks before saving refuse.
  ID_CAFETERIAARTICLETOUCHE->setValidator(new QIntValidator(1, 255, ID_CAFETERIAARTICLETOUCHE));
  ID_CAFETERIAARTICLETOUCHEG = new QPushButton(QStringLiteral("Clavier…"), this);
  ID_CAFETERIAARTICLETOUCHEG->setObjectName(QStringLiteral("ID_CAFETERIAARTICLETOUCHEG"));
  ID_CAFETERIAARTICLETOUCHEG->setGeometry(233, 199, 100, 24);
  ComboTVA = new QComboBox(this);
  ComboTVA->setObjectName(QStringLiteral("ComboTVA"));
  // Hidden and given no item here: with an empty list findText returns -1, the index never
  // changes, and the article keeps the rate it was loaded with.
  ComboTVA->hide();

  const tFamilleArticleTab& familles = tFamilleArticleTab::Instance();
  // The family table counts from 1 and the combo from 0: family i is item i - 1, a shift that
  // fillEditors and editorChanged each undo in their own direction.
  for (int i = 1; i <= familles.Count(); ++i) ID_CAFETERIAARTICLEFAMILLE->addItem(familles.GetDesignation(i));
  // Qt selects the first item added to an empty combo; -1 brings it back to no family chosen.
  ID_CAFETERIAARTICLEFAMILLE->setCurrentIndex(-1);
  g->SetCells(0, 1, Plus);

  connect(ID_CAFETERIAARTICLEFAMILLE, &QComboBox::currentIndexChanged, this,
          [this] { editorChanged(Editeur::Famille); });
  connect(ID_CAFETERIAARTICLEDESIGNATION, &QLineEdit::textChanged, this,
          [this] { editorChanged(Editeur::Designation); });
  connect(ID_CAFETERIAARTICLEPRIX, &QLineEdit::textChanged, this, [this] { editorChanged(Editeur::Prix); });
  connect(ID_CAFETERIAARTICLEPRIX, &QLineEdit::editingFinished, this, [this] { priceLeft(); });
  connect(ID_CAFETERIAARTICLETOUCHE, &QLineEdit::textChanged, this, [this] { editorChanged(Editeur::Touche); });
  connect(ComboTVA, &QComboBox::currentIndexChanged, this, [this] { editorChanged(Editeur::TVA); });
  connect(ID_CAFETERIAARTICLETOUCHEG, &QPushButton::clicked, this,
          [this] { ID_CAFETERIAARTICLETOUCHEGClick(ID_CAFETERIAARTICLETOUCHEG); });
  // The model does not count the title row, so its row 0 is grid row 1. Moving to another column
  // of the same row raises nothing.
  connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid()) cellSelected(current.row() + ID_CAFETERIALISTARTICLES->FixedRows());
          });
  // Set before the cell is selected, so cellSelected finds the row already current and returns.
  currentRow_ = 1;
  g->SetCurrentCell(0, 1);
  fillEditors(1);
}

TCafeteriaFrame::~TCafeteriaFrame() = default;

// ---------------------------------------------------------------- rows

void TCafeteriaFrame::showRow(int row) {
  // Callers may pass the "+" row, as the keyboard button does when no article is selected; it has
  // no texts to show and stays as it is.
  if (row < 1 || row > articles_.ArticleCount()) return;
  ID_CAFETERIALISTARTICLES->SetRows(row, articles_.RowTexts(row));
}

// Writes the "+" after the last article, adding a row when the grid is full: with 12 articles it
// goes on row 13, which needs 14 rows counting the title.
void TCafeteriaFrame::placePlusRow() {
  TExtendedGrid& g = *ID_CAFETERIALISTARTICLES;
  const int plus = articles_.ArticleCount() + 1;
  if (g.RowCount() < plus + 1) {
    g.SetRowCount(plus + 1);
    g.SetRowHeight(plus, 18);
  }
  g.SetCells(0, plus, Plus);
}

// Without updating_, clearing the editors on the "+" row would raise textChanged, and
// editorChanged would create an article nobody typed.
void TCafeteriaFrame::fillEditors(int row) {
  updating_ = true;
  try {
    if (row < 1 || row > articles_.ArticleCount()) {
      ID_CAFETERIAARTICLEFAMILLE->setCurrentIndex(-1);
      ID_CAFETERIAARTICLEDESIGNATION->clear();
      ID_CAFETERIAARTICLEPRIX->clear();
      ID_CAFETERIAARTICLETOUCHE->clear();
      ComboTVA->setCurrentIndex(-1);
    } else {
      const tTarifs& t = articles_.Article(row);
      ID_CAFETERIAARTICLEFAMILLE->setCurrentIndex(tFamilleArticleTab::Instance().IndexOfId(t.FamilyId) - 1);
      ID_CAFETERIAARTICLEDESIGNATION->setText(t.Label);
      ID_CAFETERIAARTICLEPRIX->setText(t.Price);
      ID_CAFETERIAARTICLETOUCHE->setText(t.Key);
      ComboTVA->setCurrentIndex(ComboTVA->findText(t.VatRate));
    }
  } catch (...) {
    // Left raised, the flag would make the frame ignore typing and selection from then on.
    updating_ = false;
    throw;
  }
  updating_ = false;
}

void TCafeteriaFrame::LoadPrestation(int prestation) {
  // Returns before Load, so the articles shown and the deletions still waiting for a saving are
  // kept.
  if (prestation == 0) return;
  // Loaded before updating_ is raised: if this throws, the flag is not left up and the grid still
  // shows the previous rows.
  articles_.Load(prestation);
  TExtendedGrid& g = *ID_CAFETERIALISTARTICLES;
  updating_ = true;
  g.ClearRows(1, g.RowCount() - 1);
  // Two rows more than the articles, for the title and the "+": 3 articles need 5 and get 13, 12
  // articles get 14.
  g.SetRowCount(std::max(LignesMin, articles_.ArticleCount() + 2));
  for (int r = 1; r < g.RowCount(); ++r) g.SetRowHeight(r, 18);
  for (int r = 1; r <= articles_.ArticleCount(); ++r) showRow(r);
  g.SetCells(0, articles_.ArticleCount() + 1, Plus);
  currentRow_ = 1;
  g.SetCurrentCell(0, 1);
  updating_ = false;
  fillEditors(1);
}

void TCafeteriaFrame::cellSelected(int row) {
  // Selecting the "+" row only empties the editors; the article is created by the first change
  // made in one of them.
  if (updating_ || row == currentRow_) return;
  // With 3 articles row 4 is the "+"; a click on row 8 goes back to the row being edited, so
  // currentRow_ never points at a blank line.
  if (row > articles_.ArticleCount() + 1) {
    // Past the "+" row there is nothing to edit.
    const QSignalBlocker bloque(ID_CAFETERIALISTARTICLES->selectionModel());
    ID_CAFETERIALISTARTICLES->SetCurrentCell(0, currentRow_);
    return;
  }
  currentRow_ = row;
  fillEditors(row);
  activerEditeurs();
}

void TCafeteriaFrame::activerEditeurs() {
  // The grid is not in this list: its rows can still be selected and read when editing is off.
  for (QWidget* w : {static_cast<QWidget*>(ID_CAFETERIAARTICLEFAMILLE), static_cast<QWidget*>(ID_CAFETERIAARTICLEDESIGNATION),
                     static_cast<QWidget*>(ID_CAFETERIAARTICLEPRIX), static_cast<QWidget*>(ID_CAFETERIAARTICLETOUCHE),
                     static_cast<QWidget*>(ComboTVA)})
    w->setEnabled(saisie_);
}

void TCafeteriaFrame::SetSaisie(bool saisie) {
  saisie_ = saisie;
  activerEditeurs();
}

void TCafeteriaFrame::editorChanged(Editeur editeur) {
  if (updating_ || currentRow_ == 0) return;
  // The first change on the "+" row creates the article; the following ones find currentRow_
  // within the list and only modify it.
  if (currentRow_ > articles_.ArticleCount()) {
    tTarifs& nouveau = articles_.NewArticle();
    currentRow_ = articles_.ArticleCount();
    // Shows the key the article was given, unless the key itself is being typed: there the user's
    // text must stay, and it replaces the given key below.
    if (editeur != Editeur::Touche) {
      updating_ = true;
      ID_CAFETERIAARTICLETOUCHE->setText(nouveau.Key);
      updating_ = false;
    }
    // The old "+" is still on the new article's row until showRow overwrites it at the end.
    placePlusRow();
    // Keep the row being typed in view, five rows under the top.
    TExtendedGrid& g = *ID_CAFETERIALISTARTICLES;
    const int haut = g.rowAt(0) + g.FixedRows();
    // With row 1 at the top, article 7 is 6 rows below: model row 7 - 5 - 1 = 1, that is grid row
    // 2, goes to the top and leaves it 5 below.
    if (currentRow_ - haut >= 6)
      g.scrollTo(g.model()->index(currentRow_ - 5 - g.FixedRows(), 0), QAbstractItemView::PositionAtTop);
  }
  tTarifs& t = articles_.Article(currentRow_);
  switch (editeur) {
    case Editeur::Famille:
      t.FamilyId = tFamilleArticleTab::Instance().GetId(ID_CAFETERIAARTICLEFAMILLE->currentIndex() + 1);
      break;
    case Editeur::Designation: t.Label = ID_CAFETERIAARTICLEDESIGNATION->text(); break;
    // Kept as typed, since rewriting the editor at each character would disturb the typing;
    // priceLeft puts it in form.
    case Editeur::Prix: t.Price = ID_CAFETERIAARTICLEPRIX->text(); break;
    case Editeur::Touche: t.Key = ID_CAFETERIAARTICLETOUCHE->text(); break;
    case Editeur::TVA: t.VatRate = ComboTVA->currentText(); break;
  }
  showRow(currentRow_);
}

void TCafeteriaFrame::priceLeft() {
  if (currentRow_ < 1 || currentRow_ > articles_.ArticleCount()) return;
  const QString texte = ID_CAFETERIAARTICLEPRIX->text();
  // An empty price stays empty instead of going through FormatPrice.
  if (texte.isEmpty()) return;
  tTarifs& t = articles_.Article(currentRow_);
  t.Price = TCafeteriaArticles::FormatPrice(texte);
  // The new text raises textChanged again; the article already holds it.
  updating_ = true;
  ID_CAFETERIAARTICLEPRIX->setText(t.Price);
  updating_ = false;
  showRow(currentRow_);
}

void TCafeteriaFrame::deleteCurrent() {
  const int r = currentRow_;
  if (r < 1 || r > articles_.ArticleCount()) return;
  TExtendedGrid& g = *ID_CAFETERIALISTARTICLES;
  // Deleting grid rows can move the current cell while currentRow_ still has its old value; the
  // flag keeps cellSelected out until both agree.
  updating_ = true;
  articles_.RemoveArticle(r);
  // The rows below move up with the "+": removing row 2 of 3 articles brings the third to row 2
  // and the "+" to row 3.
  g.DeleteRows(r, r);
  if (g.RowCount() < LignesMin) {
    g.SetRowCount(LignesMin);
    for (int i = 1; i < g.RowCount(); ++i) g.SetRowHeight(i, 18);
  }
  // The same row number now holds the next article, or the "+" if the last one was removed.
  currentRow_ = std::max(1, std::min(r, g.RowCount() - 1));
  g.SetCurrentCell(0, currentRow_);
  updating_ = false;
  fillEditors(currentRow_);
}

bool TCafeteriaFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ID_CAFETERIALISTARTICLES && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    if (saisie_) deleteCurrent();
    // Delete is consumed even when editing is off, so the grid never handles it itself.
    return true;
  }
  return QFrame::eventFilter(watched, event);
}

// ---------------------------------------------------------------- keyboard and saving

void TCafeteriaFrame::ID_CAFETERIAARTICLETOUCHEGClick(QObject* sender) {
  // An exception must not leave a slot called by Qt, so everything, the dialog's construction
  // included, is inside the try.
  try {
    TSetCafeteriaKeyboard editeur(this);
    if (!sender) editeur.SetLectureSeule(true);
    // The list begins with the system keys: with 2 of them, row 3 is entry 5.
    if (editeur.Execute(articles_.Liste(), currentRow_ + articles_.SystemCount()) != QDialog::Accepted) return;
    // The dialog works on the whole list, so the key of each article is shown again, not just the
    // current one's.
    for (int r = 1; r <= articles_.ArticleCount(); ++r)
      ID_CAFETERIALISTARTICLES->SetCells(TCafeteriaArticles::ColTouche, r, articles_.Article(r).Key);
    showRow(currentRow_);
    fillEditors(currentRow_);
  } catch (const std::exception& e) {
    AfficheMessage(MessageException(e));
  }
}

void TCafeteriaFrame::VerifierArticles() const {
  try {
    articles_.Verifier();
  } catch (const TSaisieException&) {
    // Already tied to a control: passed on unchanged.
    throw;
  } catch (const Error& e) {
    // Tied to the grid, so that the caller knows which control the refusal concerns.
    throw TSaisieException(ID_CAFETERIALISTARTICLES, e.message());
  }
}

void TCafeteriaFrame::EnregistrerPrestation(int prestation) {
  // If this throws, the lines below are skipped: the current row and the texts typed stay for the
  // user to correct.
  articles_.Save(prestation);
  currentRow_ = 1;
  updating_ = true;
  ID_CAFETERIALISTARTICLES->SetCurrentCell(0, 1);
  updating_ = false;
  fillEditors(1);
}
