// The change log's text conversion and version comparison.
#include "data/ModuleUpdate.h"

#include <gtest/gtest.h>

TEST(ModuleUpdate, ChangeLogText)
{
    const std::string tag = ChangeLogWords::versionTag;
    struct Case
    {
        std::string text, html;
    };
    const Case cases[] = {
        {"plain line   \nnext", "plain line\r\nnext\r\n"},
        {tag + "1.02\n", "<b>" + tag + "1.02</b>\r\n"},
        // An item runs over its continuation lines until an empty line.
        {"  - first point\n    goes on\n\nafter", "<li>first point<br>goes on<br></li>\r\nafter\r\n"},
        // A bullet at the same position closes the item and opens the next.
        {"  - one\n  - two\n", "<li>one<br></li><li>two<br>"},
        // A bullet at another position continues the item.
        {"- one\n   - sub\n", "<li>one<br>- sub<br>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TXT2HTML(c.text), c.html) << c.text;
}

TEST(ModuleUpdate, PublishedVersionAgainstTheProgram)
{
    EXPECT_EQ(changeLogProgramVersion("1.2.3"), "1.02");
    EXPECT_EQ(changeLogProgramVersion("2.15.0"), "2.15");
    const std::string tag = ChangeLogWords::versionTag;
    struct Case
    {
        bool downloaded;
        std::string download;
        bool newer;
    };
    const Case cases[] = {
        {true, tag + "1.03", true},
        {true, tag + " 1.02   \nrest", false},
        {true, tag + "1.01", false},
        {false, tag + "9.99", false},
        {true, "Other text 9.99", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CHKVERSION(c.downloaded, c.download, "1.2.3"), c.newer) << c.download;
}
