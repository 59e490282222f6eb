// The installation identifiers that the installer web requests carry: the
// computer identifier, kept once per machine as "SaveData" under
// HKEY_LOCAL_MACHINE, and the seat identifier, kept once per user as "s"
// under HKEY_CURRENT_USER, both in the key "Software\<company>\".
//
// An identifier is a random (version 4) UUID in its 36-character lower-case
// text form. It is created on first use and stored disguised, so that the
// value does not read as an identifier; reading removes the disguise.
//
// Registry failures are silent: a value that cannot be read counts as
// missing and is replaced by a new identifier, a failed write leaves
// nothing stored, and the caller always receives an identifier (a computer
// identifier that cannot be stored, for want of the rights to write below
// HKEY_LOCAL_MACHINE, is a new one on every run).
//
// Thread safety: any thread may call; two processes creating the same
// identifier at once may each return their own, the later write staying.
#ifndef VOREZUZ_INSTALLATIONIDS_H_
#define VOREZUZ_INSTALLATIONIDS_H_

#include <cstddef>
#include <string>

namespace vorezuz {

// The size of the buffer an identifier is read into: at most 255
// characters and the terminating zero.
constexpr std::size_t kIdBufferSize = 256;

// The computer identifier (read, or created and stored).
std::string GetComputerID();
// The identifier the installer jobs send as "compid": GetComputerID().
std::string ComputerID();
// The seat identifier (read, or created and stored).
std::string GetSeatID();

// Read value `name` of `key` into `buffer` as narrow text. True when the key
// opened, the value was read and the key closed. Whatever the result, the
// buffer holds a zero-terminated text afterwards; it is empty unless the
// value is a REG_SZ whose text, with its terminator, fits the buffer. The
// machine form reads the 32-bit registry view.
bool ReadLocalMachineString(const std::string& key, const std::string& name,
                            char (&buffer)[kIdBufferSize]);
bool ReadCurrentUserString(const std::string& key, const std::string& name,
                           char (&buffer)[kIdBufferSize]);

// Store `text` as value `name` of `key`, a REG_SZ of the text's length plus
// its terminating zero, creating the key when it is missing. True when the
// value was set. The machine form writes the 32-bit registry view.
bool WriteLocalMachineString(const std::string& key, const std::string& name,
                             const std::string& text);
bool WriteCurrentUserString(const std::string& key, const std::string& name,
                            const std::string& text);

// The disguise of a stored identifier, in place on a zero-terminated text:
// every lower-case hexadecimal digit is replaced by another one through a
// fixed one-to-one table, other characters stay, and two fixed pairs of
// positions are exchanged (one in the first group of the identifier text,
// one in the last) where the text is long enough to hold them.
// RevealIdentifier undoes DisguiseIdentifier exactly.
void DisguiseIdentifier(char* text);
void RevealIdentifier(char* text);

// A new random identifier text: 36 lower-case characters, groups of 8, 4,
// 4, 4 and 12 hexadecimal digits joined by "-", version digit 4.
std::string NewIdentifierText();

}  // namespace vorezuz

#endif  // VOREZUZ_INSTALLATIONIDS_H_
