/*
 * Builds the program's argument list from the command line and an options file, in two passes over
 * one static state. The first pass flattens the command line, expanding the response files it
 * names. The second reads the options file and then goes over the flattened list again, so
 * command-line options come last. Response files nest because parseResponseText,
 * processSingleOption and parseResponseFile call one another, and their options land where the
 * file was named. Common-path and log-name options take effect in the second pass and are left out
 * of the returned list.
 */
#include "engine/core/OptionsFile.h"

#include "engine/core/FS.h"
#include "engine/core/Log.h"
#include "engine/core/String.h"

#include <cstdio>
#include <cstring>

namespace {

// Stands in for a null file name. When the text itself is handed in, the name serves only for
// messages.
const char* const kDefaultFileName = "morlakin2.ini";

// The options read from the command line and the options file. They live as
// long as the program: the options are read once at start-up and the
// pointers handed out stay valid to the end.
struct OptionsFileState
{
    // Zero-terminated option strings packed end to end; fill is the next free byte.
    char opts[OPTS_SIZE] = {};
    char* fill = opts;
    char* first[MAX_PTRS] = {};
    char* result[MAX_PTRS] = {};
    char drivePath[9] = "p:/game/";
    char placeholder[8] = "-fluffy";

    // Response files open inside one another: bounded, so that a file that
    // names itself stops with a message instead of exhausting the stack.
    int depth = 0;
    // Set while the options file (and what it includes) is read: paths that
    // come from game data must stay inside the disc.
    bool readingData = false;
};
// constinit guarantees compile-time initialisation, so the state is ready before any static
// initialiser runs.
constinit OptionsFileState g_optionsFile;

void say(const char* a, const char* b, const char* c)
{
    informationf("%s%s%s", a, b, c);
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A common path read from game data may not leave the disc: no absolute path
// and no ".." segment.
bool commonPathAllowed(const char* option, const char* path)
{
    // Options that came from the command line are applied with readingData off and pass unchecked.
    if (!g_optionsFile.readingData)
        return true;
    bool escapes = path[0] == '/' || path[0] == '\\';
    const char* seg = path;
    // The terminating zero also closes a segment, so "data/.." is caught like "data/../x", while
    // "a..b" is an ordinary name.
    for (const char* p = path;; ++p)
        if (*p == '/' || *p == '\\' || *p == 0)
        {
            if (p - seg == 2 && seg[0] == '.' && seg[1] == '.')
                escapes = true;
            if (*p == 0)
                break;
            seg = p + 1;
        }
    if (escapes)
        cerrorf("parseConfigFile: option '%s' ignored: a common path from the options file must stay on the disc.",
                option);
    return !escapes;
}

// The second-pass options; true when the option was one of them.
bool takeSecondPassOption(char* option)
{
    size_t n = std::strlen(option);
    // Must come before the drive-letter form: "-cp=" is also four characters long, and '=' would
    // be taken for a drive.
    if (strstarts(option, "-cp="))
    {
        if (commonPathAllowed(option, option + 4))
        {
            eFS::setLocalCommonPath(option + 4);
            say(" local common path is: '", option + 4, "'");
        }
        // A refused path still counts as handled, so the option is dropped instead of reaching the
        // argument list.
        return true;
    }
    if (strstarts(option, "-cp") && n == 4)
    {
        // Only the letter changes: "-cpd" gives "d:/game/".
        g_optionsFile.drivePath[0] = option[3];
        eFS::setLocalCommonPath(g_optionsFile.drivePath);
        say(" local common path is: '", g_optionsFile.drivePath, "'");
        return true;
    }
    if (strstarts(option, "-rcp="))
    {
        if (commonPathAllowed(option, option + 5))
        {
            eFS::setRemoteCommonPath(option + 5);
            say(" remote common path is: '", option + 5, "'");
        }
        return true;
    }
    if (strstarts(option, "-rcp") && n == 5)
    {
        g_optionsFile.drivePath[0] = option[4];
        eFS::setRemoteCommonPath(g_optionsFile.drivePath);
        say(" remote common path is: '", g_optionsFile.drivePath, "'");
        return true;
    }
    if (strstarts(option, "-l="))
    {
        say("use log '", option + 3, "'");
        eLogf_setLogName(option + 3);
        return true;
    }
    return false;
}

// Walks the text of a response file (zero-terminated at size).
void parseResponseText(int& count, const char* fileName, char* text, unsigned int size, bool secondPass)
{
    char* p = text;
    char* end = text + size;
    int line = 1;
    // Reading p[1] below is within bounds because text[size] holds a zero.
    while (p < end && *p)
    {
        if (isSpace(*p))
        {
            if (*p == '\n')
                ++line;
            ++p;
            continue;
        }
        if (p[0] == '/' && p[1] == '/')
        {
            while (p < end && *p && *p != '\n')
                ++p;
            continue;
        }
        if (p[0] == '/' && p[1] == '*')
        {
            p += 2;
            while (!(p[0] == '*' && p[1] == '/'))
            {
                if (p >= end || *p == 0)
                    errorf("%s(%i): open comment '/*'.", fileName, line);
                if (*p == '\n')
                    ++line;
                ++p;
            }
            p += 2;
            continue;
        }
        if (std::strncmp(p, "#include", 8) == 0)
        {
            char* q = p + 8;
            while (q < end && isSpace(*q))
            {
                if (*q == '\n')
                    ++line;
                ++q;
            }
            // The search relies on the final zero to stop. Unlike an option, a quoted name may
            // contain spaces.
            char* close = (q < end && *q == '"') ? std::strchr(q + 1, '"') : nullptr;
            if (!close)
                errorf("Bad #include \"xxx\" format: ('%s').", p);
            *close = 0;
            parseResponseFile(count, q + 1, secondPass);
            p = close + 1;
            continue;
        }
        // An option runs to the next white space, with no quoting: a value with a space splits in
        // two, and "//" inside an option does not start a comment.
        char* option = p;
        while (p < end && *p && !isSpace(*p))
            ++p;
        // The separator is overwritten to end the string in place; an option that ends the text
        // uses the zero already there.
        if (p < end && *p)
        {
            if (*p == '\n')
                ++line;
            *p++ = 0;
        }
        // Copied, because the text buffer is freed once parsing ends.
        processSingleOption(count, option, true, secondPass);
    }
}

void parseConfig(int* argc, char*** argv, const char* fileName, const char* text, unsigned int size)
{
    // A repeated call reuses the buffers and overwrites the strings returned by the earlier one.
    g_optionsFile.fill = g_optionsFile.opts;
    g_optionsFile.depth = 0;
    g_optionsFile.readingData = false;
    int n = *argc;
    char** args = *argv;

    int count = 0;
    if (n >= 1)
    {
        g_optionsFile.result[count++] = args[0];
        for (int i = 1; i < n; ++i)
            processSingleOption(count, args[i], true, false);
    }
    int firstCount = count;
    // Saved because the second pass rebuilds result from the start.
    std::memcpy(g_optionsFile.first, g_optionsFile.result, sizeof(char*) * size_t(count));

    bool skipOptionsFile = false;
    for (int i = 1; i < firstCount; ++i)
    {
        if (std::strcmp(g_optionsFile.first[i], "-loadtest") == 0)
            eFS::beginLoadTest();
        else if (std::strcmp(g_optionsFile.first[i], "-nopcf") == 0)
        {
            skipOptionsFile = true;
            // The entry keeps its position, but "-nopcf" itself is not passed on. Only the
            // first-pass list is searched, so in the options file it is an ordinary option.
            g_optionsFile.first[i] = g_optionsFile.placeholder;
        }
    }

    // fill is not rewound here: the entries of first still point into opts.
    count = 0;
    if (firstCount >= 1)
        g_optionsFile.result[count++] = g_optionsFile.first[0];
    if (!skipOptionsFile)
    {
        g_optionsFile.readingData = true;
        if (text)
        {
            // The parser writes zeros into its text and needs one at the end; the caller's text is
            // const and may lack it.
            char* copy = new char[size + 1];
            std::memcpy(copy, text, size);
            copy[size] = 0;
            try
            {
                parseResponseText(count, fileName ? fileName : kDefaultFileName, copy, size, true);
            }
            catch (...)
            {
                delete[] copy;
                g_optionsFile.readingData = false;
                throw;
            }
            delete[] copy;
        }
        else
            parseResponseFile(count, fileName ? fileName : kDefaultFileName, true);
        g_optionsFile.readingData = false;
    }
    // These strings are already in opts, so no copy is made. With "game -cpd -x" and a file
    // holding "-cpe -y", the path is set to e:/game/, then d:/game/, and the list becomes "game -y
    // -x".
    for (int i = 1; i < firstCount; ++i)
        processSingleOption(count, g_optionsFile.first[i], false, true);

    *argc = count;
    *argv = g_optionsFile.result;
}

} // namespace

// Replaces argc and argv with the merged list, whose end is given by argc alone.
void parseConfigFile(int* argc, char*** argv, const char* fileName)
{
    parseConfig(argc, argv, fileName, nullptr, 0);
}

// The text needs no final zero and is not kept after the call. A null text makes fileName be
// loaded instead; a non-null text of size 0 is an empty options file.
void parseConfigText(int* argc, char*** argv, const char* fileName, const char* text, unsigned int size)
{
    parseConfig(argc, argv, fileName, text, size);
}

void processSingleOption(int& count, char* option, bool copy, bool secondPass)
{
    // In the first pass these options stay in the list, to be applied after those of the options
    // file.
    if (secondPass && takeSecondPassOption(option))
        return;
    if (option[0] == '@')
    {
        parseResponseFile(count, option + 1, secondPass);
        return;
    }
    if (striends(option, ".erf"))
    {
        parseResponseFile(count, option, secondPass);
        return;
    }
    char* entry = option;
    if (copy)
    {
        size_t n = std::strlen(option) + 1;
        // n counts the terminator, and one byte must stay free: with 10 bytes left, 8 characters
        // fit and 9 do not.
        if (n >= size_t(g_optionsFile.opts + OPTS_SIZE - g_optionsFile.fill))
        {
            // The option that does not fit is named by its start: its name
            // and the first characters of its value.
            const size_t shown = n - 1 > 40 ? 40 : n - 1;
            errorf("%s: buffer overrun (\"opts\"). incease OPTS_SIZE(%i): option \"%.*s%s\" (%zu characters)",
                   "parseConfigFile", int(OPTS_SIZE), int(shown), option, shown < n - 1 ? "..." : "", n - 1);
        }
        std::memcpy(g_optionsFile.fill, option, n);
        entry = g_optionsFile.fill;
        g_optionsFile.fill += n;
    }
    if (count == MAX_PTRS)
        errorf("%s: buffer overrun (\"ptrsOut\"). incease MAX_PTRS(%i)", "parseConfigFile", int(MAX_PTRS));
    g_optionsFile.result[count++] = entry;
}

void parseResponseFile(int& count, const char* fileName, bool secondPass)
{
    eString name = eFS::standardizeFilePath(fileName, eFS::LCO_KEEP);
    eString common = eFS::standardizeFilePath(eFS::getCommonPath(), eFS::LCO_KEEP);
    // Makes the name relative to the common path, ignoring case: under d:/game/,
    // "D:/game/cfg/a.erf" becomes "cfg/a.erf".
    if (!common.isEmpty() && name.istartsWith(common))
        name = name.mid(common.length(), name.length() - common.length());
    // depth counts the files now open, so a file that includes itself stops here before another
    // load.
    if (g_optionsFile.depth == MAX_RESPONSE_FILE_DEPTH)
        errorf("parseConfigFile: '%s': response files nested too deeply (max %i).", name.c_str(),
               int(MAX_RESPONSE_FILE_DEPTH));

    unsigned int size = 0;
    char* text = static_cast<char*>(eFS::loadFile(name.c_str(), size, 1));
    ++g_optionsFile.depth;
    try
    {
        parseResponseText(count, name.c_str(), text, size, secondPass);
    }
    catch (...)
    {
        // Both the depth and the buffer are restored before the exception travels on through the
        // enclosing files.
        --g_optionsFile.depth;
        eFS::freeBuffer(text);
        throw;
    }
    --g_optionsFile.depth;
    eFS::freeBuffer(text);
}
