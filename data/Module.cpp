#include "data/Module.h"

#include "data/DataSource.h"

bool TModule::SetPassword(TDataSource *source, bool)
{
    const std::string secret = password();
    if (!source)
        return !secret.empty();
    return false;
}

void TModule::Encrypt(TDataSource *)
{
}
