#include "TouchFixture.h"

#include "forms/TitleBar.h"
#include "kit/Application.h"

#include <QPointer>

// A touch form is borderless: no title bar of its own, the client fills the window, and
// every point of the window is client area (at any scale).
TEST_F(TouchFormTest, TouchFormHasNoTitleBar)
{
    for (int scale : {100, 125}) {
        Application().setScale(scale);
        QPointer<TMetroForm> form = new TMetroForm;
        form->nClientWidth = 400;
        form->nClientHeight = 300;
        form->Create();
        form->Show();
        QApplication::processEvents();
        EXPECT_FALSE(form->lSpecial) << scale;
        EXPECT_EQ(form->client()->geometry(), QRect(QPoint(0, 0), form->size())) << scale;
        for (const QPoint point : {QPoint(5, 5), QPoint(20, 2), QPoint(form->width() - 10, 10),
                                   QPoint(4, form->height() - 3), QPoint(form->width() - 3, form->height() - 3)})
            EXPECT_EQ(form->hitTest(point), htCLIENT) << point.x() << "," << point.y() << " at " << scale;
        form->Close(true);
        QTest::qWait(10);
    }
    Application().setScale(100);
}
