// What the scanner tells after a document went to the server: the whole text for each count
// of lines, since Spanish has one sentence for a single line and another for every other count.
#include "common/AnsiLiteral.h"
#include "scanner/ServerOutcome.h"

#include <gtest/gtest.h>

TEST(ServerOutcome, ASentDocumentSaysItsLinesInTheSentenceOfTheirCount)
{
    struct Case
    {
        std::string kind;
        int64_t number;
        size_t lines;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"Inventario", 1, 0, "Documento enviado al servidor.\nInventario 1, 0 líneas."_ansi},
        {"Inventario", 1, 1, "Documento enviado al servidor.\nInventario 1, 1 línea."_ansi},
        {"Inventario", 1, 2, "Documento enviado al servidor.\nInventario 1, 2 líneas."_ansi},
        {"Inventario", 1, 3, "Documento enviado al servidor.\nInventario 1, 3 líneas."_ansi},
        {"Entrada de almacén"_ansi, 4096, 21,
         "Documento enviado al servidor.\nEntrada de almacén 4096, 21 líneas."_ansi},
        {"Lista de regalos", 10000000001, 1500,
         "Documento enviado al servidor.\nLista de regalos 10000000001, 1500 líneas."_ansi},
    };
    for (const Case &test : cases)
        EXPECT_EQ(sentText(test.kind, test.number, test.lines), test.text) << test.lines << " lines";
}

// Another document held this one's number on the server: it went under another, and the person
// hears both numbers. Its own number given back is no move.
TEST(ServerOutcome, ADocumentSentUnderAnotherNumberSaysWhichNumberWasTaken)
{
    EXPECT_EQ(sentText("Inventario", 7, 2, 3),
              "Documento enviado al servidor.\nInventario 7, 2 líneas.\nEl servidor ya tenía otro documento con el "
              "número 3: se ha dejado como estaba, y este se ha enviado con el número 7."_ansi);
    EXPECT_EQ(sentText("Inventario", 7, 2, 7), sentText("Inventario", 7, 2));
}
