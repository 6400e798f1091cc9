#pragma once
// The restore window as its callers see it. The database chooser sets the
// file an archive is restored into and the chooser mode, shows the window
// modally and, after OK, connects to the restored database. Keeping callers
// on this interface lets the chooser run against a replaced window in
// tests; the program's is the restore window TFRestauration
// (restauration_form.h, made by CreerRestauration).
#include <QtCore/QString>

// The restored database as a connection names it: the configured server +
// ":" + the file when a server is configured, else the file alone (the file
// then is one of this workstation's).
QString BaseRestauree(const QString& serveurConfigure, const QString& fichier);

class IRestauration {
public:
  virtual ~IRestauration() = default;

  // The database file the archive is restored into.
  void SetDestination(const QString& fichier) { destination_ = fichier; }
  QString Destination() const { return destination_; }
  // Opened by the database chooser: the window then does not first count the
  // other connections to the current database (there is none to protect).
  void SetModeChooser(bool value) { modeChooser_ = value; }
  bool ModeChooser() const { return modeChooser_; }

  // Shows the window modally; a ModalResult number.
  virtual int ShowModal() = 0;
  // Valid after a modal result OK: BaseRestauree of the workstation's
  // configured server (GlobalIni's BaseServer, none without settings) and
  // the destination.
  virtual QString BaseRestauree() const;

private:
  QString destination_;
  bool modeChooser_ = false;
};
