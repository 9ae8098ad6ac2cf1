/*
 * Checks that decodeUTF8 answers nullopt for malformed bytes, such as a Latin-1 é or a cut
 * sequence, without substituting characters.
 */
#include "support/UTF8.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(DecodeUTF8, TellsValidFromInvalidText)
{
    EXPECT_EQ(decodeUTF8(QByteArray("caf\xc3\xa9")), QStringLiteral("café"));
    EXPECT_EQ(decodeUTF8(QByteArray("caf\xe9")), std::nullopt);
    EXPECT_EQ(decodeUTF8(QByteArray("\xc3")), std::nullopt) << "truncated sequence";
}

} // namespace
} // namespace tarnwick
