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
// select their entries by data type or callback code. The library holds the entry of
// every method of the list in checked_entry_list.h, and only those may be used: a caller
// outside checked_entry_list.cpp calls the library's own entry and makes none.
#pragma once

#include <tuple>
#include <type_traits>
#include <utility>

#include "center/checked_entry_list.h"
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

// The parts of a method's type.
template <class... Args>
struct VQArgumentTypes {};

template <class Type>
struct VQMethodShape;

template <class Class, class Result, class... Args>
struct VQMethodShape<Result (Class::*)(Args...)> {
  using Owner = Class;
  using Returns = Result;
  using Arguments = VQArgumentTypes<Args...>;
};

template <class Class, class Result, class... Args>
struct VQMethodShape<Result (Class::*)(Args...) const> : VQMethodShape<Result (Class::*)(Args...)> {};

template <auto Method, class = typename VQMethodShape<decltype(Method)>::Arguments>
struct VQCheckedEntry;

template <auto Method, class... Args>
struct VQCheckedEntry<Method, VQArgumentTypes<Args...>> {
  using Shape = VQMethodShape<decltype(Method)>;
  static_assert(std::is_base_of_v<typename Shape::Owner, VQManageCenter>, "an entry calls a method of the centre");
  using Arguments = std::tuple<Args...>;

  static int Call(VQCenterHandle handle, Args... args);
};

// Out of the class, so that the declarations below keep other files from making it.
template <auto Method, class... Args>
int VQCheckedEntry<Method, VQArgumentTypes<Args...>>::Call(VQCenterHandle handle, Args... args) {
  return WithCentre(handle, [&](VQManageCenter& centre) -> int {
    if constexpr (std::is_void_v<typename Shape::Returns>) {
      (centre.*Method)(args...);
      return 0;
    } else {
      return (centre.*Method)(args...);
    }
  });
}

template <auto Method>
constexpr bool kVQListedEntry = false;

// Each entry of the list is made in checked_entry_list.cpp only.
#define VQ_DECLARE_CHECKED_ENTRY(method)             \
  extern template struct VQCheckedEntry<method>; \
  template <>                                        \
  inline constexpr bool kVQListedEntry<method> = true;
VQ_CENTRE_ENTRIES(VQ_DECLARE_CHECKED_ENTRY)
#undef VQ_DECLARE_CHECKED_ENTRY

template <auto Method>
constexpr auto ListedEntry() {
  static_assert(kVQListedEntry<Method>, "the library holds only the entries of checked_entry_list.h");
  return &VQCheckedEntry<Method>::Call;
}

template <auto Method>
constexpr auto CheckedEntry = ListedEntry<Method>();
