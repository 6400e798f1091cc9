#pragma once
// Tbaseconnection: the connection settings a user typed in the connection
// dialog ("Paramètres base"), and the hook through which the server data
// module shows that dialog. The ui registers the dialog at start-up; core
// code and tests register their own answer.
#include <QtCore/QString>
#include <functional>
#include <optional>

struct Tbaseconnection {
  QString user;
  QString password;
  QString connectionString;
  QString databaseCopyPath;
  bool save = false;  // "Enregistrer": write them into the settings file
};

// Shows the dialog filled with `current`; nullopt when the user cancelled
// (the dialog has then asked the program to end).
using ConnectionDialog = std::function<std::optional<Tbaseconnection>(const Tbaseconnection& current)>;
void SetConnectionDialog(ConnectionDialog dialog);
const ConnectionDialog& GetConnectionDialog();
