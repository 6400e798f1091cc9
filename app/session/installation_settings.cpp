/*
 * Loads, checks and writes the installation's INI file and keeps one process-wide copy of its
 * settings. A read passes the folder and then the file through sur, takes the plain values, and
 * leaves the Maintenance section to lireConstantes, which yields constants only if the set is
 * complete and passes Valides. Writing builds a draft and then replaces the target, using the same
 * Noms table as the reader. ReglagesInstallationCourants serves injected values first, otherwise
 * the result of a single read attempt held in Etat under its mutex.
 */
#include "app/session/installation_settings.h"
#include "foundation/data/logger.h"
#include "platform/base/errors.h"
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <climits>
#include <cmath>
#include <mutex>
#include <sys/stat.h>

namespace {

// The mutex guards the other three fields. injectes, when set, wins over fichier, which keeps its
// defaults if the read fails.
struct Etat {
  std::mutex mutex;
  bool lu = false;
  std::optional<ReglagesInstallation> injectes;
  ReglagesInstallation fichier;
};
Etat& etat() {
  static Etat e;
  return e;
}

// Owned by the expected user and writable by neither group nor others.
bool sur(const QString& chemin, uid_t proprietaire, QString* raison) {
  struct stat st {};
  if (::stat(QFile::encodeName(chemin).constData(), &st) != 0) {
    if (raison) *raison = QStringLiteral("%1 absent").arg(chemin);
    return false;
  }
  if (st.st_uid != proprietaire) {
    if (raison) *raison = QStringLiteral("%1 n'appartient pas à root").arg(chemin);
    return false;
  }
  if (st.st_mode & (S_IWGRP | S_IWOTH)) {
    if (raison) *raison = QStringLiteral("%1 est modifiable par d'autres utilisateurs").arg(chemin);
    return false;
  }
  return true;
}

// EcrireFichierInstallation pairs these names with its values by index, so the order and the count
// of 13 must stay in step with its array and loop.
const char* const Noms[] = {"PoidsAnnee", "PoidsMois", "PoidsJour", "PoidsHeure", "PoidsMinute", "PoidsSeconde",
                            "Seuil", "Facteur", "FacteurR", "DiviseurAnnee", "FacteurJour", "Facteur1", "Facteur2"};

// The [Maintenance] section: every constant present, readable and valid,
// else nothing (with the reason when some are there but wrong).
std::optional<ConstantesMaintenance> lireConstantes(QSettings& ini, const QString& chemin, QString* raison) {
  std::optional<ConstantesMaintenance> resultat;
  ini.beginGroup(QStringLiteral("Maintenance"));
  bool complet = true;
  for (const char* nom : Noms) complet = complet && ini.contains(QString::fromLatin1(nom));
  // An incomplete section leaves raison untouched, so callers can tell it from a complete section
  // with wrong values.
  if (complet) {
    ConstantesMaintenance c;
    bool ok = true;
    // Both lambdas can lower ok but never raise it, so one unreadable value such as "12abc"
    // rejects the whole set.
    auto entier = [&](const char* nom) {
      bool lu = false;
      const qint64 v = ini.value(QString::fromLatin1(nom)).toString().toLongLong(&lu);
      ok = ok && lu;
      return v;
    };
    auto reel = [&](const char* nom) {
      bool lu = false;
      const double v = ini.value(QString::fromLatin1(nom)).toString().toDouble(&lu);
      ok = ok && lu;
      return v;
    };
    c.PoidsAnnee = entier("PoidsAnnee");
    c.PoidsMois = entier("PoidsMois");
    c.PoidsJour = entier("PoidsJour");
    c.PoidsHeure = entier("PoidsHeure");
    c.PoidsMinute = entier("PoidsMinute");
    c.PoidsSeconde = entier("PoidsSeconde");
    c.Seuil = static_cast<int>(entier("Seuil"));
    const qint64 facteur = entier("Facteur");
    c.Facteur = static_cast<quint32>(facteur);
    // The range is tested on the 64-bit value because the cast wraps: 4294967297 would otherwise
    // pass as 1.
    ok = ok && facteur >= 0 && facteur <= UINT_MAX;
    c.FacteurR = reel("FacteurR");
    c.DiviseurAnnee = reel("DiviseurAnnee");
    c.FacteurJour = reel("FacteurJour");
    c.Facteur1 = reel("Facteur1");
    c.Facteur2 = reel("Facteur2");
    if (ok && c.Valides()) resultat = c;
    else if (raison) *raison = QStringLiteral("constantes de maintenance invalides dans %1").arg(chemin);
  }
  ini.endGroup();
  return resultat;
}

}  // namespace

bool ConstantesMaintenance::Valides() const {
  const qint64 poids[] = {PoidsAnnee, PoidsMois, PoidsJour, PoidsHeure, PoidsMinute, PoidsSeconde};
  // Bounding each weight first keeps the sum below within qint64.
  for (qint64 p : poids)
    if (p < 0 || p > INT_MAX) return false;
  if (PoidsAnnee < 1) return false;
  // Takes each date part at its largest. Weights 977, 40111, 1303, 61, 3 and 1 give 9769023 +
  // 481332 + 40393 + 1403 + 177 + 59 = 10292387, which fits an int; a year weight of 214770 alone
  // gives 2147485230, over INT_MAX.
  const qint64 maximum = PoidsAnnee * 9999 + PoidsMois * 12 + PoidsJour * 31 + PoidsHeure * 23 + PoidsMinute * 59 +
                         PoidsSeconde * 59;
  if (maximum > INT_MAX) return false;
  // A threshold of 0 or a factor of 0 gives every code the pass 0.
  if (Seuil < 1 || Seuil > 10 || Facteur == 0) return false;
  // NaN compares unequal to 0, so isfinite is what rejects it.
  if (DiviseurAnnee == 0 || !std::isfinite(DiviseurAnnee)) return false;
  for (double f : {FacteurR, FacteurJour, Facteur1, Facteur2})
    if (!std::isfinite(f)) return false;
  return true;
}

QString CheminReglagesInstallation() { return QStringLiteral("/etc/VarnokeCS/installation.ini"); }

std::optional<ReglagesInstallation> LireFichierInstallation(const QString& chemin, uid_t proprietaire, QString* raison) {
  const QString dossier = QFileInfo(chemin).absolutePath();
  // The folder counts as much as the file: whoever can write to it can replace the file. The first
  // failed check sets raison and ends the read.
  if (!sur(dossier, proprietaire, raison) || !sur(chemin, proprietaire, raison)) return std::nullopt;
  QSettings ini(chemin, QSettings::IniFormat);
  if (ini.status() != QSettings::NoError) {
    if (raison) *raison = QStringLiteral("%1 illisible").arg(chemin);
    return std::nullopt;
  }
  ReglagesInstallation r;
  r.CodeAdministrateur = ini.value(QStringLiteral("VRKPass/CodeAdministrateur")).toString();
  r.PassPermanent = ini.value(QStringLiteral("VRKPass/permanentPass")).toString();
  r.CodeAccesComptes = ini.value(QStringLiteral("VRKPass/CodeAccesComptes")).toString();
  r.EncaissementMajToujoursOk = ini.value(QStringLiteral("Options/encaissement_maj_toujours_ok")).toString() == QLatin1String("1");
  QString raisonConstantes;
  r.Constantes = lireConstantes(ini, chemin, &raisonConstantes);
  // Wrong constants do not fail the read: r is returned without them and raison is set, so a
  // non-empty raison does not imply nullopt.
  if (raison && !raisonConstantes.isEmpty()) *raison = raisonConstantes;
  return r;
}

std::optional<ConstantesMaintenance> LireFichierConstantes(const QString& chemin, QString* raison) {
  // QSettings takes a missing file for an empty one without an error, so readability is tested
  // first to give the right reason.
  if (!QFileInfo(chemin).isReadable()) {
    if (raison) *raison = QStringLiteral("%1 illisible").arg(chemin);
    return std::nullopt;
  }
  QSettings ini(chemin, QSettings::IniFormat);
  QString r;
  auto c = lireConstantes(ini, chemin, &r);
  if (!c && r.isEmpty()) r = QStringLiteral("section [Maintenance] incomplète dans %1").arg(chemin);
  if (raison) *raison = r;
  return c;
}

void EcrireFichierInstallation(const QString& chemin, const ReglagesInstallation& reglages) {
  // QSettings writes in place; the file is built aside and replaced in one step.
  QTemporaryDir aside;
  const QString brouillon = aside.filePath(QStringLiteral("installation.ini"));
  {
    // The enclosing scope destroys the QSettings before the draft is read back.
    QSettings ini(brouillon, QSettings::IniFormat);
    ini.setValue(QStringLiteral("VRKPass/CodeAdministrateur"), reglages.CodeAdministrateur);
    ini.setValue(QStringLiteral("VRKPass/permanentPass"), reglages.PassPermanent);
    ini.setValue(QStringLiteral("VRKPass/CodeAccesComptes"), reglages.CodeAccesComptes);
    if (reglages.EncaissementMajToujoursOk) ini.setValue(QStringLiteral("Options/encaissement_maj_toujours_ok"), 1);
    if (reglages.Constantes) {
      const ConstantesMaintenance& c = *reglages.Constantes;
      ini.beginGroup(QStringLiteral("Maintenance"));
      // Same order as Noms. Seventeen significant digits bring any finite double back exactly; the
      // default of six would not.
      const QString valeurs[] = {
          QString::number(c.PoidsAnnee), QString::number(c.PoidsMois), QString::number(c.PoidsJour),
          QString::number(c.PoidsHeure), QString::number(c.PoidsMinute), QString::number(c.PoidsSeconde),
          QString::number(c.Seuil), QString::number(c.Facteur), QString::number(c.FacteurR, 'g', 17),
          QString::number(c.DiviseurAnnee, 'g', 17), QString::number(c.FacteurJour, 'g', 17),
          QString::number(c.Facteur1, 'g', 17), QString::number(c.Facteur2, 'g', 17)};
      for (int i = 0; i < 13; ++i) ini.setValue(QString::fromLatin1(Noms[i]), valeurs[i]);
      ini.endGroup();
    }
    // Forces the write now, so that a failure shows in status before the target is touched.
    ini.sync();
    if (ini.status() != QSettings::NoError) throw Error(QStringLiteral("Écriture impossible : ") + brouillon);
  }
  QFile source(brouillon);
  if (!source.open(QIODevice::ReadOnly)) throw Error(QStringLiteral("Écriture impossible : ") + brouillon);
  // QSaveFile writes to a temporary file until commit, so a throw before that leaves an existing
  // chemin as it was.
  QSaveFile cible(chemin);
  if (!cible.open(QIODevice::WriteOnly) || cible.write(source.readAll()) < 0)
    throw Error(QStringLiteral("Écriture impossible : ") + chemin);
  cible.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                       QFileDevice::ReadOther);
  if (!cible.commit()) throw Error(QStringLiteral("Écriture impossible : ") + chemin);
  ::chmod(QFile::encodeName(chemin).constData(), 0644);
}

const ReglagesInstallation& ReglagesInstallationCourants() {
  Etat& e = etat();
  std::lock_guard lock(e.mutex);
  if (e.injectes) return *e.injectes;
  if (!e.lu) {
    // Set before the read, so a failed attempt is not repeated.
    e.lu = true;
    QString raison;
    if (auto lus = LireFichierInstallation(CheminReglagesInstallation(), 0, &raison)) e.fichier = *lus;
    if (!raison.isEmpty()) LogMessage(QStringLiteral("Réglages d'installation ignorés : ") + raison, true);
  }
  return e.fichier;
}

// Passing nullopt ends the injection: the next call to ReglagesInstallationCourants returns
// fichier, reading it then if lu is still false.
void InjecterReglagesInstallation(std::optional<ReglagesInstallation> reglages) {
  Etat& e = etat();
  std::lock_guard lock(e.mutex);
  e.injectes = std::move(reglages);
}
