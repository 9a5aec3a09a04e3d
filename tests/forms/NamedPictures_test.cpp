#include "forms/NamedPictures.h"
#include "forms/TNoEdit.h"

#include <gtest/gtest.h>

namespace {

struct TableGuard
{
    TableGuard() : saved(SETPICTURES()) {}
    ~TableGuard() { SETPICTURES(saved); }
    Value saved;
};

Value pair(const char *name, const char *picture)
{
    return Value(List{Value(name), Value(picture)});
}

}  // namespace

TEST(NamedPictures, ResolvedExactlyAndUnknownNamesKept)
{
    TableGuard guard;
    SETPICTURES(List{});
    EXPECT_EQ(GETPICTURE("=precio"), "=precio");  // before any table
    EXPECT_EQ(GETDECS("=precio"), 0);

    SETPICTURES(List{pair("precio", "999,999.99  "), pair("stock", "@E 99,999.999"), pair("precio", "9")});
    struct Case
    {
        const char *picture, *resolved;
        int decimals;
    } cases[] = {
        {"=precio", "999,999.99  ", 2},  // stored as it is; decimals after trimming
        {"=stock", "@E 99,999.999", 3},
        {"=Precio", "=Precio", 0},       // names compare exactly
        {"=precio ", "=precio ", 0},
        {"=cantidad", "=cantidad", 0},   // unknown name keeps its "="
        {"999.99", "999.99", 0},         // a literal picture
        {"", "", 0},
        {"=", "=", 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GETPICTURE(c.picture), c.resolved) << c.picture;
        EXPECT_EQ(GETDECS(c.picture), c.decimals) << c.picture;
    }
    // Without an argument the table stays; a new table replaces it at once, while a
    // control keeps the picture it resolved.
    EXPECT_EQ(SETPICTURES().size(), 3u);
    TNoEdit box(nullptr);
    box.SetPicture("=precio");
    SETPICTURES(List{pair("precio", "99")});
    EXPECT_EQ(GETPICTURE("=precio"), "99");
    EXPECT_EQ(box.cPicture(), "999,999.99  ");
}
