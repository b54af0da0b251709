#pragma once
// Test helpers for scheme serving: a UI queue the test drains by hand, and a
// responder that records what it was told.

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/scheme/scheme_serve.h"

namespace wisp::testing_pages {

// Posts are held until the test runs them; OnMain runs in place (the serving
// thread then plays the UI thread, which is enough for these tests). Its UI
// thread is the one that made it.
class ManualQueue final : public UIQueue {
 public:
  UIQueue& Queue() { return *this; }
  bool Post(Task t) override {
    std::lock_guard lock(mu_);
    if (shut_) return false;
    tasks_.push_back(std::move(t));
    return true;
  }
  bool OnMain(Task t) override {
    t();
    return true;
  }
  void Step() override {}
  void Wake() override {}
  bool IsMainThread() const override { return std::this_thread::get_id() == ui_thread_; }

  size_t Pending() {
    std::lock_guard lock(mu_);
    return tasks_.size();
  }
  // Runs one held task; false when none.
  bool RunOne() {
    Task t;
    {
      std::lock_guard lock(mu_);
      if (tasks_.empty()) return false;
      t = std::move(tasks_.front());
      tasks_.pop_front();
    }
    t();
    return true;
  }
  void RunAll() {
    while (RunOne()) {
    }
  }
  void Shut() {
    std::lock_guard lock(mu_);
    shut_ = true;
  }

 private:
  const std::thread::id ui_thread_ = std::this_thread::get_id();
  std::mutex mu_;
  std::deque<Task> tasks_;
  bool shut_ = false;
};

class RecordingResponder : public platform::SchemeResponder {
 public:
  void Fail(const Error& err) override { calls.push_back("fail:" + err.Text()); }
  void Finish() override { calls.push_back("finish"); }
  void Respond(int64_t s, const Header& h) override {
    calls.push_back("respond");
    status = s;
    header = h;
  }
  void Write(std::string_view data) override {
    calls.push_back("write:" + std::to_string(data.size()));
    body.append(data);
  }

  std::vector<std::string> calls;
  int64_t status = 0;
  Header header;
  std::string body;
};

class BodyWriterResponder final : public RecordingResponder, public platform::SchemeBodyWriter {
 public:
  wisp::Status WriteBody(std::string_view data) override {
    calls.push_back("body:" + std::to_string(data.size()));
    body.append(data);
    return {};
  }
};

}  // namespace wisp::testing_pages
