#pragma once
// TMailCourrier: the mail module of the letters. Beside TSendMail it finds
// the address of an individual's guardian, asks the user to confirm or type
// one, and writes a typed address back into the guardian's record.
//   TMailCourrier& mail = MailCourrier();      // shared, made on first use
//   mail.ApplyConfig();                         // the saved defaults again
//   QString a = mail.GetMailIndividu(individu, true, QString());
//   if (!a.isEmpty()) { mail.AdressTo = {a}; mail.Envoyer(); }
#include "letters/send_mail.h"
#include <functional>
#include <optional>

class TMailCourrier : public TSendMail {
public:
  explicit TMailCourrier(QObject* owner = nullptr);
  ~TMailCourrier() override;

  // The address to use for the guardian of the individual (or the guardian
  // given by id): the proposed one when confirmed, else the stored one, else
  // (when `demander` and the profile may change the guardians, domain 3) one
  // typed by the user and written back; empty when none.
  QString GetMailIndividu(int individu, bool demander, const QString& adresseProposee);
  QString GetMailResponsable(int responsable, bool demander, const QString& adresseProposee);
  // Whether the profile may write a guardian's address (the change right of
  // the individuals' files, as the guardians' frames of the file).
  static bool PeutEnregistrerMail();
  // Write the address into the guardian: "Votre profil ne permet pas de
  // modifier" without that right, before anything; a failure of the write
  // is raised in debug mode only (INI General/debug), otherwise logged.
  void SetMailIndividu(int individu, const QString& adresse);
  void SetMailResponsable(int responsable, const QString& adresse);

  // The settings of every computer, passwords left out: computer_name,
  // "host", "from", "user" of each PARAM_MAIL row, by computer name.
  std::unique_ptr<TZylClientDataSet> ConfigurationsPostes();

  // The one-value entry window: (caption, label, default) to the text typed,
  // empty when cancelled. Set by the interface.
  using SaisieTexte = std::function<QString(const QString&, const QString&, const QString&)>;
  static void SetSaisieTexte(SaisieTexte saisie);

private:
  // Nothing when the question is declined; the text typed (empty when cancelled) otherwise.
  std::optional<QString> demanderAdresse(const QString& question);
  void ecrire(const QString& sql, const QString& adresse, int id);
  std::unique_ptr<TZylClientDataSet> cdsSelect_;
};

// The program's shared module: made on first use (owner: the application).
TMailCourrier& MailCourrier();
// The shared module when there is one.
TMailCourrier* MailCourrierExistant();
// The settings dialog makes its own module the shared one while it is open;
// a freed module stops being the shared one.
void DefinirMailCourrier(TMailCourrier* module);
