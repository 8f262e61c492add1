// The handle check of the C interface, and the handle-checked entry of every request
// method and callback setter of the centre.
//
// The check: a null handle, then a handle that is no live centre, each answered with the
// caller's own result; otherwise the centre is held for the length of the call, so that
// its run thread cannot delete it meanwhile. No lock is held while the centre works.
//
// CheckedEntry<&VQManageCenter::Method> is the entry of Method: it takes the handle and
// Method's arguments, makes the check (-1 for a null or dead handle) and returns Method's
// result, or 0 when Method returns nothing (the callback setters). The data functions
// select their entries by data type or callback code; the entries of the methods that no
// export reaches are made where they are used, from the same template.
#pragma once

#include <tuple>
#include <type_traits>
#include <utility>

#include "center/manage_center.h"
#include "managercenter.h"
#include "net/handle_registry.h"

// A hold on a live centre for the length of one call.
class VQCentreHold {
 public:
  explicit VQCentreHold(const void* handle) : held_(VQHandleRegistry::GetInstance()->Acquire(handle)) {
    centre_ = dynamic_cast<VQManageCenter*>(held_);
  }
  ~VQCentreHold() {
    if (held_) VQHandleRegistry::GetInstance()->Release(held_);
  }
  VQCentreHold(const VQCentreHold&) = delete;
  VQCentreHold& operator=(const VQCentreHold&) = delete;

  // Null when the handle is no live centre.
  VQManageCenter* Centre() const { return centre_; }

 private:
  VQNetManage* held_;
  VQManageCenter* centre_ = nullptr;
};

// The handle check, then call(centre). `nullResult` answers a null handle, `notLive` a
// handle that is no live centre, and a failure that would otherwise leave the call.
template <class Result, class Call>
Result WithCentre(VQCenterHandle handle, Result nullResult, Result notLive, Call&& call) {
  if (!handle) return nullResult;
  try {
    VQCentreHold hold(handle);
    if (!hold.Centre()) return notLive;
    return call(*hold.Centre());
  } catch (...) {
    return notLive;
  }
}

template <class Call>
int WithCentre(VQCenterHandle handle, Call&& call) {
  return WithCentre<int>(handle, -1, -1, std::forward<Call>(call));
}

// The entry of one method, from the parts of its type.
template <auto Method, class Class, class Result, class... Args>
struct VQMethodEntry {
  static_assert(std::is_base_of_v<Class, VQManageCenter>, "an entry calls a method of the centre");
  using Arguments = std::tuple<Args...>;

  static int Call(VQCenterHandle handle, Args... args) {
    return WithCentre(handle, [&](VQManageCenter& centre) -> int {
      if constexpr (std::is_void_v<Result>) {
        (centre.*Method)(args...);
        return 0;
      } else {
        return (centre.*Method)(args...);
      }
    });
  }
};

template <auto Method, class Type = decltype(Method)>
struct VQCheckedEntry;

template <auto Method, class Class, class Result, class... Args>
struct VQCheckedEntry<Method, Result (Class::*)(Args...)> : VQMethodEntry<Method, Class, Result, Args...> {};

template <auto Method, class Class, class Result, class... Args>
struct VQCheckedEntry<Method, Result (Class::*)(Args...) const> : VQMethodEntry<Method, Class, Result, Args...> {};

template <auto Method>
constexpr auto CheckedEntry = &VQCheckedEntry<Method>::Call;
