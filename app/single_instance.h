#pragma once
// One running copy of the program per user: a lock file in the user's
// private runtime folder (DossierExecutionUtilisateur), held until the
// process ends. Only a dead owner frees it (no age limit: a program that has
// run for hours still holds it).
#include <QtCore/QString>
#include <memory>

class QLockFile;

class InstanceUnique {
public:
  explicit InstanceUnique(const QString& dossier = DossierParDefaut());
  ~InstanceUnique();
  // False when a live process holds the lock.
  bool Prendre();
  static QString DossierParDefaut();
  // The message and caption shown when another copy runs.
  static QString Message();
  static QString Titre();

private:
  std::unique_ptr<QLockFile> verrou_;
};
