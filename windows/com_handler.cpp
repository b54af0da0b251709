#include "windows/com_handler.h"

#include <memory>

#include "windows/com.h"
#include "windows/live_objects.h"

namespace wisp::windows {
namespace {

struct Handler;

// The four entries every handler interface starts with, in their order.
struct HandlerTable {
  HRESULT(STDMETHODCALLTYPE* QueryInterface)(Handler* self, REFIID iid, void** out);
  ULONG(STDMETHODCALLTYPE* AddRef)(Handler* self);
  ULONG(STDMETHODCALLTYPE* Release)(Handler* self);
  HRESULT(STDMETHODCALLTYPE* Invoke)(Handler* self, void* a, void* b);
};

struct Handler {
  const HandlerTable* table;  // first: COM reads the entries through it
  LONG refs = 1;
  // Shared so that Invoke can run it outside the lock while Release drops the object.
  std::shared_ptr<HandlerFn> fn;
};

LiveObjects<Handler>& Live() { return LiveObjects<Handler>::Get(); }

// Interfaces that would let COM move the object to another apartment.
constexpr GUID kIidMarshal = Guid("00000003-0000-0000-C000-000000000046");
constexpr GUID kIidAgileObject = Guid("94EA2B94-E9CC-49E0-C0FF-EE64CA8F5B90");
constexpr GUID kIidNoMarshal = Guid("ECC8691B-C1DB-4DC0-855E-65F6C551AF49");

HRESULT STDMETHODCALLTYPE HandlerQueryInterface(Handler* self, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualGUID(iid, kIidMarshal) || IsEqualGUID(iid, kIidAgileObject) || IsEqualGUID(iid, kIidNoMarshal)) {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  Live().AddRef(self);
  *out = self;
  return S_OK;
}

ULONG STDMETHODCALLTYPE HandlerAddRef(Handler* self) { return Live().AddRef(self); }

// The function's captures may release other handlers: Release destroys outside the lock.
ULONG STDMETHODCALLTYPE HandlerRelease(Handler* self) { return Live().Release(self); }

HRESULT STDMETHODCALLTYPE HandlerInvoke(Handler* self, void* a, void* b) {
  std::shared_ptr<HandlerFn> fn;
  if (!Live().Read(self, [&](const Handler& h) { fn = h.fn; })) return S_OK;
  if (!fn || !*fn) return S_OK;
  return (*fn)(a, b);
}

constexpr HandlerTable kTable = {HandlerQueryInterface, HandlerAddRef, HandlerRelease, HandlerInvoke};

}  // namespace

IUnknown* NewHandler(HandlerFn fn) {
  auto handler = std::make_unique<Handler>();
  handler->table = &kTable;
  handler->fn = std::make_shared<HandlerFn>(std::move(fn));
  Handler* raw = Live().Add(std::move(handler));
  // The object's first member points at four entries in IUnknown's order,
  // which is all an IUnknown* is.
  return reinterpret_cast<IUnknown*>(raw);
}

size_t LiveHandlers() { return Live().Size(); }

}  // namespace wisp::windows
