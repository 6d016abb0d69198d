// RestoreDiscRoot: keeps the disc folder it finds and points the disc back at
// it when it goes. A fixture or test that moves the disc to a folder of its
// own holds one (a fixture as its first member, so it goes last): test
// programs compile their files in batches, which changes the order their
// tests run in, and a test that follows must find the disc it expects.
// test_main fails a test suite that leaves the disc moved.
#pragma once

#include "platform/disc/disc.h"

#include <string>

class RestoreDiscRoot
{
public:
    RestoreDiscRoot() : saved_(discGetRoot()) {}
    ~RestoreDiscRoot() { discSetRoot(saved_.c_str()); }
    RestoreDiscRoot(const RestoreDiscRoot&) = delete;
    RestoreDiscRoot& operator=(const RestoreDiscRoot&) = delete;

private:
    std::string saved_;
};
