/*
 * Builds a fixed-size modal window that lets a deletion go on only once the word OUI has been
 * typed. ConfirmerParOUI creates the form, runs it and turns its result into a bool. Only
 * valider() ends it with mrOk, while Annuler ends it with mrCancel. A wrong word shows a message
 * and leaves the window open for another try.
 */
#include "foundation/ui/valid_sup_form.h"
#include "foundation/common/messages.h"
#include "foundation/common/text_routines.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/show_message_form.h"
#include "foundation/ui/zyl_mask_edit.h"
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <algorithm>

using namespace ModalResult;

TFormValidSup::TFormValidSup(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormValidSup"));
  setWindowTitle(QStringLiteral("Suppression"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(424, 279);

  SkinLabel1 = new QLabel(this);
  SkinLabel1->setObjectName(QStringLiteral("SkinLabel1"));
  SkinLabel1->setTextFormat(Qt::PlainText);
  SkinLabel1->setWordWrap(true);
  SkinLabel1->setAlignment(Qt::AlignCenter);
  SkinLabel1->setGeometry(8, 8, 409, 170);

  EditOUI = new QLineEdit(this);
  EditOUI->setObjectName(QStringLiteral("EditOUI"));
  QFont f = EditOUI->font();
  f.setBold(true);
  f.setPixelSize(24);
  EditOUI->setFont(f);
  EditOUI->setAlignment(Qt::AlignCenter);
  // 65 pixels at least, and the word whole in its large bold font.
  const int largeurOUI = std::max(65, LargeurPourTexte(*EditOUI, QStringLiteral("OUI ")));
  // Keeps the field centred whatever its width: at the minimum of 65, x is (424 - 65) / 2 + 1 =
  // 180.
  EditOUI->setGeometry((424 - largeurOUI) / 2 + 1, 184, largeurOUI, 37);

  Valider = new QPushButton(QStringLiteral("Valider"), this);
  Valider->setObjectName(QStringLiteral("Valider"));
  Valider->setGeometry(120, 238, 85, 27);
  Annuler = new QPushButton(QStringLiteral("Annuler"), this);
  Annuler->setObjectName(QStringLiteral("Annuler"));
  Annuler->setGeometry(220, 238, 85, 27);
  // Enter anywhere in the window validates: neither button takes it for itself.
  Valider->setAutoDefault(false);
  Annuler->setAutoDefault(false);
  Valider->setDefault(true);

  connect(Valider, &QPushButton::clicked, this, GuardedSlot([this] { valider(); }));
  connect(Annuler, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TFormValidSup::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // No answer yet: only valider() can turn this into mrOk.
  setResult(mrNone);
  EditOUI->setFocus();
  EditOUI->selectAll();
}

void TFormValidSup::valider() {
  QString typed = EditOUI->text();
  // Case is folded but nothing is trimmed: "oui" passes, while "oui " becomes "OUI " and is
  // refused.
  for (QChar& c : typed) c = UpCaseAscii(c);
  if (typed == QLatin1String("OUI")) {
    done(mrOk);
    return;
  }
  AfficheMessage(QStringLiteral("Saisir OUI pour valider ou cliquer sur annuler"));
  // The refused word ends up selected, so the next key typed replaces it.
  EditOUI->setFocus();
  EditOUI->selectAll();
}

// Blocks until the window closes. Escape and the close box give false too, since neither ends in
// mrOk. The form lives on the stack, so its widgets go with it on return.
bool TFormValidSup::ConfirmerParOUI(const QString& message, const QString& caption) {
  TFormValidSup form;
  // Its "\r" are line breaks, as in every message window.
  form.SkinLabel1->setText(TexteAffiche(message));
  if (!caption.isEmpty()) form.setWindowTitle(caption);
  return form.exec() == mrOk;
}
