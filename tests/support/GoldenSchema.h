#pragma once
// A reviewed golden file of a schema and the versions it was reviewed under. A database (or a
// server) made by the previous build is brought up to date only when a version is above the
// one it stores, so a schema that changed under the same versions would leave the old tables in
// place: the check refuses it, and refuses to record it as reviewed.
//
// The file starts with the versions, one a line ("-- version Murvex 10"), then the schema.
#include "FileBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

struct SchemaVersion
{
    std::string owner;  // the module, or the server schema
    int number = 0;
    bool operator==(const SchemaVersion &) const = default;
};
using SchemaVersions = std::vector<SchemaVersion>;

struct GoldenSchema
{
    SchemaVersions versions;
    std::string schema;
};

namespace GoldenSchemaFile {
inline constexpr const char *versionMark = "-- version ";
inline constexpr const char *heading =
    "-- The reviewed schema, and the versions it was reviewed under: a change needs one raised.\n";
}  // namespace GoldenSchemaFile

inline std::string goldenSchemaText(const GoldenSchema &golden)
{
    std::string text = GoldenSchemaFile::heading;
    for (const SchemaVersion &version : golden.versions)
        text += GoldenSchemaFile::versionMark + version.owner + " " + std::to_string(version.number) + "\n";
    return text + golden.schema;
}

// The versions and the schema of a golden file's text; an empty text gives neither.
inline GoldenSchema parseGoldenSchema(const std::string &text)
{
    GoldenSchema golden;
    std::istringstream lines(text);
    std::string line;
    size_t schemaStart = 0;
    while (std::getline(lines, line) && line.rfind("--", 0) == 0) {
        schemaStart += line.size() + 1;
        if (line.rfind(GoldenSchemaFile::versionMark, 0) != 0)
            continue;
        std::istringstream words(line.substr(std::string(GoldenSchemaFile::versionMark).size()));
        SchemaVersion version;
        if (words >> version.owner >> version.number)
            golden.versions.push_back(version);
    }
    golden.schema = text.substr(std::min(schemaStart, text.size()));
    return golden;
}

inline std::string versionsText(const SchemaVersions &versions)
{
    std::string text;
    for (const SchemaVersion &version : versions)
        text += (text.empty() ? "" : ", ") + version.owner + " " + std::to_string(version.number);
    return text;
}

// Why `current` cannot be recorded as reviewed over `golden`; empty when it can. No version may
// go below the golden one, and a schema that differs needs at least one version above it (an
// owner the golden file does not know counts as raised: nothing stores a version of it yet).
inline std::string unraisedSchemaChange(const GoldenSchema &golden, const GoldenSchema &current)
{
    std::string lowered;
    bool raised = false;
    for (const SchemaVersion &now : current.versions) {
        const SchemaVersion *before = nullptr;
        for (const SchemaVersion &reviewed : golden.versions)
            if (reviewed.owner == now.owner)
                before = &reviewed;
        if (!before || now.number > before->number)
            raised = true;
        else if (now.number < before->number)
            lowered += "The version of " + now.owner + " went down from " + std::to_string(before->number) + " to " +
                       std::to_string(now.number) + ": a database of the previous build would not be rebuilt. ";
    }
    if (!lowered.empty())
        return lowered;
    if (current.schema != golden.schema && !raised)
        return "The schema changed but no version is above the one it was reviewed under (" +
               versionsText(golden.versions) +
               "): a database made by the previous build would keep its old tables. ";
    return {};
}

// Checks a schema built now against its golden file. With MURVEX_WRITE_GOLDEN set the file is
// rewritten first, unless unraisedSchemaChange refuses it. raiseHint names the version to raise.
inline void expectReviewedSchema(const std::string &goldenPath, const GoldenSchema &current,
                                 const std::string &raiseHint)
{
    GoldenSchema golden = parseGoldenSchema(readBytes(goldenPath));
    const std::string refusal = unraisedSchemaChange(golden, current);
    EXPECT_EQ(refusal, "") << "Raise " << raiseHint << "\nThe golden file " << goldenPath << " is left as it was.";
    if (refusal.empty() && std::getenv("MURVEX_WRITE_GOLDEN")) {
        writeBytes(goldenPath, goldenSchemaText(current));
        golden = parseGoldenSchema(readBytes(goldenPath));
    }
    EXPECT_EQ(versionsText(current.versions), versionsText(golden.versions))
        << "The versions differ from the ones " << goldenPath
        << " was reviewed under: rewrite it with MURVEX_WRITE_GOLDEN=1 and review its diff.";
    EXPECT_EQ(current.schema, golden.schema)
        << "The schema differs from the reviewed " << goldenPath
        << ": raise its version, rewrite the file with MURVEX_WRITE_GOLDEN=1 and review its diff.";
}
