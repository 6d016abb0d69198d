/*
 * Turns console-setting options into fields of one file-wide state, which the getters read and the
 * setters overwrite directly. scParseOption matches an option's prefix first and its value second.
 * scInit resets the settings and the error text together, so it has to run before the options are
 * parsed, not after.
 */
#include "platform/sysconf/sysconf.h"
#include "platform/options/options.h"

#include "platform/os/os.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace
{
// The console settings and the last option refused, for the length of the
// program.
struct SysconfState
{
    int language = SC_LANG_ENGLISH;
    int aspect = SC_ASPECT_RATIO_4x3;
    int progressive = 0;
    int euRgb60 = 0;
    int sound = SC_SOUND_MODE_STEREO;
    char error[256] = "";
};
SysconfState g_sysconf;

// Takes on or off in any letter case; other text returns false and leaves out unwritten.
bool onOff(const char* v, int& out)
{
    if (strcasecmp(v, "on") == 0)
        out = 1;
    else if (strcasecmp(v, "off") == 0)
        out = 0;
    else
        return false;
    return true;
}
} // namespace

void scInit()
{
    g_sysconf = SysconfState();
}

bool scParseOption(const char* option)
{
    // The order follows the SC_LANG_ numbers, because the index itself is stored: "de" is found at
    // 2, which is SC_LANG_GERMAN.
    static const char* const langs[] = {"ja", "en", "de", "fr", "es", "it", "nl"};
    const char* v;
    bool known = true;
    if ((v = osOptionValue(option, "-sclang=")))
    {
        known = false;
        for (int i = 0; i < 7; ++i)
            if (strcasecmp(v, langs[i]) == 0)
            {
                g_sysconf.language = i;
                known = true;
            }
    }
    else if ((v = osOptionValue(option, "-scaspect=")))
    {
        if (std::strcmp(v, "4:3") == 0)
            g_sysconf.aspect = SC_ASPECT_RATIO_4x3;
        else if (std::strcmp(v, "16:9") == 0)
            g_sysconf.aspect = SC_ASPECT_RATIO_16x9;
        else
            known = false;
    }
    else if ((v = osOptionValue(option, "-scprogressive=")))
        known = onOff(v, g_sysconf.progressive);
    else if ((v = osOptionValue(option, "-sceurgb60=")))
        known = onOff(v, g_sysconf.euRgb60);
    else if ((v = osOptionValue(option, "-scsound=")))
    {
        if (strcasecmp(v, "mono") == 0)
            g_sysconf.sound = SC_SOUND_MODE_MONO;
        else if (strcasecmp(v, "stereo") == 0)
            g_sysconf.sound = SC_SOUND_MODE_STEREO;
        else if (strcasecmp(v, "surround") == 0)
            g_sysconf.sound = SC_SOUND_MODE_SURROUND;
        else
            known = false;
    }
    else
        return false;
    if (!known)
    {
        // The name part of the option, which the table knows.
        char name[32];
        // The precision keeps only what precedes the value: for "-sclang=xx" v lies 8 characters
        // in, so name becomes "-sclang=".
        std::snprintf(name, sizeof name, "%.*s", int(v - option), option);
        std::snprintf(g_sysconf.error, sizeof(g_sysconf.error), "console setting '%.80s' not understood; accepted values: %s.", option,
                      optAccepted(name));
    }
    // Also reached after a refused value, so only scLastError tells of it; a later good option
    // does not clear that text.
    return true;
}

const char* scLastError()
{
    // Points into the shared state: empty until a refusal, and rewritten in place by the next one.
    return g_sysconf.error;
}

int scGetLanguage() { return g_sysconf.language; }
int scGetAspectRatio() { return g_sysconf.aspect; }
int scGetProgressiveMode() { return g_sysconf.progressive; }
int scGetEuRgb60Mode() { return g_sysconf.euRgb60; }
int scGetSoundMode() { return g_sysconf.sound; }

// A set value holds until a later option, setter call or scInit replaces it.
void scSetLanguage(int language) { g_sysconf.language = language; }
void scSetAspectRatio(int ratio) { g_sysconf.aspect = ratio; }
void scSetProgressiveMode(int on) { g_sysconf.progressive = on; }
void scSetEuRgb60Mode(int on) { g_sysconf.euRgb60 = on; }
void scSetSoundMode(int mode) { g_sysconf.sound = mode; }
