/*
 * Parses a restricted XML subset straight from a byte view into an XmlElement tree, and returns
 * false wherever the input leaves that subset. A compile-time character table classifies each
 * byte. A Reader then moves one cursor from start to end: document drives the loop over tags and
 * text and keeps a stack of raw pointers to the elements still open, while each helper consumes
 * one construct and advances the cursor. All character data directly inside an element, before,
 * between and after its children, goes into that element's single text string. The caller gets the
 * tree only when the whole input was consumed.
 */
#include "serverlink/PlainXmlReader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Bit flags, combined per byte. Bytes outside printable ASCII, tab and line feed carry no flag, so
// the reader gives up on a carriage return or on any byte from 0x80 up.
enum CharClass : uint8_t {
    NameStart = 1,  // A-Z a-z _
    NameChar = 2,   // NameStart, digits, "-", "."
    Text = 4,       // character data that needs no attention: printable ASCII and tab, line feed,
                    // apart from "<", "&" and "]"
    Space = 8,      // blank, tab, line feed
};

struct CharTable
{
    uint8_t classes[256];
    // classes() zero-fills the array first, so any byte not set below has no class. Because chars
    // is constexpr, these steps run at compile time.
    constexpr CharTable() : classes()
    {
        for (int c = 0x20; c < 0x7F; ++c)
            classes[c] = Text;
        classes[int('\t')] = Text | Space;
        classes[int('\n')] = Text | Space;
        classes[int(' ')] |= Space;
        // These three lose Text after the loop above, so runs of character data stop at them and
        // the callers can handle entities, tags and the forbidden "]]>".
        for (char c : {'<', '&', ']'})
            classes[int(c)] = 0;
        for (int c = 'A'; c <= 'Z'; ++c)
            classes[c] |= NameStart | NameChar;
        for (int c = 'a'; c <= 'z'; ++c)
            classes[c] |= NameStart | NameChar;
        for (int c = '0'; c <= '9'; ++c)
            classes[c] |= NameChar;
        classes[int('_')] |= NameStart | NameChar;
        classes[int('-')] |= NameChar;
        classes[int('.')] |= NameChar;
    }
    // The cast to uint8_t keeps bytes from 0x80 up inside the table's range where char is signed.
    bool is(char c, uint8_t mask) const { return classes[uint8_t(c)] & mask; }
};
constexpr CharTable chars;

class Reader
{
public:
    Reader(std::string_view text, std::string *spareText)
        : m_at(text.data()), m_end(text.data() + text.size()), m_spareText(spareText)
    {
    }

    // root is set only on success; on false it is left untouched and the partial tree is freed
    // with top. The loop runs until a root has been seen and closed, so reaching the end before
    // that (no root, or unclosed elements) gives up.
    bool document(std::unique_ptr<XmlElement> &root)
    {
        // The declaration is recognised only at the very start. A blank before "<?xml" leaves "<?"
        // to startTag, which rejects it.
        if (lookingAt("<?xml") && !declaration())
            return false;
        skipSpace();
        std::unique_ptr<XmlElement> top;
        std::vector<XmlElement *> open;
        while (!top || !open.empty()) {
            if (m_at == m_end)
                return false;
            // Text with no open element, which here can only come before the root, gives up.
            if (*m_at != '<') {
                if (open.empty() || !characters(open.back()->text))
                    return false;
                continue;
            }
            ++m_at;
            if (m_at == m_end)
                return false;
            // An end tag must name the innermost open element; blanks may come before its ">".
            if (*m_at == '/') {
                ++m_at;
                const std::string_view name = readName();
                skipSpace();
                if (name.empty() || open.empty() || open.back()->name != name || !take('>'))
                    return false;
                open.pop_back();
                continue;
            }
            // Anything after "<!" other than a CDATA section, such as a comment or a document
            // type, fails inside cdata.
            if (*m_at == '!') {
                if (open.empty() || !cdata(open.back()->text))
                    return false;
                continue;
            }
            bool empty = false;
            auto element = startTag(empty);
            if (!element)
                return false;
            // The element lives on the heap, so raw stays valid after ownership moves to top or to
            // the parent's children; the open stack depends on this.
            XmlElement *raw = element.get();
            if (open.empty()) {
                if (top)
                    return false;
                top = std::move(element);
            } else {
                open.back()->children.push_back(std::move(element));
            }
            // A self-closing element can take no children, so it is not pushed; a self-closing
            // root ends the loop at once.
            if (!empty)
                open.push_back(raw);
            // Gives up once the number of open elements reaches XmlAnswer::MaxDepth, which bounds
            // the stack.
            if (open.size() >= XmlAnswer::MaxDepth)
                return false;
        }
        // Only blanks may follow the root element.
        skipSpace();
        if (m_at != m_end)
            return false;
        root = std::move(top);
        return true;
    }

private:
    bool lookingAt(std::string_view word) const
    {
        // The size check comes first, so the comparison never reads past m_end.
        return size_t(m_end - m_at) >= word.size() && std::string_view(m_at, word.size()) == word;
    }

    bool take(char c)
    {
        if (m_at == m_end || *m_at != c)
            return false;
        ++m_at;
        return true;
    }

    bool take(std::string_view word)
    {
        if (!lookingAt(word))
            return false;
        m_at += word.size();
        return true;
    }

    // True when at least one blank was skipped.
    bool skipSpace()
    {
        const char *start = m_at;
        while (m_at != m_end && chars.is(*m_at, Space))
            ++m_at;
        return m_at != start;
    }

    // Returns an empty view when the first byte cannot start a name. Names hold no colon, so in
    // "<a:b>" the name stops at "a" and the tag is rejected.
    std::string_view readName()
    {
        const char *start = m_at;
        if (m_at == m_end || !chars.is(*m_at, NameStart))
            return {};
        while (m_at != m_end && chars.is(*m_at, NameChar))
            ++m_at;
        return std::string_view(start, size_t(m_at - start));
    }

    // <?xml version="1.0" [encoding="UTF-8"] [standalone="yes|no"] ?>
    bool declaration()
    {
        // Skips "<?xml", which the caller has already matched. A blank must follow, so
        // "<?xml-stylesheet" gives up.
        m_at += 5;
        std::string_view value;
        if (!skipSpace() || !take("version") || !pseudoAttribute(value) || value != "1.0")
            return false;
        // Each optional pseudo-attribute needs a blank before it, and they must come in this
        // order. "encoding" is compared ignoring ASCII case, so "utf-8" passes.
        bool spaced = skipSpace();
        if (spaced && take("encoding")) {
            if (!pseudoAttribute(value) || !sameLetters(value, "UTF-8"))
                return false;
            spaced = skipSpace();
        }
        if (spaced && take("standalone")) {
            if (!pseudoAttribute(value) || (value != "yes" && value != "no"))
                return false;
            skipSpace();
        }
        return take("?>");
    }

    // Values may hold only name characters, which covers "1.0", "UTF-8", "yes" and "no". Either
    // kind of quote may delimit them.
    bool pseudoAttribute(std::string_view &value)
    {
        skipSpace();
        if (!take('='))
            return false;
        skipSpace();
        if (m_at == m_end || (*m_at != '"' && *m_at != '\''))
            return false;
        const char quote = *m_at++;
        const char *start = m_at;
        while (m_at != m_end && *m_at != quote) {
            if (!chars.is(*m_at, NameChar))
                return false;
            ++m_at;
        }
        value = std::string_view(start, size_t(m_at - start));
        return take(quote);
    }

    static bool sameLetters(std::string_view a, std::string_view b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i) {
            const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
            if (lower(a[i]) != lower(b[i]))
                return false;
        }
        return true;
    }

    // After "<": the name and the attributes up to ">" or "/>".
    std::unique_ptr<XmlElement> startTag(bool &empty)
    {
        const std::string_view name = readName();
        if (name.empty())
            return nullptr;
        auto element = std::make_unique<XmlElement>();
        element->name = name;
        for (;;) {
            // spaced records whether blanks came before the next attribute. An attribute glued to
            // the previous value, as in a="1"b="2", gives up.
            const bool spaced = skipSpace();
            if (take('>'))
                return element;
            if (take("/>")) {
                empty = true;
                return element;
            }
            // A repeated attribute name gives up instead of keeping either value, which leaves the
            // verdict to the full parser.
            const std::string_view attributeName = readName();
            // Namespace declarations are not attributes for the full parser.
            if (!spaced || attributeName.empty() || attributeName.substr(0, 5) == "xmlns" ||
                element->hasAttribute(std::string(attributeName)))
                return nullptr;
            skipSpace();
            if (!take('='))
                return nullptr;
            skipSpace();
            std::string value;
            if (!attributeValue(value))
                return nullptr;
            // Attributes keep their order in the document.
            element->attributes.emplace_back(std::string(attributeName), std::move(value));
        }
    }

    // Attribute values must not hold tabs or line feeds: the full parser turns those into blanks.
    bool attributeValue(std::string &value)
    {
        if (m_at == m_end || (*m_at != '"' && *m_at != '\''))
            return false;
        const char quote = *m_at++;
        for (;;) {
            if (m_at == m_end)
                return false;
            const char c = *m_at;
            if (c == quote) {
                ++m_at;
                return true;
            }
            if (c == '&') {
                if (!reference(value))
                    return false;
                continue;
            }
            // The range test rejects bytes from 0x80 up whether char is signed or not. The other
            // quote character is kept as ordinary text.
            if (c >= 0x20 && c < 0x7F && c != '<') {
                value += c;
                ++m_at;
                continue;
            }
            return false;
        }
    }

    // Character data up to the next "<", appended to text.
    bool characters(std::string &text)
    {
        while (m_at != m_end && *m_at != '<') {
            const char *start = m_at;
            while (m_at != m_end && chars.is(*m_at, Text))
                ++m_at;
            const size_t length = size_t(m_at - start);
            // The first run of at least LongText bytes that begins an empty text takes over the
            // spare buffer's storage, so its capacity is reused. The spare then holds the old
            // empty string and is never used again.
            if (text.empty() && length >= LongText && m_spareText) {
                text.swap(*m_spareText);
                text.clear();
                m_spareText = nullptr;
            }
            text.append(start, length);
            if (m_at == m_end || *m_at == '<')
                break;
            if (*m_at == '&') {
                if (!reference(text))
                    return false;
            } else if (*m_at == ']') {
                // A lone "]" is text, but "]]>" is not allowed in character data.
                if (lookingAt("]]>"))
                    return false;
                text += ']';
                ++m_at;
            } else {
                // Any other byte without the Text class, such as a carriage return, gives up.
                return false;
            }
        }
        return true;
    }

    // At "<!": a CDATA section, appended to text as it stands.
    bool cdata(std::string &text)
    {
        // The contents are kept unchanged, so "&amp;" inside the section stays as five characters.
        if (!take("![CDATA["))
            return false;
        for (const char *start = m_at;; ++m_at) {
            if (m_at == m_end)
                return false;
            // The section ends at the first "]]>"; a "]" or "]]" before that is content.
            if (*m_at == ']' && lookingAt("]]>")) {
                text.append(start, size_t(m_at - start));
                m_at += 3;
                return true;
            }
            // Carriage returns, other control bytes and bytes from 0x80 up give up even inside the
            // section.
            if (!chars.is(*m_at, Text) && *m_at != '<' && *m_at != '&' && *m_at != ']')
                return false;
        }
    }

    // At "&": a predefined entity or a character reference to a character of the subset.
    bool reference(std::string &text)
    {
        // Skips the "&". Each entity name includes its ";", so "&lt" without it matches nothing
        // and then fails the "#" test.
        ++m_at;
        static const std::pair<std::string_view, char> entities[] = {
            {"lt;", '<'}, {"gt;", '>'}, {"amp;", '&'}, {"quot;", '"'}, {"apos;", '\''}};
        for (const auto &[entity, c] : entities)
            if (take(entity)) {
                text += c;
                return true;
            }
        if (!take('#'))
            return false;
        // Only a lower-case "x" marks hexadecimal; "&#X41;" fails at the "X".
        const bool hex = take('x');
        unsigned code = 0;
        int digits = 0;
        for (; m_at != m_end && *m_at != ';'; ++m_at, ++digits) {
            const char c = *m_at;
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                return false;
            // At most six digits are allowed, so code stays below 16^6 and cannot overflow. For
            // example, "&#x41;" gives 4*16+1 = 65, which is "A".
            if (digits >= 6)
                return false;
            code = code * (hex ? 16 : 10) + unsigned(digit);
        }
        if (digits == 0 || !take(';'))
            return false;
        // A reference may yield a carriage return, which would make the reader give up as a raw
        // byte. Any other result must be printable ASCII, tab or line feed.
        if (code != '\t' && code != '\n' && code != '\r' && (code < 0x20 || code >= 0x7F))
            return false;
        text += char(code);
        return true;
    }

    static constexpr size_t LongText = 65536;

    const char *m_at;
    const char *const m_end;
    // Null when no spare buffer was given, or once it has been taken over.
    std::string *m_spareText;
};

}  // namespace

// Each call uses a fresh Reader, so calls share no state apart from the spare buffer.
bool readPlainXml(std::string_view text, std::unique_ptr<XmlElement> &root, std::string *spareText)
{
    return Reader(text, spareText).document(root);
}
