#pragma once
// The copy of a validated document (a revenue order, a daily receipts
// sheet) in the reports database, beside the main database's rows that
// name it. The main database commits first: the copy's id is taken before
// the main transaction, which stores it, and the copy is written once the
// main rows are committed. A refused main commit leaves no copy; a copy
// that cannot be written leaves the document validated, is reported and
// written again as long as the user asks.
//
//   CopieValidee copie;
//   copie.reserver = [&] { return etats.ReserverIdArchive(); };
//   copie.archiver = [&](int id, int numero) { etats.ArchiverEtatSous(id, designation, etat, numero); };
//   copie.reessayer = [&](const QString& erreur) { return Question(QuestionCopieNonArchivee(valide, erreur)); };
#include "platform/base/message_exception.h"
#include <QtCore/QString>
#include <exception>
#include <functional>

struct CopieValidee {
  // The copy's id; raises to refuse the validation (no reports database).
  std::function<int()> reserver;
  // Writes the copy under that id and the document's number; raises on failure.
  std::function<void(int id, int numero)> archiver;
  // After a failed write, given its error: true to write it again.
  std::function<bool(const QString& erreur)> reessayer;
};

// Writes the copy, after the main commit, again while `reessayer` asks;
// false when it was not written.
inline bool EcrireCopieValidee(const CopieValidee& copie, int id, int numero) {
  for (;;) {
    try {
      copie.archiver(id, numero);
      return true;
    } catch (const std::exception& e) {
      if (!copie.reessayer || !copie.reessayer(MessageException(e))) return false;
    }
  }
}

// The question after a failed write; `valide` says what was validated
// ("L'ordre de recettes n° 3 est validé").
inline QString QuestionCopieNonArchivee(const QString& valide, const QString& erreur) {
  return valide + QString::fromUtf8(", mais sa copie n'a pas pu être archivée dans la base des états (") +
         erreur + QString::fromUtf8(").\r\rRéessayer l'archivage de la copie ?");
}
