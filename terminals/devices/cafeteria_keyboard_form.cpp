/*
 * Lets the user put the entries of a list on the keys of a drawn keyboard. The constructor builds
 * the controls and loads the keyboards; Prepare then fills placement_ from the caller's list, and
 * changes stay there until valider writes them back. Mouse events reach the form through the
 * picture widget, are turned into a key number by Geometry().KeyAt, and change hover_ or
 * placement_. Handlers then ask for a repaint, and paintKeyboard draws from that state. Pointer
 * handling waits for a first completed paint, which sets drawn_.
 */
#include "terminals/devices/cafeteria_keyboard_form.h"
#include "platform/base/user_interaction.h"
#include "terminals/devices/rciopres.h"
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <algorithm>

namespace {
// TColor values of the family's programs are blue-green-red.
const QColor Fond(0x2C, 0xA4, 0xC7);         // $C7A42C
// Outline of a hovered key that holds no entry. Read as blue-green-red, $6377EB is blue 63, green
// 77, red EB, so the bytes are reversed for QColor.
const QColor PointeurLibre(0xEB, 0x77, 0x63);  // $6377EB
// Placed at (6, 72), the drawing ends at 625 by 445, inside the fixed 632 by 452 window.
// Geometry() reads the widget's size, so a change here also rescales the keys.
constexpr int LargeurDessin = 619;
constexpr int HauteurDessin = 373;
}  // namespace

// The drawing area: it paints and reports the pointer to the form.
class TKeyboardPicture : public QWidget {
public:
  explicit TKeyboardPicture(TSetCafeteriaKeyboard& form, QWidget* parent) : QWidget(parent), form_(form) {
    // Without tracking, Qt sends move events only while a button is held, and keys would not be
    // outlined on hover.
    setMouseTracking(true);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    form_.paintKeyboard(p);
  }
  void mouseMoveEvent(QMouseEvent* e) override { form_.pointerMoved(e->position().toPoint()); }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) form_.clicked(e->position().toPoint());
  }

private:
  TSetCafeteriaKeyboard& form_;
};

// Each control is created with a Qt parent that deletes it, which is why the destructor has
// nothing to release. Signals are connected last, so setting initial values and filling the
// keyboard list trigger no handler.
TSetCafeteriaKeyboard::TSetCafeteriaKeyboard(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("SetCafeteriaKeyboard"));
  setWindowTitle(QStringLiteral("Clavier cafétéria"));
  setFixedSize(632, 452);

  panelHaut_ = new QWidget(this);
  panelHaut_->setObjectName(QStringLiteral("PanelHaut"));
  panelHaut_->setGeometry(0, 0, 508, 68);
  auto* lClavier = new QLabel(QStringLiteral("Clavier"), panelHaut_);
  lClavier->move(8, 6);
  ID_KEYBOARDLIST = new QComboBox(panelHaut_);
  ID_KEYBOARDLIST->setObjectName(QStringLiteral("ID_KEYBOARDLIST"));
  ID_KEYBOARDLIST->setGeometry(8, 26, 130, 26);

  auto* afficher = new QGroupBox(QStringLiteral("Afficher"), panelHaut_);
  afficher->setObjectName(QStringLiteral("ID_SHOWKEYMODE"));
  afficher->setGeometry(146, 2, 122, 62);
  modeDesignation_ = new QRadioButton(QStringLiteral("Désignation"), afficher);
  modeDesignation_->setObjectName(QStringLiteral("ModeDesignation"));
  modeDesignation_->setGeometry(8, 18, 110, 20);
  modeDesignation_->setChecked(true);
  modeNumero_ = new QRadioButton(QStringLiteral("Num. touche"), afficher);
  modeNumero_->setObjectName(QStringLiteral("ModeNumero"));
  modeNumero_->setGeometry(8, 38, 110, 20);

  auto* lTouches = new QLabel(QStringLiteral("Touches"), panelHaut_);
  lTouches->move(276, 6);
  ID_LISTKEY = new QComboBox(panelHaut_);
  ID_LISTKEY->setObjectName(QStringLiteral("ID_LISTKEY"));
  ID_LISTKEY->setGeometry(276, 26, 140, 26);

  ID_TAILLEMAXI = new QCheckBox(QStringLiteral("taille max"), panelHaut_);
  ID_TAILLEMAXI->setObjectName(QStringLiteral("ID_TAILLEMAXI"));
  ID_TAILLEMAXI->setGeometry(424, 28, 84, 22);
  ID_TAILLEMAXI->setChecked(true);

  // Both buttons are children of the form, not of panelHaut_, so SetLectureSeule has to disable
  // them separately.
  valider_ = new QPushButton(QStringLiteral("Valider"), this);
  valider_->setObjectName(QStringLiteral("Valider"));
  valider_->setGeometry(516, 6, 106, 26);
  valider_->setDefault(true);
  annuler_ = new QPushButton(QStringLiteral("Annuler"), this);
  annuler_->setObjectName(QStringLiteral("Annuler"));
  annuler_->setGeometry(516, 36, 106, 26);
  // Printing was never done by this window; the button stays hidden.
  imprimer_ = new QPushButton(QStringLiteral("Imprimer"), this);
  imprimer_->setObjectName(QStringLiteral("Imprimer"));
  imprimer_->hide();

  picture_ = new TKeyboardPicture(*this, this);
  picture_->setObjectName(QStringLiteral("ID_PICTKEYBOARD"));
  picture_->setGeometry(6, 72, LargeurDessin, HauteurDessin);

  keyboards_ = LoadKeyboards(CheminClavierIni());
  // Rows follow the order of keyboards_: row 0 is keyboard 1, the numbering CurrentKeyboard
  // returns.
  for (const TKeyboardDef& k : keyboards_) ID_KEYBOARDLIST->addItem(k.Name);
  ID_KEYBOARDLIST->setCurrentIndex(0);

  auto redessiner = [this] {
    // The hovered key number belongs to the drawing being replaced, so it is dropped until the
    // pointer moves again.
    hover_ = 0;
    picture_->update();
  };
  connect(ID_KEYBOARDLIST, &QComboBox::currentIndexChanged, this, redessiner);
  // The two radio buttons share a parent and exclude each other, so this one signal reports a
  // change in either direction.
  connect(modeDesignation_, &QRadioButton::toggled, this, redessiner);
  connect(ID_TAILLEMAXI, &QCheckBox::toggled, this, redessiner);
  connect(ID_LISTKEY, &QComboBox::currentIndexChanged, this, [this](int i) { entryChosen(i); });
  connect(valider_, &QPushButton::clicked, this, [this] { valider(); });
  connect(annuler_, &QPushButton::clicked, this, &QDialog::reject);
}

TSetCafeteriaKeyboard::~TSetCafeteriaKeyboard() = default;

// Keeps a pointer to the list, which must stay alive, with its entries in the same order, while
// the form can paint or validate.
void TSetCafeteriaKeyboard::Prepare(tPrsIO& list, int position) {
  placement_.Load(list);
  list_ = &list;
  // Clearing and refilling the box would emit index changes, and entryChosen would alter the
  // selection halfway through.
  const QSignalBlocker bloque(ID_LISTKEY);
  ID_LISTKEY->clear();
  for (int i = 1; i <= placement_.Count(); ++i) ID_LISTKEY->addItem(placement_.Label(i));
  // An out-of-range position falls back to the first entry instead of the nearest: with 11
  // entries, 7 gives row 6 but 12 gives row 0. An empty list gives row -1 and selection 0, meaning
  // none.
  const int choisi = position >= 1 && position <= placement_.Count() ? position : 1;
  ID_LISTKEY->setCurrentIndex(placement_.Count() > 0 ? choisi - 1 : -1);
  placement_.Select(placement_.Count() > 0 ? choisi : 0);
  picture_->update();
}

int TSetCafeteriaKeyboard::Execute(tPrsIO& list, int position) {
  Prepare(list, position);
  return exec();
}

void TSetCafeteriaKeyboard::SetLectureSeule(bool readOnly) {
  // A disabled widget receives no mouse events but still paints, so the keyboard stays visible.
  picture_->setEnabled(!readOnly);
  panelHaut_->setEnabled(!readOnly);
  valider_->setEnabled(!readOnly);
  annuler_->setEnabled(!readOnly);
}

int TSetCafeteriaKeyboard::CurrentKeyboard() const { return ID_KEYBOARDLIST->currentIndex() + 1; }

bool TSetCafeteriaKeyboard::NumberMode() const { return modeNumero_->isChecked(); }

const TKeyboardDef& TSetCafeteriaKeyboard::keyboard() const {
  const int k = CurrentKeyboard();
  // With no current row the number is 0 and this throws, so callers that may run without keyboards
  // must check first, as paintKeyboard does. The returned reference stays valid because keyboards_
  // is filled once, in the constructor.
  if (k < 1 || k > keyboards_.size()) throw EInvalidKeyboardIndex();
  return keyboards_[k - 1];
}

TKeyboardGeometry TSetCafeteriaKeyboard::Geometry() const {
  // Computed afresh on each call, so hit testing and painting agree after a change of keyboard or
  // of the size box, with no cached copy to refresh.
  return TKeyboardGeometry::Compute(keyboard(), picture_->logicalDpiX(), picture_->width(), picture_->height(),
                                    ID_TAILLEMAXI->isChecked());
}

void TSetCafeteriaKeyboard::entryChosen(int index) {
  // Rows count from 0 and entries from 1; row -1 therefore becomes 0, no selection.
  placement_.Select(index + 1);
  picture_->update();
}

void TSetCafeteriaKeyboard::valider() {
  // The keys are written before the dialog closes, so a caller of Execute finds them in the list
  // on return. Without a Prepare there is no list to write to.
  if (list_) placement_.Apply(*list_);
  accept();
}

void TSetCafeteriaKeyboard::pointerMoved(const QPoint& point) {
  if (!drawn_) return;
  const int key = Geometry().KeyAt(keyboard(), point);
  if (key == hover_) return;
  // The selection's own key already has a red frame, so it is not treated as hovered: with the
  // selected entry on key 20, pointing at key 20 leaves hover_ at 0.
  const int propre = placement_.Selected() ? placement_.KeyOf(placement_.Selected()) : 0;
  hover_ = key != 0 && key != propre ? key : 0;
  picture_->update();
}

void TSetCafeteriaKeyboard::clicked(const QPoint& point) {
  if (!drawn_) return;
  const int key = Geometry().KeyAt(keyboard(), point);
  // ClickKey decides between moving the selected entry, selecting the entry on the key and
  // refusing; the form only reflects the result.
  const TKeyboardPlacement::Click r = placement_.ClickKey(key);
  switch (r) {
    case TKeyboardPlacement::Click::Selected: {
      // The placement already holds the new selection; blocking stops the box from sending it back
      // through entryChosen.
      const QSignalBlocker bloque(ID_LISTKEY);
      ID_LISTKEY->setCurrentIndex(placement_.Selected() - 1);
      break;
    }
    case TKeyboardPlacement::Click::SystemKeyRefused:
    case TKeyboardPlacement::Click::InitialisationRefused:
      UserInteraction::get().systemMessage(TKeyboardPlacement::Message(r), windowTitle(), MessageKind::Warning);
      break;
    default: break;
  }
  // In both cases the clicked key is now the selection's own, which pointerMoved does not count as
  // hovered either.
  if (r == TKeyboardPlacement::Click::Moved || r == TKeyboardPlacement::Click::Selected) hover_ = 0;
  picture_->update();
}

// ---------------------------------------------------------------- drawing

void TSetCafeteriaKeyboard::paintKeyboard(QPainter& p) {
  p.fillRect(picture_->rect(), palette().color(QPalette::Window));
  // Must come before keyboard(), which throws on an empty list.
  if (keyboards_.isEmpty()) return;
  const TKeyboardDef& k = keyboard();
  const TKeyboardGeometry g = Geometry();
  p.setRenderHint(QPainter::Antialiasing, false);

  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Fond);
  p.drawRect(QRect(QPoint(g.Ox - 2, g.Oy - 2), QPoint(g.Ox + g.W + 2, g.Oy + g.H + 2)));

  auto arrondi = [](const QRect& r) {
    const int c = TKeyboardGeometry::Corner(r);
    return std::pair<int, int>(c, c);
  };
  for (int n = 1; n <= k.NT; ++n) {
    const auto r = g.KeyRect(k, n);
    if (!r) continue;
    const auto [cx, cy] = arrondi(*r);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Fond);
    // The same shape shifted by 2 pixels, in the background colour, forms the key's edge; the
    // white key must be drawn after it.
    p.drawRoundedRect(r->translated(2, 2), cx, cy);
    p.setBrush(Qt::white);
    p.drawRoundedRect(*r, cx, cy);
  }

  // Labels in list order: a later entry is drawn over an earlier one.
  const bool numeros = NumberMode();
  QFont police(QStringLiteral("Arial"));
  police.setPointSize(numeros ? 8 : 6);
  p.setFont(police);
  for (int i = 1; i <= placement_.Count(); ++i) {
    const auto r = g.KeyRect(k, placement_.KeyOf(i));
    if (!r) continue;
    // With entries 9 and 10 both on key 21, EntryOnKey gives 10, so 9 is skipped and the texts do
    // not overprint.
    if (i != placement_.EntryOnKey(placement_.KeyOf(i))) continue;  // hidden under a later one
    if (!numeros && placement_.IsSystem(i)) {
      // System entries carry negative ids, offset by one: Id -2 gives system key 1 and Id -24
      // gives 23. Without a list the result is 0, which has no picture.
      const int systeme = -(list_ ? list_->GetTarif(i).Id + 1 : 0);
      const QPixmap image = SystemKeyPicture(systeme);
      if (image.isNull()) continue;
      const QRect zone = r->adjusted(4, 4, -4, -4);
      // The picture is square, so it takes the shorter side and is centred: a 40 by 30 zone gives
      // a 30-pixel square moved 5 pixels right.
      const int cote = std::min(zone.width(), zone.height());
      const QRect carre(zone.left() + (zone.width() - cote) / 2, zone.top() + (zone.height() - cote) / 2, cote, cote);
      p.drawPixmap(carre, image);
      continue;
    }
    p.setPen(Qt::black);
    const QString texte = numeros ? QString::number(placement_.KeyOf(i)) : placement_.Label(i);
    p.drawText(r->adjusted(1, 1, -1, -1), Qt::AlignCenter | Qt::TextWordWrap, texte);
  }

  // The brush is still white from the keys; left in place, the frames below would fill over the
  // labels.
  p.setBrush(Qt::NoBrush);
  if (const int choisi = placement_.Selected()) {
    if (const auto r = g.KeyRect(k, placement_.KeyOf(choisi))) {
      const auto [cx, cy] = arrondi(*r);
      p.setPen(QPen(Qt::red, 4));
      p.drawRoundedRect(*r, cx, cy);
    }
  }
  if (hover_) {
    if (const auto r = g.KeyRect(k, hover_)) {
      const auto [cx, cy] = arrondi(*r);
      // Red marks a key that holds an entry, the other colour a free one.
      p.setPen(QPen(placement_.EntryOnKey(hover_) ? QColor(Qt::red) : PointeurLibre, 4));
      p.drawRoundedRect(*r, cx, cy);
    }
  }
  drawn_ = true;
}

QPixmap TSetCafeteriaKeyboard::SystemKeyPicture(int systemKey) {
  QString symbole;
  QColor couleur(0x30, 0x30, 0x30);
  switch (systemKey) {
    case 1: symbole = QStringLiteral("↻"); couleur = QColor(0x1E, 0x6F, 0xC8); break;
    case 2: symbole = QStringLiteral("✔"); couleur = QColor(0x1E, 0x9A, 0x3C); break;
    case 3: symbole = QStringLiteral("✘"); couleur = QColor(0xC8, 0x28, 0x28); break;
    case 4: symbole = QStringLiteral("▲"); break;
    case 5: symbole = QStringLiteral("▼"); break;
    case 6: symbole = QStringLiteral("✂"); couleur = QColor(0xC8, 0x28, 0x28); break;
    case 8: symbole = QStringLiteral("✋"); couleur = QColor(0x1E, 0x9A, 0x3C); break;
    case 20: symbole = QStringLiteral("."); break;
    case 21: symbole = QStringLiteral("⌫"); break;
    case 22: symbole = QStringLiteral("€"); couleur = QColor(0x1E, 0x6F, 0xC8); break;
    case 23: symbole = QStringLiteral("***"); break;
    default:
      // System keys 10 to 19 are the digits 0 to 9, so 14 shows "4".
      if (systemKey >= 10 && systemKey <= 19) symbole = QString::number(systemKey - 10);
      break;
  }
  // Numbers without a symbol return a null pixmap, which paintKeyboard tests for and leaves the
  // key blank.
  if (symbole.isEmpty()) return QPixmap();
  QPixmap image(64, 64);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xEE, 0xEE, 0xEE));
  p.drawEllipse(QRect(2, 2, 60, 60));
  QFont police(QStringLiteral("DejaVu Sans"));
  // The three characters of "***" need the smaller size to fit the disc; the other symbols are one
  // character long.
  police.setPixelSize(symbole.size() > 1 ? 22 : 38);
  police.setBold(true);
  p.setFont(police);
  p.setPen(couleur);
  p.drawText(image.rect(), Qt::AlignCenter, symbole);
  return image;
}
