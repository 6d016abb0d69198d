/*
 * Looks up command-line arguments in one constant table and prints that same table as the help
 * text. matches judges a single entry; optFind runs it over the table twice, first for whole names
 * and then for the longest prefix, and hands back a pointer into the table. optPrintHelp walks the
 * entries in table order, gets their value lists from optAccepted and the key list from
 * padKeymapPrint. The table is never written and needs no set-up call; the one thing that changes
 * is optAccepted's text buffer, which each thread has for itself. Nothing here acts on an option
 * or checks its value.
 */
#include "platform/options/options.h"

#include "platform/pad/keymap.h"

#include <cstring>
#include <string>
#include <strings.h>

#ifndef ENGINE_DEFAULT_DISC_DIR
// Has to be a string literal, quotes included, also when the build defines it: the "-disc=" entry
// joins it to the literal after it at compile time. With this default the help shows "disc (or
// $ENGINE_DISC)". In this file the text is only printed, not opened as a path.
#define ENGINE_DEFAULT_DISC_DIR "disc"
#endif

namespace
{
// Grouped by owner; --help prints the groups in this order. Names are written
// in lower case: every option but "-k..." reaches the engine lower-cased.
const optInfo kOptions[] = {
    // The host, before anything else starts.
    {"--help", "", nullptr, "", "print this list and exit (also -h)", "host", OPT_HOST, "--help"},
    {"-frames=", "N", nullptr, "0", "stop after N frames; 0 runs until the game is quit", "host", OPT_HOST, "-frames=5"},
    {"-sigint=", "WHAT", "quit|reset", "quit",
     "what Ctrl-C does: end the game (status 130) or press the reset button", "host", OPT_HOST, "-sigint=quit"},
    {"-disc=", "DIR", nullptr, ENGINE_DEFAULT_DISC_DIR " (or $ENGINE_DISC)",
     "the game disc: a folder whose media/ holds morlakin2.ini and the level files", "disc", OPT_HOST, "-disc=."},
    {"-savedir=", "DIR", nullptr,
     "$XDG_DATA_HOME/morlakin2; a headless run with -shots= or -frames= keeps no saves",
     "the folder of the save files", "save", OPT_HOST,
     "-savedir=saves"},
    {"-shots=", "DIR", nullptr, "off",
     "write shown frames as PNG files into DIR (made if missing; the game's earlier frames and panic.png there are "
     "removed)",
     "video", OPT_HOST, "-shots=shots"},
    {"-shotevery=", "N", nullptr, "1", "with -shots: every N-th frame (N at least 1)", "video", OPT_HOST,
     "-shotevery=2"},
    {"-shotframes=", "A,B,...", nullptr, "", "with -shots: exactly these frames", "video", OPT_HOST,
     "-shotframes=1,2"},
    {"-shotlevel=", "N", nullptr, "1",
     "with -shots: zlib's compression level of the PNG files, 0 (stored, about 0.9 MB a 640x480 frame) to 9 (the "
     "smallest, the slowest); 1, the fastest compression, makes about 130 KB; every level gives the same pixels",
     "video", OPT_HOST, "-shotlevel=0"},
    {"-realtime", "", nullptr, "off", "pace frames with the clock", "video", OPT_HOST, "-realtime"},
    {"-loadshots", "", nullptr, "off",
     "with -shots: also write the frames the loading screen shows while a level loads, as load_NNNNNN.png (they are "
     "not numbered with the game's frames)",
     "video", OPT_HOST, "-loadshots"},
    {"-gfxstats=", "FILE", nullptr, "off",
     "write one line per shown frame: the primitives, vertices and pixels the graphics layer drew", "video", OPT_HOST,
     "-gfxstats=stats.txt"},
    {"-gfxthreads=", "N", nullptr, "the cores the game may run on",
     "shade large primitives on N threads (1 to 16); frames are the same for any N", "video", OPT_HOST,
     "-gfxthreads=1"},
    {"-fixedtime", "", nullptr, "on",
     "the time base advances one video frame per frame and nothing waits (the default)", "video", OPT_HOST,
     "-fixedtime"},
    {"-tvformat=", "FORMAT", "ntsc|pal|mpal|eurgb60", "ntsc", "the television format", "video", OPT_HOST,
     "-tvformat=pal"},
    {"-scanmode=", "MODE", "progressive|interlace", "progressive", "the video scan mode", "video", OPT_HOST,
     "-scanmode=interlace"},
    {"-window", "", nullptr, "off",
     "play in a window: frames scaled with their shape kept, keyboard, mouse and gamepads as the remotes, sound on "
     "the audio device",
     "video", OPT_HOST, "-window"},
    {"-window=", "WxH", nullptr, "the picture's size", "play in a window of W x H pixels (resizable)", "video",
     OPT_HOST, "-window=1280x720"},
    {"-fullscreen", "", nullptr, "off", "play in a window that fills the screen", "video", OPT_HOST,
     "-fullscreen"},
    {"-noaudio", "", nullptr, "off", "with -window: no sound device", "audio", OPT_HOST, "-noaudio"},
    {"-testtone", "", nullptr, "off", "play 2 s of 1 kHz at -12 dBFS to the sound output at start", "audio",
     OPT_HOST, "-testtone"},
    {"-sclang=", "LANG", "ja|en|de|fr|es|it|nl", "en", "the console's language", "sysconf", OPT_HOST, "-sclang=de"},
    {"-scaspect=", "RATIO", "4:3|16:9", "4:3", "the console's screen shape", "sysconf", OPT_HOST, "-scaspect=16:9"},
    {"-scprogressive=", "ON", "on|off", "off", "the console's progressive-scan setting", "sysconf", OPT_HOST,
     "-scprogressive=on"},
    {"-sceurgb60=", "ON", "on|off", "off", "the console's EURGB60 setting", "sysconf", OPT_HOST, "-sceurgb60=on"},
    {"-scsound=", "MODE", "mono|stereo|surround", "stereo", "the console's sound mode", "sysconf", OPT_HOST,
     "-scsound=mono"},
    {"-wav=", "FILE", nullptr, "off", "write what plays to FILE (WAV, 16-bit stereo, 32 kHz)", "audio", OPT_HOST,
     "-wav=out.wav"},
    {"-pads=", "FILE", nullptr, "none",
     "remotes and Nunchuks from an input script (frame-stamped events, see platform/pad/pad.h)", "pad", OPT_HOST,
     ""},
    {"-keymap=", "FILE", nullptr, "$XDG_CONFIG_HOME/morlakin2/keys.ini",
     "the keys of the remote in a window (lines \"control = key, key\"; the map is printed below)", "pad",
     OPT_HOST, "-keymap=keys.ini"},

    // Desktop window options: on this console start-up replaces them before
    // the engine sees them.
    {"-maxfps=", "N", nullptr, "", "desktop option: no effect here", "start-up", OPT_EATEN, "-maxfps=30"},
    {"-w=", "N", nullptr, "", "desktop option: no effect here", "start-up", OPT_EATEN, "-w=640"},
    {"-h=", "N", nullptr, "", "desktop option: no effect here", "start-up", OPT_EATEN, "-h=480"},
    {"-x=", "N", nullptr, "", "desktop option: no effect here", "start-up", OPT_EATEN, "-x=0"},
    {"-y=", "N", nullptr, "", "desktop option: no effect here", "start-up", OPT_EATEN, "-y=0"},
    {"-z=", "N", nullptr, "", "desktop option: no effect here", "start-up", OPT_EATEN, "-z=0"},
    {"-center", "", nullptr, "", "desktop option: no effect here", "start-up", OPT_EATEN | OPT_PREFIX, "-center"},
    {"-win=", "N", nullptr, "", "desktop option: no effect here", "start-up", OPT_EATEN, "-win=1"},
    {"-fs=", "N", nullptr, "", "desktop option: no effect here", "start-up", OPT_EATEN, "-fs=1"},
    {"-rate=", "N", nullptr, "", "desktop option: no effect here", "start-up", OPT_EATEN, "-rate=60"},
    {"-wfs=", "N", nullptr, "", "desktop option: no effect here", "start-up", OPT_EATEN, "-wfs=1"},
    {"-bpp=", "N", nullptr, "", "desktop option: no effect here", "start-up", OPT_EATEN, "-bpp=32"},
    {"-scp", "", nullptr, "", "desktop option: no effect here", "start-up", OPT_EATEN | OPT_PREFIX, "-scp"},
    {"-nopb", "", nullptr, "", "desktop option: no effect here", "start-up", OPT_EATEN | OPT_PREFIX, "-nopb"},
    {"-aspect", "W:H", nullptr, "",
     "desktop option: no effect here (the screen shape comes from -scaspect=)", "start-up", OPT_EATEN | OPT_PREFIX,
     "-aspect=16:9"},
    {"-quality", "Q", nullptr, "", "desktop option: no effect here (so eGlobalSettings never sees -quality=)",
     "start-up", OPT_EATEN | OPT_PREFIX, "-quality=50"},
    {"-sample=", "N", nullptr, "", "desktop option: no effect here", "start-up", OPT_EATEN, "-sample=4"},
    {"-shownextparamsontitlebar", "", nullptr, "", "desktop option: no effect here", "start-up", OPT_EATEN,
     "-shownextparamsontitlebar"},

    // The application.
    {"-f", "", nullptr, "", "fast font: draw texts without the font's effects", "eApplication", 0, "-f"},
    {"-noproxy", "", nullptr, "", "do not replace proxies by the objects they name", "eApplication", 0, "-noproxy"},
    {"-ml", "", nullptr, "", "check memory for leaks", "eApplication", 0, "-ml"},
    {"-ml=0x", "ADDRESS", nullptr, "", "check memory for leaks and watch the block at ADDRESS (hex)", "eApplication",
     OPT_PREFIX, "-ml=0x1000"},
    {"-k", "X[=N]", nullptr, "", "set debug key X's toggle count (1, or N); not lower-cased", "eApplication",
     OPT_PREFIX, "-kx=2"},
    {"-p", "N", nullptr, "", "statistics plot mode N", "eApplication", OPT_PREFIX, "-p3"},
    {"-glevm=", "N", nullptr, "", "graphics evaluation mode (a number)", "eApplication", 0, "-glevm=1"},
    {"-nosound", "", nullptr, "", "no sound", "eApplication", 0, "-nosound"},
    {"-edv", "", nullptr, "", "dump visibility controllers (-ddv: do not)", "eApplication", 0, "-edv"},
    {"-ddv", "", nullptr, "", "do not dump visibility controllers", "eApplication", 0, "-ddv"},
    {"-edc", "", nullptr, "", "dump controllers", "eApplication", 0, "-edc"},
    {"-eds", "", nullptr, "", "dump actors' subtrees (-dds: do not)", "Actor", 0, "-eds"},
    {"-dds", "", nullptr, "", "do not dump actors' subtrees", "Actor", 0, "-dds"},
    {"-edx", "", nullptr, "", "dump transforms' positions (-ddx: do not)", "eApplication", 0, "-edx"},
    {"-ddx", "", nullptr, "", "do not dump transforms' positions", "eApplication", 0, "-ddx"},
    {"-edn", "", nullptr, "", "dump actors' scripts (-ddn: do not)", "Actor", 0, "-edn"},
    {"-ddn", "", nullptr, "", "do not dump actors' scripts", "Actor", 0, "-ddn"},
    {"-evrf", "", nullptr, "", "report remote file reads", "eApplication", 0, "-evrf"},
    {"-evlf", "", nullptr, "", "report local file reads", "eApplication", 0, "-evlf"},
    {"-evf", "[-geN]", nullptr, "", "report all file reads (-evf-geN: of N KiB or more)", "eApplication", OPT_PREFIX,
     "-evf-ge4"},
    {"-fdt=", "SECONDS", nullptr, "", "fixed frame time", "eApplication", 0, "-fdt=0.02"},
    {"-animspeed=", "F", nullptr, "1", "animation speed factor", "eApplication", 0, "-animspeed=0.5"},
    {"-net", "", nullptr, "", "network game, this machine hosting", "eApplication", 0, "-net"},
    {"-net=", "HOST[:PORT]", nullptr, "127.0.0.1",
     "network game with HOST ([IPV6HOST]:PORT for an IPv6 address; the port -netport= names by default)",
     "eApplication", 0, "-net=127.0.0.1"},
    {"-netport=", "PORT", nullptr, "27350", "UDP port a network server listens on and a client joins by default",
     "eApplication", 0, "-netport=27351"},
    {"-nethostonly", "", nullptr, "", "only the host restarts the scene, starts the match or changes the level",
     "eApplication", 0, "-nethostonly"},
    {"-dedicated", "", nullptr, "", "network game without a local view", "eApplication", 0, "-dedicated"},
    {"-logpkts", "", nullptr, "", "log network packets", "eApplication", 0, "-logpkts"},
    {"-record", "", nullptr, "", "record a network demo", "eApplication", 0, "-record"},
    {"-play", "", nullptr, "", "play a network demo", "eApplication", 0, "-play"},
    {"-write", "", nullptr, "", "write a played demo as pictures", "eApplication", 0, "-write"},
    {"-z", "DIGITS", nullptr, "", "trash modes, one digit each", "eApplication", OPT_PREFIX, "-z1"},
    {"-dvis", "", nullptr, "", "accepted and ignored", "eApplication", 0, "-dvis"},
    {"-automatic", "", nullptr, "", "accepted and ignored", "eApplication", 0, "-automatic"},
    {"-ad=", "MASKS", nullptr, "", "mark the actors the masks match for the animation dump", "Actor", 0, "-ad=Horse*"},
    {"-sd=", "MASKS", nullptr, "", "print the state changes of the actors the masks match (';' between masks: "
     "\"actor name\", file.def, ScriptClass; '*' and '?' wildcards)", "Actor", 0, "-sd=\"hero\""},
    {"-md=", "MASKS[:MSGS]", nullptr, "", "print the messages of the actors the masks match, but not the messages "
     "named after ':'", "Actor", 0, "-md=Horse*:update"},
    {"-memorytracker", "", nullptr, "off", "keep the memory tracker on", "eApplication", 0, "-memorytracker"},
    {"-memorytrackerwii", "", nullptr, "off", "keep the memory tracker on", "eApplication", 0,
     "-memorytrackerwii"},

    // The game application and the demo game.
    {"-start=", "NAME", nullptr, "", "start at the named start point", "eGameApplication", 0, "-start=a"},
    {"-np=", "N", "1..8", "1", "number of players", "eGameApplication", 0, "-np=2"},
    {"-mpgame", "", nullptr, "", "multi-player game", "eGameApplication", OPT_PREFIX, "-mpgame"},
    {"-mpc=", "N", "0|1", "0", "multi-player controller scheme", "eGameApplication", 0, "-mpc=1"},
    {"-usesinglempscript", "", nullptr, "", "one script for every player", "eGameApplication", OPT_PREFIX,
     "-usesinglempscript"},
    {"-donotlocalizelevelsnames", "", nullptr, "", "levels are shown by their disk names", "eLevelList", 0,
     "-donotlocalizelevelsnames"},
    {"-esg", "", nullptr, "", "save games on", "eLevelList", 0, "-esg"},
    {"-dsg", "", nullptr, "", "save games off", "eLevelList", 0, "-dsg"},
    {"-ssg", "", nullptr, "on", "save-game reports kept quiet", "eLevelList", 0, "-ssg"},
    {"-vsg", "", nullptr, "", "save-game reports shown", "eLevelList", 0, "-vsg"},
    {"-$=", "N", nullptr, "0", "the default count of item kind 0", "eLevelList", 0, "-$=25"},
    {"-c=", "N", nullptr, "0", "the default count of item kind 1", "eLevelList", 0, "-c=7"},
    {"-s=", "N", nullptr, "0", "the default count of item kind 2", "eLevelList", 0, "-s=3"},
    {"-c", "N", "0..8", "", "turns cheat N on", "eLevelList", OPT_PREFIX, "-c7"},
    // The game application.
    {"-debugfont", "", nullptr, "", "the debug menu draws its font panel", "eDod2Gamelet", 0, "-debugfont"},
    {"-lqt", "", nullptr, "", "low-quality textures", "eDod2Gamelet", 0, "-lqt"},
    {"-lqt64", "", nullptr, "", "accepted and ignored", "eDod2Gamelet", 0, "-lqt64"},
    {"-nomagic", "", nullptr, "", "accepted and ignored", "eDod2Gamelet", 0, "-nomagic"},
    {"-ss", "", nullptr, "", "a pad button holds the game frozen", "eDod2Gamelet", 0, "-ss"},
    {"-ms", "", nullptr, "", "statistics after each level load", "eDod2Gamelet", 0, "-ms"},
    {"-fc", "", nullptr, "", "free camera: the level is seen through the free observer", "eDod2Gamelet", 0, "-fc"},
    {"-loadtest", "", nullptr, "", "load every level in turn, then quit", "eDod2Gamelet", 0, "-loadtest"},
    {"-build", "", nullptr, "", "with -loadtest: write the loaded groups' streams", "eDod2Gamelet", 0, "-build"},
    {"-quit", "", nullptr, "", "quit after 101 frames", "eDod2Gamelet", 0, "-quit"},
    {"-quit=", "N", nullptr, "", "reload the level every 101 frames, quit the N-th time", "eDod2Gamelet", 0, "-quit=3"},
    {"-nohero", "", nullptr, "", "levels load without a hero", "eDod2Gamelet", 0, "-nohero"},
    {"-notrackers", "", nullptr, "", "accepted and ignored", "eDod2Gamelet", 0, "-notrackers"},
    {"-novs", "", nullptr, "", "accepted and ignored", "eDod2Gamelet", 0, "-novs"},
    {"-ql", "", nullptr, "", "quick-load on every restart", "eDod2Gamelet", 0, "-ql"},
    {"-ldd=", "SCRIPT", nullptr, "", "the hero script for every level", "eDod2Gamelet", 0, "-ldd=Hero"},
    {"-nols", "", nullptr, "", "accepted and ignored", "eDod2Gamelet", 0, "-nols"},
    {"-wx", "", nullptr, "", "warnings are fatal while a level loads", "eDod2Gamelet", 0, "-wx"},
    {"-dic", "", nullptr, "", "dump instance counts after each level load", "eDod2Gamelet", 0, "-dic"},
    {"-rt", "", nullptr, "", "accepted and ignored", "eDod2Gamelet", 0, "-rt"},
    {"-nofrst", "", nullptr, "", "accepted and ignored", "eDod2Gamelet", 0, "-nofrst"},
    {"-usesplitscreenonly", "", nullptr, "", "multi-player levels start no network host", "eDod2Gamelet", 0, "-usesplitscreenonly"},
    {"-nospvsmp", "", nullptr, "", "the load test stops after the single-player levels", "eDod2Gamelet", 0, "-nospvsmp"},
    {"-stream", "", nullptr, "", "levels read their group streams", "eDod2Gamelet", 0, "-stream"},
    {"-nonetmultiplayermenu", "", nullptr, "", "no network multi-player menu", "eDod2Gamelet", 0, "-nonetmultiplayermenu"},
    {"-usethesamelevelnamesformp", "", nullptr, "", "single-player levels are multi-player levels too", "eDod2Gamelet", 0, "-usethesamelevelnamesformp"},
    {"-skipnewgame", "", nullptr, "", "start past the first level", "eDod2Gamelet", 0, "-skipnewgame"},
    {"-rebuildlevel", "", nullptr, "", "always rebuild the level", "eDod2Gamelet", 0, "-rebuildlevel"},
    {"-loadoneoffourcharacters", "", nullptr, "", "the hero is one of four characters", "eDod2Gamelet", 0, "-loadoneoffourcharacters"},
    // The game's class.
    {"-mpseq=", "N", "1..8", "", "the meta game's multiplayer sequence with N players", "rOrezeRovidiv", 0, "-mpseq=2"},
    {"-drawframe", "", nullptr, "", "the television safe areas over every frame", "rOrezeRovidiv", 0, "-drawframe"},
    {"-unlockall", "", nullptr, "", "every level unlocked at each start of a game", "eMetaGame", 0, "-unlockall"},
    // The archive preview options.
    {"-plane", "", nullptr, "", "a checkerboard plane through the origin", "eAR", 0, "-plane"},
    {"-savetex", "", nullptr, "", "save the level's textures as TGA files in the save folder's \"textures\"", "eAR",
     0, "-savetex"},
    {"-tri", "", nullptr, "", "a huge flat checkerboard box below the level", "eAR", 0, "-tri"},
    {"-bgg", "", nullptr, "", "grey background", "eAR", 0, "-bgg"},
    {"-bgb", "", nullptr, "", "black background (wins over -bgg)", "eAR", 0, "-bgb"},
    {"-d", "", nullptr, "", "dump the scene tree after loading", "eAR", 0, "-d"},
    {"-dn", "", nullptr, "", "press key 0x55 after loading", "eAR", 0, "-dn"},
    {"-esl", "", nullptr, "", "an eye-space light that moves with the camera", "eAR", 0, "-esl"},
    {"-ga0", "", nullptr, "", "black global ambient", "eAR", 0, "-ga0"},
    {"-ga1", "", nullptr, "", "grey global ambient (wins over -ga0)", "eAR", 0, "-ga1"},
    {"-fluffy", "", nullptr, "", "accepted and ignored (start-up's stand-in for desktop options)", "eAR", 0,
     "-fluffy"},
    {"LEVEL", "", nullptr, "the options file's", "an argument without '-' names the level to load", "game", 0,
     "levels/demo.ar"},

    // Global settings.
    {"-easy", "", nullptr, "", "easy difficulty", "eGlobalSettings", OPT_PREFIX, "-easy"},
    {"-hard", "", nullptr, "", "hard difficulty", "eGlobalSettings", OPT_PREFIX, "-hard"},
    {"-pc", "", nullptr, "", "simulate the desktop platform", "eGlobalSettings", OPT_PREFIX, "-pc"},
    {"-wii", "", nullptr, "", "simulate this console", "eGlobalSettings", OPT_PREFIX, "-wii"},
    {"-ps2", "", nullptr, "", "simulate the older console", "eGlobalSettings", OPT_PREFIX, "-ps2"},
    {"-xbox", "", nullptr, "", "simulate the other console", "eGlobalSettings", OPT_PREFIX, "-xbox"},
    {"-quality=", "Q", "0..100", "", "graphics quality (replaced at start-up: see -quality)", "eGlobalSettings", 0,
     ""},
    {"-lefthanded", "", nullptr, "", "left-handed controls", "eGlobalSettings", OPT_PREFIX, "-lefthanded"},
    {"-usebuttons", "", nullptr, "", "button controls", "eGlobalSettings", OPT_PREFIX, "-usebuttons"},
    {"-low", "", nullptr, "", "low detail", "eGlobalSettings", OPT_PREFIX, "-low"},
    {"-useeb", "", nullptr, "", "archived bitmaps", "eGlobalSettings", 0, "-useeb"},
    {"-nolog", "", nullptr, "", "no logging", "eGlobalSettings", 0, "-nolog"},
    {"-demo", "", nullptr, "", "demo version", "eGlobalSettings", 0, "-demo"},
    {"-usa", "", nullptr, "", "American region", "eGlobalSettings", 0, "-usa"},
    {"-userpk", "", nullptr, "", "read files through the random-access package", "eGlobalSettings", 0, "-userpk"},
    {"-usezstr", "", nullptr, "", "read files through the compressed-stream package", "eGlobalSettings", 0,
     "-usezstr"},
    {"-nopadtrc", "", nullptr, "", "skip the controller checks", "eGlobalSettings", 0, "-nopadtrc"},
    {"-debugrtc", "", nullptr, "", "debug the real-time clock", "eGlobalSettings", 0, "-debugrtc"},

    // Texts.
    {"-ltl", "", nullptr, "", "link light tags", "eLang", 0, "-ltl"},
    {"-dut", "", nullptr, "", "dump unused text tags", "eLang", 0, "-dut"},
    {"-lang=", "CODE", nullptr, "the console's", "the texts' language (en, de...)", "eLang", 0, "-lang=en"},

    // Other classes that take options.
    {"-eslog", "", nullptr, "", "log the event system", "eEventSys", 0, "-eslog"},
    {"-noeslog", "", nullptr, "", "do not log the event system", "eEventSys", 0, "-noeslog"},
    {"-memstats=", "DIR", nullptr, "", "write memory statistics into DIR", "eMemoryTracker", 0, "-memstats=stats"},
    {"-textbounds=", "FILE", nullptr, "", "write where each line of text is drawn, a line a text a frame, into FILE",
     "eFont", OPT_HOST, "-textbounds=texts.txt"},
    {"-noxrefs", "", nullptr, "", "no cross-references between actors", "Actor", 0, "-noxrefs"},
    {"-lac", "", nullptr, "", "check light animations", "Anim", 0, "-lac"},
    {"-lua", "", nullptr, "", "list unreferenced animations", "Anim", 0, "-lua"},
    {"-lnrl", "", nullptr, "", "node references link by name", "NodeRefLinker", 0, "-lnrl"},
    {"-snrl", "", nullptr, "", "node references link by search", "NodeRefLinker", 0, "-snrl"},
    {"-bonrl", "", nullptr, "", "node references link both ways", "NodeRefLinker", 0, "-bonrl"},
    {"-novbr", "", nullptr, "", "no controller vibration", "eVibrate", 0, "-novbr"},
    {"-mute", "", nullptr, "", "every volume at 0: effects and music", "eMusicManager", 0, "-mute"},
    {"-nomusic", "", nullptr, "", "ask for no music (reported by the music manager; the music plays)",
     "eMusicManager", 0, "-nomusic"},
    {"-music", "", nullptr, "", "take back -nomusic", "eMusicManager", 0, "-music"},
    {"-n2c", "", nullptr, "", "check the distance to collision of generated navigation data (set; generation reads it)",
     "eNaviWorld", 0, "-n2c"},
    {"-setpf", "I=V", nullptr, "", "a new game starts with persistent float I (0..255) at V", "ePersistentFloatRef",
     OPT_PREFIX, "-setpf12=0.5"},
    {"-setpb", "I", nullptr, "", "a new game starts with persistent bool I (0..255) set", "ePersistentFloatRef",
     OPT_PREFIX, "-setpb7"},
    {"-uireload", "", nullptr, "", "reload every UI screen when the program regains focus", "eUIDrawer", 0,
     "-uireload"},
    {"-ied", "", nullptr, "", "UI editor aids: container extents and select areas", "eUIDrawer", 0, "-ied"},
    {"-nocover", "", nullptr, "", "draw what an opaque full-screen UI picture hides (the frames are the same)",
     "eUIDrawer", 0, "-nocover"},
    {"-nomx", "", nullptr, "", "no multi-transforms", "eMultiTransform", 0, "-nomx"},
    {"-nosv", "", nullptr, "", "no shadow volumes", "eShadowManager", 0, "-nosv"},
    {"-nofss", "", nullptr, "", "no full-screen sprites (the screen fader never draws)", "eFSSprite", 0, "-nofss"},
    {"-day", "", nullptr, "", "always midday: the day-time lights hold the middle of their curves",
     "eLightControl", 0, "-day"},
    {"-scatterrecords", "", nullptr, "",
     "each grass scatter that runs writes its result to the disc, where later loads of the same level read it",
     "eGrassScatter", 0, "-scatterrecords"},
    {"-lqae", "", nullptr, "", "half as many flakes in every weather field", "eSnow", 0, "-lqae"},
    {"-fp=", "DIST", nullptr, "the level's", "the game camera's far plane, when beyond its near plane", "eGameCamera",
     OPT_PREFIX, "-fp=50000"},
};

// Follows the table by itself when entries are added or removed. The division works only here,
// where kOptions is still an array; callers of optTable get a plain pointer and need this count to
// know where the table ends.
const int kCount = int(sizeof kOptions / sizeof kOptions[0]);

// Tests one entry against one argument. With exactOnly the argument must be the entry's whole
// name; without it, text may follow the name if the entry allows that. Neither way looks at what
// the following text says, so "-frames=abc" matches "-frames=" as well as "-frames=5" does. The
// argument must not be null; optFind checks that before it calls.
bool matches(const optInfo& o, const char* arg, bool exactOnly)
{
    // Names in the table must not be empty: with n at 0 the comparison below would accept any
    // argument, and the last test would read the character before the name.
    const size_t n = std::strlen(o.name);
    // The "LEVEL" entry is there for the help text only and describes an argument without a dash.
    // Without this test an argument spelled "level" would match it as if it were an option. The
    // test goes by the name, so renaming that entry means changing it here too.
    if (std::strcmp(o.name, "LEVEL") == 0)
        return false;
    // Compares just the first n characters and ignores case, so "-FRAMES=5" finds "-frames=". An
    // argument shorter than the name fails here, because its terminating zero differs from the
    // name's character. Once past this line the argument has at least n characters, which is what
    // makes reading arg[n] below valid.
    if (strncasecmp(arg, o.name, n) != 0)
        return false;
    // The argument ends where the name ends, so it is the whole name. This also takes a value
    // option with nothing after its '=': "-disc=" alone is an exact match with an empty value, and
    // the reader of the option has to deal with that.
    if (arg[n] == 0)
        return true;
    // From here on there is text after the name, which the exact pass does not accept.
    if (exactOnly)
        return false;
    // Text may follow a name that ends in '=' or an entry marked OPT_PREFIX. For "-frames=5", n is
    // 8 and name[7] is '=', so it matches; "-kx=2" matches "-k" through the flag. "-muted" does
    // not match "-mute": the name ends in 'e' and the entry has no flag, so a plain switch never
    // takes a longer word.
    return o.name[n - 1] == '=' || (o.flags & OPT_PREFIX);
}
} // namespace

// Gives direct access to the entries for code that walks them all. The array is static and
// constant, so the pointer stays good for the whole run and is not to be freed. The "LEVEL" entry
// is among them, although optFind never returns it.
const optInfo* optTable(int* count)
{
    // A caller that wants only the pointer may pass null.
    if (count)
        *count = kCount;
    return kOptions;
}

// Finds the entry that claims an argument; the argument is passed whole, value included. The
// result points into the static table, so it can be kept and compared by address. It tells which
// entry takes the argument, not that the value is well formed or among the accepted ones.
const optInfo* optFind(const char* arg)
{
    // matches reads the argument without a check of its own, so null has to be turned away here.
    if (!arg)
        return nullptr;
    // Whole names first. A hit has the argument's full length, so no prefix entry could be a
    // closer match: "-play" is found as itself, though "-p" is a prefix entry and would take it
    // too. The loop variable has to be a reference, or the address returned would be that of a
    // local copy instead of the table entry.
    for (const optInfo& o : kOptions)
        if (matches(o, arg, true))
            return &o;
    // The longest matching prefix: "-ml=0x" before "-ml", "-net=" before "-n".
    const optInfo* best = nullptr;
    // Several entries may claim the start of one argument, and the longest name is the most
    // specific. "-keymap=keys.ini" fits both "-k" (2 characters) and "-keymap=" (8), and the
    // second wins; "-c=7" goes to "-c=", while "-c7" is left to "-c". Because length decides,
    // entries can stand in any order in the table. Names of equal length would be the same name,
    // and the strict '>' then keeps the earlier one.
    for (const optInfo& o : kOptions)
        if (matches(o, arg, false) && (!best || std::strlen(o.name) > std::strlen(best->name)))
            best = &o;
    // Still null when no entry fits, as for "levels/demo.ar" or a bare "-h", which has no entry of
    // its own. Short prefix entries reach far: "-plane2" is not taken by the switch "-plane" but
    // does come back as "-p". Keep this in mind before adding another short name with OPT_PREFIX.
    return best;
}

// Builds the list from the entry's '|' text: "quit|reset" becomes "quit, reset", and a range such
// as "1..8" comes out unchanged. The name has to be spelled as in the table, with its '=' but
// without a value; "-sigint" or "-sigint=quit" gives "", only "-sigint=" gives the list. Case does
// not matter. The name must not be null.
const char* optAccepted(const char* name)
{
    // The buffer outlives the call so that its characters can be returned, and each thread has its
    // own so that two threads do not overwrite each other's text.
    static thread_local std::string text;
    // The buffer still holds the previous call's list; without this the new one would be added
    // behind it.
    text.clear();
    // The search does not stop at the first hit, so if two entries shared a name and both had a
    // list, the lists would run together with no comma between them. Both arms of the choice are
    // made into std::string because a two-character separator and a single character have no
    // common type otherwise.
    for (const optInfo& o : kOptions)
        if (strcasecmp(o.name, name) == 0 && o.accepted)
            for (const char* p = o.accepted; *p; ++p)
                text += *p == '|' ? std::string(", ") : std::string(1, *p);
    // The pointer is good until the next call in the same thread, so two results cannot be used in
    // one printf; copy the first if both are needed. For an unknown name, or one with no list, it
    // is an empty string and not null.
    return text.c_str();
}

// Compares the whole argument, so "-h=480", which belongs to the "-h=" entry, does not ask for
// help. "-H" and "--HELP" do, as case is ignored. This is the place that knows "-h"; in the table
// it appears only in the words of the "--help" entry. Null gives false.
bool optIsHelp(const char* arg)
{
    return arg && (strcasecmp(arg, "--help") == 0 || strcasecmp(arg, "-h") == 0);
}

// Writes the sections in the order of the code: usage, options, window keys, gamepads, the keys'
// use in the game. The option section comes wholly from the table, so a new entry shows up without
// a change here; the texts around it are fixed and have to be edited by hand.
void optPrintHelp(FILE* out, const char* program)
{
    // The program name is used only in the usage line, and null is replaced because "%s" must not
    // be given a null pointer.
    std::fprintf(out,
                 "Usage: %s [options] [LEVEL]\n"
                 "Options are matched without regard to case. An option nobody takes is warned about and the\n"
                 "game runs on. The options file on the disc (media/morlakin2.ini) may hold options too.\n",
                 program ? program : "game");
    // Owner of the entry printed last; null means that no heading has been printed yet.
    const char* group = nullptr;
    // Unlike matches, this loop does not leave out the "LEVEL" entry, so the help lists it with
    // the options, under the heading "game".
    for (const optInfo& o : kOptions)
    {
        // A heading is due when the owner differs from that of the entry just before; the null
        // test comes first so that strcmp is not called for the first entry without a group.
        // Entries share a heading only while they stand next to each other: "audio" is printed
        // before "-noaudio" and again before "-wav=", since the "sysconf" entries lie between. The
        // owners are compared as text because equal literals need not have the same address.
        if (!group || std::strcmp(group, o.owner) != 0)
        {
            group = o.owner;
            std::fprintf(out, "\n%s:\n", group);
        }
        // A fresh string for each entry, since the value's form may be added to it and the table
        // itself is constant.
        std::string form = o.name;
        // Shows the option the way it is typed. A name ending in '=' or marked OPT_PREFIX gets the
        // value's form directly behind it: "-frames=" and "N" give "-frames=N", "-k" and "X[=N]"
        // give "-kX[=N]". Any other name gets a space first. Switches have "" here and stay as
        // they are; value must be "" and not null, because its first character is read unchecked.
        if (o.value[0])
            form += (o.name[std::strlen(o.name) - 1] == '=' || (o.flags & OPT_PREFIX)) ? o.value
                                                                                       : std::string(" ") + o.value;
        // The column is as wide as the longest form in the table, "-usethesamelevelnamesformp"
        // with 26 characters. A longer one would not be cut but would push its help text out of
        // line, so widen the column when adding one. The line is left open for the two additions
        // below.
        std::fprintf(out, "  %-26s %s", form.c_str(), o.help);
        // Here null, not "", means that there is no list. The buffer optAccepted returns is
        // printed at once, before the next entry's call overwrites it. For "-sigint=" this adds ";
        // one of quit, reset".
        if (o.accepted)
            std::fprintf(out, "; one of %s", optAccepted(o.name));
        // Like value, def must be "" and not null when there is nothing to show. It is text for
        // the reader and may be a phrase, as in "the console's"; nothing here uses it to set an
        // option.
        if (o.def[0])
            std::fprintf(out, " (default: %s)", o.def);
        // Ends the entry's line whether or not the list and the default were added.
        std::fputc('\n', out);
    }
    // This text is itself the format string, as are the two long ones below, so a percent sign
    // added to any of them has to be written twice. The literals are joined without anything
    // between them, so each line of output needs its own "\n".
    std::fprintf(out,
                 "\nKeys in a window (channel 0; keys.ini or -keymap= replaces a control's keys, "
                 "one line \"control = key, key\" each):\n");
    // The key list comes from the keymap code and goes to the same stream, so the call has to stay
    // between its heading above and the mouse and gamepad text below.
    padKeymapPrint(out);
    // The gamepad layout is written out by hand and not read from the code that maps the devices,
    // so a change of that mapping has to be repeated here.
    std::fprintf(out,
                 "The mouse over the picture is the pointer. Gamepads (the first on channel 0, the next on 1 to 3):\n"
                 "  A, B, X, Y = A, B, 1, 2; Start, Back, Guide = +, -, Home; D-pad = the cross; left stick = the\n"
                 "  Nunchuk's stick; shoulders = Z, C; right stick = the pointer; triggers = shakes; a motion sensor\n"
                 "  = the remote's acceleration. With -pads= the input script plays and the devices are ignored.\n");
    // Names the default keys whatever the keymap holds, with the remote's button in brackets so
    // that a player who changed the keys can still find the control. Indentation and line breaks
    // are part of the text.
    std::fprintf(out,
                 "\nWhat the keys do in the game (the default keys, the remote's button in brackets):\n"
                 "  Menus          the mouse points, the left button or Space (A) chooses; Escape (HOME) opens\n"
                 "                 the HOME menu: return, reset, quit.\n"
                 "  Walking        W A S D (the stick) walk the hero on the course and in the yard; Left Ctrl\n"
                 "                 or the right button (B) lets go of the crate it pushes. In the gallery\n"
                 "                 Space (A) rings the bell.\n"
                 "  Riding         the Up and Down arrows (the cross) ride faster and slower (Up starts the\n"
                 "                 canter on the jumping course); A and D (the stick) steer.\n"
                 "  Jumping        Space (A) in front of an obstacle jumps (a hint asks for it); Down takes off\n"
                 "                 at once, ready or not.\n"
                 "  Dressage       the Up and Down arrows (the cross) change the pace; T and G (the remote's tip\n"
                 "                 flicked up and down) and V and B (the remote swung left and right) answer the\n"
                 "                 judge's figures.\n"
                 "  The popup      2 (2) stands the game still and shows the popup; 2 again plays on, the Right\n"
                 "                 arrow goes to the yard.\n");
}
