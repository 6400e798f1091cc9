/*
 * Refunds the positive wallet balances of a chosen group of individuals in one run, as one
 * movement per individual with a line for each wallet. Executer reads the group with a single
 * query and, for payment mode -1, first checks each payee in a transaction that ends in a
 * rollback. Once the user agrees, traiter lets a TRemboursementIndiv per individual work out the
 * balances and queue a movement in memory, then writes the whole queue and commits. Phase holds
 * what the individuals of one pass share, the balances engine and the queue, and must be built
 * after the transaction starts. A payee error skips one individual, while any other exception
 * reaching traiter undoes the run.
 */
#include "finance/remboursement_auto.h"
#include "app/data/cdm.h"
#include "app/data/cdm2.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "finance/clause_autre_selection.h"
#include "finance/porte_monnaie.h"
#include "aids/bourse_dm.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/iban.h"
#include "foundation/common/messages.h"
#include "foundation/common/sql_helpers.h"
#include "foundation/common/text_routines.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/logger.h"
#include "foundation/data/transaction_courante.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/message_exception.h"
#include "platform/base/sql_quote.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/db/colonne_existe.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <algorithm>

namespace {

const QString kCaption = QStringLiteral("Remboursements");

SqlConnection& connexion() {
  SqlConnection* c = GlobalSQLConnection();
  if (!c) throw Error(S("Aucune connexion à la base"));
  return *c;
}

// A column absent from the query and a NULL both read as an empty string, so callers need only
// test isEmpty().
QString texte(const DataSet& ds, const char* colonne) {
  const Field* f = ds.FindField(QString::fromLatin1(colonne));
  return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

// Zero counts as no value, like NULL: an ORGANISME of 0 gives nullopt and is later written as NULL
// instead of as a reference to row 0.
std::optional<int> entierNonNul(const DataSet& ds, const char* colonne) {
  const Field* f = ds.FindField(QString::fromLatin1(colonne));
  if (!f || f->IsNull() || f->AsInteger() == 0) return std::nullopt;
  return f->AsInteger();
}

// The payee of the individual on the current row of the run's query.
void remplirInfo(const DataSet& ds, TIndividuReglementInfo& info) {
  // Starts from a blank record so that nothing of a previous payee survives in a field the row
  // leaves empty.
  info = TIndividuReglementInfo();
  // Read by position because r.* brings in RESPONSABLE's columns too; INDIVIDU.id must stay first
  // in RequeteIndividus.
  info.Individu = ds.Fields(0).AsInteger();
  info.Nom = texte(ds, "NOM");
  info.Prenom = texte(ds, "PRENOM");
  info.Badge = texte(ds, "BADGE");
  info.NomResponsable = texte(ds, "RESPONSABLE");
  info.TireBeneficiaire = texte(ds, "TIRE_BENEFICIAIRE");
  const Field* type = ds.FindField(QStringLiteral("TYPE_REGT"));
  // Without a payment mode on the payee the join yields NULL, and the type falls back to 3.
  info.TypeRegt = type && !type->IsNull() ? type->AsInteger() : 3;
  info.NumeroCompte = TIBAN::Nettoyer(texte(ds, "RIB"));
  info.BIC = texte(ds, "BIC");
  info.DesignationDomiciliation = texte(ds, "DESIGNATIONDOM");
  info.Domiciliation = entierNonNul(ds, "DOMID");
  info.DesignationOrganisme = texte(ds, "DESORGANISME");
  info.Organisme = entierNonNul(ds, "ORGANISME");
  info.ModeReglement = entierNonNul(ds, "MODE");
}

Money somme(const std::vector<TVentil>& lignes) {
  Money total;
  for (const TVentil& v : lignes) total += v.Montant;
  return total;
}

}  // namespace

// ---------------------------------------------------------------- one individual

TRemboursementIndiv::TRemboursementIndiv(TContexteRemboursement& contexte, const TIndividuReglementInfo* lu)
    : ModePaiement(contexte.Mode), contexte_(contexte), lu_(lu) {}

// Fills Info from the row the run has already read when it is for the same individual, which saves
// a query each; otherwise the individual is queried alone. lu_ is a borrowed pointer, so the
// record it points to must outlive this object.
void TRemboursementIndiv::ChargerBeneficiaire(int individu) {
  Individu = individu;
  if (lu_ && lu_->Individu == individu) {
    Info = *lu_;
    return;
  }
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  // This relies on RequeteIndividus ending with its joins and no where clause.
  ds.OpenSQL(TRemboursementAuto::RequeteIndividus(false) + S(" where INDIVIDU.id = ") + QString::number(individu));
  if (ds.IsEmpty()) {
    // Info is emptied before the throw so that the anomaly is carried by a blank record, not by
    // the payee loaded before.
    Info = TIndividuReglementInfo();
    AjouterAnomaliePaiement(Info.Anomalies, TAnomaliePaiement::Individu_Manquant);
    throw EPaiementBourse::Premiere(Info.Anomalies);
  }
  remplirInfo(ds, Info);
}

QString TRemboursementIndiv::LigneAnomalie(TAnomaliePaiement anomalie) const {
  return PadGauche(Info.Badge, 6, QLatin1Char(' ')) + QLatin1Char(' ') +
         PadDroite(GetNomPrenom(), 25, QLatin1Char(' ')) + S(" :") + NomAnomaliePaiement(anomalie);
}

// Checks the payee held in Info, so ChargerBeneficiaire must have run for the same individual.
// Returns false on a payee error, but adds anomaly lines only if there is something to refund; the
// balances are therefore computed only for those who fail the check.
bool TRemboursementIndiv::Verifier(int individu) {
  Individu = individu;
  try {
    Info.Verifier(false, false);
    return true;
  } catch (const EPaiementBourse&) {
    // An individual with nothing to refund is no anomaly of this run.
    const auto lignes = ListerRemboursements(individu);
    if (lignes && !lignes->empty())
      for (TAnomaliePaiement a : Info.Anomalies) LignesAnomalies << LigneAnomalie(a);
    return false;
  }
}

std::optional<std::vector<TVentil>> TRemboursementIndiv::ListerRemboursements(int individu) {
  using namespace PositionRemboursement;
  std::vector<TVentil> lignes;
  const auto& s = contexte_.Services;
  auto ajouter = [&](Money montant, int service, int sousService, int porteMonnaie) {
    TVentil v;
    v.Montant = montant;
    v.Service = service;
    v.SousService = sousService;
    v.PorteMonnaie = porteMonnaie;
    v.Libelle = contexte_.Cdm ? contexte_.Cdm->GetLibellePorteMonnaie(service, sousService, contexte_.Trimestre,
                                                                       contexte_.Annee)
                              : QString();
    lignes.push_back(v);
  };
  try {
    // The engine is run only when one of its three wallets is wanted, since the yearly wallets
    // below are read straight from the table.
    if (s[Forfait] || s[Ticket] || s[Produits]) {
      TCalculSoldes& calcul = *contexte_.Calcul;
      // Must come before the GetPorteMonnaie calls below: the engine is shared by the whole phase
      // and this call sets it on the present individual.
      calcul.CalculSoldeIndividu(individu);
      auto porte = [&](TPorteMonnaie* pm, int service, int sousService) {
        // A negative or zero balance is left alone: it neither gives a line nor reduces what the
        // other wallets refund.
        if (!pm || pm->GetSolde() <= Money()) return;
        // An Id of 0 means the engine holds no row id for this wallet, so it is looked up by its
        // keys. Service 2 is looked up with trimester 0, the others with the current trimester.
        const int id = pm->Id != 0 ? pm->Id
                                   : calcul.CDMMonnaie()->GetIDPorteMonnaie(individu, service, contexte_.Annee,
                                                                            service == 2 ? 0 : contexte_.Trimestre,
                                                                            sousService);
        ajouter(pm->GetSolde(), service, sousService, id);
      };
      if (s[Forfait]) porte(calcul.GetPorteMonnaieForfait(), 1, 1);
      if (s[Ticket]) porte(calcul.GetPorteMonnaieTicket(), 1, 2);
      if (s[Produits]) porte(calcul.GetPorteMonnaieFrais(), 2, 0);
    }
    // The yearly wallets refund what their closed balance holds, which the
    // database keeps moved by every line.
    for (auto [position, codeService] : {std::pair{Cafeteria, 5}, std::pair{Photocopie, 7}}) {
      if (!s[position]) continue;
      const int service = codeService;  // a structured binding is not captured by every compiler
      LireTransactionCourante(S("select id, soldecloturer from PORTE_MONNAIE where individu=? and service=? and annee=?"),
           {individu, service, contexte_.Annee}, [&](Statement& st) {
             const Money solde = st.isNull(1) ? Money() : st.value(1).value<Money>();
             // Only the first row with a positive balance is kept per service. If the year holds
             // two rows for service 5, at 4.00 and 6.00, whichever is read first is refunded and
             // the other is passed over.
             if (solde > Money() && lignes.end() == std::find_if(lignes.begin(), lignes.end(), [&](const TVentil& v) {
                   return v.Service == service;
                 }))
               ajouter(solde, service, 0, st.value(0).toInt());
           });
    }
  } catch (const std::exception& e) {
    // The failure is confined to this individual: it is logged and the run goes on with the next.
    LogMessage(S("Remboursement automatique, individu %1 : %2").arg(individu).arg(MessageException(e)), true, 1);
    return std::nullopt;
  }
  return lignes;
}

// Queues one movement for the individual and returns its total, or zero if there is nothing to
// refund or the balances could not be computed. Nothing is written here: ecrire does it once
// everyone has been handled. The payee is loaded after the balances, so an individual with nothing
// due cannot raise a payee error.
Money TRemboursementIndiv::Rembourser(int individu) {
  const auto lignes = ListerRemboursements(individu);
  if (!lignes || lignes->empty()) return Money();
  const Money total = somme(*lignes);
  ChargerBeneficiaire(individu);

  TMouvementRemboursement m;
  // The id is drawn now so that the lines can refer to their movement before either is inserted.
  m.Id = contexte_.NouvelId(S("FINANCES"));
  m.Individu = individu;
  m.NomPrenom = GetNomPrenom().left(60);
  m.Date = contexte_.Date;
  // The movement's amount is the sum of the very lines attached below, which keeps the two tables
  // in agreement.
  m.Montant = total;
  if (!contexte_.Motif.isEmpty()) m.Reference = contexte_.Motif.left(34);
  // A refund to the payee uses the payee's own mode, possibly none; otherwise the mode chosen for
  // the run applies to everyone.
  if (!VersBeneficiaire()) m.Mode = ModePaiement;
  else m.Mode = Info.ModeReglement;
  bool ok = false;
  // The badge is kept only if the whole text is a number: "0045" is stored as 45, while "A12" or
  // an empty badge leaves it unset and is written as NULL.
  const qint64 badge = Info.Badge.toLongLong(&ok);
  if (ok) m.Badge = badge;
  if (VersBeneficiaire()) {
    m.VersResponsable = true;
    m.Tire = Info.GetBeneficiaire().left(30);
    if (!Info.NumeroCompte.isEmpty()) {
      m.Rib = Info.NumeroCompte.left(34);
      m.Bic = Info.BIC.left(11);
      // The reason typed for the run takes precedence; the account number serves as reference only
      // when that reason is blank.
      if (m.Reference.isEmpty()) m.Reference = m.Rib;
    }
    m.Compensation = Info.Domiciliation;
    m.Organisme = Info.Organisme;
  }
  for (const TVentil& v : *lignes) {
    TMouvementRemboursement::Ligne l;
    l.Id = contexte_.NouvelId(S("VENTILATION"));
    l.PorteMonnaie = v.PorteMonnaie;
    l.Montant = v.Montant;
    l.Libelle = v.Libelle.left(150);
    // The products refunded come off the wallet's line given to no product.
    if (v.Service == 2) l.PMFraisDetail = contexte_.Calcul->CDMMonnaie()->GetIDPMFraisDetail(0, v.PorteMonnaie);
    m.Lignes << l;
  }
  // Queued last, so an exception raised earlier in this method leaves no partial movement for
  // ecrire to write.
  contexte_.Mouvements->push_back(std::move(m));
  return total;
}

// ---------------------------------------------------------------- the run

struct TRemboursementAuto::Individu {
  int Id = 0;
  // Set by verifierAnomalies; traiter skips these individuals, and they stay in the list so that
  // Executer can count those left.
  bool Retire = false;
  TIndividuReglementInfo Info;  // as the run's query read him
};

TRemboursementAuto::TRemboursementAuto(ServicesRemboursement services) : services_(std::move(services)) {}
TRemboursementAuto::~TRemboursementAuto() = default;

QString TRemboursementAuto::RequeteModes() {
  return S("select ID, DESIGNATION from MODE_REGLEMENT order by DESIGNATION");
}

// The select and joins shared by the run and by ChargerBeneficiaire; callers append their own
// where clause. The exact text "from INDIVIDU" matters, because lireIndividus cuts the query there
// to reuse the joins. With boursiers, the extra join can return several rows for one individual.
QString TRemboursementAuto::RequeteIndividus(bool boursiers) {
  // INDIVIDU keeps its name: the selection's conditions name it.
  QString sql = S(" Select INDIVIDU.id , INDIVIDU.nom, INDIVIDU.prenom, INDIVIDU.badge, r.*, v.designation as "
                  "DesignationDom, v.id as DomID,  o.designation as DesOrganisme, mr.TYPE_REGT  from INDIVIDU  left "
                  "join RESPONSABLE r  on INDIVIDU.responsable = r.id  left join VILLE v on v.id = r.domiciliation  "
                  "left join ORGANISME_BANCAIRE o on o.id = r.organisme  left join MODE_REGLEMENT mr on mr.id = r.mode ");
  if (boursiers) sql += S(" left join BOURSE_INDIV on BOURSE_INDIV.individu=INDIVIDU.id ");
  return sql;
}

QString TRemboursementAuto::GetConditionSelection(const TChoixRemboursement& choix) {
  QString condition = choix.ConditionListes;
  // Both boxes, or neither, say nothing of the status.
  if (choix.Eleve != choix.Commensal) {
    if (!condition.isEmpty()) condition += S(" AND ");
    // With ConditionListes equal to "X" and only Eleve ticked, the result is "X AND  statut =1";
    // with no list condition it is just " statut =1".
    condition += S(" statut =") + (choix.Commensal ? S("2") : S("1"));
  }
  return condition;
}

QString TRemboursementAuto::RequeteComplete(const TChoixRemboursement& choix) const {
  QString sql = RequeteIndividus(choix.Boursiers);
  const QString condition = GetConditionSelection(choix);
  if (!condition.isEmpty()) sql += S("where ") + condition;
  if (choix.Boursiers) {
    TBourseDM* bourses = BourseDM();
    // Owns the module created when none is open, and must stay at this level: bourses points into
    // it until the condition has been read.
    std::unique_ptr<TBourseDM> propre;
    if (!bourses) {
      propre = std::make_unique<TBourseDM>(nullptr, nullptr, false);
      bourses = propre.get();
    }
    const QString boursier = bourses->GetConditionBoursier() + S(" or ") + SQLExistsAutreBourse();
    // The parentheses keep the "or" inside the grant condition; without them its second half would
    // let in individuals outside the selection.
    if (condition.isEmpty()) sql += S("where (") + boursier + S(")");
    else sql += S(" and (") + boursier + S(")");
  }
  return sql + S(" order by nom");
}

// Reads the individuals in name order, with the payee of each, so that later steps need no query
// of their own for it. An unset autre means no further filter, whereas an empty set shuts everyone
// out.
std::vector<TRemboursementAuto::Individu> TRemboursementAuto::lireIndividus(const TChoixRemboursement& choix) {
  std::optional<QSet<int>> autre;
  const QString clause = choix.ClauseAutreSelection.trimmed();
  if (choix.AutreSelection && !clause.isEmpty())
    autre = IndividusClauseAutreSelection(clause, RequeteIndividus(choix.Boursiers).section(S("from INDIVIDU"), 1));
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.OpenSQL(RequeteComplete(choix));
  std::vector<Individu> individus;
  QSet<int> vus;
  for (ds.First(); !ds.Eof(); ds.Next()) {
    const int id = ds.Fields(0).AsInteger();
    // The first row of an individual wins. Skipping repeats is what prevents someone with several
    // BOURSE_INDIV rows from being refunded several times.
    if (vus.contains(id) || (autre && !autre->contains(id))) continue;
    vus.insert(id);
    Individu i;
    i.Id = id;
    remplirInfo(ds, i.Info);
    individus.push_back(std::move(i));
  }
  return individus;
}

// Runs the whole dialogue: selection, check, confirmation, processing and report. The result tells
// the caller how it ended, and Aucun covers both an empty selection and a run that refunded
// nobody. Exceptions from the queries or the writing pass through to the caller.
TRemboursementAuto::Issue TRemboursementAuto::Executer(const TChoixRemboursement& choix) {
  // Cleared first so that a second run on the same object does not add to the lines and count of
  // the first.
  Anomalies.clear();
  Resultat.clear();
  NombreRembourses = 0;
  if (!choix.Eleve && !choix.Commensal && !choix.AutreSelection)
    throw Error(S("Choisir au moins un statut, Elève ou/et Commensal !"));

  std::vector<Individu> individus = lireIndividus(choix);
  if (individus.empty()) {
    AfficheMessage(S("Aucun individu à traiter !"));
    return Issue::Aucun;
  }

  // Payee details are checked only in mode -1; in the other modes no one is withdrawn at this
  // stage.
  if (choix.Mode == -1) verifierAnomalies(individus, choix);

  const auto afficherAnomalies = [&] {
    // The display callbacks are optional, hence the test before each call.
    if (services_.AfficherListe)
      services_.AfficherListe(S("Liste des anomalies"), S("Il y a ") + QString::number(Anomalies.size()) + S(" anomalies."),
                              Anomalies);
  };
  // Counts individuals, whereas Anomalies counts lines, and one individual can have several. Of 10
  // individuals, 2 withdrawn with 3 anomalies between them leave 8 here and a list of 3.
  const int restants = int(std::count_if(individus.begin(), individus.end(), [](const Individu& i) { return !i.Retire; }));
  // A simulation stops before any confirmation, and its only transaction, that of the check, has
  // already been rolled back.
  if (choix.Simulation) {
    if (Anomalies.isEmpty()) AfficheMessage(S("Aucune anomalie détectée"));
    else afficherAnomalies();
    return Issue::Simulation;
  }
  if (!Anomalies.isEmpty()) {
    afficherAnomalies();
    // With nobody left the question is not asked, and the test on restants further down ends the
    // run with its own message.
    if (restants > 0 && AfficheMessageDlg(S("Traitement des fiches sans anomalie ?"), MessageKind::Question,
                                          MsgButton::Oui | MsgButton::Non) != ModalResult::mrYes)
      return Issue::Annule;
  } else if (AfficheMessageDlg(S("Confirmer la génération de remboursements automatiques pour les fiches concernées ?  "),
                               MessageKind::Question, MsgButton::Oui | MsgButton::Non) != ModalResult::mrYes) {
    AfficheMessage(S("Traitement annulé"));
    return Issue::Annule;
  }
  if (std::none_of(choix.Services.begin(), choix.Services.end(), [](bool b) { return b; })) {
    AfficheMessage(S("Vous devez sélectionner au moins un service !"));
    return Issue::Refus;
  }
  if (restants == 0) {
    AfficheMessage(S("Aucun individu valide à traiter"));
    return Issue::Refus;
  }

  traiter(individus, choix);
  // Resultat holds error lines as well as refunds, so NombreRembourses, not the length of this
  // list, decides which report is shown.
  const QStringList lignes = Resultat;
  if (NombreRembourses > 0) {
    const QString message = NombreRembourses == 1
                                ? S("1 remboursement a été généré ")
                                : QString::number(NombreRembourses) + S(" remboursements ont été générés ");
    if (services_.AfficherResultat) services_.AfficherResultat(lignes, S("Résultat"), message);
    return Issue::Termine;
  }
  const QString aucun = S("Aucun individu n'a fait l'objet d'un remboursement ");
  // The individuals skipped for their payee still get their lines.
  if (!lignes.isEmpty() && services_.AfficherResultat) services_.AfficherResultat(lignes, S("Résultat"), aucun);
  else AfficheMessage(aucun);
  return Issue::Aucun;
}

namespace {
// The context of one phase: a balances engine of its own, on the program's
// connection so that its reads and any wallet row it makes belong to the
// phase's transaction.
struct Phase {
  // The context points at this engine and at the queue below, so a Phase must not be copied or
  // moved: the pointers would still lead to the old object.
  TCalculSoldes calcul;
  TContexteRemboursement contexte;
  std::vector<TMouvementRemboursement> mouvements;
  Phase(const TChoixRemboursement& choix, SqlConnection& c) {
    calcul.CreerModules();
    const QString ailleurs = calcul.JeuHorsConnexion(&c);
    // Refuses to go on if a dataset of the engine uses another connection, because the rollback or
    // commit of this phase would not cover what it does there.
    if (!ailleurs.isEmpty()) throw Error(S("Le calcul des soldes n'est pas sur la connexion du programme (%1)").arg(ailleurs));
    contexte.Calcul = &calcul;
    contexte.Cdm = cdm();
    LireTransactionCourante(S("select ANNEECOURANTE, TRIMESTRECOURANT from PARAMETRES_GENERAUX"), {}, [&](Statement& st) {
      contexte.Annee = st.value(0).toInt();
      contexte.Trimestre = st.value(1).toInt();
    });
    contexte.Services = choix.Services;
    contexte.Motif = choix.Motif.trimmed();
    contexte.Mode = choix.Mode;
    contexte.Date = DateTime::today();
    contexte.Mouvements = &mouvements;
    // Draws the next value of the generator named after the table. Generators stand outside
    // transaction control, so ids drawn by a run that is rolled back are lost and leave gaps. The
    // name is checked because it is joined into the SQL text, where a parameter cannot stand.
    contexte.NouvelId = [&c](const QString& table) {
      Statement st(*c.ActiveTransaction(),
                   S("select gen_id(") + CheckSqlIdentifier(table) + S(", 1) from rdb$database"));
      st.execute();
      return st.value(0).toInt();
    };
  }
};
}  // namespace

// Marks as withdrawn those whose payee fails the check and gathers their anomaly lines. It needs a
// transaction even though it keeps nothing, because the balances engine may write while it
// computes.
void TRemboursementAuto::verifierAnomalies(std::vector<Individu>& individus, const TChoixRemboursement& choix) {
  SqlConnection& c = connexion();
  c.StartTransaction();
  try {
    Phase phase(choix, c);
    ProgressionScope progression(kCaption, S("Vérification des anomalies "), int(individus.size()));
    int position = 0;
    for (Individu& i : individus) {
      progression.Position(++position);
      // Given the address of the record inside the vector, which is not resized during the loop,
      // so the pointer stays valid.
      TRemboursementIndiv r(phase.contexte, &i.Info);
      try {
        r.ChargerBeneficiaire(i.Id);
      } catch (const EPaiementBourse&) {
        i.Retire = true;
        continue;
      }
      if (!r.Verifier(i.Id)) {
        Anomalies << r.GetAnomalies();
        i.Retire = true;
      }
    }
  } catch (...) {
    c.Rollback();
    throw;
  }
  // The balances computed may have made wallet rows: none stays.
  c.Rollback();
}

// Does the real work in one transaction: balances, movements and lines are all committed together
// or not at all.
void TRemboursementAuto::traiter(std::vector<Individu>& individus, const TChoixRemboursement& choix) {
  SqlConnection& c = connexion();
  c.StartTransaction();
  try {
    // Part of the same transaction, so this filling of empty payee names is also undone if the run
    // fails.
    Statement(*c.ActiveTransaction(),
              S("update RESPONSABLE set TIRE_BENEFICIAIRE = RESPONSABLE where TIRE_BENEFICIAIRE is null"))
        .execute();
    Phase phase(choix, c);
    int nombre = 0;
    // The progress bar counts only the individuals who will be handled, so it reaches its end even
    // when some were withdrawn.
    for (const Individu& i : individus)
      if (!i.Retire) ++nombre;
    ProgressionScope progression(kCaption, S("Traitements des individus sans anomalies"), nombre);
    int position = 0;
    for (const Individu& i : individus) {
      if (i.Retire) continue;
      progression.Position(++position);
      TRemboursementIndiv r(phase.contexte, &i.Info);
      try {
        const Money total = r.Rembourser(i.Id);
        // A zero total means no movement was queued, so the individual appears neither in the
        // report nor in the count.
        if (total > Money()) {
          Resultat << r.GetNomPrenom() + S(": montant = ") + MontantToStr(total);
          ++NombreRembourses;
        }
      } catch (const EPaiementBourse& e) {
        // The name can be blank if the payee was not loaded; the id then identifies the individual
        // in the report and in the log.
        const QString ligne = S("ERREUR ") + (r.GetNomPrenom().trimmed().isEmpty() ? QString::number(i.Id) : r.GetNomPrenom()) +
                              S(" : ") + e.message();
        Resultat << ligne;
        LogMessage(S("Remboursement automatique : ") + ligne, true, 1);
      }
    }
    ecrire(*c.ActiveTransaction(), phase.mouvements);
    c.Commit();
  } catch (...) {
    // Nothing of a stopped run is ever written.
    c.Rollback();
    // Both were filled before the commit and would otherwise announce refunds that the rollback
    // has just undone.
    NombreRembourses = 0;
    Resultat.clear();
    throw;
  }
}

// Inserts all the movements, then all their lines, in the caller's transaction. It neither commits
// nor rolls back: on failure it logs the database's message, throws a more general one and leaves
// the rollback to traiter.
void TRemboursementAuto::ecrire(Transaction& tr, const std::vector<TMouvementRemboursement>& mouvements) {
  if (mouvements.empty()) return;
  const bool central = cdm() != nullptr;
  // BIC and USER_LOGIN are looked for only when cdm() returns a module; without one, both columns
  // are taken to exist.
  const bool avecBic = !central || ColonneExiste(tr, S("FINANCES"), S("BIC"));
  const bool avecLogin = !central || ColonneExiste(tr, S("FINANCES"), S("USER_LOGIN"));
  const QString login = TCDM2::GetLoginUtilisateur();
  auto valeur = [](const std::optional<int>& v) { return v ? QVariant(*v) : QVariant(); };
  auto textOuNull = [](const QString& t) { return t.isEmpty() ? QVariant() : QVariant(t); };

  QString colonnes = S("ID, INDIVIDU, NOM_PRENOM, DATE_ENCAISSEMENT, RECU, TYPE_ENREG, MONTANT, REFERENCE, MODE, BADGE, "
                       "TIRE, RIB, COMPENSATION, ORGANISME");
  // Must equal the number of columns named above. With both optional columns it becomes 16, with
  // BIC at index 14 and USER_LOGIN at 15; with USER_LOGIN alone it is 15 and the login takes index
  // 14.
  int n = 14;
  if (avecBic) colonnes += S(", BIC"), ++n;
  if (avecLogin) colonnes += S(", USER_LOGIN"), ++n;
  QStringList marques;
  for (int i = 0; i < n; ++i) marques << S("?");
  try {
    Statement st(tr, S("insert into FINANCES (") + colonnes + S(") values (") + marques.join(QLatin1Char(',')) + S(")"));
    for (const TMouvementRemboursement& m : mouvements) {
      // Values are bound by running position, so the calls below must follow the order of colonnes
      // exactly, optional columns included.
      int p = 0;
      st.setParam(p++, m.Id);
      st.setParam(p++, m.Individu);
      st.setParam(p++, textOuNull(m.NomPrenom));
      st.setParam(p++, QVariant::fromValue(m.Date));
      st.setParam(p++, 0);
      st.setParam(p++, 3);
      st.setParam(p++, QVariant::fromValue(m.Montant));
      st.setParam(p++, textOuNull(m.Reference));
      st.setParam(p++, valeur(m.Mode));
      st.setParam(p++, m.Badge ? QVariant(*m.Badge) : QVariant());
      // From here on the payee's bank details are written only for a refund made to the payee; for
      // the others these columns are NULL.
      st.setParam(p++, m.VersResponsable ? textOuNull(m.Tire) : QVariant());
      st.setParam(p++, m.VersResponsable ? textOuNull(m.Rib) : QVariant());
      st.setParam(p++, m.VersResponsable ? valeur(m.Compensation) : QVariant());
      st.setParam(p++, m.VersResponsable ? valeur(m.Organisme) : QVariant());
      if (avecBic) st.setParam(p++, m.VersResponsable ? textOuNull(m.Bic) : QVariant());
      if (avecLogin) st.setParam(p++, textOuNull(login));
      st.execute();
    }
  } catch (const Error& e) {
    LogMessage(S("Remboursement automatique, mouvements : ") + e.message(), true, 1);
    throw Error(S("Impossible d'enregistrer les prélèvements "));
  }
  // Comes after the movements because each line's ENCAISSEMENT holds the id of a FINANCES row,
  // which then already exists.
  try {
    Statement st(tr, S("insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, PRELEVEMENT, VENTIL_ON, "
                       "SERVICE_VENTILE, PM_FRAIS_DETAIL) values (?, ?, ?, ?, 1, 0, ?, ?)"));
    for (const TMouvementRemboursement& m : mouvements) {
      for (const auto& l : m.Lignes) {
        st.setParam(0, l.Id);
        st.setParam(1, m.Id);
        st.setParam(2, l.PorteMonnaie);
        st.setParam(3, QVariant::fromValue(l.Montant));
        // SERVICE_VENTILE receives the wallet's label as text, or NULL when there is none, and not
        // the service number.
        st.setParam(4, textOuNull(l.Libelle));
        // Set only for lines of service 2; the others write NULL.
        st.setParam(5, valeur(l.PMFraisDetail));
        st.execute();
      }
    }
  } catch (const Error& e) {
    LogMessage(S("Remboursement automatique, lignes : ") + e.message(), true, 1);
    throw Error(S("Impossible d'enregistrer les remboursements "));
  }
}
