/*
 * Supplies the SQLite extensions of local connections: four text collations, and scalar functions
 * for dates, padding, extremes and ANSI/UTF-8 conversion. It also rewrites quoted dates into day
 * numbers and provides a progress handler that lets the UI run and a statement be interrupted.
 * Dates travel as integer day numbers of Date, and the date functions also accept texts shaped
 * YYYY-MM-DD. registerLocalSqlFunctions must run on a connection before its SQL uses these names.
 * The abort flag is an atomic shared across threads and stays set until requestSqlAbort(false)
 * clears it.
 */
#include "data/SqlFunctions.h"

#include "common/Ansi.h"
#include "common/Dates.h"
#include "data/DataSourceUi.h"
#include "data/SortWeights.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string_view>
#include <vector>

namespace {

// Polled by SqliteProgressHandler and changed only through requestSqlAbort.
std::atomic<bool> abortFlag{false};

std::string_view textOf(sqlite3_value *value)
{
    // Uses the byte count SQLite reports rather than a terminator, so embedded zero bytes are
    // kept; a NULL value gives the empty view.
    const unsigned char *text = sqlite3_value_text(value);
    return text ? std::string_view(reinterpret_cast<const char *>(text), size_t(sqlite3_value_bytes(value)))
                : std::string_view();
}

void resultText(sqlite3_context *context, std::string_view text)
{
    sqlite3_result_text64(context, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

bool isNumeric(sqlite3_value *value)
{
    const int type = sqlite3_value_type(value);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

// Day number of an integer or real argument, truncated; false when out of the calendar.
bool dayOfNumber(sqlite3_value *value, int64_t &day)
{
    // NaN and days beyond ±4,000,000 fail the test. Integers keep their exact value, and reals are
    // truncated toward zero, so −2.7 gives −2.
    const double d = std::trunc(sqlite3_value_double(value));
    if (!(d > -4000000.0 && d < 4000000.0))
        return false;
    day = sqlite3_value_type(value) == SQLITE_INTEGER ? sqlite3_value_int64(value) : int64_t(d);
    return true;
}

// Two or four characters of a text read as digits (blanks as zero when asked);
// -1 when a character is no digit.
int digitsAt(std::string_view text, size_t from, size_t count, bool blankAsZero = true)
{
    int value = 0;
    // Positions past the end read as a zero byte and fail: digitsAt("12", 0, 4) gives −1, while
    // digitsAt(" 7", 0, 2) gives 7.
    for (size_t i = from; i < from + count; ++i) {
        const char c = i < text.size() ? text[i] : '\0';
        if (c >= '0' && c <= '9')
            value = value * 10 + (c - '0');
        else if (c == ' ' && blankAsZero)
            value *= 10;
        else
            return -1;
    }
    return value;
}

// Year, month and day of an argument: a day number, or a 10-character text read
// position by position; zeros for anything else.
YMD argumentParts(sqlite3_value *value, bool blankAsZero)
{
    if (isNumeric(value)) {
        int64_t day = 0;
        if (!dayOfNumber(value, day))
            return {};
        return dateParts(Date{day});
    }
    if (sqlite3_value_type(value) != SQLITE_TEXT)
        return {};
    // The text must be exactly 10 characters. Year, month and day come from positions 0–3, 5–6 and
    // 8–9, so 2024-03-05 gives 2024, 3, 5.
    const std::string_view t = textOf(value);
    if (t.size() != 10)
        return {};
    const auto digit = [&](size_t i) { return t[i] == ' ' && blankAsZero ? 0 : t[i] - '0'; };
    return {digit(0) * 1000 + digit(1) * 100 + digit(2) * 10 + digit(3), digit(5) * 10 + digit(6),
            digit(8) * 10 + digit(9)};
}

// A date of the shape YYYY-MM-DD at the start of a text; the empty date otherwise.
Date dashedTextDate(std::string_view t)
{
    if (t.size() < 10 || t[4] != '-' || t[7] != '-')
        return {};
    const int y = digitsAt(t, 0, 4), m = digitsAt(t, 5, 2), d = digitsAt(t, 8, 2);
    if (y < 0 || m < 0 || d < 0)
        return {};
    return makeDate(y, m, d);
}

void fnLocalTimestamp(sqlite3_context *context, int, sqlite3_value **)
{
    const Timestamp stamp = now();
    const YMD p = dateParts(timestampDate(stamp));
    int64_t ms = timestampMsecOfDay(stamp);
    char buffer[40];
    // The clock fields come from the milliseconds of the day: 45296789 ms gives 12:34:56.789.
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d", p.year, p.month, p.day,
                  int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60), int(ms % 1000));
    resultText(context, buffer);
}

void fnDtoc(sqlite3_context *context, int, sqlite3_value **argv)
{
    Date date;
    if (isNumeric(argv[0])) {
        int64_t day = 0;
        if (dayOfNumber(argv[0], day)) {
            const YMD p = dateParts(Date{day});
            // A day number whose parts do not form a valid date gives DTOC the empty date, as does
            // an argument of any other type.
            date = isValidDate(p.year, p.month, p.day) ? Date{day} : Date{};
        }
    } else if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        date = dashedTextDate(textOf(argv[0]));
    }
    resultText(context, DTOC(date));
}

void fnCtod(sqlite3_context *context, int, sqlite3_value **argv)
{
    // Anything that does not read as a date yields Date::emptyDay.
    sqlite3_int64 result = Date::emptyDay;
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        const std::string_view t = textOf(argv[0]);
        // at is 1-based and gives a zero byte past the end, so short texts fail the separator
        // tests.
        const auto at = [&](size_t position) { return position <= t.size() ? t[position - 1] : '\0'; };
        const auto sameSeparators = [&](size_t p1, size_t p2) {
            return (at(p1) == '-' && at(p2) == '-') || (at(p1) == '/' && at(p2) == '/');
        };
        int y = -1, m = -1, d = -1;
        if (sameSeparators(5, 8)) {
            y = digitsAt(t, 0, 4), m = digitsAt(t, 5, 2), d = digitsAt(t, 8, 2);
        } else if (sameSeparators(3, 6)) {
            // With separators at 3 and 6, a ninth character that is not blank makes the year four
            // digits. Otherwise two digits are placed in the century of dateSettings().epoch, so
            // epoch 1950 and 05/03/24 give year 1924.
            const bool fullYear = (at(9) != '\0' && at(9) != ' ') || at(2) == ' ';
            y = fullYear ? digitsAt(t, 6, 4) : (dateSettings().epoch / 100) * 100 + digitsAt(t, 6, 2);
            if (!fullYear && digitsAt(t, 6, 2) < 0)
                y = -1;
            const std::string &format = dateSettings().format;
            // A format starting with d reads 05/03/2024 as day 5, month 3; any other format reads
            // it as month 5, day 3.
            const bool dayFirst = !format.empty() && (format[0] == 'd' || format[0] == 'D');
            m = digitsAt(t, dayFirst ? 3 : 0, 2);
            d = digitsAt(t, dayFirst ? 0 : 3, 2);
        }
        if (y >= 0 && m >= 0 && d >= 0)
            result = makeDate(y, m, d).day;
    }
    sqlite3_result_int64(context, result);
}

void fnYear(sqlite3_context *context, int, sqlite3_value **argv)
{
    // Blanks count as zero here, and an unreadable argument gives 0.
    sqlite3_result_int(context, argumentParts(argv[0], true).year);
}

void fnMonth(sqlite3_context *context, int, sqlite3_value **argv)
{
    sqlite3_result_int(context, argumentParts(argv[0], true).month);
}

void fnDay(sqlite3_context *context, int, sqlite3_value **argv)
{
    sqlite3_result_int(context, argumentParts(argv[0], true).day);
}

void fnQuarter(sqlite3_context *context, int, sqlite3_value **argv)
{
    // Months 1–3 give 1 and 10–12 give 4; month 0 from an unreadable argument gives 0.
    sqlite3_result_int(context, (argumentParts(argv[0], false).month + 2) / 3);
}

bool datediffDay(sqlite3_value *value, int64_t &day)
{
    if (isNumeric(value)) {
        if (!dayOfNumber(value, day))
            return false;
    } else if (sqlite3_value_type(value) == SQLITE_TEXT) {
        day = dashedTextDate(textOf(value)).day;
    } else {
        return false;
    }
    // The empty date counts as unreadable, so datediff then returns 0 rather than a distance to
    // it.
    return day != Date::emptyDay;
}

void fnDatediff(sqlite3_context *context, int, sqlite3_value **argv)
{
    int64_t a = 0, b = 0;
    sqlite3_result_int64(context, datediffDay(argv[0], a) && datediffDay(argv[1], b) ? a - b : 0);
}

void fnConcat(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    std::string out;
    // NULL arguments are skipped instead of making the whole result NULL, and numbers join in
    // their text form.
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) != SQLITE_NULL)
            out += textOf(argv[i]);
    resultText(context, out);
}

// Length asked of lpad/rpad, within SQLite's limit for a value.
bool padLength(sqlite3_context *context, sqlite3_value *value, size_t &length)
{
    const sqlite3_int64 n = sqlite3_value_int64(value);
    // Passing −1 to sqlite3_limit reads the current limit without changing it. Larger lengths
    // raise SQLite's too-big error, and zero or negative lengths become 0, giving the empty text.
    if (n > sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LENGTH, -1)) {
        sqlite3_result_error_toobig(context);
        return false;
    }
    length = n > 0 ? size_t(n) : 0;
    return true;
}

std::string fillOf(int argc, sqlite3_value **argv, size_t count)
{
    // A missing, NULL or empty fill falls back to one space. The fill repeats and is cut at count,
    // so fill xy for 3 gives xyx.
    std::string_view fill = argc >= 3 && sqlite3_value_type(argv[2]) != SQLITE_NULL ? textOf(argv[2]) : " ";
    if (fill.empty())
        fill = " ";
    std::string out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i)
        out += fill[i % fill.size()];
    return out;
}

// The text filled up to the length on its left or its right side, or cut to the length.
void padText(sqlite3_context *context, int argc, sqlite3_value **argv, bool onTheLeft)
{
    if (argc < 2)
        return sqlite3_result_null(context);
    size_t n = 0;
    if (!padLength(context, argv[1], n))
        return;
    const std::string_view text = textOf(argv[0]);
    // Lengths count bytes, and a text already long enough is cut on its right for lpad and rpad
    // alike: lpad('abcdef', 3) gives abc, while lpad('7', 3, '0') gives 007.
    if (text.size() >= n)
        return resultText(context, text.substr(0, n));
    const std::string fill = fillOf(argc, argv, n - text.size());
    resultText(context, onTheLeft ? fill + std::string(text) : std::string(text) + fill);
}

void fnLpad(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    padText(context, argc, argv, true);
}

void fnRpad(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    padText(context, argc, argv, false);
}

// The text form of a value without touching the value itself (its type stays).
std::string textFormOf(sqlite3_value *value)
{
    sqlite3_value *copy = sqlite3_value_dup(value);
    std::string out(textOf(copy));
    sqlite3_value_free(copy);
    return out;
}

void pickExtreme(sqlite3_context *context, int argc, sqlite3_value **argv, bool greatest)
{
    if (argc == 0 || sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    // A NULL in any argument makes the result NULL. Ties keep the earlier argument, and the chosen
    // argument is returned with its own type.
    sqlite3_value *choice = argv[0];
    for (int i = 1; i < argc; ++i) {
        sqlite3_value *candidate = argv[i];
        int order = 0;
        switch (sqlite3_value_type(candidate)) {
        case SQLITE_NULL:
            return sqlite3_result_null(context);
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: {
            // A numeric candidate is compared by value, with the current choice also read as a
            // number.
            const double a = sqlite3_value_double(candidate), b = sqlite3_value_double(choice);
            order = a < b ? -1 : a > b ? 1 : 0;
            break;
        }
        default: {
            // Otherwise the text forms are compared byte by byte.
            const int c = textFormOf(candidate).compare(textFormOf(choice));
            order = c < 0 ? -1 : c > 0 ? 1 : 0;
        }
        }
        if ((greatest && order > 0) || (!greatest && order < 0))
            choice = candidate;
    }
    sqlite3_result_value(context, choice);
}

void fnGreatest(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    pickExtreme(context, argc, argv, true);
}

void fnLeast(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    pickExtreme(context, argc, argv, false);
}

void fnFloor(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (argc == 0)
        return sqlite3_result_null(context);
    const double value = std::floor(sqlite3_value_double(argv[0]));
    // Floors outside the 32-bit range, and NaN, give INT32_MIN; floor(-2.5) gives -3.
    int result = std::numeric_limits<int32_t>::min();
    if (value >= double(std::numeric_limits<int32_t>::min()) && value <= double(std::numeric_limits<int32_t>::max()))
        result = int(value);
    sqlite3_result_int(context, result);
}

void fnAnsiToUtf8(sqlite3_context *context, int, sqlite3_value **argv)
{
    // NULL stays NULL rather than becoming an empty text.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    resultText(context, ansiToUtf8(textOf(argv[0])));
}

void fnUtf8ToAnsi(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    resultText(context, utf8ToAnsi(textOf(argv[0])));
}

std::string_view bytes(int length, const void *data)
{
    return {static_cast<const char *>(data), size_t(length)};
}

int collateAnsiNoCase(void *, int la, const void *a, int lb, const void *b)
{
    return compareAnsiTexts(bytes(la, a), bytes(lb, b), true);
}

int collateAnsiCase(void *, int la, const void *a, int lb, const void *b)
{
    return compareAnsiTexts(bytes(la, a), bytes(lb, b), false);
}

int collateUtf8Case(void *, int la, const void *a, int lb, const void *b)
{
    return compareUtf8Texts(bytes(la, a), bytes(lb, b), false);
}

int collateUtf8NoCase(void *, int la, const void *a, int lb, const void *b)
{
    return compareUtf8Texts(bytes(la, a), bytes(lb, b), true);
}

using ScalarFunction = void (*)(sqlite3_context *, int, sqlite3_value **);

struct FunctionEntry
{
    const char *name;
    int arguments;
    ScalarFunction function;
};

// arguments is the count SQLite enforces. −1 accepts any count, which is why the variadic
// functions check argc themselves.
const FunctionEntry functions[] = {
    {"local_timestamp", 0, fnLocalTimestamp},
    {"dtoc", 1, fnDtoc},
    {"ctod", 1, fnCtod},
    {"year", 1, fnYear},
    {"month", 1, fnMonth},
    {"day", 1, fnDay},
    {"quarter", 1, fnQuarter},
    {"datediff", 2, fnDatediff},
    {"concat", -1, fnConcat},
    {"lpad", -1, fnLpad},
    {"rpad", -1, fnRpad},
    {"greatest", -1, fnGreatest},
    {"least", -1, fnLeast},
    {"floor", -1, fnFloor},
    {"ansitoutf8", 1, fnAnsiToUtf8},
    {"utf8toansi", 1, fnUtf8ToAnsi},
};
}  // namespace

int registerLocalSqlFunctions(sqlite3 *db)
{
    struct
    {
        const char *name;
        int (*compare)(void *, int, const void *, int, const void *);
    } const collations[] = {
        {"WinLocaleAnsiNoCase", collateAnsiNoCase},
        {"WinLocaleAnsiCase", collateAnsiCase},
        {"UTF8Case", collateUtf8Case},
        {"UTF8NoCase", collateUtf8NoCase},
    };
    // Collations are registered first, then functions. The first failing code is returned, and
    // whatever was registered before it stays on the connection.
    for (const auto &c : collations)
        if (int rc = sqlite3_create_collation(db, c.name, SQLITE_UTF8, nullptr, c.compare); rc != SQLITE_OK)
            return rc;
    for (const FunctionEntry &f : functions)
        if (int rc = sqlite3_create_function_v2(db, f.name, f.arguments, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                                f.function, nullptr, nullptr, nullptr);
            rc != SQLITE_OK)
            return rc;
    return SQLITE_OK;
}

std::string SqlDateLiteralRewrite(const std::string &sql)
{
    std::string out;
    out.reserve(sql.size() * 2 + 1);
    size_t i = 0;
    while (i < sql.size()) {
        if (sql[i] != '\'') {
            out += sql[i++];
            continue;
        }
        // A literal runs to the next single quote that is not doubled.
        size_t end = i + 1;
        // A doubled quote is stepped over as a pair: in 'O''Brien' the scan passes the '' and
        // stops at the last quote.
        while (end < sql.size() && !(sql[end] == '\'' && (end + 1 >= sql.size() || sql[end + 1] != '\'')))
            end += sql[end] == '\'' ? 2 : 1;
        // For an unterminated literal, end is the text's size, so content runs to the end and the
        // literal is copied unchanged.
        const std::string_view content = std::string_view(sql).substr(i + 1, std::min(end, sql.size()) - i - 1);
        bool rewritten = false;
        // This takes only a closed literal of 10 to 31 characters, with - or / at positions 4 and
        // 7 and either nothing or a non-blank after the tenth. So '2024-03-05' and '2024/03/05T08'
        // qualify, while '2024-03-05 08:00' stays text.
        if (end < sql.size() && content.size() >= 10 && content.size() <= 31 &&
            (content[4] == '-' || content[4] == '/') && (content[7] == '-' || content[7] == '/') &&
            (content.size() == 10 || content[10] != ' ')) {
            const int y = digitsAt(content, 0, 4, false), m = digitsAt(content, 5, 2, false),
                      d = digitsAt(content, 8, 2, false);
            // Only digits are read, with blanks not allowed. Year, month and day must be positive
            // and makeDate must give a non-empty date; the quoted literal is then replaced by its
            // bare day number.
            const Date date = y > 0 && m > 0 && d > 0 ? makeDate(y, m, d) : Date{};
            if (!date.isEmpty()) {
                out += std::to_string(date.day);
                rewritten = true;
            }
        }
        if (!rewritten)
            out.append(sql, i, std::min(end + 1, sql.size()) - i);
        i = end + 1;
    }
    return out;
}

void ReadFileToCache(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return;
    std::vector<char> block(65535);
    // Reads 65535-byte blocks and discards them until a short read or an error ends the file. A
    // path that cannot be opened is ignored.
    while (file.read(block.data(), std::streamsize(block.size())) && file.gcount() == std::streamsize(block.size())) {
    }
}

int SqliteProgressHandler(void *)
{
    // Lets the UI process its events during long statements when a hook is set. A nonzero return
    // makes SQLite interrupt the running statement.
    if (auto &process = dataSourceUi().processEvents)
        process();
    return abortFlag.load() ? 1 : 0;
}

void requestSqlAbort(bool abort)
{
    // The flag stays in effect until set back with false, so later statements keep being
    // interrupted at their progress checks.
    abortFlag.store(abort);
}

bool sqlAbortRequested()
{
    return abortFlag.load();
}
