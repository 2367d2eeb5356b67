#include "platform/store/ids.h"

#include <sodium.h>

#include <stdexcept>

namespace store {

QString autoId() {
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw std::runtime_error("libsodium failed to initialise");
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  QString id;
  id.reserve(20);
  for (int i = 0; i < 20; ++i) id.append(QLatin1Char(alphabet[randombytes_uniform(62)]));
  return id;
}

}  // namespace store
