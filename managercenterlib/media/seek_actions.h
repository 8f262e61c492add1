// The open help requests of the client task ("seek" exchange): the host calls for help
// with an id, the server answers with the request's state ("Helped", "HelpOk", ...), and
// the host accepts or cancels it. Each open request is one action: its id and the state
// it stands at, kept by id. At most kMaxActions are kept, as every list is capped; an
// action for another id beyond them is not kept. Not locked: the client task manager
// holds its lock around every use.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>

struct VQClientSeekAction {
  std::string state;
  int id;
};

class VQSeekActions {
 public:
  static constexpr size_t kMaxActions = 65536;

  // The action with `id` takes `state`; without one a new action is made. False when
  // there is none and kMaxActions are kept already (nothing changes).
  bool Set(int id, const std::string& state);
  // Removes the action with `id`, if any.
  void Remove(int id);
  // The action with `id`, null without one. Valid until the next change.
  const VQClientSeekAction* Find(int id) const;
  size_t Count() const { return actions_.size(); }

 private:
  std::unordered_map<int, VQClientSeekAction> actions_;
};

// The "Seek" request with the state and the id: "SET QWL/1.0", Data "Seek", CSeq,
// ContextLength, and the body <Seek Data="state" Id="id" /> behind the XML declaration.
// A null state gives an empty text.
std::string BuildSeekRequest(int cseq, const char* state, int id);
