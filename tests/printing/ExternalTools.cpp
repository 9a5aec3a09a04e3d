/*
 * Wraps the outside programs the printing tests compare against. runTool starts a process and
 * collects its standard output, and zintModules turns zint's hexadecimal dump into a string of bar
 * and space modules. paddedToNibbles pads a module string the same way, and zbarDecode runs
 * zbarimg on an image file.
 */
#include "ExternalTools.h"

#include <QProcess>

std::string runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A program that does not finish within 30 seconds, or that crashes, gives an empty string, so
    // callers see a failed tool as empty output.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return process.readAllStandardOutput().toStdString();
}

std::string zintModules(int symbology, const std::string &data, const QStringList &options)
{
    QStringList arguments{"-b", QString::number(symbology), "--dump", "-d", QString::fromLatin1(data.c_str())};
    arguments += options;
    const std::string dump = runTool("zint", arguments);
    std::string modules;
    // Only hex digits count, and the first line break after some modules ends the read, so a dump
    // of several rows gives its first row only.
    for (char c : dump) {
        int value = -1;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if (c >= 'A' && c <= 'F')
            value = c - 'A' + 10;
        else if (c == '\n' && !modules.empty())
            break;
        if (value < 0)
            continue;
        // Each digit gives four modules, high bit first: 'A' (10) becomes 1010.
        for (int bit = 3; bit >= 0; --bit)
            modules += (value >> bit) & 1 ? '1' : '0';
    }
    return modules;
}

std::string paddedToNibbles(std::string modules)
{
    while (modules.size() % 4 != 0)
        modules += '0';
    return modules;
}

std::string zbarDecode(const std::string &imageFile, const QStringList &options)
{
    return runTool("zbarimg", QStringList{"--raw", "-q", "-Si25.min-length=2", "-Scodabar.min-length=1"} + options +
                                  QStringList{QString::fromStdString(imageFile)});
}
