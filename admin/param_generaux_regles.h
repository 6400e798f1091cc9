#pragma once
// The small rules of the general parameters and their dialogs, kept apart
// from the windows so that they are tested without a screen:
//   RegleMotPasse("abc")            -> "4 caractères minimum"
//   PeriodesDeLAnnee(2025)          -> 01/09/2025..31/12/2025, 01/01/2026..31/03/2026, 01/04/2026..30/06/2026
//   AnneeScolaireTexte(2024)        -> "2024/2025"
#include <QtCore/QDate>
#include <QtCore/QString>
#include <array>
#include <optional>

// The start passwords: at most 8 characters, at least 4 (an empty one is
// allowed: no password), letters a-z, A-Z and digits only. The message of
// the first broken rule, in that order; empty when the password passes.
QString RegleMotPasse(const QString& motPasse);
// The message of the new-password edit while it is typed: the length first,
// then the first character that is not a digit or an unaccented letter.
QString RegleMotPasseFrappe(const QString& motPasse);
extern const QString MessageConfirmationDifferente;  // "Le mot de passe de confirmation est différent…"
extern const QString MessageMauvaisMotPasse;        // "Mauvais mot de passe "

// The school-year display of a year: the year, a slash and the year plus one.
QString AnneeScolaireTexte(int annee);

// The start and end dates of the three quarters of a school year.
struct TPeriodesTrimestres {
  std::array<QDate, 3> Debut, Fin;
};
// Year Y: 1 September Y - 31 December Y, 1 January - 31 March Y+1,
// 1 April - 30 June Y+1.
TPeriodesTrimestres PeriodesDeLAnnee(int annee);
// The year typed in the year edit once its fourth character comes: the
// four characters as a number, nothing when they are no number.
std::optional<int> AnneeTapee(const QString& quatreCaracteres);
