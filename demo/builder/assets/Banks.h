// The demo disc's customisation banks: the girl's and the boy's rider banks
// ("characters\Girl_avatar", "characters\Boy_avatar") and the horse's
// ("characters\Rivuz"), every layer image drawn here with palettes of hue,
// saturation, value and alpha bytes. The game loads the three at start-up;
// the "dressing" level dresses its rider and horse from them, and the tests,
// benchmarks and fuzz seeds use the same banks.
#pragma once

#include "engine/core/Ref.h"

#include <vector>

class eDiscWriter;
class eCustomizationBank;

enum eDemoBankKind
{
    DEMO_BANK_GIRL,
    DEMO_BANK_BOY,
    DEMO_BANK_HORSE
};

// The character folder of a bank ("characters\Rivuz").
const char* demoBankFolder(eDemoBankKind kind);
// A bank of the kind whose layers are size x size pixels (64 for the
// console platform's "bank_low.car", 128 for "bank.car").
eRef<eCustomizationBank> makeDemoBank(eDemoBankKind kind, int size);
// The archive bytes of a bank at an archive version (every layer image
// written whole).
std::vector<unsigned char> demoBankArchive(eCustomizationBank* bank, int version);

// Writes the three banks, both file names each, through disc.
void buildCustomisationBanks(eDiscWriter& disc);
