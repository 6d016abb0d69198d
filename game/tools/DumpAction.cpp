/*
 * Keeps track of whether the output stands at the start of a line, so that indentation is written
 * just before the first value and not when the previous line ends. The inserters share this path:
 * flush the indentation, then pass the value to the stream.
 */
#include "game/tools/DumpAction.h"
#include "engine/core/Log.h"

#include "engine/scene/Scene.h"

#include <iostream>

eDumpAction theDumper(&logStream());

const char* const kDumpSeparator =
    "// ----------------------------------------------------------------------------- // ";

// The scene's dump of its drawing passes goes to this stream.
void installSceneDump()
{
    eScene::_Hooks.dumpLine = [](const char* text) { theDumper << text << std::endl; };
}

void eDumpAction::flushLineBegining()
{
    // At level 2, writing "a" and then "b" gives two spaces and "ab". A level of zero or below
    // writes no spaces.
    if (!atLineStart)
        return;
    for (int i = 0; i < indentLevel; ++i)
        *os << ' ';
    atLineStart = false;
}

void eDumpAction::endLine()
{
    // Ending a line with nothing on it leaves it empty, without indentation.
    atLineStart = true;
    *os << '\n';
    os->flush();
}

void eDumpAction::line()
{
    flushLineBegining();
    *os << kDumpSeparator;
    endLine();
}

std::ostream& eDumpAction::getRawOs()
{
    // Newlines written directly to the stream do not set atLineStart; endLine must be called for
    // the next line to be indented.
    flushLineBegining();
    return *os;
}

eDumpAction& eDumpAction::operator<<(const char* text)
{
    // A newline inside the text is not noticed either, so what follows it is not indented.
    flushLineBegining();
    *os << text;
    return *this;
}

eDumpAction& eDumpAction::operator<<(char c)
{
    flushLineBegining();
    *os << c;
    return *this;
}

eDumpAction& eDumpAction::operator<<(int v)
{
    flushLineBegining();
    *os << v;
    return *this;
}

eDumpAction& eDumpAction::operator<<(unsigned int v)
{
    flushLineBegining();
    *os << v;
    return *this;
}

eDumpAction& eDumpAction::operator<<(float v)
{
    flushLineBegining();
    *os << v;
    return *this;
}

eDumpAction& eDumpAction::operator<<(double v)
{
    flushLineBegining();
    *os << v;
    return *this;
}

eDumpAction& eDumpAction::operator<<(decltype(std::setw(0)) width)
{
    // The indentation must go out before the width is set, or its first space would use up the
    // width meant for the next value.
    flushLineBegining();
    *os << width;
    return *this;
}

eDumpAction& eDumpAction::operator<<(std::ostream& (*)(std::ostream&))
{
    endLine();
    return *this;
}
