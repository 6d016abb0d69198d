// Host console settings: what the player set in the console's own menus.
//
// On the host they come from options, given on the command line before the
// game starts (main reads them first, since the video mode and the language
// are chosen before the options file is read):
//   -sclang=ja|en|de|fr|es|it|nl   the console language (default en)
//   -scaspect=4:3|16:9             the screen shape (default 4:3)
//   -scprogressive=on|off          progressive scan allowed (default off)
//   -sceurgb60=on|off              PAL televisions take 60 Hz (default off)
//   -scsound=mono|stereo|surround  the sound mode (default stereo)
#pragma once

enum
{
    SC_LANG_JAPANESE = 0,
    SC_LANG_ENGLISH = 1,
    SC_LANG_GERMAN = 2,
    SC_LANG_FRENCH = 3,
    SC_LANG_SPANISH = 4,
    SC_LANG_ITALIAN = 5,
    SC_LANG_DUTCH = 6,

    SC_ASPECT_RATIO_4x3 = 0,
    SC_ASPECT_RATIO_16x9 = 1,

    SC_SOUND_MODE_MONO = 0,
    SC_SOUND_MODE_STEREO = 1,
    SC_SOUND_MODE_SURROUND = 2,
};

// Back to the defaults.
void scInit();

// Takes one option; true when it was a console-settings option. A
// console-settings option with a value it does not know is taken and leaves
// the setting as it was (its text is returned by scLastError()).
bool scParseOption(const char* option);
const char* scLastError();

int scGetLanguage();
int scGetAspectRatio();
int scGetProgressiveMode(); // 1 on, 0 off
int scGetEuRgb60Mode();     // 1 on, 0 off
int scGetSoundMode();

void scSetLanguage(int language);
void scSetAspectRatio(int ratio);
void scSetProgressiveMode(int on);
void scSetEuRgb60Mode(int on);
void scSetSoundMode(int mode);
