/*
 * Builds logins and passwords for rows of INDIVIDU, either one at a time or for a whole run. A
 * name is reduced to a root, a number is fitted onto it when needed, and each candidate is checked
 * against the stored logins until a free one turns up. Single-row routines hand the result to the
 * caller or its dataset, while the bulk run writes to the database itself. The login_auto setting
 * is read when the shared instance is built, so a later change to PARAM_APPLI goes unseen until
 * the instance is made again.
 */
#include "app/session/login_vrk.h"
#include "foundation/common/text_routines.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/logger.h"
#include "platform/base/errors.h"
#include "platform/base/program_state.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include <QtCore/QRandomGenerator>
#include <memory>

namespace {

std::unique_ptr<TLoginVRK>& instance() {
  static std::unique_ptr<TLoginVRK> i;
  return i;
}

// Each test case starts on a database of its own: the shared instance is
// made again on it.
const bool reinitialisation = RegisterProgramStateReset([] { instance().reset(); });

// Drops what is not a plain letter or digit instead of replacing it: "O'NEIL-SMITH" becomes
// "ONEILSMITH".
QString lettresChiffres(const QString& text) { return AlphaNumOuCar(SansEspaces(text), QChar(0)); }

// Reads the first column of the first row, counting an empty result as 0, and closes the caller's
// dataset before returning.
int entier(TZylClientDataSet& ds) {
  const int n = ds.IsEmpty() ? 0 : ds.Fields(0).AsInteger();
  ds.Close();
  return n;
}

// Random suffixes tried before the suffixes are tried in order.
constexpr int TiragesAleatoires = 20;

}  // namespace

TLoginVRK::TLoginVRK(QObject* owner) : QObject(owner) {
  (void)reinitialisation;
  // A failed read is logged and leaves automatic logins off, so the instance still gets built. No
  // row, a null or a value other than 1 also means off.
  try {
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    ds.OpenSQL(QStringLiteral("select login_auto from param_appli "));
    loginAuto_ = !ds.IsEmpty() && !ds.Fields(0).IsNull() && ds.Fields(0).AsInteger() == 1;
  } catch (const std::exception& e) {
    LogError(QStringLiteral("Lecture de PARAM_APPLI.login_auto"), e);
    loginAuto_ = false;
  }
}

TLoginVRK& TLoginVRK::Instance() {
  // The holder is empty at first use and again after the reset callback, so the next call reads
  // login_auto afresh. A reference kept across a reset would dangle.
  if (!instance()) instance().reset(new TLoginVRK());
  return *instance();
}

QString TLoginVRK::RacineLogin(const QString& nom, const QString& prenom) {
  QString base = lettresChiffres(nom).left(26);
  const QString p = lettresChiffres(prenom.toLower());
  // With 26 characters at most from the name, the root stays within 28 and a two-digit number fits
  // in 30 without cutting it. The name keeps its case here; GenererLoginHors upper-cases the
  // whole.
  base += p.left(2);
  return base;
}

QString TLoginVRK::AvecSuffixe(const QString& base, const QString& suffixe, int longueur) {
  // For a 28-character base and "100", 30 - 3 = 27 characters of the base are kept. The floor of 0
  // matters because left() with a negative count returns the whole string.
  const int place = qMax(0, longueur - int(suffixe.size()));
  return base.left(place) + suffixe;
}

QString TLoginVRK::CleLogin(const QString& login) { return login.trimmed().toUpper(); }

// nullif turns a blank login into null, which equals nothing in SQL, so rows without a login do
// not count as clashes.
const QString TLoginVRK::CleLoginSql = QStringLiteral("nullif(upper(trim(\"SESSION\")), '')");

bool TLoginVRK::LoginPris(int id, const QString& login) {
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.SetText(QStringLiteral("select count(*) as N from INDIVIDU where ") + CleLoginSql +
             QStringLiteral(" = :LOGIN and ID <> :ID"));
  // The parameter must go through CleLogin, since the column side is already trimmed and
  // upper-cased.
  ds.Params().ParamByName(QStringLiteral("LOGIN")).SetAsString(CleLogin(login));
  ds.Params().ParamByName(QStringLiteral("ID")).SetAsInteger(id);
  ds.Open();
  return entier(ds) > 0;
}

QString TLoginVRK::GenererLoginHors(int id, const QString& nom, const QString& prenom, const QSet<QString>& pris) {
  const QString base = RacineLogin(nom, prenom).toUpper();
  // The set is looked up first, which spares a query for a login already given in this run. Its
  // comparison is exact, hence the upper-cased root above.
  auto libre = [&](const QString& candidat) { return !pris.contains(candidat) && !LoginPris(id, candidat); };
  const QString premier = base.left(LongueurLogin);
  if (libre(premier)) return premier;
  // A few random numbers first, so that two workstations making logins for
  // the same name at once rarely pick the same one; then every number in
  // order, which always ends.
  auto* gen = QRandomGenerator::global();
  for (int i = 0; i < TiragesAleatoires; ++i) {
    // The upper bound of bounded() is exclusive, so the draw gives 1 to 100.
    const QString candidat = AvecSuffixe(base, QString::number(gen->bounded(1, 101)));
    if (libre(candidat)) return candidat;
  }
  for (int n = 1;; ++n) {
    const QString candidat = AvecSuffixe(base, QString::number(n));
    if (libre(candidat)) return candidat;
  }
}

QString TLoginVRK::GenererLogin(int id, const QString& nom, const QString& prenom) {
  Instance();
  return GenererLoginHors(id, nom, prenom, {});
}

QString TLoginVRK::NouveauMotPasse() { return ::CodeAleatoire(6).toUpper(); }

// The leading :: reaches the free function; without it this member would call itself endlessly.
QString TLoginVRK::CodeAleatoire(int n) { return ::CodeAleatoire(n); }

void TLoginVRK::GenererLoginIndividu(int id, QString& login, QString& motPasse) {
  // Cleared before the lookup, so an unknown id does not leave the caller with earlier values.
  login.clear();
  motPasse.clear();
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.SetText(QStringLiteral("select id,nom,prenom,\"SESSION\",mot_passe from INDIVIDU where ID = :ID"));
  ds.Params().ParamByName(QStringLiteral("ID")).SetAsInteger(id);
  ds.Open();
  if (ds.IsEmpty()) return;
  login = GenererLogin(id, ds.FieldByName(QStringLiteral("NOM")).AsString(),
                       ds.FieldByName(QStringLiteral("PRENOM")).AsString());
  motPasse = NouveauMotPasse();
}

// The general switch comes first, then the exceptions: a regime is refused by a row with NOT_AUTO
// = 1, and one with no row in LOGIN_AUTO is accepted.
bool TLoginVRK::LoginAutoRegime(int regime) {
  if (!Instance().LoginAuto()) return false;
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.SetText(QStringLiteral("select count(*) from LOGIN_AUTO where NOT_AUTO = 1 and REGIME = :REGIME"));
  ds.Params().ParamByName(QStringLiteral("REGIME")).SetAsInteger(regime);
  ds.Open();
  return entier(ds) == 0;
}

void TLoginVRK::CompleterLoginIndividu(DataSet& dataSet, bool controler) {
  if (controler && !LoginAutoRegime(dataSet.FieldByName(QStringLiteral("REGIME")).AsInteger())) return;
  Field& session = dataSet.FieldByName(QStringLiteral("SESSION"));
  Field& motPasse = dataSet.FieldByName(QStringLiteral("MOT_PASSE"));
  if (!session.AsString().isEmpty() && !motPasse.AsString().isEmpty()) return;
  // Noted before Edit(), since afterwards the state no longer tells who started the editing.
  const bool editionIci = !dataSet.IsEditing();
  if (editionIci) dataSet.Edit();
  if (session.AsString().isEmpty())
    session.SetAsString(GenererLogin(dataSet.FieldByName(QStringLiteral("ID")).AsInteger(),
                                     dataSet.FieldByName(QStringLiteral("NOM")).AsString(),
                                     dataSet.FieldByName(QStringLiteral("PRENOM")).AsString()));
  if (motPasse.AsString().isEmpty()) motPasse.SetAsString(NouveauMotPasse());
  if (editionIci) dataSet.Post();
}

void TLoginVRK::CreerLoginAuto(DataSet& dataSet) { CompleterLoginIndividu(dataSet, true); }

void TLoginVRK::CreerLoginsTous(bool sansLoginSeul, const Progression& progression) {
  Instance();
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.SetIdKeyOnly(true);
  ds.OpenSQL(sansLoginSeul ? QStringLiteral("select id,nom,prenom,\"SESSION\",mot_passe from INDIVIDU where \"SESSION\" is null ")
                           : QStringLiteral("select id,nom,prenom,\"SESSION\",mot_passe from INDIVIDU "));
  // Refusing at the count ends the run before a row has been changed.
  if (progression && !progression(ds.RecordCount())) return;
  // The database does not hold the logins of this run yet: they are kept
  // here so that two individuals of the same name get two logins.
  QSet<QString> donnes;
  int numero = 0;
  ds.First();
  while (!ds.Eof()) {
    // When all logins are renewed, the old logins of other individuals still count as taken, even
    // those about to be replaced. A new login therefore does not collide with a row still waiting
    // to be written.
    const QString login = GenererLoginHors(ds.FieldByName(QStringLiteral("ID")).AsInteger(),
                                           ds.FieldByName(QStringLiteral("NOM")).AsString(),
                                           ds.FieldByName(QStringLiteral("PRENOM")).AsString(), donnes);
    donnes.insert(login);
    ds.Edit();
    ds.FieldByName(QStringLiteral("SESSION")).SetAsString(login);
    ds.FieldByName(QStringLiteral("MOT_PASSE")).SetAsString(NouveauMotPasse());
    ds.Post();
    ++numero;
    // Asked after Post, so a stop keeps the current row, and the rows done so far are still
    // applied below.
    if (progression && !progression(numero)) break;
    ds.Next();
  }
  if (ds.ChangeCount() == 0) return;
  ds.InWriteTransaction([&] {
    // A positive result becomes an exception, so the failure leaves the transaction body with the
    // reconcile message.
    if (ds.ApplyUpdates(0) > 0) throw Error(ds.LastReconcileError());
  });
}

void TLoginVRK::SupprimerTousLogins() {
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.ExecSQL(QStringLiteral("update INDIVIDU set \"SESSION\" = null, MOT_PASSE = null"));
}
