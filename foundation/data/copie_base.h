#pragma once
// The engine's consistent copy of any database of the workstation's server
// (TVarnokeCSv2Ini::CopyDatabaseTo is this for the main database): the
// letters, reports or photo database named by its connection string
// (GetConnectionStringFor). `copy`, when given, receives the file written
// (with its date prefix "dd.mm.yy_hh'H'mm_"). True on success.
#include <QtCore/QString>

class TVarnokeCSv2Ini;

bool CopyDatabaseOf(const TVarnokeCSv2Ini& ini, const QString& connectionString, const QString& destination,
                    bool withDatePrefix, QString* copy = nullptr);
