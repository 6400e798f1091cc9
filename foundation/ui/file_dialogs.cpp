/*
 * Answers file and folder requests through one replaceable function kept for the whole program: an
 * installed chooser decides alone, otherwise a Qt dialog is opened.
 */
#include "foundation/ui/file_dialogs.h"
#include <QtWidgets/QFileDialog>

namespace FileDialogs {
namespace {
// Built at first use and empty until setChooser fills it; choose reads the empty function as
// false.
Chooser& current() {
  static Chooser chooser;
  return chooser;
}
}  // namespace

Chooser setChooser(Chooser chooser) {
  // A moved-from std::function has an unspecified content, so the slot is assigned anew right
  // after.
  Chooser previous = std::move(current());
  current() = std::move(chooser);
  return previous;
}

QString choose(QWidget* parent, const Request& request) {
  if (current()) return current()(parent, request);
  if (request.kind == Request::Folder)
    return QFileDialog::getExistingDirectory(parent, request.caption, request.proposed);
  QFileDialog dialog(parent, request.caption, request.proposed, request.filter);
  dialog.setAcceptMode(request.kind == Request::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(request.kind == Request::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  if (!request.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(request.defaultSuffix);
  if (dialog.exec() != QDialog::Accepted) return QString();
  // An empty selection gives an empty string, the same answer as a cancelled dialog.
  return dialog.selectedFiles().value(0);
}
}  // namespace FileDialogs
