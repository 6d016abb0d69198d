// The free observer following the level's own camera while it moves. A
// level seen through its "defaultCamera" node is cut to that camera once, as
// it begins; a level that flies its camera (the camera hangs under a
// scripted actor that moves itself) is followed frame by frame from then on:
// the camera's world place, its target (or its own direction) and its field
// of view. A camera that stands still is never followed, so an observer the
// player flies on such a level keeps its own place.
#pragma once

class eScene;

// Looks for the scene's level camera and starts following it; nothing when
// the scene has none. Ends any earlier following first.
void startDemoCameraFlight(eScene* scene);
void endDemoCameraFlight();
