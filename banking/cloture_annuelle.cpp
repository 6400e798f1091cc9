/*
 * Closes a school year inside one transaction, in two phases. A first pass computes each
 * individual's balances, closes the wallets, settles the product lines and can copy the calendar;
 * table-wide statements then purge, relabel and reset what the new year must not inherit. The
 * phases share the current year in Annee, the FraisExistent switch, the list of individuals whose
 * products balance is not zero, and the balances engine, which holds one individual at a time. The
 * order matters: steps that look rows up by the old year come before those that move the year on,
 * and PARAMETRES_GENERAUX advances near the end. Some failures are only listed, while others leave
 * executer and undo everything.
 */
#include "banking/cloture_annuelle.h"
#include "access/calendrier_acces.h"
#include "aids/bourse_dm.h"
#include "aids/bourses.h"
#include "aids/quotient/quotient_familial_base.h"
#include "app/data/cdm2.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "finance/porte_monnaie.h"
#include "finance/produits.h"
#include "foundation/common/date_routines.h"
#include "foundation/common/sql_helpers.h"
#include "foundation/data/sans_triggers.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/zyl_client_dataset.h"
#include "individuals/suppression/delete_individu.h"
#include "platform/base/errors.h"
#include "platform/base/sql_quote.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include "platform/data/sql_connection.h"
#include "platform/db/db_error.h"
#include <QtCore/QSet>

namespace {
QString N(qint64 n) { return QString::number(n); }

// A statement run once per individual or per line: its values are bound,
// so that its text, and its prepared statement, stay the same.
class Lie {
public:
  // Closes the dataset and replaces its text, so two Lie objects must not be in use on the same
  // dataset at once. The dataset is borrowed and has to outlive the object.
  Lie(TZylClientDataSet& ds, const QString& sql) : ds_(ds) {
    ds_.Close();
    ds_.SetText(sql);
  }
  // Returning the object lets a call be written as one chain on a temporary, which lives until the
  // end of the full statement.
  Lie& entier(const char* nom, int valeur) {
    ds_.Params().ParamByName(S(nom)).SetAsInteger(valeur);
    return *this;
  }
  Lie& montant(const char* nom, Money valeur) {
    ds_.Params().ParamByName(S(nom)).SetAsMoney(valeur);
    return *this;
  }
  Lie& date(const char* nom, const DateTime& valeur) {
    Param& p = ds_.Params().ParamByName(S(nom));
    // A null date is bound as SQL NULL instead of being converted to a day.
    if (valeur.isNull()) p.Clear();
    else p.SetAsDate(valeur);
    return *this;
  }
  void executer() { ds_.Execute(); }
  int lireEntier() {
    ds_.Open();
    // No row gives 0, so a caller cannot tell a missing row from a stored 0; this suits the lookup
    // of identifiers.
    const int n = ds_.Eof() ? 0 : ds_.Fields(0).AsInteger();
    ds_.Close();
    return n;
  }

private:
  TZylClientDataSet& ds_;
};
}  // namespace

// The forced quarter is set after the base call, so that 1 stands whatever quarter is passed: a
// school year is followed by quarter 1.
void TClotureAnnuelle::SetTrimestre(int trimestre) {
  TCloture::SetTrimestre(trimestre);
  trimestreSuivantForce_ = 1;
}

// The period is read only when the caller has not set Annee. The forced quarter is set here too,
// because Execute can run without SetTrimestre having been called.
void TClotureAnnuelle::Execute() {
  EnTransaction([this] {
    Compteur = 0;
    if (Annee == 0) ChargerPeriode();
    trimestreSuivantForce_ = 1;
    executer();
  });
}

void TClotureAnnuelle::executer() {
  Progression(5, S("Initialisation en cours ..."));
  TZylClientDataSet& sel = SelectCDS();
  // Kept in the member because the per-individual pass, the clean-up of product links and the
  // choice to call TraiterProduits depend on it.
  FraisExistent = sel.GetSQLInteger(S("select count(*) as N from FRAIS_LIEN")) > 0;
  // Finance type 9 is the one TraiterProduits passes when it spreads unassigned payments, so it
  // has to exist before the loop. The count avoids inserting it twice.
  if (FraisExistent && sel.GetSQLInteger(S("select count(id) from TYPE_FINANCE where ID=9 ")) == 0)
    ExecuterSQL(S("insert into TYPE_FINANCE (id,designation) values (9,'Virement produit non affecté')"));

  TZylClientDataSet& ind = IndividusCDS();
  // The left join keeps individuals without a regime; their DROITCONSTATE is then null.
  ind.OpenSQL(S("select i.ID, r.droitconstate,i.nom,i.prenom from INDIVIDU i  left join REGIME r on i.regime = r.id "));
  Total = ind.RecordCount();
  Compteur = 0;
  RemettreCompteurProgression();
  Progression(10, S("Traitement des individus en cours ..."));
  // The pointer also serves as the switch: it stays null when calendars are not to be copied, and
  // both calendar steps test it.
  std::unique_ptr<TDataModCalendrierAcces> calendrier;
  if (CopierCalendriers) calendrier = std::make_unique<TDataModCalendrierAcces>();
  soldesNonNuls_.clear();
  for (ind.First(); !ind.Eof(); ind.Next()) {
    const int i = ind.FieldByName(S("ID")).AsInteger();
    // Must come first for each individual: the products wallet read below, and again in
    // TraiterProduits, is asked for without an identifier and is the one of the last individual
    // computed.
    CalculSoldes()->CalculSoldeIndividu(i, false);
    const Field& dc = ind.FieldByName(S("DROITCONSTATE"));
    // No regime counts as droits constatés: a null or a 1 passes true, a 0 passes false.
    CloturerPorteMonnaies(i, dc.IsNull() || dc.AsInteger() == 1);
    TPorteMonnaieFrais* frais = CalculSoldes()->GetPorteMonnaieFrais();
    // Noted before TraiterProduits touches the lines; supprimerIndividus later refuses to delete
    // these individuals.
    if (frais && frais->Existe && !frais->GetSolde().isZero()) soldesNonNuls_ << i;
    if (FraisExistent && frais && frais->EstUtilise()) TraiterProduits(i);
    if (calendrier) {
      try {
        calendrier->CopierAnneeSuivante(i);
      } catch (const ECalendrierSansDebut&) {
        // No day in the year's first week (most have no calendar at all):
        // nothing to copy, as the calendar's own change of year says.
      } catch (const Error&) {
        AjouterInfo(S("Erreur dans la copie du calendrier de ") + ind.FieldByName(S("NOM")).AsString() + S(" ") +
                    ind.FieldByName(S("PRENOM")).AsString());
      }
    }
    ++Compteur;
    Progression(-1, QString());
  }
  ind.Close();
  // Departed pupils go once their wallets are closed and known.
  supprimerIndividus();

  Progression(80, S("Traitement commun en cours ..."));
  // A null date means that no purge was asked for; the same holds for the passages.
  if (!DateMouvements.isNull()) purgerMouvements();
  if (!DatePassages.isNull()) purgerPassages();
  if (calendrier) {
    try {
      // The calendar's own year changes once, after every individual has been copied. A failure
      // here is listed and the closing goes on.
      calendrier->SetAnnee(0);
    } catch (const Error&) {
      AjouterInfo(S("Calendrier : Erreur au changement d'année du calendrier"));
    }
  }
  MarquerNonModifiables(false);

  Progression(93, S("Traitement divers en cours ..."));
  // These wallets are relabelled, not copied, so the same rows continue in the new year, while
  // service 1 wallets stay under the old one. This has to follow TraiterProduits, which finds the
  // service 2 wallet by the old year.
  ExecuterSQL(S("update PORTE_MONNAIE set annee = ") + N(GetAnneeSuivante()) +
              S(" where service in (2,5,7,8,9) and annee = ") + N(Annee));
  LoadOldPorteMonnaiesProperties();

  Progression(94, S("Traitement divers en cours ..."));
  if (FraisExistent) {
    // The personal links that TraiterProduits creates have regroupement 5 and so escape this
    // delete. That is why outstanding lines must have been moved to them beforehand.
    ExecuterSQL(S(" delete from FRAIS_LIEN where regroupement in (2,3)"));
    // The query on id 0 only probes whether the AIDES column can be read. If it fails, the delete
    // below leaves that column out of its condition.
    bool aides = true;
    try {
      sel.OpenSQL(S("select ID, AIDES from PM_FRAIS_DETAIL where id=0"));
      sel.Close();
    } catch (const Error&) {
      aides = false;
    }
    ExecuterSQL(aides ? S(" delete from PM_FRAIS_DETAIL where FRAIS_LIEN is null  and (paye=0 or paye is null) and "
                          "(aides=0 or aides is null)")
                      : S(" delete from PM_FRAIS_DETAIL where FRAIS_LIEN is null  and (paye=0 or paye is null)"));
  }
  // Clearing comes before the next-quarter regimes are applied; the other way round, pupils would
  // lose the regime just given to them.
  if (SupprimerRegimesEleves) ExecuterSQL(S("update INDIVIDU set regime = null where statut = 1"));
  AppliquerRegimesTrimestreSuivant();

  Progression(95, S("Traitement divers en cours ..."));
  try {
    // Must run before TransfererDivisionsTempo, otherwise the name recorded as last year's
    // division would be the temporary one.
    ExecuterSQL(S("update INDIVIDU set DIVISION_LAST_YEAR = (select division.designation from DIVISION where ID = "
                  "INDIVIDU.DIVISION) "));
  } catch (const Error&) {
    AjouterInfo(S("-Erreur : Division de l'année précédente non renseignée"));
  }
  if (TempoEleves || TempoCommensaux) TransfererDivisionsTempo();

  Progression(96, S("Traitement divers en cours ..."));
  // What the resets below would hide is listed first.
  ListerBoursesNonTraitees();
  // With the full reset every scholarship line goes; without it only those marked autre_bourse = 1
  // are deleted, and the remaining ones are set back to unprocessed below.
  if (RazBourses) {
    ExecuterRequis(S("Update BOURSE_INDIV set PART=0 , TAUX=0, REMISE_PRINCIPE=0,BOURSE_MERITE=0 "));
    ExecuterProtege(S("Update BOURSE_INDIV set ECHELON=0 "));
    ExecuterRequis(S(" delete from bourses "));
    ExecuterProtege(S("UPDATE BOURSE_INDIV set quotient1=0, quotient2=0, quotient3=0, quotient4=0, "
                      "REDUCTION_BOURSES_DEF=null "));
  } else {
    ExecuterRequis(S(" delete from bourses where autre_bourse = 1 "));
  }
  ExecuterRequis(S(" update BOURSES set traiter = 0 "));
  try {
    // The full statement is tried first; if it fails, a shorter one without the two DEDUCTION
    // columns still resets the rest.
    ExecuterSQL(S("UPDATE BOURSE_INDIV set JOURS=90, REDOUBLANT=0, PAYE_EXCEDANT=1, DEDUCTION_TYPE=0, "
                  "DEDUCTION_MONTANT=null "));
  } catch (const Error&) {
    ExecuterRequis(S("UPDATE BOURSE_INDIV set JOURS=90, REDOUBLANT=0, PAYE_EXCEDANT=1"));
  }
  ExecuterRequis(S("UPDATE BOURSE_INDIV set RAPPEL_DONE = 0, RAPPEL_T1 = 0, JOURS_INTERNAT=null"));
  ExecuterRequis(S("delete from bourses where ") + TRappelBourses::GetFiltreBoursesRappel());
  // All aids are detached from their wallets, then those up to the closed year are deleted. Aids
  // already entered for a later year remain, without a wallet.
  ExecuterSQL(S("update AIDE_INDIV set PORTE_MONNAIE=null "));
  ExecuterSQL(S("delete from AIDE_INDIV where annee <= ") + N(Annee));

  Progression(97, S("Traitements divers en cours ..."));
  ExecuterSQL(S(" delete from RECONSTATATION "));
  if (SupprimerAccesIndividu) ExecuterSQL(S("delete from ACCES where TYPE_ACCES = 2"));
  if (SupprimerAccesExclusifs) ExecuterSQL(S("delete from ACCES where TYPE_ACCES = 3"));

  Progression(98, S("Traitements divers en cours ..."));
  // Expired suspensions: this schema has no trigger guarding their deletion.
  ExecuterProtege(S("delete from SUSPENSION where FIN is not null and FIN < current_date"));
  ExecuterSQL(S("Update TARIF set annee =") + N(GetAnneeSuivante()) + S(" where annee = ") + N(Annee));
  try {
    ExecuterSQL(S("update INDIVIDU set limite_conso=0"));
    ExecuterSQL(S("update DIVISION set limite_conso=0"));
  } catch (const Error& e) {
    // An error that ends a run, such as a full disk, must go on up to trigger the rollback; any
    // other one only leaves the limits as they were and adds a line.
    if (EndsARun(e)) throw;
    AjouterInfo(S("-Erreur : Champ limite_conso non remis à zéro."));
  }
  for (const char* table : {"H_ACCES", "ABSENCES", "DROITS_CONSTATES", "R_DROITS_CONSTATES", "R_DROITS_CONSTATES_NEW"})
    ExecuterProtege(S("delete from ") + S(table));

  Progression(99, S("Traitements divers en cours ..."));
  // Comes before ReporterSoldesClotures, which is given no period and carries balances into the
  // wallets of the current one.
  majParametresGeneraux();
  EtapeRequise(S("PARAMETRES_GENERAUX.MOIS_COURANT"), [] { TQuotientFamilialMois::SetMoisCourant(9); });
  if (CalculSoldes()->CDMMonnaie()->UseQuotientFamilial()) TQuotientFamilialBase::CopierTranchesAnneePrecedente(true);
  ClotureOGIL(true);
  ReporterSoldesClotures(UpdateCDS(), ReporterSoldesForfait);
  Progression(100, S("La clôture est terminée"));
}

void TClotureAnnuelle::majParametresGeneraux() {
  // The default is stored in the member, so the date written below can still be read by the caller
  // afterwards.
  if (DateCloture.isNull()) DateCloture = DateTime::today();
  TZylClientDataSet& sel = SelectCDS();
  sel.OpenSQL(S("select DEBUTT1, DEBUTT2, DEBUTT3, FINT1, FINT2, FINT3 from PARAMETRES_GENERAUX"));
  QString dates;
  for (const char* c : {"DEBUTT1", "DEBUTT2", "DEBUTT3", "FINT1", "FINT2", "FINT3"}) {
    const Field& f = sel.FieldByName(S(c));
    // A quarter's bounds move on so that the quarters still follow each other.
    const auto suivante = [&] {
      // The first letter picks the rule: DEBUTT2 starts with D and moves as a start of period,
      // FINT2 moves as an end.
      return c[0] == 'D' ? AjouteUnAnDebutPeriode(f.AsDateTime()) : AjouteUnAnFinPeriode(f.AsDateTime());
    };
    // Each piece starts with a comma so that the text can be appended to the update as it is. A
    // null bound stays null, and the date is then never computed.
    dates += S(", ") + S(c) + S(" = ") + (f.IsNull() ? S("null") : DateToSQL(suivante()));
  }
  sel.Close();
  try {
    // The column name is built from the quarter being closed: with Trimestre at 3 the closing date
    // goes into clotureT3.
    ExecuterSQL(S("update PARAMETRES_GENERAUX set ANNEECOURANTE = ") + N(GetAnneeSuivante()) +
                S(", TRIMESTRECOURANT = 1, clotureT") + N(Trimestre) + S(" = ") + DateTimeToSQL(DateCloture) + dates);
  } catch (const Error&) {
    // Without the new period the closing makes no sense, so this failure is thrown on and rolls
    // back all the work done so far.
    throw Error(S("Impossible de mettre à jour la table PARAMETRES_GENERAUX"));
  }
}

// Chooses the candidates, sets aside those whose wallets still hold money, has the others backed
// up, then deletes them. SupprimerEleves is 0 for no pupils, 1 for all of them and 2 for those
// outside the scholarship filter; the conditions are joined with "or".
void TClotureAnnuelle::supprimerIndividus() {
  if (SupprimerEleves == 0 && !SupprimerCommensaux) return;
  QStringList conditions;
  if (SupprimerEleves == 1) conditions << S("(STATUT = 1)");
  if (SupprimerEleves == 2) {
    TBourseDM* b = CalculSoldes()->BourseDM();
    conditions << S("(STATUT = 1 and ID not in (select INDIVIDU from BOURSE_INDIV ") + b->GetWhereBoursier() + S("))");
  }
  if (SupprimerCommensaux) conditions << S("(STATUT = 2)");
  const QSet<int> fraisNonNuls(soldesNonNuls_.begin(), soldesNonNuls_.end());
  TZylClientDataSet candidats;
  // Uses the closing's own connection, so the query sees the wallets closed earlier in this
  // transaction, which are not committed yet.
  candidats.SetConnection(static_cast<QObject*>(&Connexion()));
  // A wallet holds money: a closed restaurant wallet of the year whose
  // balance did not reach the next quarter's carried balance (the last
  // quarter, an uncarried flat rate), a yearly wallet, the products wallet
  // as computed.
  candidats.OpenSQL(
      S("select ID, NOM||' '||coalesce(PRENOM,'') as NOM, (select count(*) from PORTE_MONNAIE pm where pm.INDIVIDU = "
        "INDIVIDU.ID and coalesce(pm.SOLDECLOTURER, 0) <> 0 and (pm.SERVICE in (5, 7, 8, 9) or (pm.SERVICE = 1 and "
        "pm.ANNEE = ") +
      N(Annee) +
      S(" and (pm.TRIMESTRE = 3 or not exists (select 1 from PORTE_MONNAIE n where n.INDIVIDU = pm.INDIVIDU and "
        "n.SERVICE = 1 and n.SOUS_SERVICE = pm.SOUS_SERVICE and n.ANNEE = pm.ANNEE and n.TRIMESTRE = pm.TRIMESTRE + 1 "
        "and coalesce(n.SOLDE_ANTERIEUR, 0) = pm.SOLDECLOTURER))))) as N from INDIVIDU where ") +
      conditions.join(S(" or ")) + S(" order by NOM, PRENOM"));
  TZylClientDataSet aSauver;
  aSauver.FieldDefs().Add(S("ID"), FieldType::Integer);
  aSauver.CreateDataSet();
  QList<int> ids;
  for (candidats.First(); !candidats.Eof(); candidats.Next()) {
    const int id = candidats.FieldByName(S("ID")).AsInteger();
    // Example: a quarter 1 wallet closed at 12.50 is not counted if the matching quarter 2 wallet
    // has 12.50 as its carried balance, but it is if that wallet is absent or has 0. One counted
    // wallet is enough to keep the individual. The products balance comes from the list built in
    // the loop.
    if (candidats.FieldByName(S("N")).AsInteger() > 0 || fraisNonNuls.contains(id)) {
      AjouterInfo(S("Non supprimé, solde non nul : ") + candidats.FieldByName(S("NOM")).AsString().trimmed());
      continue;
    }
    ids << id;
    aSauver.Append();
    aSauver.FieldByName(S("ID")).SetAsInteger(id);
    aSauver.Post();
  }
  candidats.Close();
  if (ids.isEmpty()) return;
  // Nothing is deleted unless the backup returns 1. Giving up here abandons only the deletions;
  // the closing itself continues.
  if (TDeleteIndividuDataMod::SauvegarderIndividus(aSauver) != 1) {
    AjouterInfo(S("Suppression des fiches abandonnée : la sauvegarde des individus n'a pas été faite"));
    return;
  }
  for (int id : ids) ExecuterSQL(S(" delete from INDIVIDU where ID = ") + N(id));
}

// The movements and passages go past the triggers of their tables, in this
// transaction only: the wallets keep their totals. A failure is written in
// the information list.
void TClotureAnnuelle::purgerMouvements() {
  Progression(85, S("Suppression des mouvements en cours ..."));
  try {
    // The object lives only inside the try block, so it is already destroyed when the catch below
    // runs and when the next steps start.
    SansTriggers sans(*Connexion().ActiveTransaction());
    const QString jusque = SQLDateUpTo(S("DATE_ENCAISSEMENT"), DateMouvements);
    // The allocations go first, because the subquery finds them through receipts that the next
    // statement deletes.
    ExecuterSQL(S("delete from VENTILATION where ENCAISSEMENT in (select ID from FINANCES where ") + jusque + S(")"));
    ExecuterSQL(S("delete from FINANCES where ") + jusque);
    // This last delete has no date condition: it removes any receipt left without an allocation
    // line.
    ExecuterSQL(S("delete from FINANCES F where not exists(select ID from VENTILATION V where V.ENCAISSEMENT=F.ID)"));
  } catch (const Error& e) {
    AjouterInfo(S("Suppression des mouvements non effectuée : ") + e.message());
  }
}

void TClotureAnnuelle::purgerPassages() {
  Progression(90, S("Suppression des passages en cours ..."));
  try {
    SansTriggers sans(*Connexion().ActiveTransaction());
    const QString jour = DateToSQL(DatePassages);
    // Passages are detached from their wallet before being deleted. Both statements include the
    // chosen day itself.
    ExecuterSQL(S("update PASSAGE set PORTE_MONNAIE = null where JOUR <= ") + jour);
    ExecuterSQL(S("delete from PASSAGE where JOUR <= ") + jour);
  } catch (const Error& e) {
    AjouterInfo(S("Suppression des passages non effectuée : ") + e.message());
  }
}

// Handles the product lines of the individual whose balances were just computed. Lines with a
// balance, or not assigned, are kept, if need be under a personal link; settled lines use up their
// aids and, when old enough, disappear.
void TClotureAnnuelle::TraiterProduits(int individu) {
  TCDM2* cdm2 = CDM2();
  if (!cdm2) throw Error(S("Le module central n'est pas créé"));
  TPorteMonnaieFrais* frais = CalculSoldes()->GetPorteMonnaieFrais();
  // Spreading the unassigned payment comes before the list is read, so that the balances tested
  // below take it into account.
  if (frais && frais->PayeNonAffecte > Money())
    cdm2->RepartirMontantProduits(individu, 9, Money(), true, true, nullptr);
  // The wallet is still found under the closed year, since the relabelling comes later in
  // executer. The result is 0 when there is none.
  const int w = Lie(SelectCDS(), S("select id from PORTE_MONNAIE where service=2 and annee=:ANNEE and individu=:INDIVIDU"))
                    .entier("ANNEE", Annee)
                    .entier("INDIVIDU", individu)
                    .lireEntier();
  for (const auto& l : cdm2->ListePMFraisDetail(individu, false)) {
    const Money solde = l->Solde();
    if (!solde.isZero() || l->NonAffecte) {
      // An active line that comes from a shared link needs one of its own, as links of
      // regroupement 2 and 3 are deleted later. A line of individual origin already has its link.
      if (!solde.isZero() && l->Origine != OrigineFrais::Individu && !l->NonAffecte && l->Actif) {
        const int id = ServeurRDM() ? ServeurRDM()->GetNewId(S("FRAIS_LIEN")).toInt()
                                    : CalculSoldes()->CDMMonnaie()->GetID(S("FRAIS_LIEN"));
        // The link takes the whole amount due, not the remaining balance, because the payments
        // stay on the detail row attached to it just below.
        Lie(UpdateCDS(), S("insert into FRAIS_LIEN (ID, REGROUPEMENT, VALEUR, MONTANT, MONTANT_REEL, FRAIS, DATE_FRAIS) "
                           "values (:ID, 5, :VALEUR, :MONTANT, :MONTANT_REEL, :FRAIS, :DATE_FRAIS)"))
            .entier("ID", id)
            .entier("VALEUR", individu)
            .montant("MONTANT", l->MontantDu)
            .montant("MONTANT_REEL", l->MontantDu)
            .entier("FRAIS", l->Frais)
            .date("DATE_FRAIS", l->Date)
            .executer();
        // The detail row is moved to the new link, which keeps it out of the later delete of
        // details without a link. A line without a detail row gets the link alone.
        if (l->PMFraisDetail)
          Lie(UpdateCDS(), S("update PM_FRAIS_DETAIL set FRAIS_LIEN=:FRAIS_LIEN where ID=:ID"))
              .entier("FRAIS_LIEN", id)
              .entier("ID", l->PMFraisDetail)
              .executer();
      }
      continue;
    }
    // Aids used by a settled line are consumed in id order. With 100 used and aids of 60 and 70,
    // the first is deleted, leaving 40 to consume, and the second is reduced to 30.
    if (l->Aides > Money() && l->PMFraisDetail) {
      Money reste = l->Aides;
      TZylClientDataSet aides;
      aides.SetConnection(static_cast<QObject*>(&Connexion()));
      aides.SetText(S("select id, MONTANT from AIDE_INDIV_PRODUIT where PM_FRAIS_DETAIL=:PM_FRAIS_DETAIL order by id"));
      aides.Params().ParamByName(S("PM_FRAIS_DETAIL")).SetAsInteger(l->PMFraisDetail);
      aides.Open();
      // The rows are copied and the dataset closed before the loop, which changes the same table.
      QList<QPair<int, Money>> lignes;
      for (aides.First(); !aides.Eof(); aides.Next())
        lignes.append({aides.FieldByName(S("ID")).AsInteger(), aides.FieldByName(S("MONTANT")).AsMoney()});
      aides.Close();
      for (const auto& [id, montant] : lignes) {
        if (montant > reste) {
          Lie(UpdateCDS(), S("update AIDE_INDIV_PRODUIT set MONTANT = :MONTANT where id = :ID"))
              .montant("MONTANT", montant - reste)
              .entier("ID", id)
              .executer();
          break;
        }
        Lie(UpdateCDS(), S("delete from AIDE_INDIV_PRODUIT where id = :ID")).entier("ID", id).executer();
        reste -= montant;
        if (reste.isZero()) break;
      }
    }
    // Strict comparison: a line dated on the chosen day is kept, and a null date turns this
    // removal off. The time of day is dropped from the limit.
    if (!DateProduitsSoldes.isNull() && l->Date < DateProduitsSoldes.datePart() && l->PMFraisDetail) {
      // The wallet's paid total goes down by what the deleted line had received, so that it still
      // agrees with the remaining lines.
      Lie(UpdateCDS(), S("update PORTE_MONNAIE set paye=paye-:PAYE where id=:ID"))
          .montant("PAYE", l->Paye)
          .entier("ID", w)
          .executer();
      Lie(UpdateCDS(), S("delete from PM_FRAIS_DETAIL where id=:ID")).entier("ID", l->PMFraisDetail).executer();
      // Only a personal link is deleted with its line; a shared one may still serve other
      // individuals.
      if (l->Origine == OrigineFrais::Individu && l->FraisLien)
        Lie(UpdateCDS(), S("delete from FRAIS_LIEN where id=:ID")).entier("ID", l->FraisLien).executer();
    }
  }
}

// Moves individuals into a waiting division, one for each establishment found in DIVISION; for the
// year 2024 it is called TEMPO_2024. An existing one is reused.
void TClotureAnnuelle::TransfererDivisionsTempo() {
  const QString nom = S("TEMPO_") + N(Annee);
  QString statut;
  // With both switches on, the filter stays empty and the status is not tested. The caller makes
  // sure that at least one is on.
  if (TempoEleves && !TempoCommensaux) statut = S(" statut=1 and ");
  else if (!TempoEleves && TempoCommensaux) statut = S(" statut=2 and ");
  TZylClientDataSet etabs;
  etabs.SetConnection(static_cast<QObject*>(&Connexion()));
  etabs.OpenSQL(S("select  distinct ETABLISSEMENT from DIVISION "));
  QList<QVariant> liste;
  for (etabs.First(); !etabs.Eof(); etabs.Next()) {
    // A missing establishment is kept as an invalid QVariant, because SQL needs "is null" for it:
    // a comparison with "=" would match no row.
    const Field& f = etabs.FieldByName(S("ETABLISSEMENT"));
    liste << (f.IsNull() ? QVariant() : QVariant(f.AsInteger()));
  }
  etabs.Close();
  TZylClientDataSet& sel = SelectCDS();
  for (const QVariant& e : liste) {
    const QString condEtab = e.isNull() ? S(" and etablissement is null") : S(" and etablissement=") + N(e.toInt());
    int id = sel.GetSQLInteger(S("select ID from DIVISION where designation=") + QuotedStr(nom) + condEtab);
    if (id == 0) {
      id = ServeurRDM() ? ServeurRDM()->GetNewId(S("DIVISION")).toInt()
                        : CalculSoldes()->CDMMonnaie()->GetID(S("DIVISION"));
      if (e.isNull())
        ExecuterSQL(S("insert into DIVISION (ID,designation) values (") + N(id) + S(",") + QuotedStr(nom) + S(")"));
      else
        ExecuterSQL(S("insert into DIVISION (ID,designation,etablissement) values (") + N(id) + S(",") +
                    QuotedStr(nom) + S(",") + N(e.toInt()) + S(")"));
    }
    // Divisions whose name starts with TEMPO are excluded, in any case of letters, so those
    // already waiting are not moved again. The inner join also leaves out individuals without a
    // division.
    ExecuterSQL(S("update INDIVIDU set division = ") + N(id) + S(" where ") + statut +
                S(" ID in (select i.ID from INDIVIDU i  join DIVISION d on i.division=d.id  where (not "
                  "(upper(d.designation) like 'TEMPO%')) ") +
                (e.isNull() ? S(" and d.etablissement is null") : S(" and d.etablissement=") + N(e.toInt())) + S(")"));
  }
}
