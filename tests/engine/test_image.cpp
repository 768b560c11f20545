// The image decoder: PNG and JPEG only, told apart by their bytes; sizes checked
// from the header before any pixel memory is asked for; damaged or cut files
// refused with one log line naming the file and the reason; and the fuzzer's corpus.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/ImageFuzzInput.h"
#include "render/Image.h"
#include "support/Images.h"
#include "support/Stage.h"

using namespace cocos2d;
using namespace cbtest;

namespace {

const std::string kSource = CLASSBRIDGE_SOURCE_DIR;

std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t crc32Of(const std::string& bytes, std::size_t from, std::size_t length)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = from; i < from + length; ++i) {
        crc ^= static_cast<unsigned char>(bytes[i]);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void putBigEndian(std::string& bytes, std::size_t at, uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * (width - 1 - i))) & 0xFFu);
}

// A real 4 x 4 PNG whose IHDR claims another size, with its CRC made right, so that
// only the size check can stop it before the decoder allocates for that size.
std::string pngClaiming(ProgramFolder& folder, uint32_t width, uint32_t height)
{
    std::string bytes = readBytes(writePNG(folder, "src/small.png", 4, 4));
    putBigEndian(bytes, 16, width, 4);
    putBigEndian(bytes, 20, height, 4);
    putBigEndian(bytes, 29, crc32Of(bytes, 12, 17), 4);
    return bytes;
}

std::string smallJpeg(ProgramFolder& folder)
{
    return readBytes(writeJPEG(folder, "src/small.jpg", 8, 6, Color4B(200, 40, 40, 255)));
}

// The offset of the JPEG's baseline frame header marker (SDL_image writes baseline).
std::size_t frameHeaderAt(const std::string& jpeg)
{
    const std::size_t at = jpeg.find("\xFF\xC0");
    EXPECT_NE(at, std::string::npos);
    return at;
}

std::string jpegClaiming(ProgramFolder& folder, uint32_t width, uint32_t height)
{
    std::string bytes = smallJpeg(folder);
    const std::size_t sof = frameHeaderAt(bytes);
    putBigEndian(bytes, sof + 5, height, 2);
    putBigEndian(bytes, sof + 7, width, 2);
    return bytes;
}

struct Refusal {
    const char* name;
    std::string bytes;
    const char* reason;  // part of the reason the decoder gives
};

// Each refused file, written under its name: the decoder says why, the cache gives
// no texture and logs one line naming the file and the reason, and so does a sprite.
void expectRefused(ProgramFolder& folder, const std::vector<Refusal>& cases)
{
    TextureCache* cache = Director::getInstance()->getTextureCache();
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.write(std::string("img/") + c.name, c.bytes);
        ImageData data;
        std::string error;
        EXPECT_FALSE(image::decodeFile(path, data, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_TRUE(data.rgba.empty());
        LogRecorder log;
        EXPECT_EQ(cache->addImage(std::string("img/") + c.name), nullptr);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(path), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find(c.reason), std::string::npos) << log.lines()[0];
        EXPECT_EQ(Sprite::create(std::string("img/") + c.name), nullptr);
        EXPECT_EQ(log.lines().size(), 2u);
    }
}

struct ImageTest : ::testing::Test {
    Stage stage;
    ProgramFolder folder;
    void SetUp() override { Director::getInstance()->getTextureCache()->removeAllTextures(); }
};

TEST_F(ImageTest, OnlyPngAndJpegAreDecodedWhateverTheFileIsCalled)
{
    // A GIF and a PCX whose headers claim 65535 x 65535, an SVG, a BMP, and
    // what is no picture at all, all under ".png" names.
    std::string gif("GIF89a\xFF\xFF\xFF\xFF\x00\x00\x00,\x00\x00\x00\x00\xFF\xFF\xFF\xFF\x00\x02\x00;", 26);
    std::string pcx(128, '\0');
    pcx[0] = 0x0A;  // maker, version 5, run-length coded, 8 bits
    pcx[1] = 5;
    pcx[2] = 1;
    pcx[3] = 8;
    putBigEndian(pcx, 8, 0xFFFF, 2);
    putBigEndian(pcx, 10, 0xFFFF, 2);
    std::string bmp = "BM" + std::string(52, '\0');
    expectRefused(folder, {
                              {"anim.png", gif, "GIF"},
                              {"paint.png", pcx + "\xC1\x00", "PCX"},
                              {"vector.png", "\n <svg xmlns=\"http://www.w3.org/2000/svg\" width=\"99999\"/>", "SVG"},
                              {"bitmap.png", bmp, "BMP"},
                              {"notes.png", "just some text", "not a PNG or JPEG"},
                              {"empty.png", "", "empty"},
                              {"short.jpg", "\xFF\xD8", "not a PNG or JPEG"},
                          });

    // The bytes choose the decoder, not the name.
    const std::string jpegBytes = smallJpeg(folder);
    const std::string pngBytes = readBytes(writePNG(folder, "src/red.png", 3, 2, Color4B::RED));
    ImageData data;
    ASSERT_TRUE(image::decodeFile(folder.write("img/photo.png", jpegBytes), data));
    EXPECT_EQ(data.width, 8);
    EXPECT_EQ(data.height, 6);
    ASSERT_TRUE(image::decodeFile(folder.write("img/drawing.jpg", pngBytes), data));
    EXPECT_EQ(data.width, 3);
    EXPECT_EQ(data.height, 2);
}

TEST_F(ImageTest, APictureBeyondTheLimitsIsRefusedFromItsHeader)
{
    static_assert(image::kMaxSide == 4096 && image::kMaxPixels == 4096LL * 4096LL, "the limits content.md gives");
    // The reason names the size of the header: no decoder got to run.
    expectRefused(folder, {
                              {"huge.png", pngClaiming(folder, 16384, 16384), "16384 x 16384 pixels"},
                              {"wide.png", pngClaiming(folder, 4097, 1), "4097 x 1 pixels"},
                              {"high.png", pngClaiming(folder, 1, 4097), "1 x 4097 pixels"},
                              {"zero.png", pngClaiming(folder, 0, 5), "0 x 5 pixels"},
                              {"max.png", pngClaiming(folder, 0x7FFFFFFF, 1), "2147483647 x 1 pixels"},
                              {"empty.jpg", jpegClaiming(folder, 0, 0), "0 x 0 pixels"},
                              {"flat.jpg", jpegClaiming(folder, 8, 0), "8 x 0 pixels"},
                              {"huge.jpg", jpegClaiming(folder, 60000, 60000), "60000 x 60000 pixels"},
                              {"wide.jpg", jpegClaiming(folder, 4097, 6), "4097 x 6 pixels"},
                          });
    image::Header header;
    const std::string huge = pngClaiming(folder, 16384, 16384);
    EXPECT_FALSE(image::readHeader(huge.data(), huge.size(), header));

    // The limits themselves are fine.
    for (const auto& size : {std::pair<int, int>{4096, 1}, {1, 4096}}) {
        ImageData data;
        ASSERT_TRUE(image::decodeFile(writePNG(folder, "img/edge.png", size.first, size.second), data));
        EXPECT_EQ(data.width, size.first);
        EXPECT_EQ(data.height, size.second);
    }
}

TEST_F(ImageTest, DamagedJpegSegmentsAreRefused)
{
    const std::string jpeg = smallJpeg(folder);
    const std::size_t sof = frameHeaderAt(jpeg);
    const std::size_t sos = jpeg.find("\xFF\xDA");
    ASSERT_LT(sof, sos);
    const std::size_t sosLength = (static_cast<unsigned char>(jpeg[sos + 2]) << 8) | static_cast<unsigned char>(jpeg[sos + 3]);
    const std::string scanHeader = jpeg.substr(sos, 2 + sosLength);
    std::string manyScans = jpeg.substr(0, jpeg.size() - 2);
    for (int i = 0; i < 101; ++i) manyScans += scanHeader;
    manyScans += "\xFF\xD9";
    std::string shortSegment = jpeg;
    putBigEndian(shortSegment, 4, 1, 2);  // the first segment's length
    expectRefused(folder, {
                              {"noframe.jpg", std::string("\xFF\xD8\xFF\xD9", 4), "no frame header"},
                              {"scanfirst.jpg", jpeg.substr(0, 2) + scanHeader + jpeg.substr(2), "scan before"},
                              {"twoframes.jpg", jpeg.substr(0, sos) + jpeg.substr(sof, 19) + jpeg.substr(sos),
                               "second frame header"},
                              {"cutframe.jpg", jpeg.substr(0, sof + 6), "inside its frame header"},
                              {"manyscans.jpg", manyScans, "more than 100 scans"},
                              {"badlength.jpg", shortSegment, "segment of length 1"},
                          });
}

TEST_F(ImageTest, TruncatedPicturesAreRefused)
{
    const std::string png = readBytes(writePNG(folder, "src/block.png", 16, 16, Color4B::BLUE));
    ASSERT_GT(png.size(), 60u);
    const std::string jpeg = smallJpeg(folder);
    // A text chunk after the header that claims 2 GB: past the data the decoder
    // would be fed stale bytes for as long as the chunk claims.
    std::string overlong = png.substr(0, 33) + std::string("\x7F\xFF\xFF\xF0tEXtkey", 11) + png.substr(33);
    expectRefused(folder, {
                              {"sig.png", png.substr(0, 8), "ends inside its header"},
                              {"ihdr.png", png.substr(0, 30), "ends inside its header"},
                              {"inidat.png", png.substr(0, png.find("IDAT") + 6), "cut short inside its chunk \"IDAT\""},
                              {"noend.png", png.substr(0, png.size() - 12), "cut short before its end"},
                              {"overlong.png", overlong, "cut short inside its chunk \"tEXt\""},
                              {"cut.jpg", jpeg.substr(0, jpeg.size() * 3 / 4), "JPEG decoder stopped"},
                          });
}

TEST_F(ImageTest, SmallPngAndJpegDecodeWithTheirPixels)
{
    ImageData png;
    ASSERT_TRUE(image::decodeFile(writePNG(folder, "img/a.png", 3, 2, Color4B(10, 20, 30, 128)), png));
    ASSERT_EQ(png.rgba.size(), 3u * 2u * 4u);
    EXPECT_EQ(std::vector<uint8_t>(png.rgba.begin(), png.rgba.begin() + 4), (std::vector<uint8_t>{10, 20, 30, 128}));
    ImageData jpeg;
    ASSERT_TRUE(image::decodeFile(writeJPEG(folder, "img/b.jpg", 8, 6, Color4B(200, 40, 40, 255)), jpeg));
    ASSERT_EQ(jpeg.rgba.size(), 8u * 6u * 4u);
    EXPECT_NEAR(jpeg.rgba[0], 200, 8);
    EXPECT_NEAR(jpeg.rgba[1], 40, 8);
    EXPECT_NEAR(jpeg.rgba[2], 40, 8);
    EXPECT_EQ(jpeg.rgba[3], 255);
    // From memory, with the same checks.
    const std::string bytes = readBytes(folder.path("img/a.png"));
    ImageData again;
    ASSERT_TRUE(image::decodeMemory(bytes.data(), bytes.size(), again));
    EXPECT_EQ(again.rgba, png.rgba);
    std::string error;
    EXPECT_FALSE(image::decodeMemory(bytes.data(), 20, again, &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(ImageTest, ARefusedPictureLoadedAsynchronouslyCallsBackWithNullAndOneLogLine)
{
    TextureCache* cache = Director::getInstance()->getTextureCache();
    const std::string path = folder.write("img/anim.png", "GIF89a\x01\x00\x01\x00");
    LogRecorder log;
    bool called = false;
    cache->addImageAsync("img/anim.png", [&](Texture2D* texture) {
        EXPECT_EQ(texture, nullptr);
        called = true;
    });
    cache->waitForAsyncLoads();
    stage.step();
    EXPECT_TRUE(called);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find(path), std::string::npos);
    EXPECT_NE(log.lines()[0].find("GIF"), std::string::npos);
}

TEST(ImageCorpus, CorpusOfTheFuzzerDecodesWithoutHarm)
{
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kSource + "/tests/fuzz/corpus/image")) {
        const std::string data = readBytes(entry.path().string());
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const ImageBytesResult result = decodeImageBytes(reinterpret_cast<const uint8_t*>(data.data()), data.size());
        EXPECT_TRUE(result.consistent) << result.error;
        // Seeds named "ok-..." are good pictures; the rest may be anything.
        if (name.rfind("ok-", 0) == 0) {
            EXPECT_TRUE(result.decoded) << result.error;
        }
        ++files;
    }
    EXPECT_GE(files, 20u);
}

} // namespace
