#pragma once
// TFParamBase: "Paramètres base", where the user types the connection to the
// main database (in debug mode, before the first connection). The server
// and database-file edits and the connection string follow each other; the
// connection strings already used are offered from "dbnames.txt" in the
// program folder, most recent first.
//
//   Tbaseconnection c = TFParamBase::AskConnection(user, password, dbconnect, dbcopy);
//
// At start-up in debug mode (RegisterAsConnectionDialog) a cancel ("Annuler",
// Escape) is reported by the server data module
// (TServeurRDM::ConnectionCancelled) and the start-up ends at once;
// AskConnection with `endOnCancel` asks the program's event loop to end.
#include "foundation/data/base_connection.h"
#include <QtWidgets/QDialog>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class TFParamBase : public QDialog {
  Q_OBJECT
public:
  // `programFolder`: where "dbnames.txt" is; empty for the program's folder.
  explicit TFParamBase(QWidget* parent = nullptr, const QString& programFolder = QString());
  ~TFParamBase() override;

  void Fill(const QString& user, const QString& password, const QString& connectionString, const QString& copyPath);
  // The values validated (trimmed) and the save flag.
  Tbaseconnection Result() const;

  // Shows the dialog; the values entered, or raises "Paramètres non renseignés".
  // `endOnCancel` false: a cancel leaves the program running (the main
  // window's "Connexion base", where the current connection stays).
  static Tbaseconnection AskConnection(const QString& user, const QString& password, const QString& connectionString,
                                       const QString& copyPath, const QString& programFolder = QString(),
                                       bool endOnCancel = true);
  // The same, nullopt when cancelled.
  static std::optional<Tbaseconnection> Ask(const Tbaseconnection& current, const QString& programFolder = QString());
  // Makes this dialog the one the server data module shows in debug mode
  // ("dbnames.txt" in `programFolder`, empty for the program's folder).
  static void RegisterAsConnectionDialog(const QString& programFolder = QString());

  void done(int result) override;
  void reject() override;

protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void serverOrFileChanged();
  void connectionStringChanged();
  void defaultDatabase();
  void deleteLine();
  void deleteAllLines();
  void storeNewPass();
  void validate();
  void pickFile(QLineEdit* edit, const QString& caption);

  QString folder_;
  bool endOnCancel_ = true;
  QLineEdit* EditUser;
  QLineEdit* EditPass;
  QLineEdit* EditBaseServeur;
  QLineEdit* EditBaseName;
  QLineEdit* EditdbConnect;
  QLineEdit* editDBCopy;
  QComboBox* comboDBConnect;
  QPushButton* Button1;
  QPushButton* ButtondeleteBase;
  QPushButton* ButtonDelAll;
  QCheckBox* CheckBoxNewPass;
  QPushButton* Valider;
  QPushButton* Annuler;
  QPushButton* ButtonSave;
  Tbaseconnection result_;
  bool editing_ = false;
};
