/*
 * Fills and drives a list of quiz cells. The cells are collected from the layout once at begin;
 * each showing then reads the quiz manager and the stored points again, so the texts are as fresh
 * as the last show(true). A choice comes in as an action name whose number is checked against the
 * last finished quiz, is stored, and is then announced to the actor.
 */
#include "game/screens/UIQuizBrowser.h"

#include "engine/app/Application.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "game/career/LayoutNodes.h"
#include "game/screens/QuizManager.h"
#include "game/shell/GameApplication.h"
#include "game/shell/LevelList.h"
#include "engine/script/actor/Actor.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UITextArea.h"
#include "engine/ui/UIXrefNode.h"

#include <cctype>
#include <cstdlib>

E_TYPE_IMPL(eUIQuizBrowser, eUIRoot, 0x8935e6c, TYPE_CLASS, eUIQuizBrowser::handler, nullptr, 0)

namespace
{
// A cell that is no cross-reference node gives null, which documentText and show both accept, so
// such a cell is passed over.
eUIAsset* documentOf(eUINode* cell)
{
    return cell && cell->instanceOf(&eUIXrefNode::_TypeInfo) ? static_cast<eUIXrefNode*>(cell)->getAsset()
                                                              : nullptr;
}

// Child i of the document's root node when it is a text area.
eUITextArea* documentText(eUIAsset* doc, int i)
{
    if (!doc || doc->getNumNodes() < 1)
        return nullptr;
    eUINode* root = doc->getNode(0);
    if (!root || !root->instanceOf(&eUIArrayArea::_TypeInfo))
        return nullptr;
    eUIArrayArea* area = static_cast<eUIArrayArea*>(root);
    eUINode* n = i < area->getNumCells() ? area->getCell(i) : nullptr;
    return n && n->instanceOf(&eUITextArea::_TypeInfo) ? static_cast<eUITextArea*>(n) : nullptr;
}

// The number that starts at the first digit of name; 0 with none.
int numberInName(const eString& name)
{
    // The scan stops at the first digit, so a sign is never read: "quiz12" gives 12 and "quiz-3"
    // gives 3. With no digit it stops at the terminator, where strtol answers 0.
    const char* s = name.c_str();
    while (*s && !std::isdigit(static_cast<unsigned char>(*s)))
        ++s;
    long n = std::strtol(s, nullptr, 10);
    // The cap keeps the narrowing to int in range even when strtol saturates on a very long
    // number.
    return n > 1000000 ? 1000000 : int(n);
}

Actor* currentHero()
{
    eGameApplication* game = dynamic_cast<eGameApplication*>(eApplication::_Current);
    return game ? game->getHero() : nullptr;
}
} // namespace

eUIQuizBrowser::eUIQuizBrowser() = default;
eUIQuizBrowser::~eUIQuizBrowser() = default;

int eUIQuizBrowser::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* t = &_TypeInfo;
        enumMethod<&eUIQuizBrowser::show>(e, "show", t);
        enumMethod<&eUIQuizBrowser::getQuizId>(e, "getQuizId", t);
        e->enumEvent("playQuiz", nullptr);
        e->enumEvent("showNotes", nullptr);
    }
    return eUIRoot::handler(self, msg);
}

void eUIQuizBrowser::begin(Actor* a, State* s)
{
    eUIRoot::begin(a, s);
    // Emptied first, so that a second begin does not list the cells twice.
    cells.empty();
    eUINode* titles = layoutNode(this, "titles");
    if (titles && titles->instanceOf(&eUIArrayArea::_TypeInfo))
    {
        eUIArrayArea* area = static_cast<eUIArrayArea*>(titles);
        for (int i = 0; i < area->getNumCells(); ++i)
            cells.add(eRef<eUINode>(area->getCell(i)));
    }
}

void eUIQuizBrowser::show(bool visible)
{
    if (visible)
    {
        const int last = theQuizManager.getLastFinishedQuiz();
        // With 2 as the last finished quiz, cells 0 to 2 are unlocked and the rest locked. The
        // lock effect is played on every cell that has a document, before the checks that may skip
        // its texts.
        for (int i = 0; i < cells.count; ++i)
        {
            eUIAsset* doc = documentOf(cells[i].get());
            const bool locked = i > last;
            if (doc)
                doc->playEffectByName(eString("lock"), locked, false);
            if (locked || i >= theQuizManager.getNumQuizzes())
                continue;
            const eQuizManager::Quiz* quiz = theQuizManager.getQuiz(i);
            if (!quiz)
                continue;
            if (eUITextArea* points = documentText(doc, 3))
            {
                eStringW text;
                text.printf("%d", eStoredFloatToInt(theGame.getPersistentFloat(quiz->resultFloatIndex)));
                points->setText(text);
            }
            if (eUITextArea* most = documentText(doc, 4))
            {
                eStringW text;
                // A quiz that asks 8 questions shows "/80".
                text.printf("/%d", 10 * quiz->numQuestionsToAsk);
                most->setText(text);
            }
        }
    }
    playLayoutEffect(this, "show", visible);
}

void eUIQuizBrowser::processAction(const eString& name)
{
    if (name.left(4) == "quiz")
    {
        const int n = numberInName(name);
        // A locked number leaves the earlier quizId standing and sends nothing, though the name
        // still goes on to the base class.
        if (n <= theQuizManager.getLastFinishedQuiz())
        {
            // Stored before the event is sent, so a script handling "playQuiz" can already read
            // the new number through getQuizId.
            quizId = n;
            if (actor)
                sendv(actor, "playQuiz");
        }
    }
    else if (name == "notes")
    {
        if (Actor* hero = currentHero())
            sendv(hero, "showNotes");
    }
    eUIRoot::processAction(name);
}
