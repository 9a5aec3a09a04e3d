#pragma once
// The read-only detail of a capture line. The capture form fills the boxes and shows it
// without waiting; a click beside it closes it.
#include "touch/TMetroForm.h"

class TBevel;
class TLabel;
class TNoEdit;

// Client size in design units for a monitor of the given size: at most 800 x 350, or
// 350 x 800 on an upright monitor.
QSize detalleClientSize(int monitorWidth, int monitorHeight);

class TDetalle : public TMetroForm
{
public:
    explicit TDetalle(QWidget *captureForm);

    TBevel *oBevel1 = nullptr;
    TLabel *oLabel1 = nullptr, *oLabel2 = nullptr, *oLabel3 = nullptr, *oLabel4 = nullptr;
    TNoEdit *oCodigo = nullptr, *oCBarras = nullptr, *oNombre = nullptr, *oStock = nullptr, *oPrecio = nullptr;

    void ReSize(int width, int height);

private:
    void CreateForm();
    bool m_resizing = false;
};
