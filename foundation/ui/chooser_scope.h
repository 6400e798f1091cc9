#pragma once
// Test helper: answers the file and folder dialogs with fixed names for one
// scope ("" cancels; no answer left cancels too) and keeps the requests.
#include "foundation/ui/file_dialogs.h"
#include <QtCore/QList>
#include <QtCore/QStringList>

class ChooserScope {
public:
  explicit ChooserScope(QStringList answers) {
    previous_ = FileDialogs::setChooser([this, answers](QWidget*, const FileDialogs::Request& r) mutable {
      requests << r;
      return answers.isEmpty() ? QString() : answers.takeFirst();
    });
  }
  ~ChooserScope() { FileDialogs::setChooser(previous_); }
  ChooserScope(const ChooserScope&) = delete;
  ChooserScope& operator=(const ChooserScope&) = delete;
  QList<FileDialogs::Request> requests;

private:
  FileDialogs::Chooser previous_;
};
