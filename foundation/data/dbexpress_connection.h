#pragma once
// TDBExpressConnection: a second connection of its own to a database, for
// the database chooser and the SQL tools. What is not given is taken from
// the workstation settings (read, never written back); a refused password is
// tried once per process with the other database password.
//
//   TDBExpressConnection tools(nullptr, "srv:/base/ancienne.fdb");
//   tools.CDS()->OpenSQL("select count(*) from INDIVIDU");
#include <QtCore/QObject>
#include <QtCore/QString>
#include <memory>

class Attachment;
class SqlConnection;
class TZylClientDataSet;

class TDBExpressConnection : public QObject {
public:
  // `settingsFolder`: where the settings file is looked for first (see TVarnokeCSv2Ini).
  explicit TDBExpressConnection(QObject* owner = nullptr, const QString& connectionString = QString(),
                                const QString& user = QString(), const QString& password = QString(),
                                const QString& settingsFolder = QString());
  ~TDBExpressConnection() override;

  SqlConnection* Database() const { return database_; }
  // Bound to Database; refused rows go to the reconcile prompt.
  TZylClientDataSet* CDS() const { return cds_; }
  const QString& User() const { return user_; }
  const QString& Password() const { return password_; }
  const QString& ConnectionString() const { return connectionString_; }
  bool Connected() const;

private:
  SqlConnection* database_;
  TZylClientDataSet* cds_;
  std::unique_ptr<Attachment> attachment_;
  QString connectionString_, user_, password_;
};
