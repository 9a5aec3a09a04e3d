/*
 * Gives the single process-wide DataSourceUi whose hooks the data layer calls.
 */
#include "data/DataSourceUi.h"

DataSourceUi &dataSourceUi()
{
    static DataSourceUi ui;
    return ui;
}
