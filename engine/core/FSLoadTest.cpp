// The load test's record of the files each group's load opens, and the group
// streams made from it.
//
// A group stream is read strictly forward: an open skips items until it meets
// its file, and an existence test peeks at the next item, using up a recorded
// test ("*path") whether it matches or not. So the stream keeps the opens in
// their order, and only the existence tests the peek would answer wrongly:
// a successful test is written unless the file opens right after it, and a
// failed one is written (as a "*" that names nothing) only where the next
// record is itself a test, which it would otherwise use up.
//
// Notes may come from other threads (a streamed sound opening its file), so
// the record has its own lock.
#include "engine/core/FS.h"

#include "engine/core/FSRaw.h"
#include "engine/core/GroupStreamWriter.h"
#include "engine/core/Log.h"
#include "platform/disc/disc.h"
#include "platform/os/osFile.h"

#include <mutex>
#include <string>
#include <strings.h>
#include <vector>

namespace
{
enum class Kind
{
    Open,
    Exists,
    Missing,
    StartLang
};

struct Event
{
    Kind kind;
    std::string path;
};

struct Group
{
    std::string name;
    std::string lang;
    std::vector<Event> events;
};

// The record: one entry per group in the order first loaded. A group loaded
// again (a reload, the load test's next round) keeps its first, fullest
// record. Lives from beginLoadTest to endLoadTest or the file system's
// shutdown.
struct LoadTestState
{
    std::mutex lock;
    bool recording = false;
    std::vector<Group> groups;
    int open = -1; // index of the group being recorded, -1 outside groups
};

LoadTestState& state()
{
    static LoadTestState s;
    return s;
}

void note(Kind kind, const char* path)
{
    LoadTestState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    if (!s.recording || s.open < 0)
        return;
    s.groups[size_t(s.open)].events.push_back(Event{kind, path ? path : ""});
}

bool samePath(const std::string& a, const std::string& b)
{
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// Where a file of the disc lies on the host.
std::string hostPath(const char* path)
{
    return std::string(discGetRoot()) + "/" + eFSRaw::discPath(path).c_str();
}

bool readDiscFile(const char* path, std::vector<unsigned char>& data)
{
    std::string text;
    if (!osReadHostFile(hostPath(path).c_str(), text))
        return false;
    data.assign(text.begin(), text.end());
    return true;
}

// The records a group stream keeps, in order (see the top of the file).
std::vector<Event> streamRecords(const std::vector<Event>& events)
{
    std::vector<Event> kept;
    bool nextIsTest = false;
    for (size_t i = events.size(); i-- > 0;)
    {
        const Event& e = events[i];
        switch (e.kind)
        {
        case Kind::Open:
            kept.push_back(e);
            nextIsTest = false;
            break;
        case Kind::Exists:
            if (i + 1 < events.size() && events[i + 1].kind == Kind::Open && samePath(events[i + 1].path, e.path))
                break;
            kept.push_back(e);
            nextIsTest = true;
            break;
        case Kind::Missing:
            if (nextIsTest)
                kept.push_back(e);
            break;
        case Kind::StartLang:
            kept.push_back(e);
            nextIsTest = false;
            break;
        }
    }
    return std::vector<Event>(kept.rbegin(), kept.rend());
}

void writeStream(const Group& g)
{
    eGroupStreamWriter w(g.name.c_str());
    int files = 0;
    for (const Event& e : streamRecords(g.events))
        switch (e.kind)
        {
        case Kind::Open:
        {
            std::vector<unsigned char> data;
            if (!readDiscFile(e.path.c_str(), data))
                errorf("eFS::endLoadTest(): '%s': cannot read it again for group '%s'.", e.path.c_str(),
                       g.name.c_str());
            w.addFile(e.path.c_str(), data);
            ++files;
            break;
        }
        case Kind::Exists:
            w.addExists(e.path.c_str());
            break;
        case Kind::Missing:
            // A test that names nothing: it answers no and is used up.
            w.addExists("");
            break;
        case Kind::StartLang:
            w.beginLang(g.lang.c_str());
            break;
        }
    const eString file = eString(g.name.c_str()) + ".PAK";
    const eByteBuffer bytes = w.build();
    if (!eWriteHostFile(hostPath(file.c_str()), bytes))
        errorf("eFS::endLoadTest(): %s: cannot write the group stream.", file.c_str());
    dprintf("eFS::endLoadTest(): %s: %i files, %i bytes.\n", file.c_str(), files, int(bytes.size()));
}
} // namespace

void eFS::beginLoadTest()
{
    LoadTestState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    s.recording = true;
    s.groups.clear();
    s.open = -1;
}

bool eFS::isLoadTestRecording()
{
    LoadTestState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    return s.recording;
}

void eFS::endLoadTest(bool build)
{
    std::vector<Group> groups;
    {
        LoadTestState& s = state();
        std::lock_guard<std::mutex> hold(s.lock);
        if (!s.recording)
            return;
        groups.swap(s.groups);
        s.recording = false;
        s.open = -1;
    }
    if (build)
        for (const Group& g : groups)
            writeStream(g);
}

void eFS::recordGroupBegin(const char* name, const char* lang)
{
    LoadTestState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    if (!s.recording)
        return;
    const std::string n = name ? name : "";
    for (const Group& g : s.groups)
        if (g.name == n)
        {
            s.open = -1; // recorded already
            return;
        }
    s.groups.push_back(Group{n, lang ? lang : "", {}});
    s.open = int(s.groups.size()) - 1;
}

void eFS::recordStartLang()
{
    note(Kind::StartLang, nullptr);
}

void eFS::recordGroupEnd()
{
    LoadTestState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    s.open = -1;
}

void eFS::recordOpen(const char* path)
{
    note(Kind::Open, path);
}

void eFS::recordExists(const char* path, bool exists)
{
    note(exists ? Kind::Exists : Kind::Missing, path);
}

void eFS::recordReset()
{
    LoadTestState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    s.recording = false;
    s.groups.clear();
    s.open = -1;
}
