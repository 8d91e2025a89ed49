// Members that send as fast as their sends return, whatever the size of their texts: the host
// holds them back while it serves them and drops none of them, nor any reader that keeps up; a
// host that stops reading ends a sender's wait within the send deadline.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include "tests/net/group_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// Holds the system's send buffer of every connection this process made to the port at 64 KB,
// so a sender fills its socket within a second instead of after the megabytes the system lets it
// queue by default: a row then shows in seconds what takes a default machine ten.
void HoldSendBuffersSmall(uint16_t port) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    const int fd = std::stoi(entry.path().filename().string());
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0 ||
        peer.sin_family != AF_INET || ntohs(peer.sin_port) != port) {
      continue;
    }
    const int bytes = 64 * 1024;
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
  }
}

// A member whose players all read every text as it comes, on a thread of its own.
class ReadingMember {
 public:
  ReadingMember(NetSession& session, int players) : session_(session), ids_(size_t(players)) {
    std::vector<std::thread> joining;
    for (size_t i = 0; i < ids_.size(); ++i) {
      joining.emplace_back([this, i] { ids_[i] = session_.CreatePlayer("reader"); });
    }
    for (std::thread& join : joining) join.join();
  }
  ~ReadingMember() { StopReading(); }
  bool AllJoined() const { return std::find(ids_.begin(), ids_.end(), 0) == ids_.end(); }
  void StartReading() {
    thread_ = std::thread([this] {
      while (reading_) {
        bool any = false;
        for (uint16_t id : ids_) {
          while (!session_.GetMessage(id).empty()) any = true;
        }
        if (!any) std::this_thread::yield();
      }
    });
  }
  void StopReading() {
    reading_ = false;
    if (thread_.joinable()) thread_.join();
  }

 private:
  NetSession& session_;
  std::vector<uint16_t> ids_;
  std::atomic<bool> reading_{true};
  std::thread thread_;
};

// One sender's flood: texts to everybody as fast as the sends return, until the time is up or a
// send fails.
struct Flood {
  int sent = 0;
  bool failed = false;
  double longestMs = 0.0;
};

Flood BroadcastUntil(NetSession& session, uint16_t player, const std::string& text,
                     Clock::time_point end, const std::function<void()>& eachSend = {}) {
  Flood flood;
  while (Clock::now() < end && !flood.failed) {
    const auto start = Clock::now();
    flood.failed = !session.SendMessage(player, 0, text);
    flood.sent += !flood.failed;
    flood.longestMs = std::max(flood.longestMs, MillisecondsSince(start));
    if (eachSend) eachSend();
  }
  return flood;
}

// Text size, players in the group (the senders' own among them), senders.
using Row = std::tuple<size_t, int, int>;

std::string RowName(const testing::TestParamInfo<Row>& info) {
  const auto [textBytes, players, senders] = info.param;
  return std::to_string(textBytes) + "Bytes" + std::to_string(players) + "Players" +
         std::to_string(senders) + "Senders";
}

class GroupSenderTest : public GroupTest, public testing::WithParamInterface<Row> {};

// Long enough for several send deadlines to pass after a sender's socket first fills.
constexpr auto kFloodTime = std::chrono::seconds(5);

TEST_P(GroupSenderTest, EverySenderTheHostServesStaysWithNoFailedSend) {
  const auto [textBytes, players, senderCount] = GetParam();
  NetTuning tuning = ShortTuning();
  tuning.inboxTexts = 64;  // what a reader has not taken yet stays small
  // A reader must fall a second behind to be let go, and a sender's socket take nothing for
  // two and a half.
  tuning.holdLimitMs = 1000;
  tuning.sendDeadlineMs = 2500;
  NetSession& host = NewSession(tuning);
  ASSERT_TRUE(host.Host(port_));
  // The readers: a big member with three quarters of them and a small one with the rest.
  const int readers = players - senderCount;
  NetSession& big = NewSession(tuning);
  NetSession& small = NewSession(tuning);
  ASSERT_TRUE(big.Join("127.0.0.1", port_) && small.Join("127.0.0.1", port_));
  ReadingMember bigReader(big, readers * 3 / 4), smallReader(small, readers - readers * 3 / 4);
  ASSERT_TRUE(bigReader.AllJoined() && smallReader.AllJoined());
  std::vector<std::pair<NetSession*, uint16_t>> senders;
  for (int i = 0; i < senderCount; ++i) {
    NetSession& session = NewSession(tuning);
    ASSERT_TRUE(session.Join("127.0.0.1", port_));
    senders.emplace_back(&session, session.CreatePlayer("sender"));
    ASSERT_NE(senders.back().second, 0);
  }
  HoldSendBuffersSmall(port_);
  const size_t heapAtStart = HeapInUse();
  std::atomic<size_t> heapPeak{heapAtStart};
  const auto notePeak = [&] { heapPeak = std::max(heapPeak.load(), HeapInUse()); };
  bigReader.StartReading();
  smallReader.StartReading();
  const std::string text(textBytes, 't');
  const auto end = Clock::now() + kFloodTime;
  std::vector<Flood> floods(senders.size());
  std::vector<std::thread> flooding;
  for (size_t i = 0; i < senders.size(); ++i) {
    flooding.emplace_back([&, i] {
      floods[i] = BroadcastUntil(*senders[i].first, senders[i].second, text, end, notePeak);
    });
  }
  for (std::thread& flood : flooding) flood.join();
  for (size_t i = 0; i < senders.size(); ++i) {
    EXPECT_FALSE(floods[i].failed) << "sender " << i << " after " << floods[i].sent
                                   << " texts, its longest send " << floods[i].longestMs << " ms";
    EXPECT_TRUE(senders[i].first->IsActive()) << "sender " << i;
  }
  EXPECT_TRUE(big.IsActive() && small.IsActive());
  EXPECT_EQ(host.GetLeftPlayer(), 0);
  // The host's output for each client is bounded by its ceiling, every inbox by its texts.
  EXPECT_LT(heapPeak - heapAtStart, size_t(64) << 20);
}

INSTANTIATE_TEST_SUITE_P(TextSizesGroupSizesAndSenders, GroupSenderTest,
                         testing::Combine(testing::Values(size_t(0), size_t(1), size_t(7),
                                                          size_t(64), size_t(1024)),
                                          testing::Values(10, 265), testing::Values(1, 3)),
                         RowName);

// A member flooding full texts at players that never read, one of them its own, while the host
// sends a ping and answers a query in between: every member takes what comes at once, and none is
// held past its mark.
TEST_F(GroupTest, MembersThatTakeEveryByteAtOnceKeepUpWithAFloodAtFullSpeed) {
  NetTuning tuning;
  tuning.holdLimitMs = 400;  // a member must take 320 KB a second
  NetSession& host = NewSession(tuning);
  NetSession& program = NewSession(tuning);
  NetSession& sender = NewSession(tuning);
  ASSERT_TRUE(host.Host(port_) && program.Join("127.0.0.1", port_) &&
              sender.Join("127.0.0.1", port_));
  const uint16_t hostPlayer = host.CreatePlayer("host");
  const uint16_t reader = program.CreatePlayer("reader");
  const uint16_t player = sender.CreatePlayer("sender");
  const std::vector<uint16_t> targets = {player, program.CreatePlayer("behind"),
                                         program.CreatePlayer("behind")};
  ASSERT_TRUE(hostPlayer && reader && player && targets[1] && targets[2]);
  std::thread flood([&] {
    const std::string text(1000, 'b');
    const auto end = Clock::now() + std::chrono::seconds(3);
    for (size_t i = 0; Clock::now() < end; ++i) {
      if (!sender.SendMessage(player, targets[i % targets.size()], text)) return;
    }
  });
  std::this_thread::sleep_for(std::chrono::seconds(1));
  host.SendMessage(hostPlayer, reader, "ping");
  EXPECT_EQ(program.CountPlayers(), 5);
  flood.join();
  EXPECT_TRUE(program.IsActive() && sender.IsActive());
  EXPECT_EQ(host.GetLeftPlayer(), 0);
}

// A host written by hand that serves one client's joins and hellos, and reads its texts, until
// it is told to stop reading.
class StoppingHost {
 public:
  StoppingHost() : listener_(RawLoopbackListener(1, port_)) {}
  ~StoppingHost() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) close(listener_);
  }
  uint16_t Port() const { return port_; }
  void Serve() {
    thread_ = std::thread([this] {
      pollfd entry{listener_, POLLIN, 0};
      if (poll(&entry, 1, 3000) <= 0) return;
      RawPeer peer = RawPeer::Adopt(accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC));
      uint16_t nextId = kNetFirstPlayerId;
      while (!stopReading_ && !done_) {
        const std::optional<NetMessage> frame = peer.ReadFrame(10);
        if (!frame) continue;
        if (frame->header.type == kNetJoin) peer.SendFrame(kNetJoinAccepted, nextId++, 0, "");
        if (frame->header.type == kNetHello) {
          peer.SendFrame(kNetHello, frame->header.sender, 0, EncodeU16Payload(1));
        }
      }
      while (!done_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
  }
  void StopReading() { stopReading_ = true; }

 private:
  uint16_t port_ = 0;
  int listener_;
  std::atomic<bool> stopReading_{false}, done_{false};
  std::thread thread_;
};

TEST_F(GroupTest, AHostThatStopsReadingEndsTheSendersWaitWithinTheDeadline) {
  StoppingHost fake;
  fake.Serve();
  const NetTuning tuning = ShortTuning();
  NetSession& sender = NewSession(tuning);
  ASSERT_TRUE(sender.Join("127.0.0.1", fake.Port()));
  const uint16_t player = sender.CreatePlayer("sender");
  ASSERT_NE(player, 0);
  HoldSendBuffersSmall(fake.Port());
  const std::string text(kNetMaxPayload, 's');
  const Flood served = BroadcastUntil(sender, player, text, Clock::now() + std::chrono::seconds(1));
  EXPECT_FALSE(served.failed);
  fake.StopReading();
  const Flood stopped =
      BroadcastUntil(sender, player, text, Clock::now() + std::chrono::seconds(10));
  EXPECT_TRUE(stopped.failed);
  EXPECT_LT(stopped.longestMs, tuning.sendDeadlineMs + 500.0);
  EXPECT_TRUE(Eventually([&] { return !sender.IsActive(); }));
}

}  // namespace
