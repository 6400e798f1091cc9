#pragma once
// The letter archive's frames: TWordArchiveFrame shows an archived Word
// letter (the archive window's "word" page); TFrameArchiveCourrier lists
// the archived letters of one individual in the individual's file (active
// only when the workstation keeps letters, Etats/SaveCourrier = 1): a double
// click opens the archive window on that letter, the letters can be deleted
// (administrator password each time) and mailed again.
#include "foundation/data/zyl_client_dataset.h"
#include <QtWidgets/QFrame>
#include <functional>

class QAction;
class QCheckBox;
class QMenu;
class QPushButton;
class TDataModCourrier;
class TWordContainer;
class TWordControler;
class TZyldbGrid;

class TWordArchiveFrame : public QFrame {
  Q_OBJECT
public:
  explicit TWordArchiveFrame(QWidget* parent = nullptr);
  ~TWordArchiveFrame() override;

  QPushButton* ButtonOuvrir = nullptr;   // "Ouvrir le fichier dans Word"
  QPushButton* ButtonCharger = nullptr;  // "Charger fichier word ci en dessus"
  QCheckBox* CheckBoxAuto = nullptr;     // "Charger automatiquement le fichier word"
  TWordContainer* WordContainer = nullptr;
  TWordControler* Controler = nullptr;

  // The current archive row of DataModCourrier: loaded when the box is
  // ticked, else the container emptied.
  void AfficherLettre();
  // WORDFILE into a temporary file, shown; "Impossible de charger le fichier" on failure.
  void Charger();
  // Loads first when nothing is, then opens the file in the word processor.
  void OuvrirDoc();
  void Vider();
  const QString& Fichier() const { return fichier_; }

private:
  QString fichier_;
};

class TFrameArchiveCourrier : public QFrame {
  Q_OBJECT
public:
  explicit TFrameArchiveCourrier(QWidget* parent = nullptr);
  ~TFrameArchiveCourrier() override;

  TZyldbGrid* DBGrid = nullptr;
  QMenu* PopupMenu = nullptr;
  QAction* MenuSupprimer = nullptr;  // "Supprimer lettre"
  QAction* MenuMail = nullptr;       // "Envoyer par mail"
  // ID, nom, prenom, NOM_LETTRE, jour (mail, individu) of the individual's letters.
  TZylClientDataSet CDS;

  // The archive is kept on this workstation (Etats/SaveCourrier).
  static bool Actif();
  // First use: the shared module, the grid's dataset, the mail column.
  void Init();
  bool MailVisible() const { return mail_; }
  // The individual's letters, by day; "Impossible d'afficher les courriers
  // de l'individu" when they cannot be read.
  void AfficherIndividu(int id);
  int Individu() const { return individu_; }

  // Double click: the archive window on the individual and the current letter.
  void Ouvrir();
  // "Supprimer lettre" and the Delete key: the administrator password each time.
  void Supprimer();
  // "Envoyer par mail".
  void EnvoyerParMail();

  static const QString MessageAffichage;

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  bool init_ = false;
  bool mail_ = false;
  int individu_ = 0;
};

// The archive window is a dialog of the window registry,
// "TArchive_courrierForm", made by Creer(individual, archive id): 0, 0 lists
// the letters of the day.
// The mail column: some archived letter was mailed.
bool ArchiveAvecMail(TDataModCourrier& dm);
