#include "Wrenlib/Net/Firewall.h"

#include "Types/Base/internal/OrOnException.h"
#include "Types/DotNet/internal/BridgeObjects.h"
#include "Types/Platform/internal/Firewall.h"

namespace Wrenlib {
namespace Net {

namespace {

using namespace platform;
using TypesDll::DotNet::Bstr;
using TypesDll::DotNet::ComPtr;

// A copy of `text` for a call; false when it cannot be allocated.
bool MakeBstr(const wchar_t* text, Bstr& out) {
  *out.Out() = SysAllocString(text);
  return out.get() != nullptr;
}

// The manager's local policy's current profile.
HRESULT CurrentProfile(ComPtr<INetFwProfile>& profile) {
  ComPtr<INetFwMgr> manager;
  HRESULT hr =
      CoCreateInstance(CLSID_NetFwMgr, nullptr, CLSCTX_INPROC_SERVER, IID_INetFwMgr, manager.Out());
  if (FAILED(hr)) return hr;
  ComPtr<INetFwPolicy> policy;
  hr = manager->get_LocalPolicy(reinterpret_cast<INetFwPolicy**>(policy.Out()));
  if (FAILED(hr)) return hr;
  if (!policy) return E_POINTER;
  hr = policy->get_CurrentProfile(reinterpret_cast<INetFwProfile**>(profile.Out()));
  if (SUCCEEDED(hr) && !profile) return E_POINTER;
  return hr;
}

HRESULT Applications(INetFwProfile* profile, ComPtr<INetFwAuthorizedApplications>& applications) {
  const HRESULT hr = profile->get_AuthorizedApplications(
      reinterpret_cast<INetFwAuthorizedApplications**>(applications.Out()));
  if (SUCCEEDED(hr) && !applications) return E_POINTER;
  return hr;
}

// Whether the entry of `imagePath` exists and is enabled. A missing entry is
// no failure: it is not enabled.
HRESULT IsEnabled(INetFwProfile* profile, const wchar_t* imagePath, bool& enabled) {
  enabled = false;
  ComPtr<INetFwAuthorizedApplications> applications;
  HRESULT hr = Applications(profile, applications);
  if (FAILED(hr)) return hr;
  Bstr path;
  if (!MakeBstr(imagePath, path)) return E_OUTOFMEMORY;
  ComPtr<INetFwAuthorizedApplication> application;
  if (FAILED(applications->Item(
          path.get(), reinterpret_cast<INetFwAuthorizedApplication**>(application.Out()))) ||
      !application) {
    return S_OK;
  }
  VARIANT_BOOL value = VARIANT_FALSE;
  hr = application->get_Enabled(&value);
  if (FAILED(hr)) return hr;
  enabled = value == VARIANT_TRUE;
  return S_OK;
}

HRESULT Add(INetFwProfile* profile, const wchar_t* imagePath, const wchar_t* name) {
  bool enabled = false;
  HRESULT hr = IsEnabled(profile, imagePath, enabled);
  if (FAILED(hr) || enabled) return hr;
  ComPtr<INetFwAuthorizedApplications> applications;
  hr = Applications(profile, applications);
  if (FAILED(hr)) return hr;
  ComPtr<INetFwAuthorizedApplication> application;
  hr = CoCreateInstance(CLSID_NetFwAuthorizedApplication, nullptr, CLSCTX_INPROC_SERVER,
                        IID_INetFwAuthorizedApplication, application.Out());
  if (FAILED(hr)) return hr;
  Bstr path;
  Bstr display;
  if (!MakeBstr(imagePath, path) || !MakeBstr(name, display)) return E_OUTOFMEMORY;
  hr = application->put_ProcessImageFileName(path.get());
  if (FAILED(hr)) return hr;
  hr = application->put_Name(display.get());
  if (FAILED(hr)) return hr;
  return applications->Add(application.get());
}

bool AddWithCom(const wchar_t* imagePath, const wchar_t* name) {
  ComPtr<INetFwProfile> profile;
  if (FAILED(CurrentProfile(profile))) return false;
  bool enabled = false;
  // A failure here only means the program is not known to be enabled.
  if (SUCCEEDED(IsEnabled(profile.get(), imagePath, enabled)) && enabled) return true;
  return SUCCEEDED(Add(profile.get(), imagePath, name));
}

}  // namespace

bool addToFirewallCollectionList(const wchar_t* imagePath, const wchar_t* name) {
  if (imagePath == nullptr || *imagePath == L'\0' || name == nullptr || *name == L'\0') {
    return false;
  }
  const HRESULT initialised = CoInitialize(nullptr);
  // Every failure is a false result, an exception of the objects included;
  // COM is uninitialised on every path.
  const bool result =
      TypesDll::internal::OrOnException(false, [&] { return AddWithCom(imagePath, name); });
  if (SUCCEEDED(initialised)) CoUninitialize();
  return result;
}

}  // namespace Net
}  // namespace Wrenlib
