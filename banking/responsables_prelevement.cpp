/*
 * Keeps a single file-local pointer: each registration replaces the previous one without deleting
 * it.
 */
#include "banking/responsables_prelevement.h"

namespace {
TResponsablesPrelevement* g_objet = nullptr;
}  // namespace

TResponsablesPrelevement* ResponsablesPrelevement() { return g_objet; }

void EnregistrerResponsablesPrelevement(TResponsablesPrelevement* objet) { g_objet = objet; }
