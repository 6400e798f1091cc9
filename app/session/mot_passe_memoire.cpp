#include "app/session/mot_passe_memoire.h"
#include "app/session/installation_settings.h"
#include "app/session/password_hash.h"
#include "foundation/common/date_routines.h"
#include <QtCore/QHash>
#include <cstdlib>

namespace MotPasse {

namespace {
// Each secret keeps its own 7-minute window: an answer to one prompt must
// never keep another secret's memory alive.
struct Etat {
  QStringList acceptes;
  DateTime depart = DateTime::now();  // the start of the process
  QHash<QString, DateTime> dernieres;  // by expected password
  DateTime& derniere(const QString& attendu) {
    auto it = dernieres.find(attendu);
    if (it == dernieres.end()) it = dernieres.insert(attendu, depart);
    return *it;
  }
};
Etat& etat() {
  static Etat e;
  return e;
}
// Created with the program, as the unit state always was.
[[maybe_unused]] const bool initialise = (etat(), true);
}  // namespace

QString MajusculesAZ(const QString& texte) {
  QString r = texte;
  for (QChar& c : r)
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 'a' + 'A');
  return r;
}

bool ComparerMotPasse(const QString& a, const QString& b) { return MajusculesAZ(a) == MajusculesAZ(b); }

bool CodeAdministrateurConfigure() { return PasswordHash::IsHash(ReglagesInstallationCourants().CodeAdministrateur); }

bool EstCodeAdministrateur(const QString& texte) {
  const QString& hash = ReglagesInstallationCourants().CodeAdministrateur;
  return PasswordHash::IsHash(hash) && PasswordHash::Verify(hash, MajusculesAZ(texte));
}

QString Attendu(const QString& attenduAppelant) {
  return attenduAppelant.isEmpty() ? ReglagesInstallationCourants().CodeAdministrateur : attenduAppelant;
}

bool PeutValider(const QString& attendu) {
  return !(attendu.isEmpty() || attendu == ReglagesInstallationCourants().CodeAdministrateur) ||
         CodeAdministrateurConfigure();
}

QString MessageNonConfigure() {
  return QStringLiteral("Code administrateur non configuré sur ce poste : voir la documentation d'installation.");
}

Resultat Valider(const QString& attendu, bool avecUtilisateur, const QString& utilisateur, const QString& tape) {
  QStringList& acceptes = etat().acceptes;
  const qsizetype i = acceptes.indexOf(attendu);
  if (i >= 0) acceptes.removeAt(i);
  if (avecUtilisateur && utilisateur.isEmpty()) return Resultat::UtilisateurVide;
  const bool attenduEstCode = attendu == ReglagesInstallationCourants().CodeAdministrateur;
  // An installation code (a hash) is checked like the administrator code.
  const bool egalAttendu = !attendu.isEmpty() && !attenduEstCode &&
                           (PasswordHash::IsHash(attendu) ? PasswordHash::Verify(attendu, MajusculesAZ(tape))
                                                          : ComparerMotPasse(tape, attendu));
  if (!egalAttendu && !EstCodeAdministrateur(tape)) return Resultat::Incorrect;
  acceptes.append(attendu);
  etat().derniere(attendu) = DateTime::now();
  return Resultat::Accepte;
}

QStringList& MotsPasseAcceptes() { return etat().acceptes; }
DateTime& DerniereAcceptation(const QString& attenduAppelant) { return etat().derniere(Attendu(attenduAppelant)); }

void ReinitialiserEtat(DateTime depart) {
  etat().acceptes.clear();
  etat().dernieres.clear();
  etat().depart = depart;
}

bool MotPasseMemorise(const QString& attenduAppelant) {
  const QString attendu = Attendu(attenduAppelant);
  return !attendu.isEmpty() && etat().acceptes.contains(attendu);
}

void OublierMotsPasse() { etat().acceptes.clear(); }

// Only a skipped question or an accepted answer restarts the window: a
// cancelled or wrong answer restarting it would let anyone cancel a prompt
// once and pass the next call unasked.
bool DemanderMotPasseMemorise(const QString& attenduAppelant, const Prompt& prompt) {
  const DateTime maintenant = DateTime::now();
  DateTime& derniere = DerniereAcceptation(attenduAppelant);
  if (MotPasseMemorise(attenduAppelant) && std::abs(MinutesEntre(derniere, maintenant)) < 7) {
    derniere = maintenant;
    return true;
  }
  const bool ok = prompt(attenduAppelant);
  if (ok) DerniereAcceptation(attenduAppelant) = DateTime::now();
  return ok;
}

}  // namespace MotPasse
