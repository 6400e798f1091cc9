#pragma once
// TScannerPhoto: the drop folder. An outside program (a scanner or webcam
// tool) writes picture files into a folder; each new picture is shown and,
// when the user accepts it, given to the photo frame (OnPhotoScannee).
//
// The files already there when the watch starts are never touched. A new
// file is taken once its size is the same on two ticks (a file still being
// written waits), and every taken file - accepted, refused, unreadable, one
// of several - is moved into the sub-folder "traitees", which is not
// watched, nor is "conservees" (the copies Conserver keeps). Nothing is ever
// deleted.
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

class QTimer;

class TScannerPhoto : public QObject {
public:
  // Reads the folder and the program from the registry; asks the folder when
  // it is not an existing one; starts the watch when the folder exists. The
  // new watch is the program's one (ScannerPhoto()).
  explicit TScannerPhoto(QObject* owner = nullptr);
  ~TScannerPhoto() override;

  static const QString SousDossierTraitees;  // "traitees"
  static const QString SousDossierConservees;  // "conservees"

  // A copy of a dropped picture in the sub-folder "conservees", which the
  // watch neither looks into nor empties: the path a workstation without
  // photo database stores must still lead to the picture once the dropped
  // file is moved. Raises when the copy cannot be made.
  QString Conserver(const QString& fichier, int individu) const;

  QString Dossier;    // registry scanner_path
  QString Programme;  // registry scanner_process
  std::function<void(const QString& fichier)> OnPhotoScannee;

  // Starts or stops the timer, with the outside program.
  void SetActif(bool valeur);
  bool Actif() const;
  QTimer* Timer() const { return timer_; }

  // One pass over the folder (the timer's event, every 500 ms).
  void Tick();

  // A folder dialog at the current folder; an accepted choice is stored in
  // scanner_path and taken by the running watch.
  static void ChoisirDossier();

  // The ui's dialogs: the folder dialog (start folder -> chosen, empty when
  // cancelled) and the preview (file -> true for "Enregistrer la photo").
  static std::function<QString(const QString& depart)> DemanderDossier;
  static std::function<bool(const QString& fichier)> Apercu;

private:
  QStringList lister() const;
  void deplacer(const QString& fichier);
  void traiter(const QString& fichier);

  QTimer* timer_;
  QSet<QString> presents_;      // there at activation: left alone
  QHash<QString, qint64> tailles_;  // new files and their size at the last tick
};

// The running watch; nullptr when there is none.
TScannerPhoto* ScannerPhoto();
