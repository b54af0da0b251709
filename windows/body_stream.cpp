/*
 * Implements the body stream as a reference-counted COM object over a shared pipe, together with a
 * process-wide set of live stream addresses guarded by one mutex. The constructor adds the object
 * to the set; the last Release removes it, releases the pipe, runs the cancel function and deletes
 * the object. QueryInterface answers E_UNEXPECTED for an address no longer in the set.
 * NewBodyStream builds the object and then aggregates the free-threaded marshaler into it. Read
 * waits at most one second on the constructing thread and passes zero milliseconds elsewhere.
 */
#include "windows/body_stream.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "windows/com.h"

namespace wisp::windows {

namespace {

constexpr GUID kIidUnknown = Guid("00000000-0000-0000-C000-000000000046");
constexpr GUID kIidSequentialStream = Guid("0C733A30-2A1C-11CE-ADE5-00AA0044773A");
constexpr GUID kIidStream = Guid("0000000C-0000-0000-C000-000000000046");
constexpr GUID kIidMarshal = Guid("00000003-0000-0000-C000-000000000046");
constexpr GUID kIidAgileObject = Guid("94EA2B94-E9CC-49E0-C0FF-EE64CA8F5B90");

constexpr auto kUIThreadReadTimeout = std::chrono::seconds(1);

// Live streams by address: a call on a stream that is gone is answered, not
// followed into freed memory.
std::mutex& RegistryMutex() {
  static std::mutex mu;
  return mu;
}
std::unordered_set<const void*>& Registry() {
  // Allocated and never freed, so the set is never destroyed and a stream released during program
  // exit still finds it.
  static auto* live = new std::unordered_set<const void*>();
  return *live;
}

class BodyStream final : public IStream {
 public:
  BodyStream(std::shared_ptr<Pipe> pipe, int64_t size, CancelFunc cancel)
      : pipe_(std::move(pipe)), size_(size), cancel_(std::move(cancel)), ui_thread_(std::this_thread::get_id()) {
    std::lock_guard lock(RegistryMutex());
    // Registered before the object is handed out, so every later call finds it live.
    Registry().insert(this);
  }

  HRESULT Init() {
    // Aggregated: the marshaler answers IMarshal for this object, so a proxy
    // is never made and the engine may read on whichever thread it likes.
    return Ole32().CoCreateFreeThreadedMarshaler(static_cast<IUnknown*>(this), &ftm_);
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    {
      std::lock_guard lock(RegistryMutex());
      // The out pointer is already cleared, so a caller that ignores the result still gets null.
      if (!Registry().contains(this)) return E_UNEXPECTED;
    }
    // IAgileObject adds no methods of its own, so the one IStream pointer answers every one of
    // these, each time with one more reference.
    if (riid == kIidUnknown || riid == kIidSequentialStream || riid == kIidStream || riid == kIidAgileObject) {
      AddRef();
      *out = static_cast<IStream*>(this);
      return S_OK;
    }
    // The marshaler's inner unknown hands out its own interface and reference; if Init failed,
    // ftm_ is null and the request falls through to E_NOINTERFACE.
    if (riid == kIidMarshal && ftm_) return ftm_->QueryInterface(riid, out);
    return E_NOINTERFACE;
  }

  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }

  ULONG STDMETHODCALLTYPE Release() override {
    // The decremented value is tested, not a second load, so only one thread sees zero and tears
    // down.
    ULONG left = --refs_;
    if (left != 0) return left;
    {
      std::lock_guard lock(RegistryMutex());
      Registry().erase(this);
    }
    // The engine let go: a writer still running stops, and the handler hears
    // that nobody wants the rest.
    pipe_->Release();
    if (cancel_) cancel_();
    if (ftm_) ftm_->Release();
    delete this;
    return 0;
  }

  HRESULT STDMETHODCALLTYPE Read(void* out, ULONG size, ULONG* read) override {
    if (read) *read = 0;
    // A null buffer is accepted only for a zero-byte read.
    if (!out && size > 0) return STG_E_INVALIDPOINTER;
    const bool on_ui_thread = std::this_thread::get_id() == ui_thread_;
    Pipe::ReadResult result =
        pipe_->Read(static_cast<char*>(out), size,
                    on_ui_thread ? std::chrono::duration_cast<std::chrono::milliseconds>(kUIThreadReadTimeout)
                                 : std::chrono::milliseconds(0));
    // The position grows by whatever was delivered, even on failure, so Seek reports the bytes
    // handed out so far.
    pos_ += result.count;
    if (read) *read = static_cast<ULONG>(result.count);
    if (!result.err) return S_OK;
    // The end of data gives S_FALSE with the bytes read: "abc" then Close, asking 8, gives 3 bytes
    // and S_FALSE.
    if (result.err->Is(ErrKind::kEOF)) return S_FALSE;
    // The timeout is told apart from other failures only by its error text.
    if (on_ui_thread && result.err->Text() == kNoDataInTimeText) UIThreadWaitedTooLong();
    // Bytes read before a failure are still reported as success: "ab" then Fail, asking 8, gives 2
    // bytes and S_OK.
    return result.count == 0 ? STG_E_READFAULT : S_OK;
  }

  HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG* written) override {
    if (written) *written = 0;
    return STG_E_ACCESSDENIED;
  }

  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override {
    // Forward-only: the engine may ask where it is, never go anywhere else.
    const uint64_t pos = pos_.load();
    // After 4 bytes read, CUR 0 and SET 4 pass; SET 0, CUR 1 and any END are refused.
    const bool stays = (origin == STREAM_SEEK_CUR && move.QuadPart == 0) ||
                       (origin == STREAM_SEEK_SET && move.QuadPart >= 0 && static_cast<uint64_t>(move.QuadPart) == pos);
    if (!stays) return STG_E_INVALIDFUNCTION;
    if (position) position->QuadPart = pos;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }

  HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override {
    // With no declared length (-1) this refuses before looking at the pointer.
    if (size_ < 0) return E_NOTIMPL;
    if (!stat) return STG_E_INVALIDPOINTER;
    *stat = {};
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = static_cast<ULONGLONG>(size_);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

 private:
  // Private, so the object can only be freed through the last Release.
  ~BodyStream() = default;

  // WebView2 read on the UI thread and the handler did not keep up. Waiting
  // longer would freeze the window, so this response breaks off.
  void UIThreadWaitedTooLong() {
    static std::once_flag logged;
    // Logged once per process, however many streams time out.
    std::call_once(logged, [] {
      std::fprintf(stderr,
                   "wisp: WebView2 reads custom scheme responses on the UI thread, which must not wait for a "
                   "handler: a response it waited for broke off\n");
    });
    // Failing the pipe makes the writer's next Write return this text; cancelling then ends the
    // request's context.
    pipe_->Fail(Error(std::string(kUIThreadReadText)));
    if (cancel_) cancel_();
  }

  // Starts at one: the reference NewBodyStream returns.
  std::atomic<ULONG> refs_{1};
  std::shared_ptr<Pipe> pipe_;
  const int64_t size_;
  std::atomic<uint64_t> pos_{0};
  // The aggregated marshaler's inner unknown, released on the last Release.
  IUnknown* ftm_ = nullptr;
  CancelFunc cancel_;
  const std::thread::id ui_thread_;
};

}  // namespace

Result<IStream*> NewBodyStream(std::shared_ptr<Pipe> pipe, int64_t size, CancelFunc cancel) {
  auto* stream = new BodyStream(std::move(pipe), size, std::move(cancel));
  if (HRESULT hr = stream->Init(); Failed(hr)) {
    Error err = HresultError("CoCreateFreeThreadedMarshaler", hr);
    // Dropping the only reference runs the full last-release path before the error is returned.
    stream->Release();
    return err;
  }
  return static_cast<IStream*>(stream);
}

size_t LiveBodyStreams() {
  std::lock_guard lock(RegistryMutex());
  return Registry().size();
}

}  // namespace wisp::windows
