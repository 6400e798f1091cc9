#pragma once
// The SEPA direct-debit mandates that payers sign: which individuals are
// printed, with which payer's data (the named debit payer of that rank, else
// the main guardian), the report's computed fields, the signature dates set
// once the user confirms that the printed mandates were signed, and the
// mailing of each mandate page to the individual's main guardian.
//
//   TOptionsMandat o;  o.Payeur = 1;  o.Condition = frame condition;
//   QString sql = TMandatPrelevSEPA::Requete(o);
//   TMandatPrelevSEPA::VerifierTypeContrat(texte);   // raises the form's messages
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

class TMailCourrier;

struct TOptionsMandat {
  int Payeur = 1;          // 1 first payer (RUM), other: second payer (RUM2)
  int Individu = 0;        // single-individual use; 0: a selection
  QString Condition;       // the selection frame's condition (" and …" parts), a selection only
  bool Preleves = true;    // "Imprimer les individus prélevés"
  bool NonPreleves = false;// "Imprimer les individus non prélevés"
  bool NouveauxMandats = false;
  QString ConditionDateRUM;  // the date panel's condition when its box is ticked
  int Tri = 0;             // "Nom/Prénom", "Badge", "Division", "Régime", "Nom responsable"
};

// One mandate as the report reads it.
struct TLigneMandat {
  int Individu = 0;
  QString NomPrenom;
};

class TMandatPrelevSEPA {
public:
  // Raises "Veuillez renseigner le champ…" when empty, "…196 caractères
  // maximum" above 200 characters.
  static void VerifierTypeContrat(const QString& texte);
  // The union of the mandates paid by the main guardian and by a named debit
  // payer of that rank; a single individual is the parameter :INDIVIDU.
  static QString Requete(const TOptionsMandat& options);
  // The message of an empty result.
  static QString MessageAucun(const TOptionsMandat& options);
  // The computed fields of a row.
  static QString IbanFormat(const QString& iban);
  static QString Pays(const QString& iban);

  // The signature dates and the mandates' settings (type of contract, mail
  // body) are the individuals' mandates: they need the change right of the
  // individuals' files (domain 3), as the mandate references of the file.
  // Without it the mandates print and mail, and nothing is kept.
  static bool PeutEnregistrer();
  // The individuals printed without a signature date get today's:
  // "update INDIVIDU set DATE_RUM = current_date …" (DATE_RUM2 for the
  // second payer), in one statement; the count set.
  static int EnregistrerDatesSignature(const QList<int>& individus, int payeur);
  // "Enregistrer aujourd'hui comme date de signature des n mandats imprimés ?"
  static QString QuestionDateSignature(int nombre);
  // Those of the ids read that have no signature date yet.
  static QList<int> SansDateSignature(const QList<int>& individus, int payeur);

  // The body of the mandate mails (PARAMETRES_GENERAUX.MANDAT_SEPA_MSG_MAIL).
  // The three writes raise "Votre profil ne permet pas de modifier" first
  // without the right.
  static QString LireMessageMail();
  static void EnregistrerMessageMail(const QString& texte);
  static QString LireTypeContrat();
  static void EnregistrerTypeContrat(const QString& texte);

  // "MandatPrelevementSEPA_" n ".bmp" of the folder.
  static QString FichierPage(const QString& dossier, int page);
  // Mails each mandate (row n, page file n) to the main guardian of its
  // individual; the log lines.
  static QStringList EnvoyerMandats(const QList<TLigneMandat>& lignes, const QStringList& corps, const QString& dossier,
                                    TMailCourrier& mail);
};
