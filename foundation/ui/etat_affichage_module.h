#pragma once
// The per-computer display of menu entries: for each menu item (by its
// component name) and computer, whether it is hidden from the normal menu
// and whether it shows in the frequent menu.
//
// The program runs without it: the menu-configuration mode calls
// SetAffichageMenu, which does nothing until a module is published in
// DMEtatAffichage. The rows live in the module's dataset and, when it was
// given a file, in that file.
#include <QtCore/QObject>
#include <QtCore/QString>

class TZylClientDataSet;

class TDMEtatAffichage : public QObject {
public:
  // Display types of SetAffichage.
  enum { AffichageNormal = 0, AffichageCache = 1, AffichageFrequent = 2 };

  // `fichier` empty: the rows are kept in memory only.
  explicit TDMEtatAffichage(QObject* owner = nullptr, const QString& fichier = QString());
  ~TDMEtatAffichage() override;

  // Makes the row of the menu item on this computer current (names compared
  // ignoring case); true when found. When not found and asked, appends a row
  // with both names in lower case (left in insert mode) and answers false.
  bool TrouverLigne(const QString& nomMenu, bool inserer);
  // Type 0: shown in the normal menu only; 1: hidden; 2: frequent; any other
  // type leaves the flags. The row is then posted and saved.
  void SetAffichage(const QString& nomMenu, int typeAffichage);

  TZylClientDataSet* CDS = nullptr;
  bool Disponible = false;

private:
  QString fichier_;
};

// The module the program uses, none unless one was created and published.
extern TDMEtatAffichage* DMEtatAffichage;
// SetAffichage of the published module; nothing without one.
void SetAffichageMenu(const QString& nomMenu, int typeAffichage);
