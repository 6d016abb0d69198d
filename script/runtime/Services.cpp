#include "script/runtime/Services.h"

// Each installer lives beside what it installs, in the file named.
void installCompilerTypes(); // CompilerHooks.cpp: the compiler's native member table and type model
void installScriptFeatures(); // ScriptFeatures.cpp: the compiler extracts a script's features
void installScriptLoading(); // ScriptLoad.cpp: actors and the compiler load scripts through the cache
void installGadgetLookup(); // GadgetLookup.cpp: gadgets find their actor and sibling gadgets
void installZoneLookup(); // ZoneLookup.cpp: zone sensors ask for actors of a script class
void installProxyActors(); // ProxyHooks.cpp: proxies load and launch script actors
void installActorCollision(); // Actor_collision.cpp: collision queries reach actors and their scripts
void installModelReload(); // ModelSet.cpp: texture reloads reach the models' materials
void installStaticPool(); // StaticPool.cpp: player slots, package gadgets and their restart
void installScriptPackage(); // ScriptPackage.cpp: the script package's global gadgets
void installReplicationRecorder(); // Replicator.cpp: script messages are recorded for replay
void installVibrationSwitch(); // Vibrate.cpp: the input manager reads the vibration switch
void installStateDumper(); // StateDumper.cpp: reported actors' state changes reach the dumper

void registerScriptRuntimeServices()
{
    installCompilerTypes();
    installScriptFeatures();
    installScriptLoading();
    installGadgetLookup();
    installZoneLookup();
    installProxyActors();
    installActorCollision();
    installModelReload();
    installStaticPool();
    installScriptPackage();
    installReplicationRecorder();
    installVibrationSwitch();
    installStateDumper();
}
