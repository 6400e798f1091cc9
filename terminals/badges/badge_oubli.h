#pragma once
// Forgotten badges: the quota of an individual per period (a quarter, or a
// month in month mode), the barcode ticket that replaces the badge for one
// passage, and the four-digit passwords typed at the readers.
//
//   TBadgeOublierPrint p(imprimante);           // the ticket printer (TFormCodeBarre)
//   if (p.ImprimerBadgeOublie("EPSON TM", id)) ...
//
// The quota check, the ticket row and the count are one transaction that is
// committed only once the ticket printed: a refused or failed printing
// leaves nothing written and the count as it was.
#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include "foundation/ui/result_table.h"
#include <functional>
#include <memory>

class TZylClientDataSet;

// Prints one ticket (TFormCodeBarre::ImprimerTicket); raises on a failure,
// an unknown printer included.
class IImpressionTicket {
public:
  virtual ~IImpressionTicket() = default;
  virtual void ImprimerTicket(const QString& imprimante, const QString& codeBarre, const QString& titre,
                              const QString& individu) = 0;
};

// The two settings of PARAMETRES_GENERAUX; a missing column counts as 0.
struct ReglagesBadgeOubli {
  bool Mois = false;       // BADGE_OUBLI_MOIS: counted per month
  bool SansLimite = false; // BADGE_OUBLI_NOLIMIT_TICKET: tickets not limited
  bool ColonneMois = false, ColonneSansLimite = false;  // the columns exist
  static ReglagesBadgeOubli Lire(TZylClientDataSet& ds);
  // Writes a flag only when it differs from the stored one (and its column exists).
  static void Ecrire(TZylClientDataSet& ds, bool mois, bool sansLimite);
};

// The period counted: the month of `jour` in month mode, else the current quarter.
int PeriodeBadgeOubli(TZylClientDataSet& ds, bool mois, QDate jour);
// "mois" or "trimestre".
QString MotPeriodeBadgeOubli(bool mois);

class TBadgeOublierPrint {
public:
  explicit TBadgeOublierPrint(IImpressionTicket& impression, QObject* connection = nullptr);
  ~TBadgeOublierPrint();

  // Checks the quota and the badge (at most 99999: the barcode holds it on
  // five digits), creates the ticket, prints it and counts it (also when
  // unlimited), then shows "Veuillez patienter ..." for 2500 ms. An
  // error is shown until acknowledged and nothing is written; false then.
  bool ImprimerBadgeOublie(const QString& imprimante, int individu);

  // Today, for the month of the period.
  std::function<QDate()> Aujourdhui = [] { return QDate::currentDate(); };
  int DelaiPatienter = 2500;

  static QString TitreTicket() { return QStringLiteral("Badge oublié"); }
  static QString MessagePatienter();

private:
  void imprimer(const QString& imprimante, int individu);
  IImpressionTicket& impression_;
  std::unique_ptr<TZylClientDataSet> ds_;
};

// ------------------------------------------------------------ passwords

enum class GenreMotPasse { Aleatoire, Badge, Naissance };

// A password of four digits, each drawn on its own from the system's secure
// generator (0000 to 9999).
QString MotPasseAleatoire();
// The first four characters of the badge, filled on the left with "0"; ""
// without badge.
QString MotPasseBadge(int badge);
// Day and month, DDMM; "" without date.
QString MotPasseNaissance(QDate naissance);

// Gives the selected individuals their password in one transaction
// (skipping those that have one when `seulementSansMotPasse`); the number
// of passwords written. `tirage` draws a random password (tests seed it).
int GenererMotsPasse(TZylClientDataSet& ds, const QList<int>& individus, GenreMotPasse genre,
                     bool seulementSansMotPasse, const std::function<QString()>& tirage = MotPasseAleatoire);

// ------------------------------------------------------------ lists

// The forgotten badges of the period, of everybody or of one individual:
// the statement binds ":PERIODE" (and ":ID" for one individual).
QString SqlListeBadgesOublies(bool pourIndividu);
// The tickets used within 30 days (":ID" for one individual).
QString SqlListeTicketsBadgeOublie(bool pourIndividu);

// The two lists as the result window shows them; `individu` 0: everybody.
ResultTable ListeBadgesOublies(TZylClientDataSet& ds, int periode, int individu = 0);
ResultTable ListeTicketsBadgeOublie(TZylClientDataSet& ds, int individu = 0);
// BADGE_OUBLI_PASSAGE has rows: the tickets' list is offered.
bool TicketsBadgeOublieExistent(TZylClientDataSet& ds);

enum class FiltreMotsPasse { Tous, AvecMotPasse, SansMotPasse };
// The passwords of the individuals outside the divisions named "TEMPO…"
// (those without division kept), by name: ID, nom_prenom, badge,
// BADGE_OUBLI_PASS, date_naissance, regime, division, statut,
// etablissement. `selection` keeps only those individuals (empty: all).
ResultTable ListeMotsPasse(TZylClientDataSet& ds, FiltreMotsPasse filtre, const QList<int>& selection = {});
// The columns and titles of the passwords' list in the result window.
QStringList ChampsListeMotsPasse();
QStringList TitresListeMotsPasse();

// ------------------------------------------------------------ settings form

// The allowances of the regimes and individuals, the individual's password
// and the count of the period, as Gestion "badge oublié" shows and writes
// them (all pending changes in one transaction).
class TBadgeOubliReglages {
public:
  struct Regime {
    int Id = 0;
    QString Designation;
    int Max = 0;
    bool operator==(const Regime&) const = default;
  };
  struct Individu {
    int Id = 0;
    QString Libelle;  // nom " " prénom " - " badge
    int Badge = 0;
    int Max = 0, MaxRegime = 0;
    QString Passe;
    int Compte = 0;   // the period's count
    int CompteLu = 0; // the count as read
    bool operator==(const Individu&) const = default;
  };
  explicit TBadgeOubliReglages(QObject* connection = nullptr);
  ~TBadgeOubliReglages();

  QList<Regime> Regimes();
  QList<Individu> Individus(int periode);
  // The individual's count of the period as stored (0 without a row).
  int Compte(int individu, int periode);
  // The regimes and individuals given (the changed ones) written, in one
  // transaction; an individual's period row only when its count changed.
  void Ecrire(const QList<Regime>& regimes, const QList<Individu>& individus, int periode);
  // The individuals of a selection of the selection dialog (its joins and
  // condition as the dialog gives them).
  QList<int> Selection(const QString& jointures, const QString& condition);
  TZylClientDataSet& DataSet() { return *ds_; }

private:
  std::unique_ptr<TZylClientDataSet> ds_;
};
