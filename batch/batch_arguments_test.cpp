/*
 * Runs parseBatchArguments and converterJobs over tables of inputs and expected results. The first
 * test builds an argument vector for each row and compares the outcome with it, refusals included.
 * The other two cover the limits: the processor count taken by a bare "-j", and the share of each
 * converter when the division gives less than 1 or more than 64.
 */
#include "batch_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

struct Case {
  std::vector<const char*> args;  // after the program name
  int lod;
  // An accepted count is at least 1, which leaves 0 free to mark a refusal.
  int jobs;             // 0: refused
  const char* refused;  // the text named in the refusal
  bool preview = false;
};

TEST(ParseBatchArguments, SpellingsOfJobsAndRefusals) {
  // No row spells out a 6, so a result of 6 can only have come from the processor count.
  const int processors = 6;
  const Case cases[] = {
      {{}, 8, 1, ""},
      {{"12"}, 12, 1, ""},
      {{"7x", "-j", "3"}, 7, 3, ""},
      {{"8", "-j3"}, 8, 3, ""},
      {{"8", "-j", "64"}, 8, 64, ""},
      {{"8", "-j", "1"}, 8, 1, ""},
      {{"8", "-j01"}, 8, 1, ""},
      {{"8", "-j", "0004"}, 8, 4, ""},
      // "-j" alone, or before anything but digits, takes the processors; the
      // next argument stays an argument of its own.
      {{"8", "-j"}, 8, processors, ""},
      {{"8", "-j", "x"}, 8, processors, ""},
      {{"8", "-j", "-3"}, 8, processors, ""},
      {{"8", "-j", ""}, 8, processors, ""},
      {{"8", "-j", " 4"}, 8, processors, ""},
      {{"8", "-j", "-j2"}, 8, 2, ""},
      // The LOD is the first argument whatever it holds.
      {{"-j", "4"}, 0, 1, ""},
      {{"-j4"}, 0, 1, ""},
      {{"-j0"}, 0, 1, ""},
      // The last "-j" counts; other arguments are left alone.
      {{"8", "-j", "2", "-j5"}, 8, 5, ""},
      {{"8", "-j2", "-J", "7", "-preview", "x.png", "--jobs=9"}, 8, 2, "", true},
      // "-preview" after the LOD, before or after "-j", exactly so.
      {{"8", "-preview"}, 8, 1, "", true},
      {{"8", "-j", "-preview"}, 8, processors, "", true},
      {{"8", "-j", "4", "-preview"}, 8, 4, "", true},
      {{"-preview"}, 0, 1, ""},
      {{"8", "-Preview", "-preview=x", "preview"}, 8, 1, ""},
      {{"8", "-k", "-jobs"}, 8, 0, "-jobs"},
      // Refused: 0, above 64, "-j" glued to a non-number.
      {{"8", "-j", "0"}, 8, 0, "-j 0"},
      {{"8", "-j0"}, 8, 0, "-j0"},
      {{"8", "-j", "00"}, 8, 0, "-j 00"},
      {{"8", "-j65"}, 8, 0, "-j65"},
      {{"8", "-j", "99999999999999999999999"}, 8, 0, "-j 99999999999999999999999"},
      {{"8", "-jx"}, 8, 0, "-jx"},
      {{"8", "-j-2"}, 8, 0, "-j-2"},
      {{"8", "-j 4"}, 8, 0, "-j 4"},
      {{"8", "-j3", "-j0"}, 8, 0, "-j0"},
  };
  for (const Case& c : cases) {
    // The program name fills index 0, as the parser starts reading at index 1. No null pointer
    // ends the vector; argc alone bounds the reading.
    std::vector<const char*> argv = {"sildowe"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string spelled;
    // The brackets keep empty arguments and blanks visible in a failure message: "8", "-j", ""
    // prints as [8][-j][].
    for (const char* a : c.args) spelled += std::string("[") + a + "]";
    BatchArguments arguments;
    std::string refused;
    const bool accepted = parseBatchArguments(static_cast<int>(argv.size()), argv.data(),
                                              processors, &arguments, &refused);
    EXPECT_EQ(accepted, c.jobs != 0) << spelled;
    // Checked for refused rows too, because the LOD is read before any option can be refused.
    EXPECT_EQ(arguments.lod, c.lod) << spelled;
    // After a refusal these two hold whatever came before it: "-j3" then "-j0" leaves jobs at 3,
    // not at the row's 0.
    if (accepted) {
      EXPECT_EQ(arguments.jobs, c.jobs) << spelled;
      EXPECT_EQ(arguments.preview, c.preview) << spelled;
    }
    // The parser writes this text only on its way to returning false, so an accepted row also
    // checks that it was left alone.
    EXPECT_EQ(refused, c.refused) << spelled;
  }
}

TEST(ParseBatchArguments, ProcessorsWithinOneToSixtyFour) {
  const char* argv[] = {"sildowe", "8", "-j"};
  const std::pair<int, int> cases[] = {{0, 1}, {1, 1}, {64, 64}, {65, 64}, {512, 64}};
  for (const auto& [processors, jobs] : cases) {
    BatchArguments arguments;
    std::string refused;
    // An assertion that ends the test, since after a refusal the jobs compared below would not be
    // the result of this "-j".
    ASSERT_TRUE(parseBatchArguments(3, argv, processors, &arguments, &refused));
    EXPECT_EQ(arguments.jobs, jobs) << processors;
  }
}

TEST(ConverterJobs, ProcessorsSharedOutAtLeastOne) {
  struct Share {
    int meshesAtOnce, processors, each;
  };
  // Among the rows, 2 / 3 gives 0 and is raised to 1, 8 / 3 is rounded down to 2, and 4096 / 2
  // gives 2048, cut to 64.
  const Share shares[] = {
      {2, 2, 1}, {3, 2, 1}, {64, 2, 1}, {2, 8, 4},     {3, 8, 2},
      {4, 8, 2}, {5, 8, 1}, {2, 1, 1},  {2, 4096, 64},
  };
  for (const Share& s : shares)
    EXPECT_EQ(converterJobs(s.meshesAtOnce, s.processors), s.each)
        << s.meshesAtOnce << " meshes at once on " << s.processors << " processors";
}

}  // namespace
