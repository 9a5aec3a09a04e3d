/*
 * Shows a borderless picker whose buttons are "< Ninguno >" followed by one button per state,
 * stacked in a single panel. The states come from a comma-separated INI entry and are cached for
 * the rest of the run. FormInitialize creates the state buttons; WMDisplayChange then sizes the
 * form, centres it on its monitor and lays out the buttons. A click stores the choice in cEstado,
 * raises OnChoose and closes the form. INPUTESTADO shows the form modally and takes its answer
 * through OnChoose.
 */
#include "scanner/InputEstado.h"

#include "common/IniFile.h"
#include "common/ProgramName.h"
#include "kit/Application.h"
#include "kit/Colour.h"
#include "kit/Fonts.h"
#include "kit/Layout.h"
#include "kit/TBevel.h"
#include "kit/TButtonEx.h"
#include "touch/Monitor.h"

#include <algorithm>

namespace {
std::vector<std::string> &rememberedEstados()
{
    // Lives for the whole run, so a later empty entry can reuse this list; forgetEstados empties
    // it.
    static std::vector<std::string> list;
    return list;
}

std::vector<std::string> splitAtCommas(const std::string &text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        // Empty parts are kept and nothing is trimmed: "A,,B" gives "A", "", "B", and a trailing
        // comma adds a final "".
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            return parts;
        start = comma + 1;
    }
}
}  // namespace

std::vector<std::string> estadosFromEntry(const std::string &entry)
{
    if (!entry.empty()) {
        // A non-empty entry always replaces the remembered list, even one that splits into empty
        // parts.
        rememberedEstados() = splitAtCommas(entry);
        return rememberedEstados();
    }
    if (!rememberedEstados().empty())
        return rememberedEstados();
    return {"SIN CONFIRMAR", "APARTADO", "PEDIDO"};
}

std::vector<std::string> estadosList()
{
    return estadosFromEntry(SELFINI().GetEntry("GENERAL", "Estados"));
}

void forgetEstados()
{
    rememberedEstados().clear();
}

int inputEstadoHeight(int buttons, int monitorHeight)
{
    // For example, 4 buttons ask for 360 design units scaled, which is then capped at the
    // monitor's height.
    return std::min(scaled(90 * buttons), monitorHeight);
}

TInputEstado::TInputEstado(QWidget *parentForm, const std::string &estado) : TMetroForm(parentForm), cEstado(estado)
{
    CreateForm();
}

void TInputEstado::CreateForm()
{
    cClassName = "TInputEstado";
    nBorderStyle = bsNONE;
    nClientWidth = 449;
    nClientHeight = 391;
    lCentered = true;
    setCaption("InputEstado");
    setFont(makeFont("Arial Narrow", 16));
    setPaneColour(rgbColour(60, 99, 128));
    Create();

    oBevel1 = new TBevel(client());
    oBevel1->setTransparent(true);
    oBevel1->setBorderStyle(TBevel::bvNONE);

    oBtnNone = new TButtonEx(oBevel1, "< Ninguno >");
    oBtnNone->setPaneColour(rgbColour(191, 141, 111));
    oBtnNone->setFont(makeFont("Arial", 20, QFont::Bold));
    oBtnNone->OnClick = [this](TButtonEx *button) { BtnEstado(button); };

    OnInitialize = [this](TForm *) { FormInitialize(); };
}

void TInputEstado::FormInitialize()
{
    for (const std::string &estado : estadosList()) {
        auto *button = new TButtonEx(oBevel1, estado);
        button->setPaneColour(rgbColour(204, 88, 2));
        button->setFont(makeFont("Arial", 20, QFont::Bold));
        button->OnClick = [this](TButtonEx *clicked) { BtnEstado(clicked); };
        button->show();
        aButtons.push_back(button);
    }
    const QRect monitor = monitorRect(this);
    // Layout runs only here, after aButtons is filled, because the button count sets the form's
    // height.
    WMDisplayChange(monitor.width(), monitor.height());
}

void TInputEstado::WMDisplayChange(int, int height)
{
    // The +1 counts oBtnNone.
    const int buttons = int(aButtons.size()) + 1;
    const int formHeight = inputEstadoHeight(buttons, height);
    resize(width(), formHeight);
    const QRect monitor = monitorRect(this);
    move(monitor.center() - rect().center());
    // The panel leaves 16 units below; buttons of equal height are stacked from its top,
    // 16 units apart and from its edges.
    const int gap = scaled(16);
    oBevel1->setGeometry(0, 0, width(), std::max(1, formHeight - gap));
    const int area = oBevel1->height();
    // With a 344-pixel panel, 4 buttons and a 16-pixel gap, this gives (344 - 80) / 4 = 66. A
    // panel too small still gives 1.
    const int buttonHeight = std::max(1, (area - gap * (buttons + 1)) / buttons);
    // oBtnNone goes first, so it sits at the top, with the states below it in list order.
    std::vector<TButtonEx *> all{oBtnNone};
    all.insert(all.end(), aButtons.begin(), aButtons.end());
    for (int i = 0; i < buttons; ++i)
        all[size_t(i)]->setGeometry(gap, gap + i * (buttonHeight + gap), std::max(1, oBevel1->width() - 2 * gap),
                                    buttonHeight);
    update();
}

void TInputEstado::BtnEstado(TButtonEx *button)
{
    // Choosing "< Ninguno >" gives an empty string, not its caption.
    cEstado = button == oBtnNone ? std::string() : button->cCaption();
    if (OnChoose)
        OnChoose(cEstado);
    Close(true);
}

std::string INPUTESTADO(QWidget *parentForm, const std::string &estado)
{
    std::string result = estado;
    auto *form = new TInputEstado(parentForm, estado);
    // If the form closes without a click, OnChoose never runs and the incoming estado is returned
    // unchanged.
    form->OnChoose = [&result](const std::string &chosen) { result = chosen; };
    form->ShowModal();
    return result;
}
