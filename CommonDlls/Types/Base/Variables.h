// Small value templates for user settings: a value with a default, a value
// kept between a minimum and a maximum, and such a clamped value kept as a
// number below the host's registry root in the key "Interface", so that it
// survives a restart of the program.
//
// T is an integer type the registry's numeric templates take (32-bit or
// 64-bit integers, bool); Types instantiates and exports the int forms.
//
// Threads: a value is used by one thread at a time. The registry-backed
// form reads its stored number on the first get and keeps it; a value
// written meanwhile by another instance is not seen again.
//
// Failure: nothing throws. A registry value that cannot be read gives the
// default; a failed write keeps the new value in memory only. A read that
// gets no answer (a busy store, no descriptor free) gives the default to
// that get alone and keeps nothing: the next get reads again.
#ifndef TYPES_BASE_VARIABLES_H_
#define TYPES_BASE_VARIABLES_H_

#include <cstdint>
#include <string>
#include <utility>

#include "Types/Base/Registry.h"
#include "Types/TypesExport.h"

namespace TypesDll {
namespace Variables {

// A value with a default: get gives the default until set is called.
template <typename T>
class TYPES_API Value {
 public:
  explicit Value(const T& defaultValue)
      : defaultValue_(defaultValue), isSet_(false), value_(defaultValue) {}

  virtual void set(const T& v) {
    isSet_ = true;
    value_ = v;
  }
  virtual T get() const { return isSet_ ? value_ : defaultValue_; }

  virtual ~Value() = default;

 protected:
  T defaultValue_;
  // Mutable so that a derived get may fill the value on first use.
  mutable bool isSet_;
  mutable T value_;
};

// A value that set keeps between `minimum` and `maximum`: below the minimum
// it becomes the minimum, above the maximum the maximum. The default is
// taken as given.
template <typename T>
class TYPES_API MinMaxValue : public Value<T> {
 public:
  MinMaxValue(const T& defaultValue, const T& minimum, const T& maximum)
      : Value<T>(defaultValue), minimum_(minimum), maximum_(maximum) {}

  void set(const T& v) override { Value<T>::set(Clamp(v)); }

 protected:
  T Clamp(const T& v) const {
    if (v < minimum_) return minimum_;
    if (maximum_ < v) return maximum_;
    return v;
  }

  T minimum_;
  T maximum_;
};

// A clamped value stored as value `name` of HKEY_CURRENT_USER\<registry
// root>Interface (the root the host set with
// TypesDll::Registry::setRegistryRoot), in the 64-bit view.
//
// get reads the stored number once, on the first call before any set (as
// Registry::ReadValue reads it); a missing key or value gives the default,
// and so does a read without an answer, for that call alone. The stored
// number is taken as it is, also outside the bounds: only set clamps. set
// clamps, keeps the value and writes it (REG_DWORD for 32-bit numbers),
// creating the key when it does not exist.
template <typename T>
class TYPES_API MinMaxValueReg : public MinMaxValue<T> {
 public:
  MinMaxValueReg(std::string name, const T& defaultValue, const T& minimum, const T& maximum)
      : MinMaxValue<T>(defaultValue, minimum, maximum), name_(std::move(name)) {}

  void set(const T& v) override {
    MinMaxValue<T>::set(v);
    Registry::WriteValue<T>(KeyName(), name_, this->value_, Registry::getRegSamModifier());
  }

  T get() const override {
    if (!this->isSet_) {
      int64_t number = 0;
      bool eightBytes = false;
      const platform::LONG status =
          Registry::internal::ReadNumberStatus(platform::HKEY_CURRENT_USER, KeyName(), name_,
                                               Registry::getRegSamModifier(), &number, &eightBytes);
      if (!Registry::internal::IsNumberAnswer(status)) return this->defaultValue_;
      this->value_ = status == platform::ERROR_SUCCESS
                         ? Registry::internal::FromNumber<T>(number, eightBytes)
                         : this->defaultValue_;
      this->isSet_ = true;
    }
    return this->value_;
  }

  // The key that holds the registry-backed values: the registry root
  // followed by "Interface".
  static std::string KeyName() { return Registry::makeSubKeyVersionSpecific("Interface"); }

 private:
  std::string name_;
};

extern template class Value<int>;
extern template class MinMaxValue<int>;
extern template class MinMaxValueReg<int>;

}  // namespace Variables
}  // namespace TypesDll

#endif  // TYPES_BASE_VARIABLES_H_
