// The save image: header, padding and checksum of a written image, the
// checks a loaded one must pass, reads past the data end, the profile name
// and the photo slots.
#include "SaveSupport.h"

#include "game/shell/SaveGame.h"
#include "engine/render/Bitmap.h"
#include "platform/os/ByteOrder.h"

#include <cstring>

namespace
{
// An image holding n data bytes 1, 2, 3, ...
void writeImage(eSaveGame& image, int n)
{
    // beginSave must come first: it puts the image in writing mode and starts the data at byte
    // 120, right after the header.
    image.beginSave();
    for (int i = 0; i < n; ++i)
    {
        // The swap calls take their argument by reference because the same call writes while
        // saving and reads while loading, so the value needs a variable of its own.
        unsigned char b = (unsigned char)(i + 1);
        image.swapU8(b);
    }
    // Until endSave runs, the size and checksum words do not describe the new data. With n = 5 it
    // pads the data to 8 bytes and stores size 128.
    image.endSave();
}

unsigned int headerWord(const eSaveGame& image, int at)
{
    // Header words are big-endian whatever the host is, so they are read through getBE32 and not
    // through a cast.
    return getBE32(image.bytes() + at);
}

void setHeaderWord(eSaveGame& image, int at, unsigned int v)
{
    // Goes straight to the bytes, past every check of the writer, and leaves the checksum word
    // alone. A test that changes the size must call reseal if the checksum should still match.
    putBE32(image.bytes() + at, v);
}

// Unit k of the header's profile name; progress value k as float bits.
void setNameUnit(eSaveGame& image, int k, unsigned u)
{
    // Units are 16 bits, high byte first: 0xD83D is stored as D8 3D.
    image.bytes()[eSaveGame::PROFILE_NAME_AT + 2 * k] = (unsigned char)(u >> 8);
    image.bytes()[eSaveGame::PROFILE_NAME_AT + 2 * k + 1] = (unsigned char)u;
}
// Takes bits and not a float, so that a NaN, an infinity or the float one step past the limit
// reaches the image exactly, without the clamping that setProgress does.
void setProgressBits(eSaveGame& image, int k, unsigned bits)
{
    setHeaderWord(image, eSaveGame::PROGRESS_AT + 4 * k, bits);
}

// Re-seals the checksum after the data were changed on purpose.
void reseal(eSaveGame& image)
{
    // The sum covers the length that the size word gives at this moment, so a new size has to be
    // set before this call, not after it.
    setHeaderWord(image, eSaveGame::CHKSUM_AT, image.computeChksum(headerWord(image, eSaveGame::SIZE_AT)));
}
} // namespace

TEST(SaveImage, WritingPadsTheDataAndSealsTheHeader)
{
    // The image is one global shared by all these tests, so each test writes or clears what it
    // needs before it looks at it.
    eSaveGame& image = theSaveGame;
    writeImage(image, 0);
    EXPECT_EQ(std::memcmp(image.bytes(), "q7sg.3\n\r", 8), 0);
    // With no data the size is the header alone, 120 bytes, and the checksum of nothing is 0.
    EXPECT_EQ(headerWord(image, eSaveGame::SIZE_AT), 120u);
    EXPECT_EQ(headerWord(image, eSaveGame::CHKSUM_AT), 0u);

    writeImage(image, 5);
    // 120 + 5 = 125 is rounded up to the next multiple of 4, 128. Bytes 125 to 127 are padding.
    EXPECT_EQ(headerWord(image, eSaveGame::SIZE_AT), 128u);
    EXPECT_EQ(image.bytes()[125], 0); // padding
    // The checksum is the sum of the data's big-endian words: 0x01020304 + 0x05000000 =
    // 0x06020304. The header is not part of it.
    EXPECT_EQ(headerWord(image, eSaveGame::CHKSUM_AT), headerWord(image, 120) + headerWord(image, 124));
    EXPECT_EQ(headerWord(image, 120), 0x01020304u);

    // Numbers go in big-endian.
    image.beginSave();
    float f = 2.5f;
    image.swapF32(f);
    unsigned short h = 0x1234;
    image.swapU16(h);
    image.endSave();
    // 2.5f has the bits 0x40200000. The 16-bit value follows directly at 124, with no gap between
    // them.
    EXPECT_EQ(headerWord(image, 120), 0x40200000u);
    EXPECT_EQ(getBE16(image.bytes() + 124), 0x1234);

    // Writing past the data area is a programming error.
    image.beginSave();
    // One byte more than fits: the data area holds 32768 - 120 = 32648 bytes, and this asks for
    // 32649.
    std::vector<unsigned char> big(eSaveGame::MAX_DATA_SIZE + 1);
    EXPECT_FATAL(image.swap(big.data(), int(big.size())),
                 "eSaveGame::swap: buffer overrun. (_pos=120 + sz=32649 > _size=32768).\n");
}

TEST(SaveImage, LoadingChecksMagicLengthSizesChecksumAndHeaderValues)
{
    struct Case
    {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything; each gets
        // the image as its argument.
        void (*change)(eSaveGame&);
        // Only the length told to beginLoad. The image in memory keeps its full size in every
        // case.
        long long fileSize;
        // Looked for as a part of the output, so a case may give just the piece that tells its
        // failure from the others.
        const char* warning; // null: accepted
    };
    // The size cases sit at the edges of what is allowed: 32772 is one word past the 32768 limit,
    // and 119 is one byte short of the header.
    const Case cases[] = {
        {"a written image", [](eSaveGame&) {}, 819200, nullptr},
        {"a short file, a multiple of 4", [](eSaveGame&) {}, 819196,
         "WARNING: invalid savegame: wrong save size (fileSize=819196, head.size=128, "
         "eSaveGame::TOTAL_SAVE_SIZE=819200).\n"},
        {"a length not a multiple of 4", [](eSaveGame&) {}, 819201, "WARNING: invalid savegame: size & 3.\n"},
        {"a header size past the data area", [](eSaveGame& i) { setHeaderWord(i, eSaveGame::SIZE_AT, 32772); },
         819200, "wrong save size (fileSize=819200, head.size=32772"},
        {"a header size inside the header", [](eSaveGame& i) { setHeaderWord(i, eSaveGame::SIZE_AT, 119); }, 819200,
         "wrong save size (fileSize=819200, head.size=119"},
        {"the largest header size",
         [](eSaveGame& i) {
             // 32768 is the header plus a full data area, so the limit itself is allowed. The
             // checksum now spans far more bytes than were written and has to be computed again.
             setHeaderWord(i, eSaveGame::SIZE_AT, 32768);
             reseal(i);
         },
         819200, nullptr},
        {"a changed data byte", [](eSaveGame& i) { i.bytes()[126] ^= 1; }, 819200,
         "WARNING: invalid savegame: wrong checksum (head.chksum=0x06020304, chksum of data=0x06020404).\n"},
        {"a changed byte past the data", [](eSaveGame& i) { i.bytes()[200] ^= 1; }, 819200, nullptr},
        {"a changed photo byte", [](eSaveGame& i) { i.bytes()[eSaveGame::PHOTO_OFFSET + 77] ^= 1; }, 819200,
         nullptr},
        // Never more than the 8 magic bytes, and nothing unprintable raw.
        {"a foreign file", [](eSaveGame& i) { std::memcpy(i.bytes(), "PK\x03\x04zzzzzzzzzz", 14); }, 819200,
         "WARNING: invalid savegame: bad magic <PK\\x03\\x04zzzz>.\n"},
        // The header lies outside the checksum: its values are held to their
        // ranges.
        {"a full-length name", [](eSaveGame& i) { i.setProfileName(u"ABCDEFGHIJKLMNOPQRST"); }, 819200, nullptr},
        {"a surrogate pair", [](eSaveGame& i) { i.setProfileName(u"A\U0001F40E"); }, 819200, nullptr},
        {"progress at its limits",
         [](eSaveGame& i) {
             // Both limits are inclusive. The next float up, 0x4B800001, is refused in a later
             // case.
             setProgressBits(i, 0, 0x4B800000u);  // 2^24
             setProgressBits(i, 15, 0xCB800000u); // -2^24
         },
         819200, nullptr},
        {"a unit after the name's end",
         [](eSaveGame& i) {
             // "Ann" fills units 0 to 2 and unit 3 ends the name, so unit 7 lies behind the end.
             i.setProfileName(u"Ann");
             setNameUnit(i, 7, 'x');
         },
         819200, "WARNING: invalid savegame: profile name unit 7 is 0x0078, a unit after the name's end.\n"},
        {"a control character", [](eSaveGame& i) { setNameUnit(i, 0, 0x07); }, 819200,
         "profile name unit 0 is 0x0007, a control character"},
        {"half of a surrogate pair", [](eSaveGame& i) { setNameUnit(i, 0, 0xD83D); }, 819200,
         "profile name unit 0 is 0xD83D, half of a surrogate pair"},
        {"a lone low surrogate",
         [](eSaveGame& i) {
             // With all 20 units in use, the low surrogate lands in the last one, behind an 'S'
             // that cannot be its first half.
             i.setProfileName(u"ABCDEFGHIJKLMNOPQRST");
             setNameUnit(i, 19, 0xDC0E);
         },
         819200, "profile name unit 19 is 0xDC0E, half of a surrogate pair"},
        {"not a number", [](eSaveGame& i) { setProgressBits(i, 3, 0x7FC00000u); }, 819200,
         "WARNING: invalid savegame: progress value 3 is nan (0x7FC00000), outside -16777216..16777216.\n"},
        {"infinity", [](eSaveGame& i) { setProgressBits(i, 0, 0xFF800000u); }, 819200, "progress value 0 is -inf"},
        {"past the limit", [](eSaveGame& i) { setProgressBits(i, 9, 0x4B800001u); }, 819200,
         "progress value 9 is 1.67772e+07"},
        {"a header size not a multiple of 4",
         [](eSaveGame& i) {
             // Resealed with the odd size in place, so that a checksum mismatch is not what gets
             // reported.
             setHeaderWord(i, eSaveGame::SIZE_AT, 126);
             reseal(i);
         },
         819200, "WARNING: invalid savegame: head.size=126 is not a multiple of 4.\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        eSaveGame& image = theSaveGame;
        // Every case starts from a newly written image of 5 data bytes, size 128. The numbers in
        // the expected warnings rely on that.
        writeImage(image, 5);
        c.change(image);
        bool ok = false;
        // beginLoad runs inside the capture, and its result comes out through the captured
        // reference. An accepted image must print nothing at all, which the last check in the loop
        // holds it to.
        const std::string out = printedBy([&] { ok = image.beginLoad(c.fileSize); });
        EXPECT_EQ(ok, c.warning == nullptr);
        // isOk must agree with what beginLoad returned, so later code may ask either one.
        EXPECT_EQ(image.isOk(), c.warning == nullptr);
        if (c.warning)
            EXPECT_NE(out.find(c.warning), std::string::npos) << out;
        else
            EXPECT_EQ(out, "");
    }
}

TEST(SaveImage, ReadsStopAtTheDataEndAndLeftoversAreReported)
{
    eSaveGame& image = theSaveGame;
    // Eight bytes written: reading twelve fails once, leaving every later
    // destination as it was.
    writeImage(image, 8);
    ASSERT_TRUE(image.beginLoad(eSaveGame::TOTAL_SAVE_SIZE));
    // c and d start with values that the image does not hold, so a failed read that wrote zeros or
    // stale bytes would show.
    unsigned int a = 0, b = 0, c = 0xAAAA, d = 0xBBBB;
    std::string out = printedBy([&] {
        image.swapU32(a);
        image.swapU32(b);
        image.swapU32(c);
        image.swapU32(d);
    });
    EXPECT_EQ(a, 0x01020304u);
    EXPECT_EQ(b, 0x05060708u);
    EXPECT_EQ(c, 0xAAAAu);
    EXPECT_EQ(d, 0xBBBBu);
    // The first two reads take bytes 120 to 127. The third starts at 128, where the data end, and
    // its message must be the first thing printed.
    EXPECT_EQ(out.find("eSaveGame::swap: FAILED: end of stream reached. (_pos=128 + sz=4 > _size=128).\n"), 0u);
    // The first "FAILED" stands at position 17, so a search from 30 can find only a second one.
    EXPECT_EQ(out.find("FAILED", 30), std::string::npos) << "printed once";
    // Nothing is left over here; it is the failed reads that make endLoad return false.
    EXPECT_FALSE(image.endLoad());

    // Four bytes left over are extra data; up to three are padding.
    ASSERT_TRUE(image.beginLoad(eSaveGame::TOTAL_SAVE_SIZE));
    // beginLoad went back to the start of the data, so this takes bytes 120 to 123 and leaves 124
    // to 127 unread.
    image.swapU32(a);
    bool ended = true;
    out = printedBy([&] { ended = image.endLoad(); });
    EXPECT_FALSE(ended);
    EXPECT_NE(out.find("WARNING: eSaveGame::endLoad(): Extra data present (4 bytes), _pos=124, _size=128.\n"),
              std::string::npos);
    // Five bytes are padded to eight. Reading the five leaves three, which endLoad must accept,
    // since it cannot tell padding from data.
    writeImage(image, 5);
    ASSERT_TRUE(image.beginLoad(eSaveGame::TOTAL_SAVE_SIZE));
    for (int i = 0; i < 5; ++i)
    {
        unsigned char byte = 0;
        image.swapU8(byte);
    }
    EXPECT_TRUE(image.endLoad());
}

TEST(SaveImage, ProfileNameAndProgressLiveInTheHeader)
{
    eSaveGame& image = theSaveGame;
    image.beginSave();
    const char16_t* name = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"; // 26 units: 20 are kept
    image.setProfileName(name);
    eSaveGame::GameProgress p;
    p.values[15] = -1.5f;
    image.setProgress(p);
    image.endSave();
    // A full-length name has no terminator.
    EXPECT_EQ(image.bytes()[eSaveGame::PROFILE_NAME_AT + 39], 'T');
    EXPECT_EQ(image.bytes()[eSaveGame::PROFILE_NAME_AT + 40], 0); // the size word's high byte
    EXPECT_EQ(image.getProfileName().toString(), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(image.getProgress().values[15], -1.5f);
    // Value 15 lies 15 * 4 = 60 bytes into the progress block, and -1.5f has the bits 0xBFC00000.
    EXPECT_EQ(headerWord(image, eSaveGame::PROGRESS_AT + 60), 0xBFC00000u);
}

// What the game hands the writer out of range is written in range, so that
// the save it makes loads.
TEST(SaveImage, TheWriterKeepsHeaderValuesInTheirRanges)
{
    eSaveGame& image = theSaveGame;
    image.beginSave();
    eSaveGame::GameProgress p;
    p.values[0] = __builtin_nanf("");
    p.values[1] = 1e30f;
    p.values[2] = -__builtin_inff();
    const char16_t name[] = {u'A', 0x01, 0xD800, u'B', 0};
    std::string out = printedBy([&] {
        image.setProgress(p);
        image.setProfileName(name);
    });
    EXPECT_NE(out.find("progress value 1 (1e+30) saved as 1.67772e+07"), std::string::npos) << out;
    image.endSave();
    // checkImage needs the sealed size and checksum, so it comes after endSave.
    EXPECT_TRUE(eSaveGame::checkImage(image.bytes(), eSaveGame::TOTAL_SAVE_SIZE, nullptr));
    // A NaN has no nearest value in the range and becomes 0, while an infinity goes to the limit
    // on its side.
    EXPECT_EQ(image.getProgress().values[0], 0.0f);
    EXPECT_EQ(image.getProgress().values[2], -eSaveGame::kProgressLimit);
    // Each bad unit is replaced by U+FFFD and not dropped, so the 'B' keeps its place.
    EXPECT_EQ(std::u16string(image.getProfileName().c_str()), u"A\uFFFD\uFFFDB");
}

TEST(SaveImage, PhotosKeepTheirBytesAndRefuseWhatDoesNotFit)
{
    eSaveGame& image = theSaveGame;
    image.clearPhotos();
    EXPECT_FALSE(image.isPhotoExist(4));
    // Setting the slot's very last byte shows that the whole slot is searched and that slot 5
    // starts right after it.
    image.bytes()[eSaveGame::PHOTO_OFFSET + 5 * eSaveGame::PHOTO_SIZE - 1] = 1; // the last byte of photo 4
    EXPECT_TRUE(image.isPhotoExist(4));
    EXPECT_FALSE(image.isPhotoExist(5));

    // DXT1 packs 4 x 4 pixels into 8 bytes, so this picture takes 86016 bytes, and the 256 x 256
    // one below just 32768.
    eRef<eBitmap> photo(new eBitmap(512, 336, eBitmap::DXT1));
    for (int i = 0; i < eSaveGame::PHOTO_SIZE; ++i)
        photo->getImage()[i] = (unsigned char)(i * 7);
    EXPECT_TRUE(image.savePhoto(8, photo.get()));
    eBitmap* back = image.loadPhoto(8);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::memcmp(back->getImage(), photo->getImage(), eSaveGame::PHOTO_SIZE), 0);
    // loadPhoto hands its caller a reference, which has to be released here because no eRef holds
    // it.
    back->release();

    eRef<eBitmap> small(new eBitmap(256, 256, eBitmap::DXT1));
    printedBy([&] {
        // The slots run from 0 to 8, so 9 and -1 lie just outside on either side.
        EXPECT_FALSE(image.savePhoto(9, photo.get()));
        EXPECT_FALSE(image.savePhoto(-1, photo.get()));
        EXPECT_FALSE(image.savePhoto(0, small.get()));
        EXPECT_EQ(image.loadPhoto(9), nullptr);
    });
    // The refused small picture must leave its slot empty, not partly written.
    EXPECT_FALSE(image.isPhotoExist(0));
    image.clearPhotos();
    EXPECT_FALSE(image.isPhotoExist(8));
}
