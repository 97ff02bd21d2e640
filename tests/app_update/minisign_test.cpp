/*
 * Checks the parsing and verification of minisign keys and signatures against files made by the
 * real command-line tool. Two key pairs are generated once and shared by the tests, which sign a
 * short message, alter one part at a time and look at which check refuses it. The parsers take the
 * base64 of a whole file, so signature text is encoded before it is parsed.
 */
#include "app_update/minisign.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include "app_update/fixtures.hpp"

namespace {

using test_support::base64;
using test_support::ByteVector;

class MinisignTest : public testing::Test {
 protected:
  // Runs once for the suite, which saves starting minisign for every test. Each key gets its own
  // folder because make_minisign_key uses fixed file names.
  static void SetUpTestSuite() {
    dir = new test_support::TempDir;
    key = new test_support::MinisignKey(test_support::make_minisign_key(dir->path() / "a"));
    other = new test_support::MinisignKey(test_support::make_minisign_key(dir->path() / "b"));
  }
  static void TearDownTestSuite() {
    delete other;
    delete key;
    delete dir;
  }

  // Takes the .minisig text as the tool wrote it and answers the trusted comment, or the error of
  // the first step that fails: key, signature text, then verification.
  static shell::Result<std::string> verify(const test_support::MinisignKey& k, const std::string& minisig,
                                           const ByteVector& data) {
    auto pub = app_update::parse_minisign_public_key(k.pubkey_base64);
    if (!pub) return shell::fail(pub.error());
    auto sig = app_update::parse_minisign_signature(base64(minisig));
    if (!sig) return shell::fail(sig.error());
    return app_update::verify_minisign(*pub, *sig, data);
  }

  static inline test_support::TempDir* dir = nullptr;
  static inline test_support::MinisignKey* key = nullptr;
  static inline test_support::MinisignKey* other = nullptr;
  const ByteVector data{'p', 'a', 'c', 'k', 'a', 'g', 'e'};
};

TEST_F(MinisignTest, ReleaseKeyIsA152CharacterBase64Text) {
  // The base64 text of the whole public key file: 152 characters, fewer when
  // the key id (printed without leading zeros) begins with zeros.
  const std::string file = test_support::read_file(key->public_file);
  // Padded base64 turns every 3 bytes, or part of 3, into 4 characters: a file of 113 bytes gives
  // 38 groups, hence 152.
  EXPECT_EQ(key->pubkey_base64.size(), 4 * ((file.size() + 2) / 3));
  EXPECT_LE(key->pubkey_base64.size(), 152u);
  auto pub = app_update::parse_minisign_public_key(key->pubkey_base64);
  ASSERT_TRUE(pub) << pub.error();
  // The untrusted comment names the same key id the key line carries;
  // minisign prints it without leading zeros.
  auto id = app_update::key_id_hex(pub->key_id);
  // Turns "00AB" into "AB". The size() - 1 bound leaves one digit when the id is all zeros, where
  // the search finds nothing.
  id.erase(0, std::min(id.find_first_not_of('0'), id.size() - 1));
  EXPECT_NE(test_support::read_file(key->public_file).find("public key " + id + "\n"), std::string::npos);
}

TEST_F(MinisignTest, VerifiesBothSignatureFormsAndAnswersTheTrustedComment) {
  for (bool legacy : {false, true}) {
    const auto minisig = test_support::minisign_sign(*key, data, "version:2.0.0", legacy);
    auto sig = app_update::parse_minisign_signature(base64(minisig));
    ASSERT_TRUE(sig) << sig.error();
    EXPECT_EQ(sig->prehashed, !legacy);
    auto comment = verify(*key, minisig, data);
    ASSERT_TRUE(comment) << comment.error();
    EXPECT_EQ(*comment, "version:2.0.0");
  }
}

TEST_F(MinisignTest, RefusesTamperingAndForeignKeys) {
  const auto good = test_support::minisign_sign(*key, data, "version:2.0.0");
  const auto foreign = test_support::minisign_sign(*other, data, "version:2.0.0");
  auto own_id = app_update::parse_minisign_public_key(key->pubkey_base64)->key_id;

  // The foreign signature relabelled with our key id: only the maths can tell.
  auto relabelled_sig = app_update::parse_minisign_signature(base64(foreign));
  // With our id on it the signature gets past the key id comparison, so the refusal has to come
  // from the signature check itself.
  relabelled_sig->key_id = own_id;

  ByteVector flipped = data;
  // Flips the lowest bit of the fourth byte, turning 'k' into 'j'.
  flipped[3] ^= 0x01;
  std::string edited = good;
  // 13 is the length of "version:2.0.0". The package and its own signature stay intact, so only
  // the signature over the trusted comment can catch this edit.
  edited.replace(edited.find("version:2.0.0"), 13, "version:3.0.0");

  struct Case {
    const char* name;
    shell::Result<std::string> result;
    const char* error_part;
  };
  auto pub = *app_update::parse_minisign_public_key(key->pubkey_base64);
  // The expected error texts differ by check, so a case refused for the wrong reason fails too.
  const Case cases[] = {
      {"key id mismatch", verify(*key, foreign, data), "expected key"},
      {"wrong key", app_update::verify_minisign(pub, *relabelled_sig, data), "does not match"},
      {"flipped byte", verify(*key, good, flipped), "does not match"},
      {"edited trusted comment", verify(*key, edited, data), "trusted comment does not verify"},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.result) << c.name;
    EXPECT_NE(c.result.error().find(c.error_part), std::string::npos) << c.name << ": " << c.result.error();
  }
}

TEST_F(MinisignTest, RefusesFilesThatAreNotMinisign) {
  // Each text gets one layer further: no base64, base64 without minisign's lines, then a comment
  // line followed by valid base64 that decodes to just 2 bytes, too short for a key or a
  // signature.
  for (const std::string& text :
       {std::string("not base64!"), base64("just text"), base64("untrusted comment: x\nRWQ=\n")}) {
    EXPECT_FALSE(app_update::parse_minisign_public_key(text)) << text;
    EXPECT_FALSE(app_update::parse_minisign_signature(text)) << text;
  }
}

}  // namespace
