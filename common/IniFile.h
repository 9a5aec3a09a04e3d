#pragma once
// A settings file of sections and "key=value" lines, kept as Windows-1252 bytes.
//
// Every operation reads the file afresh, so several objects on the same file see each
// other's changes. Sections and keys are found ignoring case (Windows-1252 letters
// included); keys and values are read without the blanks around them. A change rewrites
// only the line it concerns: comments, blank lines, unknown lines and the line ends of the
// file stay as they are. The new content goes to a temporary file in the same folder that
// then replaces the old one, so a crash leaves either the old file or the new one.
//
// The path is program text (Windows-1252) like every other file name of the program.
#include "common/Value.h"

#include <string>
#include <string_view>
#include <vector>

class IniFile
{
public:
    explicit IniFile(std::string path);

    const std::string &path() const { return m_path; }

    // The entry's value, or defaultValue when the section or the key is missing
    // (an entry that is present but empty gives the empty text).
    std::string GetEntry(std::string_view section, std::string_view entry,
                         std::string_view defaultValue = {}) const;
    // Writes the entry, adding the section and the key when missing. Texts are written as
    // they are; other values in their general text form (".T."/".F.", numbers without
    // trailing zeros); none writes the empty text. A section, key or value that would
    // break the file's lines (line breaks; "=" or a leading "[" or ";" in a key; "]" in a
    // section) is refused: nothing is written and the result is false. False also when
    // the file cannot be written.
    bool SetEntry(std::string_view section, std::string_view entry, const Value &value);
    // The section's entries as "key=value" texts in file order; empty when missing.
    std::vector<std::string> GetSection(std::string_view section) const;
    // Removes the entry's line; true when the file holds no such entry afterwards.
    bool DeleteEntry(std::string_view section, std::string_view entry);

    // The names of the file's sections in file order.
    std::vector<std::string> GetSections() const;
    // Adds an empty section when there is none of that name; false when it cannot be written.
    bool AddSection(std::string_view section);

    // Whether two section or key names are the same name (case ignored, Windows-1252 letters included).
    static bool sameName(std::string_view a, std::string_view b);

private:
    std::string m_path;
};
