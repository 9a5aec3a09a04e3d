#pragma once
// What the data layer asks of the user interface, without depending on it: the
// application's busy flag (busy cursor), the default beep, showing an error or a
// message, and letting pending window events run during long work. The GUI layer
// installs real implementations at start; without them the data layer stays silent.
#include "common/ErrorObject.h"

#include <functional>
#include <string>

struct DataSourceUi
{
    std::function<void(bool)> setBusy;
    std::function<bool()> isBusy;
    std::function<void()> beep;
    std::function<void(const ErrorObject &)> showError;
    std::function<void(const std::string &)> showMessage;  // Windows-1252 text
    std::function<void()> processEvents;
};

DataSourceUi &dataSourceUi();
