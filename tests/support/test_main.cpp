#include "root/Services.h"
#include "platform/disc/disc.h"
#include "platform/save/save.h"
#include "support/TestSupport.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {
// Each test starts as a fresh program would, with no cause left in errno by a
// failure an earlier test made on purpose.
struct FreshErrno : ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override { errno = 0; }
};

// A test suite leaves the disc folder as it found it (RestoreDiscRoot). The
// files of a test program are compiled in batches, and the batches decide the
// order the suites run in: a suite that moved the disc would send whichever
// suite follows it to the wrong folder, in one order and not another. This
// fails the suite that moved it, in every order, and puts the folder back.
struct DiscRootKept : ::testing::EmptyTestEventListener
{
    std::string root;
    void OnTestSuiteStart(const ::testing::TestSuite&) override { root = discGetRoot(); }
    void OnTestSuiteEnd(const ::testing::TestSuite& suite) override
    {
        if (root == discGetRoot())
            return;
        ADD_FAILURE() << "The test suite " << suite.name() << " left the disc folder at " << discGetRoot()
                      << " instead of " << root << " (hold a RestoreDiscRoot while it is moved)";
        discSetRoot(root.c_str());
    }
};
} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshErrno);
    ::testing::UnitTest::GetInstance()->listeners().Append(new DiscRootKept);
    registerEngineServices();
    installThrowingFatalHandler();
    registerEngineServices();
    // No test, nor a game it runs, reads or writes the user's save folder.
    ::setenv("XDG_DATA_HOME", makeTempDir("userdata").c_str(), 1);
    saveSetRoot(makeTempDir("saves").c_str());
    return RUN_ALL_TESTS();
}
