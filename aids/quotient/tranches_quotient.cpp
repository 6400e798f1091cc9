/*
 * Loads, edits and saves the tranches of one year, for the collège or the ordinary family chosen
 * at construction. Three member datasets hold the tranches, the base price row and PARAM_APPLI;
 * Ouvrir fills them, and Valider writes them together and then refreshes the parts of the program
 * that depend on them. Ouvrir has to come first: on closed datasets, saving does nothing and the
 * base amount reads as zero. The display options and the collège tariffs go through separate
 * statements.
 */
#include "aids/quotient/tranches_quotient.h"
#include "aids/quotient/quotient_familial_periode.h"
#include "aids/data_module_ogil.h"
#include "aids/quotient/connexion_quotient.h"
#include "aids/quotient/quotient_familial_base.h"
#include "aids/quotient_familial_params.h"
#include "aids/requete_aides.h"
#include "foundation/data/dataset_attachment.h"
#include "foundation/data/global_connection.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include "platform/db/colonne_existe.h"

namespace {
// Raises instead of handing back null, so callers can use the reference directly.
SqlConnection& connexion() {
  SqlConnection* c = GlobalSQLConnection();
  if (!c) throw Error(S("la base n'est pas connectée"));
  return *c;
}

// The pending row is posted before the changes are counted, or it would be missed. A refused row
// becomes an exception, with the reconcile message when there is one; callers run this inside
// WriteGuard::run.
void appliquer(TZylClientDataSet& ds) {
  if (!ds.Active()) return;
  if (ds.State() == DataSetState::Edit || ds.State() == DataSetState::Insert) ds.Post();
  if (ds.ChangeCount() > 0 && ds.ApplyUpdates(0) > 0) throw Error(ds.LastReconcileError().isEmpty() ? QStringLiteral("Erreur de mise à jour") : ds.LastReconcileError());
}
}  // namespace

TTranchesQuotientFamilial::TTranchesQuotientFamilial(bool college) : College(college) {
  BindToGlobalConnection(Tranches);
  BindToGlobalConnection(PrixBase);
  BindToGlobalConnection(ParamAppli);
}

// The spaces at both ends are needed, as the text is joined between "and" and "order by".
QString TTranchesQuotientFamilial::Filtre() const { return College ? S(" ID >= 100 ") : S(" ID < 100 "); }

// A year of 0 means the current one. Opening can also write: tranches with a blank designation
// receive the name built from their id, and these are saved at once.
void TTranchesQuotientFamilial::Ouvrir(int annee) {
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  Annee = annee != 0 ? annee : RequeteAides::Valeur(ds, S("select ANNEECOURANTE from PARAMETRES_GENERAUX")).toInt();
  Attachment& base = BoundAttachment(ds);
  ColonneDesignation = ColonneExiste(base, S("QUOTIENT_FAMILIAL"), S("DESIGNATION"));
  ColonneTranche = ColonneExiste(base, S("QUOTIENT_FAMILIAL"), S("TRANCHE"));
  ColonneValeurQF = ColonneExiste(base, S("QUOTIENT_FAMILIAL"), S("VALEUR_QF"));
  ColonneAideDesignation = ColonneExiste(base, S("PARAM_APPLI"), S("QF_AIDE_DESIGNATION"));
  RequeteAides::Ouvrir(Tranches, S("select * from QUOTIENT_FAMILIAL where ANNEE = :A and") + Filtre() + S("order by ID"),
                       {{"A", Annee}});
  RequeteAides::Ouvrir(PrixBase, S("select * from QUOTIENT_FAMILIAL where ID = :ID and ANNEE = :A"),
                       {{"ID", IdBase()}, {"A", Annee}});
  ParamAppli.OpenSQL(S("select * from PARAM_APPLI"));
  // The filling below needs the DESIGNATION column, so a database without it stops here with all
  // three datasets already open.
  if (!ColonneDesignation) return;
  bool change = false;
  for (Tranches.First(); !Tranches.Eof(); Tranches.Next()) {
    Field& d = Tranches.FieldByName(S("DESIGNATION"));
    if (!d.AsString().trimmed().isEmpty()) continue;
    Tranches.Edit();
    d.SetAsString(TQuotientFamilialBase::GetNomTranche(Tranches.FieldByName(S("ID")).AsInteger()));
    Tranches.Post();
    change = true;
  }
  Tranches.First();
  // The write waits until the loop has ended, so all the filled names go in one guarded write, and
  // none is started when nothing was blank.
  if (change) WriteGuard::run(connexion(), [&] { appliquer(Tranches); });
}

// The refreshes come after the guarded write so that they find the saved rows.
void TTranchesQuotientFamilial::Valider() {
  WriteGuard::run(connexion(), [&] {
    appliquer(Tranches);
    appliquer(PrixBase);
    appliquer(ParamAppli);
  });
  // The OGIL module's designations and prices (receipts, re-pricing), and
  // the family-quotient computations that outlive this save.
  TDataModuleOGIL::ActualiserSiExiste();
  SignalerTranchesQuotientModifiees();
}

void TTranchesQuotientFamilial::EnregistrerOptions(bool interneLimited, bool useCollege) {
  TQuotientfamilialParams& p = TQuotientfamilialParams::Instance();
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  bool change = false;
  WriteGuard::run(connexion(), [&] {
    if (interneLimited != p.InterneLimited) {
      RequeteAides::Executer(ds, S("update PARAMETRES_GENERAUX set OGIL_InterneLimited = :V"),
                             {{"V", interneLimited ? 1 : 0}});
      change = true;
    }
    // Only a stored 1 counts as set; any other value equals false and causes no update when the
    // option is off.
    if (useCollege != (p.OgilUseCollege == 1)) {
      RequeteAides::Executer(ds, S("update PARAMETRES_GENERAUX set OGIL_USE_COLLEGE = :V"), {{"V", useCollege ? 1 : 0}});
      change = true;
    }
  });
  // The shared parameters still hold the old options, so they are recreated after the write, and
  // only if something changed. The reference p is not used past this point.
  if (change) TQuotientfamilialParams::Recreer(nullptr, nullptr);
}

// Returns the statement without running it. A null designation or amount makes the whole label
// null, because of the concatenation.
QString TTranchesQuotientFamilial::RequeteTarifsBase93() {
  return S("select ID, DESIGNATION || ' ' || MONTANTFORFAIT || ' €' as DESIGNATION, MONTANTFORFAIT"
           " from TARIFBASE_COLLEGE93 order by ID");
}

Money TTranchesQuotientFamilial::MontantBase() const {
  if (!PrixBase.Active() || PrixBase.IsEmpty()) return Money();
  const Field& f = PrixBase.FieldByName(S("MONTANT"));
  return f.IsNull() ? Money() : f.AsMoney();
}

// The amount must match exactly; among equal amounts the lowest id wins, and without a match the
// result is 1.
int TTranchesQuotientFamilial::IdTarifBase93(Money montant) {
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  const QVariant id = RequeteAides::Valeur(ds, S("select first 1 ID from TARIFBASE_COLLEGE93 where MONTANTFORFAIT = :M"
                                                 " order by ID"),
                                           {{"M", QVariant::fromValue(montant)}});
  return id.isValid() && !id.isNull() ? id.toInt() : 1;
}

// True means the new amount is already saved; other pending edits wait for Valider. A null price
// reads as zero, so asking for zero on it returns false and leaves the null.
bool TTranchesQuotientFamilial::ChangerMontantBase(Money montant) {
  if (montant == MontantBase() || !PrixBase.Active() || PrixBase.IsEmpty()) return false;
  PrixBase.Edit();
  PrixBase.FieldByName(S("MONTANT")).SetAsMoney(montant);
  PrixBase.Post();
  WriteGuard::run(connexion(), [&] { appliquer(PrixBase); });
  return true;
}
