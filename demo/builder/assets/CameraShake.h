// The game camera's own files on the demo disc: the keyed shake
// ("shaking_camera_offset.ar", a dummy "+Dummy01" whose transform combines a
// keyed position) and the steering-impossible icon ("misc/camera.tga").
#pragma once

class eDiscWriter;

void buildCameraAssets(eDiscWriter& disc);
