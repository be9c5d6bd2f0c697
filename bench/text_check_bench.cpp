// The check of a large reply passed on unread, by itself (by hand:
// ./build/bench/text_check_bench [rounds [kind]]): each 63 MiB text fed a piece at a time and cut
// for the page as a reply's file is, and checked whole without cuts; min/median/max ms.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bench_agent.h"
#include "framework/page_reply.h"
#include "json/text_check.h"

using namespace warderlyn;
using Clock = std::chrono::steady_clock;

namespace {

// As SealedText::read_in_pieces hands a reply's file over.
constexpr std::size_t kPieceBytes = 256 * 1024;

// The bench's text where it stays.
class TextView final : public TextStore {
 public:
  explicit TextView(std::string_view text) : text_(text) {}
  std::string_view text() const override { return text_; }

 private:
  std::string_view text_;
};

double time_ms(const std::function<bool()>& run) {
  const auto start = Clock::now();
  if (!run()) {
    std::fprintf(stderr, "the check refused a bench text\n");
    std::exit(1);
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void report(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("%-34s %7.1f / %7.1f / %7.1f ms\n", what, ms.front(), ms[ms.size() / 2], ms.back());
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  constexpr std::size_t kBytes = (std::size_t{63} << 20) - 4096;
  const struct {
    const char* name;
    std::shared_ptr<const std::string> (*make)(std::size_t);
  } texts[] = {
      {"array of records", bench::records_of_size},
      {"array of numbers", bench::numbers_of_size},
      {"string", bench::string_of_size},
  };
  for (const auto& [name, make] : texts) {
    if (argc > 2 && std::string_view(name).find(argv[2]) == std::string_view::npos) continue;
    const auto text = make(kBytes);
    std::vector<double> pieced, whole;
    std::size_t steps = 0;
    for (int round = 0; round < rounds; ++round) {
      pieced.push_back(time_ms([&] {
        json::TextChecker checker(framework::page_slice_bytes(text->size()));
        const std::string_view all(*text);
        for (std::size_t at = 0; at < all.size(); at += kPieceBytes) {
          if (!checker.feed(all.substr(at, kPieceBytes))) return false;
        }
        auto checked = checker.finish(std::make_shared<const TextView>(all));
        steps = checked ? checked->steps().size() : 0;
        return checked.ok();
      }));
      whole.push_back(time_ms([&] { return json::is_json_text(*text); }));
    }
    std::printf("%s (%zu MiB, %zu steps):\n", name, text->size() >> 20, steps);
    report("  in pieces, cut for the page", pieced);
    report("  whole, checked only", whole);
  }
}
