#include "platform/pulse_record_stream.h"

#include <pulse/pulseaudio.h>
#include <pulse/simple.h>

#include <chrono>

namespace platform {
namespace {

constexpr const char* kClientName = "managercenter";

bool ToPulseFormat(const WaveFormat& format, pa_sample_format_t* out) {
  if (format.formatTag == kWaveFormatIeeeFloat ||
      (format.formatTag == kWaveFormatExtensible && format.subFormat == WaveSubFormat::kIeeeFloat)) {
    if (format.bitsPerSample != 32) return false;
    *out = PA_SAMPLE_FLOAT32LE;
    return true;
  }
  switch (format.bitsPerSample) {
    case 8: *out = PA_SAMPLE_U8; return true;
    case 16: *out = PA_SAMPLE_S16LE; return true;
    case 24: *out = PA_SAMPLE_S24LE; return true;
    case 32: *out = PA_SAMPLE_S32LE; return true;
    default: return false;
  }
}

WaveFormat FromPulseSpec(const pa_sample_spec& spec) {
  WaveFormat f;
  f.channels = spec.channels;
  f.samplesPerSec = spec.rate;
  switch (spec.format) {
    case PA_SAMPLE_FLOAT32LE:
    case PA_SAMPLE_FLOAT32BE:
      f.formatTag = kWaveFormatIeeeFloat;
      f.bitsPerSample = 32;
      break;
    case PA_SAMPLE_U8: f.bitsPerSample = 8; break;
    case PA_SAMPLE_S24LE:
    case PA_SAMPLE_S24BE: f.bitsPerSample = 24; break;
    case PA_SAMPLE_S32LE:
    case PA_SAMPLE_S32BE:
    case PA_SAMPLE_S24_32LE:
    case PA_SAMPLE_S24_32BE: f.bitsPerSample = 32; break;
    default: f.bitsPerSample = 16; break;
  }
  f.blockAlign = static_cast<uint16_t>(f.channels * f.bitsPerSample / 8);
  f.avgBytesPerSec = f.blockAlign * f.samplesPerSec;
  return f;
}

// The asynchronous look-up: connect, ask the server for its default sink, ask for
// that sink's description.
struct SinkQuery {
  pa_mainloop* loop = nullptr;
  pa_context* context = nullptr;
  bool failed = false;
  bool done = false;
  std::string defaultSink;
  WaveFormat format;
  std::string monitor;

  static void OnSink(pa_context*, const pa_sink_info* info, int eol, void* self) {
    auto* q = static_cast<SinkQuery*>(self);
    if (eol != 0) {
      if (q->monitor.empty()) q->failed = true;
      q->done = true;
      return;
    }
    q->format = FromPulseSpec(info->sample_spec);
    q->monitor = info->monitor_source_name ? info->monitor_source_name : "";
  }
  static void OnServer(pa_context* c, const pa_server_info* info, void* self) {
    auto* q = static_cast<SinkQuery*>(self);
    if (!info || !info->default_sink_name) {
      q->failed = true;
      return;
    }
    q->defaultSink = info->default_sink_name;
    pa_operation* op = pa_context_get_sink_info_by_name(c, info->default_sink_name, &OnSink, q);
    if (op) pa_operation_unref(op); else q->failed = true;
  }
  static void OnState(pa_context* c, void* self) {
    auto* q = static_cast<SinkQuery*>(self);
    switch (pa_context_get_state(c)) {
      case PA_CONTEXT_READY: {
        pa_operation* op = pa_context_get_server_info(c, &OnServer, q);
        if (op) pa_operation_unref(op); else q->failed = true;
        break;
      }
      case PA_CONTEXT_FAILED:
      case PA_CONTEXT_TERMINATED: q->failed = true; break;
      default: break;
    }
  }
};

// A stream of `format` on `server`; the buffer attributes all left to the server.
pa_simple* OpenSimpleStream(const std::string& server, pa_stream_direction_t direction, const char* device,
                            const char* name, const WaveFormat& format, pa_buffer_attr* attr) {
  pa_sample_spec spec{};
  if (!ToPulseFormat(format, &spec.format) || format.channels == 0 || format.channels > PA_CHANNELS_MAX ||
      format.samplesPerSec == 0)
    return nullptr;
  spec.rate = format.samplesPerSec;
  spec.channels = static_cast<uint8_t>(format.channels);
  if (!pa_sample_spec_valid(&spec)) return nullptr;
  int error = 0;
  return pa_simple_new(server.empty() ? nullptr : server.c_str(), kClientName, direction, device, name, &spec,
                       nullptr, attr, &error);
}

pa_buffer_attr ServerChosenAttributes() {
  pa_buffer_attr attr;
  attr.maxlength = attr.tlength = attr.prebuf = attr.minreq = attr.fragsize = static_cast<uint32_t>(-1);
  return attr;
}

}  // namespace

std::unique_ptr<PulseRecordStream> PulseRecordStream::Open(const std::string& server, const char* device,
                                                           const WaveFormat& format, size_t fragmentBytes) {
  pa_buffer_attr attr = ServerChosenAttributes();
  attr.fragsize = static_cast<uint32_t>(fragmentBytes);
  pa_simple* s = OpenSimpleStream(server, PA_STREAM_RECORD, device, "capture", format, &attr);
  if (!s) return nullptr;
  return std::unique_ptr<PulseRecordStream>(new PulseRecordStream(s));
}

PulseRecordStream::~PulseRecordStream() { pa_simple_free(stream_); }

bool PulseRecordStream::Read(void* out, size_t bytes) {
  int error = 0;
  return pa_simple_read(stream_, out, bytes, &error) == 0;
}

std::unique_ptr<PulsePlayStream> PulsePlayStream::Open(const std::string& server, const WaveFormat& format,
                                                       size_t bufferBytes) {
  pa_buffer_attr attr = ServerChosenAttributes();
  attr.tlength = static_cast<uint32_t>(bufferBytes);
  pa_simple* s = OpenSimpleStream(server, PA_STREAM_PLAYBACK, nullptr, "playback", format, &attr);
  if (!s) return nullptr;
  return std::unique_ptr<PulsePlayStream>(new PulsePlayStream(s));
}

PulsePlayStream::~PulsePlayStream() { pa_simple_free(stream_); }

bool PulsePlayStream::Write(const void* data, size_t bytes) {
  int error = 0;
  return pa_simple_write(stream_, data, bytes, &error) == 0;
}

int64_t PulsePlayStream::LatencyUs() {
  int error = 0;
  const pa_usec_t latency = pa_simple_get_latency(stream_, &error);
  return latency == static_cast<pa_usec_t>(-1) ? -1 : static_cast<int64_t>(latency);
}

bool PulsePlayStream::Drain() {
  int error = 0;
  return pa_simple_drain(stream_, &error) == 0;
}

bool QueryDefaultSinkFormat(const std::string& server, int timeoutMs, WaveFormat* format,
                            std::string* monitorSource) {
  SinkQuery q;
  q.loop = pa_mainloop_new();
  if (!q.loop) return false;
  q.context = pa_context_new(pa_mainloop_get_api(q.loop), kClientName);
  bool ok = false;
  if (q.context) {
    pa_context_set_state_callback(q.context, &SinkQuery::OnState, &q);
    if (pa_context_connect(q.context, server.empty() ? nullptr : server.c_str(), PA_CONTEXT_NOAUTOSPAWN,
                           nullptr) >= 0) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
      while (!q.done && !q.failed) {
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        if (pa_mainloop_prepare(q.loop, static_cast<int>(left.count())) < 0 || pa_mainloop_poll(q.loop) < 0 ||
            pa_mainloop_dispatch(q.loop) < 0)
          break;
      }
      ok = q.done && !q.failed;
      pa_context_disconnect(q.context);
    }
    pa_context_unref(q.context);
  }
  pa_mainloop_free(q.loop);
  if (!ok) return false;
  *format = q.format;
  *monitorSource = q.monitor;
  return true;
}

}  // namespace platform
