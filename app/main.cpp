#include "common/Ansi.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setApplicationName("Murvex");
    QMessageBox::information(nullptr, "Murvex", toQt("Murvex est\xE1 en construcci\xF3n."));
    return 0;
}
