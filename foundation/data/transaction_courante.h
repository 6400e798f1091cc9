#pragma once
// One statement on the global connection, in the transaction its runs keep
// open when there is one (so that it sees their uncommitted rows), else in
// a transaction of its own committed at once. Raises "Aucune connexion à la
// base" without a connection, and the server's error.
//
//   LireTransactionCourante(sql, {id}, [&](Statement& st) { total += st.value(0).toInt(); });
//   ExecuterTransactionCourante(sql, {valeur, id});
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <functional>

class Statement;

void LireTransactionCourante(const QString& sql, const QVariantList& params,
                             const std::function<void(Statement&)>& ligne);
void ExecuterTransactionCourante(const QString& sql, const QVariantList& params = {});
