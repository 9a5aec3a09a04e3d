#pragma once
// A gateway answer parsed into a small element tree. Names, attributes and texts are
// Windows-1252 program text (the answer's own elements are ASCII: hexadecimal, numbers,
// Base64).
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct XmlElement
{
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;
    std::vector<std::unique_ptr<XmlElement>> children;

    // The attribute's value, or empty.
    std::string attribute(const std::string &attributeName) const;
    bool hasAttribute(const std::string &attributeName) const;
};

class XmlAnswer
{
public:
    // Answers nest a few levels; a document nested deeper than this is refused, so that no
    // answer can exhaust the stack of the recursive walks over the tree.
    static constexpr size_t MaxDepth = 256;

    // Null when the text is not well-formed XML. The plain XML of gateway answers is read
    // directly on its bytes (PlainXmlReader.h); anything else goes to parseFull.
    // spareText: a buffer that a long text may take over instead of new memory.
    static std::shared_ptr<XmlAnswer> parse(const std::string &text, std::string *spareText = nullptr);
    // The full XML parser (Qt's stream reader), names and texts converted to Windows-1252.
    static std::shared_ptr<XmlAnswer> parseFull(const std::string &text);

    // The first element of that name anywhere in the document (document order), or null.
    XmlElement *find(const std::string &name) const;
    XmlElement *root() const { return m_root.get(); }

private:
    std::unique_ptr<XmlElement> m_root;
};
