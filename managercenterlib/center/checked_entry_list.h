// The handle-checked entries that the library holds: one per request method and callback
// setter of the centre, those that the exports and the data tables call as well as those
// that nothing in the library calls. checked_entry.h declares each of them, and only
// they may be used; checked_entry_list.cpp makes them, so every caller, in the library or
// not, calls the library's own entry.
//
// X(method) is expanded once per entry.
#pragma once

#include "managers/task_manage.h"

// The eleven entries of the task family of TaskManager.
#define VQ_TASK_FAMILY_ENTRIES(X, TaskManager)                                                          \
  X(&VQManageCenter::GetTaskList<TaskManager>)                                                          \
  X(&VQManageCenter::GetTask<TaskManager>)                                                              \
  X(&VQManageCenter::AddTask<TaskManager>)                                                              \
  X(&VQManageCenter::RunTask<TaskManager>)                                                              \
  X(&VQManageCenter::EndTask<TaskManager>)                                                              \
  X(&VQManageCenter::PauseTask<TaskManager>)                                                            \
  X(&VQManageCenter::PlayTask<TaskManager>)                                                             \
  X(&VQManageCenter::UpdateTask<TaskManager>)                                                           \
  X(&VQManageCenter::SetTaskTerminals<TaskManager>)                                                     \
  X(&VQManageCenter::DeleteTask<TaskManager>)                                                           \
  X(&VQManageCenter::SetTaskCallbacks<TaskManager>)

#define VQ_CENTRE_ENTRIES(X)                                                                            \
  /* The status and the server address (exports of their own), the run-ended callback. */            \
  X(&VQManageCenter::GetStatus)                                                                         \
  X(&VQManageCenter::SetServerAddress)                                                                  \
  X(&VQManageCenter::SetRunEndedCallback)                                                               \
  /* Terminals. */                                                                                      \
  X(&VQManageCenter::GetTerminalList)                                                                   \
  X(&VQManageCenter::SetTerminalVolume)                                                                 \
  X(&VQManageCenter::SetTaskTerminalVolume)                                                             \
  X(&VQManageCenter::SetTerminalPower)                                                                  \
  X(&VQManageCenter::RenameTerminal)                                                                    \
  X(&VQManageCenter::DeleteTerminal)                                                                    \
  X(&VQManageCenter::KeepTerminalPower)                                                                 \
  X(&VQManageCenter::KeepTerminalVolume)                                                                \
  X(&VQManageCenter::UpdateTerminal)                                                                    \
  X(&VQManageCenter::SetTerminalCallbacks)                                                              \
  /* Microphones. */                                                                                    \
  X(&VQManageCenter::GetMicList)                                                                        \
  X(&VQManageCenter::GetMicById)                                                                        \
  X(&VQManageCenter::RenameMic)                                                                         \
  X(&VQManageCenter::UpdateMic)                                                                         \
  X(&VQManageCenter::SendMicAlarm)                                                                      \
  X(&VQManageCenter::DeleteMic)                                                                         \
  X(&VQManageCenter::MicBroadcast)                                                                      \
  X(&VQManageCenter::MicCall)                                                                           \
  X(&VQManageCenter::SetMicCallbacks)                                                                   \
  /* Captures. */                                                                                       \
  X(&VQManageCenter::GetCapList)                                                                        \
  X(&VQManageCenter::RenameCap)                                                                         \
  X(&VQManageCenter::DeleteCap)                                                                         \
  X(&VQManageCenter::UpdateCap)                                                                         \
  X(&VQManageCenter::SetCapCallbacks)                                                                   \
  /* Fire inputs. */                                                                                    \
  X(&VQManageCenter::GetFireList)                                                                       \
  X(&VQManageCenter::GetFireById)                                                                       \
  X(&VQManageCenter::DeleteFire)                                                                        \
  X(&VQManageCenter::RenameFire)                                                                        \
  X(&VQManageCenter::UpdateFire)                                                                        \
  X(&VQManageCenter::SetFireCallbacks)                                                                  \
  /* Regions. */                                                                                        \
  X(&VQManageCenter::GetRegionList)                                                                     \
  X(&VQManageCenter::AddRegion)                                                                         \
  X(&VQManageCenter::UpdateRegion)                                                                      \
  X(&VQManageCenter::DeleteRegion)                                                                      \
  X(&VQManageCenter::SetRegionCallbacks)                                                                \
  /* Switch-power devices. */                                                                           \
  X(&VQManageCenter::GetSwitchPowerList)                                                                \
  X(&VQManageCenter::DeleteSwitchPower)                                                                 \
  X(&VQManageCenter::RenameSwitchPower)                                                                 \
  X(&VQManageCenter::UpdateSwitchPower)                                                                 \
  X(&VQManageCenter::SetSwitchPowerCallbacks)                                                           \
  /* Users. */                                                                                          \
  X(&VQManageCenter::GetUserList)                                                                       \
  X(&VQManageCenter::AddUser)                                                                           \
  X(&VQManageCenter::UpdateUser)                                                                        \
  X(&VQManageCenter::DeleteUser)                                                                        \
  X(&VQManageCenter::SetUserCallbacks)                                                                  \
  /* Schemes. */                                                                                        \
  X(&VQManageCenter::GetSchemeList)                                                                     \
  X(&VQManageCenter::AddScheme)                                                                         \
  X(&VQManageCenter::UpdateScheme)                                                                      \
  X(&VQManageCenter::DeleteScheme)                                                                      \
  X(&VQManageCenter::ToggleSchemeStatus)                                                                \
  X(&VQManageCenter::SetSchemeCallbacks)                                                                \
  /* The server's configuration. */                                                                     \
  X(&VQManageCenter::GetNetworkSettings)                                                                \
  X(&VQManageCenter::SetNetworkSettings)                                                                \
  X(&VQManageCenter::GetDateTime)                                                                       \
  X(&VQManageCenter::SetDateTime)                                                                       \
  X(&VQManageCenter::GetMediaDir)                                                                       \
  X(&VQManageCenter::SetMediaDir)                                                                       \
  X(&VQManageCenter::GetDirectory)                                                                      \
  X(&VQManageCenter::GetStorageInfo)                                                                    \
  X(&VQManageCenter::FormatStorage)                                                                     \
  X(&VQManageCenter::RestartServer)                                                                     \
  X(&VQManageCenter::GetMachineName)                                                                    \
  X(&VQManageCenter::GetServerName)                                                                     \
  X(&VQManageCenter::SetMachineName)                                                                    \
  X(&VQManageCenter::SetServerConfigCallbacks)                                                          \
  X(&VQManageCenter::SetDirectoryCallbacks)                                                             \
  X(&VQManageCenter::SetStorageCallback)                                                                \
  X(&VQManageCenter::SetMachineNameCallback)                                                            \
  /* Map items. */                                                                                      \
  X(&VQManageCenter::GetMapsItemList)                                                                   \
  X(&VQManageCenter::UpdateMapsItem)                                                                    \
  X(&VQManageCenter::DeleteMapsItem)                                                                    \
  X(&VQManageCenter::AddMapsItem)                                                                       \
  X(&VQManageCenter::SetMapsItemCallbacks)                                                              \
  /* Call strategies. */                                                                                \
  X(&VQManageCenter::GetCallStrategyList)                                                               \
  X(&VQManageCenter::AddCallStrategy)                                                                   \
  X(&VQManageCenter::UpdateCallStrategy)                                                                \
  X(&VQManageCenter::DeleteCallStrategy)                                                                \
  X(&VQManageCenter::SetCallStrategyCallbacks)                                                          \
  /* The seven task families. */                                                                        \
  VQ_TASK_FAMILY_ENTRIES(X, VQPlayTaskManage)                                                           \
  VQ_TASK_FAMILY_ENTRIES(X, VQAmpTaskManage)                                                            \
  VQ_TASK_FAMILY_ENTRIES(X, VQPowerTaskManage)                                                          \
  VQ_TASK_FAMILY_ENTRIES(X, VQTouchPlayTaskManage)                                                      \
  VQ_TASK_FAMILY_ENTRIES(X, VQTouchAmpTaskManage)                                                       \
  VQ_TASK_FAMILY_ENTRIES(X, VQTouchPowerTaskManage)                                                     \
  VQ_TASK_FAMILY_ENTRIES(X, VQQuickTaskManage)                                                          \
  /* The client task, its media and the help requests. */                                              \
  X(&VQManageCenter::UpdateClientTask)                                                                  \
  X(&VQManageCenter::EndClientTask)                                                                     \
  X(&VQManageCenter::SeekOk)                                                                            \
  X(&VQManageCenter::SeekCancel)                                                                        \
  X(&VQManageCenter::Call)                                                                              \
  X(&VQManageCenter::PlayClientMedia)                                                                   \
  X(&VQManageCenter::SuspendClientMedia)                                                                \
  X(&VQManageCenter::PlayClientMediaNext)                                                               \
  X(&VQManageCenter::PlayClientMediaPrev)                                                               \
  X(&VQManageCenter::PlayClientMediaFileID)                                                             \
  X(&VQManageCenter::PlayClientMediaFile)                                                               \
  X(&VQManageCenter::SendClientCaptureData)                                                             \
  X(&VQManageCenter::SendClientBroadcastData)                                                           \
  X(&VQManageCenter::SetClientTaskStateCallback)                                                        \
  X(&VQManageCenter::SetClientMediaIndexCallback)                                                       \
  X(&VQManageCenter::SetClientSeekCallback)                                                             \
  X(&VQManageCenter::SetClientLiveAudioCallback)                                                        \
  /* No export reaches these: broadcasts, levels, the service log, media files, cascade    */          \
  /* servers, backup, the FTP account, the terminal groups, and the methods that do nothing. */        \
  X(&VQManageCenter::GetBroadcastList)                                                                  \
  X(&VQManageCenter::GetBroadcastById)                                                                  \
  X(&VQManageCenter::UpdateBroadcast)                                                                   \
  X(&VQManageCenter::DeleteBroadcast)                                                                   \
  X(&VQManageCenter::SetBroadcastCallbacks)                                                             \
  X(&VQManageCenter::GetLevelList)                                                                      \
  X(&VQManageCenter::SetLevelList)                                                                      \
  X(&VQManageCenter::SetLevelCallbacks)                                                                 \
  X(&VQManageCenter::GetServiceLog)                                                                     \
  X(&VQManageCenter::SetServiceLogCallback)                                                             \
  X(&VQManageCenter::CopyMediaFile)                                                                     \
  X(&VQManageCenter::MoveMediaFile)                                                                     \
  X(&VQManageCenter::GetCascadeServer)                                                                  \
  X(&VQManageCenter::SetCascadeServer)                                                                  \
  X(&VQManageCenter::GetUpperServer)                                                                    \
  X(&VQManageCenter::SetUpperServer)                                                                    \
  X(&VQManageCenter::SetCascadeCallbacks)                                                               \
  X(&VQManageCenter::BackupServer)                                                                      \
  X(&VQManageCenter::RecoverServer)                                                                     \
  X(&VQManageCenter::GetFtpUser)                                                                        \
  X(&VQManageCenter::SetFtpUserCallback)                                                                \
  X(&VQManageCenter::GetTerminalGroups)                                                                 \
  X(&VQManageCenter::SetTerminalGroups)                                                                 \
  X(&VQManageCenter::ParseTerminalGroups)                                                               \
  X(&VQManageCenter::SetTerminalGroupCallbacks)                                                         \
  X(&VQManageCenter::DiscardText)                                                                       \
  X(&VQManageCenter::DiscardId)                                                                         \
  X(&VQManageCenter::DiscardPlayTaskCall)
