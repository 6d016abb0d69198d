// The looker stands at the front left of the gallery, beside the spinner.
// Its script names the hero's base as its mesh and this list as its
// animations, so the game assembles it from the hero's clips; the list names
// them as the script's states do.
#include "levels/gallery/Looker.h"
#include "shared/DiscWriter.h"
#include "shared/SceneParts.h"

#include "engine/scene/Proxy.h"
#include "engine/scene/Transform.h"

#include <string>

void addDemoLooker(eGroup* world, eDiscWriter& disc)
{
    // The script's list "hero/looker" is read from hero/#pva/looker.pva.
    disc.copy("hero/#pva/looker.pva");

    addObjectProxy(world, "looker", "scripts/demo/looker.def", ePoint3(-6.6f, -7.4f, 0.0f));
}
