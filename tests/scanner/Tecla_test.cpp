/*
 * Tests TCaptureKeypad, which turns key presses into document lines, against in-memory fakes of
 * its four collaborators: a line store that can be made to fail, an article lookup over a fixed
 * catalogue, scripted answers to its questions, and a recorder of the sounds it plays. The table
 * test sets the keypad's state, buffer, erase flag and lines directly, plays a key string, and
 * compares the end state, buffer, keypad lines, stored rows, sounds and questions, with lines and
 * rows compared as text from lineText. The remaining tests cover failing saves and deletes, the
 * price edit, totals after a delete, and the character-to-key mapping of ScannerKeys.
 */
#include "scanner/ScannerKeys.h"
#include "scanner/Tecla.h"

#include "common/ErrorObject.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>

namespace {

// Renders a line as article/barcode/quantity x price = amount, with /v and the variation and /b
// and the discontinued flag only when set, then # and the line number; e.g. cafe gives
// B2/777/2x3=6#2. The expected texts show ? for an article not found and an empty article while a
// code is still being typed.
std::string lineText(const LineaEntrada &l)
{
    std::string text = l.Articulo + "/" + l.CBarras + "/" + numberToText(l.Cantidad) + "x" + numberToText(l.Precio) +
                       "=" + numberToText(l.Importe);
    if (!l.Variacion.empty())
        text += "/v" + l.Variacion;
    if (!l.Baja.empty())
        text += "/b" + l.Baja;
    return text + "#" + std::to_string(l.NLinea);
}

// Joins each line's text with "; " and no leading separator; used on the keypad's lines and on the
// store's rows alike.
template <class Lines> std::string linesText(const Lines &lines)
{
    std::string out;
    for (const auto &line : lines)
        out += (out.empty() ? "" : "; ") + lineText(line);
    return out;
}

// The Lineas rows of the document, by line number.
class FakeStore : public CaptureLineStore
{
public:
    // Keyed by NLinea, so rowsText lists rows in line-number order whatever order they were saved
    // in.
    std::map<int, LineaEntrada> rows;
    // Number handed to the next line saved with NLinea 0; the table test moves it past every
    // seeded line.
    int nextLine = 1;
    bool failDelete = false;
    // How many coming SaveLinea calls throw; each failing call uses one up, so 1 fails only the
    // next save.
    int failSaves = 0;
    int totals = 0;
    std::string priceLabel;

    // A line with NLinea 0 is new and gets the next number, written back into the caller's line. A
    // failing save throws before that, so the line keeps number 0 and no row is stored.
    void SaveLinea(LineaEntrada &line) override
    {
        if (failSaves > 0) {
            --failSaves;
            throw ErrorObject("TEST", 5, "database is locked");
        }
        if (line.NLinea == 0)
            line.NLinea = nextLine++;
        rows[line.NLinea] = line;
    }
    void DeleteLinea(const LineaEntrada &line) override
    {
        // Throws before erasing, so the row stays in the store.
        if (failDelete)
            throw ErrorObject{};
        rows.erase(line.NLinea);
    }
    void CalculaTotales() override { ++totals; }
    // The label shown while a price is edited; EndPriceEdit sets "(normal)" so a test can tell the
    // edit ended.
    void ShowPriceEdit(const std::string &text) override { priceLabel = text; }
    void EndPriceEdit() override { priceLabel = "(normal)"; }

    std::string rowsText() const
    {
        std::vector<LineaEntrada> list;
        for (const auto &[number, line] : rows)
            list.push_back(line);
        return linesText(list);
    }
};

// Builds a lookup result; stock defaults to 0 and the discontinued flag to empty.
ArticleFound article(std::string code, std::string barcode, std::string name, double price, double stock = 0,
                     std::string baja = {})
{
    ArticleFound found;
    found.Articulo = std::move(code);
    found.CBarras = std::move(barcode);
    found.Nombre = std::move(name);
    found.Precio = price;
    found.Stock = stock;
    found.Baja = std::move(baja);
    return found;
}

// A fixed catalogue: 8410001 and ALIAS1 are two barcodes of article A1, DISC is discontinued, C1
// and ONEV have variations, VARR is the barcode of C1's variation R. Any other code comes back
// with only its barcode set, which the cases show as not found.
class FakeLookup : public ArticleLookup
{
public:
    ArticleFound Find(const std::string &code) override
    {
        if (code == "8410001")
            return article("A1", code, "Agua", 1.5, 10);
        if (code == "ALIAS1")
            return article("A1", code, "Agua", 1.5, 10);
        if (code == "DISC")
            return article("Z9", code, "Viejo", 3, 0, "S");
        if (code == "C1" || code == "ONEV")
            return article(code, code, "Con tallas", 20, 5);
        if (code == "VARR") {
            ArticleFound found = article("C1", code, "Camisa roja", 21, 2);
            found.Variacion = "R";
            found.lVariacion = true;
            return found;
        }
        ArticleFound unknown;
        unknown.CBarras = code;
        return unknown;
    }
    std::vector<VariationRow> Variations(const std::string &articleCode) override
    {
        if (articleCode == "C1")
            return {{"R", "VARR", "Camisa roja", 2, 21}, {"B", "", "Camisa azul", 1, 22}};
        if (articleCode == "ONEV")
            return {{"U", "", "Talla unica", 3.00001, 9}};
        return {};
    }
    // Only A1 has a catalogue price; the price-restore cases put 1.5 back over a typed price.
    double CatalogPrice(const std::string &articleCode) override { return articleCode == "A1" ? 1.5 : 0; }
};

class ScriptedQuestions : public CaptureQuestions
{
public:
    std::deque<bool> answers;
    std::deque<int> picks;  // index of the picked variation, -1 cancels
    std::vector<std::string> asked;

    // Logs the delete question as "delete?" and any other by its text; answers are used in order,
    // and with none left the answer is no.
    bool YesNo(const std::string &question) override
    {
        asked.push_back(question == KeypadWords::deleteLineQuestion ? "delete?" : question);
        bool answer = !answers.empty() && answers.front();
        if (!answers.empty())
            answers.pop_front();
        return answer;
    }
    // Logs "pick" and the article, then returns the variation at the next scripted index; -1 or an
    // empty script cancels. at() throws on an index past the list.
    std::optional<VariationRow> PickVariation(const std::string &articleCode,
                                              const std::vector<VariationRow> &variations) override
    {
        asked.push_back("pick " + articleCode);
        int pick = picks.empty() ? -1 : picks.front();
        if (!picks.empty())
            picks.pop_front();
        if (pick < 0)
            return std::nullopt;
        return variations.at(size_t(pick));
    }
    void Tell(const std::string &text) override
    {
        // Only the too-long message for 21 characters is logged as "too long"; any other text is
        // logged after "tell ".
        asked.push_back(text == codeTooLongText(21) ? "too long" : "tell " + text);
    }
};

class RecordedSounds : public CaptureSounds
{
public:
    std::vector<std::string> played;
    void Play(const std::string &name) override { played.push_back(name); }
};

// Builds a line as it would be stored, its amount rounded to cents from quantity times price;
// number 0 marks a line not saved yet.
LineaEntrada saved(std::string code, std::string barcode, double quantity, double price, int number,
                   std::string variation = {})
{
    LineaEntrada line;
    line.Articulo = std::move(code);
    line.CBarras = std::move(barcode);
    line.Cantidad = quantity;
    line.Precio = price;
    line.Importe = roundCents(quantity * price);
    line.NLinea = number;
    line.Variacion = std::move(variation);
    return line;
}

// Keys written one character each: '<' delete, '!' Enter, '@' the empty text (a line
// opened without typing), '$' a click on the price label; others are typed as they are.
struct Case
{
    const char *name;
    // The keypad state to start from, one of the st constants.
    int state;
    std::string buffer;
    // Start value of lErase; with it set a delete clears the whole buffer, without it a delete
    // drops one character (compare the two Delete cases on a buffer).
    bool erase;
    // Lines the keypad starts with; those with a number are also seeded as stored rows, those
    // numbered 0 exist only in the keypad.
    std::vector<LineaEntrada> lines;
    std::string keys;
    std::deque<bool> answers;
    std::deque<int> picks;
    // Expected.
    int endState;
    std::string endBuffer;
    // Expected keypad lines, then the expected stored rows; they differ while an edit is
    // unconfirmed, e.g. quantity 12 typed over 2 shows 12x3=6 before the amount is recomputed and
    // saved.
    std::string endLines;
    std::string lineasRows;
    std::vector<std::string> sounds;
    std::vector<std::string> asked;
    int endIndex = -2;  // -2: not checked
};

const LineaEntrada agua = saved("A1", "8410001", 1, 1.5, 1);
const LineaEntrada cafe = saved("B2", "777", 2, 3, 2);

std::vector<Case> cases()
{
    return {
        // The server keeps 20 characters of a code: a longer one is refused at the scan, aloud,
        // and leaves no line; the next scan starts afresh.
        {"ACodeLongerThanALineKeepsIsRefused", stIDLE, "", true, {agua}, "123456789012345678901!8410001!", {}, {},
         stIDLE, "8410001", "A1/8410001/2x1.5=3#1", "A1/8410001/2x1.5=3#1", {"NOTFOUND", "FOUND"}, {"too long"}, 0},
        {"ACodeOfTwentyCharactersIsKept", stIDLE, "", true, {}, "12345678901234567890!", {}, {},
         stIDLE, "12345678901234567890", "?/12345678901234567890/1x0=0#1", "?/12345678901234567890/1x0=0#1",
         {"NOTFOUND"}, {}, 0},
        {"TypedCodeStartsALineAndCollectsIt", stIDLE, "", true, {}, "84", {}, {},
         stCODE, "84", "/84/1x0=0#0", "", {}, {}, 0},
        {"EnterLooksUpFillsAndSaves", stIDLE, "", true, {}, "8410001!", {}, {},
         stIDLE, "8410001", "A1/8410001/1x1.5=1.5#1", "A1/8410001/1x1.5=1.5#1", {"FOUND"}, {}, 0},
        {"ThreeScansOfOneBarcodeGiveOneLineOfThree", stIDLE, "", true, {}, "8410001!8410001!8410001!", {}, {},
         stIDLE, "8410001", "A1/8410001/3x1.5=4.5#1", "A1/8410001/3x1.5=4.5#1", {"FOUND", "FOUND", "FOUND"}, {}, 0},
        {"AnAliasBarcodeGetsItsOwnLine", stIDLE, "", true, {}, "8410001!ALIAS1!8410001!", {}, {},
         stIDLE, "8410001", "A1/8410001/2x1.5=3#1; A1/ALIAS1/1x1.5=1.5#2",
         "A1/8410001/2x1.5=3#1; A1/ALIAS1/1x1.5=1.5#2", {"FOUND", "FOUND", "FOUND"}, {}, 0},
        {"MergeMakesTheEqualLineCurrent", stIDLE, "", true, {agua, cafe}, "8410001!", {}, {},
         stIDLE, "8410001", "A1/8410001/2x1.5=3#1; B2/777/2x3=6#2", "A1/8410001/2x1.5=3#1; B2/777/2x3=6#2", {"FOUND"}, {}, 0},
        {"UnknownCodesMergeToo", stIDLE, "", true, {}, "999!999!", {}, {},
         stIDLE, "999", "?/999/2x0=0#1", "?/999/2x0=0#1", {"NOTFOUND", "NOTFOUND"}, {}, 0},
        {"VariationBarcodeFoundFirstWithoutSoundOrQuestion", stIDLE, "", true, {}, "VARR!", {}, {},
         stIDLE, "VARR", "C1/VARR/1x21=21/vR#1", "C1/VARR/1x21=21/vR#1", {}, {}, 0},
        {"OneVariationIsTakenWithoutAQuestion", stIDLE, "", true, {}, "ONEV!", {}, {},
         stIDLE, "ONEV", "ONEV/ONEV/1x9=9/vU#1", "ONEV/ONEV/1x9=9/vU#1", {"FOUND"}, {}, 0},
        {"SeveralVariationsAskAndTakeThePick", stIDLE, "", true, {}, "C1!", {}, {1},
         stIDLE, "C1", "C1/C1/1x22=22/vB#1", "C1/C1/1x22=22/vB#1", {"FOUND"}, {"pick C1"}, 0},
        {"PickedVariationWithABarcodeMergesWithItsScan", stIDLE, "", true, {}, "VARR!C1!", {}, {0},
         stIDLE, "C1", "C1/VARR/2x21=42/vR#1", "C1/VARR/2x21=42/vR#1", {"FOUND"}, {"pick C1"}, 0},
        {"CancelledPickerLeavesNoLine", stIDLE, "", true, {agua}, "C1!", {}, {-1},
         stIDLE, "", "A1/8410001/1x1.5=1.5#1", "A1/8410001/1x1.5=1.5#1", {"FOUND"}, {"pick C1"}, 0},
        {"DiscontinuedFlagReachesTheLine", stIDLE, "", true, {}, "DISC!", {}, {},
         stIDLE, "DISC", "Z9/DISC/1x3=3/bS#1", "Z9/DISC/1x3=3/bS#1", {"FOUND"}, {}, 0},
        {"EnterOnAnEmptyCodeDropsTheNewLine", stIDLE, "", true, {agua}, "@!", {}, {},
         stIDLE, "", "A1/8410001/1x1.5=1.5#1", "A1/8410001/1x1.5=1.5#1", {}, {}, 0},
        {"DeleteOnAnEmptyCodeDropsTheNewLine", stIDLE, "", true, {agua}, "5<<", {}, {},
         stIDLE, "", "A1/8410001/1x1.5=1.5#1", "A1/8410001/1x1.5=1.5#1", {}, {}, 0},
        {"DeleteDropsTheLastTypedCharacter", stCODE, "123", false, {saved("", "123", 1, 0, 0)}, "<", {}, {},
         stCODE, "12", "/12/1x0=0#0", "", {}, {}, 0},
        {"DeleteClearsABufferAboutToBeReplaced", stQUANTITY, "2", true, {saved("A1", "8410001", 2, 1.5, 1)}, "<",
         {}, {}, stQUANTITY, "", "A1/8410001/0x1.5=3#1", "A1/8410001/2x1.5=3#1", {}, {}, 0},
        {"DeleteInIdleAsksAndRemovesTheSavedLine", stIDLE, "", true, {agua, cafe}, "<", {true}, {},
         stIDLE, "", "B2/777/2x3=6#2", "B2/777/2x3=6#2", {}, {"delete?"}, 0},
        {"DeleteInIdleAnsweredNoKeepsTheLine", stIDLE, "", true, {agua}, "<", {false}, {},
         stIDLE, "", "A1/8410001/1x1.5=1.5#1", "A1/8410001/1x1.5=1.5#1", {}, {"delete?"}, 0},
        {"DeleteWithoutLinesAsksNothing", stIDLE, "", true, {}, "<", {}, {},
         stIDLE, "", "", "", {}, {}, -1},
        {"QuantityEditSavesTheNewAmount", stIDLE, "", true, {cafe}, "*5!", {}, {},
         stIDLE, "5", "B2/777/5x3=15#2", "B2/777/5x3=15#2", {}, {}, 0},
        {"QuantityEditTypesAfterTheOldValueIsReplaced", stIDLE, "", true, {cafe}, "*12", {}, {},
         stQUANTITY, "12", "B2/777/12x3=6#2", "B2/777/2x3=6#2", {}, {}, 0},
        {"QuantityDeletedTwiceIsRestoredUnsaved", stIDLE, "", true, {cafe}, "*7<<", {}, {},
         stIDLE, "", "B2/777/2x3=6#2", "B2/777/2x3=6#2", {}, {}, 0},
        {"StarWithoutLinesDoesNothing", stIDLE, "", true, {}, "*", {}, {},
         stIDLE, "", "", "", {}, {}, -1},
        {"StarWhileTypingACodeDoesNothing", stIDLE, "", true, {}, "12*", {}, {},
         stCODE, "12", "/12/1x0=0#0", "", {}, {}, 0},
        {"PriceTypedWithTheCommaKey", stIDLE, "", true, {agua}, "$12.5!", {}, {},
         stIDLE, "12.5", "A1/8410001/1x12.5=12.5#1", "A1/8410001/1x12.5=12.5#1", {}, {}, 0},
        {"PriceConfirmedUnchangedReadsTheDecimalComma", stIDLE, "", true, {saved("A1", "8410001", 2, 1.25, 1)},
         "$!", {}, {}, stIDLE, "1,25", "A1/8410001/2x1.25=2.5#1", "A1/8410001/2x1.25=2.5#1", {}, {}, 0},
        {"PriceDeletedTwiceRestoresTheCatalogPrice", stIDLE, "", true, {saved("A1", "8410001", 2, 4, 1)}, "$9<<",
         {}, {}, stIDLE, "", "A1/8410001/2x1.5=3#1", "A1/8410001/2x1.5=3#1", {}, {}, 0},
        {"PriceClickWhileTypingIsIgnored", stIDLE, "", true, {agua}, "7$", {}, {},
         stCODE, "7", "A1/8410001/1x1.5=1.5#1; /7/1x0=0#0", "A1/8410001/1x1.5=1.5#1", {}, {}, 1},
        {"EnterInIdleDoesNothing", stIDLE, "", true, {agua}, "!", {}, {},
         stIDLE, "", "A1/8410001/1x1.5=1.5#1", "A1/8410001/1x1.5=1.5#1", {}, {}, 0},
    };
}

// Each Case from cases() becomes its own test, named after Case::name.
class KeypadTable : public ::testing::TestWithParam<Case>
{
};

TEST_P(KeypadTable, RunsTheKeysAndLeavesTheExpectedLines)
{
    const Case &c = GetParam();
    FakeStore store;
    FakeLookup lookup;
    ScriptedQuestions questions;
    RecordedSounds sounds;
    questions.answers = c.answers;
    questions.picks = c.picks;
    for (const LineaEntrada &line : c.lines) {
        // Only numbered lines become stored rows, and nextLine moves past the largest so a new
        // line never reuses a seeded number.
        if (line.NLinea) {
            store.rows[line.NLinea] = line;
            store.nextLine = std::max(store.nextLine, line.NLinea + 1);
        }
    }
    TCaptureKeypad keypad(store, lookup, questions, sounds);
    // Writes the keypad's fields directly to start mid-edit; the first line is current whenever
    // there are lines, otherwise the index is -1.
    keypad.nState = c.state;
    keypad.cEntrada = c.buffer;
    keypad.lErase = c.erase;
    keypad.aData = c.lines;
    keypad.nIndex = c.lines.empty() ? -1 : 0;
    // A quantity edit starts from the current line's quantity, as the keypad would have recorded
    // when the edit began.
    if (c.state == stQUANTITY)
        keypad.nOldValue = c.lines.at(0).Cantidad;

    // Each character makes one call, so a code is typed one key at a time before its Enter.
    for (char key : c.keys) {
        switch (key) {
        case '<': keypad.Tecla(KeypadWords::deleteKey); break;
        case '!': keypad.Tecla(KeypadWords::confirmKey); break;
        case '@': keypad.Tecla(""); break;
        case '$': keypad.PrecioClick(); break;
        default: keypad.Tecla(std::string(1, key));
        }
    }
    EXPECT_EQ(keypad.nState, c.endState);
    EXPECT_EQ(keypad.cEntrada, c.endBuffer);
    EXPECT_EQ(linesText(keypad.aData), c.endLines);
    EXPECT_EQ(store.rowsText(), c.lineasRows);
    EXPECT_EQ(sounds.played, c.sounds);
    EXPECT_EQ(questions.asked, c.asked);
    if (c.endIndex != -2) {
        EXPECT_EQ(keypad.nIndex, c.endIndex);
    }
    // Every scripted answer and pick must be used, so a case also fails when the keypad asked
    // fewer questions than scripted.
    EXPECT_TRUE(questions.answers.empty() && questions.picks.empty()) << "unused scripted answers";
    // While a price is being edited, the shown label must equal the buffer.
    if (keypad.nState == stPRICE) {
        EXPECT_EQ(store.priceLabel, keypad.cEntrada);
    }
}

// The names come from Case::name, so each must be unique and a valid test name.
INSTANTIATE_TEST_SUITE_P(Keys, KeypadTable, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// A keypad over fake collaborators, each test with its own.
class Keypad : public ::testing::Test
{
protected:
    FakeStore store;
    FakeLookup lookup;
    ScriptedQuestions questions;
    RecordedSounds sounds;
    // Declared last, so its collaborators above are built before it and destroyed after it.
    TCaptureKeypad keypad{store, lookup, questions, sounds};
};

// 12.5 is shown as 12,50, with a decimal comma and two decimals; the first digit typed replaces it
// rather than appending, and Enter ends the edit with amount 1 x 3 = 3.
TEST_F(Keypad, PriceEditStartsFromTheLinePriceWithADecimalComma)
{
    keypad.aData = {saved("A1", "8410001", 1, 12.5, 1)};
    keypad.nIndex = 0;
    keypad.PrecioClick();
    EXPECT_EQ(keypad.nState, stPRICE);
    EXPECT_EQ(store.priceLabel, "12,50");
    keypad.Tecla("3");  // replaces the shown price
    EXPECT_EQ(store.priceLabel, "3");
    keypad.Tecla(KeypadWords::confirmKey);
    EXPECT_EQ(store.priceLabel, "(normal)");
    EXPECT_EQ(keypad.aData[0].Importe, 3);
}

// With the store's delete throwing, the line stays in both the keypad and the store and the keypad
// returns to idle.
TEST_F(Keypad, AFailedDeleteKeepsTheLineAndItsRow)
{
    store.failDelete = true;
    questions.answers = {true};
    keypad.aData = {agua};
    keypad.nIndex = 0;
    store.rows[1] = agua;
    // Swallows the reported error for this one call; the previous handler is put back right after.
    ErrorHandler old = setErrorHandler([](const ErrorObject &) {});
    keypad.Tecla(KeypadWords::deleteKey);
    setErrorHandler(old);
    EXPECT_EQ(linesText(keypad.aData), lineText(agua));
    EXPECT_EQ(store.rows.size(), 1u);
    EXPECT_EQ(keypad.nState, stIDLE);
}

// The first scan's save fails and is reported once; the second scan of the same barcode merges
// into the unsaved line and saves it, leaving one line of 2 x 1.5 = 3 numbered 1.
TEST_F(Keypad, AFailedSaveReturnsToIdleAndTheLineIsSavedByItsNextScan)
{
    store.failSaves = 1;
    std::vector<std::string> reported;
    ErrorHandler old = setErrorHandler([&](const ErrorObject &e) { reported.push_back(e.description); });
    for (const char *code : {"8410001", "8410001"}) {
        for (const char *c = code; *c; ++c)
            keypad.Tecla(std::string(1, *c));
        keypad.Tecla(KeypadWords::confirmKey);
        EXPECT_EQ(keypad.nState, stIDLE);
    }
    setErrorHandler(old);
    EXPECT_EQ(reported, std::vector<std::string>{"database is locked"});
    EXPECT_EQ(linesText(keypad.aData), "A1/8410001/2x1.5=3#1");
    EXPECT_EQ(store.rowsText(), "A1/8410001/2x1.5=3#1");
}

// In a price edit the first delete empties the buffer and the second puts back the catalogue price
// 1.5. That save fails, so the stored row keeps 2 x 12.5 = 25, the edit ends, and the keypad goes
// idle without throwing.
TEST_F(Keypad, AFailedCatalogPriceRestoreIsReportedAndReturnsToIdle)
{
    keypad.aData = {saved("A1", "8410001", 2, 12.5, 1)};
    keypad.nIndex = 0;
    store.rows[1] = keypad.aData[0];
    std::vector<std::string> reported;
    ErrorHandler old = setErrorHandler([&](const ErrorObject &e) { reported.push_back(e.description); });
    keypad.PrecioClick();
    keypad.Tecla(KeypadWords::deleteKey);  // empties the buffer
    store.failSaves = 1;
    EXPECT_NO_THROW(keypad.Tecla(KeypadWords::deleteKey));  // restores the catalogue price: the save fails
    setErrorHandler(old);
    EXPECT_EQ(reported, std::vector<std::string>{"database is locked"});
    EXPECT_EQ(keypad.nState, stIDLE);
    EXPECT_EQ(store.priceLabel, "(normal)");
    EXPECT_EQ(store.rowsText(), "A1/8410001/2x12.5=25#1");
    keypad.Tecla("7");  // the next key opens a line of its own
    EXPECT_EQ(keypad.nState, stCODE);
    // A second line was added, which shows the failed restore left the keypad out of the price
    // edit.
    EXPECT_EQ(keypad.aData.size(), 2u);
}

// Deleting the current second line calls CalculaTotales once and makes the line before it current.
TEST_F(Keypad, DeletingALineRecomputesTheTotals)
{
    questions.answers = {true};
    keypad.aData = {agua, cafe};
    keypad.nIndex = 1;
    keypad.Tecla(KeypadWords::deleteKey);
    EXPECT_EQ(store.totals, 1);
    EXPECT_EQ(keypad.nIndex, 0);
}

// keyFromChar maps a typed character to a keypad key, depending on whether the English layout is
// on; e.g. '-' stays "-" without it and becomes "/" with it. Letters, comma, star and '?' without
// the layout give no key.
TEST(ScannerKeys, EnglishLayoutCorrections)
{
    struct Row
    {
        char32_t typed;
        bool ingles;
        // An empty optional means the character gives no key.
        std::optional<std::string> key;
    };
    const Row rows[] = {
        {U'7', false, "7"},   {U'.', false, "."},  {U'$', true, "$"},   {U'%', false, "%"},  {U'/', false, "/"},
        {U'+', false, "+"},   {U' ', false, " "},  {U'_', false, "_"},  {U'\'', false, "-"}, {U'\'', true, "-"},
        {U'\u00BF', false, "+"}, {U'-', false, "-"}, {U'-', true, "/"}, {U'?', true, "_"},  {U'?', false, std::nullopt},
        {U'A', false, std::nullopt}, {U',', false, std::nullopt}, {U'*', false, std::nullopt},
    };
    for (const Row &row : rows)
        EXPECT_EQ(keyFromChar(row.typed, row.ingles), row.key) << int(row.typed) << " ingles " << row.ingles;
    // keyFromLetterKey takes only codes 65 to 90, the upper-case letters; 64 and 97 just outside
    // give no key.
    EXPECT_EQ(keyFromLetterKey(65), "A");
    EXPECT_EQ(keyFromLetterKey(90), "Z");
    EXPECT_EQ(keyFromLetterKey(64), std::nullopt);
    EXPECT_EQ(keyFromLetterKey(97), std::nullopt);
}

}  // namespace

// For each way of changing a saved line, a failing save reports one error, returns the keypad to
// idle, and leaves its lines equal to the stored rows, both still at the original 2 x 12.5 = 25.
TEST_F(Keypad, AFailedSaveLeavesTheListAsTheDatabaseHoldsIt)
{
    // Types each character of keys, then Enter.
    const auto type = [](TCaptureKeypad &keypad, const std::string &keys) {
        for (char c : keys)
            keypad.Tecla(std::string(1, c));
        keypad.Tecla(KeypadWords::confirmKey);
    };
    const struct
    {
        const char *what;
        std::function<void(TCaptureKeypad &)> change;
    } cases[] = {
        {"a scan merged into a saved line", [&](TCaptureKeypad &k) { type(k, "8410001"); }},
        {"a quantity typed over",
         [&](TCaptureKeypad &k) {
             k.Tecla(KeypadWords::quantityKey);
             type(k, "7");
         }},
        {"a price typed over",
         [&](TCaptureKeypad &k) {
             k.PrecioClick();
             // The comma is passed as a key as it stands, as the decimal separator.
             type(k, "9,5");
         }},
        {"the catalogue price put back",
         [&](TCaptureKeypad &k) {
             k.PrecioClick();
             // The first delete empties the buffer; the second restores the catalogue price, and
             // that is the save that fails.
             k.Tecla(KeypadWords::deleteKey);
             k.Tecla(KeypadWords::deleteKey);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        FakeStore store;
        FakeLookup lookup;
        ScriptedQuestions questions;
        RecordedSounds sounds;
        // Fresh fakes for each case, so failSaves and rows from one case cannot leak into the
        // next.
        TCaptureKeypad keypad(store, lookup, questions, sounds);
        keypad.aData = {saved("A1", "8410001", 2, 12.5, 1)};
        keypad.nIndex = 0;
        store.rows[1] = keypad.aData[0];
        store.nextLine = 2;
        std::vector<std::string> reported;
        ErrorHandler old = setErrorHandler([&](const ErrorObject &e) { reported.push_back(e.description); });
        store.failSaves = 1;
        c.change(keypad);
        setErrorHandler(old);
        EXPECT_EQ(reported.size(), 1u);
        EXPECT_EQ(keypad.nState, stIDLE);
        EXPECT_EQ(linesText(keypad.aData), store.rowsText());
        EXPECT_EQ(store.rowsText(), "A1/8410001/2x12.5=25#1");
    }
}

// The first new line's save fails, leaving it numbered 0 and unstored; confirming the next code
// saves it first, so it takes number 1 and the new A1 line takes 2.
TEST_F(Keypad, ANewLineWhoseSaveFailedIsSavedBeforeTheNextConfirmedKey)
{
    ErrorHandler old = setErrorHandler([](const ErrorObject &) {});
    store.failSaves = 1;
    for (char c : std::string("777"))
        keypad.Tecla(std::string(1, c));
    keypad.Tecla(KeypadWords::confirmKey);
    // #0 means not saved yet, and ? marks a code the lookup did not find.
    EXPECT_EQ(linesText(keypad.aData), "?/777/1x0=0#0");
    EXPECT_EQ(store.rowsText(), "");
    for (char c : std::string("8410001"))
        keypad.Tecla(std::string(1, c));
    keypad.Tecla(KeypadWords::confirmKey);
    setErrorHandler(old);
    EXPECT_EQ(linesText(keypad.aData), "?/777/1x0=0#1; A1/8410001/1x1.5=1.5#2");
    EXPECT_EQ(store.rowsText(), linesText(keypad.aData));
}
