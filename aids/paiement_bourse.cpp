/*
 * Pays one individual's scholarship lines, or only checks that they could be paid.
 * ChargerBeneficiaire fills Info with the payee. traiter then selects the lines, marks them,
 * distributes the totals over the wallets and writes the receipts through Verser and VerserFrais,
 * whose split lines come from ligneVentilation. Verifier and Payer both run traiter:
 * VerifierSeulement skips its writing steps, and the transaction around it undoes whatever a check
 * or a failed payment made. The three datasets are shared by these methods, scratch_ serving one
 * query at a time, so a result must be read out before the next call that uses it.
 */
#include "aids/paiement_bourse.h"
#include "aids/requete_aides.h"
#include "app/data/cdm.h"
#include "app/data/cdm2.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "finance/mouvements.h"
#include "finance/produits.h"
#include "finance/validation_mouvement.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/iban.h"
#include "foundation/common/text_routines.h"
#include "foundation/data/dataset_attachment.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/identifiers.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include "platform/db/colonne_existe.h"
#include <algorithm>

namespace {
// A column absent from the result and a null value both give an empty string.
QString texte(const DataSet& ds, const char* colonne) {
  const Field* f = ds.FindField(QString::fromLatin1(colonne));
  return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

// Zero counts as no reference, like null, so Verser leaves the matching FINANCES column unset.
std::optional<int> entierNonNul(const DataSet& ds, const char* colonne) {
  const Field* f = ds.FindField(QString::fromLatin1(colonne));
  if (!f || f->IsNull() || f->AsInteger() == 0) return std::nullopt;
  return f->AsInteger();
}

SqlConnection& connexion() {
  SqlConnection* c = GlobalSQLConnection();
  if (!c) throw Error(S("Aucune connexion à la base"));
  return *c;
}

// Without the central module the column is taken to exist, as there is no attachment to ask.
bool colonneFinances(const QString& colonne) {
  Tcdm* central = cdm();
  return !central || ColonneExiste(BoundAttachment(central->CDSBaseInfos), S("FINANCES"), colonne);
}
}  // namespace

// The order of the tests matters: AutreBourse wins whatever the code, then the individual's
// reduction line, whose code may lie outside the known ranges. With quotient_bourses4 at 11, code
// 1105 falls in 1101 to 1111 and gives 5; 1201 is above 1111, so the second base takes it and
// gives 1. A reductionIndividu of 0 means that he has no reduction line.
int TypeBoursePaiement(const TBourseDM::TLigne& ligne, int reductionIndividu) {
  if (ligne.AutreBourse) return AutreBourse;
  const int code = ligne.Bourse;
  if (reductionIndividu != 0 && code == reductionIndividu) return Reduction_bourse;
  if (code >= BourseNationale && code <= quotient_bourses4) return code;
  for (int base : {1100, 1200})
    if (code > base && code <= base + quotient_bourses4) return code - base;
  return AutreBourse;
}

bool TypeBourseDansTableau(const TArrayTypeBourse& types, int type) {
  return std::any_of(types.begin(), types.end(), [type](TTypeBourse t) { return int(t) == type; });
}

TPaiementBourse::TPaiementBourse(TCalculSoldes* calcul) : Calcul(calcul) {
  BindToGlobalConnection(scratch_);
  BindToGlobalConnection(finances_);
  BindToGlobalConnection(ventilation_);
  try {
    AncienneCreance = RequeteAides::Valeur(scratch_, S("select ON_ANCIENNE_CREANCE from PARAM_APPLI")).toInt() == 1;
  } catch (const std::exception&) {
    AncienneCreance = false;
  }
  // The quarter and the year are read once, here, and Verser picks the current wallets with them.
  // Unlike the setting above, a failure to read them leaves the constructor as an exception.
  Trimestre = RequeteAides::Valeur(scratch_, S("select TRIMESTRECOURANT from PARAMETRES_GENERAUX")).toInt();
  Annee = RequeteAides::Valeur(scratch_, S("select ANNEECOURANTE from PARAMETRES_GENERAUX")).toInt();
}

// Anomalies and Info are reset first, so nothing of the previous individual remains. The left
// joins keep the row of an individual who has no guardian, bank or mode: those fields stay empty
// and matter only if traiter finds something to pay him. An empty result therefore means that the
// individual himself was not found.
void TPaiementBourse::ChargerBeneficiaire(int individu) {
  Anomalies.clear();
  Info = TIndividuReglementInfo();
  // The scholarship payee is INDIVIDU.RESPONSABLE_BOURSE.
  RequeteAides::Ouvrir(scratch_,
                       S(" Select i.nom, i.prenom, r.*, m.type_regt, v.designation as DesignationDom, v.id as IDDom, "
                         " o.designation as DesOrganisme  from INDIVIDU i  left join RESPONSABLE r  on "
                         "i.responsable_bourse = r.id  left join VILLE v on v.id = r.domiciliation  left join "
                         "ORGANISME_BANCAIRE o on o.id = r.organisme  left join MODE_REGLEMENT m on m.id = r.mode  "
                         "where i.id = :ID"),
                       {{"ID", individu}});
  if (scratch_.IsEmpty()) {
    scratch_.Close();
    AjouterAnomaliePaiement(Info.Anomalies, TAnomaliePaiement::Individu_Manquant);
    Anomalies = Info.Anomalies;
    throw EPaiementBourse::Premiere(Anomalies);
  }
  Info.Individu = individu;
  Info.Nom = texte(scratch_, "NOM");
  Info.Prenom = texte(scratch_, "PRENOM");
  const Field* type = scratch_.FindField(S("TYPE_REGT"));
  Info.TypeRegt = type && !type->IsNull() ? type->AsInteger() : 3;
  Info.NomResponsable = texte(scratch_, "RESPONSABLE");
  Info.TireBeneficiaire = texte(scratch_, "TIRE_BENEFICIAIRE");
  Info.NumeroCompte = TIBAN::Nettoyer(texte(scratch_, "RIB"));
  Info.BIC = texte(scratch_, "BIC");
  Info.DesignationDomiciliation = texte(scratch_, "DESIGNATIONDOM");
  Info.Domiciliation = entierNonNul(scratch_, "IDDOM");
  Info.DesignationOrganisme = texte(scratch_, "DESORGANISME");
  Info.Organisme = entierNonNul(scratch_, "ORGANISME");
  Info.ModeReglement = entierNonNul(scratch_, "MODE");
  scratch_.Close();
}

bool TPaiementBourse::Verifier(int individu) {
  APayer = false;
  Individu = individu;
  SqlConnection& c = connexion();
  // What the computation makes on the way (a missing wallet) is not kept.
  const bool propre = !c.InTransaction();
  // Only a transaction opened here is rolled back below; one that the caller had open keeps its
  // earlier work and stays his to end.
  if (propre) c.StartTransaction();
  bool ok = true;
  try {
    ChargerBeneficiaire(individu);
    VerifierSeulement = true;
    traiter();
  } catch (const EPaiementBourse&) {
    // The anomalies are already filled in by whoever threw, so only the other exceptions add
    // Erreur_Traitement.
    ok = false;
  } catch (const std::exception&) {
    ok = false;
    AjouterAnomaliePaiement(Anomalies, TAnomaliePaiement::Erreur_Traitement);
  }
  VerifierSeulement = false;
  if (propre && c.InTransaction()) c.Rollback();
  return ok;
}

void TPaiementBourse::Payer(int individu) {
  Individu = individu;
  APayer = false;
  // Read before the transaction starts: an individual who cannot be found stops the payment before
  // any write.
  ChargerBeneficiaire(individu);
  VerifierSeulement = false;
  IdsTraites.clear();
  try {
    WriteGuard::run(connexion(), [&] { traiter(); });
  } catch (const EPaiementBourse&) {
    // Anomalies already names what is missing in the payment data, so no Erreur_Traitement is
    // added here.
    IdsTraites.clear();
    throw;
  } catch (const ERefusEcriture& e) {
    // This handler must stay ahead of the catch-all, which would otherwise take the refusal and
    // SurRefusEcriture would not see the refused row.
    IdsTraites.clear();
    AjouterAnomaliePaiement(Anomalies, TAnomaliePaiement::Erreur_Traitement);
    if (SurRefusEcriture) SurRefusEcriture(e.Refus);
    throw;
  } catch (...) {
    // The marks went with the rolled back transaction.
    IdsTraites.clear();
    AjouterAnomaliePaiement(Anomalies, TAnomaliePaiement::Erreur_Traitement);
    throw;
  }
}

QStringList TPaiementBourse::GetLignesAnomalies() const {
  QStringList lignes;
  for (TAnomaliePaiement a : Anomalies)
    lignes << PadGauche(Info.Badge, 6, QLatin1Char(' ')) + QLatin1Char(' ') +
                  PadDroite(Info.GetNomPrenom(), 25, QLatin1Char(' ')) + S(" :") + NomAnomaliePaiement(a);
  return lignes;
}

void TPaiementBourse::traiter() {
  if (!Calcul) throw Error(S("Aucun calcul des soldes"));
  // One date serves both the marks in BOURSES and the receipts.
  DatePaiement = DateTime::today();
  // 1. His wallets and the quarter's lines, not distributed yet.
  Calcul->ChargerPorteMonnaies(Individu);
  TBourseDM& bourses = *Calcul->BourseDM();

  // 2. The chosen lines.
  ADeduire = DeductionForcee = AVerser = Money();
  IdsTraites.clear();
  const int reduction = bourses.UseReduction() ? bourses.BourseIndiv.ReductionBoursesDef : 0;
  QList<TBourseDM::TLigne> choisies;
  for (const TBourseDM::TLigne& l : bourses.LignesCalculees) {
    // Skipping the lines already processed is what keeps a second payment from paying them again.
    if (!l.Actif || l.Traiter) continue;
    const bool choisie = TypeBourseDansTableau(TypesChoisis, TypeBoursePaiement(l, reduction));
    if (l.ParamPaye) {
      if (!choisie) continue;
      AVerser += l.ParamMontant;
    } else {
      // Deducted lines depend on TraiterDeductions alone; the chosen kinds restrict them only when
      // DeductionsParType is set.
      if (!TraiterDeductions || (DeductionsParType && !choisie)) continue;
      ADeduire += l.ParamMontant;
      // A forced deduction counts in both totals: with 30.00 forced and 20.00 not, ADeduire is
      // 50.00 and DeductionForcee 30.00.
      if (l.ForcerDeduction) DeductionForcee += l.ParamMontant;
    }
    choisies << l;
  }

  // 3. The marks.
  if (!VerifierSeulement) marquerLignes(choisies);

  // 4. The distribution of the chosen lines only.
  Calcul->Ventiler({AVerser, DeductionForcee, ADeduire});
  const Tventilation& v = *Calcul->Ventilation();

  // 5. Whatever goes to the payee, to the cent, needs his payment data.
  APayer = v.GetMontantAVerser() > Money();
  if (APayer) {
    try {
      // This check comes after the marks, so when it throws during a payment, the marks are undone
      // by the rollback in Payer.
      Info.Verifier(true, false);
    } catch (const EPaiementBourse&) {
      Anomalies = Info.Anomalies;
      throw EPaiementBourse(S("Informations de paiement manquantes"));
    }
  }
  if (VerifierSeulement) return;

  // 7. The receipts.
  const Money forfait = ArrondiMonetaire(v.BoursesForfait);
  const Money ticket = ArrondiMonetaire(v.BoursesTicket);
  const Money frais = ArrondiMonetaire(v.BoursesFrais);
  const Money paye = v.GetMontantAVerser();
  if (forfait > Money()) Verser(8, 1, 1, forfait);
  if (ticket > Money()) Verser(8, 1, 2, ticket);
  if (frais > Money()) VerserFrais(frais);
  if (paye > Money()) Verser(5, 0, 0, paye);
}

// An other scholarship has its own BOURSES row and is marked by Id. A computed line is looked up
// by its code among the stored ones, and a row is inserted when there is none, so that it too
// counts as processed next time.
void TPaiementBourse::marquerLignes(const QList<TBourseDM::TLigne>& lignes) {
  TBourseDM& bourses = *Calcul->BourseDM();
  const QVariant date = QVariant::fromValue(DatePaiement);
  for (const TBourseDM::TLigne& l : lignes) {
    int id = 0;
    if (l.AutreBourse) {
      id = l.Id;
      RequeteAides::Executer(scratch_, S("update BOURSES set TRAITER = 1, DATE_TRAITEMENT = :D where ID = :ID"),
                             {{"D", date}, {"ID", id}});
    } else {
      // An invalid montant means "leave the stored amount alone": a line computed at 0.00 over a
      // stored 12.00 is marked and keeps 12.00. RemisePrincipe is the exception, its zero being
      // written. An inserted row has nothing to keep and gets zero.
      const QVariant montant =
          (!l.ParamMontant.isZero() || l.Bourse == RemisePrincipe) ? QVariant::fromValue(l.ParamMontant) : QVariant();
      if (const TBourseDM::TLigne* s = bourses.TrouverLigneStockee(l.Bourse)) {
        id = s->Id;
        if (montant.isValid())
          RequeteAides::Executer(
              scratch_, S("update BOURSES set TRAITER = 1, DATE_TRAITEMENT = :D, MONTANT = :M where ID = :ID"),
              {{"D", date}, {"M", montant}, {"ID", id}});
        else
          RequeteAides::Executer(scratch_,
                                 S("update BOURSES set TRAITER = 1, DATE_TRAITEMENT = :D where ID = :ID"),
                                 {{"D", date}, {"ID", id}});
      } else {
        id = Identifiers::GetNewId(scratch_, S("BOURSES")).toInt();
        RequeteAides::Executer(
            scratch_,
            S("insert into BOURSES (ID, INDIVIDU, BOURSE, PAYE, ACTIF, AUTRE_BOURSE, TRAITER, DATE_TRAITEMENT, MONTANT)"
              " values (:ID, :I, :B, :P, 1, 0, 1, :D, :M)"),
            {{"ID", id},
             {"I", Individu},
             {"B", l.Bourse},
             {"P", l.ParamPaye ? 1 : 0},
             {"D", date},
             {"M", montant.isValid() ? montant : QVariant::fromValue(Money())}});
      }
    }
    IdsTraites << QString::number(id);
  }
}

void TPaiementBourse::Verser(int typeEnreg, int service, int sousService, Money montant, int porteMonnaie,
                             int pmFraisDetail) {
  // The query on id 0 is there to open an empty dataset with the table's columns. Reopening when
  // rows are present drops those of an interrupted receipt, so that only the current one is
  // validated.
  if (!finances_.Active() || finances_.RecordCount() > 0) finances_.OpenSQL(S(" select * from FINANCES where id = 0"));
  if (!ventilation_.Active() || ventilation_.RecordCount() > 0)
    ventilation_.OpenSQL(S(" select * from VENTILATION where ID = 0"));
  const DateTime date = DatePaiement.isNull() ? DateTime::today() : DatePaiement;
  // Must be set before any split line, since ligneVentilation links its row to the receipt through
  // IdFinances.
  IdFinances = Identifiers::GetNewId(scratch_, S("FINANCES")).toInt();
  finances_.Append();
  finances_.FieldByName(S("ID")).SetAsInteger(IdFinances);
  finances_.FieldByName(S("INDIVIDU")).SetAsInteger(Individu);
  finances_.FieldByName(S("NOM_PRENOM")).SetAsString(Info.GetNomPrenom());
  finances_.FieldByName(S("DATE_ENCAISSEMENT")).SetAsDateTime(date);
  finances_.FieldByName(S("RECU")).SetAsInteger(0);
  finances_.FieldByName(S("TYPE_ENREG")).SetAsInteger(typeEnreg);
  finances_.FieldByName(S("MONTANT")).SetAsMoney(montant);
  // Only the payee's receipt carries a payment mode and bank data; the transfers to wallets leave
  // these columns unset.
  if (typeEnreg == 5) {
    if (Info.ModeReglement) finances_.FieldByName(S("MODE")).SetAsInteger(*Info.ModeReglement);
    finances_.FieldByName(S("TIRE")).SetAsString(Info.GetBeneficiaire());
    if (!Info.NumeroCompte.isEmpty()) finances_.FieldByName(S("RIB")).SetAsString(Info.NumeroCompte);
    if (!Info.BIC.isEmpty() && colonneFinances(S("BIC"))) finances_.FieldByName(S("BIC")).SetAsString(Info.BIC);
    if (Info.Domiciliation) finances_.FieldByName(S("COMPENSATION")).SetAsInteger(*Info.Domiciliation);
    if (Info.Organisme) finances_.FieldByName(S("ORGANISME")).SetAsInteger(*Info.Organisme);
  }
  finances_.Post();

  // reste is the part of the receipt without a split line yet. Old debts take from it first and
  // the wallet below gets the remainder, so the lines add up to a positive montant.
  Money reste = montant;
  if (AncienneCreance && service == 1) {
    // Older debts first: each closed balance less what this receipt already
    // put on the older ones.
    RequeteAides::Ouvrir(scratch_,
                         S("select SOLDECLOTURER, ID from PORTE_MONNAIE where individu = :I and service = 1 and "
                           "sous_service = :SS and ISCLOTURER = 1 and SOLDECLOTURER < 0 order by annee, trimestre"),
                         {{"I", Individu}, {"SS", sousService}});
    // The balances are copied out because ligneVentilation uses scratch_ again to get its new ids.
    QList<std::pair<Money, int>> clotures;
    for (scratch_.First(); !scratch_.Eof(); scratch_.Next())
      clotures << std::pair{scratch_.Fields(0).AsMoney(), scratch_.Fields(1).AsInteger()};
    scratch_.Close();
    Money applique;
    for (const auto& [solde, id] : clotures) {
      if (reste <= Money()) break;
      // Each closed balance is corrected by what this receipt already paid. With balances of -30
      // then -50 and 100 to place, the first takes 30, the second -50 + 30 = -20 takes 20, and 50
      // is left. With 25, the first takes it all and the loop stops. A balance of -20 after the
      // -30 would come to 10 and be skipped.
      const Money d = solde + applique;
      if (d >= Money()) continue;
      const Money part = std::min(-d, reste);
      ligneVentilation(id, part, service, 0);
      applique += part;
      reste -= part;
    }
  }
  if (reste > Money()) {
    int pm = porteMonnaie;
    if (pm == 0) {
      TCDMMonnaie* monnaie = Calcul ? Calcul->CDMMonnaie() : nullptr;
      if (!monnaie) throw Error(S("Aucun module des porte-monnaies"));
      pm = monnaie->GetIDPorteMonnaie(Individu, service, Annee, service == 2 ? 0 : Trimestre, sousService);
    }
    ligneVentilation(pm, reste, service, pmFraisDetail);
  }
  PreparerMouvement(finances_);
  ValiderMouvement(finances_, ventilation_, false);
  finances_.Close();
  ventilation_.Close();
}

// Needs the receipt's IdFinances and an open ventilation_, both prepared by Verser. Only service
// 2, the fees, fills PM_FRAIS_DETAIL.
void TPaiementBourse::ligneVentilation(int porteMonnaie, Money montant, int service, int pmFraisDetail) {
  IdVentilation = Identifiers::GetNewId(scratch_, S("VENTILATION")).toInt();
  ventilation_.Append();
  ventilation_.FieldByName(S("ID")).SetAsInteger(IdVentilation);
  ventilation_.FieldByName(S("ENCAISSEMENT")).SetAsInteger(IdFinances);
  ventilation_.FieldByName(S("PORTE_MONNAIE")).SetAsInteger(porteMonnaie);
  ventilation_.FieldByName(S("MONTANT")).SetAsMoney(montant);
  ventilation_.FieldByName(S("PRELEVEMENT")).SetAsInteger(0);
  ventilation_.FieldByName(S("VENTIL_ON")).SetAsInteger(service == 2 ? 0 : 2);
  if (service == 2) {
    int detail = pmFraisDetail;
    if (detail == 0) {
      TCDMMonnaie* monnaie = Calcul ? Calcul->CDMMonnaie() : nullptr;
      if (!monnaie) throw Error(S("Aucun module des porte-monnaies"));
      // With no line given, the detail is requested with fee link 0, so the amount is tied to the
      // fees wallet but to no particular fee.
      detail = monnaie->GetIDPMFraisDetail(0, porteMonnaie);
    }
    ventilation_.FieldByName(S("PM_FRAIS_DETAIL")).SetAsInteger(detail);
  }
  ventilation_.Post();
}

// With 30 and 20 owed, 50 pays each line, 60 also leaves 10 for the wallet, and 40 goes whole to
// the wallet, as it does not cover both lines. A single line owed takes a partial amount: 15
// against 20 puts 15 on it.
void TPaiementBourse::VerserFrais(Money montant) {
  TCDM2* central = CDM2();
  if (!central) throw Error(S("Aucun module central des finances"));
  const auto toutes = central->ListePMFraisDetail(Individu, false);
  // These pointers refer to objects held by toutes, which must live as long as the list.
  QList<const TPMFraisDetail*> dues;
  Money du;
  for (const auto& l : toutes) {
    // A negative balance is money owed; lines without a fee link, inactive or settled are left
    // out.
    if (l->FraisLien == 0 || !l->Actif || l->Solde() >= Money()) continue;
    dues << l.get();
    du += -l->Solde();
  }
  Money reste = montant;
  if (!dues.isEmpty() && (montant >= du || dues.size() == 1)) {
    for (const TPMFraisDetail* l : dues) {
      if (reste <= Money()) break;
      const Money part = std::min(reste, -l->Solde());
      int detail = l->PMFraisDetail;
      // The fee's line, made when missing; one another workstation made
      // since the list was read is the line.
      if (detail == 0) {
        TCDMMonnaie* monnaie = Calcul ? Calcul->CDMMonnaie() : nullptr;
        if (!monnaie) throw Error(S("Aucun module des porte-monnaies"));
        detail = monnaie->GetIDPMFraisDetail(l->FraisLien, l->PorteMonnaie);
      }
      // Each fee line gets its own receipt, so IdFinances ends on the last one written.
      Verser(8, 2, 0, part, l->PorteMonnaie, detail);
      reste -= part;
    }
  }
  if (reste > Money()) Verser(8, 2, 0, reste);
}
