#pragma once
// Stands in for the OGIL family-quotient module until the scholarships and
// aids subsystem brings it: each of its utilities says it is not available
// yet, so that no command reports success.
#include "platform/base/errors.h"
#include <QtCore/QObject>

class TDataModuleOGIL : public QObject {
public:
  explicit TDataModuleOGIL(QObject* owner = nullptr) : QObject(owner) {}
  void AttribuerTypeJustificatif() { indisponible(); }
  void SaisirNomUtilisateur() { indisponible(); }
  void MettreAJourTranches() { indisponible(); }

private:
  [[noreturn]] static void indisponible() {
    throw Error(QStringLiteral("Les fonctions OGIL ne sont pas encore disponibles."));
  }
};
