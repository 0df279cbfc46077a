// The scale the client starts at and steps through: the fitting one for a work area, main.ini's
// Scale=, the user's kept choice, and what is refused.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/scale.h"

// The expectations follow a 1024 x 720 layout multiplied by a 0.25 step. A width of 2048 fits 2
// but 2047 only fits 1.75. A height of 1040 stops at 1.25 because 1.5 x 720 is 1080. The result
// never goes below 1 or above 4.
TEST(Scale, TheLargestStepAtWhichTheLayoutFitsTheWorkArea) {
  const struct {
    int Width, Height;
    double Expected;
  } cases[] = {
      {1920, 1080, 1.5},  {2560, 1440, 2},   {3840, 2160, 3},    {3840, 2112, 2.75},  // 4K with a panel
      {1920, 1040, 1.25}, {1280, 800, 1},    {1366, 768, 1},     {1024, 720, 1},
      {800, 600, 1},      {2048, 1440, 2},   {2047, 1440, 1.75}, {7680, 4320, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height));
    EXPECT_EQ(FittingScale(c.Width, c.Height), c.Expected);
  }
}

// Commas count as decimal points and surrounding spaces are dropped, and 1.3 lands on the step
// 1.25. Values outside 1..4, trailing text, nan, inf, the overflowing 1e400 and negatives all give
// no value.
TEST(Scale, WrittenScalesAreStepsWithinTheLimits) {
  const struct {
    const char* Text;
    std::optional<double> Expected;
  } cases[] = {
      {"1.5", 1.5}, {"2", 2},         {" 1,75 ", 1.75}, {"1.3", 1.25}, {"4", 4},
      {"1", 1},     {"0.5", {}},      {"4.5", {}},      {"", {}},      {"abc", {}},
      {"2x", {}},   {"nan", {}},      {"inf", {}},      {"1e400", {}}, {"-2", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(ParseScale(c.Text), c.Expected);
  }
}

// Stepping past either limit leaves the scale where it is.
TEST(Scale, StepsStopAtTheLimits) {
  EXPECT_EQ(StepScale(1.5, 1), 1.75);
  EXPECT_EQ(StepScale(1.5, -1), 1.25);
  EXPECT_EQ(StepScale(1, -1), 1);
  EXPECT_EQ(StepScale(4, 1), 4);
}

// A main.ini value that cannot be read, such as huge, falls through to the fitting scale, which is
// 1.5 for 1920 x 1080.
TEST(Scale, TheUsersChoiceComesFirstThenMainIniThenTheFittingOne) {
  EXPECT_EQ(StartScale(2.5, "1.5", 1920, 1080), 2.5);
  EXPECT_EQ(StartScale(std::nullopt, "2", 1920, 1080), 2);
  EXPECT_EQ(StartScale(std::nullopt, "huge", 1920, 1080), 1.5);
  EXPECT_EQ(StartScale(std::nullopt, "", 2560, 1440), 2);
}

// A relative state folder is ignored in favour of the home folder's .local/state. WriteUserScale
// creates the missing folders, and writing no value clears the choice.
TEST(Scale, TheUsersChoiceIsKeptInTheStateFolderAndForgotten) {
  EXPECT_EQ(UserScalePath("/x/state", "/home/u"), "/x/state/vesk/scale");
  EXPECT_EQ(UserScalePath("relative", "/home/u"), "/home/u/.local/state/vesk/scale");
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("vesk-scale-" + std::to_string(getpid()));
  const std::string path = (folder / "vesk" / "scale").string();
  EXPECT_EQ(ReadUserScale(path), std::nullopt);
  ASSERT_TRUE(WriteUserScale(path, 1.75));
  EXPECT_EQ(ReadUserScale(path), 1.75);
  ASSERT_TRUE(WriteUserScale(path, std::nullopt));
  EXPECT_EQ(ReadUserScale(path), std::nullopt);
  // A damaged file or a folder in its place is no choice.
  std::ofstream(path) << "big";
  EXPECT_EQ(ReadUserScale(path), std::nullopt);
  std::filesystem::remove(path);
  std::filesystem::create_directories(path);
  EXPECT_EQ(ReadUserScale(path), std::nullopt);
  std::filesystem::remove_all(folder);
}
