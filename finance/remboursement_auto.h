#pragma once
// Automatic refunds of credit balances: for a selection of individuals, one
// refund movement each (FINANCES TYPE_ENREG 3) whose lines debit every
// chosen wallet that is in credit, paid to the individual's guardian or by a
// mode the user chooses.
//
//   TRemboursementAuto run(services);
//   TChoixRemboursement choix;            // what the dialog collects
//   run.Executer(choix);                  // asks, shows and writes
//
// What is written is one transaction: the guardians' payee names, every
// movement and every line, committed only when all are stored. A
// simulation and the anomaly check compute balances (which may create wallet
// rows) in a transaction rolled back at its end: they write nothing, and no
// transaction is open while the user is asked anything.
#include "aids/reglement_info.h"
#include "platform/base/date_time.h"
#include "platform/base/money.h"
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DataSet;
class TCalculSoldes;
class Tcdm;
class Transaction;

// The wallets the dialog's list offers, by position.
namespace PositionRemboursement {
constexpr int Forfait = 0;
constexpr int Ticket = 1;
constexpr int Produits = 2;
constexpr int Cafeteria = 3;
constexpr int Photocopie = 4;
constexpr int Nombre = 5;
}  // namespace PositionRemboursement

// One refund line: the positive balance of one wallet.
class TVentil {
public:
  Money Montant;
  int Service = 0;
  int SousService = 0;
  int PorteMonnaie = 0;
  QString Libelle;
};

// A movement and its lines waiting for the run's one write.
struct TMouvementRemboursement {
  int Id = 0;
  int Individu = 0;
  QString NomPrenom;
  DateTime Date;
  Money Montant;
  QString Reference;
  std::optional<int> Mode;
  std::optional<qint64> Badge;
  bool VersResponsable = false;
  QString Tire, Rib, Bic;
  std::optional<int> Compensation, Organisme;
  struct Ligne {
    int Id = 0;
    int PorteMonnaie = 0;
    Money Montant;
    QString Libelle;
    std::optional<int> PMFraisDetail;
  };
  QList<Ligne> Lignes;
};

// What every individual's refund of one run shares.
struct TContexteRemboursement {
  TCalculSoldes* Calcul = nullptr;
  Tcdm* Cdm = nullptr;
  int Annee = 0;
  int Trimestre = 0;
  std::array<bool, PositionRemboursement::Nombre> Services{};
  QString Motif;
  int Mode = -1;  // -1: the guardian
  DateTime Date;
  // The movements prepared so far (written by the run at its end).
  std::vector<TMouvementRemboursement>* Mouvements = nullptr;
  // Gives a new id of the table (the program's generators).
  std::function<int(const QString& table)> NouvelId;
};

class TRemboursementIndiv {
public:
  // `lu`: the payee as the run's query read him, or nullptr to read him alone.
  TRemboursementIndiv(TContexteRemboursement& contexte, const TIndividuReglementInfo* lu);

  int Individu = 0;
  TIndividuReglementInfo Info;
  QStringList LignesAnomalies;
  int ModePaiement = -1;

  // Fills the payee from the run's reading (when it is his) or from a
  // select of him alone; no row adds Individu_Manquant and raises
  // EPaiementBourse.
  void ChargerBeneficiaire(int individu);
  // The payee check; on failure the anomaly lines are kept only when he has
  // something to refund.
  bool Verifier(int individu);
  QStringList GetAnomalies() const { return LignesAnomalies; }
  // The lines of the chosen wallets in credit; nullopt when they cannot be
  // computed (he is then refunded nothing).
  std::optional<std::vector<TVentil>> ListerRemboursements(int individu);
  // Prepares his movement in the run's list; its total (0: nothing to refund).
  Money Rembourser(int individu);
  QString GetNomPrenom() const { return Info.GetNomPrenom(); }
  bool VersBeneficiaire() const { return ModePaiement == -1; }

  // The anomaly line of the payee for one anomaly.
  QString LigneAnomalie(TAnomaliePaiement anomalie) const;

private:
  TContexteRemboursement& contexte_;
  const TIndividuReglementInfo* lu_;
};

// What the dialog collects.
struct TChoixRemboursement {
  // The selection frame's lists or picked individuals (GetConditionListes).
  QString ConditionListes;
  bool Eleve = false;
  bool Commensal = false;
  bool Boursiers = false;
  bool AutreSelection = false;
  QString ClauseAutreSelection;
  std::array<bool, PositionRemboursement::Nombre> Services{};
  QString Motif;
  int Mode = -1;  // -1 the guardian, else a MODE_REGLEMENT id
  bool Simulation = true;
};

// The windows the run shows through the interface layer.
struct ServicesRemboursement {
  // The "Résultat" window with its title, message and lines.
  std::function<void(const QString& titre, const QString& message, const QStringList& lignes)> AfficherListe;
  // The result lines window (caption, message).
  std::function<void(const QStringList& lignes, const QString& caption, const QString& message)> AfficherResultat;
};

class TRemboursementAuto {
public:
  explicit TRemboursementAuto(ServicesRemboursement services = {});
  ~TRemboursementAuto();

  enum class Issue { Refus, Aucun, Simulation, Annule, Termine };
  // One run as the dialog's "OK": the messages, questions and windows go to
  // the user; the errors that end it are raised. Termine: refunds written
  // (the dialog closes).
  Issue Executer(const TChoixRemboursement& choix);

  // The individuals' query and its condition (the free clause apart).
  static QString RequeteIndividus(bool boursiers);
  // The payment modes a refund may take (ID, DESIGNATION), by designation.
  static QString RequeteModes();
  static QString GetConditionSelection(const TChoixRemboursement& choix);
  QString RequeteComplete(const TChoixRemboursement& choix) const;

  // Of the last run.
  QStringList Anomalies;
  QStringList Resultat;
  int NombreRembourses = 0;

private:
  struct Individu;
  std::vector<Individu> lireIndividus(const TChoixRemboursement& choix);
  void verifierAnomalies(std::vector<Individu>& individus, const TChoixRemboursement& choix);
  void traiter(std::vector<Individu>& individus, const TChoixRemboursement& choix);
  void ecrire(Transaction& tr, const std::vector<TMouvementRemboursement>& mouvements);
  ServicesRemboursement services_;
};
