#pragma once
// The rules of the password prompt (the dialog is only its face): what a
// typed password is compared with, the process-wide memory of accepted
// prompts and the cached variant that skips the question for 7 minutes,
// each secret (the administrator code, a caller's code) on its own window.
// The administrator code is the installation's (installation_settings.h),
// known by its hash only; the memory records it by that hash.
#include "platform/base/date_time.h"
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

namespace MotPasse {

// Letters a to z compared without regard to case, other characters exactly.
bool ComparerMotPasse(const QString& a, const QString& b);
QString MajusculesAZ(const QString& texte);

bool CodeAdministrateurConfigure();
// True when the text is the installation's administrator code (any case of a-z).
bool EstCodeAdministrateur(const QString& texte);
// What a prompt expects: the caller's password, or the administrator code
// (its hash) when the caller gives none.
QString Attendu(const QString& attenduAppelant);
// False for a prompt that expects the administrator code on a workstation
// where none is configured: the dialog then says so and cannot validate.
bool PeutValider(const QString& attendu);
QString MessageNonConfigure();

enum class Resultat { Accepte, UtilisateurVide, Incorrect };
// "Valider" of a prompt expecting `attendu` (as given by Attendu): the
// steps in order, the memory updated; Accepte closes the dialog with OK.
Resultat Valider(const QString& attendu, bool avecUtilisateur, const QString& utilisateur, const QString& tape);

// The process state: the accepted prompts, and for each secret the last
// time its prompt was answered or skipped (the process start when never).
QStringList& MotsPasseAcceptes();
DateTime& DerniereAcceptation(const QString& attenduAppelant);
// Tests start from an empty memory at a given instant.
void ReinitialiserEtat(DateTime depart);

bool MotPasseMemorise(const QString& attenduAppelant);
void OublierMotsPasse();
// Shows the prompt (the window layer), true when it closed with OK.
using Prompt = std::function<bool(const QString& attenduAppelant)>;
bool DemanderMotPasseMemorise(const QString& attenduAppelant, const Prompt& prompt);

}  // namespace MotPasse
