// The cut-scene tests' fixture header: 2 positions, 3 rotations, 0 scales,
// 4 values: 64-byte frames, 16 to a 1,040-byte sub-packet. The camera
// "Camera01" of actor "RTC_" has its position at 0, rotation at 24 and field
// of view at 48; its target "Camera01.Target" its position at 12 and roll at
// 52; the "looker"'s root "$mh" turns by the rotation at 32 and fades by the
// value at 56, its "head" by 40 and 60; its "tail" has no channel at all,
// only the constant pose given here. An empty actor ends the table.
#pragma once

#include "game/sound/RtcFormat.h"

#include <cstdint>
#include <cstring>

inline eRtcWriterHeader rtcFixture(uint32_t numFrames, const int16_t (&tailRot)[4], float tailZ)
{
    eRtcWriterHeader h;
    h.subpacketSize = 1040;
    h.numFrames = numFrames;
    h.numPositions = 2;
    h.numRotations = 3;
    h.numValues = 4;
    eRtcWriterElement camera;
    camera.name = "Camera01";
    camera.posOffset = 0;
    camera.rotOffset = 24;
    camera.valueOffset = 48;
    eRtcWriterElement target;
    target.name = "Camera01.Target";
    target.posOffset = 12;
    target.valueOffset = 52;
    eRtcWriterElement root;
    root.name = "$mh";
    root.rotOffset = 32;
    root.valueOffset = 56;
    eRtcWriterElement head;
    head.name = "head";
    head.rotOffset = 40;
    head.valueOffset = 60;
    eRtcWriterElement tail;
    tail.name = "tail";
    std::memcpy(tail.constRot, tailRot, sizeof tailRot);
    tail.constPos[0] = 1.5f;
    tail.constPos[1] = -2.0f;
    tail.constPos[2] = tailZ;
    tail.constScale = 0.25f;
    tail.constValue = 0.5f;
    h.actors = {eRtcWriterActor{"RTC_", {camera, target}}, eRtcWriterActor{"looker", {root, head, tail}},
                eRtcWriterActor{"", {}}};
    return h;
}
