/*
 * Looks up a picture by name, ignoring case, and answers its position counted from 1, or 0 when
 * absent.
 */
#include "forms/TImageList.h"

#include "common/Ansi.h"

int TImageList::SearchImage(const std::string &name) const
{
    const QString wanted = toQt(name);
    for (size_t i = 0; i < aBitmaps.size(); ++i)
        if (toQt(aBitmaps[i].first).compare(wanted, Qt::CaseInsensitive) == 0)
            return int(i + 1);
    return 0;
}
