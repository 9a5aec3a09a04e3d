/*
 * Turns a server answer text into a tree of XmlElement nodes, where each parent owns its children
 * and the XmlAnswer owns the root, and finds elements in that tree by name. parse first tries
 * readPlainXml, which may reuse the buffer in spareText, and falls back to parseFull, built on
 * Qt's stream reader, when that reader returns false. find searches depth first from the root and
 * returns the first element of that name in document order, or null.
 */
#include "serverlink/XmlAnswer.h"

#include "common/Ansi.h"
#include "serverlink/PlainXmlReader.h"

#include <QXmlStreamReader>

#include <functional>

// A linear scan where the first attribute of that name wins. A missing attribute gives an empty
// string, the same as an empty value; hasAttribute tells the two apart.
std::string XmlElement::attribute(const std::string &attributeName) const
{
    for (const auto &[name, value] : attributes)
        if (name == attributeName)
            return value;
    return {};
}

bool XmlElement::hasAttribute(const std::string &attributeName) const
{
    for (const auto &attribute : attributes)
        if (attribute.first == attributeName)
            return true;
    return false;
}

std::shared_ptr<XmlAnswer> XmlAnswer::parse(const std::string &text, std::string *spareText)
{
    std::unique_ptr<XmlElement> root;
    if (!readPlainXml(text, root, spareText))
        return parseFull(text);
    auto answer = std::make_shared<XmlAnswer>();
    answer->m_root = std::move(root);
    return answer;
}

// Builds the tree with a stack of open elements: a start tag becomes a child of the top of the
// stack and is pushed, an end tag pops. Null for nesting beyond MaxDepth, a second top-level
// element, a reader error or no element at all. Text is appended to the innermost open element, so
// "<a>x<b/>y</a>" gives a the text "xy".
std::shared_ptr<XmlAnswer> XmlAnswer::parseFull(const std::string &text)
{
    QXmlStreamReader reader(QByteArray::fromStdString(text));
    auto answer = std::make_shared<XmlAnswer>();
    std::vector<XmlElement *> open;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (open.size() >= MaxDepth)
                return nullptr;
            auto element = std::make_unique<XmlElement>();
            element->name = fromQt(reader.name().toString());
            for (const QXmlStreamAttribute &attribute : reader.attributes())
                element->attributes.emplace_back(fromQt(attribute.name().toString()),
                                                 fromQt(attribute.value().toString()));
            XmlElement *raw = element.get();
            if (open.empty()) {
                if (answer->m_root)
                    return nullptr;
                answer->m_root = std::move(element);
            } else {
                open.back()->children.push_back(std::move(element));
            }
            open.push_back(raw);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.empty())
                open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            if (!open.empty())
                open.back()->text += fromQt(reader.text().toString());
            break;
        default:
            break;
        }
    }
    if (reader.hasError() || !answer->m_root)
        return nullptr;
    return answer;
}

// The element is checked before its children, so an outer match wins over a nested one of the same
// name.
XmlElement *XmlAnswer::find(const std::string &name) const
{
    std::function<XmlElement *(XmlElement *)> search = [&](XmlElement *element) -> XmlElement * {
        if (element->name == name)
            return element;
        for (auto &child : element->children)
            if (XmlElement *found = search(child.get()))
                return found;
        return nullptr;
    };
    return m_root ? search(m_root.get()) : nullptr;
}
