/*
 * Tests URL building: percent-encoding of ANSI text as UTF-8, adding a scheme, map links through a
 * swappable opener, and folder placeholders in stored HTML. Placeholders come from the program's
 * own folder and from entries of the URL section in the program's settings file.
 */
#include "OwnProgramFolder.h"
#include "common/AnsiLiteral.h"
#include "common/IniFile.h"
#include "common/ProgramName.h"
#include "common/UrlProcs.h"
#include "common/UserMessages.h"

#include <gtest/gtest.h>

TEST(UrlProcs, EscapesAndSchemes)
{
    EXPECT_EQ(STR2URL("Calle Mayor 5"), "Calle%20Mayor%205");
    EXPECT_EQ(STR2URL("a&b?c#d%e"), "a%26b%3Fc%23d%25e");
    // The ANSI text becomes UTF-8 before encoding, so ñ turns into %C3%B1.
    EXPECT_EQ(STR2URL("Peña Ávila"_ansi), "Pe%C3%B1a%20%C3%81vila");
    // The scheme is added only when the address has none. The true argument picks https.
    EXPECT_EQ(BUILDURL("tienda.es"), "http://tienda.es");
    EXPECT_EQ(BUILDURL("tienda.es", true), "https://tienda.es");
    EXPECT_EQ(BUILDURL("ftp://tienda.es", true), "ftp://tienda.es");
}

TEST(UrlProcs, MapsOpenAnEscapedWebAddress)
{
    std::vector<std::string> opened;
    // setUrlOpener returns the opener it replaces, so it can be restored afterwards.
    const UrlOpener previous = setUrlOpener([&](const std::string &url) { opened.push_back(url); return true; });
    EXPECT_TRUE(GOOGLEMAPS("Gran Vía 1, Madrid"_ansi));
    EXPECT_TRUE(GOOGLEMAPS("Sol", "Calle & #3"));
    setUrlOpener(previous);
    ASSERT_EQ(opened.size(), 2u);
    // Commas in the place are not escaped.
    EXPECT_EQ(opened[0], std::string(UrlWords::mapPlace) + "Gran%20V%C3%ADa%201,%20Madrid");
    EXPECT_EQ(opened[1], std::string(UrlWords::mapRouteFrom) + "Sol" + std::string(UrlWords::mapRouteTo) +
                             "Calle%20%26%20%233");
}

TEST(UrlProcs, PlaceholdersForFoldersRoundTrip)
{
    OwnProgramFolder folder;
    // The list is reset after the entry is written, and again at the end so the placeholder
    // doesn't carry over to other tests.
    SELFINI().SetEntry("URL", "Fotos", "/srv/fotos");
    resetUrlList();
    const std::string program = folder.path() + "/";
    const std::string stored = "<a href=\"file://" + program + "doc/a.pdf\">x</a><img href=\"/srv/fotos/b.jpg\">";
    const std::string encoded = ENCODEURLS(stored);
    // The program folder becomes {APP} and the Fotos folder becomes {Fotos}. Each placeholder
    // takes the folder's trailing slash with it.
    EXPECT_EQ(encoded, "<a href=\"file://{APP}doc/a.pdf\">x</a><img href=\"{Fotos}b.jpg\">");
    EXPECT_EQ(DECODEURLS(encoded), stored);
    // Placeholder names match regardless of case.
    EXPECT_EQ(_DECODEURL("{FOTOS}c.jpg"), "/srv/fotos/c.jpg");
    EXPECT_EQ(_ENCODEURL("/otra/c.jpg"), "/otra/c.jpg");
    resetUrlList();
}
