// A PulseAudio daemon of the test's own: no sound hardware, a null sink as the default
// output and a sine source as the default input, reached through a socket in a folder
// of its own. It runs as root as well (with the warning the daemon prints) and ends
// with the fixture; should a test process die, it exits by itself once idle.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "../audio/audio_test_util.h"

namespace pulse_test {

constexpr int kSinkRate = 48000;
constexpr int kSineSourceHz = 440;
constexpr int kSineSourceRate = 16000;

class PulseDaemon {
 public:
  PulseDaemon() {
    if (!audio_test::HaveCommand("pulseaudio")) {
      error_ = "the 'pulseaudio' command is missing; scripts/deps installs it";
      return;
    }
    const std::string d = dir_.File("");
    server_ = "unix:" + dir_.File("native");
    env_ = "env HOME=" + audio_test::Quoted(d) + " XDG_RUNTIME_DIR=" + audio_test::Quoted(d) +
           " PULSE_RUNTIME_PATH=" + audio_test::Quoted(dir_.File("runtime")) +
           " PULSE_STATE_PATH=" + audio_test::Quoted(dir_.File("state")) + " ";
    const std::string start =
        env_ + "pulseaudio -n --daemonize=yes --use-pid-file=yes --exit-idle-time=20 --disable-shm=yes" +
        " --realtime=no --high-priority=no --log-target=file:" + audio_test::Quoted(dir_.File("daemon.log")) +
        " -L " + audio_test::Quoted("module-native-protocol-unix auth-anonymous=1 socket=" + dir_.File("native")) +
        " -L " + audio_test::Quoted("module-null-sink sink_name=mc_test_sink rate=" + std::to_string(kSinkRate) +
                                    " channels=2 format=float32le") +
        " -L " + audio_test::Quoted("module-sine-source source_name=mc_test_sine rate=" +
                                    std::to_string(kSineSourceRate) + " frequency=" + std::to_string(kSineSourceHz));
    if (audio_test::Run(start) != 0) {
      error_ = "the PulseAudio daemon did not start: " + LogText();
      return;
    }
    running_ = true;
  }
  ~PulseDaemon() {
    if (running_) audio_test::Run(env_ + "pulseaudio --kill");
  }
  PulseDaemon(const PulseDaemon&) = delete;
  PulseDaemon& operator=(const PulseDaemon&) = delete;

  bool running() const { return running_; }
  const std::string& error() const { return error_; }
  const std::string& server() const { return server_; }
  std::string LogText() const {
    const audio_test::Bytes b = audio_test::ReadFile(dir_.File("daemon.log"));
    return std::string(b.begin(), b.end());
  }

 private:
  audio_test::TempDir dir_;
  std::string server_;
  std::string env_;
  std::string error_;
  bool running_ = false;
};

}  // namespace pulse_test
