#pragma once
// The deletion of the shown individual from his file, and the deletion of
// one of his passages, without a screen. The form (TFGestionIndividu) owns
// the questions' windows through the user interaction and hands its own
// steps (the suspension grid, the display, the cancel) to the sequence.
//
//   TSuppressionIndividu s(fiche, connexion, &cdm()->ListIndividuCDS, CalculSoldes());
//   s.Debug = IsDebugMode();
//   s.Executer(ecran);              // true only when his row is gone
//
//   TSuppressionPassage p(contexte, [](int id) { cdm()->SupprimerPassage(id); }, requete);
//   p.Supprimer(passage, date);          // the Delete key and the popup's item alike
//
// Deletion. The questions come first (the typed "OUI" included, debug or
// not), then the log line, the backup into the SUP_
// tables, and in ONE transaction the final balances in H_INDIVIDU, his
// deletion and the removal of the receipts he leaves without owner nor
// line. The biometric database follows the commit. A failed backup asks
// whether to delete him without it; a refused deletion leaves him in
// place, his backup dropped, and the list reopened on him.
#include "individuals/fiche/fiche_plan.h"
#include "platform/base/money.h"
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <memory>

class DataSet;
class SqlConnection;
class TCalculSoldes;
class TFicheIndividu;
class TZylClientDataSet;

// The typed confirmation ("OUI") before an irreversible deletion is a window
// of its own that the general interface has no word for. The user
// interaction in place answers when it also implements this (a test's fake
// does); otherwise the implementation the window layer registered does.
// With neither, asking is an error.
class IConfirmationParOUI {
public:
  virtual ~IConfirmationParOUI() = default;
  // True only when "OUI" was typed and validated.
  virtual bool confirmerParOUI(const QString& message) = 0;
};
// Registers the window layer's implementation (nullptr removes it); returns the previous one.
IConfirmationParOUI* SetConfirmationParOUI(IConfirmationParOUI* confirmation);
bool DemanderConfirmationParOUI(const QString& message);
// The questions before an individual is deleted, debug or not: the plain
// question, then "OUI" typed. False when either is refused (the refused
// "OUI" says the deletion is cancelled).
bool ConfirmerSuppressionIndividu(const QString& nom);

// What the file does itself around the deletion.
struct TEcranSuppression {
  // Step 4: the suspension grid emptied.
  std::function<void()> ViderSuspensions;
  // Step 11: the file shows the list's current individual.
  std::function<void()> AfficherCourant;
  // After a failed deletion: the cancel operation of the file.
  std::function<void()> Annuler;
  // The lines of a backup with errors on a debugging workstation (the
  // result window: lines, caption, message).
  std::function<void(const QStringList& lignes, const QString& caption, const QString& message)> AfficherErreurs;
};

// The balances written into H_INDIVIDU when he goes.
struct TSoldesSuppression {
  Money Restauration;  // ticket + forfait
  Money Frais;         // service 2
  Money Cafeteria;     // service 5
  Money Photocopie;    // service 7
  Money Foyer;         // service 9
};

class TSuppressionIndividu {
public:
  // `liste`: the navigation list (a column ID); `soldes`: the balances
  // engine (nullptr: no balances, every figure 0).
  TSuppressionIndividu(TFicheIndividu& fiche, SqlConnection* connection, DataSet* liste, TCalculSoldes* soldes);
  ~TSuppressionIndividu();

  // General/debug: the backup's errors listed, an H_INDIVIDU error raised;
  // the questions stay.
  bool Debug = false;
  // The biometric database: in use, and the removal of one individual.
  std::function<bool()> MorphoActif;
  std::function<void(int individu)> SupprimerMorpho;

  // The whole deletion of the individual shown by the file; true when his
  // row is gone.
  bool Executer(const TEcranSuppression& ecran);

  // The figures of step 6, from the engine.
  TSoldesSuppression SoldesFinaux(int individu);
  // The receipts that may be left without owner by his deletion: his own
  // and those ventilated on his wallets.
  QList<int> FinancesConcernees(int individu);

private:
  // 1 to 3 and 5 (the questions, the log and the backup): false when the deletion stops there.
  bool preparer(int id, const QString& nom, const TEcranSuppression& ecran);
  bool sauvegarder(int id, const TEcranSuppression& ecran);
  void ecrireHistorique(int id, const TSoldesSuppression& soldes);
  void supprimer(int id);
  void reouvrirListe(int id);
  bool existe(int id);

  TFicheIndividu& fiche_;
  SqlConnection* connection_;
  DataSet* liste_;
  TCalculSoldes* soldes_;
  std::unique_ptr<TZylClientDataSet> requete_;
};

// The passage list's actions: which are open, and the deletion of one passage.
class TSuppressionPassage {
public:
  enum class Ouverture { Rien, DetailCafet, PassageManuel };

  // `supprimer`: the central module's deletion of a passage.
  TSuppressionPassage(const TContexteFiche& contexte, std::function<void(int passage)> supprimer,
                      TZylClientDataSet& requete);

  // The grid's popup opens: not on a read-only or school-life workstation,
  // not without function right 6 when logins are enforced.
  bool PopupOuvert() const;
  // A double click opens the passage only with function right 6; a
  // "caf", "pressing" or "foyer" service shows the cafeteria detail.
  Ouverture DoubleClic(const QString& service) const;
  // Whether the passage may be changed (NON_MODIFIABLE absent, null or 0).
  bool Modifiable(int passage);
  // The Delete key and the popup's item alike, on a passage of the shown
  // individual (`individu`, named `nom` in the questions): nothing when the
  // popup is closed; a passage that is not his (a list read before he was
  // shown, or given to another since) is refused with a message and
  // AutreIndividu set; the question; for a passage that may not be
  // changed, the question of its own and the maintenance pass. True when deleted.
  bool Supprimer(int passage, const QString& date, int individu, const QString& nom);
  bool AutreIndividu = false;

private:
  TContexteFiche contexte_;
  std::function<void(int)> supprimer_;
  TZylClientDataSet& requete_;
};
