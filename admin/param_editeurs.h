#pragma once
// Three small list editors, each over one table on a dataset of its own
// bound to the program's connection:
// - THolidaysForm ("Jours fériés"): the holiday and closing periods, CONGE;
// - TSaved_BaseForm ("Bases sauvegardées"): the register of the saved
//   databases, BASE_SAVED (references only: no file is copied or deleted);
// - TFormHelpTable ("Gestion de la table HELP"): the help entries, HELP.
// Registered under their class names by EnregistrerEditeursParametres.
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/form_modale.h"

class QLineEdit;
class QPushButton;
class TZyldbGrid;

// Posts the row being edited and applies the change log; false when the
// database refused a row (its message shown by the dataset's handler).
bool AppliquerEditeur(TZylClientDataSet& ds);

class THolidaysForm : public TFormModale {
  Q_OBJECT
public:
  explicit THolidaysForm(QWidget* parent = nullptr);
  ~THolidaysForm() override;

  TZylClientDataSet CongeCDS;  // "select * from CONGE order by debut"
  TZyldbGrid* Grille;
  QPushButton* Ajouter;
  QPushButton* Supprimer;
  QPushButton* Fermer;

  void AjouterClick();
  // "Confirmez vous la suppression des congés du " + start + " au " + end
  // (dd/MM/yyyy, empty for an empty date), then the row deleted.
  void SupprimerClick();

protected:
  // Closing posts and applies; an error is shown and the window closes.
  // Without the general parameters' right the editor only shows the
  // periods: what was changed is dropped.
  void done(int result) override;
};

class TSaved_BaseForm : public TFormModale {
  Q_OBJECT
public:
  explicit TSaved_BaseForm(QWidget* parent = nullptr);
  ~TSaved_BaseForm() override;

  TZylClientDataSet BaseSavedCDS;  // "select * from BASE_SAVED order by an,trimestre"
  TZyldbGrid* Grille;
  QLineEdit* EditFichier;
  QPushButton *AjouterReference, *AjouterLocale, *SupprimerReference;
  QPushButton *Valider, *Fermer, *Aide;

  // A new row: id from the BASE_SAVED generator, DATE_SAVE now, the file given.
  void Ajouter(const QString& fichier);
  void SupprimerClick();
  bool ValiderClick();
  // Pending changes: "Voulez-vous appliquer les modifications ? ".
  void FermerClick();
};

class TFormHelpTable : public TFormModale {
  Q_OBJECT
public:
  explicit TFormHelpTable(QWidget* parent = nullptr);
  ~TFormHelpTable() override;

  TZylClientDataSet HelpCDS;  // "select * from HELP order by id"
  TZyldbGrid* Grille;
  QPushButton *Ajouter, *Supprimer, *Ouvrir, *Valider, *Annuler, *Fermer;

  void SupprimerClick();
  void OuvrirClick();
  // Applies, then the shared help table is read again; the dialog stays.
  bool ValiderClick();
  void AnnulerClick();
  // Pending changes: "Voulez vous valider les modifications ?".
  void FermerClick();
};

// Registers "THolidaysForm", "TSaved_BaseForm" and "TFormHelpTable".
void EnregistrerEditeursParametres();
