#include "Wrenlib/Crypt/Sha1.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <new>
#include <stdexcept>

#include "Types/Base/internal/FillOnFirstUse.h"

namespace Wrenlib {
namespace Crypt {
namespace Sha1 {
namespace {

constexpr size_t kDigestSize = 20;

// Contexts of finished digests, kept for the next digests of any thread so
// that a short text costs no allocation: a few slots, taken and given back
// with one atomic step each, without a lock. A digest that finds no context
// kept makes one; one given back to full slots is freed. Nothing is kept per
// thread: a thread's first digest registers nothing with the C library
// (whose registration of a thread's clean-up ends the process when memory
// runs out) and a thread leaves nothing to free when it ends. Constant-
// initialised and never destroyed: at exit the crypto library may have
// ended itself before this library's static destructors run, and a context
// freed then would reach into what it freed. The kept contexts go with the
// process (or, a few hundred bytes, with an unloaded library).
class ContextPool {
 public:
  constexpr ContextPool() = default;
  ContextPool(const ContextPool&) = delete;
  ContextPool& operator=(const ContextPool&) = delete;

  // A kept context, or a new one; null when none can be made.
  EVP_MD_CTX* Take() {
    for (std::atomic<EVP_MD_CTX*>& slot : slots_) {
      if (EVP_MD_CTX* const context = slot.exchange(nullptr, std::memory_order_acquire)) {
        return context;
      }
    }
    return EVP_MD_CTX_new();
  }
  void GiveBack(EVP_MD_CTX* context) {
    for (std::atomic<EVP_MD_CTX*>& slot : slots_) {
      EVP_MD_CTX* empty = nullptr;
      if (slot.compare_exchange_strong(empty, context, std::memory_order_release,
                                       std::memory_order_relaxed)) {
        return;
      }
    }
    EVP_MD_CTX_free(context);
  }

 private:
  std::atomic<EVP_MD_CTX*> slots_[8] = {};
};

ContextPool contexts;

// A context taken from the pool for one digest: given back when the digest
// is done, freed when it failed part way.
class Borrowed {
 public:
  Borrowed() : context_(contexts.Take()) {}
  ~Borrowed() {
    if (context_ == nullptr) return;
    if (done_) {
      contexts.GiveBack(context_);
    } else {
      EVP_MD_CTX_free(context_);
    }
  }
  Borrowed(const Borrowed&) = delete;
  Borrowed& operator=(const Borrowed&) = delete;

  EVP_MD_CTX* get() const { return context_; }
  void Done() { done_ = true; }

 private:
  EVP_MD_CTX* const context_;
  bool done_ = false;
};

// Whether OpenSSL's error queue on this thread says that it ran out of
// memory. Empties the queue.
bool OpenSslRanOutOfMemory() {
  bool ran_out = false;
  while (const unsigned long error = ERR_get_error()) {
    if (ERR_GET_REASON(error) == ERR_R_MALLOC_FAILURE) ran_out = true;
  }
  return ran_out;
}

// SHA-1 as OpenSSL gives it, looked up once per process; null when the
// look-up failed, which is tried again at the next digest. A look-up that
// failed because memory ran out raises std::bad_alloc, and is tried again
// as well. The look-up leaves nothing on the thread's error queue.
const EVP_MD* Algorithm() {
  static TypesDll::internal::SetUpOnFirstUse<EVP_MD*> algorithm;
  return algorithm.Get([] {
    ERR_clear_error();  // so that the queue holds only what the look-up reports
    EVP_MD* const found = EVP_MD_fetch(nullptr, "SHA1", nullptr);
    if (OpenSslRanOutOfMemory() && found == nullptr) throw std::bad_alloc();
    return found;
  });
}

// The 20 digest bytes. The algorithm is kept for the process, the context
// is borrowed from the pool.
void Digest(const std::string& bytes, unsigned char (&digest)[kDigestSize]) {
  const EVP_MD* const algorithm = Algorithm();
  if (algorithm == nullptr) throw std::runtime_error("SHA-1 is not available");
  Borrowed context;
  // A context is one allocation and nothing else.
  if (context.get() == nullptr) throw std::bad_alloc();
  // With the algorithm at hand and a context made, a step fails only for
  // want of the memory the digest's state needs.
  unsigned int size = 0;
  if (EVP_DigestInit_ex(context.get(), algorithm, nullptr) != 1 ||
      EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1 ||
      EVP_DigestFinal_ex(context.get(), digest, &size) != 1) {
    throw std::bad_alloc();
  }
  if (size != kDigestSize) throw std::runtime_error("SHA-1 gave a digest of another size");
  context.Done();
}

}  // namespace

std::string get(const std::string& bytes) {
  if (bytes.empty()) return std::string();
  unsigned char digest[kDigestSize];
  Digest(bytes, digest);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text(2 * kDigestSize, '\0');
  for (size_t i = 0; i < kDigestSize; ++i) {
    text[2 * i] = kHex[digest[i] >> 4];
    text[2 * i + 1] = kHex[digest[i] & 15];
  }
  return text;
}

std::string getTessaronFormat(const std::string& bytes) {
  if (bytes.empty()) return std::string();
  unsigned char digest[kDigestSize];
  Digest(bytes, digest);
  uint32_t words[5];
  for (int w = 0; w < 5; ++w) {
    const unsigned char* b = digest + 4 * w;
    words[w] =
        uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
  }
  char text[5 * 8 + 1];
  std::snprintf(text, sizeof text, "%x%x%x%x%x", words[0], words[1], words[2], words[3], words[4]);
  return text;
}

}  // namespace Sha1
}  // namespace Crypt
}  // namespace Wrenlib
