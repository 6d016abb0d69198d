#include "tools/MeshInstanceMgr.h"

eMeshInstanceMgr theMeshInstanceMgr;
