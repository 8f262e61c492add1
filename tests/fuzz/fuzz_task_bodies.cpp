// Task and scheme bodies as the server sends them, through the task record's reader and
// writer and through a task manager of each kind and the scheme manager, as replies of
// every owned code and as pushes of their Data names, with host callbacks that read every
// byte they are handed.
//
// Input: the body after its XML declaration. Checked besides the sanitizers: every array
// of a task handed out is there exactly when its count is not 0 and holds no more than the
// row cap, every text is terminated, and a task written, read and written again gives the
// same text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <tinyxml.h>

#include "fuzz_check.h"
#include "managers/msg_check.h"
#include "managers/scheme_manage.h"
#include "managers/task_manage.h"
#include "managers/task_record.h"
#include "net/command_request.h"
#include "net/mgr_msg.h"
#include "xml/xml_util.h"

namespace {

template <size_t N>
void RequireText(const char (&field)[N]) {
  fuzz::Require(std::memchr(field, '\0', N) != nullptr);
}

template <class T>
void TouchArray(const T* items, uint32_t count) {
  fuzz::Require(count <= static_cast<uint32_t>(xml::kMaxRows) && (count == 0) == (items == nullptr));
  if (items) fuzz::Touch(items, sizeof *items * count);
}

void CheckTask(const QWLTask& t) {
  fuzz::Touch(&t, sizeof t);
  RequireText(t.name);
  RequireText(t.spare_text);
  TouchArray(t.exec, t.exec_count);
  for (uint32_t i = 0; i < t.exec_count; ++i) RequireText(t.exec[i].n);
  TouchArray(t.files, t.file_count);
  for (uint32_t i = 0; i < t.file_count; ++i) {
    RequireText(t.files[i].name);
    RequireText(t.files[i].path);
  }
  TouchArray(t.terminal_ids, t.terminal_count);
  TouchArray(t.vols, t.vol_count);
  fuzz::Require(t.vol_count == t.terminal_count);
  if (t.context) {
    fuzz::Require(std::strlen(t.context) == t.context_len);
  } else {
    fuzz::Require(t.context_len == 0);
  }
}

void VQ_CALLBACK OneTask(const QWLTask* t) {
  if (t) CheckTask(*t);
}
void VQ_CALLBACK TaskList(const QWLTask* t, int count) {
  fuzz::Require(count >= 0 && count <= xml::kMaxRows && (count == 0) == (t == nullptr));
  for (int i = 0; i < count; ++i) CheckTask(t[i]);
}
void VQ_CALLBACK Result(int ok) { fuzz::Require(ok == 1); }
void VQ_CALLBACK Deleted(int id) { fuzz::g_sink = fuzz::g_sink + static_cast<unsigned>(id); }
void VQ_CALLBACK OneScheme(const VQScheme* s) {
  fuzz::Require(s != nullptr);
  fuzz::Touch(s, sizeof *s);
  RequireText(s->SchemeName);
  RequireText(s->SchemeRemark);
}
void VQ_CALLBACK SchemeList(const VQScheme* s, int count) {
  fuzz::Require(count >= 0 && count <= xml::kMaxRows && (count == 0) == (s == nullptr));
  for (int i = 0; i < count; ++i) OneScheme(&s[i]);
}

// Written, read back and written again: the same text.
void RequireStableWriting(const QWLTask& task) {
  const std::string written = tasks::BuildTaskBody(tasks::kTaskRecord, &task);
  TiXmlDocument doc;
  xml::Parse(doc, written);
  QWLTask again;
  tasks::InitTask(again);
  tasks::ParseTaskElement(tasks::kTaskRecord, doc.FirstChildElement(), again);
  fuzz::Require(tasks::BuildTaskBody(tasks::kTaskRecord, &again) == written);
  tasks::FreeTaskMembers(&again);
}

struct Receivers {
  Receivers() {
    for (VQTaskBaseManage* m : {static_cast<VQTaskBaseManage*>(&play), static_cast<VQTaskBaseManage*>(&amp),
                                static_cast<VQTaskBaseManage*>(&power)})
      m->SetCallbacks(&TaskList, &Deleted, &Result, &Result, &OneTask, &OneTask, &OneTask, &TaskList);
    scheme.SetCallbacks(&SchemeList, nullptr, &OneScheme, &Deleted);
  }
  VQPlayTaskManage play;
  VQAmpTaskManage amp;
  VQPowerTaskManage power;
  VQSchemeManage scheme;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Receivers receivers;
  const std::string body =
      VQCommandRequest::kXmlDeclaration + std::string(reinterpret_cast<const char*>(data), size);

  TiXmlDocument doc;
  xml::Parse(doc, body);
  for (const TiXmlElement* e = doc.FirstChildElement(); e; e = e->NextSiblingElement()) {
    QWLTask task;
    tasks::InitTask(task);
    tasks::ParseTaskElement(tasks::kTaskRecord, e, task);
    CheckTask(task);
    RequireStableWriting(task);
    QWLTask copy;
    tasks::InitTask(copy);
    tasks::CopyTask(&copy, &task);
    tasks::FreeTaskMembers(&task);
    CheckTask(copy);
    tasks::FreeTaskMembers(&copy);
  }

  const VQParsedBody reply(body);
  for (VQBaseMgr* m : {static_cast<VQBaseMgr*>(&receivers.play), static_cast<VQBaseMgr*>(&receivers.amp),
                       static_cast<VQBaseMgr*>(&receivers.power), static_cast<VQBaseMgr*>(&receivers.scheme)}) {
    for (int code : m->OwnedCodes()) {
      VQMgrMsg::DispatchScope scope;
      m->OnResponse(code, reply);
    }
  }
  for (VQTaskBaseManage* m : {static_cast<VQTaskBaseManage*>(&receivers.play),
                              static_cast<VQTaskBaseManage*>(&receivers.amp),
                              static_cast<VQTaskBaseManage*>(&receivers.power)}) {
    const std::string name = m->Row().taskData;
    const VQParsedBody push(body, name);
    m->OnPush(push);
  }
  receivers.scheme.OnPush(reply);
  return 0;
}
