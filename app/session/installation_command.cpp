/*
 * Runs the command-line option that writes a workstation's installation file. It settles the
 * maintenance constants first, then asks for three secrets, twice each, and only then writes
 * hashes of them, so a refusal on the way leaves the existing file alone. All contact with the
 * user goes through ConsoleReglages, which ConsoleSysteme fills with the real terminal. The exit
 * code is 0 after a successful write and 1 otherwise.
 */
#include "app/session/installation_command.h"
#include "app/session/installation_settings.h"
#include "app/session/mot_passe_memoire.h"
#include "app/session/password_hash.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

const QString Option = QStringLiteral("--reglages-installation");
const QString OptionConstantes = QStringLiteral("--constantes");
constexpr int LongueurMinimaleCode = 8;


// Produces text that LireFichierConstantes can read back, so section and key names must stay in
// step with that reader.
QString texteConstantes(const ConstantesMaintenance& c) {
  // Seventeen significant digits are enough for a double to come back bit for bit; with fewer, the
  // support tool could compute with slightly different constants.
  auto r = [](double v) { return QString::number(v, 'g', 17); };
  return QStringLiteral("[Maintenance]\n") + "PoidsAnnee=" + QString::number(c.PoidsAnnee) + "\nPoidsMois=" +
         QString::number(c.PoidsMois) + "\nPoidsJour=" + QString::number(c.PoidsJour) + "\nPoidsHeure=" +
         QString::number(c.PoidsHeure) + "\nPoidsMinute=" + QString::number(c.PoidsMinute) + "\nPoidsSeconde=" +
         QString::number(c.PoidsSeconde) + "\nSeuil=" + QString::number(c.Seuil) + "\nFacteur=" +
         QString::number(c.Facteur) + "\nFacteurR=" + r(c.FacteurR) + "\nDiviseurAnnee=" + r(c.DiviseurAnnee) +
         "\nFacteurJour=" + r(c.FacteurJour) + "\nFacteur1=" + r(c.Facteur1) + "\nFacteur2=" + r(c.Facteur2) + "\n";
}

// Asked twice; nothing when the two differ or the input ended.
std::optional<QString> demanderDeuxFois(const ConsoleReglages& console, const QString& invite,
                                        const QString& confirmation) {
  const auto premier = console.lireSecret(invite);
  // Input that ends at the first question gives up without a message; ending at the second is
  // reported like a mismatch.
  if (!premier) return std::nullopt;
  const auto second = console.lireSecret(confirmation);
  // The test for an absent second answer must come first, as it protects the dereference.
  if (!second || *second != *premier) {
    console.erreur(QStringLiteral("Les deux saisies diffèrent : rien n'a été modifié."));
    return std::nullopt;
  }
  return premier;
}

}  // namespace

// Constants a support tool can compute with, every challenge code up to the
// year 9999 staying a positive int. The threshold is at least 2, so that the
// digits 0 and 1 always add the factor, and the factor is odd, so that it
// never brings a pass to 0 by itself; the rare codes that still give a pass
// of 0 are skipped when drawn (TZylPassword::CodeDefi).
ConstantesMaintenance TirerConstantesMaintenance() {
  // The operating system's random source, not a seeded generator whose sequence could be repeated.
  QRandomGenerator* g = QRandomGenerator::system();
  // Both bounds are included: entier(2, 9) draws 0 to 7 and adds 2.
  auto entier = [g](qint64 min, qint64 max) { return min + static_cast<qint64>(g->bounded(quint64(max - min + 1))); };
  // Draws whole hundredths with the upper bound left out: reel(1, 10) takes 100 to 999 and gives
  // 1.00 to 9.99.
  auto reel = [&](int min, int max) { return static_cast<double>(entier(min * 100, max * 100 - 1)) / 100; };
  ConstantesMaintenance c;
  c.PoidsAnnee = entier(1000, 99999);
  c.PoidsMois = entier(1, 99999);
  c.PoidsJour = entier(1, 9999);
  c.PoidsHeure = entier(1, 9999);
  c.PoidsMinute = entier(1, 999);
  c.PoidsSeconde = entier(1, 999);
  c.Seuil = static_cast<int>(entier(2, 9));
  // Twice 500 to 49999, plus 1: an odd number from 1001 to 99999.
  c.Facteur = static_cast<quint32>(2 * entier(500, 49999) + 1);
  c.FacteurR = reel(1, 10);
  c.DiviseurAnnee = reel(2, 20);
  c.FacteurJour = reel(1, 50);
  c.Facteur1 = reel(1, 50);
  c.Facteur2 = reel(1, 50);
  return c;
}

bool EstOptionReglagesInstallation(const QStringList& arguments) { return arguments.contains(Option); }

int ExecuterReglagesInstallation(const QStringList& arguments, const ConsoleReglages& console) {
  // Checked before any question, so an ordinary user is not asked for secrets that could not be
  // saved.
  if (!console.estRoot()) {
    console.erreur(QStringLiteral("Cette option doit être lancée par root (sudo)."));
    return 1;
  }
  try {
    // Constants: the file given, else those already set, else new ones.
    std::optional<ConstantesMaintenance> constantes;
    bool tirees = false;
    // What only this file may grant is kept by a run that changes the codes.
    const auto existants = LireFichierInstallation(console.chemin, geteuid());
    const qsizetype i = arguments.indexOf(OptionConstantes);
    if (i >= 0) {
      // The path must follow the option directly; this is settled before the prompts so that
      // nothing is typed in vain.
      if (i + 1 >= arguments.size()) {
        console.erreur(QStringLiteral("--constantes attend le chemin d'un fichier."));
        return 1;
      }
      QString raison;
      constantes = LireFichierConstantes(arguments.at(i + 1), &raison);
      if (!constantes) {
        console.erreur(QStringLiteral("Constantes refusées : ") + raison);
        return 1;
      }
    } else if (existants) {
      // May still be empty when the file holds no constants; new ones are then drawn below.
      constantes = existants->Constantes;
    }
    // (A file that does not qualify, wrong owner or mode, is replaced, not trusted.)
    if (!constantes) {
      constantes = TirerConstantesMaintenance();
      // Remembered because only freshly drawn constants are printed at the end; given or kept ones
      // are already known to support.
      tirees = true;
    }

    const auto code = demanderDeuxFois(console, QStringLiteral("Code administrateur : "),
                                       QStringLiteral("Code administrateur (confirmation) : "));
    // demanderDeuxFois has already said what it had to say, so only the exit code is left.
    if (!code) return 1;
    // An empty code would also fail the length test; it is caught first to get its own message.
    if (code->isEmpty()) {
      console.erreur(QStringLiteral("Le code administrateur ne peut être vide : rien n'a été modifié."));
      return 1;
    }
    // Every workstation of the installation shares the code: a short one
    // falls to a few guesses at any prompt.
    if (code->size() < LongueurMinimaleCode) {
      console.erreur(QStringLiteral("Le code administrateur doit compter au moins %1 caractères : rien n'a été modifié.")
                         .arg(LongueurMinimaleCode));
      return 1;
    }
    const auto pass = demanderDeuxFois(console, QStringLiteral("Mot de passe de maintenance permanent (vide : aucun) : "),
                                       QStringLiteral("Mot de passe de maintenance permanent (confirmation) : "));
    // No value means the entry failed and the run stops; an empty string is a valid answer meaning
    // no permanent password.
    if (!pass) return 1;
    const auto comptes = demanderDeuxFois(console, QStringLiteral("Code d'accès aux comptes (vide : aucun) : "),
                                          QStringLiteral("Code d'accès aux comptes (confirmation) : "));
    if (!comptes) return 1;

    // Starts from blank settings, so an empty answer removes a secret set by an earlier run.
    // Anything to be preserved has to be copied from `existants` explicitly, as is done for
    // EncaissementMajToujoursOk.
    ReglagesInstallation r;
    // A hash cannot be compared without regard to case, so letters are raised before hashing:
    // "Admin-7-Lycee" is stored as the hash of "ADMIN-7-LYCEE". The permanent password below is
    // hashed exactly as typed.
    r.CodeAdministrateur = PasswordHash::Hash(MotPasse::MajusculesAZ(*code));
    if (!pass->isEmpty()) r.PassPermanent = PasswordHash::Hash(*pass);
    if (!comptes->isEmpty()) r.CodeAccesComptes = PasswordHash::Hash(MotPasse::MajusculesAZ(*comptes));
    r.Constantes = constantes;
    if (existants) r.EncaissementMajToujoursOk = existants->EncaissementMajToujoursOk;

    const QString dossier = QFileInfo(console.chemin).absolutePath();
    // mkpath also succeeds when the folder already exists. The mode is then set explicitly,
    // because the one mkpath leaves depends on the umask.
    if (!QDir().mkpath(dossier)) throw Error(QStringLiteral("Création impossible du dossier ") + dossier);
    ::chmod(QFile::encodeName(dossier).constData(), 0755);
    EcrireFichierInstallation(console.chemin, r);

    console.ecrire(QStringLiteral("Réglages enregistrés dans ") + console.chemin + ".");
    if (tirees)
      console.ecrire(QStringLiteral("Nouvelles constantes de maintenance, à reporter dans l'outil du support :\n") +
                     texteConstantes(*constantes));
    return 0;
  } catch (const std::exception& e) {
    // Failures to create the folder or write the file arrive here as exceptions and become a
    // message and exit code 1.
    console.erreur(MessageException(e));
    return 1;
  }
}

ConsoleReglages ConsoleSysteme() {
  ConsoleReglages c;
  c.estRoot = [] { return geteuid() == 0; };
  c.lireSecret = [](const QString& invite) -> std::optional<QString> {
    // The prompt goes to stderr, so redirecting standard output captures the results without the
    // questions. It has no newline, hence the flush.
    std::fputs(invite.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    termios ancien {};
    // With input from a pipe or file there is no echo to switch off, and the line is read as it
    // comes.
    const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &ancien) == 0;
    if (terminal) {
      termios sansEcho = ancien;
      sansEcho.c_lflag &= ~static_cast<tcflag_t>(ECHO);
      // TCSAFLUSH also discards what was typed before the prompt, which would otherwise be taken
      // as the answer.
      tcsetattr(STDIN_FILENO, TCSAFLUSH, &sansEcho);
    }
    std::string ligne;
    const bool lu = static_cast<bool>(std::getline(std::cin, ligne));
    if (terminal) {
      // Restored before the end-of-input test below, so that path too gives the user back a
      // terminal that echoes.
      tcsetattr(STDIN_FILENO, TCSAFLUSH, &ancien);
      // The Enter key was not echoed, so the line is ended by hand.
      std::fputs("\n", stderr);
    }
    if (!lu) return std::nullopt;
    return QString::fromLocal8Bit(ligne.data(), static_cast<qsizetype>(ligne.size()));
  };
  c.ecrire = [](const QString& t) { std::cout << t.toLocal8Bit().constData() << std::endl; };
  c.erreur = [](const QString& t) { std::cerr << t.toLocal8Bit().constData() << std::endl; };
  c.chemin = CheminReglagesInstallation();
  return c;
}
