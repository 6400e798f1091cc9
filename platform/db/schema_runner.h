#pragma once
// The database schema: numbered SQL scripts applied in order. INFOSBASE.VERSION
// holds the number of the last script a database has.
#include "platform/db/attachment.h"
#include <QtCore/QDate>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>

// Splits a script into statements: ";" ends a statement unless SET TERM
// changed the terminator; comments and strings are skipped while looking for
// it. SET TERM lines themselves are not returned.
QStringList splitSqlScript(const QString& script);

namespace Schema {
// The scripts built into the program (":/schema/*.sql"), in the order of
// their numbers.
QStringList builtinScripts();
// Runs every statement of the script; DDL is committed after each statement.
void applyScript(Attachment& att, const QString& scriptText, const QString& scriptName);
// Grants every right on every user table and view, and USAGE on every
// generator, to PUBLIC (see README: who creates the schema, who connects).
void grantAll(Attachment& att);
// The number a script's file name starts with ("03_reference.sql" gives 3,
// "100_x.sql" 100); -1 when the name is not two or three digits and "_"
// followed by a name without digits.
int scriptNumber(const QString& fileNameOrPath);
// The highest number among the built-in scripts.
int latestVersion();
// The version of the database: INFOSBASE.VERSION; 0 for an empty database;
// 2 for a database made before versions were kept (VERSION 0 with the
// foundation's tables).
int databaseVersion(Attachment& att);

struct UpgradeOptions {
  // Empty: the built-in scripts.
  QStringList scripts;
  // The day the default school year is taken from; invalid: today.
  QDate today;
  // createDatabase only: make "photos.gdb" beside a new local database.
  bool photosBeside = true;
  // createDatabase only: make the reports database "Etats.gdb" beside a new
  // local database.
  bool reportsBeside = true;
  // createDatabase only: make the letters database "courriers.gdb" beside a
  // new local database.
  bool lettersBeside = true;
};

// Applies, in order, the scripts numbered above the database's version,
// setting VERSION and DATEMAJ after each one; then grants everything to
// PUBLIC and fills the default rows still empty. A failing script stops the
// upgrade with VERSION at the last complete one. Raises, before touching
// anything, when other attachments are open and a script is due. Returns the
// version reached.
int upgradeDatabase(Attachment& att, const UpgradeOptions& options = {});

// Creates a database at options.database from the built-in scripts; raises
// DbError when the file exists already. A new local database gets its photo
// database "photos.gdb" and its reports database "Etats.gdb" beside it,
// unless they are there.
std::unique_ptr<Attachment> createDatabase(const ConnectionOptions& options, const UpgradeOptions& upgrade = {});

// The photo database: created from ":/schema/photos/"; an older one is
// brought to the same layout (DATE_HEURE added and set to now on the photos
// it has, STRECHPHOTO added, the settings row when missing). Running the
// upgrade again changes nothing.
std::unique_ptr<Attachment> createPhotosDatabase(const ConnectionOptions& options);
void upgradePhotosDatabase(Attachment& att);
// "photos.gdb" in the folder of a local database path.
QString photosPathBeside(const QString& databasePath);

// The reports database (the archive of printed reports): created from
// ":/schema/etats/" with its grants. An existing one is used as it is.
std::unique_ptr<Attachment> createReportsDatabase(const ConnectionOptions& options);
// "Etats.gdb" in the folder of a local database path.
QString reportsPathBeside(const QString& databasePath);

// The letters database (the archive of the letters sent): created from
// ":/schema/courriers/" with its grants. An existing one is used as it is;
// upgradeLettersDatabase only widens a MAIL column narrower than 200
// characters (an older file had 50) and leaves a database without MAIL, or
// an account not allowed to alter it, as it is. Returns whether MAIL holds
// 200 characters afterwards.
std::unique_ptr<Attachment> createLettersDatabase(const ConnectionOptions& options);
bool upgradeLettersDatabase(Attachment& att);
// "courriers.gdb" in the folder of a local database path.
QString lettersPathBeside(const QString& databasePath);
}
