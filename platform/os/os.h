// Host operating-system layer: the two memory heaps, the time base, threads,
// semaphores, the debug report and the reset and power callbacks.
//
// The console had two memory arenas with fixed sizes. Here each heap is an
// accounted pool over host memory: blocks are 32-byte aligned and carry a
// small header naming their heap, so a block is always returned to the heap
// it came from, whatever its address.
#pragma once

#include <cstddef>
#include <cstdint>

enum osHeapId
{
    OS_HEAP_MEM1 = 0, // small and fast
    OS_HEAP_MEM2 = 1, // large
    OS_HEAP_COUNT = 2
};

// Creates both heaps with the given budgets in bytes. Called once, at the first
// allocation; calling it again changes the budgets (tests use this to exhaust
// a heap) without touching live blocks.
void osInitHeaps(size_t mem1Bytes, size_t mem2Bytes);
bool osHeapsInitialized();

// A 32-byte aligned block from the heap, or null when the heap's budget cannot
// hold it. A size of 0 gives null.
void* osAllocFromHeap(int heap, size_t size);
// Returns a block to the heap it came from. Null is ignored.
void osFreeToHeap(void* p);
// The heap a block came from.
int osHeapOfBlock(const void* p);

// Bytes still free in a heap (its budget minus what is in use).
size_t osCheckHeap(int heap);
size_t osHeapSize(int heap);
size_t osHeapUsed(int heap);

// Bytes that the global allocation operators hold from the host's allocator;
// counted as part of MEM2, where the console's runtime library took them.
void osNoteGeneralAlloc(ptrdiff_t bytes);
size_t osGeneralAllocated();
// How many blocks the global allocation operators have taken so far (the
// benchmarks count the allocations of a hot path with it).
size_t osGeneralAllocCount();

// Time base: unsigned 64-bit ticks at osTicksPerSecond(). The default source is
// the host's steady clock; tests install their own.
typedef uint64_t (*osTimeSource)();
uint64_t osGetTime();
uint64_t osTicksPerSecond();
osTimeSource osSetTimeSource(osTimeSource source); // null restores the default

// Debug report: text goes to standard error unchanged.
void osReport(const char* text);
// The log: text goes to standard output unchanged, flushed on both sides
// so that it keeps its order with the debug report. Every warning and
// error line of the program is written here, the host layer's too.
void osLog(const char* text);
// A line of the log that refuses what the user gave (an option's value, a
// file an option names): in the log, and on standard error too when that is
// apart from it, so that it is seen once wherever the user looks.
void osLogRefusal(const char* text);

// Host options: "-name=value" or a bare "-name". Every layer matches names
// through this one rule, without regard to case; values keep their case
// (folders are case-sensitive). With a name ending in "=" the value after
// it, with a bare name the empty text when arg is exactly that option; null
// when arg is not the option.
const char* osOptionValue(const char* arg, const char* name);
// An option's number: the whole of text as a decimal number from lo to hi
// (digits only: no sign, no spaces, nothing after them). False for anything
// else ("3x", "", a number out of range), which the option's owner refuses
// rather than take a part of it.
bool osOptionNumber(const char* text, long lo, long hi, long* out);

// Fatal errors of the host layer. The layer knows nothing of the engine: the
// engine installs its own fatal report (the panic screen, or the throwing
// handler of the tests) before main runs. Until one is installed the message
// goes to standard error and the process ends with status 1. A handler must
// not return.
typedef void (*osFatalHandler)(const char* file, int line, const char* message);
osFatalHandler osSetFatalHandler(osFatalHandler handler); // null restores the default
[[noreturn]] void osFatalAt(const char* file, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
#define osFatal(...) osFatalAt(__FILE__, __LINE__, __VA_ARGS__)

// A counting semaphore. Not re-entrant: a thread that waits while holding it
// waits for ever.
class osSemaphore
{
public:
    osSemaphore();
    ~osSemaphore();
    osSemaphore(const osSemaphore&) = delete;
    osSemaphore& operator=(const osSemaphore&) = delete;

    void init(int count);
    void wait();
    bool tryWait();
    void signal();
    int value() const;

private:
    struct Impl;
    Impl* m_impl;
};

// A thread running one function. Priorities and stack sizes are the console's
// and have no meaning on the host; they are accepted and ignored.
class osThread
{
public:
    typedef void (*Entry)(void* arg);

    osThread();
    ~osThread();
    osThread(const osThread&) = delete;
    osThread& operator=(const osThread&) = delete;

    void start(Entry entry, void* arg, int stackSize = 0, int priority = 16);
    void join();
    void detach();
    bool running() const;

private:
    struct Impl;
    Impl* m_impl;
};

void osSleepMicroseconds(uint64_t us);

// A thread the host refuses to make (no address space for its stack, a
// process limit) ends the game through the fatal handler above, with errno
// holding the host's cause.
// Test injection: the next count thread starts are refused as the host would.
void osInjectThreadStartFailures(int count);

// Reset and power buttons. On the host SIGTERM stands for the power button;
// SIGINT (Ctrl-C) ends the game as the power button does, with status 130,
// unless osSetInterruptIsReset makes it the reset button. The callbacks run on
// the main thread when osPollSignals() is called (the frame loop does so once
// a frame, a load at its safe points). A second SIGINT or SIGTERM ends the
// process at once (status 130 or 143): a program stuck in a load still stops.
typedef void (*osButtonCallback)();
void osSetResetCallback(osButtonCallback cb);
void osSetPowerCallback(osButtonCallback cb);
void osInstallSignalHandlers();
void osPollSignals();
void osSetInterruptIsReset(bool reset);
// A signal has arrived that osPollSignals has not handed on yet.
bool osSignalPending();
// The status the power-off path ends with: 130 when SIGINT asked for it.
int osShutdownStatus();

// The command line the program started with, kept for osRestart.
void osSetCommandLine(int argc, char** argv);
// Starts the program again from its start-up, with the same options and
// environment, in this process's place; resume is handed to the new start in
// the environment (osTakeResumeState). Output is flushed first. Does not
// return; when the program cannot be started again it ends with status 1.
[[noreturn]] void osRestart(const char* resume);
// What the last osRestart handed on, or null; taken once (the environment
// variable is removed, so programs this one starts do not see it).
const char* osTakeResumeState();

// Whether the debug report (standard error) and standard output are one
// file, as on a terminal: a line meant for both is then written once.
bool osReportSharesStdout();
// Raises the reset or power request as if the button had been pressed.
void osRaiseReset();
void osRaisePower();
