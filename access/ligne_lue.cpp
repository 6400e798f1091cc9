/*
 * Reads typed values by column name from either a dataset's current record or a statement's
 * current row, whichever the object was built on. The typed readers first ask EstNul, which also
 * covers a missing column, and return a zero or empty value in that case. The source is held by
 * pointer, so it must outlive the reader.
 */
#include "access/ligne_lue.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/field_value.h"
#include "platform/db/statement.h"

int LigneLue::indice(const char* colonne) const {
  const auto it = indices_.constFind(colonne);
  // The key is the address of the name, not its text, so pass string literals; a missing column is
  // remembered too, as -1.
  if (it != indices_.constEnd()) return *it;
  const int i = st_->columnIndex(QString::fromLatin1(colonne));
  indices_.insert(colonne, i);
  return i;
}

bool LigneLue::Existe(const char* colonne) const {
  if (q_) return q_->FindField(QString::fromLatin1(colonne)) != nullptr;
  return indice(colonne) >= 0;
}

bool LigneLue::EstNul(const char* colonne) const {
  if (q_) {
    const Field* f = q_->FindField(QString::fromLatin1(colonne));
    return !f || f->IsNull();
  }
  const int i = indice(colonne);
  return i < 0 || st_->isNull(i);
}

int LigneLue::Entier(const char* colonne) const {
  if (EstNul(colonne)) return 0;
  // FindField cannot return null here, since EstNul has already answered true for an absent field.
  if (q_) return q_->FindField(QString::fromLatin1(colonne))->AsInteger();
  return int(FieldValue::toInt64(st_->value(indice(colonne))));
}

Money LigneLue::Montant(const char* colonne) const {
  if (EstNul(colonne)) return Money();
  if (q_) return q_->FindField(QString::fromLatin1(colonne))->AsMoney();
  return FieldValue::toMoney(st_->value(indice(colonne)));
}

DateTime LigneLue::Moment(const char* colonne) const {
  if (EstNul(colonne)) return DateTime();
  if (q_) return q_->FindField(QString::fromLatin1(colonne))->AsDateTime();
  return FieldValue::toDateTime(st_->value(indice(colonne)));
}

QString LigneLue::Texte(const char* colonne) const {
  if (EstNul(colonne)) return QString();
  if (q_) return q_->FindField(QString::fromLatin1(colonne))->AsString();
  return st_->value(indice(colonne)).toString();
}
