/*
 * Gathers typed digits until twelve stand in a row, then resolves such a number to an individual,
 * an unknown badge or a refusal through two functions the caller supplies.
 */
#include "program/saisie_badge.h"
#include "access/acces_exception.h"

TSaisieBadgeClavier::Effet TSaisieBadgeClavier::Caractere(QChar c, bool puitsAFocus) {
  Effet effet;
  // Compared by range, so only ASCII 0 to 9 count, not other scripts' digits.
  if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
    tampon_.clear();
    return effet;
  }
  tampon_ += c;
  // Repeated from the 8th digit to the 12th while the caller reports the sink without focus.
  if (tampon_.size() > ChiffresAvantPuits && !puitsAFocus) effet.focusVersPuits = true;
  if (tampon_.size() == ChiffresBadge) {
    effet.badgeComplet = true;
    effet.chiffres = tampon_;
    // Emptied only after the copy, so a 13th digit starts the next badge.
    tampon_.clear();
  }
  return effet;
}

TSaisieBadgeClavier::Recherche TSaisieBadgeClavier::Chercher(const QString& chiffres,
                                                             const std::function<qint32(const QString&)>& lireNumero,
                                                             const std::function<int(qint32)>& individuDuBadge) {
  Recherche r;
  try {
    const int individu = individuDuBadge(lireNumero(chiffres));
    if (individu != 0) {
      r.issue = Recherche::Issue::Trouve;
      r.individu = individu;
    } else {
      r.issue = Recherche::Issue::Inconnu;
      r.message = QStringLiteral("badge inconnue ") + chiffres;
    }
  } catch (const EAccesException& e) {
    r.issue = Recherche::Issue::Refuse;
    // Most badge refusals carry no text of their own: the code's text then.
    r.message = e.message().isEmpty() ? TexteCodeRefus(e.Code()) : e.message();
  } catch (const Error& e) {
    // Exceptions of unrelated types pass through to the caller.
    r.issue = Recherche::Issue::Refuse;
    r.message = e.message();
  }
  return r;
}
