/*
 * Puts a player test in front of the water bullet's collision check and falls back to that check
 * whenever no player is hit.
 */
#include "game/combat/projectiles/GloveBullet.h"

#include "engine/core/MathUtil.h"
#include "engine/scene/MPGame.h"
#include "engine/script/actor/Actor.h"

#include <cmath>

// The water bullet's handler serves it: the script interface is the same.
E_TYPE_IMPL(eGloveBullet, eWaterBullet, 0x3DE45EDF, TYPE_CLASS, eWaterBullet::handler, nullptr, 0)

void eGloveBullet::begin(Actor* a, State* s)
{
    eWaterBullet::begin(a, s);
    // A bad radius is only reported here; collisionCheck tests it again and then behaves as a
    // plain water bullet.
    if (!(radius > 0.0f))
        error("radius must be greater than 0 (is %g)", double(radius));
}

ePoint3 eGloveBullet::collisionCheck(ePoint3 from, ePoint3 delta)
{
    const float length = delta.length();
    // No move has no sub-steps: only the scene is tested.
    if (!active || !actor || !(length > 0.0f) || !(radius > 0.0f))
        return eWaterBullet::collisionCheck(from, delta);
    // With radius 40 a step may span 72, so a move of 100 is cut into 2 steps of 50. The loop runs
    // one step further, testing at 50, 100 and 150, which catches a player just beyond the end of
    // the move.
    int n = eFloatToInt(std::ceil(length / (1.8f * radius)));
    n = n < 1 ? 1 : (n > 3 ? 3 : n);
    const ePoint3 step = delta / float(n);
    const float reach = radius + 30.0f;
    Actor* shooter = eagle.get();
    ePoint3 c = from + ePoint3(0.0f, 0.0f, zOffset);
    for (int k = 1; k <= n + 1; ++k)
    {
        c = c + step;
        for (int i = theMPGame.numViewports - 1; i >= 0; --i)
        {
            Actor* player = theMPGame.getPlayer(i);
            if (!player || player == shooter || !player->isEnabled())
                continue;
            const ePoint3& a = player->worldSRP.position;
            const float dx = a.x - c.x, dy = a.y - c.y;
            if (std::sqrt(dx * dx + dy * dy) < reach && a.z - radius < c.z && c.z < a.z + 115.0f + radius)
            {
                // The first player found ends the check, so one call touches at most one player
                // and the scene test is skipped.
                actor->sendr(player, "touch", actor);
                sendDieNotify("actorContact");
                return delta;
            }
        }
    }
    return eWaterBullet::collisionCheck(from, delta);
}
