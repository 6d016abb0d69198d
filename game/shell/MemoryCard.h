// eMemoryCard: the save device, the one global gadget theMC. It reads a save
// file into the save image theSaveGame and writes that image to a file, loads
// a slot and has the level list deserialise it, keeps the autosave switch,
// the active slot and whether one was chosen, checks for free space, and
// forwards the photo operations to the save image. Scripts reach it by the
// name "theMC" through the methods its class declares.
//
// eMemoryCardWII: the device over the host save folder (platform/save). Six
// slots, keys "%d.ZirorIrudu", live in the files "1" to "6"; the high-score
// record, key "6highscore.DurirIvizIdedur", in "7"; "banner.bin" holds the
// picture and texts a save manager shows. Every write goes through a
// temporary file that is synced, read back, checked and renamed over the old
// file, so a cut write leaves the previous save readable. Store results map
// to a device status (2 normal, 5 a damaged file, 6 damaged storage), and a
// failure never stops the program: the operation answers false.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "game/shell/SaveGame.h"

class eBitmap;

namespace emc
{
enum DeviceStatusEnum : int
{
    STATUS_NONE = 0,
    STATUS_BUSY = 1,
    STATUS_NORMAL = 2,
    STATUS_FAILED = 3, // the last operation failed for an ordinary reason
    STATUS_FILE_DAMAGED = 5,
    STATUS_MEMORY_DAMAGED = 6
};
}

// The front end's question box (a yes/no/other question with an answer
// polled each frame).
class eAskCallback
{
public:
    virtual void ask(const eString& title, const eString& option1, const eString& option2, const eString& option3,
                     int kind) = 0;
    // 0 while open, then the chosen option's number (1 to 3).
    virtual int getAnswer() = 0;

protected:
    ~eAskCallback() = default;
};

class eMemoryCard : public Gadget
{
    E_TYPE(eMemoryCard)
    E_HANDLER(eMemoryCard)
public:
    enum
    {
        NUM_SLOTS = 6,
        NUM_FILES = 7,
        HIGHSCORE_INDEX = 6
    };
    static const char* const kSlotKeyFormat;
    static const char* const kHighScoreKey;

    eMemoryCard();
    ~eMemoryCard() override;

    void update(eAnimate*) override {}
    void restart() override {}

    virtual int getFreeSpace() = 0;
    virtual bool isFormated() = 0;
    virtual bool isConnected() = 0;
    using Gadget::format; // the error text's; this one formats the device
    virtual bool format() = 0;
    virtual void setNewCard() {}
    virtual void dumpDirContents() = 0;
    virtual bool checkForSpace() { return true; }
    virtual void setCardID() {}
    virtual bool cardHasChanged() { return false; }
    virtual void enableAutosave() { autosaveEnabled = true; }
    virtual void disableAutosave() { autosaveEnabled = false; }
    virtual bool isAutosaveEnabled() { return autosaveEnabled; }
    virtual bool isCardSwaped() { return false; }
    virtual int getNoSpaceReason() = 0;
    virtual void spawnBrowser() = 0;
    virtual void checkForIcons() = 0;
    virtual void getSlotName(int i, char* out, int outSize) = 0;
    eString getSlotProfileNameA(int i);
    // -1 for a slot outside 0..5 or absent; a file longer than an int
    // holds reads as the largest int.
    virtual int getSlotLength(int i) = 0;
    // A slot kept as it is: its file is there but failed to read, or it was
    // read and refused as damaged. It is never saved over until the player
    // agrees (allowSlotOverwrite) or deletes it.
    virtual bool isSlotUnreadable(int) { return false; }
    // The outcome of a slot load: a refused image keeps its slot.
    virtual void noteSlotLoad(int, bool) {}
    // Where slot i lives, for messages.
    virtual eString slotFileName(int slot) { return slotKey(slot); }
    virtual void allowSlotOverwrite(int) {}
    virtual eStringW getSlotProfileName(int i) = 0;
    virtual eSaveGame::GameProgress getSlotProgress(int i) = 0;
    virtual bool removeFile(const char* key) = 0;
    virtual int getFileLength(const char* key) = 0;
    virtual bool getFileDate(const char* key, int&, int&, int&, int&, int&) = 0;
    virtual bool saveFile(const char* key, const char16_t* title, eSaveGame& image) = 0;
    virtual bool loadSlotInfoTheBuffer(int slot);
    // Reads the file into the save image; length is what was read.
    virtual bool loadFile(const char* key, long long maxLength, long long& length) = 0;
    virtual bool isSaveSizeValid(long long fileSize, unsigned int headerSize)
    {
        return isSaveSizeValidRule(fileSize, headerSize);
    }
    static bool isSaveSizeValidRule(long long fileSize, unsigned int headerSize)
    {
        return fileSize == eSaveGame::TOTAL_SAVE_SIZE && headerSize >= eSaveGame::HEADER_SIZE &&
               headerSize <= eSaveGame::DATA_END;
    }
    // The file index a key names: a slot's digit followed by '.' or the end,
    // or the high-score key; -1 when it names none.
    virtual int findSlotIndex(const char* key) = 0;
    virtual emc::DeviceStatusEnum commitSave() = 0;
    virtual unsigned char getSearchStatus() = 0;
    virtual void beginSearch() = 0;
    virtual bool isProcessingBeginSearch() { return false; }
    virtual void beginSearch(const char* prefix) = 0;
    virtual bool hasPendingDefferedOp() = 0;
    // Slots 0 to 5, or -1 for none; others are refused with a warning.
    virtual void setActiveProfile(int slot) = 0;
    virtual int getActiveProfile() const = 0;
    virtual void beginAutosave(emc::DeviceStatusEnum status, eAskCallback* ask) = 0;
    virtual bool isAutosave(emc::DeviceStatusEnum status, eAskCallback* ask, bool& retry) = 0;
    virtual emc::DeviceStatusEnum testDeviceStatus(bool) = 0;
    virtual void init() = 0;
    virtual int getNumSlots() { return NUM_SLOTS; }
    virtual bool isShowingExternalUI() { return false; }

    bool isSlotExist(int slot);
    // Loads the slot into theSaveGame and the level list; the slot becomes
    // the active one even when the load fails.
    bool loadSlotAndDeserialize(int slot);
    eStringW getSlotProfileNameW(int slot) { return getSlotProfileName(slot); }
    float getSlotProgressField(int slot, int k);
    void setIsSlotSet(bool v) { isSlotSet = v; }
    bool getIsSlotSet() { return isSlotSet; }
    eBitmap* loadPhoto(int i);
    bool isPhotoExist(int i);
    void savePhoto(int i, eBitmap* b);
    // The key of slot i ("%d.ZirorIrudu").
    static eString slotKey(int slot);

    bool isSlotSet = false;
    bool autosaveEnabled = true;

private:
    // Script forms of the methods whose native forms take buffers.
    int scriptGetSlotLength(int i) { return getSlotLength(i); }
    bool scriptIsSlotUnreadable(int i) { return isSlotUnreadable(i); }
    void scriptAllowSlotOverwrite(int i) { allowSlotOverwrite(i); }
    eStringW scriptGetSlotProfileNameW(int i) { return getSlotProfileNameW(i); }
    eString scriptGetSlotProfileNameA(int i) { return getSlotProfileNameA(i); }
    int scriptGetNumSlots() { return getNumSlots(); }
    void scriptSetActiveProfile(int slot) { setActiveProfile(slot); }
    int scriptGetActiveProfile() { return getActiveProfile(); }
    void scriptBeginSearch() { beginSearch(); }
    bool scriptIsProcessingBeginSearch() { return isProcessingBeginSearch(); }
    bool scriptLoadSlot(int slot) { return loadSlotAndDeserialize(slot); }
    int scriptTestDeviceStatus(bool b) { return int(testDeviceStatus(b)); }
    int scriptGetFreeSpace() { return getFreeSpace(); }
    void scriptInit() { init(); }
    float scriptGetSlotProgressField(int slot, int k) { return getSlotProgressField(slot, k); }
    void scriptDumpDirContents() { dumpDirContents(); }
    bool scriptCheckForSpace() { return checkForSpace(); }
    bool scriptIsFormated() { return isFormated(); }
    bool scriptFormat() { return format(); }
    void scriptSetCardID() { setCardID(); }
    bool scriptCardHasChanged() { return cardHasChanged(); }
    void scriptEnableAutosave() { enableAutosave(); }
    void scriptDisableAutosave() { disableAutosave(); }
    bool scriptIsAutosaveEnabled() { return isAutosaveEnabled(); }
    bool scriptIsCardSwaped() { return isCardSwaped(); }
    void scriptSetNewCard() { setNewCard(); }
    int scriptGetNoSpaceReason() { return getNoSpaceReason(); }
    void scriptSpawnBrowser() { spawnBrowser(); }
    void scriptSetIsSlotSet(bool v) { setIsSlotSet(v); }
    bool scriptGetIsSlotSet() { return getIsSlotSet(); }
};

class eMemoryCardWII : public eMemoryCard
{
public:
    enum
    {
        BANNER_SIZE = 29344,
        BANNER_WIDTH = 192,
        BANNER_HEIGHT = 64,
        ICON_SIZE = 48,
        BANNER_TEXTURE_AT = 160,
        ICON_TEXTURE_AT = BANNER_TEXTURE_AT + BANNER_WIDTH * BANNER_HEIGHT * 2,
        BLOCK_SIZE = 16384,
        FREE_SPACE = 104857600
    };
    static const char* const kBannerFileName;

    eMemoryCardWII();
    ~eMemoryCardWII() override;

    int getFreeSpace() override { return freeSpace; }
    bool isFormated() override { return true; }
    bool isConnected() override { return true; }
    bool format() override { return true; }
    void dumpDirContents() override;
    bool checkForSpace() override;
    int getNoSpaceReason() override { return noSpaceReason; }
    void spawnBrowser() override;
    void checkForIcons() override {}
    void getSlotName(int i, char* out, int outSize) override;
    int getSlotLength(int i) override;
    bool isSlotUnreadable(int i) override;
    void noteSlotLoad(int slot, bool refused) override;
    eString slotFileName(int slot) override;
    void allowSlotOverwrite(int i) override;
    eStringW getSlotProfileName(int i) override;
    eSaveGame::GameProgress getSlotProgress(int i) override;
    bool removeFile(const char* key) override;
    int getFileLength(const char* key) override;
    bool getFileDate(const char*, int&, int&, int&, int&, int&) override { return false; }
    bool saveFile(const char* key, const char16_t* title, eSaveGame& image) override;
    bool loadFile(const char* key, long long maxLength, long long& length) override;
    int findSlotIndex(const char* key) override;
    emc::DeviceStatusEnum commitSave() override;
    unsigned char getSearchStatus() override { return searchStatus; }
    void beginSearch() override { beginSearch("savegame"); }
    void beginSearch(const char*) override {}
    bool hasPendingDefferedOp() override { return false; }
    void setActiveProfile(int slot) override;
    int getActiveProfile() const override { return activeProfile; }
    void beginAutosave(emc::DeviceStatusEnum status, eAskCallback* ask) override;
    bool isAutosave(emc::DeviceStatusEnum status, eAskCallback* ask, bool& retry) override;
    emc::DeviceStatusEnum testDeviceStatus(bool) override { return commitSave(); }
    void init() override;

    // The banner as written: our own header (signature, icon speed, the
    // two UTF-16 text lines), the banner picture and one icon in the
    // 16-bit opaque texel form, 4 x 4 tiles.
    const unsigned char* getBanner() const { return banner; }
    // Converts a BMP of the disc into texels; a missing or mis-sized
    // picture leaves them blank.
    static void uploadSaveImage(const char* path, unsigned char* destination, int width, int height);
    // Reads slot i's header into header (HEADER_SIZE bytes); false when the
    // slot has no readable file or the file is not a save.
    bool readSlotHeader(int i, unsigned char* header);
    // Maps a store result to the status; true when it is a failure.
    bool checkForError(int result);

    // Why a file is kept as it is, never saved over until the player agrees
    // (allowSlotOverwrite) or deletes it: it is there but could not be read
    // (an I/O error, no access), or it was read and refused (longer than a
    // save, bad magic, sizes or checksum, data that do not deserialise) and
    // may still hold what the player won.
    enum SlotKeep
    {
        SLOT_FREE,
        SLOT_UNREADABLE,
        SLOT_REFUSED
    };

    emc::DeviceStatusEnum status = emc::STATUS_NORMAL;
    int freeSpace = 0;
    bool fileExists[NUM_FILES] = {};
    long long fileLength[NUM_FILES] = {};
    SlotKeep fileKept[NUM_FILES] = {};
    bool bannerExists = false;
    long long bannerLength = 0;
    unsigned char searchStatus = 0;
    int activeProfile = 0;
    int noSpaceReason = 0;
    // The last write, read or delete failed (the status alone says 2 after
    // an ordinary failure).
    bool lastOperationFailed = false;

private:
    // The one place a file is marked kept (or let go): every way the game
    // finds a slot it cannot read or refuses (start-up, a load, the slot
    // chooser's, the keeper's) goes through it.
    void keepFile(int i, SlotKeep why);
    void createBannerStruct();
    bool writeBannerData(const char* name);
    bool overwriteBanner();
    bool maybeWriteBannerIfNotExist();
    bool checkFileExist(long long& length, const char* name);

    unsigned char banner[BANNER_SIZE] = {};
};

extern eRef<eMemoryCard> theMC;
extern unsigned int eMemoryCard_ClassID;
