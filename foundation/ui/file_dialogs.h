#pragma once
// The file choices of the common windows. Tests install a chooser that
// answers without a dialog; otherwise the Qt file dialog asks.
#include <QtCore/QString>
#include <functional>

class QWidget;

namespace FileDialogs {
struct Request {
  // Folder: an existing folder (filter and suffix unused).
  enum Kind { Open, Save, Folder };
  Kind kind = Open;
  QString caption;
  QString proposed;       // file name or folder
  QString filter;         // Qt form: "Fichier csv (*.csv);;Autres type (*)"
  QString defaultSuffix;  // without the dot
};

using Chooser = std::function<QString(QWidget* parent, const Request& request)>;
// nullptr puts the dialog back. Returns the previous chooser.
Chooser setChooser(Chooser chooser);
// The file chosen, empty when cancelled. A save dialog does not ask about
// replacing a file: the window that saves asks in its own words.
QString choose(QWidget* parent, const Request& request);
}  // namespace FileDialogs
