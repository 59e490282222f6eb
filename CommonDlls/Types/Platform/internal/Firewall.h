// The firewall's list of authorised applications as component objects
// (Com.h): the firewall manager, its local policy, the current profile, the
// profile's collection of authorised applications and one application.
//
// No firewall component exists on this system: CoCreateInstance of either
// class answers REGDB_E_CLASSNOTREG unless a test registered a provider, so
// whoever asks finds the firewall unavailable. Only the methods the system
// calls are declared; each answers a status code and hands out objects that
// hold one reference each, which the caller releases.
#ifndef TYPES_PLATFORM_INTERNAL_FIREWALL_H_
#define TYPES_PLATFORM_INTERNAL_FIREWALL_H_

#include "Types/Platform/Com.h"

namespace platform {

constexpr CLSID CLSID_NetFwMgr = GuidFromRegistryText("{304CE942-6E39-40D8-943A-B913C40C9CD4}");
constexpr IID IID_INetFwMgr = GuidFromRegistryText("{F7898AF5-CAC4-4632-A2EC-DA06E5111AF2}");
constexpr CLSID CLSID_NetFwAuthorizedApplication =
    GuidFromRegistryText("{EC9846B3-2762-4A6B-A214-6ACB603462D2}");
constexpr IID IID_INetFwAuthorizedApplication =
    GuidFromRegistryText("{B5E64FFA-C2C5-444E-A301-FB5E00018050}");

// One program on the list: its image path, display name and whether the
// rule is enabled.
class INetFwAuthorizedApplication : public IDispatch {
 public:
  virtual HRESULT put_Name(BSTR name) = 0;
  virtual HRESULT put_ProcessImageFileName(BSTR imagePath) = 0;
  virtual HRESULT get_Enabled(VARIANT_BOOL* enabled) = 0;

 protected:
  ~INetFwAuthorizedApplication() = default;
};

// The authorised applications of a profile, by image path.
class INetFwAuthorizedApplications : public IDispatch {
 public:
  virtual HRESULT Add(INetFwAuthorizedApplication* application) = 0;
  // The entry of `imagePath`; a failing code when there is none.
  virtual HRESULT Item(BSTR imagePath, INetFwAuthorizedApplication** application) = 0;

 protected:
  ~INetFwAuthorizedApplications() = default;
};

class INetFwProfile : public IDispatch {
 public:
  virtual HRESULT get_AuthorizedApplications(INetFwAuthorizedApplications** applications) = 0;

 protected:
  ~INetFwProfile() = default;
};

class INetFwPolicy : public IDispatch {
 public:
  virtual HRESULT get_CurrentProfile(INetFwProfile** profile) = 0;

 protected:
  ~INetFwPolicy() = default;
};

class INetFwMgr : public IDispatch {
 public:
  virtual HRESULT get_LocalPolicy(INetFwPolicy** policy) = 0;

 protected:
  ~INetFwMgr() = default;
};

}  // namespace platform

#endif  // TYPES_PLATFORM_INTERNAL_FIREWALL_H_
