/*
 * Hashes and checks passwords with libsodium, going through UTF-8 bytes and starting the library
 * on first use.
 */
#include "app/session/password_hash.h"
#include "platform/base/errors.h"
#include <sodium.h>
#include <mutex>

namespace {
void initSodium() {
  static std::once_flag once;
  // If the start fails, the exception leaves the flag unset, so the next call tries again.
  std::call_once(once, [] {
    if (sodium_init() < 0) throw Error(QStringLiteral("Initialisation de la bibliothèque de chiffrement impossible"));
  });
}
}  // namespace

namespace PasswordHash {

QString Hash(const QString& text) {
  initSodium();
  const QByteArray utf8 = text.toUtf8();
  // The size includes the closing zero, where fromLatin1 stops.
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                            crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                            crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw Error(QStringLiteral("Calcul de l'empreinte du mot de passe impossible (mémoire insuffisante)"));
  return QString::fromLatin1(out);
}

bool Verify(const QString& hash, const QString& text) {
  // Clear text is refused here, before the library is needed; a malformed hash passes this prefix
  // test and fails in libsodium.
  if (!IsHash(hash)) return false;
  initSodium();
  const QByteArray h = hash.toLatin1();
  const QByteArray utf8 = text.toUtf8();
  return crypto_pwhash_str_verify(h.constData(), utf8.constData(), static_cast<unsigned long long>(utf8.size())) == 0;
}

bool IsHash(const QString& stored) { return stored.startsWith(QLatin1String("$argon2id$")); }

}  // namespace PasswordHash
