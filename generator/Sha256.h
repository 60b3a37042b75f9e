// Sha256: the SHA-256 digest (FIPS 180-4), for the hashes a page's Content-Security-Policy names.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace sha256 {

/// The 32-byte digest of `bytes`.
[[nodiscard]] std::array<unsigned char, 32> Digest(std::string_view bytes);

/// The digest of `bytes` in base64 (RFC 4648, with padding), as a CSP hash source takes it.
[[nodiscard]] std::string Base64Digest(std::string_view bytes);

}  // namespace sha256
