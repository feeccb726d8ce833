#include <gtest/gtest.h>

#include "app/qtdialogs.h"

namespace glyphcaster {
namespace {

TEST(QtDialogs, LoneCarriageReturnsBreakLinesOnScreen) {
    EXPECT_EQ(QtDialogs::DisplayText(QStringLiteral("Disk full\r\nin X at line 4\r\rPlease")),
              QStringLiteral("Disk full\nin X at line 4\n\nPlease"));
    EXPECT_EQ(QtDialogs::DisplayText(QStringLiteral("plain")), QStringLiteral("plain"));
}

}  // namespace
}  // namespace glyphcaster
