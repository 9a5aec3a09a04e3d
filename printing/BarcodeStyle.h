#pragma once
// The barcode styles with the names the form designer shows, and the two orientations.
enum BarcodeStyle {
    bcNONE = 0,
    bcCODE39 = 1,
    bcCODE39CHECK = 2,
    bcCODE128AUTO = 3,
    bcCODE128A = 4,
    bcCODE128B = 5,
    bcCODE128C = 6,
    bcEAN8 = 7,
    bcEAN13 = 8,
    bcUPCA = 9,
    bcCODABAR = 10,
    bcSUPLEMENTO5 = 11,
    bcINDUST25 = 12,
    bcINDUST25CHECK = 13,
    bcINTER25 = 14,
    bcINTER25CHECK = 15,
    bcMATRIX25 = 16,
    bcMATRIX25CHECK = 17,
};

enum BarcodeOrientation {
    orHORIZONTAL = 4,
    orVERTICAL = 5,
};
