// eCustomizator: the gadget that makes one actor customisable. At begin it
// binds the actor to a customisation bank (through a bank record named by
// "actorName", or the bank of the actor's model folder) and to a selection,
// which it restores from the save game or chooses by default; at launch it
// dresses the actor through its embedded eCustomisationController. Screens
// read and write its whole state (eCustomizationState), hide and show parts,
// back up and restore the look and ask for live previews; scripts use its
// properties and methods.
//
// Parts whose names share a prefix up to a '.' ("Outfit.Top",
// "Outfit.Bottom") are connected: choosing a group in one switches the
// others to their group of the same name.
//
// The selection of a persistent customiser lives in the level list's named
// buffer of its expanded "savegameId": 80 bytes, 20 big-endian int32, -1 for
// none. The buffer is matched by exact name and size, so "Horse" and
// "My_Horse" never share one; values that are no choice of their part are
// replaced by the part's first choice at the next customisation.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/NgEnumDesc.h"
#include "engine/core/NgTypeExtender.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "game/custom/CustomisationController.h"
#include "game/custom/CustomizationBank.h"

class eCamera;

// One group of connected parts: the group name applied last and whether it
// was applied in the current pass.
struct eConnectedPartMaster
{
    eString groupName;
    bool applied = false;
};

// A part's connected group (an index into the groups), or -1.
struct eConnectedPartSlave
{
    int group = -1;
};

// Everything needed to reproduce a customiser's choices and its connected
// parts' memory; passed whole, never stored whole.
struct eCustomizationState
{
    eCustomizationState();
    int groupCount;
    eConnectedPartMaster connectedGroups[CUSTOMIZATION_SELECTION_SIZE];
    eConnectedPartSlave partLinks[CUSTOMIZATION_SELECTION_SIZE];
    int selection[CUSTOMIZATION_SELECTION_SIZE];
};

class eCustomizator : public Gadget, public eINgEnumDesc
{
    E_HANDLER(eCustomizator)
public:
    static eTypeInfo _TypeInfo;
    static eObject* newObject();
    static const eTypeInfo* getClassType() { return &_TypeInfo; }
    // The class record with one enum field per part of the bank.
    const eTypeInfo* getType() const override { return extendedType.getType(); }

    enum
    {
        SAVE_BYTES = 4 * CUSTOMIZATION_SELECTION_SIZE
    };

    eCustomizator();
    ~eCustomizator() override;

    bool postEdit() override;
    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;
    void launch() override;
    bool isPersistentToSavegame() override;

    // The gadget as an enumeration of its parts.
    eString getLongName() const override { return eString("eCustomizator"); }
    int getNumValues() const override;
    eString getIthName(unsigned long i) const override;
    int getIthValue(unsigned long i) const override { return int(i); }

    void getSelection(eCustomizationState& out) const;
    void setSelection(const eCustomizationState& in);
    void setBank(eCustomizationBank* bank, const eCustomizationActor* record);
    void copySelectionAndApplyScaleFromActor(const eCustomizationActor* record);
    void performCustomization(bool fast, bool final);
    void backupState();
    void restoreState();
    eString getIthElementName(int i) const;
    eCustomizationPart* getIthElementDesc(int i) const;
    eBitmap* getBitmapForMesh(eString name);
    void setDefaultValue();
    void setRandomOrZeroState(bool random);
    void savePersistentData();
    eString getExpandedSavegameId() const;

    // Script methods.
    void hidePartByName(eString name);
    void showPartByName(eString name);
    void customizeFromOther(eCustomizator* other);
    void uncustomizeFromOther();
    void customizeByActorName(eString name);
    // "random": a random selection without private choices where a part has
    // public ones (setRandomOrZeroState(true)), then a final customisation.
    void random();

    // The 80-byte image of a selection and back.
    static void encodeSelection(const int* selection, unsigned char* bytes);
    static void decodeSelection(const unsigned char* bytes, int* selection);
    // The selection buffer of the level list named exactly id: true when it
    // existed and was read; an absent one is created zero-filled.
    static bool loadSelection(const eString& id, int* selection);
    static void storeSelection(const eString& id, const int* selection);
    // A loaded selection held against the bank: one warning naming the
    // buffer when values name no choice of their part (a damaged save). With
    // the customiser's links, its unconnected parts are checked as the
    // customisation reads them (nothing chosen, -1, is no choice there
    // either: the part's first choice is taken); without, -1 (the part left
    // bare) is a value of its own. The count of such values.
    static int warnDamagedSelection(const eString& id, const eCustomizationBank* bank, const int* selection,
                                    const eConnectedPartSlave* links);

    eNgTypeExtender extendedType;
    bool customized;
    bool isRandom;
    eString actorName;
    eCustomizationState state; // group count, connected groups, links, selection
    eCamera* cameras[CUSTOMIZATION_SELECTION_SIZE];
    struct MeshBackup
    {
        eRef<eBitmap> bitmap;
        bool enabled;
    };
    eArray<MeshBackup> meshBackup;
    eCustomizationState backup;
    bool backupValid;
    eArray<eRef<eTriMesh>> shownMeshesBackup;
    eString savegameId;
    eString bankName;
    bool canRegister;
    eCustomizationBank* bank; // the asset manager keeps banks for the whole run
    eCustomisationController controller;
    bool forceFast;
    bool customizedFromOther;
    // The level list's game generation when the selection last met its
    // buffer (read or written).
    unsigned int savedGeneration = 0;

private:
    // The end of a session and a borrow keep the selection in its buffer
    // only while it is a copy of the game in play.
    void keepPersistentData();
    void publishEditableFields();
    // The name of the group of part p holding the choice of uid v, or "".
    eString groupNameOf(int p, int v) const;
};

extern unsigned int eCustomizator_ClassID;
