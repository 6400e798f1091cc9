/*
 * Keeps a display state for each menu and computer in a client dataset, saved to a file when a
 * path was given. SetAffichage finds or adds the row, sets its two flags, posts it and writes the
 * whole dataset out again. The free function passes its call to the module in the global pointer
 * and does nothing while there is none.
 */
#include "foundation/ui/etat_affichage_module.h"
#include "foundation/common/workstation.h"
#include "foundation/data/zyl_client_dataset.h"
#include <QtCore/QFileInfo>

TDMEtatAffichage* DMEtatAffichage = nullptr;

void SetAffichageMenu(const QString& nomMenu, int typeAffichage) {
  if (DMEtatAffichage) DMEtatAffichage->SetAffichage(nomMenu, typeAffichage);
}

TDMEtatAffichage::TDMEtatAffichage(QObject* owner, const QString& fichier) : QObject(owner), fichier_(fichier) {
  CDS = new TZylClientDataSet(this);
  CDS->FieldDefs().Add(QStringLiteral("nom"), FieldType::String, 100);
  CDS->FieldDefs().Add(QStringLiteral("computer"), FieldType::String, 50);
  CDS->FieldDefs().Add(QStringLiteral("HIDE"), FieldType::SmallInt);
  CDS->FieldDefs().Add(QStringLiteral("show_frequent"), FieldType::SmallInt);
  // Without a path or an existing file the dataset is created empty from the field definitions
  // above, which must therefore come first.
  if (!fichier_.isEmpty() && QFileInfo(fichier_).isFile())
    CDS->LoadRecordsFromFile(fichier_);
  else
    CDS->CreateDataSet();
  CDS->MergeChangeLog();
  Disponible = CDS->Active();
}

TDMEtatAffichage::~TDMEtatAffichage() {
  // Clears the global pointer only when it refers to this object, so destroying another instance
  // leaves it in place.
  if (DMEtatAffichage == this) DMEtatAffichage = nullptr;
}

// Returns true only for a row that was already there. With inserer a missing row is added with
// both flags at 0, but it is left unposted and the result is still false; the caller has to post
// it.
bool TDMEtatAffichage::TrouverLigne(const QString& nomMenu, bool inserer) {
  const QString computer = GetNomOrdinateur();
  if (CDS->LocateTwoFields(QStringLiteral("nom"), QStringLiteral("computer"), nomMenu, computer,
                           LocateOption::CaseInsensitive))
    return true;
  if (inserer) {
    CDS->Append();
    // Names are stored in lower case; the search ignores case, so it finds them again.
    CDS->FieldByName(QStringLiteral("nom")).SetAsString(nomMenu.toLower());
    CDS->FieldByName(QStringLiteral("computer")).SetAsString(computer.toLower());
    CDS->FieldByName(QStringLiteral("HIDE")).SetAsInteger(0);
    CDS->FieldByName(QStringLiteral("show_frequent")).SetAsInteger(0);
  }
  return false;
}

void TDMEtatAffichage::SetAffichage(const QString& nomMenu, int typeAffichage) {
  if (!Disponible) return;
  TrouverLigne(nomMenu, true);
  // -1 stands for "leave the flags alone": an unknown display type changes nothing in a found row,
  // while a new row is still posted with its zeros.
  int hide = -1, frequent = -1;
  switch (typeAffichage) {
    case AffichageNormal: hide = 0, frequent = 0; break;
    case AffichageCache: hide = 1, frequent = 0; break;
    case AffichageFrequent: hide = 0, frequent = 1; break;
    default: break;
  }
  if (hide >= 0) {
    // A row just added is already being edited; only a found one needs Edit.
    if (!CDS->IsEditing()) CDS->Edit();
    CDS->FieldByName(QStringLiteral("HIDE")).SetAsInteger(hide);
    CDS->FieldByName(QStringLiteral("show_frequent")).SetAsInteger(frequent);
  }
  if (CDS->IsEditing()) CDS->Post();
  CDS->MergeChangeLog();
  if (!fichier_.isEmpty()) CDS->SaveToFile(fichier_);
}
