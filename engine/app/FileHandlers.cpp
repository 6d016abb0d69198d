/*
 * Registers bitmaps with the custom file manager, giving it a loader that asks the resource
 * factory and a getter for the file name; a static flag makes repeated registration harmless.
 */
#include "engine/app/FileHandlers.h"

#include "engine/core/Factory.h"
#include "engine/core/NgCustomFileMgr.h"
#include "engine/render/Bitmap.h"
#include "engine/render/ImageLoad.h"

eRef<eRefCounter> safeBitmapLoad(eString name, const eTypeInfo*)
{
    return theFactory_getBitmap(name).get();
}

void registerEngineFileHandlers()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    theNgCustomFileMgr.addHandler(&eBitmap::_TypeInfo, "Bitmap Files", "*.bmp;*.tga;*.dds;*.ifl", safeBitmapLoad,
                                  eNgFileNameGetterOf(&eBitmap::getName), nullptr);
}
