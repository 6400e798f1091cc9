#pragma once
// What reaches the main window from outside the keyboard-and-mouse dialogue:
// window messages of the family's programs (a scanned cheque), the digits a
// keyboard-wedge badge reader types into the window's own controls, and the
// cheques of the cheque readers. Each ends in an ordinary window: the
// individual's file ("TFGestionIndividu") or the receipts ("TFEncaissement").
//
//   TEntreesExterieures entrees(fenetrePrincipale, {&cdm()->ListIndividuCDS, &cdm()->SelectCDS,
//                                                   &CDM2()->FinancesCDS, connexion, programmePortes});
#include "app/messages_fenetres.h"
#include "program/saisie_badge.h"
#include "finance/cheque.h"
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <functional>

class DataSet;
class TALMailSlot;
class TFClientMain;
class TLecteurChequeVisionX;
class TZylClientDataSet;
class QWidget;

struct SourcesEntrees {
  DataSet* ListeIndividus = nullptr;     // the quick list of individuals (ID, BADGE)
  TZylClientDataSet* Select = nullptr;   // the scratch dataset of the cheque test
  DataSet* Finances = nullptr;           // the receipts dataset
  QObject* Connexion = nullptr;          // the badge tables' connection
  QString ProgrammePortes;               // the door-access program; empty: not installed
};

// The door-access administration program below the install folder
// ("portes/GestionAcces"); empty when it is not installed.
QString ProgrammePortesInstalle(const QString& dossierInstallation);

class TEntreesExterieures : public QObject {
public:
  static const QString ClasseFicheIndividu;   // "TFGestionIndividu"
  static const QString ClasseEncaissement;    // "TFEncaissement"

  // Watches the window's keys and answers under the title "VarnokeCS" when
  // no other copy does.
  TEntreesExterieures(TFClientMain& fenetre, SourcesEntrees sources);
  ~TEntreesExterieures() override;

  // ------------------------------------------------------------ cheques
  // "number-zone2-zone3": raises "Chèque invalide : " and the text when it
  // cannot be split; nothing opens then.
  void HandleScannedCheque(const QString& texte);
  // The one place every cheque source ends: a new receipt for the cheque.
  // An already-cashed cheque raises before any window is touched. While a
  // receipt's validation runs (the card dialog waits for the customer),
  // while any modal window shows, or while a routine lets its pending events
  // run, the cheque waits its turn: it is taken once none of these holds.
  void OpenCashingWithCheque(QObject* lecteur, const TChequeLu& cheque);
  int ChequesEnAttente() const { return int(chequesEnAttente_.size()); }
  // Whether a receipt's validation runs (tests replace it).
  std::function<bool()> ValidationEnCours;
  // How often a waiting cheque looks again (ms).
  int IntervalleAttenteCheque = 200;
  // "Démarrer", "Arrêter" and "Lire un chèque" of the menu "Chèques".
  void DemarrerLecteurVisionX();
  void ArreterLecteurVisionX();
  TLecteurChequeVisionX* LecteurVisionX() const { return visionX_; }
  void LireUnCheque();

  // ------------------------------------------------------------ badges and files
  qint32 BadgeDigitsToNumber(const QString& chiffres);
  // Opens the individual's file on the individual, unfiltering the list when
  // needed; raises "L'individu n'existe pas".
  void OpenIndividualById(int id);
  // One character typed in the window's own controls.
  void CaractereTape(QChar c);
  const TSaisieBadgeClavier& Saisie() const { return saisie_; }

  // ------------------------------------------------------------ other programs
  // "Acces Portes": the door-access program forward, or started with "admin".
  void AccesPortes();
  TFenetreMessages& Fenetre() { return fenetreMessages_; }
  // The handler of the mail box "MailBox" (which stays inactive).
  void MailSlotNewMessage(TALMailSlot& boite, const QString& texte);

  // Shown once (with the reason) and logged when the title cannot be
  // answered: the family's programs then cannot reach this client.
  static QString MessageEcouteImpossible();
  // A cheque read while a record being typed (the receipt, another window's)
  // could not be validated or closed.
  static QString MessageChequeNonPris(const TChequeLu& cheque);
  // Fault display of the handlers run from messages (tests replace it).
  std::function<void(const QString&)> AfficherErreur;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool controlePropre(QWidget* w) const;
  void ouvrirFiche(int id);
  QString libelleMenu(const char* nom, const char* defaut) const;

  TFClientMain& fenetre_;
  SourcesEntrees sources_;
  TSaisieBadgeClavier saisie_;
  TFenetreMessages fenetreMessages_;
  QPointer<TLecteurChequeVisionX> visionX_;
  QList<TChequeLu> chequesEnAttente_;
  void reprendreCheques();
  // A validation runs, a modal window shows, or a routine runs its events:
  // the cheques wait.
  bool doitAttendre() const;
};
