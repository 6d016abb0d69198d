// eFSZstr: a file kept on the disc compressed, under its name followed by "z",
// read as if it were the plain file. Group streams are opened through it: with
// the layer off every call goes straight to the disc layer with the plain
// name; with it on (start-up options "-stream" and "-usezstr"), X.PAK is read
// from X.PAKz. Reading is asynchronous with read-ahead: the first 32 KiB, then
// 128 KiB blocks, one always being read while the other is inflated.
//
// The compressed file: "zst1", the stored length (header included), the plain
// length, then one zlib stream. One compressed file is open at a time; with
// the layer on the handle arguments are not consulted. All members are static.
#pragma once

class eFSZstr
{
public:
    enum
    {
        ZSTR_HANDLE = 0x77,
        ZSTR_HEADER_SIZE = 12,
        ZSTR_FIRST_BLOCK = 0x8000,
        ZSTR_BLOCK = 0x20000
    };
    static const char ZSTR_MAGIC[5];

    static void setActive(bool on);
    static bool isActive();

    static int openFile(const char* name, bool unused);
    static int fileSize(int handle);
    // Inflates into dst what the data at hand allows, without waiting.
    static void ireadFile(int handle, void* dst, unsigned int n);
    // Completes the started read, waiting for the disc as needed.
    static void isyncFile(int handle);
    // Moves forward to a plain offset by inflating and discarding up to it.
    static void seekFile(int handle, unsigned int offset);
    static void closeFile(int handle);
    // Closes the open compressed file, if any, whatever its state.
    static void shutdown();
};
