#pragma once
// TTraitementCourriers: a letters run. One letter model over the letters
// rows of a selection (an individual and one of his guardians per row):
// the model's selection criteria filter the rows, then each letter is merged,
// previewed when asked, mailed to the guardian or printed (on the printer or
// as PDF files, as the models store's PrintToPdf says), archived when the
// workstation keeps letters (Etats/SaveCourrier) and cleared.
//
//   TTraitementCourriers run;
//   TTraitementCourriers::Options o;
//   o.Lettre = 12;  o.Where = " where INDIVIDU.id in (3,4)";  o.Ordre = TTraitementCourriers::Ordre(0);
//   o.ParMail = true;  o.ImprimerSansMail = true;
//   run.Executer(o);             // messages and questions through the message window
//   run.LignesResultat();        // the result window's lines ("Courriers traités")
//
// The run's own mail module lives as long as the run object: it keeps its
// subject and attachment choice between the letters of one run; the saved
// settings are applied again at the start of each run.
#include "letters/mail_courrier.h"
#include <QtCore/QStringList>
#include <functional>
#include <memory>

class QTextDocument;
class TDMLettreBuilder;

class TTraitementCourriers {
public:
  TTraitementCourriers();
  ~TTraitementCourriers();

  // The modes of a run (a letter's actions take the preview's choices,
  // ChoixCourrier): do, print only the letters of those without address,
  // off.
  enum Mode { Faire = 0, SansAdresse = 1, Arret = 3 };

  struct Options {
    int Lettre = 0;             // the model (LETTRES.ID); 0: none chosen
    QString Where;              // " where ..." or empty
    QString Ordre;              // " ORDER BY ..."
    bool ParMail = false;       // "Envoyer les courriers par mail", else "Imprimer les courriers"
    bool ImprimerSansMail = false;  // "Imprimer les courriers de ceux qui n'ont pas de mail"
    bool Visualiser = false;    // "Visualiser avant l'impression ou envoi"
    QString NomImprimante;      // the printer the Word letters go to
  };

  // " ORDER BY " and the columns of the letters query for the five sort
  // choices: 0 "Nom/Prénom", 1 "Badge", 2 "Division", 3 "Régime", 4 "Division/Régime".
  static QString Ordre(int tri);
  static const QStringList& LibellesTri();
  // The WHERE text: the picked individuals when any, else the conditions
  // joined by " and "; then, when INDIVIDU.NO_COURRIER exists, the
  // individuals who receive letters.
  static QString ClauseWhere(const QList<int>& individus, const QStringList& conditions, bool avecNoCourrier);

  // The run. Returns false when it stopped before any letter (no model, the
  // criteria, the question declined).
  bool Executer(const Options& options);

  // The run's mail module (made again by RecreerMail after a settings change).
  TMailCourrier& Mail();
  void RecreerMail();

  // Called with the counter label's text during the criteria filter (n/N, then empty).
  std::function<void(const QString&)> Compteur;
  // Called with each mail line (the debug memo).
  std::function<void(const QString&)> JournalMail;

  // Results of the last run.
  QStringList Mails, Imprimes, NonTraites;
  int NbImprimes = 0, NbMails = 0;
  bool PdfImprime = false;  // the printed letters were PDF files (PrintToPdf)
  int ModeImpression = Arret, ModeMail = Arret;
  // The result window's lines; empty when nothing to show.
  QStringList LignesResultat() const;
  static const QString LegendeResultat;  // "Courriers traités"

private:
  void etapeMail(TDMLettreBuilder& b, bool word, const QString& designation, const QString& adresse);
  void etapeArchive(TDMLettreBuilder& b, bool word, const QString& designation, bool mailEnvoye,
                    const QString& adresse);
  bool filtrer(TDMLettreBuilder& b, const QString& criteres);

  std::unique_ptr<TMailCourrier> mail_;
  std::unique_ptr<QTextDocument> cible_;
};
