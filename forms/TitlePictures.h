#pragma once
// The pictures of the title bar, drawn in code: the icon backdrop and the close, help,
// clock, notes and task buttons in their normal, hot and pressed states.
#include <QPixmap>

enum class TitlePicture { IconBackdrop, Help, Close, Clock, Notes, Task };
enum class TitleState { Normal = 0, Hot = 1, Pressed = 2 };

// size in pixels; "marked" is the second image set (notes present, active task).
QPixmap titlePicture(TitlePicture which, int size, TitleState state = TitleState::Normal, bool marked = false);
