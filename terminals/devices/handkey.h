#pragma once
// The HandKey hand-geometry readers as the client keeps them: the readers
// (LECTEUR with LECTEUR_HANDKEY), the enrolled templates (HANDKEY_USERS, whose
// ID is the badge number of the individual), their archive and the
// recognition scores the control program records. The readers and the
// control program read these rows; the client only keeps them.
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/date_time.h"
#include <QtCore/QString>
#include <QtCore/QStringList>

class ProgressionEnCours;

// Applies a dataset's changes (when it has some); a refused row raises its
// error, so that a transaction around it rolls back.
void AppliquerOuLever(TZylClientDataSet& dataset, int maxErreurs = 0);

// ------------------------------------------------------------------ readers

// The HandKey readers: LECTEUR rows that have a LECTEUR_HANDKEY row, kept in
// step (the second follows the first), written together by Valider.
class TLecteursHandKey {
public:
  // The columns of LECTEUR_HANDKEY that older databases may lack.
  static const QStringList ColonnesOptionnelles;

  TLecteursHandKey();
  void Ouvrir();
  bool ColonneExiste(const QString& colonne) const { return colonnes_.contains(colonne.toUpper()); }

  TZylClientDataSet& Lecteurs() { return lecteurs_; }
  TZylClientDataSet& HandKey() { return handkey_; }
  // Every service but 2.
  TZylClientDataSet& Services() { return services_; }

  // Puts LECTEUR_HANDKEY on the current reader.
  void Suivre();
  // A new reader: id from the LECTEUR generator, service 1, active, not
  // "enrolment only", the optional flags 0. Returns its id.
  int Ajouter();
  // The current reader and its LECTEUR_HANDKEY row (written by Valider).
  void Supprimer();
  bool Modifie() const;
  // LECTEUR then LECTEUR_HANDKEY, in one transaction.
  void Valider();

private:
  QStringList colonnes_;
  TZylClientDataSet lecteurs_;
  TZylClientDataSet handkey_;
  TZylClientDataSet services_;
};

// ------------------------------------------------------------------ templates

class THandKeyUsers {
public:
  static const QString Requete;  // templates with their individual's name

  THandKeyUsers();
  TZylClientDataSet& Empreintes() { return empreintes_; }

  // Every template, by ID; sort and filters cleared.
  void Charger();
  // The templates of the individuals of a selection (its joins and condition).
  void ChargerSelection(const QString& jointures, const QString& condition);
  // The ID offered for a new template: max + 1.
  int IdPropose();
  // A new template of that ID.
  void Ajouter(int id);
  // A copy of the current template's values under a new ID, never an
  // administrator's (AUTHORITYLEVEL 0).
  void Copier(int id);
  bool Modifie() const { return empreintes_.ChangeCount() > 0; }
  void Valider();

  // Only the administrators (AUTHORITYLEVEL > 0), only the templates without
  // individual; false removes that filter.
  void FiltrerAdministrateurs(bool oui);
  void FiltrerSansIndividu(bool oui);
  // The first row whose name starts with the text, any case.
  bool AllerANom(const QString& debut);
  // The row of that ID; a text that is not a number goes to the diagnostic
  // log and moves nothing.
  bool AllerAId(const QString& texte);

  // Templates whose ID is no individual's badge; returns how many.
  int SupprimerSansIndividu();
  // Every displayed template; with `effacerBadges` the individuals of those
  // templates lose their badge number, in the same transaction (the
  // database's trigger does it for this transaction alone). A template
  // another workstation deleted meanwhile is passed over.
  void SupprimerAffichees(bool effacerBadges);
  // The templates and badge numbers of the selected individuals, in one
  // transaction; raises "Mise à jour impossible : " and the error after the
  // rollback.
  void SupprimerSelection(const QString& jointures, const QString& condition);

  // The displayed templates into a file of the dataset format.
  void SauvegarderFichier(const QString& chemin);
  // Replaces every template by those of the file, in one transaction; a
  // file that is not one of ours changes nothing and raises.
  void ChargerFichier(const QString& chemin);

private:
  void appliquerFiltres();
  // An ID the table or the unsaved rows already hold is refused before
  // any row is added.
  void verifierIdLibre(int id);
  QString filtreAdmin_, filtreSansIndividu_;
  TZylClientDataSet empreintes_;
};

// ------------------------------------------------------------------ archive

class THandKeyArchive {
public:
  THandKeyArchive();
  TZylClientDataSet& Archives() { return archives_; }
  // The readers to choose from (ID, DESIGNATION).
  TZylClientDataSet& Lecteurs() { return lecteurs_; }

  // The archived templates of a day; `numero` above 0 for one template,
  // `lecteur` above 0 for one reader.
  void Afficher(DateTime jour, int numero, int lecteur);
  void AfficherSelection(const QString& jointures, const QString& condition, int lecteur);
  // Copies every current template into the archive, all at one time.
  // Returns the number archived.
  int Archiver();
  // The displayed archived templates become the current ones (edited or
  // added by ID), after an archive of the current ones when asked; one
  // transaction. The progress moves every 13 rows.
  void RemplacerAffichees(bool archiverAvant, ProgressionEnCours* progression = nullptr);
  // The same for the current archived row alone.
  void RemplacerSelectionnee(bool archiverAvant);
  // T1..T8 := 255 on every template ("sans contrôle"); T0 kept.
  static void PasserSansControle();

private:
  int archiver(const QString& condition);
  // Edits or adds the current template of the archived row's ID.
  void remplacerCourante(TZylClientDataSet& courantes);
  TZylClientDataSet archives_;
  TZylClientDataSet lecteurs_;
};

// ------------------------------------------------------------------ scores

struct TFiltreScore {
  DateTime Debut, Fin;
  int Acces = -1;          // -1 every passage, else HAND_ACCES
  int ScoreMinimum = 0;    // 0: no condition
  QString Numero;          // template number, empty: all
};

class THandKeyScore {
public:
  // The score query; raises when the number is not a number.
  static QString Requete(const TFiltreScore& filtre);
};
