// eRtcFile: the real-time cut-scene gadget. A level script names the
// cut-scene by rtcName and calls play: the gadget takes over the actors the
// header file names and a camera of its own, has the music driver stream the
// data file (audio blocks, each followed by an animation sub-packet), keeps
// the frames in a ring of 128, and every simulation step advances its clock
// and picks the two frames around it. The controllers it attaches
// (eRtcSRPCtrl, eRtcVisCtrl) sample those frames when the scene asks; stop
// gives every controller, placement, flag, alpha and degradation distance
// back and resumes the song that played before.
//
// At most one cut-scene plays at a time; its name stays in
// _AlreadyPlayedRtcName while it plays (empty when none): the music manager
// keeps the music at least as loud as the effects then, since the
// cut-scene's own audio streams through the music voices.
//
// The files are outside data: the header is read by eRtcHeaderFile and
// every sub-packet by readRtcSubpacket, which refuse anything that would
// reach outside the file, the frame or the ring with a fatal error naming
// the file.
#pragma once

#include "engine/anim/Ctrl.h"
#include "engine/app/Application.h"
#include "engine/core/Array.h"
#include "engine/core/Gadget.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "game/sound/RtcFormat.h"
#include "game/sound/musicDriverWii.h"

#include <cstdint>

class eCamera;
class eDrawContext;
class eNode;
class eRtcFile;
class eTransform;

// Drives a transform's placement from one element of the playing cut-scene;
// keeps the controller it replaced so that stop can put it back.
class eRtcSRPCtrl : public eCtrl<eSRP>
{
    E_TYPE(eRtcSRPCtrl)
public:
    eRtcSRPCtrl();
    eRtcSRPCtrl(const eRtchElementDesc* element, eRtcFile* player, eCtrl<eSRP>* previous);
    ~eRtcSRPCtrl() override;

    bool isAnimated() override { return true; }
    eSRP getValue(eAnimate* clock) override;
    eSRP getValue(float) override { return getValue(static_cast<eAnimate*>(nullptr)); }
    eRef<eCtrl<eSRP>> getOldCtrl() const { return oldCtrl; }

    eRef<eCtrl<eSRP>> oldCtrl;
    const eRtchElementDesc* element;
    // Not counted; cleared when the cut-scene stops. A controller left on a
    // node of an ending level then answers its last value.
    eRtcFile* player;
    eSRP last;
};

// A node's visibility, or the cut-scene camera's field of view or roll,
// from one element's value channel.
class eRtcVisCtrl : public eCtrl<float>
{
    E_TYPE(eRtcVisCtrl)
public:
    eRtcVisCtrl();
    eRtcVisCtrl(const eRtchElementDesc* element, eRtcFile* player, eCtrl<float>* previous);
    ~eRtcVisCtrl() override;

    bool isAnimated() override { return true; }
    float getValue(eAnimate* clock) override;
    float getValue(float) override { return getValue(static_cast<eAnimate*>(nullptr)); }
    eRef<eCtrl<float>> getOldCtrl() const { return oldCtrl; }

    eRef<eCtrl<float>> oldCtrl;
    const eRtchElementDesc* element;
    eRtcFile* player; // as eRtcSRPCtrl's
    float last;
};

class eRtcFile : public Gadget,
                 public eIAnimSubpacketConsumer,
                 public ePreRestartCallback,
                 public ePreUpdateCallback
{
    E_TYPE(eRtcFile)
    E_HANDLER(eRtcFile)
public:
    static eString _AlreadyPlayedRtcName;

    eRtcFile();
    ~eRtcFile() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void restart() override;

    void play();
    void stop();
    bool isPlaying() const { return playing; }
    bool isEnding() const { return ending; }
    bool isStarting() const { return starting; }
    float getRemainingTime() const { return float(hdr().numFrames) - time; }
    // The clock, in animation frames from the cut-scene's start.
    float getTime() const { return time; }

    void preRestart() override;
    void preUpdate() override;

    unsigned int getConstantAnimSubpacketSize() override { return hdr().subpacketSize; }
    void consumeAnimSubpacket(void* subpacket) override;

    // Binds the header's actors to the level once per gadget.
    void checkOnceContent();
    // Keeps the clock within the ring and picks the two frames around it.
    void updateTimeChange();
    // One frame from the file's little-endian order into the machine's.
    void reverseEndianInAnimFrame(unsigned char* frame);
    const eRtchElementDesc* findElementByName(const eRtchElementDesc* elements, unsigned long count,
                                              const char* name) const;
    const eRtchElementDesc* findElementByPrefix(const eRtchElementDesc* elements, unsigned long count,
                                                const char* prefix) const;
    void attachRtcSRPCtrl(eTransform* t, const eRtchElementDesc* element);
    static void refreshTransformWorldSRP(eTransform* t);

    // Sampling of the two frames around the clock.
    eSRP getAnimatedSRP(const eRtchElementDesc* element) const;
    float getAnimatedVis(const eRtchElementDesc* element) const;
    // Whether the change between two placements counts as a cut.
    static bool isRapidChange(const eSRP& p, const eSRP& q);
    // Whether the camera or its target jumps between the two frames.
    bool isCameraRapidChange();
    // The timeline of the ring, the clock and the driver's positions.
    void debugDraw(eDrawContext* dc);
    void drawBar(eDrawContext* dc, float x, float y, float height);

    // The header's name for a string-table offset.
    const char* str(uint16_t offset) const { return header.getString(offset); }
    const eRtchHeader& hdr() const { return header.header; }

    eString rtcName;

    // Flags.
    bool playing;
    bool starting;
    bool ending;
    bool streamClosed;
    bool contentBound;
    bool levelEnding;

    // The clock.
    float time;
    float prevTime;
    uint32_t frameA, frameB; // ring slots of the two frames around the clock
    float fraction;

    eRtcHeaderFile header;
    bool headerLoaded;
    uint32_t frameSize;

    unsigned char* ring; // 128 frames in the temp area while playing
    uint32_t framesReceived;
    uint32_t blocksReceived;

    eRef<eCamera> camera;
    eRef<eTransform> cameraTarget;
    const eRtchElementDesc* cameraElement;
    const eRtchElementDesc* targetElement;

    // What playback changes on each actor's root node, to give back.
    struct Bound
    {
        eRef<eNode> node;
        eSRP localSRP;
        bool relativeCtrl;
        bool deltaMode;
        bool enabled;
        float degradationDist;
        float alpha;
    };
    Bound bound[RTC_MAX_ACTORS];

    int musicToResume; // -1: none
    eString dataPath;  // the data file, named in the sub-packets' reports

    // Every controller this cut-scene made, so that stop can detach them all
    // from the player.
    eArray<eRef<eCtrlBase>> controllers;

    // The placement of an element in the two frames around the clock at
    // fraction f.
    eSRP sample(const eRtchElementDesc* e, float f) const;

private:
    const unsigned char* frameAt(uint32_t slot) const { return ring + size_t(slot) * frameSize; }
    void takeOver(int actorIndex, int* found, int* missing);
    void giveBack(int actorIndex);
    // A restart of the playing cut-scene stops it without resuming the song
    // that played before it: that song is resumed by the final stop.
    void stopAndKeepMusic();
    void stopPlaying(bool resumeMusic);
    template <class T>
    T* track(T* c)
    {
        controllers.add(eRef<eCtrlBase>(c));
        return c;
    }
    void forgetControllers();
};

extern unsigned int eRtcFile_ClassID;
extern unsigned int eRtcSRPCtrl_ClassID;
extern unsigned int eRtcVisCtrl_ClassID;
