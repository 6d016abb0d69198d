#include "net/Wire.h"

#include "core/Log.h"

void eWireWriter::reserve(int n, const char* what)
{
    if (n < 0 || end - p < n)
        errorf("%s", what);
}
