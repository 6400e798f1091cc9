/*
 * A validator that accepts any text and rewrites it in upper case when the edit validates it; the
 * edit, as its parent, deletes it.
 */
#include "foundation/ui/saisie_majuscules.h"
#include <QtGui/QValidator>
#include <QtWidgets/QLineEdit>

namespace {
class MajusculesValidator : public QValidator {
public:
  using QValidator::QValidator;
  void fixup(QString& input) const override { input = input.toUpper(); }
  State validate(QString& input, int&) const override {
    input = input.toUpper();
    return Acceptable;
  }
};
}  // namespace

void SaisieMajuscules(QLineEdit* edit) { edit->setValidator(new MajusculesValidator(edit)); }
