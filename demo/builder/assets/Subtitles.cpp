#include "assets/Subtitles.h"
#include "shared/DiscWriter.h"

#include <string>

void buildDemoSubtitles(eDiscWriter& disc)
{
    // Seconds:frames (30 a second) and a tag; "-1" clears the subtitle. The
    // second line needs two lines on screen, the third is long enough to be
    // shown in two pieces.
    disc.copy(std::string("movies/") + kDemoCutSceneName + ".txt");
}
