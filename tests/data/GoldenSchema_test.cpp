// The check behind the golden schema files: a schema may be recorded as reviewed only with a
// version raised over the one its golden file was reviewed under.
#include "GoldenSchema.h"

#include <gtest/gtest.h>

TEST(GoldenSchemaCheck, AChangedSchemaNeedsAVersionAboveTheReviewedOne)
{
    const GoldenSchema reviewed{{{"QZBase", 64}, {"Murvex", 10}}, "CREATE TABLE Lineas(\n    Numero INTEGER\n);\n"};
    const std::string changed = "CREATE TABLE Lineas(\n    Numero INTEGER,\n    Lote VARCHAR(20)\n);\n";
    const struct
    {
        const char *what;
        SchemaVersions versions;
        std::string schema;
        std::string refusal;  // the start of it; empty when accepted
    } cases[] = {
        {"unchanged", {{"QZBase", 64}, {"Murvex", 10}}, reviewed.schema, ""},
        {"changed, no version raised", {{"QZBase", 64}, {"Murvex", 10}}, changed, "The schema changed"},
        {"changed, one version raised", {{"QZBase", 64}, {"Murvex", 11}}, changed, ""},
        {"changed, the other version raised", {{"QZBase", 65}, {"Murvex", 10}}, changed, ""},
        {"changed, a module new to the file", {{"QZBase", 64}, {"Murvex", 10}, {"Extra", 1}}, changed, ""},
        {"unchanged, a version raised", {{"QZBase", 64}, {"Murvex", 11}}, reviewed.schema, ""},
        {"a version lowered", {{"QZBase", 64}, {"Murvex", 9}}, reviewed.schema, "The version of Murvex went down"},
        {"changed, one raised, one lowered", {{"QZBase", 63}, {"Murvex", 11}}, changed, "The version of QZBase"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string refusal = unraisedSchemaChange(reviewed, {c.versions, c.schema});
        if (c.refusal.empty())
            EXPECT_EQ(refusal, "");
        else
            EXPECT_EQ(refusal.substr(0, c.refusal.size()), c.refusal) << refusal;
    }
}

TEST(GoldenSchemaCheck, TheFileKeepsItsVersionsBesideTheSchema)
{
    const GoldenSchema golden{{{"QZBase", 64}, {"Murvex", 10}}, "CREATE TABLE A(\n    B INTEGER\n);\n"};
    const std::string text = goldenSchemaText(golden);
    EXPECT_EQ(text.substr(text.find("-- version")), "-- version QZBase 64\n-- version Murvex 10\n" + golden.schema);
    const GoldenSchema read = parseGoldenSchema(text);
    EXPECT_EQ(read.versions, golden.versions);
    EXPECT_EQ(read.schema, golden.schema);
    // A file of the format before versions: every line is schema, and no version was reviewed.
    const GoldenSchema old = parseGoldenSchema(golden.schema);
    EXPECT_TRUE(old.versions.empty());
    EXPECT_EQ(old.schema, golden.schema);
}
