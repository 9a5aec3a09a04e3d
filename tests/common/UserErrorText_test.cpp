/*
 * Tests userErrorText, which gives an error a Spanish explanation with a next step and keeps the
 * engine's own description in parentheses. Errors it has no text for come back as their
 * description unchanged.
 */
#include "common/UserErrorText.h"

#include "common/AnsiLiteral.h"

#include <gtest/gtest.h>

TEST(UserErrorText, EngineTextsBecomeSpanishWithANextStep)
{
    const struct
    {
        // The aggregate order is engine name, code, then description.
        ErrorObject error;
        const char *spanish;  // a piece of the Spanish text; empty: the description unchanged
    } cases[] = {
        {{"SQLITE", 5, "database is locked"}, "ocupada por otro programa"},
        {{"SQLITE", 6, "database table is locked"}, "ocupada por otro programa"},
        {{"SQLITE", 11, "database disk image is malformed"}, "se le ofrecerá repararla"_ansi},
        {{"SQLITE", 26, "file is not a database"}, "archivo de claves"},
        {{"SQLITE", 1, "no such table: Config"}, "no está completa"_ansi},
        {{"SQLITE", 13, "database or disk is full"}, "Libere espacio"},
        {{"SQLITE", 14, "unable to open database file"}, "Compruebe que existe"},
        {{"SQLITE", 5 | (2 << 8), "database is locked"}, "ocupada por otro programa"},
        {{"SQLITE", 19, "UNIQUE constraint failed: Lineas.NLinea"}, ""},
        {{"SQLITE", 1, "near \"SELEC\": syntax error"}, ""},
        {{"WEBDB", 5, "Sin respuesta del servidor"}, ""},
    };
    for (const auto &c : cases) {
        const std::string text = userErrorText(c.error);
        // An empty piece means no translation is expected, only the original description.
        if (*c.spanish == 0) {
            EXPECT_EQ(text, c.error.description);
            continue;
        }
        EXPECT_NE(text.find(c.spanish), std::string::npos) << c.error.description << " -> " << text;
        // The engine's own words stay for the technical service.
        EXPECT_NE(text.find("(" + c.error.description + ")"), std::string::npos) << text;
    }
}
