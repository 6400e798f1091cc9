#pragma once
// Statements with named values (":ID"), for the badge rules: every value
// reaches the database bound, never spliced.
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <exception>

class TZylClientDataSet;

using ValeursLiees = QList<QPair<QString, QVariant>>;

// Runs a statement that returns no rows.
void ExecuterLie(TZylClientDataSet& ds, const QString& sql, const ValeursLiees& valeurs = {});
// Opens a select.
void OuvrirLie(TZylClientDataSet& ds, const QString& sql, const ValeursLiees& valeurs = {});
