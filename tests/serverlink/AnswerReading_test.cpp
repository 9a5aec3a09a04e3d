// The fast reading of answers gives what the straightforward reading gives: the plain XML
// reader against Qt's stream reader, the in-place Base64 against Qt's decoder, and the
// value and row decoding against a reference written the simple way (copies and strtod).
#include "common/Dates.h"
#include "common/ErrorObject.h"
#include "serverlink/AnswerValues.h"
#include "serverlink/MurvexDataSource.h"
#include "serverlink/PayloadCipher.h"
#include "serverlink/PlainXmlReader.h"
#include "serverlink/ServerWords.h"
#include "serverlink/XmlAnswer.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <regex>

namespace {

// --- Reference decoding: one copy per value, strtod for numbers ------------------------

int digitsAt(const std::string &text, size_t at, size_t count)
{
    // Returns the value of `count` decimal digits starting at `at`, or -1 on any non-digit or when
    // the text ends first. For example, digitsAt("2024-03-09", 5, 2) reads "03" and gives 3, while
    // digitsAt("2024", 2, 4) stops at the end and then gives -1 because 6 > 4.
    int value = 0;
    for (size_t i = at; i < at + count && i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return at + count <= text.size() ? value : -1;
}

// Reads the date from fixed positions, "YYYY-MM-DD", then an optional "hh:mm:ss" at 11 and an
// optional fraction after a dot at 19, with no error path: anything unreadable becomes an empty
// Date or a zero field.
Value referenceDate(const std::string &text)
{
    const int year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2);
    // A -1 from a bad digit, a zero part such as "0000-00-00", and a date that isValidDate
    // refuses, such as 2024-02-30, all give a default Date instead of failing.
    if (year <= 0 || month <= 0 || day <= 0 || !isValidDate(year, month, day))
        return Date{};
    const Date date = makeDate(year, month, day);
    // A bare date, or a time of exactly midnight, stays a Date, so "2024-03-09" and "2024-03-09
    // 00:00:00" read the same.
    if (text.size() <= 10 || text.compare(11, 8, "00:00:00") == 0)
        return date;
    int msec = 0;
    // The fraction keeps at most three digits and pads them on the right with zeros, so ".25"
    // becomes "250", that is 250 ms, and ".2" becomes 200; unreadable digits give 0.
    if (text.size() > 20 && text[19] == '.') {
        std::string fraction = text.substr(20, 3);
        fraction.resize(3, '0');
        msec = std::max(digitsAt(fraction, 0, 3), 0);
    }
    // Each unreadable time field becomes 0 through std::max with the -1 from digitsAt.
    return makeTimestamp(date, std::max(digitsAt(text, 11, 2), 0), std::max(digitsAt(text, 14, 2), 0),
                         std::max(digitsAt(text, 17, 2), 0), msec);
}

// Decodes pairs of hex digits in either case, and stops at the first pair with a non-hex digit; an
// odd last digit is dropped, so "414" yields a single byte.
std::string referenceHex(const std::string &hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        const auto digit = [](char c) {
            return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        };
        if (digit(hex[i]) < 0 || digit(hex[i + 1]) < 0)
            break;
        bytes += char(digit(hex[i]) * 16 + digit(hex[i + 1]));
    }
    return bytes;
}

// A value is a type letter, a quote, the body and a closing quote, and the body is text[2 ..
// size-2]: "N'12.5'" gives "12.5", read by strtod as 12.5. Text of three characters or fewer, such
// as "N''", gives an empty body. L is true only for "1", and an unknown letter returns the body as
// a string.
Value referenceCast(const std::string &text)
{
    const std::string letter = text.substr(0, 1);
    const std::string value = text.size() > 3 ? text.substr(2, text.size() - 3) : std::string();
    if (letter == "N")
        return std::strtod(value.c_str(), nullptr);
    if (letter == "L")
        return value == "1";
    if (letter == "C")
        return referenceHex(value);
    if (letter == "D")
        return referenceDate(value);
    return value;
}

// Each row runs from "A[" to the next ']' and its fields are split on commas up to that ']'.
// Reading stops, without an error, at blank text, at a missing "A[", or at an "A[" that lies past
// the next ']'.
Rows referenceRows(const std::string &text)
{
    Rows rows;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(']', start);
        if (end == std::string::npos)
            end = text.size();
        const size_t opening = text.find("A[", start);
        bool blank = true;
        for (size_t i = start; i < end && blank; ++i)
            blank = text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n';
        // This stops the reading and does not skip ahead: for "]A[N'1']", end is 0 and opening is
        // 1, so there are no rows. For "A[N'1']x]A[N'2']", the second round's next "A[" lies
        // beyond the ']' after x, so only one row is read.
        if (blank || opening == std::string::npos || opening >= end)
            break;
        Row row;
        // The loop runs while from <= end, so the field after the last comma is read even when it
        // is empty. "A[]" gives one empty field and "A[,]" gives two.
        for (size_t from = opening + 2; from <= end;) {
            size_t comma = text.find(',', from);
            if (comma == std::string::npos || comma > end)
                comma = end;
            row.push_back(referenceCast(text.substr(from, comma - from)));
            from = comma + 1;
        }
        rows.push_back(std::move(row));
        start = end + 1;
    }
    return rows;
}

// Element trees compare by name, attributes in order, text and children.
bool sameTree(const XmlElement *a, const XmlElement *b)
{
    // Two nulls are equal; a null against a tree is not.
    if (!a || !b)
        return a == b;
    if (a->name != b->name || a->attributes != b->attributes || a->text != b->text ||
        a->children.size() != b->children.size())
        return false;
    for (size_t i = 0; i < a->children.size(); ++i)
        if (!sameTree(a->children[i].get(), b->children[i].get()))
            return false;
    return true;
}

// Both parsers must succeed or fail together, and when they succeed their trees must match.
// ASSERT_EQ returns only from this helper, so the caller's loop goes on to its next document.
void expectSameAsFullParser(const std::string &document)
{
    const auto fast = XmlAnswer::parse(document);
    const auto full = XmlAnswer::parseFull(document);
    ASSERT_EQ(bool(fast), bool(full)) << document;
    if (fast) {
        EXPECT_TRUE(sameTree(fast->root(), full->root())) << document;
    }
}

// True when readPlainXml accepts the document by itself; the tree it builds is thrown away.
bool plainReaderTakes(const std::string &document)
{
    std::unique_ptr<XmlElement> root;
    return readPlainXml(document, root);
}

// The sample has a declaration, entities and numeric references in text and attributes, a
// single-quoted attribute, self-closing elements and line feeds between elements. It serves both
// as a plain case and as the seed of the random damage.
const char *const Answer =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Answer><Query>SELECT a &lt; 1 &amp;&amp; b &gt; 2</Query>"
    "<Data>A[N'1',C'C3B1',D'2024-03-09 00:00:00']A[N'',C'',D'']</Data>"
    "<Fields_Info><Field name=\"Codigo\" orgtable=\"Mv&amp;1\" type='253'/><Field name=\"x&#65;&#x42;\"/>"
    "</Fields_Info><Affected_rows type=\"N\">0</Affected_rows>\n</Answer>\n";

}  // namespace

TEST(AnswerReading, PlainXmlGivesTheTreeOfTheFullParser)
{
    // Documents the plain reader takes itself.
    const std::vector<std::string> plain = {
        Answer,
        "<R><Query/><Data></Data></R>",
        "<R>\n  <Query>q</Query>\n  <Error>504F5354</Error>\n</R>\n\n",
        "<?xml version='1.0'?><R a=\"1\" b='x\"y' c=\"it's\" d=\"]]\"><Query>&quot;&apos;&#9;&#10;&#13;</Query></R>",
        "<?xml version=\"1.0\" standalone=\"yes\" ?><R><Query><![CDATA[<not> & markup]]>after</Query></R>",
        "<R><Query>a]b]]c</Query><Tables type=\"A\">C'4D7631',C'4D7632'</Tables></R>",
        "<R  x = \"1\" ><Query  >t\tab</Query ></R >",
    };
    // Each plain document must be taken by the plain reader and must also give the full parser's
    // tree.
    for (const std::string &document : plain) {
        EXPECT_TRUE(plainReaderTakes(document)) << document;
        expectSameAsFullParser(document);
    }

    // Documents beyond the subset: the full parser reads them (or refuses them) as before.
    const std::vector<std::string> beyond = {
        "<R><Query>Espa\xC3\xB1" "a</Query></R>",            // non-ASCII text
        "<R a=\"\xC3\xA1\"><Query/></R>",                     // non-ASCII attribute
        "<R><Query>&#241;</Query></R>",                       // reference beyond ASCII
        "<R><Query>a\r\nb</Query></R>",                       // carriage return
        "<R a=\"x\ny\"><Query/></R>",                         // line feed in an attribute
        "<R><!-- note --><Query/></R>",                       // comment
        "<?xml version=\"1.0\"?><?style x?><R><Query/></R>",  // processing instruction
        "<!DOCTYPE R><R><Query/></R>",                        // document type
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R><Query>\xF1</Query></R>",
        "<R xmlns=\"urn:x\"><Query/></R>",                    // namespace
        "\xEF\xBB\xBF<R><Query/></R>",                        // byte order mark
        "<R><Query>a]]>b</Query></R>",                        // not well-formed
        "<R><Query>&nbsp;</Query></R>",
        "<R><Query></R></Query>",
        "<R a=\"1\" a=\"2\"><Query/></R>",
        "<R><Query/></R><S/>",
        "<R><Query/></R>trailing",
        "text<R/>",
        "<R><Query>\x01</Query></R>",
        "",
        "not xml at all",
        "<R><Query>unclosed",
    };
    // Each of these must be refused by the plain reader, while the parse result must still match
    // parseFull.
    for (const std::string &document : beyond) {
        EXPECT_FALSE(plainReaderTakes(document)) << document;
        expectSameAsFullParser(document);
    }
}

TEST(AnswerReading, DeeplyNestedAnswerIsRefused)
{
    // 100000 open elements inside R must make parse return a false result, while three nested
    // levels still parse.
    std::string deep = "<R><Query/>";
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    for (int i = 0; i < 100000; ++i)
        deep += "</a>";
    deep += "</R>";
    EXPECT_FALSE(XmlAnswer::parse(deep));
    // Nesting as deep as answers go is read.
    EXPECT_TRUE(XmlAnswer::parse("<R><Query/><a><b><c>x</c></b></a></R>"));
}

TEST(AnswerReading, DamagedAnswersReadAsTheFullParserReadsThem)
{
    // Every answer made by one random change of a sample gives the full parser's result.
    std::mt19937 random(20261214);
    const std::string sample = Answer;
    // The alphabet mixes markup characters, whitespace including a carriage return, non-ASCII
    // bytes and a control byte, so each edit may land inside or outside the plain reader's subset.
    const std::string alphabet = "<>&;/=\"'![]?#x \t\r\naQ1\xC3\xB1\x01-";
    int plainTaken = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string document = sample;
        // at is less than the size of the non-empty sample, so an erase always removes a real
        // character and an insert never lands at the very end.
        const size_t at = random() % document.size();
        const char c = alphabet[random() % alphabet.size()];
        switch (random() % 3) {
        case 0:
            document.insert(at, 1, c);
            break;
        case 1:
            document.erase(at, 1);
            break;
        default:
            document[at] = c;
            break;
        }
        plainTaken += plainReaderTakes(document);
        expectSameAsFullParser(document);
    }
    // At least 300 of the 3000 damaged documents, that is 10%, must still be taken by the plain
    // reader.
    EXPECT_GT(plainTaken, 300);  // the comparison covers the fast path, not only the fallback
}

TEST(AnswerReading, Base64InPlaceAgreesWithQt)
{
    std::vector<std::string> cases = {
        "", "QQ==", "QUI=", "QUJD", "QQ", "QUI", "Q", "QQ=", "QQ=A", "Q===", "====", "QUJD\nRA==", " QU JD ",
        "QUJD\r\n", "QQ==QQ==", "QUJD=", "QU*D", "QUJD\tRUZH", "QU==\n", "Q\nQ=\n=", "-_-_", "QUJ\xC3\xA1",
    };
    std::mt19937 random(7);
    const std::string alphabet = "ABCQab09+/=\n -*";
    for (int i = 0; i < 4000; ++i) {
        std::string text;
        // Lengths run from 0 to 13 over an alphabet with padding, whitespace, '-' and '*', so many
        // cases are invalid or not whole groups of four.
        for (size_t n = random() % 14; n > 0; --n)
            text += alphabet[random() % alphabet.size()];
        cases.push_back(text);
    }
    // Large answers are decoded by shares: whole, with each padding, and spoilt far from the
    // start, where another share reads.
    for (size_t bytes : {size_t(3) << 19, (size_t(3) << 19) + 1, (size_t(3) << 19) + 2}) {
        std::string data(bytes, '\0');
        for (char &c : data)
            c = char(random());
        cases.push_back(QByteArray::fromStdString(data).toBase64().toStdString());
    }
    // The last case pushed is the one of (3 << 19) + 2 bytes, whose Base64 ends in a single '='.
    const std::string large = cases.back();
    for (char spoiler : {'=', '\n', '*', '-'}) {
        std::string spoilt = large;
        spoilt[spoilt.size() * 3 / 4] = spoiler;
        cases.push_back(spoilt);
        spoilt.insert(spoilt.size() / 2, 1, spoiler);  // and the length no longer whole groups
        cases.push_back(spoilt);
    }
    // Qt decodes the text with spaces, CR, LF and tabs removed and aborts on any error.
    // base64DecodeInPlace, given the raw text, must succeed exactly when Qt does and then give the
    // same bytes.
    for (const std::string &text : cases) {
        QByteArray stripped;
        for (char c : text)
            if (c != ' ' && c != '\r' && c != '\n' && c != '\t')
                stripped += c;
        const auto expected = QByteArray::fromBase64Encoding(stripped, QByteArray::AbortOnBase64DecodingErrors);
        std::string decoded = text;
        const bool ok = base64DecodeInPlace(decoded);
        ASSERT_EQ(ok, expected.decodingStatus == QByteArray::Base64DecodingStatus::Ok) << text;
        if (ok) {
            EXPECT_EQ(decoded, expected.decoded.toStdString()) << text;
        }
    }
}

TEST(AnswerReading, NumbersAsStrtodReadsThem)
{
    std::vector<std::string> cases = {
        "12.5", "-0", "0", "-5", "999999.9900", "0.1", "1e400", "-1e400", "1e-400", "4.9e-324", "0x1A", " 7", "+3",
        ".5", "1.", "abc", "", "-", "12abc", "1e", "1e+", "inf", "-nan", "9007199254740993", "123456789012345678901234567890",
        "0.30000000000000004", "2.2250738585072011e-308", "00012", "1,5", "-.5",
    };
    std::mt19937 random(11);
    for (int i = 0; i < 3000; ++i) {
        // random() % 4 is zero one time in four, so roughly a quarter of the numbers start with
        // '-'.
        std::string text = random() % 4 ? "" : "-";
        for (size_t n = 1 + random() % 17; n > 0; --n)
            text += char('0' + random() % 10);
        // The point goes at a position from 1 to the size, so it can follow a leading '-'
        // ("-.5"-like) or end the text ("12.").
        if (random() % 2)
            text.insert(1 + random() % (text.size()), ".");
        cases.push_back(text);
    }
    // Only a whole number is read; a value with anything else in it is not a number.
    const std::regex wholeNumber(R"([-+]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][-+]?[0-9]+)?)");
    for (const std::string &text : cases) {
        if (!text.empty() && !std::regex_match(text, wholeNumber)) {
            EXPECT_THROW(AnswerValues::number(text), ErrorObject) << text;
            continue;
        }
        // Matching text must equal strtod exactly, so "1e400" must give infinity. The signbit
        // check catches "-0" read as +0, which == alone cannot tell apart.
        const double expected = std::strtod(text.c_str(), nullptr), read = AnswerValues::number(text);
        EXPECT_EQ(read, expected) << text;
        EXPECT_EQ(std::signbit(read), std::signbit(expected)) << text;
    }
}

TEST(AnswerReading, RowsAsTheReferenceReadsThem)
{
    const std::vector<std::string> cases = {
        "A[N'1',C'4142']A[N'2',C'']",
        "A[C'',N'',D'',L'']",                                  // NULLs come as empty values
        "A[C'C3B1C3A1',C'E282AC',C'00']",                      // non-ASCII bytes, NUL
        "A[D'2024-03-09',D'2024-03-09 00:00:00',D'2024-03-09 13:45:10.25',D'0000-00-00 00:00:00',D'2024-02-30']",
        "A[L'1',L'0',L'2',N'-0.5',N'1e3',N'+3',N'.5']",
        "A[]A[,]A[C'41',]", "A[N'1'] ]A[N'2']", "A[N'1']x]A[N'2']", "junk A[N'3']", "A[N'1'", "]A[N'1']", "   ",
        "A[X'raw',CX,C,N'1,N'2']", "A[N'12']A[N'13']  \n  ",
    };
    // With its second argument true, rows must agree with the reference, including the cases where
    // the reference stops early or yields empty fields.
    for (const std::string &text : cases)
        EXPECT_EQ(AnswerValues::rows(text, true), referenceRows(text)) << text;
}

TEST(AnswerReading, ValueWithABadDigitIsAnErrorNotAShorterValue)
{
    const std::vector<std::string> cases = {
        "A[C'4G41']", "A[C'414']", "A[C'41 ']", "A[C'20',C'X']", "A[N'1'],A[C'4142',C'-1']",
        "A[N' 7']", "A[N'0x10']", "A[N'1.5X']", "A[N'1e']", "A[N'-']", "A[N'inf']", "A[L'S']",
        "A[D'x']", "A[D'2024-03-09 00:00:0']", "A[D'2024-03-09 1']", "A[D'2024-03-09T10:00:00']", "A[D'09/03/2024']",
    };
    // Each of these must throw instead of giving a shortened value; for example, the reference
    // would silently turn "A[C'414']" into one byte.
    for (const std::string &text : cases)
        EXPECT_THROW(AnswerValues::rows(text, true), ErrorObject) << text;
}

TEST(AnswerReading, EncryptedAnswerEndToEnd)
{
    const std::string key = "Tq7-vN2#pL9xWm4e";
    std::string data = "A[C'41C3B1',N'',C'',D'2026-12-14 17:00:00',N'12.5000']A[C'',N'-3',C'2C5D27',D'',N'0']";
    PayloadCipher cipher(key);
    std::string padded = data;
    // 8 - size % 8 always adds 1 to 8 fill characters, so a length that is already a multiple of 8
    // gains a whole block of 8.
    padded.append(8 - padded.size() % 8, ServerWords::FillCharacter);
    std::string base64 = QByteArray::fromStdString(cipher.encrypt(padded)).toBase64().toStdString();
    base64.insert(16, "\n");  // wrapped Base64 is read too
    const std::string answer = "<?xml version=\"1.0\"?><Answer><Query>q</Query><Data>" + base64 +
                               "</Data><Insert_Id type=\"N\">0</Insert_Id></Answer>";

    TMurvexDataSource source;
    source.cCryptKey = key;
    ASSERT_TRUE(source.XmlLoad(answer));
    EXPECT_EQ(source.XmlData(), referenceRows(data));
    ASSERT_EQ(source.XmlData().size(), 2u);
    // The C value of the second row holds a comma, a ']' and a quote, which must come through
    // whole and not split the row.
    EXPECT_EQ(source.XmlData()[1][2], Value(",]'"));

    // Long answers one after the other on the same source (their buffers are used again):
    // each gives its own rows, a shorter one after a longer one too.
    for (int rowsWanted : {4000, 6000, 2000}) {
        std::string longData;
        for (int i = 0; i < rowsWanted; ++i)
            longData += "A[N'" + std::to_string(i) + "',C'" + std::string(20, 'A') + "']";
        std::string paddedLong = longData;
        paddedLong.append(8 - paddedLong.size() % 8, ServerWords::FillCharacter);
        const std::string text = QByteArray::fromStdString(cipher.encrypt(paddedLong)).toBase64().toStdString();
        // The Base64 text must exceed 65536 characters for each of the three sizes.
        ASSERT_GT(text.size(), 65536u);
        ASSERT_TRUE(source.XmlLoad("<Answer><Query>q</Query><Data>" + text + "</Data></Answer>"));
        // rows is a copy taken before XmlEnd. Its size must equal rowsWanted, so rows left over
        // from the earlier 6000-row answer would show in the 2000-row one.
        const Rows rows = source.XmlData();
        source.XmlEnd();
        ASSERT_EQ(rows.size(), size_t(rowsWanted));
        EXPECT_EQ(rows.back(), (Row{Value(double(rowsWanted - 1)), Value(std::string(10, '\xAA'))}));
    }

    // A garbled element fails the answer as before.
    std::string garbled = answer;
    // The first Base64 character after "<Data>" becomes '*', which is not in the Base64 alphabet.
    garbled.replace(garbled.find("<Data>") + 6, 1, "*");
    EXPECT_THROW(source.XmlLoad(garbled), ErrorObject);
    // After the failed load, oXMLDoc must test false.
    EXPECT_FALSE(source.oXMLDoc);
}
