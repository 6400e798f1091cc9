/*
 * Keeps the table linking bank and branch codes to BICs in memory, and answers lookups from an
 * IBAN or RIB. New pairs are posted to that in-memory table, then applied to the database, and a
 * failure drops what was pending. The guardians' BIC is handled apart, by direct updates on a
 * second dataset that bypass the pending log. One module at a time is registered in a global
 * pointer, which the constructor sets and the destructor clears. Lookups filter and move the
 * shared dataset, so its current row does not survive them.
 */
#include "banking/bic_data_module.h"
#include "foundation/common/bic.h"
#include "foundation/common/iban.h"
#include "foundation/common/messages.h"
#include "foundation/common/rib.h"
#include "foundation/common/rib_iban.h"
#include "foundation/common/text_routines.h"
#include "foundation/common/workstation.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include <QtCore/QCoreApplication>

namespace {
// Does not own the module: its QObject parent, or whoever deletes it, does.
TBIC_DataModule* g_module = nullptr;

// Turns a code into a number, so "00819" gives 819. Empty or non-numeric text throws, which the
// lookups turn into an empty answer.
int entier(const QString& code) {
  bool ok = false;
  const int n = code.trimmed().toInt(&ok);
  if (!ok) throw Error(QStringLiteral("'") + code + QStringLiteral("' n'est pas un entier valide"));
  return n;
}

// Zero counts as filled in, so a branch code of 0 passes the check before posting.
bool renseigne(const Field& f) { return !f.IsNull() && !f.AsString().trimmed().isEmpty(); }
}  // namespace

// Gives null while no module exists; BIC_DataModuleCree builds one instead.
TBIC_DataModule* BIC_DataModule() { return g_module; }

TBIC_DataModule& BIC_DataModuleCree() {
  // The result of new is not stored because the constructor registers the module itself. The
  // application object becomes its parent and destroys it.
  if (!g_module) new TBIC_DataModule(QCoreApplication::instance());
  return *g_module;
}

QString TBIC_DataModule::MessageChampsObligatoires() {
  return QStringLiteral("Vous devez renseigner le \"BIC\", \"Code banque\" et \"code guichet (ou 0)\" ");
}

QString TBIC_DataModule::QuestionRemplacer() {
  return QStringLiteral(
      "Un enregistrement avec ces codes banque et guichet existe déjà pour ce BIC. Voulez vous les changer ?");
}

QString TBIC_DataModule::SelectBICCodeBanque() {
  return QStringLiteral("select * from BIC_CODE_BANQUE order by CODE_BANQUE,CODE_GUICHET");
}

QString TBIC_DataModule::SelectCodeBanque() { return QStringLiteral("select * from CODE_BANQUE order by designation"); }

TBIC_DataModule::TBIC_DataModule(QObject* owner, QObject* connection)
    : QObject(owner),
      bicCodeBanque_(std::make_unique<TZylClientDataSet>()),
      codeBanque_(std::make_unique<TZylClientDataSet>()),
      cds_(std::make_unique<TZylClientDataSet>()) {
  BindToConnectionOrGlobal(*bicCodeBanque_, connection);
  BindToConnectionOrGlobal(*codeBanque_, connection);
  BindToConnectionOrGlobal(*cds_, connection);
  // Throwing here stops the Post, so the rule covers any code that posts to this dataset, not just
  // the methods below.
  bicCodeBanque_->BeforePost = [](DataSet& ds) {
    if (!renseigne(ds.FieldByName(QStringLiteral("CODE_BANQUE"))) ||
        !renseigne(ds.FieldByName(QStringLiteral("CODE_GUICHET"))) || !renseigne(ds.FieldByName(QStringLiteral("BIC"))))
      throw Error(MessageChampsObligatoires());
  };
  // The latest module built becomes the registered one.
  g_module = this;
  ouvrir();
}

TBIC_DataModule::~TBIC_DataModule() {
  // A later module may have taken the place of this one, and its registration must survive.
  if (g_module == this) g_module = nullptr;
}

void TBIC_DataModule::ouvrir() {
  try {
    bicCodeBanque_->SetCommandText(SelectBICCodeBanque());
    bicCodeBanque_->Open();
    codeBanque_->SetCommandText(SelectCodeBanque());
    codeBanque_->Open();
  } catch (const std::exception& e) {
    // A failed opening does not stop construction: the tables stay closed, and the message appears
    // only in debug mode. This is why lookups and posts test Active first.
    if (IsDebogueurActif()) AfficheMessage(MessageException(e));
  }
}

// ---------------------------------------------------------------- lookups

QString TBIC_DataModule::GetBIC(const QString& text) {
  if (text.isEmpty()) return QString();
  // The IBAN test comes first; a text that is neither IBAN nor RIB gives an empty answer.
  if (TRIB_IBAN::IsIBAN(text)) return GetBICFromIBAN(text);
  if (TRIB_IBAN::IsRIB(text)) return GetBICFromRIB(text);
  return QString();
}

QString TBIC_DataModule::GetBICFromIBAN(const QString& iban) {
  try {
    const TIBAN parsed = TIBAN::CreateFromIBAN(iban);
    return ChercherBIC(entier(parsed.RIB().Banque()), entier(parsed.RIB().Guichet()));
  } catch (const std::exception&) {
    return QString();
  }
}

QString TBIC_DataModule::GetBICFromRIB(const QString& rib) {
  try {
    const TRIB parsed = TRIB::CreateFromRIB(rib);
    return ChercherBIC(entier(parsed.Banque()), entier(parsed.Guichet()));
  } catch (const std::exception&) {
    return QString();
  }
}

// A single matching row is the answer, even an XXX one. With several, the first BIC without XXX
// wins: for 30004/819 holding BNPAFRPPXXX and BNPAFRPPPAC, the result is BNPAFRPPPAC. No match, or
// several that all contain XXX, gives an empty string.
QString TBIC_DataModule::ChercherBIC(int banque, int guichet) {
  TZylClientDataSet& ds = *bicCodeBanque_;
  if (banque == 0 || !ds.Active()) return QString();
  QString resultat;
  try {
    ds.SetFilter(QStringLiteral("CODE_BANQUE = ") + QString::number(banque) + QStringLiteral(" and CODE_GUICHET = ") +
                 QString::number(guichet));
    ds.SetFiltered(true);
    if (ds.RecordCount() == 1) {
      ds.First();
      resultat = ds.FieldByName(QStringLiteral("BIC")).AsString();
    } else {
      // A bank's "XXX" row stands for no branch in particular: a row naming
      // the branch is the better answer.
      for (ds.First(); !ds.Eof(); ds.Next()) {
        const QString bic = ds.FieldByName(QStringLiteral("BIC")).AsString();
        if (!bic.contains(QLatin1String("XXX"))) {
          resultat = bic;
          break;
        }
      }
    }
  } catch (const std::exception&) {
    resultat.clear();
  }
  try {
    // Runs on success and failure alike, since a filter left on would hide rows from the other
    // users of this dataset. It has its own try so that the answer is still returned.
    ds.SetFiltered(false);
    ds.SetFilter(QString());
  } catch (const std::exception&) {
  }
  return resultat;
}

// ---------------------------------------------------------------- learning pairs

bool TBIC_DataModule::AjouterBIC(const QString& bic, int banque, const QString& designation, int mode, int guichet) {
  // False covers both a pair that was not wanted and one that the database refused; no exception
  // leaves here.
  try {
    if (!posterBIC(bic, banque, designation, mode, guichet)) return false;
    appliquer();
    return true;
  } catch (const std::exception&) {
    // The table is left as it was: a refused row must not wait in the log
    // for the next apply of the editor.
    annulerAttente();
    return false;
  }
}

void TBIC_DataModule::annulerAttente() noexcept {
  TZylClientDataSet& ds = *bicCodeBanque_;
  try {
    if (ds.IsEditing()) ds.Cancel();
    // Empties the whole log of the dataset, not just the last row posted.
    ds.CancelUpdates();
  } catch (const std::exception&) {
  }
}

// Posts in memory only; the caller must apply. A pair not yet in the table is appended. For a
// known pair with another BIC, mode 1 overwrites the row, mode 2 asks first, mode 3 adds a second
// row and other modes refuse.
bool TBIC_DataModule::posterBIC(const QString& bic, int banque, const QString& designation, int mode, int guichet) {
  TZylClientDataSet& ds = *bicCodeBanque_;
  if (!TBIC::IsBICValide(bic)) return false;
  if (!ds.Active()) return false;
  // Mode 0 is the strictest: a BIC already present under any codes is refused, even when the pair
  // itself is new.
  if (mode == 0 && ds.Locate(QStringLiteral("BIC"), bic)) return false;
  if (ds.Locate(QStringLiteral("CODE_BANQUE;CODE_GUICHET;BIC"), QVariantList{banque, guichet, bic})) return false;
  // Besides testing, this puts the cursor on the row that Edit then changes.
  if (ds.Locate(QStringLiteral("CODE_BANQUE;CODE_GUICHET"), QVariantList{banque, guichet})) {
    switch (mode) {
      case 1: ds.Edit(); break;
      case 2:
        if (!DemandeOuiNon(QuestionRemplacer(), true)) return false;
        ds.Edit();
        break;
      case 3: ds.Append(); break;
      default: return false;
    }
  } else {
    ds.Append();
  }
  ds.FieldByName(QStringLiteral("CODE_BANQUE")).SetAsInteger(banque);
  ds.FieldByName(QStringLiteral("CODE_GUICHET")).SetAsInteger(guichet);
  ds.FieldByName(QStringLiteral("BIC")).SetAsString(bic);
  ds.FieldByName(QStringLiteral("DESIGNATION_GUICHET")).SetAsString(designation);
  ds.Post();
  return true;
}

void TBIC_DataModule::appliquer() {
  TZylClientDataSet& ds = *bicCodeBanque_;
  // A refusal is answered by the caller, never by the reconcile prompt.
  const int modeErreur = ds.GetReconcileErrorMode();
  // The previous mode is put back on both the normal and the throwing path, because the dataset is
  // shared.
  ds.SetReconcileErrorMode(3);
  int refus = 0;
  try {
    refus = ds.ApplyUpdates(0);
  } catch (...) {
    ds.SetReconcileErrorMode(modeErreur);
    throw;
  }
  ds.SetReconcileErrorMode(modeErreur);
  // A refused row is only reported by the count, so it is turned into an exception for the
  // callers' cleanup to run.
  if (refus > 0) throw Error(ds.LastReconcileError());
}

bool TBIC_DataModule::AjouterBICIBAN(const QString& bic, const QString& iban, int mode) {
  // Only a French IBAN is taken, since the bank and branch codes are read from the RIB inside it.
  if (iban.isEmpty() || !TIBAN::IsIBANFrancais(iban)) return false;
  try {
    const TRIB rib = TRIB_IBAN::CreateRIB(iban);
    return AjouterBIC(bic, entier(rib.Banque()), QString(), mode, entier(rib.Guichet()));
  } catch (const std::exception&) {
    return false;
  }
}

QString TBIC_DataModule::MessageTableInchangee(const QString& raison) {
  return QStringLiteral("La table des BIC n'a pas été modifiée : ") + raison;
}

// Takes the pairs as one batch: unusable IBANs are skipped, but a failure while posting or
// applying cancels them all and is thrown again with its reason. The result counts rows changed as
// well as rows added.
int TBIC_DataModule::AjouterBICIBANs(const QList<std::pair<QString, QString>>& paires, int mode) {
  TZylClientDataSet& ds = *bicCodeBanque_;
  int n = 0;
  try {
    for (const auto& [bic, iban] : paires) {
      if (iban.isEmpty() || !TIBAN::IsIBANFrancais(iban)) continue;
      int banque = 0, guichet = 0;
      try {
        const TRIB rib = TRIB_IBAN::CreateRIB(iban);
        banque = entier(rib.Banque());
        guichet = entier(rib.Guichet());
      } catch (const std::exception&) {
        continue;
      }
      // Each pair sees the rows posted before it: a pair met twice is taken once.
      if (posterBIC(bic, banque, QString(), mode, guichet)) ++n;
    }
    // Applied once: inside the transaction the applied rows stay in the log
    // until the commit, and a second apply would write them again.
    if (n > 0) ds.InWriteTransaction([this] { appliquer(); });
  } catch (const std::exception& e) {
    annulerAttente();
    throw Error(MessageTableInchangee(MessageException(e)));
  }
  return n;
}

// ---------------------------------------------------------------- guardians of a branch

QString TBIC_DataModule::CleGuichet(const QString& banque, const QString& guichet) {
  // Both codes are padded to five digits: "30004" and "819" give "3000400819", the ten characters
  // compared with the IBAN.
  return PadGauche(banque, 5, QLatin1Char('0')) + PadGauche(guichet, 5, QLatin1Char('0'));
}

// The guardians of a branch: their IBAN carries its codes at characters 5
// to 14. Every value is bound; a null BIC clears it.
void TBIC_DataModule::ecrireBICResponsables(const QString& condition, const QString& banque, const QString& guichet,
                                            const QString& nouveau, const QString& ancien) {
  TZylClientDataSet& ds = *cds_;
  ds.Close();
  // The condition is joined into the SQL as text, so it must stay a constant of this class; values
  // go through parameters.
  ds.SetText(QStringLiteral("update RESPONSABLE set BIC = :NOUVEAU where substring(RIB from 5 for 10) = :GUICHET") +
             condition);
  Param& p = ds.Params().ParamByName(QStringLiteral("NOUVEAU"));
  // Null and empty differ here: a null string clears the column, an empty one is written as text.
  if (nouveau.isNull()) p.Clear();
  else p.SetAsString(nouveau);
  ds.Params().ParamByName(QStringLiteral("GUICHET")).SetAsString(CleGuichet(banque, guichet));
  // The parameter exists only if the condition names :ANCIEN, so the two must be passed together
  // or not at all.
  if (!ancien.isNull()) ds.Params().ParamByName(QStringLiteral("ANCIEN")).SetAsString(ancien);
  ds.Execute();
}

void TBIC_DataModule::MajBICResponsables(const QString& banque, const QString& guichet, bool seulementVides,
                                         const QString& bic) {
  // The brackets are essential: without them "or BIC is null" would escape the branch test and
  // reach guardians of other branches.
  ecrireBICResponsables(seulementVides ? QStringLiteral(" and (BIC = '' or BIC is null)") : QString(), banque, guichet,
                        bic, QString());
}

void TBIC_DataModule::RemplacerBICResponsables(const QString& banque, const QString& guichet,
                                               const QString& nouveauBIC, const QString& ancienBIC) {
  // Guardians of the branch holding some other BIC are left as they are.
  ecrireBICResponsables(QStringLiteral(" and BIC = :ANCIEN"), banque, guichet, nouveauBIC, ancienBIC);
}

void TBIC_DataModule::EffacerBICResponsables(const QString& banque, const QString& guichet, const QString& bic) {
  // The null string in the place of the new BIC is what makes the update clear the column.
  ecrireBICResponsables(QStringLiteral(" and BIC = :ANCIEN"), banque, guichet, QString(), bic);
}
