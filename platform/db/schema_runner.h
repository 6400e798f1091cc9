#pragma once
// The database schema: numbered SQL scripts applied in order. INFOSBASE.VERSION
// holds the number of the last script a database has.
#include "platform/db/attachment.h"
#include <QtCore/QDate>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <map>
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
// The program's own database account by default (the workstations'
// General/UserName).
inline QString defaultProgramAccount() { return QStringLiteral("VARNOKE"); }
// The account what a user types runs on ("Etats › Requête", the
// individuals' text export): it reads and nothing else. Neither SYSDBA nor
// the owner, whom the engine lets do everything.
inline QString readerAccount() { return QStringLiteral("VARNOKE_LECTURE"); }

// Who holds which rights on a database made or upgraded by this program.
struct Accounts {
  QString program = defaultProgramAccount();
  QString reader = readerAccount();
};

// Run by the owner after every upgrade and on every database it makes:
// the program's account gets every right on every user table and view,
// USAGE on every generator and exception and EXECUTE on every procedure and
// function;
// the reading account SELECT on every table and view and EXECUTE on the
// procedures and functions that can neither write nor move a generator
// (RoutinesQuiEcrivent), nothing else: what it held beyond that is revoked,
// and so is whatever PUBLIC held on the database's own objects (every
// account holds what PUBLIC holds). See docs/database.md.
void grantAll(Attachment& att, const Accounts& accounts = {});
// grantAll on each of `databases` (the photo, reports and letters databases
// beside the main one, which follow its rights), attached with the owner's
// `owner` options: a local file that is not there is left out; one that
// cannot be opened or granted gives a line "<database> : <why>" in the
// result and the others are done all the same.
QStringList grantAllOn(const ConnectionOptions& owner, const QStringList& databases, const Accounts& accounts);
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
  // Who the rights go to (grantAll).
  Accounts accounts;
  // The program's own steps of a version, what SQL alone cannot do (a
  // password hashed): run under the schema's scope after the script of
  // that number and before VERSION says it, so that one that fails stops
  // the upgrade at the version before and runs again at the next start.
  std::map<int, std::function<void(Attachment&)>> steps;
};

// Applies, in order, the scripts numbered above the database's version
// (each followed by its program step, UpgradeOptions::steps), setting
// VERSION and DATEMAJ after each one; then gives the accounts
// their rights (grantAll) and fills the default rows still empty. A failing script stops the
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
std::unique_ptr<Attachment> createPhotosDatabase(const ConnectionOptions& options, const Accounts& accounts = {});
void upgradePhotosDatabase(Attachment& att, const Accounts& accounts = {});
// "photos.gdb" in the folder of a local database path.
QString photosPathBeside(const QString& databasePath);

// The reports database (the archive of printed reports): created from
// ":/schema/etats/" with its grants. An existing one is used as it is.
std::unique_ptr<Attachment> createReportsDatabase(const ConnectionOptions& options, const Accounts& accounts = {});
// "Etats.gdb" in the folder of a local database path.
QString reportsPathBeside(const QString& databasePath);

// The letters database (the archive of the letters sent): created from
// ":/schema/courriers/" with its grants. An existing one is used as it is;
// upgradeLettersDatabase only widens a MAIL column narrower than 200
// characters (an older file had 50) and a PRENOM narrower than 100 (50
// before), and leaves a database without MAIL, or an account not allowed to
// alter it, as it is. Returns whether MAIL holds 200 characters afterwards.
std::unique_ptr<Attachment> createLettersDatabase(const ConnectionOptions& options, const Accounts& accounts = {});
bool upgradeLettersDatabase(Attachment& att);
// "courriers.gdb" in the folder of a local database path.
QString lettersPathBeside(const QString& databasePath);
}
