// A program whose players fall behind: how soon its reader hears a ping and its count is
// answered while a flood fills the players' inboxes, whether the group keeps it, and how far the
// process's memory grows. Read ping_ms and count_ms (goal: under 1 s each), dropped (1 = the host
// let the program go), rss_growth_mb and texts_dropped.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "bench/loopback_group.h"
#include "net/net_message.h"
#include "tests/support/peak_memory.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A joined player that speaks frames through a plain socket, as fast as the host takes them.
class RawSender {
 public:
  explicit RawSender(uint16_t port) : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    const sockaddr_in to = LoopbackAddress(port);
    if (connect(fd_, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) return;
    NetJoinPayload join;
    join.name = "raw";
    if (!Send(EncodeNetFrame(kNetJoin, 0, 0, EncodeJoinPayload(join)))) return;
    uint8_t header[kNetHeaderSize];
    if (recv(fd_, header, sizeof header, MSG_WAITALL) == ssize_t(sizeof header)) {
      id_ = DecodeNetHeader(header).receiver;
    }
  }
  ~RawSender() { close(fd_); }
  uint16_t Id() const { return id_; }
  bool Send(const std::vector<uint8_t>& bytes) {
    for (size_t done = 0; done < bytes.size();) {
      const ssize_t n = send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += size_t(n);
    }
    return true;
  }

 private:
  int fd_;
  uint16_t id_ = 0;
};

int64_t ResidentBytes() {
  return peak_memory_detail::StatusKilobytes("VmRSS:") * 1024;
}

// The first client holds `players` players that never read, a reader that drains its inbox every
// millisecond and the hidden query player of its first count; the second client floods 1,000-byte
// texts at all of them, or broadcasts, for 3 s. A second into the flood the host pings the reader
// and the program asks for the count.
void BM_ProgramWithPlayersBehind(benchmark::State& state) {
  const int players = int(state.range(0));
  const bool broadcast = state.range(1) != 0;
  double pingMs = 0, countMs = 0, rssGrowthMb = 0;
  int count = 0;
  bool dropped = false;
  uint64_t textsDropped = 0;
  for (auto _ : state) {
    LoopbackGroup group;
    if (!group.Ready()) return state.SkipWithError("no loopback");
    NetSession& program = *group.first;
    const uint16_t reader = group.firstPlayer.player;
    program.CountPlayers();
    std::vector<uint16_t> targets = {uint16_t(reader + 1)};  // the query player
    for (int i = 0; i < players; ++i) targets.push_back(program.CreatePlayer("behind"));
    const int64_t rssBefore = ResidentBytes();
    std::atomic<bool> running{true};
    std::atomic<int64_t> pingAt{0};
    std::thread reading([&] {
      while (running) {
        const std::string text = program.GetMessage(reader);
        if (text == "ping") pingAt = Clock::now().time_since_epoch().count();
        if (text.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    std::thread flood([&] {
      const std::string text(1000, 'f');
      const Clock::time_point start = Clock::now();
      for (size_t i = 0; MsSince(start) < 3000; ++i) {
        const uint16_t to = broadcast ? 0 : targets[i % targets.size()];
        if (!group.second->SendMessage(group.secondPlayer.player, to, text)) break;
      }
    });
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const Clock::time_point start = Clock::now();
    group.host->SendMessage(group.hostPlayer.player, reader, "ping");
    count = program.CountPlayers();
    countMs = MsSince(start);
    while (pingAt == 0 && MsSince(start) < 20000) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    pingMs = pingAt == 0 ? -1
                         : std::chrono::duration<double, std::milli>(
                               Clock::time_point(Clock::duration(pingAt.load())) - start)
                               .count();
    flood.join();
    rssGrowthMb = double(ResidentBytes() - rssBefore) / double(1 << 20);
    running = false;
    reading.join();
    dropped = !program.IsActive() || group.host->GetLeftPlayer() != 0;
    textsDropped = program.DroppedTexts();
  }
  state.counters["ping_ms"] = pingMs;
  state.counters["count_ms"] = countMs;
  state.counters["count"] = count;
  state.counters["dropped"] = dropped;
  state.counters["rss_growth_mb"] = rssGrowthMb;
  state.counters["texts_dropped"] = double(textsDropped);
}
BENCHMARK(BM_ProgramWithPlayersBehind)
    ->ArgsProduct({{2, 64}, {0, 1}})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

// A raw peer sends empty texts as fast as the host takes them, for 4 s, at a player that never
// reads: the host's own player (argument 1) or a client's. Read rss_growth_mb against
// texts_sent; texts_dropped is what the receiving program counted.
void BM_EmptyTextsAtAPlayerThatDoesNotRead(benchmark::State& state) {
  const bool onHost = state.range(0) != 0;
  double rssGrowthMb = 0;
  uint64_t sent = 0, textsDropped = 0;
  for (auto _ : state) {
    LoopbackGroup group;
    if (!group.Ready()) return state.SkipWithError("no loopback");
    const Endpoint target = onHost ? Endpoint{group.host.get(), group.host->CreatePlayer("deaf")}
                                   : Endpoint{group.first.get(), group.first->CreatePlayer("deaf")};
    RawSender sender(group.port);
    if (target.player == 0 || sender.Id() == 0) return state.SkipWithError("no players");
    std::vector<uint8_t> batch;
    for (int i = 0; i < 4096; ++i) {
      const std::vector<uint8_t> frame = EncodeNetFrame(kNetText, target.player, sender.Id(), "");
      batch.insert(batch.end(), frame.begin(), frame.end());
    }
    const int64_t growth = PeakMemoryGrowth([&] {
      const Clock::time_point start = Clock::now();
      while (MsSince(start) < 4000 && sender.Send(batch)) sent += 4096;
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    });
    rssGrowthMb = double(growth) / double(1 << 20);
    textsDropped = target.session->DroppedTexts();
  }
  state.counters["texts_sent"] = double(sent);
  state.counters["rss_growth_mb"] = rssGrowthMb;
  state.counters["texts_dropped"] = double(textsDropped);
}
BENCHMARK(BM_EmptyTextsAtAPlayerThatDoesNotRead)
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace
