// eDumpAction: a text writer that indents every line it begins. Values
// written through it are preceded by the pending indentation (one space per
// level) when they start a line; any stream manipulator ends the line (a
// newline and a flush, the manipulator itself is not applied), which is how
// every line of a dump ends. The scene dumper writes through one; the global
// `theDumper` over the log stream carries the scene's draw-pass dumps.
#pragma once

#include <iomanip>
#include <iosfwd>
#include <string>

class eDumpAction
{
public:
    explicit eDumpAction(std::ostream* out) : os(out), indentLevel(0), atLineStart(true) {}

    eDumpAction& operator<<(const char* text);
    eDumpAction& operator<<(const std::string& text) { return *this << text.c_str(); }
    eDumpAction& operator<<(char c);
    eDumpAction& operator<<(int v);
    eDumpAction& operator<<(unsigned int v);
    eDumpAction& operator<<(float v);
    eDumpAction& operator<<(double v);
    // A field width for the next value (right-aligned).
    eDumpAction& operator<<(decltype(std::setw(0)) width);
    // Any manipulator ends the line.
    eDumpAction& operator<<(std::ostream& (*manip)(std::ostream&));

    eDumpAction& operator+=(int n)
    {
        indentLevel += n;
        return *this;
    }
    eDumpAction& operator-=(int n)
    {
        indentLevel -= n;
        return *this;
    }

    // Writes the pending indentation when a line is starting.
    void flushLineBegining();
    // The separator line (84 characters) as a whole line.
    void line();
    // The stream for direct writing, the pending indentation written first.
    std::ostream& getRawOs();
    // Ends the line: a newline and a flush.
    void endLine();

    std::ostream* os; // not owned
    int indentLevel;
    bool atLineStart;
};

// The separator of dump sections: "// ", 77 hyphens, " // ".
extern const char* const kDumpSeparator;

extern eDumpAction theDumper;
