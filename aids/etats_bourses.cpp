/*
 * Builds the scholarship reports: a general statement computed person by person, and the SQL texts
 * and sort choices of the simpler lists. Calculer runs TCalculSoldes on the people its query finds
 * and stores the outcome in Lignes, Echelons, NbreParts and AvecEchelon; Trier, Variables and the
 * two Remplir methods then work on that stored result, so they come after it. Computations go
 * through sansEcrire, which undoes their database writes, while two guards change flags of the
 * shared modules and put them back. The free functions below give per-person variables or query
 * texts; the sort lists that use column numbers depend on the column order of those queries.
 */
#include "aids/etats_bourses.h"
#include "aids/bourse_dm.h"
#include "aids/requete_aides.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "finance/porte_monnaie.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/constants.h"
#include "foundation/common/sql_helpers.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/table_lignes.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/client_dataset.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include <algorithm>

namespace {
// Left joins, so that a person without establishment, division or regime stays in the lists.
const QString kJointures = QStringLiteral(
    " left join ETABLISSEMENT on ETABLISSEMENT.id = INDIVIDU.etablissement left join DIVISION on DIVISION.id = "
    "INDIVIDU.division left join REGIME on REGIME.id = INDIVIDU.regime ");
// INDIVIDU.id must stay first: Calculer reads it as Fields(0). Both halves of the UNION in Requete
// share this list, which keeps their columns matching.
const QString kColonnes = QStringLiteral(
    "SELECT INDIVIDU.id, INDIVIDU.badge, INDIVIDU.nom, INDIVIDU.prenom, ETABLISSEMENT.code as etb, "
    "DIVISION.designation as division, REGIME.designation as regime ");

// A missing column and a null value both give an empty text, so callers need no test of their own.
QString texte(const DataSet& ds, const char* colonne) {
  const Field* f = ds.FindField(QString::fromLatin1(colonne));
  return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

// Runs the computation in a transaction rolled back at its end: a report
// writes nothing, not even the wallet rows a computation makes.
// An individual with other scholarships alone gets his lines computed as a
// holder's: the scholarship record this makes goes with the rollback.
class BourseIndivProvisoire {
public:
  // Dereferences BourseDM(), so CreerModules must have run on calcul before this guard is built.
  explicit BourseIndivProvisoire(TCalculSoldes& calcul) : bourses_(*calcul.BourseDM()) {
    // The former value is kept rather than assumed false, so a guard inside another one gives back
    // what it found.
    avant_ = bourses_.CreerBourseIndivManquante;
    bourses_.CreerBourseIndivManquante = true;
  }
  // Runs on an exception too, so a failed computation does not leave the flag raised for the next
  // user of the module.
  ~BourseIndivProvisoire() { bourses_.CreerBourseIndivManquante = avant_; }

private:
  // A reference: the TCalculSoldes must outlive the guard.
  TBourseDM& bourses_;
  bool avant_ = false;
};

// The missing wallets are read as empty, not made: a wallet made here would
// go with the rollback, but its id would stay taken.
template <class F>
void sansEcrire(TCalculSoldes& calcul, F&& f) {
  // Restores CreerManquants on every way out of sansEcrire. It is declared before the transaction
  // starts, so the flag comes back only after the rollback. Without a wallet module the pointer is
  // null and nothing is touched.
  struct SansPorteMonnaie {
    TCDMMonnaie* monnaie;
    bool avant;
    ~SansPorteMonnaie() {
      if (monnaie) monnaie->CreerManquants = avant;
    }
  } sansPorteMonnaie{calcul.CDMMonnaie(), calcul.CDMMonnaie() ? calcul.CDMMonnaie()->CreerManquants : true};
  // Lowered only now that the guard holds the former value; the other way round, false would be
  // what gets restored.
  if (sansPorteMonnaie.monnaie) sansPorteMonnaie.monnaie->CreerManquants = false;
  SqlConnection* c = GlobalSQLConnection();
  // A transaction is opened only if none is running. One that the caller opened is neither started
  // nor rolled back here: its end stays with the caller.
  const bool propre = c && !c->InTransaction();
  if (propre) c->StartTransaction();
  try {
    f();
  } catch (...) {
    // Tested again because f may itself have ended the transaction.
    if (propre && c->InTransaction()) c->Rollback();
    // The original error goes on to the caller once the database is back as it was.
    throw;
  }
  // Success ends in a rollback as well. The results survive it because they are held in memory by
  // the modules and the caller's variables.
  if (propre && c->InTransaction()) c->Rollback();
}
}  // namespace

// The modules are made at once because Requete and Calculer dereference BourseDM() without testing
// it.
TEtatBoursesGenerale::TEtatBoursesGenerale() : calcul_(std::make_unique<TCalculSoldes>()) {
  calcul_->CreerModules();
}
// Defined here, where TCalculSoldes is a complete type, as the unique_ptr needs in order to delete
// it.
TEtatBoursesGenerale::~TEtatBoursesGenerale() = default;

QString TEtatBoursesGenerale::Modele(bool totaux) {
  return totaux ? S("Bourses\\TotalBourses.frf") : S("Bourses\\Generale.frf");
}

// Joins the holders (BOURSE_INDIV) to the people with other scholarships (BOURSES with
// AUTRE_BOURSE = 1). UNION drops identical rows, so someone in both halves normally comes out
// once. GetWhereBoursier has to bring its own "where", since the conditions added after it begin
// with "and". There is no "order by": Trier sorts the computed rows.
QString TEtatBoursesGenerale::Requete(const QString& selection, const QString& echelonTaux) {
  // The condition is appended without parentheses, so a selection with an "or" at its top level
  // must bring its own. A blank one adds nothing.
  const QString et = selection.trimmed().isEmpty() ? QString() : S(" and ") + selection;
  // This condition may name BOURSE_INDIV, which the second half of the query does not otherwise
  // read; that half joins the table only when the text is not blank.
  const QString etEchelon = echelonTaux.trimmed().isEmpty() ? QString() : S(" and ") + echelonTaux;
  return kColonnes + S(" FROM BOURSE_INDIV left join INDIVIDU on INDIVIDU.id = BOURSE_INDIV.individu ") + kJointures +
         calcul_->BourseDM()->GetWhereBoursier() + et + etEchelon + S(" UNION ") + kColonnes +
         S(" FROM BOURSES left join INDIVIDU on INDIVIDU.id = BOURSES.individu ") + kJointures +
         (etEchelon.isEmpty() ? QString() : S(" left join BOURSE_INDIV on BOURSE_INDIV.individu = INDIVIDU.id ")) +
         S("WHERE (BOURSES.AUTRE_BOURSE = 1) ") + et + etEchelon;
}

// Starts from empty results, so the same object can be computed again with another selection. A
// person gets a row even if all the amounts are zero.
void TEtatBoursesGenerale::Calculer(const QString& selection, const QString& echelonTaux) {
  Lignes.clear();
  Echelons.clear();
  NbreParts = 0;
  AvecEchelon = false;
  TBourseDM& bourses = *calcul_->BourseDM();
  // Loads the parameters before UseEchelon and the query text depend on them.
  bourses.AssurerParametres();
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  if (bourses.UseEchelon()) {
    ds.OpenSQL(S("select id from BOURSE_ECHELON where id <> 0 order by id"));
    // One totals row per echelon, made before any person is read, so an echelon nobody holds still
    // shows with zeros. Id 0 is left out by the query.
    for (ds.First(); !ds.Eof(); ds.Next()) Echelons << TEchelonSomme{ds.Fields(0).AsInteger()};
    ds.Close();
  }
  BourseIndivProvisoire provisoire(*calcul_);
  sansEcrire(*calcul_, [&] {
    ds.OpenSQL(Requete(selection, echelonTaux));
    QList<int> vus;
    for (ds.First(); !ds.Eof(); ds.Next()) {
      const int id = ds.Fields(0).AsInteger();
      // UNION only removes rows equal in every column; this keeps one line per person whatever the
      // other columns hold.
      if (vus.contains(id)) continue;
      vus << id;
      TLigneBoursesGenerale l;
      l.Badge = texte(ds, "BADGE");
      l.Nom = texte(ds, "NOM");
      l.Prenom = texte(ds, "PRENOM");
      l.Etb = texte(ds, "ETB");
      l.Division = texte(ds, "DIVISION");
      l.Regime = texte(ds, "REGIME");
      // Must come before the reads below: BourseIndiv, Ventilation, the frais wallet and
      // LignesCalculees all hold the results of the last person computed.
      calcul_->CalculSoldeIndividu(id);
      const TBourseDM::TBourseIndivValeurs& bi = bourses.BourseIndiv;
      // Without a scholarship record the days, remise and repeat mark keep their defaults.
      if (bi.Existe) {
        l.NJours = bi.Jours;
        if (bi.Redoublant) l.Redoublant = S("Redoublant");
        l.TauxRemise = bi.RemisePrincipe;
      }
      if (const Tventilation* v = calcul_->Ventilation()) {
        // Only the amount to pay is rounded; the deducted amounts are taken as the computation
        // gives them.
        l.APayer = ArrondiMonetaire(v->GetBoursesVersees());
        l.DeduitForfait = v->BoursesForfait;
        l.DeduitTicket = v->BoursesTicket;
      }
      if (const TPorteMonnaieFrais* frais = calcul_->GetPorteMonnaieFrais())
        l.DeduitFrais = frais->GetBoursesTotal();
      for (const TBourseDM::TLigne& b : bourses.LignesCalculees) {
        if (!b.Actif) continue;
        // Chosen once per line and used twice below: for other scholarships and for codes the
        // switch does not know. ParamPaye sends the amount to AutrePaye, otherwise to AutreDeduit.
        Money& autre = b.ParamPaye ? l.AutrePaye : l.AutreDeduit;
        if (b.AutreBourse) {
          autre += b.ParamMontant;
          continue;
        }
        // Amounts are added, not assigned, so two active lines of one code sum up: 40.00 and 15.00
        // give 55.00.
        switch (TRappelBourses::DecoderCode(b.Bourse).Code) {
          case BourseNationale: l.BourseNationale += b.ParamMontant; break;
          case RemisePrincipe: l.Remise += b.ParamMontant; break;
          case PrimeQualification: l.Qualif += b.ParamMontant; break;
          case PrimeEquipement: l.Equipement += b.ParamMontant; break;
          case PrimeEntree:
            l.Entree += b.ParamMontant;
            // Types other than 1, 2 and 3 leave the label unchanged while their amount still
            // counts. With several such lines, the last known type gives the label.
            if (b.TypePrimeEntree == 1) l.TypePrimeEntree = S("Sec.");
            else if (b.TypePrimeEntree == 2) l.TypePrimeEntree = S("Prem.");
            else if (b.TypePrimeEntree == 3) l.TypePrimeEntree = S("Term.");
            break;
          case BourseMerite: l.Merite += b.ParamMontant; break;
          case PrimeInternat: l.Internat += b.ParamMontant; break;
          // An unknown code still reaches the report, among the other scholarships, instead of
          // dropping out of the totals.
          default: autre += b.ParamMontant;
        }
      }
      // Echelon comes before parts, and parts before rate. Echelon 3 with 2 parts prints "E3" and
      // adds nothing to NbreParts; 2 parts without echelon print "2" and add 2; a rate of 30 alone
      // prints "T30".
      if (bi.Existe && bi.Echelon >= 1) {
        l.Parts = S("E") + QString::number(bi.Echelon);
        l.Echelon = bi.Echelon;
        l.EchelonIsSup0 = true;
        AvecEchelon = true;
        // Without the echelons in use there is no totals row to count in.
        for (TEchelonSomme& e : Echelons) {
          if (e.Id != bi.Echelon) continue;
          // The holder is counted even when his BourseNationale is zero, whereas the merit and
          // boarding counts below rise only for an amount above zero.
          ++e.Nombre;
          e.Montant += l.BourseNationale;
          if (l.Merite > Money()) e.MeriteMontant += l.Merite, ++e.MeriteNombre;
          if (l.Internat > Money()) e.InternatMontant += l.Internat, ++e.InternatNombre;
        }
      } else if (bi.Existe && bi.Part >= 1) {
        l.Parts = QString::number(bi.Part);
        NbreParts += bi.Part;
      } else if (bi.Existe && bi.Taux > 0) {
        l.Parts = S("T") + QString::number(bi.Taux);
      }
      Lignes << l;
    }
    // Closed inside the lambda, so the query is finished before sansEcrire rolls back.
    ds.Close();
  });
}

// Sorts Lignes in place; tri is the position of the choice in Tris, and any number other than 1, 2
// or 3 sorts by name. Equal keys keep their previous order.
void TEtatBoursesGenerale::Trier(int tri) {
  auto cle = [tri](const TLigneBoursesGenerale& l) {
    // The \x01 separator is lower than any printable character, so a short name precedes a longer
    // one that starts with it: DURAND Zoé comes before DURANDEAU Alice.
    const QString nom = l.Nom.toUpper() + QLatin1Char('\x01') + l.Prenom.toUpper();
    switch (tri) {
      // Zeros on the left make numeric badges sort by value: "9" comes before "10", which plain
      // text order would reverse.
      case 1: return l.Badge.rightJustified(20, QLatin1Char('0')) + QLatin1Char('\x01') + nom;
      case 2: return l.Division.toUpper() + QLatin1Char('\x01') + nom;
      case 3: return l.Regime.toUpper() + QLatin1Char('\x01') + nom;
      default: return nom;
    }
  };
  std::stable_sort(Lignes.begin(), Lignes.end(),
                   [&](const TLigneBoursesGenerale& a, const TLigneBoursesGenerale& b) { return cle(a) < cle(b); });
}

// Gives the template its variables. Those of an echelon end in its id, as NE3 and TotalE3 for
// echelon 3, and the same names without a number hold the sums over all echelons.
QVariantMap TEtatBoursesGenerale::Variables(const QString& tri, const QString& selections) const {
  QVariantMap v;
  // If nobody has an echelon, these variables are absent rather than zero; the "echelon" variable
  // below tells the template which case applies.
  if (AvecEchelon) {
    TEchelonSomme total;
    for (const TEchelonSomme& e : Echelons) {
      const QString n = QString::number(e.Id);
      v[S("NE") + n] = e.Nombre;
      v[S("TotalE") + n] = QVariant::fromValue(e.Montant);
      v[S("NEM") + n] = e.MeriteNombre;
      v[S("TotalEM") + n] = QVariant::fromValue(e.MeriteMontant);
      v[S("NEI") + n] = e.InternatNombre;
      v[S("TotalEI") + n] = QVariant::fromValue(e.InternatMontant);
      total.Nombre += e.Nombre;
      total.Montant += e.Montant;
      total.MeriteNombre += e.MeriteNombre;
      total.MeriteMontant += e.MeriteMontant;
      total.InternatNombre += e.InternatNombre;
      total.InternatMontant += e.InternatMontant;
    }
    v[S("NE")] = total.Nombre;
    v[S("TotalE")] = QVariant::fromValue(total.Montant);
    v[S("NEM")] = total.MeriteNombre;
    v[S("TotalEM")] = QVariant::fromValue(total.MeriteMontant);
    v[S("NEI")] = total.InternatNombre;
    v[S("TotalEI")] = QVariant::fromValue(total.InternatMontant);
  }
  v[S("NbreParts")] = NbreParts;
  v[S("echelon")] = AvecEchelon ? 1 : 0;
  v[S("Tri")] = S("Tri : ") + tri;
  v[S("Selections")] = selections;
  return v;
}

// The order matters: Trier takes the position in this list as its tri, 0 for the name up to 3 for
// the regime. The second texts name fields of the table RemplirResultat builds.
QList<std::pair<QString, QString>> TEtatBoursesGenerale::Tris() {
  return {{S("Nom/Prénom"), S("nom;prenom")},
          {S("Badge"), S("badge;nom;prenom")},
          {S("Division"), S("division;nom;prenom")},
          {S("Régime"), S("regime;nom;prenom")}};
}

// Copies Lignes, in their current order, into a table for the report; call Trier first if the
// order matters.
void TEtatBoursesGenerale::RemplirResultat(ClientDataSet& r) const {
  // The table is closed and its definitions cleared so that a second call does not add the same
  // fields twice.
  r.Close();
  r.FieldDefs().Clear();
  for (const char* t : {"ID", "BADGE", "NOM", "PRENOM", "REDOUBLANT", "ETB", "DIVISION", "REGIME"})
    r.FieldDefs().Add(S(t), FieldType::String, 60);
  r.FieldDefs().Add(S("NJOURS"), FieldType::Integer);
  r.FieldDefs().Add(S("TAUXREMISE"), FieldType::Integer);
  r.FieldDefs().Add(S("PARTS"), FieldType::String, 10);
  const char* montants[] = {"BourseNationale", "Remise", "Entree", "Qualif", "Internat", "Equipement", "Merite",
                            "DeduitForfait", "DeduitTicket", "DeduitFrais", "APayer"};
  for (const char* m : montants) r.FieldDefs().Add(S(m), FieldType::Money);
  r.FieldDefs().Add(S("TypePrimeEntree"), FieldType::String, 10);
  r.FieldDefs().Add(S("AutrePaye"), FieldType::Money);
  r.FieldDefs().Add(S("AutreDeduit"), FieldType::Money);
  r.FieldDefs().Add(S("Echelon"), FieldType::Integer);
  r.FieldDefs().Add(S("EchelonIsSup0"), FieldType::Integer);
  // All fields must be declared by now, as the table takes its structure from the definitions.
  r.CreateDataSet();
  for (const TLigneBoursesGenerale& l : Lignes) {
    r.Append();
    auto texte = [&](const char* f, const QString& v) { r.FieldByName(S(f)).SetAsString(v); };
    auto montant = [&](const char* f, Money v) { r.FieldByName(S(f)).SetAsMoney(v); };
    texte("BADGE", l.Badge);
    texte("NOM", l.Nom);
    texte("PRENOM", l.Prenom);
    texte("REDOUBLANT", l.Redoublant);
    texte("ETB", l.Etb);
    texte("DIVISION", l.Division);
    texte("REGIME", l.Regime);
    r.FieldByName(S("NJOURS")).SetAsInteger(l.NJours);
    r.FieldByName(S("TAUXREMISE")).SetAsInteger(l.TauxRemise);
    texte("PARTS", l.Parts);
    montant("BourseNationale", l.BourseNationale);
    montant("Remise", l.Remise);
    montant("Entree", l.Entree);
    montant("Qualif", l.Qualif);
    montant("Internat", l.Internat);
    montant("Equipement", l.Equipement);
    montant("Merite", l.Merite);
    montant("DeduitForfait", l.DeduitForfait);
    montant("DeduitTicket", l.DeduitTicket);
    montant("DeduitFrais", l.DeduitFrais);
    montant("APayer", l.APayer);
    texte("TypePrimeEntree", l.TypePrimeEntree);
    montant("AutrePaye", l.AutrePaye);
    montant("AutreDeduit", l.AutreDeduit);
    r.FieldByName(S("Echelon")).SetAsInteger(l.Echelon);
    r.FieldByName(S("EchelonIsSup0")).SetAsInteger(l.EchelonIsSup0 ? 1 : 0);
    r.Post();
  }
  // Appending leaves the cursor on the last row; readers are to start from the first.
  r.First();
}

void TEtatBoursesGenerale::RemplirEchelons(ClientDataSet& e) const {
  RemplirTable(e,
               {{"id", FieldType::Integer},
                {"montant", FieldType::Money},
                {"nombre", FieldType::Integer},
                {"merite_montant", FieldType::Money},
                {"merite_nombre", FieldType::Integer},
                {"internat_montant", FieldType::Money},
                {"internat_nombre", FieldType::Integer}},
               Echelons, [](const TEchelonSomme& s) {
                 // The values follow the order of the columns declared above; a column added there
                 // needs its value at the same place here.
                 return QVariantList{s.Id, QVariant::fromValue(s.Montant), s.Nombre, QVariant::fromValue(s.MeriteMontant),
                                     s.MeriteNombre, QVariant::fromValue(s.InternatMontant), s.InternatNombre};
               });
}

// Computes one person and gives the remise's base label, rate and amount. The results are read
// after the rollback, which undoes the database but not the objects in calcul.
QVariantMap VariablesRemisePrincipe(TCalculSoldes& calcul, int individu) {
  QVariantMap v;
  calcul.CreerModules();
  BourseIndivProvisoire provisoire(calcul);
  sansEcrire(calcul, [&] { calcul.CalculSoldeIndividu(individu); });
  const TRemisePrincipe* r = calcul.RemisePrincipe();
  // When no remise was computed, a default object stands in, so the three variables are still set.
  TRemisePrincipe copie = r ? *r : TRemisePrincipe();
  const bool ticket = copie.MontantTicket > Money();
  const bool forfait = copie.Montant > Money();
  // Neither amount bears the remise: no base (never the previous row's).
  v[S("Base")] = ticket && forfait ? S("forfait et ticket")
                 : ticket         ? S("consommé ticket")
                 : forfait        ? S("montant forfait")
                                  : QString();
  v[S("RemisePerCent")] = copie.Taux;
  v[S("RemiseValue")] = QVariant::fromValue(copie.GetMontantRemise());
  return v;
}

// Same path as VariablesRemisePrincipe, for the amounts to pay out and already deducted. Without a
// Ventilation both are zero, so the template still finds its variables; only Apayer is rounded.
QVariantMap VariablesBoursesATraiter(TCalculSoldes& calcul, int individu) {
  QVariantMap v;
  calcul.CreerModules();
  BourseIndivProvisoire provisoire(calcul);
  sansEcrire(calcul, [&] { calcul.CalculSoldeIndividu(individu); });
  const Tventilation* t = calcul.Ventilation();
  v[S("Apayer")] = QVariant::fromValue(t ? ArrondiMonetaire(t->GetMontantAVerser()) : Money());
  v[S("Deduit")] = QVariant::fromValue(t ? t->GetTotalBoursesVentilees() : Money());
  return v;
}

// Lists the people who have an active, untreated other scholarship or who are holders. The tests
// use "exists", so several scholarships do not repeat the person.
QString RequeteBoursesATraiter(TBourseDM& bourses, const QString& selection, const QString& ordre) {
  bourses.AssurerParametres();
  // This text may grow an "or" below. The query puts it within the parentheses opened after its
  // "where", so the selection applies to every alternative and not to the last one alone.
  QString boursier = S("exists (select 1 from BOURSE_INDIV where BOURSE_INDIV.INDIVIDU = INDIVIDU.ID and ") +
                     SQLConditionBoursier(bourses.UseQuotientBourse, false, bourses.UseEchelon()) + S(")");
  // With reductions in use, a record whose reduction definition is above 0 is enough to make the
  // person a holder.
  if (bourses.UseReduction())
    boursier += S(" or exists (select 1 from BOURSE_INDIV join BOURSES_DEF BD on BD.ID = "
                  "BOURSE_INDIV.REDUCTION_BOURSES_DEF where BOURSE_INDIV.INDIVIDU = INDIVIDU.ID and BD.REDUCTION > 0)");
  // The lists' conditions name the tables: so does the query.
  return S("select INDIVIDU.ID, INDIVIDU.BADGE, INDIVIDU.NOM, INDIVIDU.PRENOM, DIVISION.DESIGNATION as DIVISION, "
           "REGIME.DESIGNATION as REGIME, RESPONSABLE.TIRE_BENEFICIAIRE, MODE_REGLEMENT.DESIGNATION as MODE, "
           "TYPE_REGT.DESIGNATION as TYPE_MODE, ORGANISME_BANCAIRE.DESIGNATION as ORGANISME, VILLE.DESIGNATION as "
           "DOMICILIATION, RESPONSABLE.RIB from INDIVIDU") +
         kJointures +
         S(" left join RESPONSABLE on RESPONSABLE.ID = INDIVIDU.RESPONSABLE_BOURSE left join MODE_REGLEMENT on "
           "MODE_REGLEMENT.ID = RESPONSABLE.MODE left join TYPE_REGT on TYPE_REGT.ID = MODE_REGLEMENT.TYPE_REGT left "
           "join ORGANISME_BANCAIRE on ORGANISME_BANCAIRE.ID = RESPONSABLE.ORGANISME left join VILLE on VILLE.ID = "
           "RESPONSABLE.DOMICILIATION where (exists (select 1 from BOURSES b where b.INDIVIDU = INDIVIDU.ID and "
           "b.AUTRE_BOURSE = 1 and b.ACTIF = 1 and b.TRAITER = 0) or ") +
         boursier + S(")") + (selection.trimmed().isEmpty() ? QString() : S(" and ") + selection) +
         (ordre.trimmed().isEmpty() ? QString() : S(" order by ") + ordre);
}

// These texts go after "order by" in RequeteBoursesATraiter and name its tables, so they depend on
// its joins.
QList<std::pair<QString, QString>> TrisBoursesATraiter() {
  return {{S("Nom/Prénom"), S("INDIVIDU.NOM, INDIVIDU.PRENOM")},
          {S("Badge"), S("INDIVIDU.BADGE")},
          {S("Division"), S("DIVISION.DESIGNATION, INDIVIDU.NOM, INDIVIDU.PRENOM")},
          {S("Régime"), S("REGIME.DESIGNATION, INDIVIDU.NOM, INDIVIDU.PRENOM")},
          {S("Bénéficiaire"), S("RESPONSABLE.TIRE_BENEFICIAIRE, INDIVIDU.NOM, INDIVIDU.PRENOM")},
          {S("Type de mode"), S("TYPE_REGT.DESIGNATION")},
          {S("Mode"), S("MODE_REGLEMENT.DESIGNATION, INDIVIDU.NOM, INDIVIDU.PRENOM")}};
}

namespace {
// The positions matter: TrisBoursesListes sorts by column number, with 1 the badge, 2 and 3 the
// names, 5 the division, 6 the regime and 7 the person's id. A column added must go after these.
const QString kColonnesIndividu = QStringLiteral(
    "SELECT INDIVIDU.BADGE BADGE, INDIVIDU.NOM NOM, INDIVIDU.PRENOM PRENOM, ETABLISSEMENT.CODE ETABLISSEMENT, "
    "DIVISION.DESIGNATION DIVISION, REGIME.DESIGNATION REGIME, INDIVIDU.id INDIVIDU");
// A blank order gives no clause at all, since a bare "order by" is not valid SQL.
QString suite(const QString& ordre) { return ordre.trimmed().isEmpty() ? QString() : S(" order by ") + ordre; }
}  // namespace

// The remise is tested in a subquery, so a person appears once and the selection continues an
// existing "where".
QString RequeteBoursesRemisePrincipe(const QString& selection, const QString& ordre) {
  return kColonnesIndividu + S(" FROM INDIVIDU") + kJointures +
         S(" where individu.id in (select individu from bourse_indiv where remise_principe>0) ") +
         (selection.trimmed().isEmpty() ? QString() : S(" and ") + selection) + suite(ordre);
}

// One row per active other scholarship with a non-zero amount, so a person can appear several
// times. Those conditions sit in the join, which is why the selection opens the "where" here.
QString RequeteBoursesAutres(const QString& selection, const QString& ordre) {
  return kColonnesIndividu + S(", BOURSES_DEF.DESIGNATION BOURSE, BOURSES.MONTANT MONTANT, BOURSES.PAYE PAYE FROM INDIVIDU") +
         kJointures +
         S(" INNER JOIN BOURSES ON BOURSES.INDIVIDU=INDIVIDU.ID AND AUTRE_BOURSE=1 AND ACTIF=1 AND MONTANT<>0 "
           "INNER JOIN BOURSES_DEF ON BOURSES_DEF.ID=BOURSES.BOURSE ") +
         (selection.trimmed().isEmpty() ? QString() : S(" where ") + selection) + suite(ordre);
}

// Numbers are column positions in the two queries above: "5,2,3,7" is division, name, first name,
// then id, which keeps the rows of namesakes together.
QList<std::pair<QString, QString>> TrisBoursesListes(bool avecBourse) {
  QList<std::pair<QString, QString>> t{{S("Nom/Prénom"), S("2,3,7")},
                                       {S("Badge"), S("1,2,3")},
                                       {S("Division"), S("5,2,3,7")},
                                       {S("Régime"), S("6,2,3,7")}};
  // Column 8 is the scholarship's designation, which only RequeteBoursesAutres selects; pass true
  // for that query alone.
  if (avecBourse) t << std::pair{S("Bourse"), S("8,2,3,7")};
  return t;
}

// Both forms read the FINANCES rows with TYPE_ENREG = 5. With especes, only modes of TYPE_REGT 1
// are kept; otherwise any type is, with its designation and the date added. The tables are matched
// in the "where", so a row without a mode or a person is left out.
QString RequeteBoursesPaiement(bool especes, const QString& selection, const QString& ordre) {
  const QString et = selection.trimmed().isEmpty() ? QString() : S(" and ") + selection;
  if (especes)
    return S("select INDIVIDU.badge BADGE, INDIVIDU.Nom NOM, INDIVIDU.prenom PRENOM, FINANCES.Tire RESPONSABLE, "
             "MODE_REGLEMENT.designation MODE, FINANCES.montant MONTANT from FINANCES, MODE_REGLEMENT, INDIVIDU where "
             "INDIVIDU.id = FINANCES.individu and FINANCES.mode = MODE_REGLEMENT.id and MODE_REGLEMENT.TYPE_REGT = 1 "
             "and FINANCES.TYPE_ENREG = 5") +
           et + suite(ordre);
  // Column 6 is the type here but the amount in the especes form, so each form needs its own sort
  // list from TrisBoursesPaiement.
  return S("select INDIVIDU.Badge, INDIVIDU.Nom, INDIVIDU.prenom, FINANCES.Tire as Responsable, MODE_REGLEMENT.DESIGNATION "
           "as Mode, TYPE_REGT.designation as Type_mode, FINANCES.montant as MONTANT, FINANCES.DATE_ENCAISSEMENT, cast "
           "(FINANCES.DATE_ENCAISSEMENT as varchar(30)) as dateVarchar from FINANCES, MODE_REGLEMENT, INDIVIDU, TYPE_REGT "
           "where INDIVIDU.id = FINANCES.individu and FINANCES.MODE = MODE_REGLEMENT.id and MODE_REGLEMENT.TYPE_REGT = "
           "TYPE_REGT.id and FINANCES.TYPE_ENREG = 5") +
         et + suite(ordre);
}

// Must be called with the same especes as RequeteBoursesPaiement, as the numbers are positions in
// that query.
QList<std::pair<QString, QString>> TrisBoursesPaiement(bool especes) {
  if (especes)
    return {{S("Nom/prénom"), S("2,3")}, {S("Badge"), S("1,2,3")}, {S("Responsable"), S("4,2,3")}, {S("Mode"), S("5,2,3")}};
  // The last choice sorts on column 8, DATE_ENCAISSEMENT itself, and not on its text copy in
  // column 9, so the order follows the calendar.
  return {{S("Nom/Prénom"), S("2,3,1")},      {S("Badge"), S("1,2,3")},
          {S("Responsable"), S("4,2,3,1")},    {S("Type mode"), S("6,2,3,1")},
          {S("Mode"), S("5,2,3,1")},           {S("Date de traitement"), S("8,2,3")}};
}
