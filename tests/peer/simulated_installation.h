// A broadcast server's records that change as its clients ask: the terminals, regions,
// users and call strategies that a client lists, updates, adds and deletes, and the play
// tasks it lists. Every change is applied, answered and pushed to every connected client
// as a server would: an add is answered with the new record and the id it was given, the
// next list shows the change. A login holds for one user and password alone.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "peer/qwl_wire.h"
#include "peer/test_peer.h"

class TiXmlElement;

namespace qwlpeer {

class SimulatedInstallation {
 public:
  // What it holds at first: the records of FixtureInstallation, or none.
  enum class Contents { kFixture, kEmpty };

  SimulatedInstallation(Contents contents, const std::string& user, const std::string& password);
  ~SimulatedInstallation();
  SimulatedInstallation(const SimulatedInstallation&) = delete;
  SimulatedInstallation& operator=(const SimulatedInstallation&) = delete;

  // What one request gets: the reply to its sender (empty: none) and the pushes that
  // every connected client is sent after it.
  struct Outcome {
    std::string reply;
    std::vector<std::string> pushes;
  };
  // Applies one request of a client, LOGIN included: a login of another user or password
  // gets "QWL/1.0 400 Error"; an accepted one carries the record of its user, its password
  // in "pw", as "<Login><User ... /></Login>" while the installation holds a user of that
  // name. A request that names a record it does not hold gets
  // "400 Error" and changes nothing; a request of anything else it does not keep gets a
  // bare "200 OK". May be called from several threads.
  Outcome Apply(const Message& request);

  // Serves the installation on `peer`, which must outlive the service: it answers every
  // request through Apply, each reply before its pushes, and sends the pushes of one
  // change to every client before the next change is applied.
  void Serve(TestPeer& peer);

 private:
  struct Family;
  Family* FamilyOf(const std::string& data, const char* Family::*name) const;
  std::string LoginReply(int cseq) const;
  Outcome ListReply(const Family& family, int cseq) const;
  Outcome Add(Family& family, const Message& request);
  Outcome Update(Family& family, const Message& request);
  Outcome Delete(Family& family, int cseq, int id);
  Outcome SetTerminalFields(const Message& request);
  std::string Pushed(const Family& family, const TiXmlElement& record) const;

  const std::string user_;
  const std::string password_;
  std::mutex mutex_;  // guards every family
  std::vector<std::unique_ptr<Family>> families_;
  std::mutex serving_;  // held by Serve from a change to the last of its pushes
};

}  // namespace qwlpeer
