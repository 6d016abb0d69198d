#include "engine/Services.h"
#include "platform/save/save.h"
#include "support/TestSupport.h"

#include "engine/Services.h"

#include <cerrno>
#include <cstdlib>

namespace {
// Each test starts as a fresh program would, with no cause left in errno by a
// failure an earlier test made on purpose.
struct FreshErrno : ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override { errno = 0; }
};
} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshErrno);
    registerEngineServices();
    installThrowingFatalHandler();
    registerEngineServices();
    // No test, nor a game it runs, reads or writes the user's save folder.
    ::setenv("XDG_DATA_HOME", makeTempDir("userdata").c_str(), 1);
    saveSetRoot(makeTempDir("saves").c_str());
    return RUN_ALL_TESTS();
}
