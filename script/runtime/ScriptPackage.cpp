/*
 * Connects the script package to the application's registration. A static object's constructor
 * stores registerAll in thePackageHooks, and calling that hook offers "math", then "key" and "rnd"
 * to theStaticPool through registerOnce.
 */
#include "script/runtime/ScriptPackage.h"

#include "app/Registration.h"
#include "script/runtime/MathHelpers.h"
#include "script/runtime/StaticPool.h"
#include "script/runtime/ValueGadgets.h"

namespace
{
void registerOnce(const char* name, Gadget* g)
{
    // The pool reports a repeated name as an error, so the lookup has to come first.
    if (theStaticPool.findGadget(name) < 0)
        theStaticPool.registerGadget(name, g);
}

// The script package's global gadgets join the engine's registration.
void registerAll()
{
    registerMathGadget();
    sulRegistration();
}

struct InstallPackage
{
    InstallPackage() { thePackageHooks.sulRegistration = registerAll; }
} installPackage;
} // namespace

void sulRegistration()
{
    registerOnce("key", &theKey);
    registerOnce("rnd", &theRnd);
}

void registerMathGadget() { registerOnce("math", &theMath); }
