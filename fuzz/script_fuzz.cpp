// Script sources over arbitrary text: the tokens through the preprocessor
// (a pass, a restart and a replayed pass), then a parse into a syntax tree.
// Inputs whose first byte is odd end by including themselves, so that every
// run of those also walks the include chain to its depth limit. A fatal
// error in the middle of a parse (an include file that does not exist)
// abandons that parse's nodes: run with leak detection off, as the tests do.
#include "FuzzSupport.h"

#include "engine/core/FS.h"
#include "engine/script/codegen/Context.h"
#include "engine/compiler/Preprocessor.h"
#include "engine/compiler/StxNode.h"
#include "engine/compiler/errmgr.h"
#include "engine/compiler/parse.h"
#include "engine/compiler/scan.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& media = fuzzDiscMedia();
    std::string text(reinterpret_cast<const char*>(data), size);
    if (size > 0 && (data[0] & 1))
        text += "\n#include \"self.def\"\n";
    fuzzWriteFile(media + "/self.def", text.data(), text.size());

    fuzzRun([&] {
        Context context;
        Preprocessor pp(&context, "self.def");
        for (int pass = 0; pass < 2; ++pass)
        {
            YYSTYPE value;
            yyltype loc;
            while (pp.getToken(value, loc) != 0)
            {
            }
            pp.restart();
        }
    });
    // The token passes' messages make one phase of their own.
    fuzzRun([] { errmgrEnd("tokens"); });

    fuzzRun([] {
        Context context;
        scannerSetContext(&context);
        StxNode* root = parserParse(&context, "self.def");
        delete root;
    });
    scannerCloseFile();
    scannerSetContext(nullptr);
    fuzzRun([] { errmgrEnd("parse"); });
    eFS::shutdown();
    return 0;
}
