// Reading one encrypted gateway answer of 10000 article rows (as a catalogue page comes):
// the XML, the Base64 + Blowfish element and the rows with their values. No server needed.
//
//   answer_bench [--benchmark_...]
#include "serverlink/MurvexDataSource.h"
#include "serverlink/PayloadCipher.h"
#include "serverlink/ServerWords.h"

#include <QByteArray>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

// Sixteen characters; the same text encrypts the page and is the data source's key, so the answer
// decrypts.
const char *const Key = "Bench-key-16char";

std::string hex(const std::string &bytes)
{
    // Upper-case hexadecimal of the raw bytes, as the C'' texts carry them: "A1" gives "4131".
    return QByteArray::fromStdString(bytes).toHex().toUpper().toStdString();
}

// One row shaped like the articles query: texts in hexadecimal, numbers with four decimals,
// the change time as a timestamp.
std::string articleRow(int i)
{
    char code[16], barcode[20], number[32];
    // %07d pads to seven digits (i = 42 gives "A0000042"); "84" plus eleven digits makes a
    // 13-character barcode.
    std::snprintf(code, sizeof code, "A%07d", i);
    std::snprintf(barcode, sizeof barcode, "84%011d", i);
    std::string row = "A[C'" + hex(code) + "',C'',C'" + hex(barcode) + "',C'" +
                      hex("Art\xC3\xAD" "culo de prueba n\xC3\xBAmero " + std::to_string(i)) + "',C'" + hex("Desc") +
                      "',C'" + hex("F" + std::to_string(i % 50)) + "'";
    for (int p = 0; p < 10; ++p) {
        // Ten numbers: the first i % 1000 + 0.99 (i = 1234 gives 234.9900), the sixth 5.0000, the
        // rest zero.
        std::snprintf(number, sizeof number, "%.4f", p == 0 ? i % 1000 + 0.99 : p == 5 ? 5.0 : 0.0);
        row += std::string(",N'") + number + "'";
    }
    row += ",C'" + hex("G") + "',C'" + hex("S") + "',C'" + hex("S") + "',C'" + hex("P1-E2") + "',C'" + hex("V26") +
           "',C''";
    for (int q = 0; q < 10; ++q) {
        // Ten more: the first i % 37, the last i % 500 + 0.25, the rest zero.
        std::snprintf(number, sizeof number, "%.4f", q == 0 ? double(i % 37) : q == 9 ? i % 500 + 0.25 : 0.0);
        row += std::string(",N'") + number + "'";
    }
    row += ",C'" + hex("PR001") + "',C'" + hex("REF-" + std::to_string(i)) + "',D'2026-12-14 17:00:00']";
    return row;
}

std::string articlePage(int rows)
{
    std::string data;
    for (int i = 1; i <= rows; ++i)
        data += articleRow(i);
    // Pads the rows with FillCharacter to a multiple of 8 bytes for the cipher's blocks: 8005
    // bytes get 8 - 5 = 3.
    if (data.size() % 8)
        data.append(8 - data.size() % 8, ServerWords::FillCharacter);
    PayloadCipher cipher(Key);
    const std::string encrypted = cipher.encrypt(data);
    std::string fields;
    // Thirty-five alike field descriptions fill the Fields_Info element.
    for (int c = 0; c < 35; ++c)
        fields += "<Field name=\"C" + std::to_string(c) +
                  "\" orgname=\"x\" table=\"a\" orgtable=\"MvxArticulos\" type=\"253\" length=\"80\" "
                  "decimals=\"0\" flags=\"0\"/>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Answer><Query>QUERYDATASET</Query><Data>" +
           QByteArray::fromStdString(encrypted).toBase64().toStdString() + "</Data><Fields_Info>" + fields +
           "</Fields_Info><Primary_key type=\"A\">C'436F6469676F'</Primary_key><Primary_Table>MvxArticulos"
           "</Primary_Table></Answer>\n";
}

void readAnswer(benchmark::State &state)
{
    // The answer is built once, outside the timed loop, so only reading it is measured.
    const std::string answer = articlePage(int(state.range(0)));
    TMurvexDataSource source;
    source.cCryptKey = Key;
    for (auto _ : state) {
        if (!source.XmlLoad(answer))
            state.SkipWithError("answer not read");
        // Each round loads, takes the rows and ends the read, so every round reads the whole
        // answer again.
        Rows rows = source.XmlData();
        // Keeps the rows from being optimized away.
        benchmark::DoNotOptimize(rows.data());
        source.XmlEnd();
    }
    // Iterations times answer size, so the report shows a reading throughput in bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(answer.size()));
    state.counters["answer_bytes"] = double(answer.size());
}
// The argument, 10000, is the row count that articlePage receives through state.range(0).
BENCHMARK(readAnswer)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
