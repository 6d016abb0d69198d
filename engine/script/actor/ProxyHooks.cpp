// What proxy uploads need of script actors: loading an actor from its script
// path, its script, and the launch and restart passes.
#include "engine/scene/Proxy.h"
#include "engine/script/actor/Actor.h"

namespace {

Actor* actor(eNode* n)
{
    return static_cast<Actor*>(n);
}

} // namespace

void installProxyActors()
{
    eProxy::Hooks& h = eProxy::_Hooks;
    h.loadActor = [](const char* path) { return Actor::load(path); };
    h.scriptPath = [](eNode* n) { return actor(n)->scriptPath; };
    h.clearScriptPath = [](eNode* n) { actor(n)->scriptPath = eString(); };
    h.hasScript = [](eNode* n) { return actor(n)->getScript() != nullptr; };
    h.reloadScript = [](eNode* n) { actor(n)->reloadScript(); };
    h.launch = [](eNode* n) { actor(n)->launch(); };
    h.postRestart = [](eNode* n) { actor(n)->postRestart(); };
}
