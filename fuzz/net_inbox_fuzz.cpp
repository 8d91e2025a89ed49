// A player's inbox under whatever a peer sends: the first two bytes choose its limit and share,
// each further byte files a text from one of a few senders or reads one. The inbox never holds
// more than its limit, and each sender's texts come out in the order they went in.
#include <cstdlib>
#include <map>
#include <string>

#include "net/net_inbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t limit = data[0] % 16, share = 1 + data[1] % 8;
  NetInbox inbox(limit, share);
  std::map<uint16_t, int> filed, read;
  const auto take = [&] {
    const std::optional<NetInboxEntry> entry = inbox.Take();
    if (!entry) return false;
    const int number = std::stoi(entry->text);
    if (number <= read[entry->sender]) std::abort();
    read[entry->sender] = number;
    return true;
  };
  for (size_t i = 2; i < size; ++i) {
    const uint16_t sender = data[i] % 6;
    if (sender == 0) {
      take();
    } else {
      inbox.Add(sender, std::to_string(++filed[sender]));
    }
    if (inbox.size() > limit) std::abort();
  }
  while (take()) {
  }
  return 0;
}
