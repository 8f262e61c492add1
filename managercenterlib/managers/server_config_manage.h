// The server configuration manager: the broadcast server's own settings (network, date
// and time, media directory), a listing of a directory on the server, its storage
// devices and their formatting, a restart, and its machine name.
//
// Every request puts its Data before its CSeq and is one row of kShapes. Replies arrive
// under the owned codes 144 to 155; a reply under 145 is read as one under 144, 152 as
// 153 (neither is sent). The settings the server pushes arrive by their Data name.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "managercenter.h"
#include "managers/data_first_request.h"
#include "managers/record_manage.h"
#include "net/base_mgr.h"

class VQServerConfigManage : public VQBaseMgr {
 public:
  static constexpr int kTableIndex = 20;

  // The requests, indexing kShapes.
  enum Request : int {
    kGetNetwork,
    kSetNetwork,  // sent under 144, so its reply is read as the settings
    kGetDateTime,
    kSetDateTime,
    kGetMediaDir,
    kSetMediaDir,
    kGetDirectory,  // a listing of the directory given
    kGetStorageInfo,
    kFormatStorage,  // sent under 151, so its reply is read as the storage devices
    kRestartServer,
    kGetMachineName,
    kSetMachineName,
    kRequestCount,
  };
  static const VQDataFirstShape kShapes[kRequestCount];

  VQServerConfigManage();

  // The request of a row that carries a text (the directory, the format target, the
  // machine name) or nothing; empty for a null text where one is carried, and for the
  // rows built below.
  static std::string BuildRequest(Request request, int cseq, const char* text = nullptr);
  // Empty for null settings.
  static std::string BuildSetNetworkRequest(int cseq, const VQNetworkSettings* settings);
  static std::string BuildSetDateTimeRequest(int cseq, int64_t time);
  // For maintainers (nothing in the library calls it): the XML declaration and one empty
  // element `element` whose one attribute `attribute` holds `value` in signed decimal (at
  // most 31 characters). Empty for a null or empty element or attribute name.
  static std::string BuildInt64Document(const char* element, const char* attribute, int64_t value);
  // Also forgets the stored machine name, so that a reply without one leaves none.
  std::string BuildGetMachineNameRequest(int cseq);

  // Null clears a slot.
  void SetCallbacks(VQNetworkSettingsCallback network, VQDateTimeCallback dateTime);
  // Null keeps a slot. Callback code 17 sets the media directory's, 18 the second one,
  // which nothing calls.
  void SetDirectoryCallbacks(VQServerTextCallback mediaDir, VQServerTextCallback second,
                             VQFileInfoListCallback directoryList);
  void SetStorageCallback(VQStorageInfoListCallback storage) { storage_ = storage; }
  void SetMachineNameCallback(VQServerTextCallback machineName) { machineName_ = machineName; }

  // The machine name of the last reply to 154 or 155 that held one; empty before, and
  // after BuildGetMachineNameRequest until a reply holds one. Any thread. Another
  // thread's request can change it at any time: the request that waits for a reply gets
  // that reply's own name carried back (VQMgrMsg).
  std::string GetMachineName() const;

  // Reads the reply's document and tells its callback. The waiting request fails when
  // the document lacks what the code asks for.
  void OnResponse(int code, const VQReceived& reply) override;
  // Pushed settings ("Network", "DateTime", "MediaDir", "MachineName") are read as the
  // reply of that name and told to the same callback; a pushed machine name is not kept.
  void OnPush(const VQReceived& push) override;
  void OnItemDeleted(int) override {}

 private:
  // The readers, each true when the document held its element (and text).
  bool TellNetwork(const TiXmlDocument& doc) const;
  bool TellDateTime(const TiXmlDocument& doc) const;
  bool TellMediaDir(const TiXmlDocument& doc) const;
  bool TellDirectory(const TiXmlDocument& doc) const;
  bool TellStorage(const TiXmlDocument& doc) const;
  bool TellMachineName(const TiXmlDocument& doc, bool keep);

  VQCallbackSlot<VQNetworkSettingsCallback> network_{nullptr};
  VQCallbackSlot<VQDateTimeCallback> dateTime_{nullptr};
  VQCallbackSlot<VQServerTextCallback> mediaDir_{nullptr};
  VQCallbackSlot<VQServerTextCallback> secondDir_{nullptr};
  VQCallbackSlot<VQFileInfoListCallback> directoryList_{nullptr};
  VQCallbackSlot<VQStorageInfoListCallback> storage_{nullptr};
  VQCallbackSlot<VQServerTextCallback> machineName_{nullptr};

  mutable std::mutex machineNameMutex_;  // written on the run thread, read by host threads
  std::string machineNameText_;
};
