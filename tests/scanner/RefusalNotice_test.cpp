// What the box about refused scans says: every code, its true cause and what to do.
#include "common/AnsiLiteral.h"
#include "scanner/keys/RefusalNotice.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>

namespace {

using Row = RefusalNoticeText::Row;

struct Refusal
{
    RefusalCause cause;
    std::vector<std::string> codes;
};

struct NoticeCase
{
    const char *name;
    RefusedDocument document;
    std::vector<Refusal> refused;
    std::optional<bool> sendSent;  // the send over, after the refusals
    std::string heading;
    std::vector<Row> rows;
};

const RefusedDocument inventory12{12, "IN"};

std::vector<RefusalGroup> groupsOf(const NoticeCase &test)
{
    std::vector<RefusalGroup> groups;
    for (const Refusal &refusal : test.refused)
        addRefused(groups, refusal.cause, test.document, refusal.codes);
    if (test.sendSent)
        settleSend(groups, test.document, *test.sendSent);
    return groups;
}

std::vector<Row> codes(std::initializer_list<const char *> list)
{
    std::vector<Row> rows;
    for (const char *code : list)
        rows.push_back({code, false});
    return rows;
}

}  // namespace

TEST(RefusalNotice, EachStateSaysItsCauseAndWhatToDo)
{
    const std::string pendingAdvice = "Abra ese documento con «Abrir documento anterior» y léalos de nuevo en él."_ansi;
    const std::vector<NoticeCase> cases = {
        {"one code, no document open", {}, {{RefusalCause::NoDocument, {"8410000000016"}}}, {},
         "No se ha anotado el código leído \"8410000000016\": no había ningún documento abierto donde anotarlo. "
         "Léalo de nuevo en el próximo documento que abra."_ansi,
         codes({"8410000000016"})},
        {"three codes, no document open", {}, {{RefusalCause::NoDocument, {"111", "222"}}, {RefusalCause::NoDocument, {"333"}}}, {},
         "No se han anotado 3 códigos leídos: no había ningún documento abierto donde anotarlos. Léalos de nuevo "
         "en el próximo documento que abra."_ansi,
         codes({"111", "222", "333"})},
        {"while the document leaves", inventory12, {{RefusalCause::BeingSent, {"111", "222"}}}, {},
         "No se han anotado 2 códigos leídos: el inventario 12 se estaba enviando. Cuando termine el envío, léalos "
         "de nuevo en el documento que corresponda."_ansi,
         codes({"111", "222"})},
        {"the send failed: the document stays pending", inventory12, {{RefusalCause::BeingSent, {"111", "222"}}}, false,
         "No se han anotado 2 códigos leídos: el inventario 12 se estaba enviando, no se ha podido enviar y sigue "
         "pendiente. "_ansi + pendingAdvice,
         codes({"111", "222"})},
        {"the send succeeded", {7, "EN"}, {{RefusalCause::BeingSent, {"111"}}}, true,
         "No se ha anotado el código leído \"111\": la entrada de almacén 7 se estaba enviando y ya se ha enviado. "
         "Léalo de nuevo en el próximo documento que abra."_ansi,
         codes({"111"})},
        {"the form closed before they were typed", {3, "LR"}, {{RefusalCause::Closed, {"111", "222"}}}, {},
         "No se han anotado 2 códigos leídos: la lista de regalos 3 se cerró antes de anotarlos. "_ansi +
             pendingAdvice,
         codes({"111", "222"})},
        {"the document was deleted first", inventory12, {{RefusalCause::Deleted, {"111"}}}, {},
         "No se ha anotado el código leído \"111\": el inventario 12 se borró antes de anotarlo. Léalo de nuevo en "
         "el próximo documento que abra."_ansi,
         codes({"111"})},
        {"a stray key", inventory12, {{RefusalCause::StrayKey, {"5"}}}, {},
         "No se ha usado la tecla \"5\": es una tecla que la ventana en pantalla no usa. Si era parte de un código, "
         "vuelva a leer ese código entero."_ansi,
         codes({"5"})},
        {"a code cut before its Enter", inventory12, {{RefusalCause::CutCode, {"84100"}}}, {},
         "No se ha anotado el código leído \"84100\": el lector no terminó el código (le faltaba su Intro). Léalo "
         "de nuevo en el documento abierto."_ansi,
         codes({"84100"})},
        {"a code read while the article search was open", inventory12, {{RefusalCause::InSearch, {"8430003"}}}, {},
         "No se ha anotado el código leído \"8430003\": se leyó con la búsqueda de artículos abierta. Cierre la "
         "búsqueda y léalo de nuevo en el documento abierto."_ansi,
         codes({"8430003"})},
        {"codes read again while the first reading waited", inventory12,
         {{RefusalCause::Repeated, {"8430003"}}, {RefusalCause::Repeated, {"8440004"}}}, {},
         "No se han anotado 2 códigos leídos: ya había lecturas de esos códigos en espera de anotarse. Si eran otras "
         "unidades, léalas de nuevo cuando las primeras se hayan anotado."_ansi,
         codes({"8430003", "8440004"})},
        {"several causes: one line for each, then its codes", inventory12,
         {{RefusalCause::NoDocument, {"111"}}, {RefusalCause::StrayKey, {"5"}}, {RefusalCause::NoDocument, {"222"}}},
         {},
         "No se han anotado 3 códigos leídos:"_ansi,
         {{"No había ningún documento abierto donde anotarlos. Léalos de nuevo en el próximo documento que abra."_ansi,
           true},
          {"111", false},
          {"222", false},
          {"Es una tecla que la ventana en pantalla no usa. Si era parte de un código, vuelva a leer ese código "
           "entero."_ansi,
           true},
          {"5", false}}},
        {"a failed send joins the codes the closed form left", inventory12,
         {{RefusalCause::SendFailed, {"111"}}, {RefusalCause::BeingSent, {"222"}}}, false,
         "No se han anotado 2 códigos leídos: el inventario 12 se estaba enviando, no se ha podido enviar y sigue "
         "pendiente. "_ansi + pendingAdvice,
         codes({"111", "222"})},
    };
    for (const NoticeCase &test : cases) {
        const RefusalNoticeText text = refusalNoticeText(groupsOf(test));
        EXPECT_EQ(text.heading, test.heading) << test.name;
        EXPECT_EQ(text.rows, test.rows) << test.name;
    }
}

// Whatever comes in whatever order: every code shows once, under the one line of its cause,
// and a pending document is never told as no document at all.
TEST(RefusalNotice, GeneratedRefusalsListEveryCodeOnceUnderItsCause)
{
    const RefusalCause causes[] = {RefusalCause::NoDocument, RefusalCause::BeingSent, RefusalCause::Closed,
                                   RefusalCause::Deleted,    RefusalCause::StrayKey,  RefusalCause::CutCode,
                                   RefusalCause::InSearch,   RefusalCause::Repeated};
    std::mt19937 random(52);
    for (int round = 0; round < 2000; ++round) {
        std::vector<RefusalGroup> groups;
        std::map<std::string, RefusalCause> causeOf;
        const int refusals = 1 + int(random() % 8);
        for (int i = 0; i < refusals; ++i) {
            const RefusalCause cause = causes[random() % std::size(causes)];
            std::vector<std::string> list;
            for (int n = 1 + int(random() % 4); n > 0; --n) {
                list.push_back(std::to_string(causeOf.size() + 1000));
                causeOf[list.back()] = cause;
            }
            addRefused(groups, cause, inventory12, list);
        }
        const bool settle = random() % 2 == 0;
        if (settle)
            settleSend(groups, inventory12, false);
        const auto settled = [settle](RefusalCause cause) {
            return settle && cause == RefusalCause::BeingSent ? RefusalCause::SendFailed : cause;
        };
        std::map<RefusalCause, size_t> perCause;
        for (const auto &[code, cause] : causeOf)
            ++perCause[settled(cause)];
        const RefusalNoticeText text = refusalNoticeText(groups);
        std::map<std::string, int> seen;
        std::string cause;
        int causeLines = 0;
        for (const Row &row : text.rows) {
            if (row.cause) {
                cause = row.text;
                ++causeLines;
                continue;
            }
            ++seen[row.text];
            const RefusalCause itsCause = settled(causeOf.at(row.text));
            const RefusalGroup alone{itsCause, inventory12, std::vector<std::string>(perCause[itsCause], "x")};
            if (causeLines > 0) {
                EXPECT_EQ(cause, refusalReason(alone)) << "round " << round << ", code " << row.text;
            } else {
                EXPECT_NE(text.heading.find(refusalReason(alone).substr(1)), std::string::npos)
                    << "round " << round << ": " << text.heading;
            }
        }
        EXPECT_EQ(seen.size(), causeOf.size()) << "round " << round;
        for (const auto &[code, count] : seen)
            EXPECT_EQ(count, 1) << "round " << round << ", code " << code;
        EXPECT_EQ(causeLines == 0, groups.size() == 1) << "round " << round;
        for (const RefusalGroup &group : groups) {
            if (group.cause == RefusalCause::NoDocument)
                continue;
            for (const Row &row : text.rows) {
                if (row.cause && row.text == refusalReason(group)) {
                    EXPECT_EQ(row.text.find("ningún documento"_ansi), std::string::npos) << row.text;
                }
            }
        }
    }
}

// A code of 10 KB read from a damaged label: the heading names its start, cut with a mark, so
// that the box's first line stays inside it; the list row keeps the code.
TEST(RefusalNotice, AHugeCodeIsCutWithAMarkInTheHeading)
{
    const std::string code(10000, '7');
    const RefusalNoticeText text = refusalNoticeText({{RefusalCause::NoDocument, {}, {code}}});
    const std::string start = "No se ha anotado el c\xF3" "digo le\xED" "do \"" + std::string(40, '7') + "\x85\"";
    EXPECT_EQ(text.heading.rfind(start, 0), 0u) << text.heading.substr(0, 80);
    EXPECT_LT(text.heading.size(), 400u);
    ASSERT_EQ(text.rows.size(), 1u);
    EXPECT_EQ(text.rows.front().text, code);
}
