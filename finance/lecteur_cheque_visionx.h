#pragma once
// The link to the outside cheque-scanner program. The scanner program is not
// part of this platform yet: starting the link ends it at once with the end
// code 2 (the program could not be started), so that the main window says so;
// no cheque is ever read. Whether the program is installed is a real test.
#include "finance/cheque.h"
#include <QtCore/QObject>
#include <functional>

class TLecteurChequeVisionX : public QObject {
public:
  explicit TLecteurChequeVisionX(QObject* owner = nullptr);
  ~TLecteurChequeVisionX() override;

  // The cheque read (never, until the scanner program is supported).
  std::function<void(TLecteurChequeVisionX&, const TChequeLu&)> OnNewCheque;
  // The program's end, with its end code (2: it could not be started).
  std::function<void(TLecteurChequeVisionX&, int code)> OnFinProgramme;

  // Ends from the event loop, as a program that could not start would.
  void Demarrer();
  void Arreter();
  bool EnCours() const { return enCours_; }

private:
  bool enCours_ = false;
};

// The scanner program "visionX/VXBareBones.exe" is in the program folder.
bool VisionXInstalle(const QString& dossierProgramme);
