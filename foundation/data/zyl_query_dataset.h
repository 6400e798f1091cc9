#pragma once
// What TZylSimpleDataSet, TZylSQLQuery and TZyl_IBQuery share: a dataset
// with a query of its own on one connection, reading any text it is given.
#include "foundation/data/zyl_dataset.h"
#include "platform/data/client_dataset.h"
#include <memory>

class DataSetProvider;
class IBDatabase;
class IBTransaction;
class SqlConnection;
class SqlQuery;

class ZylQueryDataSet : public ClientDataSet, public IZylDataset {
public:
  ~ZylQueryDataSet() override;
  QString GetText() const override { return CommandText(); }
  DataSet& GetDataSet() override { return *this; }
  QVariant GetSQLValue(const QString& sql) override { return IZylDataset::GetSQLValue(sql); }
  int GetSQLInteger(const QString& sql) override { return IZylDataset::GetSQLInteger(sql); }

protected:
  explicit ZylQueryDataSet(QObject* owner);
  void bindTo(SqlConnection* connection);
  void bindTo(IBDatabase* database, IBTransaction* transaction);
  SqlQuery& query() const { return *query_; }

private:
  std::unique_ptr<SqlQuery> query_;
  std::unique_ptr<DataSetProvider> provider_;
};
