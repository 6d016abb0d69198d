// The events an actor receives, in order, for gadgets that raise them: a
// listener that logs every message name and leaves it to the others.
#pragma once

#include "engine/core/Msg.h"
#include "engine/script/actor/Actor.h"

#include <string>
#include <vector>

namespace
{
std::vector<std::string> g_eventLog;

int logEvent(eObject*, eMsg* m)
{
    g_eventLog.push_back(m->name.c_str());
    return -1;
}

// Starts a fresh log of what actor a hears.
[[maybe_unused]] void listenTo(Actor* a)
{
    g_eventLog.clear();
    a->addListener(nullptr, logEvent, nullptr, nullptr);
}

// The logged names that are one of the given events.
[[maybe_unused]] std::vector<std::string> eventsNamed(const std::vector<std::string>& names)
{
    std::vector<std::string> out;
    for (const std::string& e : g_eventLog)
        for (const std::string& n : names)
            if (e == n)
                out.push_back(e);
    return out;
}
} // namespace
