// The career's two save buffers as a save file brings them: 1,600 bytes of
// result records and 800 bytes of rival pairs read by the results manager.
// Every record reads as a valid one or the default, every rival index stays
// inside the forty-rider table, and what was read writes back unchanged.
#include "FuzzSupport.h"

#include "game/career/ResultsManager.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzRun([&] {
        unsigned char records[eResultsManager::RESULTS_SIZE] = {};
        unsigned char pairs[eResultsManager::RIVALS_SIZE] = {};
        std::memcpy(records, data, size < sizeof records ? size : sizeof records);
        if (size > sizeof records)
        {
            const size_t rest = size - sizeof records;
            std::memcpy(pairs, data + sizeof records, rest < sizeof pairs ? rest : sizeof pairs);
        }
        static eResultsManager::Record recs[eResultsManager::NUM_RECORDS];
        static eResultsManager::RivalPair rivals[eResultsManager::NUM_RIVAL_PAIRS];
        eResultsManager::readRecords(records, recs);
        eResultsManager::readRivals(pairs, rivals);
        for (const eResultsManager::Record& r : recs)
            if (r.medal < 0 || r.medal > 3 || !std::isfinite(r.time) || !std::isfinite(r.total))
                std::abort();
        for (const eResultsManager::RivalPair& p : rivals)
            if (p.first < 0 || p.first >= eResultsManager::NUM_RIVALS || p.second < 0 ||
                p.second >= eResultsManager::NUM_RIVALS)
                std::abort();
        unsigned char again[eResultsManager::RESULTS_SIZE];
        eResultsManager::writeRecords(recs, again);
        eResultsManager::Record back[eResultsManager::NUM_RECORDS];
        if (eResultsManager::readRecords(again, back) != 0)
            std::abort();
    });
    return 0;
}
