#include "support/FakeHost.h"

#include "Types/Elements/LightingPlan.h"
#include "Types/Elements/Openers.h"
#include "Types/MEP/SystemTypes.h"

namespace tessaron_test {

FakeHost& FakeHost::Get() {
  static FakeHost host;
  return host;
}

void FakeHost::Reset() {
  std::lock_guard<std::mutex> guard(lock_);
  calls_.clear();
  answers_.clear();
  last_object_ = nullptr;
}

void FakeHost::Record(const std::string& call, const void* object) {
  std::lock_guard<std::mutex> guard(lock_);
  calls_.push_back(call);
  last_object_ = object;
}

std::vector<std::string> FakeHost::Calls() const {
  std::lock_guard<std::mutex> guard(lock_);
  return calls_;
}

const void* FakeHost::LastObject() const {
  std::lock_guard<std::mutex> guard(lock_);
  return last_object_;
}

void FakeHost::SetAnswer(const std::string& hook, bool answer) {
  std::lock_guard<std::mutex> guard(lock_);
  answers_[hook] = answer;
}

bool FakeHost::Answer(const std::string& hook, bool fallback) const {
  std::lock_guard<std::mutex> guard(lock_);
  const auto it = answers_.find(hook);
  return it == answers_.end() ? fallback : it->second;
}

namespace {

using TypesDll::LightingPlan::ConnectorElementList;
using TypesDll::Openers::OpenerElementList;

// Records the call and gives the table's answer for it.
bool Call(const char* hook, int id, const void* object) {
  FakeHost& host = FakeHost::Get();
  host.Record(std::string(hook) + " " + std::to_string(id), object);
  return host.Answer(hook);
}

}  // namespace

ElementStorageHooks::ElementStorageHooks() {
  FakeHost::Get().Reset();
  ConnectorElementList::_fnLoadConnectorElementList = [](int id, ConnectorElementList& list) {
    return Call("LoadConnectorElementList", id, &list);
  };
  ConnectorElementList::_fnLoadConnectorElementPars = [](int id, ConnectorElementList& list) {
    return Call("LoadConnectorElementPars", id, &list);
  };
  ConnectorElementList::_fnSaveConnectorElementList = [](int id, const ConnectorElementList& list) {
    return Call("SaveConnectorElementList", id, &list);
  };
  ConnectorElementList::_fnSaveConnectorElementPars = [](int id, const ConnectorElementList& list) {
    Call("SaveConnectorElementPars", id, &list);
  };
  OpenerElementList::_fnLoadOpenerElementPars = [](int id, OpenerElementList& list) {
    return Call("LoadOpenerElementPars", id, &list);
  };
  OpenerElementList::_fnSaveOpenerElementPars = [](int id, const OpenerElementList& list) {
    return Call("SaveOpenerElementPars", id, &list);
  };
}

ElementStorageHooks::~ElementStorageHooks() {
  ConnectorElementList::_fnLoadConnectorElementList = nullptr;
  ConnectorElementList::_fnLoadConnectorElementPars = nullptr;
  ConnectorElementList::_fnSaveConnectorElementList = nullptr;
  ConnectorElementList::_fnSaveConnectorElementPars = nullptr;
  OpenerElementList::_fnLoadOpenerElementPars = nullptr;
  OpenerElementList::_fnSaveOpenerElementPars = nullptr;
  FakeHost::Get().Reset();
}

SystemTypeNameHooks::SystemTypeNameHooks() {
  using TypesDll::MEP::SystemTypes;
  FakeHost::Get().Reset();
  SystemTypes::_fnGetDomainName = [](TypesDll::MEP::Domain domain) {
    FakeHost::Get().Record("GetDomainName " + std::to_string(domain));
    return L"domain " + std::to_wstring(domain);
  };
  SystemTypes::_fnGetProfileTypeName = [](TypesDll::MEP::ProfileType profile) {
    FakeHost::Get().Record("GetProfileTypeName " + std::to_string(profile));
    return L"profile " + std::to_wstring(profile);
  };
}

SystemTypeNameHooks::~SystemTypeNameHooks() {
  TypesDll::MEP::SystemTypes::_fnGetDomainName = nullptr;
  TypesDll::MEP::SystemTypes::_fnGetProfileTypeName = nullptr;
  FakeHost::Get().Reset();
}

}  // namespace tessaron_test
