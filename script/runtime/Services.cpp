#include "script/runtime/Services.h"

// Each installer lives beside what it installs, in the file named.
void installCompilerTypes(); // CompilerHooks.cpp: the compiler's native member table and type model
void installScriptFeatures(); // script/compiler/ScriptFeatures.cpp: the compiler extracts a script's features
void installScriptLoading(); // script/compiler/ScriptLoad.cpp: actors and the compiler load scripts through the cache
void installGadgetLookup(); // GadgetLookup.cpp: gadgets find their actor and sibling gadgets
void installZoneLookup(); // ZoneLookup.cpp: zone sensors ask for actors of a script class
void installProxyActors(); // ProxyHooks.cpp: proxies load and launch script actors
void installActorCollision(); // Actor_collision.cpp: collision queries reach actors and their scripts
void installStaticPool(); // StaticPool.cpp: player slots, package gadgets and their restart
void installReplicationRecorder(); // Replicator.cpp: script messages are recorded for replay

void registerScriptRuntimeServices()
{
    installCompilerTypes();
    installScriptFeatures();
    installScriptLoading();
    installGadgetLookup();
    installZoneLookup();
    installProxyActors();
    installActorCollision();
    installStaticPool();
    installReplicationRecorder();
}
