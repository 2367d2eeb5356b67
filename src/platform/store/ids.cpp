#include "platform/store/ids.h"

#include <sodium.h>

#include <array>
#include <cstdint>
#include <stdexcept>

namespace store {

namespace {

constexpr int kLength = 20;
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr unsigned kLetters = 62;
// Bytes at or above 248 (4 x 62) are drawn again, so that every character is
// equally likely: a byte below it, taken modulo 62, has no bias.
constexpr unsigned kAcceptBelow = 256 - 256 % kLetters;

}  // namespace

QString autoId() {
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw std::runtime_error("libsodium failed to initialise");
  // One draw covers the 20 characters nearly always (a byte is refused with a chance
  // of 8 in 256); the rare refusals are made up from a second draw.
  std::array<unsigned char, 32> bytes;
  randombytes_buf(bytes.data(), bytes.size());
  QString id(kLength, Qt::Uninitialized);
  QChar* out = id.data();
  int written = 0;
  std::size_t next = 0;
  while (written < kLength) {
    if (next == bytes.size()) {
      randombytes_buf(bytes.data(), bytes.size());
      next = 0;
    }
    const unsigned byte = bytes[next++];
    if (byte < kAcceptBelow) out[written++] = QLatin1Char(kAlphabet[byte % kLetters]);
  }
  return id;
}

}  // namespace store
