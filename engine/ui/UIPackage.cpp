/*
 * Prepares loaded layouts for display and enters the UI package into the engine. compileAsset
 * walks an object graph through the reflected property tables and uploads the bitmaps it meets.
 * installMenuPackage hangs the registration on the application's package hook; when that hook
 * runs, the layout file type and the UI gadgets are registered, once per program run.
 */
#include "engine/ui/UIPackage.h"

#include "engine/app/Registration.h"
#include "engine/core/NgCustomFileMgr.h"
#include "engine/core/Property.h"
#include "engine/render/Bitmap.h"
#include "engine/script/classes/StaticPool.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIDrawer.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/UIRadar.h"

eMenuPackageHooks theMenuPackageHooks;

// Classes are looked up by these strings at run time, so a name that no longer matches its class
// drops out of the sum without a message.
const char* const kMenuClassNames[37] = {
    "eUIScroll",         "eUISpellEffect",    "eUIButton",       "eUIEffectWithDuration", "eDisplayNickname",
    "eUIDrawer",         "eCredits",          "eTextColor",      "eActorHP",              "eInputHelper",
    "ePlayerProfile",    "eUIRoot",           "eUIInfobox",      "eUIRadar",              "eUIAsset",
    "eUINode",           "eUIXrefNode",       "eUITextArea",     "eUIImage",              "eUIArrayArea",
    "eUIParticleEmiter", "eUIEffect",         "eUIEmptyEffect",  "eUICropEffect",         "eUIRotateEffect",
    "eUIResizeEffect",   "eUIParallelEffect", "eUISerialEffect", "eUIFontSizeEffect",     "eUIBlendEffect",
    "eUIMoveEffect",     "eUILoopEffect",     "eUIColorEffect",  "eUIParticleAction",     "eUIParticleStartAction",
    "eUIParticleFinishAction", "eUICounter"};

void compileAsset(eRefCounter* root)
{
    if (root)
        compileAssetR(root);
}

// Needs a non-null object; compileAsset and the loops below check before calling. No visited set
// is kept, so counted references must not form a cycle, or the recursion would not end.
void compileAssetR(eRefCounter* object)
{
    if (object->instanceOf(&eBitmap::_TypeInfo))
        static_cast<eBitmap*>(object)->upload();
    // The object's own class first, then its ancestors, in table order.
    for (const eTypeInfo* t = object->getType(); t; t = t->parent)
        for (int i = 0; i < t->propertyCount; ++i)
        {
            const ePropDesc& d = t->properties[i];
            if (d.kind != PROP_FIELD)
                continue;
            if (d.type == PT_OBJECTREF)
            {
                // The cast relies on the table: a PT_OBJECTREF field must really be stored as an
                // eRef.
                if (eRefCounter* child = reinterpret_cast<eRef<eRefCounter>*>(d.addressIn(object))->get())
                    compileAssetR(child);
            }
            else if (d.type == (PT_OBJECTREF | PT_ARRAY))
            {
                eArray<eRef<eRefCounter>>& a = *reinterpret_cast<eArray<eRef<eRefCounter>>*>(d.addressIn(object));
                for (int k = 0; k < a.count; ++k)
                    if (eRefCounter* child = a.items[k].get())
                        compileAssetR(child);
            }
        }
}

namespace
{
eRef<eRefCounter> loadLayout(eString fileName, const eTypeInfo* cls)
{
    return eRef<eRefCounter>(eUIAsset::load(fileName, cls).get());
}
} // namespace

int menuRegistration()
{
    // Guards against entering the file handler and the gadgets a second time.
    static bool once = true;
    if (!once)
        return 0;
    once = false;
    // Classes of the package that this program does not hold yet are left
    // out of the sum.
    unsigned int sum = 0;
    // The ids are added as unsigned, so an overflowing sum wraps in a defined way before the
    // conversion to int.
    for (const char* name : kMenuClassNames)
        if (const eTypeInfo* t = eTypeInfo::getTypeInfoByName(name))
            sum += t->UID;
    theNgCustomFileMgr.addHandler(&eUIAsset::_TypeInfo, "Interface Desiger File", "*.exui", loadLayout,
                                  eNgFileNameGetterOf(&eUIAsset::getFileName),
                                  eNgEditablerGetterOf(&eUIAsset::getTypeEditabler));
    if (theMenuPackageHooks.addParticleAssetFileType)
        theMenuPackageHooks.addParticleAssetFileType();
    // The manager begins first: the drawer hangs itself under its overlay.
    theStaticPool.registerGadget("theUIManager", &theUIManager);
    theStaticPool.registerGadget("theUIDrawer", &theUIDrawer);
    theStaticPool.registerGadget("theMapManager", &theMapManager);
    return int(sum);
}

namespace
{
// Fits the hook's signature by dropping the sum.
void menuPackage()
{
    menuRegistration();
}
} // namespace

void installMenuPackage()
{
    // Has to run before the application calls the hook, or nothing here is registered.
    thePackageHooks.menuRegistration = &menuPackage;
}
