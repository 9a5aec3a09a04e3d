// Listing definitions: where they are found, how they are read, and the exact bytes they
// are written as.
#include "common/AnsiLiteral.h"
#include "listings/BuiltinListings.h"
#include "listings/ListingProperties.h"
#include "listings/QZListado.h"
#include "tests/support/FileBytes.h"
#include "tests/support/OwnProgramFolder.h"
#include "tests/support/PlantedFiles.h"
#include "common/UserMessages.h"

#include <gtest/gtest.h>

#include <QFile>
#include <fstream>
#include <random>

namespace {

// Wraps a listing body in the XML declaration and a Listado root, each closed by CR LF; for
// example document("<Titulo>x</Titulo>") gives the declaration, CR LF, then
// <Listado><Titulo>x</Titulo></Listado> and a final CR LF.
std::string document(const std::string &listadoBody)
{
    return "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n<Listado>" + listadoBody + "</Listado>\r\n";
}

// folder is declared before listing, so it is constructed first and destroyed after it; each test
// gets its own program folder and a listing of family ARTICULOS.
class ListingDefinitionTest : public ::testing::Test
{
protected:
    OwnProgramFolder folder;
    // The family name is the prefix of names made by the save-as path: the answer "0003" becomes
    // ARTICULOS_0003.qzlst further down.
    QZListado listing{"ARTICULOS"};
};

TEST_F(ListingDefinitionTest, TheDefaultFolderIsTheProgramFoldersLstAndAnExistingFolderIsKept)
{
    EXPECT_EQ(listing.cDir(), folder.path() + "/Lst");
    // A folder that does not exist is not taken: SetDir answers with the Lst folder it keeps.
    EXPECT_EQ(listing.SetDir("no-such-folder"), folder.path() + "/Lst");
    QDir(QString::fromStdString(folder.path())).mkpath("Mios");
    EXPECT_EQ(listing.SetDir("Mios"), folder.path() + "/Mios");
}

TEST_F(ListingDefinitionTest, ANameWithoutExtensionIsABuiltInAndOneWithItAFileOfTheFolder)
{
    // Without an extension the name is looked up among the built-in resources, and cFile keeps the
    // name exactly as given.
    listing.Load("articulos_0001");
    EXPECT_EQ(listing.cFile, "articulos_0001");
    EXPECT_EQ(listing.Titulo, "Listado de artículos"_ansi);
    ASSERT_EQ(listing.aColumnas.size(), 5u);
    EXPECT_EQ(listing.aColumnas[3].Titulo, "PVP €"_ansi);
    ASSERT_EQ(listing.aGrupos.size(), 1u);
    EXPECT_EQ(listing.aGrupos[0].Contenido, "'Familia: '+:Articulos.Familia");

    // The same name with the extension is a user copy: there is none yet.
    listing.Load("ARTICULOS_0001.qzlst");
    // Nothing is found, so the definition is reset: no file name, no columns, and Totales back to
    // its default "Totales".
    EXPECT_EQ(listing.cFile, "");
    EXPECT_TRUE(listing.aColumnas.empty());
    EXPECT_EQ(listing.Totales, "Totales");

    // A user copy is found ignoring case, and never the resource in its place.
    QDir().mkpath(QString::fromStdString(listing.cDir()));
    // The file is written under a lower-case name with an upper-case extension; the upper-case
    // Load still finds it, and the empty column list shows the built-in was not read in its place.
    writeBytes(listing.cDir() + "/articulos_0001.QZLST", document("<Titulo>Mi copia</Titulo>"));
    listing.Load("ARTICULOS_0001.qzlst");
    EXPECT_EQ(listing.Titulo, "Mi copia");
    EXPECT_TRUE(listing.aColumnas.empty());
}

TEST_F(ListingDefinitionTest, BuiltInsAreListedByFamily)
{
    // The family is asked for in lower case and the name comes back in upper case; the resource
    // has exactly one listing of that family.
    const auto names = builtinListingNames("QZLST", "articulos");
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], "ARTICULOS_0001");
    EXPECT_FALSE(builtinListing("QZLST", "ARTICULOS_0002"));
}

TEST_F(ListingDefinitionTest, ABuiltInSavedAsACopyIsByteForByteTheResource)
{
    // Two different built-ins are saved and compared, so writing reproduces each resource's bytes
    // and not just one layout.
    listing.Load("RENTABILIDADXARTICULO_0001");
    ASSERT_TRUE(listing.Save("RENTABILIDADXARTICULO_0001.qzlst"));
    EXPECT_EQ(readBytes(listing.cDir() + "/RENTABILIDADXARTICULO_0001.qzlst"),
              *builtinListing("QZLST", "RENTABILIDADXARTICULO_0001"));
    listing.Load("ARTICULOS_0001");
    ASSERT_TRUE(listing.Save("ARTICULOS_0001.qzlst"));
    const std::string saved = readBytes(listing.cDir() + "/ARTICULOS_0001.qzlst");
    EXPECT_EQ(saved, *builtinListing("QZLST", "ARTICULOS_0001"));
    // The column title with the euro sign is stored through the same _ansi conversion the loaded
    // text used.
    EXPECT_NE(saved.find("<Titulo>PVP €</Titulo>"_ansi), std::string::npos);
}

TEST_F(ListingDefinitionTest, SavedAndLoadedAgainGivesTheSameFile)
{
    // Carries all five characters XML escapes, so the round trip below exercises each escape.
    listing.Descripcion = "Precios en € & más <siempre> \"entre comillas\" y 'sueltas'"_ansi;
    listing.Titulo = "Título"_ansi;
    listing.Totales = "Lineas: #";
    QZListadoGrupo group;
    group.Expresion = ":Familia";
    // A CR LF inside a value must come back as CR LF, not as a lone break or a reference.
    group.Contenido = "'Familia: ' + :Familia\r\n\"Nombre: \" + :NombreFamilia";
    group.Pagina = true;
    listing.aGrupos.push_back(group);
    QZListadoColumna column;
    column.Titulo = "=\"Imp.\"";
    column.Contenido = ":Precio * 1.21";
    column.Tipo = "N";
    column.Longitud = 12;
    column.Decimales = 2;
    column.Formato = "@E 999,999.99";
    column.Totalizar = true;
    column.Total = "#1 > 0";
    listing.aColumnas.push_back(column);

    // Save, load into a fresh object and save again: the second file must equal the first byte for
    // byte.
    ASSERT_TRUE(listing.Save("ARTICULOS_0007.qzlst"));
    const std::string first = readBytes(listing.cDir() + "/ARTICULOS_0007.qzlst");

    QZListado again("ARTICULOS");
    again.Load("ARTICULOS_0007.qzlst");
    EXPECT_EQ(again.Descripcion, listing.Descripcion);
    EXPECT_EQ(again.aGrupos.at(0).Contenido, group.Contenido);
    EXPECT_TRUE(again.aGrupos[0].Pagina);
    EXPECT_EQ(again.aColumnas.at(0).Longitud, 12);
    EXPECT_TRUE(again.aColumnas[0].Totalizar);
    ASSERT_TRUE(again.Save("ARTICULOS_0008.qzlst"));
    EXPECT_EQ(readBytes(again.cDir() + "/ARTICULOS_0008.qzlst"), first);

    // Nesting is written with three spaces per level and every line ends in CR LF.
    EXPECT_NE(first.find("   <Grupos>\r\n      <Grupo>\r\n         <Expresion>:Familia</Expresion>\r\n"),
              std::string::npos);
    // Quotes and apostrophes are escaped as entities, while the CR LF inside the text is written
    // raw.
    EXPECT_NE(first.find("&apos;Familia: &apos; + :Familia\r\n&quot;Nombre: &quot;"), std::string::npos);
    EXPECT_NE(first.find("<Longitud>12</Longitud>\r\n"), std::string::npos);
    // Booleans are stored as S or N; an empty string property such as Suma is still written as an
    // empty element.
    EXPECT_NE(first.find("<Pagina>S</Pagina>"), std::string::npos);
    EXPECT_NE(first.find("<Multilinea>N</Multilinea>"), std::string::npos);
    EXPECT_NE(first.find("<Suma></Suma>"), std::string::npos);
    EXPECT_NE(first.find("&lt;siempre&gt;"), std::string::npos);
}

// Every stored text of a definition, in writing order.
std::vector<std::string> storedTexts(ListingDefinition definition)
{
    // Takes the definition by value, so the non-const loops below work on a copy; each property is
    // stored as name=text, so a value that lands in the wrong property also shows as a difference.
    std::vector<std::string> texts{definition.Descripcion, definition.Titulo, definition.Totales};
    for (QZListadoGrupo &group : definition.aGrupos)
        for (const ListingProperty &property : listingProperties(group))
            texts.push_back(std::string(property.name) + "=" + propertyText(property));
    for (QZListadoColumna &column : definition.aColumnas)
        for (const ListingProperty &property : listingProperties(column))
            texts.push_back(std::string(property.name) + "=" + propertyText(property));
    return texts;
}

TEST_F(ListingDefinitionTest, RandomDefinitionsReadBackAsTheyWereSaved)
{
    // Lone CR and LF, CR LF, the characters XML escapes, accents and tabs, in any order.
    const std::string alphabet = "ab \r\n&<>'\"\t\xE9\x80:#";
    // A fixed seed makes every run build the same 300 definitions, so a failure can be repeated.
    std::mt19937 random(36);
    // length can be 0 and count can be 0, so empty texts and definitions without groups or columns
    // are included.
    std::uniform_int_distribution<size_t> letter(0, alphabet.size() - 1), length(0, 12), count(0, 3);
    // whole / 100.0 yields numbers with up to two decimals, from 0 to 999.99.
    std::uniform_int_distribution<int> whole(0, 99999), coin(0, 1);
    auto text = [&] {
        std::string t;
        for (size_t n = length(random); n > 0; --n)
            t += alphabet[letter(random)];
        return t;
    };
    size_t changed = 0, values = 0;
    for (int round = 0; round < 300; ++round) {
        listing.Reset();
        listing.Descripcion = text();
        listing.Titulo = text();
        listing.Totales = text();
        for (size_t n = count(random); n > 0; --n) {
            QZListadoGrupo &group = listing.aGrupos.emplace_back();
            group.Expresion = text();
            // Every group content holds a CR LF between two random texts, which may themselves
            // contain lone CR or LF.
            group.Contenido = text() + "\r\n" + text();
            group.Totales = text();
            group.Pagina = coin(random);
        }
        for (size_t n = count(random); n > 0; --n) {
            QZListadoColumna &column = listing.aColumnas.emplace_back();
            // Fills each column property according to the pointer type in its variant: text,
            // number or bool; any other alternative would make std::get throw.
            for (const ListingProperty &property : listingProperties(column)) {
                if (auto *target = std::get_if<std::string *>(&property.target))
                    **target = text();
                else if (auto *number = std::get_if<double *>(&property.target))
                    **number = whole(random) / 100.0;
                else
                    *std::get<bool *>(property.target) = coin(random);
            }
        }
        // The texts are taken before saving, so they are what was meant to be written.
        const std::vector<std::string> saved = storedTexts(listing);
        ASSERT_TRUE(listing.Save("X_0300.qzlst"));
        const std::string bytes = readBytes(listing.cDir() + "/X_0300.qzlst");
        QZListado again("X");
        again.Load("X_0300.qzlst");
        const std::vector<std::string> read = storedTexts(again);
        ASSERT_EQ(read.size(), saved.size());
        // Mismatches are counted rather than asserted one by one, so the final message reports how
        // many of how many values changed.
        for (size_t i = 0; i < saved.size(); ++i, ++values)
            changed += read[i] != saved[i];
        ASSERT_TRUE(again.Save("X_0301.qzlst"));
        // A definition read back must also write back to the same bytes.
        EXPECT_TRUE(readBytes(listing.cDir() + "/X_0301.qzlst") == bytes) << "saved again the same";
    }
    EXPECT_EQ(changed, 0u) << "of " << values << " values";
}

TEST_F(ListingDefinitionTest, LineBreaksOfAHandMadeFileAreTheProgramsLineBreaks)
{
    // Raw breaks in any convention read as CR LF, except inside CDATA; the written
    // references as themselves.
    const struct
    {
        // A hand-made Titulo element, written as the body of a Listado.
        const char *element;
        // The Titulo the program must read from it.
        const char *read;
    } cases[] = {
        {"<Titulo>a\r\nb</Titulo>", "a\r\nb"},   {"<Titulo>a\nb</Titulo>", "a\r\nb"},
        {"<Titulo>a\rb</Titulo>", "a\r\nb"},     {"<Titulo>a&#13;b</Titulo>", "a\rb"},
        {"<Titulo>a&#10;b</Titulo>", "a\nb"},    {"<Titulo>a&#13;&#10;b</Titulo>", "a\r\nb"},
        {"<!-- x\n--><Titulo>a\nb</Titulo>", "a\r\nb"},
        {"<Titulo><![CDATA[<a>]]>\r\n</Titulo>", "<a>\r\n"},
        // A CDATA section's breaks stand as they are written.
        {"<Titulo><![CDATA[a\r\nb]]></Titulo>", "a\r\nb"},
        {"<Titulo><![CDATA[a\nb]]></Titulo>", "a\nb"},
        {"<Titulo><![CDATA[a\rb]]></Titulo>", "a\rb"},
        {"<Titulo><![CDATA[\n]]></Titulo>", "\n"},
        {"<Titulo><![CDATA[a\r\n\r\nb&#13;\n]]>c\nd</Titulo>", "a\r\n\r\nb&#13;\nc\r\nd"},
    };
    QDir().mkpath(QString::fromStdString(listing.cDir()));
    for (const auto &c : cases) {
        writeBytes(listing.cDir() + "/X_0005.qzlst", document(c.element));
        listing.Load("X_0005.qzlst");
        EXPECT_EQ(listing.Titulo, c.read) << c.element;
    }
    // On writing, a lone CR and a lone LF become references and CR LF stays raw, so reading the
    // file gives this same text back.
    listing.Titulo = "a\rb\nc\r\nd";
    ASSERT_TRUE(listing.Save("X_0006.qzlst"));
    EXPECT_NE(readBytes(listing.cDir() + "/X_0006.qzlst").find("<Titulo>a&#13;b&#10;c\r\nd</Titulo>"),
              std::string::npos);
}

TEST_F(ListingDefinitionTest, PlantedFilesInTheFolderAreRefusedAtOnce)
{
    QDir().mkpath(QString::fromStdString(listing.cDir()));
    writeBytes(listing.cDir() + "/ARTICULOS_0001.qzlst", document("<Descripcion>Propia</Descripcion>"));
    const std::vector<PlantedFile> planted =
        plantFiles(listing.cDir(), "ARTICULOS_%s.qzlst", longestDefinitionFile,
                   document("<Descripcion>Grande</Descripcion>%pad"));
    std::vector<std::string> boxes;
    const StopBoxHandler previous =
        setStopBoxHandler([&](const std::string &text, const std::string &) { boxes.push_back(text); });
    for (const PlantedFile &file : planted) {
        SCOPED_TRACE(file.kind);
        boxes.clear();
        // A good definition is loaded first, so the empty cFile and Descripcion below prove the
        // refused load reset it rather than leaving the old values.
        listing.Load("ARTICULOS_0001.qzlst");
        // Each planted file must be refused without the load running on, and must raise a single
        // stop box that names the file.
        endsAtOnce(file.kind, [&] { listing.Load(file.name); });
        EXPECT_TRUE(listing.cFile.empty());
        EXPECT_TRUE(listing.Descripcion.empty());
        ASSERT_EQ(boxes.size(), 1u);
        // The third planted kind must get the size message; every other kind the
        // not-a-regular-file message.
        EXPECT_NE(boxes[0].find(file.kind == planted[2].kind ? "es demasiado grande" : "no es un archivo normal"),
                  std::string::npos)
            << boxes[0];
        EXPECT_NE(boxes[0].find(file.name), std::string::npos) << boxes[0];
    }
    // Restores the handler that was set before, so later tests get their own boxes again.
    setStopBoxHandler(previous);
    // A definition of the largest size read still loads.
    std::string big = document("<Descripcion>Grande</Descripcion>");
    // The last 12 bytes are </Listado> and CR LF, so the spaces go inside the root and the file
    // comes to exactly longestDefinitionFile bytes.
    big.insert(big.size() - 12, longestDefinitionFile - big.size(), ' ');
    writeBytes(listing.cDir() + "/ARTICULOS_0002.qzlst", big);
    listing.Load("ARTICULOS_0002.qzlst");
    EXPECT_EQ(listing.Descripcion, "Grande");
}

TEST_F(ListingDefinitionTest, AnEmptyDefinitionIsWrittenWithEmptyLists)
{
    // An empty definition still writes every top-level element, the default Totales, and
    // self-closing empty lists.
    ASSERT_TRUE(listing.Save("ARTICULOS_0002.qzlst"));
    EXPECT_EQ(readBytes(listing.cDir() + "/ARTICULOS_0002.qzlst"),
              "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n<Listado>\r\n   <Descripcion></Descripcion>\r\n"
              "   <Titulo></Titulo>\r\n   <Totales>Totales</Totales>\r\n   <Grupos/>\r\n   <Columnas/>\r\n"
              "</Listado>\r\n");
}

TEST_F(ListingDefinitionTest, ValuesAreReadByThePropertysType)
{
    struct Case
    {
        const char *pagina;
        bool expected;
    } cases[] = {{"S", true}, {"N", false}, {"n", true}, {"", true}, {"No", true}};
    QDir().mkpath(QString::fromStdString(listing.cDir()));
    for (const Case &c : cases) {
        writeBytes(listing.cDir() + "/X_0001.qzlst",
                   document(std::string("<Grupos><Grupo><Pagina>") + c.pagina + "</Pagina></Grupo></Grupos>"));
        listing.Load("X_0001.qzlst");
        ASSERT_EQ(listing.aGrupos.size(), 1u);
        EXPECT_EQ(listing.aGrupos[0].Pagina, c.expected) << c.pagina;
        // A group without Totales gets "Subtotal", unlike the listing's own default "Totales".
        EXPECT_EQ(listing.aGrupos[0].Totales, "Subtotal");
    }

    // An older definition: no Multilinea nor Agrupar; digits followed by letters; elements
    // in another order and case; unknown elements and elements named like members that are
    // not stored properties are ignored.
    writeBytes(listing.cDir() + "/X_0002.qzlst",
               document("<cDir>/tmp/elsewhere</cDir><cFile>other.qzlst</cFile><Leyenda>Solo hoy</Leyenda>"
                        "<Columnas><Cosa><tipo>N</tipo><Longitud>12abc</Longitud><Otro>x</Otro>"
                        "<Titulo/></Cosa></Columnas>"));
    listing.Load("X_0002.qzlst");
    // The cFile and cDir elements are not stored properties: the name and folder still come from
    // the Load call.
    EXPECT_EQ(listing.cFile, "X_0002.qzlst");
    EXPECT_EQ(listing.cDir(), folder.path() + "/Lst");
    EXPECT_EQ(listing.Leyenda, "Solo hoy");
    ASSERT_EQ(listing.aColumnas.size(), 1u);
    // The column element's own name is not checked, and the lower-case tipo still fills Tipo.
    EXPECT_EQ(listing.aColumnas[0].Tipo, "N");
    // Leading digits are read and the trailing letters dropped, so "12abc" gives 12.
    EXPECT_EQ(listing.aColumnas[0].Longitud, 12);
    EXPECT_FALSE(listing.aColumnas[0].Multilinea);
    EXPECT_EQ(listing.aColumnas[0].Agrupar, "");

    // The legend is the caller's: it is never written.
    ASSERT_TRUE(listing.Save());
    EXPECT_EQ(readBytes(listing.cDir() + "/X_0002.qzlst").find("Leyenda"), std::string::npos);
}

TEST_F(ListingDefinitionTest, BytesAreWindows1252WhateverTheDeclarationSays)
{
    QDir().mkpath(QString::fromStdString(listing.cDir()));
    writeBytes(listing.cDir() + "/X_0003.qzlst",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Listado><Titulo>€ mañana</Titulo></Listado>"_ansi);
    listing.Load("X_0003.qzlst");
    EXPECT_EQ(listing.Titulo, "€ mañana"_ansi);
}

TEST_F(ListingDefinitionTest, WhatIsNotAListingLeavesAnEmptyDefinition)
{
    QDir().mkpath(QString::fromStdString(listing.cDir()));
    const std::string notListings[] = {
        "", "plain text", "<?xml version=\"1.0\"?><Otro><Titulo>x</Titulo></Otro>",
        "<Listado><Titulo>cut", "<Listado><Titulo>x</Titulo></Listado><Listado/>",
        std::string(40, '<') + "Listado>",
    };
    for (const std::string &bytes : notListings) {
        // The built-in is loaded first so that any value left over from it would show.
        listing.Load("ARTICULOS_0001");
        writeBytes(listing.cDir() + "/X_0004.qzlst", bytes);
        listing.Load("X_0004.qzlst");
        EXPECT_TRUE(listing.Titulo.empty()) << bytes;
        EXPECT_TRUE(listing.aColumnas.empty()) << bytes;
        // An empty file leaves no file name, while every other non-listing keeps the name it was
        // loaded from.
        EXPECT_EQ(listing.cFile, bytes.empty() ? "" : "X_0004.qzlst") << bytes;
    }
    // Nesting beyond any definition's is refused rather than followed.
    std::string deep;
    // Ten thousand unclosed nested elements after a valid Titulo; the whole definition must come
    // out empty.
    for (int i = 0; i < 10000; ++i)
        deep += "<a>";
    writeBytes(listing.cDir() + "/X_0005.qzlst", "<Listado><Titulo>x</Titulo>" + deep);
    listing.Load("X_0005.qzlst");
    EXPECT_TRUE(listing.Titulo.empty());
}

TEST_F(ListingDefinitionTest, ABuiltInIsSavedThroughSaveAsAndAnExistingCopyIsOverwritten)
{
    int asked = 0;
    std::optional<std::string> answer;
    // The static hook stands in for the dialog; an empty optional means cancelled, and a string
    // becomes the number part of the name.
    QZListado::saveAsDialog = [&](QZListado &) {
        ++asked;
        return answer;
    };
    listing.Load("ARTICULOS_0001");
    // A loaded built-in has no file yet, so Save asks and, when cancelled, answers false.
    EXPECT_FALSE(listing.Save());  // cancelled
    EXPECT_EQ(asked, 1);

    answer = "0003";
    listing.Titulo = "Primera";
    ASSERT_TRUE(listing.Save());
    EXPECT_EQ(asked, 2);
    // The answer "0003" is joined with the family and the extension.
    EXPECT_EQ(listing.cFile, "ARTICULOS_0003.qzlst");

    // Saving again writes the same file (found ignoring case), without asking.
    QFile::rename(QString::fromStdString(listing.cDir() + "/ARTICULOS_0003.qzlst"),
                  QString::fromStdString(listing.cDir() + "/articulos_0003.qzlst"));
    listing.Titulo = "Segunda";
    ASSERT_TRUE(listing.Save());
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(QDir(QString::fromStdString(listing.cDir())).entryList(QDir::Files).size(), 1);
    listing.Load("ARTICULOS_0003.qzlst");
    EXPECT_EQ(listing.Titulo, "Segunda");
    // The hook is static, so it is cleared to keep it from reaching other tests.
    QZListado::saveAsDialog = nullptr;
}

TEST_F(ListingDefinitionTest, AFileThatCannotBeCreatedAnswersFalse)
{
    QDir().mkpath(QString::fromStdString(listing.cDir()));
    // A plain file stands where the name needs a folder, so creating ocupado/X_0006.qzlst must
    // fail.
    writeBytes(listing.cDir() + "/ocupado", "a file where a folder would be");
    listing.Titulo = "Nueva";
    EXPECT_FALSE(listing.Save("ocupado/X_0006.qzlst"));
    // A folder already has the target file's name, so writing X_0007.qzlst must fail too.
    QDir().mkpath(QString::fromStdString(listing.cDir() + "/X_0007.qzlst"));
    EXPECT_FALSE(listing.Save("X_0007.qzlst"));
}

}  // namespace
