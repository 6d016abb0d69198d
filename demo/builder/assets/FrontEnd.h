// The demo disc's front end: the pictures the code-built screens draw (the
// start menu's background and two logos, the save slots' backgrounds,
// highlight, marker, medals, divider and OK button, the options sliders'
// knobs and bar), and the layouts of the in-game volume panel
// ("ui/optionsmenu.exui": the labels "music" and "sound" with their tracks
// "sliderM", "sliderS" and handles "slideeM", "slideeS") and of the title
// ("ui/titlelogo.exui", whose image "logo" shows the loading screen's
// logo).
#pragma once

class eDiscWriter;
class eUIAsset;

void buildFrontEnd(eDiscWriter& disc);

eUIAsset* makeOptionsMenuLayout();
eUIAsset* makeTitleLogoLayout();
