#pragma once
// The one way passwords are stored: an argon2id hash in libsodium's string
// form ("$argon2id$v=19$m=...,t=...,p=...$salt$hash"), interactive limits.
#include <QtCore/QString>

namespace PasswordHash {
// A new hash of the text (a new salt each time); raises Error when the
// library cannot run (out of memory).
QString Hash(const QString& text);
// True when the text matches the stored hash; false for anything that is
// not a hash.
bool Verify(const QString& hash, const QString& text);
// True when the stored value is a hash of ours, not a clear-text password.
bool IsHash(const QString& stored);
}  // namespace PasswordHash
