/*
 * Works on form controls according to their class and tag: switches them on or off as a tree,
 * reads the text they show and checks a bank details field. ActiverControles walks the containers
 * and leaves the decision for each control to ActiverControleSelonTag, where the class is tested
 * before the tag.
 */
#include "foundation/ui/form_helpers.h"
#include "foundation/common/messages.h"
#include "foundation/common/rib_iban.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/currency_edit.h"
#include "foundation/ui/zyl_db_grid.h"
#include "foundation/ui/zyl_mask_edit.h"
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTextEdit>

void ActiverControleSelonTag(QWidget* control, bool enabled) {
  if (!control) return;
  if (auto* grid = qobject_cast<TZyldbGrid*>(control)) {
    grid->SetReadOnly(!enabled);
    return;
  }
  // These controls return before the tag is read, so a tag of -8 on a label does not disable it.
  if (qobject_cast<QLabel*>(control) || qobject_cast<QTabWidget*>(control) || PageControlDe(control) ||
      control->isWindow() || IsFrame(control) || qobject_cast<QTableView*>(control)) {
    control->setEnabled(true);
    return;
  }
  // With enabled false, tags 0 and -1 disable the control, -9 enables it, and -5 matches no
  // branch, so its state stays.
  const int tag = Tag(control);
  if (tag == -8)
    control->setEnabled(false);
  else if (tag == -9)
    control->setEnabled(true);
  else if (tag >= -1)
    control->setEnabled(enabled);
}

void ActiverControles(QWidget* container, bool enabled) {
  if (!container) return;
  ActiverControleSelonTag(container, enabled);
  // A nested container gets its own rule at the start of the recursive call, so it is not also
  // handled here. Its children are walked even when its tag disabled it.
  for (QWidget* child : ControlesEnfants(container)) {
    if (IsConteneur(child))
      ActiverControles(child, enabled);
    else
      ActiverControleSelonTag(child, enabled);
  }
}

QString GetTexteControle(const QWidget* control) {
  if (!control) return QString();
  // The specialised edits are tried before QLineEdit: if one also passes that cast, the general
  // branch would return its raw text, not Positions().
  if (auto* amount = qobject_cast<const TZylCurrencyEdit*>(control)) return amount->text();
  if (auto* masked = qobject_cast<const TZylMaskEdit*>(control)) return masked->Positions();
  // Reads the selected item, not what was typed into an editable combo box.
  if (auto* combo = qobject_cast<const QComboBox*>(control))
    return combo->currentIndex() < 0 ? QString() : combo->itemText(combo->currentIndex());
  if (auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
  if (auto* memo = qobject_cast<const QPlainTextEdit*>(control)) return memo->toPlainText();
  if (auto* rich = qobject_cast<const QTextEdit*>(control)) return rich->toPlainText();
  if (auto* spin = qobject_cast<const QAbstractSpinBox*>(control)) return spin->text();
  if (auto* box = qobject_cast<const QCheckBox*>(control)) return box->isChecked() ? QStringLiteral("X") : QString();
  return QString();
}

// The edit must not be null: it is read at once.
bool VerifieEditRIBIBAN(QLineEdit* edit) {
  const QString text = edit->text();
  if (text.trimmed().isEmpty() || TRIB_IBAN::IsValide(text)) return true;
  AfficheMessage(TRIB_IBAN::Libelle() + QStringLiteral(" incorrect"));
  // The focus moves after the message; a hidden or disabled edit is left alone, and the answer is
  // false either way.
  if (edit->isVisible() && edit->isEnabled()) edit->setFocus();
  return false;
}
