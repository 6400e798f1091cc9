#include "app/single_instance.h"
#include <QtCore/QDir>
#include <QtCore/QLockFile>
#include <QtCore/QStandardPaths>

InstanceUnique::InstanceUnique(const QString& dossier) {
  QDir().mkpath(dossier);
  verrou_ = std::make_unique<QLockFile>(QDir(dossier).filePath(QStringLiteral("VarnokeCSv2.lock")));
  verrou_->setStaleLockTime(0);
}

InstanceUnique::~InstanceUnique() = default;

bool InstanceUnique::Prendre() { return verrou_->isLocked() || verrou_->tryLock(0); }

QString InstanceUnique::DossierParDefaut() {
  QString dossier = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (dossier.isEmpty()) dossier = QDir::tempPath();
  return dossier;
}

QString InstanceUnique::Message() { return QStringLiteral("VarnokeCS est déjà lancé ou en cours d'ouverture."); }
QString InstanceUnique::Titre() { return QStringLiteral("Attention !"); }
