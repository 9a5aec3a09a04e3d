#pragma once
// Named pictures of the program's resources (":/pictures/<name>.png" and other formats)
// and the kit's own small bitmaps ("BMP_CANCEL", "BMP_CANCEL16", "BMP_REFRESH", "BMP_OK",
// "BMP_OK16", "BMP_INSERT", "BMP_DELETE", "BMP_EDIT", "BMP_COPY", "BMP_PRINTER" and the
// edit buttons' "EditBuscar"), drawn here when the resources do not carry them.
#include <QPixmap>
#include <string>

class QAbstractButton;

// The picture of that name, or a null pixmap.
QPixmap picture(const std::string &name);
// Lets the program (or a test) supply a picture under a name.
void registerPicture(const std::string &name, const QPixmap &pixmap);
// The named picture as the button's icon, at the picture's own size.
void setButtonPicture(QAbstractButton *button, const std::string &name);
