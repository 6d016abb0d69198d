#include "assets/Subtitles.h"
#include "shared/DiscWriter.h"

#include <string>

void buildDemoSubtitles(eDiscWriter& disc)
{
    // Seconds:frames (30 a second) and a tag; "-1" clears the subtitle. The
    // second line needs two lines on screen, the third is long enough to be
    // shown in two pieces.
    const std::string text = "// Subtitles of the demo cut-scene \"intro\".\n"
                             "0:10 RTC_INTRO_1\n"
                             "2:0 RTC_INTRO_2\n"
                             "4:15 -1\n"
                             "5:0 RTC_INTRO_3\n"
                             "9:0 -1\n";
    disc.write(std::filesystem::path("movies") / (std::string(kDemoCutSceneName) + ".txt"), text.data(), text.size());
}
