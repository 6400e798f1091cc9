#pragma once
// What the closing dialogs decide, without a window: the restart check when
// shown, the questions and the backups of "Valider", then the run the timer
// starts and what follows it. The dialogs (cloture_forms.h) hand it the
// engine and their surroundings through the two interfaces below; the user
// is asked through the messages of foundation/common/messages.h.
//
//   DeroulementCloture d(DeroulementCloture::Trimestrielle, moteur, cote);
//   if (!d.Afficher()) return;   // restarting for the closing
//   if (d.Valider()) …            // armed: the timer calls d.Executer()
//
// No database file is ever copied over the live database: the engine runs
// in one transaction and a failure leaves the database as it was; the copy
// and the server backup stay in the closing folders.
#include <QtCore/QString>
#include <QtCore/QStringList>

// The engine as the dialogs use it.
class IMoteurCloture {
public:
  virtual ~IMoteurCloture() = default;
  virtual bool BoursesToutesTraitees() = 0;
  // The unprocessed scholarships shown in a grid.
  virtual void MontrerBoursesNonPayees() = 0;
  // The archive copy on the server; raises on failure.
  virtual void Sauvegarder(bool annuelle) = 0;
  // The closing; raises on failure (nothing changed then).
  virtual void Execute() = 0;
  virtual QStringList Infos() const = 0;
  virtual void EnregistrerInfos() = 0;
};

// The workstation, the restart service and the dialog itself.
class ICoteCloture {
public:
  virtual ~ICoteCloture() = default;
  // --- the workstation
  virtual bool ServeurLocal() = 0;
  // A consistent copy of the database at `destination`; true on success.
  virtual bool CopierBase(const QString& destination) = 0;
  virtual QString DossierCloture() = 0;
  // One line (host, program, user) per attachment of another program;
  // empty when there is none. Raises when they cannot be counted.
  virtual QStringList AutresConnexions() = 0;
  virtual bool SousDebogueur() = 0;
  virtual bool QuotientFamilialMois() = 0;
  virtual int Annee() = 0;
  virtual int Trimestre() = 0;
  // --- the restart for the closing
  virtual bool DoitRelancer() = 0;
  virtual void Relancer() = 0;  // raises when the launcher cannot start
  virtual void ResetActionRelance() = 0;
  virtual void QuitterApplication() = 0;
  // --- the dialog
  virtual void Message(const QString& texte) = 0;  // LabelMsg
  virtual void Sablier(bool actif) = 0;
  virtual void Boutons(bool annuler, bool valider) = 0;
  // Everything is ready: the options go to the engine, the timer starts.
  virtual void Armer() = 0;
  // The information lines in their window ("Information sur la clôture").
  virtual void AfficherInfos(const QStringList& lignes) = 0;
  // The annual dialog ends with that result.
  virtual void Terminer(bool accepte) = 0;
};

class DeroulementCloture {
public:
  enum Genre { Trimestrielle, Annuelle };
  DeroulementCloture(Genre genre, IMoteurCloture& moteur, ICoteCloture& cote);

  // When shown: false when the application restarts for the closing.
  bool Afficher();
  // "Valider": true when the run is armed.
  bool Valider();
  // The run; true when the closing is done.
  bool Executer();

  // The copy kept on this workstation (server elsewhere) and its path,
  // the server's backup.
  bool CopieLocale = false;
  QString CheminCopie;
  bool SauvegardeServeur = false;

  // The closing folder's sub-folder of the copy: "<year>.T<quarter>" for a
  // quarter, "<year>-<year + 1>" for a school year.
  QString DossierPeriode() const;

  static const QString TexteAutresConnexions;
  static const QString TexteImpossibleSauvegarde;
  static const QString TexteEchec;

private:
  bool verifierConnexions();
  bool validerTrimestre();
  bool validerAnnee();
  bool sauvegarderAvantCloture();
  void copierLocalement(const QString& message);
  void sauvegarderServeur(const QString& message);
  // Cursor back and the buttons the branch gives back.
  void arreter(bool valider);

  Genre genre_;
  IMoteurCloture& moteur_;
  ICoteCloture& cote_;
};
