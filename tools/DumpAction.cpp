/*
 * Writes text and numbers to a stream, indenting each line as its first output arrives. The text
 * and number inserters go through beginLine, which acts only while lineStart is set. A newline in
 * the text or std::endl sets it again, so a changed indent shows from the next line begun.
 */
#include "tools/DumpAction.h"
#include "core/Log.h"

#include "scene/Scene.h"

#include <cstring>
#include <iostream>

eDumpAction dumper(&logStream());

// The scene's dump of its drawing passes goes to this stream.
void installSceneDump()
{
    eScene::_Hooks.dumpLine = [](const char* text) { dumper << text << std::endl; };
}

void eDumpAction::beginLine()
{
    if (!lineStart)
        return;
    for (int i = 0; i < indent; ++i)
        *os << ' ';
    lineStart = false;
}

eDumpAction& eDumpAction::operator<<(const char* text)
{
    // Every line of the text starts indented.
    while (*text)
    {
        beginLine();
        const char* nl = std::strchr(text, '\n');
        if (!nl)
        {
            *os << text;
            break;
        }
        // The newline is written too: with indent 2, "a\nb" comes out as "  a\n  b".
        os->write(text, nl - text + 1);
        lineStart = true;
        text = nl + 1;
    }
    return *this;
}

eDumpAction& eDumpAction::operator<<(int v)
{
    beginLine();
    *os << v;
    return *this;
}

eDumpAction& eDumpAction::operator<<(unsigned int v)
{
    beginLine();
    *os << v;
    return *this;
}

eDumpAction& eDumpAction::operator<<(float v)
{
    beginLine();
    *os << v;
    return *this;
}

eDumpAction& eDumpAction::operator<<(double v)
{
    beginLine();
    *os << v;
    return *this;
}

eDumpAction& eDumpAction::operator<<(std::ostream& (*manip)(std::ostream&))
{
    *os << manip;
    // std::endl is a template, so the cast names the instance to compare with.
    if (manip == static_cast<std::ostream& (*)(std::ostream&)>(std::endl))
        lineStart = true;
    return *this;
}
