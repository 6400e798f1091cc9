#pragma once
// The run of the SEPA payment file window: what it reads of the
// establishment, the checks of its fields, the selection of the receipts of
// one kind (scholarship payments, refunds, direct debits), the anomalies of
// their bank data, the files written through TSEPA_XML, the register of
// payment files and the marks of the last debit, and the data of the cover
// sheet. The window hands in what its controls hold and shows what comes
// back; every question and list goes through ServicesSEPA.
//
//   TSEPAVirement run(*db, services);
//   TParametresSEPA p = run.ChargerEtablissement(id);   // fills the window
//   TResultatSEPA r = run.Executer(saisie);             // the OK button
//
// A file is written only when every selected row is sound; its marks
// (last debit dates, the register row and FINANCES.FICHIER_PAIEMENT of its
// receipts) are written after the file has its name, in one transaction,
// and the file is removed when they fail. Receipts already in a registered
// file are sent again only when the user says so.
#include "banking/sepa/sepa_xml.h"
#include "platform/base/date_time.h"
#include "platform/base/money.h"
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <functional>
#include <memory>
#include <optional>

class Attachment;

// What ChargerEtablissement reads for the window.
struct TParametresSEPA {
  QString NomRemettant, NumeroEtablissement, NomDFT, ICS, IdentPartenaire;
  QString IBANDFT, IBANEtab;  // grouped display form when valid, else as stored
  QString BICEtab, BICDFT;
};

// What the window's controls hold at OK.
struct TSaisieSEPA {
  TTypeDisquette Type = TTypeDisquette::FinancesPrelevements;
  QString Dossier;
  QString NomRemettant, NumeroEtablissement, NomDFT, BICDFT, BICEtab, IBANDFT, IBANEtab, ICS, IdentPartenaire;
  bool BatchBooking = false;
  DateTime DateReglement;
  int NumeroFichier = 1;
  int Etablissement = 0;         // the establishment of the run (accounts, postal code)
  bool EtablissementChoisi = false;  // several numbered establishments: the cover reads this one
  QString Conditions;            // GetConditionsSQL: "and ..." or empty
  QString ConditionServices;     // ConditionServices(...) or empty
  QString Selections;            // the cover's criteria text
};

// A selected receipt.
struct TLigneSEPA {
  int Fid = 0;
  Money Montant;
  QString RIB, BIC, Organisme, RUM, Tire, Nom, Prenom, Compensation, Reference;
  DateTime DateRUM;  // null when missing
  int Individu = 0;
  std::optional<int> Fichier;  // FINANCES.FICHIER_PAIEMENT
  DateTime DateEncaissement;
};

// The cover sheet of one file: the template's variables and its rows.
struct TCouvertureSEPA {
  QString Modele;  // "DisquetteBanque/AccompagnementSupportMagnetique_Prelev_SEPA" or "..._SEPA"
  QMap<QString, QVariant> Variables;
  QList<TLigneSEPA> Lignes;
};

struct TResultatSEPA {
  QString FichierFirst, FichierRcur, Fichier;  // paths, empty when not written
  int NumeroFichier = 1;                       // the number the window shows after the run
  QStringList Lignes;                          // "Fichiers créés"; empty when none
};

struct ServicesSEPA {
  std::function<void(const QString& titre, const QString& message, const QStringList& lignes)> AfficherLignes;
  std::function<bool(const QString& question)> Question;  // default answer: no
  std::function<void(const QString& message)> Message;
  std::function<void(const TCouvertureSEPA&)> Couverture;
};

class TSEPAVirement {
public:
  TSEPAVirement(Attachment& db, ServicesSEPA services = {});
  ~TSEPAVirement();

  // The kind's fixed texts and numbers.
  static int TypeEnreg(TTypeDisquette t);       // 5, 3, 1
  static QString Caption(TTypeDisquette t);
  static QString LibellePeriode(TTypeDisquette t);
  static QString TitreCouverture(TTypeDisquette t);
  static QString LibelleEnregistrement(TTypeDisquette t);
  static int AideId(TTypeDisquette t);          // 26, 58, 61

  // The requested date proposed for the kind on `aujourdhui`: debits six
  // days on when no file was sent within 390 days, else three, off the week
  // end; transfers today.
  static DateTime DateReglementProposee(TTypeDisquette t, std::optional<DateTime> dernierFichier, DateTime aujourdhui);
  std::optional<DateTime> DernierFichierPrelevement();
  // The number after today's registered files of the same message family
  // (debits, or transfers of both kinds); 1 when none.
  int NumeroPropose(TTypeDisquette t);

  int EtablissementPrincipal();
  // More than one establishment has a NUMERO.
  bool PlusieursEtablissementsNumerotes();
  TParametresSEPA ChargerEtablissement(int id);
  // Saves the bank fields; a failure is said (the services' Message) and the
  // run goes on with the fields as typed.
  void EnregistrerParametresBancaires(const TSaisieSEPA& s);

  // The services a transfer is drawn from (id, designation).
  static QString RequeteServices();
  // " and (exists ... in (cochés)) and (not exists ... in (non cochés)) ",
  // or empty when the selection is not partial.
  static QString ConditionServices(const QList<int>& coches, const QList<int>& nonCoches);
  // "and " + the selection conditions joined by " AND " + the period.
  static QString ConditionsSQL(const QStringList& conditions, DateTime debut, DateTime fin);
  // The statement of the rows of one file.
  static QString Requete(const TSaisieSEPA& s, bool first);
  // The individuals' ids in row order, each once, in batches of 31.
  static QList<QList<int>> LotsIndividus(const QList<TLigneSEPA>& lignes);

  // The checks of the OK button (raise the first message) and the TSEPA_XML
  // filled from the fields.
  void Preparer(const TSaisieSEPA& s);
  // The whole OK: first debits then recurrent ones, or the transfer file.
  TResultatSEPA Executer(const TSaisieSEPA& s);

  QList<TLigneSEPA> LireLignes(const TSaisieSEPA& s, bool first);
  // The anomaly of a row, empty when sound: a drawer's name the file would
  // write empty (blank, or without a letter of the SEPA set) names the
  // pupil; bank details, amount, mandate.
  QString Anomalie(const TLigneSEPA& l, TTypeDisquette t) const;

  TSEPA_XML* Sepa() const { return sepa_.get(); }
  QStringList Anomalies;
  Money Total;  // the last file's exact total (CtrlSum, the cover, the messages)
  int NombreLignes = 0;

private:
  QString genererFichier(const TSaisieSEPA& s, bool first);
  void enregistrer(const TSaisieSEPA& s, const QList<TLigneSEPA>& lignes, const QString& chemin);
  Attachment& db_;
  ServicesSEPA services_;
  std::unique_ptr<TSEPA_XML> sepa_;
  QMap<QString, QString> couverture_;  // DESTINATAIRE, TENEUR_DFT, AGENT_COMPTABLE, TELEPHONE, RIB
};
