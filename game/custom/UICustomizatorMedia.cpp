/*
 * Holds one global set of preview bitmaps and skill colours and connects it to the gamelet.
 * installCustomizatorMedia puts two functions into the gamelet's hooks; those call load and free
 * on the global instance, so the install has to happen before the gamelet runs its hooks. Both
 * members stay empty until load fills them.
 */
#include "game/custom/UICustomizatorMedia.h"

#include "engine/app/GlobalSettings.h"
#include "engine/app/RenderToBitmap.h"
#include "game/shell/Gamelet.h"

E_TYPE_IMPL(eUICustomizatorMedia, eRefCounter, 0x0C0BEAC0, TYPE_CLASS, &eObject::handler, nullptr, 0)

eUICustomizatorMedia theUICustomizatorMedia;

namespace
{
const eUICustomizatorMedia::SkillColor kSkillColors[] = {
    {161, ePoint3(1.0f, 0.0f, 0.0f)}, // RIDER
    {162, ePoint3(1.0f, 0.5f, 0.0f)}, // TRAINER
    {167, ePoint3(1.0f, 1.0f, 0.0f)}, // JUMPER
    {165, ePoint3(0.0f, 1.0f, 0.0f)}, // REPORTER
    {164, ePoint3(0.0f, 0.0f, 1.0f)}, // COWBOY
    {166, ePoint3(0.5f, 0.0f, 1.0f)}, // BREEDER
    {163, ePoint3(1.0f, 0.0f, 1.0f)}, // CARETAKER
};
} // namespace

eUICustomizatorMedia::eUICustomizatorMedia() = default;
eUICustomizatorMedia::~eUICustomizatorMedia() = default;

int eUICustomizatorMedia::vhandler(eMsg* msg)
{
    return eObject::handler(this, msg);
}

void eUICustomizatorMedia::load()
{
    renderTarget = createRenderToBitmapHelper();
    const int size = theGlobalSettings.isWiiOrSim() ? CONSOLE_SIZE : DEFAULT_SIZE;
    renderTarget->create(NUM_BITMAPS, size, size);
    // Emptying first keeps a repeated load at seven entries; without it the table would grow to
    // fourteen.
    skillColors.empty();
    for (const SkillColor& c : kSkillColors)
        skillColors.add(c);
}

void eUICustomizatorMedia::free()
{
    renderTarget = nullptr;
    skillColors.empty();
}

ePoint3 eUICustomizatorMedia::getColorForSkill(int skill) const
{
    for (int i = 0; i < skillColors.count; ++i)
        if (skillColors[i].skill == skill)
            return skillColors[i].color;
    return ePoint3(0.0f, 0.0f, 0.0f);
}

// The caller gets a counted reference, so a helper it still holds outlives free, which only drops
// this object's own.
eRef<eRenderToBitmapHelper> eUICustomizatorMedia::getRenderToBitmapHelper() const
{
    return renderTarget;
}

void installCustomizatorMedia()
{
    eDod2Gamelet::_Hooks.loadCustomizatorMedia = [] { theUICustomizatorMedia.load(); };
    eDod2Gamelet::_Hooks.freeCustomizatorMedia = [] { theUICustomizatorMedia.free(); };
}
