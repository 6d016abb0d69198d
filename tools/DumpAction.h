// dumper: the debug dump stream. Text written through it goes to the log
// stream (the standard output); each line starts with one space per indent
// level.
#pragma once

#include <iosfwd>
#include <string>

class eDumpAction
{
public:
    explicit eDumpAction(std::ostream* out) : os(out), indent(0), lineStart(true) {}

    eDumpAction& operator<<(const char* text);
    eDumpAction& operator<<(const std::string& text) { return *this << text.c_str(); }
    eDumpAction& operator<<(int v);
    eDumpAction& operator<<(unsigned int v);
    eDumpAction& operator<<(float v);
    eDumpAction& operator<<(double v);
    // Stream manipulators (std::endl ends the line).
    eDumpAction& operator<<(std::ostream& (*manip)(std::ostream&));

    eDumpAction& operator+=(int n)
    {
        indent += n;
        return *this;
    }
    eDumpAction& operator-=(int n)
    {
        indent -= n;
        return *this;
    }

    std::ostream* os;
    int indent;
    bool lineStart;

private:
    void beginLine();
};

extern eDumpAction dumper;
