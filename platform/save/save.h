// Host save folder: where the game writes what it keeps between runs (the
// save slots, the high-score file, the save banner, quick saves of the
// camera and of the hero). It is a writable folder of the host, never the
// disc folder.
//
// A file is never overwritten in place. saveFileReplace writes a temporary
// file beside its place (created exclusively), syncs it, reads it back and
// compares it, then renames it over the old file and syncs the folder, so a
// write cut short at any point leaves either the old file or the new one,
// never half of one. A temporary file that a cut write left behind is
// removed by saveRemoveStaleTemps. Names are relative to the folder; a name
// that would leave it (absolute, "..") is refused.
//
// Reads never follow a symbolic link: a slot or quick save linked out of
// the folder is refused (ELOOP, said by saveErrorText as a link), and a
// file that is not a plain file (a folder, a pipe) is refused unopened.
//
// Results are codes of the save store (SAVE_RESULT_*): 0 for success, a
// negative code for each kind of failure, errno mapped by saveResultOfErrno.
// The errno of the last failing call stays readable (saveLastError) so that
// callers can say what the host said.
// Tests inject faults at each step of a write, either as a failing call or
// as the process stopping there.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

// The folder. The default is "$XDG_DATA_HOME/morlakin2", else
// "$HOME/.local/share/morlakin2", else "morlakin2-save" in the working folder.
void saveSetRoot(const char* dir);
const char* saveGetRoot();
// Handles the start-up option "-savedir=DIR"; true when arg was that option.
bool saveParseOption(const char* arg);
// Whether "-savedir=" chose the folder.
bool saveRootChosen();
// A run that must keep nothing (a headless run of shots or counted frames)
// saves into a folder of its own: made fresh under $TMPDIR (or /tmp) and
// removed when the program ends, so that no run reads what an earlier one
// wrote. A program started again by the reset button (carryOn) keeps the
// folder it had. The folder, or "" with *why when none can be made.
std::string saveUseScratchRoot(bool carryOn, std::string* why);

// Writes n bytes under name; false (errno kept) when it cannot.
bool saveWriteFile(const char* name, const void* data, size_t n);
// The whole file; false when it is absent or cannot be read (errno and
// saveLastError tell which: ENOENT for an absent file).
bool saveReadFile(const char* name, std::vector<unsigned char>& out);

// A file of the folder as a stream, opened as the slots are read: neither
// the file nor a folder on its way is followed as a symbolic link (ELOOP),
// only a plain file opens (EINVAL for a pipe, a device or a folder; a pipe
// is never waited on), and a file longer than maxLength bytes is refused
// (EFBIG). Null with errno and saveLastError telling why.
FILE* saveOpenForReading(const char* name, long long maxLength);
// The same for writing from the start of the file, which is made (with its
// folders) when it is missing.
FILE* saveOpenForWriting(const char* name);

// The host path of a file of the folder, for messages ("" for a name that
// would leave the folder).
std::string saveHostPath(const char* name);
// The errno of the last call of the save store that failed (0 before any).
int saveLastError();
// What an errno of the store means, for messages: the host's text, and for
// ELOOP that the file is a symbolic link, which is not followed.
const char* saveErrorText(int err);
// 0 when the last successful saveFileReplace also synced the folder; else
// the errno of opening or syncing the folder. The new file is in place
// either way; it may not survive a power cut when this is not 0.
int saveLastFolderSyncError();

enum eSaveResult : int
{
    SAVE_RESULT_OK = 0,
    SAVE_RESULT_ACCESS = -1,
    SAVE_RESULT_ALLOC_FAILED = -2,
    SAVE_RESULT_BUSY = -3,
    SAVE_RESULT_CORRUPT = -4,  // the store itself is damaged
    SAVE_RESULT_ECC_CRIT = -5, // a file's data are damaged (an I/O error)
    SAVE_RESULT_EXISTS = -6,
    SAVE_RESULT_INVALID = -8,
    SAVE_RESULT_MAXBLOCKS = -9,
    SAVE_RESULT_MAXFD = -10,
    SAVE_RESULT_MAXFILES = -11,
    SAVE_RESULT_NOEXISTS = -12,
    SAVE_RESULT_NOTEMPTY = -13,
    SAVE_RESULT_OPENFD = -14,
    SAVE_RESULT_AUTHENTICATION = -15,
    SAVE_RESULT_UNKNOWN = -64,
    SAVE_RESULT_FATAL_ERROR = -128
};
int saveResultOfErrno(int err);

// The file's length in bytes; SAVE_RESULT_NOEXISTS when there is none,
// SAVE_RESULT_INVALID (errno ELOOP) for a symbolic link, SAVE_RESULT_INVALID
// (errno EINVAL) for anything that is not a plain file.
int saveFileLength(const char* name, long long& length);
// Reads at most n bytes from the start of the file into buffer; got is what
// was read (fewer when the file is shorter).
int saveFileRead(const char* name, void* buffer, size_t n, size_t& got);
// Checks the bytes read back from the temporary file before they replace
// the old file; false refuses them (SAVE_RESULT_ECC_CRIT).
typedef bool (*eSaveVerify)(const unsigned char* bytes, size_t n, void* user);
// Puts n bytes in place of the file as described above.
int saveFileReplace(const char* name, const void* data, size_t n, eSaveVerify verify = nullptr,
                    void* user = nullptr);
int saveFileDelete(const char* name);
// Whether the folder's file system has room for blocks more 16 KB blocks
// and files more files: answer is 0 when it has, else bit 0 is set for too
// few blocks and bit 1 for too few files.
int saveCheckSpace(unsigned blocks, unsigned files, unsigned& answer);
// Removes the temporary files a cut write left in the folder; the count.
int saveRemoveStaleTemps();
// Whether a file name is one of those temporary files.
bool saveIsTempName(const char* name);
// How many write calls saveFileReplace makes for n bytes.
int saveChunkCount(size_t n);

// --- Fault injection for tests -------------------------------------------
enum eSaveStep : int
{
    SAVE_STEP_CREATE,      // creating the temporary file
    SAVE_STEP_WRITE,       // one chunk's write (the fault's chunk index)
    SAVE_STEP_SHORT_WRITE, // a chunk written half, then the rest refused
    SAVE_STEP_SYNC,
    SAVE_STEP_READBACK,
    SAVE_STEP_RENAME,
    SAVE_STEP_DIRSYNC,
    SAVE_STEP_READ, // saveFileRead
    SAVE_STEP_COUNT
};
enum eSaveFaultAction : int
{
    SAVE_FAULT_FAIL, // the call fails with the fault's errno
    SAVE_FAULT_STOP  // the process ends there at once (_exit(SAVE_STOP_EXIT))
};
enum
{
    SAVE_STOP_EXIT = 86
};
// One fault, taken by the next call that reaches the step (and chunk); it
// stays until cleared.
void saveInjectFault(eSaveStep step, int chunk, eSaveFaultAction action, int err);
// The free space the folder reports instead of the file system's; negative
// values measure the file system again.
void saveInjectFreeSpace(long long blocks, long long files);
void saveClearFaults();
