// The gallery is lit by the level's own light: a directional sun from the
// upper left, in an environment above the gallery. The meshes' vertex colours carry only the sky's share, the
// lighting channel's ambient term, so the sun's share comes from the light.
#include "levels/gallery/Lights.h"
#include "shared/SceneParts.h"

#include "engine/core/Log.h"
#include "engine/scene/Environment.h"

void addDemoLights(eGroup* world)
{
    eNode* gallery = world->getChild(eString("gallery"));
    if (!gallery)
        errorf("demo_builder: the level has no gallery to light.");
    eRef<eNode> keep = gallery;
    eEnvironment* env = new eEnvironment(eString("sunlight"));
    world->attachChild(env, -1);
    env->attachChild(gallery, -1);

    addDirectionalLight(env, "sun", ePoint3(0.4f, -0.5f, 0.77f) /* towards the sun */,
                        ePoint4(145.0f / 255.0f, 145.0f / 255.0f, 138.0f / 255.0f, 1.0f));
}
