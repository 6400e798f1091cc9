#include "access/allow_acces.h"
#include "access/acces_exception.h"
#include "access/cache_decision.h"
#include "access/decision_sql.h"
#include "access/ligne_lue.h"
#include "finance/calcul_soldes.h"
#include "finance/limite_conso.h"
#include "foundation/data/logger.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/message_exception.h"
#include "platform/base/program_state.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/sql_connection.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "terminals/badge.h"
#include <QtCore/QElapsedTimer>
#include <algorithm>
#include <optional>

namespace {
std::optional<TAllowAccesGeneralParams> g_params;
const bool g_reset = RegisterProgramStateReset([] { g_params.reset(); });

bool vaut1(const QVariant& v) { return v.isValid() && !v.isNull() && v.toInt() == 1; }

// Another workstation's passage for the same individual kept this one from
// going on: the message says so, without the server's text.
class EAutrePoste : public EAccesException {
public:
  EAutrePoste() : EAccesException(CR_DataBaseError, TAllowAcces::TexteAutrePoste, MessageBrut{}) {}
};
}  // namespace

// ---------------------------------------------------------------- settings

const TAllowAccesGeneralParams& TAllowAccesGeneralParams::Instance(TZylClientDataSet& q) {
  (void)g_reset;
  if (g_params) return *g_params;
  TAllowAccesGeneralParams p;
  LectureDecision l(q);
  // Every setting is read alone: a column an older database lacks leaves
  // that one false and the others read.
  const auto lire = [&](const char* sql, auto&& prendre) {
    try {
      l.Lignes(S(sql), {}, [&](Statement& st) {
        prendre(st);
        return false;
      });
    } catch (const std::exception&) {
    }
  };
  lire("select first 1 1 from CALENDRIER_ACCES where INDIVIDU is not null",
       [&](Statement&) { p.CalendrierActif = true; });
  lire("select first 1 BADGE_TEMPO_ACTIF from PARAM_APPLI", [&](Statement& st) { p.BadgeTempoActif = vaut1(st.value(0)); });
  lire("select first 1 RESTO_USE_MAX_PASS from PARAM_APPLI", [&](Statement& st) { p.RestoQuotaJour = vaut1(st.value(0)); });
  lire("select first 1 CAFET_FORFAIT_MIDI_LIEE from PARAMETRES_GENERAUX",
       [&](Statement& st) { p.CafetForfaitMidiLiee = vaut1(st.value(0)); });
  lire("select first 1 CAFET_LIEE from PARAMETRES_GENERAUX", [&](Statement& st) { p.CafetLiee = vaut1(st.value(0)); });
  lire("select first 1 1 from PARAMS where \"SECTION\" = 'badge_jetable' and DESIGNATION = 'cafet_allowed'"
       " and VALEUR = '1'",
       [&](Statement&) { p.CafetAllowed = true; });
  g_params = p;
  // The reservation settings load with the decision's.
  TReservationGeneralProperties::Instance(q);
  return *g_params;
}

void TAllowAccesGeneralParams::Oublier() { g_params.reset(); }

// ---------------------------------------------------------------- engine

TAllowAcces::TAllowAcces(QObject* owner) : QObject(owner), Badge(std::make_unique<tBadge>()) {}

TAllowAcces::~TAllowAcces() = default;

void TAllowAcces::SetBadge(const QString& texte) { Badge->SetTexte(texte); }

void TAllowAcces::SetDateHeure(DateTime moment) {
  DateHeure = moment;
  if (moment.isNull()) return;
  if (JourSemaine == 0) JourSemaine = moment.isoDayOfWeek();
  if (Heure.isNull()) Heure = moment.timePart();
}

DateTime TAllowAcces::GetDateHeurePassage() const {
  if (Service == 4 && Reservation && !Reservation->DateRepas.isNull()) return Reservation->DateRepas;
  return DateHeure;
}

void TAllowAcces::SetIndividu(int individu) {
  if (!Individu) Individu = std::make_unique<TIndividu>();
  Individu->ID = individu;
}

int TAllowAcces::GetIndividu() const { return Individu ? Individu->ID : 0; }

void TAllowAcces::chargerLecteur(int lecteur, Transaction& tr, CacheDecision* cache) {
  if (!cache) {
    Lecteur->Charger(lecteur, tr);
    return;
  }
  const std::optional<TLecteur>& l = cache->Lecteur(lecteur, tr);
  if (!l) throw EAccesException(CR_LecteurNotReferenced, QString());
  *Lecteur = *l;
}

void TAllowAcces::SetLecteur(int lecteur) {
  lecteurDemande_ = lecteur;
  try {
    if (!Lecteur) Lecteur = std::make_unique<TLecteur>();
    if (!DataSet) throw Error(S("Aucun jeu de données pour lire le lecteur"));
    // Inside a decision (a forcing badge's) the reading joins it. Before
    // one, the reader kept at the last check serves: the decision reads it
    // again when the check empties the cache.
    if (lecture_) {
      chargerLecteur(lecteur, lecture_->transaction(), cache_);
    } else {
      LectureDecision l(*DataSet);
      chargerLecteur(lecteur, l.transaction(), CacheDecision::DejaValide(l.transaction()));
    }
  } catch (const std::exception& e) {
    LogMessage(S("Erreur dans : \"SetLecteur\" :") + MessageException(e), false, 1);
  }
}

void TAllowAcces::SetService(int service) {
  Service = quint8(service);
  if (Service == 7 && !Photocopie) Photocopie = std::make_unique<TPhotocopiePassage>();
}

void TAllowAcces::SetPhotocopies(int nombre, bool nombreImpose) {
  if (!Photocopie) Photocopie = std::make_unique<TPhotocopiePassage>();
  Photocopie->NbDemandees = nombre;
  Photocopie->NbImpose = nombreImpose;
}

void TAllowAcces::SetCalculSoldes(TCalculSoldes* calcul) {
  if (!calcul) return;
  CalculSoldes = calcul;
  PMForfait = calcul->GetPorteMonnaieForfait();
  PMTicket = calcul->GetPorteMonnaieTicket();
  PMOneService = calcul->GetPorteMonnaieOneService();
}

LectureDecision& TAllowAcces::lecture() {
  if (!lecture_) throw Error(S("Aucune décision en cours"));
  return *lecture_;
}

void TAllowAcces::verifierConnexions() {
  if (!DataSet) throw Error(S("La décision n'a pas de jeu de données de travail"));
  SqlConnection* connexion = DataSet->BoundSQLConnection();
  if (!connexion) throw Error(S("Le jeu de données de la décision n'est lié à aucune connexion"));
  // Every dataset of the decision reads and writes in its one transaction.
  const auto memeConnexion = [&](TZylClientDataSet* ds, const char* nom) {
    if (ds && ds->BoundSQLConnection() != connexion)
      throw Error(S("%1 n'est pas sur la connexion du jeu de données de la décision").arg(S(nom)));
  };
  memeConnexion(DataSetAux, "DataSetAux");
  memeConnexion(PassageDataSet, "PassageDataSet");
  // The balances read by the money checks are part of the decision too: a
  // module on another connection would read outside its transaction (and
  // wait on the rows it holds).
  if (CalculSoldes) {
    const QString ailleurs = CalculSoldes->JeuHorsConnexion(connexion);
    if (!ailleurs.isEmpty())
      throw Error(S("CalculSoldes (%1) n'est pas sur la connexion du jeu de données de la décision").arg(ailleurs));
  }
}

void TAllowAcces::Decider() {
  Autorise = false;
  CodeRefus = CR_NoReponse;
  RefusEnregistrable = false;
  // An engine that decides again must not leave the recording a
  // pre-receipt its last decision needed.
  GenrePreEncaissement = 0;
  repasLu_ = 0;
  trimestre_ = 0;
  // What a check read ahead serves that decision alone.
  luAvecIndividu_ = LuAvecIndividu{};
  resaLue_ = ResaLue{};
  if (DateHeure.isNull()) SetDateHeure(DateTime::now());
  if (JourSemaine == 0) JourSemaine = DateHeure.isoDayOfWeek();
  if (Heure.isNull()) Heure = DateHeure.timePart();

  SqlConnection* connexion = nullptr;
  bool propre = false;
  // A forcing badge decides again inside this decision: the inner one
  // shares the reading of the outer.
  std::unique_ptr<LectureDecision> exterieure = std::move(lecture_);
  bool erreurSysteme = false;
  const auto systeme = [&](const QString& texte) {
    Autorise = false;
    CodeRefus = CR_SystemFailure;
    Message = S(" Erreur système:") + texte;
    LogMessage(texte, false, 1);
    erreurSysteme = true;
  };
  try {
    verifierConnexions();
    connexion = DataSet->BoundSQLConnection();
    if (!connexion->InTransaction()) {
      connexion->StartTransaction();
      propre = true;
    }
    lecture_ = std::make_unique<LectureDecision>(*DataSet);
    // A customer's badge at the outer decision checks the cache with the
    // individual's read (a statement fewer); the rest check it first.
    const bool client = Badge && (Badge->TypeBadge == BadgeClient || Badge->TypeBadge == BadgeInconnu);
    CacheDecision* deja = client && !exterieure ? CacheDecision::DejaValide(lecture_->transaction()) : nullptr;
    const quint8 service = Service;
    const bool sansHoraire = SansHoraire;
    for (;;) {
      cacheAConfirmer_ = deja != nullptr;
      if (deja) {
        cache_ = deja;
      } else {
        bool change = false;
        cache_ = &CacheDecision::Valider(lecture_->transaction(), &change);
        if (change && lecteurDemande_ != 0 && Lecteur) {
          // Read before the check from what it emptied: read again.
          try {
            chargerLecteur(lecteurDemande_, lecture_->transaction(), cache_);
          } catch (const std::exception& e) {
            LogMessage(S("Erreur dans : \"SetLecteur\" :") + MessageException(e), false, 1);
          }
        }
      }
      try {
        if (deciderEtapes()) {
          Autorise = true;
          CodeRefus = CR_None;
        }
        break;
      } catch (const CacheAVerifier&) {
        // Nothing was written yet: the steps start again from what the
        // caller gave, after the check.
        deja = nullptr;
        SetService(service);
        SansHoraire = sansHoraire;
        luAvecIndividu_ = LuAvecIndividu{};
        resaLue_ = ResaLue{};
        repasLu_ = 0;
        trimestre_ = 0;
      }
    }
  } catch (const EAccesOK& e) {
    Autorise = true;
    CodeRefus = e.Code();
    if (!e.message().isEmpty()) Message = e.message();
  } catch (const EAccesException& e) {
    Autorise = false;
    CodeRefus = e.Code();
    Message = e.message();
  } catch (const std::exception& e) {
    systeme(MessageException(e));
  }
  cacheAConfirmer_ = false;
  lecture_ = std::move(exterieure);
  luAvecIndividu_ = LuAvecIndividu{};
  resaLue_ = ResaLue{};
  if (!lecture_) cache_ = nullptr;
  if (propre) {
    try {
      if (erreurSysteme) connexion->Rollback();
      else connexion->Commit();
    } catch (const std::exception& e) {
      connexion->Rollback();
      systeme(MessageException(e));
    }
  }
}

namespace {
struct Accepte {
  int prestation = 0;
  std::unique_ptr<TTarif> tarif;
};
}  // namespace

bool TAllowAcces::deciderEtapes() {
  const TAllowAccesGeneralParams& params = TAllowAccesGeneralParams::Instance(*DataSet);
  if (Service == 0 && Lecteur && Lecteur->ID != 0) SetService(Lecteur->SERVICE);
  if (Service == 0) throw EAccesException(CR_ServiceUnknown, QString());
  // The late ticket is written by the recording; nothing is decided.
  if (Service == 10) return false;
  if (Service == 4) SansHoraire = true;

  switch (Badge->TypeBadge) {
    case BadgeJetable:
      if (!(Service == 1 || (Service == 5 && params.CafetAllowed)))
        throw EAccesException(CR_BadgeInapplicable, QString());
      InitAccesInfos();
      CheckBadgeJetable();
      return true;
    case BadgeTechnique:
      if (Badge->Fonction == 2) {
        if (Prestation != 0) {
          Prestations = QStringList{QString::number(Prestation)};
        } else {
          try {
            ChercherPrestations(Lecteur ? Lecteur->ID : 0);
          } catch (const EAccesException&) {
          }
          if (!Prestations.isEmpty()) Prestation = Prestations.first().toInt();
        }
        if (IdRepas == 0) {
          try {
            IdRepas = repasDeLHeure();
          } catch (const std::exception&) {
          }
        }
      } else if (Badge->Fonction == 7) {
        InitAccesInfos();
      }
      if (Badge->Fonction == 3) ForcerRefus();
      return true;
    case BadgeClient:
    case BadgeInconnu:
      break;
    default:
      return true;
  }

  InitIndivInfos();
  LogAux(S("après InitIndivInfos"));
  // His limits are read after his lock: another workstation's passage for
  // him is either committed and counted, or waited for.
  if (GetIndividu() != 0) verrouillerIndividu(lecture());
  InitAccesInfos();
  LogAux(S("après InitAccesInfos"));
  if (Prestations.isEmpty() && Prestation != 0) Prestations = QStringList{QString::number(Prestation)};

  std::vector<Accepte> acceptes;
  QList<tCodeRefus> codes;
  for (int i = 0; i < Prestations.size(); ++i) {
    const int candidat = Prestations[i].toInt();
    const bool dernier = i == Prestations.size() - 1;
    RefusEnregistrable = false;
    std::unique_ptr<TTarif> tarif;
    try {
      Prestation = candidat;
      choisirPrestation(candidat);
      if (Service != 3) tarif = chargerTarif(candidat);
      tarifCandidat_ = tarif.get();
      RefusEnregistrable = true;
      ControleCalendrier();
      if (!SansControleDroits) {
        LogAux(S("avant AccesOK"));
        if (cache_)
          TCustomAllowAcces::AccesOK(
              cache_->ReglesDesProprietaires(candidat, Individu->ID, Individu->DIVISION, Individu->REGIME,
                                             sansGroupe_ ? std::nullopt : std::optional<int>(groupe_),
                                             lecture().transaction()),
              Individu->ID, Individu->DIVISION, Individu->REGIME, groupe_, sansGroupe_, Lecteur ? Lecteur->ID : 0,
              DateHeure, SansHoraire);
        else
          TCustomAllowAcces::AccesOK(Individu->ID, Individu->DIVISION, Individu->REGIME, groupe_, sansGroupe_,
                                     candidat, Lecteur ? Lecteur->ID : 0, DateHeure, SansHoraire,
                                     lecture().transaction());
        LogAux(S("après AccesOK"));
      }
      if (Service == 3) ControleCapacite();
      if (Service != 4) CheckQuotas();
      tarifCandidat_ = nullptr;
      acceptes.push_back(Accepte{candidat, std::move(tarif)});
    } catch (const EAccesException& e) {
      tarifCandidat_ = nullptr;
      tarif.reset();
      if (dernier && acceptes.empty()) {
        if (dynamic_cast<const EFinanceException*>(&e) && !codes.isEmpty())
          throw EAccesException(codes.first(), QString());
        throw;
      }
      codes << e.Code();
    } catch (const std::exception&) {
      tarifCandidat_ = nullptr;
      tarif.reset();
      if (dernier && acceptes.empty()) throw;
    }
  }

  if (acceptes.empty()) throw EAccesException(cr_HorsHoraire, QString());

  std::size_t choix = 0;
  if (Service == 1 || Service == 4) {
    std::optional<std::size_t> forfait, dernierTarif;
    for (std::size_t i = 0; i < acceptes.size(); ++i) {
      if (!acceptes[i].tarif) continue;
      if (!forfait && acceptes[i].tarif->FORFAIT_TICKET) forfait = i;
      dernierTarif = i;
    }
    choix = forfait ? *forfait : dernierTarif ? *dernierTarif : 0;
  }
  Prestation = acceptes[choix].prestation;
  Tarif = std::move(acceptes[choix].tarif);
  acceptes.clear();
  if (InfoPrestation.ID != Prestation) choisirPrestation(Prestation);

  if (!SansControleDroits) {
    const LuAvecIndividu& lu = luAvecIndividu_;
    const bool suspendu =
        lu.suspensions && lu.individu == Individu->ID && lu.division == Individu->DIVISION &&
                lu.regime == Individu->REGIME && lu.avecHeure == !SansHoraire && lu.service == Service &&
                lu.moment == DateHeure
            ? *lu.suspensions > 0
            : TCustomAllowAcces::EstSuspendu(Individu->ID, Individu->DIVISION, Individu->REGIME,
                                             lecture().transaction(), !SansHoraire, Service, DateHeure);
    if (suspendu) throw EDateTimeAcces(CR_BadgeSuspendu, QString());
  }
  if (Service == 3) return true;
  if (Service == 1) {
    LogAux(S("avant CheckNPassage"));
    CheckReservationRepas();
  }
  LogAux(S("avant CheckFinance"));
  bool argent = false;
  switch (Service) {
    case 5:
    case 7:
    case 9:
      argent = true;
      break;
    case 4:
      argent = (Tarif && Tarif->DEBIT_RESA) || TReservationGeneralProperties::Instance(*DataSet).ResaCheckFinance;
      break;
    case 1:
      argent = !ResaDone || ResaDone->ID == 0 || ResaDone->MONTANT.sign() <= 0;
      break;
    default:
      break;
  }
  if (argent) {
    CheckFinance();
  } else if (Service == 1 && Tarif && !Tarif->FORFAIT_TICKET) {
    // The reservation was paid: only the figures shown after the passage.
    LoadPMTicketInfos();
  }
  return true;
}

void TAllowAcces::choisirPrestation(int prestation) {
  InfoPrestation = TInfoPrestation{};
  if (cache_) {
    if (const std::optional<CacheDecision::Prestation>& p = cache_->PrestationParId(prestation, lecture().transaction())) {
      InfoPrestation.ID = p->ID;
      InfoPrestation.SERVICE = p->SERVICE;
      InfoPrestation.NB_PLACE = p->NB_PLACE;
      InfoPrestation.CONTROLE_PARITE = p->CONTROLE_PARITE;
      InfoPrestation.ARCHIVAGE_PASSAGE = p->ARCHIVAGE_PASSAGE;
      InfoPrestation.REMISE_PRINCIPE = p->REMISE_PRINCIPE;
      // The places taken move with the passages: read now, by the parking's check alone.
      InfoPrestation.NB_RESERVATION =
          p->NB_PLACE != 0 && Service == 3
              ? lecture().Entier(S("select NB_RESERVATION from PRESTATION where ID = ?"), {prestation})
              : 0;
    }
  } else {
    lecture().Lignes(S("select ID, SERVICE, NB_PLACE, NB_RESERVATION, CONTROLE_PARITE, ARCHIVAGE_PASSAGE, REMISE_PRINCIPE"
                       " from PRESTATION where ID = ?"),
                     {prestation}, [&](Statement& st) {
                       const auto n = [&](int i) { return st.isNull(i) ? 0 : st.value(i).toInt(); };
                       InfoPrestation.ID = n(0);
                       InfoPrestation.SERVICE = n(1);
                       InfoPrestation.NB_PLACE = n(2);
                       InfoPrestation.NB_RESERVATION = n(3);
                       InfoPrestation.CONTROLE_PARITE = n(4) == 1;
                       InfoPrestation.ARCHIVAGE_PASSAGE = n(5) == 1;
                       InfoPrestation.REMISE_PRINCIPE = n(6) == 1;
                       return false;
                     });
  }
  if (TAllowAccesGeneralParams::Instance(*DataSet).RestoQuotaJour && InfoPrestation.NB_PLACE > 0)
    ControleQuotaJour();
}

int TAllowAcces::tarifDuRegime(int prestation, TTarif& tarif, bool& lu) {
  lu = false;
  const int regime = Individu ? Individu->REGIME : 0;
  if (regime == 0) return 0;
  // The tariff's row comes with the rule that names it (one statement, not
  // two), priced at the quarter's column; a quarter the tariffs do not know
  // leaves the row unread and the load fails as ChargerParId's does.
  QString prix;
  try {
    prix = TTarif::ColonnePrix(Service, Service == 5 || Service == 9 ? 1 : trimestreCourant());
  } catch (const std::exception&) {
  }
  QList<int> tarifs;
  if (cache_) {
    // The regime's rules of the day, compared in memory as the text below
    // compares them; a tariff read once per rule set.
    const QVariant h = HeureSQL(Heure);
    const DateTime t = h.value<DateTime>();
    const int lecteur = Lecteur ? Lecteur->ID : 0;
    const CacheDecision::RegleTarif* premiere = nullptr;
    for (const CacheDecision::RegleTarif& r :
         cache_->ReglesTarif(prestation, regime, JourSemaine, prix, lecture().transaction())) {
      if (!SansHoraire && !(r.debut && r.fin && *r.debut <= t && *r.fin >= t)) continue;
      if (lecteur != 0 && !r.sansLecteur && r.lecteur != lecteur) continue;
      if (tarifs.contains(r.tarifAcces)) continue;
      tarifs << r.tarifAcces;
      if (!premiere) premiere = &r;
    }
    if (premiere && premiere->tarif) {
      const Money taux = tarif.TauxTVA;
      tarif = *premiere->tarif;
      tarif.TauxTVA = taux;
      lu = true;
    }
  } else {
  const QString colonnes = prix.isEmpty() ? QString() : S(", t.*, t.") + prix + S(" as TARIF_TRIMESTRE");
  lecture().Lignes(
      AvecJour(S("select distinct a.TARIF as TARIF_ACCES") + colonnes +
                   S(" from ACCES a left join ACCES_LECTEURS al on al.ACCES = a.ID left join TARIF t on t.ID = a.TARIF"
                     " where a.PRESTATION = ? and a.REGROUPEMENT = 3 and a.VALEUR = ? and a.{JOUR} = 1"
                     " and a.TARIF is not null"
                     " and (cast(? as integer) = 1 or (a.DEBUT <= ? and a.FIN >= ?))"
                     " and (cast(? as integer) = 0 or al.LECTEUR is null or al.LECTEUR = ?)"),
               JourSemaine),
      {prestation, regime, SansHoraire ? 1 : 0, HeureSQL(Heure), HeureSQL(Heure), Lecteur ? Lecteur->ID : 0,
       Lecteur ? Lecteur->ID : 0},
      [&](Statement& st) {
        tarifs << st.value(0).toInt();
        // A rule naming a tariff that no longer exists brings no row.
        if (tarifs.size() == 1 && !prix.isEmpty() && !LigneLue(st).EstNul("ID")) {
          tarif.Lire(st);
          lu = true;
        }
        return true;
      });
  }
  if (tarifs.size() > 1) {
    // Which of them would be the price is not for the engine to guess.
    const QString texte = S("Plusieurs tarifs correspondent au régime %1 et à la prestation %2").arg(regime).arg(prestation);
    LogMessage(texte, false, 1);
    throw EFinanceException(CR_TarifIndisponible, texte);
  }
  return tarifs.isEmpty() ? 0 : tarifs.first();
}

qint64 TAllowAcces::AttenteVerrouMs(const Transaction& tr) {
  const int secondes = tr.lockTimeoutSeconds() > 0 ? tr.lockTimeoutSeconds() : Transaction::DefaultLockTimeoutSeconds;
  return qint64(EssaisVerrou) * secondes * 1000;
}

bool TAllowAcces::reessayer(const Transaction& tr, const QString& quoi, int essai, qint64 depuisMs,
                            const QString& erreur) const {
  LogMessage(S("%1, essai %2 après %3 ms : %4").arg(quoi).arg(essai).arg(depuisMs).arg(erreur), false, 1);
  // A wait that ended on the lock time-out leaves less time (the server
  // counts it in whole seconds: a wait may end up to one early); a conflict
  // met when the holder committed costs none. The count only bounds a series
  // of conflicts without wait.
  return depuisMs < AttenteVerrouMs(tr) - 1000 && essai < 50;
}

void TAllowAcces::verrouillerIndividu(LectureDecision& l) {
  // Already his, in this very stretch of the transaction (nothing committed
  // nor rolled back since): the row is held until it ends.
  if (verrouIndividu_ == GetIndividu() && verrouSerial_ == l.transaction().serial()) return;
  QElapsedTimer depuis;
  depuis.start();
  for (int essai = 1;; ++essai) {
    try {
      l.Executer(S("update or insert into PASSAGE_VERROU (INDIVIDU, MOMENT) values (?, current_timestamp)"
                   " matching (INDIVIDU)"),
                 {GetIndividu()});
      verrouIndividu_ = GetIndividu();
      verrouSerial_ = l.transaction().serial();
      return;
    } catch (const DbError& e) {
      // Read committed: the holder's commit ends the wait with an update
      // conflict; two first passages insert the row at once and the second
      // finds it made. Either way the next try gets the row.
      if (!e.is(DbError::Kind::LockConflict) && !e.is(DbError::Kind::UniqueViolation)) throw;
      if (!reessayer(l.transaction(), S("Verrou de l'individu %1").arg(GetIndividu()), essai, depuis.elapsed(),
                     e.message()))
        throw EAutrePoste();
    }
  }
}

int TAllowAcces::trimestreCourant() {
  // Read with the decision: a workstation left open across a change of
  // quarter prices the next passage at the new quarter, as its balances do.
  if (trimestre_ == 0 && cache_) trimestre_ = cache_->Trimestre(lecture().transaction());
  if (trimestre_ == 0) {
    const QVariant v = lecture().Valeur(S("select first 1 TRIMESTRECOURANT from PARAMETRES_GENERAUX"), {});
    trimestre_ = v.isValid() && !v.isNull() ? v.toInt() : -1;
  }
  return std::max(trimestre_, 0);
}

std::unique_ptr<TTarif> TAllowAcces::chargerTarif(int prestation) {
  auto tarif = std::make_unique<TTarif>();
  int idRegime = 0;
  bool lu = false;
  try {
    idRegime = tarifDuRegime(prestation, *tarif, lu);
  } catch (const EAccesException&) {
    throw;
  } catch (const std::exception& e) {
    LogMessage(MessageException(e), false, 1);
    // What a failed reading left in the tariff is not a price.
    tarif = std::make_unique<TTarif>();
    idRegime = 0;
    lu = false;
  }
  const int regime = Individu ? Individu->REGIME : 0;
  bool charge = false;
  try {
    if (idRegime != 0) {
      // The regime's rule names a tariff: read with it, or missing.
      if (!lu) throw Error(S("Pas de tarif"));
    } else if (Service == 5) {
      tarif->TauxTVA = regime_.TauxTVA;
      tarif->Charger(1, regime, 11, lecture().transaction(), prestation);
    } else {
      tarif->Charger(Service == 9 ? 1 : trimestreCourant(), regime, 11, lecture().transaction(), prestation);
    }
    charge = true;
  } catch (const std::exception&) {
  }
  if (!charge) throw EFinanceException(CR_TarifIndisponible, QString());
  return tarif;
}
