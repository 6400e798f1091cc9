#pragma once
// "Voir un état archivé": a prepared-report file (".rpp") chosen with
// "Choisir" and shown in the preview, as archived copies are.
#include "foundation/ui/form_modale.h"

class QPushButton;

class TEtatShowFileEtat : public TFormModale {
  Q_OBJECT
public:
  explicit TEtatShowFileEtat(QWidget* parent = nullptr);

  // Asks for the file, loads it and shows it; a file the program cannot
  // read is said, and the window stays.
  void ChoisirClick();

  QPushButton* ButtonChoisir = nullptr;
  QPushButton* ButtonFermer = nullptr;
};

// Registers the window class the menu entry opens.
void EnregistrerEtatShowFileEtat();
