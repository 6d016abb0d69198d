// Shared by the customisation tests: selections, actors made of named
// meshes and bones, and the demo disc's banks named by their folders.
#pragma once

#include "assets/Banks.h"
#include "engine/core/Box.h"
#include "engine/core/FS.h"
#include "game/shell/SaveSupport.h"
#include "game/custom/CustomisationAssetManager.h"
#include "game/custom/CustomizationBank.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <string>

// A selection of the given first values, the rest -1.
inline void fillSelection(int* selection, std::initializer_list<int> values)
{
    int i = 0;
    for (int v : values)
        selection[i++] = v;
    for (; i < CUSTOMIZATION_SELECTION_SIZE; ++i)
        selection[i] = -1;
}

// A mesh under parent with a material of its own holding one 8 x 8 texture.
inline eTriMesh* addMesh(eGroup* parent, const char* name)
{
    eRef<eBitmap> b(new eBitmap(8, 8, eBitmap::RGBA8));
    b->clear(10, 20, 30, 255);
    eRef<eMaterial> m(new eMaterial(b.get()));
    return new eTriMesh(eString(name), parent, m, eBox3(ePoint3(-1.0f), ePoint3(1.0f)));
}

// An actor named name holding meshes of the given names.
inline eRef<Actor> actorWithMeshes(const char* name, std::initializer_list<const char*> meshes)
{
    eRef<Actor> a(new Actor());
    a->setName(eString(name));
    for (const char* m : meshes)
        addMesh(a.get(), m);
    return a;
}

inline eTriMesh* meshOf(Actor* a, const char* name)
{
    return static_cast<eTriMesh*>(findNodeByNameAndType(a, eString(name), &eTriMesh::_TypeInfo));
}

inline eBitmap* textureOf(Actor* a, const char* name)
{
    eTriMesh* m = meshOf(a, name);
    return m && m->getMaterial() ? m->getMaterial()->getMapBitmap(0) : nullptr;
}

// The standardised folder a bank is named by once loaded.
inline eString bankName(const char* folder)
{
    return eFS::standardizeFilePath(eString(folder), eFS::LCO_LOWER);
}

// A demo bank named as the asset manager names it.
inline eRef<eCustomizationBank> namedDemoBank(eDemoBankKind kind, int size = 64)
{
    eRef<eCustomizationBank> b = makeDemoBank(kind, size);
    b->name = bankName(demoBankFolder(kind));
    return b;
}

// The three demo banks in the global manager (once for the whole program).
inline void addDemoBanksToManager()
{
    for (eDemoBankKind k : {DEMO_BANK_GIRL, DEMO_BANK_BOY, DEMO_BANK_HORSE})
        if (!theCustomisationManager.lookup(eString(demoBankFolder(k))))
            theCustomisationManager.addBank(makeDemoBank(k, 64).get(), eString(demoBankFolder(k)));
}

inline eRef<Actor> horseActor(const char* name = "horse", const char* prefix = "")
{
    std::string p = prefix;
    eRef<Actor> a(new Actor());
    a->setName(eString(name));
    for (const char* m : {"horse_body", "horse_mane", "horse_tail", "horse_eyes"})
        addMesh(a.get(), (p + m).c_str());
    return a;
}

inline eRef<Actor> riderActor(const char* name)
{
    return actorWithMeshes(name, {"rider_hair", "rider_jacket", "rider_top", "rider_bottom", "rider_boots"});
}
