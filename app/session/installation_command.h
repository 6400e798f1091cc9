#pragma once
// "VarnokeCSv2 --reglages-installation [--constantes <fichier>]": how an
// administrator sets this workstation's secrets (installation_settings.h).
// Run as root from a terminal, before any window or database.
#include "app/session/installation_settings.h"
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <optional>

// What the option needs of its terminal; tests give their own.
struct ConsoleReglages {
  std::function<bool()> estRoot;
  // Asks without echo; nothing when the input ended.
  std::function<std::optional<QString>(const QString& invite)> lireSecret;
  std::function<void(const QString&)> ecrire;
  std::function<void(const QString&)> erreur;
  QString chemin;  // the installation file
};

bool EstOptionReglagesInstallation(const QStringList& arguments);
// New constants of the maintenance scheme, as the option draws them when it
// is given none.
ConstantesMaintenance TirerConstantesMaintenance();
// Returns the program's exit code.
int ExecuterReglagesInstallation(const QStringList& arguments, const ConsoleReglages& console);
// The real terminal: the effective user, the console without echo, the fixed file.
ConsoleReglages ConsoleSysteme();
