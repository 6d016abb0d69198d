/*
 * Runs the built game as a separate process and collects what it leaves behind: pictures, a log,
 * sound and a list of drawn texts. A test usually writes its input with DemoPads, turns it into an
 * option, calls runDemo and then hands the filled DemoRun to the comparing functions. Helpers that
 * can fail return an empty string for success and otherwise a message, so a test can compare with
 * "" and show the reason. The sound and text readers take a file path and need no DemoRun.
 */
#include "support/DemoRun.h"

#include "support/FrameSupport.h"
#include "support/TestSupport.h"

#include "platform/pad/padLive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <utility>

#include <unistd.h>

// A missing log reads as an empty string.
std::string DemoRun::log() const
{
    std::ifstream in(dir + "/log.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const char* const kDemoNoLevel = "(no level)";

// On success run holds one picture for each entry of shots, in that order. After a failure it may
// be partly filled, but its folder is set, so the log can still be read.
std::string runDemo(const char* tag, const std::string& level, int frames, const std::vector<int>& shots,
                    const std::string& options, DemoRun& run)
{
    run = DemoRun{};
    run.dir = makeTempDir(tag);
    std::string opts = options;
    // Options may name the run's folder before it exists. The search goes on behind the inserted
    // path, so the path itself is never expanded again.
    for (size_t at = opts.find("{dir}"); at != std::string::npos; at = opts.find("{dir}", at + run.dir.size()))
        opts.replace(at, 5, run.dir);
    std::string list;
    for (const int s : shots)
        list += (list.empty() ? "" : ",") + std::to_string(s);
    std::string cmd = "'" + binaryDir() + "/main/game' -disc='" + binaryDir() + "/disc' -shots='" + run.dir +
                      "' -frames=" + std::to_string(frames);
    // A run that reads no shot back writes frame 0's alone: the shot folder
    // stays in use (its statistics, the headless rules that go with it)
    // without a file a frame.
    cmd += " -shotframes=" + (list.empty() ? std::string("0") : list);
    // Options go to the shell unquoted so that several can be given at once; a value with blanks
    // must bring its own quotes.
    if (!opts.empty())
        cmd += " " + opts;
    // The disc names no level, and the game would open on its start-up
    // pictures and title: a run without a level (or with a script alone)
    // plays the first level straight away.
    const bool script = level.size() > 4 && level.compare(level.size() - 4, 4, ".def") == 0;
    const bool none = level == kDemoNoLevel;
    // An empty level plays the gallery, "a.def" plays the gallery with that script after it,
    // another name plays that level alone, and kDemoNoLevel passes neither.
    if ((level.empty() || script) && !none)
        cmd += " levels/gallery";
    if (!level.empty() && !none)
        cmd += " '" + level + "'";
    cmd += " > '" + run.dir + "/log.txt' 2>&1";
    const int status = std::system(cmd.c_str());
    // Any status but zero is a failure, so a crash is reported as well as an error exit.
    if (status != 0)
        return "the game exited with " + std::to_string(status) + ", see " + run.dir + "/log.txt";
    for (const int s : shots)
    {
        char name[32];
        // Shot 7 is /frame_000007.png; the message below skips the slash.
        std::snprintf(name, sizeof name, "/frame_%06d.png", s);
        run.frames.emplace_back();
        if (!readPng(run.dir + name, run.frames.back(), run.w, run.h))
            return std::string("no shot ") + (name + 1) + " in " + run.dir;
    }
    return "";
}

// Overlapping finds count, as the search moves on by one character: "aa" is in "aaa" twice.
int countOf(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Returns the log lines that contain one of the marks, each line once however many marks it holds.
// Case matters, which is why some words are listed in two spellings.
std::string faultLines(const std::string& log, const std::vector<std::string>& more)
{
    std::vector<std::string> marks = {"WARNING", "Warning", "wody musi mieć", "is out of boundaty", " in RUNTIME.",
                                      "FATAL",   "ERROR",   "Error"};
    marks.insert(marks.end(), more.begin(), more.end());
    std::string out;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (std::any_of(marks.begin(), marks.end(),
                        [&](const std::string& m) { return line.find(m) != std::string::npos; }))
            out += line + "\n";
    return out;
}

std::string demoPadsOption(const char* tag, const std::string& lines)
{
    const std::string file = makeTempDir(tag) + "/pads.txt";
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // game is started.
    std::ofstream(file) << lines;
    return "-pads='" + file + "'";
}

// Lines may be added in any order of frames; text() sorts them.
void DemoPads::add(int frame, const std::string& what)
{
    lines.emplace_back(frame, what);
}

void DemoPads::pointer(int frame, float x, float y)
{
    char line[48];
    std::snprintf(line, sizeof line, "pointer %.4f %.4f", double(x), double(y));
    add(frame, line);
}

// The pointer rests on the spot for five frames before the button goes down, and the button is
// held for two: a click at 150 presses at 155 and releases at 157.
void DemoPads::click(int frame, float x, float y)
{
    pointer(frame, x, y);
    add(frame + 5, "press A");
    add(frame + 7, "release A");
}

void DemoPads::press(int frame, const char* button, int held)
{
    add(frame, std::string("press ") + button);
    add(frame + held, std::string("release ") + button);
}

// T and G play a flick, mirrored by sign. Other keys play a swing, to the positive side for B and
// to the negative side for the rest.
void DemoPads::gestureKey(int frame, char key)
{
    char line[64];
    if (key == 'T' || key == 'G')
        for (int age = 0; age < kPadFlickFrames; ++age)
        {
            // The angle turns the vector (0, -1, 0) about the x axis, so its length stays 1
            // throughout the flick.
            const float p = (key == 'T' ? 1.0f : -1.0f) * padFlickAngle(uint32_t(age));
            std::snprintf(line, sizeof line, "acc 0 %.5f %.5f", double(-std::cos(p)), double(std::sin(p)));
            add(frame + age, line);
        }
    else
        for (int age = 0; age <= kPadSwingFrames; ++age)
        {
            // The swing only adds to x while y stays at -1. Its loop includes the last age, one
            // sample more than the frame count.
            const float x = (key == 'B' ? 1.0f : -1.0f) * padSwingAcceleration(uint32_t(age));
            std::snprintf(line, sizeof line, "acc %.1f -1 0", double(x));
            add(frame + age, line);
        }
}

// The frames are a fixed timetable for the menus, counted from the start of the run. Each click
// must fall when its screen is ready, so a change in menu timing means moving these numbers.
void DemoPads::newRiderToHub()
{
    press(60, "A");
    click(150, -0.828f, -0.542f);
    click(270, -0.003f, 0.8875f);
    click(330, 0.4375f, 0.55f);
    // The doubled backslash puts a backslash and an n into the pad file, so the entry stays on one
    // line there.
    add(360, "text Rosa\\n");
    click(565, -0.461f, -0.848f);
    click(605, -0.7825f, 0.848f);
}

// Opens like the new rider's path, with the same press at 60 and click at 150, then goes straight
// to the last button.
void DemoPads::loadFirstRiderToHub()
{
    press(60, "A");
    click(150, -0.828f, -0.542f);
    click(330, -0.003f, 0.8875f);
    // The click at 330 is released at 337, so the pointer leaves only after it is complete.
    add(345, "pointer off");
}

// Turns layout units, 597.33 by 448, into the pointer's range of -1 to 1. The point (571, 186.5)
// becomes about (0.912, -0.167).
void DemoPads::layoutPointer(int frame, float ux, float uy)
{
    pointer(frame, 2.0f * ux / 597.33f - 1.0f, 2.0f * uy / 448.0f - 1.0f);
}

// door is the frame at which the button goes down. It is held for 35 frames, and the pointer
// returns only at door + 150.
void DemoPads::openTheYardsBrushes(int door)
{
    press(door, "2", 35);
    add(door + 36, "pointer off");
    layoutPointer(door + 150, 78.0f, 385.0f);
    press(door + 153, "A");
}

// Drags the brush to a layout position and returns the frame of the last move. With frame = 100
// the button goes down at 103, the moves run from 105 to 128, and 128 is returned; the release
// follows at 131 and the pointer goes off at 138, so a caller must leave room for both.
int DemoPads::brushOnto(int frame, float x, float y)
{
    const float brush[2] = {571.0f, 186.5f};
    // Three legs: along y to 90, across at that height, then along y to the target.
    const float path[4][2] = {{brush[0], brush[1]}, {brush[0], 90.0f}, {x, 90.0f}, {x, y}};
    const int steps[3] = {6, 12, 6};
    int f = frame;
    layoutPointer(f, brush[0], brush[1]);
    add(f + 3, "press A");
    f += 4;
    for (int leg = 0; leg < 3; ++leg)
        for (int i = 1; i <= steps[leg]; ++i)
        {
            // i starts at 1 and ends at the step count, so each leg finishes exactly on its corner
            // and no corner is sent twice.
            const float t = float(i) / float(steps[leg]);
            layoutPointer(++f, path[leg][0] + (path[leg + 1][0] - path[leg][0]) * t,
                          path[leg][1] + (path[leg + 1][1] - path[leg][1]) * t);
        }
    add(f + 3, "release A");
    add(f + 10, "pointer off");
    return f;
}

std::string DemoPads::text() const
{
    std::vector<std::pair<int, std::string>> sorted = lines;
    // The sort must be stable: lines of the same frame keep the order in which they were added.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string out;
    for (const auto& l : sorted)
        out += std::to_string(l.first) + " 0 " + l.second + "\n";
    return out;
}

// Returns the first step that the log lacks, or an empty string. Each search starts where the step
// before was found, so a step that occurs only earlier in the log counts as missing.
std::string missingStep(const std::string& log, const std::vector<const char*>& steps)
{
    size_t at = 0;
    for (const char* step : steps)
    {
        at = log.find(step, at);
        if (at == std::string::npos)
            return step;
    }
    return "";
}

std::string addDemoShot(DemoRun& run, const std::string& file)
{
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    if (!readPng(run.dir + "/" + file, rgb, w, h))
        return "no picture " + file + " in " + run.dir;
    // Pictures of one run share a single width and height, so one of another size is refused and
    // the run stays as it was.
    if (!run.frames.empty() && (w != run.w || h != run.h))
        return file + " is " + std::to_string(w) + "x" + std::to_string(h) + ", the shots " + std::to_string(run.w) +
               "x" + std::to_string(run.h);
    run.w = w;
    run.h = h;
    run.frames.push_back(std::move(rgb));
    return "";
}

void expectSameShots(const DemoRun& first, const DemoRun& second)
{
    // The loop below indexes both lists, so the counts must agree. A failed ASSERT leaves this
    // function only; the caller goes on.
    ASSERT_EQ(first.frames.size(), second.frames.size());
    EXPECT_TRUE(first.w == second.w && first.h == second.h)
        << first.w << "x" << first.h << " against " << second.w << "x" << second.h;
    for (size_t k = 0; k < first.frames.size(); ++k)
        EXPECT_EQ(first.frames[k], second.frames[k]) << "shot " << k << ": the two runs differ";
}

void expectDemoReference(const DemoRun& run, size_t k, const std::string& reference, const std::string& dataDir,
                         const std::string& actual)
{
    // Stops before the index is used when the run has too few pictures.
    ASSERT_LT(k, run.frames.size()) << reference;
    EXPECT_EQ(compareRgb(run.frames[k], run.w, run.h, sourceDir() + "/" + dataDir + "/" + reference + ".png",
                         binaryDir() + "/" + (actual.empty() ? reference + "_actual" : actual) + ".png"),
              "")
        << reference;
}

void expectDemoFrames(const DemoRun& first, const DemoRun& second, const std::vector<std::string>& references,
                      const std::string& dataDir)
{
    ASSERT_EQ(first.frames.size(), references.size());
    // Only the first run is held against the references; this comparison covers the second.
    expectSameShots(first, second);
    for (size_t k = 0; k < references.size(); ++k)
        expectDemoReference(first, k, references[k], dataDir);
}

// Gives the loudest sample of each tenth of a second, both channels together. The file must have a
// 44-byte header and 16-bit stereo at 32000 Hz: 3200 pairs of 4 bytes make a tenth. An incomplete
// tenth at the end is left out.
std::vector<int> wavPeaksPerTenth(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    constexpr size_t tenth = 3200 * 4;
    std::vector<int> peaks;
    for (size_t at = 44; at + tenth <= bytes.size(); at += tenth)
    {
        int peak = 0;
        for (size_t i = at; i < at + tenth; i += 2)
        {
            int16_t v;
            std::memcpy(&v, &bytes[i], 2);
            // Negated as an int, because 32768, the opposite of the lowest sample, does not fit 16
            // bits.
            peak = std::max(peak, v < 0 ? -int(v) : int(v));
        }
        peaks.push_back(peak);
    }
    return peaks;
}

std::vector<int16_t> wavLeftChannel(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    const std::vector<unsigned char> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<int16_t> left;
    // Steps over whole pairs and takes the first two bytes, low byte first. The bytes are unsigned
    // so that a low byte above 127 does not disturb the high one.
    for (size_t at = 44; at + 4 <= b.size(); at += 4)
        left.push_back(int16_t(b[at] | b[at + 1] << 8));
    return left;
}

// Measures how strong one frequency is in a stretch of samples, by the Goertzel method. It is most
// exact when the stretch holds whole cycles: 3200 samples at 1000 Hz are 100 of them. Samples past
// the end add nothing, though the result is still divided by count.
double toneAmplitude(const std::vector<int16_t>& x, size_t at, size_t count, double hz)
{
    const double c = 2.0 * std::cos(6.283185307179586 * hz / 32000.0);
    double s1 = 0, s2 = 0;
    for (size_t i = at; i < at + count && i < x.size(); ++i)
    {
        const double s = x[i] + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    // Scaled so that a pure sine gives its own peak value. Rounding can push the sum slightly
    // below zero, which the square root must not see.
    return 2.0 * std::sqrt(std::fmax(0.0, s1 * s1 + s2 * s2 - c * s1 * s2)) / double(count);
}

// Checks a log of drawn texts against a 640 by 480 picture and returns the offending lines, each
// with its reason. Texts that start with an entry of scrolling may leave the picture sideways, but
// not at the top or bottom.
std::string textsOutOfThePicture(const std::string& path, float minHeight, const std::vector<std::string>& scrolling)
{
    std::ifstream in(path);
    if (!in)
        return "no text log " + path;
    std::string line, out;
    int lines = 0, reported = 0;
    // A panel that opens by growing (or closes by shrinking) draws its text
    // small for a few frames: a text is too small when it stays so for
    // longer than a quarter of a second.
    const unsigned kGrowingFrames = 15;
    struct Small
    {
        unsigned last = 0, streak = 0;
    };
    std::map<std::string, Small> small;
    while (std::getline(in, line))
    {
        ++lines;
        unsigned frame = 0;
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0, h = 0, a = 0;
        int used = 0;
        // Seven numbers are required; %n is not counted by sscanf and tells where the text begins.
        if (std::sscanf(line.c_str(), "%u %f %f %f %f %f %f %n", &frame, &x0, &y0, &x1, &y1, &h, &a, &used) < 7)
            return "unreadable line " + std::to_string(lines) + " of " + path + ": " + line;
        const std::string text = line.substr(size_t(used));
        bool scrolls = false;
        // Logged texts start with a quotation mark, so it is put before the prefix.
        for (const std::string& s : scrolling)
            scrolls = scrolls || text.compare(0, s.size() + 1, "\"" + s) == 0;
        const bool sideways = x0 < 0.0f || x1 > 640.0f;
        const bool outside = y0 < 0.0f || y1 > 480.0f || (sideways && !scrolls);
        bool tooSmall = false;
        if (h < minHeight)
        {
            Small& k = small[text];
            // Counts frames in a row, so a text drawn twice in one frame counts once and a gap
            // starts again at 1. Small from frame 10 on, a text reaches 16 at frame 25 and is
            // reported from there.
            k.streak = k.streak > 0 && frame <= k.last + 1 ? k.streak + (frame == k.last ? 0 : 1) : 1;
            k.last = frame;
            tooSmall = k.streak > kGrowingFrames;
        }
        else
            small.erase(text);
        // The count rises only for faulty lines, and only the first 20 are listed.
        if ((outside || tooSmall) && reported++ < 20)
            out += line + (outside ? "  (outside the picture)\n" : "  (too small to read)\n");
    }
    // An empty log is a failure too, as otherwise a run that drew no text would pass.
    if (lines == 0)
        return "empty text log " + path;
    return out;
}

// The process number and the tag keep tests that run side by side apart.
std::string textBoundsPath(const char* tag)
{
    // Capitals in the path: the game takes it as given.
    const std::string path = "/tmp/TextBounds-" + std::to_string(long(getpid())) + "-" + tag + ".txt";
    // Removes a file left by an earlier process with the same number, so that old lines are not
    // taken for this run's.
    std::remove(path.c_str());
    return path;
}
