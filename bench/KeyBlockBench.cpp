// What one modification costs, for each action and two volume sizes, beside a baseline that makes
// only the system calls of a journaled swap (SwapFloor.hpp), and the swap as it was before it
// had a journal ("unjournaled"). Prints each time as a ratio of the baseline's on the same volume.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "bench/SwapFloor.hpp"
#include "keydata/KeyBlockModifier.hpp"
#include "keydata/Layout.hpp"

namespace {

using keydata::KeyBlockAction;

struct Volume {
  const char* label;
  std::uint64_t size;
};
constexpr Volume kVolumes[] = {{"7200B", 7200}, {"64GiB", std::uint64_t{64} << 30}};

std::string MakeVolume(const std::filesystem::path& dir, const Volume& volume) {
  const std::string path = (dir / (std::string("volume-") + volume.label + ".bxf")).string();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  std::array<unsigned char, 7200> head{};
  for (std::size_t i = 0; i < head.size(); ++i) head[i] = static_cast<unsigned char>(i * 131);
  // The head is written, the rest left sparse: a large volume costs no disk.
  if (fd < 0 || ::pwrite(fd, head.data(), head.size(), 0) != static_cast<ssize_t>(head.size()) ||
      ::ftruncate(fd, static_cast<off_t>(volume.size)) != 0 || ::close(fd) != 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
  return path;
}

// Collects each benchmark's time and, at the end, prints it as a ratio of the baseline's.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      times_[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nratio to the baseline on the same volume (1.00 = the minimum):\n");
    for (const auto& [name, time] : times_) {
      const std::string volume = name.substr(name.find('/') + 1);
      const auto baseline = times_.find("baseline/" + volume);
      if (baseline == times_.end() || baseline->second <= 0) continue;
      std::printf("  %-24s %6.2f\n", name.c_str(), time / baseline->second);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vbbench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);

  const std::pair<const char*, KeyBlockAction> actions[] = {
      {"swap", KeyBlockAction::SwapKeyBlocks},
      {"randomize", KeyBlockAction::PseudoRandomSecond},
      {"from-file", KeyBlockAction::RandomFromFile},
  };
  for (const Volume& volume : kVolumes) {
    const std::string path = MakeVolume(dir, volume);
    benchmark::RegisterBenchmark((std::string("baseline/") + volume.label).c_str(),
                                 [path](benchmark::State& state) {
                                   for (auto _ : state) {
                                     if (bench::JournaledSwapFloor(path)) std::abort();
                                   }
                                 })
        ->UseRealTime();
    benchmark::RegisterBenchmark((std::string("unjournaled/") + volume.label).c_str(),
                                 [path](benchmark::State& state) {
                                   for (auto _ : state) {
                                     if (bench::UnjournaledSwapFloor(path)) std::abort();
                                   }
                                 })
        ->UseRealTime();
    for (const auto& [name, action] : actions) {
      benchmark::RegisterBenchmark((std::string(name) + "/" + volume.label).c_str(),
                                   [path, action = action](benchmark::State& state) {
                                     for (auto _ : state) {
                                       // The volume is its own data file: its first block becomes
                                       // the second.
                                       if (!keydata::ModifyKeyBlocks(path, action, path, {})) {
                                         state.SkipWithError("modification failed");
                                         break;
                                       }
                                     }
                                   })
          ->UseRealTime();
    }
  }

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::filesystem::remove_all(dir);
  return 0;
}
