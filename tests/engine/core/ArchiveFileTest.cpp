/*
 * Reads archives back through the file system and compares them with what was saved. Most tests
 * build an archive in memory, put it under media/ and load it by its path below that folder. They
 * cover files longer than one read block, long runs of text, a packed group stream, files cut
 * short, old versions, and an image handed over by memory address. The version saved has to lie
 * within the minimum and current versions given to load.
 */
#include "engine/core/FsFixture.h"

#include "engine/core/Archive.h"
#include "engine/core/Msg.h"

#include <cstring>
#include <string>

namespace {

// An archive whose root is a string message with a long value, so that the
// file spans several read blocks.
eByteBuffer bigArchive(size_t textLength, std::string& text)
{
    text.assign(textLength, 'x');
    // The letters repeat every 26 bytes, and a 256 KiB block is 12 bytes more than a multiple of
    // 26, so a block that is lost or read twice shifts the text and fails the comparison.
    for (size_t i = 0; i < textLength; ++i)
        text[i] = char('a' + (i * 7) % 26);
    eRef<eStringMsg> m = new eStringMsg(eString("big"), eString(text.c_str()));
    eArchive ar;
    ar.saveBegin(177, false);
    eStringMsg* p = m.get();
    ar.serializeObject(p);
    ar.saveClose();
    // Copies the bytes out, because the archive that holds them ends with this function.
    return eByteBuffer(ar.data(), ar.data() + ar.length());
}

class ArchiveFile : public DiscTest
{
};

} // namespace

TEST_F(ArchiveFile, ReadsFilesInBlocks)
{
    std::string text;
    eByteBuffer bytes = bigArchive(600 * 1024, text); // three blocks of 256 KiB
    put("media/levels/big.ar", bytes);
    eArchive ar;
    eRef<eStringMsg> m = static_cast<eStringMsg*>(ar.load("levels/big.ar", 139, 177, false));
    ASSERT_TRUE(m);
    EXPECT_STREQ(m->name, "big");
    EXPECT_EQ(std::string(m->value.c_str()), text);
}

// A run longer than a read block goes from the file straight into place, in
// whole 32-byte units, the rest through the buffer: the run and what
// follows it must read as from memory, whatever the run's length and place.
TEST_F(ArchiveFile, LongRunsReadAsFromMemory)
{
    // The lengths lie just below, at and above one block, then further on with odd remainders: 512
    // * 1024 + 31 leaves 31 bytes over after whole 32-byte units.
    const unsigned lengths[] = {256 * 1024 - 5, 256 * 1024, 256 * 1024 + 1, 300 * 1024 + 13, 512 * 1024 + 31,
                                600 * 1024 + 45};
    for (unsigned n : lengths)
        for (bool runFirst : {true, false})
        {
            std::string run(n, 'x');
            // i * 13 alone would only alternate between two letters. The i / 97 part moves them on
            // every 97 bytes, so text that lands 32 bytes off does not match.
            for (unsigned i = 0; i < n; ++i)
                run[i] = char('a' + (i * 13 + i / 97) % 26);
            const std::string small = "after the run";
            eRef<eStringMsg> out = runFirst ? new eStringMsg(eString(run.c_str()), eString(small.c_str()))
                                            : new eStringMsg(eString(small.c_str()), eString(run.c_str()));
            eArchive w;
            w.saveBegin(177, false);
            eStringMsg* p = out.get();
            w.serializeObject(p);
            w.saveClose();
            put("media/levels/run.ar", eByteBuffer(w.data(), w.data() + w.length()));
            eArchive ar;
            eRef<eStringMsg> m = static_cast<eStringMsg*>(ar.load("levels/run.ar", 139, 177, false));
            ASSERT_TRUE(m) << n;
            EXPECT_EQ(std::string(m->name.c_str()), runFirst ? run : small) << n;
            EXPECT_EQ(std::string(m->value.c_str()), runFirst ? small : run) << n;
        }
}

TEST_F(ArchiveFile, ReadsInPlaceFromAGroupStream)
{
    std::string text;
    eByteBuffer bytes = bigArchive(300 * 1024, text);
    eGroupStreamWriter w("levels/farm");
    w.addFile("levels/farm/scene.ar", bytes);
    put("media/levels/farm.pak", w.build());
    eFS::enableStreamMode();
    eFS::beginGroup("levels/farm", "en", 0);
    ASSERT_TRUE(eFS::isInStreamMode());
    {
        // The block ends the archive and the message before endGroup closes the group they were
        // read from.
        eArchive ar;
        eRef<eStringMsg> m = static_cast<eStringMsg*>(ar.load("levels/farm/scene.ar", 139, 177, false));
        EXPECT_EQ(std::string(m->value.c_str()), text);
    }
    eFS::endGroup();
}

TEST_F(ArchiveFile, ShortFilesAndHeaders)
{
    std::string text;
    eByteBuffer bytes = bigArchive(300 * 1024, text);
    // The cut lies inside the text and beyond the first 256 KiB, so the first block still reads in
    // full and the shortage shows only later.
    eByteBuffer cut(bytes.begin(), bytes.begin() + 290 * 1024);
    put("media/cut.ar", cut);
    {
        eArchive ar;
        EXPECT_FATAL(ar.load("cut.ar", 139, 177, false), "archive cut.ar failed to read.");
    }

    // Version 138 is one below the minimum. The rest is a valid archive with a null root, so the
    // version is the only reason to refuse it.
    put("media/old.ar", eByteBuffer{'q', 'u', 'i', 'b', 138, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
    {
        eArchive ar;
        EXPECT_FATAL(ar.load("old.ar", 139, 177, false),
                     "old.ar: invalid archive version 138 (versions: current: 177, minimum: 139).");
    }

    // A version-6 file of exactly 150 bytes carries the count field.
    eByteBuffer six = {'q', 'u', 'i', 'b', 6, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x56, 0xF1, 0x20, 0x10, 5, 0, 0, 0};
    // The real content is 24 bytes; zeros fill it up to the length that marks the count field. If
    // the count were not skipped, its 1 would be read as the root's tag, which means null.
    six.resize(150, 0);
    put("media/observer.ar", six);
    eArchive ar;
    // With only a name, load brings in the bytes; loadBegin then checks the header, and the root
    // is read by hand before loadClose. The four-argument form does all this and returns the root.
    ar.load("observer.ar");
    ar.loadBegin(6, 20, true);
    eInt* box = nullptr;
    ar.serializeObject(box);
    ar.loadClose();
    eRef<eInt> hold = box;
    EXPECT_EQ(numberIn(box), 5);
}

TEST_F(ArchiveFile, MemoryBlockDescriptor)
{
    eByteBuffer img = {'q', 'u', 'i', 'b', 160, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x56, 0xF1, 0x20, 0x10, 8, 0, 0, 0};
    // The block stores the address of the image, not a copy, so img has to outlive the load. Its
    // bytes are passed where a file name normally goes.
    eArchive::MemoryBlock block{0, uint32_t(img.size()), img.data()};
    char descriptor[sizeof block];
    std::memcpy(descriptor, &block, sizeof block);
    eArchive ar;
    eRef<eInt> box = static_cast<eInt*>(ar.load(descriptor, 139, 177, false));
    EXPECT_EQ(numberIn(box.get()), 8);
}
