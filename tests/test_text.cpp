#include "ansi.h"
#include "textfile.h"

#include <gtest/gtest.h>

TEST(TextFile, splitsLinesLikeWindows)
{
    EXPECT_EQ(platform::splitLines(QStringLiteral("a\r\nb")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}
