// The finance services of the second central data module: audit fields and
// history copies of a finance row, the lock on changing a receipt, the
// marking of closed periods, the daily-sheet number, the SEPA mandate
// reference, the product lines of an individual and the spreading of a
// payment over them.
#include "aids/reglement_info.h"
#include "app/data/cdm2.h"
#include "app/session/dm_login.h"
#include "app/session/installation_settings.h"
#include "app/session/verification_zyl_password.h"
#include "finance/cdm_monnaie.h"
#include "finance/produits.h"
#include "foundation/common/messages.h"
#include "foundation/common/sql_helpers.h"
#include "foundation/common/text_routines.h"
#include "foundation/common/workstation.h"
#include "foundation/data/dataset_attachment.h"
#include "foundation/data/global_connection.h"
#include "platform/base/errors.h"
#include "platform/base/sql_quote.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include "platform/db/colonne_existe.h"
#include <QtCore/QThread>

namespace {
// An invalid or null variant counts as 0, which lets callers treat a missing division, regime or
// lock flag as a plain number.
int entier(const QVariant& v) { return v.isValid() && !v.isNull() ? ZylVariantToInteger(v) : 0; }
QString n(qint64 v) { return QString::number(v); }

// The number as SQL, or null.
QString entierOuNull(const std::optional<int>& v) { return v ? n(*v) : S("null"); }
// Empty text becomes SQL null instead of an empty string. Other text is quoted here, so callers
// paste the result straight into a statement.
QString texteOuNull(const QString& v) { return v.isEmpty() ? S("null") : QuotedStr(v); }

// FINANCES.TIRE.
constexpr int LargeurTire = 30;

// Stops with an error when the wallet module does not exist yet, so the product services below can
// use the reference without testing it. They can only be called once that module is created.
TCDMMonnaie& monnaie() {
  TCDMMonnaie* m = CDMMonnaie();
  if (!m) throw Error(QStringLiteral("Module des porte-monnaies non créé"));
  return *m;
}
}  // namespace

// ------------------------------------------------------------------ audit and history

QString TCDM2::GetLoginUtilisateur() {
  // With active program logins the name comes from the login module, otherwise from the Windows
  // session. It is cut to 50 characters, and a failure gives an empty name, so that a failed name
  // lookup does not stop the finance operation that asked for it.
  try {
    const QString login = DMLogin && DMLogin->LoginsActifs() ? DMLogin->LoginCourant() : GetNomUtilisateurWindows();
    return login.left(50);
  } catch (const std::exception&) {
    return {};
  }
}

// Stamps a new row as soon as it is inserted, with the same name that the history copies and the
// deletion stamp use.
void TCDM2::FinancesCDSAfterInsert(DataSet& ds) {
  ds.FieldByName(S("USER_LOGIN")).SetAsString(GetLoginUtilisateur());
}

// The row is stamped with the user's login and written before it goes, so
// that the history copy the database makes of a deleted row names him.
void TCDM2::FinancesCDSBeforeDelete(DataSet& ds) {
  // When USER_LOGIN is not a stored field there is nothing to write to the database, and the
  // deletion goes on without a stamp.
  Field& login = ds.FieldByName(S("USER_LOGIN"));
  if (!login.IsStored()) return;
  // Only an edit opened here is posted here; a row the caller was already editing just receives
  // the login.
  const bool miseEnEdition = !ds.IsEditing();
  if (miseEnEdition) ds.Edit();
  login.SetAsString(GetLoginUtilisateur());
  if (miseEnEdition) ds.Post();
  // The cast requires this handler to be attached to TZylClientDataSet objects only.
  auto& cds = static_cast<TZylClientDataSet&>(ds);
  const auto gestionnaire = cds.OnReconcileError;
  // During this one write a refused row is skipped instead of going through the dataset's usual
  // reconcile handler. The stamp is an extra, and its failure must not hold up the deletion.
  cds.OnReconcileError = [](ClientDataSet&, const UpdateError&) { return ReconcileAction::Skip; };
  try {
    cds.ApplyUpdates(0);
  } catch (const std::exception&) {
  }
  // Reached after a failed write too, because the catch above absorbs the exception. Without this
  // line later updates of the dataset would keep skipping their errors silently.
  cds.OnReconcileError = gestionnaire;
  QThread::msleep(1);
}

// The copy is made by a stored procedure that is run through a select; the returned ID is not
// used. Phase 0 is the state before a change and phase 1 the state after it, so a caller brackets
// its change with the two public methods. SelectCDS is reopened here, which loses any result it
// held.
void TCDM2::historiser(int finance, int phase) {
  // The presence of this column tells which procedure to call: the one that takes the user's login
  // as a third argument, or the one with two arguments.
  if (ColonneExiste(BoundAttachment(SelectCDS), S("PARAM_APPLI"), S("DISPLAY_LOGIN_MODIF_FINANCES")))
    SelectCDS.OpenSQL(S("select ID from H_COPY_FINANCE_LOGIN(") + n(finance) + QLatin1Char(',') + n(phase) +
                      QLatin1Char(',') + QuotedStr(GetLoginUtilisateur()) + QLatin1Char(')'));
  else
    SelectCDS.OpenSQL(S("select ID from H_COPY_FINANCE(") + n(finance) + QLatin1Char(',') + n(phase) +
                      QLatin1Char(')'));
}

void TCDM2::HistoriserFinanceAvant(int finance) { historiser(finance, 0); }
void TCDM2::HistoriserFinanceApres(int finance) { historiser(finance, 1); }

// ------------------------------------------------------------------ locks

bool TCDM2::AutoriserModifFinance(bool suppression) {
  // The override lifts what the maintenance pass protects: only the
  // installation's root-owned file may hold it, never the user's settings.
  if (ReglagesInstallationCourants().EncaissementMajToujoursOk) return true;
  const QString verbe = suppression ? S("supprimer") : S("modifier");
  // A closed dataset, a missing column and a null value all read as 0, which means not locked in
  // the tests below.
  auto valeur = [this](const char* nom) {
    const Field* f = FinancesCDS.FindField(S(nom));
    return f && FinancesCDS.Active() ? entier(f->Value()) : 0;
  };
  // Two locks are tested one after the other. A receipt with NUM_FQE = 12 and NON_MODIFIABLE = 1
  // needs two confirmations and two passes; refusing one of them ends with false.
  if (valeur("NUM_FQE") > 0) {
    if (!Confirmer(QStringLiteral("Cet encaissement a été validé sur une fiche quotidienne d’encaissements, il ne peut "
                                  "pas être modifié ou supprimé. \r\rVoulez vous tout de même le ") +
                   verbe + S(" ?")))
      return false;
    if (!DemanderZylPassword()) return false;
  }
  // Passing the daily-sheet lock does not lift this one, so the flag is still tested after a
  // successful pass.
  if (valeur("NON_MODIFIABLE") <= 0) return true;
  // The password is requested only after a yes, since && stops at the first refusal.
  return Confirmer(QStringLiteral("Cet encaissement est non modifiable (Fait avant la clôture ou autre cause "
                                  "...)\r\rVoulez vous tout de même le ") +
                   verbe + S(" ?")) &&
         DemanderZylPassword();
}

// The period covers the current year up to and including the current term, and all earlier years.
// With year 2024 and term 2 in PARAMETRES_GENERAUX, wallets of terms 1 and 2 of 2024 and those of
// 2023 and before qualify, but not term 3 of 2024. A receipt is taken as soon as one of its
// VENTILATION lines goes to such a wallet. Passing false writes 0 over the same period and leaves
// other receipts as they are.
void TCDM2::MarquerFinancesNonModifiables(bool nonModifiable) {
  const QString v = nonModifiable ? S("1") : S("0");
  // The null test is needed because a comparison with null is never true in SQL: rows without a
  // value would be missed. Rows that already hold the value are not rewritten.
  ExecuteCDS.ExecSQL(S("update FINANCES f set f.NON_MODIFIABLE = ") + v +
                     S(" where (NON_MODIFIABLE is null or NON_MODIFIABLE <> ") + v + S(")") +
                     S(" and f.id in (select v.ENCAISSEMENT from ventilation v join PORTE_MONNAIE pm on pm.id = "
                           "v.PORTE_MONNAIE ") +
                     S(" where ") +
                     S(" (pm.TRIMESTRE <= (select trimestrecourant from PARAMETRES_GENERAUX) ") +
                     S("   and pm.ANNEE = (select anneecourante from PARAMETRES_GENERAUX) ) ") +
                     S(" or (pm.ANNEE < (select anneecourante from PARAMETRES_GENERAUX) ))"));
}

// Uses the same period as MarquerFinancesNonModifiables, so a change to one rule normally belongs
// in both. A passage names its wallet itself, hence no detour through VENTILATION.
void TCDM2::MarquerPassagesNonModifiables(bool nonModifiable) {
  const QString v = nonModifiable ? S("1") : S("0");
  ExecuteCDS.ExecSQL(S("update PASSAGE p set p.NON_MODIFIABLE = ") + v +
                     S(" where (NON_MODIFIABLE is null or NON_MODIFIABLE <> ") + v + S(")") +
                     S(" and p.PORTE_MONNAIE in ") + S("(select pm.id from PORTE_MONNAIE pm  ") +
                     S(" where (pm.TRIMESTRE <= (select trimestrecourant from PARAMETRES_GENERAUX) ") +
                     S("     and pm.ANNEE = (select anneecourante from PARAMETRES_GENERAUX) ) ") +
                     S(" or (pm.ANNEE < (select anneecourante from PARAMETRES_GENERAUX) ))"));
}

// The limit is strict: with 1 September, a receipt of 31 August is marked and one of 1 September
// is not. Here the date of the receipt decides, not the term of its wallets, and rows are written
// whatever value they hold.
void TCDM2::MarquerFinancesAvant(bool nonModifiable, DateTime date) {
  ExecuteCDS.ExecSQL(S("update FINANCES set NON_MODIFIABLE = ") + (nonModifiable ? S("1") : S("0")) +
                     S(" where DATE_ENCAISSEMENT < ") + DateToSQL(date));
}

bool TCDM2::PassageModifiable(int passage) {
  // With the option off every passage may be changed, and the database is not asked.
  if (!PassagesNonModifiablesActif) return true;
  return SelectCDS.GetSQLInteger(S("select NON_MODIFIABLE from PASSAGE where id = ") + n(passage)) == 0;
}

// ------------------------------------------------------------------ numbers and references

QString TCDM2::LibelleNumFqe(int numero) {
  // With yearly numbering, sheet 345 may read "2024 - 17", taken from NUM_FQE_AN. A sheet without
  // a row there falls back to its plain number, as when the option is off.
  if (NumFqeParAn) {
    const QString libelle = SelectCDS.GetSQLString(S("select annee||") + S("' - '") +
                                                   S("|| num_an from NUM_FQE_AN where num_fqe =") + n(numero));
    if (!libelle.isEmpty()) return libelle;
  }
  return n(numero);
}

// The reference is built as ICS, then name, then id, and is only returned: storing it is left to
// the caller. The first name goes through coalesce because joining a null would make the whole
// name null.
QString TCDM2::GetRUM(int individu, bool secondMandat) {
  SelectCDS.OpenSQL(S("select  cast(substring ( (nom || coalesce(prenom,") + S("''") +
                    S(") ) from   1 for 20 ) as varchar(50)) as nomprenom, e.ICS from individu i left join "
                          "etablissement e on i.etablissement = e.id where i.id = ") +
                    n(individu));
  // Both values are copied out before SelectCDS serves the next query. An unknown individual gives
  // empty texts here, not an error.
  const QString nomPrenom = SelectCDS.IsEmpty() ? QString() : SelectCDS.FieldByName(S("nomprenom")).AsString();
  QString ics = SelectCDS.IsEmpty() ? QString() : SelectCDS.FieldByName(S("ICS")).AsString().trimmed();
  const QString nom = SansAccent(nomPrenom, true);
  // The individual's own establishment comes first; the main establishment is used when it has no
  // ICS or when the individual has no establishment. If both are empty no reference can be made.
  if (ics.isEmpty())
    ics = SelectCDS
              .GetSQLString(S("select e.ICS from etablissement e join PARAMETRES_GENERAUX p on "
                                  "p.MAIN_ETABLISSEMENT = e.id"))
              .trimmed();
  if (ics.isEmpty()) throw Error(QStringLiteral("Vous devez renseigner l'ICS de l'établissement"));
  // A second mandate ends with "B": the id + 1 of old was the first
  // mandate of the next individual, a sibling's when the names were cut.
  const QString numero = n(individu) + (secondMandat ? S("B") : QString());
  // The name takes what the ICS and the id leave of 34 characters. With a 13-character ICS and id
  // 1234, 17 characters remain; the second mandate's "1234B" leaves 16. The id is never shortened,
  // as it tells apart individuals whose names begin alike, and the name disappears when no room is
  // left.
  const int place = 34 - int(ics.size()) - int(numero.size());
  const QString reference = ics + (place > 0 ? nom.left(place).toUpper() : QString()) + numero;

  // A reference stored earlier by the old rule may be another individual's.
  QString condition;
  // Tests each column before naming it, since a statement on a missing column would fail. With
  // both present the condition reads RUM = 'X' or RUM2 = 'X'; with neither, the check below is
  // skipped.
  for (const char* colonne : {"RUM", "RUM2"})
    if (ColonneExiste(BoundAttachment(SelectCDS), S("INDIVIDU"), S(colonne)))
      condition += (condition.isEmpty() ? QString() : S(" or ")) + S(colonne) + S(" = ") +
                   QuotedStr(reference);
  // The parentheses matter because "and" binds tighter than "or": without them the individual's
  // own RUM2 would count as a duplicate. His own row is excluded so that asking for his reference
  // again succeeds.
  if (!condition.isEmpty() &&
      SelectCDS.GetSQLInteger(S("select count(*) from INDIVIDU where id <> ") + n(individu) + S(" and (") +
                              condition + S(")")) > 0)
    throw Error(QStringLiteral("La référence de mandat ") + reference +
                QStringLiteral(" est déjà utilisée par un autre individu"));
  return reference;
}

// ------------------------------------------------------------------ products

std::vector<std::unique_ptr<TFrais>> TCDM2::GetListeFrais() {
  std::vector<std::unique_ptr<TFrais>> liste;
  // A local dataset is used, so the row on which FraisCDS stands does not move.
  TZylClientDataSet frais;
  BindToGlobalConnection(frais);
  frais.OpenSQL(S("select * from FRAIS "));
  for (frais.First(); !frais.Eof(); frais.Next()) {
    auto f = std::make_unique<TFrais>();
    f->Designation = frais.FieldByName(S("DESIGNATION")).AsString();
    f->Id = frais.FieldByName(S("ID")).AsInteger();
    f->Montant = frais.FieldByName(S("MONTANT")).AsMoney();
    f->DeductionBourse = frais.FieldByName(S("DEDUCTION_BOURSE")).AsInteger() == 1;
    f->DateFrais = frais.FieldByName(S("DATE_FRAIS")).AsDateTime();
    liste.push_back(std::move(f));
  }
  return liste;
}

// Active lines tied to no product come first, then the products linked to the division, the regime
// and the individual, in that order. RepartirMontantProduits pays in list order, so a change of
// order changes which product is paid first. Individual 0 gives an empty list.
std::vector<std::unique_ptr<TPMFraisDetail>> TCDM2::ListePMFraisDetail(int individu, bool sommerNonAffectes) {
  std::vector<std::unique_ptr<TPMFraisDetail>> liste;
  if (individu == 0) return liste;
  const int porteMonnaie = monnaie().GetIDPorteMonnaieProduits(individu);
  SelectCDS.OpenSQL(S(" select regime, division from INDIVIDU where ID = ") + n(individu));
  const int regime = SelectCDS.IsEmpty() ? 0 : entier(SelectCDS.FieldByName(S("regime")).Value());
  const int division = SelectCDS.IsEmpty() ? 0 : entier(SelectCDS.FieldByName(S("division")).Value());

  PMFraisDetailSDS.Reset();
  // This dataset stays open to the end of the method: the first loop walks it, and the second
  // looks up the payment line of each product in it.
  PMFraisDetailSDS.OpenSQL(S(" select * from PM_FRAIS_DETAIL where  PORTE_MONNAIE = ") + n(porteMonnaie));
  const Field* aides = PMFraisDetailSDS.FindField(S("AIDES"));
  // Reads the row the dataset stands on at the time of the call. A database without the AIDES
  // column gives zero.
  auto montantAides = [&] { return aides ? aides->AsMoney() : Money(); };
  // A line without a value in ACTIF counts as active; only a value other than 1 switches it off.
  auto actif = [&] {
    const QVariant a = PMFraisDetailSDS.FieldByName(S("ACTIF")).Value();
    return a.isNull() || !a.isValid() || entier(a) == 1;
  };
  std::unique_ptr<TPMFraisDetail> somme;
  for (PMFraisDetailSDS.First(); !PMFraisDetailSDS.Eof(); PMFraisDetailSDS.Next()) {
    if (!PMFraisDetailSDS.FieldByName(S("FRAIS_LIEN")).IsNull() || !actif()) continue;
    // Summing turns lines with PAYE 10 and 5 into one entry of 15, which carries neither wallet
    // nor line id and is therefore for totals only. The entry is created at the first line found,
    // so no zero entry appears when there is none.
    if (sommerNonAffectes) {
      if (!somme) {
        somme = std::make_unique<TPMFraisDetail>();
        somme->NonAffecte = true;
        somme->Individu = individu;
      }
      somme->Paye += PMFraisDetailSDS.FieldByName(S("PAYE")).AsMoney();
    } else {
      auto ligne = std::make_unique<TPMFraisDetail>();
      ligne->NonAffecte = true;
      ligne->Individu = individu;
      ligne->PorteMonnaie = porteMonnaie;
      ligne->PMFraisDetail = PMFraisDetailSDS.FieldByName(S("ID")).AsInteger();
      ligne->Paye = PMFraisDetailSDS.FieldByName(S("PAYE")).AsMoney();
      ligne->Aides = montantAides();
      liste.push_back(std::move(ligne));
    }
  }
  if (somme) liste.push_back(std::move(somme));

  if (!FraisCDS.Active()) FraisCDS.Open();
  FraisLienSDS.Reset();
  // The codes 2, 3 and 5 select links by division, regime and individual, and sorting on them
  // gives the payment order. A null division or regime was read as 0 and is searched as that
  // value.
  FraisLienSDS.OpenSQL(S(" select * from FRAIS_LIEN where  (REGROUPEMENT = 2 AND VALEUR = ") + n(division) +
                       S(")") + S(" OR (REGROUPEMENT = 3 AND VALEUR = ") + n(regime) + S(") ") +
                       S(" OR (REGROUPEMENT = 5 AND VALEUR = ") + n(individu) + S(") ") +
                       S(" order by REGROUPEMENT"));
  for (FraisLienSDS.First(); !FraisLienSDS.Eof(); FraisLienSDS.Next()) {
    auto ligne = std::make_unique<TPMFraisDetail>();
    ligne->Individu = individu;
    ligne->Frais = FraisLienSDS.FieldByName(S("FRAIS")).AsInteger();
    ligne->FraisLien = FraisLienSDS.FieldByName(S("ID")).AsInteger();
    ligne->Designation = FraisCDS.Lookup(S("ID"), ligne->Frais, S("DESIGNATION")).toString();
    ligne->PorteMonnaie = porteMonnaie;
    ligne->MontantDu = FraisLienSDS.FieldByName(S("MONTANT_REEL")).AsMoney();
    if (!FraisLienSDS.FieldByName(S("DATE_FRAIS")).IsNull())
      ligne->Date = FraisLienSDS.FieldByName(S("DATE_FRAIS")).AsDateTime();
    switch (FraisLienSDS.FieldByName(S("REGROUPEMENT")).AsInteger()) {
      case 2: ligne->Origine = OrigineFrais::Division; break;
      case 3: ligne->Origine = OrigineFrais::Regime; break;
      default: ligne->Origine = OrigineFrais::Individu; break;
    }
    // Locate moves PMFraisDetailSDS to the product's payment line, which is the row that
    // montantAides and actif then read. A product without such a line stays in the list with its
    // default values, as nothing has been recorded for it yet.
    if (PMFraisDetailSDS.Locate(S("FRAIS_LIEN"), ligne->FraisLien)) {
      ligne->PMFraisDetail = PMFraisDetailSDS.FieldByName(S("ID")).AsInteger();
      ligne->Paye = PMFraisDetailSDS.FieldByName(S("PAYE")).AsMoney();
      ligne->Aides = montantAides();
      // Unlike an inactive unassigned line, an inactive product line is kept and flagged, so
      // callers must test Actif themselves.
      ligne->Actif = actif();
    }
    liste.push_back(std::move(ligne));
  }
  return liste;
}

// Two uses share this method: spreading a new amount, or, with solderNonAffecte, moving what was
// paid without a product onto the products. For 50 with 20 and 25 due, the movements are 20, 25
// and a remainder of 5 without product. They are returned in that order, and written to the
// database as well when enregistrerFinances is set.
std::vector<std::unique_ptr<TMouvementProduit>> TCDM2::RepartirMontantProduits(
    int individu, int typeEnreg, Money montant, bool solderNonAffecte, bool enregistrerFinances,
    const TIndividuReglementInfo* reglement) {
  if (montant > Money() && solderNonAffecte)
    throw Error(QStringLiteral("ERREUR DE CODE :  Il n'est pas possible de solder le \"non affecté\" et de solder les "
                               "produits en même temps. Effectuer l'opération en 2 fois."));
  std::vector<std::unique_ptr<TMouvementProduit>> mouvements;
  TZylClientDataSet sql;
  BindToGlobalConnection(sql);

  // Every statement below is one transaction (the caller's when one runs).
  sql.InWriteTransaction([&] {
    // The lines are asked for one by one, not summed, because the unassigned ones are needed below
    // with their ids.
    const auto lignes = ListePMFraisDetail(individu, false);
    // The wallet of every movement of the call: the individual's products
    // wallet of the year, which every line of the list carries.
    const int porteMonnaie = monnaie().GetIDPorteMonnaieProduits(individu);
    Money reste = montant;
    const TPMFraisDetail* nonAffecte = nullptr;
    Money totalDu;
    for (const auto& ligne : lignes) {
      if (!ligne->Actif) continue;
      if (ligne->NonAffecte) {
        // The first active unassigned line is remembered to receive a possible remainder.
        if (!nonAffecte && ligne->PMFraisDetail != 0) nonAffecte = ligne.get();
        // When settling, the unassigned payments feed the amount: a montant of 0 with unassigned
        // lines of 30 and 10 gives 40 to spread. A negative balance, tested next, is a sum still
        // due.
        if (solderNonAffecte) reste += ligne->Paye;
      } else if (ligne->Solde() < Money()) {
        totalDu += ligne->Solde().abs();
      }
    }
    // Nothing due: nothing is placed. Otherwise the due lines are paid in
    // their order as far as the amount goes, and what remains is a payment
    // linked to no product (a debited amount never goes nowhere).
    if (totalDu <= Money()) return;

    // Each movement gives one FINANCES row and one VENTILATION row of the same amount. The id is
    // drawn first because both inserts need it. Without payment details the optional columns are
    // null, as is a badge that is not a whole number.
    auto ecrire = [&](const TMouvementProduit& mv) {
      const int finance = sql.GetSQLInteger(S("select gen_id(FINANCES,1) from rdb$database"));
      QString badge = S("null"), mode = S("null"), compensation = S("null"), organisme = S("null"),
              tire = S("null"), compte = S("null");
      if (reglement) {
        bool ok = false;
        const qint64 numero = reglement->Badge.trimmed().toLongLong(&ok);
        if (ok) badge = n(numero);
        mode = entierOuNull(reglement->ModeReglement);
        compensation = entierOuNull(reglement->Domiciliation);
        organisme = entierOuNull(reglement->Organisme);
        // The drawer of a receipt holds 30 characters; the guardian's payee 100.
        tire = texteOuNull(reglement->GetBeneficiaire().left(LargeurTire).trimmed());
        compte = texteOuNull(reglement->NumeroCompte.left(34));
      }
      sql.ExecSQL(S("insert into FINANCES (ID,INDIVIDU,date_encaissement,TYPE_ENREG,montant,badge, mode, "
                        "compensation, organisme,tire, rib, reference)  values (") +
                  n(finance) + QLatin1Char(',') + n(individu) + S(",current_timestamp,") + n(mv.TypeEnreg) +
                  QLatin1Char(',') + FloatToSQL(mv.Montant) + QLatin1Char(',') + badge + QLatin1Char(',') + mode +
                  QLatin1Char(',') + compensation + QLatin1Char(',') + organisme + QLatin1Char(',') + tire +
                  QLatin1Char(',') + compte + QLatin1Char(',') + compte + QLatin1Char(')'));
      sql.ExecSQL(S("insert into VENTILATION (ID,Encaissement,PORTE_MONNAIE,montant,prelevement,ventil_on,"
                        "PM_FRAIS_DETAIL)  values (gen_id(ventilation,1),") +
                  n(finance) + QLatin1Char(',') + n(mv.PorteMonnaie) + QLatin1Char(',') + FloatToSQL(mv.Montant) +
                  S(",0,") + S("0") + QLatin1Char(',') + n(mv.PMFraisDetail) + QLatin1Char(')'));
    };
    // The list takes ownership of the movement after the optional write. The record type is held
    // as a quint8, so typeEnreg must lie between 0 and 255.
    auto ajouter = [&](int frais, int pmFraisDetail, Money part) {
      auto mv = std::make_unique<TMouvementProduit>();
      mv->Frais = frais;
      mv->PMFraisDetail = pmFraisDetail;
      mv->PorteMonnaie = porteMonnaie;
      mv->Montant = part;
      mv->TypeEnreg = quint8(typeEnreg);
      if (enregistrerFinances) ecrire(*mv);
      mouvements.push_back(std::move(mv));
    };
    auto nouvelIdPM = [&] {
      return sql.GetSQLInteger(S("select gen_id(PM_FRAIS_DETAIL,1) as genid from rdb$database"));
    };

    // Each line takes the smaller of the remainder and its due: with 30 left and dues of 20 and
    // 25, the first gets 20 and the second 10. The loop ends once nothing remains, leaving later
    // products untouched.
    for (const auto& ligne : lignes) {
      if (reste <= Money()) break;
      if (!ligne->Actif || ligne->NonAffecte || ligne->Solde() >= Money()) continue;
      const Money du = ligne->Solde().abs();
      const Money part = reste < du ? reste : du;
      reste -= part;
      int pm = ligne->PMFraisDetail;
      // The product's line, made when missing; one another workstation made
      // since the list was read is the line.
      if (pm == 0) pm = monnaie().GetIDPMFraisDetail(ligne->FraisLien, porteMonnaie);
      ajouter(ligne->Frais, pm, part);
    }
    // This must come before the remainder is placed: the remainder may go to one of these same
    // lines, and its new VENTILATION row would be deleted with the old ones.
    if (solderNonAffecte)
      for (const auto& ligne : lignes)
        if (ligne->NonAffecte && ligne->PMFraisDetail != 0) {
          sql.Close();
          sql.SetText(S("delete from VENTILATION where PM_FRAIS_DETAIL=:PM_FRAIS_DETAIL"));
          sql.Params().ParamByName(S("PM_FRAIS_DETAIL")).SetAsInteger(ligne->PMFraisDetail);
          sql.Execute();
        }
    if (reste > Money()) {
      // An existing unassigned line is reused, otherwise one is created with PAYE at 0, the amount
      // being carried by the movement. Product id 0 marks a movement without product.
      int pm = nonAffecte ? nonAffecte->PMFraisDetail : 0;
      if (pm == 0) {
        pm = nouvelIdPM();
        sql.ExecSQL(S("insert into PM_FRAIS_DETAIL (ID,PORTE_MONNAIE,PAYE,ACTIF,AIDES) values (") + n(pm) +
                    QLatin1Char(',') + n(porteMonnaie) + QLatin1Char(',') + S("0,1,0)"));
      }
      ajouter(0, pm, reste);
    }
  });
  return mouvements;
}

// ------------------------------------------------------------------ aids

void TCDM2::OuvrirAidesIndividu(const QString& condition) {
  // The aids table must be open first, since its fields are examined below and the lookup field
  // reads its rows.
  if (!AideCDS.Active()) AideCDS.Open();
  AideIndivCDS.Close();
  // The ceiling of the aid, read from its AIDES row; an empty field on a
  // database whose aids have none.
  if (!AideIndivCDS.FindField(S("montant_max"))) {
    if (AideCDS.FindField(S("montant_max")))
      AideIndivCDS.AddLookupField(S("montant_max"), FieldType::Money, 2, S("AIDE"), &AideCDS, S("ID"),
                                  S("MONTANT_MAX"));
    else
      AideIndivCDS.AddField(S("montant_max"), FieldType::Money, 2, FieldKind::Calculated);
  }
  // The condition is appended as it stands, so it must be a complete clause with its own "where";
  // an empty one opens the aids of all individuals.
  AideIndivCDS.OpenSQL(S("select AIDE_INDIV.* from AIDE_INDIV  ") + condition);
}
