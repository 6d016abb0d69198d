// A scripted actor of the scene with a customiser on the boy's bank, for
// the screens that dress or switch the riders standing in a menu scene.
#pragma once

#include "engine/ui/UIScreenWorld.h"

#include "custom/CustomFixture.h"
#include "game/camera/Camera.h"
#include "game/custom/Customizator.h"

#include <memory>

namespace
{
// A scene actor dressed by a customiser of the boy's bank.
struct DressedActor
{
    std::unique_ptr<CompiledScript> compiled;
    Actor* actor = nullptr;
    eCustomizator* look = nullptr;
    DressedActor(eScene* scene, const std::string& name)
    {
        compiled = std::make_unique<CompiledScript>(
            "actor Slot {\n  gadget eCustomizator look\n  prop look.bankName = \"characters/Boy_avatar\"\n}\n");
        actor = compiled->actor.get();
        actor->setName(eString(name.c_str()));
        scene->attachChild(actor, -1);
        // The rider banks' elements are previewed through the model's cameras.
        for (const char* part : {"hair", "jacket", "Outfit.Top", "Outfit.Bottom", "boots"})
        {
            eCamera* c = new eCamera();
            c->setName(eString("C_") + part);
            actor->attachChild(c, -1);
        }
        std::string fatal;
        printedBy([&] { fatal = FATAL_TEXT(actor->begin()); });
        EXPECT_EQ(fatal, "<no fatal error>");
        look = static_cast<eCustomizator*>(actor->findGadget(&eCustomizator::_TypeInfo));
    }
};
} // namespace
