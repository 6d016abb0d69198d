// The pieces nearly every demo level stands on: the hero's start, the camera
// the level opens with, a directional light and a proxy that loads an
// object's script.
#pragma once

class eCamera;
class eDirectionalLight;
class eEnvironment;
class eGroup;
class eProxy;
class eTransform;
class ePoint3;
class ePoint4;

// Whether a new proxy's world place is set from its local one at once (its
// parents all stand at the origin) or left for the scene's first update.
enum class eWorldPlace
{
    Later,
    FromLocal
};

// The hero's start ("zun01") at `at` under world, which stands at the origin.
eProxy* addHeroStart(eGroup* world, const ePoint3& at);

// The camera the level opens with ("defaultCamera01"): at `position`,
// looking at `target`, fovX wide (radians).
eCamera* addDefaultCamera(eGroup* world, float fovX, const ePoint3& position, const ePoint3& target);

// A camera named `name` under parent, at `at` looking at lookAt, fovX wide
// (radians), its world place set at once; on a path controller that drives
// it unless onPath is false (a camera that stays where it is put).
eCamera* placedCamera(eGroup* parent, const char* name, const ePoint3& at, const ePoint3& lookAt, float fovX,
                      bool onPath = true);

// A directional light of no ambient part, lighting what lit holds.
eDirectionalLight* addDirectionalLight(eEnvironment* lit, const char* name, const ePoint3& direction,
                                       const ePoint4& diffuse);

// A proxy named `name` that loads the object archive "objects\<target>" (a
// prop, a tree) at `at` under parent.
eProxy* addGeoProxy(eGroup* parent, const char* name, const char* target, const ePoint3& at);

// A proxy named `name` that loads `script` as an object, at `at` under parent.
eProxy* addObjectProxy(eGroup* parent, const char* name, const char* script, const ePoint3& at,
                       eWorldPlace place = eWorldPlace::Later);

// A still bone named `name` under parent, at `at` in the parent's frame, its
// world place taken from its local one (the parent at the origin).
eTransform* addBone(eGroup* parent, const char* name, const ePoint3& at);
