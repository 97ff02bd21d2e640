#pragma once
#include <functional>
#include <memory>
#include <mutex>

#include "audio_device/output_monitor.hpp"
#include "audio_device/output_onsets.hpp"
#include "shell/result.hpp"
#include "shell/runtime.hpp"

namespace audio_device {

// Listens to the program's sound output and hands on each onset, from one of
// the runtime's threads. Until the program plays anything (a page's audio
// starts a moment after it asked), and after a recording broke off, it tries
// again every 250 ms. The program's end stops the runtime, which ends the
// listening and waits for it, so no thread outlives the program's work.
class OutputOnsetListener {
 public:
  using MakeMonitor = std::function<std::unique_ptr<OutputMonitor>()>;
  using OnOnset = std::function<void(const OutputOnset&)>;

  explicit OutputOnsetListener(MakeMonitor make_monitor);
  ~OutputOnsetListener();
  OutputOnsetListener(const OutputOnsetListener&) = delete;
  OutputOnsetListener& operator=(const OutputOnsetListener&) = delete;

  // Starts listening unless it already does; the first start's on_onset stays.
  void start(shell::Runtime& runtime, OnOnset on_onset);
  // Ends the listening and waits until its thread has let go of the sound
  // server; no onset is handed on after it returns.
  void stop();

 private:
  struct Session;

  std::mutex mutex_;
  MakeMonitor make_monitor_;
  std::shared_ptr<Session> session_;
};

}  // namespace audio_device
