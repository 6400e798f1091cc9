#include "app/single_instance.h"
#include "platform/base/dossier_prive.h"
#include <QtCore/QDir>
#include <QtCore/QLockFile>

InstanceUnique::InstanceUnique(const QString& dossier) {
  QDir().mkpath(dossier);
  verrou_ = std::make_unique<QLockFile>(QDir(dossier).filePath(QStringLiteral("VarnokeCSv2.lock")));
  verrou_->setStaleLockTime(0);
}

InstanceUnique::~InstanceUnique() = default;

bool InstanceUnique::Prendre() { return verrou_->isLocked() || verrou_->tryLock(0); }

// Never the shared temporary folder itself: another user's lock there would
// stop this user's program, and his link there would redirect the lock file.
QString InstanceUnique::DossierParDefaut() { return DossierExecutionUtilisateur(); }

QString InstanceUnique::Message() { return QStringLiteral("VarnokeCS est déjà lancé ou en cours d'ouverture."); }
QString InstanceUnique::Titre() { return QStringLiteral("Attention !"); }
