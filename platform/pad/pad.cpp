/*
 * Plays an input script into four channels and hands out their state as samples. Loading parses
 * the text into commands in frame order; padSetFrame stores the frame, and the next probe or read
 * applies the commands that have come due, then lets the live source override the channel when it
 * is on. padRead makes one sample a frame, with press and release edges worked out against the
 * sample before. The state is one static PadState without a lock. padInit sets the channels up and
 * rewinds the script, so it goes before the first read.
 */
#include "platform/pad/pad.h"

#include "platform/os/osFile.h"
#include "platform/pad/padLive.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Must stay plain data, as resetChannel clears it with memset. pointerSeen follows the script or
// the live source and dpd the game's switch; a sample's pointer is valid when both are true.
struct ChannelState
{
    bool connected;
    bool disconnectedByHost; // padDisconnect: off until the script connects again
    bool nunchuk;
    uint32_t hold;
    uint32_t lastDelivered; // held buttons of the previous sample
    float stickX, stickY;
    bool pointerSeen;
    float posX, posY;
    float acc[3];
    float nacc[3];
    bool dpd;
    bool motor;
    uint32_t lastReadFrame;
    bool readThisFrame;
};

enum CommandKind
{
    CMD_CONNECT,
    CMD_DISCONNECT,
    CMD_NUNCHUK,
    CMD_PRESS,
    CMD_RELEASE,
    CMD_STICK,
    CMD_POINTER,
    CMD_POINTER_OFF,
    CMD_ACC,
    CMD_NACC,
    CMD_NOSAMPLE,
    CMD_TEXT
};

// Also cleared by memset. Which fields count depends on kind: v holds two numbers for stick and
// pointer, three for the accelerations. textAt is an index, since the pool may move as it grows.
struct Command
{
    uint32_t frame;
    int channel;
    CommandKind kind;
    uint32_t buttons;
    float v[3];
    bool on;
    uint32_t textAt, textLength; // a text command's codes in the script's text pool
};

struct PadState
{
    ChannelState ch[PAD_CHANNELS];
    uint32_t frame = 0;
    std::vector<Command> script;
    std::vector<uint32_t> scriptText; // the codes the text commands type
    size_t next = 0; // first command not applied yet
    bool noSample[PAD_CHANNELS] = {};
    uint32_t noSampleFrame[PAD_CHANNELS] = {};
    std::vector<padRumbleEvent> rumble;
    std::string error;
    padAllocFn alloc = nullptr;
    padFreeFn free = nullptr;
};

PadState& state()
{
    static PadState s;
    return s;
}

void resetChannel(ChannelState& c, bool on)
{
    std::memset(&c, 0, sizeof(c));
    c.connected = on;
    c.nunchuk = on;
    c.acc[1] = -1.0f; // at rest, lying flat
    c.nacc[1] = -1.0f;
    c.dpd = true;
    // Anything but 0, so that the first read, in frame 0 after padInit, is not taken for that
    // frame's second.
    c.lastReadFrame = 0xFFFFFFFFu;
}

// Applies the commands whose frame has come.
void catchUp()
{
    PadState& s = state();
    // Skipped frames are made up for in order: with a press at 5 and its release at 6, a first
    // read at 10 finds nothing held and no press. Setting an earlier frame undoes nothing, and a
    // second call in the same frame finds nothing left.
    while (s.next < s.script.size() && s.script[s.next].frame <= s.frame)
    {
        const Command& cmd = s.script[s.next++];
        ChannelState& c = s.ch[cmd.channel];
        switch (cmd.kind)
        {
        case CMD_CONNECT:
            c.connected = true;
            c.disconnectedByHost = false;
            break;
        case CMD_DISCONNECT:
            c.connected = false;
            break;
        case CMD_NUNCHUK:
            c.nunchuk = cmd.on;
            break;
        case CMD_PRESS:
            c.hold |= cmd.buttons;
            break;
        case CMD_RELEASE:
            c.hold &= ~cmd.buttons;
            break;
        case CMD_STICK:
            c.stickX = cmd.v[0];
            c.stickY = cmd.v[1];
            break;
        case CMD_POINTER:
            c.pointerSeen = true;
            c.posX = cmd.v[0];
            c.posY = cmd.v[1];
            break;
        case CMD_POINTER_OFF:
            c.pointerSeen = false;
            break;
        case CMD_ACC:
            std::memcpy(c.acc, cmd.v, sizeof(c.acc));
            break;
        case CMD_NACC:
            std::memcpy(c.nacc, cmd.v, sizeof(c.nacc));
            break;
        case CMD_NOSAMPLE:
            s.noSample[cmd.channel] = true;
            // The command's own frame, not the current one: a nosample at 5 first applied at 7 no
            // longer matches and blocks no read.
            s.noSampleFrame[cmd.channel] = cmd.frame;
            break;
        case CMD_TEXT:
            padTextPush(s.scriptText.data() + cmd.textAt, int(cmd.textLength));
            break;
        }
    }
}

// While the live source is on, the devices' state replaces the script's.
void takeLive(int channel)
{
    if (!padLiveEnabled())
        return;
    PadState& s = state();
    padLiveChannel l;
    padLiveSample(channel, s.frame, &l);
    ChannelState& c = s.ch[channel];
    // disconnectedByHost is left alone, so a channel the host switched off stays off even while
    // its device is connected.
    c.connected = l.connected;
    c.nunchuk = l.connected;
    c.hold = l.hold;
    c.stickX = l.stickX;
    c.stickY = l.stickY;
    c.pointerSeen = l.pointerSeen;
    c.posX = l.posX;
    c.posY = l.posY;
    std::memcpy(c.acc, l.acc, sizeof(c.acc));
    std::memcpy(c.nacc, l.nacc, sizeof(c.nacc));
}

bool validChannel(int channel)
{
    return channel >= 0 && channel < PAD_CHANNELS;
}

struct ButtonName
{
    const char* name;
    uint32_t bit;
};
const ButtonName kButtons[] = {
    {"A", PAD_BUTTON_A},       {"B", PAD_BUTTON_B},         {"1", PAD_BUTTON_1},       {"2", PAD_BUTTON_2},
    {"PLUS", PAD_BUTTON_PLUS}, {"MINUS", PAD_BUTTON_MINUS}, {"HOME", PAD_BUTTON_HOME}, {"UP", PAD_BUTTON_UP},
    {"DOWN", PAD_BUTTON_DOWN}, {"LEFT", PAD_BUTTON_LEFT},   {"RIGHT", PAD_BUTTON_RIGHT}, {"Z", PAD_BUTTON_Z},
    {"C", PAD_BUTTON_C},
};

// The whole word must be one finite number: "0.5x", "nan" and "1e99" are refused, and out then
// keeps its value. errno is cleared first because strtof sets it on a range error but does not
// reset it.
bool readFloat(std::istringstream& in, float& out)
{
    std::string w;
    if (!(in >> w))
        return false;
    char* end = nullptr;
    errno = 0;
    const float v = std::strtof(w.c_str(), &end);
    if (end == w.c_str() || *end != 0 || errno == ERANGE || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

// The characters of a text command: UTF-8 with three escapes.
bool parseText(const std::string& typed, std::vector<uint32_t>& pool, Command& cmd, std::string& why)
{
    std::u32string codes;
    if (!padDecodeUtf8(typed.data(), typed.size(), codes))
    {
        why = "text that is no UTF-8";
        return false;
    }
    cmd.textAt = uint32_t(pool.size());
    for (size_t i = 0; i < codes.size(); ++i)
    {
        uint32_t c = uint32_t(codes[i]);
        if (c == '\\')
        {
            // The escape's letter is taken here, so a lone backslash at the end gives e = 0 and is
            // refused. "\b" becomes 8, which the control-character test below would reject had it
            // been typed raw.
            const char32_t e = i + 1 < codes.size() ? codes[++i] : 0;
            c = e == 'b' ? PAD_TEXT_ERASE : e == 'n' ? PAD_TEXT_DONE : e == '\\' ? '\\' : 0;
            if (!c)
            {
                why = "\\b, \\n or \\\\ expected after a backslash";
                return false;
            }
        }
        else if (c < 0x20 || c == 0x7F)
        {
            why = "a control character in the text";
            return false;
        }
        pool.push_back(c);
    }
    cmd.textLength = uint32_t(pool.size()) - cmd.textAt;
    if (!cmd.textLength)
    {
        why = "text expected";
        return false;
    }
    return true;
}

bool parseLine(const std::string& text, Command& cmd, bool& empty, std::string& why, std::vector<uint32_t>& pool)
{
    // Cut before the command is known, so a "#" ends the characters of a text command too.
    std::string line = text.substr(0, text.find('#'));
    std::istringstream in(line);
    std::string frameWord;
    empty = !(in >> frameWord);
    if (empty)
        return true;
    char* end = nullptr;
    errno = 0;
    const unsigned long frame = std::strtoul(frameWord.c_str(), &end, 10);
    // strtoul would accept "-1" and wrap it, so the sign is tested apart; the last test matters
    // where unsigned long has 64 bits.
    if (*end != 0 || frameWord[0] == '-' || errno == ERANGE || frame > 0xFFFFFFFFul)
    {
        why = "bad frame number";
        return false;
    }
    int channel = -1;
    std::string word;
    // One digit that must stay within PAD_CHANNELS, as catchUp indexes the channels without a
    // check.
    if (!(in >> word) || word.size() != 1 || word[0] < '0' || word[0] > '3')
    {
        why = "channel 0 to 3 expected";
        return false;
    }
    channel = word[0] - '0';
    std::memset(&cmd, 0, sizeof(cmd));
    cmd.frame = uint32_t(frame);
    cmd.channel = channel;
    std::string name;
    if (!(in >> name))
    {
        why = "command expected";
        return false;
    }
    auto needFloats = [&](int n) {
        for (int i = 0; i < n; ++i)
            if (!readFloat(in, cmd.v[i]))
                return false;
        return true;
    };
    // Handled apart since its argument is raw characters, not words: "text  hi" with two spaces
    // types " hi".
    if (name == "text")
    {
        // The rest of the line after one separating space, spaces kept.
        cmd.kind = CMD_TEXT;
        std::string rest;
        std::getline(in, rest);
        if (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t'))
            rest.erase(0, 1);
        while (!rest.empty() && rest.back() == '\r')
            rest.pop_back();
        return parseText(rest, pool, cmd, why);
    }
    if (name == "connect")
        cmd.kind = CMD_CONNECT;
    else if (name == "disconnect")
        cmd.kind = CMD_DISCONNECT;
    else if (name == "nosample")
        cmd.kind = CMD_NOSAMPLE;
    else if (name == "nunchuk")
    {
        cmd.kind = CMD_NUNCHUK;
        if (!(in >> word) || (word != "on" && word != "off"))
        {
            why = "nunchuk on or off expected";
            return false;
        }
        cmd.on = word == "on";
    }
    else if (name == "press" || name == "release")
    {
        cmd.kind = name == "press" ? CMD_PRESS : CMD_RELEASE;
        while (in >> word)
        {
            uint32_t bit = 0;
            for (const ButtonName& b : kButtons)
                if (word == b.name)
                    bit = b.bit;
            if (!bit)
            {
                why = "unknown button '" + word + "'";
                return false;
            }
            cmd.buttons |= bit;
        }
        if (!cmd.buttons)
        {
            why = "buttons expected";
            return false;
        }
    }
    else if (name == "stick")
    {
        cmd.kind = CMD_STICK;
        if (!needFloats(2))
        {
            why = "two numbers expected";
            return false;
        }
        // A real stick never reports beyond its rim; the game's dead-zone and
        // direction code relies on that.
        if (std::fabs(cmd.v[0]) > 1.0f || std::fabs(cmd.v[1]) > 1.0f)
        {
            why = "stick values -1 to 1 expected";
            return false;
        }
    }
    else if (name == "pointer")
    {
        // Remembered because telling "off" from a number uses up a word. When it was no "off", the
        // stream's state is cleared and it goes back here, and the word is read again as x.
        std::streampos at = in.tellg();
        if (in >> word && word == "off")
            cmd.kind = CMD_POINTER_OFF;
        else
        {
            in.clear();
            in.seekg(at);
            cmd.kind = CMD_POINTER;
            if (!needFloats(2))
            {
                why = "two numbers or off expected";
                return false;
            }
        }
    }
    else if (name == "acc" || name == "nacc")
    {
        cmd.kind = name == "acc" ? CMD_ACC : CMD_NACC;
        if (!needFloats(3))
        {
            why = "three numbers expected";
            return false;
        }
    }
    else
    {
        why = "unknown command '" + name + "'";
        return false;
    }
    if (in >> word)
    {
        why = "unexpected '" + word + "'";
        return false;
    }
    return true;
}
} // namespace

void padRegisterAllocator(padAllocFn alloc, padFreeFn free)
{
    state().alloc = alloc;
    state().free = free;
}

bool padHasAllocator()
{
    return state().alloc != nullptr;
}

// Rewinding next makes a loaded script play again from its first command. The script, the last
// error and the allocator are kept.
void padInit()
{
    PadState& s = state();
    for (int i = 0; i < PAD_CHANNELS; ++i)
        resetChannel(s.ch[i], i == 0);
    s.frame = 0;
    s.next = 0;
    std::memset(s.noSample, 0, sizeof(s.noSample));
    s.rumble.clear();
}

void padSetFrame(uint32_t frame)
{
    state().frame = frame;
}

uint32_t padGetFrame()
{
    return state().frame;
}

bool padLoadScriptText(const char* text, const char* name)
{
    return padLoadScriptData(text, text ? std::strlen(text) : 0, name);
}

// Parses into local lists and swaps them in at the end, so a bad line leaves the script in use,
// and its position, as they were. Null data loads an empty script whatever the size.
bool padLoadScriptData(const char* data, size_t size, const char* name)
{
    PadState& s = state();
    std::vector<Command> cmds;
    std::vector<uint32_t> pool;
    std::istringstream in(std::string(data ? data : "", data ? size : 0));
    std::string line;
    int lineNo = 0;
    uint32_t lastFrame = 0;
    while (std::getline(in, line))
    {
        ++lineNo;
        // A NUL byte is no text: a script cut there would silently lose the
        // rest of its lines.
        if (line.find('\0') != std::string::npos)
        {
            s.error = std::string(name ? name : "<script>") + "(" + std::to_string(lineNo) + "): NUL byte";
            return false;
        }
        Command cmd;
        bool empty = false;
        std::string why;
        if (!parseLine(line, cmd, empty, why, pool))
        {
            s.error = std::string(name ? name : "<script>") + "(" + std::to_string(lineNo) + "): " + why;
            return false;
        }
        if (empty)
            continue;
        // catchUp stops at the first command still to come, so one out of order would wait behind
        // later ones. Equal frames are fine and apply in line order.
        if (cmd.frame < lastFrame)
        {
            s.error = std::string(name ? name : "<script>") + "(" + std::to_string(lineNo) +
                      "): frame before the previous line's";
            return false;
        }
        lastFrame = cmd.frame;
        cmds.push_back(cmd);
    }
    // The two go together, as each textAt counts into the pool parsed with it. The channels are
    // not reset: buttons held by the former script stay held until a command, the live source or
    // padInit lets them go.
    s.script.swap(cmds);
    s.scriptText.swap(pool);
    s.next = 0;
    s.error.clear();
    return true;
}

bool padLoadScript(const char* path)
{
    // A folder or a pipe is no script: refused with what it is, as a file
    // that cannot be read is with the system's reason.
    std::string text;
    if (!osReadHostFile(path, text))
    {
        const int err = errno;
        state().error = std::string(path) + (err == EISDIR || err == EINVAL ? ": not a file (" : ": cannot be read (") +
                        (err == EINVAL ? "not a plain file" : std::strerror(err)) + ")";
        return false;
    }
    return padLoadScriptData(text.data(), text.size(), path);
}

void padClearScript()
{
    state().script.clear();
    state().scriptText.clear();
    state().next = 0;
}

const char* padLastError()
{
    return state().error.c_str();
}

// Brings the script up to the frame first, so that a probe and a read in one frame agree on the
// connection. For a channel out of range type is not written.
int padProbe(int channel, uint32_t* type)
{
    if (!validChannel(channel))
        return PAD_ERR_NO_CONTROLLER;
    catchUp();
    if (padLiveEnabled())
    {
        padLiveChannel l;
        padLiveSample(channel, state().frame, &l);
        state().ch[channel].connected = l.connected;
        state().ch[channel].nunchuk = l.connected;
    }
    const ChannelState& c = state().ch[channel];
    const bool on = c.connected && !c.disconnectedByHost;
    if (type)
        *type = on ? (c.nunchuk ? PAD_DEV_NUNCHUK : PAD_DEV_CORE) : PAD_DEV_NONE;
    return on ? PAD_ERR_NONE : PAD_ERR_NO_CONTROLLER;
}

int padRead(int channel, padSample* samples, int max)
{
    if (!validChannel(channel) || max <= 0 || !samples)
        return 0;
    catchUp();
    PadState& s = state();
    ChannelState& c = s.ch[channel];
    if (c.lastReadFrame != s.frame)
        takeLive(channel);
    if (!c.connected || c.disconnectedByHost)
        return 0;
    if (c.lastReadFrame == s.frame)
        return 0;
    // Marked after the connection test and before the nosample one: an unconnected channel does
    // not use up its frame, a nosample does, so a second read then gives nothing either.
    c.lastReadFrame = s.frame;
    if (s.noSample[channel] && s.noSampleFrame[channel] == s.frame)
        return 0;

    padSample& o = samples[0];
    std::memset(&o, 0, sizeof(o));
    o.hold = c.hold;
    // Without a Nunchuk, Z and C count as not held, so unplugging it while they are down shows up
    // as their release.
    if (!c.nunchuk)
        o.hold &= ~uint32_t(PAD_BUTTON_Z | PAD_BUTTON_C);
    // With A (0x0800) delivered before and A and B (0x0C00) held now, trig is 0x0400 and release
    // 0; if A is then let go, release is 0x0800. lastDelivered moves on only when a sample goes
    // out, so a change during a nosample frame is seen in the next one.
    o.trig = o.hold & ~c.lastDelivered;
    o.release = c.lastDelivered & ~o.hold;
    c.lastDelivered = o.hold;
    o.accX = c.acc[0];
    o.accY = c.acc[1];
    o.accZ = c.acc[2];
    o.dpdValid = (c.dpd && c.pointerSeen) ? 1 : 0;
    o.posX = c.posX;
    o.posY = c.posY;
    o.devType = c.nunchuk ? PAD_DEV_NUNCHUK : PAD_DEV_CORE;
    if (c.nunchuk)
    {
        o.stickX = c.stickX;
        o.stickY = c.stickY;
        o.naccX = c.nacc[0];
        o.naccY = c.nacc[1];
        o.naccZ = c.nacc[2];
    }
    return 1;
}

// Lifted by a connect command applied afterwards or by padInit; one already applied does not
// count.
void padDisconnect(int channel)
{
    if (validChannel(channel))
        state().ch[channel].disconnectedByHost = true;
}

// Each call for a valid channel is recorded, even one that changes nothing or goes to an
// unconnected channel. The list grows until padInit clears it.
void padControlMotor(int channel, bool on)
{
    if (!validChannel(channel))
        return;
    PadState& s = state();
    s.ch[channel].motor = on;
    padLiveSetMotor(channel, on);
    s.rumble.push_back(padRumbleEvent{s.frame, channel, on});
}

void padEnableDPD(int channel)
{
    if (validChannel(channel))
        state().ch[channel].dpd = true;
}

void padDisableDPD(int channel)
{
    if (validChannel(channel))
        state().ch[channel].dpd = false;
}

bool padIsDPDEnabled(int channel)
{
    return validChannel(channel) && state().ch[channel].dpd;
}

void padControlSpeaker(int, bool) {}

size_t padRumbleEventCount()
{
    return state().rumble.size();
}

// Valid until the next padControlMotor or padInit, as the vector may move; go by
// padRumbleEventCount for its length.
const padRumbleEvent* padRumbleEvents()
{
    return state().rumble.data();
}

bool padIsMotorOn(int channel)
{
    return validChannel(channel) && state().ch[channel].motor;
}
