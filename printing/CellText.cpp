// TPrinter: text on the character cells, with its control codes and escapes.
#include "common/Transform.h"
#include "printing/TPrinter.h"

#include <QPainter>

namespace {

// These are the ASCII control bytes that printBytes reacts to.
constexpr unsigned char LF = 10, FF = 12, CR = 13, SO = 14, SI = 15, DC1 = 17, DC2 = 18, DC4 = 20, ESC = 27;

size_t pitchIndex(Pitch pitch)
{
    // This relies on the Pitch enumerators following the order of the CellFonts arrays.
    return size_t(pitch);
}

// The text of an argument: texts as they are, logicals T or F, anything else in its
// default display form.
std::string argumentText(const Value &value)
{
    if (value.isText())
        return value.text();
    if (value.isLogical())
        return value.logical() ? "T" : "F";
    // Numbers, dates and other values go through displayText.
    return displayText(value);
}

}  // namespace

const CellFont &TPrinter::currentFont() const
{
    const size_t index = pitchIndex(m_fontPitch);
    // The font comes from m_fontPitch and m_fontBold, not from the requested m_pitch and m_bold.
    // That way a held font stays in use while the requests change.
    return m_fontBold ? m_fonts->bold[index] : m_fonts->normal[index];
}

void TPrinter::toLeftMargin()
{
    nCol = m_leftMarginPixels;
}

// A page is started on demand, with the cursor at the top and left margins and the attributes
// reset. When StartPage fails, this returns false and the callers draw nothing.
bool TPrinter::ensurePage()
{
    if (m_lPage)
        return true;
    if (!StartPage())
        return false;
    nRow = m_topMarginPixels;
    toLeftMargin();
    resetAttributes();
    return true;
}

void TPrinter::resetAttributes()
{
    m_pitch = Pitch::Ten;
    m_bold = false;
    m_underline = false;
    m_hold = false;
    m_fontPitch = Pitch::Ten;
    m_fontBold = false;
    // Index 0 is Pitch::Ten.
    m_width = m_fonts->normal[0].width;
}

void TPrinter::chooseFont()
{
    // A hold (ESC S 1) keeps the current font unless bold is requested. Example: with hold on, SO
    // asks for Expanded but the font stays as it is, until ESC E switches to expanded bold.
    if (!m_bold && m_hold)
        return;
    m_fontPitch = m_pitch;
    m_fontBold = m_bold;
    m_width = currentFont().width;
}

void TPrinter::Print(const std::vector<Value> &arguments)
{
    printArguments(arguments, GlyphTable::Ansi, false);
}

void TPrinter::PrintLine(const std::vector<Value> &arguments)
{
    printArguments(arguments, GlyphTable::Ansi, true);
}

void TPrinter::PrintOem(const std::vector<Value> &arguments)
{
    printArguments(arguments, GlyphTable::Oem, false);
}

void TPrinter::PrintLineOem(const std::vector<Value> &arguments)
{
    printArguments(arguments, GlyphTable::Oem, true);
}

void TPrinter::printArguments(const std::vector<Value> &arguments, GlyphTable table, bool newLine)
{
    if (!ensurePage())
        return;
    // PrintLine moves down a line first and then prints, so its text starts a fresh line with
    // fresh attributes.
    if (newLine) {
        nRow += m_fonts->lineHeight;
        toLeftMargin();
        resetAttributes();
    }
    for (size_t i = 0; i < arguments.size(); ++i) {
        // Consecutive arguments are separated by one empty cell.
        if (i > 0)
            nCol += m_width;
        printBytes(argumentText(arguments[i]), table);
    }
}

// Printable bytes are collected into a run that is drawn in one go, so an underline spans the
// whole run. A control byte first draws the pending run, so that run keeps the attributes in force
// before the code. A NUL byte ends the text.
void TPrinter::printBytes(const std::string &text, GlyphTable table)
{
    std::string run;
    int runStart = nCol;
    const auto drawPendingRun = [&] {
        if (!run.empty())
            drawRun(run, runStart, table);
        run.clear();
    };
    size_t at = 0;
    while (at < text.size()) {
        const unsigned char byte = static_cast<unsigned char>(text[at]);
        if (byte == 0)
            break;
        // A byte that arrives while no page is open starts one; if that fails, the rest of the
        // text is dropped.
        if (!m_lPage && !ensurePage())
            return;
        if (byte >= 32) {
            if (run.empty())
                runStart = nCol;
            run += char(byte);
            ++at;
            continue;
        }
        drawPendingRun();
        size_t next = at + 1;
        switch (byte) {
        // LF moves down without returning to the margin; CR returns to the margin.
        case LF: nRow += m_fonts->lineHeight; break;
        case FF:
            EndPage();
            m_pitch = Pitch::Ten;
            // FF and CR clear the hold as well, so the chooseFont call below puts the normal
            // ten-pitch font back.
            m_bold = m_hold = m_underline = false;
            break;
        case CR:
            toLeftMargin();
            m_pitch = Pitch::Ten;
            m_bold = m_hold = m_underline = false;
            break;
        case SO: m_pitch = Pitch::Expanded; break;
        case SI: m_pitch = Pitch::Condensed; break;
        case DC1:
        case DC2:
        case DC4: m_pitch = Pitch::Ten; break;
        case ESC:
            next = printEscape(text, at);
            if (next == std::string::npos)
                return;  // the escape runs past the end of the text
            break;
        default: break;
        }
        // Every control byte goes through chooseFont, even one that changed nothing.
        chooseFont();
        at = next;
    }
    drawPendingRun();
}

// Returns the index just after the escape sequence, or npos when the sequence is cut off by the
// end of the text.
size_t TPrinter::printEscape(const std::string &text, size_t at)
{
    const size_t size = text.size();
    if (at + 1 >= size)
        return std::string::npos;
    const auto byteAt = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
    switch (text[at + 1]) {
    case '-':
        if (at + 2 >= size)
            return std::string::npos;
        // Only ESC - 1 turns underlining on; any other third byte turns it off.
        m_underline = text[at + 2] == '1';
        return at + 3;
    case ':':
    case 'M': m_pitch = Pitch::Twelve; return at + 2;
    case 'P': m_pitch = Pitch::Ten; return at + 2;
    case 'g': m_pitch = Pitch::Fifteen; return at + 2;
    case 'E': m_bold = true; return at + 2;
    case 'F': m_bold = false; return at + 2;
    case 'J':
        if (at + 2 >= size)
            return std::string::npos;
        // The advance is in 36ths of a line. Example: with a 100-pixel line, a byte of 18 moves
        // down 50 pixels, and 36 moves down a whole line.
        nRow += m_fonts->lineHeight * byteAt(at + 2) / 36;
        return at + 3;
    case 'S':
        // Without a '1' after ESC S, the hold is left as it was and the next byte is read as
        // ordinary text.
        if (at + 2 < size && text[at + 2] == '1') {
            m_hold = true;
            return at + 3;
        }
        return at + 2;
    case 'T': m_hold = false; return at + 2;
    case 'B': {
        // Style, width and height come as binary bytes (any of them may be 0) before the text.
        if (at + 7 > size)
            return std::string::npos;
        const int style = byteAt(at + 2);
        // Width and height are little-endian 16-bit values. Example: the bytes 0x10 0x01 give 272.
        const int width = byteAt(at + 3) | byteAt(at + 4) << 8;
        const int height = byteAt(at + 5) | byteAt(at + 6) << 8;
        const size_t end = text.find('\0', at + 7);
        PrintBarcode(style, width, height, text.substr(at + 7, end == std::string::npos ? end : end - at - 7));
        // Barcode text without a terminating NUL uses up the rest of the string.
        return end == std::string::npos ? size : end + 1;
    }
    case '|': {
        const size_t end = text.find('|', at + 2);
        const std::string spec = text.substr(at + 2, end == std::string::npos ? end : end - at - 2);
        // The cursor is in device pixels; the picture's position is given in millimetres.
        PrintImage(nRow * 25.4 / verticalDpi(), nCol * 25.4 / horizontalDpi(), spec);
        return end == std::string::npos ? size : end + 1;
    }
    // An unknown escape letter is skipped along with its ESC.
    default: return at + 2;
    }
}

void TPrinter::drawCharacter(char32_t glyph, int x, int y)
{
    QPainter *painter = oCanvas();
    if (!painter)
        return;
    const CellFont &font = currentFont();
    painter->save();
    painter->setFont(font.font);
    painter->setPen(Qt::black);
    painter->translate(x, y);
    // The scale is applied after the translate, so it stretches only the glyph around the cell's
    // origin and leaves the cell's position unscaled.
    painter->scale(font.xScale, 1.0);
    // Drawing at the ascent puts the top of the glyph's cell at y.
    painter->drawText(QPointF(0, font.ascent), QString::fromUcs4(&glyph, 1));
    painter->restore();
}

void TPrinter::drawRun(const std::string &run, int startColumn, GlyphTable table)
{
    for (unsigned char byte : run) {
        // Drawing follows nCol; startColumn only marks where the underline begins. Spaces draw
        // nothing but are still underlined.
        if (byte != ' ')
            drawCharacter(glyphOf(table, byte), nCol, nRow);
        nCol += m_width;
    }
    QPainter *painter = oCanvas();
    if (m_underline && painter) {
        const CellFont &font = currentFont();
        // The underline sits a third of the descent below the baseline. Its thickness is 1/20 of a
        // line, and at least one pixel.
        const double y = nRow + font.ascent + font.descent / 3;
        painter->save();
        painter->setPen(QPen(Qt::black, std::max(1, m_fonts->lineHeight / 20)));
        painter->drawLine(QPointF(startColumn, y), QPointF(nCol, y));
        painter->restore();
    }
}
