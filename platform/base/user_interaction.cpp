#include "platform/base/user_interaction.h"
#include "platform/base/errors.h"

namespace {
IUserInteraction* g_impl = nullptr;
}

namespace UserInteraction {
IUserInteraction& get() {
  if (!g_impl)
    throw Error(QStringLiteral("Aucune interface utilisateur n'est disponible pour afficher ce message ou poser cette question."));
  return *g_impl;
}

bool isRegistered() { return g_impl != nullptr; }

IUserInteraction* set(IUserInteraction* impl) {
  IUserInteraction* previous = g_impl;
  g_impl = impl;
  return previous;
}
}  // namespace UserInteraction
