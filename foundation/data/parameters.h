#pragma once
// TParameters: the settings of PARAMETERS, one row per section, name and
// computer. A computer is a workstation's name, "<GLOBAL>" (every computer)
// or "<MODEL>" (the template a computer's row is copied from).
//
//   TParameters& p = EnsureParameters();
//   QString retard = p.GetLocalValue("encaissement", "retard", true);
//   p.SetGlobalValue("general", "annee", "2024", "Année scolaire");
//
// The getters read exactly the row asked for and never fall back on another
// computer's: only the parameters window does. Values are texts.
#include <QtCore/QObject>
#include <QtCore/QString>
#include <memory>

class DataSet;
class TZylClientDataSet;

class TParameters : public QObject {
public:
  // Bound at once to the program's current connection.
  explicit TParameters(QObject* owner = nullptr);
  ~TParameters() override;

  static QString GetGlobalstring();  // "<GLOBAL>"
  static QString GetModelstring();   // "<MODEL>"

  TZylClientDataSet& Dataset() { return *ds_; }

  // The column of that row as text; empty when there is no row. The column
  // must be a plain identifier (SECTION, NAME, ..., CONTENT).
  QString GetColumnValue(const QString& section, const QString& name, const QString& computer, const QString& column);
  // Writes the column of every row of that section, name and computer; the
  // database's error reaches the caller.
  void SetColumnValue(const QString& section, const QString& name, const QString& computer, const QString& column,
                      const QString& value);
  // False on any error.
  bool RowExists(const QString& section, const QString& name, const QString& computer);
  bool ExistsForComputer(const QString& section, const QString& name);
  // Inserts the row (TYPE "unknown", CONTENT empty) when missing; an empty
  // designation gives the name. An error is logged with its text, not raised.
  void EnsureRow(const QString& section, const QString& name, const QString& computer, const QString& designation);
  // For a workstation: the "<MODEL>" row first, then the workstation's row
  // as its copy, in one transaction. For "<GLOBAL>" and "<MODEL>": EnsureRow.
  // An error is logged with its text, not raised.
  void EnsureRowFromModel(const QString& section, const QString& name, const QString& computer,
                          const QString& designation);

  // CONTENT of this computer's row; with create, the row is first made from the template.
  QString GetLocalValue(const QString& section, const QString& name, bool create = false);
  QString GetGlobalValue(const QString& section, const QString& name, bool create = false);
  QString GetModelValue(const QString& section, const QString& name, bool create = false);
  // The row is made from the template when missing and takes the value, in
  // one transaction; any error (the row's creation included) reaches the caller.
  void SetLocalValue(const QString& section, const QString& name, const QString& value,
                     const QString& designation = QString());
  void SetGlobalValue(const QString& section, const QString& name, const QString& value,
                      const QString& designation = QString());

  // "Defaut" of the parameters window: for each visible row of `rows` (fields
  // SECTION, NAME, DESIGNATION), this computer's row takes the template's
  // value, whichever computer the row belongs to. One transaction: on an
  // error no row is changed and the error reaches the caller.
  void CopyModelValues(const DataSet& rows);

private:
  QString where(const QString& section, const QString& name, const QString& computer) const;
  int countRows(const QString& section, const QString& name, const QString& computer);
  // The ensuring routines, raising the database's error.
  void ensureRow(const QString& section, const QString& name, const QString& computer, const QString& designation);
  void ensureRowFromModel(const QString& section, const QString& name, const QString& computer,
                          const QString& designation);

  std::unique_ptr<TZylClientDataSet> ds_;
};

// The computer a parameters window shows: 1 "<MODEL>", 2 "<GLOBAL>", 3 this
// computer's name, anything else the empty text.
QString ParametersComputer(int kind);

// The select of the parameters window, with the filter conditions (joined
// by "and") when there are any.
QString ParametersSelectSQL(const QStringList& conditions);
// The local filter that keeps the password row (named pass, any case) out of sight.
QString ParametersHidePassFilter();

// The program's instance, owned by the application; nullptr until created.
TParameters* GetParameters();
// The program's instance, created (owned by the application) when missing.
TParameters& EnsureParameters();
