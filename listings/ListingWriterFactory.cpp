/*
 * Holds the writer factory in a function-local static; installing one answers the previous
 * factory, so a caller can put it back.
 */
#include "listings/ListingWriter.h"

#include <utility>

namespace {

ListingWriterFactory &installedFactory()
{
    static ListingWriterFactory factory;
    return factory;
}

}  // namespace

ListingWriterFactory setListingWriterFactory(ListingWriterFactory factory)
{
    return std::exchange(installedFactory(), std::move(factory));
}

const ListingWriterFactory &listingWriterFactory()
{
    return installedFactory();
}
