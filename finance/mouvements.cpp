/*
 * Puts a FINANCES row in the form it is stored in, checks its VENTILATION lines against its
 * amount, spreads a changed amount over those lines and marks the withdrawn ones. The check
 * compares money only after ArrondiMontant, line by line, so it sees the cents that will be
 * stored. A withdrawn line stays in its dataset with SUPPRESSION at 1, and the check then skips
 * it. The functions that change a row open and post the edit themselves only when the caller was
 * not already editing. Receipt numbers come from the central data module when there is one,
 * otherwise through the global connection.
 */
#include "finance/mouvements.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/constants.h"
#include "foundation/common/iban.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/identifiers.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/dataset.h"
#include "platform/data/params.h"
#include "platform/data/field.h"
#include "platform/data/field_value.h"

namespace {

bool vide(const QVariant& v) { return !v.isValid() || v.isNull(); }

// Null reads as 0, so a line with a Null SUPPRESSION still counts and a Null RECU means no number
// yet.
int entier(const QVariant& v) { return vide(v) ? 0 : v.toInt(); }

// The receipt rule of a mode: 0 prints always, 1 asks, anything else never.
// A mode that no longer exists prints nothing.
int recuDuMode(int mode) {
  TZylClientDataSet lecture;
  BindToGlobalConnection(lecture);
  lecture.SetText(S("select RECU from MODE_REGLEMENT where ID = :ID"));
  lecture.Params().ParamByName(S("ID")).SetAsInteger(mode);
  lecture.Open();
  // A Null RECU must not read as 0, which would mean print always, so it gives -1 like a missing
  // mode.
  const int recu = lecture.IsEmpty() || lecture.Fields(0).IsNull() ? -1 : lecture.Fields(0).AsInteger();
  lecture.Close();
  return recu;
}

int prochainNumeroRecu() {
  if (TServeurRDM* serveur = ServeurRDM()) return serveur->GetNextReceiptNumber();
  TZylClientDataSet lecture;
  BindToGlobalConnection(lecture);
  return Identifiers::GetNextReceiptNumber(lecture);
}

}  // namespace

QString MessageMontantsDifferents() { return QStringLiteral("Montants encaissé et ventilé différents"); }

QList<Money> RepartirSelonParts(const QList<Money>& parts, Money montant) {
  Money total;
  for (const Money& m : parts) total += m;
  QList<Money> out;
  Money reparti;
  for (qsizetype i = 0; i < parts.size(); ++i) {
    Money part;
    // The last share is what is left, not a rounded product: 10.00 over three equal parts gives
    // 3.33, 3.33, then 10.00 - 6.66 = 3.34. A total of 0 skips the division and leaves the earlier
    // shares at 0.
    if (i + 1 == parts.size()) part = montant - reparti;
    else if (!total.isZero()) part = ArrondiMontant(MontantExact::produit(parts[i], montant.raw(), total.raw()));
    reparti += part;
    out << part;
  }
  return out;
}

void VerifierVentilation(Money montant, const QList<TLigneMontant>& lignes) {
  Money credits, debits;
  bool avecCredits = false, avecDebits = false;
  for (const TLigneMontant& l : lignes) {
    // Each line as it will be stored: the wallets receive these cents.
    const Money stocke = ArrondiMontant(l.Montant);
    if (l.Prelevement) {
      debits += stocke;
      avecDebits = true;
    } else {
      credits += stocke;
      avecCredits = true;
    }
  }
  const Money attendu = ArrondiMontant(montant);
  // A direction without lines is not compared, so a receipt needs only its credits to match, while
  // a transfer needs both sides equal to the amount.
  const bool ok = (avecCredits || avecDebits)
                      ? (!avecCredits || credits == attendu) && (!avecDebits || debits == attendu)
                      : attendu.isZero();
  if (!ok) throw Error(MessageMontantsDifferents());
}

void VerifierVentilation(Money montant, const DataSet& lignes) {
  QList<TLigneMontant> montants;
  const Field& m = lignes.FieldByName(S("MONTANT"));
  const Field* prelevement = lignes.FindField(S("PRELEVEMENT"));
  const Field* suppression = lignes.FindField(S("SUPPRESSION"));
  for (int i = 0; i < lignes.RecordCount(); ++i) {
    if (suppression && entier(lignes.ValueAt(i, *suppression)) != 0) continue;
    const QVariant v = lignes.ValueAt(i, m);
    montants << TLigneMontant{FieldValue::toMoney(v),
                              prelevement && entier(lignes.ValueAt(i, *prelevement)) == 1};
  }
  VerifierVentilation(montant, montants);
}

void PreparerMouvement(DataSet& ds, bool numeroRecu) {
  const bool enEdition = ds.IsEditing();
  // Read before Edit(), which changes the state. A row already posted but not yet applied still
  // counts as new through its update status.
  const bool nouveau = ds.State() == DataSetState::Insert || ds.GetUpdateStatus() == UpdateStatus::Inserted;
  if (!enEdition) ds.Edit();
  try {
    // Done before the receipt rule below, so that a MODE of 0 is Null by then and is not looked
    // up.
    for (const char* nom : {"MODE", "ORGANISME", "COMPENSATION"})
      if (Field* f = ds.FindField(S(nom)); f && !f->IsNull() && f->AsInteger() == 0) f->Clear();
    for (const char* nom : {"TIRE", "REFERENCE"})
      if (Field* f = ds.FindField(S(nom)); f && !f->IsNull()) f->SetAsString(f->AsString().toUpper());
    if (Field* rib = ds.FindField(S("RIB")); rib && !rib->IsNull())
      rib->SetAsString(TIBAN::Nettoyer(rib->AsString()));
    // Cut after the steps above because they change lengths: the RIB loses its separators first,
    // and toUpper can lengthen a text (ß becomes SS).
    for (int i = 0; i < ds.FieldCount(); ++i) {
      Field& f = ds.Fields(i);
      if (!f.IsStored() || f.DataType() != FieldType::String || f.Size() <= 0 || f.IsNull()) continue;
      const QString texte = f.AsString();
      if (texte.size() > f.Size()) f.SetAsString(texte.left(f.Size()));
    }
    if (numeroRecu && nouveau) {
      Field* recu = ds.FindField(S("RECU"));
      Field* mode = ds.FindField(S("MODE"));
      if (recu && recu->IsStored() && entier(recu->Value()) == 0 && mode && !mode->IsNull() &&
          recuDuMode(mode->AsInteger()) == 0)
        recu->SetAsInteger(prochainNumeroRecu());
    }
  } catch (...) {
    // Only an edit opened here is undone. A caller's own edit stays open with the changes made so
    // far, for the caller to keep or cancel.
    if (!enEdition) ds.Cancel();
    throw;
  }
  if (!enEdition) ds.Post();
}

void RetirerLigne(DataSet& lignes) {
  const bool enEdition = lignes.IsEditing();
  if (!enEdition) lignes.Edit();
  lignes.FieldByName(S("SUPPRESSION")).SetAsInteger(1);
  lignes.FieldByName(S("DATE_DELETE")).SetAsDateTime(DateTime::today());
  if (!enEdition) lignes.Post();
}

QString DesignationTypeEnreg(int typeEnreg) {
  // Entry 0 is the fallback name, so a negative code and one past the end give the same text as 0.
  if (typeEnreg < 0 || typeEnreg >= int(DesignationsTypesEnreg.size())) return DesignationsTypesEnreg[0];
  return DesignationsTypesEnreg[std::size_t(typeEnreg)];
}

void OuvrirMouvement(TZylClientDataSet& ds, int id) {
  ds.SetText(QStringLiteral("select * from  FINANCES f where id= :ID"));
  ds.Params().ParamByName(QStringLiteral("ID")).SetAsInteger(id);
  ds.Open();
}
