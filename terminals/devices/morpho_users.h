#pragma once
// The individuals enrolled on the MorphoWave terminals, as the family's
// export program ("MorphoUsersVersVarnoke.exe") copies them into MORPHO_USERS
// of the main database. MORPHO_USERS and MORPHO_PARAMS belong to that program:
// without a MORPHO_USERS.BADGE column nothing here is in use.
#include "foundation/data/zyl_client_dataset.h"
#include <QtCore/QString>

class TMorphoUsers {
public:
  static const QString ProgrammeExport;  // "MorphoUsersVersVarnoke.exe"

  // MORPHO_USERS has a BADGE column; asked once per run.
  static bool IsActif();
  // The data module of the run, created on the first call while active.
  static TMorphoUsers* Instance();
  // The badge (not 0) is among the enrolled users.
  static bool HasBadge(qint64 badge);
  // With `lancer`, runs the export program of the program folder (when it is
  // there) with "auto", hidden, and waits for it; then reads the users again
  // on the same row.
  static void Rafraichir(bool lancer = true);

  TZylClientDataSet& Users() { return users_; }
  TZylClientDataSet& Params() { return params_; }

private:
  TMorphoUsers();
  void rafraichir(bool lancer);
  TZylClientDataSet users_;
  TZylClientDataSet params_;
};
