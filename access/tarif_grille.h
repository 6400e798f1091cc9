#pragma once
// The tariffs of one regime as the regime editor shows them: one row per
// TARIF row, typed (amounts are Money, day counts integers), worked on in
// memory and written back only at the regime's "Valider". The grid of the
// editor shows the rows through Texte and hands what is typed to SetTexte:
// amounts are read here and only here, so what the grid shows and what the
// save reads always agree ("1 234,50" is 1234.50 whatever the locale).
//
//   TarifGridModel m(options);
//   m.ChargerTarifs(dataset);             // the rows of SqlChargerTarifs
//   int l = m.Ajouter("DEJEUNER", 1, 1);  // a new row for a prestation
//   m.SetGenre(l, "Forfait");             // empty day counts take NJOURST1..3
//   m.VerifierSaisie();                   // TSaisieException on an incomplete row
//   m.Enregistrer(tarifs, regime, id);    // in the caller's transaction
#include "access/rc_types.h"
#include "platform/base/money.h"
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <array>
#include <functional>
#include <optional>

class DataSet;
class TZylClientDataSet;

// The texts of the kind and payment columns.
namespace TexteTarif {
extern const QString Forfait;           // "Forfait"
extern const QString Ticket;            // "Ticket"
extern const QString Aucun;             // "---": access and photocopier services
extern const QString Prepaiement;       // "Prépaiement"
extern const QString Postpaiement;      // "Postpaiement"
extern const QString PostSiPrelevement; // "Post. si prélèvement"
}  // namespace TexteTarif

// What the installation switches on, read once by the editor.
struct TOptionsTarif {
  bool PostpaiementSiPrelev = false;  // PARAMETRES_GENERAUX.POSTPAIEMENT_IF_PRELEV = 1
  bool QuotientFamilial = false;      // family-quotient pricing in use
  bool BoissonAdd = false;            // PARAM_APPLI.boissonAdd = 1
  bool CompteurMidiSoir = false;      // up to 14 days a week
  int CafetForfaitMidiLiee = 0;       // 0: cafeteria rows are always tickets
  std::array<int, 3> NJoursTrimestre{0, 0, 0};  // NJOURST1..3
  int AnneeCourante = 0;
};

// One tariff row. An empty designation marks an empty row.
struct TLigneTarif {
  QString Prestation;
  QString Genre;     // a TexteTarif kind, or empty until chosen
  QString Paiement;  // a TexteTarif payment, or empty until chosen
  std::optional<int> JoursSemaine;
  std::array<std::optional<Money>, 3> Tarif;
  std::array<std::optional<int>, 3> Jours;  // photocopier: free copies in the first
  std::array<std::optional<Money>, 3> Prelevement;
  int PrestationId = 0;
  bool DebitResa = false;
  QString JoursBloquants;  // seven "0"/"1", Monday first, or empty
  int Service = 0;
  int TarifId = 0;  // 0 until saved
  bool QuotientFamilial = false;
  bool Boisson = false;

  bool Vide() const { return Prestation.isEmpty(); }
  bool operator==(const TLigneTarif&) const = default;
};

class TarifGridModel {
public:
  // The grid's columns, in the order the tariff grid has always had.
  enum Colonne {
    ColPrestation = 0,
    ColGenre = 1,
    ColPaiement = 2,
    ColJoursSemaine = 3,
    ColTarif1 = 4,
    ColJour1 = 5,
    ColPrelevement1 = 6,
    ColTarif2 = 7,
    ColJour2 = 8,
    ColPrelevement2 = 9,
    ColTarif3 = 10,
    ColJour3 = 11,
    ColPrelevement3 = 12,
    ColPrestationId = 13,
    ColDebitResa = 14,
    ColJoursBloquants = 15,
    ColService = 16,
    ColTarifId = 17,
    ColQuotientFamilial = 18,
    ColBoisson = 19,
  };
  static constexpr int NbColonnes = 20;
  // Rows the grid shows even for a regime with fewer tariffs.
  static constexpr int LignesMinimum = 8;

  explicit TarifGridModel(const TOptionsTarif& options = {});

  const TOptionsTarif& Options() const { return options_; }
  void SetOptions(const TOptionsTarif& options) { options_ = options; }

  // The regime's tariffs joined to their prestations, limited to the
  // services given (those in use); the columns ChargerTarifs reads.
  static QString SqlChargerTarifs(int regime, const QList<int>& services, const TOptionsTarif& options);
  // One row per record, in the dataset's order; forgets what was removed.
  void ChargerTarifs(DataSet& tarifs);
  void Vider();

  int NbLignes() const { return int(lignes_.size()); }
  const TLigneTarif& Ligne(int i) const { return lignes_.at(i); }
  bool LigneVide(int i) const { return i < 0 || i >= NbLignes() || lignes_[i].Vide(); }

  // The cell's text as the grid shows it; SetTexte reads a typed text into
  // the cell (an amount that cannot be read leaves the cell empty).
  QString Texte(int ligne, int colonne) const;
  void SetTexte(int ligne, int colonne, const QString& texte);
  // Whether the row's quarter prices are day counts: a family-quotient
  // flat rate.
  bool ModeJours(int ligne) const;

  // A prestation picked in the list: the first empty row (a new one when
  // none) gets it; the same prestation may be there twice. Returns the row.
  int Ajouter(const QString& designation, int service, int prestationId);
  // The kind chosen in the list, by the service's rule: access rows "---",
  // cafeteria and common-room rows "Ticket" unless flat rates are linked to
  // the midday meal; a restaurant flat rate's empty day counts take the
  // quarters' days.
  void SetGenre(int ligne, const QString& genre);
  // Days per week typed: 1 to 7 (14 with the midday-evening counter),
  // anything else 7. Returns what the row keeps.
  int SetJoursSemaine(int ligne, const QString& texte);
  // What the row shows when selected: the defaults the editor fills in (an
  // empty payment is prepaid, a cafeteria kind by its rule, the access and
  // photocopier "---", a restaurant flat rate's empty day counts).
  void CompleterALaSelection(int ligne);
  TJoursSemaine JoursBloquants(int ligne) const;
  void SetJoursBloquants(int ligne, const TJoursSemaine& jours);
  void SetDebitResa(int ligne, bool debit);
  void SetQuotientFamilial(int ligne, bool qf);
  void SetBoisson(int ligne, bool boisson);

  // Empties the row. Nothing is written: a saved tariff is deleted by the
  // next save, and so are the regime's access rules of a prestation no row
  // keeps; a cancel forgets both.
  void Supprimer(int ligne);
  const QList<int>& TarifsSupprimes() const { return tarifsSupprimes_; }
  // The prestations of removed rows that no remaining row carries.
  QList<int> PrestationsRetirees() const;
  // The distinct prestation ids of the non-empty rows, in row order.
  QList<int> GetPrestationsTarifs() const;

  // Raises TSaisieException on the first row without kind ("ComboForfait")
  // or payment ("ComboTypePaiement"); that row is then LigneEnErreur().
  void VerifierSaisie();
  int LigneEnErreur() const { return ligneEnErreur_; }

  // What a save found among the rows.
  struct Resultat {
    bool Forfait = false;
    bool Ticket = false;
  };
  // Writes the rows into TARIF for the regime, in the caller's transaction
  // (its own otherwise): the removed tariffs deleted, each row updated by
  // id or inserted with an id of `nouvelId`. `tarifs` is the tariff dataset
  // (opened when closed). Raises when anything is refused. The new ids are
  // kept in the rows only by Valider, after the commit.
  Resultat Enregistrer(TZylClientDataSet& tarifs, int regime, const std::function<int()>& nouvelId);
  // The regime's access rules (and their readers) of the prestations no
  // row keeps, in the caller's transaction.
  void SupprimerAccesRetires(TZylClientDataSet& requete, int regime) const;
  // After the commit: the inserted rows keep their ids and nothing stays
  // to delete.
  void Valider();

private:
  TLigneTarif& ligne(int i);
  void completerJours(TLigneTarif& l) const;
  void completerSelection(TLigneTarif& l) const;
  TOptionsTarif options_;
  QList<TLigneTarif> lignes_;
  // The stored tariffs as read (or last saved), by id: a row left as it
  // was read is not written again.
  QHash<int, TLigneTarif> stockees_;
  QList<int> tarifsSupprimes_;
  QList<int> prestationsSupprimees_;
  QList<std::pair<int, int>> nouveauxIds_;  // row, id inserted by the last save
  int ligneEnErreur_ = -1;
};

// A typed amount: blanks (any kind) are group separators; with both "." and
// "," the last one is the decimal separator; taken to the cent by the
// installation's rule (ArrondiMontant), as MontantSaisi takes any amount
// typed ("1,255" is 1.25 under the cent below). nullopt when unreadable.
std::optional<Money> LireMontantTarif(const QString& texte);
// Two decimals with the locale's decimal separator and no group separator.
QString MontantTarifToStr(Money montant);
