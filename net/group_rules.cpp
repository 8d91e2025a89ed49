// Filing, serving and relaying of group frames.
#include "net/group_rules.h"

#include <algorithm>

namespace {

// The first player with the id wins. The pointer stays valid while other players are added to or
// removed from the std::list.
NetPlayer* FindPlayer(std::list<NetPlayer>& players, uint16_t id) {
  for (NetPlayer& player : players) {
    if (player.id == id) return &player;
  }
  return nullptr;
}

void FileText(NetGroupState& state, const NetMessage& message) {
  // A text for an id with no local player is ignored without being counted. Only a refusal by the
  // inbox raises droppedTexts.
  NetPlayer* player = FindPlayer(state.localPlayers, message.header.receiver);
  if (player && !player->inbox.Add(message.header.sender, message.payload)) ++state.droppedTexts;
}

void QueueLeftPlayer(NetGroupState& state, uint16_t id) {
  // Only the host keeps departures. At the limit the oldest is popped first, so the deque never
  // grows past kNetLeftPlayerLimit.
  if (!state.host) return;
  if (state.leftPlayers.size() >= kNetLeftPlayerLimit) state.leftPlayers.pop_front();
  state.leftPlayers.push_back(id);
}

void AssignJoinedId(NetGroupState& state, uint16_t id) {
  // Marker ids are ignored. The first local player still waiting at kNetJoinSent takes the granted
  // id, and with none waiting the answer is lost.
  if (!NetIsPlayerId(id)) return;
  NetPlayer* waiting = FindPlayer(state.localPlayers, kNetJoinSent);
  if (waiting) waiting->id = id;
}

bool AnswerIsWellFormed(const NetMessage& message) {
  // Count and id-by-index answers carry a u16, so they need at least two payload bytes. Name and
  // hello answers are kept with any payload, and any other type is dropped.
  switch (message.header.type) {
    case kNetCountPlayers:
    case kNetIdByIndex:
      return message.payload.size() >= 2;
    case kNetNameById:
    case kNetHello:
      return true;
    default:
      return false;
  }
}

void KeepAnswer(NetGroupState& state, const NetMessage& message) {
  if (!AnswerIsWellFormed(message)) return;
  // The queue is bounded: once 16 answers wait, the oldest is dropped to make room.
  if (state.answers.size() >= kNetAnswerLimit) state.answers.pop_front();
  state.answers.push_back(message);
}

void Send(std::vector<OutgoingFrame>& out, int32_t row, uint8_t type, uint16_t receiver,
          uint16_t sender, const std::string& payload) {
  out.push_back(OutgoingFrame{row, EncodeNetFrame(type, receiver, sender, payload)});
}

void Relay(NetGroupState& state, const NetMessage& message, std::vector<OutgoingFrame>& out) {
  const NetHeader& header = message.header;
  // A text with a single receiver goes only to the remote player holding that id, and an unknown
  // receiver drops it. A text for everybody skips hidden players, players with a nonzero spare,
  // and the sender itself.
  if (header.receiver != kNetEverybody) {
    NetPlayer* target = FindPlayer(state.remotePlayers, header.receiver);
    if (target) Send(out, target->row, kNetText, header.receiver, header.sender, message.payload);
    return;
  }
  for (const NetPlayer& player : state.remotePlayers) {
    if (player.hidden != 0 || player.spare != 0 || player.id == header.sender) continue;
    Send(out, player.row, kNetText, player.id, header.sender, message.payload);
  }
}

// Answers travel on the row of the remote player that asked; no such player, no answer.
void Answer(NetGroupState& state, uint16_t asker, uint8_t type, const std::string& payload,
            std::vector<OutgoingFrame>& out) {
  NetPlayer* player = FindPlayer(state.remotePlayers, asker);
  if (player) Send(out, player->row, type, asker, kNetServerId, payload);
}

size_t PlayersOnRow(const NetGroupState& state, int32_t row) {
  return size_t(std::count_if(state.remotePlayers.begin(), state.remotePlayers.end(),
                              [row](const NetPlayer& player) { return player.row == row; }));
}

// Ids go out in rising order; past 0xFEFF (beyond are the markers and "everybody") they start
// again from the first, skipping those still held, so a departed player's id comes back only
// after every other one. 0 when every id is held.
uint16_t TakeFreeId(NetGroupState& state) {
  // Each call tries every id at most once, wrapping nextId from past the last id back to the
  // first. A full table therefore returns 0 instead of looping.
  constexpr uint32_t kIds = kNetLastPlayerId - kNetFirstPlayerId + 1;
  for (uint32_t tried = 0; tried < kIds; ++tried) {
    if (state.nextId > kNetLastPlayerId) state.nextId = kNetFirstPlayerId;
    const uint16_t id = state.nextId++;
    if (!FindPlayer(state.remotePlayers, id)) return id;
  }
  return 0;
}

void AcceptJoin(NetGroupState& state, int32_t sourceRow, const NetMessage& message,
                std::vector<OutgoingFrame>& out) {
  // The row limit and the accepting flag are checked before the payload is decoded. A join that
  // fails any check gets no reply at all.
  if (!state.accepting || PlayersOnRow(state, sourceRow) >= kNetPlayersPerClient) return;
  NetJoinPayload join;
  if (!DecodeJoinPayload(message.payload, join)) return;
  const uint16_t id = TakeFreeId(state);
  // Id 0 means every id is held, so the join goes unanswered.
  if (id == 0) return;
  NetPlayer player;
  player.row = sourceRow;
  player.id = id;
  player.hidden = join.hidden;
  player.name = join.name;
  state.remotePlayers.push_back(std::move(player));
  // The accept frame is addressed to the new id, so the client learns its id from the receiver
  // field.
  Send(out, sourceRow, kNetJoinAccepted, state.remotePlayers.back().id, kNetServerId, "");
}

void DeleteRemotePlayer(NetGroupState& state, uint16_t id) {
  // The id removed is the asker's own, which ServeClientFrame has tied to the source row. A player
  // can remove only itself, and it is queued as left only when something was actually removed.
  if (!NetIsPlayerId(id)) return;
  const size_t removed =
      state.remotePlayers.remove_if([id](const NetPlayer& player) { return player.id == id; });
  if (removed > 0) QueueLeftPlayer(state, id);
}

void Serve(NetGroupState& state, int32_t sourceRow, const NetMessage& message,
           std::vector<OutgoingFrame>& out) {
  // For every frame but a join, the sender has already been checked to belong to sourceRow.
  const uint16_t asker = message.header.sender;
  uint16_t argument = 0;
  switch (message.header.type) {
    case kNetJoin:
      AcceptJoin(state, sourceRow, message, out);
      return;
    case kNetDeletePlayer:
      DeleteRemotePlayer(state, asker);
      return;
    case kNetCountPlayers:
      Answer(state, asker, kNetCountPlayers, EncodeU16Payload(CountVisiblePlayers(state)), out);
      return;
    case kNetIdByIndex:
      // A payload that does not decode as a u16 gets no answer.
      if (!DecodeU16Payload(message.payload, argument)) return;
      Answer(state, asker, kNetIdByIndex, EncodeU16Payload(VisiblePlayerIdAt(state, argument)),
             out);
      return;
    case kNetNameById:
      if (!DecodeU16Payload(message.payload, argument)) return;
      Answer(state, asker, kNetNameById, PlayerNameOf(state, argument), out);
      return;
    case kNetHello:
      // Hello always answers 1.
      Answer(state, asker, kNetHello, EncodeU16Payload(1), out);
      return;
    default:
      return;
  }
}

}  // namespace

void FileConnectionFrame(NetGroupState& state, const NetMessage& message) {
  const NetHeader& header = message.header;
  // Texts are filed whatever their sender, while ids and answers are taken only from frames that
  // claim kNetServerId as sender.
  if (header.type == kNetText) {
    FileText(state, message);
  } else if (header.sender != kNetServerId) {
    return;
  } else if (header.type == kNetJoinAccepted) {
    AssignJoinedId(state, header.receiver);
  } else {
    KeepAnswer(state, message);
  }
}

bool ServeClientFrame(NetGroupState& state, int32_t sourceRow, const NetMessage& message,
                      std::vector<OutgoingFrame>& out) {
  // A join carries no id yet, so it skips the sender check. Every other frame must name a remote
  // player joined on this same row.
  if (message.header.type != kNetJoin) {
    const NetPlayer* sender = FindPlayer(state.remotePlayers, message.header.sender);
    if (!sender || sender->row != sourceRow) return false;
  }
  // Texts are relayed whoever they are for. Other frames are served only when addressed to the
  // server, and the rest are accepted but ignored.
  if (message.header.type == kNetText) {
    Relay(state, message, out);
  } else if (message.header.receiver == kNetServerId) {
    Serve(state, sourceRow, message, out);
  }
  return true;
}

void DropClientPlayers(NetGroupState& state, int32_t row) {
  // erase returns the next iterator, so the walk continues without skipping a player.
  for (auto it = state.remotePlayers.begin(); it != state.remotePlayers.end();) {
    if (it->row != row) {
      ++it;
      continue;
    }
    QueueLeftPlayer(state, it->id);
    it = state.remotePlayers.erase(it);
  }
}

uint16_t CountVisiblePlayers(const NetGroupState& state) {
  // A visible player is one not hidden that holds a real player id, so players still pending are
  // left out.
  return uint16_t(std::count_if(
      state.remotePlayers.begin(), state.remotePlayers.end(),
      [](const NetPlayer& player) { return player.hidden == 0 && NetIsPlayerId(player.id); }));
}

uint16_t VisiblePlayerIdAt(const NetGroupState& state, uint16_t index) {
  uint16_t seen = 0;
  for (const NetPlayer& player : state.remotePlayers) {
    if (player.hidden != 0) continue;
    // The index counts visible players from 0. For example, with players hidden, A, B, index 1
    // gives B, and an index past the end gives 0.
    if (seen++ == index) return player.id;
  }
  return 0;
}

std::string PlayerNameOf(const NetGroupState& state, uint16_t id) {
  for (const NetPlayer& player : state.remotePlayers) {
    // An unknown id and an empty name both answer "NO_DATA".
    if (player.id == id) return player.name.empty() ? "NO_DATA" : player.name;
  }
  return "NO_DATA";
}
