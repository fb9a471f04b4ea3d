// Known answers from independent tools (openssl 3 command line, python3 hashlib / hmac / base64).
// The source command of each of our own vectors is written beside it.
#include "engine/Crypto.h"

#include <gtest/gtest.h>

#include <string>

using namespace Engine::Crypto;

namespace {

// Turns a hex literal into raw bytes. A bad literal is reported as a test failure but yields an
// empty string, so the calling test runs on instead of reading an empty optional.
std::string Hex(std::string_view hex) {
  auto bytes = FromHex(hex);
  EXPECT_TRUE(bytes.has_value()) << hex;
  return bytes.value_or("");
}

// One known answer. The texts are C strings, so a case can't hold an embedded NUL, and cipherHex
// is in lower case because it is compared as text with what ToHex gives.
struct CipherCase {
  const char* key;
  const char* plain;
  const char* cipherHex;
};

}  // namespace

// Runs each case both ways. The padding adds 1 to 8 bytes, so 5 bytes become 8, 8 become 16 and 23
// become 24. ECB encrypts each block by itself, which is why the second block for "12345678"
// equals the whole cipher of the empty text under the same key: both are one full block of
// padding.
TEST(Crypto, DesEcbPkcs7KnownAnswers) {
  const CipherCase cases[] = {
      {"Sch1üssel-geheim", "", "0140abb7c6c543a2"},
      {"Sch1üssel-geheim", "hello", "16f384b82d06febb"},
      {"Sch1üssel-geheim", "12345678", "c55525fc697337150140abb7c6c543a2"},
      {"Sch1üssel-geheim", R"({"coins":150,"lives":5})", "a0cf2f268028a3509b7cb07ddd56a895718609f537edded8"},
      {"candy-key-2024", "", "2f6b0f207b94c5b9"},
      {"candy-key-2024", "hello", "1c91902953a882f8"},
      {"candy-key-2024", "12345678", "aef000dc4463ecf22f6b0f207b94c5b9"},
      {"candy-key-2024", R"({"coins":150,"lives":5})", "becf709574058ddde41e3657d510e7119450be0e6677bb9b"},
      // printf 'sixteen-bytes-!!' | openssl enc -des-ecb -provider legacy -provider default
      //   -K 63616e64792d6b65 -nosalt | xxd -p
      {"candy-key-2024", "sixteen-bytes-!!", "1ea7a271d575efb77eeb9b6d4ec65e4e2f6b0f207b94c5b9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " / " + c.plain);
    auto cipher = DesEcbEncrypt(c.key, c.plain);
    // The result is an optional, so the test has to stop here on failure; reading it below would
    // otherwise be undefined behaviour.
    ASSERT_TRUE(cipher);
    EXPECT_EQ(ToHex(*cipher), c.cipherHex);
    auto plain = DesEcbDecrypt(c.key, Hex(c.cipherHex));
    ASSERT_TRUE(plain);
    EXPECT_EQ(*plain, c.plain);
  }
}

// In UTF-8 the "ü" takes two bytes, c3 bc, so eight bytes reach only as far as "Sch1üss". Counting
// characters would take one more letter and give another key.
TEST(Crypto, DesKeyIsTheFirstEightBytesNotCharacters) {
  // "Sch1üssel" and the raw bytes 53636831c3bc7373 name the same key.
  EXPECT_EQ(DesEcbEncrypt("Sch1üssel-geheim", "hello"), DesEcbEncrypt(Hex("53636831c3bc7373"), "hello"));
}

TEST(Crypto, DesRefusesBadInput) {
  // Five bytes are too few for the eight-byte key; the call refuses instead of filling the key up.
  EXPECT_FALSE(DesEcbEncrypt("short", "x"));
  // Padding makes even an empty text one block long, so an empty cipher can't be the result of an
  // encryption.
  EXPECT_FALSE(DesEcbDecrypt("candy-key-2024", ""));
  EXPECT_FALSE(DesEcbDecrypt("candy-key-2024", Hex("1c91902953a882")));  // not a whole block
  // A whole block that decrypts to garbage padding (wrong key).
  EXPECT_FALSE(DesEcbDecrypt("Sch1üssel-geheim", Hex("1c91902953a882f8")));
}

// Zero padding only fills up a started block: the empty text stays empty, 16 bytes stay one block
// and 23 bytes grow to 32. This differs from the DES cases, where a text of whole blocks still
// gains a block.
TEST(Crypto, AesCbcZeroPaddingKnownAnswers) {
  const std::string key256 = "0123456789abcdef0123456789abcdef";
  const std::string iv = "fedcba9876543210";
  const CipherCase cases[] = {
      {"", "", ""},
      {"", "hello", "f6d07df3c88c8508fb59edd71a10485c"},
      {"", "exactly16bytes!!", "2ee75000256f526d4daaecad7bec8fd4"},
      {"", R"({"coins":150,"lives":5})", "1dd2dd98eedbb85a6fa9795431027324d1581b1d6f3981747a2cc2eeb89431c0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plain);
    auto cipher = AesCbcEncrypt(key256, iv, c.plain);
    ASSERT_TRUE(cipher);
    EXPECT_EQ(ToHex(*cipher), c.cipherHex);
    auto plain = AesCbcDecrypt(key256, iv, Hex(c.cipherHex));
    ASSERT_TRUE(plain);
    EXPECT_EQ(*plain, c.plain);
  }
}

// The key's length picks the cipher: 16 bytes give AES-128 and 24 give AES-192, beside the 32-byte
// key of the test above. The 33-byte text also makes the chaining run over three blocks.
TEST(Crypto, AesOtherKeySizes) {
  const std::string iv = "fedcba9876543210";
  // printf 'Brightvale\0\0\0\0\0\0' | openssl enc -aes-128-cbc -nopad
  //   -K 30313233343536373839616263646566 -iv 66656463626139383736353433323130 | xxd -p
  EXPECT_EQ(ToHex(AesCbcEncrypt("0123456789abcdef", iv, "Brightvale").value()), "e4f0d7ec47bc50e27549295ae57d4e9f");
  // python3 zero-pads 'level-42 stars 3 coins 1200 moves' to 48 bytes, then
  // openssl enc -aes-192-cbc -nopad -K <hex of "0123456789abcdef01234567"> -iv <same IV>
  const char* c192 = "7682879a9033009d4277067b493670b38b7efd116619256997e379e0cde00ab9be3067333e5fcb96d4e43e7d4a686e52";
  EXPECT_EQ(ToHex(AesCbcEncrypt("0123456789abcdef01234567", iv, "level-42 stars 3 coins 1200 moves").value()), c192);
  // An empty optional never equals a string, so a refused decryption fails this comparison without
  // a separate check.
  EXPECT_EQ(AesCbcDecrypt("0123456789abcdef01234567", iv, Hex(c192)), "level-42 stars 3 coins 1200 moves");
}

TEST(Crypto, AesLeavesTheCallersIvAloneAndRefusesBadSizes) {
  std::string iv = "fedcba9876543210";
  const std::string key = "0123456789abcdef0123456789abcdef";
  // Two blocks are needed to make this telling: CBC mixes each cipher block into the next, and
  // code that did so in the caller's buffer would change iv. The second call would then give
  // another cipher for the same input.
  auto first = AesCbcEncrypt(key, iv, "exactly16bytes!!exactly16bytes!!");
  EXPECT_EQ(iv, "fedcba9876543210");
  EXPECT_EQ(AesCbcEncrypt(key, iv, "exactly16bytes!!exactly16bytes!!"), first);

  // Nine bytes match no AES key size, the IV must be one block of 16 bytes, and the 11 bytes of
  // the last input are not a whole number of blocks.
  EXPECT_FALSE(AesCbcEncrypt("short-key", iv, "x"));
  EXPECT_FALSE(AesCbcEncrypt(key, "short-iv", "x"));
  EXPECT_FALSE(AesCbcDecrypt(key, iv, "not-a-block"));
  // Trailing NUL bytes are padding to the decoder.
  EXPECT_EQ(AesCbcDecrypt(key, iv, AesCbcEncrypt(key, iv, std::string("ab\0\0", 4)).value()), "ab");
}

// The cases cover an empty key and message, a key with non-ASCII bytes, and a key of 100 bytes.
// The last one matters because HMAC first hashes a key that is longer than SHA-256's 64-byte
// block.
TEST(Crypto, HmacSha256KnownAnswers) {
  struct Case {
    std::string key, message, mac;
  };
  const Case cases[] = {
      {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {"secret-ключ", R"({"coins":150})", "fd084cbd0fb8efd6d1260127d1f092b0c8afa74de2f35417f2d1a8ce78d5007c"},
      {"", "", "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"},
      {std::string(100, 'k'), "msg", "bd56a1782c2830e8abc6ed866a57a1230661e650b84c62f7ee3accc5fa5af491"},
      // python3 -c "import
      // hmac,hashlib;print(hmac.new(b'bv-secret',b'appId=1&ts=1700000000',hashlib.sha256).hexdigest())"
      {"bv-secret", "appId=1&ts=1700000000", "8a0d4ad1ae4afa79f8933f1bde51fcbf18a936afc9ea6b594d7b68cdef43ba70"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HmacSha256Hex(c.key, c.message), c.mac) << c.message;
    // The raw form is the 32-byte digest itself; the hex form compared above spends two characters
    // on each byte, 64 in all.
    EXPECT_EQ(HmacSha256(c.key, c.message).size(), 32u);
  }
}

// The hash runs over bytes, so the expected values for the non-ASCII texts hold only while this
// source is read and compiled as UTF-8.
TEST(Crypto, Md5KnownAnswers) {
  EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Md5Hex("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
  EXPECT_EQ(Md5Hex("Süßigkeiten"), "b9636e20ec448e46d342a6465c1042b7");
  // python3 -c "import hashlib;print(hashlib.md5('Brightvale ✨'.encode()).hexdigest())"
  EXPECT_EQ(Md5Hex("Brightvale ✨"), "9908b6aac9bce1e961a4651a2228b1a5");
}

TEST(Crypto, Base64WithoutPaddingKnownAnswers) {
  // The fields are std::string because the data may hold NUL bytes, as the last case does; a C
  // string would end there.
  struct Case {
    std::string data, standard, urlSafe;
  };
  // The texts from "f" to "foobar" walk through each remainder: one byte left over gives two
  // characters, two give three, and a full group of three gives four. The binary cases reach the
  // last two letters of the alphabet, where the forms differ: fb ff bf splits into the six-bit
  // values 62, 63, 62, 63, which is "+/+/" or "-_-_".
  const Case cases[] = {
      {"", "", ""},
      {"f", "Zg", "Zg"},
      {"fo", "Zm8", "Zm8"},
      {"foo", "Zm9v", "Zm9v"},
      {"foob", "Zm9vYg", "Zm9vYg"},
      {"fooba", "Zm9vYmE", "Zm9vYmE"},
      {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
      {Hex("fbffbffe"), "+/+//g", "-_-__g"},
      {Hex("03e0fbff3f"), "A+D7/z8", "A-D7_z8"},
      // python3 -c "import base64;print(base64.b64encode(bytes(range(250,256))+b'\0\1'))" (padding dropped)
      {Hex("fafbfcfdfeff0001"), "+vv8/f7/AAE", "-vv8_f7_AAE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.standard);
    EXPECT_EQ(Base64Encode(c.data), c.standard);
    EXPECT_EQ(Base64UrlEncode(c.data), c.urlSafe);
    EXPECT_EQ(Base64Decode(c.standard), c.data);
    EXPECT_EQ(Base64UrlDecode(c.urlSafe), c.data);
  }
}

// Padding is optional on input although the encoders leave it out, and a line break inside the
// text is skipped.
TEST(Crypto, Base64DecodersAcceptPaddingAndRefuseGarbage) {
  EXPECT_EQ(Base64Decode("Zg=="), "f");
  EXPECT_EQ(Base64Decode("Zm8="), "fo");
  EXPECT_EQ(Base64UrlDecode("-vv8_f7_AAE="), Hex("fafbfcfdfeff0001"));
  EXPECT_EQ(Base64Decode("Zm9v\nYmFy"), "foobar");
  // Each text breaks one rule: a lone last character carries only six bits and can't make a byte,
  // padding must complete the group of four exactly and end the text, and characters from outside
  // the standard alphabet, control bytes included, are refused rather than skipped.
  for (const char* bad : {"Z", "Zm9vY", "Zg=a", "Zg===", "Zg=", "Zm9v!", "Zm\x01v", "====", "-_-__g"}) {
    EXPECT_FALSE(Base64Decode(bad)) << bad;
  }
  // The mirror of the "-_-__g" case: neither decoder accepts the other's alphabet.
  EXPECT_FALSE(Base64UrlDecode("+/+//g"));
}

// Output is in lower case, while input may mix both cases. An odd number of digits or a character
// that is no hex digit gives no value at all, not the part read so far.
TEST(Crypto, HexRoundTripAndRefusals) {
  EXPECT_EQ(ToHex("\x01\xab\xff"), "01abff");
  EXPECT_EQ(FromHex("01ABff"), "\x01\xab\xff");
  EXPECT_FALSE(FromHex("abc"));
  EXPECT_FALSE(FromHex("zz"));
}
