/*
 * Builds script sources and language entries in memory whose length or shape strains the code that
 * reads them: a sum of many terms, a root script naming another actor, and very long spans between
 * percent or hash signs.
 */
#include "support/HostileInputs.h"

#include "engine/core/lang.h"

#include <string>

std::string expressionChainScript(const char* name, int terms)
{
    std::string s = std::string("actor ") + name + " {\n    int _sum\n\n    default state Add {\n        enter {\n"
                    "            _sum = 1";
    s.reserve(s.size() + 2 * size_t(terms) + 64);
    // The opening text already holds the first term, so terms = 3 gives 1+1+1.
    for (int i = 1; i < terms; ++i)
        s += "+1";
    s += "\n        }\n    }\n}\n";
    return s;
}

std::string rootActorDeclaring(const char* name)
{
    return std::string("// The root script, declaring another actor than Actor.\nactor ") + name + " {\n}\n";
}

eArray<eLangEntry> longSpanLanguageEntries(int span)
{
    std::u16string percent = u"Hello %" + std::u16string(size_t(span), u'p') + u"% rider";
    std::u16string hash = u"Press #" + std::u16string(size_t(span), u'B') + u"# now";
    eArray<eLangEntry> entries;
    entries.add(eLangEntry{"LONG_VARIABLE", eStringW(percent.c_str()), 0, false});
    entries.add(eLangEntry{"LONG_BUTTON", eStringW(hash.c_str()), 0, false});
    return entries;
}
