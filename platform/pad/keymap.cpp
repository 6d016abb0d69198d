/*
 * Keeps one table of which key codes play which control, filled with defaults on first use and
 * then overlaid by the lines of a key file. padKeymapLoad reads the file and hands its bytes to
 * padKeymapLoadData, which checks a line in full before it replaces that control's keys. The
 * functions share the table and the report text through state(), without a lock. Lookups go from a
 * key to its controls and from a control to its keys, and the printed table has the form the
 * reader takes back.
 */
#include "platform/pad/keymap.h"

#include "platform/os/os.h"
#include "platform/os/osFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace
{
// Indexed by padControl, so the order must be the enum's. A control added to the enum without a
// name here would leave a null at the end, which padControlFromName hands to strcasecmp.
const char* const kControlNames[PADC_COUNT] = {
    "a",        "b",          "1",          "2",           "plus",  "minus",         "home",    "up",
    "down",     "left",       "right",      "z",           "c",     "stick_up",      "stick_down",
    "stick_left", "stick_right", "shake",   "nunchuk_shake", "tilt_up", "tilt_down", "tilt_left",
    "tilt_right", "flick_up",  "flick_down", "swing_left", "swing_right",
};

struct KeyName
{
    int code;
    const char* name;
};

// Scancodes by their US-layout names. Punctuation is spelt out: "," and "="
// are the file's own separators.
const KeyName kKeyNames[] = {
    {40, "Return"},        {41, "Escape"},       {42, "Backspace"},    {43, "Tab"},          {44, "Space"},
    {45, "Minus"},         {46, "Equals"},       {47, "Left Bracket"}, {48, "Right Bracket"}, {49, "Backslash"},
    {51, "Semicolon"},     {52, "Apostrophe"},   {53, "Grave"},        {54, "Comma"},        {55, "Period"},
    {56, "Slash"},         {57, "CapsLock"},     {70, "PrintScreen"},  {71, "ScrollLock"},   {72, "Pause"},
    {73, "Insert"},        {74, "Home"},         {75, "PageUp"},       {76, "Delete"},       {77, "End"},
    {78, "PageDown"},      {79, "Right"},        {80, "Left"},         {81, "Down"},         {82, "Up"},
    {83, "Numlock"},       {84, "Keypad /"},     {85, "Keypad *"},     {86, "Keypad -"},     {87, "Keypad +"},
    {88, "Keypad Enter"},  {99, "Keypad ."},     {224, "Left Ctrl"},   {225, "Left Shift"},  {226, "Left Alt"},
    {227, "Left GUI"},     {228, "Right Ctrl"},  {229, "Right Shift"}, {230, "Right Alt"},   {231, "Right GUI"},
    {PAD_KEY_MOUSE + 1, "Mouse Left"},           {PAD_KEY_MOUSE + 2, "Mouse Middle"},
    {PAD_KEY_MOUSE + 3, "Mouse Right"},          {PAD_KEY_MOUSE + 4, "Mouse X1"},
    {PAD_KEY_MOUSE + 5, "Mouse X2"},
};

// Letters, digits, function keys and the keypad's digits are made up.
enum
{
    KEY_A = 4,
    KEY_1 = 30, // 1..9, then 0 at 39
    KEY_F1 = 58, // F1..F12
    KEY_KP1 = 89, // Keypad 1..9, then Keypad 0 at 98
};

struct Map
{
    // Slots 0 to count - 1 of a control are in use; those above may hold leftovers of a longer
    // earlier list, so readers go by count.
    int keys[PADC_COUNT][PAD_KEYS_PER_CONTROL];
    int count[PADC_COUNT];
};

// The map in use and the reports of the last load; set at start-up, read by
// the window's event handling (after start-up, never written again then).
struct KeymapState
{
    Map map;
    std::string reports;
    bool ready = false;
};

KeymapState& state()
{
    static KeymapState s;
    if (!s.ready)
    {
        // Set before the reset, which calls state() itself: with the flag still false the two
        // would call each other without end.
        s.ready = true;
        padKeymapReset();
    }
    return s;
}

// Takes lower-case letters alone: 'e' gives 4 + 4 = 8, while a capital would land below KEY_A.
int letter(char c)
{
    return KEY_A + (c - 'a');
}

void setDefault(Map& m, int control, std::initializer_list<int> keys)
{
    m.count[control] = 0;
    for (int k : keys)
        m.keys[control][m.count[control]++] = k;
}

std::string trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    // The carriage return of a CRLF file sits at the end, so it is cut there alone. A string of
    // blanks leaves b equal to e and gives an empty result.
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r'))
        --e;
    return s.substr(b, e - b);
}

void report(std::string& reports, const char* name, int line, const std::string& what)
{
    std::string text = "WARNING: " + std::string(name ? name : "keys.ini") + "(" + std::to_string(line) + "): " +
                       what + "\n";
    reports += text;
    // The file itself refused is seen wherever the user looks; a line of
    // it is a warning of the log.
    if (line == 0)
        osLogRefusal(text.c_str());
    else
        osLog(text.c_str());
}
} // namespace

const char* padControlName(int control)
{
    return control >= 0 && control < PADC_COUNT ? kControlNames[control] : nullptr;
}

int padControlFromName(const char* name)
{
    for (int i = 0; i < PADC_COUNT; ++i)
        if (strcasecmp(name, kControlNames[i]) == 0)
            return i;
    return -1;
}

// Tries the made-up runs before the table: 30 gives digits[0], "1", and 39 gives digits[9], "0",
// as the zero key follows the nine. The strings are static, so callers may keep the pointer.
const char* padKeyName(int key)
{
    static const char* const letters[26] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                            "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
    static const char* const digits[10] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
    static const char* const fkeys[12] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
    static const char* const keypad[10] = {"Keypad 1", "Keypad 2", "Keypad 3", "Keypad 4", "Keypad 5",
                                           "Keypad 6", "Keypad 7", "Keypad 8", "Keypad 9", "Keypad 0"};
    if (key >= KEY_A && key < KEY_A + 26)
        return letters[key - KEY_A];
    if (key >= KEY_1 && key < KEY_1 + 10)
        return digits[key - KEY_1];
    if (key >= KEY_F1 && key < KEY_F1 + 12)
        return fkeys[key - KEY_F1];
    if (key >= KEY_KP1 && key < KEY_KP1 + 10)
        return keypad[key - KEY_KP1];
    for (const KeyName& k : kKeyNames)
        if (k.code == key)
            return k.name;
    return nullptr;
}

int padKeyFromName(const char* name)
{
    // Asking padKeyName for each code covers the made-up names too: "w" matches at 26, which is
    // KEY_A + 22. Mouse codes start at 1001, above this loop's end, so the table is searched for
    // them afterwards.
    for (int key = 0; key < 512; ++key)
        if (const char* n = padKeyName(key); n && strcasecmp(n, name) == 0)
            return key;
    for (const KeyName& k : kKeyNames)
        if (strcasecmp(k.name, name) == 0)
            return k.code;
    return -1;
}

// Gives each control its list afresh, so keys from a file are gone afterwards. A control added to
// the enum needs a line here, or it starts with no key and keeps its file keys through a reset.
void padKeymapReset()
{
    KeymapState& s = state();
    Map& m = s.map;
    setDefault(m, PADC_A, {44, PAD_KEY_MOUSE + 1});
    setDefault(m, PADC_B, {224, PAD_KEY_MOUSE + 3});
    setDefault(m, PADC_1, {KEY_1});
    setDefault(m, PADC_2, {KEY_1 + 1});
    setDefault(m, PADC_PLUS, {46, 87});
    setDefault(m, PADC_MINUS, {45, 86});
    setDefault(m, PADC_HOME, {41});
    setDefault(m, PADC_UP, {82});
    setDefault(m, PADC_DOWN, {81});
    setDefault(m, PADC_LEFT, {80});
    setDefault(m, PADC_RIGHT, {79});
    setDefault(m, PADC_Z, {225});
    setDefault(m, PADC_C, {letter('e')});
    setDefault(m, PADC_STICK_UP, {letter('w')});
    setDefault(m, PADC_STICK_DOWN, {letter('s')});
    setDefault(m, PADC_STICK_LEFT, {letter('a')});
    setDefault(m, PADC_STICK_RIGHT, {letter('d')});
    setDefault(m, PADC_SHAKE, {letter('r')});
    setDefault(m, PADC_NUNCHUK_SHAKE, {letter('f')});
    setDefault(m, PADC_TILT_UP, {letter('i')});
    setDefault(m, PADC_TILT_DOWN, {letter('k')});
    setDefault(m, PADC_TILT_LEFT, {letter('j')});
    setDefault(m, PADC_TILT_RIGHT, {letter('l')});
    setDefault(m, PADC_FLICK_UP, {letter('t')});
    setDefault(m, PADC_FLICK_DOWN, {letter('g')});
    setDefault(m, PADC_SWING_LEFT, {letter('v')});
    setDefault(m, PADC_SWING_RIGHT, {letter('b')});
    s.reports.clear();
}

// Lays the lines over the present map: controls not listed keep their keys, and of two good lines
// for one control the later replaces the earlier whole. Null data reads as an empty file, with the
// old reports cleared.
int padKeymapLoadData(const char* data, size_t size, const char* name)
{
    KeymapState& s = state();
    s.reports.clear();
    int reported = 0;
    int lineNo = 0;
    size_t at = 0;
    while (data && at < size)
    {
        size_t end = at;
        while (end < size && data[end] != '\n')
            ++end;
        ++lineNo;
        const std::string raw(data + at, end - at);
        at = end + 1;
        // Measured before comments are cut and with any carriage return counted, so an overlong
        // comment is reported as well.
        if (raw.size() > PAD_KEYMAP_MAX_LINE)
        {
            report(s.reports, name, lineNo, "line longer than " + std::to_string(int(PAD_KEYMAP_MAX_LINE)) +
                                                " characters");
            ++reported;
            continue;
        }
        bool binary = false;
        // Read as unsigned so that UTF-8 bytes from 0x80 up pass; as signed chars they would be
        // negative and fail the test against 0x20.
        for (unsigned char c : raw)
            if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7F)
                binary = true;
        if (binary)
        {
            report(s.reports, name, lineNo, "bytes that are no text");
            ++reported;
            continue;
        }
        std::string line = raw;
        const size_t comment = line.find_first_of("#;");
        if (comment != std::string::npos)
            line.erase(comment);
        line = trim(line);
        if (line.empty() || line[0] == '[')
            continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
        {
            report(s.reports, name, lineNo, "\"" + line + "\": no \"=\" (control = key, key)");
            ++reported;
            continue;
        }
        const std::string controlName = trim(line.substr(0, eq));
        const int control = padControlFromName(controlName.c_str());
        if (control < 0)
        {
            report(s.reports, name, lineNo, "unknown control \"" + controlName + "\"");
            ++reported;
            continue;
        }
        // Gathered aside and copied to the map after the whole line has passed, so a bad last name
        // cannot leave a control half changed.
        int keys[PAD_KEYS_PER_CONTROL];
        int count = 0;
        bool bad = false;
        std::string value = line.substr(eq + 1);
        size_t pos = 0;
        // For "Space,W" (7 characters) pos goes 0, 6, 8 and the loop ends. Empty items are
        // skipped, so "a =" yields no keys and leaves the control unbound.
        while (!bad && pos <= value.size())
        {
            size_t comma = value.find(',', pos);
            if (comma == std::string::npos)
                comma = value.size();
            const std::string keyName = trim(value.substr(pos, comma - pos));
            pos = comma + 1;
            if (keyName.empty())
                continue;
            const int key = padKeyFromName(keyName.c_str());
            if (key < 0)
            {
                report(s.reports, name, lineNo, "unknown key \"" + keyName + "\"; " + controlName + " keeps its keys");
                bad = true;
            }
            else if (count == PAD_KEYS_PER_CONTROL)
            {
                report(s.reports, name, lineNo,
                       "more than " + std::to_string(int(PAD_KEYS_PER_CONTROL)) + " keys; " + controlName +
                           " keeps its keys");
                bad = true;
            }
            else
                keys[count++] = key;
        }
        if (bad)
        {
            ++reported;
            continue;
        }
        s.map.count[control] = count;
        for (int i = 0; i < count; ++i)
            s.map.keys[control][i] = keys[i];
    }
    return reported;
}

int padKeymapLoad(const char* path, bool mustExist)
{
    KeymapState& s = state();
    std::string text;
    if (!osReadHostFile(path, text))
    {
        // Taken before anything else runs, since later library calls may change errno.
        const int err = errno;
        s.reports.clear();
        // The default file may well be missing; one that is there and
        // cannot be read, or one the user named, is said with the cause.
        if (!mustExist && err == ENOENT)
            return 0;
        report(s.reports, path, 0,
               std::string("cannot be read (") + (err == EINVAL ? "not a plain file" : std::strerror(err)) +
                   "); the default keys stay");
        return 1;
    }
    return padKeymapLoadData(text.data(), text.size(), path);
}

std::string padKeymapDefaultPath()
{
    // A relative path in the variable is ignored, as the XDG rules say.
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && x[0] == '/')
        return std::string(x) + "/morlakin2/keys.ini";
    // An empty HOME is passed over, as it would point at "/.config" in the root. With neither
    // variable usable the path is relative to the working directory.
    if (const char* h = std::getenv("HOME"); h && h[0])
        return std::string(h) + "/.config/morlakin2/keys.ini";
    return "morlakin2/keys.ini";
}

const std::string& padKeymapReports()
{
    return state().reports;
}

// A key may play several controls: each match sets bit c, so Space under the defaults gives 1 <<
// PADC_A = 1. The 27 controls fit the 32 bits; more than 32 would not.
uint32_t padKeymapControlsOf(int key)
{
    const Map& m = state().map;
    uint32_t bits = 0;
    for (int c = 0; c < PADC_COUNT; ++c)
        for (int i = 0; i < m.count[c]; ++i)
            if (m.keys[c][i] == key)
                bits |= 1u << c;
    return bits;
}

// keys needs room for PAD_KEYS_PER_CONTROL entries, as no size is passed. For a control out of
// range it stays unwritten.
int padKeymapKeysOf(int control, int* keys)
{
    if (control < 0 || control >= PADC_COUNT)
        return 0;
    const Map& m = state().map;
    for (int i = 0; i < m.count[control]; ++i)
        keys[i] = m.keys[control][i];
    return m.count[control];
}

void padKeymapPrint(FILE* out)
{
    const Map& m = state().map;
    for (int c = 0; c < PADC_COUNT; ++c)
    {
        std::fprintf(out, "  %-14s =", kControlNames[c]);
        // Codes enter the map from the defaults or from padKeyFromName, and both kinds have names,
        // so padKeyName gives no null here.
        for (int i = 0; i < m.count[c]; ++i)
            std::fprintf(out, "%s %s", i ? "," : "", padKeyName(m.keys[c][i]));
        std::fprintf(out, "\n");
    }
}
