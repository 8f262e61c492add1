#include "center/manage_center.h"

#include <atomic>
#include <cstring>

namespace {

// The key text shared with the broadcast server, a build setting.
constexpr char kKeyText[] = MC_CIPHER_KEY;
static_assert(sizeof kKeyText - 1 == VQManageCenter::kKeyLength, "the cipher key text has 16 characters");

constexpr int kCipherRounds = 16;

std::atomic<VQManageCenter::TeardownWatcher> g_teardownWatcher{nullptr};

void Watch(const VQManageCenter& centre, VQManageCenter::TeardownStep step) {
  if (VQManageCenter::TeardownWatcher watcher = g_teardownWatcher.load()) watcher(centre, step);
}

}  // namespace

VQManageCenter::VQManageCenter() {
  std::memcpy(keyText_, kKeyText, sizeof kKeyText);
  cipher_ = std::make_unique<TeaCipher>(keyText_, kCipherRounds, /*networkOrder=*/true);
  managers_.Create(*this);
  init_ = std::make_unique<VQInitNetHandle>(this);
  login_ = std::make_unique<VQLoginHandle>(this);
  online_ = std::make_unique<VQOnlineHandle>(this);
}

// The connection base leaves the registry after all of this, when it is destroyed.
VQManageCenter::~VQManageCenter() {
  managers_.Destroy();
  Watch(*this, TeardownStep::kManagersDeleted);
  current_ = nullptr;
  init_.reset();
  login_.reset();
  online_.reset();
  Watch(*this, TeardownStep::kHandlersDeleted);
  cipher_.reset();
  Watch(*this, TeardownStep::kCipherDeleted);
}

void VQManageCenter::SetTeardownWatcherForTest(TeardownWatcher watcher) { g_teardownWatcher.store(watcher); }

void VQManageCenter::OnConnected() {
  SetStatus(kStatusConnecting);
  login_->SendOnNextTick();
  current_ = login_.get();
}

void VQManageCenter::OnLoginResult(bool ok) {
  if (!ok) return;
  SetStatus(kStatusOnline);
  online_->Restart();
  current_ = online_.get();
}

int VQManageCenter::SendLogin() { return login_ ? login_->SendLogin() : -1; }

bool VQManageCenter::Encode(const char* src, char* dst, size_t len) {
  if (!src || !dst) return false;
  cipher_->EncodePayload(reinterpret_cast<const unsigned char*>(src), reinterpret_cast<unsigned char*>(dst), len);
  return true;
}

bool VQManageCenter::Decode(const char* src, char* dst, size_t len) {
  if (!src || !dst || len < 1) return false;
  cipher_->DecodePayload(reinterpret_cast<const unsigned char*>(src), reinterpret_cast<unsigned char*>(dst), len);
  return true;
}

int VQManageCenter::GetLoginCode() const { return login_ ? login_->GetLoginCode() : kLoginNoAnswer; }
