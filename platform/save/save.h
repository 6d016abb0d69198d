// Host save folder: where the game writes what it keeps between runs (quick
// saves of the camera and of the hero). It is a writable folder of the host,
// never the disc folder.
//
// A file is written whole to a temporary file beside its place and then
// moved into place, so a run cut short leaves either the old file or the
// new one, never half of one. Names are relative to the folder; a name that
// would leave it (absolute, "..") is refused.
#pragma once

#include <cstddef>
#include <vector>

// The folder. The default is "$XDG_DATA_HOME/morlakin2", else
// "$HOME/.local/share/morlakin2", else "morlakin2-save" in the working folder.
void saveSetRoot(const char* dir);
const char* saveGetRoot();
// Handles the start-up option "-savedir=DIR"; true when arg was that option.
bool saveParseOption(const char* arg);

// Writes n bytes under name; false (errno kept) when it cannot.
bool saveWriteFile(const char* name, const void* data, size_t n);
// The whole file; false when it is absent or cannot be read.
bool saveReadFile(const char* name, std::vector<unsigned char>& out);
