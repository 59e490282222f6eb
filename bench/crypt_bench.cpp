// Checksums, digests and Base64 beside the libraries a user would pick, on
// 64 B, 1 KiB and 1 MiB of random bytes, in bytes per second:
//   - CRC-32 with the byte sum (one Single memory piece) beside zlib's crc32
//     alone, which computes the CRC and no sum;
//   - Base64 encode beside OpenSSL's EVP_EncodeBlock into a sized string;
//   - the lenient Base64 decode beside OpenSSL's EVP_DecodeBlock (strict,
//     but the same work on valid text) into a sized string;
//   - SHA-1 as 40 hexadecimal digits beside OpenSSL with the algorithm
//     looked up once and one context reused for every digest, as a caller
//     that digests often keeps them, and the same hexadecimal printing.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <random>
#include <string>

#include "Wrenlib/Crypt/Base64.h"
#include "Wrenlib/Crypt/Crc.h"
#include "Wrenlib/Crypt/Sha1.h"

namespace {

std::string Bytes(int64_t size) {
  std::mt19937 generator(7);
  std::string bytes(static_cast<size_t>(size), '\0');
  for (char& c : bytes) c = static_cast<char>(generator());
  return bytes;
}

void Sizes(benchmark::internal::Benchmark* b) { b->Arg(64)->Arg(1024)->Arg(1 << 20); }

void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_CrcAndSum(benchmark::State& state) {
  const std::string data = Bytes(state.range(0));
  for (auto _ : state) {
    uint32_t crc = 0;
    uint32_t sum = 0;
    Wrenlib::Crypt::CRC::MemCrc32AndCheckSumAssembly(
        data.data(), static_cast<uint32_t>(data.size()), crc, sum, Wrenlib::Crypt::CRC::Single);
    benchmark::DoNotOptimize(crc);
    benchmark::DoNotOptimize(sum);
  }
  SetBytes(state);
}
BENCHMARK(BM_CrcAndSum)->Apply(Sizes);

void BM_ZlibCrc32(benchmark::State& state) {
  const std::string data = Bytes(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        crc32_z(0, reinterpret_cast<const unsigned char*>(data.data()), data.size()));
  }
  SetBytes(state);
}
BENCHMARK(BM_ZlibCrc32)->Apply(Sizes);

void BM_Base64Encode(benchmark::State& state) {
  const std::string data = Bytes(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(Wrenlib::Crypt::Base64::encode(data));
  SetBytes(state);
}
BENCHMARK(BM_Base64Encode)->Apply(Sizes);

void BM_OpenSslEncodeBlock(benchmark::State& state) {
  const std::string data = Bytes(state.range(0));
  for (auto _ : state) {
    std::string text((data.size() + 2) / 3 * 4 + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&text[0]),
                            reinterpret_cast<const unsigned char*>(data.data()),
                            static_cast<int>(data.size()));
    text.resize(static_cast<size_t>(n));
    benchmark::DoNotOptimize(text);
  }
  SetBytes(state);
}
BENCHMARK(BM_OpenSslEncodeBlock)->Apply(Sizes);

// Decoding is measured per byte of Base64 text (4/3 of the size argument).
void BM_Base64Decode(benchmark::State& state) {
  const std::string text = Wrenlib::Crypt::Base64::encode(Bytes(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(Wrenlib::Crypt::Base64::decode(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Base64Decode)->Apply(Sizes);

void BM_OpenSslDecodeBlock(benchmark::State& state) {
  const std::string text = Wrenlib::Crypt::Base64::encode(Bytes(state.range(0)));
  for (auto _ : state) {
    std::string bytes(text.size() / 4 * 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(&bytes[0]),
                            reinterpret_cast<const unsigned char*>(text.data()),
                            static_cast<int>(text.size()));
    // EVP_DecodeBlock counts the padding as bytes; strip them as decode does.
    size_t pad = text.size() - text.find_last_not_of('=') - 1;
    bytes.resize(static_cast<size_t>(n) - pad);
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_OpenSslDecodeBlock)->Apply(Sizes);

void BM_Sha1Get(benchmark::State& state) {
  const std::string data = Bytes(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(Wrenlib::Crypt::Sha1::get(data));
  SetBytes(state);
}
BENCHMARK(BM_Sha1Get)->Apply(Sizes);

void BM_OpenSslSha1(benchmark::State& state) {
  const std::string data = Bytes(state.range(0));
  static constexpr char kHex[] = "0123456789abcdef";
  EVP_MD* const sha1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
  EVP_MD_CTX* const context = EVP_MD_CTX_new();
  if (sha1 == nullptr || context == nullptr) state.SkipWithError("no SHA-1");
  for (auto _ : state) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_DigestInit_ex(context, sha1, nullptr) != 1 ||
        EVP_DigestUpdate(context, data.data(), data.size()) != 1 ||
        EVP_DigestFinal_ex(context, digest, &size) != 1) {
      state.SkipWithError("digest failed");
      break;
    }
    std::string text(2 * size, '\0');
    for (unsigned i = 0; i < size; ++i) {
      text[2 * i] = kHex[digest[i] >> 4];
      text[2 * i + 1] = kHex[digest[i] & 15];
    }
    benchmark::DoNotOptimize(text);
  }
  EVP_MD_CTX_free(context);
  EVP_MD_free(sha1);
  SetBytes(state);
}
BENCHMARK(BM_OpenSslSha1)->Apply(Sizes);

}  // namespace
