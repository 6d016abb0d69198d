#include "engine/core/FsFixture.h"
#include "engine/core/FS.h"
#include "engine/core/Log.h"
#include "engine/core/OptionsFile.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

// Options files on a disc of their own, under the common path "media/".
class OptionsFileTest : public DiscTest
{
protected:
    void write(const char* name, const std::string& text) { put(std::string("media/") + name, text); }

    // Runs the parser over a command line; the options file is read from the
    // disc unless text is given.
    Args run(Args cmd, const char* text = nullptr)
    {
        std::vector<std::vector<char>> storage;
        std::vector<char*> argvIn;
        for (const std::string& s : cmd)
        {
            storage.emplace_back(s.begin(), s.end());
            storage.back().push_back(0);
        }
        for (auto& s : storage)
            argvIn.push_back(s.data());
        int argc = int(argvIn.size());
        char** argv = argvIn.data();
        if (text)
            parseConfigText(&argc, &argv, "morlakin2.ini", text, unsigned(std::strlen(text)));
        else
            parseConfigFile(&argc, &argv, nullptr);
        return Args(argv, argv + argc);
    }
};

} // namespace

TEST_F(OptionsFileTest, FileOptionsComeBeforeTheCommandLine)
{
    write("morlakin2.ini", "// start-up options\n-a /* two\nlines */ -b\n//-x\n-path/with/slashes\n");
    EXPECT_EQ(run({"prog", "-c"}), (Args{"prog", "-a", "-b", "-path/with/slashes", "-c"}));
    // The same text given in memory.
    EXPECT_EQ(run({"prog", "-c"}, "-a\t-b"), (Args{"prog", "-a", "-b", "-c"}));
    EXPECT_EQ(run({}, "-a"), (Args{"-a"}));
}

TEST_F(OptionsFileTest, ResponseFilesAndIncludesExpandInPlace)
{
    write("more.txt", "-m1 -m2");
    write("extra.erf", "-e1 #include \"inner.txt\" -e2");
    write("inner.txt", "-i");
    write("morlakin2.ini", "-f1 #include   \"more.txt\" -f2 @more.txt");
    EXPECT_EQ(run({"prog", "-c1", "@more.txt", "EXTRA.ERF", "-c2"}),
              (Args{"prog", "-f1", "-m1", "-m2", "-f2", "-m1", "-m2", "-c1", "-m1", "-m2", "-e1", "-i", "-e2", "-c2"}));
    // A name under the common path is taken relative to it.
    EXPECT_EQ(run({"prog", "@Media/more.txt", "-nopcf"}), (Args{"prog", "-m1", "-m2", "-fluffy"}));
}

TEST_F(OptionsFileTest, ParserTakesPathsLogNameAndSkipSwitch)
{
    EXPECT_EQ(run({"prog", "-x", "-nopcf", "-y"}, "-fromfile"), (Args{"prog", "-x", "-fluffy", "-y"}));
    // Inside the file it is an ordinary option.
    EXPECT_EQ(run({"prog"}, "-nopcf -loadtest"), (Args{"prog", "-nopcf", "-loadtest"}));
    EXPECT_EQ(run({"prog", "-loadtest"}, ""), (Args{"prog", "-loadtest"}));

    EXPECT_EQ(run({"prog", "-l=game.log", "-rcp=remote"}, "-cp=data/here -z"), (Args{"prog", "-z"}));
    EXPECT_EQ(eFS::getCommonPath(), eString("data/here/"));
    EXPECT_EQ(eFS::getRemoteCommonPath(), eString("remote/"));
    EXPECT_STREQ(g_logging.__LogName, "game.log");
    run({"prog", "-cpq", "-rcpr"}, "");
    EXPECT_EQ(eFS::getCommonPath(), eString("q:/game/"));
    EXPECT_EQ(eFS::getRemoteCommonPath(), eString("r:/game/"));
    // The drive letter stays for later options; "-cpqq" is an ordinary option.
    EXPECT_EQ(run({"prog", "-rcp=x", "-cpqq"}, ""), (Args{"prog", "-cpqq"}));
    eLogf_setLogName("");
}

TEST_F(OptionsFileTest, CommonPathFromDataStaysOnTheDisc)
{
    eFS::setCommonPath("media/");
    EXPECT_EQ(run({"prog"}, "-cp=/etc -cp=../.. -cp=a/../../b -rcp=\\\\host\\x -k"), (Args{"prog", "-k"}));
    EXPECT_EQ(eFS::getCommonPath(), eString("media/"));
    EXPECT_EQ(eFS::getRemoteCommonPath(), eString("media/"));
    // The operator's own command line is not limited.
    run({"prog", "-cp=/srv/disc/"}, "");
    EXPECT_EQ(eFS::getCommonPath(), eString("/srv/disc/"));
}

TEST_F(OptionsFileTest, SyntaxErrorsAndLimitsAreFatal)
{
    EXPECT_FATAL(run({"prog"}, "-a\n-b\n/* open"), "morlakin2.ini(3): open comment '/*'.");
    // Line feeds inside the comment count: the last line is named.
    EXPECT_FATAL(run({"prog"}, "/* a */ -a\n/* open\n\nstill open"), "morlakin2.ini(4): open comment '/*'.");
    EXPECT_FATAL(run({"prog"}, "-a #include inner.txt"), "Bad #include \"xxx\" format: ('#include inner.txt').");
    EXPECT_FATAL(run({"prog"}, "#include \"inner.txt"), "Bad #include \"xxx\" format: ('#include \"inner.txt').");
    write("self.txt", "#include \"self.txt\"");
    EXPECT_FATAL(run({"prog", "@self.txt"}, ""),
                 "parseConfigFile: 'self.txt': response files nested too deeply (max 16).");

    std::string many;
    for (int i = 1; i < MAX_PTRS; ++i)
        many += "-" + std::to_string(i) + " ";
    EXPECT_EQ(run({"prog"}, many.c_str()).size(), size_t(MAX_PTRS));
    EXPECT_FATAL(run({"prog", "-one-more"}, many.c_str()),
                 "parseConfigFile: buffer overrun (\"ptrsOut\"). incease MAX_PTRS(128)");

    // 2047 bytes may be used: 102 options of 19 characters and their
    // terminators take 2040, a last one of 6 characters the remaining 7.
    std::string text;
    for (int i = 0; i < 102; ++i)
        text += "-" + std::string(18, char('a' + i % 26)) + " ";
    EXPECT_EQ(run({"prog"}, (text + "-last6").c_str()).size(), 104u);
    EXPECT_FATAL(run({"prog"}, (text + "-last67").c_str()),
                 "parseConfigFile: buffer overrun (\"opts\"). incease OPTS_SIZE(2048): option \"-last67\" (7 characters)");
    // A long one is named by its start.
    EXPECT_FATAL(run({"prog", ("-name=" + std::string(5000, 'v')).c_str()}, ""),
                 "parseConfigFile: buffer overrun (\"opts\"). incease OPTS_SIZE(2048): option \"-name=" +
                     std::string(34, 'v') + "...\" (5006 characters)");
}
