/*
 * Sets up emitter curves and clocks: cycle() goes through ramp() to give four global curves the
 * value 1 at both 0 and duration, then sets looping, lifetime, scale and an identity rotation.
 */
#include "shared/Emitters.h"

#include "game/fx/LinearCtrl.h"
#include "game/fx/ParticleEmiter.h"
#include "game/fx/PrtCtrl.h"

void ramp(eLinearCtrl& c, std::initializer_list<eLinearKey> keys)
{
    c.removeAllKeys();
    for (const eLinearKey& k : keys)
        c.addKey(k);
}

void cycle(eParticleEmiter* e, float duration, bool loop)
{
    for (eLinearCtrl* c : {&e->globalCtrl.curve0, &e->globalCtrl.alphaCurve, &e->globalCtrl.scaleCurve,
                           &e->globalCtrl.speedCurve})
        ramp(*c, {{0.0f, 1.0f}, {duration, 1.0f}});
    e->globalCtrl.loop = loop;
    e->globalCtrl.setLifetime(duration);
    e->scale = 1.0f;
    e->rotation = eQuat(0.0f, 0.0f, 0.0f, 1.0f);
}
