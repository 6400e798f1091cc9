#pragma once
// The link to the outside cheque-scanner program "visionX/VXBareBones.exe"
// of the program folder. The program drops each line it reads as the value
// CMC7 of section [CMC7] of "visionX/CMC7.txt", in the form
// "<" number "<" zone 2 ">" zone 3 ":"; the link polls that file every
// 500 ms from its creation, takes the line and deletes the file.
#include "finance/cheque.h"
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <functional>
#include <optional>

class QTimer;
class TProcessControl;

class TLecteurChequeVisionX : public QObject {
public:
  static constexpr int IntervalleScrutation = 500;

  // `dossierProgramme` empty: the executable's folder.
  explicit TLecteurChequeVisionX(QObject* owner = nullptr, const QString& dossierProgramme = QString());
  ~TLecteurChequeVisionX() override;

  std::function<void(TLecteurChequeVisionX&, const TChequeLu&)> OnNewCheque;
  // The program's end, with TProcessControl's status (2: it could not be started).
  std::function<void(TLecteurChequeVisionX&, int statut)> OnFinProgramme;
  // The deletion of the result file (a test makes it fail).
  std::function<bool(const QString&)> SupprimerFichier;

  // Starts the program when none runs; a result file left from before is
  // deleted first.
  void Demarrer();
  // Stops the polling and asks the running program to end.
  void Arreter();
  bool EnCours() const { return !processus_.isNull(); }

  const QString& FichierResultat() const { return fichier_; }
  const QString& Programme() const { return programme_; }
  TChequeLu DernierCheque;

  // "<" number "<" zone 2 ">" zone 3 ":", each of 12 characters at most (a
  // longer one makes it invalid: cut, it would be another cheque); "?"
  // anywhere after the first character makes it invalid. No digit checked.
  static std::optional<TChequeLu> Analyser(const QString& ligne);
  static QString MessageInvalide(const QString& ligne);

  void Scruter();
  // The polls the timer has made so far, and whether it still polls: what a
  // test waits on instead of the clock.
  int Scrutations() const { return scrutations_; }
  bool EnScrutation() const;

private:
  void supprimerResultat(const QByteArray& contenu, int essai);

  QString fichier_;
  QString programme_;
  QTimer* minuterie_ = nullptr;
  QPointer<TProcessControl> processus_;
  // The content of a result file being deleted, or that could not be: it is
  // not taken again while the file keeps it.
  QByteArray contenuPris_;
  int scrutations_ = 0;
};

// The scanner program "visionX/VXBareBones.exe" is in the program folder.
bool VisionXInstalle(const QString& dossierProgramme);
