#pragma once
// TDataModPhotos: the photo database "photos.gdb", beside the main database
// on the same server (a separate file keeps the main database small). It
// loads and stores the photo of one individual and keeps the photo settings
// (largest side, stretched display).
//
//   if (DataModPhotosConnecte()) {
//     DataModPhotos()->ChargerIndividu(id);
//     const QImage photo = DataModPhotos()->GetPhoto();
//   }
//
// A workstation that cannot reach the photo database goes on working: the
// flag Connecte stays false and the photo features fall back or hide.
#include "platform/db/attachment.h"
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <functional>

class SqlConnection;
class TVarnokeCSv2Ini;
class TZylClientDataSet;

class TLignePhoto;

class TDataModPhotos : public QObject {
  Q_OBJECT
public:
  // The connection of the workstation's settings (GlobalIni): raises when
  // there are none.
  explicit TDataModPhotos(QObject* owner = nullptr, bool connecterDeSuite = false);
  TDataModPhotos(QObject* owner, bool connecterDeSuite, const ConnectionOptions& options);
  ~TDataModPhotos() override;

  // "photos.gdb" in the folder of the main database, on the same server.
  static QString CheminBasePhotos(const TVarnokeCSv2Ini& ini);
  // That path with the main database's user, password and dialect.
  static ConnectionOptions OptionsBasePhotos(const TVarnokeCSv2Ini& ini);

  SqlConnection* Database() const { return database_; }
  const ConnectionOptions& Options() const { return options_; }
  // The PHOTO row (INDIVIDU, PHOTO, DATE_HEURE) of ChargerIndividu; each
  // window that shows or edits a photo has a row of its own (NouvelleLigne).
  TZylClientDataSet* CDS() const;
  TZylClientDataSet* CDSParams() const { return cdsParams_; }
  // For statements, the exports and the purge.
  TZylClientDataSet* CDSScript() const { return cdsScript_; }

  bool Connecte = false;
  bool ContientPhotos = false;
  // The individual whose row CDS holds; 0 for none.
  int IndividuCharge = 0;

  // Opens the database, reads the settings and brings an older layout up to
  // date; any failure leaves Connecte false without a message (a failed
  // upgrade shows its error and the photos still open without DATE_HEURE).
  void Connecter();

  // PARAMS.MAX_WIDTH_PIXEL; 200 when it cannot be read.
  int TailleMax();
  // 0 asks the value (SaisirTailleMax); stores it in PARAMS.
  void ChangerTailleMax(int valeur);
  // The integer dialog the ui registers: (caption, message, current) -> value;
  // it raises "Saisie annulée" when cancelled.
  static std::function<int(const QString&, const QString&, int)> SaisirTailleMax;

  // Loads the individual's row when it is not the loaded one; true when the
  // row exists.
  bool ChargerIndividu(int id);
  // The loaded photo; a null image when PHOTO is Null or there is no row.
  // Raises "Individu non chargé" when no individual was loaded.
  QImage GetPhoto();
  // Reduced to TailleMax and stored at once, DATE_HEURE now, through a row
  // of its own: what the windows hold is left alone, and they hear of it
  // through PhotoEnregistree. Raises "Impossible de se connecter à la base
  // de données des photos" when the photo database is not connected.
  void EnregistrerPhoto(const QImage& bitmap, int id);
  void ReduireATailleMax(QImage& bitmap);

  // A photo row for one window, on this module's connection; it goes with
  // the module.
  TLignePhoto* NouvelleLigne();

  // PARAMS.STRECHPHOTO = 1; false when it cannot be read.
  bool AjusterAuCadre();
  // Stores 1 or 0; a failure shows "Impossible de sauver la valeur "format
  // photo" (...)".
  void SetAjusterAuCadre(bool valeur);

  // DATE_HEURE is in PHOTO (false only when an upgrade failed).
  bool AvecDateHeure() const { return avecDateHeure_; }

Q_SIGNALS:
  // A photo row was stored or deleted: `par` is the row that did it (the
  // window that holds it knows already), nullptr for EnregistrerPhoto.
  void PhotoEnregistree(int individu, TLignePhoto* par);

private:
  friend class TLignePhoto;
  void init();

  ConnectionOptions options_;
  SqlConnection* database_;
  TLignePhoto* ligne_;  // the row of ChargerIndividu and GetPhoto
  TZylClientDataSet* cdsParams_;
  TZylClientDataSet* cdsScript_;
  bool avecDateHeure_ = true;
};

// One window's photo row: the PHOTO row of the individual it shows, in a
// dataset of its own, so that what one window loads, edits or stores never
// moves the row another window holds.
class TLignePhoto : public QObject {
public:
  TZylClientDataSet* CDS() const { return cds_; }
  // The individual whose row this is; 0 for none.
  int Individu() const { return individu_; }
  // Reads the individual's row (again); true when it holds a photo. Changes
  // not applied are dropped.
  bool Charger(int id);
  bool AvecPhoto() const;
  // The row in edit: the existing one, or a new one with INDIVIDU :=
  // Individu(). Raises without an individual.
  void Editer();
  // Writes PHOTO of the edited row (as a bitmap, reduced to TailleMax,
  // DATE_HEURE now); a null image clears it.
  void EcrirePhoto(const QImage& image);
  // An edit or changes wait to be applied.
  bool EnAttente() const;
  // Posts a pending edit; when changes wait, applies them and returns true.
  // An apply refused by the database cancels the changes and raises its text.
  bool Appliquer();
  // Drops the edit and the pending changes.
  void Annuler();

private:
  friend class TDataModPhotos;
  explicit TLignePhoto(TDataModPhotos* module);

  TDataModPhotos* module_;
  TZylClientDataSet* cds_;
  int individu_ = 0;
};

// The program's instance; nullptr until created.
TDataModPhotos* DataModPhotos();
// Installs the program's instance (nullptr removes it); the previous one is
// not freed. For the start-up of tests and of other programs.
void SetDataModPhotos(TDataModPhotos* module);
// Creates the program's instance (owned by the application, connecting at
// once) when there is none; false when that fails, else Connecte. A failed
// first connection is not retried.
bool DataModPhotosConnecte();
