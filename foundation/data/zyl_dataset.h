#pragma once
// The small interface of the four dataset classes, so that code can open a
// query, execute a statement or read the first value of a query without
// knowing which kind of dataset it holds:
//   int n = dataset.GetSQLInteger("select count(*) from INDIVIDU");
#include <QtCore/QString>
#include <QtCore/QVariant>

class DataSet;

class IZylDataset {
public:
  virtual ~IZylDataset() = default;

  // Executes a statement that returns no rows.
  virtual void ExecSQL(const QString& sql) = 0;
  // Opens the dataset on a query.
  virtual void OpenSQL(const QString& sql) = 0;
  // Closes and sets the query text without running it.
  virtual void SetText(const QString& sql) = 0;
  virtual QString GetText() const = 0;
  // The first column of the first row of the query, Null when there is no
  // row; the dataset stays open on the query.
  virtual QVariant GetSQLValue(const QString& sql);
  // The same as an integer; 0 for no row or Null. A text that is not a
  // number raises the conversion error.
  virtual int GetSQLInteger(const QString& sql);
  virtual DataSet& GetDataSet() = 0;
  // Closes and removes filters and sort orders (what each class clears differs).
  virtual void Reset() = 0;
};

// The integer reading of GetSQLInteger: Null gives 0, amounts and floats are
// rounded half to even, texts must be integers; raises outside the int range.
int ZylVariantToInteger(const QVariant& value);
