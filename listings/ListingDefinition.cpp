/*
 * Reads and writes the XML form of a listing definition. parse builds a small Element tree with
 * QXmlStreamReader, and readListingDocument maps the root's children onto the definition's texts.
 * Children of Grupos and Columnas become records through listingProperties. readListingDescription
 * streams only as far as the Descripcion element without building a tree. writeListingDocument
 * builds indented CRLF lines through Writer, with every value passed through escaped.
 */
#include "listings/ListingDefinition.h"

#include "common/Ansi.h"
#include "listings/ListingProperties.h"
#include "listings/XmlLineBreaks.h"

#include <QXmlStreamReader>
#include <memory>

namespace {

// A parsed element: its name, its own text and its child elements.
struct Element
{
    QString name;
    std::string text;
    std::vector<std::unique_ptr<Element>> children;

    // Returns the first child whose name matches, ignoring case, or null.
    const Element *child(const QString &wanted) const
    {
        for (const auto &c : children)
            if (c->name.compare(wanted, Qt::CaseInsensitive) == 0)
                return c.get();
        return nullptr;
    }
};

// Deep enough for any listing definition; deeper documents are refused.
constexpr int maxElementDepth = 32;

std::unique_ptr<Element> parse(const std::string &bytes)
{
    // Both readers give QXmlStreamReader the same converted text.
    QXmlStreamReader reader(withLineBreakReferences(toQt(bytes)));
    std::unique_ptr<Element> root;
    std::vector<Element *> open;
    // Runs parallel to open: each open element gathers only its own character data, so a child's
    // text never lands in its parent.
    std::vector<QString> texts;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            // Checked before the element is created; a document nested deeper than 32 elements is
            // refused whole.
            if (open.size() >= maxElementDepth)
                return nullptr;
            auto element = std::make_unique<Element>();
            element->name = reader.name().toString();
            Element *raw = element.get();
            if (open.empty())
                root = std::move(element);
            else
                open.back()->children.push_back(std::move(element));
            open.push_back(raw);
            texts.emplace_back();
            break;
        }
        case QXmlStreamReader::Characters:
            // Character data outside any element is dropped.
            if (!texts.empty())
                texts.back() += reader.text();
            break;
        case QXmlStreamReader::EndElement:
            open.back()->text = fromQt(texts.back());
            open.pop_back();
            texts.pop_back();
            break;
        default: break;
        }
    }
    // A malformed document gives null even when part of a tree was built.
    if (reader.hasError())
        return nullptr;
    return root;
}

template <class Record> void readRecord(const Element &element, Record &record)
{
    // Each child is compared with every property name, ignoring case; children with unknown names
    // are skipped.
    const auto properties = listingProperties(record);
    for (const auto &child : element.children)
        for (const ListingProperty &property : properties)
            if (child->name.compare(QLatin1StringView(property.name.data(), qsizetype(property.name.size())),
                                    Qt::CaseInsensitive) == 0)
                setPropertyText(property, child->text);
}

// XML 1.0 cannot carry control characters other than tab and line breaks, so they are left
// out rather than make the whole file unreadable. A CR LF is written as it is; a lone CR
// or LF as a character reference, which reading keeps apart from a line break.
std::string escaped(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    // For example, "a\r\nb" stays as it is, "a\nb" becomes "a&#10;b", and a 0x01 byte is dropped.
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        case '\r':
            if (i + 1 < text.size() && text[i + 1] == '\n')
                out += "\r\n", ++i;
            else
                out += "&#13;";
            break;
        case '\n': out += "&#10;"; break;
        default:
            // The cast to unsigned keeps bytes from 0x80 up, which a signed char would show as
            // negative.
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t')
                out += c;
        }
    }
    return out;
}

class Writer
{
public:
    // Three spaces of indent per level, and each line ends in CR LF.
    void line(int level, const std::string &text) { m_out += std::string(size_t(level) * 3, ' ') + text + "\r\n"; }
    void value(int level, std::string_view name, const std::string &text)
    {
        const std::string tag(name);
        line(level, "<" + tag + ">" + escaped(text) + "</" + tag + ">");
    }
    template <class Record> void record(int level, std::string_view name, Record record)
    {
        const std::string tag(name);
        line(level, "<" + tag + ">");
        for (const ListingProperty &property : listingProperties(record))
            value(level + 1, property.name, propertyText(property));
        line(level, "</" + tag + ">");
    }
    template <class Record>
    void list(int level, std::string_view name, std::string_view item, const std::vector<Record> &records)
    {
        const std::string tag(name);
        // An empty list is written as a self-closing tag, which reads back as no records.
        if (records.empty())
            return line(level, "<" + tag + "/>");
        line(level, "<" + tag + ">");
        for (const Record &r : records)
            record(level + 1, item, r);
        line(level, "</" + tag + ">");
    }
    // Moves the buffer out, so the text is not copied.
    std::string take() { return std::move(m_out); }

private:
    std::string m_out;
};

}  // namespace

bool readListingDocument(const std::string &bytes, ListingDefinition &definition)
{
    const std::unique_ptr<Element> root = parse(bytes);
    // The root name must be "Listado" exactly, while every other name is compared ignoring case.
    if (!root || root->name != QLatin1StringView("Listado"))
        return false;
    // The definition is replaced whole, so anything absent from the document keeps
    // ListingDefinition's defaults, not the caller's old values.
    ListingDefinition read;
    // Unknown names are ignored; a repeated element overwrites the earlier one.
    for (const auto &child : root->children) {
        const QString &name = child->name;
        if (name.compare(QLatin1StringView("Descripcion"), Qt::CaseInsensitive) == 0)
            read.Descripcion = child->text;
        else if (name.compare(QLatin1StringView("Titulo"), Qt::CaseInsensitive) == 0)
            read.Titulo = child->text;
        else if (name.compare(QLatin1StringView("Totales"), Qt::CaseInsensitive) == 0)
            read.Totales = child->text;
        else if (name.compare(QLatin1StringView("Leyenda"), Qt::CaseInsensitive) == 0)
            read.Leyenda = child->text;
    }
    if (const Element *groups = root->child("Grupos"))
        for (const auto &child : groups->children)
            readRecord(*child, read.aGrupos.emplace_back());
    if (const Element *columns = root->child("Columnas"))
        for (const auto &child : columns->children)
            readRecord(*child, read.aColumnas.emplace_back());
    definition = std::move(read);
    return true;
}

std::string readListingDescription(const std::string &bytes)
{
    QXmlStreamReader reader(withLineBreakReferences(toQt(bytes)));
    int depth = 0;
    bool inDescription = false;
    QString text;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            // A root other than Listado, compared exactly, gives the empty text.
            if (depth == 1 && reader.name() != QLatin1StringView("Listado"))
                return {};
            // Set again at each direct child of the root; text in deeper elements is not gathered.
            if (depth == 2)
                inDescription = reader.name().compare(QLatin1StringView("Descripcion"), Qt::CaseInsensitive) == 0;
            break;
        case QXmlStreamReader::Characters:
            if (inDescription && depth == 2)
                text += reader.text();
            break;
        case QXmlStreamReader::EndElement:
            // Returns at the end of the first Descripcion, without reading the rest.
            if (inDescription && depth == 2)
                return fromQt(text);
            --depth;
            break;
        default: break;
        }
    }
    // Reached when there is no Descripcion or the reader stopped on an error.
    return {};
}

std::string writeListingDocument(const ListingDefinition &definition)
{
    Writer w;
    w.line(0, "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>");
    w.line(0, "<Listado>");
    w.value(1, "Descripcion", definition.Descripcion);
    w.value(1, "Titulo", definition.Titulo);
    w.value(1, "Totales", definition.Totales);
    w.list(1, "Grupos", "Grupo", definition.aGrupos);
    w.list(1, "Columnas", "Columna", definition.aColumnas);
    w.line(0, "</Listado>");
    return w.take();
}
