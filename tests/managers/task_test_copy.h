// A deep copy of a task that a callback received, kept past the call, and the making of
// tasks in tests.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "managercenter.h"
#include "managers/task_record.h"

struct ExecCopy {
  int64_t i;
  int64_t et;
  std::string n;
  int rule;
  bool operator==(const ExecCopy& o) const { return i == o.i && et == o.et && n == o.n && rule == o.rule; }
};

struct FileCopy {
  int i;
  std::string name;
  std::string path;
  int rule;
  int t;
  bool operator==(const FileCopy& o) const {
    return i == o.i && name == o.name && path == o.path && rule == o.rule && t == o.t;
  }
};

struct TaskCopy {
  explicit TaskCopy(const QWLTask& t) : scalars(tasks::ScalarsOf(t)), name(t.name) {
    for (uint32_t k = 0; t.exec && k < t.exec_count; ++k)
      exec.push_back({t.exec[k].i, t.exec[k].et, t.exec[k].n, t.exec[k].rule});
    for (uint32_t k = 0; t.files && k < t.file_count; ++k)
      files.push_back({t.files[k].i, t.files[k].name, t.files[k].path, t.files[k].rule, t.files[k].t});
    if (t.terminal_ids) terminals.assign(t.terminal_ids, t.terminal_ids + t.terminal_count);
    if (t.vols) vols.assign(t.vols, t.vols + t.vol_count);
    if (t.context) context.assign(t.context, t.context_len);
    contextLength = t.context_len;
  }
  QWLTask scalars;  // arrays null
  std::string name;
  std::vector<ExecCopy> exec;
  std::vector<FileCopy> files;
  std::vector<int32_t> terminals;
  std::vector<int32_t> vols;
  std::string context;
  uint32_t contextLength;
};

inline QWLTask NewTask() {
  QWLTask task;
  tasks::InitTask(task);
  return task;
}
