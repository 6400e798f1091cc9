/*
 * Checks that French text survives the trip through Windows-1252 and that loading tells UTF-8 from
 * that code page by validity alone.
 */
#include "platform/base/win1252.h"
#include <gtest/gtest.h>

TEST(Win1252, RoundTripsTheFrenchLetters) {
  const QString text = QStringLiteral("O'Neil Hélène Œuvre 12 € « ça » — ÿŸ");
  const QByteArray bytes = Win1252::encode(text);
  EXPECT_EQ(bytes.size(), text.size());
  // From the '1', skipping "12 " leads to the euro sign.
  EXPECT_EQ(static_cast<unsigned char>(bytes[bytes.indexOf('1') + 3]), 0x80);  // €
  EXPECT_EQ(Win1252::decode(bytes), text);
  EXPECT_TRUE(Win1252::canEncode(text));
  EXPECT_FALSE(Win1252::canEncode(QStringLiteral("日本")));
  EXPECT_EQ(Win1252::encode(QStringLiteral("a日b")), QByteArray("a?b"));
}

TEST(Win1252, LoadsUtf8WhenValidElseAnsi) {
  const QString text = QStringLiteral("Hélène €");
  EXPECT_EQ(Win1252::decodeUtf8OrWin1252(text.toUtf8()), text);
  EXPECT_EQ(Win1252::decodeUtf8OrWin1252(QByteArray("\xEF\xBB\xBF") + text.toUtf8()), text);
  // Here é is the single byte 0xE9 followed by 'l', which is invalid UTF-8, so the fallback
  // decodes it.
  EXPECT_EQ(Win1252::decodeUtf8OrWin1252(Win1252::encode(text)), text);
}
