/*
 * Credits one amount to a wallet of each selected individual, as a receipt and its allocation.
 * Executer checks the entry, reads the current year and quarter, lists the individuals with
 * Requete, then works through them inside a single WriteGuard run. For each one it finds or
 * creates the wallet, plus the unassigned line for the products service, and enregistrer writes
 * the two rows. An exception anywhere ends the whole run, so the helpers throw rather than skip an
 * individual. The date, the journal and the count are members that Executer sets again for each
 * run.
 */
#include "aids/dotation.h"
#include "aids/requete_aides.h"
#include "app/data/cdm.h"
#include "finance/validation_mouvement.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/messages.h"
#include "foundation/common/sql_helpers.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/identifiers.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include "platform/db/db_error.h"

namespace {
const QChar Guillemet = QLatin1Char('"');
// Compared with upper(designation), so this text has to stay in capitals for the search to find
// the mode.
const QString ModeDotation = S("<DOTATION>");

// Reads the current row; a missing column and a NULL both give 0, which the callers treat as no
// value.
int entier(const DataSet& ds, const char* colonne) {
  const Field* f = ds.FindField(S(colonne));
  return f && !f->IsNull() ? f->AsInteger() : 0;
}

// One row of the selection, copied out of the dataset. Badge stays a QVariant because it goes into
// the receipt unconverted.
struct TIndividu {
  int Id = 0;
  QString Nom, Prenom;
  QVariant Badge;
};

// Reads the whole selection into memory and closes the dataset, which the run then reuses for its
// searches, inserts and new ids. Knowing the full count beforehand also lets the gauge show a
// percentage.
QList<TIndividu> lireIndividus(TZylClientDataSet& ds, const QString& requete) {
  ds.OpenSQL(requete);
  QList<TIndividu> individus;
  for (ds.First(); !ds.Eof(); ds.Next())
    individus << TIndividu{entier(ds, "ID"), ds.FieldByName(S("NOM")).AsString(), ds.FieldByName(S("PRENOM")).AsString(),
                           ds.FieldByName(S("BADGE")).Value()};
  ds.Close();
  return individus;
}

// The payment mode "<DOTATION>", found or created.
int modeDotation(TZylClientDataSet& ds) {
  int mode = RequeteAides::Valeur(ds, S("select ID from MODE_REGLEMENT where upper(designation) = :D order by ID"),
                                  {{"D", ModeDotation}})
                 .toInt();
  // 0 means not found, here and in the wallet and line searches below.
  if (mode != 0) return mode;
  try {
    mode = Identifiers::GetNewId(ds, S("MODE_REGLEMENT")).toInt();
    RequeteAides::Executer(ds, S("insert into MODE_REGLEMENT (ID, DESIGNATION, TYPE_REGT) values (:ID, :D, 0)"),
                           {{"ID", mode}, {"D", ModeDotation}});
  } catch (const std::exception&) {
    // Whatever failed, the user reads which mode could not be created, and the exception stops the
    // run before any receipt is written.
    throw Error(S("Impossible de créer le mode ") + Guillemet + ModeDotation + Guillemet);
  }
  return mode;
}

// The individual's wallet of the service (of the quarter for the
// restaurant), created when missing.
int porteMonnaieDe(TZylClientDataSet& ds, const TDotation::TService& service, int individu, int annee, int trimestre) {
  // A lambda because the search runs twice: first to find the wallet, and again if the insert is
  // refused as a duplicate. Restaurant wallets (service 1) are told apart by sub-service and
  // quarter, the others by individual, service and year alone. Searching those by quarter would
  // miss them, since their insert below sets no quarter.
  const auto lire = [&] {
    if (service.Service == 1)
      return RequeteAides::Valeur(ds,
                                  S("select ID from PORTE_MONNAIE where INDIVIDU = :I and SERVICE = 1"
                                    " and ANNEE = :A and SOUS_SERVICE = :SS and TRIMESTRE = :T order by ID"),
                                  {{"I", individu}, {"A", annee}, {"SS", service.SousService}, {"T", trimestre}})
          .toInt();
    return RequeteAides::Valeur(ds,
                                S("select ID from PORTE_MONNAIE where INDIVIDU = :I and SERVICE = :S"
                                  " and ANNEE = :A order by ID"),
                                {{"I", individu}, {"S", service.Service}, {"A", annee}})
        .toInt();
  };
  int porteMonnaie = lire();
  if (porteMonnaie != 0) return porteMonnaie;
  try {
    porteMonnaie = Identifiers::GetNewId(ds, S("PORTE_MONNAIE")).toInt();
    // The columns filled must agree with the search above, or the next run would not find this
    // wallet and would try to create another. RESPECT_REGIME is 0 for service 2 and 1 for the
    // rest.
    if (service.Service == 1)
      RequeteAides::Executer(
          ds,
          S("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, ANNEE, PREPAIEMENT, RESPECT_REGIME, SOUS_SERVICE,"
            " TRIMESTRE) values (:ID, :I, 1, :A, 1, 1, :SS, :T)"),
          {{"ID", porteMonnaie}, {"I", individu}, {"A", annee}, {"SS", service.SousService}, {"T", trimestre}});
    else
      RequeteAides::Executer(ds,
                             S("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, ANNEE, PREPAIEMENT, RESPECT_REGIME)"
                               " values (:ID, :I, :S, :A, 1, :R)"),
                             {{"ID", porteMonnaie}, {"I", individu}, {"S", service.Service}, {"A", annee},
                              {"R", service.Service == 2 ? 0 : 1}});
  } catch (const std::exception& e) {
    // Another workstation made the wallet meanwhile (opening the
    // individual's file): its identity index refused this one, and
    // that one is the wallet.
    const auto* refus = dynamic_cast<const DbError*>(&e);
    // Only a unique violation leads to a second search. Any other failure, or a second search that
    // still finds nothing, gives 0 and so the error.
    porteMonnaie = refus && refus->is(DbError::Kind::UniqueViolation) ? lire() : 0;
    if (porteMonnaie == 0) throw Error(S("Impossible de créer un porte monnaie"));
  }
  return porteMonnaie;
}

// The products wallet's unassigned line, created once.
int ligneProduitDe(TZylClientDataSet& ds, int porteMonnaie) {
  // The line with no FRAIS_LIEN is the one that takes money not tied to a particular fee.
  int ligne = RequeteAides::Valeur(ds,
                                   S(" select ID from PM_FRAIS_DETAIL where PORTE_MONNAIE = :PM and "
                                     "FRAIS_LIEN is null order by ID"),
                                   {{"PM", porteMonnaie}})
                  .toInt();
  if (ligne != 0) return ligne;
  try {
    ligne = Identifiers::GetNewId(ds, S("PM_FRAIS_DETAIL")).toInt();
    RequeteAides::Executer(ds, S("insert into PM_FRAIS_DETAIL (ID, PORTE_MONNAIE, ACTIF) values (:ID, :PM, 1)"),
                           {{"ID", ligne}, {"PM", porteMonnaie}});
  } catch (const std::exception&) {
    throw Error(S("Impossible de créer le Porte monnaie produit non ventilé"));
  }
  return ligne;
}
}  // namespace

const QList<TDotation::TService>& TDotation::Services() {
  // The position in this list is what the Service member holds, and it differs from the service
  // number: position 3 is the photocopies, service 7. Reordering the entries would change what a
  // stored or displayed choice means.
  static const QList<TService> services{
      {S("Restauration forfait"), 1, 1, S("Restauration")},
      {S("Restauration ticket"), 1, 2, S("Restauration")},
      {S("Produits annexes"), 2, 0, S("Produits")},
      {S("Photocopies "), 7, 0, S("Photocopieur")},
      {S("Cafétéria"), 5, 0, S("Cafétéria")},
  };
  return services;
}

// The callbacks are optional: without an interface attached, the run goes on silently.
void TDotation::etat(const QString& texte) {
  if (EtatChange) EtatChange(texte);
}

void TDotation::jauge(int position) {
  if (Jauge) Jauge(position);
}

QString TDotation::Requete() const {
  // The frames' conditions name the tables: so does the query.
  QString bourse;
  // Any value of Boursier other than 1 or 2 sets no scholarship condition. A holder needs one
  // positive figure among those tested, hence the "or"; a non-holder needs them all at 0, hence
  // the "and". Echelon adds the third figure to either test.
  if (Boursier == 1)
    bourse = S("((BOURSE_INDIV.part>0) or (BOURSE_INDIV.taux>0) ") +
             (Echelon ? S(" or (BOURSE_INDIV.echelon > 0)") : QString()) + S(")");
  else if (Boursier == 2)
    bourse = S("((BOURSE_INDIV.part=0)and(BOURSE_INDIV.taux=0) ") +
             (Echelon ? S("and (BOURSE_INDIV.echelon=0)") : QString()) + S(")");
  QString selection = ConditionSelection.trimmed();
  QString statut;
  // With both boxes ticked no status condition is needed. With only Eleve ticked and no other
  // condition, the query filters on INDIVIDU.statut = 1 alone.
  if (Commensal && !Eleve) statut = S(" INDIVIDU.statut =") + QString::number(2);
  else if (Eleve && !Commensal) statut = S(" INDIVIDU.statut =") + QString::number(1);
  if (!statut.isEmpty()) selection = selection.isEmpty() ? statut : selection + S(" AND ") + statut;
  QString where;
  // Joins the two conditions only when both exist, so that no dangling "and" reaches the query.
  // The record's own condition belongs to the join instead: in the where clause it would drop
  // individuals without a scholarship record.
  if (!bourse.isEmpty() && !selection.isEmpty()) where = bourse + S(" and ") + selection;
  else where = bourse.isEmpty() ? selection : bourse;
  // His scholarship record, one: each individual is endowed once.
  return S(" Select INDIVIDU.id , INDIVIDU.nom, INDIVIDU.prenom, INDIVIDU.badge  from INDIVIDU "
           " left join  BOURSE_INDIV on BOURSE_INDIV.individu=INDIVIDU.id and") +
         SQLBourseIndivRetenue(S("BOURSE_INDIV")) +
         (where.isEmpty() ? QString() : S(" where ") + where) +
         S(" order by INDIVIDU.nom, INDIVIDU.prenom, INDIVIDU.id");
}

// Stops at the first problem and shows its message. The confirmation comes last, so it is asked
// only for a complete entry.
bool TDotation::saisieValide() const {
  if (!Eleve && !Commensal) {
    AfficheMessage(S("Choisir au moins un statut, Elève ou/et Commensal !"));
    return false;
  }
  // Executer indexes Services() with this value without checking it again.
  if (Service < 0 || Service >= Services().size()) {
    AfficheMessage(S("Vous devez sélectionner un service !"));
    return false;
  }
  if (Montant.isZero()) {
    AfficheMessage(S("Vous devez saisir un montant !"));
    return false;
  }
  if (!Confirmer(S("Confirmer la création des dotations ?"))) {
    AfficheMessage(S("Traitement arrété !"));
    return false;
  }
  return true;
}

// Writes one FINANCES row and one VENTILATION row for the same amount, tied together by
// ENCAISSEMENT, then hands both to ValiderMouvement. The ids come through ds, since the two local
// datasets are holding the rows being built.
void TDotation::enregistrer(TZylClientDataSet& ds, int mode, int porteMonnaie, int ligneProduit, const QString& libelle,
                            int individu, const QString& nomPrenom, const QVariant& badge) {
  // Each receipt is checked and stored alone, in the run's transaction.
  TZylClientDataSet finances, ventilation;
  BindToGlobalConnection(finances);
  BindToGlobalConnection(ventilation);
  // The id = 0 queries are there to give the datasets their columns, ready for one appended row
  // each.
  finances.OpenSQL(S(" select * from FINANCES where id = 0"));
  ventilation.OpenSQL(S(" select * from VENTILATION where ID = 0"));
  // Taken before either row is built because both carry it.
  const int idFinance = Identifiers::GetNewId(ds, S("FINANCES")).toInt();
  finances.Append();
  finances.FieldByName(S("ID")).SetAsInteger(idFinance);
  finances.FieldByName(S("INDIVIDU")).SetAsInteger(individu);
  finances.FieldByName(S("NOM_PRENOM")).SetAsString(nomPrenom);
  finances.FieldByName(S("DATE_ENCAISSEMENT")).SetAsDateTime(jour_);
  finances.FieldByName(S("RECU")).SetAsInteger(0);
  finances.FieldByName(S("TYPE_ENREG")).SetAsInteger(1);
  finances.FieldByName(S("MONTANT")).SetAsMoney(Montant);
  finances.FieldByName(S("REFERENCE")).SetAsString(Reference);
  finances.FieldByName(S("MODE")).SetAsInteger(mode);
  finances.FieldByName(S("BADGE")).SetValue(badge);
  finances.Post();
  ventilation.Append();
  ventilation.FieldByName(S("ID")).SetAsInteger(Identifiers::GetNewId(ds, S("VENTILATION")).toInt());
  ventilation.FieldByName(S("ENCAISSEMENT")).SetAsInteger(idFinance);
  ventilation.FieldByName(S("PORTE_MONNAIE")).SetAsInteger(porteMonnaie);
  ventilation.FieldByName(S("MONTANT")).SetAsMoney(Montant);
  ventilation.FieldByName(S("PRELEVEMENT")).SetAsInteger(0);
  ventilation.FieldByName(S("VENTIL_ON")).SetAsInteger(0);
  ventilation.FieldByName(S("SERVICE_VENTILE")).SetAsString(libelle);
  // Set for the products service only; the other services pass 0 and the column is left unset.
  if (ligneProduit != 0) ventilation.FieldByName(S("PM_FRAIS_DETAIL")).SetAsInteger(ligneProduit);
  ventilation.Post();
  // Both rows have to be posted by now, as this call receives the complete pair.
  ValiderMouvement(finances, ventilation, false);
}

// Returns true only when the endowments were recorded. A refused entry, an empty selection and a
// failure all return false, each after its own message.
bool TDotation::Executer() {
  if (!saisieValide()) return false;
  const TService service = Services()[Service];
  // A stop requested during an earlier run would otherwise end this one at its first individual.
  ArretDemande = false;
  resultat_.clear();
  generees_ = 0;
  // Each path from here on has to call EnCours(false), including the early return for an empty
  // selection.
  if (EnCours) EnCours(true);
  bool ok = false;
  try {
    SqlConnection* connexion = GlobalSQLConnection();
    if (!connexion) throw Error(S("la base n'est pas connectée"));
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    ds.OpenSQL(S("select ANNEECOURANTE, TRIMESTRECOURANT from PARAMETRES_GENERAUX"));
    const int annee = entier(ds, "ANNEECOURANTE");
    const int trimestre = entier(ds, "TRIMESTRECOURANT");
    ds.Close();
    // Read once, so all receipts of a run bear the same date even if it passes midnight.
    jour_ = DateTime::today();
    const QList<TIndividu> individus = lireIndividus(ds, Requete());
    if (individus.isEmpty()) {
      AfficheMessage(S("Aucun individu à traiter !"));
      if (EnCours) EnCours(false);
      return false;
    }
    // Kept local until the run succeeds; after a failure resultat_ stays empty instead of listing
    // names whose receipts were not kept.
    QStringList journal;
    journal << S("Dotation de ") + (MontantTexte.isEmpty() ? MontantToStr(Montant) : MontantTexte) +
                   S(" euros sur le service ") + service.Nom
            << QString(53, QLatin1Char('*'));
    etat(S("Traitements des individus "));
    jauge(0);

    WriteGuard::run(*connexion, [&] {
      const int mode = modeDotation(ds);
      // The label depends on the service and period, not on the individual, so it is built once.
      // Without the central module, LibelleServiceVentile supplies it.
      Tcdm* central = cdm();
      const QString libelle = central ? central->GetLibellePorteMonnaie(service.Service, service.SousService, trimestre, annee)
                                      : LibelleServiceVentile(service.Service, service.SousService, trimestre, annee);
      int numero = 0;
      for (const TIndividu& i : individus) {
        // Pending events are handled before the 1st, 11th, 21st individual and so on, which gives
        // the user a chance to set ArretDemande. The flag is tested for each individual, and
        // stopping throws, so the receipts already written are given up too.
        if (numero % 10 == 0 && TraiterMessages) TraiterMessages();
        if (ArretDemande) throw Error(S("Traitement arrété"));
        ++numero;
        const int porteMonnaie = porteMonnaieDe(ds, service, i.Id, annee, trimestre);
        const int ligneProduit = service.Service == 2 ? ligneProduitDe(ds, porteMonnaie) : 0;
        const QString nomPrenom = i.Nom + QLatin1Char(' ') + i.Prenom;
        enregistrer(ds, mode, porteMonnaie, ligneProduit, libelle, i.Id, nomPrenom, i.Badge);
        journal << nomPrenom;
        ++generees_;
        // With 3 individuals the gauge goes to 33, 67, then 100.
        jauge(qRound(100.0 * numero / individus.size()));
      }
      etat(S("Enregistrement des mouvements "));
    });
    resultat_ = journal;
    ok = true;
  } catch (const std::exception& e) {
    // The loop may have counted several receipts before the failure.
    generees_ = 0;
    AfficheMessage(MessageException(e) + S("\rAucune dotation n'a été enregistrée."));
  }
  // Reached after success and failure alike: the gauge gets -1 and the status text is emptied
  // before the outcome is returned.
  if (TraiterMessages) TraiterMessages();
  jauge(-1);
  etat(QString());
  if (EnCours) EnCours(false);
  if (!ok) return false;
  const QString message = generees_ == 1 ? S("1 dotation a été générée ")
                                         : QString::number(generees_) + S(" dotations ont été générées ");
  // The journal is shown with the message when the interface can list lines; otherwise the message
  // appears alone.
  if (AfficherLignes) AfficherLignes(resultat_, S("Résultat"), message);
  else AfficheMessage(message);
  return true;
}
