#pragma once
// The installation's own secrets, set by an administrator in one root-owned
// file (/etc/VarnokeCS/installation.ini) that no user can write: the
// administrator code and the maintenance pass (argon2id hashes), the
// constants of the maintenance scheme and the overrides of what a pass
// protects. Nothing here ever comes from the environment or from a user's
// own settings.
#include <QtCore/QString>
#include <optional>
#include <sys/types.h>

// The constants of the maintenance scheme; the support's tool holds the same.
struct ConstantesMaintenance {
  // Challenge code: the weighted sum of the date and time of the opening.
  qint64 PoidsAnnee = 0, PoidsMois = 0, PoidsJour = 0, PoidsHeure = 0, PoidsMinute = 0, PoidsSeconde = 0;
  // Challenge password: digits below Seuil add (code of the digit) x Facteur.
  int Seuil = 0;
  quint32 Facteur = 0;
  // Date-time password.
  double FacteurR = 0, DiviseurAnnee = 1, FacteurJour = 0, Facteur1 = 0, Facteur2 = 0;

  // True when every challenge code up to 31/12/9999 23:59:59 is positive
  // and fits an int, the divisor is not zero, and the threshold (1 to 10)
  // and the factor (not 0) leave passes that depend on the factor.
  bool Valides() const;
  bool operator==(const ConstantesMaintenance&) const = default;
};

struct ReglagesInstallation {
  QString CodeAdministrateur;  // argon2id hash of the code upper-cased (a-z); empty: not configured
  QString PassPermanent;       // argon2id hash; empty: none
  QString CodeAccesComptes;    // argon2id hash of the wallet-access code upper-cased (a-z); empty: not configured
  // [Options] encaissement_maj_toujours_ok=1: validated and closed receipts
  // change without the maintenance pass on this workstation.
  bool EncaissementMajToujoursOk = false;
  std::optional<ConstantesMaintenance> Constantes;  // absent: no maintenance pass on this workstation
};

// The fixed path of the file.
QString CheminReglagesInstallation();
// Reads a file when it and its folder belong to `proprietaire` and are
// writable by no one else; otherwise nullopt, with the reason in `raison`.
std::optional<ReglagesInstallation> LireFichierInstallation(const QString& chemin, uid_t proprietaire,
                                                            QString* raison = nullptr);
// The [Maintenance] section of any file (the constants an administrator
// hands to the option that sets the installation up).
std::optional<ConstantesMaintenance> LireFichierConstantes(const QString& chemin, QString* raison = nullptr);
// Writes the file in the same format (the option that sets it up).
void EcrireFichierInstallation(const QString& chemin, const ReglagesInstallation& reglages);

// The settings of this run: the fixed file owned by root, read once (a
// file that does not qualify is logged once and counts as absent); or the
// values a test injected.
const ReglagesInstallation& ReglagesInstallationCourants();
void InjecterReglagesInstallation(std::optional<ReglagesInstallation> reglages);
