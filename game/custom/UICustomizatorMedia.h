// eUICustomizatorMedia: what the customisation screens share for the whole
// run and must outlive any one screen: the off-screen render target whose 18
// bitmaps hold the preview pictures, and the colours of the seven rider
// skills (the outfit families), which the backpack and the scoreboard use
// too. One instance, theUICustomizatorMedia, is loaded and freed by the game
// application with its static media (never by a static initialiser); before
// load and after free it holds no target and answers black for every skill.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Object.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"

class eRenderToBitmapHelper;

class eUICustomizatorMedia : public eRefCounter
{
    E_TYPE(eUICustomizatorMedia)
public:
    enum
    {
        NUM_BITMAPS = 18,
        CONSOLE_SIZE = 128,
        DEFAULT_SIZE = 256
    };
    struct SkillColor
    {
        int skill;
        ePoint3 color; // red, green, blue in 0..1
    };

    eUICustomizatorMedia();
    ~eUICustomizatorMedia() override;
    int vhandler(eMsg* msg) override;

    // A new render target of 18 bitmaps (128 pixels square on the console
    // setting, 256 otherwise) and the seven skill colours, replacing what an
    // earlier load made.
    void load();
    void free();
    // Black for a skill not in the table.
    ePoint3 getColorForSkill(int skill) const;
    eRef<eRenderToBitmapHelper> getRenderToBitmapHelper() const;

private:
    eRef<eRenderToBitmapHelper> renderTarget;
    eArray<SkillColor> skillColors;
};

extern eUICustomizatorMedia theUICustomizatorMedia;
extern unsigned int eUICustomizatorMedia_ClassID;

// The game application's static media load and free it.
void installCustomizatorMedia();
