/*
 * Keeps a barcode's code and style together with the modules built from them, and paints those
 * modules into a rectangle. Every change of code or style goes through SetBarcode, which rebuilds
 * the modules at once. Validate completes an EAN code with its check digit through SetCode. Print
 * and DoPrint only read the stored modules.
 */
#include "printing/XBarcode.h"

#include "kit/Colour.h"
#include "printing/Code128.h"
#include "printing/Code39.h"
#include "printing/Codabar.h"
#include "printing/EanUpc.h"
#include "printing/ModuleDrawing.h"
#include "printing/TwoOfFive.h"

#include <QPainter>

XBarcode::XBarcode(int style, std::string code) : m_code(std::move(code)), m_style(style)
{
    // Because the modules are built here, a code given to the constructor is refused at creation,
    // just as SetCode would refuse it.
    SetBarcode();
}

void XBarcode::SetCode(std::string code)
{
    m_code = std::move(code);
    SetBarcode();
}

void XBarcode::SetStyle(int style)
{
    m_style = style;
    SetBarcode();
}

void XBarcode::SetBarcode()
{
    // Both strings are emptied before the builder runs, so a code the builder refuses leaves no
    // modules from the previous code.
    m_modules.clear();
    m_guardModules.clear();
    // An object without a code draws nothing; a code given is drawn as it is or refused.
    if (m_code.empty())
        return;
    switch (m_style) {
    case bcCODE39: m_modules = code39Modules(m_code, false); break;
    case bcCODE39CHECK: m_modules = code39Modules(m_code, true); break;
    case bcCODE128AUTO: m_modules = code128Modules(m_code, ""); break;
    case bcCODE128A: m_modules = code128Modules(m_code, "A"); break;
    case bcCODE128B: m_modules = code128Modules(m_code, "B"); break;
    case bcCODE128C: m_modules = code128Modules(m_code, "C"); break;
    // EAN-8 and UPC-A keep their guard modules in a second string, which DoPrint draws over the
    // first.
    case bcEAN8:
        m_modules = upcModules(m_code, 7);
        m_guardModules = eanGuardModules(8);
        break;
    case bcEAN13: m_modules = ean13Modules(m_code); break;
    case bcUPCA:
        m_modules = upcModules(m_code, 11);
        m_guardModules = eanGuardModules(12);
        break;
    case bcCODABAR: m_modules = codabarModules(m_code); break;
    case bcSUPLEMENTO5: m_modules = addOn5Modules(m_code); break;
    case bcINDUST25: m_modules = industrial25Modules(m_code, false); break;
    case bcINDUST25CHECK: m_modules = industrial25Modules(m_code, true); break;
    case bcINTER25: m_modules = interleaved25Modules(m_code, false); break;
    case bcINTER25CHECK: m_modules = interleaved25Modules(m_code, true); break;
    case bcMATRIX25: m_modules = matrix25Modules(m_code, false); break;
    case bcMATRIX25CHECK: m_modules = matrix25Modules(m_code, true); break;
    // bcNONE and any unknown style leave both strings empty, so only the pane is drawn.
    default: break;
    }
}

void XBarcode::Validate()
{
    size_t digits = 0;
    if (m_style == bcEAN13)
        digits = 12;
    else if (m_style == bcEAN8)
        digits = 7;
    else
        return;
    if (m_code.empty())
        return;
    // The style decides whether eanDataDigits is asked for 12 data digits (EAN-13) or 7 (EAN-8).
    // The check digit of those digits is then appended, and SetCode rebuilds the modules.
    const std::string code = eanDataDigits(m_code, digits, m_style == bcEAN13 ? "EAN-13" : "EAN-8");
    SetCode(code + EANCTRLDIG(code));
}

void XBarcode::Print(QPainter *target, int x, int y, int width, int height)
{
    // Only a negative size falls back to the stored one; a size of 0 gives an empty rectangle.
    if (width < 0)
        width = nWidth;
    if (height < 0)
        height = nHeight;
    DoPrint(target, x, y, x + width, y + height);
}

void XBarcode::DoPrint(QPainter *target, int left, int top, int right, int bottom)
{
    if (!target)
        return;
    const QRect rectangle(QPoint(left, top), QSize(right - left, bottom - top));
    // The whole rectangle is filled with the pane colour before the bars, so no earlier drawing
    // shows between them.
    target->fillRect(rectangle, toQColor(nClrPane));
    const bool vertical = nOrientation == orVERTICAL;
    drawModules(*target, rectangle, m_modules, toQColor(nClrText), vertical);
    if (m_style == bcEAN8 || m_style == bcUPCA)
        drawModules(*target, rectangle, m_guardModules, toQColor(nClrText), vertical);
}
