// What a group session's commands and its network thread share: the tuning, the network mutex
// and the state it guards, the stop request, and on a host its own players' frames on the way to
// the thread. Internal to the group code; programs use NetSession.
#pragma once

#include <atomic>
#include <cassert>

#include "net/group_rules.h"
#include "net/net_session.h"
#include "net/own_frames.h"
#include "system/threads.h"

// A few dozen full texts of the host's own players on the way to its thread.
inline constexpr size_t kOwnFrameBytes = 32 * 1024;
static_assert(kOwnFrameBytes >= kNetHeaderSize + kNetMaxPayload, "a whole frame must fit");

// The system's buffers on the way from the host to a client: the host's send buffer of each
// client row and the client's receive buffer of its connection. Kept small, so that the host's
// flow control, not the system, decides how much waits for a slow client.
inline constexpr int32_t kNetConnectionBufferBytes = 32 * 1024;
// The segments of the host's connections fit well inside that buffer: a segment larger than the
// room a client's small buffer offers waits for the system's probe timer, a fifth of a second,
// each time, and a client that takes every byte at once would be fed a few dozen kilobytes per
// probe and dropped as slow.
inline constexpr int32_t kNetSegmentBytes = kNetConnectionBufferBytes / 2;

// A client's sends add a hello for the host to answer after this many frames.
inline constexpr uint32_t kFramesPerHello = 8;

struct NetSessionCore {
  explicit NetSessionCore(const NetTuning& groupTuning) : tuning(groupTuning) {}

  const NetTuning tuning;
  Mutex mutex = nullptr;
  NetGroupState state;           // guarded by mutex
  std::atomic<bool> stop{true};  // read by sends without the mutex
  OwnFrames ownFrames{kOwnFrameBytes};
  // A client's hellos among its frames: frames since the last, those not answered yet, and the
  // answers heard, each of which lets a send the socket holds up wait longer.
  std::atomic<uint32_t> framesSinceHello{0};
  std::atomic<uint32_t> hellosAwaited{0};
  std::atomic<uint32_t> hellosHeard{0};
};

// Holds the network mutex for a scope. The mutex is not recursive: a second lock by the holder
// would return at once and leave the state unguarded, hence the check.
class NetLock {
 public:
  explicit NetLock(NetSessionCore& core) : mutex_(core.mutex) {
    [[maybe_unused]] const int32_t result = MutexLock(&mutex_);
    assert(result == kThreadSuccess);
  }
  ~NetLock() { MutexUnlock(&mutex_); }
  NetLock(const NetLock&) = delete;
  NetLock& operator=(const NetLock&) = delete;

 private:
  Mutex& mutex_;
};

// Closes the group's rows and releases its start reference, when no thread owns them.
void CloseGroupSockets(NetSessionCore& core);

// The network thread's routine; its argument is the session's core.
uint32_t NetSessionThread(void* core);
