// Host disc layer: the game disc is a folder on the host.
//
// Files are opened by their path relative to the disc folder and can never
// leave it: an absolute path, a ".." segment or a symbolic link that points
// outside the folder is answered like a missing file. Reads are asynchronous:
// a worker thread performs them, and their completion callbacks run on the
// thread that polls the drive (discGetDriveStatus or discRunCallbacks), which
// is the main thread.
//
// For tests the drive can be made to report statuses (cover open, no disc...)
// and reads can be made to fail, so that the error and retry paths of the
// file layers run for real.
#pragma once

#include <string>

#include <cstdint>

// Drive statuses as the file layers know them.
enum discDriveStatus
{
    DISC_STATUS_FATAL = -1,
    DISC_STATUS_READY = 0,
    DISC_STATUS_BUSY = 1,
    DISC_STATUS_NO_DISC = 4,
    DISC_STATUS_COVER_OPEN = 5,
    DISC_STATUS_WRONG_DISC = 6,
    DISC_STATUS_RETRY = 11
};

// Result of a read that failed on the drive.
enum
{
    DISC_RESULT_FATAL = -1,
    DISC_RESULT_CANCELED = -3
};

// The disc folder. The default is the demo disc that the build produces
// (<build>/disc), unless the ENGINE_DISC environment variable names another.
void discSetRoot(const char* dir);
const char* discGetRoot();
// One line that tells a person why a path on the disc did not open: the disc
// folder searched and the file expected in it, or that the folder is missing,
// empty, or holds its files without the media/ folder they belong in.
std::string discDescribeMissing(const char* path);
// One line that tells a person why path did not open, from the errno
// discOpen left: what discDescribeMissing says for a file that is not there,
// else that it leaves the disc folder (EXDEV: a link out of it),
// or is no plain file (a folder, a pipe, a device), or why it cannot be read.
std::string discDescribeRefusal(const char* path, int err);
// Handles the start-up option "-disc=DIR"; true when arg was that option.
bool discParseOption(const char* arg);

// Opens a file of the disc for reading: a handle of 0 or more; -1 when the
// file is absent, not a plain file (nothing else is ever waited on), or
// outside the disc folder, with errno telling which (ENOENT, also for a name
// spelt out of the folder; EISDIR or EINVAL; EXDEV for a link out of it); -2 when DISC_MAX_FILES files are open already.
enum
{
    DISC_MAX_FILES = 64,
    DISC_OPEN_NOT_FOUND = -1,
    DISC_OPEN_TOO_MANY = -2
};
int discOpen(const char* path);
// True when discOpen would succeed; opens nothing that stays open.
bool discExists(const char* path);
// Length of an open file in bytes.
int64_t discSize(int handle);
// Closes a file. Reads still under way on it finish first; their callbacks
// are dropped.
void discClose(int handle);
int discOpenCount();

// Completion of a read: the number of bytes read (the requested length; bytes
// past the end of the file read as zero) or a negative DISC_RESULT_*.
typedef void (*discCallback)(int result, void* context);

// Starts reading length bytes at offset into dst. The callback runs later, on
// the polling thread. False for a bad handle.
bool discReadAsync(int handle, void* dst, uint32_t length, uint64_t offset, discCallback callback, void* context);
// Cancels the reads of a handle that have not run yet (one under way finishes
// first); their callbacks are dropped. Then callback runs with 0 on the
// polling thread.
void discCancelAsync(int handle, discCallback callback, void* context);
// True while a read of the handle is queued, running or awaiting its callback.
bool discIsBusy(int handle);

// Runs the callbacks of the reads that have finished.
void discRunCallbacks();
// Runs finished callbacks, then answers the drive status: an injected status
// when one is queued, else busy while reads are under way (waiting briefly for
// one to finish first), else ready.
int discGetDriveStatus();

// Test injection: the next calls of discGetDriveStatus answer these statuses
// in turn; the next `count` reads complete with `result` instead of data.
void discInjectDriveStatus(const int* statuses, int count);
void discInjectReadErrors(int count, int result = DISC_RESULT_FATAL);
void discClearInjections();
// Confinement normally relies on the kernel's beneath-the-folder resolution;
// false makes it use the resolved-path comparison that stands in where the
// kernel lacks it (so that tests cover both).
void discUseKernelConfinement(bool on);
