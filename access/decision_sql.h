#pragma once
// The statements of the access decision run on the transaction of the work
// dataset's connection, prepared once by the attachment: every text is a
// constant (the week day's column is one of seven texts) and every value is
// bound, so that a series of decisions prepares nothing after the first of
// each kind.
//
//   LectureDecision l(*DataSet);                 // joins the running transaction
//   int n = l.Compter(u"select count(*) from PASSAGE where INDIVIDU = ?", {id});
#include "platform/base/date_time.h"
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <functional>
#include <memory>

class Statement;
class TZylClientDataSet;
class Transaction;

// The week-day column of ACCES for ISO day 1 (Monday) to 7.
QString ColonneJour(int jour);
// The text with "{JOUR}" replaced by that column (one text per day).
QString AvecJour(const QString& modele, int jour);

// A time of day bound as the system has always written it: a timestamp of
// 30/12/1899, to the second.
QVariant HeureSQL(DateTime moment);
// A date bound alone (the day of the moment).
QVariant JourSQL(DateTime moment);

// Statements on the transaction running on the dataset's SqlConnection, or
// on one of its own, committed when the reading ends, when none runs. Raises
// when the dataset is not bound to an SqlConnection.
class LectureDecision {
public:
  explicit LectureDecision(TZylClientDataSet& dataSet);
  ~LectureDecision();
  LectureDecision(const LectureDecision&) = delete;
  LectureDecision& operator=(const LectureDecision&) = delete;

  Transaction& transaction() { return *tr_; }
  // Runs `lire` on each row of the select (values bound in order).
  void Lignes(const QString& sql, const QVariantList& valeurs, const std::function<bool(Statement&)>& lire);
  // The first column of the first row; an invalid QVariant when none.
  QVariant Valeur(const QString& sql, const QVariantList& valeurs);
  // The first column as an integer, 0 when no row or null.
  int Entier(const QString& sql, const QVariantList& valeurs);
  qint64 Executer(const QString& sql, const QVariantList& valeurs);

private:
  Transaction* tr_ = nullptr;
  std::unique_ptr<Transaction> propre_;
};
