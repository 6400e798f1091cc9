#pragma once
// The values a user left in a form's controls, kept between two showings:
// in the user's settings under this program's key (one value per control,
// named after the control's objectName), or in a file for a whole form.
//
//   SauveControles({EditChemin, CheckDetail, ComboTri});     // on closing
//   RestaureControles({EditChemin, CheckDetail, ComboTri});  // on showing
//
// The kinds of control and the value kept, by the first kind that fits
// (any other control is left alone):
//   TZylRadioGroup             the selected item index (integer)
//   QCheckBox, QRadioButton    the check state (0/1)
//   QLineEdit, QTextEdit, QPlainTextEdit
//                              the text (a masked edit is a QLineEdit)
//   QComboBox                  the selected item index (integer)
//   QTimer                     the interval in milliseconds (integer)
#include <QtCore/QString>
#include <initializer_list>

class CleRegistreOuverte;
class QObject;
class QProgressBar;

// One control in an open key. Restoring an integer or a check state that is
// missing or not a number raises Error and leaves the control; a missing
// text empties the edit.
void SauveControleRegistre(const QObject& control, CleRegistreOuverte& key);
void RestaureControleRegistre(QObject& control, const CleRegistreOuverte& key);

// In the user's program key (created when missing). Raise Error when the
// settings cannot be written.
void SauveControle(const QObject& control);
void SauveControles(std::initializer_list<const QObject*> controls);
// Raises Error when the key or the value cannot be read.
void RestaureControle(QObject& control);
// Each control on its own: one whose value cannot be read stays as it was
// and the next one is restored. Without the key nothing changes.
void RestaureControles(std::initializer_list<QObject*> controls);

// A form's (or any widget's) controls in a file, to be put back later.
// The file name defaults to the component's objectName (in the current
// folder). The file is UTF-8 JSON:
//   {"format": "VarnokeCS composant", "version": 1, "composant": "<objectName>",
//    "valeurs": {"<path>": <value>, ...}}
// <path> is "." for the component itself, else the objectNames from the
// component down to the control, joined by "/" (controls and containers
// without a name are passed through, not named). <value> is a number for
// an index or an interval, true/false for a check state, a string for a
// text; besides the kinds above, spin boxes, date and time edits, sliders
// and checkable group boxes keep their value (their Qt user property,
// dates in ISO 8601).
// Saving raises Error when the file cannot be written (an existing file is
// replaced whole or kept as it was). Loading raises Error, before changing
// any control, when the file cannot be read, is not such a file or holds a
// value of the wrong kind for its control; controls named in the file that
// the form no longer has are skipped, controls the file does not name keep
// their value.
void SauveComposantFichier(const QObject& component, const QString& fileName = QString());
void ChargeComposantFichier(QObject& component, const QString& fileName = QString());

// One step of a long loop: the gauge shows the counter when that changes its
// whole percentage (so it repaints at most once per percent), then the
// counter goes up by one.
void AvanceJauge(QProgressBar& gauge, int& compteur);
