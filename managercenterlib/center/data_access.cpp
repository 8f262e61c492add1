// The rows of the data types and the callback codes. A terminal field type reads the
// record's id and its one field (a name within its width) and passes them with the
// terminal Type "01"; every other type passes the record itself.
#include "center/data_access.h"

#include <cstring>
#include <string>

#include "center/manage_center.h"
#include "managers/task_manage.h"

namespace {

constexpr char kTerminalType[] = "01";

VQTerminal& AsTerminal(void* record) { return *static_cast<VQTerminal*>(record); }
QWLTask* AsTask(void* record) { return static_cast<QWLTask*>(record); }

template <class Callback>
Callback As(void* callback) {
  return reinterpret_cast<Callback>(callback);
}

using Play = VQPlayTaskManage;

const VQDataRow kDataRows[kVQDataTypeCount] = {
    /* 0 terminals */
    {[](VQManageCenter& c) { return c.GetTerminalList(); },
     [](VQManageCenter& c, void* r) { return c.UpdateTerminal(&AsTerminal(r)); }, nullptr,
     [](VQManageCenter& c, int id) { return c.DeleteTerminal(id, kTerminalType); }, nullptr},
    /* 1 a terminal's name */
    {nullptr,
     [](VQManageCenter& c, void* r) {
       const VQBaseTerminal& head = AsTerminal(r).head;
       const std::string name(head.name, strnlen(head.name, sizeof head.name));
       return c.RenameTerminal(head.id, kTerminalType, name.c_str());
     },
     nullptr, nullptr, nullptr},
    /* 2 a terminal's volume */
    {nullptr,
     [](VQManageCenter& c, void* r) {
       return c.SetTerminalVolume(AsTerminal(r).head.id, kTerminalType, AsTerminal(r).volume);
     },
     nullptr, nullptr, nullptr},
    /* 3 a terminal's power */
    {nullptr,
     [](VQManageCenter& c, void* r) {
       return c.SetTerminalPower(AsTerminal(r).head.id, kTerminalType, AsTerminal(r).power);
     },
     nullptr, nullptr, nullptr},
    /* 4 play tasks */
    {[](VQManageCenter& c) { return c.GetTaskList<Play>(); },
     [](VQManageCenter& c, void* r) { return c.UpdateTask<Play>(AsTask(r)); },
     [](VQManageCenter& c, void* r) { return c.AddTask<Play>(AsTask(r)); },
     [](VQManageCenter& c, int id) { return c.DeleteTask<Play>(id); }, nullptr},
    /* 5 run a play task */
    {nullptr, [](VQManageCenter& c, void* r) { return c.RunTask<Play>(AsTask(r)); }, nullptr, nullptr, nullptr},
    /* 6 end a play task */
    {nullptr, [](VQManageCenter& c, void* r) { return c.EndTask<Play>(AsTask(r)); }, nullptr, nullptr, nullptr},
    /* 7 users */
    {[](VQManageCenter& c) { return c.GetUserList(); },
     [](VQManageCenter& c, void* r) { return c.UpdateUser(static_cast<VQUser*>(r)); },
     [](VQManageCenter& c, void* r) { return c.AddUser(static_cast<VQUser*>(r)); },
     [](VQManageCenter& c, int id) { return c.DeleteUser(id); }, nullptr},
    /* 8 regions */
    {[](VQManageCenter& c) { return c.GetRegionList(); },
     [](VQManageCenter& c, void* r) { return c.UpdateRegion(static_cast<VQRegion*>(r)); },
     [](VQManageCenter& c, void* r) { return c.AddRegion(static_cast<VQRegion*>(r)); },
     [](VQManageCenter& c, int id) { return c.DeleteRegion(id); }, nullptr},
    /* 9 the media directory */
    {[](VQManageCenter& c) { return c.GetMediaDir(); }, nullptr, nullptr, nullptr, nullptr},
    /* 10 microphones */
    {[](VQManageCenter& c) { return c.GetMicList(); },
     [](VQManageCenter& c, void* r) { return c.UpdateMic(static_cast<VQMic*>(r)); }, nullptr,
     [](VQManageCenter& c, int id) { return c.DeleteMic(id); },
     [](VQManageCenter& c, int id) { return c.GetMicById(id); }},
    /* 11 none */
    {nullptr, nullptr, nullptr, nullptr, nullptr},
    /* 12 switch-power devices */
    {nullptr, [](VQManageCenter& c, void* r) { return c.UpdateSwitchPower(static_cast<VQSwitchPower*>(r)); },
     nullptr, [](VQManageCenter& c, int id) { return c.DeleteSwitchPower(id); }, nullptr},
    /* 13 captures */
    {[](VQManageCenter& c) { return c.GetCapList(); },
     [](VQManageCenter& c, void* r) { return c.UpdateCap(static_cast<VQCap*>(r)); }, nullptr,
     [](VQManageCenter& c, int id) { return c.DeleteCap(id); }, nullptr},
    /* 14 a terminal's kept volume */
    {nullptr,
     [](VQManageCenter& c, void* r) {
       return c.KeepTerminalVolume(AsTerminal(r).head.id, kTerminalType, AsTerminal(r).defaultVolumn);
     },
     nullptr, nullptr, nullptr},
    /* 15 a terminal's kept power */
    {nullptr,
     [](VQManageCenter& c, void* r) {
       return c.KeepTerminalPower(AsTerminal(r).head.id, kTerminalType, AsTerminal(r).defaultPower);
     },
     nullptr, nullptr, nullptr},
    /* 16 fire inputs */
    {[](VQManageCenter& c) { return c.GetFireList(); },
     [](VQManageCenter& c, void* r) { return c.UpdateFire(static_cast<VQFire*>(r)); }, nullptr,
     [](VQManageCenter& c, int id) { return c.DeleteFire(id); },
     [](VQManageCenter& c, int id) { return c.GetFireById(id); }},
    /* 17 map items */
    {[](VQManageCenter& c) { return c.GetMapsItemList(); },
     [](VQManageCenter& c, void* r) { return c.UpdateMapsItem(static_cast<YVTerminalMapsViewItem*>(r)); },
     [](VQManageCenter& c, void* r) { return c.AddMapsItem(static_cast<YVTerminalMapsViewItem*>(r)); },
     [](VQManageCenter& c, int id) { return c.DeleteMapsItem(id); }, nullptr},
    /* 18 play a paused play task */
    {nullptr, [](VQManageCenter& c, void* r) { return c.PlayTask<Play>(AsTask(r)); }, nullptr, nullptr, nullptr},
    /* 19 pause a play task */
    {nullptr, [](VQManageCenter& c, void* r) { return c.PauseTask<Play>(AsTask(r)); }, nullptr, nullptr, nullptr},
    /* 20 a microphone alarm */
    {nullptr, [](VQManageCenter& c, void* r) { return c.SendMicAlarm(static_cast<VQMicAlarm*>(r)); }, nullptr,
     nullptr, nullptr},
    /* 21 the client task: update */
    {nullptr, [](VQManageCenter& c, void* r) { return c.UpdateClientTask(AsTask(r)); }, nullptr, nullptr, nullptr},
    /* 22 end the client task */
    {nullptr, [](VQManageCenter& c, void* r) { return c.EndClientTask(AsTask(r)); }, nullptr, nullptr, nullptr},
    /* 23 call strategies */
    {[](VQManageCenter& c) { return c.GetCallStrategyList(); },
     [](VQManageCenter& c, void* r) { return c.UpdateCallStrategy(static_cast<YVCallStrategy*>(r)); },
     [](VQManageCenter& c, void* r) { return c.AddCallStrategy(static_cast<YVCallStrategy*>(r)); },
     [](VQManageCenter& c, int id) { return c.DeleteCallStrategy(id); }, nullptr},
    /* 24 schemes, always of kind 0 */
    {[](VQManageCenter& c) { return c.GetSchemeList(kScheme); },
     [](VQManageCenter& c, void* r) { return c.UpdateScheme(static_cast<VQScheme*>(r), kScheme); },
     [](VQManageCenter& c, void* r) { return c.AddScheme(static_cast<VQScheme*>(r), kScheme); },
     [](VQManageCenter& c, int id) {
       VQScheme scheme{};
       scheme.Id = id;
       return c.DeleteScheme(&scheme, kScheme);
     },
     nullptr},
};

const VQCallbackEntry kCallbackEntries[kVQCallbackCodeCount] = {
    /* 0-2 terminals: list, pushed, deleted */
    [](VQManageCenter& c, void* f) { c.SetTerminalCallbacks(As<VQTerminalListCallback>(f), nullptr, nullptr); },
    [](VQManageCenter& c, void* f) { c.SetTerminalCallbacks(nullptr, nullptr, As<VQTerminalCallback>(f)); },
    [](VQManageCenter& c, void* f) { c.SetTerminalCallbacks(nullptr, As<VQDeletedItemCallback>(f), nullptr); },
    /* 3-10 play tasks: list, one, set, deleted, run, end, added, second list */
    [](VQManageCenter& c, void* f) {
      c.SetTaskCallbacks<Play>(As<VQTaskListCallback>(f), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr);
    },
    [](VQManageCenter& c, void* f) {
      c.SetTaskCallbacks<Play>(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, As<VQTaskCallback>(f),
                               nullptr);
    },
    [](VQManageCenter& c, void* f) {
      c.SetTaskCallbacks<Play>(nullptr, nullptr, nullptr, nullptr, As<VQTaskCallback>(f), nullptr, nullptr,
                               nullptr);
    },
    [](VQManageCenter& c, void* f) {
      c.SetTaskCallbacks<Play>(nullptr, As<VQDeletedItemCallback>(f), nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr);
    },
    [](VQManageCenter& c, void* f) {
      c.SetTaskCallbacks<Play>(nullptr, nullptr, As<VQTaskResultCallback>(f), nullptr, nullptr, nullptr, nullptr,
                               nullptr);
    },
    [](VQManageCenter& c, void* f) {
      c.SetTaskCallbacks<Play>(nullptr, nullptr, nullptr, As<VQTaskResultCallback>(f), nullptr, nullptr, nullptr,
                               nullptr);
    },
    [](VQManageCenter& c, void* f) {
      c.SetTaskCallbacks<Play>(nullptr, nullptr, nullptr, nullptr, nullptr, As<VQTaskCallback>(f), nullptr,
                               nullptr);
    },
    [](VQManageCenter& c, void* f) {
      c.SetTaskCallbacks<Play>(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               As<VQTaskListCallback>(f));
    },
    /* 11-13 users: list, one, deleted */
    [](VQManageCenter& c, void* f) { c.SetUserCallbacks(As<VQUserListCallback>(f), nullptr, nullptr); },
    [](VQManageCenter& c, void* f) { c.SetUserCallbacks(nullptr, nullptr, As<VQUserCallback>(f)); },
    [](VQManageCenter& c, void* f) { c.SetUserCallbacks(nullptr, As<VQDeletedItemCallback>(f), nullptr); },
    /* 14-16 regions: list, pushed, deleted */
    [](VQManageCenter& c, void* f) { c.SetRegionCallbacks(As<VQRegionListCallback>(f), nullptr, nullptr); },
    [](VQManageCenter& c, void* f) { c.SetRegionCallbacks(nullptr, nullptr, As<VQRegionCallback>(f)); },
    [](VQManageCenter& c, void* f) { c.SetRegionCallbacks(nullptr, As<VQDeletedItemCallback>(f), nullptr); },
    /* 17, 18 the media directory, the second directory callback */
    [](VQManageCenter& c, void* f) { c.SetDirectoryCallbacks(As<VQServerTextCallback>(f), nullptr, nullptr); },
    [](VQManageCenter& c, void* f) { c.SetDirectoryCallbacks(nullptr, As<VQServerTextCallback>(f), nullptr); },
    /* 19-22 microphones: list, one, pushed, deleted */
    [](VQManageCenter& c, void* f) { c.SetMicCallbacks(As<VQMicListCallback>(f), nullptr, nullptr, nullptr); },
    [](VQManageCenter& c, void* f) { c.SetMicCallbacks(nullptr, As<VQMicCallback>(f), nullptr, nullptr); },
    [](VQManageCenter& c, void* f) { c.SetMicCallbacks(nullptr, nullptr, nullptr, As<VQMicCallback>(f)); },
    [](VQManageCenter& c, void* f) { c.SetMicCallbacks(nullptr, nullptr, As<VQDeletedItemCallback>(f), nullptr); },
    /* 23-25 switch-power devices: list, pushed, deleted */
    [](VQManageCenter& c, void* f) {
      c.SetSwitchPowerCallbacks(As<VQSwitchPowerListCallback>(f), nullptr, nullptr);
    },
    [](VQManageCenter& c, void* f) { c.SetSwitchPowerCallbacks(nullptr, nullptr, As<VQSwitchPowerCallback>(f)); },
    [](VQManageCenter& c, void* f) { c.SetSwitchPowerCallbacks(nullptr, As<VQDeletedItemCallback>(f), nullptr); },
    /* 26-28 captures: list, pushed, deleted */
    [](VQManageCenter& c, void* f) { c.SetCapCallbacks(As<VQCapListCallback>(f), nullptr, nullptr); },
    [](VQManageCenter& c, void* f) { c.SetCapCallbacks(nullptr, nullptr, As<VQCapCallback>(f)); },
    [](VQManageCenter& c, void* f) { c.SetCapCallbacks(nullptr, As<VQDeletedItemCallback>(f), nullptr); },
    /* 29 the run ended; null keeps the one set */
    [](VQManageCenter& c, void* f) { c.SetRunEndedCallback(As<VQRunEndedCallback>(f)); },
    /* 30-32 fire inputs: list, pushed, deleted */
    [](VQManageCenter& c, void* f) { c.SetFireCallbacks(As<VQFireListCallback>(f), nullptr, nullptr, nullptr); },
    [](VQManageCenter& c, void* f) { c.SetFireCallbacks(nullptr, nullptr, nullptr, As<VQFireCallback>(f)); },
    [](VQManageCenter& c, void* f) {
      c.SetFireCallbacks(nullptr, nullptr, As<VQDeletedItemCallback>(f), nullptr);
    },
    /* 33-35 map items: list, one, deleted */
    [](VQManageCenter& c, void* f) { c.SetMapsItemCallbacks(As<YVMapsItemListCallback>(f), nullptr, nullptr); },
    [](VQManageCenter& c, void* f) { c.SetMapsItemCallbacks(nullptr, As<YVMapsItemCallback>(f), nullptr); },
    [](VQManageCenter& c, void* f) { c.SetMapsItemCallbacks(nullptr, nullptr, As<VQDeletedItemCallback>(f)); },
    /* 36-39 the client task: state, media index, seek, live audio; null clears */
    [](VQManageCenter& c, void* f) { c.SetClientTaskStateCallback(As<VQClientTaskStateCallback>(f)); },
    [](VQManageCenter& c, void* f) { c.SetClientMediaIndexCallback(As<VQClientMediaIndexCallback>(f)); },
    [](VQManageCenter& c, void* f) { c.SetClientSeekCallback(As<VQClientSeekCallback>(f)); },
    [](VQManageCenter& c, void* f) { c.SetClientLiveAudioCallback(As<VQClientLiveAudioCallback>(f)); },
    /* 40-42 call strategies: list, one, deleted */
    [](VQManageCenter& c, void* f) {
      c.SetCallStrategyCallbacks(As<YVCallStrategyListCallback>(f), nullptr, nullptr);
    },
    [](VQManageCenter& c, void* f) { c.SetCallStrategyCallbacks(nullptr, nullptr, As<YVCallStrategyCallback>(f)); },
    [](VQManageCenter& c, void* f) { c.SetCallStrategyCallbacks(nullptr, As<VQDeletedItemCallback>(f), nullptr); },
    /* 43-45 schemes: list, one, deleted */
    [](VQManageCenter& c, void* f) { c.SetSchemeCallbacks(As<VQSchemeListCallback>(f), nullptr, nullptr, nullptr); },
    [](VQManageCenter& c, void* f) { c.SetSchemeCallbacks(nullptr, nullptr, As<VQSchemeCallback>(f), nullptr); },
    [](VQManageCenter& c, void* f) {
      c.SetSchemeCallbacks(nullptr, nullptr, nullptr, As<VQDeletedItemCallback>(f));
    },
};

}  // namespace

const VQDataRow* DataRowOf(int type) {
  return type >= 0 && type < kVQDataTypeCount ? &kDataRows[type] : nullptr;
}

VQCallbackEntry CallbackEntryOf(int code) {
  return code >= 0 && code < kVQCallbackCodeCount ? kCallbackEntries[code] : nullptr;
}
