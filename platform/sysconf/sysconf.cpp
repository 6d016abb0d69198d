#include "platform/sysconf/sysconf.h"
#include "platform/options/options.h"

#include "platform/os/os.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace
{
struct Settings
{
    int language = SC_LANG_ENGLISH;
    int aspect = SC_ASPECT_RATIO_4x3;
    int progressive = 0;
    int euRgb60 = 0;
    int sound = SC_SOUND_MODE_STEREO;
};
Settings g_sc;
char g_error[256] = "";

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
    g_sc = Settings();
    g_error[0] = 0;
}

bool scParseOption(const char* option)
{
    static const char* const langs[] = {"ja", "en", "de", "fr", "es", "it", "nl"};
    const char* v;
    bool known = true;
    if ((v = osOptionValue(option, "-sclang=")))
    {
        known = false;
        for (int i = 0; i < 7; ++i)
            if (strcasecmp(v, langs[i]) == 0)
            {
                g_sc.language = i;
                known = true;
            }
    }
    else if ((v = osOptionValue(option, "-scaspect=")))
    {
        if (std::strcmp(v, "4:3") == 0)
            g_sc.aspect = SC_ASPECT_RATIO_4x3;
        else if (std::strcmp(v, "16:9") == 0)
            g_sc.aspect = SC_ASPECT_RATIO_16x9;
        else
            known = false;
    }
    else if ((v = osOptionValue(option, "-scprogressive=")))
        known = onOff(v, g_sc.progressive);
    else if ((v = osOptionValue(option, "-sceurgb60=")))
        known = onOff(v, g_sc.euRgb60);
    else if ((v = osOptionValue(option, "-scsound=")))
    {
        if (strcasecmp(v, "mono") == 0)
            g_sc.sound = SC_SOUND_MODE_MONO;
        else if (strcasecmp(v, "stereo") == 0)
            g_sc.sound = SC_SOUND_MODE_STEREO;
        else if (strcasecmp(v, "surround") == 0)
            g_sc.sound = SC_SOUND_MODE_SURROUND;
        else
            known = false;
    }
    else
        return false;
    if (!known)
    {
        // The name part of the option, which the table knows.
        char name[32];
        std::snprintf(name, sizeof name, "%.*s", int(v - option), option);
        std::snprintf(g_error, sizeof(g_error), "console setting '%.80s' not understood; accepted values: %s.", option,
                      optAccepted(name));
    }
    return true;
}

const char* scLastError()
{
    return g_error;
}

int scGetLanguage() { return g_sc.language; }
int scGetAspectRatio() { return g_sc.aspect; }
int scGetProgressiveMode() { return g_sc.progressive; }
int scGetEuRgb60Mode() { return g_sc.euRgb60; }
int scGetSoundMode() { return g_sc.sound; }

void scSetLanguage(int language) { g_sc.language = language; }
void scSetAspectRatio(int ratio) { g_sc.aspect = ratio; }
void scSetProgressiveMode(int on) { g_sc.progressive = on; }
void scSetEuRgb60Mode(int on) { g_sc.euRgb60 = on; }
void scSetSoundMode(int mode) { g_sc.sound = mode; }
