// Block-index controllers turn an animation time into a choice between
// numbered items with a cross-fade: each block names the item fully on
// during its interval, and in the gap between two blocks the earlier item
// fades into the later one. eMultiBlockIndexCtrl holds one such track per
// animation track of a pivot and answers for the track that pivot plays now.
// The morph modifier picks and mixes its targets by these answers.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Box.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

class eArchive;
class ePivot;

class eBlockIndexCtrl : public eRefCounter
{
    E_TYPE(eBlockIndexCtrl)
public:
    struct Block
    {
        int targetID;      // the item fully on during the interval
        unsigned int aux1; // kept as read, not used by the evaluation
        eInterval interval;
        unsigned int aux2; // kept as read, not used by the evaluation
    };

    eBlockIndexCtrl() = default;

    void serialize(eArchive& ar) override;

    // The pair and blend at time t; false (outputs untouched) when nothing
    // applies. Before the first block the answer is item 0.
    bool update(int& from, int& to, float& blend, float t) const;

    void addBlock(int target, float start, float end) { blocks.add(Block{target, 0, eInterval(start, end), 0}); }

    eArray<Block> blocks; // in ascending time order, as stored
};

class eMultiBlockIndexCtrl : public eRefCounter
{
    E_TYPE(eMultiBlockIndexCtrl)
public:
    eMultiBlockIndexCtrl();
    ~eMultiBlockIndexCtrl() override;

    // Written inline by its holder (its class id is the registry's
    // unarchived one).
    void serialize(eArchive& ar) override;

    // The answer of the track the owner plays now, at its newest state's
    // inner time. False without an owner, for a track without a controller
    // and for a track index outside the table.
    bool update(int& from, int& to, float& blend) const;

    ePivot* owner; // not counted
    eArray<eRef<eBlockIndexCtrl>> trackCtrls;
};

extern unsigned int eBlockIndexCtrl_ClassID;
extern unsigned int eMultiBlockIndexCtrl_ClassID;
