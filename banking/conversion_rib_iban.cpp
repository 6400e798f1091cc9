/*
 * Converts stored bank identifiers in bulk, and nearly every run has the same three stages: lire
 * loads the candidate rows into memory, a loop works out the new values, and ecrire sends the
 * updates together. Reading and writing share the one dataset cds_, so the rows must be fully read
 * and the dataset closed before the first update. The count returned is the number of rows queued,
 * and it is reached only if ecrire did not raise. Feeding the BIC table is the exception: the
 * pairs go to the BIC module, which writes and counts them.
 */
#include "banking/conversion_rib_iban.h"
#include "banking/bic_data_module.h"
#include "foundation/common/bank_settings.h"
#include "foundation/common/bic.h"
#include "foundation/common/iban.h"
#include "foundation/common/iban_registry.h"
#include "foundation/common/messages.h"
#include "foundation/common/rib.h"
#include "foundation/common/sql_helpers.h"
#include "foundation/common/text_routines.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/sql_quote.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include <optional>
#include <vector>

namespace {
// valeurs follows the order of the column list given to lire, so valeurs[0] is the first name in
// that list, whatever the order in the select.
struct Ligne {
  int id = 0;
  QStringList valeurs;
};

// The query must select ID besides the columns asked for. A database null becomes a null QString,
// which the callers' isEmpty tests treat like an empty text.
std::vector<Ligne> lire(TZylClientDataSet& ds, const QString& sql, const QStringList& colonnes) {
  std::vector<Ligne> lignes;
  ds.OpenSQL(sql);
  for (ds.First(); !ds.Eof(); ds.Next()) {
    Ligne l;
    l.id = ds.FieldByName(QStringLiteral("ID")).AsInteger();
    for (const QString& c : colonnes) {
      const Field& f = ds.FieldByName(c);
      l.valeurs << (f.IsNull() ? QString() : f.AsString());
    }
    lignes.push_back(std::move(l));
  }
  // ecrire reuses this dataset for its updates, so the cursor is released here.
  ds.Close();
  return lignes;
}

// Without a global connection the body still runs, but outside WriteGuard.
template <typename Body>
void enUneTransaction(Body&& body) {
  if (SqlConnection* c = GlobalSQLConnection())
    WriteGuard::run(*c, body);
  else
    body();
}

// The IBAN of a stored RIB, none when the rules refuse it.
std::optional<QString> versIBAN(const QString& rib, const QString& codePays) {
  // A refused RIB is an ordinary outcome in a bulk run: turning the exception into an empty result
  // lets the caller skip one row and carry on with the rest.
  try {
    return TIBAN::RIBToIBAN(rib, false, codePays);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Only the stored form is judged here. A short text such as AB123 is no IBAN for EstIBAN, so it
// passes and versIBAN decides.
bool aConvertir(const QString& stored) {
  return !stored.trimmed().isEmpty() && !TConversionRIBIBAN::EstIBAN(stored);
}

// One row to write: its table, id and new values (a null text writes null).
struct Ecriture {
  QString table;
  int id = 0;
  QList<std::pair<QString, QString>> valeurs;
};

// Starts with no values. The caller must add at least one before ecrire, since an update with an
// empty set list is not valid SQL.
Ecriture ecriture(const QString& table, int id) { return Ecriture{table, id, {}}; }

// Every write of a run, each value bound, in one transaction.
void ecrire(TZylClientDataSet& ds, const std::vector<Ecriture>& ecritures) {
  enUneTransaction([&] {
    for (const Ecriture& e : ecritures) {
      QStringList sets;
      // Each parameter is named after its column: RIB and BIC give "RIB = :RIB, BIC = :BIC". ID is
      // taken by the where clause, so it cannot be among the written columns. Column and table
      // names go into the text unbound and must stay literals of this code.
      for (const auto& [colonne, valeur] : e.valeurs) sets << colonne + QStringLiteral(" = :") + colonne;
      ds.Close();
      ds.SetText(QStringLiteral("update ") + e.table + QStringLiteral(" set ") + sets.join(QStringLiteral(", ")) +
                 QStringLiteral(" where ID = :ID"));
      for (const auto& [colonne, valeur] : e.valeurs) {
        Param& p = ds.Params().ParamByName(colonne);
        // isNull, not isEmpty: an empty but non-null text is written as an empty string.
        if (valeur.isNull()) p.Clear();
        else p.SetAsString(valeur);
      }
      ds.Params().ParamByName(QStringLiteral("ID")).SetAsInteger(e.id);
      ds.Execute();
    }
  });
}
}  // namespace

// The module passed in is not owned and must outlive this object.
TConversionRIBIBAN::TConversionRIBIBAN(TBIC_DataModule* bic)
    : bic_(bic), cds_(std::make_unique<TZylClientDataSet>()) {
  BindToGlobalConnection(*cds_);
}

// Defined here because the header only forward-declares TZylClientDataSet, and unique_ptr needs
// the complete type to delete it.
TConversionRIBIBAN::~TConversionRIBIBAN() = default;

// Resolved at each use, so a run that looks up no BIC never asks for the program's module.
TBIC_DataModule& TConversionRIBIBAN::bic() { return bic_ ? *bic_ : BIC_DataModuleCree(); }

bool TConversionRIBIBAN::EstIBAN(const QString& stored) { return stored.size() >= 24 && EstIBANARetourner(stored); }

// Tests the first character alone, so a lower-case letter or a leading space fails. The empty test
// must come first, as stored[0] needs a character.
bool TConversionRIBIBAN::EstIBANARetourner(const QString& stored) {
  return !stored.isEmpty() && stored[0] >= QLatin1Char('A') && stored[0] <= QLatin1Char('Z');
}

// ---------------------------------------------------------------- RIB to IBAN

int TConversionRIBIBAN::RIBVersIBANResponsables(const QString& codePays, bool seulementNonRenseignes, bool avecBIC) {
  QString sql = QStringLiteral("select id,rib, rib_old, bic from RESPONSABLE where RIB is not null and RIB <> ''");
  if (seulementNonRenseignes) sql += QStringLiteral(" and rib_old is null ");
  const std::vector<Ligne> lignes = lire(*cds_, sql, {QStringLiteral("RIB"), QStringLiteral("BIC")});
  std::vector<Ecriture> updates;
  {
    ProgressionEnCours progression(QStringLiteral("Traitement en cours ..."), int(lignes.size()));
    int n = 0;
    for (const Ligne& l : lignes) {
      progression.Position(++n);
      const QString& rib = l.valeurs[0];
      if (!aConvertir(rib)) continue;
      const std::optional<QString> iban = versIBAN(rib, codePays);
      if (!iban) continue;
      Ecriture e = ecriture(QStringLiteral("RESPONSABLE"), l.id);
      // The old RIB is kept exactly as stored, dots included.
      e.valeurs << std::pair(QStringLiteral("RIB_OLD"), rib) << std::pair(QStringLiteral("RIB"), *iban);
      if (avecBIC) {
        const QString b = bic().GetBIC(*iban);
        // Leaving BIC out of the update, rather than writing an empty text, is what preserves the
        // existing value.
        if (!b.isEmpty()) e.valeurs << std::pair(QStringLiteral("BIC"), b);
      }
      updates.push_back(std::move(e));
    }
  }
  ecrire(*cds_, updates);
  return int(updates.size());
}

// No copy of the replaced RIB is kept here, unlike for the guardians.
int TConversionRIBIBAN::RIBVersIBANEtablissements(const QString& codePays) {
  const std::vector<Ligne> lignes =
      lire(*cds_, QStringLiteral("select id,cle_rib,cle_rib2 from ETABLISSEMENT "),
           {QStringLiteral("CLE_RIB"), QStringLiteral("CLE_RIB2")});
  std::vector<Ecriture> updates;
  {
    ProgressionEnCours progression(QStringLiteral("Traitement en cours ..."), int(lignes.size()));
    int n = 0;
    for (const Ligne& l : lignes) {
      progression.Position(++n);
      // Each of the two identifiers on its own: a second account is
      // converted even when the first is empty or an IBAN already.
      Ecriture e = ecriture(QStringLiteral("ETABLISSEMENT"), l.id);
      if (aConvertir(l.valeurs[0]))
        if (const auto iban = versIBAN(l.valeurs[0], codePays)) e.valeurs << std::pair(QStringLiteral("CLE_RIB"), *iban);
      if (aConvertir(l.valeurs[1]))
        if (const auto iban2 = versIBAN(l.valeurs[1], codePays))
          e.valeurs << std::pair(QStringLiteral("CLE_RIB2"), *iban2);
      // Nothing converted means no set list, so the row is dropped. The count is of
      // establishments: one with both accounts converted counts once.
      if (e.valeurs.isEmpty()) continue;
      updates.push_back(std::move(e));
    }
  }
  ecrire(*cds_, updates);
  return int(updates.size());
}

QString TConversionRIBIBAN::QuestionMouvements(DateTime depuis) {
  return QStringLiteral("Confirmez vous la transformation des RIB des mouvements postérieurs au ") +
         depuis.toString(QStringLiteral("dd.MM.yyyy"));
}

int TConversionRIBIBAN::RIBVersIBANMouvements(DateTime depuis, const QString& codePays) {
  // Asked before any row is read, so a refusal leaves the database untouched.
  if (!DemandeOuiNon(QuestionMouvements(depuis), true)) throw Error(QStringLiteral("Traitement annulé"));
  // The bound is inclusive: a receipt cashed on the day of depuis is read. One without a cashing
  // date never satisfies the comparison.
  const std::vector<Ligne> lignes =
      lire(*cds_,
           QStringLiteral("select id,RIB from FINANCES where RIB is not null and RIB <> '' and Date_Encaissement >= ") +
               DateToSQL(depuis),
           {QStringLiteral("RIB")});
  std::vector<Ecriture> updates;
  {
    ProgressionEnCours progression(QStringLiteral("Traitement en cours ..."), int(lignes.size()));
    int n = 0;
    for (const Ligne& l : lignes) {
      progression.Position(++n);
      if (!aConvertir(l.valeurs[0])) continue;
      const auto iban = versIBAN(l.valeurs[0], codePays);
      if (!iban) continue;
      Ecriture e = ecriture(QStringLiteral("FINANCES"), l.id);
      e.valeurs << std::pair(QStringLiteral("RIB"), *iban);
      updates.push_back(std::move(e));
    }
  }
  ecrire(*cds_, updates);
  return int(updates.size());
}

// ---------------------------------------------------------------- IBAN to RIB

int TConversionRIBIBAN::IBANVersRIBResponsables(bool seulementNonRenseignes) {
  QString sql = QStringLiteral("select ID, RIB ,IBAN_OLD  from RESPONSABLE where RIB is not null and RIB <> ''");
  if (seulementNonRenseignes) sql += QStringLiteral(" and iban_old is null ");
  const std::vector<Ligne> lignes = lire(*cds_, sql, {QStringLiteral("RIB")});
  std::vector<Ecriture> updates;
  for (const Ligne& l : lignes) {
    const QString& iban = l.valeurs[0];
    // The first-letter test discards the RIBs before the full validation. With
    // seulementNonRenseignes false, rows already turned back start with a digit and stop here, so
    // their IBAN_OLD is not overwritten.
    if (!EstIBANARetourner(iban) || !TIBAN::IsIBANValide(iban)) continue;
    QString rib;
    try {
      rib = TIBAN::IBANToRIB(TIBAN::Normaliser(iban), false);
    } catch (const std::exception&) {
      continue;
    }
    // A valid IBAN from another country can hold a domestic part that is no RIB, hence this second
    // check on the result.
    if (!TRIB::IsRIBValide(rib)) continue;
    Ecriture e = ecriture(QStringLiteral("RESPONSABLE"), l.id);
    // IBAN_OLD receives the text as stored, not the normalised form used for the conversion.
    e.valeurs << std::pair(QStringLiteral("IBAN_OLD"), iban) << std::pair(QStringLiteral("RIB"), rib);
    updates.push_back(std::move(e));
  }
  ecrire(*cds_, updates);
  return int(updates.size());
}

// ---------------------------------------------------------------- BIC

int TConversionRIBIBAN::BICResponsablesDepuisTable() {
  const std::vector<Ligne> lignes =
      lire(*cds_,
           QStringLiteral("select id, RIB, BIC from RESPONSABLE where (RIB is not null and RIB <> '') "
                          " and (BIC is null or BIC = '')"),
           {QStringLiteral("RIB")});
  std::vector<Ecriture> updates;
  for (const Ligne& l : lignes) {
    // The identifier is passed as stored, be it a RIB, a dotted RIB or an IBAN. No BIC found
    // leaves the row unwritten and uncounted.
    const QString b = bic().GetBIC(l.valeurs[0]);
    if (b.isEmpty()) continue;
    Ecriture e = ecriture(QStringLiteral("RESPONSABLE"), l.id);
    e.valeurs << std::pair(QStringLiteral("BIC"), b);
    updates.push_back(std::move(e));
  }
  ecrire(*cds_, updates);
  return int(updates.size());
}

// The order by id makes the pairs reach the module in a fixed order, which matters when several
// guardians of one branch carry different BICs.
int TConversionRIBIBAN::TableBICDepuisResponsables(int mode) {
  const std::vector<Ligne> lignes =
      lire(*cds_,
           QStringLiteral("select id, RIB, BIC from RESPONSABLE where (RIB is not null and RIB <> '') "
                          " and (BIC is not null and BIC <> '') order by id"),
           {QStringLiteral("RIB"), QStringLiteral("BIC")});
  QList<std::pair<QString, QString>> paires;
  // Each pair is the BIC first, then the identifier, the reverse of the select order.
  for (const Ligne& l : lignes)
    if (TBIC::IsBICValide(l.valeurs[1])) paires << std::pair(l.valeurs[1], l.valeurs[0]);
  return bic().AjouterBICIBANs(paires, mode);
}

int TConversionRIBIBAN::SupprimerPointsResponsables() {
  // Only identifiers holding a dot are selected; one with spaces but no dot is not touched.
  // 10278.06000.00012345678.72 becomes 10278060000001234567872.
  const std::vector<Ligne> lignes =
      lire(*cds_, QStringLiteral("select id, RIB from RESPONSABLE where RIB like '%.%'"), {QStringLiteral("RIB")});
  std::vector<Ecriture> updates;
  for (const Ligne& l : lignes) {
    Ecriture e = ecriture(QStringLiteral("RESPONSABLE"), l.id);
    e.valeurs << std::pair(QStringLiteral("RIB"), AlphaNumOuCar(l.valeurs[0], QChar(0)));
    updates.push_back(std::move(e));
  }
  ecrire(*cds_, updates);
  return int(updates.size());
}

// ---------------------------------------------------------------- country code

QString TConversionRIBIBAN::QuestionCodePays(const QString& code) {
  return QStringLiteral("Le code pays est différent de \"FR\", confirmez vous la conversion avec le code pays : ") +
         code;
}

// The comparison is exact, so "fr" also brings up the question.
bool TConversionRIBIBAN::ConfirmerCodePays(const QString& code) {
  if (code == QLatin1String("FR")) return true;
  return DemandeOuiNon(QuestionCodePays(code), true);
}

QString TConversionRIBIBAN::QuestionEnregistrerCodePays(const QString& code) {
  return QStringLiteral("Voulez vous enregistrer le code pays ") + QLatin1Char('"') + code + QLatin1Char('"') +
         QStringLiteral(" comme code pays par défaut ?");
}

bool TConversionRIBIBAN::CodePaysValide(const QString& code) {
  // The length is tested first because both characters are then indexed. "fr" and "FRA" fail
  // before the country lookup.
  return code.size() == 2 && code[0] >= QLatin1Char('A') && code[0] <= QLatin1Char('Z') && code[1] >= QLatin1Char('A') &&
         code[1] <= QLatin1Char('Z') && IsAssignedCountryCode(code);
}

// Static, so it works through a dataset of its own instead of cds_. The update has no where clause
// and sets the code on every row of PARAM_APPLI.
void TConversionRIBIBAN::EnregistrerCodePays(const QString& code) {
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.SetText(QStringLiteral("update PARAM_APPLI set IBAN_CODEPAYS = :CODE"));
  ds.Params().ParamByName(QStringLiteral("CODE")).SetAsString(code);
  ds.Execute();
  // Comes after the write: if Execute raises, the default in memory keeps its former value and
  // still agrees with the database.
  SetCodePaysDefaut(code);
}
