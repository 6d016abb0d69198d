// The asset file handlers that the engine's registration adds to
// theNgCustomFileMgr: fields of these classes are written in XML object files
// as file names.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/String.h"

struct eTypeInfo;

// The bitmap that the resource factory holds for name (the class is not used).
eRef<eRefCounter> safeBitmapLoad(eString name, const eTypeInfo* type);

// Adds the engine's handlers once; later calls do nothing.
void registerEngineFileHandlers();
