/*
 * Builds icons from the resource tables on first request and keeps them in a map by id, which owns
 * them and gives later requests the same pointer.
 */
#include "IconResources.h"

#include "ResourceModule.h"

#include <QCoreApplication>
#include <QIcon>
#include <QPixmap>

#include <map>
#include <memory>

namespace {

using IconCache = std::map<int, std::unique_ptr<QIcon>>;

IconCache& Cache()
{
    static IconCache cache;
    return cache;
}

// Pixmaps must go before the Qt application object does.
void ReleaseIcons()
{
    Cache().clear();
}

}  // namespace

HICON AfxLoadIcon(int id)
{
    IconCache& cache = Cache();
    if (const auto found = cache.find(id); found != cache.end())
        return found->second.get();
    const IconResource* resource = FindIconResource(id);
    if (!resource || !QCoreApplication::instance())
        return nullptr;
    auto icon = std::make_unique<QIcon>();
    for (const IconImage& image : resource->images) {
        QPixmap pixmap(QString::fromUtf8(image.path.data(), static_cast<qsizetype>(image.path.size())));
        if (!pixmap.isNull())
            icon->addPixmap(pixmap);
    }
    // A failure is not cached, so the next call tries again.
    if (icon->isNull())
        return nullptr;
    // Registered with the first icon stored; ReleaseIcons empties the cache, so a later
    // application object gets its own registration.
    if (cache.empty())
        qAddPostRoutine(&ReleaseIcons);
    return cache.emplace(id, std::move(icon)).first->second.get();
}
