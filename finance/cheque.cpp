/*
 * Turns the text of a cheque reader into its number and two zones, checks them and compares them
 * with the receipts in FINANCES. LireChaine only splits and limits the lengths, so Verifier has to
 * be called to know that the pieces are numbers of the right size. VerifierCheque and
 * RemplirFinance both build the identity with GetIdCheque, so what is searched is what was stored.
 */
#include "finance/cheque.h"
#include "foundation/common/text_split.h"
#include "foundation/common/valeur_trop_longue.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include <limits>

namespace {
// An optional sign and decimal digits, within `bits` bits.
bool estEntier(const QString& texte, int bits) {
  qsizetype i = (texte.startsWith(QLatin1Char('-')) || texte.startsWith(QLatin1Char('+'))) ? 1 : 0;
  // Empty text, or a sign alone, is not a number.
  if (i >= texte.size()) return false;
  for (qsizetype k = i; k < texte.size(); ++k)
    if (texte[k] < QLatin1Char('0') || texte[k] > QLatin1Char('9')) return false;
  // The conversion is there for the range: 123456789012 is all digits but fits only in 64 bits.
  bool ok = false;
  if (bits == 32)
    texte.toInt(&ok);
  else
    texte.toLongLong(&ok);
  return ok;
}
}  // namespace

TChequeLu TCheque::LireChaine(const QString& texte) {
  const QStringList pieces = ExplodeString(QStringLiteral("-"), texte);
  // A trailing empty zone yields no piece, so "1234567-123456789012-" counts two and is refused.
  if (pieces.size() < 3) throw Error(QStringLiteral("Chèque invalide : ") + texte);
  // A zone cut would be another cheque: the reading is refused.
  for (int i = 0; i < 3; ++i)
    if (pieces[i].size() > 12)
      throw Error(QStringLiteral("Chèque invalide : ") + texte + QStringLiteral(" (") +
                  LigneRefusee({0, QStringLiteral("zone %1").arg(i + 1), pieces[i], 12}) + QLatin1Char(')'));
  return TChequeLu{pieces[0], pieces[1], pieces[2]};
}

QString TCheque::GetIdCheque(const TChequeLu& cheque) { return cheque.Zone2 + QLatin1Char('-') + cheque.Zone3; }

void TCheque::Verifier(const TChequeLu& cheque) {
  const bool valide = estEntier(cheque.Numero, 32) && estEntier(cheque.Zone2, 64) && estEntier(cheque.Zone3, 64) &&
                      cheque.Numero.size() == 7 && cheque.Zone2.size() == 12 && cheque.Zone3.size() == 12;
  if (!valide) throw Error(QStringLiteral("Chèque invalide "));
}

int TCheque::VerifierCheque(TZylClientDataSet& ds, const TChequeLu& cheque) {
  const QString id = GetIdCheque(cheque);
  ds.Close();
  ds.SetText(QStringLiteral("select INDIVIDU from FINANCES where ID_CHEQUE = :ID_CHEQUE order by DATE_ENCAISSEMENT desc"));
  ds.Params().ParamByName(QStringLiteral("ID_CHEQUE")).SetAsString(id);
  ds.Open();
  // The latest receipt comes first; if it has no individual, the answer is 0 and older ones are
  // not consulted.
  const int individu = ds.IsEmpty() ? 0 : ds.Fields(0).AsInteger();
  ds.Close();
  ds.SetText(QStringLiteral("select count(*) from FINANCES where ID_CHEQUE = :ID_CHEQUE and REFERENCE = :REFERENCE"));
  ds.Params().ParamByName(QStringLiteral("ID_CHEQUE")).SetAsString(id);
  ds.Params().ParamByName(QStringLiteral("REFERENCE")).SetAsString(cheque.Numero);
  ds.Open();
  const int deja = ds.Fields(0).AsInteger();
  ds.Close();
  // Thrown once the dataset is closed, so the caller can use it again.
  if (deja > 0) throw Error(QStringLiteral("Ce chèque a déjà été encaissé"));
  return individu;
}

void TCheque::RemplirFinance(DataSet& finances, const TChequeLu& cheque) {
  // Nothing is posted here; that is left to the caller.
  if (!finances.IsEditing()) finances.Edit();
  finances.FieldByName(QStringLiteral("REFERENCE")).SetAsString(cheque.Numero);
  finances.FieldByName(QStringLiteral("ID_CHEQUE")).SetAsString(GetIdCheque(cheque));
}
