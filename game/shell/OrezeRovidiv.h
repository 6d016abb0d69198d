// rOrezeRovidiv: the application object the program runs, the game's thin
// layer over eDod2Gamelet. It adds the multiplayer sequence of the meta game
// ("-mpseq=N"), a debug overlay of the television safe areas over every
// frame ("-drawframe"), and after the proxies of a level the child actors
// that non-player actors' scripts name. create() builds it once every
// package of classes is registered.
#pragma once

#include "game/shell/Gamelet.h"

class rOrezeRovidiv : public eDod2Gamelet
{
    E_TYPE(rOrezeRovidiv)
public:
    rOrezeRovidiv() = default;
    ~rOrezeRovidiv() override = default;

    int parseOption(const eString& option) override;
    void startDummyMetaGame(bool multiplayer) override;
    void draw() override;
    void uploadProxies(unsigned int bits, bool flag) override;
    void loadStaticMedia() override { eDod2Gamelet::loadStaticMedia(); }
    void loadExtraPAK() override {}
    void onAutosave() override { eDod2Gamelet::onAutosave(); }
    void postLoadLevel() override { eDod2Gamelet::postLoadLevel(); }
    void giveMeAllItems() override {}
    // Every actor of the scene that is not a player gets the child actor its
    // script names; nothing below an actor is visited. The nodes visited.
    int uploadChildActors();

    int _mpSeqPlayers = 0;
    bool _drawSafetyFrames = false;

    // The meta game of the career system; nothing happens while unset.
    struct MetaGameHooks
    {
        void (*startSingleplayer)() = nullptr;
        void (*startMultiplayer)() = nullptr;
        void (*addPlayer)(const char16_t* name) = nullptr;
        int (*numLevels)() = nullptr;
        // Level 0 with empty names.
        void (*setFirstLevelEmpty)() = nullptr;
        void (*playMultiplayerSequence)() = nullptr;
    };
    static MetaGameHooks _MetaGame;
};

extern unsigned int rOrezeRovidiv_ClassID;

// The game's title and its default log file.
extern const char* const GAME_NAME_WINDOW_TITLE;
extern const char* const GAME_NAME_LOG_NAME;
