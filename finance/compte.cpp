/*
 * Checks an account record and completes it before it is posted. Verifier looks at the typed texts
 * and asks the database, through one reused query dataset, whether the number is taken; it writes
 * nothing to the record. Once it returns Aucun, Preparer puts the record in edit, capitalises the
 * designation, draws an ID for a new account and hands over to EcrireAffectation, which blanks the
 * columns the service does not use. Posting and applying stay with the caller.
 */
#include "finance/compte.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/data/zyl_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/params.h"

namespace {
bool nul(const QVariant& v) { return !v.isValid() || v.isNull(); }

// A column the record lacks is skipped without error, which is how older databases are served; an
// invalid or null value clears the field instead of going through SetValue.
void ecrire(DataSet& compte, const char* colonne, const QVariant& valeur) {
  if (Field* f = compte.FindField(QString::fromLatin1(colonne))) {
    if (nul(valeur)) f->Clear();
    else f->SetValue(valeur);
  }
}
}  // namespace

ColonnesCompte ColonnesCompte::De(const DataSet& comptes) {
  const auto a = [&](const char* nom) { return comptes.FindField(QString::fromLatin1(nom)) != nullptr; };
  ColonnesCompte c;
  c.Service = a("SERVICE");
  c.SousService = a("SOUS_SERVICE");
  c.Statut = a("STATUT");
  c.Frais = a("FRAIS");
  c.TrimestreCompte = a("TRIMESTRE_COMPTE");
  c.Etablissement = a("ETABLISSEMENT");
  c.Regime = a("REGIME");
  return c;
}

TComptes::TComptes(QObject* connection, TServeurRDM* serveur)
    : select_(std::make_unique<TZylClientDataSet>()), serveur_(serveur) {
  BindToConnectionOrGlobal(*select_, connection);
}

TComptes::~TComptes() = default;

int TComptes::NombreNumerosEgaux(const QString& numero, const QVariant& id) {
  // A new account has no ID yet: every account counts. Comparing with its
  // empty ID would make the whole condition unknown and let any number pass.
  // No number is that long: the text is compared as a longer one than the column holds.
  if (numero.size() > 255) return 0;
  const bool avecId = !nul(id);
  TZylClientDataSet& ds = *select_;
  ds.Close();
  ds.SetText(avecId ? S("SELECT count(*) FROM COMPTE WHERE id <> :ID and upper(numero) = cast(:NUMERO as varchar(255))")
                    : S("SELECT count(*) FROM COMPTE WHERE upper(numero) = cast(:NUMERO as varchar(255))"));
  if (avecId) ds.Params().ParamByName(S("ID")).SetAsInteger(ZylVariantToInteger(id));
  // Both sides are compared in capitals: "7061a" is sent as "7061A" and meets a stored "7061A".
  ds.Params().ParamByName(S("NUMERO")).SetAsString(numero.toUpper());
  ds.Open();
  const int n = ds.Fields(0).AsInteger();
  ds.Close();
  return n;
}

ChampCompte TComptes::Verifier(const QString& designation, const QString& numero, const QVariant& id,
                               bool serviceChoisi) {
  if (designation.trimmed().isEmpty()) {
    AfficheMessage(S("Absence de désignation"));
    return ChampCompte::Designation;
  }
  if (numero.trimmed().isEmpty()) {
    AfficheMessage(S("Absence de numéro de compte"));
    return ChampCompte::Numero;
  }
  // An account being edited passes its own ID and so does not count itself, but when another
  // account shares its number the question comes back at each save.
  if (NombreNumerosEgaux(numero, id) > 0) {
    if (!serviceChoisi) {
      AfficheMessage(S("Ce numéro de compte est déjà utilisé"));
      return ChampCompte::Numero;
    }
    if (!ConfirmerOuiNon(S("Attention ce numéro de compte est déjà utilisé\rConfirmez vous sa création"), true)) {
      AfficheMessage(S("Entrer un nouveau numéro"));
      return ChampCompte::Numero;
    }
  }
  return ChampCompte::Aucun;
}

int TComptes::NouvelId() {
  TServeurRDM* serveur = serveur_ ? serveur_ : ServeurRDM();
  // With neither a module given to the constructor nor the program's own, no ID can be drawn and
  // the save stops here with an exception.
  if (!serveur) throw Error(S("Module serveur non créé"));
  return ZylVariantToInteger(serveur->GetNewId(S("COMPTE")));
}

void TComptes::Preparer(DataSet& compte, const AffectationCompte& affectation, bool insertion) {
  if (!compte.IsEditing()) compte.Edit();
  // A designation typed is stored in capitals; one left as it was read keeps
  // what is stored.
  Field& designation = compte.FieldByName(S("DESIGNATION"));
  const bool changee = insertion || designation.Value() != designation.OldValue();
  // The field is written only when its text differs from its capitals, so a designation already in
  // capitals causes no write.
  if (changee && !designation.IsNull() && designation.AsString() != designation.AsString().toUpper())
    designation.SetAsString(designation.AsString().toUpper());
  // A save whose apply was refused keeps the ID it was given: saved again,
  // the record stays the same account.
  Field& id = compte.FieldByName(S("ID"));
  if (insertion && id.IsNull()) id.SetAsInteger(NouvelId());
  EcrireAffectation(compte, affectation);
}

void TComptes::EcrireAffectation(DataSet& compte, const AffectationCompte& a) {
  // No service counts as 0, which matches neither case below. For service 2 with sub-service 1,
  // product 5 and quarter 0, FRAIS gets 5 while SOUS_SERVICE and TRIMESTRE_COMPTE are cleared.
  const int service = nul(a.Service) ? 0 : a.Service.toInt();
  const bool restauration = service == ServiceCompte::Restauration;
  ecrire(compte, "SERVICE", a.Service);
  ecrire(compte, "SOUS_SERVICE", restauration ? a.SousService : QVariant());
  ecrire(compte, "STATUT", a.Statut);
  ecrire(compte, "FRAIS", service == ServiceCompte::Produit ? a.Frais : QVariant());
  ecrire(compte, "TRIMESTRE_COMPTE", restauration ? a.TrimestreCompte : QVariant());
  ecrire(compte, "ETABLISSEMENT", a.Etablissement);
  ecrire(compte, "REGIME", a.Regime);
}

QString TComptes::RequeteFrais() { return S("Select id,designation from FRAIS order by designation"); }

QString TComptes::RequeteTrimestres() { return S("select id,designation from TRIMESTRE_COMPTE order by ID"); }
