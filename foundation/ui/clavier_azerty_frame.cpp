/*
 * Lays out keys from a table of captions and turns each click into an edit of the bound control.
 * Every key shares one handler, BitBtn25Click, which passes the caption to taper and then calls
 * OnApresTouche. The caption is therefore both label and command: changing an entry of Rangees
 * changes what is typed.
 */
#include "foundation/ui/clavier_azerty_frame.h"
#include <QtGui/QTextCursor>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolButton>

namespace {
const QString Efface = QStringLiteral("<");
const QString EffaceTout = QStringLiteral("<<");
const QString Espace = QStringLiteral(" ");

// The order gives the key numbers: rows of 10, 10, 11 and 11 make 42, so "A" is BitBtn11.
const QStringList Rangees[] = {
    {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"},
    {"A", "Z", "E", "R", "T", "Y", "U", "I", "O", "P"},
    {"Q", "S", "D", "F", "G", "H", "J", "K", "L", "M", "<"},
    {"W", "X", "C", "V", "B", "N", "'", "-", ",", " ", "<<"},
};
constexpr int LargeurTouche = 40, HauteurTouche = 31, Pas = 42, PasVertical = 34;

// The line edit that takes the keys of a control, if it has one.
QLineEdit* editionDe(QWidget* control) {
  if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit;
  // A spin box keeps its lineEdit() protected, so its edit is looked up among its children.
  if (qobject_cast<QAbstractSpinBox*>(control)) return control->findChild<QLineEdit*>();
  if (auto* combo = qobject_cast<QComboBox*>(control)) return combo->isEditable() ? combo->lineEdit() : nullptr;
  return nullptr;
}

// Typing goes through the editor's own editing operations, so that the
// control reacts as to the keyboard (textEdited, validators, maximum length).
void taper(QWidget* control, const QString& key) {
  if (QLineEdit* edit = editionDe(control)) {
    if (edit->isReadOnly()) return;
    if (key == EffaceTout) {
      // Not clear(), which would not emit textEdited.
      edit->selectAll();
      edit->del();
    } else {
      // Keys act at the end wherever the caret was; this also drops any selection, which is not
      // replaced.
      edit->end(false);
      if (key == Efface)
        edit->backspace();
      else
        edit->insert(key);
    }
    return;
  }
  // Generic because the two text editors share no base class offering these calls.
  auto type = [&](auto* text) {
    if (text->isReadOnly()) return;
    if (key == EffaceTout) {
      text->clear();
      return;
    }
    QTextCursor cursor = text->textCursor();
    cursor.movePosition(QTextCursor::End);
    if (key == Efface)
      cursor.deletePreviousChar();
    else
      cursor.insertText(key);
    // textCursor() gave a copy: the document is already edited, but the visible caret moves only
    // here.
    text->setTextCursor(cursor);
  };
  if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) type(plain);
  else if (auto* rich = qobject_cast<QTextEdit*>(control)) type(rich);
}
}  // namespace

TFrameClavierAzertyVRK::TFrameClavierAzertyVRK(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("FrameClavierAzertyVRK"));
  QFont font = this->font();
  font.setBold(true);
  font.setPointSize(11);
  int numero = 0;
  for (int rangee = 0; rangee < 4; ++rangee) {
    const QStringList& touches = Rangees[rangee];
    // The two rows of ten keys are set half a key in, as on a keyboard.
    const int gauche = 2 + (touches.size() == 10 ? Pas / 2 : 0);
    for (int i = 0; i < touches.size(); ++i) {
      auto* key = new QToolButton(this);
      key->setObjectName(QStringLiteral("BitBtn%1").arg(++numero));
      key->setText(touches[i]);
      key->setFont(font);
      // A click must not take the focus from the control being typed into.
      key->setFocusPolicy(Qt::NoFocus);
      key->setGeometry(gauche + i * Pas, 2 + rangee * PasVertical, LargeurTouche, HauteurTouche);
      connect(key, &QToolButton::clicked, this, [this, key] { BitBtn25Click(key); });
      touches_.append(key);
    }
  }
  // The longest row ends at 2 + 10 * 42 + 40 = 462 and the lowest at 2 + 3 * 34 + 31 = 135.
  // TFormClavierVirtuel fixes the same size, so the two change together.
  setFixedSize(465, 136);
}

TFrameClavierAzertyVRK::~TFrameClavierAzertyVRK() = default;

QAbstractButton* TFrameClavierAzertyVRK::Touche(const QString& caption) const {
  for (QAbstractButton* key : touches_)
    if (key->text() == caption) return key;
  return nullptr;
}

void TFrameClavierAzertyVRK::BitBtn25Click(QAbstractButton* key) {
  if (!key) return;
  // controle_ becomes null when the control is destroyed; the key then types nothing, but the
  // notification still runs.
  if (controle_) taper(controle_, key->text());
  if (OnApresTouche) OnApresTouche();
}
