#pragma once
// Design sizes and screen pixels at the application's display scale.

// a * b / c rounded half away from zero; -1 when c is 0.
int MulDiv(int a, int b, int c);
// A design size in screen pixels.
int SCALE(int size);
// Screen pixels back to a design size.
int DESCALE(int size);
