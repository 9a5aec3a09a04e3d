/*
 * Tests the e-mail and web address checks, and the actions that open them. RecordedUser replaces
 * the stop box and URL opener for one test so boxes and opened links can be inspected. Each
 * address check returns the first reason it fails, or empty text when none applies.
 */
#include "common/AnsiLiteral.h"
#include "common/UserMessages.h"
#include "common/Validation.h"

#include <gtest/gtest.h>

namespace {
// Records stop boxes and opened links for one test.
struct RecordedUser
{
    std::vector<std::string> boxes, urls;
    // Sets what the replacement opener returns, so a browser that fails to start can be played.
    bool openSucceeds = true;
    StopBoxHandler previousBox;
    UrlOpener previousOpener;
    // Each replaced handler is saved so the destructor can put it back at the end of the test.
    RecordedUser()
    {
        previousBox = setStopBoxHandler([this](const std::string &text, const std::string &) { boxes.push_back(text); });
        previousOpener = setUrlOpener([this](const std::string &url) { urls.push_back(url); return openSucceeds; });
    }
    ~RecordedUser()
    {
        setStopBoxHandler(previousBox);
        setUrlOpener(previousOpener);
    }
};
}

TEST(Validation, EmailReasonsInOrder)
{
    // Only the first failing reason is reported. Surrounding spaces and uppercase letters are
    // accepted.
    const struct { const char *address, *reason; } cases[] = {
        {"", ""},
        {"  Ana.Gil@Tienda.ES  ", ""},
        {"ana gil@x.es", "Contiene espacios"},
        {"ana.x.es", "No contiene una @"},
        {"ana@x@y.es", "Contiene más de una @"_ansi},
        {"@x.es", "No contiene nombre de usuario"},
        {"ana@", "No contiene nombre de servidor"},
        {".ana@x.es", "Empieza con un carácter no válido"_ansi},
        {"ana-@x.es", "Hay un carácter no válido antes de la @"_ansi},
        {"ana@x.es.", "Termina con un carácter no válido"_ansi},
        {"ana@-x.es", "Hay un carácter no válido después de la @"_ansi},
        {"josé@x.es"_ansi, "El nombre de usuario contiene vocales acentuadas"},
        {"JOSÉ@x.es"_ansi, "El nombre de usuario contiene vocales acentuadas"},
        {"nuñez@x.es"_ansi, "El nombre de usuario contiene eñes"_ansi},
        {"ana@x+y.es", "El nombre del servidor contiene caracteres no válidos"_ansi},
        {"a?b=1@x.es", "El nombre de usuario contiene caracteres no válidos"_ansi},
    };
    for (const auto &c : cases)
        EXPECT_EQ(emailProblem(c.address), c.reason) << c.address;
}

TEST(Validation, WebReasonsInOrder)
{
    const struct { const char *address, *reason; } cases[] = {
        {"", ""},
        {"www.ejemplo.es", ""},
        {"www.ejemplo .es", "Contiene espacios"},
        {"localhost", "No contiene un nombre de dominio"},
        {".ejemplo.es", "Empieza con un carácter no válido"_ansi},
        {"ejemplo.es-", "Termina con un carácter no válido"_ansi},
        {"café.es"_ansi, "Contiene vocales acentuadas"},
        {"espaÑa.es"_ansi, "Contiene eñes"_ansi},
    };
    for (const auto &c : cases)
        EXPECT_EQ(webProblem(c.address), c.reason) << c.address;
}

TEST(Validation, BoxOnlyWhenAskedAndLinksOnlyWhenValid)
{
    RecordedUser user;
    // With false, the failure gives no box.
    EXPECT_FALSE(VALIDEMAIL("ana", false));
    EXPECT_TRUE(user.boxes.empty());
    EXPECT_FALSE(VALIDEMAIL("ana"));
    ASSERT_EQ(user.boxes.size(), 1u);
    // The box joins a fixed header, two CR LF pairs and the reason.
    EXPECT_EQ(user.boxes[0], "La dirección de e-mail parece ser incorrecta a causa de:\r\n\r\nNo contiene una @"_ansi);

    // Empty or invalid addresses return false and open nothing. A valid one is trimmed and given
    // mailto:, so three links are opened in all.
    EXPECT_FALSE(SENDMAIL(""));
    EXPECT_FALSE(SENDMAIL("x y@z.es"));
    EXPECT_TRUE(SENDMAIL(" ana@tienda.es "));
    EXPECT_TRUE(WEBNAVIGATE("www.tienda.es"));
    EXPECT_TRUE(WEBNAVIGATE("https://tienda.es/a"));
    ASSERT_EQ(user.urls.size(), 3u);
    EXPECT_EQ(user.urls[0], "mailto:ana@tienda.es");
    EXPECT_EQ(user.urls[1], "http://www.tienda.es");
    EXPECT_EQ(user.urls[2], "https://tienda.es/a");

    user.boxes.clear();
    user.openSucceeds = false;
    // When opening fails the result is false and the user sees one box.
    EXPECT_FALSE(WEBNAVIGATE("www.tienda.es"));
    ASSERT_EQ(user.boxes.size(), 1u);
    EXPECT_EQ(user.boxes[0], "No se puede iniciar el navegador web !");
}
