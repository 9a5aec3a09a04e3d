// Touch boxes grow to their text: every line shows above the buttons, at the kiosk's full HD
// screen and at 1024 x 768, whatever the box says. The pictures are for a person to look at.
#include "TouchFixture.h"
#include "TouchTestSupport.h"
#include "common/AnsiLiteral.h"
#include "kit/TButtonEx.h"
#include "kit/TLabel.h"
#include "touch/MetroMsgProcedures.h"
#include "touch/TMetroMsg.h"

#include <QFontMetrics>

namespace {

struct BoxText
{
    const char *name;
    std::string text;
    bool question;
};

std::vector<BoxText> boxTexts()
{
    return {
        {"short", "¿Está seguro?"_ansi, true},
        {"repair-question",
         "La base de datos de la empresa está dañada.\r\n\r\nDetalle: Lineas: database disk image is malformed "
         "(11)\r\n\r\n¿Desea repararla ahora? La base de datos original se conservará con la extensión "
         "«original» y la reparación copiará a una base de datos nueva todo lo que se pueda leer. Si responde "
         "que no, podrá seguir trabajando, pero los documentos pendientes pueden estar incompletos."_ansi,
         true},
        {"repair-follow-up",
         "La base de datos sigue dañada.\r\n\r\nDetalle: Lineas: *** in database main ***\nPage 7: btreeInitPage() "
         "returns error code 11\nPage 8 is never used\nPage 9 is never used\nPage 10 is never used\r\n\r\nAvise al "
         "servicio técnico."_ansi,
         false},
        {"send-failed",
         "El documento no se ha podido enviar.\nEl servidor ha enviado una respuesta que el programa no entiende. "
         "Revise el nombre del servidor en los ajustes; si es correcto, avise al servicio técnico.\n\nEl documento se "
         "queda guardado en este dispositivo: puede enviarlo de nuevo desde «Abrir documento anterior»."_ansi,
         false},
    };
}

}  // namespace

TEST_F(TouchFormTest, BoxesGrowToTheirTextAtBothScreenSizes)
{
    for (const QRect monitor : {QRect(0, 0, 1920, 1080), QRect(0, 0, 1024, 768)}) {
        setMonitorOverride(monitor);
        for (const BoxText &box : boxTexts()) {
            SCOPED_TRACE(std::string(box.name) + " at " + std::to_string(monitor.width()));
            QPointer<TMetroMsg> shown = box.question ? METROMSGNOWAIT(box.text) : METROMSGINFO(box.text, "Aceptar", false);
            ASSERT_TRUE(isBoxOpen(shown));
            QTest::qWait(20);
            TLabel *label = shown->oTexto;
            // The whole text fits in its label, and the label ends above the buttons.
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->width();
            TButtonEx *button = box.question ? shown->oBtnCancel : shown->oBtnOk;
            const QPoint labelBottom = label->mapTo(shown, QPoint(0, label->height()));
            EXPECT_LE(labelBottom.y(), button->mapTo(shown, QPoint(0, 0)).y());
            // And the box is inside the screen.
            EXPECT_TRUE(monitor.contains(shown->frameGeometry())) << shown->height();
            savePicture(shown, QString("box-%1-%2").arg(box.name).arg(monitor.width()));
            shown->Close(true);
        }
    }
}
