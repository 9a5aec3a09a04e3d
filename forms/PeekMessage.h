#pragma once
// Looks for pending key messages of a window (its keystrokes waiting to be handled) and,
// with remove, discards them: a flush of keys typed ahead while the program was busy.
#include <QWidget>

bool PEEKMESSAGE(QWidget *window, bool remove);
