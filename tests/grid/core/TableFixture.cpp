/*
 * Builds the fixture table by running scripts from the fixtures folder and reading their output. A
 * python3 script writes the DBF, FPT and CDX into the temporary folder and prints the index layout
 * as JSON. A perl script lists a tag's record numbers for comparison. run is the single path to
 * both, and turns a timeout, a crash or a nonzero exit into std::runtime_error carrying the
 * script's stderr.
 */
#include "TableFixture.h"

#include <QJsonDocument>
#include <QProcess>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

std::string run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A script gets at most 60 seconds before it counts as failed.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error(program.toStdString() + " failed: " + process.readAllStandardError().toStdString());
    return process.readAllStandardOutput().toStdString();
}

const QString fixtures = QStringLiteral(TEST_SOURCE_DIR "/fixtures/");

}  // namespace

TableFixture::TableFixture(int records, int seed, int deleteEvery)
{
    const std::string json = run("/usr/bin/python3", {fixtures + "table_fixture.py", QString::fromStdString(folder.path()),
                                                       QString::number(records), QString::number(seed),
                                                       QString::number(deleteEvery)});
    // Output that is not valid JSON leaves layout an empty object rather than throwing.
    layout = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
    dbf = folder.file("clientes.dbf");
    fpt = folder.file("clientes.fpt");
    cdx = folder.file("clientes.cdx");
}

std::vector<uint32_t> TableFixture::independentOrder(const std::string &tag) const
{
    std::istringstream lines(run("perl", {fixtures + "index_order.pl", QString::fromStdString(cdx),
                                          QString::fromStdString(tag)}));
    std::vector<uint32_t> order;
    // Reading stops at the end of the output or at the first token that is not a number.
    for (uint32_t record; lines >> record;)
        order.push_back(record);
    return order;
}

std::string fileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing file reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}
