/*
 * Compares the date with today() and shows one of three Spanish messages: MSGINFO for a past date
 * or today, MSGWARNING for a later one.
 */
#include "forms/DateNotice.h"

#include "common/AnsiLiteral.h"
#include "common/Dates.h"
#include "forms/DesktopMessages.h"

void FECHADISPONIBLE(Date date)
{
    const Date now = today();
    if (date < now)
        MSGINFO("El artículo ya estaba disponible desde el día "_ansi + DTOC(date) + ".");
    else if (date == now)
        MSGINFO("El artículo está disponible a partir de hoy mismo."_ansi);
    else
        MSGWARNING("Atención: el artículo no estará disponible hasta el día "_ansi + DTOC(date) + ".");
}
