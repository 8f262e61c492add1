// The open help requests of the client task ("seek" exchange): the host calls for help
// with an id, the server answers with the request's state ("Helped", "HelpOk", ...), and
// the host accepts or cancels it. Each open request is one action: its id and the state
// it stands at. Not locked: the client task manager holds its lock around every use.
#pragma once

#include <string>
#include <vector>

struct VQClientSeekAction {
  std::string state;
  int id;
};

class VQSeekActions {
 public:
  // The first action with `id` takes `state`; without one a new action is appended.
  void Set(int id, const std::string& state);
  // Removes the first action with `id`, if any.
  void Remove(int id);
  // The first action with `id`, null without one. Valid until the next change.
  const VQClientSeekAction* Find(int id) const;
  int Count() const { return static_cast<int>(actions_.size()); }

 private:
  std::vector<VQClientSeekAction> actions_;
};

// The "Seek" request with the state and the id: "SET QWL/1.0", Data "Seek", CSeq,
// ContextLength, and the body <Seek Data="state" Id="id" /> behind the XML declaration.
// A null state gives an empty text.
std::string BuildSeekRequest(int cseq, const char* state, int id);
