/*
 * Runs the scanner program and turns the result file it drops into cheques. A timer polls for the
 * file; each new content is remembered, the file is deleted, and its line is then split into zones
 * and handed to OnNewCheque, or shown as unreadable. Polling and program are separate: the timer
 * runs from construction, while Demarrer and Arreter act on both. contenuPris_ ties polls and
 * deletion retries together, so a file that cannot be removed is taken once.
 */
#include "finance/lecteur_cheque_visionx.h"
#include "foundation/common/files_folders.h"
#include "foundation/common/ini_file.h"
#include "foundation/common/process_control.h"
#include "foundation/data/logger.h"
#include "platform/base/user_interaction.h"
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>

TLecteurChequeVisionX::TLecteurChequeVisionX(QObject* owner, const QString& dossierProgramme) : QObject(owner) {
  const QString dossier = dossierProgramme.isEmpty() ? CheminProgramme(QStringLiteral("visionX"))
                                                     : ConcatChemin(dossierProgramme, QStringLiteral("visionX"));
  fichier_ = ConcatChemin(dossier, QStringLiteral("CMC7.txt"));
  programme_ = ConcatChemin(dossier, QStringLiteral("VXBareBones.exe"));
  SupprimerFichier = [](const QString& f) { return QFile::remove(f); };
  minuterie_ = new QTimer(this);
  // Single-shot, so a handler or message box that runs its own event loop cannot start a second
  // poll inside the first.
  minuterie_->setSingleShot(true);
  minuterie_->setInterval(IntervalleScrutation);
  connect(minuterie_, &QTimer::timeout, this, [this] {
    // Stopped while polling (a message box may stay up), started again after.
    ++scrutations_;
    try {
      Scruter();
    } catch (const std::exception& e) {
      LogError(QStringLiteral("Lecteur de chèques visionX"), e);
    }
    if (minuterie_) minuterie_->start();
  });
  minuterie_->start();
}

TLecteurChequeVisionX::~TLecteurChequeVisionX() {
  if (processus_) {
    // Detached first, so that ending the process cannot call back into a link being destroyed.
    processus_->OnFinProcessus = nullptr;
    processus_->Terminate();
  }
}

// Does nothing while a program runs. Forgetting the content taken lets the new run deliver a line
// identical to the last one.
void TLecteurChequeVisionX::Demarrer() {
  if (processus_) return;
  if (QFileInfo::exists(fichier_)) SupprimerFichier(fichier_);
  contenuPris_.clear();
  // The quotes keep a path with spaces in one piece on the command line.
  const QString commande = QLatin1Char('"') + programme_ + QLatin1Char('"');
  processus_ = new TProcessControl(commande, QFileInfo(programme_).absolutePath(), true, nullptr);
  QPointer<TLecteurChequeVisionX> moi(this);
  processus_->OnFinProcessus = [moi](QObject*, quint8 statut, quint32) {
    if (!moi) return;
    // Cleared before the callback, so that the handler sees EnCours false and may call Demarrer
    // again.
    moi->processus_.clear();
    // The handler may free the link.
    if (const auto fin = moi->OnFinProgramme) fin(*moi, statut);
  };
  if (!minuterie_->isActive()) minuterie_->start();
}

bool TLecteurChequeVisionX::EnScrutation() const { return minuterie_->isActive(); }

// EnCours stays true until the process reports its end. Deletion retries already scheduled have
// timers of their own and still run.
void TLecteurChequeVisionX::Arreter() {
  minuterie_->stop();
  if (processus_) processus_->Terminate();
}

std::optional<TChequeLu> TLecteurChequeVisionX::Analyser(const QString& ligne) {
  if (!ligne.startsWith(QLatin1Char('<')) || !ligne.endsWith(QLatin1Char(':'))) return std::nullopt;
  QString zones[3];
  // Index of the zone being filled: "<12A<B>C:" gives "12A", "B" and "C". The value 3 follows the
  // colon, where characters are dropped and the array is no longer written.
  int zone = 0;
  for (qsizetype i = 1; i < ligne.size(); ++i) {
    const QChar c = ligne[i];
    if (c == QLatin1Char('?')) return std::nullopt;
    if (c == QLatin1Char('<')) zone = 1;
    else if (c == QLatin1Char('>')) zone = 2;
    else if (c == QLatin1Char(':')) zone = 3;
    else if (zone < 3) zones[zone] += c;
  }
  // A zone cut would be another cheque: the reading is refused (the window
  // shows the line read and asks for the cheque again).
  for (const QString& z : zones)
    if (z.size() > 12) return std::nullopt;
  return TChequeLu{zones[0], zones[1], zones[2]};
}

QString TLecteurChequeVisionX::MessageInvalide(const QString& ligne) {
  return QStringLiteral("Chèque invalide ou mal lu (") + ligne + QStringLiteral("), repassez le chèque ");
}

void TLecteurChequeVisionX::Scruter() {
  if (!QFileInfo::exists(fichier_)) {
    // Once the file has gone, the same cheque passed again writes the same content and must count
    // as a new reading.
    contenuPris_.clear();
    return;
  }
  QFile f(fichier_);
  if (!f.open(QIODevice::ReadOnly)) return;
  const QByteArray contenu = f.readAll();
  f.close();
  // A line already taken whose file could not go: taken once only.
  if (!contenuPris_.isNull() && contenu == contenuPris_) return;
  const QString valeur = IniFile(fichier_).readString(QStringLiteral("CMC7"), QStringLiteral("CMC7"), QString());
  // Deleted before the handler or the question, either of which may last; the content in hand is
  // enough from here on.
  supprimerResultat(contenu, 1);
  if (valeur.isEmpty() || !OnNewCheque) return;
  if (const auto cheque = Analyser(valeur)) {
    DernierCheque = *cheque;
    OnNewCheque(*this, DernierCheque);
  } else {
    // The answer is not used: polling goes on whichever button is chosen.
    UserInteraction::get().systemQuestion(MessageInvalide(valeur), QStringLiteral("Erreur"),
                                          MsgButton::OK | MsgButton::Annuler);
  }
}

// Tries at once, then 300 ms later, then 500 ms after that.
void TLecteurChequeVisionX::supprimerResultat(const QByteArray& contenu, int essai) {
  if (essai > 1) {
    // Another line dropped meanwhile is the next poll's, not this one's to delete.
    QFile f(fichier_);
    if (!f.open(QIODevice::ReadOnly) || f.readAll() != contenu) {
      contenuPris_.clear();
      return;
    }
  }
  // A file that has vanished by other means counts as deleted.
  if (SupprimerFichier(fichier_) || !QFileInfo::exists(fichier_)) {
    contenuPris_.clear();
    return;
  }
  // Null means "nothing taken", so an empty file is remembered as empty but not null.
  contenuPris_ = contenu.isNull() ? QByteArray("") : contenu;
  if (essai >= 3) {
    LogMessage(QStringLiteral("Lecteur de chèques visionX : impossible de supprimer ") + fichier_ +
                   QStringLiteral(", la ligne lue n'est pas reprise"),
               true, 0);
    return;
  }
  QPointer<TLecteurChequeVisionX> moi(this);
  QTimer::singleShot(essai == 1 ? 300 : 500, this, [moi, contenu, essai] {
    if (moi) moi->supprimerResultat(contenu, essai + 1);
  });
}

// Tests only that the file is there, not that it can be run.
bool VisionXInstalle(const QString& dossierProgramme) {
  return QFileInfo(ConcatChemin(dossierProgramme, QStringLiteral("visionX/VXBareBones.exe"))).isFile();
}
