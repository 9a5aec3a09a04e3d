/*
 * Builds the multi-line report of an error object and the short "name(line)" label of a program
 * place. The label comes from the function signature the compiler gives. ERRORINFO writes the
 * header, description, file, operation and arguments one line each, then a place list. That list
 * comes from the cargo when the cargo holds pairs; otherwise it is the caller's own place.
 */
#include "common/ErrorInfo.h"

std::string procedureAndLine(const std::source_location &where)
{
    // The compiler gives the whole signature ("void Capture::Save(int)"): keep the name.
    std::string_view name = where.function_name();
    // Cut at the argument list, then after the last blank: "void Capture::Save(int)" becomes "void
    // Capture::Save", then "Capture::Save".
    name = name.substr(0, name.find('('));
    const size_t blank = name.rfind(' ');
    if (blank != std::string_view::npos)
        name.remove_prefix(blank + 1);
    return std::string(name) + "(" + std::to_string(where.line()) + ")";
}

std::string ERRORINFO(const ErrorObject &error, std::string_view indent, std::source_location where)
{
    std::string text = "* Error: " + error.subsystem + "/" + std::to_string(error.subcode);
    auto addLine = [&](const std::string &line) { text += "\r\n" + std::string(indent) + line; };
    addLine(error.description);
    if (!error.fileName.empty())
        addLine(error.fileName);
    if (!error.operation.empty())
        addLine(error.operation);
    if (error.arguments.isList())
        for (size_t i = 0; i < error.arguments.size(); ++i) {
            const Value argument = error.arguments.at(i);
            addLine("\t" + std::to_string(i + 1) + " (" + argument.typeLetter() + "): " + argument.toString());
        }
    // Element 0 of the cargo is not a place and is skipped. A cargo of one element, or one that is
    // not a list, falls to the calling place instead.
    if (error.cargo.isList() && error.cargo.size() > 1) {
        for (size_t i = 1; i < error.cargo.size(); ++i) {
            const Value place = error.cargo.at(i);
            addLine(place.at(0).toString() + "(" + place.at(1).toString() + ")");
        }
    } else {
        addLine(procedureAndLine(where));
    }
    return text;
}
