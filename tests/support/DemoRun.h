// The game run on the demo disc the way the demo tests run it: a level, a
// number of frames, the frames it shoots, and the options a test adds (an
// input script, a sound file). The shots are read back as RGB pictures and
// compared with the references kept beside the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct DemoRun
{
    std::string dir;                                // the run's folder: its shots and log.txt
    std::vector<std::vector<unsigned char>> frames; // one RGB picture a shot, in the order asked
    int w = 0, h = 0;

    std::string log() const; // what the game printed
};

// Runs main/game on the built disc: `level` as it is passed on the command
// line (for example "levels\\trails"; empty for the disc's first level),
// `frames` frames, a PNG shot at each of `shots` (with none, frame 0's
// alone, not read back). `options` is added as it
// stands; "{dir}" in it becomes the run's folder (so a test can ask for
// "-wav='{dir}/out.wav'"). `tag` names the folder under the temporary
// directory. Returns "" or what failed (the exit status, a missing shot).
std::string runDemo(const char* tag, const std::string& level, int frames, const std::vector<int>& shots,
                    const std::string& options, DemoRun& run);
// As a level: the command line names none, as when a player starts the game
// (a network client, say, which plays the server's level).
extern const char* const kDemoNoLevel;

// How many times `what` stands in text (a run's log, for example).
int countOf(const std::string& text, const std::string& what);

// The lines of a run's log that report a fault the game played on through:
// a warning ("WARNING", "Warning", and the warnings that say neither: of a
// water material short of maps, of an agents' target off the navigation
// meshes), a file read after its level had loaded ("... in RUNTIME."), an
// error ("FATAL", "ERROR", "Error"), or one of `more` (an error whose report
// has no such word). "" when there is none.
std::string faultLines(const std::string& log, const std::vector<std::string>& more = {});

// Writes the input script `lines` (one "frame pad action ..." event a line)
// to a folder of its own, named by `tag`, and returns the option that plays
// it: "-pads='<file>'".
std::string demoPadsOption(const char* tag, const std::string& lines);

// An input script built event by event for the first remote ("frame 0
// action" lines), in any order, written out in frame order for
// demoPadsOption.
struct DemoPads
{
    std::vector<std::pair<int, std::string>> lines;

    void add(int frame, const std::string& what);
    // The pointer at (x, y): -1 to 1 across the picture, y down.
    void pointer(int frame, float x, float y);
    // The pointer there, and A pressed five frames later for two.
    void click(int frame, float x, float y);
    void press(int frame, const char* button, int held = 2);
    // The remote moved from `frame` on as the window's gesture key `key`
    // moves it: 'T' and 'G' flick its tip up and down, 'V' and 'B' swing it
    // to the left and to the right (platform/pad/padLive.h).
    void gestureKey(int frame, char key);
    // The front end's ways to the hub, over the gallery: A leaves the
    // title at frame 60 and "New game" opens the stands; the first stand's
    // "New game" makes a rider there, named "Rosa" on the name keyboard,
    // dressed by "Random" and saved by OK into the first slot, and the hub
    // opens some hundred frames after frame 605 (newRiderToHub); or the
    // first stand's "Load" loads her game into the hub from frame 330 and
    // the pointer goes (loadFirstRiderToHub).
    void newRiderToHub();
    void loadFirstRiderToHub();
    // The pointer at (ux, uy) of a layout of 597 x 448 units over the
    // picture (the grooming yard's, for example).
    void layoutPointer(int frame, float ux, float uy);
    // On the hub, button 2 held opens the stable door; in the yard "brush"
    // opens the brushes.
    void openTheYardsBrushes(int door);
    // In the yard with its brushes open: the brush taken from its icon,
    // carried up over the horse and down onto the spot at (x, y) of the
    // layout, and let go there. Returns the frame after the last move.
    int brushOnto(int frame, float x, float y);
    std::string text() const;
};

// Where each of `steps` stands in `log`, in order: "" or the first one
// missing.
std::string missingStep(const std::string& log, const std::vector<const char*>& steps);

// Reads another picture the run wrote into its folder (`file`, for example
// "load_000000.png" of "-loadshots") and adds it after the shots. Returns ""
// or what failed.
std::string addDemoShot(DemoRun& run, const std::string& file);

// Two runs of the same input give the same shots, of the same size.
void expectSameShots(const DemoRun& first, const DemoRun& second);

// The run's shot k equals the reference `<dataDir>/<reference>.png` (dataDir
// relative to the source folder, for example "tests/engine/scene/data"). A mismatch
// writes the picture to `<binary dir>/<actual>.png`, by default
// `<reference>_actual.png`; tests that compare several runs with one
// reference name each their own.
void expectDemoReference(const DemoRun& run, size_t k, const std::string& reference, const std::string& dataDir,
                         const std::string& actual = "");

// Two runs of the same input give the same shots, and the first run's shots
// equal the references `<dataDir>/<references[k]>.png`, as above.
void expectDemoFrames(const DemoRun& first, const DemoRun& second, const std::vector<std::string>& references,
                      const std::string& dataDir);

// The game's "-wav" file (16-bit stereo at 32 kHz after a 44-byte header):
// the loudest sample of each whole tenth of a second, both channels.
std::vector<int> wavPeaksPerTenth(const std::string& path);

// The "-wav" file's left channel, one sample a frame.
std::vector<int16_t> wavLeftChannel(const std::string& path);

// The amplitude of one frequency (Hz, samples at 32 kHz) over count samples
// of x from at (a Goertzel filter); samples past the end count as none.
double toneAmplitude(const std::vector<int16_t>& x, size_t at, size_t count, double hz);

// Reads a run's "-textbounds" log (one line a text a frame: frame, the box
// x0 y0 x1 y1 in pixels of the 640 x 480 picture, the tallest glyph's height,
// the opacity and the quoted text) and returns a line for each text drawn
// outside the picture or with glyphs lower than minHeight pixels for more
// than a quarter of a second in a row (a panel growing open); "" when
// all are inside and big enough. Texts that start with one of `scrolling`
// (a ticker's news) may run out sideways, not up or down. An empty or
// missing log is reported too.
std::string textsOutOfThePicture(const std::string& path, float minHeight,
                                 const std::vector<std::string>& scrolling = {});

// A path for a run's "-textbounds" log, named by `tag`, with capital letters
// in it (the option takes its path as given). An earlier file there is
// removed.
std::string textBoundsPath(const char* tag);
