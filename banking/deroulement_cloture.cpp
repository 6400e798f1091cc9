/*
 * Decides each step of a quarterly or annual closing and acts only through the engine and
 * workstation interfaces, so it runs without a window. Showing the dialog either restarts the
 * application or lets the dialog stay. Validating checks the connections, asks the questions,
 * makes the backups and arms the run; executing then runs the engine and ends the dialog or the
 * application. The kind of closing picks the branch at each step. The two backup flags set while
 * validating decide whether the user must agree to go on without a backup.
 */
#include "banking/deroulement_cloture.h"
#include "app/session/droits_actions.h"
#include "foundation/common/messages.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include <QtCore/QDir>

namespace {
const char* const QuestionMois = "Avez vous effectuer la procédure de changement de mois avant la clôture ?";
}  // namespace

const QString DeroulementCloture::TexteAutresConnexions =
    S("Des programmes de la famille VarnokecsV2 sont ouverts sur ce poste ou sur d'autres postes : la clôture ne "
      "peut être faite qu'une fois ces programmes fermés.");
const QString DeroulementCloture::TexteImpossibleSauvegarde =
    S("Impossible de réaliser une sauvegarde de la base avant clôture. Si vous n'avez pas fait de sauvegarde, "
      "veuillez la faire avant de continuer. \r\r Voulez vous poursuivre la clôture ?");
const QString DeroulementCloture::TexteEchec =
    S("La clôture s'est mal passée. La base de données n'a pas été modifiée.\r Erreur : ");

DeroulementCloture::DeroulementCloture(Genre genre, IMoteurCloture& moteur, ICoteCloture& cote)
    : genre_(genre), moteur_(moteur), cote_(cote) {}

bool DeroulementCloture::Afficher() {
  // Once the dialog may stay open the restart marker has served and is cleared, so a later start
  // does not come back to the closing.
  if (!cote_.DoitRelancer()) {
    cote_.ResetActionRelance();
    return true;
  }
  AfficheMessage(genre_ == Trimestrielle ? S("L'application va être relancée pour accéder à la clôture trimestrielle")
                                         : S("L'application va être relancée pour accéder à la clôture annuelle"));
  try {
    cote_.Relancer();
  } catch (const Error& e) {
    // The marker stays: the next start opens the closing.
    AfficheMessage(e.message());
    // Also false when the restart failed: the closing must not go on in this session, but the
    // application keeps running because the quit below is not reached.
    return false;
  }
  cote_.QuitterApplication();
  return false;
}

// Year 2024 gives "2024.T2" in quarter 2 and "2024-2025" for the annual closing, so the two kinds
// do not share a folder.
QString DeroulementCloture::DossierPeriode() const {
  const int annee = cote_.Annee();
  if (genre_ == Trimestrielle) return QString::number(annee) + S(".T") + QString::number(cote_.Trimestre());
  return QString::number(annee) + S("-") + QString::number(annee + 1);
}

// The closing runs alone: the engine refuses it anyway, and the staff must
// know which programs to stop.
bool DeroulementCloture::verifierConnexions() {
  cote_.Message(S("Vérification des connexions"));
  QStringList autres;
  try {
    // Connections that cannot be counted are treated as a refusal, not as an empty list.
    autres = cote_.AutresConnexions();
  } catch (const Error& e) {
    cote_.Message(QString());
    AfficheMessage(e.message());
    return false;
  }
  cote_.Message(QString());
  if (autres.isEmpty()) return true;
  AfficheMessage(TexteAutresConnexions + S("\r") + autres.join(S("\r")));
  return false;
}

// Cancel is given back in each case; `valider` tells whether the user may start again from the
// same dialog.
void DeroulementCloture::arreter(bool valider) {
  cote_.Sablier(false);
  cote_.Boutons(true, valider);
}

bool DeroulementCloture::Valider() {
  ExigerDroitFonction(FonctionCloture);
  // Results of an earlier attempt must go: a flag left true would let sauvegarderAvantCloture pass
  // although this attempt saved nothing.
  CopieLocale = SauvegardeServeur = false;
  CheminCopie.clear();
  if (!verifierConnexions()) return false;
  if (cote_.QuotientFamilialMois() && !Confirmer(S(QuestionMois))) return false;
  const bool arme = genre_ == Trimestrielle ? validerTrimestre() : validerAnnee();
  // Arming comes last, after every question and backup, since it starts the timer that leads to
  // Executer.
  if (arme) cote_.Armer();
  return arme;
}

bool DeroulementCloture::validerTrimestre() {
  if (!cote_.SousDebogueur() && !Confirmer(S("Confirmer le lancement de la clôture ?"))) return false;
  cote_.Sablier(true);
  cote_.Boutons(false, true);
  if (!moteur_.BoursesToutesTraitees()) {
    if (Confirmer(S("Toutes les bourses n'ont pas été payées, souhaitez vous les visualiser ?"))) {
      // The grid is only a help to the user: if it cannot be shown, the question below is still
      // asked and decides.
      try {
        moteur_.MontrerBoursesNonPayees();
      } catch (const std::exception&) {
      }
    }
    if (!Confirmer(S("Souhaitez vous continuer ?"))) {
      arreter(true);
      return false;
    }
  }
  if (!sauvegarderAvantCloture()) {
    arreter(true);
    return false;
  }
  cote_.Message(QString());
  return true;
}

bool DeroulementCloture::validerAnnee() {
  if (!Confirmer(S("L'exécution de la clôture annuelle a été demandée. \rCette procédure, selon les choix effectués, "
                   "rend impossible l'accès à certaines informations. Il est donc impératif d'avoir effectué des "
                   "sauvegardes de la situation courante. \rConfirmer l'exécution de la clôture annuelle")))
    return false;
  // Quarter 3 is the last of the school year. The buttons are not locked yet at this point, so a
  // "non" leaves Valider available.
  if (cote_.Trimestre() != 3 &&
      !Confirmer(S("Le trimestre courant n'est pas le dernier trimestre de l'année scolaire. Confirmer l'exécution "
                   "de la clôture annuelle"))) {
    arreter(true);
    return false;
  }
  cote_.Sablier(true);
  cote_.Boutons(false, false);
  if (!moteur_.BoursesToutesTraitees() &&
      !Confirmer(S("Certaines bourses ne sont pas traitées. Continuer la procédure de clôture annuelle ?"))) {
    arreter(false);
    return false;
  }
  if (!sauvegarderAvantCloture()) {
    arreter(false);
    return false;
  }
  return true;
}

void DeroulementCloture::copierLocalement(const QString& message) {
  cote_.Message(message);
  // The path is set before the copy is tried, so it is filled even when the copy fails;
  // CopieLocale alone tells whether the file was written.
  CheminCopie = QDir(QDir(cote_.DossierCloture()).filePath(DossierPeriode())).filePath(S("data.gdb"));
  CopieLocale = cote_.CopierBase(CheminCopie);
}

void DeroulementCloture::sauvegarderServeur(const QString& message) {
  cote_.Message(message);
  // A failure becomes a flag instead of leaving the method, so the caller can weigh it against the
  // local copy.
  try {
    moteur_.Sauvegarder(genre_ == Annuelle);
    SauvegardeServeur = true;
  } catch (const std::exception&) {
    SauvegardeServeur = false;
  }
}

// False when the user stops after both backups failed.
bool DeroulementCloture::sauvegarderAvantCloture() {
  if (genre_ == Trimestrielle) {
    if (!cote_.ServeurLocal()) copierLocalement(S("Sauvegarde de la base sur le poste en cours ..."));
    // Outside a debugger the question is skipped and the backup is made. A "non" under a debugger
    // still reaches the test of the flags below.
    if (!cote_.SousDebogueur() || Confirmer(S("Sauver la base ?")))
      sauvegarderServeur(S("Sauvegarde de la base sur le serveur en cours ..."));
  } else {
    // Unlike the quarterly branch, "non" here returns at once: no copy, no backup and no question
    // about their absence.
    if (cote_.SousDebogueur() && !Confirmer(S("Sauver la base ?"))) return true;
    if (!cote_.ServeurLocal()) copierLocalement(S("Sauvegarde de la base en locale ..."));
    sauvegarderServeur(S("Sauvegarde de la base sur le serveur ..."));
  }
  // One success out of two is enough: a failed server backup raises no question when the local
  // copy was written.
  if (CopieLocale || SauvegardeServeur) return true;
  return Confirmer(TexteImpossibleSauvegarde);
}

bool DeroulementCloture::Executer() {
  cote_.Message(S("Clôture en cours ..."));
  try {
    moteur_.Execute();
  } catch (const std::exception& e) {
    AfficheMessage(TexteEchec + MessageException(e));
    // After a failure the quarterly dialog can be validated again, while the annual one only gets
    // Cancel back and then ends as rejected.
    arreter(genre_ == Trimestrielle);
    if (genre_ == Annuelle) cote_.Terminer(false);
    return false;
  }
  // The closing is committed: a failure to show or write its information
  // is said, never taken for a failed closing.
  const QStringList infos = moteur_.Infos();
  if (!infos.isEmpty()) {
    try {
      // The lines are shown before they are written; an error while showing them skips the
      // writing, and the closing still counts as done.
      cote_.AfficherInfos(infos);
      moteur_.EnregistrerInfos();
    } catch (const Error& e) {
      AfficheMessage(e.message());
    }
  }
  if (genre_ == Trimestrielle) {
    AfficheMessage(S("La clôture est terminée. \r\rVOUS DEVEZ IMPERATIVEMENT RELANCER VUVORODA et les autres "
                     "programmes VarnokeCSv2 éventuellement ouverts"));
    // The quarterly closing ends with the application, so neither the buttons nor the dialog's
    // result are set on this path.
    cote_.QuitterApplication();
    return true;
  }
  AfficheMessage(S("La clôture est terminée. \r\rFaire une sauvegarde, arrèter l'application et lancer la "
                   "réindexation de la base de données :\r   Menu \"Démarrer/Programme/VarnokeCSv2/ReIndexation\" "));
  cote_.Message(S("La clôture est terminée"));
  arreter(false);
  cote_.Terminer(true);
  return true;
}
