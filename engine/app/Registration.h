// Package registration. Every class of the engine is linked whole and
// registers its own class record at load time; what these functions add is
// the rest of each package's start-up: the tables every checksum and angle
// needs, the package's global gadgets in the static pool and its file
// handlers. Each runs its work once; later calls return 0 and do nothing.
#pragma once

class Gadget;

// The sum of the class ids of the engine's named classes present in the
// program on the first call; 0 afterwards.
unsigned int engineRegistration();
// The same for the game's classes and its global gadgets.
unsigned int gameRegistration();
// The optional engine packages: menus, navigation map and mesh, particles.
void usingEngine();
// The AI package: the sum of its class ids on the first call, 0 afterwards
// (0 too while the package is not installed).
unsigned int aiRegistration();
// The horse game's package: the same for its classes and its global gadgets.
unsigned int horseRegistration();

// The named classes of each package, in registration order.
extern const char* const kEngineClassNames[65];
extern const char* const kGameClassNames[69];
extern const char* const kHorseClassNames[58];

// What the registrations need of the modules above the application layer;
// each hook may be unset, and its step then does nothing.
struct ePackageHooks
{
    // The static pool's registration of a global gadget.
    int (*registerGadget)(const char* name, Gadget* gadget) = nullptr;
    void (*sulRegistration)() = nullptr;
    void (*soundRegistration)() = nullptr;
    void (*menuRegistration)() = nullptr;
    void (*navimapRegistration)() = nullptr;
    void (*navimeshRegistration)() = nullptr;
    void (*particleRegistration)() = nullptr;
    unsigned int (*aiRegistration)() = nullptr;
    // The flow diagrams' file type (the start-up stage vfdRegistration).
    void (*vfdRegistration)() = nullptr;
    // The game's global gadgets, registered by gameRegistration in this
    // order when installed.
    Gadget* slowMotionCtrl = nullptr;
    Gadget* objectThrowerPool = nullptr;
    // The level changer ("theLevelChanger"), which the AI package's
    // registration puts into the static pool after the group manager.
    Gadget* levelChanger = nullptr;

    // The engine's global gadgets that live in the modules above, installed
    // by them; engineRegistration gives each its slot in the fixed order,
    // and one not installed takes none.
    Gadget* meshInstanceMgr = nullptr;
    Gadget* nodeActions = nullptr;
    // Makes the save device at its start-up stage (createMemoryCard), which
    // keeps it in memoryCard (the device itself, not a hook).
    Gadget* (*newMemoryCard)() = nullptr;
    Gadget* memoryCard = nullptr;
    Gadget* autosaver = nullptr;
    Gadget* game = nullptr;
    Gadget* math = nullptr;
    // The high-score table, which the UI package registers first.
    Gadget* hof = nullptr;

    // The horse game's global gadgets, registered by horseRegistration in
    // this order when installed.
    Gadget* aaManager = nullptr;
    Gadget* metaGame = nullptr;
    Gadget* resultsManager = nullptr;
    Gadget* quizManager = nullptr;
    Gadget* missionManager = nullptr;
    Gadget* questTracker = nullptr;
    Gadget* uiIconManager = nullptr;
};
extern ePackageHooks thePackageHooks;
