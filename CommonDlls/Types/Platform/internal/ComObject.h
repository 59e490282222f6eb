// Internal to Types and its tests: a base for objects that providers make
// (Com.h), and the seams that count such objects and make BSTR allocations
// fail. The base gives reference counting,
// QueryInterface for IUnknown, IDispatch and the one interface of the
// object, and IDispatch slots that answer E_NOTIMPL. A class derives from
// ComObject<Interface>, implements the interface's own methods and is made
// with new; its last Release deletes it.
//
// Thread safety: the reference count is atomic; everything else is the
// derived class's affair.
#ifndef TYPES_PLATFORM_INTERNAL_COMOBJECT_H_
#define TYPES_PLATFORM_INTERNAL_COMOBJECT_H_

#include <atomic>

#include "Types/Platform/Com.h"

namespace platform {

// For tests: the next `count` BSTR allocations succeed and the ones after
// fail, until called again; a negative count lets every allocation succeed.
void FailBstrAllocationsAfterForTesting(int count);

// The number of objects made through ComObject that are still alive. For
// tests that check every object is released.
long LiveComObjects();

namespace detail {
// Counts one object made (1) or destroyed (-1).
void CountComObject(int delta);
}  // namespace detail

template <class Interface>
class ComObject : public Interface {
 public:
  // `iid` is the identifier the object answers for Interface.
  explicit ComObject(const IID& iid) : iid_(iid) { detail::CountComObject(1); }
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == iid_) {
      *object = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, void**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(const IID&, OLECHAR**, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, const IID&, LCID, WORD, void*, void*, void*, UINT*) override {
    return E_NOTIMPL;
  }

 protected:
  // Virtual here, below the interface, so it takes no slot of the interface.
  virtual ~ComObject() { detail::CountComObject(-1); }

 private:
  IID iid_;
  std::atomic<ULONG> references_{1};
};

}  // namespace platform

#endif  // TYPES_PLATFORM_INTERNAL_COMOBJECT_H_
