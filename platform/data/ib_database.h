#pragma once
// The connection whose datasets own their transactions (IBTransaction).
// Closing it ends every transaction opened on it.
#include "platform/data/db_connection.h"
#include <vector>

class IBTransaction;

class IBDatabase : public DbConnection {
public:
  explicit IBDatabase(QObject* owner = nullptr);
  ~IBDatabase() override;

protected:
  void endTransactions() override;

private:
  friend class IBTransaction;
  std::vector<IBTransaction*> transactions_;
};
