#pragma once
// What the access decision reads that does not change from one passage to
// the next: readers, prestations, meals, the current quarter, the
// prestations open on a day and a regime's rule tariffs. Kept per
// connection, checked once per passage against DECISION_GENERATION
// (db/schema/101_decision_generation.sql), which the triggers of those
// tables move forward in the transaction that changes them: a change made
// on another workstation is read again by the next passage here.
//
//   CacheDecision& c = CacheDecision::Valider(tr);   // one statement
//   const std::optional<TLecteur>& l = c.Lecteur(5, tr);
//
// The rows are read with the decision's own texts minus the time and the
// reader, which the caller compares in memory the way the texts did.
#include "access/acces_class.h"
#include "access/regle_acces.h"
#include "platform/base/date_time.h"
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <optional>
#include <vector>

class Transaction;

class CacheDecision {
public:
  // The cache of the transaction's connection, emptied first when the
  // generation moved since its last check or when the connection is not the
  // one it was filled on. `change` tells whether it was emptied. Without
  // DECISION_GENERATION (a database not upgraded) it is emptied each time.
  static CacheDecision& Valider(Transaction& tr, bool* change = nullptr);
  // The cache of the connection as last checked, without a statement; null
  // when this connection's was never checked.
  static CacheDecision* DejaValide(Transaction& tr);
  // Drops every connection's cache (tests, end of the program).
  static void Oublier();
  // The two columns a read gives for the check (DECISION_GENERATION's
  // generation and the session's mark), to name in its select list; and
  // whether the values it read show this cache still good, as a check now
  // would find it.
  static const char* ColonnesVerification();
  bool Confirme(const QVariant& generation, const QVariant& jeton, Transaction& tr) const;
  // Changes each time a cache is emptied, never the same for two fillings
  // of any cache of the process: what is kept elsewhere under it (the
  // wallets' tariffs by regime) is as good as the cache.
  qint64 Epoque() const { return epoque_; }

  // The reader, nullopt when no row has the id.
  const std::optional<TLecteur>& Lecteur(int id, Transaction& tr);

  struct Prestation {
    int ID = 0, SERVICE = 0, NB_PLACE = 0;
    bool CONTROLE_PARITE = false, ARCHIVAGE_PASSAGE = false, REMISE_PRINCIPE = false;
  };
  // The prestation's columns but its places booked; nullopt without row.
  const std::optional<Prestation>& PrestationParId(int id, Transaction& tr);

  struct Repas {
    int ID = 0;
    std::optional<DateTime> debut, fin;
    int RESA_POSSIBLE = 0;
  };
  // The meals by id. Raises when REPAS lacks RESA_POSSIBLE (an older base).
  const std::vector<Repas>& LesRepas(Transaction& tr);

  // PARAMETRES_GENERAUX.TRIMESTRECOURANT, -1 when none or null.
  int Trimestre(Transaction& tr);

  // A slot of a prestation open on a day (ChercherPrestations' rows, the
  // time's test left out): the times as stored, null when null.
  struct Ouverture {
    std::optional<DateTime> debut, fin;
    int prestation = 0;
    bool sansLecteur = true;
    int lecteur = 0;
  };
  // The rows of the service's prestations open that week day, in the order
  // of the decision's text (start descending, prestation).
  const std::vector<Ouverture>& Ouvertures(int service, int jour, Transaction& tr);

  // A rule of the regime naming a tariff (tarifDuRegime's rows, the time's
  // and the reader's tests left out).
  struct RegleTarif {
    int tarifAcces = 0;
    std::optional<DateTime> debut, fin;
    bool sansLecteur = true;
    int lecteur = 0;
    std::optional<TTarif> tarif;  // read when a price column is given and the tariff exists
  };
  // `prix` is the price column of the quarter, empty when unknown.
  const std::vector<RegleTarif>& ReglesTarif(int prestation, int regime, int jour, const QString& prix,
                                             Transaction& tr);

  // The ACCES rules of the prestation owned by the individual, his division,
  // his regime and, when he has one, his group (TCustomAllowAcces::AccesOK's
  // rows, one per rule and reader): the prestation's rules are read once,
  // by owner, and the owners' taken from them.
  QList<TRegleAcces> ReglesDesProprietaires(int prestation, int individu, int division, int regime,
                                            std::optional<int> groupe, Transaction& tr);

private:
  void vider();

  QHash<int, std::optional<TLecteur>> lecteurs_;
  QHash<int, std::optional<Prestation>> prestations_;
  std::optional<std::vector<Repas>> repas_;
  std::optional<int> trimestre_;
  QHash<QString, std::vector<Ouverture>> ouvertures_;
  QSet<int> ouverturesLues_;
  QHash<QString, std::vector<RegleTarif>> reglesTarif_;
  // Per prestation, its rules by owner (REGROUPEMENT << 32 | VALEUR).
  QHash<int, QHash<quint64, QList<TRegleAcces>>> reglesAcces_;

  // What the last check found.
  qint64 generation_ = -1;
  QString jeton_;
  const void* handle_ = nullptr;
  bool disponible_ = false;
  qint64 epoque_ = 0;
};
