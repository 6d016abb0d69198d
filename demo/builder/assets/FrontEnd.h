// The demo disc's front end: the pictures the code-built screens draw (the
// start menu's background and two logos, the save slots' backgrounds,
// highlight, marker, medals, divider and OK button, the options sliders'
// knobs and bar), and the layouts of the in-game volume panel
// ("ui/optionsmenu.exui": the labels "music" and "sound" with their tracks
// "sliderM", "sliderS" and handles "slideeM", "slideeS") and of the title
// ("ui/titlelogo.exui", whose image "logo" shows the loading screen's
// logo, and its hint), and the hints that the front end shows beside its
// code-built screens ("ui/hints/menu.exui", "load.exui", "options.exui"):
// each a line or two saying what the screen's keys do, in the disc's
// language, on a dark band.
#pragma once

class eDiscWriter;
class eUIArrayArea;
class eUIAsset;
class ePoint2;

void buildFrontEnd(eDiscWriter& disc);

eUIAsset* makeOptionsMenuLayout();
eUIAsset* makeTitleLogoLayout();
// A hint: the band over leftTop and space (UI units), the text of the
// language tag inside it (node "hint", its text "text").
eUIArrayArea* makeHintNode(const char* tag, const ePoint2& leftTop, const ePoint2& space);
// A layout of one hint, for a screen of its own beside the screens it
// explains (an eUIRoot showing `file`).
eUIAsset* makeHintLayout(const char* file, const char* tag, const ePoint2& leftTop, const ePoint2& space);
