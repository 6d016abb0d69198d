// The save device over the host save folder: slot and high-score files,
// the banner, free space, and the mapping of the store's results to the
// device status.
#include "engine/app/FrameGlue.h"
#include "engine/app/Registration.h"
#include "engine/core/FS.h"
#include "engine/core/Log.h"
#include "engine/core/lang.h"
#include "game/shell/MemoryCard.h"
#include "platform/save/save.h"
#include "engine/render/Bitmap.h"
#include "engine/render/ImageLoad.h"
#include "platform/os/ByteOrder.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

const char* const eMemoryCardWII::kBannerFileName = "banner.bin";

namespace
{
const char* resultText(int result)
{
    switch (result)
    {
    case SAVE_RESULT_ACCESS:
        return " NAND_RESULT_ACCESS";
    case SAVE_RESULT_ALLOC_FAILED:
        return " NAND_RESULT_ALLOC_FAILED";
    case SAVE_RESULT_BUSY:
        return " NAND_RESULT_BUSY";
    case SAVE_RESULT_EXISTS:
        return " NAND_RESULT_EXISTS";
    case SAVE_RESULT_INVALID:
        return " NAND_RESULT_INVALID";
    case SAVE_RESULT_MAXBLOCKS:
        return " NAND_RESULT_MAXBLOCKS";
    case SAVE_RESULT_MAXFD:
        return " NAND_RESULT_MAXFD";
    case SAVE_RESULT_MAXFILES:
        return " NAND_RESULT_MAXFILES";
    case SAVE_RESULT_NOEXISTS:
        return " NAND_RESULT_NOEXISTS";
    case SAVE_RESULT_NOTEMPTY:
        return " NAND_RESULT_NOTEMPTY";
    case SAVE_RESULT_OPENFD:
        return " NAND_RESULT_OPENFD";
    case SAVE_RESULT_UNKNOWN:
        return " NAND_RESULT_UNKNOWN - Report this to Nintendo";
    case SAVE_RESULT_FATAL_ERROR:
        return " NAND_RESULT_FATAL_ERROR - SDK Failed!";
    default:
        return nullptr;
    }
}

// The file that holds file index i.
eString fileName(int index)
{
    eString name;
    name.printf("%i", index + 1);
    return name;
}

// A length as the scripts' int: a file too long for it still reads as
// present, never as a negative length (which would mean absent).
int lengthAsInt(long long n)
{
    return n > INT_MAX ? INT_MAX : int(n);
}

// A written save image must read back whole before it may replace the old
// file: magic, length, sizes and checksum.
bool imageReadsBack(const unsigned char* bytes, size_t n, void*)
{
    return eSaveGame::checkImage(bytes, (long long)n, nullptr);
}

void putUtf16(unsigned char* p, int units, const char* text)
{
    for (int i = 0; i < units - 1 && text[i]; ++i)
    {
        p[2 * i] = 0;
        p[2 * i + 1] = (unsigned char)text[i];
    }
}
} // namespace

// The start-up stage "eMemoryCardWII" makes the device through this.
void installMemoryCard()
{
    thePackageHooks.newMemoryCard = []() -> Gadget* {
        if (!theMC)
            theMC = new eMemoryCardWII();
        return theMC.get();
    };
}

eMemoryCardWII::eMemoryCardWII()
{
    for (long long& n : fileLength)
        n = -1;
}

eMemoryCardWII::~eMemoryCardWII() = default;

// ---------------------------------------------------------------------------
// Start-up and the banner

void eMemoryCardWII::uploadSaveImage(const char* path, unsigned char* destination, int width, int height)
{
    std::memset(destination, 0, size_t(width) * size_t(height) * 2);
    if (!eFS::fileExists(path))
    {
        informationf("INFO: %s not found; the save banner stays blank.\n", path);
        return;
    }
    eRef<eBitmap> picture(bmpLoad(path));
    if (!picture || picture->getWidth() != width || picture->getHeight() != height)
    {
        warningf("WARNING: %s: a %ix%i picture expected.\n", path, width, height);
        return;
    }
    unsigned char* out = destination;
    for (int ty = 0; ty < height; ty += 4)
        for (int tx = 0; tx < width; tx += 4)
            for (int y = ty; y < ty + 4; ++y)
                for (int x = tx; x < tx + 4; ++x)
                {
                    const eColor4ub c = picture->getPixel(x, y, false, false);
                    const unsigned texel = 0x8000u | (31u * c.r / 255u) << 10 | (31u * c.g / 255u) << 5 |
                                           (31u * c.b / 255u);
                    putBE16(out, uint16_t(texel));
                    out += 2;
                }
}

void eMemoryCardWII::createBannerStruct()
{
    // Our own header: a signature, the flags word, the icon speed (16 bits,
    // icon 0 still), then the title and the comment as UTF-16 lines.
    std::memset(banner, 0, BANNER_TEXTURE_AT);
    std::memcpy(banner, "MK2B", 4);
    putUtf16(banner + 32, 32, "Palomira:");
    putUtf16(banner + 96, 32, "Palomira");
    banner[9] &= ~3u;
}

void eMemoryCardWII::init()
{
    const eString& lang = theLang.getLangID();
    const char* folder = lang == "es" ? "ES" : lang == "fr" ? "FR" : "EN";
    eString path;
    path.printf("misc/savebanner/%s/Wii_Save_Banner.bmp", folder);
    uploadSaveImage(path.c_str(), banner + BANNER_TEXTURE_AT, BANNER_WIDTH, BANNER_HEIGHT);
    path.printf("misc/savebanner/%s/Wii_Save_Icon.bmp", folder);
    uploadSaveImage(path.c_str(), banner + ICON_TEXTURE_AT, ICON_SIZE, ICON_SIZE);

    freeSpace = FREE_SPACE;
    dprintf(" ---------------------------------------------------------- \n");
    dprintf("NAND_BANNER_SIZE(BANNER_ICONS): %i\n", int(BANNER_SIZE));
    dprintf(" ---------------------------------------------------------- \n");
    if (const int stale = saveRemoveStaleTemps())
        dprintf("eMemoryCardWII::init(): %i unfinished save(s) removed from %s\n", stale, saveGetRoot());
    createBannerStruct();
    for (int i = 0; i < NUM_SLOTS; ++i)
    {
        fileExists[i] = checkFileExist(fileLength[i], fileName(i).c_str());
        // A slot whose file is there but cannot even be looked at is kept:
        // present, unreadable, never saved over unasked.
        const int err = saveLastError();
        const bool unreadable = !fileExists[i] && err != ENOENT && err != ELOOP && err != EINVAL;
        // A refusal stands until the player's word; a file that can be
        // looked at again is no longer unreadable.
        if (unreadable)
        {
            keepFile(i, SLOT_UNREADABLE);
            fileExists[i] = true;
            fileLength[i] = 0;
        }
        else if (fileKept[i] == SLOT_UNREADABLE)
            keepFile(i, SLOT_FREE);
        if (!fileExists[i] && err != ENOENT)
            warningf("WARNING: eMemoryCard::init: '%s' is %s; slot %i is not read.\n",
                     saveHostPath(fileName(i).c_str()).c_str(), saveErrorText(err), i);
        else if (unreadable)
            warningf("WARNING: eMemoryCard::init: '%s' cannot be read (%s); slot %i is kept and not saved over.\n",
                     saveHostPath(fileName(i).c_str()).c_str(), saveErrorText(err), i);
    }
    bannerExists = checkFileExist(bannerLength, kBannerFileName);
    // A banner from an earlier run is rewritten so that it follows the
    // current language.
    if (bannerExists)
        overwriteBanner();
}

bool eMemoryCardWII::checkFileExist(long long& length, const char* name)
{
    length = -1;
    if (saveFileLength(name, length) == SAVE_RESULT_OK)
        return true;
    length = -1;
    return false;
}

bool eMemoryCardWII::writeBannerData(const char* name)
{
    if (checkForError(saveFileReplace(name, banner, BANNER_SIZE)))
        return false;
    bannerExists = true;
    bannerLength = BANNER_SIZE;
    return true;
}

bool eMemoryCardWII::overwriteBanner()
{
    // The banner, like every file, is written beside its place and renamed
    // over the old one.
    return writeBannerData(kBannerFileName);
}

bool eMemoryCardWII::maybeWriteBannerIfNotExist()
{
    return bannerExists || writeBannerData(kBannerFileName);
}

// ---------------------------------------------------------------------------
// Results

bool eMemoryCardWII::checkForError(int result)
{
    status = emc::STATUS_NORMAL;
    if (result == SAVE_RESULT_OK)
        return false;
    if (result == SAVE_RESULT_CORRUPT)
        status = emc::STATUS_MEMORY_DAMAGED;
    else if (result == SAVE_RESULT_ECC_CRIT || result == SAVE_RESULT_AUTHENTICATION)
        status = emc::STATUS_FILE_DAMAGED;
    else if (const char* text = resultText(result))
        dprintf("checkForError%s\n", text);
    return true;
}

emc::DeviceStatusEnum eMemoryCardWII::commitSave()
{
    // An ordinary failure leaves the status normal; it is still no success.
    if (status == emc::STATUS_NORMAL && lastOperationFailed)
        return emc::STATUS_FAILED;
    return status;
}

// ---------------------------------------------------------------------------
// Files

int eMemoryCardWII::findSlotIndex(const char* key)
{
    // The whole key counts: "13" or "6.x" must not reach slot 1 or the
    // high-score file.
    if (key && std::strcmp(key, kHighScoreKey) == 0)
        return HIGHSCORE_INDEX;
    if (!key || key[0] < '0' || key[0] >= '0' + NUM_SLOTS || (key[1] != '.' && key[1] != 0))
        return -1;
    return key[0] - '0';
}

void eMemoryCardWII::getSlotName(int i, char* out, int outSize)
{
    if (out && outSize > 0)
        std::snprintf(out, size_t(outSize), "%i", i);
}

int eMemoryCardWII::getSlotLength(int i)
{
    return i >= 0 && i < NUM_FILES ? lengthAsInt(fileLength[i]) : -1;
}

eString eMemoryCardWII::slotFileName(int slot)
{
    return eString(saveHostPath(fileName(slot).c_str()).c_str());
}

void eMemoryCardWII::keepFile(int i, SlotKeep why)
{
    if (i >= 0 && i < NUM_FILES)
        fileKept[i] = why;
}

bool eMemoryCardWII::isSlotUnreadable(int i)
{
    return i >= 0 && i < NUM_FILES && fileKept[i] != SLOT_FREE;
}

void eMemoryCardWII::noteSlotLoad(int slot, bool refused)
{
    if (slot >= 0 && slot < NUM_SLOTS)
        keepFile(slot, refused ? SLOT_REFUSED : SLOT_FREE);
}

void eMemoryCardWII::allowSlotOverwrite(int i)
{
    if (isSlotUnreadable(i))
    {
        dprintf("eMemoryCard::allowSlotOverwrite(%i): the %s '%s' may be saved over.\n", i,
                fileKept[i] == SLOT_UNREADABLE ? "unreadable" : "damaged", saveHostPath(fileName(i).c_str()).c_str());
        keepFile(i, SLOT_FREE);
    }
}

bool eMemoryCardWII::readSlotHeader(int i, unsigned char* header)
{
    // The header alone, so that a list of slots costs six small reads. A
    // missing, short or foreign file has none.
    if (i < 0 || i >= NUM_SLOTS || !fileExists[i] || fileKept[i] == SLOT_UNREADABLE)
        return false;
    size_t got = 0;
    return saveFileRead(fileName(i).c_str(), header, eSaveGame::HEADER_SIZE, got) == SAVE_RESULT_OK &&
           got >= size_t(eSaveGame::HEADER_SIZE) &&
           std::memcmp(header + eSaveGame::MAGIC_AT, eSaveGame::kMagic, sizeof eSaveGame::kMagic) == 0;
}

eStringW eMemoryCardWII::getSlotProfileName(int i)
{
    // Units a load would refuse (control characters, half a surrogate
    // pair) show as the replacement character.
    unsigned char header[eSaveGame::HEADER_SIZE] = {};
    if (!readSlotHeader(i, header))
        return eStringW();
    char16_t units[eSaveGame::PROFILE_NAME_LENGTH];
    int n = 0;
    for (; n < eSaveGame::PROFILE_NAME_LENGTH; ++n)
    {
        units[n] = char16_t(getBE16(header + eSaveGame::PROFILE_NAME_AT + 2 * n));
        if (!units[n])
            break;
    }
    for (int k = 0; k < n; ++k)
    {
        const char16_t u = units[k];
        const bool high = u >= 0xD800 && u < 0xDC00, low = u >= 0xDC00 && u < 0xE000;
        const bool paired = high ? k + 1 < n && units[k + 1] >= 0xDC00 && units[k + 1] < 0xE000
                                 : !low || (k > 0 && units[k - 1] >= 0xD800 && units[k - 1] < 0xDC00);
        if (u < 0x20 || !paired)
            units[k] = 0xFFFD;
    }
    eStringW name;
    name.create(units, n);
    return name;
}

eSaveGame::GameProgress eMemoryCardWII::getSlotProgress(int i)
{
    // The summary the slot's last save wrote into its header (the level
    // list's progress fields: the difficulty, the medals won), so that the
    // load screen shows it without loading the game. A value a load would
    // refuse (not finite, beyond the counting range) reads as 0.
    eSaveGame::GameProgress progress;
    unsigned char header[eSaveGame::HEADER_SIZE] = {};
    if (!readSlotHeader(i, header))
        return progress;
    for (int k = 0; k < eSaveGame::NUM_PROGRESS_FIELDS; ++k)
    {
        const uint32_t u = getBE32(header + eSaveGame::PROGRESS_AT + 4 * k);
        float v;
        std::memcpy(&v, &u, sizeof v);
        const bool valid = std::isfinite(v) && v <= eSaveGame::kProgressLimit && v >= -eSaveGame::kProgressLimit;
        progress.values[k] = valid ? v : 0.0f;
    }
    return progress;
}

int eMemoryCardWII::getFileLength(const char* key)
{
    const int i = findSlotIndex(key);
    return i < 0 ? -1 : lengthAsInt(fileLength[i]);
}

bool eMemoryCardWII::saveFile(const char* key, const char16_t*, eSaveGame& image)
{
    dprintf(">>> eMemoryCard::saveFile: '%s' size: %i\n", key ? key : "", int(eSaveGame::TOTAL_SAVE_SIZE));
    lastOperationFailed = true;
    const int i = findSlotIndex(key);
    if (i < 0)
        return false;
    const eString name = fileName(i);
    if (fileKept[i] != SLOT_FREE)
    {
        // What could not be read, or was read and refused, may still be the
        // player's progress: it is kept until the player agrees to lose it
        // (or deletes the slot).
        status = emc::STATUS_FILE_DAMAGED;
        warningf("WARNING: eMemoryCard::saveFile: '%s' not saved: '%s' %s, and a save that %s is not saved over "
                 "without the player's word.\n",
                 key, saveHostPath(name.c_str()).c_str(),
                 fileKept[i] == SLOT_UNREADABLE ? "could not be read" : "was refused as damaged",
                 fileKept[i] == SLOT_UNREADABLE ? "could not be read" : "is damaged");
        return false;
    }
    const int result = saveFileReplace(name.c_str(), image.bytes(), eSaveGame::TOTAL_SAVE_SIZE, &imageReadsBack,
                                       nullptr);
    if (checkForError(result))
    {
        warningf("WARNING: eMemoryCard::saveFile: '%s' not saved (%s); the previous save is kept.\n", key,
                 saveErrorText(saveLastError()));
        return false;
    }
    if (const int err = saveLastFolderSyncError())
        warningf("WARNING: eMemoryCard::saveFile: '%s' saved in '%s', but the save folder could not be synced (%s): "
                 "the save may not survive a power cut.\n",
                 key, saveHostPath(name.c_str()).c_str(), saveErrorText(err));
    fileExists[i] = true;
    fileLength[i] = eSaveGame::TOTAL_SAVE_SIZE;
    lastOperationFailed = !maybeWriteBannerIfNotExist();
    return true;
}

bool eMemoryCardWII::loadFile(const char* key, long long maxLength, long long& length)
{
    length = 0;
    lastOperationFailed = true;
    const int i = findSlotIndex(key);
    if (i < 0)
        return false;
    dprintf("eMemoryCard::loadFile -- prefix :  %s  slot: %i\n", key, i);
    const eString name = fileName(i);
    const std::string path = saveHostPath(name.c_str());
    long long fileSize = -1;
    int result = saveFileLength(name.c_str(), fileSize);
    if (result == SAVE_RESULT_OK && (fileSize > eSaveGame::TOTAL_SAVE_SIZE || fileSize > maxLength))
    {
        // A whole save and more is no save of ours, but what it holds may
        // be one: refused like a damaged image, and kept.
        checkForError(SAVE_RESULT_OK);
        keepFile(i, SLOT_REFUSED);
        warningf("WARNING: eMemoryCard::loadFile: '%s' is %lli bytes, more than a save (%lli); it is not read.\n",
                 path.c_str(), fileSize, maxLength < eSaveGame::TOTAL_SAVE_SIZE ? maxLength
                                                                                : (long long)eSaveGame::TOTAL_SAVE_SIZE);
        return false;
    }
    unsigned char* image = theSaveGame.bytes();
    size_t got = 0;
    if (result == SAVE_RESULT_OK)
    {
        result = saveFileRead(name.c_str(), image, size_t(fileSize), got);
        // Nothing of an earlier image may pass for part of this one.
        std::memset(image + got, 0, eSaveGame::TOTAL_SAVE_SIZE - got);
    }
    if (checkForError(result))
    {
        const int err = saveLastError();
        if (err == ENOENT)
            return false;
        // A link or a file of another kind is refused as a damaged save is;
        // a file that is there and fails to read is kept for the player.
        const bool unreadable = err != ELOOP && err != EINVAL;
        if (unreadable)
        {
            keepFile(i, SLOT_UNREADABLE);
            fileExists[i] = true;
            if (fileLength[i] < 0)
                fileLength[i] = 0;
        }
        warningf("WARNING: eMemoryCard::loadFile: '%s' cannot be read: %s%s\n", path.c_str(), saveErrorText(err),
                 unreadable ? "; the slot is kept as it is and not saved over" : ".");
        return false;
    }
    // Read whole: whether it is a save is the image's to say.
    if (fileKept[i] == SLOT_UNREADABLE)
        keepFile(i, SLOT_FREE);
    lastOperationFailed = false;
    length = (long long)got;
    return true;
}

bool eMemoryCardWII::removeFile(const char* key)
{
    dprintf(">>> eMemoryCard::removeFile: '%s'\n", key ? key : "");
    const int i = findSlotIndex(key);
    if (i < 0)
        return false;
    const bool failed = checkForError(saveFileDelete(fileName(i).c_str()));
    lastOperationFailed = failed;
    // Deleting the slot is the player's word on what it held.
    keepFile(i, SLOT_FREE);
    fileExists[i] = false;
    fileLength[i] = -1;
    return !failed;
}

void eMemoryCardWII::dumpDirContents()
{
    dprintf("DUMP CONTENT\n");
}

bool eMemoryCardWII::checkForSpace()
{
    noSpaceReason = 0;
    const unsigned blocks = bannerExists ? 50 : 52;
    const unsigned files = bannerExists ? 1 : 2;
    const int userBlocks = int(blocks + 7) / 8;
    dprintf("eMemoryCardWII::checkForSpace(): %i user blocks needed\n", userBlocks);
    char text[16];
    std::snprintf(text, sizeof text, "%i", userBlocks);
    theLang.setVariable("MAX_SAVE_SIZE", eStringW(text));
    unsigned answer = ~0u;
    const bool error = checkForError(saveCheckSpace(blocks, files, answer));
    if (!error && answer == 0)
        return true;
    noSpaceReason = (answer & 5u) ? 1 : 2;
    return false;
}

void eMemoryCardWII::setActiveProfile(int slot)
{
    // Slot 6 would write over the high-score file: only the six slots.
    if (slot < -1 || slot >= NUM_SLOTS)
    {
        warningf("WARNING: theMC.setActiveProfile(%i): no such slot [-1..%i].\n", slot, NUM_SLOTS - 1);
        return;
    }
    activeProfile = slot;
}

void eMemoryCardWII::spawnBrowser()
{
    // No save manager to go to on this host: the game ends, and says where
    // its saves are.
    dprintf("eMemoryCard::spawnBrowser(): the saves are in %s\n", saveGetRoot());
    gleClose();
}

// ---------------------------------------------------------------------------
// The damaged-storage question

void eMemoryCardWII::beginAutosave(emc::DeviceStatusEnum st, eAskCallback* ask)
{
    if (!ask)
        return;
    if (st == emc::STATUS_FILE_DAMAGED)
        ask->ask("gcn_load_failed", "retry", "skip_saving", "", 1);
    else if (st == emc::STATUS_MEMORY_DAMAGED)
        ask->ask("wii_sysmem_corrupted", "retry", "skip_saving", "", 1);
}

bool eMemoryCardWII::isAutosave(emc::DeviceStatusEnum st, eAskCallback* ask, bool& retry)
{
    retry = false;
    if (st == emc::STATUS_NORMAL)
        return false;
    // Without a question box there is no one to ask: saving is skipped.
    const int answer = ask ? ask->getAnswer() : 2;
    switch (answer)
    {
    case 0:
        return true;
    case 1:
        dcolorGreen();
        dprintf("User answer is RETRY !!!\n");
        dcolorNormal();
        retry = true;
        return true;
    case 2:
        dcolorGreen();
        dprintf("User answer is SKIP !!!!\n");
        dcolorNormal();
        return false;
    default:
        errorf("askCallback->getAnswer returned unsupported answer. eAnswer = %d", answer);
    }
}
