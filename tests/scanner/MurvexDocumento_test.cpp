// The document dialog of the retail-side import: the documents in the grid, the chosen row
// handed back by name; grabbed to PNG in the build folder for a person to look at.
#include "common/AnsiLiteral.h"
#include "common/CallByName.h"
#include "common/Dates.h"
#include "forms/TBtnBmp.h"
#include "grid/TEditBrowse.h"
#include "scanner/MurvexDocumento.h"
#include "serverlink/DocumentImport.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
List sampleDocuments()
{
    const Date day = makeDate(2026, 12, 14);
    return {Value(List{7, 15, day, "10:30", "Ana"}), Value(List{7, 16, day, "12:05", "Luis"}),
            Value(List{12, 1203, Date{day.day - 1}, "18:45", "Martín"_ansi})};
}
}

TEST(MurvexDocumento, ListsTheDocumentsAndHandsBackTheChosenOne)
{
    auto *dialog = new TMurvexDocumento("inventario o exposición"_ansi, sampleDocuments());
    dialog->Show();
    EXPECT_EQ(dialog->oLineas->aColumns.size(), 5u);
    EXPECT_FALSE(dialog->oLineas->lCanEdit);
    EXPECT_FALSE(dialog->oLineas->lCanAppend);
    EXPECT_FALSE(dialog->oLineas->lCanDelete);
    dialog->oLineas->GoTo(DataIndex(2));
    dialog->grab().save(QString(TEST_BINARY_DIR) + "/murvex_documento.png");
    int chosen = -1;
    dialog->OnAceptar = [&chosen](int row) { chosen = row; };
    dialog->oBtnOk->click();
    EXPECT_EQ(chosen, 1);
}

TEST(MurvexDocumento, ByNameCancelGivesNothingOkGivesTheRow)
{
    registerMurvexDocumento();
    const auto answer = [](bool accept) {
        QTimer::singleShot(50, [accept] {
            for (QWidget *window : QApplication::topLevelWidgets())
                if (auto *dialog = dynamic_cast<TMurvexDocumento *>(window); dialog && dialog->isVisible()) {
                    dialog->oLineas->GoTo(DataIndex(3));
                    (accept ? dialog->oBtnOk : dialog->oBtnCancel)->click();
                }
        });
        return FUNCEXECUTE(DocumentImportWords::chooser, {"lista de regalos", Value(sampleDocuments())});
    };
    EXPECT_EQ(answer(true), Value(2));
    EXPECT_TRUE(answer(false).isNil());
}
