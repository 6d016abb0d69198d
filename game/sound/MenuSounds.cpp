// The menu sounds of the UI screens: a screen loads its select and accept
// samples when it begins and asks for them on the scene's ambient emitter,
// where the sound engine plays them at full volume, normal pitch and centred.
#include "engine/core/FS.h"
#include "engine/core/Log.h"
#include "game/sound/SampleGCN.h"
#include "game/sound/SndEmiter.h"
#include "game/sound/SoundDeviceWii.h"
#include "engine/ui/UIRoot.h"

#include <strings.h>

namespace
{
// The cache's key of a sample name, and the file it is read from.
eString keyOf(const eString& name)
{
    eString key = name;
    key.replace('/', '\\');
    return key;
}

// A disc without the menu samples keeps its menus, silent: the screen's
// begin names the missing file instead of stopping the game.
void loadMenuSound(const eString& name)
{
    if (eSoundDevice::isNoSound)
        return;
    const eString file = addExt(keyOf(name), "dsp");
    if (!eFS::fileExists(file.c_str()))
    {
        warningf("menu sound '%s' not found", file.c_str());
        return;
    }
    createSmpl(name, false, false);
}

// Only a sample loaded by a screen's begin plays: nothing is read from the
// disc while the game runs.
void playMenuSound(eNode* node, const eString& name)
{
    eSndEmiter* emitter = dynamic_cast<eSndEmiter*>(node);
    if (!emitter || eSoundDevice::isNoSound)
        return;
    const eString key = keyOf(name);
    for (eSample* s : eSoundDevice::samples)
        if (strcasecmp(s->getName().c_str(), key.c_str()) == 0)
        {
            emitter->play(s, 1.0f, 1.0f, 0.0f, nullptr, nullptr);
            return;
        }
}
} // namespace

void installMenuSounds()
{
    eUIRoot::_LoadSound = &loadMenuSound;
    eUIRoot::_PlaySound = &playMenuSound;
}
