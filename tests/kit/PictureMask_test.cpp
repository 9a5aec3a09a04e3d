/*
 * Checks PictureMask, built from a picture and a type letter: turning values into edit and display
 * text, parsing text back, accepting typed characters slot by slot, and finding the editable
 * slots. The last test types into an XEdit to see the same rules at work through the keyboard.
 */
#include "common/AnsiLiteral.h"
#include "common/Dates.h"
#include "kit/PictureMask.h"
#include "kit/XEdit.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

TEST(PictureMask, ValuesTakeTheShapeOfTheTemplate)
{
    struct Case
    {
        const char *picture;
        char type;
        Value value;
        const char *text;     // edit text
        const char *display;  // shown while not editing
    } cases[] = {
        {"999,999.99", 'N', 1234.5, "  1,234.50", "  1,234.50"},
        {"@E 999,999.99", 'N', 1234.5, "  1.234,50", "  1.234,50"},
        {"@E 999,999.99", 'N', 1234567.0, "*******,**", "*******,**"},  // does not fit, as Transform shows it
        {"999,999.99", 'N', 0.0, "      0.00", "      0.00"},
        {"@Z 999.99", 'N', 0.0, "  0.00", "      "},
        {"@EZ 999.99", 'N', 0.25, "  0,25", "  0,25"},
        {"999.99", 'N', -12.5, "-12.50", "-12.50"},
        {"999", 'N', -100.0, "***", "***"},  // no room for the sign
        {"999", 'N', -99.0, "-99", "-99"},
        {"999.99", 'N', 0.004, "  0.00", "  0.00"},  // a zero after rounding has no sign
        {"@R 99-99", 'C', std::string("1234"), "12-34", "12-34"},
        {"@R 99-99", 'C', std::string("12"), "12-  ", "12-  "},
        {"99-99", 'C', std::string("12-34"), "12-34", "12-34"},  // without R the literals are part of the value
        {"", 'C', std::string("libre"), "libre", "libre"},
        {"", 'D', Value(makeDate(2026, 3, 7)), "07/03/2026", "07/03/2026"},
        {"", 'D', Value(Date()), "  /  /    ", "  /  /    "},
        {"L", 'L', true, "T", "T"},
        {"Y", 'L', false, "N", "N"},
    };
    // format gives the text while editing and display the text shown otherwise; in these cases
    // they differ only where @Z leaves a zero blank. Under @E the comma and the point swap roles,
    // a number too big for its slots fills every digit slot with asterisks, and @R inserts the
    // template's literals into a value that does not hold them.
    for (const Case &c : cases) {
        const PictureMask mask(c.picture, c.type);
        EXPECT_EQ(mask.format(c.value), c.text) << c.picture << " / " << c.value.toString();
        EXPECT_EQ(mask.display(c.value), c.display) << c.picture << " / " << c.value.toString();
    }
}

TEST(PictureMask, EditTextsGiveValuesBack)
{
    struct Case
    {
        const char *picture;
        char type;
        const char *text;
        Value value;
    } cases[] = {
        {"999,999.99", 'N', "  1,234.50", 1234.5},
        {"@E 999,999.99", 'N', "  1.234,50", 1234.5},
        {"@E 999,999.99", 'N', "     -12,5 ", -12.5},
        {"@E 999.99", 'N', "      ", 0.0},
        {"@E 999.99", 'N', "   ,  ", 0.0},
        {"", 'N', "3.25", 3.25},
        {"@R 99-99", 'C', "12-34", std::string("1234")},
        {"@R 99-99", 'C', "1 -  ", std::string("1")},
        {"99-99", 'C', "12-34", std::string("12-34")},
        {"", 'C', "texto  ", std::string("texto")},
        {"", 'D', "07/03/2026", Value(makeDate(2026, 3, 7))},
        {"", 'D', "  /  /    ", Value(Date())},
        {"", 'D', "31/02/2026", Value(Date())},  // no such day
        {"L", 'L', "S", true},
        {"L", 'L', "F", false},
        {"L", 'L', "", false},
    };
    // Parsing is forgiving: under @E a sign may sit among the blanks, blanks or a lone decimal
    // mark read as 0, trailing blanks are dropped, @R takes the literals out again, an impossible
    // date gives an empty Date, and for L the letter S reads as true while F and an empty text
    // read as false.
    for (const Case &c : cases) {
        const PictureMask mask(c.picture, c.type);
        EXPECT_TRUE(mask.parse(c.text) == c.value)
            << c.picture << " / '" << c.text << "' gave " << mask.parse(c.text).toString();
    }
    // Every number that fits comes back from its own text.
    for (const char *picture : {"999,999.99", "@E 999,999.99", "@E 9999.999"})
        for (double number : {0.0, 1.0, -1.5, 12.25, 999.99, -999.5, 9999.0}) {
            // Formatting and then parsing must give the same number for each value that fits the
            // picture, for example 9999.0 under @E 9999.999.
            const PictureMask mask(picture, 'N');
            EXPECT_DOUBLE_EQ(mask.parse(mask.format(number)).number(), number) << picture << " / " << number;
        }
}

TEST(PictureMask, TypedCharactersAreCheckedBySlot)
{
    struct Case
    {
        const char *picture;
        char type;
        int position;
        char typed;
        char stored;  // 0 = refused
    } cases[] = {
        {"999", 'N', 0, '5', '5'},     {"999", 'N', 0, 'a', 0},       {"999", 'N', 0, '-', '-'},
        {"999", 'C', 0, '-', 0},       {"###", 'C', 1, ' ', ' '},     {"AAA", 'C', 1, 'b', 'b'},
        {"AAA", 'C', 1, '1', 0},       {"AAA", 'C', 0, U'ñ'_ansi, U'ñ'_ansi}, {"@! AAA", 'C', 0, 'b', 'B'},
        {"@! AAA", 'C', 0, U'ñ'_ansi, U'Ñ'_ansi}, {"NN", 'C', 0, '1', '1'},   {"NN", 'C', 0, '-', 0},
        {"!X", 'C', 0, 'q', 'Q'},      {"!X", 'C', 1, 'q', 'q'},      {"L", 'L', 0, 's', 'S'},
        {"L", 'L', 0, 't', 'T'},       {"L", 'L', 0, 'x', 0},         {"Y", 'L', 0, 't', 0},
        {"Y", 'L', 0, 'n', 'N'},       {"99-99", 'C', 2, '5', 0},     {"99", 'C', 2, '5', 0},
        {"99", 'C', -1, '5', 0},       {"@!", 'C', 0, 'a', 'A'},      {"", 'N', 0, '7', '7'},
        {"", 'N', 0, ',', 0},          {"@E", 'N', 0, ',', ','},      {"", 'N', 0, 'x', 0},
        // "@!" raises every letter of the code page, as UPPER does.
        {"@!", 'C', 0, U'š'_ansi, U'Š'_ansi}, {"@!", 'C', 0, U'œ'_ansi, U'Œ'_ansi},
        {"@!", 'C', 0, U'ž'_ansi, U'Ž'_ansi}, {"@!", 'C', 0, U'ÿ'_ansi, U'Ÿ'_ansi},
        {"@!", 'C', 0, U'÷'_ansi, U'÷'_ansi},
    };
    // accept returns the character to store, changed where the picture asks, or 0 to refuse it: 9
    // takes digits and, for numbers only, a minus; A takes letters, code-page ones too; ! and @!
    // raise letters; Y refuses t but takes n; literal slots and positions outside the template
    // refuse everything; a comma is a decimal mark only under @E.
    for (const Case &c : cases)
        EXPECT_EQ(PictureMask(c.picture, c.type).accept(c.position, c.typed), c.stored)
            << c.picture << " at " << c.position << " typing '" << c.typed << "'";
}

TEST(PictureMask, CaretSkipsTheLiterals)
{
    const PictureMask phone("(999) 99-99", 'C');
    // In (999) 99-99 the editable slots are 1 to 3, 6 and 7, and 9 and 10, so moving on from 3
    // skips the closing bracket and the space to reach 6.
    EXPECT_EQ(phone.firstEditable(), 1);
    EXPECT_EQ(phone.nextEditable(3), 6);
    EXPECT_EQ(phone.nextEditable(7), 9);
    // -1 means no editable slot in that direction; a start beyond the end, such as 99, finds the
    // last slot, 10.
    EXPECT_EQ(phone.nextEditable(10), -1);
    EXPECT_EQ(phone.previousEditable(6), 3);
    EXPECT_EQ(phone.previousEditable(1), -1);
    EXPECT_EQ(phone.previousEditable(99), 10);

    // decimalPosition is the index of the decimal point in a numeric picture, 7 here, and -1 for a
    // character type.
    EXPECT_EQ(PictureMask("999,999.99", 'N').decimalPosition(), 7);
    EXPECT_EQ(PictureMask("999.99", 'C').decimalPosition(), -1);
    EXPECT_EQ(PictureMask("@E 999.99", 'N').decimalMark(), ',');
    EXPECT_EQ(PictureMask("999.99", 'N').decimalMark(), '.');
    // Function letters are read in either case.
    EXPECT_TRUE(PictureMask("@e 999.99", 'N').hasFunction('E'));
    // An empty date picture falls back to a day, month and year mask.
    EXPECT_EQ(PictureMask("", 'D').mask(), "99/99/9999");
}

namespace {

// Focuses the edit (Tab order focus, so the caret goes to the first slot) and types.
Value typeInto(XEdit &edit, const char *typed)
{
    edit.setFocus(Qt::TabFocusReason);
    // Lets the focus change land before the keys are sent.
    QApplication::processEvents();
    QTest::keyClicks(&edit, typed);
    return edit.xValue();
}

}  // namespace

TEST(PictureMask, TypingIntoAnEdit)
{
    QWidget window;
    auto *edit = new XEdit(&window);
    // A second edit gives the focus somewhere to go, so in each case the edit gains the focus
    // afresh.
    auto *other = new XEdit(&window);
    other->move(0, 40);
    window.show();
    QApplication::setActiveWindow(&window);
    // The window has to be active for the edit to take the focus and receive the typed keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    struct Case
    {
        const char *picture;
        Value initial;
        const char *typed;
        Value value;
    } cases[] = {
        {"@R 99-99", std::string(), "1234", std::string("1234")},
        {"@R 99-99", std::string(), "12ab34", std::string("1234")},  // letters refused
        {"@! AAA", std::string(), "ab1c", std::string("ABC")},
        {"@E 999.99", 0.0, "12,5", 12.5},
        {"@E 999.99", 7.0, "3", 3.0},                // the first digit replaces the number
        {"@E 999.99", 0.0, ",75", 0.75},
        {"@E 9,999.99", 0.0, "1234,5", 1234.5},
        {"999.99", 0.0, "-4.5", -4.5},
        {"", Value(Date()), "07032026", Value(makeDate(2026, 3, 7))},
        {"@K 9999", 5.0, "42", 42.0},
    };
    // Letters typed into digit slots are dropped, @! raises letters, under @E the comma moves
    // typing into the decimals, and a date's digits fill the slots around its slashes.
    for (const Case &c : cases) {
        other->setFocus();
        // The picture is cleared before the initial value is set and applied after it, so the
        // value is not shaped by the previous case's picture.
        edit->SetPicture("");
        edit->SetValue(c.initial);
        edit->SetPicture(c.picture);
        const Value value = typeInto(*edit, c.typed);
        EXPECT_TRUE(value == c.value) << c.picture << " typing " << c.typed << " gave " << value.toString() << " from '"
                                      << edit->text().toStdString() << "'";
    }
}
