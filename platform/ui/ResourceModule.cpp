/*
 * Keeps one pointer to the current resource module and searches its tables by number. The finders
 * fetch the module on each call, so a newly set one takes effect at the next lookup.
 */
#include "ResourceModule.h"

#include <algorithm>
#include <utility>

namespace {

const ResourceModule*& CurrentModule()
{
    // A function-local pointer, so that a registration during static initialisation finds it.
    static const ResourceModule* module = nullptr;
    return module;
}

// A linear search that compares the id alone: of several entries with one id, the first wins.
template <class Resource> const Resource* FindById(std::span<const Resource> resources, int id)
{
    const auto found = std::find_if(resources.begin(), resources.end(), [id](const Resource& r) { return r.id == id; });
    return found == resources.end() ? nullptr : &*found;
}

}  // namespace

const ResourceModule& AfxGetResourceHandle()
{
    // Used while no module is set; its empty spans make the finders return null.
    static const ResourceModule none{};
    const ResourceModule* module = CurrentModule();
    return module ? *module : none;
}

const ResourceModule* AfxSetResourceHandle(const ResourceModule* module)
{
    return std::exchange(CurrentModule(), module);
}

const DialogTemplate* FindDialogResource(int id)
{
    const DialogResource* found = FindById(AfxGetResourceHandle().dialogs, id);
    return found ? &found->dialog : nullptr;
}

const StringResource* FindStringResource(int id)
{
    return FindById(AfxGetResourceHandle().strings, id);
}

const IconResource* FindIconResource(int id)
{
    return FindById(AfxGetResourceHandle().icons, id);
}
