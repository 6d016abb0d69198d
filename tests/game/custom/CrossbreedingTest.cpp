// Crossbreeding on the demo horse bank: which parent gives each part, values
// a part lacks, other banks and missing parts.
#include "CustomFixture.h"

#include "game/custom/Customizator.h"
#include "game/custom/UICrossbreeding2.h"

namespace
{

// COAT, MANE, TAIL, EYES, LEG_PATTERN, HEAD_PATTERN, COAT_PATTERN.
struct Breed : ::testing::Test
{
    eRef<Actor> foalActor = horseActor("foal"), heroActor = horseActor("hero"), secondActor = horseActor("second");
    eRef<eCustomizator> foal, hero, second;
    eRef<eUICrossbreeding2> screen = new eUICrossbreeding2();
    std::string output;

    void SetUp() override
    {
        addDemoBanksToManager();
        foal = look(foalActor, "characters\\Rivuz");
        hero = look(heroActor, "characters\\Rivuz");
        second = look(secondActor, "characters\\Rivuz");
        screen->warnMissingParts = true; // as begin leaves it
    }
    static eRef<eCustomizator> look(Actor* a, const char* bank)
    {
        eRef<eCustomizator> g(new eCustomizator());
        g->bankName = bank;
        g->begin(a, nullptr);
        return g;
    }
    static void choose(eCustomizator* c, std::initializer_list<int> values)
    {
        eCustomizationState s;
        c->getSelection(s);
        int i = 0;
        for (int v : values)
            s.selection[i++] = v;
        c->setSelection(s);
    }
    static std::vector<int> chosen(eCustomizator* c, int n = 7)
    {
        eCustomizationState s;
        c->getSelection(s);
        return std::vector<int>(s.selection, s.selection + n);
    }
    void breed()
    {
        testing::internal::CaptureStdout();
        screen->performCrossbreading2(foal, hero, second);
        output = testing::internal::GetCapturedStdout();
    }
};

} // namespace

TEST_F(Breed, EachPartComesFromItsParent)
{
    choose(foal, {0, 0, 0, 0, 0, 0, 0});
    choose(hero, {1, 0, 1, 1, 1, 0, 0});
    choose(second, {2, 1, 0, 0, 0, 1, 2});
    eCustomizationState s;
    foal->getSelection(s);
    s.selection[12] = 42; // a value past the bank's parts
    foal->setSelection(s);
    breed();
    EXPECT_EQ(chosen(foal), (std::vector<int>{1, 1, 1, 1, 1, 1, 2}));
    foal->getSelection(s);
    EXPECT_EQ(s.selection[12], 42);
    // A value the foal's part lacks gives its first item; one argument
    // missing changes nothing.
    choose(hero, {1, 0, 1, 1, 9, 0, 0});
    breed();
    EXPECT_EQ(chosen(foal)[4], 0);
    choose(hero, {3, 0, 0, 0, 1, 0, 0});
    screen->performCrossbreading2(foal, hero, nullptr);
    EXPECT_EQ(chosen(foal)[0], 1);
    screen->performCrossbreading2(nullptr, hero, second);
    EXPECT_EQ(chosen(foal)[0], 1);
}

TEST_F(Breed, NextRerollsTheSecondHorse)
{
    choose(hero, {1, 0, 1, 1, 1, 0, 0});
    breed();
    const std::vector<int> before = chosen(second);
    bool changed = false;
    for (int i = 0; i < 8 && !changed; ++i)
    {
        testing::internal::CaptureStdout();
        screen->processAction(eString("next"));
        testing::internal::GetCapturedStdout();
        changed = chosen(second) != before;
        // The foal follows the new second horse.
        EXPECT_EQ(chosen(foal)[1], chosen(second)[1]);
        EXPECT_EQ(chosen(foal)[0], 1);
    }
    EXPECT_TRUE(changed);
}

TEST_F(Breed, OtherBanksAreReportedAndMissingPartsWarnedOnce)
{
    // The foal's bank is another (a copy of the same folder's pictures)
    // and lacks "EYES".
    static eRef<eCustomizationBank> eyelessBank;
    eyelessBank = namedDemoBank(DEMO_BANK_HORSE);
    eyelessBank->parts[3]->name = eString("LOOK");
    foal->setBank(eyelessBank.get(), nullptr);
    choose(foal, {0, 0, 0, 1, 0, 0, 0});
    choose(hero, {2, 0, 1, 0, 1, 0, 0});
    breed();
    EXPECT_NE(output.find("Customization banks must match: foal != hero."), std::string::npos) << output;
    EXPECT_NE(output.find("Customization banks must match: foal != second."), std::string::npos) << output;
    EXPECT_NE(output.find("Part 'EYES' not found in foal."), std::string::npos) << output;
    // The rest is still bred part by part in the foal's bank.
    EXPECT_EQ(chosen(foal)[0], 2);
    EXPECT_EQ(chosen(foal)[3], 1);
    breed();
    EXPECT_EQ(output.find("Part 'EYES' not found in foal."), std::string::npos) << output;
}
