/*
 * Keeps a line edit and its BankIdEditState in step. Text changes reach the state through
 * textChanged; loaded values, formatted values and mask changes come back through afficherEtat,
 * which raises chargement_ so that its own writes are not taken for a new text. The state decides
 * whether the value is refused, and majMarque shows the answer as a label, a tooltip and red text.
 * Typing hides the label until the edit is left, when focusOutEvent may convert the text before it
 * is judged.
 */
#include "foundation/ui/bank_id_edit.h"

#include "foundation/common/iban.h"
#include "foundation/common/rib_iban.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QLabel>

namespace {
QString masqueDe(bool isIBAN) { return isIBAN ? TRIB_IBAN::EditMaskIBAN() : TRIB_IBAN::EditMaskRIB(); }
}  // namespace

TZylBankIdEdit::TZylBankIdEdit(bool isIBAN, bool separateurs, QWidget* parent)
    : TZylEdit(parent), etat_(isIBAN), separateurs_(separateurs) {
  LabelInvalide = new QLabel(BankIdEditState::MarqueInvalide().trimmed(), this);
  LabelInvalide->setObjectName(QStringLiteral("LabelInvalide"));
  QFont font = LabelInvalide->font();
  font.setBold(true);
  LabelInvalide->setFont(font);
  QPalette palette = LabelInvalide->palette();
  palette.setColor(QPalette::WindowText, Qt::red);
  LabelInvalide->setPalette(palette);
  LabelInvalide->adjustSize();
  LabelInvalide->hide();

  connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
    // Without this return, the text as the mask shows it would be handed back to the state in
    // place of the form it holds.
    if (chargement_) return;
    etat_.SetTexte(text);
    // A text set by the form is judged at once; one being typed when left.
    if (!hasFocus() && !isModified()) majMarque();
  });
  // While the user types the value is on its way: judged when the edit is left.
  connect(this, &QLineEdit::textEdited, this, [this] {
    LabelInvalide->hide();
    setTextMargins(0, 0, 0, 0);
  });
}

void TZylBankIdEdit::Charger(const QString& stored) {
  etat_.Charger(stored);
  afficherEtat();
}

void TZylBankIdEdit::SetTexteFormate(const QString& text) {
  etat_.SetTexteFormate(text);
  afficherEtat();
}

void TZylBankIdEdit::afficherEtat() {
  // The state keeps its own form of the text (grouped, or as stored); the
  // mask shows the same letters and digits with its separators.
  chargement_ = true;
  // A refused value goes without the mask even when masque_ is on: a mask drops characters that do
  // not fit it, and the value must appear as stored.
  if (masque_ && !etat_.EstInvalide()) {
    setInputMask(masqueDe(etat_.isIBAN()));
    setText(TIBAN::Nettoyer(etat_.Texte()));
    // An empty mask is typed from its first place, not after its separators.
    if (etat_.Texte().isEmpty()) setCursorPosition(0);
  } else {
    // The mask goes before the text is set, or the old mask would still filter it.
    setInputMask(QString());
    setText(etat_.Texte());
  }
  chargement_ = false;
  // The textChanged handler was silenced above, so the marker is refreshed here.
  majMarque();
}

void TZylBankIdEdit::SetMasque(bool on) {
  masque_ = on;
  afficherEtat();
}

void TZylBankIdEdit::changerGenre(bool isIBAN) {
  if (etat_.isIBAN() == isIBAN) return;
  etat_.setIsIBAN(isIBAN);
  if (masque_) afficherEtat();
  else majMarque();
}

// The state takes the text through textChanged. The explicit refresh is needed because that
// handler leaves the marker alone while the edit has the focus.
void TZylBankIdEdit::montrer(const QString& text) {
  setText(text);
  majMarque();
}

void TZylBankIdEdit::majMarque() {
  const bool invalide = etat_.EstInvalide();
  LabelInvalide->setVisible(invalide);
  LabelInvalide->setToolTip(invalide ? etat_.GetLibelleType(false) + QStringLiteral(" invalide") : QString());
  setToolTip(LabelInvalide->toolTip());
  QPalette palette = this->palette();
  // The normal colour is read from a default palette: the edit's own may still be red from the
  // previous call.
  palette.setColor(QPalette::Text, invalide ? QColor(Qt::red) : QPalette().color(QPalette::Text));
  setPalette(palette);
  placerMarque();
}

void TZylBankIdEdit::placerMarque() {
  // isHidden rather than !isVisible: before the form is shown the label is not visible, yet it may
  // already need its room.
  if (LabelInvalide->isHidden()) {
    setTextMargins(0, 0, 0, 0);
    return;
  }
  const int largeur = LabelInvalide->sizeHint().width();
  // For a label 60 wide in an edit 200 wide, the right margin is 66 and the label starts at 136,
  // which leaves 4 pixels at the edge and 2 before the text.
  setTextMargins(0, 0, largeur + 6, 0);
  LabelInvalide->setGeometry(width() - largeur - 4, (height() - LabelInvalide->sizeHint().height()) / 2, largeur,
                             LabelInvalide->sizeHint().height());
}

void TZylBankIdEdit::resizeEvent(QResizeEvent* event) {
  TZylEdit::resizeEvent(event);
  placerMarque();
}

void TZylBankIdEdit::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  if (text.size() == 1 && text[0] >= u'a' && text[0] <= u'z') {
    QKeyEvent majuscule(event->type(), event->key(), event->modifiers(),
                        QString(BankIdEditState::MajusculeSaisie(text[0])), event->isAutoRepeat(),
                        ushort(event->count()));
    TZylEdit::keyPressEvent(&majuscule);
    // Qt reads the acceptance from the original event to decide whether the parent gets the key,
    // so the copy's answer is carried back.
    event->setAccepted(majuscule.isAccepted());
    return;
  }
  TZylEdit::keyPressEvent(event);
}

void TZylBankIdEdit::keyReleaseEvent(QKeyEvent* event) {
  TZylEdit::keyReleaseEvent(event);
  // A shortcut (Ctrl+A, Alt+...) is not typing.
  const Qt::KeyboardModifiers commandes = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
  if (!separateurs_ || masque_ || isReadOnly() || (event->modifiers() & commandes)) return;
  if (!BankIdEditState::ToucheDeclencheSeparateur(event->key(), event->modifiers())) return;
  const QString texte = etat_.TexteApresTouche(text(), event->key(), event->modifiers());
  if (texte != text()) setText(texte);
  setCursorPosition(int(texte.size()));
}

void TZylBankIdEdit::focusInEvent(QFocusEvent* event) {
  TZylEdit::focusInEvent(event);
  // With a mask, text() still contains the separators, so emptiness is judged on the cleaned text.
  // A selection, as made by tabbing in, is kept.
  if (masque_ && !hasSelectedText() && TIBAN::Nettoyer(text()).isEmpty()) setCursorPosition(0);
}

void TZylBankIdEdit::focusOutEvent(QFocusEvent* event) {
  // A popup such as the context menu takes the focus only for a while; the user has not left the
  // edit.
  if (event->reason() != Qt::PopupFocusReason) {
    // Converted before the usual exit handling, which sees the new text.
    const QString sortie = texteEnSortie();
    if (sortie != etat_.Texte()) setText(sortie);
    majMarque();
  }
  TZylEdit::focusOutEvent(event);
}
