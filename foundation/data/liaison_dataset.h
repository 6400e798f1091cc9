#pragma once
// Binding a data module's dataset for writes that are all or nothing.
//   TZylClientDataSet ds;
//   LierDataset(ds, connection);   // the given connection, else the program's;
//                                  // a row the database refuses on apply raises
class QObject;
class TZylClientDataSet;

// Binds to `connection` (an SqlConnection or IBDatabase) when given, else to
// the program's connection (BindToGlobalConnection); a row refused on apply
// then raises an Error with the server's message.
void LierDataset(TZylClientDataSet& dataSet, QObject* connection = nullptr);
