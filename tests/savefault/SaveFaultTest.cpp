// The game's saves against a failing save folder, run as the game runs: a
// shim loaded into the game (save_fault_shim.c) counts every call the game
// makes on its save folder and fails one, or ends the game there as a power
// cut would. At every call of a run with saves, and at random calls of a
// run with many, the next start must find the last good save and load it:
// the old save byte for byte or a new one whole, never a lost or half one.
// A slot that cannot be read at all is kept: the game says so and does not
// save over it; so is one that is read and refused as damaged, until the
// player says yes to the question the game asks.
#include "game/shell/SaveGame.h"
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <link.h>
#include <random>
#include <sys/wait.h>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

namespace
{
// The workers below make folders at once: the list of folders to remove
// is kept one at a time.
std::string tempDir(const std::string& tag)
{
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    return makeTempDir(tag.c_str());
}

std::vector<unsigned char> bytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The sanitizer runtime must come first in the list of preloaded libraries:
// it is found among the test program's own.
std::string sanitizerRuntime()
{
    std::string found;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "/libasan.so"))
                *static_cast<std::string*>(out) = info->dlpi_name;
            return 0;
        },
        &found);
    return found;
}

// The environment the shim reads, for one run of the game.
struct Fault
{
    long at = 0;           // the call that faults, from 1; 0 counts only
    const char* action = "stop";
    const char* eioFile = nullptr; // reads of this file fail
};

// Runs the game on the demo disc with the save folder `saves`, its input
// from `pads` and `frames` frames, under the shim; the run's log, and in
// calls how many save-folder calls it made. status is the shell's status of
// the game (86 when the shim ended it).
struct Outcome
{
    int status = -1;
    long calls = 0;
    std::string log;
};

Outcome runUnderShim(const std::string& saves, const std::string& pads, int frames, const Fault& fault,
                     const std::string& options = "")
{
    static std::atomic<int> serial{0};
    const std::string dir = tempDir("savefault" + std::to_string(++serial));
    const std::string count = dir + "/calls.txt";
    std::string preload = SAVE_FAULT_SHIM;
    const std::string asan = sanitizerRuntime();
    if (!asan.empty())
        preload = asan + " " + preload;
    std::string env = "SAVE_FAULT_DIR='" + saves + "' SAVE_FAULT_COUNT='" + count + "' SAVE_FAULT_AT=" +
                      std::to_string(fault.at) + " SAVE_FAULT_ACTION=" + fault.action + " LD_PRELOAD='" + preload +
                      "'";
    if (fault.eioFile)
        env += std::string(" SAVE_FAULT_EIO=") + fault.eioFile;
    // A game the shim ends at once leaves what it allocated: no leak report.
    const char* asanOptions = std::getenv("ASAN_OPTIONS");
    env += std::string(" ASAN_OPTIONS='") + (asanOptions ? asanOptions : "") + ":detect_leaks=" +
           (fault.at > 0 ? "0" : "1") + "'";
    std::string cmd = env + " '" + binaryDir() + "/main/game' -disc='" + binaryDir() + "/disc' -savedir='" + saves +
                      "' -frames=" + std::to_string(frames);
    if (!pads.empty())
        cmd += " -pads='" + pads + "'";
    if (!options.empty())
        cmd += " " + options;
    // The gallery by name: a game started with no level opens on its title.
    cmd += " levels/gallery > '" + dir + "/log.txt' 2>&1";
    Outcome out;
    const int status = std::system(cmd.c_str());
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(count);
    in >> out.calls;
    out.log = std::string(std::istreambuf_iterator<char>(std::ifstream(dir + "/log.txt").rdbuf()),
                          std::istreambuf_iterator<char>());
    return out;
}

// An input script pressing B (a coin and a save) at each of frames.
std::string pressesOfB(const char* tag, const std::vector<int>& frames)
{
    std::string lines;
    for (int f : frames)
        lines += std::to_string(f) + " 0 press B\n" + std::to_string(f + 2) + " 0 release B\n";
    const std::string file = makeTempDir(tag) + "/pads.txt";
    std::ofstream(file) << lines;
    return file;
}

// The player's answer to the keeper's question about a damaged slot (under
// -usebuttons): the box is open by frame 50 with its first option, "save
// over it", selected; the stick steps to "keep it" when the answer is no,
// and A at 100 chooses. B at 140 then adds a coin and saves.
std::string answered(const char* tag, bool yes)
{
    std::string lines = yes ? "" : "70 0 stick 0 -1\n72 0 stick 0 0\n";
    lines += "100 0 press A\n102 0 release A\n140 0 press B\n142 0 release B\n";
    const std::string file = makeTempDir(tag) + "/pads.txt";
    std::ofstream(file) << lines;
    return file;
}

bool wholeSave(const std::vector<unsigned char>& bytes)
{
    return bytes.size() == size_t(eSaveGame::TOTAL_SAVE_SIZE) &&
           eSaveGame::checkImage(bytes.data(), (long long)bytes.size(), nullptr);
}

std::vector<std::string> tempFiles(const std::string& folder)
{
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string().find(".tmp-") != std::string::npos)
            out.push_back(e.path().filename().string());
    return out;
}

// What is wrong after a faulted run ("" when nothing): the slot holds the
// old save or a new one whole, and the next start loads it and cleans what
// the cut write left.
std::string lastGoodSaveLoads(const std::string& saves, const std::vector<unsigned char>& old, const Outcome& faulted)
{
    if (faulted.status != 0 && faulted.status != 86)
        return "the faulted game ended with " + std::to_string(faulted.status) + ":\n" + faulted.log;
    const std::vector<unsigned char> found = bytesOf(saves + "/1");
    if (found != old && !wholeSave(found))
        return "the slot holds neither the old save nor a whole new one";
    const Outcome next = runUnderShim(saves, "", 2, Fault{});
    if (next.status != 0)
        return "the next start ended with " + std::to_string(next.status) + ":\n" + next.log;
    for (const char* refusal : {"is refused", "cannot be read", "invalid savegame"})
        if (next.log.find(refusal) != std::string::npos)
            return std::string("the next start says '") + refusal + "':\n" + next.log;
    if (next.log.find("eMemoryCard::loadSlotAndDeserialize(0)") == std::string::npos)
        return "the next start did not load the slot:\n" + next.log;
    if (!tempFiles(saves).empty())
        return "the next start left " + tempFiles(saves).front();
    return "";
}

void putSave(const std::string& saves, const std::vector<unsigned char>& bytes)
{
    std::filesystem::remove_all(saves);
    std::filesystem::create_directories(saves);
    writeTestFile(saves + "/1", bytes.data(), bytes.size());
}

// Runs each fault on a save folder of its own, a few at once (each game run
// is a process of its own); what went wrong, by fault.
std::vector<std::string> runFaults(const std::vector<unsigned char>& old, const std::string& pads, int frames,
                                   const std::vector<Fault>& faults)
{
    std::vector<std::string> problems(faults.size());
    const unsigned workers = 3;
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; ++w)
        pool.emplace_back([&, w] {
            const std::string saves = tempDir("savefaultworker" + std::to_string(w));
            for (size_t i = w; i < faults.size(); i += workers)
            {
                putSave(saves, old);
                const Outcome faulted = runUnderShim(saves, pads, frames, faults[i]);
                const std::string problem = lastGoodSaveLoads(saves, old, faulted);
                if (!problem.empty())
                    problems[i] = std::string(faults[i].action) + " at call " + std::to_string(faults[i].at) + ": " +
                                  problem;
            }
        });
    for (std::thread& t : pool)
        t.join();
    return problems;
}

class SaveFaults : public testing::Test
{
protected:
    std::string saves = makeTempDir("savefaults");
    std::vector<unsigned char> first; // the save of the first run: one coin

    void SetUp() override
    {
        const Outcome made = runUnderShim(saves, pressesOfB("savefirst", {4}), 8, Fault{});
        ASSERT_EQ(made.status, 0) << made.log;
        first = bytesOf(saves + "/1");
        ASSERT_TRUE(wholeSave(first)) << made.log;
    }
};
} // namespace

// Every call of a run that starts, loads the save and saves again: failed,
// and stopped there.
TEST_F(SaveFaults, EveryCallOfARunFailedOrCutLeavesTheLastGoodSave)
{
    const std::string pads = pressesOfB("saveevery", {4});
    putSave(saves, first);
    const Outcome counted = runUnderShim(saves, pads, 8, Fault{});
    ASSERT_EQ(counted.status, 0) << counted.log;
    ASSERT_EQ(countOf(counted.log, "BGN: saveGame( 0 / 0.ZirorIrudu )"), 1) << counted.log;
    ASSERT_GT(counted.calls, 10);
    std::vector<Fault> faults;
    for (long k = 1; k <= counted.calls; ++k)
        for (const char* action : {"stop", "fail"})
            faults.push_back(Fault{k, action});
    const std::vector<std::string> problems = runFaults(first, pads, 8, faults);
    for (const std::string& p : problems)
        EXPECT_EQ(p, "") << "of " << counted.calls << " calls";
    std::printf("%li save-folder calls, each failed and cut\n", counted.calls);
}

// Cuts at random calls of a run with many saves.
TEST_F(SaveFaults, CutsAtRandomPointsOfManySavesLeaveTheLastGoodSave)
{
    std::vector<int> presses;
    for (int f = 4; f < 40; f += 4)
        presses.push_back(f);
    const std::string pads = pressesOfB("savemany", presses);
    putSave(saves, first);
    const Outcome counted = runUnderShim(saves, pads, 44, Fault{});
    ASSERT_EQ(counted.status, 0) << counted.log;
    std::mt19937 pick(94);
    std::uniform_int_distribution<long> call(1, counted.calls);
    std::vector<Fault> faults;
    for (int i = 0; i < 6; ++i)
        faults.push_back(Fault{call(pick), "stop"});
    const std::vector<std::string> problems = runFaults(first, pads, 44, faults);
    for (const std::string& p : problems)
        EXPECT_EQ(p, "") << "of " << counted.calls << " calls";
}

// The slot file fails every read (a failing card): the game says which file
// and why, asks whether to save over it, and, kept, its saves leave the
// unread save as it is.
TEST_F(SaveFaults, ASlotThatCannotBeReadIsNotSavedOver)
{
    putSave(saves, first);
    Fault fault;
    fault.eioFile = "1";
    const Outcome run = runUnderShim(saves, answered("saveunread", false), 150, fault, "-usebuttons");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_NE(run.log.find("keeper: keep slot 0"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("'" + saves + "/1' cannot be read: Input/output error"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("not saved: '" + saves + "/1' could not be read"), std::string::npos) << run.log;
    EXPECT_EQ(bytesOf(saves + "/1"), first);
}

// A slot the game refuses (one byte of its data flipped, or a byte more than
// a save): the game says so, and asks in the keeper's info box whether to
// save over it (the pad's stick and A answer it). Kept, the file stays byte
// for byte through the next save; the player's yes lets the next save
// replace it with a whole one.
TEST_F(SaveFaults, ARefusedSlotStaysAsItIsUntilThePlayerSaysYes)
{
    struct Case
    {
        const char* what;
        void (*damage)(std::vector<unsigned char>&);
        std::string says;
    };
    const Case cases[] = {
        {"a flipped data byte", [](std::vector<unsigned char>& b) { b[eSaveGame::HEADER_SIZE + 100] ^= 0x10; },
         "'" + saves + "/1' (slot 0) is refused; it is kept as it is"},
        {"a byte longer than a save", [](std::vector<unsigned char>& b) { b.push_back(0x5A); },
         "'" + saves + "/1' is 819201 bytes, more than a save (819200); it is not read."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> damaged = first;
        c.damage(damaged);
        putSave(saves, damaged);
        const Outcome kept = runUnderShim(saves, answered("savekeep", false), 150, Fault{}, "-usebuttons");
        EXPECT_EQ(kept.status, 0) << kept.log;
        EXPECT_NE(kept.log.find(c.says), std::string::npos) << kept.log;
        EXPECT_NE(kept.log.find("keeper: slot 0 is damaged"), std::string::npos) << kept.log;
        EXPECT_NE(kept.log.find("keeper: keep slot 0"), std::string::npos) << kept.log;
        EXPECT_NE(kept.log.find("BGN: saveGame( 0 / 0.ZirorIrudu )"), std::string::npos) << kept.log;
        EXPECT_NE(kept.log.find("not saved: '" + saves + "/1' was refused as damaged"), std::string::npos)
            << kept.log;
        EXPECT_EQ(bytesOf(saves + "/1"), damaged);

        const Outcome replaced = runUnderShim(saves, answered("savereplace", true), 150, Fault{}, "-usebuttons");
        EXPECT_EQ(replaced.status, 0) << replaced.log;
        EXPECT_NE(replaced.log.find("keeper: save over slot 0"), std::string::npos) << replaced.log;
        const std::vector<unsigned char> now = bytesOf(saves + "/1");
        EXPECT_NE(now, damaged);
        EXPECT_TRUE(wholeSave(now));
        // And the next start loads it.
        const Outcome next = runUnderShim(saves, "", 2, Fault{});
        EXPECT_EQ(next.log.find("is refused"), std::string::npos) << next.log;
        EXPECT_EQ(next.log.find("it is not read"), std::string::npos) << next.log;
    }
}
