#pragma once
// The workstation's report templates folder.
#include <QtCore/QString>

QString GetRepertoireEtats();
