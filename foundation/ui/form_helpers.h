#pragma once
// Helpers forms share over their controls: enabling a whole window by the
// control tags, the text any input control shows, and the check of a bank
// details field.
//   ActiverControles(this, !lectureSeule);
//   if (!VerifieEditRIBIBAN(EditRIB)) return;
#include <QtCore/QString>

class QLineEdit;
class QWidget;

// One control: a data grid becomes read-only (or editable) and stays
// enabled; labels, page controls and their tab sheets, windows, frames and
// grids stay enabled; tag -8 is always disabled, -9 always enabled, any
// other tag below -1 keeps its state; the others follow `enabled`.
void ActiverControleSelonTag(QWidget* control, bool enabled);
// The container itself, then each control it holds; the containers among
// them are walked the same way. A control under a disabled panel is
// inactive in Qt whatever its own state: the state set here is the
// control's own (QWidget::testAttribute(Qt::WA_ForceDisabled)).
void ActiverControles(QWidget* container, bool enabled);

// The text a control shows: an amount edit its displayed text, a masked
// edit its positions with the separators (blanks as ' '), a combo box the
// caption of its selected item (empty when none), an edit, memo, spin or
// date edit its text, a check box "X" when ticked; anything else "".
QString GetTexteControle(const QWidget* control);

// True when the edit holds blank or valid bank details; otherwise shows
// "RIB incorrect" or "IBAN incorrect" (by the IBAN mode), focuses the edit
// and returns false.
bool VerifieEditRIBIBAN(QLineEdit* edit);
