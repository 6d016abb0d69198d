// eMultiSoundCtrlHistory: what an actor's sound emitters last emitted of the
// sound keys of its animation tracks, so that two emitters, or two updates
// of one, never play the same stretch of a track twice. The contact history
// of a character owns one record and hands it to the actor's model in
// network play; the model's emitter reads it when its keys emit. A plain
// record: nothing in it points anywhere.
#pragma once

// Three entries, one a track, that age while other tracks are looked up.
struct eMultiSoundCtrlHistory
{
    struct Entry
    {
        int track = -1; // -1: free
        float from = 0.0f, to = 0.0f;
        int age = 5;
    };
    Entry entries[3];

    // The entry of track, else a free one, else the oldest (freed).
    Entry* findEntry(int track);
    void reset();
};
