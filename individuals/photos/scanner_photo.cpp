/*
 * Polls a folder for picture files written by an outside program and offers new ones for preview.
 * Activation takes a snapshot of the files present; each tick then lists the folder again and
 * compares sizes with the previous tick to find files that are complete. A single complete file
 * goes through traiter, which previews it, passes it to OnPhotoScannee if accepted and ends by
 * moving it aside, while several are moved aside together with a message. Standard exceptions
 * thrown on the way are caught and shown in Tick, so the watch can resume. The dialogs come in
 * through static hooks, and a missing hook counts as a cancelled answer.
 */
#include "individuals/photos/scanner_photo.h"
#include "foundation/common/messages.h"
#include "foundation/common/process_utils.h"
#include "foundation/common/user_settings.h"
#include "platform/base/errors.h"
#include "platform/base/fichier_prive.h"
#include "platform/base/message_exception.h"
#include "platform/base/program_state.h"
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include "individuals/photos/image_zyl.h"
#include <QtGui/QImageReader>

const QString TScannerPhoto::SousDossierTraitees = QStringLiteral("traitees");
const QString TScannerPhoto::SousDossierConservees = QStringLiteral("conservees");
std::function<QString(const QString&)> TScannerPhoto::DemanderDossier;
std::function<bool(const QString&)> TScannerPhoto::Apercu;

namespace {
QPointer<TScannerPhoto> g_scanner;

// The constant exists for its initialiser, which registers the reset at program start. The hooks
// are cleared along with the watch so that none outlives what it captured.
const bool g_reset = RegisterProgramStateReset([] {
  delete g_scanner.data();
  g_scanner = nullptr;
  TScannerPhoto::DemanderDossier = nullptr;
  TScannerPhoto::Apercu = nullptr;
});

const QString kCleDossier = QStringLiteral("scanner_path");
const QString kCleProgramme = QStringLiteral("scanner_process");

bool estDossier(const QString& d) { return !d.isEmpty() && QFileInfo(d).isDir(); }

QString demanderDossier(const QString& depart) {
  return TScannerPhoto::DemanderDossier ? TScannerPhoto::DemanderDossier(depart) : QString();
}
}  // namespace

TScannerPhoto* ScannerPhoto() { return g_scanner.data(); }

TScannerPhoto::TScannerPhoto(QObject* owner) : QObject(owner), timer_(new QTimer) {
  timer_->setInterval(500);
  QObject::connect(timer_, &QTimer::timeout, this, [this] { Tick(); });
  Dossier = LireRegistreProgramme(true, kCleDossier, QString());
  Programme = LireRegistreProgramme(true, kCleProgramme, QString());
  // From here on ScannerPhoto() returns this watch, even while the folder question below is still
  // open.
  g_scanner = this;
  if (!estDossier(Dossier)) {
    AfficheMessage(QStringLiteral("Veuillez sélectionner le répertoire ou se trouvent les photos scannées"));
    const QString choisi = demanderDossier(Dossier);
    if (!choisi.isEmpty()) {
      Dossier = choisi;
      EcrireRegistreProgramme(true, kCleDossier, Dossier);
    }
  }
  // Tested again because the question may have been cancelled or answered with a folder that does
  // not exist; the watch then stays off.
  if (estDossier(Dossier)) SetActif(true);
}

// The timer has no parent, so it is deleted here. g_scanner is cleared only if it still points to
// this watch, since a later one may have replaced it. The outside program is not stopped by this
// path.
TScannerPhoto::~TScannerPhoto() {
  delete timer_;
  if (g_scanner == this) g_scanner = nullptr;
}

bool TScannerPhoto::Actif() const { return timer_->isActive(); }

// Calling this with true on a running watch is meaningful: it takes a fresh snapshot, which is how
// ChoisirDossier switches folders.
void TScannerPhoto::SetActif(bool valeur) {
  const QFileInfo programme(Programme);
  const bool programmePresent = !Programme.isEmpty() && programme.isFile();
  if (valeur) {
    // What is in the folder now belongs to someone else: only what arrives
    // from now on is a scanned photo.
    presents_.clear();
    tailles_.clear();
    // The snapshot comes before the program is launched, so whatever that program writes on
    // starting already counts as new.
    for (const QString& f : lister()) presents_.insert(f);
    timer_->start();
    if (programmePresent && !TProcessUtils::IsProcessusActif(programme.fileName()))
      QProcess::startDetached(programme.absoluteFilePath(), {}, programme.absolutePath());
  } else {
    timer_->stop();
    if (programmePresent && TProcessUtils::IsProcessusActif(programme.fileName()))
      TProcessUtils::TerminerProcessus(programme.fileName());
  }
}

void TScannerPhoto::ChoisirDossier() {
  const QString actuel = g_scanner ? g_scanner->Dossier : LireRegistreProgramme(true, kCleDossier, QString());
  const QString choisi = demanderDossier(actuel);
  if (choisi.isEmpty()) return;
  EcrireRegistreProgramme(true, kCleDossier, choisi);
  if (g_scanner) {
    const bool actif = g_scanner->Actif();
    g_scanner->Dossier = choisi;
    // The files already in the new folder are left alone as well.
    if (actif) g_scanner->SetActif(true);
  }
}

QStringList TScannerPhoto::lister() const {
  QStringList fichiers;
  if (!estDossier(Dossier)) return fichiers;
  // The closing slash limits the exclusion to the sub-folder itself: a sibling named "traitees2"
  // is still searched.
  const QString traitees = QDir(Dossier).absoluteFilePath(SousDossierTraitees) + QLatin1Char('/');
  const QString conservees = QDir(Dossier).absoluteFilePath(SousDossierConservees) + QLatin1Char('/');
  QDirIterator it(Dossier,
                  {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.tif"), QStringLiteral("*.bmp"),
                   QStringLiteral("*.gif")},
                  QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    // presents_ and tailles_ are keyed by this absolute path, so every lookup has to use the same
    // form.
    const QString f = QFileInfo(it.next()).absoluteFilePath();
    if (!f.startsWith(traitees, Qt::CaseInsensitive) && !f.startsWith(conservees, Qt::CaseInsensitive)) fichiers << f;
  }
  fichiers.sort();
  return fichiers;
}

void TScannerPhoto::deplacer(const QString& fichier) {
  QDir dossier(Dossier);
  dossier.mkpath(SousDossierTraitees);
  const QFileInfo info(fichier);
  const QString base = dossier.absoluteFilePath(SousDossierTraitees) + QLatin1Char('/');
  QString cible = base + info.fileName();
  // Never overwrites an earlier file: with "photo.tif" taken, the next becomes "photo (2).tif",
  // then "photo (3).tif".
  for (int n = 2; QFileInfo::exists(cible); ++n)
    cible = base + info.completeBaseName() + QStringLiteral(" (%1).").arg(n) + info.suffix();
  if (!QFile::rename(fichier, cible)) {
    // A file that cannot be moved is not offered again.
    presents_.insert(fichier);
  }
  // Forgetting the size makes a later file of the same name wait its two ticks again.
  tailles_.remove(fichier);
}

// For individu 12 and a .jpg file the name is "12-", the date and time, then ".jpg"; a second copy
// within the same second gets " (2)". The dropped file itself stays where it is, for traiter to
// move.
QString TScannerPhoto::Conserver(const QString& fichier, int individu) const {
  const QFileInfo info(fichier);
  const QDir dossier(Dossier);
  const QString base = dossier.absoluteFilePath(SousDossierConservees) + QLatin1Char('/');
  const QString nom = QString::number(individu) + QLatin1Char('-') +
                      QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
  QString cible = base + nom + QLatin1Char('.') + info.suffix();
  for (int n = 2; QFileInfo::exists(cible); ++n) cible = base + nom + QStringLiteral(" (%1).").arg(n) + info.suffix();
  const QString echec = QStringLiteral("Impossible de conserver la photo scannée dans « %1 » : ").arg(base);
  if (!QDir().mkpath(base)) throw Error(echec + QStringLiteral("le dossier ne peut pas être créé"));
  // A pupil's photo: the copy is its owner's alone.
  if (!CopierFichierPrive(fichier, cible)) throw Error(echec + QStringLiteral("la copie a échoué"));
  return cible;
}

void TScannerPhoto::traiter(const QString& fichier) {
  // Read as the photo frame will read it (a picture over the decoders'
  // limit is read smaller, not refused); the reader says why one cannot be.
  if (TImageZyl::ChargerFichierImage(fichier).isNull()) {
    // The second read is made for its error text, which must be fetched after read() has failed.
    QImageReader lecteur(fichier);
    lecteur.read();
    deplacer(fichier);
    AfficheMessage(QStringLiteral("La photo scannée « %1 » ne peut pas être lue (%2) : elle est mise de côté dans "
                                  "le répertoire « %3 ».")
                       .arg(QFileInfo(fichier).fileName(), lecteur.errorString(), SousDossierTraitees));
    return;
  }
  try {
    const bool accepte = Apercu && Apercu(fichier);
    // The file is checked again because the preview can stay open for a long time and the file may
    // have gone meanwhile.
    if (accepte && OnPhotoScannee && QFileInfo::exists(fichier)) OnPhotoScannee(fichier);
  } catch (...) {
    // Moved before the exception goes on to Tick; otherwise the same file would be offered again
    // and fail again at the following ticks.
    deplacer(fichier);
    throw;
  }
  deplacer(fichier);
}

void TScannerPhoto::Tick() {
  // The timer is stopped during the pass because the preview and messages can run an event loop,
  // in which a new tick would start a second pass. A pass called by hand on a stopped watch leaves
  // it stopped.
  const bool actif = timer_->isActive();
  timer_->stop();
  // Becomes null if the watch is destroyed during the pass, so the lines after the work can tell
  // whether timer_ still exists.
  QPointer<TScannerPhoto> vivant(this);
  try {
    QStringList prets;
    QHash<QString, qint64> tailles;
    for (const QString& f : lister()) {
      if (presents_.contains(f)) continue;
      // A file seen for the first time compares with -1 and so waits; an empty file waits however
      // long its size stays at 0.
      const qint64 taille = QFileInfo(f).size();
      // Unchanged since the last tick: the outside program is done with it.
      if (taille > 0 && tailles_.value(f, -1) == taille) prets << f;
      tailles.insert(f, taille);
    }
    // Replacing the whole table drops files that have vanished. It must precede the moves, since
    // deplacer removes entries from tailles_ that this assignment would bring back.
    tailles_ = tailles;
    if (prets.size() == 1) {
      traiter(prets.first());
    } else if (prets.size() > 1) {
      // Nothing tells which of them is the wanted picture, so none is previewed. A file still
      // growing is not in prets and stays for a later tick.
      for (const QString& f : prets) deplacer(f);
      AfficheMessage(QStringLiteral("Il y a plusieurs fichiers scannés, veuillez rescanner la photo"));
    }
  } catch (const std::exception& e) {
    // The watch goes on after an error: the file was put aside.
    if (vivant) AfficheMessage(MessageException(e));
  }
  if (vivant && actif) timer_->start();
}
