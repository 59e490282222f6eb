// Results of the external browser program (BrowserInput.h). A result object
// reads the XML result file of a request's session, deletes the result and
// request files, and keeps the answer in its members. The file's root
// element is named by the part of each key before its dot, its children
// carry the values: narrow members keep the file's UTF-8 text as it is,
// wide members are converted from UTF-8, numbers are decimal with "." as
// the decimal point (whatever the global locale), bools are "true",
// "false", 1 or 0.
//
// Each class reads its keys in a fixed order; a missing key or a value that
// does not convert ends the reading, and the members read before it keep
// their new values. Nothing logs; nothing throws.
//
// Threads: an object belongs to one thread at a time.
#ifndef WRENLIB_NET_BROWSERRESULT_H_
#define WRENLIB_NET_BROWSERRESULT_H_

#include <boost/property_tree/ptree.hpp>
#include <cstdint>
#include <string>

#include "Wrenlib/WrenlibExport.h"

namespace Wrenlib {
namespace Browser {

class BrowserInput;
namespace internal {
struct ResultAccess;
}  // namespace internal

class WRENLIB_API BrowserResultBase {
 public:
  // Processes the result of `request`: gives the focus back to its caller,
  // loads its result file (false, nothing deleted, when it cannot be read),
  // deletes the result and request files, parses the text and reads the
  // class's keys. False when the text is no well-formed XML or a key is
  // missing or does not convert, and when memory runs out.
  bool processResult(const BrowserInput& request);

 protected:
  // Reads the class's keys from the parsed file; throws the property tree's
  // errors (caught by processResult).
  virtual void processResult(const boost::property_tree::ptree& tree) = 0;

  friend struct internal::ResultAccess;

 public:
  // Declared after the key reading, which takes the first slot of the
  // table.
  virtual ~BrowserResultBase();
};

class WRENLIB_API WarehouseResult : public BrowserResultBase {
 public:
  using BrowserResultBase::processResult;

  std::string source;
  std::string url;
  std::wstring recentUrl;
  bool multipleDownload = false;
  // Whether the file or folder `downloaded` exists (after reading).
  bool exists = false;
  std::wstring downloaded;

 protected:
  void processResult(const boost::property_tree::ptree& tree) override;
};

class WRENLIB_API GoogleMapsResult : public BrowserResultBase {
 public:
  using BrowserResultBase::processResult;

  bool isSelected = false;
  double longitude = 0;
  double latitude = 0;
  int32_t zoom = 0;
  std::string maptype;
  std::string path;
  double trLatitude = 0;
  double trLongitude = 0;
  double blLatitude = 0;
  double blLongitude = 0;

 protected:
  void processResult(const boost::property_tree::ptree& tree) override;
};

class WRENLIB_API WebformResult : public BrowserResultBase {
 public:
  using BrowserResultBase::processResult;

  std::string url;
  bool closedByUser = false;

 protected:
  void processResult(const boost::property_tree::ptree& tree) override;
};

class WRENLIB_API TessaronWarehouseResult : public BrowserResultBase {
 public:
  using BrowserResultBase::processResult;

  bool exists = false;
  std::wstring downloaded;
  std::wstring recentUrl;

 protected:
  void processResult(const boost::property_tree::ptree& tree) override;
};

class WRENLIB_API ShowroomResult : public BrowserResultBase {
 public:
  using BrowserResultBase::processResult;

  bool exists = false;
  std::string url;
  std::wstring downloaded;

 protected:
  void processResult(const boost::property_tree::ptree& tree) override;
};

class WRENLIB_API ProjectStartResult : public BrowserResultBase {
 public:
  using BrowserResultBase::processResult;

  std::string action;
  std::string guid;

 protected:
  void processResult(const boost::property_tree::ptree& tree) override;
};

class WRENLIB_API GeneralResult : public BrowserResultBase {
 public:
  using BrowserResultBase::processResult;

  int32_t selectedButton = 0;

 protected:
  void processResult(const boost::property_tree::ptree& tree) override;
};

class WRENLIB_API AIRenderResult : public BrowserResultBase {
 public:
  using BrowserResultBase::processResult;

 protected:
  // Reads nothing.
  void processResult(const boost::property_tree::ptree& tree) override;
};

}  // namespace Browser
}  // namespace Wrenlib

#endif  // WRENLIB_NET_BROWSERRESULT_H_
