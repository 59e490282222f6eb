// TypesDll::Recorder::CommandHistory: the process-wide history of what the
// user did in the host (command lines with the lines typed into them,
// element selections and check items), each with the host's location and
// the seconds since the previous record. The history is replayed step by
// step or at the recorded pace through function objects the host supplies,
// and it is shown as JSON (getState, getList).
//
// Creation in get() is guarded; everything else runs unlocked on the host's
// user-interface thread. Exceptions of the host's hooks reach the caller.
#ifndef TYPES_ELEMENTS_COMMANDHISTORY_H_
#define TYPES_ELEMENTS_COMMANDHISTORY_H_

#include <boost/property_tree/ptree_fwd.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Types/Elements/StreamForward.h"
#include "Types/TypesExport.h"

namespace TypesDll {
namespace Recorder {

class TYPES_API CommandHistory {
 public:
  // One record. Records are always owned through shared pointers made for
  // their exact class, so the destructor need not be virtual.
  class TYPES_API Command {
   public:
    enum Type : std::int32_t { eCommand = 0, eSelection = 1, eCheckItem = 2 };

    // The host's location when the record was made.
    struct Location {
      std::int32_t metFileID = 0;
      std::string buildingID;
      std::string floorID;
      double Crt[4] = {0, 0, 0, 0};  // B point x, y; T point x, y
      double Cursor[3] = {0, 0, 0};
      bool ShiftDown = false;
      double FixDirection = 0;
    };

    Command() = default;
    ~Command() = default;
    Command(const Command&) = default;
    Command& operator=(const Command&) = default;

    // Removes every argument line and sets break and active to false.
    virtual void clear();
    // Puts the record under "cmd.<number>" of tree (see getList).
    virtual void toTree(boost::property_tree::wptree& tree, std::size_t number) const;
    // "cmd", "sel" or "chk".
    virtual std::wstring getTypeName() const;

    void push_back(const std::string& line) { m_arguments.push_back(line); }

    // The stream form (defined with the stream code). toStream writes the
    // record by the object's real class: the base records, then a
    // selection's or a check item's own. fromStream clears the record and
    // reads it; records that belong to another class are ignored. Always
    // true.
    Wrenlib::TML::Stream toStream() const;
    bool fromStream(const Wrenlib::TML::Stream& stream);

    Type m_type = eCommand;
    std::vector<std::string> m_arguments;
    bool m_break = false;  // shown and stored; no operation here reads it
    bool m_active = true;  // the same
    Location m_location;
    std::int64_t m_time = 0;  // seconds since the previous record

   protected:
    explicit Command(Type type) : m_type(type) {}
    // Appends the base records (type to time).
    void toStream(Wrenlib::TML::Stream& stream) const;
  };

  class TYPES_API Selection : public Command {
   public:
    Selection() : Command(eSelection) {}
    void clear() override;
    void toTree(boost::property_tree::wptree& tree, std::size_t number) const override;
    std::wstring getTypeName() const override;
    using Command::toStream;
    // Appends one "s" record per element number, ascending.
    void toStream(Wrenlib::TML::Stream& stream) const;

    std::set<std::int32_t> m_ids;
  };

  class TYPES_API CheckItem : public Command {
   public:
    CheckItem() : Command(eCheckItem) {}
    // Empties the saved data too; id, result and message stay.
    void clear() override;
    void toTree(boost::property_tree::wptree& tree, std::size_t number) const override;
    std::wstring getTypeName() const override;
    using Command::toStream;
    // Appends the element number and, when there is one, the saved data.
    void toStream(Wrenlib::TML::Stream& stream) const;

    // When s_fnSaveData is set: calls it with a copy of elementID, flags and
    // the saved data, then keeps the id the hook leaves. Its result is unused.
    void saveProperties(std::int32_t elementID, std::size_t flags);
    // False without s_fnCheckData; else its result for element id 0 and text.
    bool checkProperties(std::string& text) const;

    std::int32_t m_elementID = 0;
    std::string m_data;
    bool m_checkResult = false;
    std::string m_message;

    static std::function<bool(int&, std::size_t, std::string&)> s_fnSaveData;
    static std::function<bool(int, std::string&)> s_fnCheckData;
  };

  // Results of the replay operations.
  enum eErrors : std::int32_t {
    eDone = 0,  // also when the needed hook is empty
    eNotEnabled = 1,
    eEmpty = 2,
    eNoNextRecord = 3,
    eNoNextArgument = 4,
    eRecording = 5,
    eWrongState = 6
  };

  // Replay states.
  enum State : std::int32_t { eIdle = 0, eStepping = 1, eRunning = 2 };

  using ApplyCommand = std::function<void(const std::string&)>;
  using LoadLocation = std::function<void(Command::Location&)>;
  using ApplyLocation = std::function<void(const Command::Location&)>;
  using ApplySelection = std::function<void(const std::set<std::int32_t>&)>;

  static ApplyCommand s_fnApplyCommand;
  static LoadLocation s_fnLoadLocation;
  static ApplyLocation s_fnApplyLocation;
  static ApplySelection s_fnApplySelection;

  // The process-wide recorder, created on the first call.
  static CommandHistory& get();
  // Stores copies of the four hooks (the CheckItem hooks are set directly).
  static void init(const ApplyCommand& applyCommand, const LoadLocation& loadLocation,
                   const ApplyLocation& applyLocation, const ApplySelection& applySelection);

  // start true removes every record and starts recording; false ends a
  // recording and keeps the records. Both enable the recorder.
  void record(bool start);
  // Prepares replay: enabled, not recording, indexes 0, idle.
  void play();
  // Disables the recorder and resets the replay; removes the records unless
  // keepRecords.
  void clear(bool keepRecords);

  void addCommand(const std::string& line);
  void addSelection(const std::set<std::int32_t>& ids);
  void addCheckItem(std::int32_t elementID);
  void recall(bool on);

  eErrors run();
  eErrors next();
  std::string getNext();
  bool hasNext(Command::Type* type) const;
  bool hasNextArgument() const;
  // In the running state, waits (polling every 100 ms) until the following
  // record's time has passed since the last record was released.
  bool hasNextToRun(Command::Type* type) const;

  std::string getState();
  std::string getList();

  // The history's stream form (defined with the stream code): the text
  // member, then a type record and a command record per record. fromStream
  // removes every record first (clear(false)); always true.
  Wrenlib::TML::Stream toStream() const;
  bool fromStream(const Wrenlib::TML::Stream& stream);
  // Replaces the history with the file's records. The records are removed
  // first, also when the file cannot be read; false only then.
  bool load(const std::wstring& path);
  // Writes the stream form as the whole file (an empty history with an
  // empty text member gives an empty file), creating the folders up to the
  // path's last backslash first. False for an empty path or when not every
  // byte was written.
  bool save(const std::wstring& path) const;

  std::vector<std::shared_ptr<Command>> m_records;
  bool m_recall = false;
  bool m_enabled = false;
  bool m_recording = false;
  std::int32_t m_state = eIdle;
  std::uint64_t m_playIndex = 0;
  std::uint64_t m_argumentIndex = 0;
  std::string m_text;  // kept by the file form; unused here

 protected:
  eErrors nextArgument(std::string* output);
  bool isRecordCommand(const std::string& line) const;

 private:
  void resetReplay();
  void addRecord(const std::shared_ptr<Command>& record);
  bool followingRecord(Command::Type* type) const;
};

namespace detail {
// The clock of record timing and paced replay: seconds since 1970 and a
// sleep. Tests replace it; reset puts back the system clock and forgets the
// last-record and last-run times.
struct RecorderClock {
  std::function<std::int64_t()> now;
  std::function<void(std::chrono::milliseconds)> sleep;
};
TYPES_API void SetRecorderClock(const RecorderClock& clock);
TYPES_API void ResetRecorderClock();
}  // namespace detail

}  // namespace Recorder
}  // namespace TypesDll

#endif  // TYPES_ELEMENTS_COMMANDHISTORY_H_
