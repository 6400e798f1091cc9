#pragma once
// The program's start with its real modules: the start-up sequence
// (startup.h) given the workstation settings, the server module, the login,
// the shared data modules and the main window.
#include <QtCore/QStringList>

class TVarnokeApplication;

int LancerProgramme(TVarnokeApplication& app, const QStringList& arguments);
