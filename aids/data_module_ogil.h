#pragma once
// Stands in for the OGIL family-quotient module until the scholarships and
// aids subsystem brings it: each of its utilities says it is not available
// yet, so that no command reports success. Each call is recorded.
#include "platform/base/errors.h"
#include <QtCore/QObject>
#include <QtCore/QStringList>

class TDataModuleOGIL : public QObject {
public:
  explicit TDataModuleOGIL(QObject* owner = nullptr) : QObject(owner) {}
  void AttribuerTypeJustificatif() { indisponible("AttribuerTypeJustificatif"); }
  void SaisirNomUtilisateur() { indisponible("SaisirNomUtilisateur"); }
  void MettreAJourTranches() { indisponible("MettreAJourTranches"); }
  // The family-quotient brackets (OGIL_TRANCHE_TARIF) in the result window
  // "Table TRANCHE_TARIF"; that table comes with the module.
  void ListeTranches() { indisponible("ListeTranches"); }

  // The calls received (tests read it).
  static QStringList& Appels() {
    static QStringList appels;
    return appels;
  }

private:
  [[noreturn]] static void indisponible(const char* appel) {
    Appels() << QString::fromLatin1(appel);
    throw Error(QStringLiteral("Les fonctions OGIL ne sont pas encore disponibles."));
  }
};
