// The BMP files the import stores: read back by the program's own loader pixel for pixel, rows
// padded to four bytes for every width, transparent parts over white.
#include <gtest/gtest.h>

#include "platform/image/bmp_file.h"

namespace {

TEST(BmpFile, EncodedPicturesReadBackPixelForPixel) {
  for (int width : {1, 2, 3, 4, 5}) {
    SCOPED_TRACE(width);
    TBitmap picture(width, 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < width; ++x) picture.SetPixel(x, y, 0xFF000000u | std::uint32_t(x * 40) << 16 | std::uint32_t(y * 80) << 8 | 7);
    const std::string bytes = EncodeBmp24(picture);
    EXPECT_EQ(bytes.size(), 54u + std::size_t((width * 3 + 3) / 4 * 4) * 3);
    TBitmap back;
    ASSERT_TRUE(back.LoadFromMemory(bytes.data(), bytes.size()));
    ASSERT_EQ(back.Width(), width);
    ASSERT_EQ(back.Height(), 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < width; ++x) EXPECT_EQ(back.Pixel(x, y), picture.Pixel(x, y)) << x << "," << y;
  }
}

TEST(BmpFile, TransparencyIsLaidOverWhiteAndEmptyGivesNothing) {
  TBitmap picture(2, 1);
  picture.SetPixel(0, 0, 0x00000000);  // transparent
  picture.SetPixel(1, 0, 0x80000000);  // half-transparent black
  const std::string bytes = EncodeBmp24(picture);
  TBitmap back;
  ASSERT_TRUE(back.LoadFromMemory(bytes.data(), bytes.size()));
  EXPECT_EQ(back.Pixel(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(back.Pixel(1, 0), 0xFF7F7F7Fu);
  EXPECT_EQ(EncodeBmp24(TBitmap()), "");
}

TEST(BmpFile, ScanLinedPicturesBecomeOpaque) {
  TScanLinedBMP picture;
  picture.SetSize(2, 1);
  picture.SetPixelColor(0, 0, TWinColor(0x00FF8000));  // 0x00BBGGRR
  const TBitmap argb = BitmapFromScanLined(picture);
  EXPECT_EQ(argb.Pixel(0, 0), 0xFF0080FFu);
  EXPECT_EQ(argb.Pixel(1, 0), 0xFF000000u);
}

}  // namespace
