// The encoding rules of the barcode styles where they are our own.
#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "common/ErrorObject.h"
#include "printing/Code128.h"
#include "printing/Code39.h"
#include "printing/Codabar.h"
#include "printing/EanUpc.h"
#include "printing/ModuleRuns.h"
#include "printing/TwoOfFive.h"
#include "printing/XBarcode.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The published left-hand odd set of EAN/UPC digits.
std::string oddSetOf(char digit)
{
    static const char *const set[] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                      "0110001", "0101111", "0111011", "0110111", "0001011"};
    return set[digit - '0'];
}

std::string rightSetOf(char digit)
{
    std::string modules = oddSetOf(digit);
    for (char &m : modules)
        m = m == '1' ? '0' : '1';
    return modules;
}

std::string evenSetOf(char digit)
{
    const std::string right = rightSetOf(digit);
    return std::string(right.rbegin(), right.rend());
}

std::string code39Of(std::string_view characters)
{
    // "*" + characters + "*", each with its gap, through the encoder itself.
    return code39Modules(characters, false);
}

}  // namespace

TEST(BarcodeRules, Code39CheckAndUpperCase)
{
    // Check of "CODE39" is W (value 32).
    EXPECT_EQ(code39Modules("CODE39", true), code39Of("CODE39W"));
    // Lower case is upper-cased; 32 characters fit.
    EXPECT_EQ(code39Modules("code39", false), code39Of("CODE39"));
    EXPECT_EQ(code39Modules(std::string(32, '1'), false).size(), 34u * 16u);
    // Each character: 9 elements, 3 wide (3 modules), plus the one-module gap = 16 modules.
    EXPECT_EQ(code39Modules("A", false).size(), 3u * 16u);
    EXPECT_EQ(code39Modules("A", false).substr(0, 16), "1000101110111010");
    EXPECT_EQ(code39Modules("A", false).back(), '0');
}

TEST(BarcodeRules, Code128SetChoiceAndSetChanges)
{
    struct Case {
        std::string code;
        std::string set;
        std::vector<int> symbols;  // without check and stop
    };
    const std::vector<Case> cases = {
        {"123456", "", {105, 12, 34, 56}},
        {"0123", "", {104, 16, 17, 18, 19}},                // leading zero: set B
        {"12345", "", {104, 17, 18, 19, 20, 21}},           // odd count: set B
        {std::string("\x01\x02") + "A", "", {103, 65, 66, 33}},  // two control characters of three: set A
        {std::string("\x01") + "AB", "", {104, 101, 65, 33, 34}},        // one of three: set B, change to A
        {"ab", "a", {103, 100, 65, 66}},                    // forced A: lower case changes to B
        {"12345", "C", {105, 12, 34, 100, 21}},             // forced C: the digit left over goes to B
        {"12AB", "c", {105, 12, 100, 33, 34}},              // a pair that is not two digits goes to B
        {"", "", {104}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code + " set " + c.set);
        std::vector<int> symbols = code128Symbols(c.code, c.set);
        ASSERT_GE(symbols.size(), 3u);
        EXPECT_EQ(symbols.back(), 106);
        const int check = symbols[symbols.size() - 2];
        symbols.resize(symbols.size() - 2);
        EXPECT_EQ(symbols, c.symbols);
        long sum = symbols[0];
        for (size_t i = 1; i < symbols.size(); ++i)
            sum += long(i) * symbols[i];
        EXPECT_EQ(check, sum % 103);
    }
}

TEST(BarcodeRules, Code128RefusesCharactersOutsideItsSets)
{
    // Characters above 127 would otherwise come out as function, start or stop symbols.
    for (const std::string &code : std::vector<std::string>{"A€"_ansi, "Š"_ansi, "Piña"_ansi}) {
        SCOPED_TRACE(code);
        EXPECT_THROW(code128Modules(code, ""), ErrorObject);
        EXPECT_THROW(code128Modules(code, "A"), ErrorObject);
        TBarcode barcode(bcCODE128B);
        EXPECT_THROW(barcode.SetCode(code), ErrorObject);
        EXPECT_TRUE(barcode.modules().empty());
    }
    EXPECT_NO_THROW(code128Modules(std::string("\x7F\x00", 2), "B"));
}

TEST(BarcodeRules, CodesAStyleCannotCarryAreRefusedAndNothingIsDrawn)
{
    struct Case {
        int style;
        std::string code;
        const char *saying;  // part of the Spanish error
    };
    const std::vector<Case> cases = {
        {bcEAN13, "12A45", "El carácter A no se puede representar en EAN-13"},
        {bcEAN13, "1234567890123456", "demasiado largo para EAN-13: admite como máximo 13"},
        {bcEAN8, "1234 5", "El carácter «espacio» no se puede representar en EAN-8"},
        {bcEAN13, "12\t45", "El carácter «código 9» no se puede representar en EAN-13"},
        {bcCODE39, "A\xC2\xA0" "B", "El carácter «código 160» no se puede representar en Code 39"},
        // A full-length code carries its own check digit, and it must be the right one.
        {bcEAN13, "5901234123458", "El dígito de control del código \"5901234123458\" no es válido en EAN-13: "
                                   "sus cifras piden un 7"},
        {bcEAN13, " 4006381333932 ", "piden un 1"},
        {bcEAN8, "12345671", "El dígito de control del código \"12345671\" no es válido en EAN-8: sus cifras piden un 0"},
        {bcUPCA, "036000291453", "no es válido en UPC-A: sus cifras piden un 2"},
        // A blank code would draw all zeros, which scan.
        {bcEAN13, "   ", "Un código en blanco no se puede representar en EAN-13"},
        {bcEAN8, " ", "Un código en blanco no se puede representar en EAN-8"},
        {bcUPCA, "  ", "en blanco no se puede representar en UPC-A"},
        // Start and stop characters inside the code end the symbol there for a scanner.
        {bcCODE39, "A*B", "El carácter * marca el principio o el final de Code 39 y no puede ir dentro del código"},
        {bcCODE39CHECK, "*AB*", "El carácter * marca el principio o el final de Code 39"},
        {bcCODABAR, "A1B2B", "El carácter B marca el principio o el final de Codabar y no puede ir dentro"},
        {bcCODABAR, "A12tB", "El carácter t marca el principio o el final de Codabar"},
        {bcCODABAR, "1*2", "El carácter * marca"},
        // Scanners read a Codabar code only between its start and stop characters.
        {bcCODABAR, "A123", "El código \"A123\" no termina con el carácter de fin de Codabar: debe empezar y "
                            "terminar con A, B, C o D."},
        {bcCODABAR, "123B", "El código \"123B\" no empieza con el carácter de inicio de Codabar"},
        {bcCODABAR, "123", "El código \"123\" no lleva los caracteres de inicio y de fin de Codabar"},
        {bcCODABAR, "t12", "no termina con el carácter de fin de Codabar"},
        {bcCODABAR, "D", "no termina con el carácter de fin de Codabar"},
        {bcCODABAR, "AB", "El código \"AB\" no lleva ningún carácter entre los de inicio y de fin de Codabar."},
        {bcEAN8, "123456789", "demasiado largo para EAN-8"},
        {bcUPCA, "1234567890123", "demasiado largo para UPC-A"},
        {bcSUPLEMENTO5, "123456", "demasiado largo"},
        {bcSUPLEMENTO5, "12-45", "El carácter -"},
        {bcINTER25, "12-34-56", "El carácter - no se puede representar en 2 de 5 entrelazado"},
        {bcINTER25CHECK, "12a", "El carácter a"},
        {bcINDUST25, "1.5", "2 de 5 industrial"},
        {bcMATRIX25CHECK, "1 2", "2 de 5 matricial"},
        {bcCODE39, "AB_C", "El carácter _ no se puede representar en Code 39"},
        {bcCODE39CHECK, "A#BÑC", "El carácter #"},
        {bcCODE39, std::string(40, 'A'), "demasiado largo para Code 39: admite como máximo 32"},
        {bcCODABAR, "A1#2B", "El carácter # no se puede representar en Codabar"},
        {bcCODE128B, "Piña", "Code 128"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.style) + " " + c.code);
        const std::string code = utf8ToAnsi(c.code);
        try {
            TBarcode refused(c.style, code);
            ADD_FAILURE() << "drawn as " << refused.modules();
        } catch (const ErrorObject &error) {
            EXPECT_NE(ansiToUtf8(error.description).find(c.saying), std::string::npos) << ansiToUtf8(error.description);
        }
        // A barcode that held a good code draws nothing once the bad one is refused.
        TBarcode barcode(c.style, c.style == bcCODABAR ? "A12B" : "12");
        ASSERT_FALSE(barcode.modules().empty());
        EXPECT_THROW(barcode.SetCode(code), ErrorObject);
        EXPECT_TRUE(barcode.modules().empty());
        EXPECT_TRUE(barcode.guardModules().empty());
    }
    // Validate neither cuts a long EAN to size nor mends a wrong check digit.
    TBarcode wrong(bcEAN13, "12");
    try {
        wrong.SetCode("5901234123458");
    } catch (const ErrorObject &) {
    }
    EXPECT_THROW(wrong.Validate(), ErrorObject);
    EXPECT_EQ(wrong.cCode(), "5901234123458");
    EXPECT_TRUE(wrong.modules().empty());
    TBarcode ean(bcEAN13, "12");
    EXPECT_THROW(ean.SetCode("1234567890123456"), ErrorObject);
    EXPECT_THROW(ean.Validate(), ErrorObject);
    EXPECT_TRUE(ean.modules().empty());
}

TEST(BarcodeRules, EanCheckDigitsAndLeftPadding)
{
    // Even positions sum 22, odd positions 17: 3 x 22 + 17 = 83, check 7.
    EXPECT_EQ(EANCTRLDIG("122436485220"), "7");
    EXPECT_EQ(EANCTRLDIG("501234567890"), "0");
    EXPECT_EQ(EANCTRLDIG("5012345"), "2");
    EXPECT_EQ(EANCTRLDIG("9638507"), "4");
    EXPECT_EQ(EANCTRLDIG("4006381333931"), "1");  // only the first 12 count
    // Short codes keep their number: zeros go on the left.
    EXPECT_EQ(ean13Modules("12345"), ean13Modules("000000012345"));
    EXPECT_EQ(ean13Modules("  000000012345  "), ean13Modules("000000012345"));
    EXPECT_EQ(ean13Modules("5012345678900"), ean13Modules("501234567890"));  // its own, right check digit
    EXPECT_EQ(upcModules("12345670", 7), upcModules("1234567", 7));
    EXPECT_EQ(upcModules("036000291452", 11), upcModules("03600029145", 11));
    EXPECT_EQ(upcModules("123", 7), upcModules("0000123", 7));
    EXPECT_EQ(upcModules("123", 11), upcModules("00000000123", 11));
    EXPECT_EQ(addOn5Modules("12"), addOn5Modules("00012"));

    TBarcode ean13(bcEAN13, "12345");
    ean13.Validate();
    EXPECT_EQ(ean13.cCode(), "0000000123457");
    TBarcode ean8(bcEAN8, " 123 ");
    ean8.Validate();
    EXPECT_EQ(ean8.cCode(), "00001236");
    TBarcode full(bcEAN13, "5901234123457");
    full.Validate();
    EXPECT_EQ(full.cCode(), "5901234123457");
    TBarcode code39(bcCODE39, "12");
    code39.Validate();
    EXPECT_EQ(code39.cCode(), "12");
}

TEST(BarcodeRules, EmptyCodesAreRefusedByTheEncodersAndAnObjectWithoutACodeDrawsNothing)
{
    const std::vector<std::function<std::string()>> encoders = {
        [] { return code39Modules("", false); },        [] { return code39Modules("", true); },
        [] { return industrial25Modules("", false); }, [] { return industrial25Modules("", true); },
        [] { return interleaved25Modules("", false); }, [] { return interleaved25Modules("", true); },
        [] { return matrix25Modules("", false); },     [] { return matrix25Modules("", true); },
        [] { return ean13Modules(""); },               [] { return upcModules("", 7); },
        [] { return upcModules("", 11); },             [] { return addOn5Modules(""); },
    };
    for (size_t i = 0; i < encoders.size(); ++i) {
        try {
            ADD_FAILURE() << i << " drawn as " << encoders[i]();
        } catch (const ErrorObject &error) {
            EXPECT_NE(ansiToUtf8(error.description).find("Un código vacío no se puede representar en"),
                      std::string::npos)
                << error.description;
        }
    }
    for (int style = bcNONE; style <= bcMATRIX25CHECK; ++style) {
        SCOPED_TRACE(style);
        TBarcode barcode(style);
        EXPECT_TRUE(barcode.modules().empty());
        EXPECT_TRUE(barcode.guardModules().empty());
        EXPECT_NO_THROW(barcode.Validate());
        EXPECT_EQ(barcode.cCode(), "");
    }
}

TEST(BarcodeRules, UpcRightHalfAndGuardPattern)
{
    // UPC-A: the right half is the last five digits and the check digit in the right-hand set.
    const std::string modules = upcModules("03600029145", 11);
    const std::string right = modules.substr(3 + 42 + 5, 42);
    const std::string digits = "291452";
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(right.substr(i * 7, 7), rightSetOf(digits[i])) << i;
    EXPECT_EQ(eanGuardModules(8), "101" + std::string(28, '0') + "01010" + std::string(28, '0') + "101");
    EXPECT_EQ(eanGuardModules(12).size(), 95u);
    TBarcode upc(bcUPCA, "03600029145");
    EXPECT_EQ(upc.guardModules(), eanGuardModules(12));
}

TEST(BarcodeRules, CodabarStartStopAndAlternativeNames)
{
    EXPECT_EQ(codabarModules("A123B"), codabarModules("a123b"));
    EXPECT_EQ(codabarModules("T123N"), codabarModules("A123B"));
    EXPECT_EQ(codabarModules("*1E"), codabarModules("C1D"));
    // The stop D: narrow narrow narrow wide wide wide narrow, then the gap.
    const std::string stopD = narrowWideToModules("nnnwwwn") + "0";
    const std::string endingInD = codabarModules("A1D");
    ASSERT_GT(endingInD.size(), stopD.size());
    EXPECT_EQ(endingInD.substr(endingInD.size() - stopD.size()), stopD);
    EXPECT_EQ(codabarModules("A1E"), endingInD);
    EXPECT_EQ(codabarModules(""), "");
}

TEST(BarcodeRules, AddOnParityFollowsTheCheck)
{
    struct Case {
        std::string digits;
        std::string parity;
    };
    // "86104": check (3 x 13 + 9 x 6) mod 10 = 3, parity EOOOE; "00000": check 0, EEOOO; "30000": 9, OOEOE.
    for (const Case &c : std::vector<Case>{{"86104", "EOOOE"}, {"00000", "EEOOO"}, {"30000", "OOEOE"}}) {
        SCOPED_TRACE(c.digits);
        std::string expected = "1011";
        for (size_t i = 0; i < 5; ++i)
            expected += (i ? "01" : "") + (c.parity[i] == 'O' ? oddSetOf(c.digits[i]) : evenSetOf(c.digits[i]));
        EXPECT_EQ(addOn5Modules(c.digits), expected);
    }
}

TEST(BarcodeRules, TwoOfFiveCheckDigitAndPadding)
{
    struct Case {
        std::string digits;
        std::string check;
    };
    for (const Case &c : std::vector<Case>{{"12", "3"}, {"1234", "8"}, {"12345", "7"}, {"0", "0"}, {"9", "3"},
                                           {"1234567", "0"}, {"", "0"}}) {
        SCOPED_TRACE(c.digits);
        EXPECT_EQ(twoOfFiveCheckDigit(c.digits), c.check);
    }
    // An odd number of digits gets its 0 in front, so the number stays the same.
    EXPECT_EQ(interleaved25Modules("12345", false), interleaved25Modules("012345", false));
    EXPECT_EQ(interleaved25Modules("1234", true), interleaved25Modules("012348", false));
    // Start, one digit pair (bars of 1, spaces of 2), stop with its narrow space.
    EXPECT_EQ(interleaved25Modules("12", false), "1010" + narrowWideToModules("wnnwnnnnww") + "111010");
    // Industrial: start, the digit's bars each with a gap, stop; with check the check digit.
    EXPECT_EQ(industrial25Modules("1", false), "1110111010" "11101010101110" "1110101110");
    EXPECT_EQ(industrial25Modules("12", true), industrial25Modules("123", false));
    // Matrix: start and stop a wide bar, four narrow elements and a narrow space.
    EXPECT_EQ(matrix25Modules("0", false), "11101010" + narrowWideToModules("nnwwn") + "0" + "11101010");
    EXPECT_EQ(matrix25Modules("7", false), "11101010" + narrowWideToModules("nnnww") + "0" + "11101010");
    EXPECT_EQ(matrix25Modules("12", true), matrix25Modules("123", false));
}

TEST(BarcodeRules, StylesBuildWithTheirBuilders)
{
    struct Case {
        int style;
        std::string code;
        std::string modules;
    };
    const std::vector<Case> cases = {
        {bcNONE, "123", ""},
        {bcCODE39, "AB", code39Modules("AB", false)},
        {bcCODE39CHECK, "AB", code39Modules("AB", true)},
        {bcCODE128AUTO, "1234", code128Modules("1234", "")},
        {bcCODE128A, "AB", code128Modules("AB", "A")},
        {bcCODE128B, "AB", code128Modules("AB", "B")},
        {bcCODE128C, "1234", code128Modules("1234", "C")},
        {bcEAN8, "1234567", upcModules("1234567", 7)},
        {bcEAN13, "123456789012", ean13Modules("123456789012")},
        {bcUPCA, "12345678901", upcModules("12345678901", 11)},
        {bcCODABAR, "A1B", codabarModules("A1B")},
        {bcSUPLEMENTO5, "12345", addOn5Modules("12345")},
        {bcINDUST25, "12", industrial25Modules("12", false)},
        {bcINDUST25CHECK, "12", industrial25Modules("12", true)},
        {bcINTER25, "12", interleaved25Modules("12", false)},
        {bcINTER25CHECK, "12", interleaved25Modules("12", true)},
        {bcMATRIX25, "12", matrix25Modules("12", false)},
        {bcMATRIX25CHECK, "12", matrix25Modules("12", true)},
        {99, "12", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.style);
        TBarcode barcode(c.style, c.code);
        EXPECT_EQ(barcode.modules(), c.modules);
        EXPECT_EQ(barcode.guardModules().empty(), c.style != bcEAN8 && c.style != bcUPCA);
    }
    TBarcode barcode(bcCODE39, "12");
    barcode.SetStyle(bcEAN13);
    EXPECT_EQ(barcode.modules(), ean13Modules("12"));
    barcode.SetCode("5012345678900");
    EXPECT_EQ(barcode.modules(), ean13Modules("501234567890"));
}
