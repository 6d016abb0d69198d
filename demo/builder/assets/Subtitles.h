// The demo disc's cut-scene subtitles: "movies/intro.txt" times the text
// tags of the cut-scene "intro"; the tags' English and German texts stand in
// the language tables (localization/en and localization/de), so the one
// file serves both languages.
#pragma once

class eDiscWriter;

// The name of the demo cut-scene the subtitles belong to.
inline constexpr const char* kDemoCutSceneName = "intro";

void buildDemoSubtitles(eDiscWriter& disc);
