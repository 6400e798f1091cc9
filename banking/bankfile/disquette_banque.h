#pragma once
// The run of the fixed-record payment file window ("Fichier de paiement"):
// the bank fields it proposes, the establishment it reads, the checks of
// its fields, the receipts of one kind (scholarship transfers, refund
// transfers, direct debits), the file written in one of the two layouts
// (banking/bankfile/fichier_bancaire.h), the register of payment files and
// the cover sheet's data.
//
//   TDisquetteBanque run(*db, services);
//   TChampsDisquette c = run.ChargerParametres();   // FormShow
//   TResultatDisquette r = run.Executer(saisie);    // the OK button
//
// Every row is checked before a byte is written: a row that cannot be
// written (drawer's name blank or unwritable, naming the pupil; negative
// amount, bad RIB) is listed in "Anomalies de paiement" and nothing is
// written; the records are then checked whole (FichierBancaire::Controler).
// The file's name is the format's ("virement.txt", "prelevet.txt",
// "<établissement>.bdf"): a run is refused while a file of that name is in
// the folder (perhaps not yet taken to the bank), and the file goes to a
// temporary name and takes its name only when complete; it is recorded in
// FICHIER_PAIEMENT
// (format 'BDF' or '160') and its receipts carry it. Receipts already in a
// registered file are sent again only when the user says so.
#include "banking/bankfile/fichier_bancaire.h"
#include <QtCore/QMap>
#include <QtCore/QVariant>
#include <functional>

class Attachment;
class QSaveFile;

// The five fields FormShow fills, or ChoisirEtablissement's two.
struct TChampsDisquette {
  QString NumeroEtablissement, IdentifiantClient, CodeGuichet, NomRemettant, NumeroNationalEmetteur;
};

// What the window's controls hold at OK.
struct TSaisieDisquette {
  TTypeDisquette Type = TTypeDisquette::FinancesVirements;
  TFormatDisquette Format = TFormatDisquette::BanqueDeFrance;
  QString Dossier;
  QString NomRemettant, CodeGuichet, IdentifiantClient, NumeroEtablissement, NumeroNationalEmetteur;
  DateTime DateReglement, DateSeance, DateEchange;
  int Etablissement = 0;             // the combo's establishment
  bool EtablissementChoisi = false;  // the several-establishment panel is shown
  QString Conditions;                // GetConditionsSQL: "and ..."
  QString Selections;                // the cover's criteria text
};

// The cover sheet: its template, variables and rows.
struct TCouvertureDisquette {
  QString Modele;  // "DisquetteBanque\AccompagnementSupportMagnetique[BanquePrive]"
  QMap<QString, QVariant> Variables;
  QList<TLigneBancaire> Lignes;
};

struct TResultatDisquette {
  QString Fichier;  // the path written, empty when none
  int Nombre = 0;   // detail records
  Money Total;
};

struct ServicesDisquette {
  std::function<void(const QString& message)> Message;
  std::function<bool(const QString& question)> Question;  // default answer: no
  std::function<void(const QString& titre, const QString& message, const QStringList& lignes)> AfficherLignes;
  std::function<void(const TCouvertureDisquette&)> Couverture;
};

class TDisquetteBanque {
public:
  explicit TDisquetteBanque(Attachment& db, ServicesDisquette services = {});

  // The main establishment's number and the bank fields of the settings.
  TChampsDisquette ChargerParametres();
  // The establishment's NUMERO and DESIGNATION (NumeroEtablissement, NomRemettant).
  TChampsDisquette ChargerEtablissement(int id);

  static QString Modele(TFormatDisquette format);
  // The statement of the rows (the kind's mode and record type, the selection).
  static QString Requete(const TSaisieDisquette& s);
  // The establishment's account and the cover's addressee.
  static QString RequeteEtablissement(bool choisi);

  // The whole OK button. Checks that end the click with a message return
  // an empty result; faults raise their message.
  TResultatDisquette Executer(const TSaisieDisquette& s);
  QList<TLigneBancaire> LireLignes(const TSaisieDisquette& s);

  QStringList Anomalies;

private:
  void enregistrer(QSaveFile& fichier, const TSaisieDisquette& s, const QList<TLigneBancaire>& lignes, Money total,
                   const QString& chemin);
  Attachment& db_;
  ServicesDisquette services_;
};
