#include "listings/XmlLineBreaks.h"

namespace {

const QString lineBreak = QStringLiteral("&#13;&#10;");

// One past the end of the markup that starts at the "<" at position start.
qsizetype markupEnd(QStringView document, qsizetype start)
{
    const QStringView rest = document.mid(start);
    const auto after = [&](QStringView closing, qsizetype skip) {
        const qsizetype at = rest.indexOf(closing, skip);
        return at < 0 ? document.size() : start + at + closing.size();
    };
    if (rest.startsWith(u"<!--"))
        return after(u"-->", 4);
    if (rest.startsWith(u"<![CDATA["))
        return after(u"]]>", 9);
    if (rest.startsWith(u"<?"))
        return after(u"?>", 2);
    // A tag or a declaration: up to the ">" outside quotes and brackets.
    QChar quote;
    int brackets = 0;
    for (qsizetype i = 1; i < rest.size(); ++i) {
        const QChar c = rest[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'')
            quote = c;
        else if (c == u'[')
            ++brackets;
        else if (c == u']')
            --brackets;
        else if (c == u'>' && brackets <= 0)
            return start + i + 1;
    }
    return document.size();
}

// The references of a raw line break (CR LF, a lone CR or a lone LF) at position i, and
// its length in characters.
std::pair<QString, qsizetype> breakAt(QStringView text, qsizetype i)
{
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
        return {QStringLiteral("&#13;&#10;"), 2};
    return {text[i] == u'\r' ? QStringLiteral("&#13;") : QStringLiteral("&#10;"), 1};
}

// A CDATA section keeps its line breaks as they are written: each one is taken out of the
// section as its character references, and the section goes on after it.
void appendCdata(QString &out, QStringView section)
{
    for (qsizetype i = 0; i < section.size();) {
        const QChar c = section[i];
        if (c == u'\r' || c == u'\n') {
            const auto [references, length] = breakAt(section, i);
            out += u"]]>";
            out += references;
            out += u"<![CDATA[";
            i += length;
        } else {
            out += c;
            ++i;
        }
    }
}

}  // namespace

QString withLineBreakReferences(const QString &document)
{
    QString out;
    out.reserve(document.size() + document.size() / 8);
    int depth = 0;
    qsizetype i = 0;
    while (i < document.size()) {
        const QChar c = document[i];
        if (c == u'<') {
            const qsizetype end = markupEnd(document, i);
            const QStringView markup = QStringView(document).mid(i, end - i);
            const bool element = markup.size() > 1 && markup[1] != u'!' && markup[1] != u'?';
            if (element && markup[1] == u'/')
                --depth;
            else if (element && !markup.endsWith(u"/>"))
                ++depth;
            if (depth > 0 && markup.startsWith(u"<![CDATA["))
                appendCdata(out, markup);
            else
                out += markup;
            i = end;
        } else if (depth > 0 && (c == u'\r' || c == u'\n')) {
            out += lineBreak;
            i += c == u'\r' && i + 1 < document.size() && document[i + 1] == u'\n' ? 2 : 1;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}
