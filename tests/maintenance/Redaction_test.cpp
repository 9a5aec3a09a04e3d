/*
 * Tests redactSecrets, which replaces secrets in text with redactedMark. Secrets can be values
 * added by hand, values after password-like keys, long hex digests even when embedded in words,
 * values from a secret source asked on every call, and values from the program folder's key file.
 * It also checks that ordinary error text and the key file's own messages pass unchanged.
 */
#include "TempDir.h"
#include "common/AnsiLiteral.h"
#include "common/KeyFile.h"
#include "common/ProgramFolder.h"
#include "maintenance/Redaction.h"

#include <QFile>

#include <gtest/gtest.h>

TEST(Redaction, SecretsDisappearFromText)
{
    // The secret is registered before the cases so that the first case has something to find.
    addSecret("Sup3rS3cret!");
    const struct
    {
        std::string text;
        std::string secretPart;
        std::string keptPart;
    } cases[] = {
        {"abrir con Sup3rS3cret! falló"_ansi, "Sup3rS3cret!", "falló"_ansi},
        {"ServerKey=abc123def", "abc123def", "ServerKey="},
        {"UPDATE Config SET MurvexPassword='0A9886B6C7583C84D4A96C2CE0C41254F63BCAB1177A66E4'", "0A1B2C3D",
         "UPDATE Config SET MurvexPassword="},
        {"digest 0a1b2c3d4e5f60718293a4b5c6d7e8f9 de prueba", "0a1b2c3d4e5f", "de prueba"},
        {"firmaX0a1b2c3d4e5f60718293a4b5c6d7e8f9Zfin", "0a1b2c3d4e5f", "firmaX"},
        {"md5_0A1B2C3D4E5F60718293A4B5C6D7E8F9_ok", "0A1B2C3D4E5F", "md5_"},
        {"hash:0a1b2c3d4e5f60718293a4b5c6d7e8f9ghij", "0a1b2c3d4e5f", "ghij"},
        {"clave: hola1234; sigue", "hola1234", "sigue"},
        {"password = \"con espacios\" fin", "con espacios", "fin"},
    };
    // Each case must lose its secret, keep the text around it, and show the mark in its place.
    for (const auto &c : cases) {
        const std::string clean = redactSecrets(c.text);
        EXPECT_EQ(clean.find(c.secretPart), std::string::npos) << c.text << " -> " << clean;
        EXPECT_NE(clean.find(c.keptPart), std::string::npos) << c.text << " -> " << clean;
        EXPECT_NE(clean.find(redactedMark), std::string::npos) << c.text << " -> " << clean;
    }
}

TEST(Redaction, OrdinaryTextIsUnchanged)
{
    const std::string text = "* Error: BASE/1003\r\n  Variable no existe: NCANTIDAD\r\n  Artículo 8412345678905"_ansi;
    // The 13-digit article number shows that a run of digits alone is not treated as a secret.
    EXPECT_EQ(redactSecrets(text), text);
}

// What the key file's own messages say about it is no secret: the error box shows them whole,
// the file's name and every word after it.
TEST(Redaction, TheKeyFilesMessagesAreShownWhole)
{
    std::string unreadable = KeyFileWords::unreadable;
    // The full path goes where %s was, and the message must still come back unchanged.
    unreadable.replace(unreadable.find("%s"), 2, "/home/tienda/.local/share/Murvex/Murvex.key");
    EXPECT_EQ(redactSecrets(unreadable), unreadable);
}

TEST(Redaction, SourceIsAskedOnEveryCall)
{
    std::string current = "primera-clave";
    // The lambda captures current by reference, so the second call finds the new value only if the
    // source is asked again.
    setSecretSource([&] { return std::vector<std::string>{current}; });
    EXPECT_EQ(redactSecrets("x primera-clave y"), std::string("x ") + redactedMark + " y");
    current = "segunda-clave";
    EXPECT_EQ(redactSecrets("x segunda-clave y"), std::string("x ") + redactedMark + " y");
    // Clearing the source stops later calls from running a lambda that refers to this test's local
    // variable.
    setSecretSource({});
}

TEST(Redaction, KeyFileValuesAreSecretsByDefault)
{
    TempDir folder;
    const std::string previousFolder = programFolder();
    // Pointing the program folder here makes the key file below the one that is read; the old
    // folder is restored at the end.
    setProgramFolder(folder.path());
    {
        QFile keys(QString::fromStdString(folder.file("Murvex.key")));
        ASSERT_TRUE(keys.open(QIODevice::WriteOnly));
        keys.write("PriceListPassword=TarifasClave16x\nCipherKey=otra-cosa-secreta\n");
    }
    EXPECT_EQ(redactSecrets("abrir con TarifasClave16x y otra-cosa-secreta"),
              std::string("abrir con ") + redactedMark + " y " + redactedMark);
    setProgramFolder(previousFolder);
}
