// Every file of fuzz/corpus/<name>/ through the entry of fuzz_<name>.cpp, as
// the fuzzer would run it: the inputs that once found faults, and those that
// reach the parsers' corners, are checked on every build. A broken check in a
// target aborts the program; the last "replaying" line names the input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "FuzzTargets.h"

namespace vela::fuzz {
// Test names and messages show the target's name.
inline void PrintTo(const TFuzzTarget& Target, std::ostream* Out) { *Out << Target.Name; }
}  // namespace vela::fuzz

namespace fs = std::filesystem;
using vela::fuzz::FuzzTargets;
using vela::fuzz::TFuzzTarget;

namespace {

const fs::path kCorpusDir = VELA_FUZZ_CORPUS_DIR;

std::vector<fs::path> CorpusFiles(const fs::path& Dir) {
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(Dir))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<uint8_t> ReadFile(const fs::path& Path) {
  std::ifstream in(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CorpusReplay : public ::testing::TestWithParam<TFuzzTarget> {};

TEST_P(CorpusReplay, EveryCorpusFileRunsCleanly) {
  const TFuzzTarget& target = GetParam();
  const fs::path dir = kCorpusDir / target.Name;
  ASSERT_TRUE(fs::is_directory(dir)) << "fuzz_" << target.Name << ".cpp has no corpus folder " << dir;
  const std::vector<fs::path> files = CorpusFiles(dir);
  ASSERT_FALSE(files.empty()) << dir << " is empty";
  for (const fs::path& file : files) {
    const std::vector<uint8_t> bytes = ReadFile(file);
    std::fprintf(stderr, "replaying %s (%zu bytes)\n", file.c_str(), bytes.size());
    std::fflush(stderr);
    EXPECT_EQ(target.Entry(bytes.data(), bytes.size()), 0) << file;
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, CorpusReplay, ::testing::ValuesIn(FuzzTargets()),
                         [](const ::testing::TestParamInfo<TFuzzTarget>& Info) {
                           return std::string(Info.param.Name);
                         });

TEST(CorpusFolders, EachBelongsToATarget) {
  ASSERT_FALSE(FuzzTargets().empty());
  for (const fs::directory_entry& entry : fs::directory_iterator(kCorpusDir)) {
    if (!entry.is_directory()) continue;
    const std::string name = entry.path().filename().string();
    const bool known =
        std::any_of(FuzzTargets().begin(), FuzzTargets().end(), [&](const TFuzzTarget& t) { return name == t.Name; });
    EXPECT_TRUE(known) << "corpus folder " << name << " has no fuzz_" << name << ".cpp";
  }
}

}  // namespace
