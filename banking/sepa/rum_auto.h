#pragma once
// The SEPA mandate references of a selection of individuals ("Références
// Uniques de Mandat"): the main establishment must have an ICS; each
// selected individual (only those without a reference when asked) gets the
// reference the central module computes (TCDM2::GetRUM, the first mandate),
// written when it differs from the stored one. Every reference is computed
// before anything is written, and the writes are one transaction: a
// reference that clashes with another individual's writes nothing and
// raises its error.
#include <QtCore/QString>
#include <functional>

class Attachment;

struct TRUMAuto {
  static QString Requete(const QString& jointures, const QString& condition, bool seulementVides);
  // The count of references written. `reference` computes one (raises on a
  // clash); `progression` follows the row (row, count).
  static int Executer(Attachment& db, const QString& jointures, const QString& condition, bool seulementVides,
                      const std::function<QString(int individu)>& reference,
                      const std::function<void(int ligne, int nombre)>& progression = {});
  static QString Message(int nombre) { return QString::number(nombre) + QStringLiteral(" RUM ont été mis à jour"); }
};
