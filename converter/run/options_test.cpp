/*
 * Checks how a command line is split into options, output name and sources, and which status and
 * offending text a refused one gives. The parsing tests go through parse, whose lists begin at the
 * first argument, with no program name. Larger sets of cases are tables walked with EXPECT checks
 * that print a row's arguments on a mismatch, so one bad row does not hide the next. The number
 * reading and the default thread count are called directly.
 */
#include "options.h"

#include <gtest/gtest.h>

#include <utility>

#include "mem/mem_reader.h"

// Every .mem tile has a sample at every step the options take.
static_assert(kMostThinout == kGridSize);

namespace {

CommandLine parse(std::vector<std::string> args) {
  return parseCommandLine(args);
}

TEST(ParseCommandLine, DefaultsAndSources) {
  // The walk over the options ends at "out.bgl", which does not begin with "-". What follows is
  // copied to the sources unread, so "--" is no unknown option here.
  CommandLine c = parse({"out.bgl", "a.mem", "-keep", "--"});
  ASSERT_EQ(c.status, CommandLineStatus::kOk);
  EXPECT_EQ(c.outputName, "out.bgl");
  EXPECT_EQ(c.sourceArguments, (std::vector<std::string>{"a.mem", "-keep", "--"}));
  EXPECT_EQ(c.options.lodText, "Auto");
  EXPECT_FALSE(c.options.hasFileList);
  EXPECT_EQ(c.options.thinout, 1);
  EXPECT_FALSE(c.options.keepRaw);  // "-keep" after the output name is a source
  EXPECT_FALSE(c.options.fixedBounds);
  // Without "-range" the parser leaves the bounds as DestinationBounds starts them: inside out,
  // north below south and east below west.
  EXPECT_EQ(c.bounds.north, -10000.0);
  EXPECT_EQ(c.bounds.south, 10000.0);
  EXPECT_EQ(c.bounds.west, 10000.0);
  EXPECT_EQ(c.bounds.east, -10000.0);
}

TEST(ParseCommandLine, OptionValuesAreNeverOptions) {
  // Values are skipped by count, not by look. "-range" takes four, two of them negative; "-lod"
  // takes the first "-f", so the second is the option and takes "-x", which would be refused as an
  // option of its own.
  CommandLine c = parse({"-range", "36", "35", "-140", "-141", "-lod", "-f", "-f", "-x", "-thinout",
                         "4", "-keep", "o"});
  ASSERT_EQ(c.status, CommandLineStatus::kOk);
  EXPECT_EQ(c.bounds.north, 36.0);
  EXPECT_EQ(c.bounds.south, 35.0);
  EXPECT_EQ(c.bounds.east, -140.0);
  EXPECT_EQ(c.bounds.west, -141.0);
  EXPECT_TRUE(c.options.fixedBounds);
  EXPECT_EQ(c.options.lodText, "-f");
  EXPECT_EQ(c.options.fileList, "-x");
  EXPECT_EQ(c.options.thinout, 4);
  EXPECT_TRUE(c.options.keepRaw);
  EXPECT_EQ(c.outputName, "o");
}

TEST(ParseCommandLine, NoToolsIsAFlagOnItsOwn) {
  // The same word in three roles: first the flag, then the value of "-lod", and after the output
  // name "o" a source.
  CommandLine c = parse({"-notools", "-lod", "-notools", "o", "-notools"});
  ASSERT_EQ(c.status, CommandLineStatus::kOk);
  EXPECT_TRUE(c.options.noTools);
  EXPECT_EQ(c.options.lodText, "-notools");
  EXPECT_FALSE(c.options.keepRaw);
  EXPECT_EQ(c.sourceArguments, (std::vector<std::string>{"-notools"}));
  EXPECT_FALSE(parse({"-keep", "o"}).options.noTools);
}

TEST(ParseCommandLine, LaterValuesWin) {
  // The first "-geotiff" takes "-keep" as its folder and the second replaces it with "g".
  CommandLine c = parse(
      {"-lod", "7", "-lod", "9", "-f", "a", "-f", "b", "-geotiff", "-keep", "-geotiff", "g", "o"});
  EXPECT_EQ(c.options.lodText, "9");
  EXPECT_EQ(c.options.fileList, "b");
  EXPECT_TRUE(c.options.hasGeoTiff);
  EXPECT_EQ(c.options.geoTiffFolder, "g");
  EXPECT_FALSE(c.options.keepRaw);  // a value, not an option
}

TEST(ParseCommandLine, Errors) {
  struct Case {
    std::vector<std::string> args;
    CommandLineStatus status;
    std::string offending;
  };
  // Unknown options and missing values end the walk at once, while the step and the preview name
  // are judged after it, on the last values given: "-thinout 0" is forgiven once " 200x", read as
  // 200, follows. The step is judged first, so a bad step hides a bad preview name. "-range 1 2 3
  // 4" has its four values but no output name left. "p.png.bak" fails because only the text from
  // the last dot, ".bak", is compared.
  const Case cases[] = {
      {{}, CommandLineStatus::kUsage, ""},
      {{"out.bgl"}, CommandLineStatus::kUsage, ""},
      {{"-LOD", "8", "o"}, CommandLineStatus::kUnknownOption, "-LOD"},
      {{"--", "o"}, CommandLineStatus::kUnknownOption, "--"},
      {{"-", "o"}, CommandLineStatus::kUnknownOption, "-"},
      {{"-keep", "-keep"}, CommandLineStatus::kArgumentError, ""},
      {{"-keep", "-lod"}, CommandLineStatus::kArgumentError, ""},
      {{"-lod", "8"}, CommandLineStatus::kArgumentError, ""},
      {{"-range", "1", "2", "3", "4"}, CommandLineStatus::kArgumentError, ""},
      {{"-range", "1", "2", "3"}, CommandLineStatus::kArgumentError, ""},
      {{"-thinout", "0", "o"}, CommandLineStatus::kInvalidThinout, "0"},
      {{"-thinout", "abc", "o"}, CommandLineStatus::kInvalidThinout, "abc"},
      {{"-thinout", "201", "o"}, CommandLineStatus::kInvalidThinout, "201"},
      {{"-thinout", "-3", "o"}, CommandLineStatus::kInvalidThinout, "-3"},
      {{"-thinout", "99999999999", "o"}, CommandLineStatus::kInvalidThinout, "99999999999"},
      {{"-thinout", "0", "-thinout", " 200x", "o"}, CommandLineStatus::kOk, ""},
      {{"-preview", "o"}, CommandLineStatus::kArgumentError, ""},
      {{"-preview", "a/p.PnG", "o"}, CommandLineStatus::kOk, ""},
      {{"-preview", ".png", "o"}, CommandLineStatus::kOk, ""},
      {{"-preview", "p.png.bak", "o"}, CommandLineStatus::kInvalidPreviewName, "p.png.bak"},
      {{"-preview", "p.png ", "o"}, CommandLineStatus::kInvalidPreviewName, "p.png "},
      {{"-preview", "p_png", "o"}, CommandLineStatus::kInvalidPreviewName, "p_png"},
      {{"-preview", "png", "o"}, CommandLineStatus::kInvalidPreviewName, "png"},
      {{"-preview", "", "o"}, CommandLineStatus::kInvalidPreviewName, ""},
      {{"-preview", "x.raw", "-preview", "x.png", "o"}, CommandLineStatus::kOk, ""},
      {{"-thinout", "0", "-preview", "x", "o"}, CommandLineStatus::kInvalidThinout, "0"},
      {{"-geotiff", "o"}, CommandLineStatus::kArgumentError, ""},
      {{"-keep", "-geotiff"}, CommandLineStatus::kArgumentError, ""},
      {{"-geotiff", "-keep", "o"}, CommandLineStatus::kOk, ""},
  };
  for (const Case& c : cases) {
    CommandLine result = parse(c.args);
    EXPECT_EQ(result.status, c.status) << ::testing::PrintToString(c.args);
    EXPECT_EQ(result.offending, c.offending) << ::testing::PrintToString(c.args);
  }
}

TEST(ParseCommandLine, Jobs) {
  struct Case {
    std::vector<std::string> args;
    CommandLineStatus status;
    int jobs;
  };
  // Digits are added up with the value held at 65, so the long row of nines goes 9, 65, 65 and is
  // refused without overflow. "08" is plain decimal 8. Signs and blanks are refused, unlike in
  // "-thinout", which allows a leading blank and trailing text.
  const Case cases[] = {
      {{"o", "a.mem"}, CommandLineStatus::kOk, 0},  // not given: every processor, at run time
      {{"-j", "1", "o"}, CommandLineStatus::kOk, 1},
      {{"-j64", "o"}, CommandLineStatus::kOk, 64},
      {{"-j", "64", "o"}, CommandLineStatus::kOk, 64},
      {{"-j2", "o"}, CommandLineStatus::kOk, 2},
      {{"-j", "08", "o"}, CommandLineStatus::kOk, 8},
      {{"-j", "3", "-lod", "7", "-j4", "o"}, CommandLineStatus::kOk, 4},  // the last counts
      {{"o", "-j", "2"}, CommandLineStatus::kOk, 0},  // after the output name, sources
      {{"-j", "0", "o"}, CommandLineStatus::kArgumentError, 0},
      {{"-j0", "o"}, CommandLineStatus::kArgumentError, 0},
      {{"-j", "65", "o"}, CommandLineStatus::kArgumentError, 0},
      {{"-j65", "o"}, CommandLineStatus::kArgumentError, 0},
      {{"-j", "99999999999999999999", "o"}, CommandLineStatus::kArgumentError, 0},
      {{"-j", "x", "o"}, CommandLineStatus::kArgumentError, 0},
      {{"-jx", "o"}, CommandLineStatus::kArgumentError, 0},
      {{"-j", "-2", "o"}, CommandLineStatus::kArgumentError, 0},
      {{"-j", "+2", "o"}, CommandLineStatus::kArgumentError, 0},
      {{"-j", " 2", "o"}, CommandLineStatus::kArgumentError, 0},
      {{"-j", "2 ", "o"}, CommandLineStatus::kArgumentError, 0},
      {{"-j", "", "o"}, CommandLineStatus::kArgumentError, 0},
      {{"-j", "o"}, CommandLineStatus::kArgumentError, 0},      // "o" is the value, no name is left
      {{"-keep", "-j"}, CommandLineStatus::kArgumentError, 0},  // no value
      {{"-j", "4", "-J", "o"}, CommandLineStatus::kUnknownOption, 4},
  };
  for (const Case& c : cases) {
    CommandLine result = parse(c.args);
    EXPECT_EQ(result.status, c.status) << ::testing::PrintToString(c.args);
    // Rows refused with kArgumentError are judged by status alone. The "-J" row is still compared:
    // its 4 was stored before the unknown option ended the walk.
    if (c.status != CommandLineStatus::kArgumentError) {
      EXPECT_EQ(result.options.jobs, c.jobs) << ::testing::PrintToString(c.args);
    }
  }
  // "-j" steps over its own value apart from the other options. If it did not, "3" would become
  // the output name, and "-keep" and "out.bgl" would land among the sources.
  CommandLine c = parse({"-lod", "9", "-j", "3", "-keep", "out.bgl", "a.mem"});
  ASSERT_EQ(c.status, CommandLineStatus::kOk);
  EXPECT_EQ(c.options.lodText, "9");
  EXPECT_TRUE(c.options.keepRaw);
  EXPECT_EQ(c.outputName, "out.bgl");
  EXPECT_EQ(c.sourceArguments, std::vector<std::string>{"a.mem"});
}

TEST(ReadNumbers, LikeAtof) {
  // Reading stops at the "d". 35.5 is exact in binary, so plain equality is enough.
  EXPECT_EQ(readRealLikeAtof(" 35.5deg"), 35.5);
  EXPECT_EQ(readRealLikeAtof("x"), 0.0);
}

}  // namespace

// A run without -j takes every processor, up to the most threads a run takes.
TEST(DefaultJobs, EveryProcessorUpToTheMost) {
  // Processors, then the expected threads: 63, 64 and 65 sit around kMostJobs, and 4096 shows that
  // a large count is cut to 64, not refused as "-j" would be.
  const std::pair<int, int> cases[] = {{1, 1}, {2, 2}, {63, 63}, {64, 64}, {65, 64}, {4096, 64}};
  for (const auto& [processors, jobs] : cases)
    EXPECT_EQ(defaultJobs(processors), jobs) << processors;
}
