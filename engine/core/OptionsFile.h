// The program's argument list, built at start-up from the options file
// ("morlakin2.ini" in the game data) and the command line. Options are
// separated by white space; "//" and "/* */" comments and #include "file" are
// recognised at the start of an option; "@file" or a name ending in ".erf"
// names a response file whose options are put in its place. The parser takes
// the common paths ("-cp=", "-cpX", "-rcp=", "-rcpX"), the log name ("-l=")
// itself, and from the command line "-loadtest" and "-nopcf" (skip the
// options file; "-fluffy" takes its place in the list).
#pragma once

enum
{
    OPTS_SIZE = 2048, // bytes of option text, terminators included (at most 2047 used)
    MAX_PTRS = 128,   // entries of the result list, program name included
    MAX_RESPONSE_FILE_DEPTH = 16
};

// Merges the options file fileName (null: "morlakin2.ini") with the argument
// list and replaces both with the result. The result lives in static storage
// until the next call.
void parseConfigFile(int* argc, char*** argv, const char* fileName);
// The same with the options file's text given instead of loaded (size bytes,
// no terminator needed); fileName is used in messages.
void parseConfigText(int* argc, char*** argv, const char* fileName, const char* text, unsigned int size);

// The two steps: count is the number of entries in the result list.
void parseResponseFile(int& count, const char* fileName, bool secondPass);
void processSingleOption(int& count, char* option, bool copy, bool secondPass);
