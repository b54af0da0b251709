#pragma once
// A web view that records every script it is asked to evaluate, with a
// hand-driven UI-thread queue: for tests and benchmarks of the bridge. The
// thread that constructs it counts as the UI thread.

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/bridge/bridge.h"

namespace wisp::testing {

// It is its own UI-thread queue.
class FakeHost : public BridgeHost, public UIQueue {
 public:
  FakeHost();

  UIQueue& Queue() override { return *this; }
  bool Post(Task task) override;
  bool IsMainThread() const override { return std::this_thread::get_id() == ui_thread_; }
  bool HasWebView() const override { return has_web_view; }
  bool ShowsContent() const override { return shows_content; }
  void EvalScript(const std::string& script) override;

  void StartDrag() override { Record("drag"); }
  void TitleBarDoubleClicked() override { Record("dblclick"); }
  void EscapePressed() override { Record("escape"); }
  void ContextMenu(const ContextMenuTarget& t) override;
  void FilesDropped(double x, double y) override;
  void ThemeColor(const std::string& value) override { Record("theme-color " + value); }
  void ContentSize(double w, double h, double sw, double sh) override;
  void SendReadyEvents(Bridge& bridge) override;
  void DOMReady(bool first) override { Record(first ? "dom-ready first" : "dom-ready"); }

  bool LoopStopped() const override { return loop_stopped; }
  bool OnMain(Task action) override;
  void CallAsyncFunction(const std::string& body, std::function<void(Result<std::string>)> done) override;
  std::function<void()> OnClosed(std::function<void()> fn) override;
  void Step() override;
  void Wake() override;

  // Runs queued tasks until none is left. UI thread.
  void RunUntilIdle();
  // Waits (bounded) until `n` scripts were evaluated, running tasks meanwhile.
  bool WaitForScripts(size_t n);
  size_t PendingTasks();
  std::vector<std::string> Scripts();
  std::vector<std::string> Actions();
  void Close();  // fires the closed listeners

  bool has_web_view = true;
  bool shows_content = false;
  bool loop_stopped = false;
  bool refuse_posts = false;
  // How the page answers CallAsyncFunction: body -> result; empty: nothing.
  std::function<Result<std::string>(const std::string&)> async_answer;
  std::vector<std::string> async_bodies;
  std::vector<std::string> ready_events;  // event names SendReadyEvents sends

 private:
  void Record(std::string action);

  std::thread::id ui_thread_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Task> tasks_;
  std::vector<std::string> scripts_;
  std::vector<std::string> actions_;
  std::map<int, std::function<void()>> closed_;
  int next_closed_ = 0;
};

}  // namespace wisp::testing
