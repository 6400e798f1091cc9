/*
 * Enters, changes, deletes and shows one remittance order at a time over two shared datasets, the
 * FINANCES row and its VENTILATION lines. Ajouter or Modifier takes Saisie out of 0, the Choisir
 * methods fill in the individual, and a successful Valider or an Annuler brings Saisie back to 0
 * and reloads the inputs through Afficher. Prices come from the tariff module, which leaves its
 * results in CTF fields, so they must be read after the lookup for the same individual and
 * quarter. The individual and regime queries share SelectCDS, so each one closes it before setting
 * its text.
 */
#include "banking/remise_ordre.h"
#include "foundation/common/montant_saisi.h"
#include "aids/quotient_familial_aide.h"
#include "app/data/cdm2.h"
#include "finance/cdm_monnaie.h"
#include "finance/mouvements.h"
#include "finance/validation_mouvement.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/constants.h"
#include "foundation/common/input_helpers.h"
#include "foundation/common/messages.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/params.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/data/dataset_provider.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/data/sql_query.h"
#include "platform/data/write_guard.h"

namespace {
// NOM_PRENOM is cut to this length at both places that write it; the NomPrenom input itself stays
// whole.
constexpr int LongueurNomPrenom = 60;

// A missing column and a null both read as 0, which the callers treat as "none" for ids, regimes
// and years.
int entier(const Field* f) { return f && !f->IsNull() ? f->AsInteger() : 0; }
int entier(const DataSet& ds, const char* nom) { return entier(ds.FindField(S(nom))); }

// A column the dataset lacks is skipped without a word, so what is written through here is
// optional, whereas FieldByName is used for the columns that must exist.
void ecrire(DataSet& ds, const char* nom, const QVariant& v) {
  if (Field* f = ds.FindField(S(nom))) f->SetValue(v);
}

// Takes the connection bound to the dataset itself, else the one behind its provider's query. The
// result is null when neither gives an SqlConnection; Valider stops on that, as it cannot open its
// transaction.
SqlConnection* connexionDe(TZylClientDataSet& ds) {
  if (SqlConnection* c = ds.BoundSQLConnection()) return c;
  if (DataSetProvider* p = ds.Provider())
    if (SqlQuery* q = p->Query()) return dynamic_cast<SqlConnection*>(q->Connection());
  return nullptr;
}
}  // namespace

namespace {
// The order's own columns (RemplirRemiseOrdre without its line).
void remplirMouvement(DataSet& finances, const TValeursRemiseOrdre& v) {
  ecrire(finances, "TYPE_ENREG", 2);
  ecrire(finances, "INDIVIDU", v.Individu);
  finances.FieldByName(S("MONTANT")).SetAsMoney(v.Montant);
  ecrire(finances, "ANNEE", v.Annee);
  // A regime of 0 is stored as null, and entier turns it back into 0 on reading.
  ecrire(finances, "REGIME", v.Regime > 0 ? QVariant(v.Regime) : QVariant());
  finances.FieldByName(S("MONTANT_THEO")).SetAsMoney(v.MontantTheo);
  ecrire(finances, "NOM_PRENOM", v.NomPrenom.left(LongueurNomPrenom));
  ecrire(finances, "TRIMESTRE", v.Trimestre);
  // Blank days are stored as null but a 0 is kept as 0, a difference the optional carries.
  // JOURS_THEO has no such case: 0 becomes null.
  ecrire(finances, "NB_JOURS", v.NbJours ? QVariant(*v.NbJours) : QVariant());
  ecrire(finances, "JOURS_THEO", v.JoursTheo > 0 ? QVariant(v.JoursTheo) : QVariant());
  ecrire(finances, "BADGE", v.Badge);
}
}  // namespace

// Meant for an order with a single line, which takes the full amount and one wallet. For an order
// spread over several lines Valider calls remplirMouvement alone, because this function would put
// the whole amount on the current line.
void RemplirRemiseOrdre(DataSet& finances, DataSet& lignes, const TValeursRemiseOrdre& v) {
  remplirMouvement(finances, v);
  lignes.FieldByName(S("MONTANT")).SetAsMoney(v.Montant);
  ecrire(lignes, "PORTE_MONNAIE", v.PorteMonnaie);
  ecrire(lignes, "VENTIL_ON", 1);
  ecrire(lignes, "PRELEVEMENT", 0);
  ecrire(lignes, "SUPPRESSION", 0);
}

bool SaisieMontantRemiseAutorisee(TCDMMonnaie& monnaie, int regime) {
  if (!monnaie.UseQuotientFamilial()) return true;
  TQuotientFamilialAide aide;
  return !aide.RegimeTarifQuotientExiste(regime, 0);
}

// Both modules are kept by reference and must outlive the controller. The current year and quarter
// are fixed here and do not follow a later change of the settings.
TRemiseOrdreControleur::TRemiseOrdreControleur(TCDM2& cdm2, TCDMMonnaie& monnaie, int anneeCourante,
                                               int trimestreCourant)
    : cdm2_(cdm2), monnaie_(monnaie), annee_(anneeCourante), trimestre_(trimestreCourant) {}

TZylClientDataSet& TRemiseOrdreControleur::Finances() const { return cdm2_.FinancesCDS; }
TZylClientDataSet& TRemiseOrdreControleur::Lignes() const { return cdm2_.VentilationCDS; }

// Only unreadable or blank text gives an empty result. A typed 0 or a negative number comes back
// as it is, so callers test for more than 0 before pricing by days.
std::optional<int> TRemiseOrdreControleur::Jours() const {
  bool ok = false;
  const int j = NbJoursTexte.trimmed().toInt(&ok);
  return ok ? std::optional<int>(j) : std::nullopt;
}

// The leading :: selects the free function; without it the name would find this method, which
// takes no argument.
Money TRemiseOrdreControleur::MontantSaisi() const { return ::MontantSaisi(MontantTexte); }

// A row without a year counts as current, which matters for a new order since Ajouter does not set
// ANNEE. Any other year than the current one freezes the amounts.
bool TRemiseOrdreControleur::AnneeAnterieure() const {
  const TZylClientDataSet& f = Finances();
  if (!f.Active() || f.IsEmpty()) return false;
  const int annee = entier(f, "ANNEE");
  return annee != 0 && annee != annee_;
}

// A blank quarter counts as the current one. GetRegimeRemise uses RegimeChoisi only while this
// holds, so a choice made for the current quarter has no effect once another quarter is typed.
bool TRemiseOrdreControleur::ComboRegimeVisible() const {
  return Periodes.HasJours() && Saisie != 0 && (Trimestre == 0 || Trimestre == trimestre_);
}

bool TRemiseOrdreControleur::TarifTrouve() const { return monnaie_.CTFTrouve; }

// Takes the first source that applies: the row's regime when browsing, the combo's choice, the
// stored order's regime, the regime announced for next quarter, then the individual's present one.
// For a new order with current quarter 2, quarter 3 reads regime_next_trimestre while quarter 1
// falls through to RegimeIndividu.
int TRemiseOrdreControleur::GetRegimeRemise(int q) {
  if (Saisie == 0) return entier(Finances(), "REGIME");
  if (ComboRegimeVisible() && RegimeChoisi > 0) return RegimeChoisi;
  // A stored order stays valued at the regime it was made for: a regime the
  // individual took since does not revalue it when its reason is changed.
  if (Saisie == 2) {
    const int stocke = entier(Finances(), "REGIME");
    if (stocke > 0) return stocke;
  }
  if (q == trimestre_ + 1 && Individu > 0) {
    // A failed read is treated like an empty or zero column: the present regime is used and the
    // entry goes on.
    try {
      TZylClientDataSet& lu = cdm2_.SelectCDS;
      lu.Close();
      lu.SetText(S("select regime_next_trimestre from INDIVIDU where id = :ID"));
      lu.Params().ParamByName(S("ID")).SetAsInteger(Individu);
      lu.Open();
      const int suivant = lu.IsEmpty() ? 0 : entier(&lu.Fields(0));
      lu.Close();
      if (suivant > 0) return suivant;
    } catch (const std::exception&) {
    }
  }
  return RegimeIndividu;
}

// With quotient pricing on, an unknown regime refuses amount entry. It must not be passed on as 0,
// because SaisieMontantRemiseAutorisee takes 0 to mean any regime.
bool TRemiseOrdreControleur::SaisieMontantAutorisee() {
  if (!monnaie_.UseQuotientFamilial()) return true;
  const int regime = GetRegimeRemise(Trimestre > 0 ? Trimestre : trimestre_);
  return regime > 0 && SaisieMontantRemiseAutorisee(monnaie_, regime);
}

// The lookup returns nothing directly: the amount and day count are picked up from the CTF fields
// at once, before another lookup replaces them.
Money TRemiseOrdreControleur::CalculerMontantRemise(int jours, int q) {
  const int regime = GetRegimeRemise(q);
  monnaie_.CalculTarifForfait(Individu, q, false, jours, regime);
  joursTrimestre_ = monnaie_.CTFJoursCommun;
  return monnaie_.CTFMontant;
}

// Relies on CTFRegime, so CalculTarifForfait must have run just before for this individual. Where
// the regime is priced by family quotient the tariff already looked up is the answer; otherwise
// the quarter's tariff is loaded, and a failure to load it falls back on the looked-up one.
Money TRemiseOrdreControleur::GetMontantForfaitTrimestre(int q) {
  if (monnaie_.UseQuotientFamilial() && SaisieMontantRemiseAutorisee(monnaie_, monnaie_.CTFRegime) == false)
    return monnaie_.CTFTarif;
  try {
    TtarifForfait tarif;
    monnaie_.ChargerTarifForfaitTrimestre(Individu, monnaie_.CTFRegime, tarif, 0, q);
    return tarif.Montant;
  } catch (const std::exception&) {
    return monnaie_.CTFTarif;
  }
}

// Keeps stored orders from being priced again: while browsing, or for an order of another year,
// the saved MONTANT_THEO is returned, or 0 when it is null. In the other cases a lookup with 0
// days sets up the CTF fields that GetMontantForfaitTrimestre needs.
Money TRemiseOrdreControleur::RafraichirForfait() {
  if (Individu <= 0) return Money();
  const int q = Trimestre > 0 ? Trimestre : trimestre_;
  if (Saisie == 0 || AnneeAnterieure()) {
    const Field* f = Finances().FindField(S("MONTANT_THEO"));
    return f && !f->IsNull() ? f->AsMoney() : Money();
  }
  monnaie_.CalculTarifForfait(Individu, q, false, 0, GetRegimeRemise(q));
  joursTrimestre_ = monnaie_.CTFJoursCommun;
  return GetMontantForfaitTrimestre(q);
}

// For an id just drawn by Ajouter the dataset opens empty, which is how Valider later knows that a
// line must be added.
void TRemiseOrdreControleur::ouvrirLignes(int finance) {
  TZylClientDataSet& ds = Lignes();
  ds.Close();
  ds.SetText(S("select * from VENTILATION where ENCAISSEMENT = :ID"));
  ds.Params().ParamByName(S("ID")).SetAsInteger(finance);
  ds.Open();
}

// The server module is checked before the inputs are emptied and a row is appended, so its absence
// leaves the previous entry as it was.
void TRemiseOrdreControleur::Ajouter() {
  TZylClientDataSet& finances = Finances();
  if (!finances.Active()) finances.Open();
  TServeurRDM* serveur = ServeurRDM();
  if (!serveur) throw Error(S("Module serveur non créé"));
  Individu = BadgeIndividu = RegimeIndividu = RegimeChoisi = 0;
  NomPrenom.clear();
  NbJoursTexte.clear();
  MontantTexte.clear();
  RegimesPeriodes.clear();
  Periodes.Clear();
  Trimestre = trimestre_;
  finances.Append();
  // The id is drawn now rather than on saving, because the line will refer to the row by it
  // through ENCAISSEMENT.
  const int id = serveur->GetNewId(S("FINANCES")).toInt();
  finances.FieldByName(S("ID")).SetAsInteger(id);
  finances.FieldByName(S("TYPE_ENREG")).SetAsInteger(2);
  finances.FieldByName(S("DATE_ENCAISSEMENT")).SetAsDateTime(DateTime::today());
  ouvrirLignes(id);
  Saisie = 1;
}

// Afficher must come before the periods and the regime are set, since it clears both.
bool TRemiseOrdreControleur::Modifier() {
  TZylClientDataSet& finances = Finances();
  if (!finances.Active() || finances.IsEmpty()) return false;
  if (!cdm2_.AutoriserModifFinance(false)) return false;
  Afficher();
  finances.Edit();
  Saisie = 2;
  // The regime combo offers the quarter's periods again, on the order's
  // regime (an order of an earlier year keeps its amounts: no combo).
  if (!AnneeAnterieure()) chargerPeriodes();
  // This has to follow chargerPeriodes, which selects the last priced period. Putting the order's
  // own regime back keeps a mere opening of the order from changing how it is valued.
  RegimeChoisi = entier(finances, "REGIME");
  return true;
}

// Periods without a regime or without an amount above 0 are left out, and the last one kept
// becomes the default choice. With regimes 4, none and 7, the first and third having amounts, the
// list holds 4 and 7 and RegimeChoisi is 7. A regime found in two periods is listed twice.
void TRemiseOrdreControleur::chargerPeriodes() {
  Periodes.Clear();
  RegimesPeriodes.clear();
  RegimeChoisi = 0;
  if (Individu <= 0) return;
  Periodes.Load(connexionDe(Finances()), Individu);
  for (int n = 1; n <= 3; ++n) {
    const int regime = Periodes.GetRegime(n);
    if (regime <= 0 || Periodes.GetMontant(n) <= Money()) continue;
    TZylClientDataSet& lu = cdm2_.SelectCDS;
    lu.Close();
    lu.SetText(S("select DESIGNATION from REGIME where ID = :ID"));
    lu.Params().ParamByName(S("ID")).SetAsInteger(regime);
    lu.Open();
    RegimesPeriodes << qMakePair(regime, lu.IsEmpty() ? QString() : lu.Fields(0).AsString());
    lu.Close();
    RegimeChoisi = regime;
  }
}

// The condition is joined to the SQL text, so it must be fixed text whose one parameter is named
// V; the value travels through that parameter. A null value runs no query. During entry the row is
// updated even when nobody is found, so that it does not keep the previous individual.
bool TRemiseOrdreControleur::charger(const QString& condition, const QVariant& valeur) {
  Individu = BadgeIndividu = RegimeIndividu = 0;
  NomPrenom.clear();
  bool trouve = false;
  TZylClientDataSet& lu = cdm2_.SelectCDS;
  if (valeur.isValid() && !valeur.isNull()) {
    lu.Close();
    lu.SetText(S("select ID, NOM, PRENOM, BADGE, REGIME from INDIVIDU where ") + condition);
    lu.Params().ParamByName(S("V")).SetValue(valeur);
    lu.Open();
    int n = 0;
    // Counting stops at 2, enough to tell a single match from several. A badge held by two people
    // therefore selects nobody instead of the first one read.
    for (lu.First(); !lu.Eof() && n < 2; lu.Next()) ++n;
    trouve = n == 1;
    if (trouve) {
      lu.First();
      Individu = entier(lu, "ID");
      BadgeIndividu = entier(lu, "BADGE");
      RegimeIndividu = entier(lu, "REGIME");
      NomPrenom = lu.FieldByName(S("NOM")).AsString() + QLatin1Char(' ') + lu.FieldByName(S("PRENOM")).AsString();
    }
    lu.Close();
  }
  TZylClientDataSet& finances = Finances();
  if (Saisie != 0 && finances.Active()) {
    if (!finances.IsEditing()) finances.Edit();
    ecrire(finances, "INDIVIDU", Individu > 0 ? QVariant(Individu) : QVariant());
    ecrire(finances, "BADGE", BadgeIndividu > 0 ? QVariant(BadgeIndividu) : QVariant());
    ecrire(finances, "NOM_PRENOM", NomPrenom.left(LongueurNomPrenom));
  }
  // Called also when nobody was found, to empty the regime list of the previous individual.
  chargerPeriodes();
  return trouve;
}

// An id of 0 or less becomes a null value, so charger empties the individual and returns false.
bool TRemiseOrdreControleur::ChoisirIndividu(int individu) {
  if (Saisie == 0) return false;
  return charger(S("ID = :V"), individu > 0 ? QVariant(individu) : QVariant());
}

bool TRemiseOrdreControleur::ChoisirBadge(const QString& badge) {
  if (Saisie == 0) return false;
  bool nombre = false;
  const qlonglong valeur = badge.trimmed().toLongLong(&nombre);
  // Typed text never reaches the statement: what is not a number is nobody.
  return charger(S("BADGE = :V"), nombre ? QVariant(valeur) : QVariant());
}

// The checks return before anything is written. The write then depends on the number of lines:
// none adds one, a single one is edited in place, and several keep their wallets and share the new
// amount.
bool TRemiseOrdreControleur::Valider() {
  TZylClientDataSet& finances = Finances();
  finances.CheckActive();
  if (Saisie == 0) return false;
  const int q = Trimestre > 0 ? Trimestre : trimestre_;
  // 1. Nothing to reduce without a flat rate.
  if (Saisie == 1) {
    // Run here only to learn whether a flat rate exists: CTFTrouve, tested next, is its result.
    // Without an individual both are skipped and the next check gives its own message.
    if (Individu > 0) monnaie_.CalculTarifForfait(Individu, q, false, 0, GetRegimeRemise(q));
    if (Individu > 0 && !monnaie_.CTFTrouve) {
      AfficheMessage(S("Aucune prestation au forfait n'est affectée à cet individu.\rVous ne pouvez pas lui faire "
                       "une remise d'ordre."));
      // The refused entry returns to the current quarter without an amount; the days typed are
      // left.
      Trimestre = trimestre_;
      MontantTexte.clear();
      return false;
    }
  }
  // 2. The checks.
  if (Individu <= 0) {
    AfficheMessage(S("Individu non renseigné"));
    return false;
  }
  const std::optional<int> jours = Jours();
  // MontantSaisi gives 0 for unreadable text, so the text is checked first. Otherwise a typing
  // error would be ignored beside a number of days, or reported as a missing amount.
  if (!MontantTexte.trimmed().isEmpty() && !MontantSaisiVerifie(MontantTexte)) {
    AfficheMessage(S("Montant invalide : ") + MontantTexte.trimmed());
    return false;
  }
  // Days above 0 are enough and take precedence over the amount. With 0 days and an amount of 25
  // the entry passes as an amount order.
  if (!(jours && *jours > 0) && MontantSaisi().isZero()) {
    AfficheMessage(S("nombre de jours ou montant non renseignés"));
    return false;
  }
  // An order given by its amount reduces what the family owes: never below 0.
  if (!(jours && *jours > 0) && MontantSaisi().sign() < 0) {
    AfficheMessage(S("Le montant d'une remise d'ordre doit être positif"));
    return false;
  }
  // 3. The individual still readable.
  {
    // Read again just before writing, since the individual may have been deleted after being
    // chosen.
    TZylClientDataSet& lu = cdm2_.SelectCDS;
    lu.Close();
    lu.SetText(S("select ID from INDIVIDU where ID = :ID"));
    lu.Params().ParamByName(S("ID")).SetAsInteger(Individu);
    lu.Open();
    const bool existe = !lu.IsEmpty();
    lu.Close();
    if (!existe) {
      AfficheMessage(S("L'individu doit être renseigné"));
      return false;
    }
  }
  const int id = finances.FieldByName(S("ID")).AsInteger();
  TZylClientDataSet& lignes = Lignes();
  if (!lignes.Active()) ouvrirLignes(id);
  SqlConnection* connexion = connexionDe(finances);
  if (!connexion) throw Error(S("aucune connexion"));
  // An order spread over several wallets (the family-quotient re-pricing
  // keeps such splits) keeps its lines: only an order without any gets one.
  const int nombreLignes = lignes.RecordCount();
  const bool nouvelleLigne = nombreLignes == 0;
  // Must be worked out before the row is filled: remplirMouvement sets ANNEE to the current year,
  // after which the order would no longer look like an earlier one.
  const bool anterieure = Saisie == 2 && AnneeAnterieure();
  try {
    WriteGuard guard(*connexion);
    // 4. The one line edited, or a new one.
    if (nouvelleLigne) {
      TServeurRDM* serveur = ServeurRDM();
      if (!serveur) throw Error(S("Module serveur non créé"));
      lignes.Append();
      lignes.FieldByName(S("ID")).SetAsInteger(serveur->GetNewId(S("VENTILATION")).toInt());
      lignes.FieldByName(S("ENCAISSEMENT")).SetAsInteger(id);
    } else if (nombreLignes == 1) {
      lignes.First();
      lignes.Edit();
    }
    if (!finances.IsEditing()) finances.Edit();
    // 5. The amounts, unless the order is of an earlier year.
    if (!anterieure || nouvelleLigne) {
      // An earlier order that has no line is valued all the same, because its new line needs an
      // amount and a wallet.
      TValeursRemiseOrdre v;
      if (jours && *jours > 0) {
        v.Montant = CalculerMontantRemise(*jours, q);
        v.NbJours = *jours;
      } else {
        // The amount is typed, but the lookup is still needed: the regime, theoretical amount and
        // day count below are read from its results.
        monnaie_.CalculTarifForfait(Individu, q, false, 0, GetRegimeRemise(q));
        v.Montant = MontantSaisi();
        if (jours) v.NbJours = 0;
      }
      v.Individu = Individu;
      v.NomPrenom = NomPrenom;
      v.Badge = BadgeIndividu > 0 ? QVariant(BadgeIndividu) : QVariant();
      v.Trimestre = q;
      v.Annee = annee_;
      // Stores the regime the lookup left, and the one asked for only when it left none.
      v.Regime = monnaie_.CTFRegime > 0 ? monnaie_.CTFRegime : GetRegimeRemise(q);
      v.MontantTheo = GetMontantForfaitTrimestre(q);
      v.JoursTheo = JoursTheoRemise(monnaie_.CTFJoursCommun);
      if (nombreLignes > 1) {
        // Each line keeps its wallet and its share of the new amount.
        remplirMouvement(finances, v);
        // All old amounts are read before the first change because they are the weights of the
        // split: lines of 30 and 10 with a new total of 20 become 15 and 5. Both loops must walk
        // the lines in the same order, as parts are matched by position.
        QList<Money> avant;
        for (lignes.First(); !lignes.Eof(); lignes.Next()) avant << lignes.FieldByName(S("MONTANT")).AsMoney();
        const QList<Money> parts = RepartirSelonParts(avant, v.Montant);
        int i = 0;
        for (lignes.First(); !lignes.Eof(); lignes.Next(), ++i) {
          lignes.Edit();
          lignes.FieldByName(S("MONTANT")).SetAsMoney(parts.at(i));
          lignes.Post();
        }
      } else {
        v.PorteMonnaie = monnaie_.GetIDPorteMonnaie(Individu, 1, annee_, q, 1);
        // Raising here abandons the whole write, so no line is saved without a wallet.
        if (v.PorteMonnaie <= 0) throw Error(S("Impossible de créer le porte monnaie"));
        RemplirRemiseOrdre(finances, lignes, v);
      }
    }
    lignes.Post();
    // 6-7. The row, its line and the history copies.
    ValiderMouvement(finances, lignes, Saisie == 2);
    guard.commit();
  } catch (...) {
    // The guard is already destroyed when the handler runs, so the connection is asked whether a
    // transaction is still open.
    if (connexion->InTransaction()) connexion->Rollback();
    if (lignes.State() != DataSetState::Browse) lignes.Cancel();
    if (lignes.ChangeCount() > 0) lignes.CancelUpdates();
    // Puts the row back in edit mode. As Saisie has not changed either, the user can correct the
    // entry and validate again.
    if (finances.Active() && !finances.IsEditing() && !finances.IsEmpty()) finances.Edit();
    throw;
  }
  Saisie = 0;
  Afficher();
  return true;
}

// Cancel drops the edit in progress, and CancelUpdates the changes already posted to the dataset
// but not yet applied. One without the other would leave part of the entry pending.
void TRemiseOrdreControleur::Annuler() {
  TZylClientDataSet& finances = Finances();
  if (finances.IsEditing()) finances.Cancel();
  if (finances.ChangeCount() > 0) finances.CancelUpdates();
  TZylClientDataSet& lignes = Lignes();
  if (lignes.Active()) {
    if (lignes.State() != DataSetState::Browse) lignes.Cancel();
    if (lignes.ChangeCount() > 0) lignes.CancelUpdates();
  }
  Saisie = 0;
  Afficher();
}

// The confirmation comes after the permission check, so the user is asked only about an order that
// may be deleted.
bool TRemiseOrdreControleur::Supprimer() {
  TZylClientDataSet& finances = Finances();
  if (!finances.Active() || finances.IsEmpty()) return false;
  const int id = entier(finances, "ID");
  if (id <= 0) return false;
  if (!cdm2_.AutoriserModifFinance(true)) return false;
  if (!ConfirmerSuppression()) return false;
  // The line goes with the row (the database's cascade moves the wallet back).
  if (!SupprimerMouvement(finances, id)) return false;
  Afficher();
  return true;
}

// All inputs are reset first, so nothing of the previous order remains when a column is null or
// the dataset is empty.
void TRemiseOrdreControleur::Afficher() {
  TZylClientDataSet& finances = Finances();
  const bool vide = !finances.Active() || finances.IsEmpty();
  Individu = BadgeIndividu = RegimeIndividu = 0;
  NomPrenom.clear();
  NbJoursTexte.clear();
  MontantTexte.clear();
  RegimesPeriodes.clear();
  RegimeChoisi = 0;
  Periodes.Clear();
  joursTrimestre_ = 0;
  if (vide) {
    Trimestre = 0;
    if (Lignes().Active()) Lignes().Close();
    return;
  }
  Trimestre = entier(finances, "TRIMESTRE");
  ouvrirLignes(entier(finances, "ID"));
  Individu = entier(finances, "INDIVIDU");
  NomPrenom = finances.FieldByName(S("NOM_PRENOM")).AsString();
  BadgeIndividu = entier(finances, "BADGE");
  joursTrimestre_ = entier(finances, "JOURS_THEO");
  // The individual's present name replaces the copy kept in the order. If he no longer exists, the
  // stored name stays and RegimeIndividu remains 0.
  if (Individu > 0) {
    TZylClientDataSet& lu = cdm2_.SelectCDS;
    lu.Close();
    lu.SetText(S("select NOM, PRENOM, REGIME from INDIVIDU where ID = :ID"));
    lu.Params().ParamByName(S("ID")).SetAsInteger(Individu);
    lu.Open();
    if (!lu.IsEmpty()) {
      RegimeIndividu = entier(lu, "REGIME");
      NomPrenom = lu.FieldByName(S("NOM")).AsString() + QLatin1Char(' ') + lu.FieldByName(S("PRENOM")).AsString();
    }
    lu.Close();
  }
  const int jours = entier(finances, "NB_JOURS");
  const Field& montant = finances.FieldByName(S("MONTANT"));
  // An order by amount leaves the days blank. An order by days fills both texts, and validating it
  // again prices it by the days.
  if (jours > 0) NbJoursTexte = QString::number(jours);
  if (!montant.IsNull()) MontantTexte = MontantToStr(montant.AsMoney());
}

QString TRemiseOrdreControleur::DesignationRegime(TZylClientDataSet& lu, int regime) {
  QString nom;
  lu.Close();
  lu.SetText(S("select DESIGNATION from REGIME where ID = :ID"));
  lu.Params().ParamByName(S("ID")).SetAsInteger(regime);
  lu.Open();
  if (!lu.IsEmpty()) nom = lu.Fields(0).AsString();
  lu.Close();
  return nom;
}
