/*
 * Turns a plain change log into the label's simple HTML, compares a downloaded version line with
 * the program's version, and starts the update check through functions called by name. TXT2HTML
 * keeps at most one list item open, remembering the column of the bullet that opened it.
 */
#include "data/ModuleUpdate.h"

#include "common/CallByName.h"
#include "common/ProgramName.h"
#include "data/Module.h"

#include <cstdlib>
#include <sstream>

namespace {

std::string rightTrimmed(std::string text)
{
    // Stripping the carriage return keeps Windows line endings out of the output, since getline
    // splits only on newline.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r'))
        text.pop_back();
    return text;
}

std::string leftTrimmed(const std::string &text)
{
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

bool isVersionLine(const std::string &line)
{
    const std::string tag = ChangeLogWords::versionTag;
    return line.compare(0, tag.size(), tag) == 0;
}

}  // namespace

std::string TXT2HTML(const std::string &text)
{
    using namespace ChangeLogWords;
    std::string out;
    std::istringstream lines(text);
    std::string line;
    bool itemOpenNow = false;
    size_t bulletAt = 0;
    while (std::getline(lines, line)) {
        line = rightTrimmed(line.substr(0, 1024));
        const size_t firstNonBlank = line.find_first_not_of(' ');
        const bool bulletLine = firstNonBlank != std::string::npos &&
                                line.compare(firstNonBlank, std::string(bulletMark).size(), bulletMark) == 0;
        // An open item ends on a blank line, on a line with a dash in column 0, or on a new bullet
        // at its own column; a deeper bullet stays inside it.
        if (itemOpenNow &&
            (line.empty() || line[0] == bulletCharacter || (bulletLine && firstNonBlank == bulletAt))) {
            out += itemClose;
            itemOpenNow = false;
        }
        if (isVersionLine(line)) {
            line = headingOpen + line + headingClose;
        } else if (!itemOpenNow && bulletLine) {
            out += itemOpen;
            itemOpenNow = true;
            bulletAt = firstNonBlank;
            // The dash is dropped and the leading blanks trimmed, so "  - fix" opens an item
            // holding "fix".
            line = leftTrimmed(line.substr(firstNonBlank + 1));
        }
        if (itemOpenNow)
            out += leftTrimmed(line) + itemBreak;
        else
            out += line + lineEnd;
    }
    return out;
}

std::string changeLogProgramVersion(const std::string &versionText)
{
    const char separator = ChangeLogWords::versionSeparator;
    // Only the last digit of the whole part is kept, and the second part is padded to two digits:
    // "12.3.4" gives 12 % 10 = 2 and "03", so "2.03".
    const int whole = int(std::atof(versionText.c_str())) % 10;
    std::string second;
    const size_t first = versionText.find(separator);
    if (first != std::string::npos) {
        const size_t next = versionText.find(separator, first + 1);
        second = versionText.substr(first + 1, next == std::string::npos ? std::string::npos : next - first - 1);
    }
    if (second.size() < 2)
        second.insert(0, 2 - second.size(), '0');
    return std::to_string(whole) + separator + second;
}

bool CHKVERSION(bool downloaded, const std::string &download, const std::string &programVersionText)
{
    if (!downloaded || !isVersionLine(download))
        return false;
    const size_t tagSize = std::string(ChangeLogWords::versionTag).size();
    std::string published = download.size() > tagSize ? download.substr(tagSize, 20) : std::string();
    published = rightTrimmed(leftTrimmed(published.substr(0, published.find('\n'))));
    // Strings are compared, not numbers: "2.10" beats "2.09". The published text, at most 20
    // characters after the tag, is cut to its first line and trimmed.
    return published > changeLogProgramVersion(programVersionText);
}

Value TModule::Actualizar(bool force)
{
    if (!cUrlUpdate.empty())
        FUNCEXECUTE("SETUPDATEURL", {cUrlUpdate, cUrlDownload, cUrlInfo});
    const std::string name = SELFNAME();
    return FUNCEXECUTE("ACTUALIZAR", {force, name,
                                      std::string(ChangeLogWords::installerPrefix) + name +
                                          ChangeLogWords::installerSuffix});
}
