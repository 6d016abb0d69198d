// The demo disc's cut-scene level ("levels/cutscene", started by folder): a
// looker among posts and a director whose script plays the cut-scene
// "intro" after a moment of the level's song. The cut-scene's header and
// data files are made by the project's writer: the camera swings round the
// looker as it turns, cuts to a close view while its head nods, over a
// soundtrack of tones and a line spoken by espeak-ng, resampled to 32 kHz.
#pragma once

class eDiscWriter;

void buildCutsceneLevel(eDiscWriter& disc);
