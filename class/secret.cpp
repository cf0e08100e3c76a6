// The class's secrets (see secret.hpp).  Random bytes from getrandom(2); the
// comparison and the hash from OpenSSL's libcrypto, which cpp-httplib is
// built with.
#include "secret.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

std::vector<unsigned char> randomBytes(std::size_t size) {
    std::vector<unsigned char> bytes(size);
    // getrandom may return fewer bytes than asked, or be interrupted by a signal, so the loop goes
    // on from got until the buffer is full; another error throws.
    for (std::size_t got = 0; got < size;) {
        const ssize_t n = getrandom(bytes.data() + got, size - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error(std::string("the system gives no random bytes: ") + std::strerror(errno));
        }
        got += static_cast<std::size_t>(n);
    }
    return bytes;
}

}  // namespace

std::string randomHex(std::size_t bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char b : randomBytes(bytes)) {
        // The high four bits come first, so the byte 0x3f becomes "3f".
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

std::string classCode(std::size_t length) {
    static const std::string letters = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
    std::string code;
    // Rejected bytes can leave a batch short, so further batches are drawn until the code is full.
    // 248 is 8 * 31, so each letter answers to exactly 8 byte values.
    while (code.size() < length) {
        // 31 letters: a byte of 248 or more would make the first few likelier.
        for (unsigned char b : randomBytes(length))
            if (b < 248 && code.size() < length) code += letters[b % letters.size()];
    }
    return code;
}

bool sameSecret(const std::string& a, const std::string& b) {
    // The sizes are compared first because CRYPTO_memcmp reads a.size() bytes of both.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string sha256Base64(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned size = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    // EVP_EncodeBlock ends its text with a NUL, which written does not count: 32 bytes give 44
    // characters and the NUL.
    unsigned char out[4 * EVP_MAX_MD_SIZE / 3 + 4];
    const int written = EVP_EncodeBlock(out, digest, static_cast<int>(size));
    return std::string(reinterpret_cast<const char*>(out), static_cast<std::size_t>(written));
}
