/*
 * Keeps one shared, modifiable set of services, created on first use.
 */
#include "DemoServices.h"

#include "SaveAsDialog.h"
#include "ShellOpen.h"

DemoServices RealDemoServices()
{
    return {&RunSaveAsDialog, &ShellOpen};
}

DemoServices& TheDemoServices()
{
    static DemoServices services = RealDemoServices();
    return services;
}
