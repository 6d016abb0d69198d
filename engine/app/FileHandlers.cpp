#include "app/FileHandlers.h"

#include "core/Factory.h"
#include "core/NgCustomFileMgr.h"
#include "render/Bitmap.h"
#include "render/ImageLoad.h"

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
