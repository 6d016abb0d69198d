// Helpers shared by the test programs.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

// What a fatal error throws while the tests' fatal handler is installed.
struct eFatalError : std::runtime_error
{
    explicit eFatalError(const std::string& message) : std::runtime_error(message) {}
};

// Installs the throwing fatal handler (test_main does it for every test).
void installThrowingFatalHandler();

// Runs stmt and returns the text of the fatal error it raised, or
// "<no fatal error>" when it returned normally.
#define FATAL_TEXT(stmt)                                                                                               \
    ([&]() -> std::string {                                                                                            \
        try                                                                                                            \
        {                                                                                                              \
            stmt;                                                                                                      \
        }                                                                                                              \
        catch (const eFatalError& e)                                                                                   \
        {                                                                                                              \
            return e.what();                                                                                           \
        }                                                                                                              \
        return "<no fatal error>";                                                                                     \
    }())

#define EXPECT_FATAL(stmt, text) EXPECT_EQ(FATAL_TEXT(stmt), std::string(text))

class eObject;

// The number a value box (eFloat, eInt...) or a message carries, read as
// every receiver reads it (eGetNumber, eGetMessageNumber); NaN when it
// carries none.
float numberIn(eObject* valueOrMessage);
// The same as an int (eGetMessageInt: ints exactly); INT_MIN when it carries
// none.
int intIn(eObject* valueOrMessage);

// Source and build folders of the project: the test's environment may name
// others; by default those of the build that made the test program.
std::string sourceDir();
std::string binaryDir();
// A fresh, empty temporary folder for one test; removed at exit.
std::string makeTempDir(const char* tag);

// Makes a folder and the folders above it. Probing them leaves "no such file"
// in errno, which a later fatal report would give as its cause: it is cleared.
void makeFolders(const std::string& path);
// Writes a file, making its folder first; false when it cannot be written.
bool writeTestFile(const std::string& path, const void* bytes, size_t n);
bool writeTestFile(const std::string& path, const std::string& text);

// A disk that stops taking files past `bytes` while it lives, for this
// process: a write beyond fails with EFBIG (SIGXFSZ is ignored meanwhile).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(unsigned long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long savedCur = 0, savedMax = 0;
    void (*savedSignal)(int) = nullptr;
};

// The message texts of a compiler's error report, each line's
// "file(line,column):  " prefix taken off; lines without one are skipped.
std::vector<std::string> reportMessages(const std::string& report);
