/*
 * Fits document numbers to a template in which runs of NumberingWords marks stand for the year,
 * the shop and the sequence number; an empty template means the default one. Run records where
 * such a run starts and how long it is. DOCPLANTILLA fills a template, NUMDOC expands typed text
 * into a full number, PERDOC takes the year out of a full number, and NEXTNUMDOC advances the
 * sequence run in place.
 */
#include "common/DocumentNumbering.h"

#include "common/Dates.h"
#include "common/NumberText.h"
#include "common/TextProcs.h"

#include <algorithm>

namespace W = NumberingWords;

namespace {

struct Run
{
    size_t position = std::string_view::npos;
    size_t length = 0;
    bool found() const { return position != std::string_view::npos; }
};

std::string_view templateOrDefault(std::string_view numberTemplate)
{
    return numberTemplate.empty() ? W::defaultTemplate : numberTemplate;
}

bool isNumberMark(char c)
{
    return W::numberMarks.find(c) != std::string_view::npos;
}

Run numberRun(std::string_view text)
{
    Run run;
    run.position = text.find_first_of(W::numberMarks);
    // The run takes every following character that is any number mark, mixed or not.
    if (run.found())
        while (run.position + run.length < text.size() && isNumberMark(text[run.position + run.length]))
            ++run.length;
    return run;
}

Run shopRun(std::string_view text)
{
    Run run;
    run.position = text.find(W::shopMark);
    if (run.found())
        while (run.position + run.length < text.size() && text[run.position + run.length] == W::shopMark)
            ++run.length;
    return run;
}

// The year run: "YYYY" or "YY"; not found when escaped.
Run yearRun(std::string_view text, bool *escaped = nullptr)
{
    Run run;
    run.position = text.find(W::yearMark);
    // The run is reported found even when escaped; callers test escaped themselves.
    if (escaped)
        *escaped = run.found() && run.position > 0 && text[run.position - 1] == W::escape;
    if (run.found())
        run.length = text.substr(run.position, 4) == W::fourDigitYearMark ? 4 : 2;
    return run;
}

bool allDigits(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string currentYear(size_t digits)
{
    // DTOS gives YYYYMMDD, so four digits are its start and two are its third and fourth
    // characters.
    const std::string date = DTOS(today());
    return digits == 4 ? date.substr(0, 4) : date.substr(2, 2);
}

std::string fillRun(const Value &value, size_t length)
{
    // Nil or blank text fills the run with the fill character; anything else goes through CEROS at
    // the run's length.
    if (value.isNil() || (value.isText() && ALLTRIM(value.text()).empty()))
        return std::string(length, W::fillCharacter);
    return CEROS(value, int(length));
}

}  // namespace

std::string PERDOC(std::string_view number, std::string_view numberTemplate, const Value &shop)
{
    std::string pattern(templateOrDefault(numberTemplate));
    bool escaped = false;
    const Run year = yearRun(pattern, &escaped);
    // Only a number exactly as long as the template, with an unescaped year, is read.
    if (!year.found() || number.size() != pattern.size() || escaped)
        return {};
    // Without a shop the shop marks stay in the pattern and must appear as such in the number.
    if (!shop.isNil() && !shop.isEmpty()) {
        const Run shopPart = shopRun(pattern);
        if (shopPart.found())
            pattern.replace(shopPart.position, shopPart.length, CEROS(shop, int(shopPart.length)));
    }
    // Number marks take the number's own characters, so the comparisons below check only the
    // literal text and the shop.
    for (size_t i = 0; i < pattern.size(); ++i)
        if (isNumberMark(pattern[i]))
            pattern[i] = number[i];
    if (number.substr(0, year.position) != std::string_view(pattern).substr(0, year.position))
        return {};
    const size_t after = year.position + year.length;
    if (number.substr(after) != std::string_view(pattern).substr(after))
        return {};
    return std::string(number.substr(year.position, year.length));
}

std::string DOCPLANTILLA(std::string_view numberTemplate, const Value &shop, const Value &number)
{
    std::string result(templateOrDefault(numberTemplate));
    bool escaped = false;
    // The year is filled first, then the shop, then the sequence, each search running on the text
    // already filled.
    if (const Run year = yearRun(result, &escaped); year.found() && !escaped)
        result.replace(year.position, year.length, currentYear(year.length));
    if (const Run shopPart = shopRun(result); shopPart.found())
        result.replace(shopPart.position, shopPart.length, fillRun(shop, shopPart.length));
    if (const Run numberPart = numberRun(result); numberPart.found())
        result.replace(numberPart.position, numberPart.length, fillRun(number, numberPart.length));
    return result;
}

std::string NUMDOC(std::string_view typed, std::string_view numberTemplate, bool blank)
{
    const std::string_view pattern = templateOrDefault(numberTemplate);
    // Text as long as the template or longer is taken as a full number already.
    if (typed.empty() || typed.size() >= pattern.size())
        return std::string(typed);
    if (typed.size() >= 2 && typed.front() == typed.back() && W::quotes.find(typed.front()) != std::string_view::npos)
        return std::string(typed.substr(1, typed.size() - 2));

    const Run number = numberRun(pattern);
    bool escaped = false;
    Run year = yearRun(pattern, &escaped);
    if (!number.found())
        return std::string(typed);
    // An escaped year is no field, so all typed digits go to the number run.
    if (escaped)
        year = {};
    const bool yearFirst = year.found() && year.position < number.position;
    const Run &first = yearFirst ? year : number;
    const Run &second = yearFirst ? number : year;

    std::string_view prefix = pattern.substr(0, first.position);
    std::string_view between, suffix;
    if (second.found()) {
        between = pattern.substr(first.position + first.length, second.position - first.position - first.length);
        suffix = pattern.substr(second.position + second.length);
    } else {
        suffix = pattern.substr(first.position + first.length);
    }

    std::string numberPart(typed), yearPart;
    // The literal text between the two runs splits the typed text; without it, or when it is not
    // typed, all of it is the sequence and the year comes from today.
    const size_t split = between.empty() ? std::string_view::npos : typed.find(between);
    if (year.found() && split != std::string_view::npos) {
        const std::string before(typed.substr(0, split));
        const std::string after(typed.substr(split + between.size()));
        numberPart = yearFirst ? after : before;
        yearPart = yearFirst ? before : after;
    }
    // Anything but digits, or more digits than the run holds, leaves the typed text unchanged.
    if (!allDigits(numberPart) || !allDigits(yearPart) || numberPart.size() > number.length)
        return std::string(typed);

    std::string yearText;
    // A four-digit run typed with one or two digits gets the century text before them.
    if (year.found()) {
        if (yearPart.empty())
            yearText = currentYear(year.length);
        else if (year.length == 2)
            yearText = CEROS(Value(yearPart), 2);
        else if (yearPart.size() <= 2)
            yearText = std::string(W::century) + CEROS(Value(yearPart), 2);
        else
            yearText = CEROS(Value(yearPart), 4);
    }
    // With blank, an empty sequence becomes fill characters rather than going through CEROS.
    const std::string sequence = (blank && numberPart.empty()) ? std::string(number.length, W::fillCharacter)
                                                                : CEROS(Value(numberPart), int(number.length));
    const std::string &firstText = yearFirst ? yearText : sequence;
    const std::string &secondText = yearFirst ? sequence : yearText;
    return std::string(prefix) + firstText + std::string(between) + secondText + std::string(suffix);
}

std::string NEXTNUMDOC(std::string_view number, std::string_view numberTemplate)
{
    const Run run = numberRun(templateOrDefault(numberTemplate));
    // Positions come from the template, so the number is read in its layout; one too short is
    // returned unchanged.
    if (!run.found() || run.position + run.length > number.size())
        return std::string(number);
    const std::string digits(number.substr(run.position, run.length));
    if (!allDigits(digits))
        return std::string(number);
    std::string result(number);
    // The sequence run gets its value plus one, written by CEROS at the run's length.
    result.replace(run.position, run.length, CEROS(VAL(digits) + 1, int(run.length)));
    return result;
}
