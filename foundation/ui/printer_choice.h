#pragma once
// The printers offered to the user and the program's current printer.
// The current printer is a setting of the program (reports read it when they
// print), first the system's default printer; without a print system (no
// CUPS) there is no printer list, and the current printer stays whatever the
// program was given.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

// The system's printers, and the current printer when the system does not list it.
QStringList ImprimantesDisponibles();
QString ImprimanteCourante();
// An empty name gives the default back (the system's, or the first listed).
void SetImprimanteCourante(const QString& name);

// Where the printer names come from: the print system unless replaced (a
// workstation without one, tests). An empty function puts the print system back.
void SetSourceImprimantes(std::function<QStringList()> source);
