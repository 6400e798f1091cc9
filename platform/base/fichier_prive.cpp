#include "platform/base/fichier_prive.h"
#include <QtCore/QFile>
#include <QtCore/QSaveFile>

bool OuvrirFichierPrive(QSaveFile& fichier) {
  if (!fichier.open(QIODevice::WriteOnly)) return false;
  if (fichier.setPermissions(PermissionsFichierPrive)) return true;
  fichier.cancelWriting();
  return false;
}

bool OuvrirFichierPrive(QFile& fichier, QIODevice::OpenMode mode) {
  // A new file is made so by the system call that creates it; a file that
  // was there keeps its mode through open: closed here, before any byte.
  if (!fichier.open(mode, PermissionsFichierPrive)) return false;
  if (fichier.setPermissions(PermissionsFichierPrive)) return true;
  fichier.close();
  return false;
}

bool CopierFichierPrive(const QString& source, const QString& cible) {
  QFile entree(source);
  if (!entree.open(QIODevice::ReadOnly)) return false;
  QSaveFile sortie(cible);
  // A folder that forbids the rename over the file: written in place.
  sortie.setDirectWriteFallback(true);
  if (!OuvrirFichierPrive(sortie)) return false;
  while (!entree.atEnd()) {
    const QByteArray bloc = entree.read(1 << 20);
    if (bloc.isEmpty() && entree.error() != QFileDevice::NoError) return false;
    if (sortie.write(bloc) != bloc.size()) return false;
  }
  return sortie.commit();
}
