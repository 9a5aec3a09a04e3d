#pragma once
// Text alignment of labels and button captions: taLEFT, taRIGHT or taCENTER, plus
// taVCENTER to centre vertically (so 6 is centred both ways).
#include <Qt>

enum TextAlign { taLEFT = 0, taRIGHT = 1, taCENTER = 2, taVCENTER = 4 };

inline Qt::Alignment toQtAlignment(int alignment)
{
    Qt::Alignment result;
    switch (alignment & 3) {
    case taRIGHT: result = Qt::AlignRight; break;
    case taCENTER: result = Qt::AlignHCenter; break;
    default: result = Qt::AlignLeft; break;
    }
    result |= (alignment & taVCENTER) ? Qt::AlignVCenter : Qt::AlignTop;
    return result;
}
