#pragma once
// The statements of the maintenance tools with their values bound: the text
// names parameters (":ID"), the values follow in the same order.
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <exception>

class TZylClientDataSet;

namespace OutilsSql {
// Closes the dataset, sets the text and binds the values in order (a Money
// as a Money, a DateTime as a timestamp).
void Preparer(TZylClientDataSet& ds, const QString& sql, const QVariantList& valeurs);
void Executer(TZylClientDataSet& ds, const QString& sql, const QVariantList& valeurs = {});
// The first column of the first row (0 when none or null).
int Entier(TZylClientDataSet& ds, const QString& sql, const QVariantList& valeurs = {});
// The first column of every row.
QList<int> Entiers(TZylClientDataSet& ds, const QString& sql, const QVariantList& valeurs = {});
// "(champ in (1,2) or champ in (...))": at most 1,000 ids per list; "1 = 2"
// for none.
QString ConditionIds(const QString& champ, const QList<int>& ids);
}  // namespace OutilsSql
