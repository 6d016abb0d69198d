// eFS: the one file interface of the system.
//
// Behind it stand three back ends, tried in a fixed order: the random-access
// package "media.erpk" while a group is open (eFSRpk), the group stream of the
// level being loaded (a recording of every file the load opens, read in one
// sequential pass) and the disc itself (eFSRaw). The same loading code thus
// reads loose files during development, a recorded stream or the package,
// depending only on start-up options.
//
// eFS also gives every file name its one canonical form (backslash
// separators, no leading separator, ".." resolved, letter case by request).
// All members are static.
#pragma once

#include "engine/core/String.h"

#include <cstdint>

class eFS
{
public:
    // ---------------------------------------------------------------- paths
    enum LetterCaseOp
    {
        LCO_UPPER = 0,
        LCO_LOWER = 1,
        LCO_KEEP = 2
    };

    static eString getCommonPath();
    static eString getLocalCommonPath();
    static void setCommonPath(eString path);
    static void setLocalCommonPath(eString path);
    static void setRemoteCommonPath(eString path);
    static eString getRemoteCommonPath();

    // The argument with "/" appended unless it is empty or already ends with
    // a separator.
    static eString fixupPath(eString path);
    // path receives the whole normalised path, name its last segment.
    static void normalizeFilePath(eString& path, eString& name, eString src, LetterCaseOp op);
    static void normalizeFilePath(eString& path, eString& name, eString src, bool lower);
    // The canonical form. An inline source ("?...") is returned unchanged; from
    // a later "?" on the text passes through unchanged.
    static eString standardizeFilePath(eString path, LetterCaseOp op);
    // Splits a path below "c:\game": root up to and including the separator
    // after it, rest the remainder. 1 on success, else 0 with both empty.
    static int splitFilePath(eString& root, eString& rest, eString path);
    // Resolves rel against the script path base (see removeScriptPart).
    static eString expandRelativePath(const eString& base, const eString& rel, const eString& middle);

    // ------------------------------------------------------------ front end
    static int openFile(const char* path);
    static int fileSize(int handle);
    static int readFile(int handle, void* dst, unsigned int n);
    static void closeFile(int handle);
    static void seekFile(int handle, unsigned int offset);
    static int fileExists(const char* path);
    // A whole file in a new 32-byte aligned buffer with extra spare bytes
    // (the first of them 0); free it with freeBuffer.
    static void* loadFile(const char* path, unsigned int& size, int extra);
    static void ireadFile(int handle, void* dst, unsigned int n);
    static int ipollFile(int handle);
    static void* allocBuffer(int size);
    static void freeBuffer(void* p);
    static int saveFile(const char* path, const void* data, int size);
    static void makePath(eString path);

    // Groups: one level or character load.
    static void beginGroup(const char* name, const char* lang, int unused);
    static void startLang();
    static void endGroup();

    static void enableStreamMode();
    static void startRandomAccessPackage();
    static void enableCheckFileNames();
    static void setVerboseMinLimit(int bytes);
    static void enableVerboseRemoteFiles();
    static void enableVerboseLocalFiles();
    static void setOpenContext(eString context);
    static eString getOpenContext();

    // True while a group stream is open; archives then read in place.
    static bool isInStreamMode();
    // Lends the next bytes of the open stream item without a copy: at most
    // size bytes, all in the current buffer; they count as read.
    static void grabData(int handle, unsigned char*& data, unsigned int& size);

    // Loading phases. startLoad returns the previous flag.
    static bool startLoad();
    static void endLoad();
    static bool isLoading();
    static void checkImproperLoadingInRuntime(const char* path, const char* verb);

    static void notifyFileOpen(const char* path, bool opened);
    // The load test's record (FSLoadTest.cpp): while it runs, every group
    // read from the disc notes, in order, the files its load opens and the
    // existence tests it makes. Ending it with build set writes each group's
    // stream ("<group>.PAK" beside the files) from that record and the disc,
    // so that a later run in stream mode reads the same bytes in one pass.
    static void beginLoadTest();
    static void endLoadTest(bool build);
    static bool isLoadTestRecording();

    // Closes every file, stream and package, returns every buffer and puts the
    // switches back as at start-up (common paths included). Used at exit and
    // between the tests.
    static void shutdown();

    // ------------------------------------------------ group stream (reader)
    // File and item limits of the format.
    enum
    {
        STREAM_BUFFER_SIZE = 0x20000,
        STREAM_HEADER_SIZE = 256,
        STREAM_ITEM_HEADER_SIZE = 128,
        STREAM_MAX_LANGS = 20,
        STREAM_MIN_SIZE = 512
    };

    // The header of the item last read, as stored: magic, data length, two
    // unused words and the zero-terminated path.
    struct StreamEntry
    {
        uint32_t magic;
        int32_t size; // -1 while no item is open
        uint32_t unused[2];
        char path[112];
    };

    static int _StreamHandle;
    static StreamEntry _Entry;

private:
    // The load test's record (FSLoadTest.cpp).
    static void recordGroupBegin(const char* name, const char* lang);
    static void recordStartLang();
    static void recordGroupEnd();
    static void recordOpen(const char* path);
    static void recordExists(const char* path, bool exists);
    static void recordReset();

    // Group stream internals (GroupStream.cpp).
    static void streamBegin(const char* name, const char* lang);
    static void streamStartLang();
    static void streamEnd();
    static int streamOpenFile(const char* path);
    static int streamFileSize();
    static int streamReadFile(void* dst, unsigned int n);
    static void streamCloseFile();
    static int streamFileExists(const char* path);
    static void streamGrabData(unsigned char*& data, unsigned int& size);
    static void streamReset();
    static void refill();
    static void streamConsume(void* dst, uint64_t n, const char* what);

    static unsigned char* _Buffers[2];
    static int _CurrentBuffer;
    static unsigned char* _DataPtr;
    static uint32_t _BytesLeftInBuffer;
    static uint32_t _BytesPending;
    static uint64_t _BytesLeftToRead;
    static uint64_t _StreamPos;
    static uint64_t _StreamSize;
    static uint64_t _StreamNSize;
    static uint64_t _StreamLSize;
    static uint64_t _LPartOffset;
    static bool _AlreadyInLPart;
    static uint64_t _SectionLeft;
    static bool _PendingStartsLPart;
    static uint32_t _ItemLeft;
    static char _StreamFileName[260];

    static bool _IsStreamMode;
    static bool _isLoading;
};

// Helpers of the script paths; SEPARATOR is "/".
extern const char SEPARATOR;
// name with its extension (after the last ".") replaced by ext.
eString addExt(eString name, eString ext);
// Cuts a script path back to the directory it belongs to.
void removeScriptPart(eString& path);
