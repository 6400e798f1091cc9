/*
 * Checks that hashes are salted and match only their own text, and that clear text or a malformed
 * hash never verifies.
 */
#include "app/session/password_hash.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

TEST(PasswordHashTest, HashIsArgon2idSaltedAndVerifiesOnlyItsText) {
  const QString h1 = PasswordHash::Hash(U("Élève-1"));
  const QString h2 = PasswordHash::Hash(U("Élève-1"));
  EXPECT_TRUE(h1.startsWith("$argon2id$")) << h1.toStdString();
  EXPECT_NE(h1, h2);  // a new salt each time
  EXPECT_FALSE(h1.contains(U("Élève")));
  EXPECT_TRUE(PasswordHash::Verify(h1, U("Élève-1")));
  EXPECT_TRUE(PasswordHash::Verify(h2, U("Élève-1")));
  // Only the case of the first letter differs.
  EXPECT_FALSE(PasswordHash::Verify(h1, U("élève-1")));
  EXPECT_FALSE(PasswordHash::Verify(h1, ""));
}

TEST(PasswordHashTest, ClearTextIsNeverTakenForAHash) {
  EXPECT_FALSE(PasswordHash::IsHash(""));
  EXPECT_FALSE(PasswordHash::IsHash("admin"));
  // The prefix differs at its ninth character: "$" here, "d" in argon2id.
  EXPECT_FALSE(PasswordHash::IsHash("$argon2i$v=19$m=4096,t=3,p=1$abc$def"));
  // A clear-text password that happens to equal itself is no hash to verify against.
  EXPECT_FALSE(PasswordHash::Verify("admin", "admin"));
  // IsHash accepts this prefix, so the refusal comes from libsodium's own parsing.
  EXPECT_FALSE(PasswordHash::Verify("$argon2id$garbage", "garbage"));
  const QString empty = PasswordHash::Hash("");
  EXPECT_TRUE(PasswordHash::IsHash(empty));
  EXPECT_TRUE(PasswordHash::Verify(empty, ""));
}
