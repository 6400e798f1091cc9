/*
 * Keeps one program-wide pointer to the user interface and a scope object that reports progress
 * through it. With nothing registered, get() throws, while the progress scope does nothing.
 */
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

// Returns the former pointer so that a caller can put it back; nothing here deletes either one.
IUserInteraction* set(IUserInteraction* impl) {
  IUserInteraction* previous = g_impl;
  g_impl = impl;
  return previous;
}
}  // namespace UserInteraction

ProgressionScope::ProgressionScope(const QString& caption, const QString& texte, int maximum) : texte_(texte) {
  if (!UserInteraction::isRegistered()) return;
  UserInteraction::get().progressBegin(caption, texte, 0, maximum, false);
  ouverte_ = true;
}

ProgressionScope::~ProgressionScope() {
  // Checked again because the interface may have been unregistered since the constructor, and
  // get() would throw inside a destructor.
  if (ouverte_ && UserInteraction::isRegistered()) UserInteraction::get().progressEnd();
}

void ProgressionScope::Position(int position) {
  position_ = position;
  if (ouverte_ && UserInteraction::isRegistered()) UserInteraction::get().progressStep(position, texte_);
}
