/*
 * Decides whether the card table is scrambled and converts card texts between clear and scrambled
 * form. CryptageActif builds one global module on first use, probes the schema for NUM_CRP and
 * keeps the answer in etat_, which BadgeCDSCalcFields then reads to know whether to decode.
 * Encoder and Decoder hold no state and mirror each other: an offset changed in one must change in
 * the other, and rows already written would stop decoding.
 */
#include "terminals/badge_cryptage.h"
#include "foundation/data/dataset_attachment.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/interbase_utils.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/db/colonne_existe.h"

namespace {
std::unique_ptr<TDataModBadgeCryptage>& globale() {
  static std::unique_ptr<TDataModBadgeCryptage> module;
  return module;
}

// Texts of digits only take one digit a character, the others two (their
// code from the blank, 0 to 94). The four-digit field after them: the mode
// (1 digits, 2 pairs), the length on two digits, a check digit.
constexpr int ModeChiffres = 1;
constexpr int ModePaires = 2;

// Adds the mode, the length and the digits of corps, modulo 10. "12" scrambles to 83, so 1 + 2 + 8
// + 3 = 14 gives 4 and the stored text is 831024.
int cleControle(const QString& corps, int mode, int longueur) {
  int somme = mode + longueur;
  for (QChar c : corps) somme += c.unicode() - u'0';
  return somme % 10;
}

[[noreturn]] void illisible() { throw Error(QStringLiteral("Numéro de badge brouillé illisible")); }
}  // namespace

TDataModBadgeCryptage::TDataModBadgeCryptage(QObject* owner)
    : QObject(owner),
      badgeCds_(std::make_unique<TZylClientDataSet>()),
      cds_(std::make_unique<TZylClientDataSet>()),
      cds2_(std::make_unique<TZylClientDataSet>()) {
  // CryptageActif gets its attachment from cds_, so the schema probe depends on this binding.
  for (TZylClientDataSet* ds : {badgeCds_.get(), cds_.get(), cds2_.get()}) BindToGlobalConnection(*ds);
  badgeCds_->OnCalcFields = [this](DataSet& ds) { BadgeCDSCalcFields(ds); };
}

// Defined here because the header only forward-declares TZylClientDataSet, and unique_ptr needs
// the complete type to delete it.
TDataModBadgeCryptage::~TDataModBadgeCryptage() = default;

TDataModBadgeCryptage* TDataModBadgeCryptage::Global() { return globale().get(); }
void TDataModBadgeCryptage::LibererGlobal() { globale().reset(); }

bool TDataModBadgeCryptage::CryptageActif(bool force) {
  if (!globale()) globale() = std::make_unique<TDataModBadgeCryptage>();
  TDataModBadgeCryptage& m = *globale();
  if (force || m.etat_ == Etat::Inconnu) {
    const bool brouille = ColonneExiste(BoundAttachment(*m.cds_), QStringLiteral("BADGE"), QStringLiteral("NUM_CRP"));
    m.etat_ = brouille ? Etat::Brouille : Etat::EnClair;
  }
  return m.etat_ == Etat::Brouille;
}

void TDataModBadgeCryptage::BadgeCDSCalcFields(DataSet& ds) {
  // Inconnu counts as plain here, so CryptageActif must have run before a scrambled BADGE is read.
  if (etat_ != Etat::Brouille) return;
  Field* luCrp = ds.FindField(QStringLiteral("LU_CRP"));
  Field* numCrp = ds.FindField(QStringLiteral("NUM_CRP"));
  if (Field* f = ds.FindField(QStringLiteral("BADGE_NUM")); f && luCrp)
    f->SetAsString(TCryptageTableBadge::Decoder(luCrp->AsString()));
  if (Field* f = ds.FindField(QStringLiteral("BADGE")); f && numCrp)
    f->SetAsString(TCryptageTableBadge::Decoder(numCrp->AsString()));
}

QString TCryptageTableBadge::Encoder(const QString& texte) {
  if (texte.isEmpty()) return QString();
  if (texte.size() > 12) throw Error(QStringLiteral("12 caractères maxi"));
  const QString t = texte.toUpper();
  bool chiffres = true;
  for (QChar c : t) {
    if (c.unicode() < 32 || c.unicode() > 126)
      throw Error(QStringLiteral("Caractère non accepté dans un numéro de badge : %1").arg(c));
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) chiffres = false;
  }
  QString corps;
  int precedent = 0;
  for (qsizetype i = 0; i < t.size(); ++i) {
    if (chiffres) {
      const int d = t[i].unicode() - u'0';
      // The previous clear digit shifts the next one: for "12", 1 + 7 gives 8, then 2 + 7 + 3 + 1
      // = 13 gives 3.
      corps += QChar(u'0' + (d + 7 + 3 * int(i) + precedent) % 10);
      precedent = d;
    } else {
      const int v = t[i].unicode() - 32;
      // "A1" has the values 33 and 17: 33 + 17 gives 50, then 17 + 17 + 11 + 33 gives 78.
      corps += QStringLiteral("%1").arg((v + 17 + 11 * int(i) + precedent) % 100, 2, 10, QLatin1Char('0'));
      precedent = v;
    }
  }
  const int mode = chiffres ? ModeChiffres : ModePaires;
  return corps + QString::number(mode) + QStringLiteral("%1").arg(t.size(), 2, 10, QLatin1Char('0')) +
         QString::number(cleControle(corps, mode, int(t.size())));
}

QString TCryptageTableBadge::Decoder(const QString& texte) {
  if (texte.isEmpty()) return QString();
  if (texte.size() < 5) illisible();
  for (QChar c : texte)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) illisible();
  const QString champ = texte.right(4);
  const QString corps = texte.left(texte.size() - 4);
  const int mode = champ[0].unicode() - u'0';
  const int longueur = champ.mid(1, 2).toInt();
  // mode doubles as the number of digits stored per character, hence the product.
  if ((mode != ModeChiffres && mode != ModePaires) || longueur < 1 || longueur > 12 ||
      corps.size() != longueur * mode || champ[3].unicode() - u'0' != cleControle(corps, mode, longueur))
    illisible();
  QString clair;
  int precedent = 0;
  for (int i = 0; i < longueur; ++i) {
    if (mode == ModeChiffres) {
      // The C++ remainder can be negative; adding 20 brings it back to 0..9. For 83, 8 - 7 gives
      // 1, then 3 - 7 - 3 - 1 = -8 gives 2.
      const int d = ((corps[i].unicode() - u'0' - 7 - 3 * i - precedent) % 10 + 20) % 10;
      clair += QChar(u'0' + d);
      precedent = d;
    } else {
      const int w = corps.mid(2 * i, 2).toInt();
      const int v = ((w - 17 - 11 * i - precedent) % 100 + 200) % 100;
      // A pair can reach 99, but Encoder's values stop at 94.
      if (v > 94) illisible();
      clair += QChar(char16_t(v + 32));
      precedent = v;
    }
  }
  return clair;
}
