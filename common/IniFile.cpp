/*
 * Reads and edits an INI file as text lines, keeping every untouched line, comment and line ending
 * exactly as found. Each IniFile call reads the whole file anew and splits it into lines with
 * their endings. It finds the section by its header and the entry by its key, both compared
 * trimmed and with case folded; the first match wins. A change joins the lines back and writes
 * them through a save file, and nothing is cached between calls.
 */
#include "common/IniFile.h"

#include "common/Ansi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>

namespace {

// Keeping each line's own ending lets an edit write back every other line byte for byte.
struct Line
{
    std::string text;
    std::string ending;  // "\r\n", "\n" or "" for a last line without one
};

// "a\r\nb" gives {"a", "\r\n"} and {"b", ""}. A final "\n" adds no empty line, and empty content
// gives no lines.
std::vector<Line> splitLines(const std::string &content)
{
    std::vector<Line> lines;
    size_t start = 0;
    while (start < content.size()) {
        size_t newline = content.find('\n', start);
        if (newline == std::string::npos) {
            lines.push_back({content.substr(start), {}});
            break;
        }
        size_t end = newline;
        std::string ending = "\n";
        // The end > start test keeps the look-back inside the line, and avoids index -1 for an
        // empty first line.
        if (end > start && content[end - 1] == '\r') {
            --end;
            ending = "\r\n";
        }
        lines.push_back({content.substr(start, end - start), ending});
        start = newline + 1;
    }
    return lines;
}

std::string joinLines(const std::vector<Line> &lines)
{
    std::string content;
    for (const auto &line : lines)
        content += line.text + line.ending;
    return content;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Upper case of a Windows-1252 letter, so that "año" and "AÑO" name the same key.
unsigned char foldCase(unsigned char c)
{
    if (c >= 'a' && c <= 'z')
        return c - 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 32;
    switch (c) {
    case 0x9A: return 0x8A;
    case 0x9C: return 0x8C;
    case 0x9E: return 0x8E;
    case 0xFF: return 0x9F;
    default: return c;
    }
}

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (foldCase(static_cast<unsigned char>(a[i])) != foldCase(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// A line whose first non-blank is '[' is a header even without ']'. "  [ Main ] ; x" gives "Main",
// and "[]" gives an empty name that still counts as a header.
std::optional<std::string_view> sectionName(std::string_view line)
{
    std::string_view text = trimmed(line);
    if (text.empty() || text.front() != '[')
        return std::nullopt;
    text.remove_prefix(1);
    size_t close = text.find(']');
    if (close != std::string_view::npos)
        text = text.substr(0, close);
    return trimmed(text);
}

// Views into a line's text, valid only while that line lives.
struct Entry
{
    std::string_view key;
    std::string_view value;
};

// Comment and header lines are not entries. The first '=' splits, so "Path = a=b" gives key "Path"
// and value "a=b". A line without '=' is ignored.
std::optional<Entry> entryOf(std::string_view line)
{
    std::string_view text = trimmed(line);
    if (text.empty() || text.front() == ';' || text.front() == '[')
        return std::nullopt;
    size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    return Entry{trimmed(text.substr(0, equals)), trimmed(text.substr(equals + 1))};
}

// The lines of one section: the header's index and the index past its last line.
struct SectionRange
{
    size_t header = 0;
    size_t end = 0;
};

// The first matching header wins; its lines run up to the next header line of any name. A later
// section with the same name is never reached.
std::optional<SectionRange> findSection(const std::vector<Line> &lines, std::string_view section)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        auto name = sectionName(lines[i].text);
        if (!name || !sameName(*name, trimmed(section)))
            continue;
        size_t end = i + 1;
        while (end < lines.size() && !sectionName(lines[end].text))
            ++end;
        return SectionRange{i, end};
    }
    return std::nullopt;
}

std::optional<size_t> findEntry(const std::vector<Line> &lines, const SectionRange &range,
                                std::string_view entry)
{
    for (size_t i = range.header + 1; i < range.end; ++i) {
        auto found = entryOf(lines[i].text);
        if (found && sameName(found->key, trimmed(entry)))
            return i;
    }
    return std::nullopt;
}

bool hasLineBreak(std::string_view text)
{
    return text.find('\n') != std::string_view::npos || text.find('\r') != std::string_view::npos;
}

// A line break would split the header, and a ']' would cut the name short when read back, so both
// are refused.
bool writableSection(std::string_view section)
{
    return !hasLineBreak(section) && trimmed(section).find(']') == std::string_view::npos;
}

bool writableNames(std::string_view section, std::string_view entry, std::string_view value)
{
    std::string_view key = trimmed(entry);
    if (!writableSection(section) || hasLineBreak(entry) || hasLineBreak(value))
        return false;
    // A key starting with '[' would be read as a header, and one starting with ';' as a comment.
    // An '=' would move the split, so the key could not be found again.
    if (key.empty() || key.find('=') != std::string_view::npos || key.front() == '[' || key.front() == ';')
        return false;
    return true;
}

// New lines copy the first ending in the file, so a CR LF file stays CR LF. A file with none gets
// "\n".
std::string defaultEnding(const std::vector<Line> &lines)
{
    for (const auto &line : lines) {
        if (!line.ending.empty())
            return line.ending;
    }
    return "\n";
}

}  // namespace

IniFile::IniFile(std::string path) : m_path(std::move(path)) {}

namespace {

// A missing or unreadable file reads as empty. Reads then give defaults, and writes start a new
// file.
std::string readContent(const std::string &path)
{
    QFile file(toQt(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

bool writeContent(const std::string &path, const std::string &content)
{
    QString fileName = toQt(path);
    // Missing folders are made first. QSaveFile only replaces the file on commit, so a short write
    // cancelled here leaves the old file as it was.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(content.data(), qint64(content.size())) != qint64(content.size())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace

std::string IniFile::GetEntry(std::string_view section, std::string_view entry,
                              std::string_view defaultValue) const
{
    std::vector<Line> lines = splitLines(readContent(m_path));
    auto range = findSection(lines, section);
    if (!range)
        return std::string(defaultValue);
    auto index = findEntry(lines, *range, entry);
    if (!index)
        return std::string(defaultValue);
    // A key present with an empty value gives the empty text, not the default.
    return std::string(entryOf(lines[*index].text)->value);
}

bool IniFile::SetEntry(std::string_view section, std::string_view entry, const Value &value)
{
    // Text is written as it is, nil as the empty text, and anything else through toString.
    const std::string text = value.isText() ? value.text() : value.isNil() ? std::string() : value.toString();
    if (!writableNames(section, entry, text))
        return false;

    std::string content = readContent(m_path);
    std::vector<Line> lines = splitLines(content);
    const std::string ending = defaultEnding(lines);
    auto range = findSection(lines, section);

    if (range) {
        if (auto index = findEntry(lines, *range, entry)) {
            std::string &line = lines[*index].text;
            // A found entry always holds '='. Blanks after it are kept, so "Key = old" becomes
            // "Key = new".
            size_t valueStart = line.find('=') + 1;
            while (valueStart < line.size() && isBlank(line[valueStart]))
                ++valueStart;
            // An unchanged value returns true without writing the file.
            if (std::string_view(line).substr(valueStart) == text)
                return true;
            line = line.substr(0, valueStart) + text;
        } else {
            // After the section's last non-blank line, before the blank lines that part it
            // from the next section.
            size_t at = range->end;
            // Header at 2, entries at 3 and 4, a blank at 5, the next header at 6: at moves from 6
            // to 5, and the entry goes in at 5. It never moves above the header, so an empty
            // section takes the entry just after it.
            while (at > range->header + 1 && trimmed(lines[at - 1].text).empty())
                --at;
            // A last line without an ending would otherwise run into the inserted one.
            if (lines[at - 1].ending.empty())
                lines[at - 1].ending = ending;
            lines.insert(lines.begin() + long(at), Line{std::string(trimmed(entry)) + "=" + text, ending});
        }
    } else {
        // The same rule applies when the section is added at the end of the file.
        if (!lines.empty() && lines.back().ending.empty())
            lines.back().ending = ending;
        lines.push_back({"[" + std::string(trimmed(section)) + "]", ending});
        lines.push_back({std::string(trimmed(entry)) + "=" + text, ending});
    }
    return writeContent(m_path, joinLines(lines));
}

std::vector<std::string> IniFile::GetSection(std::string_view section) const
{
    std::vector<std::string> entries;
    std::vector<Line> lines = splitLines(readContent(m_path));
    auto range = findSection(lines, section);
    if (!range)
        return entries;
    for (size_t i = range->header + 1; i < range->end; ++i) {
        if (auto found = entryOf(lines[i].text))
            entries.push_back(std::string(found->key) + "=" + std::string(found->value));
    }
    return entries;
}

bool IniFile::DeleteEntry(std::string_view section, std::string_view entry)
{
    std::vector<Line> lines = splitLines(readContent(m_path));
    auto range = findSection(lines, section);
    // A missing section or entry counts as done, and the file is not written.
    if (!range)
        return true;
    auto index = findEntry(lines, *range, entry);
    if (!index)
        return true;
    // Only the first matching line goes; a duplicate key further down then becomes the one found.
    lines.erase(lines.begin() + long(*index));
    return writeContent(m_path, joinLines(lines));
}

std::vector<std::string> IniFile::GetSections() const
{
    std::vector<std::string> names;
    // Every header in file order, duplicates and empty names included.
    for (const auto &line : splitLines(readContent(m_path))) {
        if (auto name = sectionName(line.text))
            names.emplace_back(*name);
    }
    return names;
}

bool IniFile::AddSection(std::string_view section)
{
    if (!writableSection(section))
        return false;
    std::vector<Line> lines = splitLines(readContent(m_path));
    // An existing section returns true without writing.
    if (findSection(lines, section))
        return true;
    const std::string ending = defaultEnding(lines);
    if (!lines.empty() && lines.back().ending.empty())
        lines.back().ending = ending;
    lines.push_back({"[" + std::string(trimmed(section)) + "]", ending});
    return writeContent(m_path, joinLines(lines));
}

bool IniFile::sameName(std::string_view a, std::string_view b)
{
    // The same trimmed, case-folded comparison the lookups use.
    return ::sameName(a, b);
}
