// Small inline fixtures of the testing-domain tests: questions written as letter strings and
// BMP files of each kind the stored pictures come in.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "data/tests_store.h"

// One letter per answer: 'R' correct and checked, 'r' correct, 'W' wrong and checked, 'w' wrong.
// Ids: question q (1-based) has answers q * 100 + 1, q * 100 + 2, ...
inline TLoadedQuestion QuestionOf(int id, const std::string& letters) {
  TLoadedQuestion question{id, "Вопрос " + std::to_string(id), {}, {}};
  int n = 0;
  for (char letter : letters) {
    const bool correct = letter == 'R' || letter == 'r';
    question.Answers.push_back(
        TLoadedAnswer{id * 100 + ++n, std::string("Ответ ") + letter, correct ? 1 : 0, {}});
  }
  return question;
}

inline void PutLe(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(char((value >> (8 * i)) & 0xFF));
}

// A w x h BMP of `bits` (8: palette of the colours, 24 or 32), bottom-up rows padded to 4
// bytes; pixel (x, y) has colour colourAt(x, y) (0xRRGGBB).
template <class F>
std::string MakeBmp(int w, int h, int bits, F colourAt) {
  std::vector<std::uint32_t> palette;
  if (bits == 8)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (std::find(palette.begin(), palette.end(), colourAt(x, y)) == palette.end())
          palette.push_back(colourAt(x, y));
  const int rowBytes = ((w * bits / 8) + 3) & ~3;
  std::string pixels;
  for (int y = h - 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < w; ++x) {
      const std::uint32_t c = colourAt(x, y);
      if (bits == 8) row.push_back(char(std::find(palette.begin(), palette.end(), c) - palette.begin()));
      else PutLe(row, bits == 32 ? c : c & 0xFFFFFF, bits / 8);  // 32-bit: alpha byte 0
    }
    row.resize(std::size_t(rowBytes), '\0');
    pixels += row;
  }
  const std::uint32_t offset = 54 + std::uint32_t(palette.size()) * 4;
  std::string bmp = "BM";
  PutLe(bmp, offset + std::uint32_t(pixels.size()), 4);
  PutLe(bmp, 0, 4);
  PutLe(bmp, offset, 4);
  PutLe(bmp, 40, 4);
  PutLe(bmp, std::uint32_t(w), 4);
  PutLe(bmp, std::uint32_t(h), 4);
  PutLe(bmp, 1, 2);
  PutLe(bmp, std::uint32_t(bits), 2);
  PutLe(bmp, 0, 4);
  PutLe(bmp, std::uint32_t(pixels.size()), 4);
  PutLe(bmp, 3780, 4);
  PutLe(bmp, 3780, 4);
  PutLe(bmp, std::uint32_t(palette.size()), 4);
  PutLe(bmp, 0, 4);
  for (std::uint32_t c : palette) PutLe(bmp, c, 4);
  return bmp + pixels;
}
