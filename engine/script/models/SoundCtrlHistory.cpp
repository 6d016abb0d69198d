/*
 * Keeps three slots keyed by track, where a lookup ages the other slots in use and frees one on
 * its sixth miss in a row.
 */
#include "engine/script/models/SoundCtrlHistory.h"

eMultiSoundCtrlHistory::Entry* eMultiSoundCtrlHistory::findEntry(int track)
{
    Entry* match = nullptr;
    for (Entry& en : entries)
    {
        if (en.track == track && track != -1)
            match = &en;
        else if (en.track != -1)
        {
            en.age += 1;
            if (en.age > 5)
                en.track = -1;
        }
    }
    if (match)
    {
        match->age = 0;
        return match;
    }
    for (Entry& en : entries)
        if (en.track == -1)
        {
            // The slot is still marked free and keeps its old from and to; the caller has to fill
            // in the track.
            en.age = 0;
            return &en;
        }
    Entry* oldest = &entries[0];
    for (Entry& en : entries)
        if (en.age > oldest->age)
            oldest = &en;
    oldest->track = -1;
    oldest->age = 0;
    return oldest;
}

void eMultiSoundCtrlHistory::reset()
{
    for (Entry& en : entries)
    {
        en.track = -1;
        en.age = 5;
    }
}
