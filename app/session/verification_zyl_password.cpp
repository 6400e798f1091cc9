/*
 * Sends the request for the pass to the user interaction first, then to the registered
 * implementation, and throws when neither can answer.
 */
#include "app/session/verification_zyl_password.h"
#include "platform/base/errors.h"
#include "platform/base/user_interaction.h"

namespace {
// Not owned: whoever registers an object keeps it alive until it is replaced or removed.
IVerificationZylPassword* enregistree = nullptr;
}

IVerificationZylPassword* SetVerificationZylPassword(IVerificationZylPassword* verification) {
  IVerificationZylPassword* precedente = enregistree;
  enregistree = verification;
  return precedente;
}

bool DemanderZylPassword() {
  if (UserInteraction::isRegistered())
    if (auto* v = dynamic_cast<IVerificationZylPassword*>(&UserInteraction::get())) return v->verifierZylPassword();
  if (!enregistree) throw Error(QStringLiteral("Aucune vérification du mot de passe de maintenance n'est disponible"));
  return enregistree->verifierZylPassword();
}
