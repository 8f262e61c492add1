// The rows of the data types and the callback codes, each a handle-checked entry of the
// centre. A terminal field type reads the record's id and its one field (a name within
// its width) and passes them with the terminal Type "01"; every other type passes the
// record itself.
#include "center/data_access.h"

#include <cstring>
#include <string>
#include <tuple>
#include <utility>

#include "center/checked_entry.h"
#include "center/manage_center.h"
#include "managers/task_manage.h"

namespace {

using C = VQManageCenter;
using Play = VQPlayTaskManage;

constexpr char kTerminalType[] = "01";

// The entry of Method, which takes one record, given the host's record.
template <auto Method>
int WithRecord(VQCenterHandle h, void* record) {
  using Record = std::tuple_element_t<0, typename VQCheckedEntry<Method>::Arguments>;
  return CheckedEntry<Method>(h, static_cast<Record>(record));
}

const VQTerminal& AsTerminal(const void* record) { return *static_cast<const VQTerminal*>(record); }

// The entry of Method, which sets one field of a terminal, given the host's terminal.
template <auto Method, auto Field>
int WithTerminalField(VQCenterHandle h, void* record) {
  const VQTerminal& terminal = AsTerminal(record);
  return CheckedEntry<Method>(h, terminal.head.id, kTerminalType, terminal.*Field);
}

template <class Callback>
Callback As(void* callback) {
  return reinterpret_cast<Callback>(callback);
}

const VQDataRow kDataRows[kVQDataTypeCount] = {
    /* 0 terminals */
    {CheckedEntry<&C::GetTerminalList>, WithRecord<&C::UpdateTerminal>, nullptr,
     [](VQCenterHandle h, int id) { return CheckedEntry<&C::DeleteTerminal>(h, id, kTerminalType); }, nullptr},
    /* 1 a terminal's name */
    {nullptr,
     [](VQCenterHandle h, void* r) {
       const VQBaseTerminal& head = AsTerminal(r).head;
       const std::string name(head.name, strnlen(head.name, sizeof head.name));
       return CheckedEntry<&C::RenameTerminal>(h, head.id, kTerminalType, name.c_str());
     },
     nullptr, nullptr, nullptr},
    /* 2 a terminal's volume */
    {nullptr, WithTerminalField<&C::SetTerminalVolume, &VQTerminal::volume>, nullptr, nullptr, nullptr},
    /* 3 a terminal's power */
    {nullptr, WithTerminalField<&C::SetTerminalPower, &VQTerminal::power>, nullptr, nullptr, nullptr},
    /* 4 play tasks */
    {CheckedEntry<&C::GetTaskList<Play>>, WithRecord<&C::UpdateTask<Play>>, WithRecord<&C::AddTask<Play>>,
     CheckedEntry<&C::DeleteTask<Play>>, nullptr},
    /* 5 run a play task */
    {nullptr, WithRecord<&C::RunTask<Play>>, nullptr, nullptr, nullptr},
    /* 6 end a play task */
    {nullptr, WithRecord<&C::EndTask<Play>>, nullptr, nullptr, nullptr},
    /* 7 users */
    {CheckedEntry<&C::GetUserList>, WithRecord<&C::UpdateUser>, WithRecord<&C::AddUser>, CheckedEntry<&C::DeleteUser>,
     nullptr},
    /* 8 regions */
    {CheckedEntry<&C::GetRegionList>, WithRecord<&C::UpdateRegion>, WithRecord<&C::AddRegion>,
     CheckedEntry<&C::DeleteRegion>, nullptr},
    /* 9 the media directory */
    {CheckedEntry<&C::GetMediaDir>, nullptr, nullptr, nullptr, nullptr},
    /* 10 microphones */
    {CheckedEntry<&C::GetMicList>, WithRecord<&C::UpdateMic>, nullptr, CheckedEntry<&C::DeleteMic>,
     CheckedEntry<&C::GetMicById>},
    /* 11 none */
    {nullptr, nullptr, nullptr, nullptr, nullptr},
    /* 12 switch-power devices */
    {nullptr, WithRecord<&C::UpdateSwitchPower>, nullptr, CheckedEntry<&C::DeleteSwitchPower>, nullptr},
    /* 13 captures */
    {CheckedEntry<&C::GetCapList>, WithRecord<&C::UpdateCap>, nullptr, CheckedEntry<&C::DeleteCap>, nullptr},
    /* 14 a terminal's kept volume */
    {nullptr, WithTerminalField<&C::KeepTerminalVolume, &VQTerminal::defaultVolumn>, nullptr, nullptr, nullptr},
    /* 15 a terminal's kept power */
    {nullptr, WithTerminalField<&C::KeepTerminalPower, &VQTerminal::defaultPower>, nullptr, nullptr, nullptr},
    /* 16 fire inputs */
    {CheckedEntry<&C::GetFireList>, WithRecord<&C::UpdateFire>, nullptr, CheckedEntry<&C::DeleteFire>,
     CheckedEntry<&C::GetFireById>},
    /* 17 map items */
    {CheckedEntry<&C::GetMapsItemList>, WithRecord<&C::UpdateMapsItem>, WithRecord<&C::AddMapsItem>,
     CheckedEntry<&C::DeleteMapsItem>, nullptr},
    /* 18 play a paused play task */
    {nullptr, WithRecord<&C::PlayTask<Play>>, nullptr, nullptr, nullptr},
    /* 19 pause a play task */
    {nullptr, WithRecord<&C::PauseTask<Play>>, nullptr, nullptr, nullptr},
    /* 20 a microphone alarm */
    {nullptr, WithRecord<&C::SendMicAlarm>, nullptr, nullptr, nullptr},
    /* 21 the client task: update */
    {nullptr, WithRecord<&C::UpdateClientTask>, nullptr, nullptr, nullptr},
    /* 22 end the client task */
    {nullptr, WithRecord<&C::EndClientTask>, nullptr, nullptr, nullptr},
    /* 23 call strategies */
    {CheckedEntry<&C::GetCallStrategyList>, WithRecord<&C::UpdateCallStrategy>, WithRecord<&C::AddCallStrategy>,
     CheckedEntry<&C::DeleteCallStrategy>, nullptr},
    /* 24 schemes, always of kind 0 */
    {[](VQCenterHandle h) { return CheckedEntry<&C::GetSchemeList>(h, kScheme); },
     [](VQCenterHandle h, void* r) { return CheckedEntry<&C::UpdateScheme>(h, static_cast<VQScheme*>(r), kScheme); },
     [](VQCenterHandle h, void* r) { return CheckedEntry<&C::AddScheme>(h, static_cast<VQScheme*>(r), kScheme); },
     [](VQCenterHandle h, int id) {
       VQScheme scheme{};
       scheme.Id = id;
       return CheckedEntry<&C::DeleteScheme>(h, &scheme, kScheme);
     },
     nullptr},
};

template <auto Setter, size_t Position, size_t... Index>
int WithCallbackAt(VQCenterHandle h, void* callback, std::index_sequence<Index...>) {
  using Arguments = typename VQCheckedEntry<Setter>::Arguments;
  return CheckedEntry<Setter>(h, (Index == Position ? As<std::tuple_element_t<Index, Arguments>>(callback)
                                                    : std::tuple_element_t<Index, Arguments>{nullptr})...);
}

// The entry of Setter with the host's pointer in argument `Position` and null in the
// others.
template <auto Setter, size_t Position>
int WithCallbackAt(VQCenterHandle h, void* callback) {
  constexpr size_t kCount = std::tuple_size_v<typename VQCheckedEntry<Setter>::Arguments>;
  static_assert(Position < kCount, "the setter has a callback in that position");
  return WithCallbackAt<Setter, Position>(h, callback, std::make_index_sequence<kCount>());
}

const VQCallbackEntry kCallbackEntries[kVQCallbackCodeCount] = {
    /* 0-2 terminals (list, deleted, pushed): list, pushed, deleted */
    WithCallbackAt<&C::SetTerminalCallbacks, 0>,
    WithCallbackAt<&C::SetTerminalCallbacks, 2>,
    WithCallbackAt<&C::SetTerminalCallbacks, 1>,
    /* 3-10 play tasks (list, deleted, run, end, set, added, one, second list): list, one,
       set, deleted, run, end, added, second list */
    WithCallbackAt<&C::SetTaskCallbacks<Play>, 0>,
    WithCallbackAt<&C::SetTaskCallbacks<Play>, 6>,
    WithCallbackAt<&C::SetTaskCallbacks<Play>, 4>,
    WithCallbackAt<&C::SetTaskCallbacks<Play>, 1>,
    WithCallbackAt<&C::SetTaskCallbacks<Play>, 2>,
    WithCallbackAt<&C::SetTaskCallbacks<Play>, 3>,
    WithCallbackAt<&C::SetTaskCallbacks<Play>, 5>,
    WithCallbackAt<&C::SetTaskCallbacks<Play>, 7>,
    /* 11-13 users (list, deleted, one): list, one, deleted */
    WithCallbackAt<&C::SetUserCallbacks, 0>,
    WithCallbackAt<&C::SetUserCallbacks, 2>,
    WithCallbackAt<&C::SetUserCallbacks, 1>,
    /* 14-16 regions (list, deleted, pushed): list, pushed, deleted */
    WithCallbackAt<&C::SetRegionCallbacks, 0>,
    WithCallbackAt<&C::SetRegionCallbacks, 2>,
    WithCallbackAt<&C::SetRegionCallbacks, 1>,
    /* 17, 18 the media directory, the second directory callback */
    WithCallbackAt<&C::SetDirectoryCallbacks, 0>,
    WithCallbackAt<&C::SetDirectoryCallbacks, 1>,
    /* 19-22 microphones (list, one, deleted, pushed): list, one, pushed, deleted */
    WithCallbackAt<&C::SetMicCallbacks, 0>,
    WithCallbackAt<&C::SetMicCallbacks, 1>,
    WithCallbackAt<&C::SetMicCallbacks, 3>,
    WithCallbackAt<&C::SetMicCallbacks, 2>,
    /* 23-25 switch-power devices (list, deleted, pushed): list, pushed, deleted */
    WithCallbackAt<&C::SetSwitchPowerCallbacks, 0>,
    WithCallbackAt<&C::SetSwitchPowerCallbacks, 2>,
    WithCallbackAt<&C::SetSwitchPowerCallbacks, 1>,
    /* 26-28 captures (list, deleted, pushed): list, pushed, deleted */
    WithCallbackAt<&C::SetCapCallbacks, 0>,
    WithCallbackAt<&C::SetCapCallbacks, 2>,
    WithCallbackAt<&C::SetCapCallbacks, 1>,
    /* 29 the run ended; null keeps the one set */
    WithCallbackAt<&C::SetRunEndedCallback, 0>,
    /* 30-32 fire inputs (list, one, deleted, pushed): list, pushed, deleted */
    WithCallbackAt<&C::SetFireCallbacks, 0>,
    WithCallbackAt<&C::SetFireCallbacks, 3>,
    WithCallbackAt<&C::SetFireCallbacks, 2>,
    /* 33-35 map items (list, one, deleted): list, one, deleted */
    WithCallbackAt<&C::SetMapsItemCallbacks, 0>,
    WithCallbackAt<&C::SetMapsItemCallbacks, 1>,
    WithCallbackAt<&C::SetMapsItemCallbacks, 2>,
    /* 36-39 the client task: state, media index, seek, live audio; null clears */
    WithCallbackAt<&C::SetClientTaskStateCallback, 0>,
    WithCallbackAt<&C::SetClientMediaIndexCallback, 0>,
    WithCallbackAt<&C::SetClientSeekCallback, 0>,
    WithCallbackAt<&C::SetClientLiveAudioCallback, 0>,
    /* 40-42 call strategies (list, deleted, one): list, one, deleted */
    WithCallbackAt<&C::SetCallStrategyCallbacks, 0>,
    WithCallbackAt<&C::SetCallStrategyCallbacks, 2>,
    WithCallbackAt<&C::SetCallStrategyCallbacks, 1>,
    /* 43-45 schemes (list, second list, one, deleted): list, one, deleted */
    WithCallbackAt<&C::SetSchemeCallbacks, 0>,
    WithCallbackAt<&C::SetSchemeCallbacks, 2>,
    WithCallbackAt<&C::SetSchemeCallbacks, 3>,
};

}  // namespace

const VQDataRow* DataRowOf(int type) {
  return type >= 0 && type < kVQDataTypeCount ? &kDataRows[type] : nullptr;
}

VQCallbackEntry CallbackEntryOf(int code) {
  return code >= 0 && code < kVQCallbackCodeCount ? kCallbackEntries[code] : nullptr;
}
