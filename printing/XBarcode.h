#pragma once
// The barcode object: a code text turned into a row of modules in one of seventeen
// styles, drawn into a rectangle of any painter (no quiet zone, no human-readable text).
// XBarcode holds the behaviour; TBarcode is the class that is created.
#include "printing/BarcodeStyle.h"

#include <string>

class QPainter;

class XBarcode
{
public:
    // Create: builds the modules of the (empty) code.
    XBarcode(int style = bcNONE, std::string code = {});
    virtual ~XBarcode() = default;

    int nWidth = 120;
    int nHeight = 40;
    int nClrText = 0;
    int nClrPane = 16777215;
    int nOrientation = orHORIZONTAL;
    int nPinWidth = 1;  // kept for callers; the drawing takes the module width from the rectangle

    const std::string &cCode() const { return m_code; }
    // Stores the code and rebuilds the modules; a code the style cannot represent raises
    // an ErrorObject and leaves no modules. An empty code gives no modules and no error.
    void SetCode(std::string code);
    int nStyle() const { return m_style; }
    void SetStyle(int style);

    // Draws into (x, y) - (x + width, y + height); a width or height below 0 takes nWidth
    // or nHeight.
    void Print(QPainter *target, int x, int y, int width = -1, int height = -1);
    // EAN-13 and EAN-8: the code padded on the left to its digits with the check digit
    // appended; a full-length code keeps its own, which must be right. Other styles and an
    // empty code: nothing.
    void Validate();
    void DoPrint(QPainter *target, int left, int top, int right, int bottom);
    void SetBarcode();

    const std::string &modules() const { return m_modules; }
    const std::string &guardModules() const { return m_guardModules; }

private:
    std::string m_code;
    int m_style = bcNONE;
    std::string m_modules;
    std::string m_guardModules;
};

class TBarcode : public XBarcode
{
public:
    using XBarcode::XBarcode;
};
