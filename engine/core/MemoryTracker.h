// eMemoryTracker: memory use attributed to named tags.
//
// Code about to allocate opens a scope with a tag (push) and closes it (pop);
// the memory in use at both moments is read and the difference charged to the
// tag, both to what the tag holds by itself (self) and with its nested scopes
// (hierarchical). After a level has loaded, info() prints a table of every tag
// and writes the same rows to a statistics file.
#pragma once

class eMemoryTracker
{
public:
    enum
    {
        MAX_ENTRIES = 512,
        STRING_POOL_SIZE = 20480,
        STACK_SIZE = 16
    };

    struct Entry
    {
        const char* name;      // in the tracker's string pool
        int selfBytes;         // charged to this tag, without its nested scopes
        int hierarchicalBytes; // charged to this tag, nested scopes included
        int startMark;         // memory in use when the innermost open scope began; 0 when closed
        int count;             // scopes closed plus external additions

        // Larger selfBytes first.
        static int compare(const void* a, const void* b);
    };

    // Opens a scope. cache is the call site's own static pointer: once set,
    // the lookup by name is skipped.
    static void push(const char* tag, Entry*& cache);
    static void pop();
    // Adds bytes held outside any scope (such as the program image).
    static void addExternal(const char* tag, unsigned long bytes);
    // Prints the table and, for a path under "levels\", writes the rows to
    // <statistics folder>/<level>/memory_stats.txt.
    static void info(const char* levelPath);
    // Final: nothing turns the tracker on again.
    static void disable();
    static bool isActive() { return _isActive; }

    // Where info() writes its files: the start-up option "-memstats=<folder>"
    // sets it; by default "statistics" in the shot folder (-shots) when shots
    // are on, else in the save folder under the user's data folder. An empty
    // folder restores the default. Only a plain level name is ever appended.
    static void setStatisticsFolder(const char* folder);
    static const char* getStatisticsFolder();

    // The figures the tracker reads; null restores eSystem's.
    typedef int (*MemoryProbe)();
    static void setMemoryProbes(MemoryProbe usedMemory, MemoryProbe initialFreeMemory);

    static int getNumEntries() { return _numEntries; }
    static const Entry* getEntry(int i) { return &_entries[i]; }
    static const Entry* findEntry(const char* tag);
    static int getStackDepth() { return _stackPtr; }

    // Forgets every tag, closes every scope and turns the tracker on again.
    // Only for tests: a running program never resets its figures, and an
    // entry a call site cached before the reset then stands for another tag.
    static void resetForTests();

private:
    static Entry* findOrCreate(const char* tag);

    static bool _isActive;
    static Entry _entries[MAX_ENTRIES];
    static int _numEntries;
    static char _stringPool[STRING_POOL_SIZE];
    static int _stringCursor;
    static Entry* _stack[STACK_SIZE];
    // Memory in use when each open scope began. Kept per scope, so that a tag
    // opened again inside itself still charges its outer scope correctly.
    static int _stackMarks[STACK_SIZE];
    static int _stackPtr;
};

// Opens a tracker scope for the rest of the enclosing block.
class eMemoryTrackerScope
{
public:
    eMemoryTrackerScope(const char* tag, eMemoryTracker::Entry*& cache) { eMemoryTracker::push(tag, cache); }
    ~eMemoryTrackerScope() { eMemoryTracker::pop(); }
    eMemoryTrackerScope(const eMemoryTrackerScope&) = delete;
    eMemoryTrackerScope& operator=(const eMemoryTrackerScope&) = delete;
};

#define E_MEMORY_SCOPE_JOIN2(a, b) a##b
#define E_MEMORY_SCOPE_JOIN(a, b) E_MEMORY_SCOPE_JOIN2(a, b)
#define E_MEMORY_SCOPE(tag)                                                                                            \
    static eMemoryTracker::Entry* E_MEMORY_SCOPE_JOIN(memScopeCache_, __LINE__) = nullptr;                             \
    eMemoryTrackerScope E_MEMORY_SCOPE_JOIN(memScope_, __LINE__)(tag, E_MEMORY_SCOPE_JOIN(memScopeCache_, __LINE__))
