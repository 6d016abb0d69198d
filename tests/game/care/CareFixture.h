// Shared by the horse-care tests: RGBA fixtures, a dirt texture in the
// resource cache and a scripted horse with a customiser on the demo horse
// bank whose body mesh carries the name the dirt layer reads.
#pragma once

#include "custom/CustomFixture.h"
#include "engine/script/support/CompileSupport.h"

#include "engine/core/Factory.h"
#include "game/care/LayerTextureModifier.h"
#include "game/custom/Customizator.h"
#include "engine/render/ImageLoad.h"

#include <memory>
#include <string>

namespace
{
// A w x h RGBA bitmap of one colour.
inline eRef<eBitmap> rgba(int w, int h, unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    eRef<eBitmap> bm(new eBitmap(w, h, eBitmap::RGBA8));
    bm->clear(r, g, b, a);
    return bm;
}

inline unsigned char alphaAt(eBitmap* b, int x, int y)
{
    return b->getImage()[4 * (y * b->getWidth() + x) + 3];
}

// The dirt texture scripts name, in the resource cache: brown, opaque.
inline const char* dirtTextureName()
{
    if (!theFactory.find(eString("care\\dirt.tga"), &theFactory_loadBitmap))
    {
        eRef<eBitmap> b = rgba(32, 32, 110, 80, 50, 255);
        theFactory.addExternal(eString("care\\dirt.tga"), b.get(), &theFactory_loadBitmap);
    }
    return "care\\dirt.tga";
}

// The demo horse bank with its body mesh named as the grooming horse's.
inline const char* careHorseBank()
{
    // Under the demo horse's folder: the layers' pictures are named by it.
    static const char* const name = demoBankFolder(DEMO_BANK_HORSE);
    if (!theCustomisationManager.lookup(eString(name)))
    {
        eRef<eCustomizationBank> bank = makeDemoBank(DEMO_BANK_HORSE, 64);
        for (int p = 0; p < bank->parts.count; ++p)
            for (int g = 0; g < bank->parts[p]->groups.count; ++g)
                for (int m = 0; m < bank->parts[p]->groups[g]->meshes.count; ++m)
                {
                    eCustomizationMesh* mesh = bank->parts[p]->groups[g]->meshes[m];
                    if (mesh->name == "horse_body")
                        mesh->name = eString("Rivuz / new_body");
                }
        theCustomisationManager.addBank(bank.get(), eString(name));
    }
    return name;
}

// A scripted horse of a scene: the gadgets of the script text, begun, and
// the meshes given before that.
struct CareHorse
{
    eRef<eScene> scene = new eScene();
    eScene* kept = eScene::current();
    std::unique_ptr<CompiledScript> compiled;
    Actor* actor = nullptr;

    CareHorse(const std::string& gadgets, std::initializer_list<const char*> meshes)
    {
        scene->setAsCurrent();
        careHorseBank();
        dirtTextureName();
        compiled = std::make_unique<CompiledScript>("actor Horse {\n" + gadgets + "}\n");
        actor = compiled->actor.get();
        if (!actor)
            return;
        actor->setName(eString("horse"));
        for (const char* m : meshes)
            addMesh(actor, m);
        scene->attachChild(actor, -1);
    }
    ~CareHorse() { eScene::currentScene = kept; }
    // The fatal text of begin, or "<no fatal error>".
    std::string begin()
    {
        std::string fatal;
        testing::internal::CaptureStdout();
        fatal = FATAL_TEXT(actor->begin());
        testing::internal::GetCapturedStdout();
        return fatal;
    }
    template <class T>
    T* gadget()
    {
        return static_cast<T*>(actor->findGadget(&T::_TypeInfo));
    }
};

// The customiser and dirt layer of the grooming horse.
inline std::string dirtyHorseGadgets(const char* meshToMap = "Rivuz / new_")
{
    return std::string("  gadget eCustomizator look\n  gadget eLayerTextureModifier dirt\n") +
           "  prop look.bankName = \"characters/Rivuz\"\n" +
           "  prop dirt.textureName = \"care/dirt.tga\"\n" + "  prop dirt.meshToMap = \"" + meshToMap + "\"\n";
}
} // namespace
