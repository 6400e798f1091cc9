// The recording of a decision: the PASSAGE rows and everything that moves
// with them (reservation consumed, occupancy and parity, disposable badge,
// photocopies, forced link, late ticket), all in one transaction; and the
// small access tests that other windows run without recording.
#include "access/acces_exception.h"
#include "access/allow_acces.h"
#include <QtCore/QElapsedTimer>
#include "access/decision_sql.h"
#include "aids/quotient_familial_aide.h"
#include "aids/quotient_familial_params.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "finance/porte_monnaie.h"
#include "finance/limite_conso.h"
#include "finance/pre_encaissement_dm.h"
#include "foundation/common/constants.h"
#include "foundation/data/logger.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/message_exception.h"
#include "platform/base/program_state.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/sql_connection.h"
#include "platform/data/update_delta.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "terminals/badge.h"
#include <QtCore/QSet>
#include <optional>
#include <vector>

namespace {
// Zero stands for "none" in the program's identifiers and is stored as null. A passage without
// meal kind thus has a null IDREPAS, which the weekly count reads back as 0.
QVariant ouNull(int v) { return v == 0 ? QVariant() : QVariant(v); }

// The optional columns of PASSAGE, looked for once per process: an older
// database lacks some of them and its rows are written without.
struct ColonnesPassage {
  bool BADGE12 = false;
  bool QUOTIENT_FAMILIAL = false;
  bool AIDE = false;
  bool DATE_DE_RESERVATION = false;
};
std::optional<ColonnesPassage> g_colonnes;
// Registered once at start-up; after a program state reset, the next recording looks the columns
// up again.
const bool g_reset = RegisterProgramStateReset([] { g_colonnes.reset(); });

const ColonnesPassage& colonnesPassage(LectureDecision& l) {
  (void)g_reset;
  // The answer is kept for the process, so a column added to PASSAGE while the program runs is not
  // seen before a reset.
  if (g_colonnes) return *g_colonnes;
  QSet<QString> noms;
  l.Lignes(S("select trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'PASSAGE'"), {},
           [&](Statement& st) {
             noms << st.value(0).toString().trimmed().toUpper();
             return true;
           });
  ColonnesPassage c;
  c.BADGE12 = noms.contains(S("BADGE12"));
  c.QUOTIENT_FAMILIAL = noms.contains(S("QUOTIENT_FAMILIAL"));
  c.AIDE = noms.contains(S("AIDE"));
  c.DATE_DE_RESERVATION = noms.contains(S("DATE_DE_RESERVATION"));
  g_colonnes = c;
  return *g_colonnes;
}

// A statement whose failure must not stop the recording: it is undone alone
// (a savepoint) and its error logged after `prefixe`.
template <typename F>
void nonBloquant(LectureDecision& l, const QString& prefixe, F&& f) {
  // The savepoint keeps the earlier work of the transaction: on a failure in f, what was done
  // since this line is undone and the recording goes on. A failure to set the savepoint itself is
  // outside the try and does stop the recording.
  l.Executer(S("SAVEPOINT VRK_PASSAGE_NB"), {});
  try {
    f();
    l.Executer(S("RELEASE SAVEPOINT VRK_PASSAGE_NB ONLY"), {});
  } catch (const std::exception& e) {
    l.Executer(S("ROLLBACK TO SAVEPOINT VRK_PASSAGE_NB"), {});
    LogMessage(prefixe + MessageException(e), false, 1);
  }
}

// One PASSAGE row as it is inserted: names and values in the same order.
// The names are the literals of creerLignes: the same columns are the same
// pointers, and their insert's text is built once per thread.
struct Ligne {
  std::vector<const char*> noms;
  QVariantList valeurs;
  Ligne() {
    noms.reserve(32);
    valeurs.reserve(32);
  }
  // Name and value are added together, which keeps value k under placeholder k when insererPassage
  // binds them.
  void operator()(const char* nom, const QVariant& valeur) {
    noms.push_back(nom);
    valeurs << valeur;
  }
  QStringList Noms() const {
    QStringList l;
    for (const char* n : noms) l << S(n);
    return l;
  }
  // Builds the insert, or finds it among those already built by this thread. For JOUR and HEURE
  // without id it gives "insert into PASSAGE (ID, JOUR, HEURE) values (gen_id(PASSAGE, 1), ?, ?)
  // returning ID". The key compares pointers, not texts. avecId need not be part of it, because a
  // row with its own id has "ID" among its names and so another key.
  QString Texte(bool avecId) const {
    thread_local std::vector<std::pair<std::vector<const char*>, QString>> textes;
    for (const auto& [cle, texte] : textes)
      if (cle == noms) return texte;
    QString marques;
    for (std::size_t k = 0; k < noms.size(); ++k) marques += k == 0 ? S("?") : S(", ?");
    const QString liste = Noms().join(S(", "));
    textes.emplace_back(noms, avecId ? S("insert into PASSAGE (%1) values (%2) returning ID").arg(liste, marques)
                                     : S("insert into PASSAGE (ID, %1) values (gen_id(PASSAGE, 1), %2) returning ID")
                                           .arg(liste, marques));
    return textes.back().second;
  }
};

constexpr int LongueurMessages = 255;
constexpr int LongueurBadge12 = 12;
}  // namespace

// ---------------------------------------------------------------- recording

void TAllowAcces::verifierConnexionsPassage() {
  // Checked before a transaction is started, so an error here leaves nothing to undo. A work
  // dataset that is not set is accepted: ValiderPassage then uses the passages' dataset as
  // DataSet.
  if (!PassageDataSet) throw Error(S("La décision n'a pas de jeu de données des passages"));
  SqlConnection* connexion = PassageDataSet->BoundSQLConnection();
  if (!connexion) throw Error(S("Le jeu de données des passages n'est lié à aucune connexion"));
  // The late checks read through the work datasets: they must see, and
  // write in, the recording's transaction.
  const auto memeConnexion = [&](TZylClientDataSet* ds, const char* nom) {
    if (ds && ds->BoundSQLConnection() != connexion)
      throw Error(S("%1 n'est pas sur la connexion du jeu de données des passages").arg(S(nom)));
  };
  memeConnexion(DataSet, "DataSet");
  memeConnexion(DataSetAux, "DataSetAux");
}

// Tells ValiderPassage whether money has still to be checked. For a meal (service 1), a
// reservation with an id and a positive amount answers false: with ID 40 and 3.50 the meal is
// already paid. Without a reservation, or with one at 0.00, the answer is true.
bool TAllowAcces::argentDu() {
  // The decision's own rule: a meal paid with its reservation, a
  // reservation its tariff does not debit, are not checked again here.
  switch (Service) {
    case 5:
    case 7:
    case 9:
      return true;
    case 4:
      return (Tarif && Tarif->DEBIT_RESA) || TReservationGeneralProperties::Instance(*DataSet).ResaCheckFinance;
    case 1:
      return !ResaDone || ResaDone->ID == 0 || ResaDone->MONTANT.sign() <= 0;
    default:
      return false;
  }
}

// Records the decision held by this object and returns the id of the last PASSAGE row, or 0 when
// none was written. The order matters: connections checked, transaction opened, individual locked,
// late checks, then the rows. An exception that leaves the block undoes the whole when the
// transaction was started here.
int TAllowAcces::ValiderPassage() {
  // A late ticket has its own table and its own transaction handling, and reports its outcome
  // through Autorise and CodeRefus.
  if (Service == 10) {
    TicketRetard(Badge->Numero);
    return 0;
  }
  if (CodeRefus == CR_PresenceSaved) return 0;

  verifierConnexionsPassage();
  SqlConnection* connexion = PassageDataSet->BoundSQLConnection();
  // A transaction already running belongs to the caller, who alone ends it; this method commits or
  // rolls back only one it has started.
  const bool propre = !connexion->InTransaction();
  if (propre) connexion->StartTransaction();
  // The reader of an enclosing call is set aside and put back on both the normal and the failing
  // exit, so that nested calls do not lose theirs.
  std::unique_ptr<LectureDecision> exterieure = std::move(lecture_);
  int id = 0;
  try {
    lecture_ = std::make_unique<LectureDecision>(*PassageDataSet);
    if (!DataSet) DataSet = PassageDataSet;
    LectureDecision& l = lecture();
    const bool autoriseOuForce = Autorise || Force;
    // Recorded after a decision of its own transaction, the passage still
    // waits for another workstation's for the same individual.
    if (GetIndividu() != 0 && autoriseOuForce) verrouillerIndividu(l);

    if (Badge->TypeBadge == BadgeClient && autoriseOuForce) {
      // The checks the decision did not run. They never turn the decision
      // over: a missing reservation stops the recording, a money refusal
      // only says so in the message.
      if (Service == 1 && !ReservationControlee) CheckReservationRepas();
      if (Service != 3 && !FinanceControlee && argentDu()) {
        // CheckFinance may change the decision, so both values are saved and put back whether it
        // returns or refuses. Only an access refusal is absorbed into the message; another
        // exception leaves this block and stops the recording.
        const bool autorise = Autorise;
        const tCodeRefus code = CodeRefus;
        try {
          CheckFinance();
        } catch (const EAccesException& e) {
          Message += S(". ") + e.message();
        }
        Autorise = autorise;
        CodeRefus = code;
      }
    }
    if (Badge->TypeBadge == BadgeJetable && Autorise) {
      const DateTime moment = DateHeure.isNull() ? DateTime::now() : DateHeure;
      // Used at that minute, as the terminals write it.
      const DateTime minute = moment.datePart().addMs(moment.msOfDay() / 60000 * 60000);
      // The time is cut to the minute by integer division: 12:05:42 is 43,542,000 ms, 43,542,000 /
      // 60,000 gives 725, and 725 * 60,000 is 12:05:00.
      l.Executer(S("update BADGE_JETABLE_GESTION set DATE_UTILISATION = ?, SERVICES = ?, REPAS = ? where BADGE = ?"),
                 {QVariant::fromValue(minute), int(Service), ouNull(IdRepas), Badge->Numero});
    }

    if (GenrePreEncaissement != 0 && autoriseOuForce && GetIndividu() != 0) {
      // Counted now, in the recording's transaction: a decision that is
      // never recorded leaves the pre-receipt's allowance whole. One spent
      // by another workstation meanwhile does not undo a passage let through.
      if (!GetPreEncaissementDM()->PreEncaissementPossible(GetIndividu(), GenrePreEncaissement, Service, true))
        LogMessage(S("Pré-encaissement épuisé au moment d'enregistrer le passage de l'individu %1")
                       .arg(GetIndividu()),
                   false, 1);
    }
    // The occupancy moves once per recording: here when nothing is archived, otherwise in
    // creerLignes. In this branch the id returned stays 0.
    if (Service == 3 && !InfoPrestation.ARCHIVAGE_PASSAGE) {
      // Nothing archived, but the occupancy and the parity still move.
      if (Autorise)
        nonBloquant(l, S("Erreur dans \"Enregistre_ControleParite\" :"), [&] { Enregistre_ControleParite(); });
    } else {
      id = CreatePassage(*PassageDataSet, 0);
    }
    if (propre) connexion->Commit();
  } catch (...) {
    lecture_ = std::move(exterieure);
    // A failed commit comes through here as well, as the commit is inside the try.
    if (propre) connexion->Rollback();
    throw;
  }
  lecture_ = std::move(exterieure);
  return id;
}

// Writes the rows for the current decision, and returns 0 without writing in the cases tested
// first. Inside ValiderPassage it uses the reader already in place. Called directly, it sets one
// up on the dataset received and removes it afterwards.
int TAllowAcces::CreatePassage(TZylClientDataSet& passages, int id) {
  LogAux(S("Début CreatePassage"));
  // A refusal of a disposable or technical badge leaves no row, while a refusal of another badge
  // is recorded with its code.
  if (!Autorise && (Badge->TypeBadge == BadgeJetable || Badge->TypeBadge == BadgeTechnique)) return 0;
  if (Badge->TypeBadge == BadgeTechnique && Badge->Fonction == 7) return 0;
  if (Service == 7 && CodeRefus == CR_None && (!Photocopie || Photocopie->NbDemandees == 0)) return 0;

  // Called alone, the rows go in on the connection of the dataset handed
  // over, inside the transaction running there or one of their own.
  if (lecture_) return creerLignes(*lecture_, id);
  // Held in the member rather than a local, because Enregistre_ControleParite obtains its reader
  // through lecture(). It must be cleared on both exits, or the next call would take it for an
  // enclosing one.
  lecture_ = std::make_unique<LectureDecision>(passages);
  try {
    const int dernier = creerLignes(*lecture_, id);
    lecture_.reset();
    return dernier;
  } catch (...) {
    lecture_.reset();
    throw;
  }
}

// Works out once what the rows have in common, then inserts max(NbPassages, 1) rows. The first row
// takes the id received, if any, and the reservation; later rows draw their own id. The id of the
// last row is returned and left in IdPassage.
int TAllowAcces::creerLignes(LectureDecision& l, int id) {
  const bool autoriseOuForce = Autorise || Force;
  const ColonnesPassage& colonnes = colonnesPassage(l);

  if (Service == 3 && Autorise)
    nonBloquant(l, S("Erreur dans \"Enregistre_ControleParite\" :"), [&] { Enregistre_ControleParite(); });

  const DateTime moment = GetDateHeurePassage();
  const bool forfait = Tarif && Tarif->FORFAIT_TICKET;
  // A reservation can be consumed without being paid: with ID 40 and an amount of 0.00 the row
  // refers to it, but the meal keeps its own price. Above zero it also counts as paid.
  const bool resaConsommee = Service == 1 && autoriseOuForce && ResaDone && ResaDone->ID > 0;
  const bool resaPayee = resaConsommee && ResaDone->MONTANT.sign() > 0;
  // A refusal that is not forced is written with a zero amount.
  const Money montantBase = autoriseOuForce ? montantDuPassage(l, forfait, resaPayee) : Money();

  TCalculSoldes* calcul = CalculSoldes ? CalculSoldes : calculSoldesPropre_.get();
  TCDMMonnaie* monnaie = calcul ? calcul->CDMMonnaie() : nullptr;
  const int quotient = autoriseOuForce ? trancheDuPassage(monnaie, forfait) : 0;
  const bool aideParPassage =
      colonnes.QUOTIENT_FAMILIAL && quotient > 0 && TQuotientfamilialParams::UseAideParPassage();
  const TPorteMonnaieTicket* ticket = PMTicket ? PMTicket : monnaie ? monnaie->PMTicket.get() : nullptr;
  const Money aideRepas = ticket ? ticket->AideQuotientRepas : Money();

  // MessageSupp takes precedence over both other texts. The number of copies is put in front
  // before the cut to 255 characters, so it survives a long message.
  QString messages = TypePassage == 1 ? S("Passage régularisé") : Message;
  if (!MessageSupp.isEmpty()) messages = MessageSupp;
  if (Service == 7) messages = S("Nbre: %1. ").arg(Photocopie ? Photocopie->NbDemandees : 0) + messages;
  messages = messages.left(LongueurMessages);

  int porteMonnaie = IdPorteMonnaie >= 1 ? IdPorteMonnaie : 0;
  // Without a wallet of its own, a meal is attached to the one its reservation was taken on.
  if (porteMonnaie == 0 && resaConsommee && ResaDone->PORTE_MONNAIE > 0) porteMonnaie = ResaDone->PORTE_MONNAIE;

  const int n = std::max(NbPassages, 1);
  int dernier = 0;
  for (int i = 0; i < n; ++i) {
    const bool premiere = i == 0;
    Money montant = montantBase;
    Money aide;
    DateTime dateReservation;
    // A reservation is consumed, and its amount moved, by the first row only.
    const bool consomme = resaConsommee && premiere;
    if (resaPayee && !premiere) montant = Money();
    if (aideParPassage) {
      if (Service == 1 && resaPayee) {
        if (premiere) {
          // The charge moves from the reservation to the meal. A reservation with MONTANT 2.50 and
          // AIDE 1.00 gives a first row of 3.50 with 1.00 of aid, and the reservation's row goes
          // to zero, so the amount is not carried twice.
          montant = ResaDone->MONTANT + ResaDone->AIDE;
          aide = ResaDone->AIDE;
          l.Executer(S("update PASSAGE set MONTANT = 0, AIDE = 0 where ID = ?"), {ResaDone->ID});
        }
      } else if (Service == 1) {
        aide = aideRepas;
      } else if (Service == 4 && montant.sign() > 0) {
        dateReservation = Reservation && !Reservation->DateHeure.isNull() ? Reservation->DateHeure : DateHeure;
        // monnaie and its QuotientAide are set at this point: aideParPassage needs a positive
        // quotient, and trancheDuPassage returns one only when both exist.
        montant = monnaie->QuotientAide->GetPrixTicket();
        aide = aideRepas;
      }
    }

    Ligne r;
    // An id handed over can serve once; reusing it for the next row would insert the same ID
    // twice.
    const int idLigne = premiere ? id : 0;
    if (idLigne != 0) r("ID", idLigne);
    r("JOUR", JourSQL(moment));
    r("HEURE", HeureSQL(moment));
    if (Service == 4) r("DATE_REPAS_RESA", JourSQL(moment));
    r("BADGE", Badge->Numero);
    if (colonnes.BADGE12)
      r("BADGE12", Badge->Texte.isEmpty() ? QVariant() : QVariant(Badge->Texte.left(LongueurBadge12)));
    r("TYPEBADGE", int(Badge->TypeBadge));
    r("FCT_BADGE", int(Badge->Fonction));
    r("LECTEUR", Lecteur ? QVariant(Lecteur->ID) : QVariant());
    r("INDIVIDU", ouNull(GetIndividu()));
    r("SERVICE", ouNull(Service));
    r("PRESTATION", ouNull(Prestation));
    r("TYPE_PASSAGE", int(TypePassage));
    // To the cent by the installation's rule, never by the binding.
    r("MONTANT", QVariant::fromValue(ArrondiMontant(montant)));
    if (colonnes.AIDE) r("AIDE", QVariant::fromValue(ArrondiMontant(aide)));
    r("RESERVATION", consomme ? QVariant(ResaDone->ID) : QVariant());
    // A forced passage keeps the code of its refusal, with FORCED at 1. Readers must therefore
    // accept REFUS = 0 or FORCED = 1, as the weekly count does.
    r("REFUS", Autorise ? 0 : int(CodeRefus));
    r("FORCED", Force ? 1 : 0);
    r("MESSAGES", messages);
    r("IDREPAS", ouNull(IdRepas));
    r("PORTE_MONNAIE", ouNull(porteMonnaie));
    r("REMISE_POSSIBLE", InfoPrestation.REMISE_PRINCIPE ? 1 : 0);
    r("NOMBRE", Service == 7 && Photocopie ? QVariant(Photocopie->NbDemandees) : QVariant());
    r("REGIME", Individu ? ouNull(Individu->REGIME) : QVariant());
    if (colonnes.QUOTIENT_FAMILIAL) r("QUOTIENT_FAMILIAL", ouNull(quotient));
    if (colonnes.DATE_DE_RESERVATION && !dateReservation.isNull())
      r("DATE_DE_RESERVATION", QVariant::fromValue(dateReservation));

    LogAux(S("avant getID "));
    // The names are passed as a function because they serve only to report a failed insert in
    // debug mode; the list is not built otherwise.
    dernier = insererPassage(l, r.Texte(idLigne != 0), r.valeurs, [&r] { return r.Noms(); });
    LogAux(S("après getID "));
    IdPassage = dernier;
    // Runs inside the loop, so that each photocopy row written gets its own detail row, linked by
    // the id just drawn.
    if (Service == 7 && autoriseOuForce && GetIndividu() != 0 && Prestation != 0 && Photocopie)
      enregistrerPhotocopies(l, dernier, monnaie);
  }

  // Links the earlier passage to the row that replaces it, the last one when there are several.
  // The new id must exist first, hence the place after the loop.
  if (PassageForce != 0 && dernier != 0)
    nonBloquant(l, S("Erreur dans : Update PASSAGE set passage :"),
                [&] { l.Executer(S("update PASSAGE set PASSAGE = ? where ID = ?"), {dernier, PassageForce}); });
  LogAux(S("fin CreatePassage"));
  return dernier;
}

// Gives the amount before any aid. With a tariff, the service decides, and a flat-rate ticket
// costs nothing here; without one, only a meal with a price is charged. The badge and photocopy
// rules come after and replace that result, so their order counts.
Money TAllowAcces::montantDuPassage(LectureDecision& l, bool forfait, bool resaPayee) {
  Money montant;
  if (Tarif) {
    if (!forfait) {
      switch (Service) {
        case 1:
          // A meal paid by its reservation stays at zero here; creerLignes moves the reservation's
          // amount when aid is counted per passage.
          if (!resaPayee) montant = PrixUnitaire;
          break;
        case 4:
          if (Tarif->DEBIT_RESA) montant = PrixUnitaire;
          break;
        case 5:
        case 9:
          montant = PrixUnitaire;
          break;
        default:
          break;
      }
    }
  } else if (Service == 1 && !PrixUnitaire.isZero()) {
    montant = PrixUnitaire;
  }
  if (Badge->TypeBadge == BadgeJetable) {
    // The price is that of the batch whose bounds, both included, contain the badge number: badge
    // 150 falls in a batch from 100 to 199. Without a batch the amount is zero, even if the tariff
    // had given a price.
    const QVariant v = l.Valeur(S("select first 1 MONTANT from BADGE_JETABLE where DEBUT <= ? and FIN >= ?"),
                                {Badge->Numero, Badge->Numero});
    montant = v.isValid() && !v.isNull() ? v.value<Money>() : Money();
  }
  if (Service == 7 && Photocopie) montant = Photocopie->GetMontant();
  return montant;
}

// Returns the family quotient bracket of a meal or reservation, 0 meaning none. The tests run from
// left to right, so monnaie and QuotientAide are known to exist before they are used; a negative
// bracket is also brought to 0.
int TAllowAcces::trancheDuPassage(TCDMMonnaie* monnaie, bool forfait) {
  if ((Service != 1 && Service != 4) || GetIndividu() == 0 || !Tarif || !monnaie || !monnaie->QuotientAide ||
      !monnaie->UseQuotientFamilial())
    return 0;
  const int tranche = forfait ? monnaie->QuotientAide->TrancheForfait : monnaie->QuotientAide->TrancheTicket;
  return tranche > 0 ? tranche : 0;
}

int TAllowAcces::insererPassage(LectureDecision& l, const QString& sql, const QVariantList& valeurs,
                                const std::function<QStringList()>& noms) {
  // Ids come from the generator alone: workstations recording at the same
  // moment never draw the same one.
  try {
    // A wallet another writer moves at that moment (a receipt, a
    // terminal) fails the statement alone: it is tried again, then the
    // passage is given up with a message of the program's.
    QElapsedTimer depuis;
    depuis.start();
    // Each attempt prepares and binds a new statement. Only a lock conflict is tried again, as
    // long as reessayer agrees from the attempt number and the time elapsed; another database
    // error leaves the loop at once.
    for (int essai = 1;; ++essai) {
      try {
        Statement st(l.transaction(), sql);
        for (int k = 0; k < valeurs.size(); ++k) st.setParam(k, valeurs[k]);
        st.execute();
        return st.value(0).toInt();
      } catch (const DbError& e) {
        if (!e.is(DbError::Kind::LockConflict)) throw;
        if (!reessayer(l.transaction(), S("Passage de l'individu %1").arg(GetIndividu()), essai, depuis.elapsed(),
                       e.message()))
          throw Error(TexteAutrePoste);
      }
    }
  } catch (const DbError& e) {
    // Debug mode adds a report of the row's names and values; the error is thrown again in both
    // cases, so the caller still undoes the recording.
    if (IsDebugMode()) {
      UpdateError erreur;
      erreur.kind = UpdateKind::Insert;
      erreur.message = e.message();
      erreur.tableName = S("PASSAGE");
      erreur.fieldNames = noms();
      erreur.newValues = valeurs;
      DemanderReconcile(erreur);
    }
    throw;
  }
}

// Writes the free and paid copies of one passage. Being non-blocking, a failure here leaves the
// PASSAGE row in place and is logged.
void TAllowAcces::enregistrerPhotocopies(LectureDecision& l, int passage, TCDMMonnaie* monnaie) {
  nonBloquant(l, S("Impossible enregistrer table PASSAGE_PHOTOCOPIE :"), [&] {
    const int compteur = monnaie ? monnaie->GetIDPhotocopieurIndiv(GetIndividu(), Prestation)
                                 : l.Entier(S("select first 1 ID from PHOTOCOPIEUR_INDIV where INDIVIDU = ?"
                                              " and PRESTATION = ? order by ID"),
                                            {GetIndividu(), Prestation});
    // The insert names no columns, so the values must follow the table's own order: id, passage,
    // counter, free copies, paid copies, amount.
    l.Executer(S("insert into PASSAGE_PHOTOCOPIE values (gen_id(PASSAGE_PHOTOCOPIE, 1), ?, ?, ?, ?, ?)"),
               {passage, ouNull(compteur), Photocopie->GetNbGratuits(), Photocopie->GetNbPayants(),
                QVariant::fromValue(Photocopie->GetMontant())});
  });
}

void TAllowAcces::Enregistre_ControleParite() {
  // Without a number of places, neither occupancy nor parity is kept. Otherwise the movement is
  // added in the database, a null count being taken as 0 and the result held at 0 or above: a
  // count of 0 with a movement of -1 stays 0.
  if (InfoPrestation.NB_PLACE <= 0) return;
  LectureDecision& l = lecture();
  // The move, not the count read by the decision: two workstations letting
  // someone in at the same time add two.
  l.Executer(S("update PRESTATION set NB_RESERVATION = maxvalue(0, coalesce(NB_RESERVATION, 0) + ?) where ID = ?"),
             {MouvementOccupation, InfoPrestation.ID});
  // Parity holds a row per person inside: an entry reader adds it, another reader removes it.
  // Removing one that is not there affects no row and is no error.
  if (!InfoPrestation.CONTROLE_PARITE || !Lecteur) return;
  if (Lecteur->ENTREE)
    l.Executer(S("insert into CONTROLE_PARITE (ID, PRESTATION, INDIVIDU) values (gen_id(CONTROLE_PARITE, 1), ?, ?)"),
               {InfoPrestation.ID, GetIndividu()});
  else
    l.Executer(S("delete from CONTROLE_PARITE where PRESTATION = ? and INDIVIDU = ?"),
               {InfoPrestation.ID, GetIndividu()});
}

// Records a late arrival for a badge number. Access and system errors raised in the block are not
// passed on: the caller reads Autorise, CodeRefus and Message.
void TAllowAcces::TicketRetard(int badge) {
  SetService(10);
  Autorise = false;
  CodeRefus = CR_NoReponse;
  TZylClientDataSet* ds = DataSet ? DataSet : PassageDataSet;
  SqlConnection* connexion = nullptr;
  bool propre = false;
  std::unique_ptr<LectureDecision> exterieure = std::move(lecture_);
  try {
    if (!ds) throw Error(S("La décision n'a pas de jeu de données de travail"));
    connexion = ds->BoundSQLConnection();
    if (!connexion) throw Error(S("Le jeu de données de la décision n'est lié à aucune connexion"));
    if (!connexion->InTransaction()) {
      connexion->StartTransaction();
      // Set after the start has succeeded, so that the handlers do not roll back a transaction
      // that never began.
      propre = true;
    }
    lecture_ = std::make_unique<LectureDecision>(*ds);
    LectureDecision& l = lecture();
    bool trouve = false;
    l.Lignes(S(" SELECT i.ID, i.BADGE, i.NOM, i.PRENOM, i.STATUT, i.REGIME, i.DIVISION, d.DESIGNATION as CLASSE"
               "  from INDIVIDU i left join DIVISION d on i.DIVISION = d.ID  where i.BADGE = ?"),
             {badge}, [&](Statement& st) {
               trouve = true;
               // An individual already loaded is reused: the fields below are overwritten and its
               // others keep their values.
               if (!Individu) Individu = std::make_unique<TIndividu>();
               const auto n = [&](int i) { return st.isNull(i) ? 0 : st.value(i).toInt(); };
               // Values are read by position, so these numbers must follow the select list, from 0
               // for the id to 7 for the class name.
               Individu->ID = n(0);
               Individu->BADGE = st.isNull(1) ? 0 : st.value(1).toLongLong();
               Individu->NOM = st.value(2).toString();
               Individu->PRENOM = st.value(3).toString();
               Individu->STATUT = n(4);
               Individu->REGIME = n(5);
               Individu->DIVISION = n(6);
               Individu->Classe = st.value(7).toString();
               return false;
             });
    // Goes to the first handler below, which turns the unknown badge into a refusal with its code.
    if (!trouve) throw EAccesException(CR_BadgeInconnu, S(" ") + QString::number(badge));
    // The ticket is dated by the passage, not by its recording: a catch-up
    // import replays late tickets of earlier days.
    const DateTime moment = DateHeure.isNull() ? DateTime::now() : DateHeure;
    l.Executer(S("insert into TICKET_RETARD (INDIVIDU, JOUR, HEURE) values (?, ?, ?)"),
               {Individu->ID, JourSQL(moment), HeureSQL(moment)});
    lecture_.reset();
    if (propre) connexion->Commit();
    // Granted after the commit, so a failed commit ends as a system failure and not as an accepted
    // ticket.
    Autorise = true;
    CodeRefus = CR_None;
  } catch (const EAccesException& e) {
    lecture_.reset();
    if (propre) connexion->Rollback();
    Autorise = false;
    CodeRefus = e.Code();
    Message = e.message();
  } catch (const std::exception& e) {
    lecture_.reset();
    if (propre && connexion) connexion->Rollback();
    Autorise = false;
    CodeRefus = CR_SystemFailure;
    Message = S(" Erreur système:") + MessageException(e);
    LogMessage(MessageException(e), false, 1);
  }
  lecture_ = std::move(exterieure);
}

// ---------------------------------------------------------------- tests without recording

void TAllowAcces::chargerIndividuTest(int individu, TZylClientDataSet& dataSet, DateTime moment) {
  // Loads the individual for a test on the given dataset and moment. The reader is taken away
  // during InitIndivInfos and given back on both exits, so the object leaves with the one it had.
  DataSet = &dataSet;
  SetDateHeure(moment);
  SetIndividu(individu);
  // A reader of presences would write its row: none is consulted here.
  std::unique_ptr<TLecteur> lecteur = std::move(Lecteur);
  try {
    InitIndivInfos();
  } catch (...) {
    Lecteur = std::move(lecteur);
    throw;
  }
  Lecteur = std::move(lecteur);
}

void TAllowAcces::testerDroitsRestauration() {
  // A normal return means access is allowed; a suspension is signalled by an exception. Individu
  // must have been loaded first, as chargerIndividuTest does for the callers here.
  if (SansControleDroits) return;
  if (TCustomAllowAcces::EstSuspendu(Individu->ID, Individu->DIVISION, Individu->REGIME, *DataSet, !SansHoraire, 1,
                                     DateHeure))
    throw EDateTimeAcces(CR_BadgeSuspendu, QString());
  TCustomAllowAcces::AccesOK(Individu->ID, Individu->DIVISION, Individu->REGIME, groupe_, sansGroupe_, Prestation, 0,
                             DateHeure, SansHoraire, *DataSet);
}

// Answers yes or no: a technical failure counts as no. DeciderAccesRestauration is the one to call
// when the two must be told apart.
bool TAllowAcces::TestAccesRestauration(int individu, int prestation, TZylClientDataSet& dataSet, DateTime moment) {
  try {
    return DeciderAccesRestauration(individu, prestation, dataSet, moment);
  } catch (const std::exception&) {
    Autorise = false;
    return false;
  }
}

// Separates a decision from a breakdown: the codes listed mean that no answer could be obtained,
// and the others are refusals.
bool TAllowAcces::EstRefus(tCodeRefus code) {
  switch (code) {
    case CR_SystemFailure:
    case CR_DataBaseError:
    case CR_DatabaseNonConnecte:
    case CR_ServerNotConnected:
    case CR_NetworkBusy:
    case CR_NoReponse:
      return false;
    default:
      return true;
  }
}

// Returns false for a real refusal and throws again for a technical failure. The enclosing reader
// is put back on every exit, before the exception goes on.
bool TAllowAcces::DeciderAccesRestauration(int individu, int prestation, TZylClientDataSet& dataSet,
                                           DateTime moment) {
  std::unique_ptr<LectureDecision> exterieure = std::move(lecture_);
  bool ok = false;
  try {
    lecture_ = std::make_unique<LectureDecision>(dataSet);
    chargerIndividuTest(individu, dataSet, moment);
    SetService(1);
    Prestation = prestation;
    // Stays set on the object after the call, like the service, the date and the individual, so a
    // later decision on the same object starts from these values.
    SansHoraire = true;
    testerDroitsRestauration();
    Autorise = true;
    ok = true;
  } catch (const EAccesException& e) {
    Autorise = false;
    lecture_ = std::move(exterieure);
    if (!EstRefus(e.Code())) throw;
    return false;
  } catch (...) {
    Autorise = false;
    lecture_ = std::move(exterieure);
    throw;
  }
  lecture_ = std::move(exterieure);
  return ok;
}

// Answers whether the individual may have this kind of meal on that day, without recording.
// Exceptions derived from std::exception, technical ones included, give false; in the weekly
// calendar such a cell then stays at 0 instead of -1.
bool TAllowAcces::TestAccesRepas(int individu, int repas, TZylClientDataSet& dataSet, DateTime moment) {
  std::unique_ptr<LectureDecision> exterieure = std::move(lecture_);
  bool ok = false;
  try {
    lecture_ = std::make_unique<LectureDecision>(dataSet);
    chargerIndividuTest(individu, dataSet, moment);
    SetService(1);
    IdRepas = repas;
    SansHoraire = true;
    // A service item set beforehand is kept and checked for being open; with 0, one is looked up
    // from the meal and the day of the week.
    if (Prestation != 0) prestationOuverte(Prestation);
    else Prestation = GetPrestationRepas(repas, JourSemaine);
    choisirPrestation(Prestation);
    testerDroitsRestauration();
    Autorise = true;
    ok = true;
  } catch (const std::exception&) {
    Autorise = false;
  }
  lecture_ = std::move(exterieure);
  return ok;
}

void TAllowAcces::TestReservation(int individu, int repas, bool manuel, int prestation, DateTime moment,
                                  DateTime dateRepas) {
  if (!DataSet) throw Error(S("La décision n'a pas de jeu de données de travail"));
  // The reservation object is kept while the individual stays the same and replaced for another
  // one, so that no data of the previous person is reused.
  if (!Reservation || Reservation->Individu != individu)
    Reservation = std::make_unique<TReservation>(nullptr, individu);
  // At least one reservation is checked, even when NbPassages is 0.
  Reservation->NbReservations = std::max(NbPassages, 1);
  // A regularised passage (type 1) is treated as a manual one, whatever the caller passed.
  Reservation->VerifierReservation(repas, *DataSet, manuel || TypePassage == 1, prestation, moment, dateRepas);
}
